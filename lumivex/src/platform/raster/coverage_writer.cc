// The coverage writers: glyph images and filled quadrilaterals, clipped once, row by row.
#include "platform/raster/coverage_writer.h"

#include <algorithm>
#include <cmath>

namespace lumivex {

namespace {

// x * y / 255 rounded, for x, y in 0..255, without a division.
inline uint32_t MulDiv255(uint32_t x, uint32_t y) {
  // Rounded x * y / 255: adding 128 rounds the result, and adding t >> 8 before the final shift
  // stands in for the division by 255. For 255 * 255, t is 65153, the sum is 65407, and 65407 >> 8
  // gives 255.
  const uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// Each channel is colour * alpha + destination * (255 - alpha), and each product is rounded by 255
// on its own.
inline uint32_t BlendRgb(uint32_t destination, uint32_t colour, uint32_t alpha) {
  const uint32_t inverse = 255 - alpha;
  const uint32_t red = MulDiv255(RedOf(colour), alpha) + MulDiv255(RedOf(destination), inverse);
  const uint32_t green =
      MulDiv255(GreenOf(colour), alpha) + MulDiv255(GreenOf(destination), inverse);
  const uint32_t blue = MulDiv255(BlueOf(colour), alpha) + MulDiv255(BlueOf(destination), inverse);
  return MakeRgb(red, green, blue);
}

// kMode picks the branch at compile time. Because r lies within both the image and the clip,
// source[x - left] stays inside the image row and row[x] stays inside the bitmap.
template <typename Pixel, CoverageMode kMode>
void WriteRows(Bitmap& bitmap, const CoverageImage& image, int32_t left, int32_t top, const Rect& r,
               uint32_t value) {
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint8_t* source = image.coverage + static_cast<size_t>(y - top) * image.pitch;
    Pixel* row = bitmap.Row<Pixel>(y);
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t alpha = source[x - left];
      if constexpr (kMode == CoverageMode::kThreshold) {
        // Coverage below 128 leaves the pixel as it is.
        if (alpha >= 128) row[x] = static_cast<Pixel>(value);
      } else {
        // Zero coverage is skipped, and full coverage is a plain copy that needs no blend.
        if (alpha == 0) continue;
        row[x] = alpha == 255 ? static_cast<Pixel>(value)
                              : static_cast<Pixel>(BlendRgb(row[x], value, alpha));
      }
    }
  }
}

}  // namespace

void DrawCoverage(DeviceContext& dc, const CoverageImage& image, int32_t left, int32_t top,
                  ColourRef colour, CoverageMode mode) {
  Bitmap* bitmap = dc.bitmap();
  if (bitmap == nullptr || image.coverage == nullptr) return;
  // Every later read and write stays within this rectangle, so nothing below checks bounds again.
  const Rect r =
      Rect{left, top, left + image.width, top + image.height}.Intersect(dc.clip_bounds());
  if (r.Empty()) return;
  const uint32_t value = dc.PixelValue(colour);
  if (bitmap->format() == PixelFormat::kIndexed8) {
    // An index cannot be blended: palette pages always take the threshold.
    WriteRows<uint8_t, CoverageMode::kThreshold>(*bitmap, image, left, top, r, value);
    // Like StorePixelValue, indexed pages are not marked changed.
    return;
  }
  if (mode == CoverageMode::kThreshold) {
    WriteRows<uint32_t, CoverageMode::kThreshold>(*bitmap, image, left, top, r, value);
  } else {
    WriteRows<uint32_t, CoverageMode::kBlend>(*bitmap, image, left, top, r, value);
  }
  bitmap->MarkChanged();
}

void FillQuad(DeviceContext& dc, const double (&xs)[4], const double (&ys)[4], ColourRef colour) {
  Bitmap* bitmap = dc.bitmap();
  if (bitmap == nullptr) return;
  const Rect& clip = dc.clip_bounds();
  if (clip.Empty()) return;
  const double low = std::min({ys[0], ys[1], ys[2], ys[3]});
  const double high = std::max({ys[0], ys[1], ys[2], ys[3]});
  // Rows whose centres lie in [low, high), cut to the clip before any conversion.
  const double first_row = std::max(std::ceil(low - 0.5), static_cast<double>(clip.top));
  const double end_row = std::min(std::ceil(high - 0.5), static_cast<double>(clip.bottom));
  if (!(first_row < end_row)) return;
  const uint32_t value = dc.PixelValue(colour);
  const bool indexed = bitmap->format() == PixelFormat::kIndexed8;
  for (int32_t y = static_cast<int32_t>(first_row); y < static_cast<int32_t>(end_row); ++y) {
    const double centre = y + 0.5;
    // The span starts inverted and grows to the crossings of the centre line. A convex quad gives
    // one span.
    double from = HUGE_VAL, to = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) & 3;
      const double y0 = std::min(ys[i], ys[j]), y1 = std::max(ys[i], ys[j]);
      if (!(centre >= y0 && centre < y1)) continue;
      const double x = xs[i] + (xs[j] - xs[i]) * (centre - ys[i]) / (ys[j] - ys[i]);
      from = std::min(from, x);
      to = std::max(to, x);
    }
    // Columns use the same centre rule as rows. A row with no crossing keeps from at HUGE_VAL, so
    // first exceeds end and the row is skipped.
    const double first = std::max(std::ceil(from - 0.5), static_cast<double>(clip.left));
    const double end = std::min(std::ceil(to - 0.5), static_cast<double>(clip.right));
    if (!(first < end)) continue;
    const int32_t a = static_cast<int32_t>(first), b = static_cast<int32_t>(end);
    if (indexed) {
      std::fill(bitmap->Row8(y) + a, bitmap->Row8(y) + b, static_cast<uint8_t>(value));
    } else {
      std::fill(bitmap->Row32(y) + a, bitmap->Row32(y) + b, value);
    }
  }
  if (!indexed) bitmap->MarkChanged();
}

}  // namespace lumivex
