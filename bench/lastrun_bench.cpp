// Times what LastRun.dat costs a run with checkchanges, apart from the
// rest of the run: the digest of the entry lines of a nodelist (the
// XXH3-64 of each line's XXH3-64 against the FNV-1a in four lanes of the
// lines that version 1 took), and writing and reading the file for a list
// of that many findings with a full history.
//
// Usage: lastrun_bench [-r RUNS] [-f FINDINGS] [-n NETS] [-l LISTS] DIR [NODELIST]
//   DIR        an existing directory; LastRun.dat is written there
//   NODELIST   a nodelist whose entry lines are digested (optional)
// Prints the medians in seconds and the file's size.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/checksum.h"
#include "nodelist/listdigest.h"
#include "report/lastrun.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double timed(const std::function<void()>& work) {
  const auto begin = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Findings as a large list's: a few per node, spread over nets, texts of
// the usual lengths, a tenth of them Hold counts.
std::vector<ReportItem> findingsof(std::int64_t count, std::int32_t nets) {
  static const char* const texts[] = {"Empty phone field. ", "Illegal baud rate 57600", "Unknown normal flag XYZ",
                                      "Illegal char in phone field (x)", "No flags."};
  static const std::array<std::string, 7> holds = [] {
    std::array<std::string, 7> texts;
    for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = std::to_string(3 + k) + " Weeks hold";
    return texts;
  }();
  std::vector<ReportItem> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    ReportItem item;
    const auto net = static_cast<std::int32_t>(i % nets);
    item.position =
        EntryPosition{Level::host, i % 10 == 0 ? Keyword::hold : Keyword::node, 1 + net / 1000, 10, 100 + net, 0,
                      100 + net,   static_cast<std::int32_t>(i / nets + 1)};
    // Views, as a run's items are of its findings.
    item.text = ItemText::viewing(i % 10 == 0 ? std::string_view(holds[i % 7]) : std::string_view(texts[i % 5]));
    item.since = 20261218;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::int64_t findings = 540000;
  std::int32_t nets = 6500;
  std::size_t lists = lasthistorymax;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-r" || a == "-f" || a == "-n" || a == "-l") && i + 1 < argc) {
      const long long v = std::atoll(argv[++i]);
      if (a == "-r") runs = static_cast<int>(v);
      if (a == "-f") findings = v;
      if (a == "-n") nets = static_cast<std::int32_t>(v);
      if (a == "-l") lists = static_cast<std::size_t>(v);
    } else {
      args.push_back(a);
    }
  }
  if (args.empty() || runs < 1 || nets < 1 || lists < 1) {
    std::fprintf(stderr, "usage: lastrun_bench [-r RUNS] [-f FINDINGS] [-n NETS] [-l LISTS] DIR [NODELIST]\n");
    return 2;
  }
  const std::string path = args[0] + "/LastRun.dat";

  if (args.size() > 1) {
    std::ifstream in(args[1], std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] != ';') lines.push_back(line);
    }
    std::vector<double> xxh, fnv;
    std::uint64_t keep = 0;
    for (int r = 0; r < runs; ++r) {
      xxh.push_back(timed([&] {
        ListDigest digest;
        for (const std::string& line : lines) addentryline(digest, line);
        keep ^= digest.lines.sum();
      }));
      fnv.push_back(timed([&] {
        Checksum sum;
        for (const std::string& line : lines) {
          sum.add(line);
          sum.add("\n");
        }
        keep ^= sum.sum();
      }));
    }
    std::printf("digest of %zu entry lines: XXH3 of XXH3s %.4f s, FNV-1a four lanes (version 1) %.4f s (%llx)\n",
                lines.size(), median(xxh), median(fnv), static_cast<unsigned long long>(keep & 0xf));
  }

  const std::vector<ReportItem> items = findingsof(findings, nets);
  const ListSummary week1{2026, 12, 11, 345, findings, 1};
  const ListSummary week2{2026, 12, 18, 352, findings, 2};
  // The history's older lists: every net with findings in each.
  std::vector<ListHistory> history;
  const ListHistory full = historyof(week2, items, 1, 1);
  for (std::size_t k = lists; k-- > 2;) {
    ListHistory h = full;
    h.year = 2020;
    h.month = 1 + static_cast<std::int32_t>((lists - k) / 28);
    h.day = 1 + static_cast<std::int32_t>((lists - k) % 28);
    history.push_back(std::move(h));
  }
  history.push_back(historyof(week1, items, 1, 1));
  std::vector<ListHistory> first(history.begin(), history.end());
  std::vector<ListHistory> second = history;
  second.push_back(full);

  // The week before's file, then this week's over it (the kept list and
  // this one), as a run writes it; then read as the next run reads it.
  if (!writelastrun(path, ";A BenchNet Nodelist for", nullptr, week1, items, first)) return 1;
  LastRun stored;
  const auto previous = [](const LastRun&) -> std::optional<std::size_t> { return 0; };
  if (readlastrun(path, previous, stored) != LastRunState::read) return 1;
  std::vector<double> written, placed, read, readall;
  for (int r = 0; r < runs; ++r) {
    WrittenLastRun w;
    written.push_back(timed([&] {
      w = startlastrun(path + ".bench", ";A BenchNet Nodelist for", &stored.lists[0], week2, {items, {}}, second);
    }));
    placed.push_back(timed([&] {
      if (!finishlastrun(w)) std::exit(1);
    }));
    LastRun again;
    read.push_back(timed([&] {
      const auto latest = [](const LastRun& head) -> std::optional<std::size_t> { return head.lists.size() - 1; };
      if (readlastrun(path + ".bench", latest, again) != LastRunState::read) std::exit(1);
    }));
    readall.push_back(timed([&] {
      if (readlastrun(
              path + ".bench", [](const LastRun&) { return std::nullopt; }, again) != LastRunState::read)
        std::exit(1);
    }));
  }
  std::ifstream size(path + ".bench", std::ios::binary | std::ios::ate);
  std::printf(
      "LastRun.dat of 2 x %lld findings, %zu history lists of %d nets: %.1f MB\n"
      "  write %.4f s, sync and rename %.4f s, read with one list's findings %.4f s, checked without them %.4f s\n",
      static_cast<long long>(findings), second.size(), static_cast<int>(full.nets.size()),
      static_cast<double>(size.tellg()) / 1e6, median(written), median(placed), median(read), median(readall));
  std::remove((path + ".bench").c_str());
  std::remove(path.c_str());
  return 0;
}
