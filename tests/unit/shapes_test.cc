// Shapes on an open canvas: status codes, outlines that are DrawLine's and DrawArc's, interiors
// written by the brush as FillBar writes it, the viewport, the window, and flood fills.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas_fixture.h"
#include "support/program_runner.h"

namespace lumivex::testing {
namespace {

using ShapesTest = CanvasTest;

// Page values 0, 9 (pen), 5 (back) and 3 (fill) as '.', '#', 'b' and 'f'.
const std::string kValues("\x00\x09\x05\x03", 4);
const std::string kChars = ".#bf";
constexpr Colour kPen = 9, kBack = 5, kFill = 3;

void SmallCanvasColours() {
  SetPenColour(kPen);
  SetBackColour(kBack);
  SetFillStyle(1, kFill);
}

std::string Region(int page, int32_t x, int32_t y, int32_t width, int32_t height) {
  return PageArt(page, x, y, width, height, kValues, kChars);
}

// The page's values over a region, compared with another page's.
::testing::AssertionResult SamePages(int a, int b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      if (PageValue(a, x, y) != PageValue(b, x, y)) {
        return ::testing::AssertionFailure()
               << "pages differ at (" << x << ", " << y << "): " << PageValue(a, x, y) << " and "
               << PageValue(b, x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ShapesTest, StatusCodes) {
  const int16_t points[] = {1, 1, 9, 1, 5, 7};
  const std::vector<std::function<void()>> operations = {
      [] { DrawRectangle(0, 0, 5, 5); },       [&] { DrawPolyline(3, points); },
      [&] { FillPolygon(3, points); },         [] { FillEllipse(10, 10, 5, 5); },
      [] { FillSector(10, 10, 0, 90, 5, 5); }, [] { FloodFill(10, 10, 1); },
  };
  for (const auto& operation : operations) {
    operation();
    EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  }
  Open(3, 1);
  for (const auto& operation : operations) {
    operation();
    EXPECT_EQ(CanvasStatus(), kStatusOk);
  }
  DrawPolyline(0, nullptr);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  DrawPolyline(2, nullptr);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  FillPolygon(3, nullptr);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  // A zero aspect term: like DrawArc, nothing is drawn.
  SetDrawPage(1);
  SetAspectRatio(0, 10000);
  FillEllipse(50, 50, 5, 5);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  FillSector(50, 50, 0, 90, 5, 5);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  EXPECT_EQ(Region(1, 44, 44, 13, 13).find_first_not_of(".\n"), std::string::npos);
}

TEST_F(ShapesTest, RectanglesHaveCornersInEitherOrderAndEveryPixelOnce) {
  Open(3, 1);
  SmallCanvasColours();
  DrawRectangle(6, 4, 1, 1);
  DrawRectangle(8, 1, 8, 1);   // a pixel
  DrawRectangle(8, 3, 11, 3);  // a row
  EXPECT_EQ(Region(0, 0, 0, 12, 6), Art({
                                        "............",
                                        ".######.#...",
                                        ".#....#.....",
                                        ".#....#.####",
                                        ".######.....",
                                        "............",
                                    }));
  // Exclusive-or: drawn again, every pixel goes, the corners too.
  SetWriteMode(1);
  DrawRectangle(1, 1, 6, 4);
  DrawRectangle(8, 1, 8, 1);
  DrawRectangle(11, 3, 8, 3);
  EXPECT_EQ(Region(0, 0, 0, 12, 6), Art({
                                        "............",
                                        "............",
                                        "............",
                                        "............",
                                        "............",
                                        "............",
                                    }));
  EXPECT_EQ(CurrentDrawingState().current_x, 0);
  EXPECT_EQ(CurrentDrawingState().current_y, 0);
}

TEST_F(ShapesTest, OutlinesAreDrawLinesAndDrawArcs) {
  struct Pen {
    uint16_t style, pattern, thickness;
  };
  // Line style 6 is left out: DrawLine adds its plain end pixel even to an invisible line, and a
  // closed outline has no end.
  const Pen pens[] = {{0, 0, 1},      {1, 0, 1}, {3, 0, 1}, {4, 0, 1},
                      {5, 0x3C5A, 1}, {0, 0, 0}, {0, 0, 3}, {2, 0, 6}};
  const int16_t path[] = {20, 20, 70, 25, 60, 60, 25, 45};
  for (const Pen& pen : pens) {
    Open(3, 1);
    SmallCanvasColours();
    SetLineStyle(pen.style, pen.pattern, pen.thickness);
    SetFillStyle(9, 0);
    SetWriteMode(16);  // opaque gaps
    SetAspectRatio(10000, 13000);
    DrawRectangle(10, 10, 90, 50);
    DrawPolyline(4, path);
    FillEllipse(150, 60, 40, 30);
    FillPolygon(4, path);
    SetDrawPage(1);
    DrawLine(10, 10, 90, 10);
    DrawLineTo(90, 50);
    DrawLineTo(10, 50);
    DrawLineTo(10, 10);
    DrawLine(20, 20, 70, 25);
    DrawLineTo(60, 60);
    DrawLineTo(25, 45);
    DrawArc(150, 60, 0, 360, 40, 30);
    DrawLineTo(20, 20);
    EXPECT_TRUE(SamePages(0, 1, 0, 0, 200, 120))
        << "style " << pen.style << ", thickness " << pen.thickness;
    CloseCanvas();
  }
}

TEST_F(ShapesTest, PolylinesWriteTheirJointsOnceAndEndLikeDrawLine) {
  Open(3, 1);
  SmallCanvasColours();
  SetFillStyle(1, kBack);
  FillBar(0, 0, 9, 4);
  SetWriteMode(1);
  const int16_t path[] = {1, 1, 5, 1, 5, 3, 8, 3};
  DrawPolyline(4, path);
  // The pen's pixels combine with the back colour (9 xor 5 = 12, shown '?'); the last point is
  // DrawLine's plain end pixel.
  EXPECT_EQ(Region(0, 0, 0, 10, 5), Art({
                                        "bbbbbbbbbb",
                                        "b?????bbbb",
                                        "bbbbb?bbbb",
                                        "bbbbb???#b",
                                        "bbbbbbbbbb",
                                    }));
}

TEST_F(ShapesTest, InteriorsTakeTheBrushAsFillBarDoes) {
  // Each fill style, in both background modes, over a picture that is not empty, with the
  // viewport moved so that hatches and patterns must line up with the device, not the shape.
  const uint8_t pattern[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  for (int16_t style = 0; style <= 9; ++style) {
    for (int16_t write_mode : {0, 16}) {
      Open(3, 1);
      SmallCanvasColours();
      for (int page : {0, 1}) {
        SetDrawPage(static_cast<uint16_t>(page));
        SetView(3, 2, 319, 199, false);
        SetWriteMode(write_mode);
        SetFillStyle(1, 7);
        FillBar(0, 0, 210, 190);
        if (style == 8) {
          SetFillPattern(pattern, kFill);
        } else {
          SetFillStyle(style, kFill);
        }
        SetLineStyle(6, 0, 0);  // no outline
        if (page == 0) {
          const int16_t square[] = {10, 10, 40, 10, 40, 30, 10, 30};
          FillPolygon(4, square);
          FillEllipse(80, 40, 25, 20);
          FillSector(40, 60, 30, 150, 20, 15);
        } else {
          FillBar(100, 100, 200, 180);  // the brush over a whole block, for reference
        }
      }
      const std::string where =
          "fill style " + std::to_string(style) + ", write mode " + std::to_string(write_mode);
      // Where page 0 was painted, its value is the brush's at that pixel; the square is
      // exactly columns 10..39 and rows 10..29 of the viewport.
      auto brush_at = [](int32_t x, int32_t y) {
        return PageValue(1, 104 + ((x - 104) % 8 + 8) % 8, 104 + ((y - 104) % 8 + 8) % 8);
      };
      int painted = 0;
      for (int32_t y = 2; y < 100; ++y) {
        for (int32_t x = 3; x < 130; ++x) {
          const uint32_t v = PageValue(0, x, y);
          const bool in_square = x >= 13 && x < 43 && y >= 12 && y < 32;
          if (v == 7 && !in_square) continue;
          ASSERT_EQ(v, brush_at(x, y)) << where << " at " << x << "," << y;
          painted += v != 7;
        }
      }
      EXPECT_EQ(painted > 0, style != 9) << where;
      CloseCanvas();
    }
  }
}

TEST_F(ShapesTest, ShapesKeepToAClippingViewportAndGoIntoTheWindow) {
  Open(3, 1);
  SmallCanvasColours();
  SetView(50, 40, 69, 59, true);
  FillEllipse(0, 0, 15, 15);
  const int16_t triangle[] = {-30, 30, 10, -30, 40, 30};
  FillPolygon(3, triangle);
  FloodFill(19, 19, 1000);  // no such border: the whole viewport
  for (int32_t y = 30; y < 70; ++y) {
    for (int32_t x = 40; x < 80; ++x) {
      const bool inside = x >= 50 && x < 70 && y >= 40 && y < 60;
      EXPECT_EQ(PageValue(0, x, y) != 0, inside) << x << "," << y;
    }
  }
  // The page is on show: the window has it without being painted again.
  EXPECT_EQ(SurfaceRgb(69, 59), FromHex(0x00A8A8));
}

TEST_F(ShapesTest, FloodFillComparesTheBorderAsAColourValue) {
  Open(3, 1);
  SmallCanvasColours();
  SetFillStyle(9, 0);
  FillEllipse(40, 40, 20, 15);
  FillEllipse(40, 40, 5, 5);
  SetFillStyle(1, kFill);
  FloodFill(40, 30, kPen + 256);  // the entry 9: between the two ellipses only
  EXPECT_EQ(PageValue(0, 40, 30), kFill);
  EXPECT_EQ(PageValue(0, 40, 40), 0u);
  EXPECT_EQ(PageValue(0, 10, 10), 0u);
  FloodFill(40, 25, kPen);  // on the border: nothing
  EXPECT_EQ(PageValue(0, 40, 25), kPen);
  CloseCanvas();

  Open(9, 1);
  const Colour red = ColourFromRGB(200, 0, 0), green = ColourFromRGB(0, 200, 0);
  const Colour blue = ColourFromRGB(0, 0, 200);
  SetPenColour(red);
  DrawCircle(40, 40, 10);
  SetFillStyle(1, green);
  FloodFill(40, 40, red);
  EXPECT_EQ(ReadPixel(40, 40), green);
  EXPECT_EQ(ReadPixel(40, 30), red);
  EXPECT_EQ(ReadPixel(0, 0), 0u);
  SetFillStyle(1, blue);
  FloodFill(0, 0, ColourFromRGB(201, 0, 0));  // a near colour is no border: all is filled
  EXPECT_EQ(ReadPixel(40, 40), blue);
  EXPECT_EQ(ReadPixel(40, 30), blue);
}

}  // namespace
}  // namespace lumivex::testing
