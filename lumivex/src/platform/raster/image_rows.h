// Blocks of pixels copied out of a bitmap and written back into one: what images and pictures
// are made of.
//
// Reading takes a rectangle that may reach beyond the bitmap, pixels outside it reading as 0.
// Writing goes row by row through a source that hands out each row's pixels in the bitmap's own
// pixel type (converted by the caller where the block was taken in another format), cut to the
// clip bounds once and combined with the destination by a raster operation through the pen
// writers: a copy is a plain row copy.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/raster/device_context.h"
#include "platform/raster/pen_writer.h"

namespace lumivex {

// Copies the pixels of rect into out, row after row without gaps, in the bitmap's pixel type (one
// byte for an indexed bitmap, four for RGB); pixels outside the bitmap are 0.
void CopyRectOut(const Bitmap& bitmap, const Rect& rect, void* out);

// Writes a block of width x height pixels with its top-left corner at (left, top), combined by
// op, into the pixels that lie within dc's clip bounds. source(std::type_identity<Pixel>{}, row,
// first, count) returns a pointer to pixels first..first+count-1 of the block's row `row`, as
// values of the bitmap's pixel type.
template <typename Source>
void PutBlock(DeviceContext& dc, int32_t left, int32_t top, int32_t width, int32_t height,
              RasterOp op, Source&& source) {
  if (dc.bitmap() == nullptr) return;
  const Rect area = Rect{left, top, left + width, top + height}.Intersect(dc.clip_bounds());
  if (area.Empty()) return;
  WithPenWriter(*dc.bitmap(), op, [&](const auto& writer) {
    using Pixel = typename std::decay_t<decltype(writer)>::PixelType;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      const Pixel* values =
          source(std::type_identity<Pixel>{}, y - top, area.left - left, area.right - area.left);
      writer.Pixels(y, area.left, area.right, values);
    }
  });
}

// Calls compose(x, y, pixel) for every pixel of the block at (left, top) within dc's clip
// bounds, pixel being a reference to the bitmap's value there (uint8_t or uint32_t), and marks an
// RGB bitmap changed.
template <typename Compose>
void ComposeBlock(DeviceContext& dc, int32_t left, int32_t top, int32_t width, int32_t height,
                  Compose&& compose) {
  Bitmap* bitmap = dc.bitmap();
  if (bitmap == nullptr) return;
  const Rect area = Rect{left, top, left + width, top + height}.Intersect(dc.clip_bounds());
  if (area.Empty()) return;
  auto rows = [&](auto tag) {
    using Pixel = typename decltype(tag)::type;
    for (int32_t y = area.top; y < area.bottom; ++y) {
      Pixel* row = bitmap->Row<Pixel>(y);
      for (int32_t x = area.left; x < area.right; ++x)
        compose(x - left, y - top, row[x]);
    }
  };
  if (bitmap->format() == PixelFormat::kIndexed8) {
    rows(std::type_identity<uint8_t>{});
  } else {
    rows(std::type_identity<uint32_t>{});
    bitmap->MarkChanged();
  }
}

}  // namespace lumivex
