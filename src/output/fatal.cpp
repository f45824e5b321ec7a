#include "output/fatal.h"

#include <utility>

#include "platform/signals.h"

void fatal(std::string message, std::string text, ConsoleForm form) {
  fatalwithdetail(std::move(message), std::move(text), form, {});
}

void fatalwithdetail(std::string message, std::string text, ConsoleForm form, std::string detail, std::string logtext) {
  throw FatalError{std::move(message), std::move(text), form, std::move(detail), std::move(logtext), false};
}

void stopifinterrupted() {
  if (interrupted()) fatal("Run interrupted.");
}
