#include "platform/commandline.h"

#include <getopt.h>

#include <string_view>

namespace {

// How the faulty option was written. getopt_long tells a short option by
// its letter in optopt; for a long option optopt is 0 (unknown) or its key,
// and the word just read is the option as typed.
std::string faultyoption(const std::vector<char*>& argv, int key, std::span<const OptionSpec> table) {
  const std::size_t at = optind > 0 ? static_cast<std::size_t>(optind - 1) : 0;
  std::string word = at > 0 && at < argv.size() && argv[at] != nullptr ? std::string(argv[at]) : std::string();
  if (word.starts_with("--")) {
    const std::string name = word.substr(2, word.find('=') - 2);
    bool islong = key == 0;
    for (const OptionSpec& item : table)
      if (item.key == key && std::string_view(item.name).starts_with(name)) islong = true;
    if (islong) return "--" + name;
  }
  if (key > 0 && key < 256) return std::string("-") + static_cast<char>(key);
  return word;
}

}  // namespace

CommandLine readcommandline(const std::vector<std::string>& arguments, std::span<const OptionSpec> table) {
  // getopt_long reorders its argument vector: it works on copies.
  std::vector<std::string> words = arguments;
  if (words.empty()) words.emplace_back("zorvane");
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // ":" first: a missing value is told apart from an unknown option.
  std::string shortoptions = ":";
  std::vector<option> longoptions;
  for (const OptionSpec& item : table) {
    if (item.key > 0 && item.key < 256) {
      shortoptions += static_cast<char>(item.key);
      if (item.hasvalue) shortoptions += ':';
    }
    longoptions.push_back(option{item.name, item.hasvalue ? required_argument : no_argument, nullptr, item.key});
  }
  longoptions.push_back(option{nullptr, 0, nullptr, 0});

  CommandLine line;
  // The parser's state is the C library's own: reset for every use.
  optind = 0;
  opterr = 0;
  const int argc = static_cast<int>(words.size());
  for (;;) {
    const int key = ::getopt_long(argc, argv.data(), shortoptions.c_str(), longoptions.data(), nullptr);
    if (key == -1) break;
    if (key == '?' || key == ':') {
      // The rest is still read, so that a later --dir is known.
      if (line.fault == CommandLineFault::none) {
        bool known = false;
        for (const OptionSpec& item : table) known = known || (optopt != 0 && item.key == optopt);
        line.fault = key == ':' ? CommandLineFault::missingvalue
                     : known    ? CommandLineFault::unexpectedvalue  // "--quiet=1"
                                : CommandLineFault::unknown;
        line.faultyoption = faultyoption(argv, optopt, table);
      }
      continue;
    }
    line.options.push_back(GivenOption{key, optarg != nullptr ? std::string(optarg) : std::string()});
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
  return line;
}
