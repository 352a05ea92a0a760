// Logical palette entries and the cached nearest-entry search.
#include "platform/raster/palette.h"

#include "platform/raster/bitmap.h"

namespace lumivex {

void LogicalPalette::Resize(int count) {
  if (count < 0) count = 0;
  if (count > 256) count = 256;
  for (int i = count_; i < count; ++i)
    entries_[i] = 0;
  count_ = count;
  Forget();
}

void LogicalPalette::SetEntry(int i, uint32_t rgb) {
  if (i < 0 || i >= count_) return;
  entries_[i] = rgb & kRgbMask;
  Forget();
}

void LogicalPalette::Assign(const uint32_t* rgb, int count) {
  Resize(count);
  for (int i = 0; i < count_; ++i)
    entries_[i] = rgb[i] & kRgbMask;
  Forget();
}

void LogicalPalette::Forget() {
  if (++generation_ == 0) {
    // After 2^32 changes the count comes round again: slots of an old generation could look
    // current, so they are emptied once.
    cache_.fill(0);
    generation_ = 1;
  }
}

int LogicalPalette::Search(uint32_t rgb) const {
  const int index = count_ > 0 ? NearestEntry(entries_.data(), count_, rgb) : 0;
  cache_[SlotOf(rgb)] =
      (uint64_t{generation_} << 32) | (uint64_t{rgb} << 8) | static_cast<uint64_t>(index);
  return index;
}

}  // namespace lumivex
