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
  files.programdir = tmpl + "/";
  const std::string& d = files.programdir;
  files.logpath = d + "ZORVN.log";
  files.logfile = openfile(files.logpath, "a");
  files.configpath = d + "Zorvane.cfg";
  files.resultpath = d + "Result";
  files.resultfile = openfile(files.resultpath, "w+");
  files.sysoppath = d + "Sysop.tmp";
  files.sysopfile = openfile(files.sysoppath, "wb+");
  files.phonepath = d + "Phone.tmp";
  files.phonefile = openfile(files.phonepath, "wb+");
  files.holddowntmppath = d + "HoldDown.tmp";
  files.holddowntmpfile = openfile(files.holddowntmppath, "wb+");
  files.holddowndatpath = d + "HoldDown.dat";
  files.akapath = d + "Aka.tmp";
  files.akafile = openfile(files.akapath, "wb+");
  files.resultsdir = d + "results";
  fs::create_directory(files.resultsdir);
}

TestFiles::~TestFiles() {
  const fs::path path = fs::path(dir()).parent_path();
  files = ProgramFiles{};
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::vector<std::string> TestFiles::resultlines() {
  std::fflush(files.resultfile.get());
  return linesof(files.resultpath);
}

std::vector<std::string> TestFiles::loglines() {
  std::fflush(files.logfile.get());
  return linesof(files.logpath);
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

int parseline(const std::string& line, const Settings& settings, NodelistEntry& entry, RunState& state,
              ProgramFiles& files) {
  entry.line = line;
  return parseentry(settings, entry, state, files);
}
