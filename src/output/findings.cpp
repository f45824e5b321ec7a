#include "output/findings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "output/fatal.h"
#include "platform/createfile.h"

namespace {

// Seven int32 of at most 11 characters and their separators: the buffer
// cannot overflow.
constexpr std::size_t headsize = 7 * 12 + 1;
// An int64 or a size_t: at most 20 digits and a sign.
constexpr std::size_t numbersize = 21;

}  // namespace

bool createfindings(Findings& findings, const std::string& path) {
  findings.file = createworkfile(path);
  // Only a file this run created is ever deleted by it.
  findings.path = findings.file ? path : std::string();
  findings.count = 0;
  return static_cast<bool>(findings.file);
}

void writeerror(Findings& findings, const EntryPosition& position, std::string_view message, std::string_view detail) {
  writeerror(findings, position, findings.line, message, detail);
}

// "%i:%i:%i:%i:%i/%i/%i %s %s\t%lli\t%s\t%zu\n", written without printf:
// one record is written for every finding, and printf's parsing dominated
// the cost.
void writeerror(Findings& findings, const EntryPosition& p, std::int64_t line, std::string_view message,
                std::string_view detail) {
  char head[headsize];
  char* at = head;
  char* const end = head + headsize;
  const std::int32_t numbers[] = {p.zone, p.region, p.host, p.hub, p.net, p.node, codeof(p.keyword)};
  const char separators[] = {':', ':', ':', ':', '/', '/', ' '};
  for (std::size_t i = 0; i < 7; ++i) {
    at = std::to_chars(at, end, numbers[i]).ptr;
    *at++ = separators[i];
  }
  char linetext[numbersize];
  const std::string_view linedigits(linetext, std::to_chars(linetext, linetext + numbersize, line).ptr);
  char sizetext[numbersize];
  const std::string_view sizedigits(sizetext, std::to_chars(sizetext, sizetext + numbersize, message.size()).ptr);
  // One write per record, put together in a buffer kept from record to
  // record: its size is known before anything is copied.
  const std::string_view parts[] = {std::string_view(head, static_cast<std::size_t>(at - head)),
                                    message,
                                    " ",
                                    detail,
                                    "\t",
                                    linedigits,
                                    "\t",
                                    findings.check,
                                    "\t",
                                    sizedigits,
                                    "\n"};
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string& record = findings.record;
  record.resize(size);
  char* to = record.data();
  for (const std::string_view part : parts) to = std::copy(part.begin(), part.end(), to);
  std::FILE* file = findings.file.get();
  if (file == nullptr || std::fwrite(record.data(), 1, size, file) != size) failworkfilewrite(findings.path);
  ++findings.count;
}

void flushfindings(Findings& findings) {
  if (findings.file && (std::fflush(findings.file.get()) != 0 || std::ferror(findings.file.get())))
    failworkfilewrite(findings.path);
}

void discardfindings(Findings& findings) {
  findings.file.reset();
  // A file is deleted only once it has been created.
  if (!findings.path.empty()) std::remove(findings.path.c_str());
}

namespace {

// The digits between the last tab of text and its end, and text before
// that tab.
bool splitnumber(std::string_view& text, std::uint64_t& number) {
  std::size_t at = text.size();
  while (at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9') --at;
  // Twenty digits or more might not fit; writeerror writes at most 19.
  if (at == 0 || at == text.size() || text.size() - at > 19 || text[at - 1] != '\t') return false;
  number = 0;
  for (std::size_t i = at; i < text.size(); ++i) number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
  text = text.substr(0, at - 1);
  return true;
}

}  // namespace

RecordText splitrecordtext(std::string_view rest) {
  RecordText all{rest, rest.size(), 0, {}};
  std::string_view text = rest;
  std::uint64_t messagesize = 0;
  std::uint64_t line = 0;
  if (!splitnumber(text, messagesize)) return all;
  const std::size_t checktab = text.rfind('\t');
  if (checktab == std::string_view::npos) return all;
  const std::string_view check = text.substr(checktab + 1);
  text = text.substr(0, checktab);
  // writeerror puts a blank after the message, whatever the detail.
  if (!splitnumber(text, line) || messagesize >= text.size() || text[messagesize] != ' ') return all;
  return RecordText{text, static_cast<std::size_t>(messagesize), static_cast<std::int64_t>(line), check};
}
