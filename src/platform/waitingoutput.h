// Output that may have to wait for its other end: a FIFO without a reader,
// a pipe or a terminal whose reader has stopped reading. The waits are
// taken in short steps that look at the signals of the run (signals.h), so
// SIGTERM, SIGINT and SIGHUP end them within a second instead of never.
#pragma once

#include <string>

#include "platform/directory.h"
#include "platform/file.h"

// Opens path for writing as the shell's ">" does (created when missing,
// emptied, through a link), but waits for a FIFO's reader in steps: empty,
// with errno EINTR, once a signal has arrived; empty with the open's errno
// when it fails otherwise. Its writes wait as interruptiblestream's do.
File openwaitingoutput(const AtPath& path);
// A stream for writing over fd, which it takes over: each write waits for
// room in steps and fails with EINTR once a signal has arrived. To a pipe
// or a device at most PIPE_BUF bytes go at once, which fit once it is
// ready, so no write blocks even where the descriptor is shared and must
// stay blocking (standard output).
File interruptiblestream(int fd);
