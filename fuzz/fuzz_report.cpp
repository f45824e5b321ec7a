// The Result-to-report reader on any Result. The first bytes choose the
// report range and the error count; the rest is the Result file.
//   byte 0: how many of zone, region, host and hub are set (0: all)
//   bytes 1-4: their values (signed)
//   bytes 5-6: the error count (signed, little-endian)
#include <cstdint>
#include <cstdio>
#include <string>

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
  files.findings.file.reset();
  files.writefile("Result", std::string(reinterpret_cast<const char*>(data + head), size - head));
  files.findings.count = static_cast<std::int16_t>(data[5] | (data[6] << 8));

  const std::string report = writereport(settings, subject, files.findings, files.dir() + "results").path;
  // Every run would otherwise take the next number.
  std::remove(report.c_str());
  return 0;
}
