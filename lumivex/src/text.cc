// Text: DrawText, DrawTextAt, TextWidth and TextHeight.
//
// The settings come from the drawing state and the page device context's font (SetTextStyle,
// SetTextJustify, SetTextSpacing); the text engine of platform/text lays the text out and gives
// each glyph's image, and the raster layer's coverage writers put them into the draw page, and
// into the window first when the draw page is on show, under the canvas lock. Positions are
// worked out in the text's own frame (along it, and down across it) and turned by the direction
// about the reference point.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas_state.h"
#include "platform/raster/coverage_writer.h"
#include "platform/text/text_engine.h"

namespace lumivex {

namespace {

// The cell height of size 0, the platform's default.
constexpr int32_t kDefaultCellHeight = 16;
// Text beyond this many bytes (millions of pixels past any canvas) is not laid out, which keeps
// every count the shaper takes within its range.
constexpr size_t kLongestText = size_t{1} << 24;

int32_t CellHeight(const FontDescription& font) {
  return font.height > 0 ? font.height : kDefaultCellHeight;
}

text::TextStyle StyleOf(const CanvasState& canvas) {
  const FontDescription& font = canvas.page_dc.font();
  const DrawingState& d = canvas.drawing;
  text::TextStyle style;
  style.family = &font.face;
  style.cell_height = CellHeight(font);
  style.weight = font.weight;
  style.italic = font.italic;
  style.direction = d.text_direction % 360;
  style.character_extra = d.text_extra;
  style.break_extra = d.text_break_extra;
  return style;
}

// Sets the status and lays the text out; nullptr (with the status saying why) when there is
// nothing to draw or measure.
const text::LineLayout* BeginText(const char* text) {
  if (!BeginOperation()) return nullptr;
  if (text == nullptr) {
    SetStatus(kStatusOutOfRange);
    return nullptr;
  }
  const text::LineLayout* layout =
      text::LayOut(StyleOf(Canvas()), text, strnlen(text, kLongestText));
  if (layout == nullptr) SetStatus(kStatusNoFont);
  return layout;
}

// The advance in whole pixels.
int64_t PixelWidth(const text::LineLayout& layout) {
  return (layout.advance + 32) >> 6;
}

// The text's frame on the device: a point u pixels along the text and v pixels down across it
// from the reference point lies at reference + u * along + v * down.
struct Frame {
  double along_x = 1, along_y = 0;
  double down_x = 0, down_y = 1;
};

Frame FrameOf(uint16_t direction) {
  double c = 1, s = 0;
  text::DirectionCosSin(direction % 360, c, s);
  // Counterclockwise on the screen, whose y axis points down.
  return Frame{c, -s, s, c};
}

// The rectangle from u0 to u1 along the text and v0 to v1 across it, as device corners.
void Corners(const Frame& f, double x, double y, double u0, double u1, double v0, double v1,
             double (&xs)[4], double (&ys)[4]) {
  const double us[4] = {u0, u1, u1, u0};
  const double vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    xs[i] = x + us[i] * f.along_x + vs[i] * f.down_x;
    ys[i] = y + us[i] * f.along_y + vs[i] * f.down_y;
  }
}

// Draws the laid-out text with its reference point at device (x, y), aligned by the settings.
void DrawLayout(CanvasState& canvas, const text::LineLayout& layout, int32_t x, int32_t y) {
  const DrawingState& d = canvas.drawing;
  const Frame f = FrameOf(d.text_direction);
  const int64_t width = PixelWidth(layout);
  // Where the text starts along its direction, and where its baseline lies across it.
  const double start = d.text_horizontal == 0   ? 0.0
                       : d.text_horizontal == 1 ? -static_cast<double>(width / 2)
                                                : -static_cast<double>(width);
  const double baseline = d.text_vertical == 0   ? layout.ascent
                          : d.text_vertical == 1 ? -layout.descent
                                                 : 0.0;
  const CoverageMode mode = canvas.palette_mode ? CoverageMode::kThreshold : CoverageMode::kBlend;
  const bool underline = canvas.page_dc.font().underline;

  std::lock_guard<ReentrantLock> hold(canvas.lock);
  if (canvas.page_dc.bitmap() == nullptr) return;
  if (canvas.page_dc.background_mode() == BackgroundMode::kOpaque && width > 0) {
    double xs[4], ys[4];
    Corners(f, x, y, start, start + static_cast<double>(width), baseline - layout.ascent,
            baseline + layout.descent, xs, ys);
    DrawMirrored(canvas, [&](DeviceContext& dc) { FillQuad(dc, xs, ys, dc.back_colour()); });
  }
  const Rect visible = canvas.page_dc.clip_bounds();
  const double reach = text::GlyphReach();
  for (size_t i = 0; i < layout.glyph_count; ++i) {
    const text::LineGlyph& glyph = layout.glyphs[i];
    const double u = start + static_cast<double>(glyph.x) / 64.0;
    const double v = baseline + glyph.y / 64.0;
    const double origin_x = x + u * f.along_x + v * f.down_x;
    const double origin_y = y + u * f.along_y + v * f.down_y;
    // A glyph that cannot reach the visible rectangle costs nothing more.
    if (origin_x < visible.left - reach || origin_x >= visible.right + reach ||
        origin_y < visible.top - reach || origin_y >= visible.bottom + reach) {
      continue;
    }
    const int32_t device_x = static_cast<int32_t>(std::floor(origin_x + 0.5));
    const int32_t device_y = static_cast<int32_t>(std::floor(origin_y + 0.5));
    const text::GlyphImage* image = text::GlyphImageAt(glyph, device_x, device_y, visible);
    if (image == nullptr || image->image.width == 0) continue;
    DrawMirrored(canvas, [&](DeviceContext& dc) {
      DrawCoverage(dc, image->image, device_x + image->left, device_y + image->top,
                   dc.text_colour(), mode);
    });
  }
  if (underline && width > 0) {
    double xs[4], ys[4];
    const double top = baseline + layout.underline_top;
    Corners(f, x, y, start, start + static_cast<double>(width), top,
            top + layout.underline_thickness, xs, ys);
    DrawMirrored(canvas, [&](DeviceContext& dc) { FillQuad(dc, xs, ys, dc.text_colour()); });
  }
}

// A 16-bit coordinate plus a whole number of pixels, wrapped to 16 bits as every coordinate is.
int16_t Moved(int32_t coordinate, double by) {
  const int64_t step = static_cast<int64_t>(std::floor(by + 0.5));
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(coordinate + step)));
}

}  // namespace

}  // namespace lumivex

