// The floor on every core: the nodelist mapped whole, cut into one piece
// per thread at line ends, and each piece split at its line ends and
// commas with memchr, nothing else. What the program could do at best if
// every step of it ran on every core. The counts printed at the end keep
// the compiler from dropping the work.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Counts {
  unsigned long long lines = 0;
  unsigned long long fields = 0;
  unsigned long long fieldbytes = 0;
};

// Every line of the piece split at its commas.
Counts split(std::string_view piece) {
  Counts c;
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end) {
    const auto* eol = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    const char* const next = eol != nullptr ? eol + 1 : end;
    // The line without its CR LF, as the program's reader gives it.
    const char* lineend = eol != nullptr ? eol : end;
    if (lineend > at && lineend[-1] == '\r') --lineend;
    for (;;) {
      const auto* comma = static_cast<const char*>(std::memchr(at, ',', static_cast<std::size_t>(lineend - at)));
      const char* fieldend = comma != nullptr ? comma : lineend;
      ++c.fields;
      c.fieldbytes += static_cast<unsigned long long>(fieldend - at);
      if (comma == nullptr) break;
      at = comma + 1;
    }
    ++c.lines;
    at = next;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: floor_allcores NODELIST [THREADS]\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  unsigned threads = argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
  if (size > 0 && mapped == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  const std::string_view text(static_cast<const char*>(mapped), size);
  // The pieces' bounds: each cut moved on to just after a line end.
  std::vector<std::size_t> bounds{0};
  for (unsigned k = 1; k < threads; ++k) {
    std::size_t cut = std::max(bounds.back(), size / threads * k);
    const std::size_t eol = text.find('\n', cut);
    cut = eol == std::string_view::npos ? size : eol + 1;
    bounds.push_back(cut);
  }
  bounds.push_back(size);
  std::vector<Counts> counts(threads);
  std::vector<std::thread> running;
  for (unsigned k = 0; k < threads; ++k)
    running.emplace_back([&, k] { counts[k] = split(text.substr(bounds[k], bounds[k + 1] - bounds[k])); });
  for (std::thread& t : running) t.join();
  Counts total;
  for (const Counts& c : counts) {
    total.lines += c.lines;
    total.fields += c.fields;
    total.fieldbytes += c.fieldbytes;
  }
  std::printf("%llu lines, %llu fields, %llu field bytes\n", total.lines, total.fields, total.fieldbytes);
  if (mapped != nullptr) ::munmap(mapped, size);
  ::close(fd);
  return 0;
}
