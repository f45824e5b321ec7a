#include "run/entrylines.h"

#include <algorithm>

#include "output/fatal.h"
#include "platform/memorysource.h"
#include "run/selection.h"

namespace {

// How many lines are read between two looks at whether the run was
// interrupted.
constexpr std::int64_t interruptinterval = 4096;

// The lines' texts are kept in pieces of this size (or one of a longer
// line's own).
constexpr std::size_t chunksize = std::size_t{1} << 20;

std::string_view keep(EntryLines& lines, std::string_view text) {
  if (lines.chunks.empty() || lines.chunks.back().capacity() - lines.chunks.back().size() < text.size()) {
    lines.chunks.emplace_back();
    lines.chunks.back().reserve(std::max(chunksize, text.size()));
  }
  std::string& chunk = lines.chunks.back();
  const std::size_t at = chunk.size();
  chunk.append(text);
  return std::string_view(chunk).substr(at);
}

}  // namespace

std::string_view EntryLines::line(std::int64_t number) const {
  const auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
  if (at == numbers.end() || *at != number) return {};
  return texts[static_cast<std::size_t>(at - numbers.begin())];
}

EntryLines readentrylines(ProgramFiles& files, std::span<const ReportItem> items) {
  EntryLines lines;
  std::vector<std::int64_t> wanted;
  for (const ReportItem& item : items)
    if (item.position.keyword != Keyword::none && item.line > 0) wanted.push_back(item.line);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (wanted.empty()) return lines;
  lines.numbers.reserve(wanted.size());
  lines.texts.reserve(wanted.size());

  // A file is read again through the descriptor the run read: a list
  // renamed over it meanwhile is not the list checked.
  TextReader again;
  TextReader* reader = &again;
  if (files.checkedtext != nullptr) {
    again.open(std::make_unique<MemorySource>(files.checkedtext));
  } else if (files.nodelistchosen.empty()) {
    std::unique_ptr<ByteSource> kept = files.nodelistspool.replay();
    if (kept == nullptr) return lines;
    again.open(std::move(kept));
  } else if (files.nodelistinarchive) {
    if (!reopennodelist(files.nodelistchosen, again)) return lines;
  } else {
    files.nodelist.rewind();
    reader = &files.nodelist;
  }
  std::string_view line;
  std::size_t next = 0;
  for (std::int64_t number = 1; next < wanted.size() && reader->readline(line); ++number) {
    if (number % interruptinterval == 0) stopifinterrupted();
    if (number != wanted[next]) continue;
    lines.numbers.push_back(number);
    lines.texts.push_back(keep(lines, line));
    ++next;
  }
  return lines;
}

void giveentries(std::vector<ReportItem>& items, const EntryLines& lines) {
  for (ReportItem& item : items)
    if (item.position.keyword != Keyword::none && item.line > 0) item.entry = ItemText::viewing(lines.line(item.line));
}
