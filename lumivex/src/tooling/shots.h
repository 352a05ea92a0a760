// Pictures of what the window shows: a PNG of the window surface (the script's shot, tests),
// and a copy of the page on show with its colour table (the recorder's frames).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumivex {

// Saves what the window shows now as a PNG; false with a message when there is no window or the
// file cannot be written. Any thread but the window's.
bool SaveWindowPng(const std::string& path, std::string* error);

// The page on show as the window paints it: the pixel values of a palette canvas with the
// page's own colour table, or the RGB values of a true-colour canvas. The buffers keep their
// capacity from one capture to the next, so capturing the same canvas again allocates nothing.
struct ShownPage {
  int32_t width = 0;
  int32_t height = 0;
  bool indexed = false;
  int colour_count = 0;                 // 2, 16 or 256 when indexed
  std::array<uint32_t, 256> colours{};  // RGB, red in the low byte
  std::vector<uint8_t> indices;         // width * height when indexed
  std::vector<uint32_t> rgb;            // width * height otherwise
};

// Copies the page on show under the canvas lock; false when no canvas is open. Any thread.
bool CaptureShownPage(ShownPage* page);

}  // namespace lumivex
