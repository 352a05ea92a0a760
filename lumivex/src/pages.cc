// Pages, palette and pixels: the four pages, the draw page and the page on show, painting the
// window from a page, the logical palette with the library's colour table, and the pixel
// operations.
#include <algorithm>
#include <cstring>

#include "canvas_state.h"
#include "draw_target.h"
#include "platform/atomic_cell.h"
#include "platform/backends/backend.h"
#include "platform/window_system.h"
#include "tool_events.h"

namespace lumivex {

Colour g_predefined_colours[256] = {};
constinit DrawTarget g_draw_target{};

void CreatePages() {
  CanvasState& canvas = Canvas();
  const int32_t width = canvas.max_x + 1;
  const int32_t height = canvas.max_y + 1;
  for (auto& page : canvas.pages) {
    page = canvas.palette_mode ? std::make_unique<Bitmap>(width, height, PixelFormat::kIndexed8,
                                                          canvas.palette_size)
                               : std::make_unique<Bitmap>(width, height, PixelFormat::kRgb32);
  }
  canvas.colour_table.fill(0);
  canvas.stale_rows = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(height));
}

void ReleasePages() {
  CanvasState& canvas = Canvas();
  canvas.page_dc.SelectBitmap(nullptr);
  for (auto& page : canvas.pages)
    page.reset();
  canvas.stale_rows.reset();
  canvas.colour_table.fill(0);
}

namespace {

// Copies rows top..bottom - 1 of an area of a page into the window surface, through the page's
// colour table. Nothing draws on the page meanwhile.
void CopyRows(const Bitmap& page, Bitmap& surface, const Rect& area, int32_t top, int32_t bottom) {
  if (page.format() == PixelFormat::kIndexed8) {
    const std::array<uint32_t, 256>& table = page.colour_table();
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* source = page.Row8(y);
      uint32_t* target = surface.Row32(y);
      for (int32_t x = area.left; x < area.right; ++x)
        target[x] = table[source[x]];
    }
  } else {
    for (int32_t y = top; y < bottom; ++y) {
      std::memcpy(surface.Row32(y) + area.left, page.Row32(y) + area.left,
                  static_cast<size_t>(area.right - area.left) * sizeof(uint32_t));
    }
  }
}

// Pixels brought over per holding of the lock while the page on show is also the draw page: some
// microseconds of copying, the longest that drawing under the lock then waits.
constexpr int32_t kBandPixels = 16384;

void RefreshDrawPageColourTable(CanvasState& canvas) {
  Bitmap& page = *canvas.pages[canvas.draw_page];
  for (int i = 0; i < canvas.palette_size; ++i) {
    page.set_colour_table(i, canvas.colour_table[i]);
  }
  g_draw_target.readback_valid = false;
}

void BuildReadback(CanvasState& canvas) {
  const Bitmap& page = *canvas.pages[canvas.draw_page];
  DrawTarget& target = g_draw_target;
  for (int i = 0; i < page.colour_count(); ++i) {
    target.readback[i] = static_cast<uint8_t>(canvas.palette.Nearest(page.colour_table(i)));
  }
  target.readback_valid = true;
}

// Waits, the lock let go meanwhile, while the window thread copies a page without the lock
// that this choice of draw page and page on show would draw on, or while the choice would draw
// into the window surface the copy is writing. The caller holds the lock once.
void WaitForPainting(CanvasState& canvas, std::unique_lock<ReentrantLock>& hold, int draw_page,
                     int show_page) {
  int round = 0;
  while (canvas.painting_page != CanvasState::kNoPage &&
         (canvas.painting_page == draw_page || draw_page == show_page)) {
    hold.unlock();
    Backoff(round);
    hold.lock();
  }
}

}  // namespace

