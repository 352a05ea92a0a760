// Polygon fills: the even-odd interior of a polygon of any number of points.
//
// A pixel is inside when its centre is. Row y crosses the edges whose rows top..bottom-1 hold it
// (an edge's lower end belongs to the edge that follows); with the crossings in order, the pixels
// from the ceiling of the first up to the ceiling of the second, exclusive, lie inside, then
// those between the third and the fourth, and so on. Put another way, a pixel is inside when an
// odd number of the row's crossings have their ceilings at or left of it. So the crossings need
// no order: each one flips a mark at its ceiling in a map of the row (a byte a column), and the
// marks left set are, from left to right, where the row's spans start and end. Two crossings at
// one place cancel, and spans that touch come out as one. Crossings left or right of the clip
// bounds flip the mark at the bound, which keeps the count of every pixel within them.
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
// bytes within the clip bounds: never n squared. (Bitmaps wider than a map row are filled in
// strips side by side.)
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/raster/brush_writer.h"
#include "platform/raster/raster_scratch.h"

namespace lumivex {

namespace {

// The map of a band holds about this many bytes.
constexpr size_t kBandBytes = size_t{1} << 18;
// The widest strip: its columns, counted from its left, fit 16 bits.
constexpr int32_t kStripWidth = int32_t{1} << 15;

constexpr int kFractionBits = 40;
constexpr int64_t kOne = int64_t{1} << kFractionBits;
// Bounds within which fixed point finds every ceiling (see above) and stays within 63 bits.
constexpr int64_t kFixedMaxHeight = int64_t{1} << 20;
constexpr int64_t kFixedMaxColumn = int64_t{1} << 21;

// The mark a crossing flips in its byte of the map: the top bit, which SSE2 gathers 16 at a time.
constexpr uint8_t kMark = 0x80;

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The edge from a to b (a.y != b.y) on rows first..end-1 of [top, bottom), with columns counted
// from `origin`, in a map of columns 0..width; false when it crosses none of those rows.
bool MakeEdge(Point a, Point b, int32_t top, int32_t bottom, int32_t origin, int64_t width,
              PolygonEdge& edge) {
  if (a.y > b.y) std::swap(a, b);
  if (b.y <= top || a.y >= bottom) return false;
  const int64_t ax = int64_t{a.x} - origin, bx = int64_t{b.x} - origin;
  const int64_t dx = bx - ax, h = int64_t{b.y} - a.y;
  edge.first = std::max(a.y, top);
  edge.end = std::min(b.y, bottom);
  const int64_t k = int64_t{edge.first} - a.y;  // rows above the clip bounds
  if (h <= kFixedMaxHeight && std::max(std::abs(ax), std::abs(bx)) <= kFixedMaxColumn) {
    const bool within = std::min(ax, bx) >= 0 && std::max(ax, bx) <= width;
    edge.walk = within ? EdgeWalk::kFixed : EdgeWalk::kFixedClamped;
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

// The edges of the polygon that cross rows top..bottom-1, as MakeEdge makes them, in edges[0..n)
// (the vector only grows); returns n.
size_t MakeEdges(const Point* points, size_t count, int32_t top, int32_t bottom, int32_t origin,
                 int64_t width, std::vector<PolygonEdge>& edges) {
  if (edges.size() < count) edges.resize(count);
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
    n += a.y != b.y && MakeEdge(a, b, top, bottom, origin, width, edges[n]);
  }
  return n;
}

// Flips the mark of each crossing of the edge on `rows` rows of the map from byte `offset` on (its
// rows are `stride` apart), and leaves the edge on the row after them.
//
// An edge within the map is stepped by its address in the map in fixed point, which moves by the
// stride and the slope together, four rows a time; the last one to three rows are stepped as
// many times as the others, the rows past the edge flipping the spare byte instead.
void WalkFixed(PolygonEdge& edge, int32_t rows, uint8_t* map, size_t offset, size_t stride,
               uint8_t* spare) {
  const int64_t step = edge.step + static_cast<int64_t>(stride) * kOne;
  int64_t at = edge.at + static_cast<int64_t>(offset) * kOne;
  for (const int64_t end = at + (rows & ~3) * step; at != end; at += 4 * step) {
    map[at >> kFractionBits] ^= kMark;
    map[(at + step) >> kFractionBits] ^= kMark;
    map[(at + 2 * step) >> kFractionBits] ^= kMark;
    map[(at + 3 * step) >> kFractionBits] ^= kMark;
  }
  for (int32_t i = 0; i < 3; ++i, at += step)
    *(i < (rows & 3) ? map + (at >> kFractionBits) : spare) ^= kMark;
  edge.at += rows * edge.step;
}

// Others have their crossings clamped to columns 0..width.
void WalkFixedClamped(PolygonEdge& edge, int32_t rows, uint8_t* row, size_t stride, int64_t width) {
  int64_t at = edge.at;
  const int64_t step = edge.step;
  for (const uint8_t* end = row + static_cast<size_t>(rows) * stride; row != end;
       row += stride, at += step) {
    row[std::clamp<int64_t>(at >> kFractionBits, 0, width)] ^= kMark;
  }
  edge.at = at;
}

void WalkExact(PolygonEdge& edge, int32_t rows, uint8_t* row, size_t stride, int64_t width) {
  int64_t at = edge.at, behind = edge.behind;
  const int64_t step = edge.step, step_remainder = edge.step_remainder, height = edge.height;
  for (int32_t i = 0; i < rows; ++i, row += stride) {
    row[std::clamp<int64_t>(at, 0, width)] ^= kMark;
    // behind = remainder - height; a remainder that reaches the height carries.
    const int64_t next = behind + step_remainder;
    const bool carry = next >= 0;
    behind = carry ? next - height : next;
    at += step - carry;
  }
  edge.at = at;
  edge.behind = behind;
}

// The map of a band: rows of `stride` bytes standing for columns 0..width (the rest stay clear),
// and a spare byte after them.
struct Map {
  uint8_t* bytes;
  size_t stride;
  int64_t width;
  uint8_t* spare;
};

// Walks edges[0..n) through band rows top..bottom-1 and keeps, in order, those that go on below;
// returns how many.
size_t WalkBand(PolygonEdge* edges, size_t n, int32_t top, int32_t bottom, const Map& map) {
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    PolygonEdge& edge = edges[i];
    const int32_t first = std::max(edge.first, top), last = std::min(edge.end, bottom);
    const size_t offset = static_cast<size_t>(first - top) * map.stride;
    switch (edge.walk) {
      case EdgeWalk::kFixed:
        WalkFixed(edge, last - first, map.bytes, offset, map.stride, map.spare);
        break;
      case EdgeWalk::kFixedClamped:
        WalkFixedClamped(edge, last - first, map.bytes + offset, map.stride, map.width);
        break;
      case EdgeWalk::kExact:
        WalkExact(edge, last - first, map.bytes + offset, map.stride, map.width);
        break;
    }
    if (edge.end > bottom) edges[kept++] = edge;
  }
  return kept;
}

#if defined(__SSE2__)
// For each byte, the positions of its set bits (a byte each, in a word) and how many there are.
struct BitPositions {
  uint64_t positions[256];
  uint8_t count[256];
};
constexpr BitPositions MakeBitPositions() {
  BitPositions table{};
  for (int b = 0; b < 256; ++b) {
    int n = 0;
    for (int i = 0; i < 8; ++i) {
      if ((b >> i) & 1) table.positions[b] |= uint64_t(i) << (8 * n++);
    }
    table.count[b] = static_cast<uint8_t>(n);
  }
  return table;
}
constexpr BitPositions kBitPositions = MakeBitPositions();
#endif

// Lists the columns of the marks in 64 bytes of a map row, the first standing for column `first`,
// from columns[n] on (writing up to 8 entries past the last), clears them, and returns n plus
// their number. Without a branch on the marks but one for 64 bytes without any.
size_t ListMarks(uint8_t* bytes, uint16_t first, uint16_t* columns, size_t n) {
#if defined(__SSE2__)
  uint64_t marks = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    marks |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v))) << (16 * i);
  }
  if (marks == 0) return n;
  std::memset(bytes, 0, 64);
  __m128i column = _mm_set1_epi16(static_cast<int16_t>(first));
  for (int j = 0; j < 8; ++j) {
    // The positions of this byte of marks, spread to 16 bits and offset by its first column.
    const unsigned b = (marks >> (8 * j)) & 0xFF;
    const __m128i positions = _mm_unpacklo_epi8(
        _mm_cvtsi64_si128(static_cast<long long>(kBitPositions.positions[b])), _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + n), _mm_add_epi16(positions, column));
    n += kBitPositions.count[b];
    column = _mm_add_epi16(column, _mm_set1_epi16(8));
  }
  return n;
