// Reduces a true-colour picture to at most 256 colours for the recorder's GIF frames.
//
// A picture of 256 colours or fewer keeps them exactly. Otherwise the palette comes from a median
// cut of the picture's colours (counted in cells of 8 x 8 x 8 values), and every pixel is mapped
// with an ordered dither whose strength on each channel is the size of its colour's box on that
// channel, so a smooth gradient becomes a fine pattern of its two nearest palette colours instead
// of bands. The quantiser keeps its tables between calls: after the first picture of a size it
// allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/colour_ref.h"

namespace lumivex {

class Quantiser {
 public:
  // Quantises `area` of an RGB picture (red in the low byte, a row every `pitch` pixels) into
  // `out` (one byte a pixel, area width x height, rows packed) and `palette`; the number of
  // palette entries used (1 to 256).
  int Quantise(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
               uint32_t palette[256]);

 private:
  static constexpr int kCells = 32 * 32 * 32;
  static constexpr uint16_t kUnmapped = 0xFFFF;

  struct Box {
    uint32_t begin, end;  // a range of occupied_
    uint64_t count;
    int low[3], high[3];  // cell coordinates, inclusive
  };

  bool QuantiseExactly(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
                       uint32_t palette[256], int* count);
  void CountCells(const uint32_t* rgb, size_t pitch, const Rect& area);
  void ShrinkBox(Box& box);
  int CutBoxes();
  uint16_t NearestEntry(int cell, const uint32_t palette[256], int count);

  // Exact colours: an open-addressed table of colour + 1 (0 is empty) and their indices.
  uint32_t exact_keys_[512] = {};
  uint8_t exact_index_[512] = {};

  // Cells: pixel count and channel sums of every cell; the occupied cells in a list that the
  // boxes divide; each cell's palette entry (kUnmapped until known).
  std::vector<uint32_t> cell_count_ = std::vector<uint32_t>(kCells);
  std::vector<uint64_t> cell_sum_ = std::vector<uint64_t>(kCells * 3);
  std::vector<uint16_t> occupied_;
  std::vector<uint16_t> cell_entry_ = std::vector<uint16_t>(kCells, kUnmapped);
  std::vector<Box> boxes_;
  // The dither strength of each palette entry on each channel: its box's size in values; and
  // the offsets it gives at each of the 64 dither thresholds.
  int spread_[256][3] = {};
  int16_t offsets_[256][64][3] = {};
  // A channel value plus an offset (-256..511, stored from 0) to its cell coordinate.
  uint8_t cell_of_value_[768] = {};
  bool cell_of_value_ready_ = false;
};

}  // namespace lumivex
