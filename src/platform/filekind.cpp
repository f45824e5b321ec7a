#include "platform/filekind.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace {

struct Signature {
  std::string_view bytes;
  std::size_t offset;
  FileKind kind;
};

using namespace std::string_view_literals;

// Fixed signatures; arc and bzip2 need more than a fixed prefix.
constexpr std::array signatures{
    Signature{"PK\x03\x04"sv, 0, FileKind::zip},
    Signature{"PK\x05\x06"sv, 0, FileKind::zip},  // an empty archive
    Signature{"PK\x07\x08"sv, 0, FileKind::zip},  // a spanned archive
    Signature{"\x1f\x8b"sv, 0, FileKind::gzip},
    Signature{"\xfd"
              "7zXZ\x00"sv,
              0, FileKind::xz},
    Signature{"7z\xbc\xaf\x27\x1c"sv, 0, FileKind::sevenzip},
    Signature{"Rar!\x1a\x07"sv, 0, FileKind::rar},
    Signature{"MSCF\x00\x00\x00\x00"sv, 0, FileKind::cab},
    Signature{"ustar"sv, 257, FileKind::tar},  // POSIX "ustar\0", GNU "ustar  \0"
    Signature{"\x60\xea"sv, 0, FileKind::arj},
    Signature{"\x7f"
              "ELF"sv,
              0, FileKind::executable},
    Signature{"MZ"sv, 0, FileKind::executable},                // DOS, Windows
    Signature{"\xfe\xed\xfa\xce"sv, 0, FileKind::executable},  // Mach-O
    Signature{"\xfe\xed\xfa\xcf"sv, 0, FileKind::executable},
    Signature{"\xce\xfa\xed\xfe"sv, 0, FileKind::executable},
    Signature{"\xcf\xfa\xed\xfe"sv, 0, FileKind::executable},
};

bool at(std::string_view head, std::size_t offset, std::string_view bytes) {
  return head.size() >= offset + bytes.size() && head.substr(offset, bytes.size()) == bytes;
}

// "-lh5-", "-lzs-", "-lhd-" ... at offset 2 of an LHA header.
bool islha(std::string_view head) {
  return head.size() >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') && head[6] == '-';
}

// "BZh1" to "BZh9": the block size follows the magic.
bool isbzip2(std::string_view head) {
  return at(head, 0, "BZh") && head.size() >= 4 && head[3] >= '1' && head[3] <= '9';
}

// An ARC header: Ctrl-Z, a method from 1 to 11 (or the 20 to 31 of the
// later packers), then a file name of at most 12 characters ended by NUL.
// Ctrl-Z alone ends an ordinary text, so the name must be there too.
bool isarc(std::string_view head) {
  if (head.size() < 16 || head[0] != '\x1a') return false;
  const auto method = static_cast<unsigned char>(head[1]);
  if (!((method >= 1 && method <= 11) || (method >= 20 && method <= 31))) return false;
  std::size_t length = 0;
  while (length < 13 && head[2 + length] != '\0') {
    const auto c = static_cast<unsigned char>(head[2 + length]);
    if (c < 33 || c > 126) return false;
    ++length;
  }
  return length > 0 && length < 13;
}

}  // namespace

FileKind filekindof(std::string_view head) {
  for (const Signature& s : signatures)
    if (at(head, s.offset, s.bytes)) return s.kind;
  if (isbzip2(head)) return FileKind::bzip2;
  if (islha(head)) return FileKind::lha;
  if (isarc(head)) return FileKind::arc;
  return FileKind::text;
}

FileKind readfilekind(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileKind::text;
  std::array<char, filekindheadsize> head{};
  std::size_t have = 0;
  while (have < head.size()) {
    const ssize_t n = ::read(fd, head.data() + have, head.size() - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return filekindof(std::string_view(head.data(), have));
}

std::string_view kindname(FileKind kind) {
  switch (kind) {
    case FileKind::text: return "a text";
    case FileKind::zip: return "a zip archive";
    case FileKind::gzip: return "a gzip archive";
    case FileKind::bzip2: return "a bzip2 archive";
    case FileKind::xz: return "an xz archive";
    case FileKind::sevenzip: return "a 7z archive";
    case FileKind::rar: return "a rar archive";
    case FileKind::lha: return "an lha archive";
    case FileKind::cab: return "a cab archive";
    case FileKind::tar: return "a tar archive";
    case FileKind::arj: return "an arj archive";
    case FileKind::arc: return "an arc archive";
    case FileKind::executable: return "an executable";
  }
  return "a text";
}
