// NodelistEntry: the current nodelist line split in place into its fields
// and flags, with the position (zone, region, host, hub, net, node) that
// carries over from one entry to the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/flagtable.h"
#include "output/position.h"

// The parser's comma positions: a scan makes room for a comma at every
// byte it looks at (memory that is not written costs none: it is
// allocated, not filled), so that it writes them without a test per comma;
// what lies behind the last one is never read.
class CommaPositions {
 public:
  CommaPositions() = default;
  CommaPositions(const CommaPositions& other) { *this = other; }
  CommaPositions(CommaPositions&&) noexcept = default;
  CommaPositions& operator=(const CommaPositions& other);
  CommaPositions& operator=(CommaPositions&&) noexcept = default;
  std::size_t size() const { return size_; }
  const std::size_t* data() const { return at_.get(); }
  std::size_t* data() { return at_.get(); }
  std::size_t operator[](std::size_t i) const { return at_[i]; }
  void clear() { size_ = 0; }
  void shrink(std::size_t size) { size_ = size < size_ ? size : size_; }
  // Room for more positions behind the last one.
  std::size_t* room(std::size_t more) {
    if (capacity_ - size_ < more) grow(more);
    return at_.get() + size_;
  }
  void added(std::size_t count) { size_ += count; }
  void push_back(std::size_t at) {
    *room(1) = at;
    ++size_;
  }

 private:
  void grow(std::size_t more);
  std::unique_ptr<std::size_t[]> at_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct NodelistEntry {
  // The edited line: field and flag texts, each ended by a NUL where its
  // separating comma stood. All views below point into it.
  std::string line;
  std::size_t length = 0;       // of the edited line
  std::int64_t linenumber = 0;  // in the nodelist, set by the nodelist loop; 0: none
  std::int32_t number = 0;
  EntryPosition position;
  std::string tflag;  // three characters in the nodelist's case, or empty
  std::string_view keywordfield;
  std::string_view numberfield;
  std::string_view nodefield;
  std::string_view locationfield;
  std::string_view sysopfield;
  std::string_view phonefield;
  std::string_view baudfield;
  // The line itself had the seven commas of its fields: the parser did not
  // have to complete it.
  bool hasallfields = false;
  // Whether the phone field is a placeholder (isphoneplaceholder), told by
  // the parser for the field it viewed (placeholderof) once for the
  // checks that ask.
  std::string_view placeholderof;
  bool phoneplaceholder = false;
  std::string hostsysop;
  std::vector<std::string_view> normalflags;
  std::vector<std::string_view> userflags;  // the first is the U marker
  bool ucommainserted = false;
  bool userflagsstripped = false;
  bool connectanalog = false;
  bool connectisdn = false;
  bool connectinternet = false;
  bool hasat = false;
  bool hasnc = false;
  CommaPositions commas;  // the parser's scratch: comma positions of the line
  // Every byte of the line as read was a NUL or 33 to 126, so that the
  // edited line is too (the flag edits only take bytes out and put commas
  // in); false when not known.
  bool printable = false;
  // One bit per flag (normal and user), by flagbit: a flag whose bit is
  // clear is not among the entry's flags, which the rules ask often.
  std::uint64_t flagbits = 0;
  // With the settings' flag table (flagtable; null: none was built): per
  // flag, normal ones first, the lists that know it (FlagText::lists), and
  // the numbers of the table's texts among the flags as bits, those below
  // numberedflags.
  const FlagTable* flagtable = nullptr;
  std::vector<std::uint8_t> flaglists;
  static constexpr std::uint32_t numberedflags = 256;
  std::array<std::uint64_t, numberedflags / 64> flagnumbers{};
};

inline bool hasflagnumber(const NodelistEntry& entry, std::uint32_t number) {
  return number < NodelistEntry::numberedflags && ((entry.flagnumbers[number / 64] >> (number % 64)) & 1) != 0;
}

inline std::uint64_t flagbit(std::string_view flag) {
  const std::size_t first = flag.empty() ? 0 : static_cast<unsigned char>(flag.front());
  const std::size_t last = flag.empty() ? 0 : static_cast<unsigned char>(flag.back());
  return std::uint64_t{1} << ((flag.size() * 31 + first * 7 + last) & 63);
}
