// The HTML page against the JSON Lines: both written from the same items of
// a list of N entries (default 100,000), one finding per entry with its
// entry's line and first-seen date, in 400 nets, with a comparison and 104
// lists of history; the median wall time of
// each over R runs (default 7), into a temporary file. The page must cost
// no more than the JSON Lines: the exit status is 1 when it does.
//
//   outputs_bench [ENTRIES [RUNS]]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/settings.h"
#include "report/htmlpage.h"
#include "report/jsonlines.h"
#include "report/netdirectory.h"
#include "report/netreports.h"
#include "report/season.h"

namespace {

// Message and detail, joined by a space in the finding's text. The last pair has a byte outside
// ASCII and characters that HTML must escape, so the writers meet more than plain text. The number
// of pairs is repeated as % 6 in both loops of main.
const char* const messages[][2] = {
    {"Empty phone field.", ""},
    {"Unknown normal flag", "XQ"},
    {"Illegal baud rate", "2400"},
    {"Has Email address in flag", "sysop@example.net"},
    {"Phone also listed in net 2:241 (/17)", ""},
    {"Illegal ASCII", "(Caf\xE9 & <Bar>)"},
};

double seconds(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy. With an even number of values it takes the upper of the middle two: of 4,
// the third. The list must not be empty, which the check of runs in main ensures.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number gives 0 and so ends in the usage message.
  const long entries = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  if (entries < 1 || runs < 1) {
    std::fprintf(stderr, "usage: outputs_bench [ENTRIES [RUNS]]\n");
    return 2;
  }
  Settings settings;
  setdefaults(settings);
  constexpr int nets = 400;
  // Whole division, but at least one node per net: 100,000 entries make 250 per net, while 1,000
  // make 2 per net and so 800 findings. The count printed later is the real one.
  const long pernet = std::max(1L, entries / nets);
  NetDirectory directory;
  std::vector<std::string> texts;
  std::vector<std::string> lines;  // the entries as they stand, which both show
  std::vector<ReportItem> items;
  texts.reserve(static_cast<std::size_t>(entries));
  lines.reserve(static_cast<std::size_t>(entries));
  items.reserve(static_cast<std::size_t>(entries));
  std::int64_t line = 1;
  notenetline(directory, settings, "Zone,2,Zone_Two,Town,Zed,49-1,300,CM", line++);
  for (int net = 0; net < nets; ++net) {
    const int host = 1000 + net;
    notenetline(directory, settings,
                "Host," + std::to_string(host) + ",Net_" + std::to_string(host) + ",Town,Host_Sysop,49-1,300,CM",
                line++);
    for (long node = 1; node <= pernet && static_cast<long>(items.size()) < entries; ++node) {
      // The second loop picks its message by the same formula, and the two must agree, or
      // messagesize would not fit the text: net 0, node 1 takes "Unknown normal flag" with XQ, and
      // its messagesize is 19.
      const auto& m = messages[(net + node) % 6];
      texts.push_back(std::string(m[0]) + " " + m[1]);
      lines.push_back("," + std::to_string(node) + ",Node_" + std::to_string(node) +
                      ",Town,Sysop_Name,49-30-1234567,33600,CM,XA,V34,V42b,IBN,INA:node.example.net");
    }
  }
  // The items only view the strings, so this second pass waits until texts and lines are complete:
  // a vector that grew afterwards could move its strings and leave the views dangling.
  std::size_t k = 0;
  line = 2;
  for (int net = 0; net < nets && k < texts.size(); ++net) {
    ++line;
    for (long node = 1; node <= pernet && k < texts.size(); ++node, ++k) {
      ReportItem item;
      item.position =
          EntryPosition{Level::none, Keyword::node, 2, 0, 1000 + net, 0, 1000 + net, static_cast<std::int32_t>(node)};
      item.text = ItemText::viewing(texts[k]);
      item.messagesize = static_cast<std::uint32_t>(std::string(messages[(net + node) % 6][0]).size());
      item.check = ItemText::viewing("checknormalflags");
      item.entry = ItemText::viewing(lines[k]);
      item.since = 20261120;
      item.line = line++;
      item.isnew = node % 10 == 0;
      items.push_back(std::move(item));
    }
  }
  ReportChanges changes;
  changes.compared = true;
  changes.previousdate = "December 11, 2026";
  // Every twentieth item also serves as a fixed finding: 5,000 of 100,000.
  for (std::size_t i = 0; i < items.size(); i += 20) changes.fixed.push_back(items[i]);
  Season season;
  season.on = true;
  season.date = 20261218;
  for (int week = 0; week < 104; ++week)
    season.points.push_back({20241227 + week, static_cast<std::int64_t>(items.size()) - week, week % 9, week % 7});
  // One date per item, in the same order as items.
  season.entrysince.assign(items.size(), 20261120);
  // Made once, ahead of the runs, so its cost is in neither time.
  const std::vector<ReportItem> fixed = fixedentries(settings, &changes);

  JsonSummary summary;
  summary.nodelistpath = "nodelist.352";
  summary.total = static_cast<std::int64_t>(items.size());
  summary.comparison = summary.compared = true;
  std::vector<double> json, html;
  bool written = true;
  // One run more than asked for, as the first is not counted.
  for (int run = 0; run < runs + 1; ++run) {
    std::FILE* jsonfile = std::tmpfile();
    std::FILE* htmlfile = std::tmpfile();
    if (jsonfile == nullptr || htmlfile == nullptr) return 2;
    // The writer stands before && so that it still runs after an earlier failure; one failure
    // keeps written false to the end.
    const double j = seconds([&] { written = writejsonlines(jsonfile, items, summary) && written; });
    const double h = seconds([&] {
      // Inside the timed part, because the page needs these rows and the JSON Lines do not.
      const std::vector<NetRow> rows = netindex(directory, settings, items, fixed);
      HtmlInput input;
      input.subject = ReportSubject{"nodelist.352", ";A Bench Nodelist", ""};
      input.total = summary.total;
      input.entries = items;
      input.rows = rows;
      input.fixed = fixed;
      input.changes = &changes;
      input.season = &season;
      written = writehtmlpage(htmlfile, input) && written;
    });
    // Read before the files are closed, since a temporary file is gone after fclose.
    const long jsonbytes = std::ftell(jsonfile), htmlbytes = std::ftell(htmlfile);
    std::fclose(jsonfile);
    std::fclose(htmlfile);
    if (run == 0) {
      std::printf("%ld findings: JSON Lines %ld bytes, HTML page %ld bytes\n", static_cast<long>(items.size()),
                  jsonbytes, htmlbytes);
      continue;  // the warm-up
    }
    json.push_back(j);
    html.push_back(h);
  }
  // Status 2 keeps a failed write apart from status 1, the slower page.
  if (!written) return 2;
  const double j = median(json), h = median(html);
  std::printf("median of %d runs: JSON Lines %.1f ms, HTML page %.1f ms, page/JSON %.2f\n", runs, j * 1000, h * 1000,
              h / j);
  return h <= j ? 0 : 1;
}
