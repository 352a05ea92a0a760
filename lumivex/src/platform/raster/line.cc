// Pen lines: one-pixel lines (solid or dashed) stepped along DigitalLine, and wide lines filled
// row by row as the shape a round pen sweeps along the segment.
//
// Both are clipped once, before any pixel is visited: the one-pixel line by point index, the wide
// line by rows and then by a span per row, so a line reaching far outside the canvas costs no
// more than the part of it that can land there.
#include <algorithm>
#include <cmath>

#include "platform/raster/capsule.h"
#include "platform/raster/device_context.h"
#include "platform/raster/line_walk.h"
#include "platform/raster/pen_writer.h"

namespace lumivex {

void DeviceContext::LineTo(int32_t x, int32_t y) {
  const int32_t x0 = position_x_, y0 = position_y_;
  MoveTo(x, y);
  if (bitmap_ == nullptr || pen_.style == PenStyle::kNull || clip_bounds_.Empty()) return;
  const uint32_t pen = PixelValue(pen_.colour);

  if (pen_.width > 1) {
    const Capsule capsule{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x),
                          static_cast<double>(y), pen_.width / 2.0};
    const double top = std::min(y0, y) - capsule.half, bottom = std::max(y0, y) + capsule.half;
    const PixelSpan rows = SpanOf(top, bottom, clip_bounds_.top, clip_bounds_.bottom);
    if (rows.Empty()) return;
    WithPenWriter(*bitmap_, raster_op_, [&](const auto& writer) {
      for (int32_t row = rows.left; row < rows.right; ++row) {
        const Range r = capsule.Row(row);
        const PixelSpan span = SpanOf(r.lo, r.hi, clip_bounds_.left, clip_bounds_.right);
        if (!span.Empty()) writer.Span(row, span.left, span.right, pen);
      }
    });
    return;
  }

  const DigitalLine line(x0, y0, x, y);
  const IndexRange visible = line.Within(clip_bounds_);
  if (visible.Empty()) return;
  const DashPattern dashes = DashPatternOf(pen_.style);
  const bool paint_gaps = background_mode_ == BackgroundMode::kOpaque;
  const uint32_t back = PixelValue(back_colour_);
  WithPenWriter(*bitmap_, raster_op_, [&](const auto& writer) {
    if (dashes.length == 1) {
      line.Walk(visible, [&](int32_t px, int32_t py) { writer.Put(px, py, pen); });
      return;
    }
    // The dash position of the first visible point: points before it are counted, not visited.
    uint32_t position = static_cast<uint32_t>(visible.first % dashes.length);
    line.Walk(visible, [&](int32_t px, int32_t py) {
      if ((dashes.bits >> position) & 1) {
        writer.Put(px, py, pen);
      } else if (paint_gaps) {
        writer.Put(px, py, back);
      }
      if (++position == dashes.length) position = 0;
    });
  });
}

}  // namespace lumivex
