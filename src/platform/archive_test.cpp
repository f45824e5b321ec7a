#include "platform/archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/archivewriter.h"
#include "platform/filekind.h"
#include "platform/textfile.h"
#include "testsupport/workfiles.h"

namespace {

const std::string list = ";A Test list\r\nZone,2,Z,L,S,1-1-1,300,CM\r\n,1,N,L,S,1-1-1,300,CM\r\n\x1a";

// A list long enough to come in many reads of the archive and the reader.
std::string longlist() {
  // No Ctrl-Z at the end, unlike the short list, so both ways for a text to end are read.
  std::string text = ";A Long list\r\n";
  // Node i becomes line i, counted from 0, behind the one comment line; the damage test counts on
  // this. In all about a megabyte.
  for (int i = 1; i <= 30000; ++i)
    text += "," + std::to_string(i) + ",Node_" + std::to_string(i) + ",L,S,1-1-1,300,CM\r\n";
  return text;
}

// The lines a plain file with this text gives. Expected values go through the TextReader too, so
// its treatment of CRLF and Ctrl-Z need not be repeated here.
std::vector<std::string> linesof(const std::string& text) {
  TestFiles t;
  TextReader reader;
  EXPECT_TRUE(reader.open(t.writefile("plain", text)));
  std::vector<std::string> lines;
  std::string line;
  while (reader.readline(line)) lines.push_back(line);
  return lines;
}

struct Read {
  std::string problem;  // of the choice or the opening
  std::string member;
  std::vector<std::string> lines;
  std::string failure;               // at the end
  std::optional<std::int64_t> size;  // of the member, where the archive records it
};

// The archive at path as the program reads it: its member chosen, opened
// and read to the end.
Read readarchive(const std::string& path) {
  Read read;
  const FileKind kind = readfilekind(path);
  const ArchiveMember member = findnodelistmember(path, kind);
  read.problem = member.problem;
  if (!member.problem.empty()) return read;
  read.member = member.name;
  std::unique_ptr<ByteSource> source = openarchivemember(path, kind, member, read.problem);
  if (source == nullptr) return read;
  TextReader reader;
  reader.open(std::move(source));
  read.size = reader.knownsize();
  std::string line;
  while (reader.readline(line)) read.lines.push_back(line);
  read.failure = reader.readtoend();
  return read;
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates, so the damage test can put one version after another at the same path.
void writefile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace

TEST(Archive, EveryFormatGivesTheMemberLineByLine) {
  struct Case {
    ArchiveFormat format;
    const char* name;
    FileKind kind;
    const char* member;  // the name the member is chosen by
  } cases[] = {
      {ArchiveFormat::zip, "NODELIST.Z99", FileKind::zip, "NODELIST.099"},
      {ArchiveFormat::zipstored, "NODELIST.Z99", FileKind::zip, "NODELIST.099"},
      {ArchiveFormat::sevenzip, "NODELIST.799", FileKind::sevenzip, "NODELIST.099"},
      {ArchiveFormat::tar, "nodelist.tar", FileKind::tar, "NODELIST.099"},
      {ArchiveFormat::targz, "nodelist.tar.gz", FileKind::gzip, "NODELIST.099"},
      {ArchiveFormat::tarbz2, "nodelist.tar.bz2", FileKind::bzip2, "NODELIST.099"},
      {ArchiveFormat::tarxz, "nodelist.tar.xz", FileKind::xz, "NODELIST.099"},
      // A compressed plain file is named after the archive.
      {ArchiveFormat::gz, "NODELIST.099.gz", FileKind::gzip, "NODELIST.099"},
      {ArchiveFormat::bz2, "nodelist.099.BZ2", FileKind::bzip2, "nodelist.099"},
      {ArchiveFormat::xz, "NODELIST.X99", FileKind::xz, "NODELIST.X99"},
  };
  const std::string big = longlist();
  for (const std::string* text : {&list, &big}) {
    const std::vector<std::string> expected = linesof(*text);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TestFiles t;
      const std::string path = t.dir() + c.name;
      ASSERT_TRUE(writearchive(path, c.format, {{"NODELIST.099", *text}}));
      EXPECT_EQ(readfilekind(path), c.kind);
      EXPECT_TRUE(isreadablearchive(c.kind));
      const Read read = readarchive(path);
      EXPECT_EQ(read.problem, "");
      EXPECT_EQ(read.member, c.member);
      EXPECT_EQ(read.lines, expected);
      EXPECT_EQ(read.failure, "");
      // Archives record their members' sizes; a compressed file does not.
      const bool compressedfile =
          c.format == ArchiveFormat::gz || c.format == ArchiveFormat::bz2 || c.format == ArchiveFormat::xz;
      EXPECT_EQ(read.size, compressedfile ? std::nullopt : std::optional<std::int64_t>(text->size()));
    }
  }
}

TEST(Archive, TheNodelistIsTheMemberNamedSoElseTheOnlyOne) {
  struct Case {
    std::vector<std::string> names;
    const char* member;   // chosen, or empty
    const char* problem;  // else
  } cases[] = {
      {{"NODELIST.099"}, "NODELIST.099", ""},
      {{"README.TXT", "nodelist.099", "FILE_ID.DIZ"}, "nodelist.099", ""},
      {{"lists/", "lists/NodeList.099"}, "lists/NodeList.099", ""},  // the last part counts
      {{"nodelist."}, "nodelist.", ""},
      {{"list.txt"}, "list.txt", ""},  // the only file, whatever its name
      {{"docs/", "list.txt"}, "list.txt", ""},
      {{"mynodelist.099", "nodelist"}, "", "Is a zip archive without a nodelist: no file in it is named nodelist.*."},
      {{"NODELIST.099", "NODELIST.106"},
       "",
       "Is a zip archive that holds several nodelists: NODELIST.099, NODELIST.106."},
      {{"a/nodelist.1", "b/nodelist.2", "c/nodelist.3", "d/nodelist.4", "e/nodelist.5", "f/nodelist.6"},
       "",
       "Is a zip archive that holds several nodelists: a/nodelist.1, b/nodelist.2, c/nodelist.3, d/nodelist.4 and 2 "
       "more."},
      {{"nodelist.1\x1b[2J", "nodelist.2"},
       "",
       "Is a zip archive that holds several nodelists: nodelist.1?[2J, nodelist.2."},
      {{}, "", "Is a zip archive that holds no file."},
      {{"empty/"}, "", "Is a zip archive that holds no file."},
  };
  for (const Case& c : cases) {
    TestFiles t;
    const std::string path = t.dir() + "NODELIST.Z99";
    std::vector<ArchiveFile> files;
    // A name ending in "/" becomes a directory and must come without content. The files all hold
    // the same list, so read.member tells which was chosen, and the lines tell that it could be
    // read.
    for (const std::string& name : c.names) files.push_back({name, name.ends_with("/") ? "" : list});
    ASSERT_TRUE(writearchive(path, ArchiveFormat::zip, files));
    const Read read = readarchive(path);
    // front() of an empty vector is undefined, hence the word for the case without names.
    SCOPED_TRACE(c.names.empty() ? std::string("none") : c.names.front());
    EXPECT_EQ(read.member, c.member);
    EXPECT_EQ(read.problem, c.problem);
    if (*c.member != '\0') {
      EXPECT_EQ(read.lines, linesof(list));
    }
  }
}

TEST(Archive, DamageAndEncryptionAreNamed) {
  TestFiles t;
  const std::string path = t.dir() + "NODELIST.Z99";
  const std::string big = longlist();
  // Stored, not deflated, so that the list's text stands in the archive as it is and can be
  // searched for and changed.
  ASSERT_TRUE(writearchive(path, ArchiveFormat::zipstored, {{"NODELIST.099", big}}));
  const std::string whole = readfile(path);

  // A changed byte inside the member: the CRC at its end tells, even
  // behind a Ctrl-Z that ends the text early.
  std::string changed = whole;
  const std::size_t at = changed.find(",15000,Node_15000");
  ASSERT_NE(at, std::string::npos);
  // at is the comma, so this turns ",15000," into ",75000,": the length and the line count stay,
  // and nothing but the CRC can tell.
  changed[at + 1] = '7';
  writefile(path, changed);
  Read read = readarchive(path);
  EXPECT_EQ(read.problem, "");
  EXPECT_GT(read.lines.size(), 15000u);
  EXPECT_TRUE(read.failure.starts_with("Is a zip archive that cannot be read: ZIP bad CRC")) << read.failure;
  changed[at + 1] = '\x1a';
  writefile(path, changed);
  read = readarchive(path);
  // The comment line, nodes 1 to 14999 and the cut line make 1 + 14999 + 1 = 15001.
  EXPECT_EQ(read.lines.size(), 15001u);  // the last one ",", cut by the Ctrl-Z
  EXPECT_TRUE(read.failure.starts_with("Is a zip archive that cannot be read: ZIP bad CRC")) << read.failure;

  // Cut short: no member can be chosen, or its data ends early.
  for (const std::size_t size : {std::size_t{10}, std::size_t{40}, whole.size() / 2}) {
    // 10 bytes end inside the member's 30-byte header, 40 inside the 12-letter name behind it, and
    // half the size inside the data. The first bytes survive each cut, so the kind is still zip.
    writefile(path, whole.substr(0, size));
    read = readarchive(path);
    SCOPED_TRACE(size);
    // Depending on the cut, the choice fails or the reading does; either sentence will do.
    const std::string& why = read.problem.empty() ? read.failure : read.problem;
    EXPECT_TRUE(why.starts_with("Is a zip archive that cannot be read: ")) << why;
  }
  // Without its central directory a zip is read by the header before its
  // member, whose CRC still vouches for it.
  writefile(path, whole.substr(0, whole.size() - 30));
  read = readarchive(path);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.lines, linesof(big));
  EXPECT_EQ(read.failure, "");

