/*
 * Checks filekindof against a table of file heads, and kindname against its full wording. The
 * table has heads that carry a signature first, then texts and heads that just miss one. Heads are
 * passed as strings, so no file is needed.
 */
#include "platform/filekind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The size is passed because many heads hold NUL bytes, where a string built from the bare literal
// would end.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

}  // namespace

// The near misses hold the limits in place. "ustar" behind 256 bytes lies one short of offset 257,
// and "BZh0" has a digit below 1. "NODELIST.352" is 12 characters, the longest name isarc takes; "
// bad name" starts with a space, code 32, below the 33 it asks for. Literals split in two end a
// hex escape: "\x00" "00" is a NUL and two zeros, while "\x0000" would be one escape.
TEST(FileKind, SignaturesAndTexts) {
  struct Case {
    std::string head;
    FileKind kind;
  } cases[] = {
      {bytes("PK\x03\x04\x14\x00", 6), FileKind::zip},
      {bytes("PK\x05\x06", 4), FileKind::zip},
      {bytes("PK\x07\x08", 4), FileKind::zip},
      {bytes("\x1f\x8b\x08", 3), FileKind::gzip},
      {"BZh91AY&SY", FileKind::bzip2},
      {bytes("\xfd"
             "7zXZ\x00",
             6),
       FileKind::xz},
      {bytes("7z\xbc\xaf\x27\x1c", 6), FileKind::sevenzip},
      {bytes("Rar!\x1a\x07\x00", 7), FileKind::rar},
      {bytes("Rar!\x1a\x07\x01\x00", 8), FileKind::rar},
      {bytes("\x2c\x5e-lh5-", 7), FileKind::lha},
      {bytes("\x2c\x5e-lzs-", 7), FileKind::lha},
      {bytes("MSCF\x00\x00\x00\x00\x9c\x01", 10), FileKind::cab},
      {std::string(257, '\0') + bytes("ustar\x00"
                                      "00",
                                      8),
       FileKind::tar},
      {std::string(257, 'x') + bytes("ustar  \x00", 8), FileKind::tar},
      {bytes("\x60\xea\x29\x00", 4), FileKind::arj},
      {bytes("\x1a\x08NODELIST.352\x00\x10\x00\x00\x00\x00\x00", 21), FileKind::arc},
      {bytes("\x1a\x02X\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16), FileKind::arc},
      {bytes("\x7f"
             "ELF\x02\x01",
             6),
       FileKind::executable},
      {"MZ\x90", FileKind::executable},
      {bytes("\xcf\xfa\xed\xfe", 4), FileKind::executable},
      // Texts, and near misses that a nodelist or a short file can be.
      {"", FileKind::text},
      {";A FidoNet Nodelist for Friday, December 18, 2026 -- Day number 352 : 12345", FileKind::text},
      {"Zone,2,Europe,Somewhere,Sysop,-Unpublished-,300,CM", FileKind::text},
      {",1,Node,Place,Sysop,1-2-3,300,CM", FileKind::text},
      {"\x1a", FileKind::text},                         // Ctrl-Z ends an empty text
      {bytes("\x1a\x08NODELIST", 10), FileKind::text},  // too short for an ARC header
      {bytes("\x1a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16), FileKind::text},  // ARC end
      {bytes("\x1a\x08 bad name\x00\x00\x00\x00\x00\x00", 16), FileKind::text},
      {"BZh0", FileKind::text},
      {"BZ", FileKind::text},
      {"PK", FileKind::text},
      {"\x1f", FileKind::text},
      {"Rar!", FileKind::text},
      {"x-lh5", FileKind::text},
      {"MSCF", FileKind::text},
      {std::string(256, 'x') + "ustar", FileKind::text},
  };
  for (const Case& c : cases) {
    // The rows share this one line, so the head is printed to tell which of them failed.
    EXPECT_EQ(filekindof(c.head), c.kind) << c.head;
  }
}

// The article belongs to the returned words, so a sentence built on them needs no rule for "a" or
// "an".
TEST(FileKind, NamesCarryTheirArticle) {
  EXPECT_EQ(kindname(FileKind::zip), "a zip archive");
  EXPECT_EQ(kindname(FileKind::arj), "an arj archive");
  EXPECT_EQ(kindname(FileKind::xz), "an xz archive");
  EXPECT_EQ(kindname(FileKind::tar), "a tar archive");
  EXPECT_EQ(kindname(FileKind::cab), "a cab archive");
  EXPECT_EQ(kindname(FileKind::executable), "an executable");
}
