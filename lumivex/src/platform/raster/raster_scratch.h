// Working memory the shape operations reuse from call to call: the edges of a polygon and the
// bitmap of its crossings, the spans of an outline gathered before it is drawn, the bands of a
// wide polyline, the stack and the marks of a flood fill, a row of converted image pixels. Its
// owner keeps it between calls, so a shape no larger than the last one allocates nothing; Trim()
// gives back what an unusually large one took. Used by one thread at a time (the program's
// thread, under the canvas lock).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/capsule.h"
#include "platform/raster/device_context.h"

namespace lumivex {

// How a polygon edge is stepped from row to row: in fixed point, its crossings within the map
// of the rows or clamped to it, or with an exact error term.
enum class EdgeWalk : uint8_t { kFixed, kFixedClamped, kExact };

// A polygon edge on rows first..end-1 of the clip bounds, its crossings counted in columns from
// the left of the map it is drawn in. Fixed point: the crossing on the current row is at / 2^40
// - (2^40 - 1) / 2^40 (so at >> 40 is its ceiling), and each row adds step / 2^40. Exact: the
// crossing is at + behind / height with -height <= behind < 0 (so `at` is its ceiling), and each
// row adds step - step_remainder / height with 0 <= step_remainder < height.
struct PolygonEdge {
  int64_t at;
  int64_t step;
  int64_t behind;
  int64_t step_remainder;
  int64_t height;
  int32_t first;
  int32_t end;
  EdgeWalk walk;
};

// Pixels left..right-1 of row y, to be written with a value.
struct RowSpan {
  int32_t y;
  int32_t left;
  int32_t right;
  uint32_t value;
};

// The band a wide pen sweeps along one segment, and the rows it covers within the clip.
struct PenBand {
  Capsule capsule;
  int32_t top;
  int32_t bottom;
};

// A row of a flood fill still to be scanned: pixels left..right-1 of row y, reached from row
// y - direction.
struct FloodSeed {
  int32_t y;
  int32_t left;
  int32_t right;
  int32_t direction;
};

// A row of the upper right quarter of an ellipse, in doubled coordinates: the interior is
// |u| < end, and the outline lights u = outline_from, outline_from + 2, ..., outline_to - 2.
struct EllipseRow {
  int64_t v;
  int64_t end;
  int64_t outline_from;
  int64_t outline_to;
};

struct RasterScratch {
  std::vector<Point> points;
  std::vector<PolygonEdge> edges;
  std::vector<PolygonEdge> active_edges;
  std::vector<uint32_t> band_starts;
  std::vector<uint64_t> parity;  // a polygon's map of crossings: all zeros between calls
  std::vector<uint16_t> columns;
  std::vector<RowSpan> spans;
  std::vector<EllipseRow> ellipse_rows;
  std::vector<PenBand> bands;
  std::vector<const PenBand*> active_bands;
  std::vector<FloodSeed> seeds;
  std::vector<uint64_t> marks;
  std::vector<uint32_t> row;

  // Frees what is larger than a typical shape needs (about a megabyte in all).
  void Trim() {
    constexpr size_t kKeepBytes = size_t{1} << 20;
    TrimOne(points, kKeepBytes);
    TrimOne(edges, kKeepBytes);
    TrimOne(active_edges, kKeepBytes);
    TrimOne(band_starts, kKeepBytes);
    TrimOne(parity, kKeepBytes);
    TrimOne(columns, kKeepBytes);
    TrimOne(spans, kKeepBytes);
    TrimOne(ellipse_rows, kKeepBytes);
    TrimOne(bands, kKeepBytes);
    TrimOne(active_bands, kKeepBytes);
    TrimOne(seeds, kKeepBytes);
    TrimOne(marks, kKeepBytes);
    TrimOne(row, kKeepBytes);
  }

 private:
  template <typename T>
  static void TrimOne(std::vector<T>& v, size_t keep_bytes) {
    if (v.capacity() * sizeof(T) > keep_bytes) std::vector<T>().swap(v);
  }
};

}  // namespace lumivex
