// Reading PNG files through libpng: every colour type and bit depth, with transparency, keeping
// only the part of the picture that will be drawn.
//
// The whole file is decoded and checked before anything is handed back, so a file that turns out
// corrupt or cut short draws nothing. Memory stays proportional to the part kept (at most the page)
// and one row of the picture, whatever the file claims: pictures wider or taller than
// kMaxImageSide, chunks that would expand beyond a megabyte, and compressed data beyond what the
// picture's size calls for are refused.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/raster/colour_ref.h"

namespace lumivex {

// Where the bytes come from: an open file, or bytes in memory.
struct PngSource {
  std::FILE* file = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The part of a picture that lands on the page.
struct DecodedPicture {
  int32_t width = 0, height = 0;  // of the whole picture
  Rect area;                      // the part kept, in the picture's own coordinates
  // The kept pixels, row by row: a palette file's indices, one byte a pixel, with its palette
  // (each entry RGB with its alpha in the top byte); for other files four bytes a pixel, red,
  // green, blue and alpha.
  bool indexed = false;
  std::vector<uint8_t> pixels;
  std::array<uint32_t, 256> palette{};
  int palette_count = 0;
};

// Decodes the PNG whose top-left corner goes to device point (left, top), keeping what falls
// within `bounds` (device coordinates). False, with a message in *error, when the file cannot be
// read, is no PNG, is corrupt or cut short, or is refused for its size.
bool DecodePng(const PngSource& source, int32_t left, int32_t top, const Rect& bounds,
               DecodedPicture* picture, std::string* error);

}  // namespace lumivex
