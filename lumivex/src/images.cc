// Images and pictures: ImageSize, GetImage, PutImage, SavePicture and LoadPicture.
//
// An image is a header and the draw page's own pixel values, row after row. Putting one back
// goes through the raster operations of the pen writers, into the window first when the draw page
// is on show; each device context gets the image in its own pixel format (the window surface
// holds RGB even on a palette canvas), converted here where the image was taken in the other
// colour mode. Pictures are PNG files: the pixels are copied out under the canvas lock and encoded
// after it, and a file is decoded whole before anything of it is drawn.
#include <lumivex/images.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "canvas_state.h"
#include "pictures.h"
#include "platform/raster/image_rows.h"
#include "png_reader.h"
#include "png_writer.h"

namespace lumivex {

namespace {

constexpr uint8_t kEntryPixel = 1;
constexpr uint8_t kRgbPixel = 4;

// Working memory for converted rows (program's thread only).
std::vector<uint32_t> g_rgb_row;
std::vector<uint8_t> g_index_row;

uint8_t PixelBytes() {
  return Canvas().palette_mode ? kEntryPixel : kRgbPixel;
}

// The device rectangle of two viewport-relative corners in either order, or false when a side is
// longer than kMaxImageSide.
bool RectangleOf(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Rect& rect) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int32_t width = int32_t{x2} - x1 + 1, height = int32_t{y2} - y1 + 1;
  if (width > kMaxImageSide || height > kMaxImageSide) return false;
  const int32_t left = DeviceX(x1), top = DeviceY(y1);
  rect = Rect{left, top, left + width, top + height};
  return true;
}

uint32_t BytesFor(const Rect& rect, uint8_t pixel_bytes) {
  return static_cast<uint32_t>(sizeof(ImageHeader)) +
         static_cast<uint32_t>(rect.right - rect.left) *
             static_cast<uint32_t>(rect.bottom - rect.top) * pixel_bytes;
}

bool ValidHeader(const ImageHeader& header) {
  return header.width >= 1 && header.width <= kMaxImageSide && header.height >= 1 &&
         header.height <= kMaxImageSide &&
         (header.bytes_per_pixel == kEntryPixel || header.bytes_per_pixel == kRgbPixel) &&
         header.reserved[0] == 0 && header.reserved[1] == 0 && header.reserved[2] == 0;
}

// The RGB colour each palette entry of an image stands for: the draw page's own colours on a
// palette canvas (what the window shows of them), the default palette in true colour.
std::array<uint32_t, 256> EntryColours() {
  CanvasState& canvas = Canvas();
  std::array<uint32_t, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    colours[i] = canvas.palette_mode ? canvas.pages[canvas.draw_page]->colour_table(i)
                                     : kDefaultPaletteRgb[i];
  }
  return colours;
}

}  // namespace

}  // namespace lumivex

using namespace lumivex;

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!BeginOperation()) return 0;
  Rect rect;
  if (!RectangleOf(x1, y1, x2, y2, rect)) {
    SetStatus(kStatusOutOfRange);
    return 0;
  }
  return BytesFor(rect, PixelBytes());
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* image) {
  if (!BeginOperation()) return;
  Rect rect;
  if (image == nullptr || !RectangleOf(x1, y1, x2, y2, rect)) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  ImageHeader header{};
  header.width = static_cast<uint16_t>(rect.right - rect.left);
  header.height = static_cast<uint16_t>(rect.bottom - rect.top);
  header.bytes_per_pixel = PixelBytes();
  std::memcpy(image, &header, sizeof header);
  CanvasState& canvas = Canvas();
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  CopyRectOut(*canvas.page_dc.bitmap(), rect, static_cast<uint8_t*>(image) + sizeof header);
}

void PutImage(int16_t x, int16_t y, const void* image, int16_t mode) {
  if (!BeginOperation()) return;
  ImageHeader header{};
  if (image != nullptr) std::memcpy(&header, image, sizeof header);
  if (image == nullptr || !ValidHeader(header) || mode < 0 || mode > 15) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  CanvasState& canvas = Canvas();
  const uint8_t* pixels = static_cast<const uint8_t*>(image) + sizeof header;
  const size_t row_bytes = size_t{header.width} * header.bytes_per_pixel;
  const bool entries = header.bytes_per_pixel == kEntryPixel;
  const std::array<uint32_t, 256> colours = EntryColours();
  g_rgb_row.resize(header.width);
  g_index_row.resize(header.width);
  // A row of the image in the pixel type of the bitmap it goes to.
  auto source = [&](auto tag, int32_t row, int32_t first, int32_t count) {
    using Pixel = typename decltype(tag)::type;
    const uint8_t* start = pixels + static_cast<size_t>(row) * row_bytes;
    if constexpr (std::is_same_v<Pixel, uint8_t>) {
      if (entries) return start + first;
      for (int32_t i = 0; i < count; ++i) {
        uint32_t rgb;
        std::memcpy(&rgb, start + 4 * static_cast<size_t>(first + i), sizeof rgb);
        g_index_row[i] = static_cast<uint8_t>(canvas.palette.Nearest(rgb & kRgbMask));
      }
      return static_cast<const uint8_t*>(g_index_row.data());
    } else {
      if (entries) {
        for (int32_t i = 0; i < count; ++i)
          g_rgb_row[i] = colours[start[first + i]];
      } else {
        // The image's rows need not be aligned for 32-bit reads.
        std::memcpy(g_rgb_row.data(), start + 4 * static_cast<size_t>(first),
                    static_cast<size_t>(count) * 4);
      }
      return static_cast<const uint32_t*>(g_rgb_row.data());
    }
  };
  const int32_t left = DeviceX(x), top = DeviceY(y);
  const RasterOp op = kWriteModeOps[mode];
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  DrawMirrored(canvas, [&](DeviceContext& dc) {
    PutBlock(dc, left, top, header.width, header.height, op, source);
  });
}

