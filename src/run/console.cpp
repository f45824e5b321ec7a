#include "run/console.h"

#include <cstdio>

#include "output/fatal.h"

void showbanner() {
  std::printf("\n\n\n");
  std::printf(" ************************************************\n");
  std::printf(" *                   %8s                   *\n", "Zorvane");
  std::printf(" *             %s             *\n", "FTN Nodelist Auditor");
  std::printf(" *                 Version %4s                 *\n", "0.95");
  std::printf(" *                                              *\n");
  std::printf(" *   Zorvane project, MIT licence (%s)    *\n", "Jan 2000");
  std::printf(" *    Documentation and contact: see README     *\n");
  std::printf(" ************************************************\n");
  std::printf("\n\n");
}

void showusage() {
  std::printf("\n");
  std::printf(" usage:   %s %s\n", "Zorvane", "<nodelist>");
  std::printf("          %s: %s\n", "<nodelist>", "full path of nodelist to be checked");
  std::printf("\n");
  std::printf(" Example: %s %s\n", "Zorvane", "/fido/nodelist/nodelist.309");
  std::printf("          or to check the latest nodelist in a directory:\n");
  std::printf("          %s %s\n", "Zorvane", "'/fido/nodelist/nodelist.*'");
  std::printf("\n\n\n");
}

const std::vector<std::string>& checkarguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) fatal("Incorrect use of program.", "", ConsoleForm::usage);
  return arguments;
}

void showgoodbye() {
  std::printf("\n\n");
  std::printf(" Thanks for using %s!\n", "Zorvane");
  std::printf("\n\n");
}

void showchanges(std::int64_t errors, bool compared, std::int64_t added, std::int64_t fixed) {
  if (compared)
    std::printf(" Errors found: %lld (%lld new, %lld fixed).\n", static_cast<long long>(errors),
                static_cast<long long>(added), static_cast<long long>(fixed));
  else
    std::printf(" Errors found: %lld (no earlier list to compare with).\n", static_cast<long long>(errors));
}
