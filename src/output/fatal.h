// The one fatal path: a failure anywhere in the run is thrown as FatalError
// and ended by the main run, which shows it on the console in the form it
// names (on stderr), logs it with "!", ends the log, closes the files and
// exits with 8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class ConsoleForm {
  message,                  // " message"
  messagewithtext,          // " message (text)"
  messagewithtextandusage,  // " message (text)", then the usage text
  usage,                    // the usage text alone
  help,                     // the usage text with every option
};

struct FatalError {
  std::string message;  // console and log message
  std::string text;     // log text, often a path
  ConsoleForm form = ConsoleForm::message;
  std::string detail;       // one more console line after the message (the reason, the place); none when empty
  std::string logtext;      // the log text instead of text, when not empty
  bool entryfault = false;  // the nodelist line being read is at fault: the main run adds where it is
  std::int64_t line = 0;    // that line's number, once the main run has named it
};

[[noreturn]] void fatal(std::string message, std::string text = {}, ConsoleForm form = ConsoleForm::message);
// As fatal, with the console line after the message and, when not empty, a
// log text of its own.
[[noreturn]] void fatalwithdetail(std::string message, std::string text, ConsoleForm form, std::string detail,
                                  std::string logtext = {});
// Ends the run through the fatal path ("Run interrupted.") once SIGTERM,
// SIGINT or SIGHUP has arrived; called between units of work.
void stopifinterrupted();
// Names the nodelist line of an illegal entry in the failure's detail:
// "Nodelist line N: " and the line as read, cut when very long, control
// characters shown as "?" so that a line cannot steer the terminal.
void nameentryline(FatalError& failure, std::string_view asread, std::int64_t number);
