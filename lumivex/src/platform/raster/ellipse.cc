// Filled ellipses and pie slices.
//
// The interior is what lies inside the one-pixel outline that Arc draws, so that interior and
// outline meet without a gap and do not overlap. The rows of the upper right quarter (doubled
// coordinates, as in ellipse_outline.h) are taken from the top down, only those the clip bounds
// show: a row of the steep part holds its one outline pixel with the interior left of it; a row
// above them holds the flat part's pixels whose column's pixel lies in it, with the interior below
// the columns before them. Each of those pixels is computed once, by the outline's own functions,
// and a whole ellipse drawn with a solid one-pixel pen takes its outline from the same rows.
//
// A pie slice's interior is that of the ellipse cut to the wedge between its two radii, worked
// out per row from the radii's half-planes in exact integer arithmetic. Its outline (the arc and
// the two radii) is gathered as spans first and written once merged, so that the pixels where the
// pieces meet, and where the radii run together near the centre, are written once like every
// other pixel: the exclusive-or write modes rely on it.
#include <algorithm>
#include <cmath>

#include "platform/raster/brush_writer.h"
#include "platform/raster/ellipse_outline.h"
#include "platform/raster/line_walk.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

using namespace ellipse;

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
  return -FloorDiv(-a, b);
}

// The geometry of the ellipse in a box, in doubled coordinates.
struct EllipseBox {
  explicit EllipseBox(const Rect& box)
      : a(int64_t{box.right} - box.left - 1),
        b(int64_t{box.bottom} - box.top - 1),
        centre_u(int64_t{box.left} + box.right - 1),
        centre_v(int64_t{box.top} + box.bottom - 1) {}
  bool Empty() const { return a < 0 || b < 0; }
  // The doubled coordinates of a device point, and back.
  int64_t U(int64_t x) const { return 2 * x - centre_u; }
  int64_t V(int64_t y) const { return centre_v - 2 * y; }
  // For u on the lattice of the box's columns, whose sums with the centre are even.
  int64_t X(int64_t u) const { return (centre_u + u) >> 1; }

  int64_t a, b, centre_u, centre_v;
};

// The columns of the flat part, walked from left to right as rows are taken from the top down.
// Columns hold their pixels ever lower from left to right, so the first column whose pixel lies at
// or below a row only moves right; each column's row is computed once.
class FlatColumns {
 public:
  // Starts at the first column whose pixel lies at or below row v: a guess from the curve, then a
  // step or two along the columns.
  FlatColumns(const QuarterOutline& outline, int64_t a, int64_t b, int64_t v)
      : outline_(outline), first_(outline.first_column()), last_(outline.last_column()) {
    u_ = first_;
    if (a > 0 && b > 0) {
      const double t = std::min(1.0, (static_cast<double>(v) + 1) / static_cast<double>(b));
      const double guess = static_cast<double>(a) * std::sqrt(1 - t * t);
      u_ = first_ + 2 * static_cast<int64_t>(std::ceil((guess - static_cast<double>(first_)) / 2));
      u_ = std::clamp(u_, first_, last_ + 2);
    }
    while (u_ > first_ && Row(u_ - 2) <= v)
      u_ -= 2;
  }

  // The first column whose pixel lies at or below row v (one past the flat part when none does),
  // for rows v that never rise from one call to the next.
  int64_t FirstAtOrBelow(int64_t v) {
    while (u_ <= last_ && Row(u_) > v)
      u_ += 2;
    return u_;
  }

 private:
  int64_t Row(int64_t u) {
    if (u != cached_column_) {
      cached_row_ = outline_.RowOfColumn(u);
      cached_column_ = u;
    }
    return cached_row_;
  }

  const QuarterOutline& outline_;
  int64_t first_, last_, u_;
  int64_t cached_column_ = -1, cached_row_ = 0;
};

