// Input of the canvas window in a web page: the page's key, mouse, wheel and close events become
// our window system's messages (platform/backends/input_reporter.h), exactly as a real window's
// input.
//
// The page turns each browser key event into a virtual-key code of the US layout (letters by
// what the layout puts on the key, everything else by the key's place, the keypad by Num Lock)
// and the modifier state the event carries.
//
// Used on the presenting thread of the web backend only.
#pragma once

#include <cstdint>

#include "platform/backends/input_reporter.h"

namespace lumivex {

class Window;

// Modifier bits of a page event.
inline constexpr uint32_t kWebShift = 1;
inline constexpr uint32_t kWebControl = 2;
inline constexpr uint32_t kWebAlt = 4;
inline constexpr uint32_t kWebCapsLock = 8;

// Mouse buttons of a page event, as bits.
inline constexpr uint32_t kWebLeftButton = 1;
inline constexpr uint32_t kWebRightButton = 2;
inline constexpr uint32_t kWebMiddleButton = 4;

class WebInput {
 public:
  explicit WebInput(Window& window) : reporter_(window) {}

  // A key event: its virtual-key code (0 for a key without one), whether it went down, whether
  // it is the keyboard's auto-repeat, and the modifiers in force after the event.
  void OnKey(uint32_t virtual_key, bool pressed, bool repeat, uint32_t modifiers);
  // The pointer moved to canvas pixel (x, y) with these buttons held.
  void OnMotion(int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers);
  // A button (one of the kWeb*Button bits) went down or up at canvas pixel (x, y).
  void OnButton(uint32_t button, bool pressed, int32_t x, int32_t y, uint32_t modifiers);
  // The wheel turned by `delta` 120ths of a notch (positive away from the user) with the
  // pointer at screen point (x, y).
  void OnWheel(double delta, int32_t x, int32_t y, uint32_t modifiers);
  // The page's close control.
  void OnClose();
  // The page lost the keyboard: keys still down go up, as their releases will not come.
  void OnFocusLost();

 private:
  void SyncModifiers(uint32_t modifiers, uint32_t virtual_key, bool pressed);

  InputReporter reporter_;
};

}  // namespace lumivex
