// Elliptic arcs: the ellipse inscribed in a bounding box, cut to the counterclockwise sweep
// between two rays from its centre, drawn with the pen by the outline drawers of
// ellipse_outline.h.
#include "platform/raster/ellipse_outline.h"

namespace lumivex {

using namespace ellipse;

void DeviceContext::Arc(const Rect& box, int32_t start_x, int32_t start_y, int32_t end_x,
                        int32_t end_y) {
  if (bitmap_ == nullptr || pen_.style == PenStyle::kNull || clip_bounds_.Empty()) return;
  const int64_t width = int64_t{box.right} - box.left, height = int64_t{box.bottom} - box.top;
  if (width <= 0 || height <= 0) return;
  const int64_t a = width - 1, b = height - 1;
  const int64_t centre_u = int64_t{box.left} + box.right - 1;
  const int64_t centre_v = int64_t{box.top} + box.bottom - 1;
  const Sweep sweep(2 * int64_t{start_x} - centre_u, centre_v - 2 * int64_t{start_y},
                    2 * int64_t{end_x} - centre_u, centre_v - 2 * int64_t{end_y});
  const uint32_t pen = PixelValue(pen_.colour);

  if (pen_.width > 1) {
    WithPenWriter(*bitmap_, raster_op_, [&](const auto& writer) {
      DrawWideArc(writer, clip_bounds_, centre_u, centre_v, a, b, sweep, pen_.width, pen);
    });
    return;
  }
  const QuarterOutline outline(a, b);
  const DashPattern dashes = DashPatternOf(pen_.style);
  const int64_t dash_start = dashes.length == 1 ? 0 : StartPosition(outline, a, b, sweep);
  const bool paint_gaps = background_mode_ == BackgroundMode::kOpaque;
  const uint32_t back = PixelValue(back_colour_);
  WithPenWriter(*bitmap_, raster_op_, [&](const auto& writer) {
    DrawThinArc(writer, clip_bounds_, centre_u, centre_v, outline, sweep, dashes, dash_start, pen,
                back, paint_gaps);
  });
}

}  // namespace lumivex
