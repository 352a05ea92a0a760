// The drawing state: viewport and clipping, the current position, colours, pen, brush, fill
// pattern, write mode, aspect ratio, text settings, the filled bar and the clearing operations,
// and the defaults every opening starts from.
//
// Settings go to both device contexts, the window's first, so that drawing mirrored into the
// window looks as it does on the page. Pens, brushes and fonts are plain values here: replacing
// one allocates nothing.
#include <algorithm>
#include <cstring>
#include <utility>

#include "canvas_state.h"
#include "draw_target.h"

namespace lumivex {

namespace {

template <typename Apply>
void ApplyToBothContexts(CanvasState& canvas, Apply&& apply) {
  apply(canvas.window_dc);
  apply(canvas.page_dc);
}

// Pen styles of line styles 0..6; styles 5 and 6 draw nothing with the pen.
constexpr PenStyle kPenStyles[7] = {PenStyle::kSolid, PenStyle::kDot,        PenStyle::kDashDot,
                                    PenStyle::kDash,  PenStyle::kDashDotDot, PenStyle::kNull,
                                    PenStyle::kNull};

// Text alignment flags: left 0, centre 6, right 2; top 0, bottom 8, baseline 24; update the
// current position 1.
constexpr uint32_t kHorizontalAlign[3] = {0, 6, 2};
constexpr uint32_t kVerticalAlign[3] = {0, 8, 24};
constexpr uint32_t kAlignUpdatesPosition = 1;

// The brush of fill styles 2 to 9: hatched, the user pattern, or none.
__attribute__((noinline)) Brush PatternedBrush(CanvasState& canvas, int16_t style,
                                               ColourRef colour) {
  static constexpr HatchStyle kHatches[6] = {
      HatchStyle::kHorizontal,     HatchStyle::kVertical,        HatchStyle::kCross,
      HatchStyle::kRisingDiagonal, HatchStyle::kFallingDiagonal, HatchStyle::kDiagonalCross};
  Brush brush;
  brush.colour = colour;
  if (style <= 7) {
    brush.style = BrushStyle::kHatched;
    brush.hatch = kHatches[style - 2];
  } else if (style == 8) {
    brush.style = BrushStyle::kPattern;
    brush.pattern = canvas.has_pattern_bitmap ? &canvas.pattern : nullptr;
  } else {
    brush.style = BrushStyle::kNull;
  }
  return brush;
}

// Gives both device contexts the brush; the fast paths learn of it.
void InstallBrush(CanvasState& canvas, const Brush& brush) {
  // No lock: brushes are read only by drawing, on this thread.
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetBrush(brush); });
  RefreshFillTarget();
}

}  // namespace

void ResetDrawingObjects() {
  CanvasState& canvas = Canvas();
  canvas.has_clip_region = false;
  canvas.has_pattern_bitmap = false;
}

}  // namespace lumivex

using namespace lumivex;

int16_t MaxX() {
  return static_cast<int16_t>(Canvas().max_x);
}
int16_t MaxY() {
  return static_cast<int16_t>(Canvas().max_y);
}

const DrawingState& CurrentDrawingState() {
  return Canvas().drawing;
}

void SetView(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (x1 > x2 || y1 > y2) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  DrawingState& d = canvas.drawing;
  d.view_x1 = x1;
  d.view_y1 = y1;
  d.view_x2 = x2;
  d.view_y2 = y2;
  d.view_clip = clip;
  d.view_width = static_cast<int16_t>(x2 - x1);
  d.view_height = static_cast<int16_t>(y2 - y1);
  d.origin_x = x1;
  d.origin_y = y1;
  MovePen(0, 0);
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  if (canvas.has_clip_region) {
    ApplyToBothContexts(canvas, [](DeviceContext& dc) { dc.RemoveClip(); });
    canvas.has_clip_region = false;
  }
  if (clip) {
    // The viewport, inclusive: right and bottom one past it.
    const Rect region{x1, y1, static_cast<int32_t>(x2) + 1, static_cast<int32_t>(y2) + 1};
    ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetClip(region); });
    canvas.has_clip_region = true;
  }
  RefreshDrawTarget();
}

