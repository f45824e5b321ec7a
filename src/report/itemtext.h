// The text of a report item: a view of a text that outlives the item, so
// that the items of a run copy no text.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

// A text of an item: a view of a text that outlives the item (the run's
// findings, the stored list's), so that the items of a run copy no text;
// or, given any other way, a copy of its own. 16 bytes: a text has less
// than 4 GiB (more is out of memory).
class ItemText {
 public:
  ItemText() = default;
  ItemText(std::string_view text) { own(text); }    // NOLINT(google-explicit-constructor): assigned like a string
  ItemText(const std::string& text) { own(text); }  // NOLINT(google-explicit-constructor)
  ItemText(const char* text) { own(text); }         // NOLINT(google-explicit-constructor)
  ItemText(const ItemText& other) {
    if (other.owned_)
      own(other.view());
    else
      set(other.view());
  }
  ItemText(ItemText&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        owned_(std::exchange(other.owned_, false)) {}
  ItemText& operator=(const ItemText& other) {
    if (this != &other) *this = ItemText(other);
    return *this;
  }
  ItemText& operator=(ItemText&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      owned_ = std::exchange(other.owned_, false);
    }
    return *this;
  }
  ~ItemText() { release(); }
  // text, which must outlive the item.
  static ItemText viewing(std::string_view text) {
    ItemText item;
    item.set(text);
    return item;
  }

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
  void set(std::string_view text);
  void own(std::string_view text);
  void release() noexcept;
  const char* data_ = nullptr;
  std::uint32_t size_ = 0;
  bool owned_ = false;
};
std::ostream& operator<<(std::ostream& out, const ItemText& text);