#else
  for (int j = 0; j < 64; j += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + j, 8);
    if (word == 0) continue;
    for (int k = j; k < j + 8; ++k) {
      columns[n] = static_cast<uint16_t>(first + k);
      n += bytes[k] >> 7;
    }
    std::memset(bytes + j, 0, 8);
  }
  return n;
#endif
}

// Writes the spans of band rows top..bottom-1 (the map's columns starting at `origin`) and clears
// their marks. `columns` has room for stride + 8 entries.
template <typename Writer>
void WriteBand(const Writer& writer, int32_t top, int32_t bottom, const Map& map, int32_t origin,
               uint16_t* columns) {
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = map.bytes + static_cast<size_t>(y - top) * map.stride;
    size_t n = 0;
    for (size_t i = 0; i < map.stride; i += 64)
      n = ListMarks(row + i, static_cast<uint16_t>(i), columns, n);
    for (size_t k = 0; k + 1 < n; k += 2)
      writer.Span(y, origin + columns[k], origin + columns[k + 1]);
  }
}

// Fills the polygon within rows top..bottom-1 and columns left..right-1, right - left being at
// most kStripWidth.
template <typename Writer>
void FillStrip(const Writer& writer, const Point* points, size_t count, int32_t top, int32_t bottom,
               int32_t left, int32_t right, RasterScratch& scratch) {
  // Marks 0..width of a row stand for columns left..right, read 64 bytes at a time.
  const int64_t width = right - left;
  const size_t stride = (static_cast<size_t>(width) + 64) / 64 * 64;
  // Bands of a power of two rows, the most the map's size allows.
  const int band_shift = std::bit_width(std::max<size_t>(kBandBytes / stride, 1)) - 1;
  const int32_t band_rows = int32_t{1} << band_shift;
  const size_t bands = static_cast<size_t>((bottom - top - 1) >> band_shift) + 1;

  std::vector<PolygonEdge>& edges = scratch.edges;
  const size_t n = MakeEdges(points, count, top, bottom, left, width, edges);
  if (n == 0) return;

  // The map's rows, and the spare byte after them.
  const size_t map_rows = std::min<size_t>(band_rows, bottom - top);
  std::vector<uint64_t>& words = scratch.parity;
  if (words.size() * 8 < map_rows * stride + 8) {
    words.resize(map_rows * stride / 8 + 1);  // zeros, like the rest of it
  }
  uint8_t* bytes = reinterpret_cast<uint8_t*>(words.data());
  const Map map{bytes, stride, width, bytes + map_rows * stride};
  std::vector<uint16_t>& columns = scratch.columns;
  if (columns.size() < stride + 8) columns.resize(stride + 8);

  if (bands == 1) {
    WalkBand(edges.data(), n, top, bottom, map);
    WriteBand(writer, top, bottom, map, left, columns.data());
  } else {
    // By band of their first rows, in one pass: band b's edges are then those from starts[b] on.
    std::vector<uint32_t>& starts = scratch.band_starts;
    starts.assign(bands + 1, 0);
    for (size_t i = 0; i < n; ++i)
      ++starts[static_cast<size_t>((edges[i].first - top) >> band_shift) + 1];
    for (size_t b = 1; b <= bands; ++b)
      starts[b] += starts[b - 1];
    std::vector<PolygonEdge>& sorted = scratch.active_edges;
    if (sorted.size() < n) sorted.resize(n);
    for (size_t i = 0; i < n; ++i)
      sorted[starts[static_cast<size_t>((edges[i].first - top) >> band_shift)]++] = edges[i];
    // Each starts[b] has moved on to where band b + 1's edges begin. The edges walked in a band
    // are those carried from the band above and those that start in it.
    size_t carried = 0, next = 0;
    for (size_t b = 0; b < bands; ++b) {
      const int32_t band_top = top + static_cast<int32_t>(b) * band_rows;
      const int32_t band_bottom = std::min(band_top + band_rows, bottom);
      for (; next < starts[b]; ++next)
        edges[carried++] = sorted[next];
      carried = WalkBand(edges.data(), carried, band_top, band_bottom, map);
      WriteBand(writer, band_top, band_bottom, map, left, columns.data());
    }
  }
  *map.spare = 0;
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
  WithBrushWriter(*this, [&](const auto& writer) {
    for (int32_t from = left; from < right; from += std::min(kStripWidth, right - from)) {
      FillStrip(writer, points, count, top, bottom, from,
                from + std::min(kStripWidth, right - from), scratch);
    }
  });
}

}  // namespace lumivex
