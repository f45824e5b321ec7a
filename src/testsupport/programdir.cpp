/*
 * Runs the real executable through the shell in a fresh temporary directory and collects what it
 * prints. The constructor copies the binary in, write puts files beside it, and run hands a quoted
 * command line to runcommand; read, exists and list then look at what the run left. The directory
 * goes with the object, so results must be read before that.
 */
#include "testsupport/programdir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempProgramDir::TempProgramDir() {
  std::string tmpl = (fs::temp_directory_path() / "zorvane-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl + "/";
  fs::copy_file(ZORVANE_BINARY, dir_ + "zorvane");
}

TempProgramDir::~TempProgramDir() {
  std::error_code ec;
  // A test may have taken rights away from the directory; without them its files could not be
  // removed. Errors go to ec, as a destructor must not throw.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

void TempProgramDir::write(const std::string& name, const std::string& content) const {
  const fs::path p = dir_ + name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
}

// A file that cannot be opened reads as an empty text; exists tells the two apart.
std::string TempProgramDir::read(const std::string& name) const {
  std::ifstream in(dir_ + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempProgramDir::exists(const std::string& name) const { return fs::exists(dir_ + name); }

std::vector<std::string> TempProgramDir::list(const std::string& subdir) const {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec a missing directory gives an empty list instead of an exception. The order of
  // iteration is unspecified, hence the sort.
  for (const auto& e : fs::directory_iterator(dir_ + subdir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunOutput TempProgramDir::run(const std::vector<std::string>& args, const std::string& shellsetup,
                              Streams streams) const {
  std::string command = "cd " + shellquoted(dir_) + " && ";
  if (!shellsetup.empty()) command += shellsetup + "; ";
  // exec puts the program in the shell's place: it keeps the limits set by shellsetup, and its
  // death by a signal reaches runcommand as such.
  command += "exec ./zorvane";
  for (const auto& a : args) command += " " + shellquoted(a);
  return runcommand(command, streams);
}

std::string shellquoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot stand within single quotes, so it ends them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

RunOutput runcommand(const std::string& command, Streams streams) {
  RunOutput out;
  std::string errorfile;
  std::string line = "unset ZORVANE_DIR; " + command;
  if (streams == Streams::merged) {
    // The braces make the redirection hold for the whole command line, not just its last command.
    line = "{ " + line + "; } 2>&1";
  } else {
    // popen hands back one stream only, so stderr takes the way over a file, read after pclose
    // when the command has ended.
    errorfile = (fs::temp_directory_path() / "zorvane-stderr-XXXXXX").string();
    const int fd = ::mkstemp(errorfile.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
    line = "{ " + line + "; } 2>" + shellquoted(errorfile);
  }
  FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.console.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  // -1 means no exit code: ended by a signal, or never started, as RunOutput begins with -1.
  out.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!errorfile.empty()) {
    std::ifstream in(errorfile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    out.errors = text.str();
    std::remove(errorfile.c_str());
  }
  return out;
}

std::string sourcefile(const std::string& relative) {
  std::ifstream in(std::string(ZORVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {
// A 9 in shape matches any digit, other characters only themselves. Past the end of text the
// character counts as NUL, which matches nothing in shape.
bool digitsat(const std::string& text, std::size_t at, const char* shape) {
  for (std::size_t i = 0; shape[i] != '\0'; ++i) {
    const char c = at + i < text.size() ? text[at + i] : '\0';
    if (shape[i] == '9' ? !(c >= '0' && c <= '9') : c != shape[i]) return false;
  }
  return true;
}
}  // namespace

std::string maskstamps(std::string text) {
  static const char logshape[] = "99.99.9999 99:99:99";
  // sizeof counts the closing NUL, so the stamp is 19 characters long. The mask has the same
  // length, and a shorter text is left alone.
  for (std::size_t i = 0; i + sizeof logshape - 1 <= text.size(); ++i) {
    if (digitsat(text, i, logshape)) text.replace(i, sizeof logshape - 1, "DD.MM.YYYY HH:MM:SS");
  }
  const std::string report = "Date/Time:   ";
  for (std::size_t at = text.find(report); at != std::string::npos; at = text.find(report, at + 1)) {
    const std::size_t end = text.find('\n', at);
    // Replaces the rest of the line whatever its length and keeps the line end.
    text.replace(at + report.size(), (end == std::string::npos ? text.size() : end) - at - report.size(), "<masked>");
  }
  return text;
}

std::vector<std::string> splitlines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
