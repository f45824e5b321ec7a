#include "output/fatal.h"

#include <utility>

void fatal(std::string message, std::string text, ConsoleForm form) {
  throw FatalError{std::move(message), std::move(text), form};
}

void failworkfilewrite(const std::string& path) { fatal("Could not write work file.", path); }
