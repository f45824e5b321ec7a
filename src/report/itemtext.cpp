#include "report/itemtext.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <ostream>

void ItemText::set(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  data_ = text.data();
  size_ = static_cast<std::uint32_t>(text.size());
}

void ItemText::own(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (text.empty()) return;
  char* const copy = std::allocator<char>().allocate(text.size());
  std::copy(text.begin(), text.end(), copy);
  data_ = copy;
  size_ = static_cast<std::uint32_t>(text.size());
  owned_ = true;
}

void ItemText::release() noexcept {
  if (owned_) std::allocator<char>().deallocate(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  owned_ = false;
}

std::ostream& operator<<(std::ostream& out, const ItemText& text) { return out << text.view(); }
