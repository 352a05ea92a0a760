// Input of the canvas window in a web page: the page's key, mouse, wheel and close events become
// our window system's messages, posted to the window's queue, exactly as a real window's input.
//
// The page turns each browser key event into a virtual-key code of the US layout (letters by
// what the layout puts on the key, everything else by the key's place, the keypad by Num Lock)
// and the modifier state the event carries. Here the modifiers are brought into line first, so
// the window thread's key state matches the keyboard even when a modifier went down or up while
// the page had not the focus; keys pressed while Alt is held without Control arrive as system
// keys, and the message loop's translation makes the characters.
//
// Used on the presenting thread of the web backend only.
#pragma once

#include <bitset>
#include <cstdint>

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
  explicit WebInput(Window& window) : window_(window) {}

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
  void Post(uint32_t message, uint32_t first, uint32_t second);
  void SendKey(uint32_t virtual_key, bool down, bool repeat);
  void SyncModifiers(uint32_t modifiers, uint32_t virtual_key, bool pressed);
  void SetModifier(bool& reported, uint32_t virtual_key, bool down);
  uint32_t MouseFlags() const;

  Window& window_;
  // The key state as reported to the window: what its thread's key state will show.
  std::bitset<256> keys_down_;
  bool shift_ = false;
  bool control_ = false;
  bool alt_ = false;
  bool caps_lock_ = false;
  uint32_t buttons_ = 0;  // button flags of the mouse messages
};

}  // namespace lumivex
