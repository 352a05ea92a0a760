// Polygon fills: the even-odd interior of a polygon of any number of points, a row at a time.
//
// A pixel is inside when its centre is. Row y crosses the edges whose rows top..bottom-1 hold it
// (an edge's lower end belongs to the edge that follows), and with the crossings in order the
// pixels from the ceiling of the first up to the ceiling of the second, exclusive, lie inside,
// then those between the third and the fourth, and so on. Only the ceilings matter, so crossings
// are kept as integers: each edge is stepped from row to row with an exact error term, and no
// polygon, however large or thin, is filled with a rounding error.
//
// The edges are sorted once by their first row, and a row's crossings are put in order from the
// last row's order by insertion: one pass for the usual polygon, whose edges seldom cross. Past a
// budget of moves the row is sorted outright, so n points never cost n squared: the time is
// O(n log n) plus the crossings of the rows within the clip bounds.
#include <algorithm>

#include "platform/raster/brush_writer.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The ceiling of the edge's crossing with the current row.
int32_t Crossing(const PolygonEdge& e) {
  return e.x + (e.remainder > 0 ? 1 : 0);
}

void Advance(PolygonEdge& e) {
  e.x += e.step;
  e.remainder += e.step_remainder;
  if (e.remainder >= e.height) {
    ++e.x;
    e.remainder -= e.height;
  }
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
  return true;
}

// Puts the edges in order of their crossings: by insertion while that stays cheap, else by sort.
void SortByCrossing(std::vector<PolygonEdge>& edges) {
  const size_t n = edges.size();
  size_t budget = 4 * n + 16;
  for (size_t i = 1; i < n; ++i) {
    const int32_t key = Crossing(edges[i]);
    if (Crossing(edges[i - 1]) <= key) continue;
    const PolygonEdge item = edges[i];
    size_t j = i;
    while (j > 0 && Crossing(edges[j - 1]) > key) {
      edges[j] = edges[j - 1];
      --j;
      if (--budget == 0) {
        edges[j] = item;
        std::sort(edges.begin(), edges.end(), [](const PolygonEdge& a, const PolygonEdge& b) {
          return Crossing(a) < Crossing(b);
        });
        return;
      }
    }
    edges[j] = item;
  }
}

template <typename Writer>
void FillRows(const Writer& writer, const Rect& clip, const std::vector<PolygonEdge>& edges,
              std::vector<PolygonEdge>& active) {
  active.clear();
  size_t next = 0;
  int32_t y = edges.front().first;
  while (y < clip.bottom) {
    active.erase(std::remove_if(active.begin(), active.end(),
                                [y](const PolygonEdge& e) { return e.end <= y; }),
                 active.end());
    while (next < edges.size() && edges[next].first == y)
      active.push_back(edges[next++]);
    if (active.empty()) {
      if (next == edges.size()) return;
      y = edges[next].first;
      continue;
    }
    SortByCrossing(active);
    for (size_t k = 0; k + 1 < active.size(); k += 2) {
      const int32_t left = std::max(Crossing(active[k]), clip.left);
      const int32_t right = std::min(Crossing(active[k + 1]), clip.right);
      if (left < right) writer.Span(y, left, right);
    }
    for (PolygonEdge& e : active)
      Advance(e);
    ++y;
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
