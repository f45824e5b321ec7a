#include "output/fatal.h"

#include <utility>

#include "platform/signals.h"

void fatal(std::string message, std::string text, ConsoleForm form) {
  throw FatalError{std::move(message), std::move(text), form};
}

void failworkfilewrite(const std::string& path) { fatal("Could not write work file.", path); }

void stopifinterrupted() {
  if (interrupted()) fatal("Run interrupted.");
}
