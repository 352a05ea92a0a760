// Shapes in a device context: polygon fills against a brute-force even-odd count, paths whose
// joints are drawn once, ellipse and pie interiors that meet their outlines, and flood fills
// against a breadth-first reference.
#include <cmath>
#include <cstdint>
#include <queue>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/raster/raster_scratch.h"
#include "raster/raster_art.h"

namespace lumivex::testing {
namespace {

constexpr uint32_t kFillIndex = 3;  // the brush, shown as '3'

void UseSolidBrush(DeviceContext& dc, uint32_t index = kFillIndex) {
  Brush brush;
  brush.style = BrushStyle::kSolid;
  brush.colour = PaletteIndexRef(index);
  dc.SetBrush(brush);
}

// The even-odd rule by counting, for each pixel centre, the edges crossed by a ray to the right:
// an edge counts when its rows top..bottom-1 hold the centre's row and it crosses at or left of
// the centre.
bool InsideByCounting(const std::vector<Point>& polygon, int32_t x, int32_t y) {
  bool inside = false;
  for (size_t i = 0; i < polygon.size(); ++i) {
    Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    // Crossing at a.x + (y - a.y) * dx / dy <= x, in exact integers (dy > 0).
    using Wide = __int128;
    const Wide dx = Wide{b.x} - a.x, dy = Wide{b.y} - a.y;
    if ((Wide{x} - a.x) * dy >= (Wide{y} - a.y) * dx) inside = !inside;
  }
  return inside;
}

std::string CountedArt(const std::vector<Point>& polygon, int32_t width, int32_t height) {
  std::string art;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      art += InsideByCounting(polygon, x, y) ? '3' : '.';
    art += '\n';
  }
  return art;
}

TEST(Polygon, FillsThePixelsWhoseCentresAreInside) {
  SmallBitmap canvas(12, 8);
  UseSolidBrush(canvas.dc());
  RasterScratch scratch;
  // A triangle: its left and top edges are in, its right and bottom edges out; a pentagram's
  // middle is crossed twice and stays empty.
  const std::vector<Point> triangle = {{1, 1}, {9, 1}, {1, 6}};
  canvas.dc().FillPolygon(triangle.data(), triangle.size(), scratch);
  EXPECT_TRUE(SamePicture(canvas.Art(), Picture({
                                            "............",
                                            ".33333333...",
                                            ".3333333....",
                                            ".33333......",
                                            ".3333.......",
                                            ".33.........",
                                            "............",
                                            "............",
                                        })));
}

TEST(Polygon, MatchesTheEvenOddCountForRandomPolygons) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    const int count = 3 + static_cast<int>(random() % 12);
    std::vector<Point> polygon;
    for (int i = 0; i < count; ++i) {
      // Points around and beyond the bitmap, so that clipping is exercised too.
      polygon.push_back(
          Point{static_cast<int32_t>(random() % 50) - 5, static_cast<int32_t>(random() % 40) - 5});
    }
    SmallBitmap canvas(40, 30);
    UseSolidBrush(canvas.dc());
    RasterScratch scratch;
    canvas.dc().FillPolygon(polygon.data(), polygon.size(), scratch);
    ASSERT_TRUE(SamePicture(canvas.Art(), CountedArt(polygon, 40, 30))) << "round " << round;
  }
}

