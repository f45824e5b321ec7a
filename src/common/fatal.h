// The one fatal path: a failure deep in the run is thrown as FatalError and
// ended by the main run (console line, "!" log line, end line, closefiles,
// exit code 8).
#pragma once

#include <string>

struct FatalError {
  std::string message;  // console " %s" and the log message
  std::string text;     // log text, often a path
};

// A write to Result or a temporary file failed (disk full, size limit).
[[noreturn]] inline void failworkfilewrite(const std::string& path) {
  throw FatalError{"Could not write work file.", path};
}
