// End-to-end runs with the outputs for other programs and for each net:
// the JSON Lines (--json, jsonfile) read back with a JSON parser and held
// against the report item for item, their line numbers against the
// nodelist, and the per-net reports (--split-nets, splitnets) against the
// full report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

// Keys in the order the line holds them.
using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// The shipped configuration with every check on that writes its findings
// after its entry (the redundant hub, the shared listings, duplicate AKAs,
// hold/down), a rule, and hold/down reported from the first week.
std::string fullconfig(const std::string& general = "", bool withlist = false) {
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
  replace("\n[general]\n", "\n[general]\n" + general);
  // The findings about the list as a whole have no line; their own test
  // switches them on.
  if (!withlist) {
    for (const char* key : {"checkcrc", "checkdaynumber", "checklineends", "checkchanges"})
      replace("\n" + std::string(key) + "\n", "\n; " + std::string(key) + "\n");
  }
  return cfg;
}

// Findings of every kind, above any net and in nets, some written when
// their entry is long past; comments and empty lines in between, CR LF
// line ends.
const char* const fixture =
    ";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 1\r\n"
    ";S comment\r\n"
    "\r\n"
    "Zone,1,Z1,Town,Zed_One,1-555-0100,300,CM\r\n"
    ",5,Zone_Node,Town,Zn_Sysop,1-555-0105,57600,CM\r\n"
    "Region,10,R10,Town,Rita_Region,1-555-0110,300,CM\r\n"
    ",7,Region_Node,Town,Rn_Sysop,49-30-2418,300,CM\r\n"
    "Host,101,H101,Town,Hal_Host,1-555-0101,9600,CM\r\n"
    ",1,Node_1,Town,Shared_Sysop,1-555-0777,9600,CM,FOO\r\n"
    ";\r\n"
    "Hold,2,Node_2,Town,N2_Sysop,1-555-0102,9600,CM\r\n"
    "Zone,2,Z2,Town,Zed_Two,49-30-0200,300,CM\r\n"
    ",3,Zone_Node,Town,Zz_Sysop,49-30-0203,300,CM,FOO\r\n"
    "Region,24,R24,Town,Rolf_Region,49-30-0240,300,CM\r\n"
    ",5,Region_Node,Town,Rz_Sysop,49-30-0245,300,CM,FOO\r\n"
    "Host,240,H240,Town,Hans_Host,49-30-2400,9600,CM\r\n"
    "Hub,100,Hub_100,Town,Hub_Sysop,49-30-2410,9600,XA\r\n"
    ",3,Node 3,Town,Other_Sysop,49-30-2413,9600,CM,XA\r\n"
    ",4,Node_4,Town,Fourth_Sysop,49-30-2414,9600,CM\r\n"
    ",4,Node_4_Again,Town,Fourth_Sysop,49-30-2415,9600,CM\r\n"
    "Down,5,Node_5,Town,Fifth_Sysop,49-30-2416,9600,CM\r\n"
    "Hub,200,Hub_200,Town,Hub2_Sysop,49-30-2420,9600,CM\r\n"
    ",6,Node_6,Town,Hub2_Sysop,49-30-2420,9600,CM,UNC\r\n"
    ",8,Node_8,Town,Shared_Sysop,49-30-2418,9600,CM,@\r\n"
    ",9,Node_9,Town,Hans_Host,49-30-2419,9600,CM,U,NC\r\n"
    "Host,241,H241,Town,Hilde_Host,49-40-2410,9600,CM\r\n"
    ",1,Node_241_1,Town,N1_Sysop,49-30-2418,9600\r\n"
    ",2,Node_241_2,Town,N2_Sysop\r\n";

// One report's findings: the lines under "Errors:" that are no headings.
Strings reportitems(const std::string& report) {
  Strings items;
  const std::size_t errors = report.find("\nErrors: \n");
  if (errors == std::string::npos) return items;
  for (const std::string& line : splitlines(report.substr(errors + 10))) {
    if (line.empty() || line.starts_with("----")) continue;
    if (line[0] == '-' || (line[0] >= '0' && line[0] <= '9')) items.push_back(line);
  }
  return items;
}

