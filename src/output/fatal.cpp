/*
 * Builds and throws the failure that ends a run, with entryfault false at first; nameentryline
 * later fills in the caught failure by reference.
 */
#include "output/fatal.h"

#include <utility>

#include "common/text.h"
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

void nameentryline(FatalError& failure, std::string_view asread, std::int64_t number) {
  failure.detail = "Nodelist line " + std::to_string(number) + ": " + showabletext(asread);
  failure.line = number;
}
