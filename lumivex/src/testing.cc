// Test-only probes into the canvas.
#include "testing.h"

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "canvas_state.h"
#include "platform/text/text_engine.h"
#include "tooling/input_injection.h"

namespace lumivex::testing {

// Returns the stored value: the index on 8-bit indexed pages, or the whole 32-bit word otherwise.
// The caller keeps page, x and y within the canvas's pages.
uint32_t PageValue(int page, int32_t x, int32_t y) {
  CanvasState& canvas = Canvas();
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  const Bitmap& bitmap = *canvas.pages[page];
  return bitmap.format() == PixelFormat::kIndexed8 ? bitmap.Row8(y)[x] : bitmap.Row32(y)[x];
}

uint32_t PageRgb(int page, int32_t x, int32_t y) {
  CanvasState& canvas = Canvas();
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  return canvas.pages[page]->RgbAt(x, y);
}

uint32_t PageColourTable(int page, int index) {
  CanvasState& canvas = Canvas();
  std::lock_guard<ReentrantLock> hold(canvas.lock);
  return canvas.pages[page]->colour_table(index);
}

// Runs on the window thread so that any area awaiting painting is painted there before the call
// returns.
void FlushPainting() {
  RunOnWindowThread([](Window* window) {
    if (window != nullptr) UpdateWindow(window);
  });
}

uint32_t SurfaceRgb(int32_t x, int32_t y) {
  // On the window thread, which alone repaints the surface, once it has painted what awaits.
  uint32_t rgb = 0;
  RunOnWindowThread([&](Window* window) {
    if (window == nullptr) return;
    UpdateWindow(window);
    std::lock_guard<ReentrantLock> hold(*window->surface_lock());
    // Drawing may reach the surface late, so it is brought up to date, under the surface lock,
    // before the pixel is read.
    window->BringSurfaceUpToDate();
    rgb = window->surface().Row32(y)[x];
  });
  return rgb;
}

WindowPlacement Placement() {
  return Canvas().placement;
}
std::string WindowTitle() {
  return Canvas().title;
}

int LogicalPaletteCount() {
  return Canvas().palette.count();
}
uint32_t LogicalPaletteEntry(int index) {
  return Canvas().palette.entry(index);
}
uint32_t ColourTableEntry(int index) {
  return Canvas().colour_table[index];
}

// Counts the entries of /proc/self/task, one per thread, skipping the dot entries. Returns 0 if
// the directory cannot be opened.
int ProcessThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count;
}

// Polls up to 100 times at 10 ms, about a second in all, so threads can finish starting or
// exiting. Returns the last count, which may still differ from expected.
int ProcessThreadCountSettlingAt(int expected) {
  int count = ProcessThreadCount();
  for (int i = 0; i < 100 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = ProcessThreadCount();
  }
  return count;
}

int LibraryThreadCount(const std::string& name_prefix) {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      // The comm file holds the thread's name; rfind at position 0 tests whether the name starts
      // with the prefix.
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      if (name.rfind(name_prefix, 0) == 0) ++count;
    }
    closedir(dir);
  }
  return count;
}

// Returns the result of InjectMessages for a single message.
bool SendToWindow(uint32_t message, uint32_t first, uint32_t second) {
  return InjectMessages({{message, first, second}});
}

double TextEmSize() {
  return text::LastEmSize();
}

std::string TextFacePath() {
  return text::LastFacePath();
}

}  // namespace lumivex::testing