namespace {

// The record's paths and the draw page's place, from the canvas state.
void RefreshPathsOfDrawTarget() {
  CanvasState& canvas = Canvas();
  DrawTarget& t = g_draw_target;
  t.path = DrawTarget::Path::kGeneral;
  t.indexed_thread = 0;
  Bitmap* page = canvas.page_dc.bitmap();
  Bitmap* surface = canvas.window_dc.bitmap();
  if (!canvas.open.load(std::memory_order_relaxed) || page == nullptr || surface == nullptr ||
      surface->width() != page->width() || surface->height() != page->height()) {
    return;
  }
  const Rect& clip = canvas.page_dc.clip_bounds();
  t.origin_x = static_cast<int16_t>(canvas.drawing.origin_x);
  t.origin_y = static_cast<int16_t>(canvas.drawing.origin_y);
  t.clip_left = clip.left;
  t.clip_top = clip.top;
  t.clip_right = clip.right;
  t.clip_bottom = clip.bottom;
  t.column_bias = static_cast<uint16_t>(t.origin_x - clip.left);
  t.row_bias = static_cast<uint16_t>(t.origin_y - clip.top);
  t.clip_width = static_cast<size_t>(clip.right - clip.left);
  t.clip_height = static_cast<size_t>(clip.bottom - clip.top);
  t.pitch = page->width();
  const size_t clip_corner =
      static_cast<size_t>(clip.top) * static_cast<size_t>(t.pitch) + static_cast<size_t>(clip.left);
  t.surface = surface->Row32(0) + clip_corner;
  t.surface_bitmap = surface;
  t.stale_rows = canvas.stale_rows.get() + clip.top;
  t.lock = &canvas.lock;
  t.lock_bound = canvas.lock.BoundTo(t.thread);
  t.shown = canvas.mirror;
  if (canvas.palette_mode) {
    if (page->format() != PixelFormat::kIndexed8 || !canvas.entry_count_is_power_of_two) return;
    t.page8 = page->Row8(0) + clip_corner;
    t.page32 = nullptr;
    t.index_mask = canvas.entry_mask;
    t.palette_rgb = canvas.palette.entries();
    t.path = canvas.mirror ? DrawTarget::Path::kIndexedShown : DrawTarget::Path::kIndexedHidden;
    t.indexed_thread = t.thread;
  } else {
    if (page->format() != PixelFormat::kRgb32) return;
    t.page8 = nullptr;
    t.page32 = page->Row32(0) + clip_corner;
    t.path = canvas.mirror ? DrawTarget::Path::kRgbShown : DrawTarget::Path::kRgbHidden;
  }
}

}  // namespace

void RefreshDrawTarget() {
  RefreshPathsOfDrawTarget();
  RefreshFillTarget();
}

void RefreshFillTarget() {
  DrawTarget& t = g_draw_target;
  const Brush& brush = Canvas().page_dc.brush();
  // A reference to an entry up to index_mask is PaletteIndexRef(entry) with no other bit set.
  const bool solid_entry =
      brush.style == BrushStyle::kSolid && (brush.colour & ~t.index_mask) == PaletteIndexRef(0);
  t.solid_fill_thread = solid_entry && !t.shown ? t.indexed_thread : 0;
  t.solid_fill_entry = brush.colour & t.index_mask;
}

namespace {

// Brings the stale rows among top..bottom - 1 over from the page on show into the window
// surface, through the page's colour table. The caller holds the lock; the page may be being
// drawn on meanwhile (PlotPixel's atomic stores), so it is read with atomic loads, and a row
// drawn on again after its mark was taken is marked again.
void BringRowsOver(CanvasState& canvas, Bitmap& surface, int32_t top, int32_t bottom) {
  Bitmap* page = canvas.pages[canvas.show_page].get();
  if (page == nullptr || canvas.stale_rows == nullptr) return;
  const int32_t width = surface.width();
  bool brought = false;
  for (int32_t y = top; y < bottom; ++y) {
    std::atomic<uint8_t>& mark = canvas.stale_rows[y];
    if (mark.load(std::memory_order_relaxed) == 0 ||
        mark.exchange(0, std::memory_order_acquire) == 0) {
      continue;
    }
    uint32_t* target = surface.Row32(y);
    if (page->format() == PixelFormat::kIndexed8) {
      const std::array<uint32_t, 256>& table = page->colour_table();
      uint8_t* source = page->Row8(y);
      for (int32_t x = 0; x < width; ++x)
        target[x] = table[AtomicCell<uint8_t>(source[x]).load(std::memory_order_relaxed)];
    } else {
      uint32_t* source = page->Row32(y);
      for (int32_t x = 0; x < width; ++x)
        target[x] = AtomicCell<uint32_t>(source[x]).load(std::memory_order_relaxed);
    }
    brought = true;
  }
  if (brought) surface.MarkChanged();
}

// Drops the marks of rows top..bottom - 1: the page on show is copied there whole.
void ForgetStaleRows(CanvasState& canvas, int32_t top, int32_t bottom) {
  if (canvas.stale_rows == nullptr) return;
  for (int32_t y = top; y < bottom; ++y)
    canvas.stale_rows[y].store(0, std::memory_order_relaxed);
}

}  // namespace

