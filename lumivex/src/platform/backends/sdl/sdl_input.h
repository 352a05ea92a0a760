// Input of one SDL window: SDL's key, mouse, wheel and close events become our window system's
// messages (platform/backends/input_reporter.h). Keys get virtual-key codes of the US layout;
// the modifier state comes from SDL's with each key event.
//
// Used on the SDL thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/backends/input_reporter.h"

namespace lumivex {

class Window;

class SdlInput {
 public:
  // scale: how many screen pixels wide one canvas pixel is shown.
  SdlInput(Window& window, int scale) : reporter_(window), scale_(scale) {}

  void OnKey(const SDL_KeyboardEvent& event);
  void OnMotion(const SDL_MouseMotionEvent& event);
  void OnButton(const SDL_MouseButtonEvent& event);
  void OnWheel(const SDL_MouseWheelEvent& event);
  // The close button, the window menu's close, or the window manager's Alt+F4.
  void OnClose();
  // Keys still down when the window loses the keyboard go up, as their releases will not come.
  void OnFocusLost();

 private:
  void SyncModifiers(const SDL_Keysym& keysym, bool pressed);
  uint32_t CanvasPoint(int32_t window_x, int32_t window_y) const;

  InputReporter reporter_;
  int scale_;
};

// The virtual-key code of an SDL key on the US layout (letters follow the active layout), 0
// for keys without one. The keypad gives digits with Num Lock on and editing keys with it off.
uint32_t VirtualKeyOf(const SDL_Keysym& keysym);

}  // namespace lumivex
