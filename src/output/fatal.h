// The one fatal path: a failure anywhere in the run is thrown as FatalError
// and ended by the main run, which shows it on the console in the form it
// names, logs it with "!", ends the log, closes the files and exits with 8.
#pragma once

#include <string>

enum class ConsoleForm {
  message,                  // " message"
  messagewithtext,          // " message (text)"
  messagewithtextandusage,  // " message (text)", then the usage text
  usage,                    // the usage text alone
};

struct FatalError {
  std::string message;  // console and log message
  std::string text;     // log text, often a path
  ConsoleForm form = ConsoleForm::message;
};

[[noreturn]] void fatal(std::string message, std::string text = {}, ConsoleForm form = ConsoleForm::message);
// A write to Result or a record file failed (disk full, size limit).
[[noreturn]] void failworkfilewrite(const std::string& path);
// Ends the run through the fatal path ("Run interrupted.") once SIGTERM,
// SIGINT or SIGHUP has arrived; called between units of work.
void stopifinterrupted();
