#include "platform/writeback.h"

#include <fcntl.h>

void startwriteback(std::FILE* file) {
  if (std::fflush(file) != 0) return;
  // Failures are the sync's to find.
  ::sync_file_range(::fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
}
