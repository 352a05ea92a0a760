// The draw page as the pixel and bar fast paths see it.
//
// PlotPixel, ReadPixel and FillBar spend most of their time on a few cases: an indexed or RGB
// draw page, the viewport's origin and clip, and a draw page either hidden or on show. This
// record folds what those cases need into a handful of values, so that a pixel costs an add, a
// compare and a store. Whatever it does not cover (no canvas, another thread, an entry count
// that is not a power of two) takes the general way through the device contexts.
//
// The record is derived from the canvas state and made again by RefreshDrawTarget whenever one
// of its sources changes: opening and closing, the draw page and the page on show, the viewport
// and its clip, the palette's entry count; its brush part by RefreshFillTarget whenever the
// brush changes. Only the program's thread writes and reads it.
//
// Pixels are written without the canvas lock. A hidden draw page is read by no other thread:
// the window thread copies only the page on show (see PaintWindow). A draw page on show is
// written with atomic stores and its row marked stale; the window surface catches up under the
// lock whenever something reads it (BringSurfaceUpToDate). Bars on a page on show are written
// into the page and the surface under the lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/raster/bitmap.h"
#include "platform/reentrant_lock.h"

namespace lumivex {

struct DrawTarget {
  enum class Path : uint8_t {
    kGeneral,        // the device contexts under the canvas lock
    kIndexedHidden,  // palette mode with 2^n entries, draw page not on show
    kIndexedShown,   // the same, draw page on show: the window surface follows (see above)
    kRgbHidden,      // true colour, draw page not on show
    kRgbShown,       // true colour, draw page on show
  };

  // The program's thread while the path is kIndexedHidden or kIndexedShown, else 0: the
  // hottest test, one compare.
  uintptr_t indexed_thread = 0;
  // The same while the draw page is also hidden and the brush fills with a single palette entry
  // (solid_fill_entry), else 0: FillBar's one compare.
  uintptr_t solid_fill_thread = 0;
  uint32_t solid_fill_entry = 0;
  bool shown = false;  // the draw page is on show
  // A viewport-relative point lands in the clip at column (x + column_bias) mod 65536 and row
  // (y + row_bias) mod 65536 when these are below clip_width and clip_height: the bias is the
  // origin less the clip's top-left corner. Device coordinates wrap at 16 bits, and the clip
  // lies within 0..32767, so the 16-bit sums tell the points that land exactly.
  uint16_t column_bias = 0, row_bias = 0;
  size_t clip_width = 0, clip_height = 0;
  uint32_t index_mask = 0;  // palette mode: the entry count - 1
  ptrdiff_t pitch = 0;      // pixels from one row to the next, pages and surface alike
  // The pixel at the clip's top-left corner: of an indexed draw page, of an RGB draw page, of
  // the window surface.
  uint8_t* page8 = nullptr;
  uint32_t* page32 = nullptr;
  uint32_t* surface = nullptr;
  const uint32_t* palette_rgb = nullptr;       // the logical palette's entries (palette mode)
  std::atomic<uint8_t>* stale_rows = nullptr;  // the marks of CanvasState, from the clip's top
  Bitmap* surface_bitmap = nullptr;
  ReentrantLock* lock = nullptr;  // the canvas lock
  bool lock_bound = false;        // the program's thread has the lock's cheap path

  Path path = Path::kGeneral;
  // The program's thread (the one that opened the canvas); other threads go the general way.
  uintptr_t thread = 0;
  // The viewport origin and the clip (exclusive right and bottom), in device coordinates.
  int16_t origin_x = 0, origin_y = 0;
  int32_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;

  // ReadPixel's answer for each pixel value of the draw page in palette mode: the palette entry
  // nearest to the value's colour. Made on demand; a change of the draw page's colour table or
  // of the palette makes it stale.
  bool readback_valid = false;
  std::array<uint8_t, 256> readback{};

  // Where a viewport-relative point lands, counted from the clip's top-left corner (outside the
  // clip when not below clip_width, clip_height).
  size_t Column(int16_t x) const {
    return static_cast<uint16_t>(static_cast<uint16_t>(x) + column_bias);
  }
  size_t Row(int16_t y) const { return static_cast<uint16_t>(static_cast<uint16_t>(y) + row_bias); }
  size_t Offset(size_t column, size_t row) const {
    return row * static_cast<size_t>(pitch) + column;
  }
  // A viewport-relative coordinate as a device coordinate, the sum taken in 16-bit arithmetic
  // as drawing takes it.
  int16_t DeviceX(int16_t x) const {
    return static_cast<int16_t>(static_cast<uint16_t>(origin_x) + static_cast<uint16_t>(x));
  }
  int16_t DeviceY(int16_t y) const {
    return static_cast<int16_t>(static_cast<uint16_t>(origin_y) + static_cast<uint16_t>(y));
  }
};

// The one record, for the open canvas.
extern DrawTarget g_draw_target;

// Makes the record again from the canvas state (program's thread).
void RefreshDrawTarget();
// Makes the brush's part of the record again, after the brush of the draw page changed.
void RefreshFillTarget();

// The page value of a colour value on an RGB page: its RGB value. A value whose top byte is 1
// reads as a reference to a palette entry, and true colour has no palette: black.
inline uint32_t RgbPageValue(uint32_t colour) {
  return (colour >> 24) == 0x01 ? 0 : colour & kRgbMask;
}

}  // namespace lumivex
