// The outputs a coordinator reads, end to end over a few weeks of one
// series: the per-net reports ready to mail (their headers, the net's own
// comparison, fixed findings and first-seen dates, clean nets, the index)
// and the HTML page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/programdir.h"

namespace {

using Strings = std::vector<std::string>;

const std::string config =
    "[general]\nkeepresult\n[checks]\ncheckchanges\ncheckphonefieldempty\ncheckbaudrates\n[baud rates]\n300,9600\n";

// Nets 240 to 242 of zone 2 with nodes 1 to 3 each; faults names what
// differs from a clean node: "240/1:phone" an empty phone, "241/2:baud"
// baud 2400.
std::string list(int day, const Strings& faults) {
  std::string text = ";A SeasonNet Nodelist for Friday, January " + std::to_string(day) + ", 2023 -- Day number " +
                     std::to_string(day) + " : 1\r\nZone,2,Zone_2,L,Zed,1-1-1,300,CM\r\n";
  for (const int net : {240, 241, 242}) {
    text += "Host," + std::to_string(net) + ",Net_" + std::to_string(net) + ",L,Host_" + std::to_string(net) +
            ",1-1-1,300,CM\r\n";
    for (int n = 1; n <= 3; ++n) {
      const auto has = [&](const std::string& what) {
        for (const std::string& f : faults)
          if (f == std::to_string(net) + "/" + std::to_string(n) + ":" + what) return true;
        return false;
      };
      text += "," + std::to_string(n) + ",Node_" + std::to_string(n) + ",L,S," + (has("phone") ? "" : "1-1-1") + "," +
              (has("baud") ? "2400" : "300") + ",CM\r\n";
    }
  }
  return text;
}

// The text from the empty line after the identification on.
std::string fromtitle(const std::string& report) { return report.substr(report.find("\n\nReport for ") + 2); }

}  // namespace

