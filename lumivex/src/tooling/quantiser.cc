// Median cut, palettes kept from frame to frame, and ordered dithering.
#include "tooling/quantiser.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/bitmap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumivex {

namespace {

// The classic 8 x 8 ordered-dither thresholds, 0..63, as offsets -63..63 (2t + 1 - 64) in 128ths
// of the dither's strength.
constexpr uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

struct DitherOffsets {
  int8_t at[8][8];
};

constexpr DitherOffsets MakeDitherOffsets() {
  DitherOffsets offsets{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      offsets.at[y][x] = static_cast<int8_t>(2 * kBayer[y][x] + 1 - 64);
  }
  return offsets;
}

constexpr DitherOffsets kDither = MakeDitherOffsets();

// When a palette made for an earlier frame still serves a new one, judged on a sample of the new
// frame (Quantiser::PaletteStillFits): its mean squared error before dithering may be 15 % above
// that on the frame it was made from (plus one, for palettes that fitted almost exactly); the
// share of sampled pixels farther than kFarDistance (squared) from their entry, a colour the
// palette lacks, may grow by 1/512 of the sample; and a palette serves at most kMostFramesServed
// frames after its own, so that a slow drift is followed too. The limits come from a slow fade:
// with looser ones a brighter frame's palette serves the darker ones after it, and the mean of an
// 8 x 8 block of them drifts several values from the picture's.
constexpr double kErrorGrowth = 1.15;
constexpr double kErrorSlack = 1.0;
constexpr uint32_t kFarDistance = 3 * 32 * 32;
constexpr double kFarGrowth = 1.0 / 512;
constexpr int kMostFramesServed = 30;

inline int CellOf(uint32_t rgb) {
  return static_cast<int>(((rgb >> 3) & 0x1F) | ((rgb >> 6) & 0x3E0) | ((rgb >> 9) & 0x7C00));
}

inline int CellCoordinate(int cell, int channel) {
  return (cell >> (5 * channel)) & 0x1F;
}

inline uint32_t ExactSlot(uint32_t rgb) {
  return (rgb * 2654435761u) >> 23;  // 9 bits
}

// Samples of an area: in every row, every `step`-th pixel (a power of two) from an offset that
// varies from row to row, so that a thin line in any direction has some of its pixels sampled.
inline int32_t SampleOffset(int32_t y, int step) {
  return static_cast<int32_t>((static_cast<uint32_t>(y) * 2654435761u) >> 26) & (step - 1);
}

int64_t AreaPixels(const Rect& area) {
  return static_cast<int64_t>(area.right - area.left) *
         static_cast<int64_t>(area.bottom - area.top);
}

// A palette's fit is measured on 4096 pixels or more: all of a small area, 1/64 of a large one
// (a few pixels of each row, so that it reads a quarter of the rows' memory).
int FitStep(const Rect& area) {
  const int64_t pixels = AreaPixels(area);
  int step = 1;
  while (step < 64 && pixels / (step * 2) >= 4096)
    step *= 2;
  return step;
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

Quantiser::Fit Quantiser::MeasureFit(const uint32_t* rgb, size_t pitch, const Rect& area) {
  Fit fit;
  const int step = FitStep(area);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = rgb + static_cast<size_t>(y) * pitch;
    for (int32_t x = area.left + SampleOffset(y, step); x < area.right; x += step) {
      const uint32_t colour = row[x];
      const int cell = CellOf(colour);
      uint16_t entry = cell_entry_[static_cast<size_t>(cell)];
      if (entry == kUnmapped) entry = NearestEntry(cell);
      const uint32_t distance = RgbDistance(colour, palette_[entry]);
      fit.error += distance;
      fit.far += distance > kFarDistance ? 1 : 0;
      ++fit.samples;
    }
  }
  return fit;
}

bool Quantiser::PaletteStillFits(const Fit& fit) const {
  if (count_ == 0 || fit.samples == 0 || made_fit_.samples == 0) return false;
  if (served_ >= kMostFramesServed) return false;
  const double samples = fit.samples;
  const double made_samples = made_fit_.samples;
  if (static_cast<double>(fit.error) / samples >
      static_cast<double>(made_fit_.error) / made_samples * kErrorGrowth + kErrorSlack) {
    return false;
  }
  return fit.far / samples <= made_fit_.far / made_samples + kFarGrowth;
}

// The pixels are counted a run at a time: neighbours share a cell more often than not, and a
// run's totals kept apart spare each pixel a wait for the previous one's update of its cell. A
// run is told by the colour's top five bits on each channel; its cell is found at its end.
constexpr uint32_t kCellBits = 0xF8F8F8;

void Quantiser::EndRun(Run& run) {
  if (run.count == 0) return;
  const int cell = CellOf(run.colour);
  CellTotals& totals = cells_[static_cast<size_t>(cell)];
  if (totals.count == 0) occupied_.push_back(static_cast<uint16_t>(cell));
  totals.count += run.count;
  for (int c = 0; c < 3; ++c)
    totals.sum[c] += run.sum[c];
  run = Run{};
}

inline void Quantiser::CountPixel(Run& run, uint32_t colour) {
  if (((colour ^ run.colour) & kCellBits) != 0) {
    EndRun(run);
    run.colour = colour;
  }
  ++run.count;
  run.sum[0] += RedOf(colour);
  run.sum[1] += GreenOf(colour);
  run.sum[2] += BlueOf(colour);
}

#if defined(__SSE2__)

// CountPixel on four pixels at once while all four stay in the run's cell: their channels are
// added as 16-bit lanes, folded into the run's sums before they can overflow and when the run
// ends. Four pixels of which one leaves the run are counted one by one.
int32_t Quantiser::CountRowInFours(Run& run, const uint32_t* row, int32_t x, int32_t end) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i cell_bits = _mm_set1_epi32(static_cast<int>(kCellBits));
  __m128i lanes = zero;  // r g b - r g b -, each the sum of two pixels' channel
  int groups = 0;        // in `lanes`, at most 128 (128 x 2 x 255 < 65536)
  const auto fold = [&] {
    alignas(16) uint16_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
    for (int c = 0; c < 3; ++c)
      run.sum[c] += static_cast<uint32_t>(sums[c]) + sums[c + 4];
    lanes = zero;
    groups = 0;
  };
  __m128i run_colour = _mm_set1_epi32(static_cast<int>(run.colour));
  for (; x + 4 <= end; x += 4) {
    const __m128i colours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i moved = _mm_and_si128(_mm_xor_si128(colours, run_colour), cell_bits);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(moved, zero)) == 0xFFFF) {
      lanes = _mm_add_epi16(
          lanes, _mm_add_epi16(_mm_unpacklo_epi8(colours, zero), _mm_unpackhi_epi8(colours, zero)));
      run.count += 4;
      if (++groups == 128) fold();
      continue;
    }
    fold();
    for (int k = 0; k < 4; ++k)
      CountPixel(run, row[x + k]);
    run_colour = _mm_set1_epi32(static_cast<int>(run.colour));
  }
  fold();
  return x;
}

