// The whole run on one input: configuration (rules included), a nodelist,
// the final steps, the hold/down history and the report, in one program
// directory. The input is the configuration, a NUL byte, then the nodelist
// (without a NUL all of it is configuration). keepresult, checkholddown,
// splitnets and "jsonfile results/" are always put in, so the report, the
// history, the per-net reports and the JSON Lines are written whatever the
// configuration says; a jsonfile line of the input is taken out, so that
// nothing is written outside the program directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "run/mainrun.h"
#include "testsupport/programdir.h"

namespace {

namespace fs = std::filesystem;

TempProgramDir& programdir() {
  static TempProgramDir dir;
  return dir;
}

// Puts key on the line after the first header of its section, found as the
// reader finds it (the first line that begins with it after blanks, in any
// case); a config without the section gets it at its end.
std::string withkey(const std::string& config, std::string_view header, std::string_view key) {
  std::size_t start = 0;
  while (start < config.size()) {
    const std::size_t newline = config.find('\n', start);
    const std::size_t end = newline == std::string::npos ? config.size() : newline;
    if (startswithnocase(skipwhite(std::string_view(config).substr(start, end - start)), header)) {
      std::string edited = config;
      if (newline == std::string::npos) edited.push_back('\n');
      return edited.insert(end + 1, std::string(key) + "\n");
    }
    start = end + 1;
  }
  return config + "\n" + std::string(header) + "\n" + std::string(key) + "\n";
}

// config without any line that could be a jsonfile key.
std::string withoutjsonfile(const std::string& config) {
  std::string kept;
  std::size_t start = 0;
  while (start < config.size()) {
    const std::size_t newline = config.find('\n', start);
    const std::size_t end = newline == std::string::npos ? config.size() : newline + 1;
    const std::string_view line = std::string_view(config).substr(start, end - start);
    if (!startswithnocase(line, "jsonfile")) kept.append(line);
    start = end;
  }
  return kept;
}

// What a run may leave in its program directory; anything else is a work
// file that closefiles missed.
const std::set<std::string> lasting = {"zorvane",      "Zorvane.cfg",  "NODELIST.352", "ZORVN.log",
                                       "HoldDown.dat", "HoldDown.bak", "LastRun.dat",  "results"};

void failwith(const std::string& what) {
  std::fprintf(stderr, "fuzz_run: %s\n", what.c_str());
  std::abort();
}

void checkleftovers(int exitcode) {
  const TempProgramDir& dir = programdir();
  if (exitcode != 0 && exitcode != 8) failwith("exit code " + std::to_string(exitcode));
  for (const std::string& name : dir.list()) {
    if (!lasting.contains(name)) failwith("left behind: " + name);
  }
  // One report with its companions per run at most, named after the list
  // or, for an archive, its member; a temporary one starts with a point.
  const std::vector<std::string> results = dir.list("results");
  if (results.size() > 3) failwith("more than one report in results/");
  for (const std::string& name : results) {
    if (name.starts_with(".")) failwith("left in results/: " + name);
  }
  const std::string log = dir.log();
  const std::string_view endline = "Zorvane ended.\n";
  if (!std::string_view(log).ends_with(endline)) failwith("the log does not end with the end line");
}

// The run as the command line starts it, in the given program directory.
int runinprogramdir(const std::string& dir, const std::string& nodelist) {
  std::vector<std::string> args = {"zorvane", "--quiet", "--dir", dir, "--", nodelist};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return mainrun(static_cast<int>(args.size()), argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The run's console lines would drown libFuzzer's.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  programdir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TempProgramDir& dir = programdir();
  // Every run starts from an empty directory: no history, log or report of
  // an earlier input.
  std::error_code ec;
  for (const std::string& name : dir.list()) {
    if (name != "zorvane") fs::remove_all(dir.path() + name, ec);
  }

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  std::string config(input.substr(0, nul));
  const std::string_view nodelist = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  config = withoutjsonfile(config);
  for (const char* key : {"keepresult", "splitnets", "jsonfile results/"}) config = withkey(config, "[general]", key);
  config = withkey(config, "[checks]", "checkholddown");
  dir.write("Zorvane.cfg", config);
  dir.write("NODELIST.352", std::string(nodelist));

  checkleftovers(runinprogramdir(dir.path(), dir.path() + "NODELIST.352"));
  return 0;
}