using namespace lumivex;

void DrawText(const char* text) {
  const text::LineLayout* layout = BeginText(text);
  if (layout == nullptr) return;
  CanvasState& canvas = Canvas();
  const DrawingState& d = canvas.drawing;
  const int16_t x = static_cast<int16_t>(d.current_x), y = static_cast<int16_t>(d.current_y);
  DrawLayout(canvas, *layout, DeviceX(x), DeviceY(y));
  // As the platform updates its current position: past the end of left-aligned text, back to
  // the start of right-aligned text, nowhere for centred text.
  if (d.text_horizontal == 1) return;
  const double advance = static_cast<double>(PixelWidth(*layout));
  const double distance = d.text_horizontal == 0 ? advance : -advance;
  // Clamped far beyond any canvas, so the conversions stay defined for any length.
  const double bounded = std::clamp(distance, -1e9, 1e9);
  const Frame f = FrameOf(d.text_direction);
  MovePen(Moved(x, bounded * f.along_x), Moved(y, bounded * f.along_y));
}

void DrawTextAt(int16_t x, int16_t y, const char* text) {
  const text::LineLayout* layout = BeginText(text);
  if (layout == nullptr) return;
  DrawLayout(Canvas(), *layout, DeviceX(x), DeviceY(y));
}

int16_t TextWidth(const char* text) {
  const text::LineLayout* layout = BeginText(text);
  if (layout == nullptr) return 0;
  return static_cast<int16_t>(std::clamp<int64_t>(PixelWidth(*layout), -32768, 32767));
}

int16_t TextHeight(const char* text) {
  if (!BeginOperation()) return 0;
  if (text == nullptr) {
    SetStatus(kStatusOutOfRange);
    return 0;
  }
  return static_cast<int16_t>(CellHeight(Canvas().page_dc.font()));
}
