// Text: where DrawTextAt and DrawText put their pixels against what TextWidth, TextHeight and
// the alignment say, the cell in opaque mode, the palette's single entry, the current position,
// spacing, the em size, clipping, and the arguments that must do no harm.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <string>

#include "canvas_fixture.h"

namespace lumivex::testing {
namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// The smallest rectangle (exclusive right and bottom) holding every pixel of the draw page that
// differs from `background`; empty when there is none.
struct Box {
  int32_t left = kWidth, top = kHeight, right = 0, bottom = 0;
  bool Empty() const { return right <= left; }
  Box Shifted(int32_t dx, int32_t dy) const {
    return Box{left + dx, top + dy, right + dx, bottom + dy};
  }
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
}

Box LitBox(uint32_t background) {
  Box box;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      if (PageValue(0, x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// Runs on a true-colour and on a 256-colour canvas.
class TextTest : public CanvasTest, public ::testing::WithParamInterface<int16_t> {
 protected:
  void SetUp() override {
    Open(GetParam(), 4);
    SetTextStyle(3, 0, 24);  // "Arial"
    ASSERT_EQ(CanvasStatus(), kStatusOk);
  }
  uint32_t Background() const { return PageValue(0, 0, 0); }
  // The box of the text drawn alone with this alignment at (x, y).
  Box Drawn(uint16_t horizontal, uint16_t vertical, int16_t x, int16_t y, const char* text) {
    ClearCanvas();
    SetTextJustify(horizontal, vertical);
    DrawTextAt(x, y, text);
    EXPECT_EQ(CanvasStatus(), kStatusOk);
    return LitBox(Background());
  }
};

INSTANTIATE_TEST_SUITE_P(Drivers, TextTest, ::testing::Values(9, 3), [](const auto& info) {
  return info.param == 9 ? "TrueColour" : "Palette";
});

TEST_P(TextTest, LitPixelsFillTheBoxTheMeasuresAndTheAlignmentGive) {
  const char* text = "Hamburg fox";
  const int16_t x = 300, y = 200;
  const int16_t width = TextWidth(text), height = TextHeight(text);
  EXPECT_EQ(height, 24);
  ASSERT_GT(width, 60);
  // Left and top: inside the box, spanning it along the text but for the side bearings.
  const Box reference = Drawn(0, 0, x, y, text);
  ASSERT_FALSE(reference.Empty());
  EXPECT_GE(reference.left, x);
  EXPECT_LE(reference.left, x + 3);
  EXPECT_LE(reference.right, x + width);
  EXPECT_GE(reference.right, x + width - 3);
  EXPECT_GE(reference.top, y);
  EXPECT_LE(reference.bottom, y + height);
  // The other alignments move the same pixels by exactly the measures.
  struct Case {
    uint16_t horizontal, vertical;
    int32_t dx, dy;
  } const cases[] = {
      {1, 0, -(width / 2), 0},
      {2, 0, -width, 0},
      {0, 1, 0, -height},
      {2, 1, -width, -height},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << c.horizontal << ", " << c.vertical);
    EXPECT_EQ(Drawn(c.horizontal, c.vertical, x, y, text), reference.Shifted(c.dx, c.dy));
  }
  // On the baseline: letters without descenders end on the row above it.
  const Box baseline = Drawn(0, 2, x, y, "HIMEX");
  EXPECT_GE(baseline.bottom, y - 1);
  EXPECT_LE(baseline.bottom, y + 1);
  EXPECT_GT(baseline.top, y - height);
}

TEST_P(TextTest, DirectionTurnsTheBox) {
  const char* text = "Hamburg";
  const int16_t width = TextWidth(text), height = TextHeight(text);
  SetTextStyle(3, 90, 24);
  EXPECT_EQ(TextWidth(text), width);  // measured along the text
  EXPECT_EQ(TextHeight(text), height);
  // Reading upwards from (300, 300), the tops of the letters to the left: the cell lies right of
  // x, above y.
  const Box box = Drawn(0, 0, 300, 300, text);
  EXPECT_GE(box.left, 300);
  EXPECT_LE(box.right, 300 + height + 1);
  EXPECT_LE(box.bottom, 301);
  EXPECT_GE(box.bottom, 300 - 3);
  EXPECT_GE(box.top, 300 - width - 1);
  EXPECT_LE(box.top, 300 - width + 3);
}

TEST_P(TextTest, OpaqueModeFillsTheCellWithTheBackColour) {
  const char* text = "Ta ij";
  const int16_t width = TextWidth(text), height = TextHeight(text);
  SetBackColour(PredefinedColours[5]);
  SetWriteMode(16);
  ClearView();
  SetBackColour(PredefinedColours[12]);  // the cell's colour, not the page's
  DrawTextAt(100, 50, text);
  const uint32_t cell = PageValue(0, 100, 50);
  EXPECT_NE(cell, PageValue(0, 99, 50));
  EXPECT_EQ(LitBox(PageValue(0, 0, 0)), (Box{100, 50, 100 + width, 50 + height}));
  for (const auto& [x, y] : {std::pair{100, 50},
                             {100 + width - 1, 50},
                             {100, 50 + height - 1},
                             {100 + width - 1, 50 + height - 1}}) {
    EXPECT_EQ(PageValue(0, x, y), cell) << x << "," << y;
  }
}

TEST_P(TextTest, PalettePagesHoldOnlyThePensEntryAndTrueColourBlends) {
  DrawTextAt(10, 10, "Anti-aliased edges");
  SetTextStyle(0x1003, 30, 40);  // italic, turned
  DrawTextAt(10, 200, "Slanted WAVE");
  const uint32_t background = Background();
  const uint32_t pen = GetParam() == 3 ? PredefinedColours[250] & 255 : 0xFFFFFF;
  int pens = 0, others = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t v = PageValue(0, x, y);
      if (v != background) ++(v == pen ? pens : others);
    }
  }
  EXPECT_GT(pens, 200);
  if (GetParam() == 3) {
    EXPECT_EQ(others, 0);
  } else {
    EXPECT_GT(others, 100);  // the blended edges
  }
}

TEST_P(TextTest, DrawTextMovesTheCurrentPositionByTheWidth) {
  const char* text = "Advance";
  const int16_t width = TextWidth(text);
  struct Case {
    uint16_t direction, horizontal;
    int32_t dx, dy;
  } const cases[] = {
      {0, 0, width, 0}, {0, 1, 0, 0}, {0, 2, -width, 0}, {90, 0, 0, -width}, {180, 2, width, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direction " << c.direction << ", " << c.horizontal);
    SetTextStyle(3, c.direction, 24);
    SetTextJustify(c.horizontal, 0);
    MovePen(320, 240);
    DrawText(text);
    EXPECT_EQ(CanvasStatus(), kStatusOk);
    EXPECT_EQ(CurrentDrawingState().current_x, 320 + c.dx);
    EXPECT_EQ(CurrentDrawingState().current_y, 240 + c.dy);
  }
  // DrawTextAt leaves it where it is.
  DrawTextAt(10, 10, text);
  EXPECT_EQ(CurrentDrawingState().current_x, 320 + width);
}

TEST_P(TextTest, SpacingWidensByCharactersAndSpaces) {
  const char* text = "a b\xCC\x81 cd";  // 6 characters (the accent is a mark), 2 spaces
  const int16_t plain = TextWidth(text);
  SetTextSpacing(3, 0, 0, 0);
  EXPECT_EQ(TextWidth(text), plain + 3 * 6);
  SetTextSpacing(0, 5, 0, 0);
  EXPECT_EQ(TextWidth(text), plain + 5 * 2);
  SetTextSpacing(3, 5, 7, 9);
  EXPECT_EQ(TextWidth(text), plain + 3 * 6 + 5 * 2);
  EXPECT_EQ(CurrentDrawingState().text_extra, 3);
  EXPECT_EQ(CurrentDrawingState().text_break_extra, 5);
  // Drawing agrees with the measure.
  SetTextJustify(0, 0);
  MovePen(0, 100);
  DrawText(text);
  EXPECT_EQ(CurrentDrawingState().current_x, plain + 3 * 6 + 5 * 2);
}

TEST_P(TextTest, ClipsToTheViewport) {
  SetView(100, 100, 149, 149, true);
  SetTextStyle(3, 0, 60);
  DrawTextAt(-20, 5, "WWWWWWW");
  SetTextStyle(3, 0, 600);  // glyphs too large to keep, drawn only where they land
  DrawTextAt(-300, -200, "W");
  const Box box = LitBox(Background());
  ASSERT_FALSE(box.Empty());
  EXPECT_GE(box.left, 100);
  EXPECT_GE(box.top, 100);
  EXPECT_LE(box.right, 150);
  EXPECT_LE(box.bottom, 150);
}

TEST_P(TextTest, DrawingOnThePageOnShowReachesTheWindow) {
  SetPenColour(ColourFromRGB(255, 255, 255));
  DrawTextAt(20, 20, "Shown");
  const Box box = LitBox(Background());
  ASSERT_FALSE(box.Empty());
  int differing = 0;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left; x < box.right; ++x)
      differing += SurfaceRgb(x, y) != PageRgb(0, x, y);
  }
  EXPECT_EQ(differing, 0);
  SetDrawPage(1);
  DrawTextAt(300, 300, "Hidden");
  EXPECT_EQ(SurfaceRgb(305, 310), PageRgb(0, 305, 310));
}

