// A program for the script tests whose first counted call comes at once: it opens its canvas,
// then draws frame after frame without pause, frame N a bar N pixels wide on row 0 of the hidden
// page, and shows it, until a key. Its script's thread starts LATE_MS milliseconds late.
#include <lumivex/lumivex.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Runs on the script's thread before its first step: lateness injected on purpose, the way a
// busy machine schedules the thread late. The picture a script shoots must not depend on it.
extern "C" void LumivexScriptThreadStarting() {
  const char* late = std::getenv("LATE_MS");
  if (late != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(late)));
}

int main() {
  int16_t driver = 3, mode = 4;
  OpenCanvas(driver, mode, "LATE");
  if (!CanvasIsOpen()) return 1;
  for (int16_t frame = 1; !KeyWaiting(); frame = static_cast<int16_t>(frame % 600 + 1)) {
    const uint16_t page = static_cast<uint16_t>(frame % 2);
    SetDrawPage(page);
    ClearCanvas();
    FillBar(0, 0, static_cast<int16_t>(frame - 1), 0);
    SetShowPage(page);
  }
  CloseCanvas();
  return 0;
}
