// Pen lines: one-pixel lines (solid or dashed) stepped along DigitalLine, and wide lines filled
// row by row as the shape a round pen sweeps along the segment; and paths of such lines.
//
// Both are clipped once, before any pixel is visited: the one-pixel line by point index, the wide
// line by rows and then by a span per row, so a line reaching far outside the canvas costs no
// more than the part of it that can land there.
//
// A wide path is drawn as the union of its segments' bands, so that joints, where the bands
// overlap, are written once like every other pixel (the exclusive-or write modes rely on it). The
// bands are swept row by row: sorted once by their first row, each row takes the spans of the
// bands that cover it, merges them and writes the result.
#include <algorithm>
#include <cmath>

#include "platform/raster/capsule.h"
#include "platform/raster/device_context.h"
#include "platform/raster/line_walk.h"
#include "platform/raster/pen_writer.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

// The band of the segment from a to b, or false when it covers no row of the clip.
bool MakeBand(Point a, Point b, double half, const Rect& clip, PenBand& band) {
  band.capsule = Capsule{static_cast<double>(a.x), static_cast<double>(a.y),
                         static_cast<double>(b.x), static_cast<double>(b.y), half};
  const PixelSpan rows = SpanOf(band.capsule.Top(), band.capsule.Bottom(), clip.top, clip.bottom);
  band.top = rows.left;
  band.bottom = rows.right;
  return !rows.Empty();
}

// Writes the union of the bands, each pixel once.
template <typename Writer>
void DrawBands(const Writer& writer, const Rect& clip, uint32_t pen, RasterScratch& scratch) {
  std::vector<PenBand>& bands = scratch.bands;
  std::sort(bands.begin(), bands.end(),
            [](const PenBand& a, const PenBand& b) { return a.top < b.top; });
  std::vector<const PenBand*>& active = scratch.active_bands;
  std::vector<RowSpan>& spans = scratch.spans;
  active.clear();
  size_t next = 0;
  int32_t y = bands.front().top;
  while (true) {
    active.erase(std::remove_if(active.begin(), active.end(),
                                [y](const PenBand* band) { return band->bottom <= y; }),
                 active.end());
    while (next < bands.size() && bands[next].top == y)
      active.push_back(&bands[next++]);
    if (active.empty()) {
      if (next == bands.size()) return;
      y = bands[next].top;
      continue;
    }
    spans.clear();
    for (const PenBand* band : active) {
      const Range r = band->capsule.Row(y);
      const PixelSpan span = SpanOf(r.lo, r.hi, clip.left, clip.right);
      if (!span.Empty()) spans.push_back(RowSpan{y, span.left, span.right, pen});
    }
    std::sort(spans.begin(), spans.end(),
              [](const RowSpan& a, const RowSpan& b) { return a.left < b.left; });
    for (size_t i = 0; i < spans.size();) {
      int32_t right = spans[i].right;
      size_t j = i + 1;
      while (j < spans.size() && spans[j].left <= right)
        right = std::max(right, spans[j++].right);
      writer.Span(y, spans[i].left, right, pen);
      i = j;
    }
    ++y;
  }
}

}  // namespace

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

void DeviceContext::Polyline(const Point* points, size_t count, PathEnd end,
                             RasterScratch& scratch) {
  if (count == 0 || bitmap_ == nullptr || pen_.style == PenStyle::kNull || clip_bounds_.Empty()) {
    return;
  }
  if (end == PathEnd::kClosed && count < 3) {
    // There and back along one segment: the segment itself, once.
    const Point segment[2] = {points[0], points[count - 1]};
    Polyline(segment, 2, PathEnd::kOpenWithEnd, scratch);
    return;
  }
  const bool closed = end == PathEnd::kClosed;

  if (pen_.width > 1) {
    const double half = pen_.width / 2.0;
    std::vector<PenBand>& bands = scratch.bands;
    bands.clear();
    PenBand band;
    if (count == 1 && MakeBand(points[0], points[0], half, clip_bounds_, band)) {
      bands.push_back(band);
    }
    for (size_t i = 0; i + 1 < count; ++i) {
      if (MakeBand(points[i], points[i + 1], half, clip_bounds_, band)) bands.push_back(band);
    }
    if (closed && MakeBand(points[count - 1], points[0], half, clip_bounds_, band)) {
      bands.push_back(band);
    }
    if (bands.empty()) return;
    const uint32_t pen = PixelValue(pen_.colour);
    WithPenWriter(*bitmap_, raster_op_,
                  [&](const auto& writer) { DrawBands(writer, clip_bounds_, pen, scratch); });
    return;
  }

  const int32_t saved_x = position_x_, saved_y = position_y_;
  MoveTo(points[0].x, points[0].y);
  for (size_t i = 1; i < count; ++i)
    LineTo(points[i].x, points[i].y);
  if (closed) LineTo(points[0].x, points[0].y);
  MoveTo(saved_x, saved_y);
  if (end != PathEnd::kOpenWithEnd) return;

  // The last point, as the pixel that would follow the last segment's.
  const Point last = points[count - 1];
  if (!clip_bounds_.Contains(last.x, last.y)) return;
  const DashPattern dashes = DashPatternOf(pen_.style);
  const int64_t along =
      count == 1 ? 0 : DigitalLine(points[count - 2].x, points[count - 2].y, last.x, last.y).size();
  const bool on = (dashes.bits >> (along % dashes.length)) & 1;
  if (!on && background_mode_ != BackgroundMode::kOpaque) return;
  const uint32_t value = PixelValue(on ? pen_.colour : back_colour_);
  WithPenWriter(*bitmap_, raster_op_,
                [&](const auto& writer) { writer.Put(last.x, last.y, value); });
}

}  // namespace lumivex
