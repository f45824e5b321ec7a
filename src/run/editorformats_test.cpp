// End-to-end runs of the outputs for editors and tools: --format gnu, one
// "PATH:LINE:" line per finding held against the list itself and the JSON
// Lines, and --list-checks against the table of check names (doc/report.md).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/archivewriter.h"
#include "testsupport/programdir.h"

namespace {

using Strings = std::vector<std::string>;

// The shipped configuration with the checks on that write their findings
// after the entry (shared sysops, hold/down from the first week) and a
// rule.
std::string everycheck() {
  std::string cfg = sourcefile("config/Zorvane.cfg");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = cfg.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) cfg.replace(at, from.size(), to);
  };
  replace("\nmaxweekhold 2\n", "\nmaxweekhold 0\n");
  replace("\nmaxweekdown 2\n", "\nmaxweekdown 0\n");
  replace("\n; checksysopversusnet\n", "\nchecksysopversusnet\n");
  replace("\n; checkrules\n", "\ncheckrules\n");
  replace("\n[rules]\n", "\n[rules]\nif keyword(hub) then flag (CM)\n");
  return cfg;
}

// A generated list of the benchmark's kind: every kind of entry finding.
std::string generatedlist(int entries) {
  TempProgramDir scratch;
  const std::string path = scratch.path() + "list";
  const RunOutput made = runcommand(shellquoted(std::string(ZORVANE_BUILD_DIR) + "/bench/gen_nodelist") + " " +
                                    std::to_string(entries) + " " + shellquoted(path));
  EXPECT_EQ(made.exitcode, 0) << made.console;
  return scratch.read("list");
}

// The lines of the list as numbered from 1, line ends taken off.
Strings numberedlines(const std::string& list) {
  Strings lines{""};
  std::size_t start = 0;
  while (start < list.size() && list[start] != '\x1a') {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string field(const std::string& line, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) start = line.find(',', start) + 1;
  return line.substr(start, line.find(',', start) - start);
}

struct GnuLine {
  bool entry = false;
  std::int64_t line = 0;
  int zone = 0, net = 0, node = 0;
  std::string text, check;
};

// The console's finding lines, up to the summary, parsed; a line that does
// not parse fails.
std::vector<GnuLine> gnulines(const std::string& console, const std::string& path) {
  static const std::regex entry(R"(^:(\d+): (-?\d+):(-?\d+)/(-?\d+) (.*) \[(\w+)\]$)");
  static const std::regex list(R"(^: (.*) \[(\w+)\]$)");
  std::vector<GnuLine> parsed;
  for (const std::string& line : splitlines(console)) {
    if (line.starts_with(" Errors found: ")) break;
    // The lines a quiet run keeps (the list's name) are no findings.
    if (line.starts_with(" ")) continue;
    EXPECT_TRUE(line.starts_with(path)) << line;
    if (!line.starts_with(path)) continue;
    const std::string rest = line.substr(path.size());
    std::smatch m;
    GnuLine g;
    if (std::regex_match(rest, m, entry)) {
      g.entry = true;
      g.line = std::stoll(m[1]);
      g.zone = std::stoi(m[2]);
      g.net = std::stoi(m[3]);
      g.node = std::stoi(m[4]);
      g.text = m[5];
      g.check = m[6];
    } else if (std::regex_match(rest, m, list)) {
      g.text = m[1];
      g.check = m[2];
    } else {
      ADD_FAILURE() << "not PATH:LINE: " << line;
      continue;
    }
    parsed.push_back(g);
  }
  return parsed;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Every finding of a generated list: its line parses as PATH:LINE:, LINE is
// an entry line of the file whose number is the address's node (0 for a
// zone, region or host line), and line for line the same findings as the
// JSON Lines, in the report's order, whose entry is that line; then the
// summary alone.
TEST(FormatGnu, EveryFindingPointsAtItsEntryLine) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", everycheck());
  const std::string list = generatedlist(20000);
  dir.write("nodelist.352", list);
  const RunOutput out =
      dir.run({"--format", "gnu", "--jobs", "4", "--json", dir.path() + "findings.jsonl", dir.path() + "nodelist.352"},
              "", Streams::apart);
  ASSERT_EQ(out.exitcode, 0) << out.console << out.errors;
  EXPECT_EQ(out.errors, "");
  const Strings console = splitlines(out.console);
  ASSERT_FALSE(console.empty());
  EXPECT_TRUE(console.back().starts_with(" Errors found: ")) << console.back();

  const std::vector<GnuLine> lines = gnulines(out.console, dir.path() + "nodelist.352");
  const Strings json = splitlines(dir.read("findings.jsonl"));
  ASSERT_EQ(lines.size() + 1, json.size());
  // The findings, the list's name and the summary.
  ASSERT_EQ(console.size(), json.size() + 1);
  const Strings file = numberedlines(list);
  std::map<std::string, int> checks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const GnuLine& g = lines[i];
    const nlohmann::json object = nlohmann::json::parse(json[i]);
    ++checks[g.check];
    EXPECT_EQ(g.check, object["check"]) << i;
    const std::string detail = object["detail"];
    EXPECT_EQ(g.text, trimmed(std::string(object["message"]) + " " + detail)) << i;
    EXPECT_EQ(g.entry, object.contains("line")) << json[i];
    if (!g.entry) continue;
    EXPECT_EQ(g.line, object["line"]) << i;
    EXPECT_EQ(g.zone, object["zone"]) << i;
    EXPECT_EQ(g.net, object["net"]) << i;
    EXPECT_EQ(g.node, object["node"]) << i;
    ASSERT_GT(g.line, 0);
    ASSERT_LT(static_cast<std::size_t>(g.line), file.size());
    const std::string& at = file[static_cast<std::size_t>(g.line)];
    ASSERT_FALSE(at.empty() || at[0] == ';') << g.line << ": " << at;
    EXPECT_EQ(object["entry"], at) << i;
    const std::string keyword = field(at, 0);
    const bool coordinator = keyword == "Zone" || keyword == "Region" || keyword == "Host";
    EXPECT_EQ(coordinator ? "0" : field(at, 1), std::to_string(g.node)) << g.line << ": " << at;
  }
  // The kinds written after their entry are among them.
  for (const char* check : {"checkduplicateaka", "checkphoneversusnet", "checkredundanthub", "checknormalflags"})
    EXPECT_GT(checks[check], 0) << check;
}

