// The drawing state: defaults, viewport and clipping, clearing, bars and fills, write mode,
// fonts and text settings.
#include <cstring>

#include "canvas_fixture.h"

namespace lumivex::testing {
namespace {

using DrawingStateTest = CanvasTest;

// Page pixel values 0, 5 and 9 as '.', 'b' and '#'.
const std::string kValues("\x00\x05\x09", 3);
const std::string kChars = ".b#";

TEST_F(DrawingStateTest, StateAfterOpening) {
  Open(3, 4);
  const DrawingState& d = CurrentDrawingState();
  EXPECT_EQ(d.pen_colour, PredefinedColours[250]);
  EXPECT_EQ(d.back_colour, PredefinedColours[12]);
  EXPECT_EQ(d.fill_style, 1);
  EXPECT_EQ(d.fill_colour, PredefinedColours[250]);
  EXPECT_EQ(d.line_style, 0);
  EXPECT_EQ(d.line_thickness, 1);
  EXPECT_EQ(d.view_x1, 0);
  EXPECT_EQ(d.view_y2, 479);
  EXPECT_FALSE(d.view_clip);
  EXPECT_EQ(d.current_x, 0);
  EXPECT_EQ(d.aspect_x, 10000u);
  EXPECT_TRUE(d.neutral_aspect);
  EXPECT_EQ(d.text_size, 16);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(d.fill_pattern[i], 0xFF);
}

// A viewport whose corners coincide, 10..10 by 20..20, is accepted as one pixel. A viewport with
// x2 below x1 (10 then 9) is refused, and the earlier viewport and the pen position moved after it
// both stay as they were.
TEST_F(DrawingStateTest, ViewportValidation) {
  Open(3, 4);
  SetView(10, 20, 10, 20, true);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  // The pen is moved between the two calls, so the check on current_x shows that the refused call
  // did not reset it.
  MovePen(3, 4);
  SetView(10, 0, 9, 0, false);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  const DrawingState& d = CurrentDrawingState();
  EXPECT_EQ(d.view_x1, 10);
  EXPECT_TRUE(d.view_clip);
  EXPECT_EQ(d.current_x, 3);
  // The one-pixel viewport still clips.
  SetFillStyle(1, 9);
  // The bar reaches far past the viewport on every side, yet only page pixel (10,20) takes colour
  // 9; its right and upper neighbours stay 0.
  FillBar(-10, -10, 10, 10);
  EXPECT_EQ(PageValue(0, 10, 20), 9u);
  EXPECT_EQ(PageValue(0, 11, 20), 0u);
  EXPECT_EQ(PageValue(0, 10, 19), 0u);
}

// The viewport covers page columns 100..199 and rows 50..149. Each 4x4 sample straddles one
// corner, so exactly two rows and two columns of it are painted with back colour 5.
TEST_F(DrawingStateTest, ClearViewFillsExactlyTheViewport) {
  Open(3, 4);
  SetView(100, 50, 199, 149, true);
  SetBackColour(5);
  ClearView();
  EXPECT_EQ(PageArt(0, 98, 48, 4, 4, kValues, kChars), Art({"....", "....", "..bb", "..bb"}));
  EXPECT_EQ(PageArt(0, 198, 148, 4, 4, kValues, kChars), Art({"bb..", "bb..", "....", "...."}));
  // Clearing paints with the back colour but leaves the default solid fill in colour 250 in place.
  EXPECT_EQ(CurrentDrawingState().fill_style, 1);
  EXPECT_EQ(CurrentDrawingState().fill_colour, PredefinedColours[250]);
}

// The whole 640x480 page takes the back colour although the viewport clips. The pen returns to 0,
// while the viewport and its origin (100,50) are kept.
TEST_F(DrawingStateTest, ClearCanvasIgnoresAndRestoresTheClippingViewport) {
  Open(3, 4);
  SetView(100, 50, 199, 149, true);
  MovePen(7, 7);
  SetFillStyle(0, 9);
  SetBackColour(5);
  ClearCanvas();
  EXPECT_EQ(PageValue(0, 0, 0), 5u);
  EXPECT_EQ(PageValue(0, 639, 479), 5u);
  const DrawingState& d = CurrentDrawingState();
  EXPECT_TRUE(d.view_clip);
  EXPECT_EQ(d.view_x1, 100);
  EXPECT_EQ(d.current_x, 0);
  EXPECT_EQ(d.origin_y, 50);
  // Fill style 0 keeps the back colour it was set with (black).
  EXPECT_EQ(d.fill_style, 0);
  EXPECT_EQ(d.fill_colour, 0u);
  // Relative to the origin (100,50), this pixel falls on page (99,50). That is left of the
  // clipping viewport, so it keeps the cleared colour 5.
  PlotPixel(-1, 0, 9);  // still clipped
  EXPECT_EQ(PageValue(0, 99, 50), 5u);
}

// Each fill is set while the back colour is 3 and cleared while it is 5, with both ClearView and
// ClearCanvas. The painted strings show that style 0 and the user pattern go on using 3 after the
// clearing.
TEST_F(DrawingStateTest, ClearingLeavesTheFillAsItWas) {
  Open(3, 4);
  static constexpr uint8_t kStripes[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
  struct Case {
    const char* name;
    void (*set_fill)();
    const char* painted;  // FillBar(0, 0, 3, 0) after the back colour changed and a clearing
  } const cases[] = {
      {"style 0 with back colour 3", [] { SetFillStyle(0, 9); }, "3333"},
      {"style 8", [] { SetFillPattern(kStripes, 9); }, "99993333"},
      {"style 2", [] { SetFillStyle(2, 9); }, "99999999"},
  };
  for (const Case& c : cases) {
    for (void (*clear)() : {ClearView, ClearCanvas}) {
      SCOPED_TRACE(c.name);
      SetBackColour(3);
      c.set_fill();
      const DrawingState before = CurrentDrawingState();
      SetBackColour(5);
      clear();
      EXPECT_EQ(CurrentDrawingState().fill_style, before.fill_style);
      EXPECT_EQ(CurrentDrawingState().fill_colour, before.fill_colour);
      // The bar's last column comes from the expected string, for example "3333" gives a bar over
      // columns 0..3 and the stripes string gives columns 0..7.
      const int16_t last = static_cast<int16_t>(std::strlen(c.painted) - 1);
      FillBar(0, 0, last, 0);
      // PageArt here uses its own map, values 3, 5 and 9 as '3', '5' and '9', so that both back
      // colours can be told apart.
      EXPECT_EQ(PageArt(0, 0, 0, last + 1, 1, std::string("\x03\x05\x09", 3), "359"),
                Art({c.painted}));
    }
  }
}

// The first bar is given with its corners swapped. The second bar, in colour 5, covers it exactly,
// and the one-pixel border checked around it stays 0. This shows that both corner orders paint the
// same rectangle.
TEST_F(DrawingStateTest, FillBarCornersInAnyOrder) {
  Open(3, 4);
  SetFillStyle(1, 9);
  FillBar(20, 30, 10, 5);
  SetFillStyle(1, 5);
  FillBar(10, 5, 20, 30);
  for (int y = 4; y <= 31; ++y) {
    for (int x = 9; x <= 21; ++x) {
      const bool inside = x >= 10 && x <= 20 && y >= 5 && y <= 30;
      ASSERT_EQ(PageValue(0, x, y), inside ? 5u : 0u) << x << "," << y;
    }
  }
}

// Style 0 takes the back colour current at the call (5) and ignores the 9 asked for. Changing the
// back colour afterwards does not alter the bar. Style 9 is accepted but paints nothing over the
// earlier pixels.
TEST_F(DrawingStateTest, EmptyAndNullFills) {
  Open(3, 4);
  SetBackColour(5);
  SetFillStyle(0, 9);
  EXPECT_EQ(CurrentDrawingState().fill_colour, 5u);
  SetBackColour(9);
  FillBar(0, 0, 1, 0);
  EXPECT_EQ(PageArt(0, 0, 0, 3, 1, kValues, kChars), Art({"bb."}));
  SetFillStyle(9, 9);
  FillBar(0, 0, 3, 3);
  EXPECT_EQ(PageArt(0, 0, 0, 3, 1, kValues, kChars), Art({"bb."}));
}

// Only the top bit of the first row is set. The '#' pixels land at page (8,8) and (16,8),
// multiples of 8, which are art columns 2 and 10 of row 2. So the 8x8 tile follows page
// coordinates and not the bar's corner at (6,6).
TEST_F(DrawingStateTest, UserPatternIsAnchoredToTheDevice) {
  Open(3, 4);
  SetBackColour(5);
  const uint8_t pattern[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  SetFillPattern(pattern, 9);
  EXPECT_EQ(CurrentDrawingState().fill_style, 8);
  FillBar(6, 6, 17, 9);
  EXPECT_EQ(PageArt(0, 6, 6, 12, 4, kValues, kChars),
            Art({"bbbbbbbbbbbb", "bbbbbbbbbbbb", "bb#bbbbbbb#b", "bbbbbbbbbbbb"}));
  // The bitmap was painted once: new colours do not change it.
  SetBackColour(0);
  // Style 8 reuses the stored bitmap, so page (0,0) gets the old 9 and (1,0) the old back colour
  // 5, not 1 and 0.
  SetFillStyle(8, 1);
  FillBar(0, 0, 1, 0);
  EXPECT_EQ(PageArt(0, 0, 0, 2, 1, kValues, kChars), Art({"#b"}));
}

TEST_F(DrawingStateTest, HatchesPaintGapsOnlyWhenOpaque) {
  Open(3, 4);
  SetBackColour(5);
  // In the default write mode the gaps of the hatch stay unpainted; the '#' pixels are those with
  // x + y equal to 7.
  SetFillStyle(5, 9);  // rising diagonal
  FillBar(0, 0, 7, 3);
  EXPECT_EQ(PageArt(0, 0, 0, 8, 4, kValues, kChars),
            Art({".......#", "......#.", ".....#..", "....#..."}));
  // Write mode 16 makes the gaps take back colour 5.
  SetWriteMode(16);
  FillBar(0, 0, 7, 3);
  EXPECT_EQ(PageArt(0, 0, 0, 8, 4, kValues, kChars),
            Art({"bbbbbbb#", "bbbbbb#b", "bbbbb#bb", "bbbb#bbb"}));
  SetWriteMode(0);
  SetBackColour(0);
  // The page is wiped with back colour 0 so that the cross hatch is seen over a blank page.
  ClearCanvas();
  SetFillStyle(4, 9);  // cross
  // The cross has a full first row and columns 0 and 8, an 8-pixel grid counted from the page.
  FillBar(0, 0, 9, 2);
  EXPECT_EQ(PageArt(0, 0, 0, 10, 3, kValues, kChars),
            Art({"##########", "#.......#.", "#.......#."}));
}

// All the accepted modes tried lie in 0..31, and all the refused ones lie outside that range.
TEST_F(DrawingStateTest, WriteModeValidation) {
  Open(3, 4);
  for (int16_t mode : {0, 15, 16, 17, 31}) {
    SetWriteMode(mode);
    EXPECT_EQ(CanvasStatus(), kStatusOk) << mode;
  }
  for (int16_t mode : {-1, -16, 32, 47, -32768}) {
    SetWriteMode(mode);
    EXPECT_EQ(CanvasStatus(), kStatusOutOfRange) << mode;
  }
}

// After each refused call the fields checked keep their earlier values: fill style stays 1 and
// text_horizontal stays 0. Line style 6 is accepted with a thickness of 65535.
TEST_F(DrawingStateTest, StyleValidation) {
  Open(3, 4);
  SetLineStyle(7, 0, 1);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  SetLineStyle(6, 0, 65535);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  SetFillStyle(10, 1);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  SetFillStyle(-1, 1);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  EXPECT_EQ(CurrentDrawingState().fill_style, 1);
  SetTextJustify(1, 3);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  EXPECT_EQ(CurrentDrawingState().text_horizontal, 0);
}

// The call reports not-open but still records colour 77. Opening then resets it to the default
// entry 250.
TEST_F(DrawingStateTest, PenColourIsStoredEvenWhenClosed) {
  SetPenColour(77);
  EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  EXPECT_EQ(CurrentDrawingState().pen_colour, 77u);
  Open(3, 4);
  EXPECT_EQ(CurrentDrawingState().pen_colour, PredefinedColours[250]);
}

// Each successful install takes the next free slot, even for a face already installed, so "arial"
// gets 5 after "Arial" took 4.
TEST_F(DrawingStateTest, FontTable) {
  Open(3, 4);
  // Names are found without regard to case, the default faces' too; an empty name is no face
  // and takes no slot.
  struct Case {
    const char* name;
    int16_t slot;
  } const cases[] = {
      {"Arial", 4}, {"", -1}, {"arial", 5}, {"No Such Face Anywhere", -1}, {nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "null" : c.name);
    EXPECT_EQ(InstallFont(c.name), c.slot);
    EXPECT_EQ(CanvasStatus(), c.slot < 0 ? kStatusNoFont : kStatusOk);
  }
  // Slot 6 is still empty at this point, so this text style is refused.
  SetTextStyle(6, 0, 16);
  EXPECT_EQ(CanvasStatus(), kStatusEmptyFontSlot);
  SetTextStyle(0x1011, 90, 2);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_EQ(CurrentDrawingState().font_word, 0x1011);
  // The refused style leaves the font_word that was stored before it.
  SetTextStyle(15, 0, 16);
  EXPECT_EQ(CanvasStatus(), kStatusEmptyFontSlot);
  EXPECT_EQ(CurrentDrawingState().font_word, 0x1011);
  EXPECT_EQ(InstallFont("dejavu SANS"), 6);
  // Eight more installs fill slots 7..14.
  for (int slot = 7; slot < 15; ++slot)
    EXPECT_EQ(InstallFont("COURIER NEW"), slot);
  // After slot 14 there is no free slot, so the next install fails with no-font.
  EXPECT_EQ(InstallFont("Courier New"), -1);
  EXPECT_EQ(CanvasStatus(), kStatusNoFont);
  CloseCanvas();
  Open(3, 4);
  EXPECT_EQ(InstallFont("Arial"), 4);  // refilled at every opening
}

TEST_F(DrawingStateTest, ExtremeArgumentsAreHarmless) {
  Open(3, 4);
  SetView(-32768, -32768, 32767, 32767, true);
  SetFillStyle(1, 9);
  FillBar(-32768, -32768, 32767, 32767);  // the origin wraps the corners to 0 and -1: empty
  EXPECT_EQ(PageValue(0, 639, 479), 0u);
  // With the origin at 0, the same bar covers the whole page, up to its corner (639,479).
  SetView(0, 0, 32767, 32767, true);
  FillBar(-32768, -32768, 32767, 32767);
  EXPECT_EQ(PageValue(0, 639, 479), 9u);
  SetView(30000, 30000, 32767, 32767, false);
  FillBar(0, 0, 32767, 32767);  // wraps below zero, an empty bar after the exchange
  PlotPixel(32767, 32767, 5);
  EXPECT_EQ(ReadPixel(-32768, -32768), 15u);  // nearest entry to the invalid colour
  SetLineStyle(0, 0xFFFF, 65535);
  SetAspectRatio(0, 65535);
  SetTextStyle(0xFFF0, 65535, 65535);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
}

}  // namespace
}  // namespace lumivex::testing