void SavePicture(const char* path, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!BeginOperation()) return;
  Rect rect;
  if (path == nullptr || !RectangleOf(x1, y1, x2, y2, rect)) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  CanvasState& canvas = Canvas();
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::string error;
  bool saved;
  if (canvas.palette_mode) {
    std::vector<uint8_t> indices(count);
    std::array<uint32_t, 256> table{};
    int colour_count;
    {
      std::lock_guard<ReentrantLock> hold(canvas.lock);
      const Bitmap& page = *canvas.page_dc.bitmap();
      CopyRectOut(page, rect, indices.data());
      colour_count = page.colour_count();
      for (int i = 0; i < colour_count; ++i)
        table[i] = page.colour_table(i);
    }
    saved =
        WriteIndexedPng(path, width, height, indices.data(), table.data(), colour_count, &error);
  } else {
    std::vector<uint32_t> rgb(count);
    {
      std::lock_guard<ReentrantLock> hold(canvas.lock);
      CopyRectOut(*canvas.page_dc.bitmap(), rect, rgb.data());
    }
    saved = WritePng(path, width, height, rgb, &error);
  }
  if (!saved) SetStatus(kStatusBadFile);
}

void LoadPicture(const char* path, int16_t x, int16_t y) {
  if (!BeginOperation()) return;
  if (path == nullptr) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    SetStatus(kStatusBadFile);
    return;
  }
  PngSource source;
  source.file = file;
  LoadPictureFrom(source, x, y);
  std::fclose(file);
}

void lumivex::LoadPictureFrom(const PngSource& source, int16_t x, int16_t y) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  const int32_t left = DeviceX(x), top = DeviceY(y);
  Rect bounds;
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    bounds = canvas.page_dc.clip_bounds();
  }
  DecodedPicture picture;
  std::string error;
  if (!DecodePng(source, left, top, bounds, &picture, &error)) {
    SetStatus(kStatusBadFile);
    return;
  }
  const Rect& area = picture.area;
  if (area.Empty()) return;
  const int32_t width = area.right - area.left;
  // Each pixel's colour with its alpha, and on a palette canvas its entry.
  auto rgba_at = [&](int32_t column, int32_t row) {
    const size_t i = static_cast<size_t>(row) * width + column;
    if (picture.indexed) return picture.palette[picture.pixels[i]];
    const uint8_t* p = &picture.pixels[4 * i];
    return MakeRgb(p[0], p[1], p[2]) | (uint32_t{p[3]} << 24);
  };
  std::array<int16_t, 256> entry_of_index{};
  if (canvas.palette_mode && picture.indexed) {
    const Bitmap& page = *canvas.pages[canvas.draw_page];
    for (int i = 0; i < 256; ++i) {
      const uint32_t rgb = picture.palette[i] & kRgbMask;
      entry_of_index[i] = static_cast<int16_t>(
          i < page.colour_count() && page.colour_table(i) == rgb ? i : canvas.palette.Nearest(rgb));
    }
  }
  const std::array<uint32_t, 256> colours = EntryColours();
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  DrawMirrored(canvas, [&](DeviceContext& dc) {
    ComposeBlock(
        dc, left + area.left, top + area.top, width, area.bottom - area.top,
        [&](int32_t column, int32_t row, auto& pixel) {
          const uint32_t rgba = rgba_at(column, row);
          const uint32_t alpha = rgba >> 24;
          if (canvas.palette_mode) {
            // At least half covered: the nearest entry, or the page is left alone.
            if (alpha < 128) return;
            const int entry =
                picture.indexed
                    ? entry_of_index[picture.pixels[static_cast<size_t>(row) * width + column]]
                    : canvas.palette.Nearest(rgba & kRgbMask);
            if constexpr (sizeof(pixel) == 1) {
              pixel = static_cast<uint8_t>(entry);
            } else {
              pixel = colours[entry];
            }
          } else if constexpr (sizeof(pixel) == 4) {
            // Blended over the page by the alpha, channel by channel.
            uint32_t blended = 0;
            for (int shift = 0; shift < 24; shift += 8) {
              const uint32_t over = (rgba >> shift) & 0xFF, under = (pixel >> shift) & 0xFF;
              blended |= ((over * alpha + under * (255 - alpha) + 127) / 255) << shift;
            }
            pixel = blended;
          }
        });
  });
}
