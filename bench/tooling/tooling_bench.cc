// The tools' costs beside their floors: how closely paced page shows keep to their frame rate
// (100 shows at 50 a second against the same schedule slept without the library), and what
// recording 100 frames of 640 x 480 costs per frame (the processor time of every thread, against
// the same frames drawn and shown without recording). Run headless (LUMIVEX_BACKEND=headless).
#include <benchmark/benchmark.h>
#include <lumivex/lumivex.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>

#include "tooling/recorder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kShows = 100;
constexpr int kFrameRate = 50;

void ShowBlankPages(int shows) {
  for (int i = 0; i < shows; ++i)
    SetShowPage(static_cast<uint16_t>(i % 2));
}

// 100 page shows at 50 frames a second; one show before the timing starts sets the pace.
void BM_PacedShows(benchmark::State& state) {
  int16_t driver = 3, mode = 4;
  OpenCanvas(driver, mode, "bench");
  SetFrameRate(kFrameRate);
  for (auto _ : state) {
    ShowBlankPages(1);
    const Clock::time_point start = Clock::now();
    ShowBlankPages(kShows);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  SetFrameRate(0);
  CloseCanvas();
}
BENCHMARK(BM_PacedShows)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Floor: the same schedule slept by a plain loop, each sleep to 1/50 s after the last wake-up.
void BM_PacedShowsFloor(benchmark::State& state) {
  const auto period = std::chrono::microseconds(1000000 / kFrameRate);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    for (int i = 0; i < kShows; ++i) {
      std::this_thread::sleep_until(last + period);
      last = Clock::now();
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_PacedShowsFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frame f on the hidden page: every pixel changes from one frame to the next (the case that
// costs a recording most), in 256 palette colours or in thousands of true colours.
void DrawFrame(int f, bool true_colour) {
  const uint16_t page = static_cast<uint16_t>(f % 2);
  SetDrawPage(page);
  for (int16_t y = 0; y < 480; ++y) {
    for (int16_t x = 0; x < 640; ++x) {
      const Colour colour = true_colour ? ((static_cast<uint32_t>(x) * 255 / 639) |
                                           ((static_cast<uint32_t>(y) * 255 / 479) << 8) |
                                           (static_cast<uint32_t>((f * 5 + x / 8) & 255) << 16))
                                        : static_cast<Colour>((x / 4 + y / 4 + f) & 255);
      PlotPixel(x, y, colour);
    }
  }
  SetShowPage(page);
}

// Processor time per frame of 100 frames drawn and shown, recorded or not.
void RecordedFrames(benchmark::State& state, bool record, bool true_colour) {
  int16_t driver = true_colour ? 9 : 3, mode = 4;
  OpenCanvas(driver, mode, "bench");
  const std::string path = "/tmp/lumivex-bench-recording.gif";
  for (auto _ : state) {
    const double start = ProcessSeconds();
    if (record) {
      lumivex::RecordingRequest request;
      request.path = path;
      request.frames = kShows;
      std::string error;
      if (!lumivex::StartRecording(request, &error)) state.SkipWithError(error.c_str());
    }
    for (int f = 0; f < kShows; ++f)
      DrawFrame(f, true_colour);
    if (record) lumivex::FinishRecordings();
    state.SetIterationTime((ProcessSeconds() - start) / kShows);
  }
  CloseCanvas();
  std::remove(path.c_str());
}

void BM_RecordedFramesPalette(benchmark::State& state) {
  RecordedFrames(state, true, false);
}
void BM_RecordedFramesPaletteFloor(benchmark::State& state) {
  RecordedFrames(state, false, false);
}
void BM_RecordedFramesTrueColour(benchmark::State& state) {
  RecordedFrames(state, true, true);
}
void BM_RecordedFramesTrueColourFloor(benchmark::State& state) {
  RecordedFrames(state, false, true);
}
BENCHMARK(BM_RecordedFramesPalette)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordedFramesPaletteFloor)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordedFramesTrueColour)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordedFramesTrueColourFloor)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
