// Nodelists inside archives, read with libarchive: which member of an
// archive is the nodelist, and that member's bytes as a stream for a
// TextReader, never unpacked to disk or held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/filekind.h"
#include "platform/textfile.h"

// Whether libarchive reads archives of this kind here: zip, 7z, rar, lha,
// cab, tar, and gzip, bzip2 or xz over a plain file or a tar.
bool isreadablearchive(FileKind kind);

// Which member an archive is searched for.
enum class MemberChoice {
  nodelist,  // named nodelist.*
  nodediff,  // named nodediff.*, or an extension of d and two digits (NAME.D06)
};

// The nodelist of an archive: the regular member whose name (its last part)
// matches nodelist.* without regard to case, else the only member. For a
// nodediff the same with its names.
struct ArchiveMember {
  std::string name;         // as stored, a path inside the archive
  std::int64_t index = -1;  // its place among the archive's entries
  // Why no member could be chosen, as a sentence ("Is a zip archive that
  // holds several nodelists: ..."); empty when one was.
  std::string problem;
};

// kind is the archive's kind by its first bytes, for the sentences. A
// gzip, bzip2 or xz file over a plain file has one member, named after the
// archive without its ".gz", ".bz2", ".xz" or ".z".
ArchiveMember findnodelistmember(const std::string& path, FileKind kind, MemberChoice choice = MemberChoice::nodelist);

// The member's bytes; nullptr with problem set when the archive cannot be
// opened again at that member. A failure while reading is the source's
// failure(), in the same sentence form.
std::unique_ptr<ByteSource> openarchivemember(const std::string& path, FileKind kind, const ArchiveMember& member,
                                              std::string& problem);