// A member of an archive is named ARCHIVE(MEMBER); standard input "-"; the
// findings about the list carry no line and no address; accepted findings
// come only with --all, marked.
TEST(FormatGnu, ArchiveStandardInputListFindingsAndAccepted) {
  const std::string list =
      ";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 1\r\n"
      "Zone,2,Z2,Town,Zed,49-30-0200,300,CM\r\n"
      "Host,240,H240,Town,Hans,49-30-2400,9600,CM\r\n"
      ",1,Node_1,Town,Sysop_1,49-30-2401,9600,CM,FOO\r\n"
      ",2,Node_2,Town,Sysop_2,49-30-2402,9600,CM,BAR\r\n";
  std::string cfg = sourcefile("config/Zorvane.cfg");
  cfg.insert(cfg.find("\n[accepted]\n") + 12, "2:240/2 Unknown normal flag bar\n");
  TempProgramDir dir;
  dir.write("Zorvane.cfg", cfg);
  ASSERT_TRUE(writearchive(dir.path() + "NODELIST.Z52", ArchiveFormat::zip, {{"NODELIST.352", list}}));
  const RunOutput zipped = dir.run({"--format", "gnu", dir.path() + "NODELIST.Z52"});
  ASSERT_EQ(zipped.exitcode, 0) << zipped.console;
  const std::string name = dir.path() + "NODELIST.Z52(NODELIST.352)";
  EXPECT_EQ(zipped.console, " Checking nodelist " + dir.path() + "NODELIST.Z52 (NODELIST.352)\n" + name +
                                ": CRC mismatch: the identification line says 1, the list has 62916. [checkcrc]\n" +
                                name + ":4: 2:240/1 Unknown normal flag foo [checknormalflags]\n" +
                                " Errors found: 2 (no earlier list to compare with).\n");

  dir.write("NODELIST.353", list);
  const RunOutput all = runcommand("cd " + shellquoted(dir.path()) + " && ./zorvane --dir . --format gnu --all - < " +
                                   shellquoted(dir.path() + "NODELIST.353"));
  ASSERT_EQ(all.exitcode, 0) << all.console;
  Strings lines;
  for (const std::string& line : splitlines(all.console))
    if (!line.starts_with(" Checking nodelist ") && !line.ends_with(": no new list.")) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << all.console;
  EXPECT_TRUE(lines[0].starts_with("-: CRC mismatch: ")) << lines[0];
  EXPECT_EQ(lines[1], "-:4: 2:240/1 Unknown normal flag foo [checknormalflags]");
  EXPECT_EQ(lines[2], "-:5: 2:240/2 Unknown normal flag bar [checknormalflags] [accepted]");
}

