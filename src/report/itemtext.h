// The text of a report item: a view of a text that outlives the item, so
// that the items of a run copy no text; and the arena that holds texts
// which have no other owner.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// A view of a text that outlives the item: the run's findings, the stored
// list's, or an ItemTextArena's. 12 bytes, aligned to 4, so that the three
// of a ReportItem leave no padding: a text has less than 4 GiB (more is out
// of memory).
class [[gnu::packed, gnu::aligned(4)]] ItemText {
 public:
  ItemText() = default;
  // text, which must outlive the item.
  static ItemText viewing(std::string_view text);

  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::string_view view() const { return std::string_view(data_, size_); }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char back() const { return data_[size_ - 1]; }
  friend bool operator==(const ItemText& a, const ItemText& b) { return a.view() == b.view(); }
  friend auto operator<=>(const ItemText& a, const ItemText& b) { return a.view() <=> b.view(); }
  friend std::string operator+(std::string a, const ItemText& b) { return a.append(b.view()); }
  friend std::string operator+(const ItemText& a, std::string_view b) { return std::string(a.view()).append(b); }

 private:
  const char* data_ = nullptr;
  std::uint32_t size_ = 0;
};
std::ostream& operator<<(std::ostream& out, const ItemText& text);

// Texts kept for items made up without findings to view (the tests, the
// benchmark, the fuzz targets): copied into large pieces that never move,
// so each view stays valid as long as the arena.
class ItemTextArena {
 public:
  ItemText keep(std::string_view text);

 private:
  std::vector<std::string> pieces_;
};
