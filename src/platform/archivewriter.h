// Writes small archives with libarchive: what the tests and bench/ make
// the archives they read with. The program itself never writes one.
#pragma once

#include <string>
#include <vector>

enum class ArchiveFormat {
  zip,        // deflated
  zipstored,  // not compressed, so that a byte of a member can be changed
  zipcrypt,   // traditional zip encryption, passphrase "secret"
  sevenzip,
  tar,
  targz,
  tarbz2,
  tarxz,
  gz,  // one plain file, compressed
  bz2,
  xz,
};

struct ArchiveFile {
  std::string name;  // ending in "/": a directory
  std::string content;
};

// Writes the files into a new archive at path; false when libarchive could
// not. The compressed plain formats take exactly one file.
bool writearchive(const std::string& path, ArchiveFormat format, const std::vector<ArchiveFile>& files);