// The first line that starts with head.
std::string linefrom(const std::string& report, const std::string& head) {
  for (const std::string& line : splitlines(report))
    if (line.starts_with(head)) return line;
  return {};
}

// UTF-8 of Latin-1 characters back to their bytes.
std::string latin1(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      bytes += utf8[i];
    } else {
      EXPECT_TRUE((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) << "no Latin-1 character";
      bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
  }
  return bytes;
}

struct JsonLines {
  std::vector<Json> findings;
  Json summary;
};

// Every line parsed; the summary last and only there.
JsonLines parsejsonlines(const std::string& text) {
  JsonLines lines;
  EXPECT_TRUE(text.ends_with("\n"));
  const Strings raw = splitlines(text);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    Json object;
    EXPECT_NO_THROW(object = Json::parse(raw[i])) << raw[i];
    EXPECT_TRUE(object.is_object()) << raw[i];
    if (i + 1 == raw.size()) {
      EXPECT_EQ(object.value("summary", false), true) << raw[i];
      lines.summary = object;
    } else {
      EXPECT_FALSE(object.contains("summary")) << raw[i];
      lines.findings.push_back(object);
    }
  }
  return lines;
}

// A finding object as the report writes its item.
std::string asreportitem(const Json& finding) {
  std::string text =
      latin1(finding.at("message").get<std::string>()) + " " + latin1(finding.at("detail").get<std::string>());
  // The report has never shown a carriage return at the end of a text.
  if (text.ends_with("\r")) text.pop_back();
  return std::to_string(finding.at("zone").get<int>()) + ":" + std::to_string(finding.at("net").get<int>()) + "/" +
         std::to_string(finding.at("node").get<int>()) + " " + text;
}

Strings asreportitems(const std::vector<Json>& findings) {
  Strings items;
  for (const Json& f : findings) items.push_back(asreportitem(f));
  return items;
}

// The configuration and the fixture in dir, and the history of a first run
// in HoldDown.dat (the first week of a history reports no weeks); its
// report is gone.
void prepare(const TempProgramDir& dir, const std::string& config) {
  dir.write("Zorvane.cfg", config);
  dir.write("list.352", fixture);
  ASSERT_EQ(dir.run({"list.352"}).exitcode, 0);
  std::filesystem::remove_all(dir.path() + "results");
}

}  // namespace