void ClearView() {
  MovePen(0, 0);
  if (CanvasStatus() != kStatusOk) return;
  CanvasState& canvas = Canvas();
  DrawingState& d = canvas.drawing;
  const int16_t style = d.fill_style;
  const Colour colour = d.fill_colour;
  const Brush brush = canvas.page_dc.brush();  // both contexts hold the same brush
  SetFillStyle(1, d.back_colour);
  FillBar(0, 0, d.view_width, d.view_height);
  // Put back exactly as it was, not set again: style 0 keeps the back colour it was set with,
  // style 8 its pattern.
  d.fill_style = style;
  d.fill_colour = colour;
  InstallBrush(canvas, brush);
}

void ClearCanvas() {
  const DrawingState& d = Canvas().drawing;
  const int16_t x1 = d.view_x1, y1 = d.view_y1, x2 = d.view_x2, y2 = d.view_y2;
  const bool clip = d.view_clip;
  SetView(0, 0, MaxX(), MaxY(), false);
  ClearView();
  SetView(x1, y1, x2, y2, clip);
}

void MovePen(int16_t x, int16_t y) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  canvas.drawing.current_x = x;
  canvas.drawing.current_y = y;
  const int32_t device_x = DeviceX(x), device_y = DeviceY(y);
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.MoveTo(device_x, device_y); });
}

void SetPenColour(Colour colour) {
  CanvasState& canvas = Canvas();
  canvas.drawing.pen_colour = colour;
  const DrawingState& d = canvas.drawing;
  SetLineStyle(d.line_style, d.line_pattern, d.line_thickness);
  if (CanvasStatus() != kStatusOk) return;
  const ColourRef text = DeviceColour(colour);
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetTextColour(text); });
}

void SetBackColour(Colour colour) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  canvas.drawing.back_colour = colour;
  const ColourRef back = DeviceColour(colour);
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetBackColour(back); });
}

void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (style > 6) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  DrawingState& d = canvas.drawing;
  d.line_style = style;
  d.line_pattern = pattern;
  d.line_thickness = thickness;
  const Pen pen{kPenStyles[style], thickness, DeviceColour(d.pen_colour)};
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetPen(pen); });
}

void SetFillStyle(int16_t style, Colour colour) {
  CanvasState& canvas = Canvas();
  // The common case first: a solid fill on an open canvas in palette mode with 2^n entries
  // (which the draw target's indexed path stands for).
  const DrawTarget& t = g_draw_target;
  if (style == 1 && t.indexed_thread != 0) {
    SetStatus(kStatusOk);
    canvas.drawing.fill_style = 1;
    canvas.drawing.fill_colour = colour;
    const uint32_t entry = colour & t.index_mask;
    const Brush brush{BrushStyle::kSolid, HatchStyle::kHorizontal, PaletteIndexRef(entry), nullptr};
    // No lock: brushes are read only by drawing, on this thread.
    ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetBrush(brush); });
    // What RefreshFillTarget makes of this brush.
    DrawTarget& target = g_draw_target;
    target.solid_fill_thread = t.shown ? 0 : t.indexed_thread;
    target.solid_fill_entry = entry;
    return;
  }
  if (!BeginOperation()) return;
  if (style < 0 || style > 9) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  DrawingState& d = canvas.drawing;
  d.fill_style = style;
  d.fill_colour = style == 0 ? d.back_colour : colour;
  const ColourRef device_colour = DeviceColour(d.fill_colour);
  const Brush brush =
      style <= 1 ? Brush{BrushStyle::kSolid, HatchStyle::kHorizontal, device_colour, nullptr}
                 : PatternedBrush(canvas, style, device_colour);
  InstallBrush(canvas, brush);
}

void SetFillPattern(const uint8_t (&pattern)[8], Colour colour) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  std::copy(std::begin(pattern), std::end(pattern), canvas.drawing.fill_pattern);
  const ColourRef fill = DeviceColour(colour);
  const ColourRef background = DeviceColour(canvas.drawing.back_colour);
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    // Painted once, in the page's pixel values and in the RGB the window shows.
    const uint32_t page_fill = canvas.page_dc.PixelValue(fill);
    const uint32_t page_background = canvas.page_dc.PixelValue(background);
    const uint32_t rgb_fill = canvas.window_dc.RgbOf(fill);
    const uint32_t rgb_background = canvas.window_dc.RgbOf(background);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const bool set = (pattern[r] >> (7 - c)) & 1;
        canvas.pattern.page_value[r * 8 + c] = set ? page_fill : page_background;
        canvas.pattern.rgb[r * 8 + c] = set ? rgb_fill : rgb_background;
      }
    }
    canvas.has_pattern_bitmap = true;
  }
  SetFillStyle(8, colour);
}

