#include "output/console.h"

#include <cstdio>

void writeconsole(Stream stream, std::string_view text) {
  std::FILE* to = stream == Stream::out ? stdout : stderr;
  std::fflush(stream == Stream::out ? stderr : stdout);
  std::fwrite(text.data(), 1, text.size(), to);
  // stderr is unbuffered; stdout keeps its buffer until stderr is written
  // or the program ends.
}

void showmessage(std::string_view message) {
  std::fflush(stderr);
  std::printf(" %.*s\n", static_cast<int>(message.size()), message.data());
}

void showerror(std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, " %.*s\n", static_cast<int>(message.size()), message.data());
}
