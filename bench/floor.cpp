// The floor the program is measured against: read the nodelist with the
// program's own line reader (CR LF, Ctrl-Z) and split every line at its
// commas, nothing else. The field count and length printed at the end keep
// the compiler from dropping the work.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/textfile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor NODELIST\n");
    return 2;
  }
  TextReader reader;
  if (!reader.open(argv[1])) {
    std::perror(argv[1]);
    return 1;
  }
  std::string line;
  std::vector<std::string_view> fields;
  unsigned long long lines = 0;
  unsigned long long fieldcount = 0;
  unsigned long long fieldbytes = 0;
  while (reader.readline(line)) {
    fields.clear();
    std::string_view rest(line);
    for (;;) {
      const std::size_t comma = rest.find(',');
      fields.push_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    ++lines;
    fieldcount += fields.size();
    for (const std::string_view field : fields) fieldbytes += field.size();
  }
  std::printf("%llu lines, %llu fields, %llu field bytes\n", lines, fieldcount, fieldbytes);
  return 0;
}