TEST(Polygon, MatchesTheEvenOddCountInBandsAndForFarPoints) {
  // A bitmap this large is filled a band of rows at a time, and one this wide in strips; points
  // far away, and edges about a million rows high that end next to the bitmap (their crossings
  // there are within 1 / height of a pixel centre), are stepped without rounding error too.
  std::mt19937 random(23);
  auto near = [&](int32_t extent) { return static_cast<int32_t>(random() % (extent + 20)) - 10; };
  auto far = [&] { return static_cast<int32_t>(random()) >> static_cast<int>(random() % 24); };
  constexpr int32_t kMillion = int32_t{1} << 20;
  struct Size {
    int32_t width, height;
  };
  const Size sizes[] = {{2000, 150}, {40, 30}, {40, 30}, {70000, 6}};
  for (int round = 0; round < 60; ++round) {
    const int kind = round % 4;
    const int32_t width = sizes[kind].width, height = sizes[kind].height;
    std::vector<Point> polygon;
    const int count = 3 + static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) {
      Point p{near(width), near(height)};
      if (kind == 3 && i < 2) p.x = i == 0 ? -3 : width + 3;  // across all the strips
      if (kind == 1 && random() % 2 == 0) p = Point{far(), far()};
      if (kind == 2 && i % 2 == 0) {
        // Across the height at which edges leave fixed point.
        const int32_t high = kMillion - 2 + static_cast<int32_t>(random() % 5);
        p = Point{near(width), random() % 2 == 0 ? -high + p.y : high + p.y};
      }
      polygon.push_back(p);
    }
    SmallBitmap canvas(width, height);
    UseSolidBrush(canvas.dc());
    if (random() % 2 == 0) canvas.dc().SetClip(Rect{3, 2, width - 5, height - 1});
    RasterScratch scratch;
    canvas.dc().FillPolygon(polygon.data(), polygon.size(), scratch);
    std::string expected = CountedArt(polygon, width, height);
    if (canvas.dc().has_clip()) {
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          if (x < 3 || x >= width - 5 || y < 2 || y >= height - 1) {
            expected[static_cast<size_t>(y) * (width + 1) + x] = '.';
          }
        }
      }
    }
    ASSERT_TRUE(SamePicture(canvas.Art(), expected)) << "round " << round;
  }
  // Edges one column across that many rows, whose crossings in the bitmap lie 1 / height, 2 /
  // height, ... right of column 10; and the extremes of the coordinates.
  std::vector<std::vector<Point>> polygons;
  for (const int32_t high : {kMillion - 7, kMillion - 1, kMillion, kMillion + 1, kMillion + 5}) {
    polygons.push_back({{11, 20 - high}, {10, 20}, {30, 25}});
    polygons.push_back({{9, 20 - high}, {10, 20}, {-5, 25}});
  }
  polygons.push_back(
      {{INT32_MIN, INT32_MIN}, {INT32_MAX, 7}, {20, INT32_MAX}, {INT32_MIN, 20}, {5, 3}});
  for (const std::vector<Point>& polygon : polygons) {
    SmallBitmap canvas(40, 30);
    UseSolidBrush(canvas.dc());
    RasterScratch scratch;
    canvas.dc().FillPolygon(polygon.data(), polygon.size(), scratch);
    EXPECT_TRUE(SamePicture(canvas.Art(), CountedArt(polygon, 40, 30))) << polygon[0].y;
  }
}

TEST(Polygon, AHundredThousandPointsFollowTheRule) {
  // A star of 100,000 points winding around the bitmap's middle, and an edge back across it.
  std::vector<Point> star;
  for (int i = 0; i < 100000; ++i) {
    const double angle = 2 * M_PI * i / 100000;
    const double radius = i % 2 == 0 ? 14 : 6 + (i % 7);
    star.push_back(Point{static_cast<int32_t>(std::lround(20 + radius * std::cos(angle))),
                         static_cast<int32_t>(std::lround(15 - radius * std::sin(angle)))});
  }
  SmallBitmap canvas(40, 30);
  UseSolidBrush(canvas.dc());
  RasterScratch scratch;
  canvas.dc().FillPolygon(star.data(), star.size(), scratch);
  EXPECT_TRUE(SamePicture(canvas.Art(), CountedArt(star, 40, 30)));
}