#endif

void Quantiser::CountCells(const uint32_t* rgb, size_t pitch, const Rect& area) {
  for (uint16_t cell : occupied_)
    cells_[cell] = CellTotals{};
  occupied_.clear();
  occupied_.reserve(kCells);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = rgb + static_cast<size_t>(y) * pitch;
    Run run;  // at most one row, so that its sums fit
    int32_t x = area.left;
#if defined(__SSE2__)
    x = CountRowInFours(run, row, x, area.right);
#endif
    for (; x < area.right; ++x)
      CountPixel(run, row[x]);
    EndRun(run);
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
    box.count += cells_[static_cast<size_t>(cell)].count;
    for (int c = 0; c < 3; ++c) {
      box.low[c] = std::min(box.low[c], CellCoordinate(cell, c));
      box.high[c] = std::max(box.high[c], CellCoordinate(cell, c));
    }
  }
}

// Cuts a box of two cells or more across its longest side, where half its pixels lie on each
// side, moved to a change of coordinate so that no cell coordinate is split between the two.
void Quantiser::SplitBox(Box& box, Box* upper) {
  int axis = 0;
  for (int c = 1; c < 3; ++c) {
    if (box.high[c] - box.low[c] > box.high[axis] - box.low[axis]) axis = c;
  }
  // The cells in order of their coordinate on that side (a counting sort), and the pixels at
  // each coordinate.
  uint32_t cells_at[33] = {};
  uint64_t pixels_at[32] = {};
  for (uint32_t i = box.begin; i < box.end; ++i) {
    const int cell = occupied_[i];
    const int coordinate = CellCoordinate(cell, axis);
    ++cells_at[coordinate + 1];
    pixels_at[coordinate] += cells_[static_cast<size_t>(cell)].count;
  }
  for (int c = 0; c < 32; ++c)
    cells_at[c + 1] += cells_at[c];  // now where each coordinate's cells start
  uint32_t next[32];
  std::memcpy(next, cells_at, sizeof next);
  for (uint32_t i = box.begin; i < box.end; ++i) {
    const uint16_t cell = occupied_[i];
    sorted_[next[CellCoordinate(cell, axis)]++] = cell;
  }
  std::copy(sorted_.begin(), sorted_.begin() + (box.end - box.begin),
            occupied_.begin() + box.begin);
  // The lower box takes the coordinates up to the one where half the pixels are reached, or,
  // when that is the highest, those below it (the longest side has two coordinates or more).
  uint64_t below = 0;
  int last_below = box.low[axis];
  for (int c = box.low[axis]; c <= box.high[axis]; ++c) {
    below += pixels_at[c];
    last_below = c;
    if (below * 2 >= box.count) break;
  }
  if (last_below == box.high[axis]) --last_below;
  const uint32_t cut = box.begin + cells_at[last_below + 1];
  *upper = Box{cut, box.end, 0, {}, {}};
  box.end = cut;
  ShrinkBox(box);
  ShrinkBox(*upper);
}

