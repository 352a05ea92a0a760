// Median cut and ordered dithering.
#include "tooling/quantiser.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/bitmap.h"

namespace lumivex {

namespace {

// The classic 8 x 8 ordered-dither thresholds, 0..63.
constexpr uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

inline int CellOf(uint32_t rgb) {
  return static_cast<int>(((rgb >> 3) & 0x1F) | ((rgb >> 6) & 0x3E0) | ((rgb >> 9) & 0x7C00));
}

inline int CellCoordinate(int cell, int channel) {
  return (cell >> (5 * channel)) & 0x1F;
}

inline uint32_t ExactSlot(uint32_t rgb) {
  return (rgb * 2654435761u) >> 23;  // 9 bits
}

}  // namespace

bool Quantiser::QuantiseExactly(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
                                uint32_t palette[256], int* count) {
  std::memset(exact_keys_, 0, sizeof exact_keys_);
  int colours = 0;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = rgb + static_cast<size_t>(y) * pitch;
    uint32_t last = 0xFFFFFFFF;
    uint8_t last_index = 0;
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t colour = row[x] & kRgbMask;
      if (colour != last) {
        uint32_t slot = ExactSlot(colour);
        while (exact_keys_[slot] != 0 && exact_keys_[slot] != colour + 1)
          slot = (slot + 1) & 511;
        if (exact_keys_[slot] == 0) {
          if (colours == 256) return false;
          exact_keys_[slot] = colour + 1;
          exact_index_[slot] = static_cast<uint8_t>(colours);
          palette[colours++] = colour;
        }
        last = colour;
        last_index = exact_index_[slot];
      }
      *out++ = last_index;
    }
  }
  *count = std::max(colours, 1);
  return true;
}

void Quantiser::CountCells(const uint32_t* rgb, size_t pitch, const Rect& area) {
  for (uint16_t cell : occupied_) {
    cell_count_[cell] = 0;
    cell_sum_[cell * 3] = cell_sum_[cell * 3 + 1] = cell_sum_[cell * 3 + 2] = 0;
  }
  occupied_.clear();
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = rgb + static_cast<size_t>(y) * pitch;
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t colour = row[x];
      const int cell = CellOf(colour);
      if (cell_count_[cell]++ == 0) occupied_.push_back(static_cast<uint16_t>(cell));
      uint64_t* sum = &cell_sum_[static_cast<size_t>(cell) * 3];
      sum[0] += RedOf(colour);
      sum[1] += GreenOf(colour);
      sum[2] += BlueOf(colour);
    }
  }
}

void Quantiser::ShrinkBox(Box& box) {
  box.count = 0;
  for (int c = 0; c < 3; ++c) {
    box.low[c] = 31;
    box.high[c] = 0;
  }
  for (uint32_t i = box.begin; i < box.end; ++i) {
    const int cell = occupied_[i];
    box.count += cell_count_[cell];
    for (int c = 0; c < 3; ++c) {
      box.low[c] = std::min(box.low[c], CellCoordinate(cell, c));
      box.high[c] = std::max(box.high[c], CellCoordinate(cell, c));
    }
  }
}

int Quantiser::CutBoxes() {
  boxes_.clear();
  Box all{0, static_cast<uint32_t>(occupied_.size()), 0, {}, {}};
  ShrinkBox(all);
  boxes_.push_back(all);
  while (boxes_.size() < 256) {
    // The box to cut: the most pixels times its longest side, among boxes of two cells or more.
    int best = -1;
    uint64_t best_score = 0;
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const Box& b = boxes_[i];
      if (b.end - b.begin < 2) continue;
      const int side =
          std::max({b.high[0] - b.low[0], b.high[1] - b.low[1], b.high[2] - b.low[2]}) + 1;
      const uint64_t score = b.count * static_cast<uint64_t>(side);
      if (score > best_score) {
        best_score = score;
        best = static_cast<int>(i);
      }
    }
    if (best < 0) break;
    Box& box = boxes_[static_cast<size_t>(best)];
    int axis = 0;
    for (int c = 1; c < 3; ++c) {
      if (box.high[c] - box.low[c] > box.high[axis] - box.low[axis]) axis = c;
    }
    std::sort(occupied_.begin() + box.begin, occupied_.begin() + box.end,
              [axis](uint16_t a, uint16_t b) {
                return CellCoordinate(a, axis) < CellCoordinate(b, axis);
              });
    // Cut where half the pixels lie on each side, moved to a change of coordinate (the longest
    // side has one) so that no cell coordinate is split between the two boxes.
    const auto coordinate = [&](uint32_t i) { return CellCoordinate(occupied_[i], axis); };
    uint64_t below = 0;
    uint32_t cut = box.begin;
    while (cut + 1 < box.end) {
      below += cell_count_[occupied_[cut]];
      ++cut;
      if (below * 2 >= box.count) break;
    }
    uint32_t up = cut;
    while (up < box.end && coordinate(up - 1) == coordinate(up))
      ++up;
    if (up < box.end) {
      cut = up;
    } else {
      while (cut > box.begin + 1 && coordinate(cut - 1) == coordinate(cut))
        --cut;
    }
    Box upper{cut, box.end, 0, {}, {}};
    box.end = cut;
    ShrinkBox(box);
    ShrinkBox(upper);
    boxes_.push_back(upper);
  }
  return static_cast<int>(boxes_.size());
}