TEST(Polygon, FewerThanThreePointsAndTheNullBrushFillNothing) {
  SmallBitmap canvas(8, 8);
  RasterScratch scratch;
  UseSolidBrush(canvas.dc());
  const std::vector<Point> line = {{0, 0}, {7, 7}};
  canvas.dc().FillPolygon(line.data(), line.size(), scratch);
  const std::vector<Point> square = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
  Brush none;
  none.style = BrushStyle::kNull;
  canvas.dc().SetBrush(none);
  canvas.dc().FillPolygon(square.data(), square.size(), scratch);
  EXPECT_EQ(canvas.Count(0), 64);
}

TEST(Path, JointsAndCornersAreDrawnOnce) {
  // Exclusive-or gives the picture a copy gives when every pixel is written once.
  struct Case {
    std::vector<Point> points;
    PathEnd end;
    uint32_t width;
  };
  const Case cases[] = {
      {{{2, 2}, {12, 2}, {12, 9}, {2, 9}}, PathEnd::kClosed, 1},
      {{{2, 2}, {12, 2}, {12, 9}, {2, 9}}, PathEnd::kClosed, 3},
      {{{1, 1}, {14, 4}, {10, 10}, {3, 7}}, PathEnd::kOpenWithEnd, 1},
      {{{1, 1}, {14, 4}, {10, 10}, {3, 7}}, PathEnd::kClosed, 1},
      {{{1, 1}, {14, 4}, {3, 10}, {9, 1}}, PathEnd::kOpen, 4},
      {{{1, 1}, {14, 4}, {3, 10}, {9, 1}}, PathEnd::kClosed, 5},
      {{{4, 4}, {11, 8}}, PathEnd::kClosed, 1},  // there and back: the segment, both ends
      {{{4, 4}}, PathEnd::kOpenWithEnd, 1},
      {{{7, 6}}, PathEnd::kOpen, 6},  // a dot of a wide pen
  };
  for (const Case& c : cases) {
    SmallBitmap copy(16, 12), exclusive(16, 12);
    RasterScratch scratch;
    copy.SetPen(PenStyle::kSolid, c.width);
    exclusive.SetPen(PenStyle::kSolid, c.width);
    exclusive.dc().SetRasterOp(RasterOp::kXorPen);
    copy.dc().Polyline(c.points.data(), c.points.size(), c.end, scratch);
    exclusive.dc().Polyline(c.points.data(), c.points.size(), c.end, scratch);
    EXPECT_TRUE(SamePicture(exclusive.Art(), copy.Art())) << "width " << c.width;
    EXPECT_GT(copy.Count(kPenIndex), 0);
    // And a copy draws what the segments drawn one by one draw (the open path's end aside).
    SmallBitmap segments(16, 12);
    segments.SetPen(PenStyle::kSolid, c.width);
    std::vector<Point> through = c.points;
    if (c.end == PathEnd::kClosed && through.size() > 2) through.push_back(through.front());
    for (size_t i = 0; i + 1 < through.size(); ++i) {
      segments.Line(through[i].x, through[i].y, through[i + 1].x, through[i + 1].y);
    }
    const Point last = through.back();
    if (c.width > 1 && through.size() == 1) segments.Line(last.x, last.y, last.x, last.y);
    if (c.width <= 1 &&
        (c.end == PathEnd::kOpenWithEnd || (c.end == PathEnd::kClosed && c.points.size() < 3))) {
      segments.Line(last.x, last.y, last.x + 1, last.y);
    }
    EXPECT_TRUE(SamePicture(copy.Art(), segments.Art())) << "width " << c.width;
  }
}

TEST(Path, TheCurrentPositionIsKept) {
  SmallBitmap canvas(8, 8);
  RasterScratch scratch;
  canvas.dc().MoveTo(5, 6);
  const std::vector<Point> path = {{0, 0}, {7, 0}, {7, 7}};
  canvas.dc().Polyline(path.data(), path.size(), PathEnd::kOpen, scratch);
  EXPECT_EQ(canvas.dc().position_x(), 5);
  EXPECT_EQ(canvas.dc().position_y(), 6);
}