void Quantiser::CutBoxes() {
  boxes_.clear();
  boxes_.reserve(256);
  sorted_.resize(kCells);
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
    Box upper;
    SplitBox(boxes_[static_cast<size_t>(best)], &upper);
    boxes_.push_back(upper);
  }
}

void Quantiser::MakePalette(const uint32_t* rgb, size_t pitch, const Rect& area) {
  CountCells(rgb, pitch, area);
  CutBoxes();
  count_ = static_cast<int>(boxes_.size());
  std::fill(cell_entry_.begin(), cell_entry_.end(), kUnmapped);
  for (int i = 0; i < count_; ++i) {
    const Box& box = boxes_[static_cast<size_t>(i)];
    uint64_t sum[3] = {0, 0, 0};
    for (uint32_t k = box.begin; k < box.end; ++k) {
      const int cell = occupied_[k];
      for (int c = 0; c < 3; ++c)
        sum[c] += cells_[static_cast<size_t>(cell)].sum[c];
      cell_entry_[static_cast<size_t>(cell)] = static_cast<uint16_t>(i);
    }
    const uint64_t n = std::max<uint64_t>(box.count, 1);
    uint32_t mean[3];
    for (int c = 0; c < 3; ++c) {
      mean[c] = static_cast<uint32_t>((sum[c] + n / 2) / n);
      entry_side_[i][c] = static_cast<int16_t>(box.high[c] - box.low[c] + 1);
    }
    palette_[i] = MakeRgb(mean[0], mean[1], mean[2]);
    by_green_[i] = SortedEntry{static_cast<int16_t>(mean[0]), static_cast<int16_t>(mean[1]),
                               static_cast<int16_t>(mean[2]), static_cast<uint16_t>(i)};
  }
  std::sort(by_green_, by_green_ + count_,
            [](const SortedEntry& a, const SortedEntry& b) { return a.green < b.green; });
  served_ = 0;
  made_fit_ = MeasureFit(rgb, pitch, area);
}

