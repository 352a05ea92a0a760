// The floors' canvas: a plain page of one byte per pixel, drawn on through calls the compiler
// cannot inline, as a program's calls into the library are. Each call does the work the
// library's own path must do for it and no more: PlotPixel's is a bounds test and a store,
// SetFillStyle's a store of the colour, FillBar's the clipping of the bar and its rows,
// ReadPixel's a bounds test and a look-up of the answer for the pixel's value. The rows are
// written as well as the machine allows (a few stores each, never a call), so that a floor
// never costs more than what it bounds.
#pragma once

#include <cstdint>

namespace bench {

// Draws into pixels (width x height, rows one after another) from now on.
void UseArrayPage(uint8_t* pixels, int32_t width, int32_t height);

void ArrayPlotPixel(int16_t x, int16_t y, uint32_t colour);
void ArraySetFill(uint32_t colour);
// The bar from (x1, y1) to (x2, y2), both included (x1 <= x2, y1 <= y2), in the fill colour.
void ArrayFillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// answers[pixel value] for a pixel inside the page, answers[0] outside.
uint32_t ArrayReadPixel(int16_t x, int16_t y, const uint8_t* answers);

}  // namespace bench
