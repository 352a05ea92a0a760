// DrawTextAt and TextWidth of a 40-character line once its layout and glyphs are cached, beside
// floors measured in the same run: the same cached glyph images blended into a plain array of
// the page's size, and the same advances summed. Runs headless on a 640 x 480 canvas. Each
// benchmark also counts the calls of malloc, calloc and realloc in its timed loop (FreeType's and
// HarfBuzz's included, which operator new does not see): mallocs_per_call.
#include <benchmark/benchmark.h>
#include <lumivex/lumivex.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_canvas.h"
#include "canvas_state.h"
#include "platform/text/text_engine.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
}

namespace {
std::atomic<int64_t> g_mallocs{0};
}

extern "C" void* malloc(size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) {
  g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}

namespace {

// Counts the allocations of the loop it spans.
class MallocCount {
 public:
  explicit MallocCount(benchmark::State& state) : state_(state), start_(g_mallocs.load()) {}
  ~MallocCount() {
    state_.counters["mallocs_per_call"] =
        static_cast<double>(g_mallocs.load() - start_) / static_cast<double>(state_.iterations());
  }

 private:
  benchmark::State& state_;
  int64_t start_;
};

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr const char* kLine = "The quick brown fox jumps over lazy dogs";  // 40 characters
constexpr int16_t kX = 20, kY = 200;

// Drawing on the hidden page 1 of a 640 x 480 canvas, in face 3 at 16 pixels.
class OpenCanvasOnce : public bench::OpenCanvasOnce {
 public:
  explicit OpenCanvasOnce(int16_t driver) : bench::OpenCanvasOnce(driver, 4, 1) {
    SetTextStyle(3, 0, 16);
  }
};

// The line's glyph images and where they land, taken from the library's own caches.
struct PlacedImage {
  lumivex::CoverageImage image;
  int32_t left, top;
};
std::vector<PlacedImage> PlacedImages(int64_t* advance) {
  using namespace lumivex;
  DrawTextAt(kX, kY, kLine);  // warms the caches
  text::TextStyle style;
  style.family = &Canvas().page_dc.font().face;
  style.cell_height = 16;
  const text::LineLayout* layout = text::LayOut(style, kLine, std::strlen(kLine));
  std::vector<PlacedImage> placed;
  for (size_t i = 0; i < layout->glyph_count; ++i) {
    const text::LineGlyph& g = layout->glyphs[i];
    const int32_t x = kX + static_cast<int32_t>(std::floor(g.x / 64.0 + 0.5));
    const int32_t y = kY + layout->ascent;
    const text::GlyphImage* image = text::GlyphImageAt(g, x, y, Rect{0, 0, kWidth, kHeight});
    if (image != nullptr && image->image.width > 0) {
      placed.push_back({image->image, x + image->left, y + image->top});
    }
  }
  *advance = layout->advance;
  return placed;
}

inline uint32_t MulDiv255(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// Floor: the same images blended, in white, into a plain page-sized array.
__attribute__((noinline)) void BlendImages(uint32_t* page, const std::vector<PlacedImage>& placed,
                                           uint32_t colour) {
  for (const PlacedImage& p : placed) {
    for (int32_t r = 0; r < p.image.height; ++r) {
      const uint8_t* source = p.image.coverage + static_cast<size_t>(r) * p.image.pitch;
      uint32_t* row = page + static_cast<size_t>(p.top + r) * kWidth + p.left;
      for (int32_t c = 0; c < p.image.width; ++c) {
        const uint32_t a = source[c];
        if (a == 0) continue;
        if (a == 255) {
          row[c] = colour;
          continue;
        }
        const uint32_t d = row[c], inverse = 255 - a;
        row[c] =
            (MulDiv255(colour & 0xFF, a) + MulDiv255(d & 0xFF, inverse)) |
            ((MulDiv255((colour >> 8) & 0xFF, a) + MulDiv255((d >> 8) & 0xFF, inverse)) << 8) |
            ((MulDiv255((colour >> 16) & 0xFF, a) + MulDiv255((d >> 16) & 0xFF, inverse)) << 16);
      }
    }
  }
}

void BM_DrawTextAtFloor(benchmark::State& state) {
  OpenCanvasOnce canvas(9);
  int64_t advance = 0;
  const std::vector<PlacedImage> placed = PlacedImages(&advance);
  std::vector<uint32_t> page(kWidth * kHeight);
  MallocCount count(state);
  for (auto _ : state) {
    BlendImages(page.data(), placed, 0xFFFFFF);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawTextAtFloor);

void BM_DrawTextAt(benchmark::State& state) {
  OpenCanvasOnce canvas(static_cast<int16_t>(state.range(0)));
  DrawTextAt(kX, kY, kLine);
  MallocCount count(state);
  for (auto _ : state)
    DrawTextAt(kX, kY, kLine);
}
// True colour, then 256 colours.
BENCHMARK(BM_DrawTextAt)->Arg(9)->Arg(3);

// Floor: the length of the line and the sum of its cached advances.
void BM_TextWidthFloor(benchmark::State& state) {
  OpenCanvasOnce canvas(9);
  int64_t advance = 0;
  PlacedImages(&advance);
  std::vector<int64_t> advances(40, advance / 40);
  for (auto _ : state) {
    const char* line = kLine;
    benchmark::DoNotOptimize(line);
    int64_t sum = static_cast<int64_t>(std::strlen(line));
    for (const int64_t a : advances)
      sum += a;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TextWidthFloor);

void BM_TextWidth(benchmark::State& state) {
  OpenCanvasOnce canvas(9);
  TextWidth(kLine);
  MallocCount count(state);
  for (auto _ : state)
    benchmark::DoNotOptimize(TextWidth(kLine));
}
BENCHMARK(BM_TextWidth);

}  // namespace

BENCHMARK_MAIN();