// The rows of the upper right quarter that device rows top..bottom-1 of the box show (each quarter
// row shows as a row above the centre and one below), from the highest down: where each row's
// interior ends and which of its pixels the outline lights. A row of the steep part has its one
// pixel; a row above them has the flat part's pixels whose column's pixel is in that row.
void QuarterRowsOf(const QuarterOutline& outline, const EllipseBox& e, int32_t top, int32_t bottom,
                   std::vector<EllipseRow>& rows) {
  rows.clear();
  if (top >= bottom) return;
  const int64_t v_top = e.V(top), v_bottom = e.V(bottom - 1);
  const int64_t high = std::min(std::max(std::abs(v_top), std::abs(v_bottom)), e.b);
  const int64_t low =
      v_top >= 0 && v_bottom <= 0 ? (e.b & 1) : std::min(std::abs(v_top), std::abs(v_bottom));
  const bool has_flat_part = outline.first_column() <= outline.last_column();
  FlatColumns flat(outline, e.a, e.b, high);
  for (int64_t v = high; v >= low; v -= 2) {
    if (outline.first_row() <= v && v <= outline.last_row()) {
      const int64_t column = outline.ColumnOfRow(v);
      rows.push_back(EllipseRow{v, column, column, column + 2});
    } else if (has_flat_part) {
      const int64_t from = flat.FirstAtOrBelow(v);
      rows.push_back(EllipseRow{v, from, from, flat.FirstAtOrBelow(v - 2)});
    } else {
      rows.push_back(EllipseRow{v, outline.first_column(), 0, 0});
    }
  }
}

// Calls visit(y, v) for the device rows of the clip that quarter row `row` shows: v is the row's
// signed doubled coordinate (negative below the centre).
template <typename Visit>
void ForEachDeviceRow(const EllipseRow& row, const EllipseBox& e, const Rect& clip, Visit&& visit) {
  auto one = [&](int64_t v) {
    const int64_t y = (e.centre_v - v) >> 1;
    if (y >= clip.top && y < clip.bottom) visit(static_cast<int32_t>(y), v);
  };
  one(row.v);
  if (row.v != 0) one(-row.v);
}

// Integers lo..hi; empty when lo > hi.
struct Interval {
  int64_t lo, hi;
  bool Empty() const { return lo > hi; }
  Interval Intersect(const Interval& o) const {
    return Interval{std::max(lo, o.lo), std::min(hi, o.hi)};
  }
};
constexpr int64_t kFar = int64_t{1} << 40;

// The u of row v with alpha * u + beta * v >= 0.
Interval HalfPlaneRow(int64_t alpha, int64_t beta, int64_t v) {
  const int64_t c = beta * v;
  if (alpha > 0) return Interval{CeilDiv(-c, alpha), kFar};
  if (alpha < 0) return Interval{-kFar, FloorDiv(c, -alpha)};
  return c >= 0 ? Interval{-kFar, kFar} : Interval{1, 0};
}

// The region of a pie slice around the centre: counterclockwise from ray s to ray e, both rays
// included. The rays are those of the drawn radii; which side of them the slice lies on follows
// their own turn, and the arc's where the radii lie on one line.
class Wedge {
 public:
  Wedge(const Sweep& arc, int64_t sx, int64_t sy, int64_t ex, int64_t ey) {
    if (sx == 0 && sy == 0) sx = 1;
    if (ex == 0 && ey == 0) ex = 1;
    sx_ = sx, sy_ = sy, ex_ = ex, ey_ = ey;
    const int64_t turn = Cross(sx, sy, ex, ey);
    const int64_t arc_turn = Cross(arc.sx(), arc.sy(), arc.ex(), arc.ey());
    if (arc.full()) {
      kind_ = Kind::kAll;
    } else if (turn > 0) {
      kind_ = Kind::kBetween;
    } else if (turn < 0) {
      kind_ = Kind::kOutside;
    } else if (sx * ex + sy * ey < 0) {
      kind_ = Kind::kHalf;
    } else {
      // One ray: the arc says whether the slice is all but nothing or all.
      kind_ = arc_turn > 0 ? Kind::kRay : Kind::kAll;
    }
  }

  // The parts of row v inside the wedge, in order; returns how many (0 to 2).
  int Row(int64_t v, Interval (&out)[2]) const {
    const Interval after_start = HalfPlaneRow(-sy_, sx_, v);
    const Interval before_end = HalfPlaneRow(ey_, -ex_, v);
    int n = 0;
    switch (kind_) {
      case Kind::kAll:
        out[n++] = Interval{-kFar, kFar};
        break;
      case Kind::kHalf:
        out[n++] = after_start;
        break;
      case Kind::kBetween:
        out[n++] = after_start.Intersect(before_end);
        break;
      case Kind::kRay:
        out[n++] = after_start.Intersect(before_end).Intersect(HalfPlaneRow(sx_, sy_, v));
        break;
      case Kind::kOutside:
        // Two half-lines, one running left and one right (or both the whole row).
        out[n++] = after_start.lo < before_end.lo ? after_start : before_end;
        out[n++] = after_start.lo < before_end.lo ? before_end : after_start;
        if (out[1].lo <= out[0].hi + 1) {
          out[0].hi = std::max(out[0].hi, out[1].hi);
          n = 1;
        }
        break;
    }
    if (n > 0 && out[0].Empty()) out[0] = out[--n];
    if (n > 1 && out[1].Empty()) --n;
    return n;
  }

