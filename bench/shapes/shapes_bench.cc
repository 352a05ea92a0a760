// Shapes, flood fills and images beside their floors, measured in the same run. Runs headless on
// an 800 x 600 canvas of 256 colours, drawing on a hidden page.
//
// - FillEllipse of radii 200 x 150 (interior and outline) beside FillBar of as many pixels in as
//   many rows.
// - FillPolygon of a star of 1,000 points, 400 pixels high (the interior; the pen is off), beside
//   the same spans written into a plain array.
// - FloodFill of the empty page beside a memset of the page; of a maze filling the page beside 16
//   mazes of a sixteenth of its size, the same number of pixels in all (a fill linear in the
//   pixels it fills costs the same).
// - GetImage and PutImage (copy) of 640 x 480 beside memcpy of the same rows.
#include <benchmark/benchmark.h>
#include <lumivex/lumivex.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench_canvas.h"
#include "testing.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

// Drawing on the hidden page 1 of an 800 x 600 canvas of 256 colours.
class OpenCanvasOnce : public bench::OpenCanvasOnce {
 public:
  OpenCanvasOnce() : bench::OpenCanvasOnce(3, 6, 1) {}
};

int32_t CountPainted(int page, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t count = 0;
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x)
      count += lumivex::testing::PageValue(page, x, y) != 0;
  }
  return count;
}

void BM_FillEllipse(benchmark::State& state) {
  OpenCanvasOnce canvas;
  uint32_t i = 0;
  for (auto _ : state) {
    SetFillStyle(1, 1 + i++ % 200);
    FillEllipse(400, 300, 200, 150);
  }
  state.SetItemsProcessed(state.iterations() * CountPainted(1, 199, 149, 601, 451));
}
BENCHMARK(BM_FillEllipse);

// As many pixels as the ellipse paints, in its 301 rows.
void BM_FillBarSamePixels(benchmark::State& state) {
  OpenCanvasOnce canvas;
  FillEllipse(400, 300, 200, 150);
  const int32_t pixels = CountPainted(1, 199, 149, 601, 451);
  const int16_t width = static_cast<int16_t>(pixels / 301);
  uint32_t i = 0;
  for (auto _ : state) {
    SetFillStyle(1, 1 + i++ % 200);
    FillBar(100, 150, static_cast<int16_t>(100 + width - 1), 450);
  }
  state.SetItemsProcessed(state.iterations() * width * 301);
}
BENCHMARK(BM_FillBarSamePixels);

std::vector<int16_t> Star() {
  std::vector<int16_t> points;
  for (int i = 0; i < 1000; ++i) {
    const double angle = 2 * M_PI * i / 1000, radius = i % 2 == 0 ? 200 : 120;
    points.push_back(static_cast<int16_t>(std::lround(400 + radius * std::cos(angle))));
    points.push_back(static_cast<int16_t>(std::lround(300 - radius * std::sin(angle))));
  }
  return points;
}

void BM_FillPolygonStar(benchmark::State& state) {
  OpenCanvasOnce canvas;
  SetLineStyle(6, 0, 0);
  const std::vector<int16_t> star = Star();
  uint32_t i = 0;
  for (auto _ : state) {
    SetFillStyle(1, 1 + i++ % 200);
    FillPolygon(1000, star.data());
  }
}
BENCHMARK(BM_FillPolygonStar);

