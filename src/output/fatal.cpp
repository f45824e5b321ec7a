#include "output/fatal.h"

#include <utility>

#include "platform/signals.h"

void fatal(std::string message, std::string text, ConsoleForm form) {
  fatalwithdetail(std::move(message), std::move(text), form, {});
}

void fatalwithdetail(std::string message, std::string text, ConsoleForm form, std::string detail, std::string logtext) {
  throw FatalError{std::move(message), std::move(text), form, std::move(detail), std::move(logtext), false};
}

void failworkfilewrite(const std::string& path) { fatal("Could not write work file.", path); }

void stopifinterrupted() {
  if (interrupted()) fatal("Run interrupted.");
}

namespace {

constexpr std::size_t shownlinemax = 200;

std::string showableline(std::string line) {
  if (line.size() > shownlinemax) line.resize(shownlinemax);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return line.size() == shownlinemax ? line + " ..." : line;
}

}  // namespace

void nameentryline(FatalError& failure, std::string_view asread, std::int64_t number) {
  failure.detail = "Nodelist line " + std::to_string(number) + ": " + showableline(std::string(asread));
  failure.line = number;
}