TEST(JsonLines, FindingsAreTheReportsItemsInItsOrderWithTheirLinesAndChecks) {
  TempProgramDir dir;
  prepare(dir, fullconfig());
  const RunOutput out = dir.run({"--json", "findings.json", "list.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find("\n Findings written to findings.json.\n"), std::string::npos) << out.console;
  const std::string report = dir.read("results/list.352.0");
  const JsonLines json = parsejsonlines(dir.read("findings.json"));
  const Strings items = reportitems(report);
  ASSERT_GE(items.size(), 15u) << report;
  EXPECT_EQ(asreportitems(json.findings), items);

  // Each line is the line of the entry: its keyword and its number, and
  // the entry is that line.
  const Strings list = splitlines(fixture);
  std::set<std::string> checks;
  for (const Json& f : json.findings) {
    SCOPED_TRACE(f.dump());
    ASSERT_TRUE(f.contains("line"));
    const std::size_t line = f.at("line").get<std::size_t>();
    ASSERT_TRUE(line >= 1 && line <= list.size());
    std::string entry = list[line - 1];
    if (entry.ends_with("\r")) entry.pop_back();
    const std::size_t comma = entry.find(',');
    std::string keyword = entry.substr(0, comma);
    std::transform(keyword.begin(), keyword.end(), keyword.begin(), [](char c) { return c | 0x20; });
    EXPECT_EQ(keyword.empty() ? "node" : keyword, f.at("keyword").get<std::string>());
    const std::map<std::string, std::string> numberof = {
        {"zone", "zone"}, {"region", "region"}, {"host", "host"}, {"hub", "hub"}};
    const auto level = numberof.find(f.at("keyword").get<std::string>());
    const int number = f.at(level == numberof.end() ? "node" : level->second).get<int>();
    EXPECT_EQ(std::stoi(entry.substr(comma + 1)), number);
    checks.insert(f.at("check").get<std::string>());
    // The object's keys in their fixed order.
    Strings keys;
    for (const auto& [key, value] : f.items()) keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"zone", "region", "host", "hub", "net", "node", "keyword", "line", "check", "message",
                             "detail", "entry"}));
    // The entry as it stands in the list, also for the findings written
    // long after their line.
    EXPECT_EQ(f.at("entry").get<std::string>(), entry);
  }
  // The later findings name the entries they are about.
  const std::map<std::string, std::size_t> latefindings = {
      {"2:240/100 No entry in Hub redundant to Hub. ", 17},
      {"2:240/4 Duplicate AKA. ", 20},
      {"1:101/2 1 Weeks hold", 11},
      {"2:240/5 1 Weeks down", 21},
      {"1:10/7 Phone also listed in net 2:240 (/8) ", 7},
      {"2:241/1 Phone also listed in net 2:240 (/8) ", 27},
  };
  for (const auto& [item, line] : latefindings) {
    const auto at = std::find(items.begin(), items.end(), item);
    ASSERT_NE(at, items.end()) << item;
    EXPECT_EQ(json.findings[static_cast<std::size_t>(at - items.begin())].at("line"), line) << item;
  }
  EXPECT_EQ(checks,
            (std::set<std::string>{"checkascii", "checkbaudrates", "checkduplicateaka", "checkemailaddressinflag",
                                   "checkholddown", "checkncflag", "checknormalflags", "checkphoneversusnet",
                                   "checkredundanthub", "checksysopversusnet", "checkuseofuserflag", "numberfields",
                                   "reportnoflags", "rules", "checkbaudfieldempty", "checkphonefieldempty"}));

  // The summary: the list, its date and the report's counts.
  EXPECT_EQ(json.summary.at("nodelist"), "list.352");
  EXPECT_EQ(json.summary.at("idline"), ";A Test Nodelist for Friday, December 18, 2026 -- Day number 352 : 1");
  EXPECT_EQ(json.summary.at("date"), "2026-12-18");
  EXPECT_EQ(json.summary.at("daynumber"), 352);
  EXPECT_EQ(linefrom(report, "Total number of errors in nodelist: "),
            "Total number of errors in nodelist: " + json.summary.at("total").dump());
  EXPECT_EQ(json.summary.at("listed"), items.size());
  EXPECT_FALSE(json.summary.contains("range"));
}