void SetWriteMode(int16_t mode) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  const int r = mode % 16;
  const int q = mode - r;
  if (r < 0 || (q != 0 && q != 16)) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  const RasterOp op = kWriteModeOps[r];
  const BackgroundMode background = q == 0 ? BackgroundMode::kTransparent : BackgroundMode::kOpaque;
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) {
    dc.SetRasterOp(op);
    dc.SetBackgroundMode(background);
  });
}

void SetAspectRatio(uint16_t x, uint16_t y) {
  DrawingState& d = Canvas().drawing;
  d.aspect_x = x;
  d.aspect_y = y;
  d.neutral_aspect = x == 10000 && y == 10000;
}

namespace lumivex {
namespace {

// One row of a solid bar on an indexed page. Bars of a few pixels are the common case (the
// effects program fills 3 x 3 cells), so rows up to eight pixels are written as two stores that
// may overlap, with no loop and no call.
inline void FillIndexedRow(uint8_t* row, uint32_t width, uint8_t value) {
  if (width - 2 < 2) {
    const uint16_t two = static_cast<uint16_t>(value * 0x0101u);
    std::memcpy(row, &two, 2);
    std::memcpy(row + width - 2, &two, 2);
  } else if (width - 4 < 4) {
    const uint32_t four = value * 0x01010101u;
    std::memcpy(row, &four, 4);
    std::memcpy(row + width - 4, &four, 4);
  } else if (width == 1) {
    row[0] = value;
  } else {
    std::memset(row, value, width);
  }
}

inline void FillRgbRow(uint32_t* row, uint32_t width, uint32_t rgb) {
  for (uint32_t x = 0; x < width; ++x)
    row[x] = rgb;
}

// A solid bar of palette entry `index` on an indexed draw page, clipped once and written row by
// row, and into the window surface too when the draw page is on show (the caller then holds the
// lock).
template <bool kShown>
inline void FillSolidIndexedBar(const DrawTarget& t, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                uint32_t index) {
  SetStatus(kStatusOk);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The device rectangle, as the general way forms it, cut by the clip.
  const int32_t left = std::max<int32_t>(t.DeviceX(x1), t.clip_left);
  const int32_t top = std::max<int32_t>(t.DeviceY(y1), t.clip_top);
  const int32_t right = std::min<int32_t>(t.DeviceX(x2) + 1, t.clip_right);
  const int32_t bottom = std::min<int32_t>(t.DeviceY(y2) + 1, t.clip_bottom);
  if (left >= right || top >= bottom) return;
  const uint32_t width = static_cast<uint32_t>(right - left);
  const size_t first =
      t.Offset(static_cast<uint32_t>(left - t.clip_left), static_cast<uint32_t>(top - t.clip_top));
  const ptrdiff_t pitch = t.pitch;
  uint8_t* row = t.page8 + first;
  for (int32_t y = top; y < bottom; ++y, row += pitch)
    FillIndexedRow(row, width, static_cast<uint8_t>(index));
  if constexpr (kShown) {
    const uint32_t rgb = t.palette_rgb[index];
    uint32_t* surface_row = t.surface + first;
    for (int32_t y = top; y < bottom; ++y, surface_row += pitch)
      FillRgbRow(surface_row, width, rgb);
    t.surface_bitmap->MarkChanged();
  }
}

// The palette entry of a solid brush that the fast path can fill with, or -1 for any other brush:
// a palette-entry brush below the entry count (its pixel value is then the entry itself).
inline int32_t SolidBrushEntry(const DrawTarget& t) {
  const Brush& brush = Canvas().page_dc.brush();
  // A reference to an entry up to index_mask is PaletteIndexRef(entry) with no other bit set.
  if (brush.style != BrushStyle::kSolid || (brush.colour & ~t.index_mask) != PaletteIndexRef(0)) {
    return -1;
  }
  return static_cast<int32_t>(brush.colour & t.index_mask);
}

// FillBar's general way: the device contexts' FillRect, mirrored, under the lock.
__attribute__((noinline)) void FillBarThroughContexts(int16_t x1, int16_t y1, int16_t x2,
                                                      int16_t y2) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Rect rect{DeviceX(x1), DeviceY(y1), static_cast<int32_t>(DeviceX(x2)) + 1,
                  static_cast<int32_t>(DeviceY(y2)) + 1};
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  DrawMirrored(canvas, [&](DeviceContext& dc) { dc.FillRect(rect); });
}

// FillBar on an indexed draw page on show, under the lock's cheap path; the general way when
// the lock is taken or the brush is another.
__attribute__((noinline)) void FillBarOnShownPage(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const DrawTarget& t = g_draw_target;
  const int32_t entry = SolidBrushEntry(t);
  if (entry < 0 || !t.lock_bound || !t.lock->TryLockBrief()) {
    FillBarThroughContexts(x1, y1, x2, y2);
    return;
  }
  FillSolidIndexedBar<true>(t, x1, y1, x2, y2, static_cast<uint32_t>(entry));
  t.lock->UnlockBrief();
}

}  // namespace
}  // namespace lumivex