void BringSurfaceUpToDate(Window* window) {
  CanvasState& canvas = Canvas();
  // A window being destroyed has no pages any more; a window of another canvas is not ours.
  if (canvas.window != window || window->surface_painting()) return;
  BringRowsOver(canvas, window->surface(), 0, window->surface().height());
}

// Repaints the window surface from the page on show, without holding drawing back. A page that
// is not the draw page cannot change (SetDrawPage waits for it, and nothing draws into the window
// meanwhile), so it is copied without the lock. The draw page on show is brought over a band of
// rows at a time under the lock, while PlotPixel goes on drawing without it and drawing that
// waits for the lock gets in between bands. Until the copy is whole, the surface is marked as being
// painted and no present takes it.
void PaintWindow(Window* window) {
  CanvasState& canvas = Canvas();
  MessageQueue& queue = window->queue();
  if (queue.UpdateArea(window).Empty()) return;
  Bitmap& surface = window->surface();
  std::unique_lock<ReentrantLock> hold(canvas.lock);
  Rect area = queue.TakeUpdateArea(window).Intersect(surface.bounds());
  window->set_surface_painting(true);
  int page_number = canvas.show_page;
  const int32_t band = std::max<int32_t>(1, kBandPixels / std::max<int32_t>(1, surface.width()));
  int32_t row = area.top;
  bool marked = false;
  while (row < area.bottom) {
    Bitmap* page = canvas.pages[page_number].get();
    if (page == nullptr || page->width() != surface.width() || page->height() != surface.height()) {
      break;
    }
    if (page_number != canvas.draw_page) {
      if (area.left == 0 && area.right == surface.width())
        ForgetStaleRows(canvas, row, area.bottom);
      canvas.painting_page = page_number;
      hold.unlock();
      CopyRows(*page, surface, area, row, area.bottom);
      hold.lock();
      canvas.painting_page = CanvasState::kNoPage;
      surface.MarkChanged();
      break;
    }
    if (!marked) {
      for (int32_t y = row; y < area.bottom; ++y)
        canvas.stale_rows[y].store(1, std::memory_order_relaxed);
      marked = true;
    }
    const int32_t end = std::min(row + band, area.bottom);
    BringRowsOver(canvas, surface, row, end);
    row = end;
    // Between bands, a drawing call that waits for the lock goes first. (Taking the lock again
    // costs a barrier across the process, so it is let go only for someone waiting.)
    if (row == area.bottom || !canvas.lock.BoundThreadWaits()) continue;
    hold.unlock();
    for (int round = 0; canvas.lock.BoundThreadWaits();)
      Backoff(round);
    hold.lock();
    if (canvas.show_page != page_number) {
      // A page flip between two bands: the copy starts again, from the page now on show.
      page_number = canvas.show_page;
      area = area.Union(queue.TakeUpdateArea(window)).Intersect(surface.bounds());
      row = area.top;
      marked = false;
    }
  }
  window->set_surface_painting(false);
  hold.unlock();
  Backend().SurfaceChanged(*window);
}

void MapPredefinedColours() {
  CanvasState& canvas = Canvas();
  for (int i = 0; i < 256; ++i) {
    g_predefined_colours[i] = static_cast<Colour>(canvas.palette.Nearest(kNamedColourRgb[i]));
  }
}

void SetPredefinedColoursToRgb() {
  std::copy(std::begin(kNamedColourRgb), std::end(kNamedColourRgb), g_predefined_colours);
}

}  // namespace lumivex

using namespace lumivex;

const Colour (&PredefinedColours)[256] = g_predefined_colours;

void SetDrawPage(uint16_t page) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (page >= kPageCount) page = 0;
  std::unique_lock<ReentrantLock> hold(canvas.lock);
  WaitForPainting(canvas, hold, page, canvas.show_page);
  canvas.draw_page = page;
  canvas.page_dc.SelectBitmap(canvas.pages[page].get());
  if (canvas.palette_mode) RefreshDrawPageColourTable(canvas);
  canvas.mirror = canvas.draw_page == canvas.show_page;
  RefreshDrawTarget();
}

void SetShowPage(uint16_t page) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (page >= kPageCount) page = 0;
  {
    std::unique_lock<ReentrantLock> hold(canvas.lock);
    WaitForPainting(canvas, hold, canvas.draw_page, page);
    // The whole window is repainted from the new page: the rows owed from the old one are not.
    if (page != canvas.show_page) ForgetStaleRows(canvas, 0, canvas.max_y + 1);
    canvas.show_page = page;
    canvas.mirror = canvas.draw_page == canvas.show_page;
    RefreshDrawTarget();
  }
  InvalidateWindow(canvas.window);
  if (tools::Wanted(tools::kPageShown)) tools::Notify(tools::kPageShown);
}

