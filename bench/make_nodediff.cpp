// Makes a week's list and its nodediff for the benchmark of --diff:
// make_nodediff COMMANDS OLDLIST WEEKLIST NEWLIST DIFF. The new list is the
// old list's entries with about COMMANDS / 3 node lines renamed, evenly
// spread, under the week list's identification line with its CRC made
// right; the diff takes the old list to it with a copy, a delete and an add
// for each renamed line.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/crc16.h"

namespace {

std::vector<std::string> readlines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::perror(path);
    std::exit(1);
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

void writefile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) {
    std::perror(path);
    std::exit(1);
  }
}

// The node's name (its third field) changed.
std::string renamed(const std::string& line, long index) {
  const std::size_t first = line.find(',');
  const std::size_t second = line.find(',', first + 1);
  const std::size_t third = line.find(',', second + 1);
  if (second == std::string::npos || third == std::string::npos) return line;
  return line.substr(0, second + 1) + "Renamed_" + std::to_string(index) + line.substr(third);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: make_nodediff COMMANDS OLDLIST WEEKLIST NEWLIST DIFF\n");
    return 2;
  }
  const long commands = std::strtol(argv[1], nullptr, 10);
  const std::vector<std::string> old = readlines(argv[2]);
  const std::vector<std::string> week = readlines(argv[3]);
  if (old.empty() || week.empty() || commands < 3) {
    std::fprintf(stderr, "make_nodediff: empty list or too few commands\n");
    return 2;
  }
  const long spots = (commands - 3) / 3;
  const long step = std::max(1L, static_cast<long>(old.size()) / (spots + 1));
  std::vector<std::string> body;
  std::string diff = old.front() + "\r\nD1\r\nA1\r\n" + "\x01" + "\r\n";  // the identification line comes last
  long copied = 0;
  long made = 0;
  for (std::size_t i = 1; i < old.size(); ++i) {
    const std::string& line = old[i];
    const bool change = made < spots && static_cast<long>(i) >= (made + 1) * step && line.starts_with(",");
    if (!change) {
      body.push_back(line);
      ++copied;
      continue;
    }
    if (copied > 0) diff += "C" + std::to_string(copied) + "\r\n";
    copied = 0;
    body.push_back(renamed(line, made++));
    diff += "D1\r\nA1\r\n" + body.back() + "\r\n";
  }
  if (copied > 0) diff += "C" + std::to_string(copied) + "\r\n";
  diff += "\x1a";
  std::uint16_t crc = 0;
  std::string text;
  for (const std::string& line : body) {
    crc = crc16(crc, line + "\r\n");
    text += line + "\r\n";
  }
  const std::string& weekid = week.front();
  const std::string idline = weekid.substr(0, weekid.rfind(':') + 1) + " " + std::to_string(crc);
  writefile(argv[4], idline + "\r\n" + text + "\x1a");
  diff.replace(diff.find('\x01'), 1, idline);
  writefile(argv[5], diff);
  std::printf("%ld renamed lines, %ld commands\n", made, 3 * made + 3);
  return 0;
}
