// Polygon fills: the even-odd interior of a polygon of any number of points.
//
// A pixel is inside when its centre is. Row y crosses the edges whose rows top..bottom-1 hold it
// (an edge's lower end belongs to the edge that follows); with the crossings in order, the pixels
// from the ceiling of the first up to the ceiling of the second, exclusive, lie inside, then
// those between the third and the fourth, and so on. Put another way, a pixel is inside when an
// odd number of the row's crossings have their ceilings at or left of it. So the crossings need
// no order: each one flips a byte at its ceiling in a map of the row, and the bytes left set are,
// from left to right, where the row's spans start and end (two crossings at one place cancel, and
// spans that touch come out as one). Crossings left or right of the clip bounds flip the byte at
// the bound, which keeps the count of every pixel within them.
//
// Only the ceilings matter, and they are found without rounding error for every polygon. An edge
// h rows high with both ends within 2^21 columns of the map (every edge of a 16-bit canvas) is
// stepped in fixed point with 40 fractional bits, its slope rounded down: after j < h rows the
// position lies less than j / 2^40 <= 1 / h to the left of the exact one, and as the exact
// position is a multiple of 1 / h, both have the same ceiling. Larger edges are stepped with an
// exact integer error term.
//
// The map covers the rows of a band at a time, small enough to stay in the cache. Edges are walked
// one after the other through the band's rows, then the band's rows are read, written as spans and
// cleared. Edges are put in the band where they start by a counting sort, and those that go on
// carry their position to the next band, so n points cost O(n) plus the crossings and the map's
// bytes within the clip bounds: never n squared.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "platform/raster/brush_writer.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

// The map of a band holds about this many bytes.
constexpr size_t kBandBytes = size_t{1} << 15;

constexpr int kFractionBits = 40;
constexpr int64_t kOne = int64_t{1} << kFractionBits;
// Bounds within which fixed point finds every ceiling (see above), and its values fit 63 bits.
constexpr int64_t kFixedMaxHeight = int64_t{1} << 20;
constexpr int64_t kFixedMaxColumn = int64_t{1} << 21;

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The edge from a to b (a.y != b.y) on rows first..end-1 of [top, bottom), with columns counted
// from `origin`, in a map `width` + 1 columns wide; false when it crosses none of those rows.
bool MakeEdge(Point a, Point b, int32_t top, int32_t bottom, int32_t origin, int64_t width,
              PolygonEdge& edge) {
  if (a.y > b.y) std::swap(a, b);
  if (b.y <= top || a.y >= bottom) return false;
  const int64_t ax = int64_t{a.x} - origin, bx = int64_t{b.x} - origin;
  const int64_t dx = bx - ax, h = int64_t{b.y} - a.y;
  edge.first = std::max(a.y, top);
  edge.end = std::min(b.y, bottom);
  const int64_t k = int64_t{edge.first} - a.y;  // rows skipped above the clip bounds
  const bool clamp = std::min(ax, bx) < 0 || std::max(ax, bx) > width;
  if (h <= kFixedMaxHeight && std::max(std::abs(ax), std::abs(bx)) <= kFixedMaxColumn) {
    edge.walk = clamp ? EdgeWalk::kFixedClamped : EdgeWalk::kFixed;
    edge.step = FloorDiv(dx * kOne, h);
    // Biased by kOne - 1 so that a shift gives the ceiling.
    edge.at = ax * kOne + (kOne - 1) + k * edge.step;
    return true;
  }
  // Each row adds dx / h = step - step_remainder / h, with 0 <= step_remainder < h.
  edge.walk = EdgeWalk::kExact;
  edge.step = -FloorDiv(-dx, h);
  edge.step_remainder = edge.step * h - dx;
  edge.height = h;
  // On row a.y + k the crossing is ax + k * step - k * step_remainder / h. k * step_remainder <
  // h * h fits in 64 unsigned bits, and so does the crossing taken modulo 2^64 on the way (it
  // lies between ax and bx).
  const uint64_t behind = static_cast<uint64_t>(k) * static_cast<uint64_t>(edge.step_remainder);
  const uint64_t whole = behind / static_cast<uint64_t>(h);
  const uint64_t remainder = behind % static_cast<uint64_t>(h);
  // The crossing is at - remainder / h: its ceiling is `at`.
  edge.at =
      static_cast<int64_t>(static_cast<uint64_t>(ax) +
                           static_cast<uint64_t>(k) * static_cast<uint64_t>(edge.step) - whole);
  edge.behind = static_cast<int64_t>(remainder) - h;
  return true;
}

