// Rectangle fills with solid, hatched and pattern brushes.
//
// The rectangle is clipped once; each row is then written as a span by the span functions the
// other fills share (brush_writer.h). Hatches and patterns are anchored to device (0, 0), so a
// row's 8-bit hatch mask depends only on y and is built once.
#include "platform/raster/brush_writer.h"

namespace lumivex {

namespace {

template <typename Pixel>
void FillSolidRows(Bitmap& bitmap, const Rect& r, uint32_t value) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    SolidSpan(bitmap.Row<Pixel>(y), r.left, r.right, value);
}

template <typename Pixel>
void FillHatchRows(Bitmap& bitmap, const Rect& r, HatchStyle hatch, uint32_t line_value,
                   uint32_t gap_value, bool paint_gaps) {
  for (int32_t y = r.top; y < r.bottom; ++y) {
    HatchSpan(bitmap.Row<Pixel>(y), HatchRowMask(hatch, y), r.left, r.right, line_value, gap_value,
              paint_gaps);
  }
}

template <typename Pixel>
void FillPatternRows(Bitmap& bitmap, const Rect& r, const std::array<uint32_t, 64>& cell) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    PatternSpan(bitmap.Row<Pixel>(y), cell.data() + (y & 7) * 8, r.left, r.right);
}

template <typename Pixel>
void FillWithBrush(DeviceContext& dc, Bitmap& bitmap, const Rect& r) {
  const Brush& brush = dc.brush();
  switch (brush.style) {
    case BrushStyle::kSolid:
      FillSolidRows<Pixel>(bitmap, r, dc.PixelValue(brush.colour));
      break;
    case BrushStyle::kHatched:
      FillHatchRows<Pixel>(bitmap, r, brush.hatch, dc.PixelValue(brush.colour),
                           dc.PixelValue(dc.back_colour()),
                           dc.background_mode() == BackgroundMode::kOpaque);
      break;
    case BrushStyle::kPattern:
      if (brush.pattern == nullptr) break;
      if constexpr (sizeof(Pixel) == 1) {
        FillPatternRows<Pixel>(bitmap, r, brush.pattern->page_value);
      } else {
        FillPatternRows<Pixel>(bitmap, r, brush.pattern->rgb);
      }
      break;
    case BrushStyle::kNull:
      break;
  }
}

}  // namespace

void DeviceContext::FillRect(const Rect& rect) {
  if (bitmap_ == nullptr || brush_.style == BrushStyle::kNull) return;
  const Rect r = rect.Intersect(clip_bounds_);
  if (r.Empty()) return;
  if (bitmap_->format() == PixelFormat::kIndexed8) {
    FillWithBrush<uint8_t>(*this, *bitmap_, r);
  } else {
    FillWithBrush<uint32_t>(*this, *bitmap_, r);
    bitmap_->MarkChanged();
  }
}

}  // namespace lumivex