namespace lumivex {
namespace {

// Sets a pixel of the draw page, and of the window when the page is on show. The caller holds
// the canvas lock.
inline void StorePixel(CanvasState& canvas, int32_t device_x, int32_t device_y, Colour colour) {
  // The page and the window surface have the same size and clip: one test serves both.
  if (!canvas.page_dc.clip_bounds().Contains(device_x, device_y)) return;
  Bitmap& page = *canvas.page_dc.bitmap();
  if (canvas.palette_mode) {
    // The device colour's entry (colour mod n) is the page's pixel value; the window shows the
    // entry's colour.
    const uint32_t index = canvas.entry_count_is_power_of_two ? (colour & canvas.entry_mask)
                                                              : (colour % canvas.entry_count);
    page.Row8(device_y)[device_x] = static_cast<uint8_t>(index);
    if (canvas.mirror) {
      Bitmap& surface = *canvas.window_dc.bitmap();
      surface.Row32(device_y)[device_x] = canvas.palette.entry(static_cast<int>(index));
      surface.MarkChanged();
    }
  } else {
    const uint32_t rgb = canvas.page_dc.RgbOf(colour);
    page.Row32(device_y)[device_x] = rgb;
    if (canvas.mirror) {
      Bitmap& surface = *canvas.window_dc.bitmap();
      surface.Row32(device_y)[device_x] = rgb;
      surface.MarkChanged();
    }
  }
}

// PlotPixel's cases other than an indexed draw page on the program's thread: an RGB draw page,
// or the general way (any other thread, an entry count that is not a power of two, no canvas).
__attribute__((noinline)) void PlotPixelOtherwise(int16_t x, int16_t y, Colour colour) {
  const DrawTarget& t = g_draw_target;
  CanvasState& canvas = Canvas();
  if (t.thread == ReentrantLock::CurrentThreadTag()) {
    if (t.path == DrawTarget::Path::kRgbHidden) {
      SetStatus(kStatusOk);
      const size_t column = t.Column(x), row = t.Row(y);
      if (column < t.clip_width && row < t.clip_height) {
        t.page32[t.Offset(column, row)] = RgbPageValue(colour);
      }
      return;
    }
    if (t.path == DrawTarget::Path::kRgbShown) {
      SetStatus(kStatusOk);
      const size_t column = t.Column(x), row = t.Row(y);
      if (column < t.clip_width && row < t.clip_height) {
        AtomicCell<uint32_t>(t.page32[t.Offset(column, row)])
            .store(RgbPageValue(colour), std::memory_order_relaxed);
        t.stale_rows[row].store(1, std::memory_order_release);
        t.surface_bitmap->MarkChanged();
      }
      return;
    }
  }
  if (!canvas.open.load(std::memory_order_relaxed)) {
    SetStatus(kStatusNotOpen);
    return;
  }
  SetStatus(kStatusOk);
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  StorePixel(canvas, DeviceX(x), DeviceY(y), colour);
}

// ReadPixel's general way, which also makes the read-back answers when they are stale.
__attribute__((noinline)) Colour ReadPixelOtherwise(int16_t x, int16_t y) {
  if (!BeginOperation()) return 0;
  CanvasState& canvas = Canvas();
  const int32_t device_x = static_cast<int32_t>(x) + canvas.drawing.origin_x;
  const int32_t device_y = static_cast<int32_t>(y) + canvas.drawing.origin_y;
  if (!canvas.palette_mode) {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    return canvas.page_dc.GetPixel(device_x, device_y);
  }
  // The nearest entry to the pixel's colour, looked up by its value.
  uint32_t value;
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    if (!canvas.page_dc.clip_bounds().Contains(device_x, device_y)) {
      return static_cast<Colour>(canvas.palette.Nearest(kInvalidColour));
    }
    value = canvas.page_dc.bitmap()->Row8(device_y)[device_x];
  }
  if (!g_draw_target.readback_valid) BuildReadback(canvas);
  return g_draw_target.readback[value];
}

}  // namespace
}  // namespace lumivex

