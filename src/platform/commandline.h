// The command line taken apart by getopt_long: the options in the order
// given, the operands, and the first option that does not read.
#pragma once

#include <span>
#include <string>
#include <vector>

// One option the program knows. key is a short option's letter, or a
// number above 255 for a long option without a short form.
struct OptionSpec {
  const char* name;
  int key;
  bool hasvalue;
};

struct GivenOption {
  int key;
  std::string value;  // empty for an option without value
};

enum class CommandLineFault { none, unknown, missingvalue, unexpectedvalue };

struct CommandLine {
  std::vector<GivenOption> options;   // as given, each once per mention
  std::vector<std::string> operands;  // everything that is no option, in order
  CommandLineFault fault = CommandLineFault::none;
  std::string faultyoption;  // the first option at fault, as written ("-x", "--dir")
};

// arguments[0] is the program's name. Options and operands may mix; "--"
// ends the options.
CommandLine readcommandline(const std::vector<std::string>& arguments, std::span<const OptionSpec> table);
