// The characters a font file covers, as pages of 256 bits.
#include <algorithm>

#include "platform/text/font_lookup.h"

namespace lumivex::text {

void Coverage::AddPage(uint32_t first, const std::array<uint32_t, 8>& bits) {
  // Pages usually come in ascending order; anything else is put in its place.
  const auto at = std::lower_bound(pages_.begin(), pages_.end(), first,
                                   [](const Page& p, uint32_t f) { return p.first < f; });
  pages_.insert(at, Page{first, bits});
}

bool Coverage::Has(uint32_t codepoint) const {
  const uint32_t first = codepoint & ~0xFFu;
  const auto at = std::lower_bound(pages_.begin(), pages_.end(), first,
                                   [](const Page& p, uint32_t f) { return p.first < f; });
  if (at == pages_.end() || at->first != first) return false;
  const uint32_t offset = codepoint & 0xFF;
  return (at->bits[offset >> 5] >> (offset & 31)) & 1;
}

}  // namespace lumivex::text