// The hot path: an indexed draw page, written without the lock. Nothing else reads a hidden
// page; a page on show is read by whoever brings the window surface up to date, so it is
// written with an atomic store and its row marked. Everything else goes out of line.
void PlotPixel(int16_t x, int16_t y, Colour colour) {
  const DrawTarget& t = g_draw_target;
  if (__builtin_expect(t.indexed_thread == ReentrantLock::CurrentThreadTag(), 1)) {
    SetStatus(kStatusOk);
    const size_t column = t.Column(x), row = t.Row(y);
    if (column < t.clip_width && row < t.clip_height) {
      AtomicCell<uint8_t>(t.page8[t.Offset(column, row)])
          .store(static_cast<uint8_t>(colour & t.index_mask), std::memory_order_relaxed);
      if (t.shown) {
        t.stale_rows[row].store(1, std::memory_order_release);
        t.surface_bitmap->MarkChanged();
      }
    }
    return;
  }
  PlotPixelOtherwise(x, y, colour);
}

// An indexed draw page's pixels are written only by this thread, so they are read without the
// lock; the answer is the read-back table's.
Colour ReadPixel(int16_t x, int16_t y) {
  const DrawTarget& t = g_draw_target;
  if (t.readback_valid && t.indexed_thread == ReentrantLock::CurrentThreadTag()) {
    // ReadPixel adds the origin in 32-bit arithmetic.
    const uint32_t column =
        static_cast<uint32_t>(static_cast<int32_t>(x) + t.origin_x - t.clip_left);
    const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(y) + t.origin_y - t.clip_top);
    if (column < t.clip_width && row < t.clip_height) {
      SetStatus(kStatusOk);
      return t.readback[t.page8[t.Offset(column, row)]];
    }
  }
  return ReadPixelOtherwise(x, y);
}

Colour ColourFromRGB(uint16_t red, uint16_t green, uint16_t blue) {
  const uint32_t v = (static_cast<uint32_t>(red) & 0xFF) | (static_cast<uint32_t>(green) << 8) |
                     ((static_cast<uint32_t>(blue) & 0xFF) << 16);
  CanvasState& canvas = Canvas();
  if (canvas.palette_mode) return static_cast<Colour>(canvas.palette.Nearest(v));
  return v;
}

void SetPaletteRGB(uint16_t index, uint16_t red, uint16_t green, uint16_t blue) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (!canvas.palette_mode) {
    SetStatus(kStatusNotPalette);
    return;
  }
  if (index >= canvas.entry_count) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  const uint32_t rgb = MakeRgb(red, green, blue);
  canvas.colour_table[index] = rgb;
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    canvas.palette.SetEntry(index, rgb);
    canvas.pages[canvas.draw_page]->set_colour_table(index, rgb);
  }
  g_draw_target.readback_valid = false;
  InvalidateWindow(canvas.window);
}

void GetDefaultPalette(PaletteRecord& record) {
  const CanvasState& canvas = Canvas();
  const int count = canvas.palette_mode ? canvas.palette_size : 256;
  record.count = static_cast<uint16_t>(count);
  for (int i = 0; i < count; ++i) {
    const uint32_t rgb = kDefaultPaletteRgb[i];
    record.entries[i] =
        PaletteEntry{static_cast<uint8_t>(RedOf(rgb)), static_cast<uint8_t>(GreenOf(rgb)),
                     static_cast<uint8_t>(BlueOf(rgb)), 0};
  }
  if (canvas.palette_mode && canvas.driver == 1) {
    record.entries[0] = PaletteEntry{0, 0, 0, 0};
    record.entries[1] = PaletteEntry{255, 255, 255, 0};
  }
}

void InstallPalette(const PaletteRecord& record) {
  if (!BeginOperation()) return;
  CanvasState& canvas = Canvas();
  if (!canvas.palette_mode) {
    SetStatus(kStatusNotPalette);
    return;
  }
  // A count of 0 would leave colour values nothing to be reduced modulo; it is refused.
  if (record.count > canvas.palette_size || record.count == 0) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  const int count = record.count;
  for (int i = 0; i < count; ++i) {
    const PaletteEntry& e = record.entries[i];
    canvas.colour_table[i] = MakeRgb(e.red, e.green, e.blue);
  }
  for (int i = count; i < canvas.palette_size; ++i)
    canvas.colour_table[i] = canvas.colour_table[0];
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    canvas.palette.Assign(canvas.colour_table.data(), count);
    RefreshDrawPageColourTable(canvas);
    MapPredefinedColours();
  }
  InvalidateWindow(canvas.window);
  canvas.entry_count = static_cast<uint32_t>(count);
  canvas.entry_count_is_power_of_two = (count & (count - 1)) == 0;
  canvas.entry_mask = static_cast<uint32_t>(count - 1);
  RefreshDrawTarget();
}