// --format text is today's console; another word is a usage error.
TEST(FormatGnu, TextIsTodaysConsoleAndOtherWordsAreRefused) {
  const auto runwith = [](const Strings& options) {
    TempProgramDir dir;
    dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
    dir.write("nodelist.352", sourcefile("examples/nodelist.352"));
    Strings args = options;
    args.push_back("nodelist.352");
    RunOutput out = dir.run(args);
    for (std::size_t at = out.console.find(dir.path()); at != std::string::npos; at = out.console.find(dir.path()))
      out.console.replace(at, dir.path().size(), "DIR/");
    return out;
  };
  const RunOutput today = runwith({});
  EXPECT_EQ(runwith({"--format", "text"}).console, today.console);
  EXPECT_NE(today.console.find("Zorvane"), std::string::npos);
  const RunOutput wrong = runwith({"--format", "json"});
  EXPECT_EQ(wrong.exitcode, 8);
  EXPECT_NE(wrong.console.find(" Option needs text or gnu (--format json).\n"), std::string::npos) << wrong.console;
}

namespace {

// The keys --list-checks shows, each with on or off.
std::map<std::string, std::string> listedkeys(const std::string& console) {
  std::map<std::string, std::string> keys;
  static const std::regex row(R"(^ (\w+) +(on|off)  +\S.*$)");
  for (const std::string& line : splitlines(console)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) keys[m[1]] = m[2];
  }
  return keys;
}

}  // namespace

// Every key of [checks], whether the configuration switches it on: each
// key the listing names is one --check-config reads without a problem,
// and a key it does not name is one it calls unknown. Exit 0, and nothing
// written: no log, no results/.
TEST(ListChecks, NamesEveryKeyTheConfigurationCheckKnows) {
  TempProgramDir dir;
  std::string cfg = sourcefile("config/Zorvane.cfg");
  cfg.insert(cfg.find("\n[checks]\n") + 10, "checkcasesensitive\n");
  dir.write("Zorvane.cfg", cfg);
  const RunOutput out = dir.run({"--list-checks"});
  EXPECT_EQ(out.exitcode, 0) << out.console;
  EXPECT_FALSE(dir.exists("ZORVN.log"));
  EXPECT_FALSE(dir.exists("results"));
  const std::map<std::string, std::string> keys = listedkeys(out.console);
  ASSERT_GT(keys.size(), 30u) << out.console;
  EXPECT_EQ(keys.at("checkcasesensitive"), "on");
  EXPECT_EQ(keys.at("checkascii"), "on");
  EXPECT_EQ(keys.at("cutinternetflags"), "off");
  EXPECT_NE(out.console.find("\n                              gives: Illegal ASCII\n"), std::string::npos);

  // Every key in a [checks] of its own: the configuration check finds no
  // problem with any of them; a key it does not list is unknown.
  std::string all = "[general]\n[checks]\n";
  for (const auto& [key, on] : keys) all += key + "\n";
  TempProgramDir check;
  check.write("Zorvane.cfg", all);
  const RunOutput checked = check.run({"--check-config"});
  EXPECT_EQ(checked.console.find(": unknown key"), std::string::npos) << checked.console;
  check.write("Zorvane.cfg", all + "checkeverything\n");
  EXPECT_NE(check.run({"--check-config"}).console.find("checkeverything: unknown key"), std::string::npos);

  // Without a configuration file every key is off; still exit 0.
  TempProgramDir empty;
  const RunOutput none = empty.run({"--list-checks"});
  EXPECT_EQ(none.exitcode, 0) << none.console;
  EXPECT_NE(none.console.find("(not there: all off)"), std::string::npos) << none.console;
  for (const auto& [key, on] : listedkeys(none.console)) EXPECT_EQ(on, "off") << key;
  EXPECT_EQ(listedkeys(none.console).size(), keys.size());
  EXPECT_FALSE(empty.exists("ZORVN.log"));
  EXPECT_FALSE(empty.exists("Zorvane.cfg"));

  const RunOutput withlist = dir.run({"--list-checks", "nodelist.352"});
  EXPECT_EQ(withlist.exitcode, 8);
  EXPECT_NE(withlist.console.find(" Option takes no nodelist (--list-checks).\n"), std::string::npos);
}

