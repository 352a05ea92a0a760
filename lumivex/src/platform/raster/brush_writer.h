// Brush span writers: how fills put their pixels into a bitmap, one span of a row at a time.
//
// A writer is made once per fill for one pixel format and one kind of brush (solid, hatched or
// pattern), so the loops of rectangle, polygon, ellipse and flood fills carry no per-pixel switch.
// Fills are plain copies whatever the raster operation. Hatches and patterns are anchored to device
// (0, 0): a hatched span's 8-bit row mask depends on its row alone and is built once per span.
// Callers pass spans already cut to the clip bounds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/raster/device_context.h"

namespace lumivex {

// Bit x of the result is set where the hatch line lies in column x (mod 8) of row y (mod 8).
inline uint8_t HatchRowMask(HatchStyle hatch, int32_t y) {
  const int row = y & 7;
  const uint8_t falling = static_cast<uint8_t>(1u << row);
  const uint8_t rising = static_cast<uint8_t>(1u << (7 - row));
  switch (hatch) {
    case HatchStyle::kHorizontal:
      return row == 0 ? 0xFF : 0x00;
    case HatchStyle::kVertical:
      return 0x01;
    case HatchStyle::kCross:
      return row == 0 ? 0xFF : 0x01;
    case HatchStyle::kFallingDiagonal:
      return falling;
    case HatchStyle::kRisingDiagonal:
      return rising;
    case HatchStyle::kDiagonalCross:
      return falling | rising;
  }
  return 0;
}

// Pixels left..right-1 of a row, each span kind on its own.
template <typename Pixel>
inline void SolidSpan(Pixel* row, int32_t left, int32_t right, uint32_t value) {
  // Cells of a few pixels are common (the effects program fills 3 x 3 bars): a plain loop beats a
  // call to memset there.
  if (right - left <= 8) {
    for (int32_t x = left; x < right; ++x)
      row[x] = static_cast<Pixel>(value);
  } else {
    std::fill(row + left, row + right, static_cast<Pixel>(value));
  }
}

template <typename Pixel>
inline void HatchSpan(Pixel* row, uint8_t mask, int32_t left, int32_t right, uint32_t line_value,
                      uint32_t gap_value, bool paint_gaps) {
  for (int32_t x = left; x < right; ++x) {
    if ((mask >> (x & 7)) & 1) {
      row[x] = static_cast<Pixel>(line_value);
    } else if (paint_gaps) {
      row[x] = static_cast<Pixel>(gap_value);
    }
  }
}

// cell_row: the eight values of the pattern row this row shows.
template <typename Pixel>
inline void PatternSpan(Pixel* row, const uint32_t* cell_row, int32_t left, int32_t right) {
  for (int32_t x = left; x < right; ++x)
    row[x] = static_cast<Pixel>(cell_row[x & 7]);
}

template <typename Pixel>
class SolidBrushWriter {
 public:
  SolidBrushWriter(Bitmap& bitmap, uint32_t value) : bitmap_(bitmap), value_(value) {}
  void Span(int32_t y, int32_t left, int32_t right) const {
    SolidSpan(bitmap_.Row<Pixel>(y), left, right, value_);
  }

 private:
  Bitmap& bitmap_;
  uint32_t value_;
};

template <typename Pixel>
class HatchBrushWriter {
 public:
  HatchBrushWriter(Bitmap& bitmap, HatchStyle hatch, uint32_t line_value, uint32_t gap_value,
                   bool paint_gaps)
      : bitmap_(bitmap),
        hatch_(hatch),
        line_value_(line_value),
        gap_value_(gap_value),
        paint_gaps_(paint_gaps) {}
  void Span(int32_t y, int32_t left, int32_t right) const {
    HatchSpan(bitmap_.Row<Pixel>(y), HatchRowMask(hatch_, y), left, right, line_value_, gap_value_,
              paint_gaps_);
  }

 private:
  Bitmap& bitmap_;
  HatchStyle hatch_;
  uint32_t line_value_, gap_value_;
  bool paint_gaps_;
};

template <typename Pixel>
class PatternBrushWriter {
 public:
  PatternBrushWriter(Bitmap& bitmap, const std::array<uint32_t, 64>& cell)
      : bitmap_(bitmap), cell_(cell) {}
  void Span(int32_t y, int32_t left, int32_t right) const {
    PatternSpan(bitmap_.Row<Pixel>(y), cell_.data() + (y & 7) * 8, left, right);
  }

 private:
  Bitmap& bitmap_;
  const std::array<uint32_t, 64>& cell_;
};

namespace brush_writer_detail {

template <typename Pixel, typename Body>
void Dispatch(DeviceContext& dc, Bitmap& bitmap, Body& body) {
  const Brush& brush = dc.brush();
  switch (brush.style) {
    case BrushStyle::kSolid:
      body(SolidBrushWriter<Pixel>(bitmap, dc.PixelValue(brush.colour)));
      break;
    case BrushStyle::kHatched:
      body(HatchBrushWriter<Pixel>(bitmap, brush.hatch, dc.PixelValue(brush.colour),
                                   dc.PixelValue(dc.back_colour()),
                                   dc.background_mode() == BackgroundMode::kOpaque));
      break;
    case BrushStyle::kPattern:
      if (brush.pattern == nullptr) break;
      body(PatternBrushWriter<Pixel>(
          bitmap, sizeof(Pixel) == 1 ? brush.pattern->page_value : brush.pattern->rgb));
      break;
    case BrushStyle::kNull:
      break;
  }
}

}  // namespace brush_writer_detail

// True when the device context's brush paints anything at all.
inline bool BrushPaints(const DeviceContext& dc) {
  const Brush& brush = dc.brush();
  return dc.bitmap() != nullptr && brush.style != BrushStyle::kNull &&
         (brush.style != BrushStyle::kPattern || brush.pattern != nullptr);
}

// Calls body(writer) with the writer for the selected bitmap's pixel format and the brush, and
// marks an RGB bitmap changed; does nothing for a brush that paints nothing (null, or a pattern
// brush without its bitmap).
template <typename Body>
void WithBrushWriter(DeviceContext& dc, Body&& body) {
  if (!BrushPaints(dc)) return;
  Bitmap& bitmap = *dc.bitmap();
  if (bitmap.format() == PixelFormat::kIndexed8) {
    brush_writer_detail::Dispatch<uint8_t>(dc, bitmap, body);
  } else {
    brush_writer_detail::Dispatch<uint32_t>(dc, bitmap, body);
    bitmap.MarkChanged();
  }
}

}  // namespace lumivex
