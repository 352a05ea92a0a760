/*
 * Draws a Sierpinski triangle by recursion. DrawSierpinski starts with one triangle centred across
 * the canvas, its apex a quarter of the way down. DrawTriangle outlines each triangle in white,
 * then draws three half-sized copies at the top, lower right and lower left while both sides are
 * at least 10. triangles_drawn counts every call, including calls whose outline is skipped. A 10
 * ms pause follows each triangle once its sub-triangles are done.
 */
#include "sierpinski.h"

#include <lumivex/lumivex.h>
#include <lumivex/numeric.h>

int32_t triangles_drawn = 0;

namespace {

constexpr int kWhiteNumber = 250;
constexpr double kSmallestDivided = 10.0;
constexpr uint16_t kPauseMilliseconds = 10;

}  // namespace

// (x, y) is the apex, w the base width and h the height; the base runs from x - w/2 to x + w/2 at
// row y + h.
void DrawTriangle(double x, double y, double w, double h) {
  ++triangles_drawn;
  SetPenColour(PredefinedColours[kWhiteNumber]);
  const Extended half_width = static_cast<Extended>(w) / 2;
  const Extended base = static_cast<Extended>(y) + h;
  int16_t apex_x = 0, apex_y = 0, right_x = 0, left_x = 0, base_y = 0;
  // The outline is drawn only when all five coordinates round to a coordinate, but the
  // sub-triangles are drawn either way.
  if (NearestCoordinate(x, apex_x) && NearestCoordinate(y, apex_y) &&
      NearestCoordinate(x + half_width, right_x) && NearestCoordinate(x - half_width, left_x) &&
      NearestCoordinate(base, base_y)) {
    MovePen(apex_x, apex_y);
    DrawLineTo(right_x, base_y);
    DrawLineTo(left_x, base_y);
    DrawLineTo(apex_x, apex_y);
  }

  // A side of 319.5 halves to 9.98 after five divisions, so that triangle is drawn but not
  // divided.
  if (w >= kSmallestDivided && h >= kSmallestDivided) {
    const double sub_w = static_cast<Extended>(w) / 2;
    const double sub_h = static_cast<Extended>(h) / 2;
    const double sub_y = static_cast<Extended>(y) + sub_h;
    DrawTriangle(x, y, sub_w, sub_h);
    DrawTriangle(static_cast<Extended>(x) + static_cast<Extended>(sub_w) / 2, sub_y, sub_w, sub_h);
    DrawTriangle(static_cast<Extended>(x) - static_cast<Extended>(sub_w) / 2, sub_y, sub_w, sub_h);
  }
  Pause(kPauseMilliseconds);
}

void DrawSierpinski() {
  const double size = static_cast<Extended>(MaxX()) / 2;
  DrawTriangle(size, static_cast<Extended>(MaxY()) * 0.25_ext, size, size);
}