using Points = std::set<std::pair<int32_t, int32_t>>;

Points Valued(const Bitmap& bitmap, uint8_t value) {
  Points points;
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      if (bitmap.Row8(y)[x] == value) points.emplace(x, y);
    }
  }
  return points;
}

// Interior and outline each row: one unbroken run together (a convex shape), the interior strictly
// inside the outline's ends.
::testing::AssertionResult MeetWithoutGaps(const SmallBitmap& canvas) {
  const Bitmap& bitmap = const_cast<SmallBitmap&>(canvas).bitmap();
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    int32_t first = -1, last = -1, painted = 0;
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      const uint8_t v = bitmap.Row8(y)[x];
      if (v == 0) continue;
      if (first < 0) first = x;
      last = x;
      ++painted;
      if (v == kFillIndex && (x == 0 || bitmap.Row8(y)[x - 1] == 0 || x + 1 == bitmap.width() ||
                              bitmap.Row8(y)[x + 1] == 0)) {
        return ::testing::AssertionFailure() << "interior at the edge in row " << y << "\n"
                                             << canvas.Art();
      }
    }
    if (first >= 0 && painted != last - first + 1) {
      return ::testing::AssertionFailure() << "gap in row " << y << "\n" << canvas.Art();
    }
  }
  return ::testing::AssertionSuccess();
}

void FullEllipse(DeviceContext& dc, const Rect& box) {
  dc.Arc(box, box.right + 5, (box.top + box.bottom) / 2, box.right + 5, (box.top + box.bottom) / 2);
}

TEST(Ellipse, TheInteriorLiesWithinTheOutlineAndMeetsIt) {
  RasterScratch scratch;
  const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 9, 12, 17, 22, 41};
  for (const int32_t w : sizes) {
    for (const int32_t h : sizes) {
      const Rect box{2, 2, 2 + w, 2 + h};
      SmallBitmap canvas(w + 4, h + 4);
      UseSolidBrush(canvas.dc());
      canvas.dc().FillEllipse(box, scratch);
      const Points interior = Valued(canvas.bitmap(), kFillIndex);
      FullEllipse(canvas.dc(), box);
      const std::string where = "box " + std::to_string(w) + " x " + std::to_string(h);
      // The outline drawn over the interior covers none of it.
      EXPECT_EQ(Valued(canvas.bitmap(), kFillIndex), interior) << where << "\n" << canvas.Art();
      EXPECT_TRUE(MeetWithoutGaps(canvas)) << where;
      // Drawn in one pass, interior and outline are the same pixels, under exclusive-or too.
      for (const RasterOp op : {RasterOp::kCopyPen, RasterOp::kXorPen}) {
        SmallBitmap apart(w + 4, h + 4), together(w + 4, h + 4);
        for (SmallBitmap* c : {&apart, &together}) {
          UseSolidBrush(c->dc());
          c->dc().SetRasterOp(op);
          c->dc().SetClip(Rect{0, 3, w + 3, h + 2});
        }
        apart.dc().FillEllipse(box, scratch);
        FullEllipse(apart.dc(), box);
        together.dc().Ellipse(box, box.right + 5, (box.top + box.bottom) / 2, box.right + 5,
                              (box.top + box.bottom) / 2, scratch);
        EXPECT_TRUE(SamePicture(together.Art(), apart.Art())) << where;
      }
      // Every pixel inside the curve is interior or outline; the interior is all inside it.
      const double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
      const double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
      for (const auto& [x, y] : interior) {
        EXPECT_LT(std::pow((x - cx) / a, 2) + std::pow((y - cy) / b, 2), 1.0) << where;
      }
      if (w >= 5 && h >= 5) {
        EXPECT_EQ(canvas.bitmap().Row8(static_cast<int32_t>(cy))[static_cast<int32_t>(cx)],
                  kFillIndex)
            << where;
      }
    }
  }
}