using TextArgumentsTest = CanvasTest;

TEST_F(TextArgumentsTest, NullEmptyInvalidAndClosed) {
  EXPECT_EQ(TextWidth("abc"), 0);
  EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  EXPECT_EQ(TextHeight("abc"), 0);
  EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  DrawText("abc");
  EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  Open(9, 4);
  for (auto draw : {+[] { DrawText(nullptr); }, +[] { DrawTextAt(1, 1, nullptr); },
                    +[] { TextWidth(nullptr); }, +[] { TextHeight(nullptr); }}) {
    draw();
    EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  }
  EXPECT_EQ(TextWidth(nullptr), 0);
  EXPECT_EQ(TextWidth(""), 0);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  SetWriteMode(16);
  SetBackColour(ColourFromRGB(0, 0, 200));
  DrawTextAt(10, 10, "");
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_EQ(LitBox(0), Box{});
  // Bytes that are not UTF-8 become U+FFFD, one for each maximal part of a sequence: a lone
  // byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF.
  struct Case {
    const char* text;
    int replacements;
  } const cases[] = {
      {"\xFF", 1},     {"\x80", 1},         {"\xE2\x82", 1},
      {"\xC0\xAF", 2}, {"\xED\xA0\x80", 3}, {"\xF4\x90\x80\x80", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    std::string replaced;
    for (int i = 0; i < c.replacements; ++i)
      replaced += "\xEF\xBF\xBD";
    EXPECT_EQ(TextWidth(c.text), TextWidth(replaced.c_str()));
  }
  EXPECT_EQ(TextWidth("a\xE2\x82"), TextWidth("a\xEF\xBF\xBD"));
  DrawTextAt(10, 10, "\xF4\x90\x80\x80 \xC3");
  EXPECT_EQ(CanvasStatus(), kStatusOk);
}

TEST_F(TextArgumentsTest, LongTextFarOffTheCanvas) {
  Open(3, 4);
  std::string line(6000, 'm');
  EXPECT_EQ(TextWidth(line.c_str()), 32767);
  DrawTextAt(-32768, -32768, line.c_str());
  SetTextStyle(0, 45, 65535);
  DrawTextAt(32767, 32767, line.c_str());
  MovePen(32000, 0);
  DrawText(line.c_str());
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_EQ(LitBox(PageValue(0, 0, 0)), Box{});
}

TEST_F(TextArgumentsTest, CharactersTheFaceLacksComeFromFallbackFaces) {
  Open(9, 4);
  SetTextStyle(2, 0, 40);  // "Times New Roman"
  // A snowman and a letter no face has (a private-use point): different pictures, the second
  // the face's missing-glyph box.
  DrawTextAt(10, 10, "\xE2\x98\x83");
  DrawTextAt(110, 10, "\xEE\x80\x80");
  int differing = 0;
  for (int32_t y = 10; y < 50; ++y) {
    for (int32_t x = 0; x < 80; ++x)
      differing += PageValue(0, 10 + x, y) != PageValue(0, 110 + x, y);
  }
  EXPECT_GT(differing, 50);
}

TEST_F(TextArgumentsTest, EmSizeFillsTheCellWithTheWindowsAscentAndDescent) {
  Open(9, 4);
  SetTextStyle(3, 0, 40);
  ASSERT_GT(TextWidth("x"), 0);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, TextFacePath().c_str(), 0, &face), 0) << TextFacePath();
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  const double expected =
      40.0 * face->units_per_EM / (os2->usWinAscent + static_cast<double>(os2->usWinDescent));
  EXPECT_NEAR(TextEmSize(), expected, 1.0 / 64);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
}  // namespace lumivex::testing