 private:
  enum class Kind { kAll, kHalf, kBetween, kOutside, kRay };
  Kind kind_ = Kind::kAll;
  int64_t sx_ = 1, sy_ = 0, ex_ = 1, ey_ = 0;
};

// The interior of the ellipse, or of the part of it within a wedge, row by row.
template <typename Writer>
void FillInterior(const Writer& writer, const Rect& clip, const EllipseBox& e,
                  const QuarterOutline& outline, const std::vector<EllipseRow>& rows,
                  const Wedge* wedge) {
  const int64_t parity = e.a & 1;
  for (const EllipseRow& row : rows) {
    const int64_t last = row.end - 2;
    if (last < outline.first_column()) continue;
    if (wedge == nullptr) {
      // The whole row's interior: -last..last is on the lattice already.
      const int64_t left = std::max<int64_t>(e.X(-last), clip.left);
      const int64_t right = std::min<int64_t>(e.X(last) + 1, clip.right);
      if (left >= right) continue;
      ForEachDeviceRow(row, e, clip, [&](int32_t y, int64_t) {
        writer.Span(y, static_cast<int32_t>(left), static_cast<int32_t>(right));
      });
      continue;
    }
    ForEachDeviceRow(row, e, clip, [&](int32_t y, int64_t v) {
      Interval parts[2] = {Interval{-last, last}, Interval{1, 0}};
      const int count = wedge->Row(v, parts);
      for (int i = 0; i < count; ++i)
        parts[i] = parts[i].Intersect(Interval{-last, last});
      for (int i = 0; i < count; ++i) {
        // To the lattice of the row's pixels, then to device columns.
        int64_t lo = parts[i].lo, hi = parts[i].hi;
        if (((lo - parity) & 1) != 0) ++lo;
        if (((hi - parity) & 1) != 0) --hi;
        if (lo > hi) continue;
        const int64_t left = std::max<int64_t>(e.X(lo), clip.left);
        const int64_t right = std::min<int64_t>(e.X(hi) + 1, clip.right);
        if (left < right) {
          writer.Span(y, static_cast<int32_t>(left), static_cast<int32_t>(right));
        }
      }
    });
  }
}

// Takes the quarter rows that the clip shows into `rows` and fills the interior from them (within
// the wedge, when there is one).
void FillFromRows(DeviceContext& dc, const Rect& box, const Rect& clip, const EllipseBox& e,
                  const QuarterOutline& outline, std::vector<EllipseRow>& rows,
                  const Wedge* wedge) {
  QuarterRowsOf(outline, e, std::max(box.top, clip.top), std::min(box.bottom, clip.bottom), rows);
  WithBrushWriter(dc,
                  [&](const auto& writer) { FillInterior(writer, clip, e, outline, rows, wedge); });
}

// The whole outline of a solid one-pixel pen from the rows: the same pixels DrawThinArc lights,
// those on the axes once.
template <typename Writer>
void DrawOutlineRows(const Writer& writer, const Rect& clip, const EllipseBox& e,
                     const std::vector<EllipseRow>& rows, uint32_t pen) {
  // The device columns of lattice u lo..hi within the clip.
  auto columns = [&](int64_t lo, int64_t hi) {
    if (lo > hi) return PixelSpan{};
    return PixelSpan{static_cast<int32_t>(std::max<int64_t>(e.X(lo), clip.left)),
                     static_cast<int32_t>(std::min<int64_t>(e.X(hi) + 1, clip.right))};
  };
  for (const EllipseRow& row : rows) {
    const int64_t from = row.outline_from, to = row.outline_to - 2;
    if (from > to) continue;
    const PixelSpan right = columns(from, to), left = columns(-to, from == 0 ? -2 : -from);
    // Most rows hold a pixel or a few on each side.
    auto write = [&](int32_t y, const PixelSpan& span) {
      if (span.right - span.left == 1) {
        writer.Put(span.left, y, pen);
      } else if (!span.Empty()) {
        writer.Span(y, span.left, span.right, pen);
      }
    };
    ForEachDeviceRow(row, e, clip, [&](int32_t y, int64_t) {
      write(y, right);
      write(y, left);
    });
  }
}

