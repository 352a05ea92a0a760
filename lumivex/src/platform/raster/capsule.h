// The shape a round pen sweeps along a segment: the segment widened by half the pen's width on
// every side, with round ends. Wide lines, wide polylines and the radii of wide pie slices are
// drawn row by row from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumivex {

// A real interval; empty when !(lo <= hi).
struct Range {
  double lo, hi;
};

// The values of t with lo <= slope * t + c <= hi.
inline Range Solve(double slope, double c, double lo, double hi) {
  constexpr double kAll = 1e300;
  if (slope == 0) return lo <= c && c <= hi ? Range{-kAll, kAll} : Range{kAll, -kAll};
  const double a = (lo - c) / slope, b = (hi - c) / slope;
  return slope > 0 ? Range{a, b} : Range{b, a};
}

// The segment from (ax, ay) to (bx, by) widened by `half` on every side with round ends. Convex,
// so its row is one interval: the union of the two end discs' rows and the rectangle's row.
struct Capsule {
  double ax, ay, bx, by, half;

  double Top() const { return std::min(ay, by) - half; }
  double Bottom() const { return std::max(ay, by) + half; }

  Range Row(double y) const {
    Range row{1, -1};
    auto add = [&row](Range r) {
      if (!(r.lo <= r.hi)) return;
      if (!(row.lo <= row.hi)) {
        row = r;
      } else {
        row = Range{std::min(row.lo, r.lo), std::max(row.hi, r.hi)};
      }
    };
    for (const auto& [cx, cy] : {std::pair{ax, ay}, std::pair{bx, by}}) {
      const double dy = y - cy;
      if (dy * dy <= half * half) {
        const double chord = std::sqrt(half * half - dy * dy);
        add(Range{cx - chord, cx + chord});
      }
    }
    const double dx = bx - ax, dy = by - ay;
    const double length_squared = dx * dx + dy * dy;
    if (length_squared > 0) {
      // With t = x - ax: 0 <= (p - a).d <= |d|^2 and |d x (p - a)| <= half * |d|.
      const double q = y - ay;
      const double reach = half * std::sqrt(length_squared);
      const Range along = Solve(dx, q * dy, 0, length_squared);
      const Range across = Solve(-dy, dx * q, -reach, reach);
      add(Range{std::max(along.lo, across.lo) + ax, std::min(along.hi, across.hi) + ax});
    }
    return row;
  }
};

}  // namespace lumivex