TEST(NetReportsOverWeeks, EachNetWithItsOwnComparisonFixedFindingsAndDates) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("season.006", list(6, {"240/1:phone", "241/2:baud"}));
  ASSERT_EQ(dir.run({"season.006"}).exitcode, 0);
  dir.write("season.013", list(13, {"240/1:phone", "240/3:baud"}));
  const RunOutput out = dir.run({"--split-nets", "season.013"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find("results/season.013.0.nets/ (4)."), std::string::npos) << out.console;
  const std::string nets = "results/season.013.0.nets/";
  EXPECT_EQ(dir.list(nets), (Strings{"2-240.txt", "2-241.txt", "2-242.txt", "2.txt", "index.csv", "index.txt"}));

  EXPECT_EQ(fromtitle(dir.read(nets + "2-240.txt")),
            "Report for net 2:240 (Net_240, Host_240, 2:240/0)\n"
            "Total number of errors in net 2:240: 2\n"
            "Compared with the list of January 6, 2023: 1 new, 0 fixed.\n"
            "----------------------------------------\n\n\n"
            "Report for Zone 2, Host 240:    2 errors.\n\n"
            "Errors: \n\n"
            "----\nZone 2\n----\nHost 2:0:240\n"
            "2:240/1 Empty phone field.  (since 2023-01-06)\n"
            "+ 2:240/3 Illegal baud rate 2400\n"
            "\nFixed since the list of January 6, 2023:    0 errors.\n\n");
  // A net with nothing left says so, and what was fixed.
  EXPECT_EQ(fromtitle(dir.read(nets + "2-241.txt")),
            "Report for net 2:241 (Net_241, Host_241, 2:241/0)\n"
            "Total number of errors in net 2:241: 0\n"
            "Compared with the list of January 6, 2023: 0 new, 1 fixed.\n"
            "----------------------------------------\n\n\n"
            "No errors in net 2:241.\n"
            "\nFixed since the list of January 6, 2023:    1 errors.\n\n"
            "----\nZone 2\n----\nHost 2:0:241\n"
            "2:241/2 Illegal baud rate 2400\n");
  EXPECT_NE(dir.read(nets + "2-242.txt").find("\nNo errors in net 2:242.\n"), std::string::npos);
  EXPECT_EQ(dir.read(nets + "index.csv"),
            "net,name,sysop,total,new,fixed,file\r\n"
            "2:2,Zone_2,Zed,0,0,0,2.txt\r\n"
            "2:240,Net_240,Host_240,2,1,0,2-240.txt\r\n"
            "2:241,Net_241,Host_241,0,0,1,2-241.txt\r\n"
            "2:242,Net_242,Host_242,0,0,0,2-242.txt\r\n");
  const std::string index = dir.read(nets + "index.txt");
  EXPECT_NE(index.find("Net    Name     Sysop     Total  New  Fixed  File\n"
                       "2:2    Zone_2   Zed           0    0      0  2.txt\n"
                       "2:240  Net_240  Host_240      2    1      0  2-240.txt\n"),
            std::string::npos)
      << index;
  // The full report is the one a run without them writes.
  const std::string report = dir.read("results/season.013.0");
  EXPECT_NE(report.find("\n2:240/1 Empty phone field. \n+ 2:240/3 Illegal baud rate 2400\n"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("(since"), std::string::npos);

  // On the threads the nets are noted the same; the same list again is
  // compared with the same earlier list.
  ASSERT_EQ(dir.run({"--split-nets", "--jobs", "3", "season.013"}).exitcode, 0);
  const std::string again = "results/season.013.1.nets/";
  for (const std::string name : {"2-240.txt", "2-241.txt", "2-242.txt", "2.txt", "index.csv", "index.txt"})
    EXPECT_EQ(maskstamps(dir.read(again + name)), maskstamps(dir.read(nets + name))) << name;

  // A week on, each finding keeps the date it was first seen on.
  dir.write("season.020", list(20, {"240/1:phone", "240/3:baud"}));
  ASSERT_EQ(dir.run({"--split-nets", "season.020"}).exitcode, 0);
  const std::string third = dir.read("results/season.020.0.nets/2-240.txt");
  EXPECT_NE(third.find("\n2:240/1 Empty phone field.  (since 2023-01-06)\n"
                       "2:240/3 Illegal baud rate 2400 (since 2023-01-13)\n"),
            std::string::npos)
      << third;
}

namespace {

Strings matches(const std::string& text, const std::string& pattern) {
  Strings found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

// The report's findings as "ADDRESS TEXT", without the mark of a new one.
Strings reportfindings(const std::string& report) {
  Strings found;
  const std::size_t errors = report.find("\nErrors: \n");
  const std::size_t fixed = report.find("\nFixed since");
  if (errors == std::string::npos) return found;
  for (std::string line : splitlines(report.substr(errors, fixed == std::string::npos ? fixed : fixed - errors))) {
    if (line.starts_with("+ ")) line = line.substr(2);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') found.push_back(line);
  }
  return found;
}

// The page's findings the same way.
Strings pagefindings(const std::string& html) {
  Strings found;
  for (const std::string& row : matches(html, "<tr class=\"finding\">(.*?)</tr>")) {
    const Strings cells = matches(row, "<td[^>]*>(.*?)</td>");
    if (cells.size() == 8 && !cells[0].empty()) found.push_back(cells[0] + " " + cells[3] + " " + cells[4]);
  }
  return found;
}

}  // namespace

TEST(HtmlPageOverWeeks, EveryFindingOfTheReportOnceAndTheNumberedName) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("season.006", list(6, {"240/1:phone", "241/2:baud"}));
  ASSERT_EQ(dir.run({"season.006"}).exitcode, 0);
  dir.write("season.013", list(13, {"240/1:phone", "240/3:baud", "242/1:phone"}));
  const RunOutput out = dir.run({"--html", dir.path() + "page.html", "season.013"});
  ASSERT_EQ(out.exitcode, 0) << out.console;
  EXPECT_NE(out.console.find(" Page written to " + dir.path() + "page.html.\n"), std::string::npos) << out.console;
  const std::string html = dir.read("page.html");
  Strings page = pagefindings(html);
  Strings report = reportfindings(dir.read("results/season.013.0"));
  ASSERT_EQ(report.size(), 3u);
  std::sort(page.begin(), page.end());
  std::sort(report.begin(), report.end());
  EXPECT_EQ(page, report);
  EXPECT_EQ(matches(html, "<circle class=\"pt-total\"[^>]*><title>([^<]*)</title>"),
            (Strings{"2023-01-06: 2 total", "2023-01-13: 3 total"}));
  EXPECT_NE(html.find("<td class=\"since\">2023-01-06</td>"), std::string::npos);
  // The entry as it stands in the list.
  EXPECT_NE(html.find("<td class=\"addr\">2:240/3</td><td class=\"line n\">6</td><td class=\"entry\">,3,Node_3,L,S,"
                      "1-1-1,2400,CM</td>"),
            std::string::npos)
      << html;
  EXPECT_EQ(matches(html, "<td><a href=\"#(net-[^\"]*)\">"), (Strings{"net-2-240", "net-2-241", "net-2-242"}));
  // No other output changes, and the report is the one of a run without it.
  EXPECT_EQ(dir.list("results"), (Strings{"season.006.0", "season.013.0"}));

  // htmlfile results/: numbered with the report; a name taken by a page
  // alone is passed over.
  std::string cfg = config;
  cfg.replace(cfg.find("keepresult\n"), 11, "keepresult\nhtmlfile results/\n");
  dir.write("Zorvane.cfg", cfg);
  dir.write("results/season.013.1.html", "taken");
  ASSERT_EQ(dir.run({"season.013"}).exitcode, 0);
  EXPECT_EQ(dir.list("results"),
            (Strings{"season.006.0", "season.013.0", "season.013.1.html", "season.013.2", "season.013.2.html"}));
  EXPECT_EQ(dir.read("results/season.013.1.html"), "taken");
  EXPECT_TRUE(dir.read("results/season.013.2.html").starts_with("<!DOCTYPE html>"));
}

// A page that cannot be created ends the run as failed, after the report.
TEST(HtmlPageOverWeeks, PageThatCannotBeCreatedIsFatal) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("season.006", list(6, {"240/1:phone"}));
  for (const std::string& path : {dir.path() + "missing/page.html", dir.path()}) {
    const RunOutput out = dir.run({"--html", path, "season.006"});
    EXPECT_EQ(out.exitcode, 8) << out.console;
    EXPECT_NE(out.console.find(" Could not create HTML file.\n"), std::string::npos) << out.console;
    EXPECT_NE(dir.log().find("Could not create HTML file. " + path + "\n"), std::string::npos) << dir.log();
  }
  EXPECT_EQ(dir.list("results"), (Strings{"season.006.0", "season.006.1"}));
  EXPECT_FALSE(dir.exists("missing"));
}

// A link named by --html stays; the file it leads to is replaced whole.
TEST(HtmlPageOverWeeks, LinkNamedStaysAndItsFileIsReplaced) {
  TempProgramDir dir;
  dir.write("Zorvane.cfg", config);
  dir.write("season.006", list(6, {"240/1:phone"}));
  dir.write("real.html", "old");
  std::filesystem::create_symlink("real.html", dir.path() + "page.html");
  ASSERT_EQ(dir.run({"--html", dir.path() + "page.html", "season.006"}).exitcode, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "page.html"));
  EXPECT_TRUE(dir.read("real.html").starts_with("<!DOCTYPE html>"));
  EXPECT_FALSE(dir.exists(".real.html.tmp"));
}
