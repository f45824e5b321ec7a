#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace {

// The one flag a signal handler may set; read by the run between steps.
volatile std::sig_atomic_t arrived = 0;

extern "C" void note(int) { arrived = 1; }

}  // namespace

void catchsignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction action {};
    // One ignored by whoever started the run (nohup, a background job of a
    // script) stays ignored.
    if (sigaction(s, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = note;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on; the run looks between its units of work.
    action.sa_flags = SA_RESTART;
    sigaction(s, &action, nullptr);
  }
}

void ignorebrokenpipes() { std::signal(SIGPIPE, SIG_IGN); }

bool interrupted() { return arrived != 0; }