// Gathers what an outline drawer writes, as spans. Pixels put one at a time by a one-pixel pen
// stay single, so that a dash's pixel and a gap's pixel at one place can be told apart.
class SpanCollector {
 public:
  SpanCollector(std::vector<RowSpan>& spans, bool join_runs)
      : spans_(&spans), join_runs_(join_runs) {}

  void Put(int32_t x, int32_t y, uint32_t value) const {
    if (join_runs_ && !spans_->empty()) {
      RowSpan& last = spans_->back();
      if (last.y == y && last.right == x && last.value == value) {
        ++last.right;
        return;
      }
    }
    spans_->push_back(RowSpan{y, x, x + 1, value});
  }
  void Span(int32_t y, int32_t left, int32_t right, uint32_t value) const {
    spans_->push_back(RowSpan{y, left, right, value});
  }

 private:
  std::vector<RowSpan>* spans_;
  bool join_runs_;
};

// Writes the gathered spans with every pixel once; where a pen pixel and a gap pixel fall on one
// place, the pen's wins.
template <typename Writer>
void WriteMerged(const Writer& writer, std::vector<RowSpan>& spans, uint32_t pen) {
  std::sort(spans.begin(), spans.end(), [pen](const RowSpan& a, const RowSpan& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.left != b.left) return a.left < b.left;
    return (a.value == pen) > (b.value == pen);
  });
  size_t i = 0;
  while (i < spans.size()) {
    RowSpan run = spans[i++];
    while (i < spans.size() && spans[i].y == run.y && spans[i].left <= run.right) {
      const RowSpan& next = spans[i++];
      if (next.value == run.value) {
        run.right = std::max(run.right, next.right);
      } else if (next.right > run.right) {
        // Another value beyond this run: it starts where the run ends.
        writer.Span(run.y, run.left, run.right, run.value);
        run = RowSpan{next.y, run.right, next.right, next.value};
      }
    }
    writer.Span(run.y, run.left, run.right, run.value);
  }
}

}  // namespace

Point PieRadiusEnd(const Rect& box, int32_t x, int32_t y) {
  const EllipseBox e(box);
  if (e.Empty()) return Point{x, y};
  int64_t su = e.U(x), sv = e.V(y);
  if (su == 0 && sv == 0) su = 1;
  double u = 0, v = 0;
  if (e.a == 0 || e.b == 0) {
    // A line: the ray meets it at its end when it runs along it, else at the centre.
    if (e.a == 0 && su == 0) v = sv > 0 ? static_cast<double>(e.b) : -static_cast<double>(e.b);
    if (e.b == 0 && sv == 0) u = su > 0 ? static_cast<double>(e.a) : -static_cast<double>(e.a);
  } else {
    const double nu = static_cast<double>(su) / static_cast<double>(e.a);
    const double nv = static_cast<double>(sv) / static_cast<double>(e.b);
    const double scale = 1 / std::sqrt(nu * nu + nv * nv);
    u = static_cast<double>(su) * scale;
    v = static_cast<double>(sv) * scale;
  }
  // Within the box, so the conversions stay in range.
  return Point{static_cast<int32_t>(std::floor((static_cast<double>(e.centre_u) + u) / 2 + 0.5)),
               static_cast<int32_t>(std::floor((static_cast<double>(e.centre_v) - v) / 2 + 0.5))};
}

void DeviceContext::FillEllipse(const Rect& box, RasterScratch& scratch) {
  if (!BrushPaints(*this) || clip_bounds_.Empty()) return;
  const EllipseBox e(box);
  if (e.Empty()) return;
  const QuarterOutline outline(e.a, e.b);
  std::vector<EllipseRow>& rows = scratch.ellipse_rows;
  FillFromRows(*this, box, clip_bounds_, e, outline, rows, nullptr);
}

