// The floors' out-of-line calls into a plain page (array_canvas.h).
#include "array_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace bench {

namespace {

struct ArrayPage {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t fill = 0;
};
ArrayPage g_page;

// A row of width pixels: up to eight as two stores that may overlap.
inline void FillRow(uint8_t* row, uint32_t width, uint8_t value) {
  // Rows of eight or more use memset; shorter rows use two stores that may overlap, e.g. width 6
  // writes bytes 0–3 and then 2–5. Width is at least 1 here, because ArrayFillBar returns before
  // calling it on an empty bar.
  if (width >= 8) {
    std::memset(row, value, width);
  } else if (width >= 4) {
    // Multiplying by 0x01010101 copies the byte into all four bytes of the word.
    const uint32_t four = value * 0x01010101u;
    std::memcpy(row, &four, 4);
    std::memcpy(row + width - 4, &four, 4);
  } else if (width >= 2) {
    const uint16_t two = static_cast<uint16_t>(value * 0x0101u);
    std::memcpy(row, &two, 2);
    std::memcpy(row + width - 2, &two, 2);
  } else {
    row[0] = value;
  }
}

}  // namespace

// This must be called before any drawing call, since the shared page starts with null pixels.
void UseArrayPage(uint8_t* pixels, int32_t width, int32_t height) {
  g_page.pixels = pixels;
  g_page.width = width;
  g_page.height = height;
}

__attribute__((noinline)) void ArrayPlotPixel(int16_t x, int16_t y, uint32_t colour) {
  // The cast to unsigned turns a negative coordinate into a huge value, so one compare rejects
  // both sides; e.g. x = -1 becomes 0xFFFFFFFF.
  if (static_cast<uint32_t>(x) < static_cast<uint32_t>(g_page.width) &&
      static_cast<uint32_t>(y) < static_cast<uint32_t>(g_page.height)) {
    g_page.pixels[static_cast<size_t>(y) * static_cast<size_t>(g_page.width) +
                  static_cast<size_t>(x)] = static_cast<uint8_t>(colour);
  }
}

__attribute__((noinline)) void ArraySetFill(uint32_t colour) {
  g_page.fill = static_cast<uint8_t>(colour);
}

__attribute__((noinline)) void ArrayFillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int32_t left = std::max<int32_t>(x1, 0);
  const int32_t top = std::max<int32_t>(y1, 0);
  // Adding one makes the edge exclusive before clipping; e.g. x1 = 638, x2 = 640 on a width of 640
  // gives right = 640 and fills columns 638 and 639.
  const int32_t right = std::min<int32_t>(x2 + 1, g_page.width);
  const int32_t bottom = std::min<int32_t>(y2 + 1, g_page.height);
  // A bar wholly off the page, or one with x1 > x2, draws nothing.
  if (left >= right || top >= bottom) return;
  uint8_t* row = g_page.pixels + static_cast<size_t>(top) * static_cast<size_t>(g_page.width) +
                 static_cast<size_t>(left);
  for (int32_t y = top; y < bottom; ++y, row += g_page.width)
    FillRow(row, static_cast<uint32_t>(right - left), g_page.fill);
}

__attribute__((noinline)) uint32_t ArrayReadPixel(int16_t x, int16_t y, const uint8_t* answers) {
  if (static_cast<uint32_t>(x) < static_cast<uint32_t>(g_page.width) &&
      static_cast<uint32_t>(y) < static_cast<uint32_t>(g_page.height)) {
    return answers[g_page.pixels[static_cast<size_t>(y) * static_cast<size_t>(g_page.width) +
                                 static_cast<size_t>(x)]];
  }
  return answers[0];
}

}  // namespace bench
