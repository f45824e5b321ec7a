#include "report/netreports.h"

#include <map>
#include <utility>

#include "output/fatal.h"
#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/workdirectory.h"

namespace {

struct NetName {
  std::string name;
  std::string range;
};

NetName netof(const EntryPosition& p) {
  const std::string zone = std::to_string(p.zone);
  if (p.host != 0) return {zone + "-" + std::to_string(p.host) + ".txt", rangetext(p.zone, -1, p.host, -1)};
  if (p.region != 0) return {zone + "-" + std::to_string(p.region) + ".txt", rangetext(p.zone, p.region, -1, -1)};
  return {zone + ".txt", rangetext(p.zone, -1, -1, -1)};
}

bool samenet(const EntryPosition& a, const EntryPosition& b) {
  return a.zone == b.zone && a.region == b.region && a.host == b.host;
}

// The temporary directory, removed with its files unless it was renamed
// into place.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(AtPath path) : path_(std::move(path)) {}
  ~TemporaryDirectory() {
    if (!kept_) removeworkdirectory(path_);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const AtPath& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  AtPath path_;
  bool kept_ = false;
};

}  // namespace

std::vector<NetPart> splitbynet(std::span<const ReportItem> items) {
  std::vector<NetPart> parts;
  std::map<std::string, std::size_t> byname;
  std::size_t first = 0;
  while (first < items.size()) {
    std::size_t end = first + 1;
    while (end < items.size() && samenet(items[end].position, items[first].position)) ++end;
    NetName net = netof(items[first].position);
    const auto [at, added] = byname.try_emplace(net.name, parts.size());
    if (added) parts.push_back(NetPart{std::move(net.name), std::move(net.range), {}, 0});
    NetPart& part = parts[at->second];
    part.runs.emplace_back(first, end);
    part.count += end - first;
    first = end;
  }
  return parts;
}

std::size_t writenetreports(const ReportSubject& subject, std::span<const ReportItem> items, const AtPath& at) {
  const std::string& dir = at.path;
  const std::vector<NetPart> parts = splitbynet(items);
  stopifinterrupted();
  const std::size_t slash = at.name.rfind('/');
  // What a killed run left at the temporary name goes first.
  const AtPath temporaryname =
      besidefile(at, "." + at.name.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp");
  if (!removeworkdirectory(temporaryname) || !createnewdirectory(temporaryname))
    fatal("Could not create net report directory.", dir);
  TemporaryDirectory temporary(temporaryname);
  // Its reports are made in the directory made, whatever is put at its
  // name meanwhile.
  const Directory made = opensubdirectory(temporaryname);
  for (const NetPart& part : parts) {
    File file = createnewfile(AtPath(made, part.name));
    if (!file) fatal("Could not create net report directory.", dir);
    bool written = true;
    if (part.runs.size() == 1) {
      written = writereporttext(file.get(), subject, static_cast<std::int64_t>(part.count), part.range,
                                items.subspan(part.runs[0].first, part.runs[0].second - part.runs[0].first));
    } else {
      // A net number twice in a zone: its runs gathered in report order.
      std::vector<ReportItem> gathered;
      gathered.reserve(part.count);
      for (const auto& [from, to] : part.runs)
        gathered.insert(gathered.end(), items.begin() + from, items.begin() + to);
      written = writereporttext(file.get(), subject, static_cast<std::int64_t>(part.count), part.range, gathered);
    }
    written = written && syncfile(file.get()) && !std::ferror(file.get());
    if (std::fclose(file.release()) != 0 || !written) fatal("Could not write net report.", dir + "/" + part.name);
  }
  syncdirectory(made);
  if (!publishdirectory(temporary.path(), dir)) fatal("Could not create net report directory.", dir);
  temporary.keep();
  return parts.size();
}
