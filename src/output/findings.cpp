#include "output/findings.h"

#include <charconv>
#include <cstdio>

#include "output/fatal.h"
#include "platform/createfile.h"

namespace {

// Seven int32 of at most 11 characters and their separators: the buffer
// cannot overflow.
constexpr std::size_t headsize = 7 * 12 + 1;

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

// "%i:%i:%i:%i:%i/%i/%i %s %s\n", written without printf: one record is
// written for every finding, and printf's parsing dominated the cost.
void writeerror(Findings& findings, const EntryPosition& p, std::string_view message, std::string_view detail) {
  char head[headsize];
  char* at = head;
  char* const end = head + headsize;
  const std::int32_t numbers[] = {p.zone, p.region, p.host, p.hub, p.net, p.node, codeof(p.keyword)};
  const char separators[] = {':', ':', ':', ':', '/', '/', ' '};
  for (std::size_t i = 0; i < 7; ++i) {
    at = std::to_chars(at, end, numbers[i]).ptr;
    *at++ = separators[i];
  }
  std::FILE* file = findings.file.get();
  const bool written = file != nullptr && put(file, std::string_view(head, static_cast<std::size_t>(at - head))) &&
                       put(file, message) && std::fputc(' ', file) != EOF && put(file, detail) &&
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