void DeviceContext::Ellipse(const Rect& box, int32_t start_x, int32_t start_y, int32_t end_x,
                            int32_t end_y, RasterScratch& scratch) {
  if (bitmap_ == nullptr || clip_bounds_.Empty()) return;
  const EllipseBox e(box);
  if (e.Empty()) return;
  const Sweep sweep(e.U(start_x), e.V(start_y), e.U(end_x), e.V(end_y));
  if (pen_.style != PenStyle::kSolid || pen_.width > 1 || !sweep.full()) {
    FillEllipse(box, scratch);
    Arc(box, start_x, start_y, end_x, end_y);
    return;
  }
  // The common case in one pass over the rows: the square roots that place the outline's pixels
  // also end the interior's spans.
  const QuarterOutline outline(e.a, e.b);
  std::vector<EllipseRow>& rows = scratch.ellipse_rows;
  FillFromRows(*this, box, clip_bounds_, e, outline, rows, nullptr);
  const uint32_t pen = PixelValue(pen_.colour);
  WithPenWriter(*bitmap_, raster_op_,
                [&](const auto& writer) { DrawOutlineRows(writer, clip_bounds_, e, rows, pen); });
}

void DeviceContext::Pie(const Rect& box, int32_t start_x, int32_t start_y, int32_t end_x,
                        int32_t end_y, RasterScratch& scratch) {
  if (bitmap_ == nullptr || clip_bounds_.Empty()) return;
  const EllipseBox e(box);
  if (e.Empty()) return;
  const Sweep sweep(e.U(start_x), e.V(start_y), e.U(end_x), e.V(end_y));
  const Point start_end = PieRadiusEnd(box, start_x, start_y);
  const Point end_end = PieRadiusEnd(box, end_x, end_y);
  const Wedge wedge(sweep, e.U(start_end.x), e.V(start_end.y), e.U(end_end.x), e.V(end_end.y));
  FillFromRows(*this, box, clip_bounds_, e, QuarterOutline(e.a, e.b), scratch.ellipse_rows, &wedge);
  if (pen_.style == PenStyle::kNull) return;

  // The outline: arc and radii gathered, then written merged.
  const Point centre{static_cast<int32_t>(FloorDiv(e.centre_u, 2)),
                     static_cast<int32_t>(FloorDiv(e.centre_v, 2))};
  const uint32_t pen = PixelValue(pen_.colour);
  std::vector<RowSpan>& spans = scratch.spans;
  spans.clear();
  if (pen_.width > 1) {
    const SpanCollector collector(spans, true);
    DrawWideArc(collector, clip_bounds_, e.centre_u, e.centre_v, e.a, e.b, sweep, pen_.width, pen);
    for (const Point radius_end : {start_end, end_end}) {
      const Capsule capsule{static_cast<double>(centre.x), static_cast<double>(centre.y),
                            static_cast<double>(radius_end.x), static_cast<double>(radius_end.y),
                            pen_.width / 2.0};
      const PixelSpan rows =
          SpanOf(capsule.Top(), capsule.Bottom(), clip_bounds_.top, clip_bounds_.bottom);
      for (int32_t y = rows.left; y < rows.right; ++y) {
        const Range r = capsule.Row(y);
        const PixelSpan span = SpanOf(r.lo, r.hi, clip_bounds_.left, clip_bounds_.right);
        if (!span.Empty()) collector.Span(y, span.left, span.right, pen);
      }
    }
  } else {
    const SpanCollector collector(spans, false);
    const QuarterOutline outline(e.a, e.b);
    const DashPattern dashes = DashPatternOf(pen_.style);
    const int64_t dash_start = dashes.length == 1 ? 0 : StartPosition(outline, e.a, e.b, sweep);
    const bool paint_gaps = background_mode_ == BackgroundMode::kOpaque;
    const uint32_t back = PixelValue(back_colour_);
    DrawThinArc(collector, clip_bounds_, e.centre_u, e.centre_v, outline, sweep, dashes, dash_start,
                pen, back, paint_gaps);
    // Each radius as a line from the centre with both ends, dashes starting at the centre.
    auto put = [&](int64_t index, int32_t x, int32_t y) {
      if ((dashes.bits >> (index % dashes.length)) & 1) {
        collector.Put(x, y, pen);
      } else if (paint_gaps) {
        collector.Put(x, y, back);
      }
    };
    for (const Point radius_end : {start_end, end_end}) {
      const DigitalLine line(centre.x, centre.y, radius_end.x, radius_end.y);
      const IndexRange visible = line.Within(clip_bounds_);
      int64_t index = visible.first;
      line.Walk(visible, [&](int32_t x, int32_t y) { put(index++, x, y); });
      if (clip_bounds_.Contains(radius_end.x, radius_end.y)) {
        put(line.size(), radius_end.x, radius_end.y);
      }
    }
  }
  if (spans.empty()) return;
  WithPenWriter(*bitmap_, raster_op_, [&](const auto& writer) { WriteMerged(writer, spans, pen); });
}

}  // namespace lumivex