// Flips the byte of each crossing of the edge on `rows` rows, starting in `row` (the map's rows
// are `stride` apart), and leaves the edge on the row after them. Crossings are clamped to
// 0..width unless the edge lies within them.
template <bool kClamp>
void WalkFixed(PolygonEdge& edge, int32_t rows, uint8_t* row, size_t stride, int64_t width) {
  int64_t at = edge.at;
  const int64_t step = edge.step;
  for (const uint8_t* end = row + static_cast<size_t>(rows) * stride; row != end;
       row += stride, at += step) {
    const int64_t x = at >> kFractionBits;
    row[kClamp ? std::clamp<int64_t>(x, 0, width) : x] ^= 1;
  }
  edge.at = at;
}

void WalkExact(PolygonEdge& edge, int32_t rows, uint8_t* row, size_t stride, int64_t width) {
  int64_t at = edge.at, behind = edge.behind;
  const int64_t step = edge.step, step_remainder = edge.step_remainder, height = edge.height;
  for (int32_t i = 0; i < rows; ++i, row += stride) {
    row[std::clamp<int64_t>(at, 0, width)] ^= 1;
    // behind = remainder - height; a remainder that reaches the height carries.
    const int64_t next = behind + step_remainder;
    const bool carry = next >= 0;
    behind = carry ? next - height : next;
    at += step - carry;
  }
  edge.at = at;
  edge.behind = behind;
}

// Walks the edges through band rows top..bottom-1 and keeps, in order, those that go on below.
void WalkBand(std::vector<PolygonEdge>& edges, int32_t top, int32_t bottom, uint8_t* map,
              size_t stride, int64_t width) {
  size_t kept = 0;
  for (PolygonEdge& edge : edges) {
    const int32_t first = std::max(edge.first, top), last = std::min(edge.end, bottom);
    uint8_t* row = map + static_cast<size_t>(first - top) * stride;
    switch (edge.walk) {
      case EdgeWalk::kFixed:
        WalkFixed<false>(edge, last - first, row, stride, width);
        break;
      case EdgeWalk::kFixedClamped:
        WalkFixed<true>(edge, last - first, row, stride, width);
        break;
      case EdgeWalk::kExact:
        WalkExact(edge, last - first, row, stride, width);
        break;
    }
    if (edge.end > bottom) edges[kept++] = edge;
  }
  edges.resize(kept);
}

// The bytes (each 0 or 1) of 8 bytes of the map, as the bits of a byte in column order.
uint64_t ColumnBits(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::little) {
    return (word * 0x0102040810204080u) >> 56;
  } else {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= uint64_t{bytes[i]} << i;
    return bits;
  }
}

// Writes the spans of band rows top..bottom-1 and clears their bytes. A row's set bytes are
// listed first, in column order, 64 bytes at a time and without a branch on their number but one
// for every eight, then taken in pairs. `columns` has room for stride + 8 entries.
template <typename Writer>
void WriteBand(const Writer& writer, int32_t top, int32_t bottom, uint8_t* map, size_t stride,
               int32_t origin, int32_t* columns) {
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = map + static_cast<size_t>(y - top) * stride;
    size_t n = 0;
    for (size_t i = 0; i < stride; i += 64) {
      uint64_t bits = 0;
      for (size_t j = 0; j < 8; ++j)
        bits |= ColumnBits(row + i + 8 * j) << (8 * j);
      const int32_t base = origin + static_cast<int32_t>(i);
      do {
        for (int k = 0; k < 8; ++k) {
          columns[n] = base + std::countr_zero(bits);
          n += bits != 0;
          bits &= bits - 1;
        }
      } while (bits != 0);
    }
    for (size_t k = 0; k + 1 < n; k += 2)
      writer.Span(y, columns[k], columns[k + 1]);
  }
  std::memset(map, 0, static_cast<size_t>(bottom - top) * stride);
}

}  // namespace

