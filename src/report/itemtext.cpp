#include "report/itemtext.h"

#include <algorithm>
#include <limits>
#include <new>
#include <ostream>

namespace {

// A piece holds many texts: one allocation for a few thousand items.
constexpr std::size_t piecesize = std::size_t{64} << 10;

}  // namespace

ItemText ItemText::viewing(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  ItemText item;
  item.data_ = text.data();
  item.size_ = static_cast<std::uint32_t>(text.size());
  return item;
}

std::ostream& operator<<(std::ostream& out, const ItemText& text) { return out << text.view(); }

ItemText ItemTextArena::keep(std::string_view text) {
  if (text.empty()) return {};
  // A piece is filled but never grown, so its texts stay where they are
  // (and a piece moved with the vector keeps its buffer: it is never a
  // short string).
  if (pieces_.empty() || pieces_.back().capacity() - pieces_.back().size() < text.size()) {
    pieces_.emplace_back();
    pieces_.back().reserve(std::max(text.size(), piecesize));
  }
  std::string& piece = pieces_.back();
  const std::size_t at = piece.size();
  piece.append(text);
  return ItemText::viewing(std::string_view(piece).substr(at));
}
