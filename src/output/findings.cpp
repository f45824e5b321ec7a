#include "output/findings.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "output/fatal.h"
#include "platform/createfile.h"

namespace {

// Seven int32 of at most 11 characters and their separators: the buffer
// cannot overflow.
constexpr std::size_t headsize = 7 * 12 + 1;
// An int64 or a size_t: at most 20 digits and a sign.
constexpr std::size_t tailsize = 21;

bool put(std::FILE* file, std::string_view text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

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
  char linetext[tailsize];
  char* const lineend = std::to_chars(linetext, linetext + tailsize, line).ptr;
  char sizetext[tailsize];
  char* const sizeend = std::to_chars(sizetext, sizetext + tailsize, message.size()).ptr;
  std::FILE* file = findings.file.get();
  const bool written = file != nullptr && put(file, std::string_view(head, static_cast<std::size_t>(at - head))) &&
                       put(file, message) && std::fputc(' ', file) != EOF && put(file, detail) &&
                       std::fputc('\t', file) != EOF &&
                       put(file, std::string_view(linetext, static_cast<std::size_t>(lineend - linetext))) &&
                       std::fputc('\t', file) != EOF && put(file, findings.check) && std::fputc('\t', file) != EOF &&
                       put(file, std::string_view(sizetext, static_cast<std::size_t>(sizeend - sizetext))) &&
                       std::fputc('\n', file) != EOF;
  if (!written) failworkfilewrite(findings.path);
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

// The digits after the last tab of text, and text before that tab.
bool splitnumber(std::string_view& text, std::uint64_t& number) {
  const std::size_t tab = text.rfind('\t');
  if (tab == std::string_view::npos) return false;
  const std::string_view digits = text.substr(tab + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return false;
  text = text.substr(0, tab);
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