void DeviceContext::FillPolygon(const Point* points, size_t count, RasterScratch& scratch) {
  if (count < 3 || !BrushPaints(*this) || clip_bounds_.Empty()) return;
  // The rows and columns where crossings can fall: ceilings lie between the points' x.
  int32_t x_min = INT32_MAX, x_max = INT32_MIN, y_min = INT32_MAX, y_max = INT32_MIN;
  for (size_t i = 0; i < count; ++i) {
    x_min = std::min(x_min, points[i].x);
    x_max = std::max(x_max, points[i].x);
    y_min = std::min(y_min, points[i].y);
    y_max = std::max(y_max, points[i].y);
  }
  const int32_t top = std::max(y_min, clip_bounds_.top);
  const int32_t bottom = std::min(y_max, clip_bounds_.bottom);
  const int32_t left = std::max(x_min, clip_bounds_.left);
  const int32_t right = std::min(x_max, clip_bounds_.right);
  // Crossings all at or left of the clip bounds, or all at or right of them, leave no pixel
  // within them inside.
  if (top >= bottom || left >= right) return;
  // Bytes 0..width of a map row stand for columns left..right; rows are read 64 bytes at a time.
  const int64_t width = right - left;
  const size_t stride = (static_cast<size_t>(width) + 64) / 64 * 64;
  const int32_t band_rows =
      static_cast<int32_t>(std::clamp<size_t>(kBandBytes / stride, 1, size_t(bottom - top)));
  const size_t bands = static_cast<size_t>((bottom - top - 1) / band_rows) + 1;

  std::vector<PolygonEdge>& edges = scratch.edges;
  edges.clear();
  for (size_t i = 0; i < count; ++i) {
    const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
    PolygonEdge edge;
    if (a.y != b.y && MakeEdge(a, b, top, bottom, left, width, edge)) edges.push_back(edge);
  }
  if (edges.empty()) return;

  std::vector<uint64_t>& words = scratch.parity;
  if (words.size() * 8 < static_cast<size_t>(band_rows) * stride) {
    words.resize(static_cast<size_t>(band_rows) * stride / 8);  // zeros, like the rest of it
  }
  uint8_t* map = reinterpret_cast<uint8_t*>(words.data());
  std::vector<int32_t>& columns = scratch.columns;
  if (columns.size() < stride + 8) columns.resize(stride + 8);
  std::vector<PolygonEdge>& active = scratch.active_edges;
  std::vector<uint32_t>& starts = scratch.band_starts;
  if (bands > 1) {
    // By band of their first rows, in one pass: band b's edges are then those from starts[b] on.
    starts.assign(bands + 1, 0);
    for (const PolygonEdge& e : edges)
      ++starts[static_cast<size_t>((e.first - top) / band_rows) + 1];
    for (size_t b = 1; b <= bands; ++b)
      starts[b] += starts[b - 1];
    active.resize(edges.size());
    for (const PolygonEdge& e : edges)
      active[starts[static_cast<size_t>((e.first - top) / band_rows)]++] = e;
    edges.swap(active);
    // Each starts[b] has moved on to where band b + 1's edges begin.
  }
  WithBrushWriter(*this, [&](const auto& writer) {
    active.clear();
    size_t next = 0;
    for (size_t b = 0; b < bands; ++b) {
      const int32_t band_top = top + static_cast<int32_t>(b) * band_rows;
      const int32_t band_bottom = std::min(band_top + band_rows, bottom);
      if (bands == 1) {
        WalkBand(edges, band_top, band_bottom, map, stride, width);
      } else {
        active.insert(active.end(), edges.begin() + static_cast<std::ptrdiff_t>(next),
                      edges.begin() + static_cast<std::ptrdiff_t>(starts[b]));
        next = starts[b];
        WalkBand(active, band_top, band_bottom, map, stride, width);
      }
      WriteBand(writer, band_top, band_bottom, map, stride, left, columns.data());
    }
  });
}

}  // namespace lumivex
