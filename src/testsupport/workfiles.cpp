/*
 * Opens the log, Result and the record files in a fresh temporary directory and reads back what
 * the tested code wrote. The files stay open meanwhile, so the reading methods flush first: text
 * still in a buffer would be missing from the lines. resultlines builds on rawresultlines and
 * shortens each line.
 */
#include "testsupport/workfiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "nodelist/parser.h"

namespace fs = std::filesystem;

namespace {
std::vector<std::string> linesof(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}
}  // namespace

TestFiles::TestFiles() {
  std::string tmpl = (fs::temp_directory_path() / "zorvane-unit-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl + "/";
  openlog(log, dir_);
  createfindings(findings, dir_ + "Result");
  createrecordfile(sysop, dir_ + "Sysop.tmp");
  createrecordfile(phone, dir_ + "Phone.tmp");
  createrecordfile(holddown, dir_ + "HoldDown.tmp");
  createrecordfile(aka, dir_ + "Aka.tmp");
  fs::create_directory(dir_ + "results");
}

TestFiles::~TestFiles() {
  // The files are closed before their directory is removed.
  log.file.reset();
  findings.file.reset();
  for (RecordFile* r : {&aka, &sysop, &phone, &holddown}) r->file.reset();
  std::error_code ec;
  // dir_ ends in a slash, so parent_path gives the directory itself, not the one above it.
  fs::remove_all(fs::path(dir_).parent_path(), ec);
}

std::vector<std::string> TestFiles::resultlines() {
  std::vector<std::string> lines = rawresultlines();
  for (std::string& line : lines) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    // The position up to the first blank is kept as it is, "7:1/102 " for example; only the text
    // after it goes through splitrecordtext. A line without a blank stays whole.
    line = line.substr(0, blank + 1) + std::string(splitrecordtext(std::string_view(line).substr(blank + 1)).text);
  }
  return lines;
}

std::vector<std::string> TestFiles::rawresultlines() {
  if (findings.file) std::fflush(findings.file.get());
  return linesof(findings.path);
}

std::vector<std::string> TestFiles::loglines() {
  if (log.file) std::fflush(log.file.get());
  return linesof(log.path);
}

std::string TestFiles::writefile(const std::string& name, const std::string& content) const {
  const std::string path = dir() + name;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

Settings defaultsettings() {
  Settings s;
  setdefaults(s);
  return s;
}

void parseline(const std::string& line, const Settings& settings, NodelistEntry& entry, Findings& findings) {
  // parseentry is given no text of its own, so the line must be in entry before the call.
  entry.line = line;
  parseentry(settings, entry, findings);
}
