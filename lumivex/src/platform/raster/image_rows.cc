// Copying a rectangle of a bitmap out, with what lies beyond the bitmap as 0.
#include "platform/raster/image_rows.h"

#include <cstring>

namespace lumivex {

void CopyRectOut(const Bitmap& bitmap, const Rect& rect, void* out) {
  const size_t pixel_size = bitmap.format() == PixelFormat::kIndexed8 ? 1 : 4;
  // The difference is taken in 64 bits, so a rectangle wider than the int32 range still gets its
  // true width.
  const size_t width = static_cast<size_t>(int64_t{rect.right} - rect.left);
  const Rect inside = rect.Intersect(bitmap.bounds());
  auto* target = static_cast<uint8_t*>(out);
  // The step in the for header advances target by one full row, so rows handled by continue still
  // move it on.
  for (int32_t y = rect.top; y < rect.bottom; ++y, target += width * pixel_size) {
    if (inside.Empty() || y < inside.top || y >= inside.bottom) {
      std::memset(target, 0, width * pixel_size);
      continue;
    }
    const size_t before = static_cast<size_t>(inside.left - rect.left);
    const size_t count = static_cast<size_t>(inside.right - inside.left);
    // For example, rect.left -2, rect.right 6 and a bitmap 4 pixels wide give before 2, count 4
    // and after 2.
    const size_t after = width - before - count;
    // Row32 is offset in whole pixels before the cast to bytes.
    const uint8_t* source = pixel_size == 1
                                ? bitmap.Row8(y) + inside.left
                                : reinterpret_cast<const uint8_t*>(bitmap.Row32(y) + inside.left);
    std::memset(target, 0, before * pixel_size);
    std::memcpy(target + before * pixel_size, source, count * pixel_size);
    std::memset(target + (before + count) * pixel_size, 0, after * pixel_size);
  }
}

}  // namespace lumivex
