// What a display backend's input becomes: key-down and key-up messages with virtual-key codes of
// the US layout, mouse and wheel messages and the close message, posted to the window's queue, so
// the window procedure and the hooks receive them on the window thread like any other message.
//
// The message loop's translation makes the characters from the key messages, so every key gives
// its character exactly once and a key pressed with Alt gives none; while Alt is held without
// Control, keys arrive as system keys. A backend reports the modifier state its event carries
// before the event itself (SyncModifiers), so the window thread's key state matches the keyboard
// even when a modifier went down or up while the window had not the keyboard.
//
// Used on one thread of a backend (the one that takes its events).
#pragma once

#include <bitset>
#include <cstdint>

namespace lumivex {

class Window;

class InputReporter {
 public:
  explicit InputReporter(Window& window) : window_(window) {}

  // Brings the reported Shift, Control, Alt and Caps Lock into line with the state after an
  // event (Caps Lock left alone when the event is its own key's, which Key toggles).
  void SyncModifiers(bool shift, bool control, bool alt, bool caps_lock, bool caps_lock_key);
  // A key went down or up (repeat: the keyboard's auto-repeat). Modifier keys and keys without a
  // code (0) are left to SyncModifiers; a release of a key never reported down is not sent.
  void Key(uint32_t virtual_key, bool pressed, bool repeat);
  // Whether a key counts as down at the window.
  bool IsDown(uint32_t virtual_key) const { return keys_down_[virtual_key & 0xFF]; }
  // The window lost the keyboard: keys still down go up, as their releases will not come.
  void FocusLost();

  // The mouse moved to a canvas point (PackPoint) with these buttons (kMk*Button flags) held.
  void Motion(uint32_t buttons, uint32_t point);
  // A button (kMkLeftButton, kMkRightButton or kMkMiddleButton) went down or up at a canvas point.
  void Button(uint32_t button, bool pressed, uint32_t point);
  // The wheel turned by a delta in 120ths of a notch, positive away from the user, with the
  // pointer at a screen point; a delta that rounds to 0 (or NaN) sends nothing.
  void Wheel(double delta, uint32_t screen_point);
  // The close button.
  void Close();

 private:
  void Post(uint32_t message, uint32_t first, uint32_t second);
  void SendKey(uint32_t virtual_key, bool down, bool repeat);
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
