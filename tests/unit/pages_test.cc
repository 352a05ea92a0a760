// Pages, the page on show, the palette and pixels.
#include <random>
#include <thread>

#include "canvas_fixture.h"
#include "support/program_runner.h"
#include "tooling/input_injection.h"
#include "tooling/shots.h"

namespace lumivex::testing {
namespace {

using PagesTest = CanvasTest;

TEST_F(PagesTest, AHiddenPageShowsOnlyOnceItIsShown) {
  Open(3, 4);
  SetDrawPage(1);
  PlotPixel(10, 20, 4);
  EXPECT_EQ(PageValue(1, 10, 20), 4u);
  EXPECT_EQ(SurfaceRgb(10, 20), 0u);
  SetShowPage(1);
  EXPECT_EQ(SurfaceRgb(10, 20), FromHex(0xA80000));
}

TEST_F(PagesTest, APixelOnThePageOnShowAppearsWithoutRepaint) {
  Open(3, 4);
  PlotPixel(3, 4, 2);
  // Read the surface directly: no painting is pending.
  EXPECT_EQ(SurfaceRgb(3, 4), FromHex(0x00A800));
  EXPECT_EQ(PageValue(0, 3, 4), 2u);
}

TEST_F(PagesTest, PageNumbersOutsideTheRangeMeanPageZero) {
  Open(3, 4);
  SetDrawPage(2);
  SetDrawPage(7);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  PlotPixel(0, 0, 1);
  EXPECT_EQ(PageValue(0, 0, 0), 1u);
  SetDrawPage(static_cast<uint16_t>(-1));
  PlotPixel(1, 0, 1);
  EXPECT_EQ(PageValue(0, 1, 0), 1u);
}

TEST_F(PagesTest, ColourValuesWrapModuloThePaletteAndReadBackAsTheNearestEntry) {
  Open(3, 4);
  PlotPixel(5, 5, 260);
  EXPECT_EQ(PageValue(0, 5, 5), 4u);
  EXPECT_EQ(ReadPixel(5, 5), 4u);
  // Entries 15 and 31 both hold FCFCFC: the lowest index comes back.
  PlotPixel(6, 5, 31);
  EXPECT_EQ(ReadPixel(6, 5), 15u);
  // Outside the page.
  EXPECT_EQ(ReadPixel(-1, 0), 15u);  // the nearest entry to the invalid colour (white)
}

TEST_F(PagesTest, TrueColourPixelsAndTheInvalidColour) {
  Open(9, 1);
  PlotPixel(2, 2, 0x123456);
  EXPECT_EQ(ReadPixel(2, 2), 0x123456u);
  EXPECT_EQ(ReadPixel(320, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ReadPixel(0, -1), 0xFFFFFFFFu);
  EXPECT_EQ(ColourFromRGB(255, 128, 0), 0x0080FFu);
  EXPECT_EQ(ColourFromRGB(0, 256, 0), 0x010000u);
  EXPECT_EQ(ColourFromRGB(300, 0, 511), 0xFF002Cu);
}

TEST_F(PagesTest, DriverOneIsBlackAndWhite) {
  Open(1, 1);
  PlotPixel(0, 0, 3);
  EXPECT_EQ(PageValue(0, 0, 0), 1u);
  EXPECT_EQ(SurfaceRgb(0, 0), 0xFFFFFFu);
  EXPECT_EQ(LogicalPaletteCount(), 2);
}

TEST_F(PagesTest, DriverTwoGetsSixteenDefaultColours) {
  Open(2, 1);
  EXPECT_EQ(LogicalPaletteCount(), 16);
  PlotPixel(0, 0, 17);
  EXPECT_EQ(PageValue(0, 0, 0), 1u);
  EXPECT_EQ(SurfaceRgb(0, 0), FromHex(0x0000A8));
}

TEST_F(PagesTest, InstallPaletteWithFewerEntries) {
  Open(3, 4);
  PaletteRecord record;
  GetDefaultPalette(record);
  ASSERT_EQ(record.count, 256);
  record.count = 16;
  record.entries[0] = PaletteEntry{1, 2, 3, 99};
  InstallPalette(record);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_EQ(LogicalPaletteCount(), 16);
  EXPECT_EQ(ColourTableEntry(16), FromHex(0x010203));
  EXPECT_EQ(ColourTableEntry(255), FromHex(0x010203));
  PlotPixel(0, 0, 18);  // 18 mod 16
  EXPECT_EQ(PageValue(0, 0, 0), 2u);

  record.count = 257;
  InstallPalette(record);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  record.count = 0;
  InstallPalette(record);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  EXPECT_EQ(LogicalPaletteCount(), 16);
}

TEST_F(PagesTest, SetPaletteRgbRecoloursThePageOnShowButNotAPageShownLater) {
  Open(3, 4);
  PlotPixel(1, 1, 5);
  SetDrawPage(1);
  PlotPixel(1, 1, 5);  // page 1's colour table is now the default palette
  SetDrawPage(0);
  SetPaletteRGB(5, 10, 20, 30);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_EQ(SurfaceRgb(1, 1), FromHex(0x0A141E));
  SetShowPage(1);
  EXPECT_EQ(SurfaceRgb(1, 1), FromHex(0xA800A8));

  SetPaletteRGB(256, 0, 0, 0);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
}

TEST_F(PagesTest, PaletteOperationsInTrueColour) {
  Open(9, 1);
  SetPaletteRGB(256, 0, 0, 0);
  EXPECT_EQ(CanvasStatus(), kStatusNotPalette);
  PaletteRecord record;
  GetDefaultPalette(record);
  EXPECT_EQ(record.count, 256);
  InstallPalette(record);
  EXPECT_EQ(CanvasStatus(), kStatusNotPalette);
}

TEST_F(PagesTest, PredefinedColoursAfterOpening) {
  Open(3, 4);
  EXPECT_TRUE(PredefinedColours[250] == 15 || PredefinedColours[250] == 31);
  const Colour black = PredefinedColours[12];
  EXPECT_EQ(LogicalPaletteEntry(static_cast<int>(black)), 0u);
  SetPaletteRGB(15, 1, 1, 1);  // not remapped by SetPaletteRGB
  EXPECT_TRUE(PredefinedColours[250] == 15 || PredefinedColours[250] == 31);
  CloseCanvas();
  Open(9, 6);
  EXPECT_EQ(PredefinedColours[250], 0xFFFFFFu);
  EXPECT_EQ(PredefinedColours[105], FromHex(0x008000));
  CloseCanvas();
  EXPECT_EQ(PredefinedColours[131], FromHex(0xFF8080));  // kept after closing
  EXPECT_EQ(ColourFromRGB(0, 256, 0), 0x010000u);        // palette mode is off
}

TEST_F(PagesTest, CoordinatesWrapAtSixteenBitsWithTheOrigin) {
  Open(3, 4);
  SetView(100, 0, 200, 10, false);
  PlotPixel(-100, 0, 7);
  EXPECT_EQ(PageValue(0, 0, 0), 7u);
  PlotPixel(32767, 0, 7);  // 100 + 32767 wraps to -32669: dropped
  EXPECT_EQ(CanvasStatus(), kStatusOk);
}

TEST_F(PagesTest, NearestEntriesFollowEveryPaletteChange) {
  Open(3, 4);
  const Colour grey = ColourFromRGB(100, 100, 100);
  PlotPixel(0, 0, grey);
  EXPECT_EQ(ReadPixel(0, 0), grey);
  // Entry 200 becomes the exact colour asked for: both answers move to it at once.
  SetPaletteRGB(200, 100, 100, 100);
  EXPECT_EQ(ColourFromRGB(100, 100, 100), 200u);
  PlotPixel(1, 0, 200);
  EXPECT_EQ(ReadPixel(1, 0), 200u);
  // And away again, entry by entry, as a program sets a whole palette.
  for (uint16_t i = 0; i < 256; ++i)
    SetPaletteRGB(i, i, 0, 0);
  EXPECT_EQ(ColourFromRGB(100, 100, 100), 100u);
  EXPECT_EQ(ReadPixel(1, 0), 200u);
  EXPECT_EQ(ReadPixel(0, 0), grey);
}

// The program's thread draws through the fast paths (no lock, or the lock's cheap path); any
// other thread goes the general way through the device contexts. Both must give the same pixels,
// status and answers, whatever the viewport, clip, colour mode, entry count and page on show.
struct FastPathCase {
  const char* name;
  int16_t driver;
  uint16_t entries;  // InstallPalette's count in palette mode
  int16_t view_x1, view_y1, view_x2, view_y2;
  bool clip;
  bool shown;  // draw on the page on show
};

void PrintTo(const FastPathCase& c, std::ostream* out) {
  *out << c.name;
}

class FastPathTest : public CanvasTest, public ::testing::WithParamInterface<FastPathCase> {};

// One fixed run of drawing on `page`, recording each status and ReadPixel's answers.
std::vector<uint32_t> DrawOnPage(const FastPathCase& c, uint16_t page) {
  std::vector<uint32_t> trace;
  SetDrawPage(page);
  SetShowPage(c.shown ? page : 0);
  SetView(c.view_x1, c.view_y1, c.view_x2, c.view_y2, c.clip);
  std::mt19937 random(7);
  auto coordinate = [&] { return static_cast<int16_t>(random() % 900) - 300; };
  for (int i = 0; i < 3000; ++i) {
    const uint32_t colour = random() | (i % 5 == 0 ? 0x01000000u : 0);  // some read as references
    // Far points too, which wrap at 16 bits with the origin.
    const int16_t x = i % 7 == 0 ? static_cast<int16_t>(random()) : coordinate();
    const int16_t y = coordinate();
    switch (i % 4) {
      case 0:
      case 1:
        PlotPixel(x, y, colour);
        break;
      case 2:
        SetFillStyle(static_cast<int16_t>(i % 3), colour);  // empty, solid, hatched
        FillBar(x, y, static_cast<int16_t>(x + random() % 9 - 4),
                static_cast<int16_t>(y + random() % 9 - 4));
        break;
      default:
        trace.push_back(ReadPixel(x, y));
        break;
    }
    trace.push_back(static_cast<uint32_t>(CanvasStatus()));
  }
  return trace;
}

TEST_P(FastPathTest, TheProgramsThreadDrawsWhatAnyOtherThreadDraws) {
  const FastPathCase& c = GetParam();
  Open(c.driver, 1);
  if (c.driver != 9) {
    PaletteRecord record;
    GetDefaultPalette(record);
    record.count = c.entries;
    InstallPalette(record);
  }
  const std::vector<uint32_t> fast = DrawOnPage(c, 1);
  std::vector<uint32_t> general;
  std::thread([&] { general = DrawOnPage(c, 2); }).join();
  EXPECT_EQ(fast, general);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      ASSERT_EQ(PageValue(1, x, y), PageValue(2, x, y)) << "at " << x << ", " << y;
    }
  }
  if (c.shown) {
    // What the window showed of page 2 (drawn by the other thread under the lock) against page
    // 1 shown again: painted anew, and drawn on while on show.
    const std::string path = TestDirectory() + "/" + c.name + ".png";
    std::string error;
    Picture general_shown, fast_shown;
    ASSERT_TRUE(SaveWindowPng(path, &error)) << error;
    ASSERT_TRUE(ReadPng(path, &general_shown));
    SetShowPage(1);
    SetDrawPage(1);
    DrawOnPage(c, 1);
    ASSERT_TRUE(SaveWindowPng(path, &error)) << error;
    ASSERT_TRUE(ReadPng(path, &fast_shown));
    EXPECT_EQ(fast_shown.pixels, general_shown.pixels);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastPathTest,
    ::testing::Values(FastPathCase{"hidden", 3, 256, 0, 0, 319, 199, false, false},
                      FastPathCase{"shown", 3, 256, 0, 0, 319, 199, false, true},
                      FastPathCase{"clipped", 3, 256, 40, 30, 250, 170, true, false},
                      FastPathCase{"clipped_shown", 3, 256, 40, 30, 250, 170, true, true},
                      FastPathCase{"origin_far_out", 3, 256, 30000, -20, 32000, 100, false, false},
                      FastPathCase{"sixteen_entries", 3, 16, 10, 10, 300, 190, true, true},
                      FastPathCase{"ten_entries", 3, 10, 0, 0, 319, 199, false, false},
                      FastPathCase{"two_colours", 1, 2, 5, 5, 200, 100, true, false},
                      FastPathCase{"true_colour", 9, 0, 40, 30, 250, 170, true, false},
                      FastPathCase{"true_colour_shown", 9, 0, 0, 0, 319, 199, false, true}),
    [](const ::testing::TestParamInfo<FastPathCase>& info) { return info.param.name; });

// The window thread repaints while the program draws on: on a hidden page, on the page on show,
// flipping pages and changing the palette in between. Once the painting is done, the window
// shows the page on show exactly, through its colour table.
TEST_F(PagesTest, TheWindowEndsShowingThePageOnShowWhateverWasDrawnMeanwhile) {
  Open(3, 1);
  std::mt19937 random(11);
  const std::string path = TestDirectory() + "/shown.png";
  for (int round = 0; round < 40; ++round) {
    uint16_t shown = 0;
    for (int step = 0; step < 12; ++step) {
      const uint16_t draw = static_cast<uint16_t>(random() % 3);
      SetDrawPage(draw);
      if (random() % 2) shown = static_cast<uint16_t>(random() % 3);
      SetShowPage(shown);
      for (int i = 0; i < 400; ++i)
        PlotPixel(static_cast<int16_t>(random() % 320), static_cast<int16_t>(random() % 200),
                  random());
      SetFillStyle(1, random());
      FillBar(static_cast<int16_t>(random() % 320), static_cast<int16_t>(random() % 200),
              static_cast<int16_t>(random() % 320), static_cast<int16_t>(random() % 200));
      if (random() % 4 == 0) SetPaletteRGB(static_cast<uint16_t>(random() % 256), 1, 2, 3);
    }
    std::string error;
    ASSERT_TRUE(SaveWindowPng(path, &error)) << error;
    Picture window;
    ASSERT_TRUE(ReadPng(path, &window));
    ASSERT_EQ(window.width, 320);
    for (int32_t y = 0; y < 200; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        ASSERT_EQ(window.At(x, y), PageRgb(shown, x, y))
            << "round " << round << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace lumivex::testing
