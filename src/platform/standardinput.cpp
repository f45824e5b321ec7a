#include "platform/standardinput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/signals.h"

namespace {

constexpr int checkinterval = 500;  // milliseconds

class StandardInput : public ByteSource {
 public:
  std::ptrdiff_t read(char* data, std::size_t size) override {
    // A terminal gives a second end after the first: one is enough.
    if (ended_ || !failure_.empty()) return failure_.empty() ? 0 : -1;
    for (;;) {
      // The signals restart a read, and one that comes just before the
      // wait would not end it: the wait looks at them twice a second.
      if (interrupted()) return end();
      pollfd wait{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&wait, 1, checkinterval);
      if (ready < 0 && errno != EINTR) return fail(errno);
      if (ready <= 0) continue;
      const ssize_t n = ::read(STDIN_FILENO, data, size);
      if (n > 0) return n;
      if (n == 0) return end();
      // Nothing yet after all (a descriptor that does not block): wait.
      if (errno == EINTR || errno == EAGAIN) continue;
      return fail(errno);
    }
  }
  std::string failure() const override { return failure_; }

 private:
  std::ptrdiff_t end() {
    ended_ = true;
    return 0;
  }
  std::ptrdiff_t fail(int error) {
    failure_ = std::string(std::strerror(error)) + ".";  // NOLINT(concurrency-mt-unsafe): one thread
    return -1;
  }

  bool ended_ = false;
  std::string failure_;
};

}  // namespace

std::unique_ptr<ByteSource> standardinput() { return std::make_unique<StandardInput>(); }
