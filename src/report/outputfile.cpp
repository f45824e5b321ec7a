/*
 * Runs the caller's write on a stream and counts the file as written only when the flush or sync
 * and the close succeed too, since buffered bytes can fail that late. In place, the bytes go
 * straight to the target; otherwise they go to a temporary file, which takes the name only once it
 * is closed.
 */
#include "report/outputfile.h"

#include <string>

#include "output/fatal.h"
#include "platform/atomicreplace.h"
#include "platform/createfile.h"
#include "platform/temporaryfile.h"
#include "platform/waitingoutput.h"

void writeoutputfile(const AtPath& at, JsonPlace place, std::string_view kind,
                     const std::function<bool(std::FILE*)>& write) {
  const std::string& path = at.path;
  const std::string cannotcreate = "Could not create " + std::string(kind) + " file.";
  const std::string cannotwrite = "Could not write " + std::string(kind) + " file.";
  // A directory's name ("out/", "") names no file.
  if (at.name.empty() || at.name.back() == '/') fatal(cannotcreate, path);
  if (place == JsonPlace::inplace) {
    // A signal ends the wait for a reader and for room in the pipe.
    File file = openwaitingoutput(at);
    if (!file) {
      // Asked first, so that a wait ended by a signal is not told as a failed create.
      stopifinterrupted();
      fatal(cannotcreate, path);
    }
    const bool written = write(file.get()) && std::fflush(file.get()) == 0;
    const bool closed = std::fclose(file.release()) == 0;
    if (!closed || !written) {
      stopifinterrupted();
      fatal(cannotwrite, path);
    }
    return;
  }
  // Beside the name, as a hidden name the numbering never gives.
  const std::size_t slash = at.name.rfind('/');
  // The directory part is cut off first: out/page.html gives .page.html.tmp.
  TemporaryFile temporary(besidefile(at, "." + at.name.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp"));
  File file = createreplacement(temporary.path());
  if (!file) fatal(cannotcreate, path);
  const bool written = write(file.get()) && syncfile(file.get()) && !std::ferror(file.get());
  const bool closed = std::fclose(file.release()) == 0;
  const bool placed =
      written && closed &&
      (place == JsonPlace::numbered ? publishfile(temporary.path(), at) : replacefile(temporary.path(), at));
  // A whole file that found no new name counts as not created.
  if (!placed) fatal(place == JsonPlace::numbered && written && closed ? cannotcreate : cannotwrite, path);
  temporary.keep();
}