  // A text is never taken for a compressed plain file.
  writefile(path, list);
  // The kind is given by hand, since readfilekind would not call this text gzip. libarchive's raw
  // format takes any bytes, so the text could otherwise pass as a member of its own.
  const ArchiveMember member = findnodelistmember(path, FileKind::gzip);
  EXPECT_EQ(member.problem, "Is a gzip archive that cannot be read: its format is not recognised.");

  ASSERT_TRUE(writearchive(path, ArchiveFormat::zipcrypt, {{"NODELIST.099", list}}));
  // This encryption covers a member's data and not its name, so the name can still be matched and
  // told.
  EXPECT_EQ(readarchive(path).problem, "Is a zip archive whose nodelist NODELIST.099 is encrypted.");

  EXPECT_EQ(findnodelistmember(t.dir() + "missing", FileKind::zip).problem,
            "Is a zip archive that cannot be read: No such file or directory.");
}

TEST(Archive, ReadableKinds) {
  for (const FileKind kind : {FileKind::zip, FileKind::gzip, FileKind::bzip2, FileKind::xz, FileKind::sevenzip,
                              FileKind::rar, FileKind::lha, FileKind::cab, FileKind::tar})
    EXPECT_TRUE(isreadablearchive(kind)) << kindname(kind);
  // arj and arc are archives as well: a kind can be known and still not be readable.
  for (const FileKind kind : {FileKind::text, FileKind::arj, FileKind::arc, FileKind::executable})
    EXPECT_FALSE(isreadablearchive(kind)) << kindname(kind);
}