uint16_t Quantiser::NearestEntry(int cell) {
  const int32_t red = CellCoordinate(cell, 0) * 8 + 4;
  const int32_t green = CellCoordinate(cell, 1) * 8 + 4;
  const int32_t blue = CellCoordinate(cell, 2) * 8 + 4;
  // The squared distance above the entry's index: the least is the nearest entry, the lowest
  // index on ties. The entries are searched in order of green from the cell's green outwards,
  // each way until the green difference alone is more than the best distance.
  uint32_t best = 0xFFFFFFFF;
  const auto distance = [&](const SortedEntry& e) {
    const int32_t dr = e.red - red, dg = e.green - green, db = e.blue - blue;
    return (static_cast<uint32_t>(dr * dr + dg * dg + db * db) << 8) | e.index;
  };
  int up = static_cast<int>(
      std::lower_bound(by_green_, by_green_ + count_, green,
                       [](const SortedEntry& e, int32_t g) { return e.green < g; }) -
      by_green_);
  int down = up - 1;
  while (up < count_ || down >= 0) {
    if (up < count_) {
      const int32_t dg = by_green_[up].green - green;
      if ((static_cast<uint32_t>(dg * dg) << 8) > best) {
        up = count_;
      } else {
        best = std::min(best, distance(by_green_[up++]));
      }
    }
    if (down >= 0) {
      const int32_t dg = green - by_green_[down].green;
      if ((static_cast<uint32_t>(dg * dg) << 8) > best) {
        down = -1;
      } else {
        best = std::min(best, distance(by_green_[down--]));
      }
    }
  }
  const auto entry = static_cast<uint16_t>(best & 0xFF);
  cell_entry_[static_cast<size_t>(cell)] = entry;
  return entry;
}

inline uint8_t Quantiser::MapPixel(uint32_t colour, int32_t offset) {
  // The entry of the pixel's own cell sets the dither's strength: the size of its box, in cells;
  // the offset is in 128ths of that size in values (8 a cell).
  const int own_cell = CellOf(colour);
  uint16_t own = cell_entry_[static_cast<size_t>(own_cell)];
  if (own == kUnmapped) own = NearestEntry(own_cell);
  const int16_t* side = entry_side_[own];
  const int32_t r = static_cast<int32_t>(RedOf(colour)) + ((offset * side[0] + 8) >> 4);
  const int32_t g = static_cast<int32_t>(GreenOf(colour)) + ((offset * side[1] + 8) >> 4);
  const int32_t b = static_cast<int32_t>(BlueOf(colour)) + ((offset * side[2] + 8) >> 4);
  const int cell =
      cell_bits_[0][r + kValueBias] | cell_bits_[1][g + kValueBias] | cell_bits_[2][b + kValueBias];
  uint16_t entry = cell_entry_[static_cast<size_t>(cell)];
  if (entry == kUnmapped) entry = NearestEntry(cell);
  return static_cast<uint8_t>(entry);
}

#if defined(__SSE2__)

namespace {

// CellOf on four pixels.
inline __m128i CellsOf(__m128i rgb) {
  const __m128i red = _mm_and_si128(_mm_srli_epi32(rgb, 3), _mm_set1_epi32(0x1F));
  const __m128i green = _mm_and_si128(_mm_srli_epi32(rgb, 6), _mm_set1_epi32(0x3E0));
  const __m128i blue = _mm_and_si128(_mm_srli_epi32(rgb, 9), _mm_set1_epi32(0x7C00));
  return _mm_or_si128(_mm_or_si128(red, green), blue);
}

// The dither offsets as 16-bit lanes, the same on the three channels and none on the fourth
// (the pixel's unused top byte): a row of eight twice over, so that the four pixels from any x
// find theirs in a row.
struct OffsetLanes {
  int64_t at[8][16];
};

constexpr OffsetLanes MakeOffsetLanes() {
  OffsetLanes lanes{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const auto offset = static_cast<uint16_t>(kDither.at[y][x & 7]);
      lanes.at[y][x] = static_cast<int64_t>(uint64_t{offset} | (uint64_t{offset} << 16) |
                                            (uint64_t{offset} << 32));
    }
  }
  return lanes;
}

