// Packs a nodelist into an archive the way lists are distributed, for the
// benchmark of reading an archived list: pack_nodelist FORMAT ARCHIVE
// MEMBER FILE, FORMAT one of zip, 7z, tar.gz, gz.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/archivewriter.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pack_nodelist zip|7z|tar.gz|gz ARCHIVE MEMBER FILE\n");
    return 2;
  }
  const std::string_view format = argv[1];
  ArchiveFormat chosen = ArchiveFormat::zip;
  if (format == "7z") {
    chosen = ArchiveFormat::sevenzip;
  } else if (format == "tar.gz") {
    chosen = ArchiveFormat::targz;
  } else if (format == "gz") {
    chosen = ArchiveFormat::gz;
  } else if (format != "zip") {
    std::fprintf(stderr, "pack_nodelist: unknown format %s\n", argv[1]);
    return 2;
  }
  std::ifstream in(argv[4], std::ios::binary);
  if (!in) {
    std::perror(argv[4]);
    return 1;
  }
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!writearchive(argv[2], chosen, {{argv[3], std::move(content)}})) {
    std::fprintf(stderr, "pack_nodelist: could not write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
