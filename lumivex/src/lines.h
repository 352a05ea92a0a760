// What the shape operations share with the line and arc operations: the geometry DrawArc hands
// the device contexts, and the point-by-point walk of user-pattern lines.
#pragma once

#include <cstdint>

#include "canvas_state.h"

namespace lumivex {

// An arc as the device contexts take it: the bounding box of the aspect-corrected ellipse and the
// points on the start and end rays, in device coordinates.
struct ArcGeometry {
  Rect box;
  int32_t from_x, from_y, to_x, to_y;
};

// The geometry of DrawArc(x, y, start, end, x_radius, y_radius) with the current viewport and
// aspect ratio; false when a non-neutral aspect ratio has a zero term (such an arc is not drawn).
bool ArcGeometryOf(int16_t x, int16_t y, uint16_t start, uint16_t end, uint16_t x_radius,
                   uint16_t y_radius, ArcGeometry& geometry);

// A user-pattern line (line style 5) between viewport-relative points: bit k of the line pattern
// decides the k-th point, counted from 0 at the start point; the end point is not visited. Each
// set point is written as PlotPixel writes it. Takes the canvas lock.
void DrawPatternLine(CanvasState& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace lumivex