namespace {

// Entries of every kind of text: upper case the findings show lower-cased,
// a tab, a byte above 127, a line with two findings, a CR LF and an LF
// alone, a Ctrl-Z and what follows it.
const std::string oddlist = std::string(
                                ";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 1\r\n"
                                "Zone,2,Z2,Town,Zed,49-30-0200,300,CM\r\n"
                                "; a comment\r\n"
                                "Host,240,H240,Town,Hans,49-30-2400,9600,CM\r\n"
                                ",1,Node_1,M\xFCnchen,Sysop_1,49-30-2401,9600,CM,V52B\r\n"
                                ",2,Node\t2,Town,Sysop_2,49-30-2402,9600,CM,FOO,BAR\n"
                                "Host,241,H241,Town,Hilde,49-30-2410,9600,CM\r\n"
                                ",3,Node_3,Town,Sysop_3,49-30-2401,9600,CM\r\n") +
                            "\x1a,4,Not_Read,Town,X,1,1,BAD\r\n";

// What the JSON Lines give as each finding's entry, by line, taken back
// from UTF-8 of Latin-1 to the list's bytes.
std::multimap<std::int64_t, std::string> entriesof(const std::string& jsonl) {
  std::multimap<std::int64_t, std::string> entries;
  for (const std::string& line : splitlines(jsonl)) {
    const nlohmann::json object = nlohmann::json::parse(line);
    if (object.contains("summary")) continue;
    EXPECT_EQ(object.contains("line"), object.contains("entry")) << line;
    if (!object.contains("entry")) continue;
    std::string bytes;
    const std::string utf8 = object["entry"];
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80)
        bytes += utf8[i];
      else
        bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
    entries.emplace(object["line"].get<std::int64_t>(), bytes);
  }
  return entries;
}

}  // namespace

// The JSON entry is the list's line as read, from a file, an archive's
// member, a compressed file and standard input alike: case and all, the
// tab escaped, the byte above 127 as its Latin-1 character; the text
// report is the same as without the JSON Lines.
TEST(JsonEntry, IsTheListsLineFromEverySource) {
  const Strings lines = numberedlines(oddlist);
  TempProgramDir dir;
  dir.write("Zorvane.cfg", sourcefile("config/Zorvane.cfg"));
  dir.write("NODELIST.352", oddlist);
  ASSERT_TRUE(writearchive(dir.path() + "NODELIST.Z52", ArchiveFormat::zip, {{"NODELIST.352", oddlist}}));
  ASSERT_TRUE(writearchive(dir.path() + "NODELIST.352.gz", ArchiveFormat::gz, {{"NODELIST.352", oddlist}}));
  const std::string cd = "cd " + shellquoted(dir.path()) + " && ";
  for (const std::string source : {"NODELIST.352", "NODELIST.Z52", "NODELIST.352.gz", "- < NODELIST.352"}) {
    SCOPED_TRACE(source);
    const RunOutput out = runcommand(cd + "./zorvane --dir . -q --json - " + source, Streams::apart);
    ASSERT_EQ(out.exitcode, 0) << out.errors;
    const std::multimap<std::int64_t, std::string> entries = entriesof(out.console);
    EXPECT_GE(entries.size(), 5u) << out.console;
    for (const auto& [line, entry] : entries) EXPECT_EQ(entry, lines.at(static_cast<std::size_t>(line))) << line;
    EXPECT_EQ(entries.count(6), 3u) << out.console;  // the tab, FOO and BAR
    EXPECT_NE(out.console.find(R"("entry":",2,Node\t2,Town,)"), std::string::npos) << out.console;
    EXPECT_NE(out.console.find("\"entry\":\",1,Node_1,M\xC3\xBCnchen,Sysop_1,49-30-2401,9600,CM,V52B\""),
              std::string::npos)
        << out.console;
  }
  ASSERT_EQ(runcommand(cd + "./zorvane --dir . -q NODELIST.352").exitcode, 0);
  ASSERT_EQ(runcommand(cd + "./zorvane --dir . -q --json out.jsonl NODELIST.352").exitcode, 0);
  const auto body = [&](const std::string& name) {
    const std::string report = maskstamps(dir.read("results/" + name));
    return report.substr(report.find("Errors:"));
  };
  EXPECT_EQ(body("NODELIST.352.4"), body("NODELIST.352.3"));
}

// A list from standard input longer than any buffer: every finding's
// entry is its line, the findings of a thousand entries apart too.
TEST(JsonEntry, GeneratedListFromStandardInput) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", everycheck());
  const std::string list = generatedlist(20000);
  dir.write("nodelist.352", list);
  const RunOutput out = runcommand(
      "cd " + shellquoted(dir.path()) + " && ./zorvane --dir . -q --jobs 4 --json - - < nodelist.352", Streams::apart);
  ASSERT_EQ(out.exitcode, 0) << out.errors;
  const Strings lines = numberedlines(list);
  const std::multimap<std::int64_t, std::string> entries = entriesof(out.console);
  EXPECT_GT(entries.size(), 1000u);
  for (const auto& [line, entry] : entries) ASSERT_EQ(entry, lines.at(static_cast<std::size_t>(line))) << line;
}