uint16_t Quantiser::NearestEntry(int cell, const uint32_t palette[256], int count) {
  const uint32_t centre = MakeRgb(static_cast<uint32_t>(CellCoordinate(cell, 0) * 8 + 4),
                                  static_cast<uint32_t>(CellCoordinate(cell, 1) * 8 + 4),
                                  static_cast<uint32_t>(CellCoordinate(cell, 2) * 8 + 4));
  uint32_t best_distance = 0xFFFFFFFF;
  uint16_t best = 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t d = RgbDistance(centre, palette[i]);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<uint16_t>(i);
    }
  }
  cell_entry_[static_cast<size_t>(cell)] = best;
  return best;
}

int Quantiser::Quantise(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
                        uint32_t palette[256]) {
  int count = 0;
  if (QuantiseExactly(rgb, pitch, area, out, palette, &count)) return count;

  CountCells(rgb, pitch, area);
  count = CutBoxes();
  std::fill(cell_entry_.begin(), cell_entry_.end(), kUnmapped);
  for (int i = 0; i < count; ++i) {
    const Box& box = boxes_[static_cast<size_t>(i)];
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t k = box.begin; k < box.end; ++k) {
      const int cell = occupied_[k];
      for (int c = 0; c < 3; ++c)
        sum[c] += cell_sum_[static_cast<size_t>(cell) * 3 + static_cast<size_t>(c)];
      cell_entry_[static_cast<size_t>(cell)] = static_cast<uint16_t>(i);
    }
    const uint64_t n = std::max<uint64_t>(box.count, 1);
    palette[i] = MakeRgb(static_cast<uint32_t>((sum[0] + n / 2) / n),
                         static_cast<uint32_t>((sum[1] + n / 2) / n),
                         static_cast<uint32_t>((sum[2] + n / 2) / n));
    for (int c = 0; c < 3; ++c)
      spread_[i][c] = (box.high[c] - box.low[c] + 1) * 8;
  }

  // Each entry's dither offsets for each of the 64 thresholds, and a table from a channel value
  // pushed by an offset (-255..510) to its cell coordinate, so a pixel costs table look-ups.
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 64; ++k) {
      const int t = 2 * k + 1 - 64;  // -63..63, in 128ths of the spread
      for (int c = 0; c < 3; ++c)
        offsets_[i][k][c] = static_cast<int16_t>(t * spread_[i][c] / 128);
    }
  }
  if (!cell_of_value_ready_) {
    for (int v = -256; v < 512; ++v)
      cell_of_value_[v + 256] = static_cast<uint8_t>(std::clamp(v, 0, 255) >> 3);
    cell_of_value_ready_ = true;
  }
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = rgb + static_cast<size_t>(y) * pitch;
    const uint8_t* thresholds = kBayer[y & 7];
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t colour = row[x];
      // The pixel's own cell is occupied, so its entry is known; that entry's box sets the
      // dither.
      const int16_t* offset =
          offsets_[cell_entry_[static_cast<size_t>(CellOf(colour))]][thresholds[x & 7]];
      const int r = cell_of_value_[static_cast<int>(RedOf(colour)) + offset[0] + 256];
      const int g = cell_of_value_[static_cast<int>(GreenOf(colour)) + offset[1] + 256];
      const int b = cell_of_value_[static_cast<int>(BlueOf(colour)) + offset[2] + 256];
      const int cell = r | (g << 5) | (b << 10);
      uint16_t entry = cell_entry_[static_cast<size_t>(cell)];
      if (entry == kUnmapped) entry = NearestEntry(cell, palette, count);
      *out++ = static_cast<uint8_t>(entry);
    }
  }
  return count;
}

}  // namespace lumivex
