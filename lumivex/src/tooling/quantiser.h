// Reduces a true-colour picture to at most 256 colours for the recorder's GIF frames.
//
// A picture of 256 colours or fewer keeps them exactly. Otherwise the palette comes from a median
// cut of the picture's colours (counted in cells of 8 x 8 x 8 values), and every pixel is mapped
// with an ordered dither whose strength on each channel is the size of its colour's box on that
// channel, so a smooth gradient becomes a fine pattern of its two nearest palette colours instead
// of bands.
//
// The pictures given one after another are taken to be frames of one animation: a palette made
// for one frame serves the next ones while it still fits them, judged on a sample of each new
// frame's pixels against how well it fitted the frame it was made from (see PaletteStillFits).
// The quantiser keeps its tables between calls: after the first picture of a size it allocates
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/colour_ref.h"

namespace lumivex {

class Quantiser {
 public:
  Quantiser();

  // Quantises `area` of an RGB picture (red in the low byte, a row every `pitch` pixels) into
  // `out` (one byte a pixel, area width x height, rows packed) and `palette`; the number of
  // palette entries used (1 to 256).
  int Quantise(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
               uint32_t palette[256]);

  // Whether the last picture quantised by median cut used a palette made for an earlier one.
  bool reused_palette() const { return reused_; }

 private:
  static constexpr int kCells = 32 * 32 * 32;
  static constexpr uint16_t kUnmapped = 0xFFFF;

  struct Box {
    uint32_t begin, end;  // a range of occupied_
    uint64_t count;
    int low[3], high[3];  // cell coordinates, inclusive
  };

  // How well the palette serves a picture, measured on a sample of its pixels: the sum of their
  // squared distances to the entries they map to before dithering, and how many of them lie far
  // from theirs (a colour the palette does not have).
  struct Fit {
    uint64_t error = 0;
    uint32_t far = 0;
    uint32_t samples = 0;
  };

  struct CellTotals {
    uint64_t sum[3];
    uint32_t count;
  };

  // Pixels of one cell next to each other in a row, not yet in the cell's totals.
  struct Run {
    uint32_t colour = 0;  // one of them
    uint32_t count = 0;
    uint32_t sum[3] = {0, 0, 0};
  };

  bool QuantiseExactly(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
                       uint32_t palette[256], int* count);
  Fit MeasureFit(const uint32_t* rgb, size_t pitch, const Rect& area);
  bool PaletteStillFits(const Fit& fit) const;
  void MakePalette(const uint32_t* rgb, size_t pitch, const Rect& area);
  void CountCells(const uint32_t* rgb, size_t pitch, const Rect& area);
  void EndRun(Run& run);
  void CountPixel(Run& run, uint32_t colour);
  int32_t CountRowInFours(Run& run, const uint32_t* row, int32_t x, int32_t end);
  void ShrinkBox(Box& box);
  void CutBoxes();
  void SplitBox(Box& box, Box* upper);
  uint16_t NearestEntry(int cell);
  void Map(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out);
  uint8_t MapPixel(uint32_t colour, int32_t offset);
  void MapRowInFours(const uint32_t* row, int32_t x, int32_t end, int32_t y, uint8_t* out);

  // Exact colours: an open-addressed table of colour + 1 (0 is empty) and their indices.
  uint32_t exact_keys_[512] = {};
  uint8_t exact_index_[512] = {};

  // The median cut's palette (count_ entries, 0 before the first), its entries in order of
  // green for the nearest-entry search, and each entry's box size in cells on each channel (the
  // dither's strength).
  struct SortedEntry {
    int16_t red, green, blue;
    uint16_t index;
  };
  uint32_t palette_[256] = {};
  int count_ = 0;
  SortedEntry by_green_[256] = {};
  // Four lanes, the last 0, for the four-pixel mapping.
  int16_t entry_side_[256][4] = {};
  // The palette's fit to the frame it was made from, and how many frames it has served since.
  Fit made_fit_;
  int served_ = 0;
  bool reused_ = false;

  // Cells: pixel count and channel sums of every cell of the picture; the occupied cells in a
  // list that the boxes divide; each cell's palette entry (kUnmapped until known, kept while the
  // palette is).
  std::vector<CellTotals> cells_ = std::vector<CellTotals>(kCells);
  std::vector<uint16_t> occupied_;
  std::vector<uint16_t> sorted_;  // a box's cells in order while it is cut
  std::vector<uint16_t> cell_entry_ = std::vector<uint16_t>(kCells, kUnmapped);
  std::vector<Box> boxes_;
  // A channel value pushed by a dither offset (within -kValueBias..255 + kValueBias, stored
  // from 0) to its cell coordinate, clamped and moved to the channel's place in a cell number.
  static constexpr int kValueBias = 128;
  static constexpr int kValueRange = 256 + 2 * kValueBias;
  uint16_t cell_bits_[3][kValueRange];
};

}  // namespace lumivex
