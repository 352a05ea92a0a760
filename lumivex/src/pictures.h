// Drawing a PNG picture from wherever its bytes come from: LoadPicture's file, or a buffer (the
// fuzzer of the PNG reader).
#pragma once

#include <cstdint>

#include "png_reader.h"

namespace lumivex {

// LoadPicture from the source: decoded whole, then drawn with its top-left corner at (x, y).
// Sets the status as LoadPicture does (-1 closed, -11 unreadable).
void LoadPictureFrom(const PngSource& source, int16_t x, int16_t y);

}  // namespace lumivex
