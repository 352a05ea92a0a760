// A program for the pacing and recording tests. It opens a 320 x 200 canvas, asks for the frame
// rate PACE_RATE when that is set, shows frame 1, then times SHOWS more page shows (default
// 100), frame N a bar N pixels wide on row 0 of the hidden page, and prints
// "elapsed MS listening L status S": the milliseconds those shows took, whether anything listened
// to page shows, and the status SetFrameRate left. With UNTIL_KEY set it goes on showing frames
// until a key.
#include <lumivex/lumivex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tool_events.h"

namespace {

void ShowFrame(int frame) {
  const uint16_t page = static_cast<uint16_t>(frame % 2);
  SetDrawPage(page);
  ClearCanvas();
  FillBar(0, 0, static_cast<int16_t>(frame - 1), 0);
  SetShowPage(page);
}

}  // namespace

int main() {
  int16_t driver = 3, mode = 1;
  OpenCanvas(driver, mode, "PACED");
  if (!CanvasIsOpen()) return 1;
  int status = 0;
  if (const char* rate = std::getenv("PACE_RATE")) {
    SetFrameRate(static_cast<uint16_t>(std::atoi(rate)));
    status = CanvasStatus();
  }
  const char* shows_text = std::getenv("SHOWS");
  const int shows = shows_text != nullptr ? std::atoi(shows_text) : 100;
  ShowFrame(1);
  const auto start = std::chrono::steady_clock::now();
  int frame = 1;
  while (frame <= shows)
    ShowFrame(++frame);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("elapsed %lld listening %d status %d\n", static_cast<long long>(elapsed.count()),
              lumivex::tools::Wanted(lumivex::tools::kPageShown) ? 1 : 0, status);
  if (std::getenv("UNTIL_KEY") != nullptr) {
    while (!KeyWaiting()) {
      frame = frame % 300 + 1;
      ShowFrame(frame);
    }
  }
  CloseCanvas();
  return 0;
}
