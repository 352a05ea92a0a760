// Coverage writers: how text puts its glyphs and its cell into a bitmap.
//
// A coverage image holds one byte per pixel, 0 (untouched) to 255 (fully covered), rows top-down.
// Glyphs are written in one colour as a plain copy whatever the raster operation: blended by
// coverage into what is there, or, where a page holds palette entries, as the colour itself
// wherever the coverage reaches half a pixel, so that no other entry appears. Both writers clip
// once to the device context's clip bounds and allocate nothing.
#pragma once

#include <cstdint>

#include "platform/raster/device_context.h"

namespace lumivex {

struct CoverageImage {
  const uint8_t* coverage = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // bytes from one row to the next
};

enum class CoverageMode : uint8_t {
  kBlend,      // each channel moves toward the colour by the coverage
  kThreshold,  // the colour where the coverage is at least 128, nothing elsewhere
};

// Writes the colour through the image, whose top-left pixel lands on device (left, top).
void DrawCoverage(DeviceContext& dc, const CoverageImage& image, int32_t left, int32_t top,
                  ColourRef colour, CoverageMode mode);

// Fills, as a plain copy, the pixels whose centres lie inside the convex quadrilateral with these
// corners (device coordinates, in order around it). An axis-aligned quadrilateral from (x0, y0)
// to (x1, y1) fills columns x0..x1-1 and rows y0..y1-1, as FillRect does.
void FillQuad(DeviceContext& dc, const double (&xs)[4], const double (&ys)[4], ColourRef colour);

}  // namespace lumivex