// The hot path: a brush of one palette entry on a hidden indexed draw page, written without the
// lock (nothing else reads a hidden page).
void FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const DrawTarget& t = g_draw_target;
  const uintptr_t self = ReentrantLock::CurrentThreadTag();
  if (__builtin_expect(t.solid_fill_thread == self, 1)) {
    FillSolidIndexedBar<false>(t, x1, y1, x2, y2, t.solid_fill_entry);
  } else if (t.indexed_thread == self && t.shown) {
    FillBarOnShownPage(x1, y1, x2, y2);
  } else {
    FillBarThroughContexts(x1, y1, x2, y2);
  }
}

void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  const int slot = font & 0x0F;
  if (slot == 15 || canvas.font_slots[slot].empty()) {
    SetStatus(kStatusEmptyFontSlot);
    return;
  }
  DrawingState& d = canvas.drawing;
  d.font_word = font;
  d.text_direction = direction;
  d.text_size = size;
  FontDescription description;
  description.height = size <= 5 ? size * 8 : size;
  description.escapement = static_cast<int32_t>(direction) * 10;
  description.weight = 400 + 300 * ((font >> 4) & 0x0F);
  description.underline = ((font >> 8) & 0x0F) != 0;
  description.italic = ((font >> 12) & 0x0F) != 0;
  description.face = canvas.font_slots[slot];
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.SetFont(description); });
}

void SetTextJustify(uint16_t horizontal, uint16_t vertical) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (horizontal > 2 || vertical > 2) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  canvas.drawing.text_horizontal = horizontal;
  canvas.drawing.text_vertical = vertical;
  const uint32_t align =
      kHorizontalAlign[horizontal] | kVerticalAlign[vertical] | kAlignUpdatesPosition;
  ApplyToBothContexts(canvas, [&](DeviceContext& dc) { dc.text_layout().align = align; });
}

void SetTextSpacing(uint16_t extra, uint16_t break_extra, uint16_t, uint16_t) {
  if (!BeginOperation()) return;
  Canvas().drawing.text_extra = extra;
  Canvas().drawing.text_break_extra = break_extra;
  ApplyToBothContexts(Canvas(), [&](DeviceContext& dc) {
    dc.text_layout().character_extra = extra;
    dc.text_layout().break_extra = break_extra;
  });
}

void CanvasDefaults() {
  CanvasState& canvas = Canvas();
  if (canvas.palette_mode) {
    PaletteRecord record;
    GetDefaultPalette(record);
    InstallPalette(record);
  } else {
    SetPredefinedColoursToRgb();
  }
  DrawingState& d = canvas.drawing;
  d.line_style = 0;
  d.line_pattern = 0;
  d.line_thickness = 1;
  SetPenColour(PredefinedColours[250]);
  SetBackColour(PredefinedColours[12]);
  static constexpr uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  SetFillPattern(kSolidPattern, PredefinedColours[250]);
  SetFillStyle(1, PredefinedColours[250]);
  SetTextStyle(0, 0, 16);
  SetTextJustify(0, 0);
  SetTextSpacing(0, 0, 0, 0);
  SetView(0, 0, MaxX(), MaxY(), false);
  SetWriteMode(0);
  SetAspectRatio(10000, 10000);
}
