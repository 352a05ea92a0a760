// The logical palette of a palette-mode canvas: up to 256 RGB entries and a nearest-entry search.
//
// The search (squared RGB distance, lowest index on ties) answers ReadPixel, ColourFromRGB and
// the mapping of the predefined colours. Programs ask it for the same few colours again and
// again, so answers are remembered in a small direct-mapped cache. Every change of an entry
// makes all remembered answers stale at once by counting up a generation: a slot holds its
// answer together with the generation it was found in, so a change costs O(1) however large the
// cache. Written and searched on the program's thread only; device contexts read the entries
// under the canvas lock.
#pragma once

#include <array>
#include <cstdint>

#include "platform/raster/colour_ref.h"

namespace lumivex {

class LogicalPalette {
 public:
  explicit LogicalPalette(int count = 256) { Resize(count); }

  int count() const { return count_; }
  uint32_t entry(int i) const { return entries_[i]; }
  const uint32_t* entries() const { return entries_.data(); }

  // Entries beyond the old count become black.
  void Resize(int count);
  void SetEntry(int i, uint32_t rgb);
  // Resizes to count entries and sets them all.
  void Assign(const uint32_t* rgb, int count);

  int Nearest(uint32_t rgb) const {
    rgb &= kRgbMask;
    const uint64_t key = (uint64_t{generation_} << 24) | rgb;
    const uint64_t slot = cache_[SlotOf(rgb)];
    if ((slot >> 8) == key) return static_cast<int>(slot & 0xFF);
    return Search(rgb);
  }

 private:
  static constexpr int kCacheSize = 4096;
  static uint32_t SlotOf(uint32_t rgb) { return ((rgb * 0x9E3779B1u) >> 20) & (kCacheSize - 1); }
  // The full search, remembered in the cache.
  int Search(uint32_t rgb) const;
  // Every answer remembered so far becomes stale.
  void Forget();

  int count_ = 0;
  std::array<uint32_t, 256> entries_{};
  // Each slot: the generation (bits 32..63), the RGB value asked for (8..31) and the answer
  // (0..7, an index below 256). Generation 0 is never current, so a zeroed slot is empty.
  uint32_t generation_ = 1;
  mutable std::array<uint64_t, kCacheSize> cache_{};
};

}  // namespace lumivex
