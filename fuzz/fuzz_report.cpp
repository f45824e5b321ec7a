// The findings-to-report reader on any findings, and the JSON Lines of its
// items: every JSON line must parse. The first bytes choose the report range and the error count;
// the rest are findings, one a line: "zone:region:host:hub:net/node/keyword
// text", the numbers read as far as they are numbers.
//   byte 0: how many of zone, region, host and hub are set (0: all)
//   bytes 1-4: their values (signed)
//   bytes 5-6: the error count (signed, little-endian)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "report/jsonlines.h"
#include "report/report.h"
#include "testsupport/workfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TestFiles files;
  constexpr std::size_t head = 7;
  if (size < head) return 0;
  Settings settings = defaultsettings();
  std::int32_t* range[] = {&settings.resultzone, &settings.resultregion, &settings.resulthost, &settings.resulthub};
  const int levels = data[0] % 5;
  for (int i = 0; i < 4; ++i) *range[i] = i < levels ? static_cast<std::int8_t>(data[1 + i]) : -1;

  const ReportSubject subject{files.dir() + "FUZZLIST.352",
                              ";A FuzzNet Nodelist for Friday, December 18, 2026 -- Day number 352 : 12345", ""};
  files.findings = Findings{};
  const std::string_view rest(reinterpret_cast<const char*>(data + head), size - head);
  for (std::size_t start = 0; start < rest.size();) {
    const std::size_t end = std::min(rest.find('\n', start), rest.size());
    addfindingline(files.findings, rest.substr(start, end - start));
    start = end + 1;
  }

  const std::string report = writereport(settings, subject, files.findings, files.dir() + "results").path;
  // Every run would otherwise take the next number.
  std::remove(report.c_str());

  const std::vector<ReportItem> items =
      arrangeitems(settings, readreportitems(files.findings), ReportAccepted{}).entries;
  std::string lines;
  for (const ReportItem& item : items) lines += jsonfinding(item) + "\n";
  lines += jsonsummary(JsonSummary{subject.nodelistpath, {}, files.findings.count, {}}, 0) + "\n";
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start);
    // Throws, and so fails, on a line that is no JSON.
    if (!nlohmann::json::parse(lines.substr(start, end - start)).is_object()) std::abort();
    start = end + 1;
  }
  return 0;
}