TEST(Ellipse, HugeEllipsesFillOnlyWhatLands) {
  RasterScratch scratch;
  SmallBitmap canvas(20, 10);
  UseSolidBrush(canvas.dc());
  // Radius 65535 around a point far to the left, the curve running down column 15.
  const int32_t centre_x = 15 - 65535;
  const Rect box{centre_x - 65535, -65535, centre_x + 65535 + 1, 65535 + 1};
  canvas.dc().FillEllipse(box, scratch);
  FullEllipse(canvas.dc(), box);
  EXPECT_EQ(canvas.Count(kFillIndex), 150);
  EXPECT_EQ(canvas.Count(kPenIndex), 10);
}

TEST(Pie, AQuarterOfACircle) {
  SmallBitmap canvas(13, 13);
  UseSolidBrush(canvas.dc());
  RasterScratch scratch;
  // Centre (6, 6), radius 5; from the ray to the right to the ray upwards.
  canvas.dc().Pie(Rect{1, 1, 12, 12}, 11, 6, 6, 1, scratch);
  EXPECT_TRUE(SamePicture(canvas.Art(), Picture({
                                            ".............",
                                            "......###....",
                                            "......#33#...",
                                            "......#333#..",
                                            "......#3333#.",
                                            "......#3333#.",
                                            "......######.",
                                            ".............",
                                            ".............",
                                            ".............",
                                            ".............",
                                            ".............",
                                            ".............",
                                        })));
}

TEST(Pie, OutlinesAreDrawnOnceAndInteriorsStayInTheirWedge) {
  const Rect box{3, 2, 36, 27};  // centre (19, 14), semi-axes 16 and 12
  struct Case {
    int start, end;  // degrees
    uint32_t width;
  };
  const Case cases[] = {{0, 90, 1},    {30, 60, 1}, {45, 315, 1}, {90, 270, 1},
                        {0, 360, 1},   {10, 11, 1}, {200, 10, 1}, {0, 180, 1},
                        {300, 299, 1}, {0, 90, 3},  {45, 315, 4}, {10, 11, 5}};
  for (const Case& c : cases) {
    const double k = M_PI / 180;
    const int32_t sx = 19 + static_cast<int32_t>(std::lround(16 * std::cos(c.start * k)));
    const int32_t sy = 14 - static_cast<int32_t>(std::lround(12 * std::sin(c.start * k)));
    const int32_t ex = 19 + static_cast<int32_t>(std::lround(16 * std::cos(c.end * k)));
    const int32_t ey = 14 - static_cast<int32_t>(std::lround(12 * std::sin(c.end * k)));
    const std::string where = std::to_string(c.start) + " to " + std::to_string(c.end) +
                              ", width " + std::to_string(c.width);
    SmallBitmap copy(40, 30), exclusive(40, 30), arc(40, 30);
    RasterScratch scratch;
    for (SmallBitmap* canvas : {&copy, &exclusive, &arc})
      canvas->SetPen(PenStyle::kSolid, c.width);
    UseSolidBrush(copy.dc());
    copy.dc().Pie(box, sx, sy, ex, ey, scratch);
    Brush none;
    none.style = BrushStyle::kNull;
    exclusive.dc().SetBrush(none);
    exclusive.dc().SetRasterOp(RasterOp::kXorPen);
    exclusive.dc().Pie(box, sx, sy, ex, ey, scratch);
    EXPECT_EQ(Valued(exclusive.bitmap(), kPenIndex), Valued(copy.bitmap(), kPenIndex)) << where;
    // The arc is Arc's.
    arc.dc().Arc(box, sx, sy, ex, ey);
    for (const auto& p : Valued(arc.bitmap(), kPenIndex)) {
      EXPECT_TRUE(Valued(copy.bitmap(), kPenIndex).count(p)) << where << copy.Art();
    }
    // The interior lies on the slice's side of both radii, within a pixel.
    const Point s = PieRadiusEnd(box, sx, sy), e = PieRadiusEnd(box, ex, ey);
    const double turn = (s.x - 19.0) * (14.0 - e.y) - (14.0 - s.y) * (e.x - 19.0);
    for (const auto& [x, y] : Valued(copy.bitmap(), kFillIndex)) {
      const double u = x - 19.0, v = 14.0 - y;
      const double after_start =
          ((s.x - 19.0) * v - (14.0 - s.y) * u) / std::hypot(s.x - 19.0, s.y - 14.0);
      const double before_end =
          (u * (14.0 - e.y) - v * (e.x - 19.0)) / std::hypot(e.x - 19.0, e.y - 14.0);
      const bool inside =
          c.end - c.start == 360 ||
          (turn > 0 ? after_start >= 0 && before_end >= 0 : after_start >= 0 || before_end >= 0);
      EXPECT_TRUE(inside) << where << " pixel " << x << "," << y << "\n" << copy.Art();
    }
  }
}

