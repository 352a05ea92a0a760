// Shapes: DrawRectangle, DrawPolyline, FillPolygon, FillEllipse, FillSector and FloodFill.
//
// They work like the line and arc operations: viewport-relative points become device points with
// the 16-bit wrap-around of every coordinate, and the drawing goes to the device contexts under
// the canvas lock, into the window first when the draw page is on show. The device contexts draw
// interiors with the brush and outlines with the pen; lines of the user pattern (line style 5,
// which the pen leaves undrawn) are walked here as DrawLineTo walks them, and open paths get
// DrawLineTo's plain end pixel. The working memory of large shapes is kept between calls
// (program's thread only).
#include <mutex>

#include "canvas_state.h"
#include "lines.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

constexpr uint16_t kUserPatternStyle = 5;

RasterScratch g_scratch;

// The viewport-relative points of a path, as pairs, and their device points.
struct Path {
  const int16_t* xy;
  size_t count;
  int32_t X(size_t i) const { return xy[2 * i]; }
  int32_t Y(size_t i) const { return xy[2 * i + 1]; }
};

const std::vector<Point>& DevicePoints(const Path& path) {
  std::vector<Point>& points = g_scratch.points;
  points.resize(path.count);
  for (size_t i = 0; i < path.count; ++i) {
    points[i] = Point{DeviceX(path.xy[2 * i]), DeviceY(path.xy[2 * i + 1])};
  }
  return points;
}

// The pattern lines of a path with line style 5, each segment starting the pattern afresh.
void DrawPatternPath(CanvasState& canvas, const Path& path, bool closed) {
  for (size_t i = 0; i + 1 < path.count; ++i) {
    DrawPatternLine(canvas, path.X(i), path.Y(i), path.X(i + 1), path.Y(i + 1));
  }
  if (closed && path.count >= 3) {
    DrawPatternLine(canvas, path.X(path.count - 1), path.Y(path.count - 1), path.X(0), path.Y(0));
  }
}

enum class Shape { kOutline, kFilled };

// A path drawn with the pen, closed or open, after its interior when filled.
void DrawPath(const Path& path, PathEnd end, Shape shape) {
  CanvasState& canvas = Canvas();
  const DrawingState& d = canvas.drawing;
  if (path.count > 0) {
    const std::vector<Point>& points = DevicePoints(path);
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    DrawMirrored(canvas, [&](DeviceContext& dc) {
      if (shape == Shape::kFilled) dc.FillPolygon(points.data(), points.size(), g_scratch);
      dc.Polyline(points.data(), points.size(), end, g_scratch);
    });
  }
  if (d.line_style == kUserPatternStyle) {
    DrawPatternPath(canvas, path, end == PathEnd::kClosed);
  } else if (end == PathEnd::kOpen && d.line_thickness == 1) {
    // DrawLineTo's end pixel: a plain copy in the pen colour, whatever the style and write mode.
    PlotPixel(static_cast<int16_t>(path.X(path.count - 1)),
              static_cast<int16_t>(path.Y(path.count - 1)), d.pen_colour);
  }
  g_scratch.Trim();
}

}  // namespace

}  // namespace lumivex

using namespace lumivex;

void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!BeginOperation()) return;
  const int16_t corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
  const int16_t line[4] = {x1, y1, x2, y2};
  // A rectangle without inside is the line between its corners (the closed path of two points).
  const bool flat = x1 == x2 || y1 == y2;
  DrawPath(flat ? Path{line, 2} : Path{corners, 4}, PathEnd::kClosed, Shape::kOutline);
}

void DrawPolyline(uint16_t count, const int16_t* points) {
  if (!BeginOperation()) return;
  if (count == 0) return;
  if (points == nullptr) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  DrawPath(Path{points, count}, PathEnd::kOpen, Shape::kOutline);
}

void FillPolygon(uint16_t count, const int16_t* points) {
  if (!BeginOperation()) return;
  if (count == 0) return;
  if (points == nullptr) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  // Fewer than three points: the outline alone, the line from the first point to the last.
  const int16_t line[4] = {points[0], points[1], points[2 * count - 2], points[2 * count - 1]};
  DrawPath(count < 3 ? Path{line, 2} : Path{points, count}, PathEnd::kClosed,
           count < 3 ? Shape::kOutline : Shape::kFilled);
}

void FillEllipse(int16_t x, int16_t y, uint16_t x_radius, uint16_t y_radius) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  ArcGeometry arc;
  if (!ArcGeometryOf(x, y, 0, 360, x_radius, y_radius, arc)) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  DrawMirrored(canvas, [&](DeviceContext& dc) {
    dc.Ellipse(arc.box, arc.from_x, arc.from_y, arc.to_x, arc.to_y, g_scratch);
  });
}

void FillSector(int16_t x, int16_t y, uint16_t start, uint16_t end, uint16_t x_radius,
                uint16_t y_radius) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  ArcGeometry arc;
  if (!ArcGeometryOf(x, y, start, end, x_radius, y_radius, arc)) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    DrawMirrored(canvas, [&](DeviceContext& dc) {
      dc.Pie(arc.box, arc.from_x, arc.from_y, arc.to_x, arc.to_y, g_scratch);
    });
  }
  if (canvas.drawing.line_style == kUserPatternStyle) {
    // The radii as pattern lines from the centre, to the ends the pen's radii would have.
    const int32_t centre_x = DeviceX(x), centre_y = DeviceY(y);
    for (const Point radius_end : {PieRadiusEnd(arc.box, arc.from_x, arc.from_y),
                                   PieRadiusEnd(arc.box, arc.to_x, arc.to_y)}) {
      DrawPatternLine(canvas, x, y, x + (radius_end.x - centre_x), y + (radius_end.y - centre_y));
    }
  }
  g_scratch.Trim();
}

void FloodFill(int16_t x, int16_t y, Colour border) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  const int32_t device_x = DeviceX(x), device_y = DeviceY(y);
  const ColourRef border_colour = DeviceColour(border);
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    FloodFillPage(canvas.page_dc, canvas.mirror ? &canvas.window_dc : nullptr, device_x, device_y,
                  border_colour, g_scratch);
  }
  g_scratch.Trim();
}
