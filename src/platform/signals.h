// The signals a run answers: a file-size limit makes a write fail like a
// full disk instead of killing the process, and SIGTERM, SIGINT and SIGHUP
// are noted so that the run can end through its own fatal path.
#pragma once

// SIGXFSZ ignored; SIGTERM, SIGINT and SIGHUP noted instead of fatal,
// unless they were ignored when the program started.
void catchsignals();
// SIGPIPE ignored: a reader that goes away makes a write fail instead of
// killing the run midway.
void ignorebrokenpipes();
// Whether one of the noted signals has arrived.
bool interrupted();