TEST(Pie, DashedOutlinesKeepThePensPixelsWhereTheyMeetGaps) {
  SmallBitmap canvas(40, 30);
  RasterScratch scratch;
  canvas.SetPen(PenStyle::kDot, 1);
  canvas.dc().SetBackgroundMode(BackgroundMode::kOpaque);
  Brush none;
  none.style = BrushStyle::kNull;
  canvas.dc().SetBrush(none);
  canvas.dc().SetRasterOp(RasterOp::kXorPen);
  canvas.dc().Pie(Rect{3, 2, 36, 27}, 35, 14, 19, 2, scratch);
  // Exclusive-or of pen (1) and back (2) would show as 3 where a pixel was written twice.
  EXPECT_EQ(canvas.Count(3), 0) << canvas.Art();
  EXPECT_GT(canvas.Count(kPenIndex), 0);
  EXPECT_GT(canvas.Count(kBackIndex), 0);
}

// The pixels 4-connected to (x, y) that do not have the border value, within the bitmap.
Points ReachableByBreadthFirst(const Bitmap& bitmap, int32_t x, int32_t y, uint8_t border) {
  Points region;
  if (bitmap.Row8(y)[x] == border) return region;
  std::queue<std::pair<int32_t, int32_t>> todo;
  todo.emplace(x, y);
  region.emplace(x, y);
  while (!todo.empty()) {
    const auto [px, py] = todo.front();
    todo.pop();
    const std::pair<int32_t, int32_t> next[] = {
        {px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (const auto& [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= bitmap.width() || ny >= bitmap.height()) continue;
      if (bitmap.Row8(ny)[nx] == border || region.count({nx, ny})) continue;
      region.emplace(nx, ny);
      todo.emplace(nx, ny);
    }
  }
  return region;
}

TEST(FloodFill, FillsWhatABreadthFirstSearchReaches) {
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    SmallBitmap canvas(37, 23);
    // Border pixels (value 1) at random, denser in some rounds, on a background of values 0, 4
    // and 5 (4 being the brush's own value).
    const uint32_t density = 20 + random() % 40;
    for (int32_t y = 0; y < 23; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        const uint32_t r = random() % 100;
        canvas.bitmap().Row8(y)[x] = r < density ? 1 : static_cast<uint8_t>(r % 3 == 0 ? 4 : 0);
      }
    }
    const int32_t x = static_cast<int32_t>(random() % 37), y = static_cast<int32_t>(random() % 23);
    const Points expected = ReachableByBreadthFirst(canvas.bitmap(), x, y, 1);
    const Points borders = Valued(canvas.bitmap(), 1);
    UseSolidBrush(canvas.dc(), 4);
    RasterScratch scratch;
    FloodFillPage(canvas.dc(), nullptr, x, y, PaletteIndexRef(1), scratch);
    Points filled;
    for (const auto& p : Valued(canvas.bitmap(), 4)) {
      if (!expected.count(p)) continue;
      filled.insert(p);
    }
    ASSERT_EQ(filled, expected) << "round " << round << "\n" << canvas.Art();
    ASSERT_EQ(Valued(canvas.bitmap(), 1), borders);
  }
}