// Floor: the star's spans, taken from the page once, written into a plain array.
void BM_StarSpansFloor(benchmark::State& state) {
  struct Span {
    int32_t y, left, right;
  };
  std::vector<Span> spans;
  {
    OpenCanvasOnce canvas;
    SetLineStyle(6, 0, 0);
    const std::vector<int16_t> star = Star();
    FillPolygon(1000, star.data());
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth;) {
        if (lumivex::testing::PageValue(1, x, y) == 0) {
          ++x;
          continue;
        }
        int32_t end = x;
        while (end < kWidth && lumivex::testing::PageValue(1, end, y) != 0)
          ++end;
        spans.push_back(Span{y, x, end});
        x = end;
      }
    }
  }
  std::vector<uint8_t> page(kWidth * kHeight);
  uint32_t i = 0;
  for (auto _ : state) {
    const uint8_t colour = static_cast<uint8_t>(1 + i++ % 200);
    for (const Span& s : spans) {
      std::memset(page.data() + static_cast<size_t>(s.y) * kWidth + s.left, colour,
                  static_cast<size_t>(s.right - s.left));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StarSpansFloor);

void BM_FloodFillEmptyPage(benchmark::State& state) {
  OpenCanvasOnce canvas;
  uint32_t i = 0;
  for (auto _ : state) {
    SetFillStyle(1, 1 + i++ % 200);
    FloodFill(400, 300, 255);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FloodFillEmptyPage);

void BM_MemsetPage(benchmark::State& state) {
  std::vector<uint8_t> page(kWidth * kHeight);
  uint32_t i = 0;
  for (auto _ : state) {
    std::memset(page.data(), static_cast<int>(1 + i++ % 200), page.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemsetPage);

// A maze in width x height pixels at (left, top): corridors one pixel wide between walls one pixel
// wide, every corridor reachable from every other, drawn in the wall colour on an empty page.
void DrawMaze(int32_t left, int32_t top, int32_t width, int32_t height, Colour wall) {
  const int32_t columns = (width - 1) / 2, rows = (height - 1) / 2;
  std::vector<bool> open(static_cast<size_t>(width) * height, false);
  auto carve = [&](int32_t x, int32_t y) { open[static_cast<size_t>(y) * width + x] = true; };
  std::vector<bool> seen(static_cast<size_t>(columns) * rows, false);
  std::vector<std::pair<int32_t, int32_t>> stack{{0, 0}};
  seen[0] = true;
  carve(1, 1);
  std::mt19937 random(2026);
  while (!stack.empty()) {
    const auto [cx, cy] = stack.back();
    std::pair<int32_t, int32_t> choices[4];
    int count = 0;
    const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d) {
      const int32_t nx = cx + dx[d], ny = cy + dy[d];
      if (nx >= 0 && ny >= 0 && nx < columns && ny < rows &&
          !seen[static_cast<size_t>(ny) * columns + nx]) {
        choices[count++] = {nx, ny};
      }
    }
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const auto [nx, ny] = choices[random() % count];
    seen[static_cast<size_t>(ny) * columns + nx] = true;
    carve(2 * nx + 1, 2 * ny + 1);
    carve(cx + nx + 1, cy + ny + 1);
    stack.emplace_back(nx, ny);
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (!open[static_cast<size_t>(y) * width + x]) {
        PlotPixel(static_cast<int16_t>(left + x), static_cast<int16_t>(top + y), wall);
      }
    }
  }
}

void FillMazes(benchmark::State& state, int32_t width, int32_t height) {
  OpenCanvasOnce canvas;
  constexpr Colour kWall = 255;
  const int32_t across = kWidth / width, down = kHeight / height;
  for (int32_t j = 0; j < down; ++j) {
    for (int32_t i = 0; i < across; ++i)
      DrawMaze(i * width, j * height, width, height, kWall);
  }
  const int32_t corridors = kWidth * kHeight - CountPainted(1, 0, 0, kWidth - 1, kHeight - 1);
  uint32_t n = 0;
  for (auto _ : state) {
    SetFillStyle(1, 1 + n++ % 200);
    for (int32_t j = 0; j < down; ++j) {
      for (int32_t i = 0; i < across; ++i)
        FloodFill(static_cast<int16_t>(i * width + 1), static_cast<int16_t>(j * height + 1), kWall);
    }
  }
  state.SetItemsProcessed(state.iterations() * corridors);
}

void BM_FloodFillMazeLarge(benchmark::State& state) {
  FillMazes(state, kWidth, kHeight);
}
BENCHMARK(BM_FloodFillMazeLarge);

void BM_FloodFillMazeSmall(benchmark::State& state) {
  FillMazes(state, kWidth / 4, kHeight / 4);
}
BENCHMARK(BM_FloodFillMazeSmall);

constexpr int16_t kImageWidth = 640, kImageHeight = 480;

void BM_GetImage(benchmark::State& state) {
  OpenCanvasOnce canvas;
  std::vector<uint8_t> image(ImageSize(0, 0, kImageWidth - 1, kImageHeight - 1));
  for (auto _ : state) {
    GetImage(80, 60, 80 + kImageWidth - 1, 60 + kImageHeight - 1, image.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GetImage);

void BM_PutImage(benchmark::State& state) {
  OpenCanvasOnce canvas;
  std::vector<uint8_t> image(ImageSize(0, 0, kImageWidth - 1, kImageHeight - 1));
  GetImage(0, 0, kImageWidth - 1, kImageHeight - 1, image.data());
  for (auto _ : state)
    PutImage(80, 60, image.data(), 0);
}
BENCHMARK(BM_PutImage);

// Floor: memcpy of the image's rows out of a page-sized array.
void BM_CopyRowsFloor(benchmark::State& state) {
  std::vector<uint8_t> page(kWidth * kHeight, 7);
  std::vector<uint8_t> image(static_cast<size_t>(kImageWidth) * kImageHeight);
  for (auto _ : state) {
    for (int32_t y = 0; y < kImageHeight; ++y) {
      std::memcpy(image.data() + static_cast<size_t>(y) * kImageWidth,
                  page.data() + static_cast<size_t>(60 + y) * kWidth + 80, kImageWidth);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyRowsFloor);

}  // namespace

BENCHMARK_MAIN();
