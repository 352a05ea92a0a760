// The frame pacer and SetFrameRate.
#include "tooling/pacer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "canvas_state.h"
#include "platform/backends/backend.h"
#include "tool_events.h"

namespace lumivex::pacer {

namespace {

using Clock = std::chrono::steady_clock;

// The upper bound for both LUMIVEX_FPS and SetFrameRate; a larger value is refused, not clamped.
constexpr uint16_t kMaxFrameRate = 1000;

// The pacer's state lives on the program's thread: it is set at the library's start and by
// SetFrameRate, and read at page shows.
class Pacer final : public tools::Listener {
 public:
  // The sleep ends one period after the previous show returned, so shows are at least a period
  // apart. The first show after listening begins is never delayed. At 50 Hz, a show 5 ms after the
  // last one sleeps 15 ms.
  void OnEvent(tools::Event event) override {
    if (event != tools::kPageShown) return;
    const Clock::time_point now = Clock::now();
    const Clock::duration period = Period();
    if (has_last_show_ && now < last_show_ + period) {
      std::this_thread::sleep_until(last_show_ + period);
    }
    // Read again after the sleep, so the next period counts from when this show returned.
    last_show_ = Clock::now();
    has_last_show_ = true;
  }

  // The environment's choice, which wins over the program's.
  void set_environment_rate(int rate, bool vsync) {
    environment_set_ = true;
    environment_rate_ = rate;
    environment_vsync_ = vsync;
    Update();
  }
  void set_program_rate(int rate) {
    program_rate_ = rate;
    Update();
  }

 private:
  bool vsync() const { return environment_set_ && environment_vsync_; }
  int rate() const { return environment_set_ ? environment_rate_ : program_rate_; }

  // Vsync replaces the rate by the display's refresh, and a hertz of 0 or less falls back to 60.
  // For example, rate 30 gives 1 s / 30, about 33.3 ms.
  Clock::duration Period() const {
    int hertz = rate();
    if (vsync()) hertz = Backend().Metrics().refresh_hz;
    if (hertz <= 0) hertz = 60;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hertz;
  }

  // The pacer listens only while pacing is asked for. Forgetting the last show here keeps a later
  // rate from timing its first show against an old one.
  void Update() {
    if (vsync() || rate() > 0) {
      tools::Listen(this, tools::kPageShown, tools::Rank::kPacer);
    } else {
      tools::StopListening(this);
      has_last_show_ = false;
    }
  }

  bool environment_set_ = false;
  bool environment_vsync_ = false;
  int environment_rate_ = 0;
  int program_rate_ = 0;
  bool has_last_show_ = false;
  Clock::time_point last_show_;
};

constinit Pacer g_pacer;

}  // namespace

void StartFromEnvironment() {
  const char* text = std::getenv("LUMIVEX_FPS");
  if (text == nullptr || *text == '\0') return;
  if (std::strcmp(text, "vsync") == 0) {
    g_pacer.set_environment_rate(0, true);
    return;
  }
  int rate = -1;
  char extra = 0;
  // A trailing character fills `extra` and makes sscanf return 2, so "30fps" is refused.
  if (std::sscanf(text, "%d%c", &rate, &extra) == 1 && rate >= 0 && rate <= kMaxFrameRate) {
    g_pacer.set_environment_rate(rate, false);
    return;
  }
  std::fprintf(stderr,
               "lumivex: LUMIVEX_FPS=%s is not a frame rate (0 to %d, or vsync); not pacing\n",
               text, kMaxFrameRate);
}

}  // namespace lumivex::pacer

using namespace lumivex;

void SetFrameRate(uint16_t fps) {
  if (!BeginOperation()) return;
  if (fps > pacer::kMaxFrameRate) {
    SetStatus(kStatusOutOfRange);
    return;
  }
  // This takes effect only while LUMIVEX_FPS has set nothing, and 0 turns pacing off.
  pacer::g_pacer.set_program_rate(fps);
}