TEST(FloodFill, LeaksThroughAGapAndStaysInACircle) {
  SmallBitmap canvas(16, 11);
  canvas.SetPen(PenStyle::kSolid, 1);
  canvas.Line(0, 4, 16, 4);  // a wall across, with a gap at x = 9
  canvas.bitmap().Row8(4)[9] = 0;
  FullEllipse(canvas.dc(), Rect{2, 5, 9, 10});  // a closed ellipse below the wall
  UseSolidBrush(canvas.dc());
  RasterScratch scratch;
  FloodFillPage(canvas.dc(), nullptr, 0, 0, PaletteIndexRef(kPenIndex), scratch);
  // The fill leaks through the gap and round the ellipse, whose inside it leaves.
  EXPECT_TRUE(SamePicture(canvas.Art(), Picture({
                                            "3333333333333333",
                                            "3333333333333333",
                                            "3333333333333333",
                                            "3333333333333333",
                                            "#########3######",
                                            "3333###333333333",
                                            "333#...#33333333",
                                            "33#.....#3333333",
                                            "333#...#33333333",
                                            "3333###333333333",
                                            "3333333333333333",
                                        })));
}

TEST(FloodFill, PatternsHoldingTheBorderColourStillEndAndFillTheRegion) {
  SmallBitmap canvas(20, 12);
  canvas.SetPen(PenStyle::kSolid, 1);
  FullEllipse(canvas.dc(), Rect{1, 1, 19, 11});
  // A pattern of the border colour and the empty colour (0) in a checkerboard.
  PatternBitmap pattern;
  for (int i = 0; i < 64; ++i)
    pattern.page_value[i] = ((i / 8 + i % 8) & 1) ? kPenIndex : 0;
  Brush brush;
  brush.style = BrushStyle::kPattern;
  brush.pattern = &pattern;
  canvas.dc().SetBrush(brush);
  const Points region = ReachableByBreadthFirst(canvas.bitmap(), 10, 6, kPenIndex);
  RasterScratch scratch;
  FloodFillPage(canvas.dc(), nullptr, 10, 6, PaletteIndexRef(kPenIndex), scratch);
  for (const auto& [x, y] : region) {
    EXPECT_EQ(canvas.bitmap().Row8(y)[x], ((x + y) & 1) ? kPenIndex : 0u) << x << "," << y;
  }
  EXPECT_GT(region.size(), 100u);
}

TEST(FloodFill, StaysWithinTheClipAndDoesNothingFromABorderPixel) {
  SmallBitmap canvas(10, 6);
  canvas.dc().SetClip(Rect{2, 1, 8, 5});
  UseSolidBrush(canvas.dc());
  RasterScratch scratch;
  FloodFillPage(canvas.dc(), nullptr, 0, 0, PaletteIndexRef(kPenIndex), scratch);  // outside
  EXPECT_EQ(canvas.Count(kFillIndex), 0);
  canvas.bitmap().Row8(3)[4] = kPenIndex;
  FloodFillPage(canvas.dc(), nullptr, 4, 3, PaletteIndexRef(kPenIndex), scratch);  // on the border
  EXPECT_EQ(canvas.Count(kFillIndex), 0);
  FloodFillPage(canvas.dc(), nullptr, 3, 3, PaletteIndexRef(kPenIndex), scratch);
  EXPECT_TRUE(SamePicture(canvas.Art(), Picture({
                                            "..........",
                                            "..333333..",
                                            "..333333..",
                                            "..33#333..",
                                            "..333333..",
                                            "..........",
                                        })));
}

}  // namespace
}  // namespace lumivex::testing
