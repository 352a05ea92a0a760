// The canvas a benchmark draws on: any canvas still open is closed first, the new one is opened
// headless (unless LUMIVEX_BACKEND says otherwise) and drawn on at draw_page, and it is closed
// when the benchmark ends.
#pragma once

#include <lumivex/lumivex.h>

#include <cstdint>
#include <cstdlib>

namespace bench {

class OpenCanvasOnce {
 public:
  explicit OpenCanvasOnce(int16_t driver = 3, int16_t mode = 6, uint16_t draw_page = 0) {
    setenv("LUMIVEX_BACKEND", "headless", 0);
    if (CanvasIsOpen()) CloseCanvas();
    OpenCanvas(driver, mode, "bench");
    if (draw_page != 0) SetDrawPage(draw_page);
  }
  ~OpenCanvasOnce() { CloseCanvas(); }
  OpenCanvasOnce(const OpenCanvasOnce&) = delete;
  OpenCanvasOnce& operator=(const OpenCanvasOnce&) = delete;
};

}  // namespace bench
