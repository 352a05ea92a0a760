// Pictures of the window and of the page on show.
#include "tooling/shots.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "canvas_state.h"
#include "platform/atomic_cell.h"
#include "platform/backends/backend.h"
#include "png_writer.h"
#include "tooling/input_injection.h"

namespace lumivex {

namespace {

template <typename Pixel>
void CopyPixels(Pixel* source, size_t count, bool atomically, Pixel* target) {
  if (!atomically) {
    std::memcpy(target, source, count * sizeof(Pixel));
    return;
  }
  for (size_t i = 0; i < count; ++i)
    target[i] = AtomicCell<Pixel>(source[i]).load(std::memory_order_relaxed);
}

}  // namespace

bool SaveWindowPng(const std::string& path, std::string* error) {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  const bool ran = RunOnWindowThread([&](Window* window) {
    if (window == nullptr) return;
    UpdateWindow(window);
    std::lock_guard<ReentrantLock> hold(*window->surface_lock());
    window->BringSurfaceUpToDate();
    const Bitmap& surface = window->surface();
    width = surface.width();
    height = surface.height();
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
      std::copy(surface.Row32(y), surface.Row32(y) + width,
                pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
  });
  if (!ran || width == 0) {
    *error = "no canvas window is open";
    return false;
  }
  if (!WritePng(path, width, height, pixels, error)) return false;
  Backend().PictureSaved(path);
  return true;
}

bool CaptureShownPage(ShownPage* shown) {
  CanvasState& canvas = Canvas();
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  // The pages exist from window creation to window destruction. The window thread makes them
  // before it marks the canvas open (a release store) and without the lock, so the mark is read
  // with acquire; destruction happens under the lock.
  if (!canvas.open.load(std::memory_order_acquire)) return false;
  Bitmap* page = canvas.pages[canvas.show_page].get();
  if (page == nullptr) return false;
  shown->width = page->width();
  shown->height = page->height();
  const size_t count = static_cast<size_t>(page->width()) * static_cast<size_t>(page->height());
  shown->indexed = page->format() == PixelFormat::kIndexed8;
  // The draw page may be written without the lock when it is on show (PlotPixel's atomic
  // stores), so it is then read with atomic loads; any other page changes only under the lock.
  const bool drawn_on = canvas.mirror;
  if (shown->indexed) {
    shown->colour_count = page->colour_count();
    shown->colours = page->colour_table();
    shown->indices.resize(count);
    if (count != 0) CopyPixels(page->Row8(0), count, drawn_on, shown->indices.data());
  } else {
    shown->colour_count = 0;
    shown->rgb.resize(count);
    if (count != 0) CopyPixels(page->Row32(0), count, drawn_on, shown->rgb.data());
  }
  return true;
}

}  // namespace lumivex