// Bytes 128 to 255 and control characters in a flag come back whole from
// the JSON; its lines hold no raw control character and parse as UTF-8.
TEST(JsonLines, EveryByteOfATextSurvives) {
  std::string flag;
  for (int b = 1; b < 256; ++b) {
    // Commas split flags, a line end ends the line and a Ctrl-Z the list,
    // letters are lower-cased, "!" and "#" split mail-period flags.
    if (b == ',' || b == '\n' || b == 26 || b == '!' || b == '#' || (b >= 'A' && b <= 'Z')) continue;
    flag += static_cast<char>(b);
  }
  flag.insert(0, 1, '\0');
  const std::string withcr = "cr\r";
  TempProgramDir dir;
  dir.write("Zorvane.cfg", fullconfig());
  dir.write("list",
            "Zone,2,Z2,Town,Zed,49-30-0200,300,CM\n"
            "Host,240,H240,Town,Hans,49-30-2400,9600,CM," +
                flag + "," + withcr + ",XA\n");
  const RunOutput out = dir.run({"--json", "out.json", "list"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const std::string text = dir.read("out.json");
  for (const char c : text) EXPECT_FALSE((static_cast<unsigned char>(c) < 32 && c != '\n') || c == 0x7F);
  EXPECT_EQ(text.find("\xC2\x80"), std::string::npos);
  EXPECT_NE(text.find("\\u0000"), std::string::npos);
  EXPECT_NE(text.find("\\u007f"), std::string::npos);
  EXPECT_NE(text.find("\\u009f"), std::string::npos);
  const JsonLines json = parsejsonlines(text);
  Strings details;
  for (const Json& f : json.findings)
    if (f.at("message") == "Unknown normal flag") details.push_back(latin1(f.at("detail").get<std::string>()));
  EXPECT_EQ(details, (Strings{flag, withcr}));
  // The report shows the same, but for the carriage return at the end.
  EXPECT_EQ(asreportitems(json.findings), reportitems(dir.read("results/list.0")));
  EXPECT_NE(dir.read("results/list.0").find("\n2:240/0 Unknown normal flag cr\n"), std::string::npos);
}

// The range of the report is the range of the JSON Lines; the total still
// counts the whole list.
TEST(JsonLines, HonourTheReportRange) {
  const struct {
    std::vector<std::string> options;
    const char* general;
    const char* range;
  } cases[] = {
      {{"--range", "2:0:240"}, "", "2:0:240:0"},
      {{}, "resultrange 1:10\n", "1:10:0:0"},
      {{"--range", "2:24:240:200"}, "", "2:24:240:200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    TempProgramDir dir;
    prepare(dir, fullconfig(c.general));
    std::vector<std::string> args = c.options;
    for (const char* a : {"--json", "out.json", "list.352"}) args.push_back(a);
    ASSERT_EQ(dir.run(args).exitcode, 0);
    const std::string report = dir.read("results/list.352.0");
    const JsonLines json = parsejsonlines(dir.read("out.json"));
    const Strings items = reportitems(report);
    EXPECT_FALSE(items.empty());
    EXPECT_EQ(asreportitems(json.findings), items);
    EXPECT_EQ(json.summary.at("range"), c.range);
    EXPECT_EQ(json.summary.at("listed"), items.size());
    EXPECT_GT(json.summary.at("total").get<std::size_t>(), items.size());
    EXPECT_EQ(linefrom(report, "Total number of errors in nodelist: "),
              "Total number of errors in nodelist: " + json.summary.at("total").dump());
  }
}

// "--json -": the JSON Lines alone on stdout, every console line on stderr
// in its order; no report file is needed for it.
TEST(JsonLines, ToStandardOutputWithTheConsoleOnStandardError) {
  TempProgramDir reference;
  reference.write("Zorvane.cfg", fullconfig());
  reference.write("list.352", fixture);
  const RunOutput plain = reference.run({"list.352"}, "", Streams::apart);
  ASSERT_EQ(plain.exitcode, 0);

  TempProgramDir dir;
  dir.write("Zorvane.cfg", fullconfig());
  dir.write("list.352", fixture);
  const RunOutput out = dir.run({"--json", "-", "list.352"}, "", Streams::apart);
  ASSERT_EQ(out.exitcode, 0) << out.errors;
  const JsonLines json = parsejsonlines(out.console);
  EXPECT_EQ(asreportitems(json.findings), reportitems(dir.read("results/list.352.0")));
  // What the run without --json showed on stdout and stderr, all on stderr.
  std::string expected = plain.console + plain.errors;
  const std::string reportline = reference.path() + "results/list.352.0.";
  expected.replace(expected.find(reportline), reportline.size(), dir.path() + "results/list.352.0.");
  EXPECT_EQ(out.errors, expected);

  // With keepresult off only the JSON Lines are written.
  std::string cfg = fullconfig();
  cfg.replace(cfg.find("\nkeepresult\n"), 12, "\n");
  TempProgramDir bare;
  bare.write("Zorvane.cfg", cfg);
  bare.write("list.352", fixture);
  const RunOutput quiet = bare.run({"-q", "--json", "-", "list.352"}, "", Streams::apart);
  ASSERT_EQ(quiet.exitcode, 0) << quiet.errors;
  EXPECT_EQ(parsejsonlines(quiet.console).findings.size(), json.findings.size());
  EXPECT_EQ(quiet.errors, " Checking nodelist list.352\n Errors found: " + json.summary.at("total").dump() + ".\n");
  EXPECT_TRUE(bare.list("results").empty());
}

// jsonfile: relative to the program directory, replaced whole each run, or
// numbered with the report when it names results/; --json wins over it.
TEST(JsonLines, JsonFileKey) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", fullconfig("jsonfile results/\n"));
  dir.write("list.352", fixture);
  ASSERT_EQ(dir.run({"list.352"}).exitcode, 0);
  ASSERT_EQ(dir.run({"list.352"}).exitcode, 0);
  EXPECT_EQ(dir.list("results"), (Strings{"list.352.0", "list.352.0.json", "list.352.1", "list.352.1.json"}));
  EXPECT_EQ(asreportitems(parsejsonlines(dir.read("results/list.352.1.json")).findings),
            reportitems(dir.read("results/list.352.1")));
  // A JSON file left without its report keeps the number taken.
  std::remove((dir.path() + "results/list.352.1").c_str());
  ASSERT_EQ(dir.run({"list.352"}).exitcode, 0);
  EXPECT_TRUE(dir.exists("results/list.352.2.json"));

  TempProgramDir named;
  named.write("Out/Week.JSON", "old\n");
  prepare(named, fullconfig("jsonfile Out/Week.JSON\n"));
  named.write("Out/Week.JSON", "old\n");
  named.write("target", "untouched\n");
  const RunOutput out = named.run({"list.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find(" Findings written to " + named.path() + "Out/Week.JSON.\n"), std::string::npos);
  const std::size_t count = parsejsonlines(named.read("Out/Week.JSON")).findings.size();
  EXPECT_GT(count, 0u);
  EXPECT_EQ(named.list("Out"), Strings{"Week.JSON"});
  // A link at its name is replaced, never written through.
  ASSERT_EQ(std::remove((named.path() + "Out/Week.JSON").c_str()), 0);
  ASSERT_EQ(::symlink((named.path() + "target").c_str(), (named.path() + "Out/Week.JSON").c_str()), 0);
  ASSERT_EQ(named.run({"list.352"}).exitcode, 0);
  EXPECT_EQ(named.read("target"), "untouched\n");
  EXPECT_EQ(parsejsonlines(named.read("Out/Week.JSON")).findings.size(), count);
  // The option takes its place; the file a link the user names leads to is
  // replaced, the link stays, and a hard link to the old file keeps its
  // text.
  ASSERT_EQ(::symlink((named.path() + "target").c_str(), (named.path() + "link.json").c_str()), 0);
  ASSERT_EQ(::link((named.path() + "target").c_str(), (named.path() + "hardlink").c_str()), 0);
  ASSERT_EQ(named.run({"--json", "link.json", "list.352"}).exitcode, 0);
  EXPECT_EQ(parsejsonlines(named.read("target")).findings.size(), count);
  EXPECT_EQ(named.read("hardlink"), "untouched\n");
  struct stat st {};
  EXPECT_EQ(::lstat((named.path() + "link.json").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A JSON file that cannot be written ends the run as failed, after the
// report, and leaves no temporary file.
TEST(JsonLines, FileThatCannotBeCreatedIsFatal) {
  for (const char* path : {"missing/out.json", "adir", "adir/"}) {
    SCOPED_TRACE(path);
    TempProgramDir dir;
    dir.write("Zorvane.cfg", fullconfig());
    dir.write("list.352", fixture);
    dir.write("adir/keep", "");
    const RunOutput out = dir.run({"--json", path, "list.352"});
    EXPECT_EQ(out.exitcode, 8);
    EXPECT_NE(out.console.find(" Could not create JSON file.\n"), std::string::npos) << out.console;
    EXPECT_NE(dir.log().find("!  "), std::string::npos);
    EXPECT_NE(dir.log().find("Could not create JSON file. " + std::string(path)), std::string::npos);
    EXPECT_TRUE(dir.exists("results/list.352.0"));
    EXPECT_EQ(dir.list("adir"), Strings{"keep"});
    for (const char* work : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
      EXPECT_FALSE(dir.exists(work)) << work;
  }
}

// The per-net reports hold every item of the full report once, each in
// the report of its net with that net's total, and the full report is the
// same as without them.
TEST(NetReports, EveryItemOnceInTheReportOfItsNet) {
  TempProgramDir plain;
  prepare(plain, fullconfig());
  ASSERT_EQ(plain.run({"list.352"}).exitcode, 0);

  TempProgramDir dir;
  prepare(dir, fullconfig());
  const RunOutput out = dir.run({"--split-nets", "list.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find(" Net reports written to " + dir.path() + "results/list.352.0.nets/ (7).\n"),
            std::string::npos)
      << out.console;
  const std::string report = dir.read("results/list.352.0");
  EXPECT_EQ(maskstamps(report), maskstamps(plain.read("results/list.352.0")));
  EXPECT_EQ(dir.list("results"), (Strings{"list.352.0", "list.352.0.nets"}));

  struct Net {
    std::string range;
    std::string title;  // of the header
    std::string total;
  };
  const std::map<std::string, Net> nets = {
      {"1.txt", {"Zone 1", "zone 1 (Z1, Zed_One, 1:1/0)", "zone 1"}},
      {"1-10.txt", {"Zone 1, Region 10", "region 1:10 (R10, Rita_Region, 1:10/0)", "region 1:10"}},
      {"1-101.txt", {"Zone 1, Host 101", "net 1:101 (H101, Hal_Host, 1:101/0)", "net 1:101"}},
      {"2-24.txt", {"Zone 2, Region 24", "region 2:24 (R24, Rolf_Region, 2:24/0)", "region 2:24"}},
      {"2-240.txt", {"Zone 2, Host 240", "net 2:240 (H240, Hans_Host, 2:240/0)", "net 2:240"}},
      {"2-241.txt", {"Zone 2, Host 241", "net 2:241 (H241, Hilde_Host, 2:241/0)", "net 2:241"}},
      {"2.txt", {"Zone 2", "zone 2 (Z2, Zed_Two, 2:2/0)", "zone 2"}},
  };
  Strings names = dir.list("results/list.352.0.nets");
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.front(), "1-10.txt");
  std::erase(names, "index.txt");
  std::erase(names, "index.csv");
  Strings gathered;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string net = dir.read("results/list.352.0.nets/" + name);
    const Strings items = reportitems(net);
    EXPECT_FALSE(items.empty());
    const auto expected = nets.find(name);
    ASSERT_NE(expected, nets.end());
    EXPECT_EQ(linefrom(net, "Report for Zone"),
              "Report for " + expected->second.range + ":    " + std::to_string(items.size()) + " errors.");
    EXPECT_EQ(linefrom(net, "Report for "), "Report for " + expected->second.title);
    EXPECT_EQ(linefrom(net, "Total number of errors in "),
              "Total number of errors in " + expected->second.total + ": " + std::to_string(items.size()));
    // Written as the report is: its header, its headings.
    EXPECT_EQ(net.substr(0, 100), report.substr(0, 100));
    for (const std::string& item : items) {
      const std::string address = item.substr(0, item.find(' '));
      const std::string zonenet = address.substr(0, address.find('/'));
      if (name.find('-') != std::string::npos) {
        EXPECT_EQ(name, zonenet.substr(0, zonenet.find(':')) + "-" + zonenet.substr(zonenet.find(':') + 1) + ".txt");
      }
    }
    gathered.insert(gathered.end(), items.begin(), items.end());
  }
  EXPECT_EQ(names.size(), nets.size());
  Strings all = reportitems(report);
  std::sort(all.begin(), all.end());
  std::sort(gathered.begin(), gathered.end());
  EXPECT_EQ(gathered, all);
  // The index: every net sorted by address, in both forms.
  const Strings csv = splitlines(dir.read("results/list.352.0.nets/index.csv"));
  EXPECT_EQ(csv, (Strings{"net,name,sysop,total,new,fixed,file\r", "1:1,Z1,Zed_One,1,,,1.txt\r",
                          "1:10,R10,Rita_Region,2,,,1-10.txt\r", "1:101,H101,Hal_Host,4,,,1-101.txt\r",
                          "2:2,Z2,Zed_Two,1,,,2.txt\r", "2:24,R24,Rolf_Region,1,,,2-24.txt\r",
                          "2:240,H240,Hans_Host,12,,,2-240.txt\r", "2:241,H241,Hilde_Host,9,,,2-241.txt\r"}));
  const std::string index = dir.read("results/list.352.0.nets/index.txt");
  EXPECT_NE(index.find("\n1:101  H101  Hal_Host         4    -      -  1-101.txt\n"), std::string::npos) << index;
}

// splitnets without keepresult brings the report it is named after; a
// range leaves out the nets outside it.
TEST(NetReports, KeyAndRange) {
  std::string cfg = fullconfig("splitnets\n");
  cfg.replace(cfg.find("\nkeepresult\n"), 12, "\n");
  TempProgramDir dir;
  dir.write("Zorvane.cfg", cfg);
  dir.write("list.352", fixture);
  ASSERT_EQ(dir.run({"--range", "2", "list.352"}).exitcode, 0);
  EXPECT_EQ(dir.list("results/list.352.0.nets"),
            (Strings{"2-24.txt", "2-240.txt", "2-241.txt", "2.txt", "index.csv", "index.txt"}));
  Strings gathered;
  for (const std::string name : {"2-24.txt", "2-240.txt", "2-241.txt", "2.txt"}) {
    const Strings items = reportitems(dir.read("results/list.352.0.nets/" + name));
    gathered.insert(gathered.end(), items.begin(), items.end());
  }
  Strings all = reportitems(dir.read("results/list.352.0"));
  std::sort(all.begin(), all.end());
  std::sort(gathered.begin(), gathered.end());
  EXPECT_EQ(gathered, all);
  // A second run takes the next number for both.
  ASSERT_EQ(dir.run({"list.352"}).exitcode, 0);
  EXPECT_EQ(dir.list("results"), (Strings{"list.352.0", "list.352.0.nets", "list.352.1", "list.352.1.nets"}));
  EXPECT_EQ(dir.list("results/list.352.1.nets").size(), 9u);
}

// A reader of the JSON Lines that goes away fails the write: the run ends
// through its fatal path, with its work files gone and the log closed.
TEST(JsonLines, ReaderThatGoesAwayEndsTheRunAsFailed) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", fullconfig());
  // Far more JSON than a pipe holds.
  std::string list = "Zone,2,Z2,Town,Zed,49-30-0200,300,CM\nHost,240,H,Town,Hans,49-30-2400,300,CM\n";
  for (int node = 1; node <= 3000; ++node)
    list += "," + std::to_string(node) + ",N,Town,S" + std::to_string(node) + ",49-30-" + std::to_string(node) +
            ",57600,CM\n";
  dir.write("list", list);
  const RunOutput out = runcommand("cd " + shellquoted(dir.path()) +
                                   " && { ./zorvane -q --json - list 2>/dev/null; echo $? >rc; } | head -c 10");
  EXPECT_EQ(out.console.substr(0, 10), "{\"zone\":2,");
  EXPECT_EQ(dir.read("rc"), "8\n");
  EXPECT_NE(dir.log().find("Could not write JSON file. -"), std::string::npos) << dir.log();
  EXPECT_TRUE(dir.log().ends_with("Zorvane ended.\n"));
  for (const char* work : {"Result", "Aka.tmp", "Phone.tmp", "Sysop.tmp", "HoldDown.tmp"})
    EXPECT_FALSE(dir.exists(work)) << work;
}

// The findings about the list as a whole come first, as the report's block
// above the range line has them, with no line; an accepted finding is in
// neither; with the comparison on, each object says whether it is new and
// the summary has the counts.
TEST(JsonLines, ListFindingsAcceptedFindingsAndTheComparison) {
  TempProgramDir dir;
  std::string config = fullconfig("", true);
  config.replace(config.find("\n[accepted]\n"), 12, "\n[accepted]\n2:240/8 Unknown normal flag @\n");
  prepare(dir, config);
  const RunOutput out = dir.run({"--json", "findings.json", "list.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const std::string report = dir.read("results/list.352.0");
  const JsonLines json = parsejsonlines(dir.read("findings.json"));
  ASSERT_FALSE(json.findings.empty());
  const Json& first = json.findings.front();
  EXPECT_EQ(first.at("check"), "checkcrc") << first.dump();
  // About no entry: keyword list, no position, no line.
  Strings keys;
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (Strings{"keyword", "check", "message", "detail", "new", "since"}));
  EXPECT_EQ(first.at("keyword"), "list");
  const std::string block = "Nodelist as a whole:";
  ASSERT_NE(report.find(block), std::string::npos) << report;
  EXPECT_NE(report.find(latin1(first.at("message").get<std::string>())), std::string::npos) << report;
  Strings entries;
  for (std::size_t i = 1; i < json.findings.size(); ++i) {
    EXPECT_TRUE(json.findings[i].contains("line")) << json.findings[i].dump();
    entries.push_back(asreportitem(json.findings[i]));
  }
  EXPECT_EQ(entries, reportitems(report));
  for (const Json& f : json.findings) EXPECT_TRUE(f.contains("new") && f.at("new").is_boolean()) << f.dump();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "2:240/8 Unknown normal flag @"), 0);
  EXPECT_TRUE(json.summary.contains("new") && json.summary.contains("fixed")) << json.summary.dump();
  EXPECT_EQ(json.summary.at("listed").get<std::size_t>(), json.findings.size());
}

// Found by new users: the date without its weekday is named as such, and
// a repeat under a hub is named where it stands, in the report and in the
// JSON.
TEST(JsonLines, NoWeekdayAndTheRepeatUnderAHub) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", "[general]\nkeepresult\n[checks]\ncheckdaynumber\ncheckduplicateaka\n");
  dir.write("list.352",
            ";A Test Nodelist for December 18, 2026 -- Day number 352 : 1\r\n"
            "Zone,2,Z2,Town,Zed,49-30-0200,300,CM\r\n"
            "Region,24,R24,Town,Rolf,49-30-0240,300,CM\r\n"
            "Host,240,H240,Town,Hans,49-30-2400,9600,CM\r\n"
            ",4,Node_4,Town,Fourth,49-30-2414,9600,CM\r\n"
            "Hub,100,Hub_100,Town,Hub_Sysop,49-30-2410,9600,CM\r\n"
            ",4,Node_4_Again,Town,Fourth,49-30-2415,9600,CM\r\n");
  const RunOutput out = dir.run({"--json", "findings.json", "list.352"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  const JsonLines json = parsejsonlines(dir.read("findings.json"));
  ASSERT_EQ(json.findings.size(), 2u);
  EXPECT_EQ(
      json.findings[0].dump(),
      R"({"keyword":"list","check":"checkdaynumber","message":"No weekday","detail":"in the identification line."})");
  EXPECT_EQ(json.findings[1].dump(),
            R"({"zone":2,"region":24,"host":240,"hub":100,"net":240,"node":4,"keyword":"node","line":7,)"
            R"("check":"checkduplicateaka","message":"Duplicate AKA.","detail":"",)"
            R"("entry":",4,Node_4_Again,Town,Fourth,49-30-2415,9600,CM"})");
  const std::string report = dir.read("results/list.352.0");
  EXPECT_NE(report.find("\nNo weekday in the identification line.\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nHub 2:24:240:100\n2:240/4 Duplicate AKA. \n"), std::string::npos) << report;
}
