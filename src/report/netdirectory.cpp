/*
 * Collects the Zone, Region and Host lines while a list is read, then joins them with the findings
 * into rows, one for each part's file name. notenetline must see the lines in list order, because
 * a host takes its zone and region from the lines before it. keepheadsbetween can then narrow the
 * heads. netindex enters the heads first, so that nets without findings get a row, and then adds
 * the runs of entry and fixed findings. The rows point into directory.heads, so the directory must
 * outlive them and its heads stay unchanged.
 */
#include "report/netdirectory.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "common/text.h"

namespace {

// The fields of a line up to the sysop's: keyword, number, name, location,
// sysop.
std::vector<std::string_view> firstfields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (fields.size() < 5) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Pads a short line with empty views, so the caller can read fields[4] unchecked:
  // "Zone,2,Europe" gives three fields and two empty ones.
  fields.resize(5);
  return fields;
}

// A part's file name and range words, as splitbynet gives them.
struct PartName {
  std::string file;
  std::string kind;
  std::int32_t zone = 0;
  std::int32_t net = 0;
  std::string range;
};

// Goes from the narrowest level to the widest, since a host's entries carry their region too: zone
// 2, region 24, host 240 gives "2-240.txt", the same with host 0 gives "2-24.txt", and with region
// 0 as well "2.txt". A 0 means the level is not set, while -1 leaves it open in rangetext.
PartName partof(const EntryPosition& p) {
  const std::string zone = std::to_string(p.zone);
  if (p.host != 0)
    return {zone + "-" + std::to_string(p.host) + ".txt", "net", p.zone, p.host, rangetext(p.zone, -1, p.host, -1)};
  if (p.region != 0)
    return {zone + "-" + std::to_string(p.region) + ".txt", "region", p.zone, p.region,
            rangetext(p.zone, p.region, -1, -1)};
  return {zone + ".txt", "zone", p.zone, p.zone, rangetext(p.zone, -1, -1, -1)};
}

bool samepart(const EntryPosition& a, const EntryPosition& b) {
  return a.zone == b.zone && a.region == b.region && a.host == b.host;
}

// Whether the report range holds the part's head: the hub of a range is
// not looked at, a host's part being more than its hubs.
bool headinrange(const EntryPosition& p, const Settings& s) {
  // A limit of -1 is no limit. With region 24 asked for, the zone's own head is left out, as its
  // region is 0.
  if (s.resultzone == -1) return true;
  return p.zone == s.resultzone && (s.resultregion == -1 || p.region == s.resultregion) &&
         (s.resulthost == -1 || p.host == s.resulthost);
}

// Ranks the kinds explicitly, as sorting the words themselves would put "net" first.
int kindorder(const std::string& kind) { return kind == "zone" ? 0 : kind == "region" ? 1 : 2; }

}  // namespace

void notenetline(NetDirectory& directory, const Settings& settings, std::string_view line, std::int64_t number) {
  if (line.empty()) return;
  const char first = line[0];
  if (first != 'Z' && first != 'R' && first != 'H' && first != 'z' && first != 'r' && first != 'h') return;
  std::vector<std::string_view> fields = firstfields(line);
  directory.scratch.assign(fields[0]);
  // scratch is kept in the directory so that its buffer serves line after line; the lowering
  // touches this copy, and the name and sysop keep their case.
  if (!settings.checkcasesensitive) lowercase(directory.scratch);
  const std::optional<Keyword> keyword = keywordnamed(directory.scratch, settings.checkcasesensitive);
  // The first letter was just a cheap way to drop most lines before splitting; the whole word
  // decides here.
  if (!keyword || (*keyword != Keyword::zone && *keyword != Keyword::region && *keyword != Keyword::host)) return;
  const std::int32_t n = readinteger(fields[1]);
  NetHead head;
  head.position.keyword = *keyword;
  head.number = n;
  head.name = fields[2];
  head.sysop = fields[4];
  head.line = number;
  if (*keyword == Keyword::zone) {
    directory.zone = n;
    // Without this reset, hosts that stand directly under a new zone would be put in the last
    // region of the zone before.
    directory.region = 0;
    head.position.zone = n;
  } else if (*keyword == Keyword::region) {
    directory.region = n;
    head.position.zone = directory.zone;
    head.position.region = n;
  } else {
    head.position.zone = directory.zone;
    head.position.region = directory.region;
    head.position.host = n;
  }
  head.position.net = n;
  directory.heads.push_back(std::move(head));
}

void keepheadsbetween(NetDirectory& directory, std::int64_t first, std::int64_t last) {
  // Both ends are kept. Erasing moves the remaining heads, so this belongs before netindex, whose
  // rows hold pointers to them.
  std::erase_if(directory.heads, [&](const NetHead& head) { return head.line < first || head.line > last; });
}

std::string rowtitle(const NetRow& row) {
  // A zone's address repeats its number, as in "2:2", so its title takes the zone alone.
  if (row.kind == "zone") return "zone " + std::to_string(row.zone);
  return row.kind + " " + row.address;
}

std::vector<NetRow> netindex(const NetDirectory& directory, const Settings& settings,
                             std::span<const ReportItem> entries, std::span<const ReportItem> fixed) {
  std::vector<NetRow> rows;
  std::map<std::string, std::size_t> byfile;
  // Finds the row for a position's file name or appends one. The reference holds until the next
  // call, which may grow rows and move them.
  const auto rowof = [&](const EntryPosition& p) -> NetRow& {
    PartName part = partof(p);
    // The map copies the name, so part.file can still be moved into the row below. rows.size() is
    // the index the new row is about to get.
    const auto [at, added] = byfile.try_emplace(part.file, rows.size());
    if (added) {
      NetRow row;
      row.file = std::move(part.file);
      row.kind = std::move(part.kind);
      row.zone = part.zone;
      row.net = part.net;
      row.address = std::to_string(part.zone) + ":" + std::to_string(part.net);
      row.range = std::move(part.range);
      rows.push_back(std::move(row));
    }
    return rows[at->second];
  };
  // A net number twice in a zone is one part: the first head names it.
  for (const NetHead& head : directory.heads) {
    if (!headinrange(head.position, settings)) continue;
    NetRow& row = rowof(head.position);
    if (row.head == nullptr) row.head = &head;
  }
  // Cuts the items into stretches of neighbours in the same part: hosts 240, 240, 241 give the
  // runs [0, 2) and [2, 3). A part met again later gets a further run in the same row, and its
  // counts add up.
  const auto addruns = [&](std::span<const ReportItem> items, bool isfixed) {
    std::size_t first = 0;
    while (first < items.size()) {
      std::size_t end = first + 1;
      while (end < items.size() && samepart(items[end].position, items[first].position)) ++end;
      NetRow& row = rowof(items[first].position);
      (isfixed ? row.fixedruns : row.runs).emplace_back(first, end);
      const auto count = static_cast<std::int64_t>(end - first);
      if (isfixed) {
        row.fixed += count;
      } else {
        row.total += count;
        for (std::size_t k = first; k < end; ++k) row.added += items[k].isnew ? 1 : 0;
      }
      first = end;
    }
  };
  addruns(entries, false);
  addruns(fixed, true);
  // The indexes in byfile no longer fit after this, so rowof must not be called again. Runs and
  // head pointers refer to other containers and stay right.
  std::stable_sort(rows.begin(), rows.end(), [](const NetRow& a, const NetRow& b) {
    return std::make_tuple(a.zone, a.net, kindorder(a.kind)) < std::make_tuple(b.zone, b.net, kindorder(b.kind));
  });
  return rows;
}
