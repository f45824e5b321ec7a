/*
 * Gives unit tests a temporary directory of their own with an open log, and turns findings into
 * text and back. The constructor makes the directory before opening the log in it, and the
 * destructor undoes this in reverse. Result lines are rebuilt from the shared findings at each
 * call, while log lines are read back from disk.
 */
#include "testsupport/workfiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/text.h"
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
  // mkdtemp replaces the X's in place, so tmpl holds the real directory name only after this call.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl + "/";
  openlog(log, dir_);
  fs::create_directory(dir_ + "results");
}

TestFiles::~TestFiles() {
  log.file.reset();
  std::error_code ec;
  // dir_ ends in "/", so parent_path only strips that slash. The error_code overload reports a
  // failed removal without throwing from the destructor.
  fs::remove_all(fs::path(dir_).parent_path(), ec);
}

std::vector<std::string> TestFiles::resultlines() {
  std::vector<std::string> lines;
  for (const Finding& finding : findings.records) {
    const EntryPosition p = positionof(findings, finding);
    lines.push_back(std::to_string(p.zone) + ":" + std::to_string(p.region) + ":" + std::to_string(p.host) + ":" +
                    std::to_string(p.hub) + ":" + std::to_string(p.net) + "/" + std::to_string(p.node) + "/" +
                    std::to_string(codeof(p.keyword)) + " " + std::string(recordtext(findings, finding).text));
  }
  return lines;
}

std::vector<std::string> TestFiles::rawresultlines() {
  std::vector<std::string> lines = resultlines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Line i belongs to record i, as resultlines adds one line per record in order.
    const RecordText r = recordtext(findings, findings.records[i]);
    lines[i] += "\t" + std::to_string(r.line) + "\t" + std::string(r.check) + "\t" + std::to_string(r.messagesize);
  }
  return lines;
}

std::vector<std::string> TestFiles::loglines() {
  // The file is read through a second stream, which would miss lines still in the log's buffer.
  if (log.file) std::fflush(log.file.get());
  return linesof(log.path);
}

std::string TestFiles::writefile(const std::string& name, const std::string& content) const {
  const std::string path = dir() + name;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

void addfindingline(Findings& findings, std::string_view line) {
  EntryPosition p;
  std::int32_t* const fields[] = {&p.zone, &p.region, &p.host, &p.hub, &p.net, &p.node};
  const char separators[] = {':', ':', ':', ':', '/', '/'};
  std::size_t at = 0;
  // A missing separator ends the parse: "2:24" sets zone 2 and region 24, then at becomes npos, so
  // keyword and text are skipped too.
  for (std::size_t i = 0; i < 6 && at != std::string_view::npos; ++i) {
    *fields[i] = readinteger(line.substr(at));
    at = line.find(separators[i], at);
    if (at != std::string_view::npos) ++at;
  }
  if (at != std::string_view::npos) p.keyword = static_cast<Keyword>(readinteger(line.substr(at)));
  const std::size_t blank = at == std::string_view::npos ? at : line.find(' ', at);
  const std::string_view text = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  // Drops one trailing blank at most; the empty test keeps back() off an empty view.
  writeerror(findings, p, text.substr(0, text.empty() ? 0 : text.size() - (text.back() == ' ' ? 1 : 0)), "");
}

Settings defaultsettings() {
  Settings s;
  setdefaults(s);
  return s;
}

void parseline(const std::string& line, const Settings& settings, NodelistEntry& entry, Findings& findings) {
  // Overwrites the line that the entry's fields from an earlier call point into.
  entry.line = line;
  parseentry(settings, entry, findings);
}
