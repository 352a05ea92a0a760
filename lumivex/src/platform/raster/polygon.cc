// Polygon fills: the even-odd interior of a polygon of any number of points, a row at a time.
//
// A pixel is inside when its centre is. Row y crosses the edges whose rows top..bottom-1 hold it
// (an edge's lower end belongs to the edge that follows), and with the crossings in order the
// pixels from the ceiling of the first up to the ceiling of the second, exclusive, lie inside,
// then those between the third and the fourth, and so on. Only the ceilings matter, so crossings
// are kept as integers: each edge is stepped from row to row with an exact error term, and no
// polygon, however large or thin, is filled with a rounding error.
//
// The edges are sorted once by their first row. The edges crossing the current row are kept in
// order: those that start on a row are put in their places (edges leaving one point ordered by
// slope), those that end leave, and after each step the order is checked in the same pass; only
// edges that cross each other put it out, and it is mended by insertion, or past a budget of moves
// by a sort. So n points never cost n squared: the time is O(n log n) plus the crossings of the
// rows within the clip bounds.
#include <algorithm>
#include <climits>

#include "platform/raster/brush_writer.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The edge from a to b (a.y != b.y) as it enters the rows of the clip, or false when it crosses
// none of them.
bool MakeEdge(Point a, Point b, const Rect& clip, PolygonEdge& edge) {
  if (a.y > b.y) std::swap(a, b);
  if (b.y <= clip.top || a.y >= clip.bottom) return false;
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  edge.first = std::max(a.y, clip.top);
  edge.end = std::min(b.y, clip.bottom);
  edge.height = static_cast<int32_t>(dy);
  const int64_t step = FloorDiv(dx, dy);
  edge.step = static_cast<int32_t>(step);
  edge.step_remainder = static_cast<int32_t>(dx - step * dy);
  // The crossing on the first row: a.x + (first - a.y) * dx / dy, split into whole and remainder.
  const int64_t along = (int64_t{edge.first} - a.y) * dx;
  const int64_t whole = FloorDiv(along, dy);
  edge.x = static_cast<int32_t>(a.x + whole);
  edge.remainder = static_cast<int32_t>(along - whole * dy);
  edge.crossing = edge.x + (edge.remainder > 0 ? 1 : 0);
  return true;
}

// Whether edge a comes before edge b on the current row: by crossing, then by exact position
// (x + remainder / height), then, for edges leaving one point, by slope, so that edges that do
// not cross stay in order on the rows that follow.
bool Before(const PolygonEdge& a, const PolygonEdge& b) {
  if (a.crossing != b.crossing) return a.crossing < b.crossing;
  const int64_t position = (int64_t{a.x} - b.x) * a.height * b.height +
                           int64_t{a.remainder} * b.height - int64_t{b.remainder} * a.height;
  if (position != 0) return position < 0;
  if (a.step != b.step) return a.step < b.step;
  return int64_t{a.step_remainder} * b.height < int64_t{b.step_remainder} * a.height;
}

// Steps the edge to the next row, without a branch: whether a remainder carries is as good as
// random from row to row.
void Advance(PolygonEdge& e) {
  const int32_t r = e.remainder + e.step_remainder;
  const int32_t carry = -static_cast<int32_t>(r >= e.height);  // 0 or all ones
  e.remainder = r - (e.height & carry);
  e.x += e.step - carry;
  e.crossing = e.x + static_cast<int32_t>(e.remainder > 0);
}

// Puts the edges back in order of their crossings: by insertion while that stays cheap (edges
// that cross swap places with a neighbour or two), else by sort.
void SortByCrossing(std::vector<PolygonEdge>& edges) {
  const size_t n = edges.size();
  size_t budget = 4 * n + 16;
  for (size_t i = 1; i < n; ++i) {
    if (!Before(edges[i], edges[i - 1])) continue;
    const PolygonEdge item = edges[i];
    size_t j = i;
    while (j > 0 && Before(item, edges[j - 1])) {
      edges[j] = edges[j - 1];
      --j;
      if (--budget == 0) {
        edges[j] = item;
        std::sort(edges.begin(), edges.end(), Before);
        return;
      }
    }
    edges[j] = item;
  }
}

template <typename Writer>
void FillRows(const Writer& writer, const Rect& clip, std::vector<PolygonEdge>& edges,
              std::vector<PolygonEdge>& active) {
  active.clear();
  auto next = edges.begin();
  int32_t y = edges.front().first;
  int32_t first_end = INT32_MAX;
  while (y < clip.bottom) {
    // The edges that start on this row join the others in order: a few are put in their places,
    // many are added and sorted.
    if (next != edges.end() && next->first == y) {
      const auto starting = next;
      while (next != edges.end() && next->first == y) {
        first_end = std::min(first_end, next->end);
        ++next;
      }
      if (next - starting <= 8) {
        for (auto e = starting; e != next; ++e)
          active.insert(std::upper_bound(active.begin(), active.end(), *e, Before), *e);
      } else {
        active.insert(active.end(), starting, next);
        SortByCrossing(active);
      }
    }
    if (active.empty()) {
      if (next == edges.end()) return;
      y = next->first;
      continue;
    }
    // The spans between the first and second crossing, the third and fourth, and so on.
    const size_t n = active.size();
    for (size_t k = 0; k + 1 < n; k += 2) {
      const int32_t left = std::max(active[k].crossing, clip.left);
      const int32_t right = std::min(active[k + 1].crossing, clip.right);
      if (left < right) writer.Span(y, left, right);
    }
    // On to the next row: the edges that end here leave, the others step.
    ++y;
    if (first_end <= y) {
      size_t kept = 0;
      first_end = INT32_MAX;
      for (size_t i = 0; i < n; ++i) {
        if (active[i].end <= y) continue;
        if (kept != i) active[kept] = active[i];
        first_end = std::min(first_end, active[kept].end);
        ++kept;
      }
      active.resize(kept);
    }
    bool in_order = true;
    for (size_t i = 0; i < active.size(); ++i) {
      Advance(active[i]);
      in_order &= i == 0 || active[i - 1].crossing <= active[i].crossing;
    }
    if (!in_order) SortByCrossing(active);
  }
}

}  // namespace

void DeviceContext::FillPolygon(const Point* points, size_t count, RasterScratch& scratch) {
  if (count < 3 || !BrushPaints(*this) || clip_bounds_.Empty()) return;
  std::vector<PolygonEdge>& edges = scratch.edges;
  edges.clear();
  for (size_t i = 0; i < count; ++i) {
    const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
    PolygonEdge edge;
    if (a.y != b.y && MakeEdge(a, b, clip_bounds_, edge)) edges.push_back(edge);
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(),
            [](const PolygonEdge& a, const PolygonEdge& b) { return a.first < b.first; });
  WithBrushWriter(*this, [&](const auto& writer) {
    FillRows(writer, clip_bounds_, edges, scratch.active_edges);
  });
}

}  // namespace lumivex