constexpr OffsetLanes kOffsetLanes = MakeOffsetLanes();

}  // namespace

// MapPixel on four pixels at once: the channels as 16-bit lanes, the offsets multiplied, added
// and clamped in vectors, the table look-ups one by one.
void Quantiser::MapRowInFours(const uint32_t* row, int32_t x, int32_t end, int32_t y,
                              uint8_t* out) {
  const uint16_t* const cell_entry = cell_entry_.data();
  const int64_t* const offset_lanes = kOffsetLanes.at[y & 7];
  const __m128i zero = _mm_setzero_si128();
  const __m128i rounding = _mm_set1_epi16(8);
  for (; x + 4 <= end; x += 4, out += 4) {
    const __m128i colours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    alignas(16) int32_t cells[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cells), CellsOf(colours));
    int64_t sides[4];
    for (int k = 0; k < 4; ++k) {
      uint16_t own = cell_entry[cells[k]];
      if (own == kUnmapped) own = NearestEntry(cells[k]);
      std::memcpy(&sides[k], entry_side_[own], sizeof sides[k]);
    }
    const int64_t* offsets = offset_lanes + (x & 7);
    const __m128i offset_01 =
        _mm_mullo_epi16(_mm_set_epi64x(sides[1], sides[0]),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets)));
    const __m128i offset_23 =
        _mm_mullo_epi16(_mm_set_epi64x(sides[3], sides[2]),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + 2)));
    const __m128i pushed_01 = _mm_add_epi16(_mm_unpacklo_epi8(colours, zero),
                                            _mm_srai_epi16(_mm_add_epi16(offset_01, rounding), 4));
    const __m128i pushed_23 = _mm_add_epi16(_mm_unpackhi_epi8(colours, zero),
                                            _mm_srai_epi16(_mm_add_epi16(offset_23, rounding), 4));
    // Back to bytes, clamped to 0..255 by the saturating pack.
    _mm_store_si128(reinterpret_cast<__m128i*>(cells),
                    CellsOf(_mm_packus_epi16(pushed_01, pushed_23)));
    for (int k = 0; k < 4; ++k) {
      uint16_t entry = cell_entry[cells[k]];
      if (entry == kUnmapped) entry = NearestEntry(cells[k]);
      out[k] = static_cast<uint8_t>(entry);
    }
  }
}

#endif

void Quantiser::Map(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out) {
  [[maybe_unused]] const int32_t width = area.right - area.left;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = rgb + static_cast<size_t>(y) * pitch;
    const int8_t* offsets = kDither.at[y & 7];
    int32_t x = area.left;
#if defined(__SSE2__)
    const int32_t fours = width / 4 * 4;
    MapRowInFours(row, x, x + fours, y, out);
    x += fours;
    out += fours;
#endif
    for (; x < area.right; ++x)
      *out++ = MapPixel(row[x], offsets[x & 7]);
  }
}

Quantiser::Quantiser() {
  for (int channel = 0; channel < 3; ++channel) {
    for (int v = 0; v < kValueRange; ++v) {
      const int value = std::clamp(v - kValueBias, 0, 255);
      cell_bits_[channel][v] = static_cast<uint16_t>((value >> 3) << (5 * channel));
    }
  }
}

int Quantiser::Quantise(const uint32_t* rgb, size_t pitch, const Rect& area, uint8_t* out,
                        uint32_t palette[256]) {
  int count = 0;
  if (QuantiseExactly(rgb, pitch, area, out, palette, &count)) return count;
  reused_ = count_ > 0 && PaletteStillFits(MeasureFit(rgb, pitch, area));
  if (reused_) {
    ++served_;
  } else {
    MakePalette(rgb, pitch, area);
  }
  Map(rgb, pitch, area, out);
  std::copy(palette_, palette_ + count_, palette);
  return count_;
}

}  // namespace lumivex
