// Page input events to key, mouse and close messages.
#include "platform/backends/web/web_input.h"

#include <cmath>
#include <limits>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace lumivex {

namespace {

// The key-information word of key messages: repeat count 1, whether Alt is held, the previous
// key state and (for releases) the transition.
constexpr uint32_t kAltContext = 1u << 29;
constexpr uint32_t kWasDown = 1u << 30;
constexpr uint32_t kReleased = 1u << 31;
constexpr uint32_t kVkF10 = kVkF1 + 9;

}  // namespace

void WebInput::Post(uint32_t message, uint32_t first, uint32_t second) {
  window_.queue().Post(Message{&window_, message, first, second});
}

void WebInput::SendKey(uint32_t virtual_key, bool down, bool repeat) {
  // Keys pressed while Alt is held without Control are system keys (the Alt key's own press
  // among them), and so is F10.
  const bool system = (alt_ && !control_) || virtual_key == kVkF10;
  uint32_t info = 1 | (alt_ ? kAltContext : 0);
  if (down) {
    if (repeat) info |= kWasDown;
    Post(system ? kMsgSysKeyDown : kMsgKeyDown, virtual_key, info);
  } else {
    Post(system ? kMsgSysKeyUp : kMsgKeyUp, virtual_key, info | kWasDown | kReleased);
  }
  keys_down_[virtual_key & 0xFF] = down;
}

void WebInput::SetModifier(bool& reported, uint32_t virtual_key, bool down) {
  if (reported == down) return;
  // A press counts from its own message on (Alt's press is already a system key); a release
  // is sent while the key still counts as down.
  if (down) reported = true;
  SendKey(virtual_key, down, false);
  if (!down) reported = false;
}

void WebInput::SyncModifiers(uint32_t modifiers, uint32_t virtual_key, bool pressed) {
  bool shift = (modifiers & kWebShift) != 0;
  bool control = (modifiers & kWebControl) != 0;
  bool alt = (modifiers & kWebAlt) != 0;
  // For the modifier keys themselves the event decides.
  if (virtual_key == kVkShift) shift = pressed;
  if (virtual_key == kVkControl) control = pressed;
  if (virtual_key == kVkAlt) alt = pressed;
  // Releases first, Alt outermost; then presses, Alt last.
  if (!alt) SetModifier(alt_, kVkAlt, false);
  if (!control) SetModifier(control_, kVkControl, false);
  if (!shift) SetModifier(shift_, kVkShift, false);
  if (shift) SetModifier(shift_, kVkShift, true);
  if (control) SetModifier(control_, kVkControl, true);
  if (alt) SetModifier(alt_, kVkAlt, true);
  // Caps Lock toggles at the window thread with each press of its key.
  const bool caps_lock = (modifiers & kWebCapsLock) != 0;
  if (virtual_key != kVkCapsLock && caps_lock != caps_lock_) {
    SendKey(kVkCapsLock, true, false);
    SendKey(kVkCapsLock, false, false);
    caps_lock_ = caps_lock;
  }
}

void WebInput::OnKey(uint32_t virtual_key, bool pressed, bool repeat, uint32_t modifiers) {
  if (virtual_key > 0xFF) virtual_key = 0;
  SyncModifiers(modifiers, virtual_key, pressed);
  if (virtual_key == 0 || virtual_key == kVkShift || virtual_key == kVkControl ||
      virtual_key == kVkAlt) {
    return;
  }
  if (virtual_key == kVkCapsLock && pressed && !repeat) caps_lock_ = !caps_lock_;
  // A release of a key never reported down (pressed before the page had the keyboard) is not
  // sent.
  if (!pressed && !keys_down_[virtual_key]) return;
  SendKey(virtual_key, pressed, repeat && keys_down_[virtual_key]);
}

void WebInput::OnFocusLost() {
  for (uint32_t key = 0; key < keys_down_.size(); ++key) {
    if (keys_down_[key] && key != kVkShift && key != kVkControl && key != kVkAlt) {
      SendKey(key, false, false);
    }
  }
  SetModifier(alt_, kVkAlt, false);
  SetModifier(control_, kVkControl, false);
  SetModifier(shift_, kVkShift, false);
}

uint32_t WebInput::MouseFlags() const {
  return buttons_ | (shift_ ? kMkShift : 0) | (control_ ? kMkControl : 0);
}

void WebInput::OnMotion(int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers) {
  SyncModifiers(modifiers, 0, false);
  buttons_ = ((buttons & kWebLeftButton) ? kMkLeftButton : 0) |
             ((buttons & kWebRightButton) ? kMkRightButton : 0) |
             ((buttons & kWebMiddleButton) ? kMkMiddleButton : 0);
  Post(kMsgMouseMove, MouseFlags(), PackPoint(x, y));
}

void WebInput::OnButton(uint32_t button, bool pressed, int32_t x, int32_t y, uint32_t modifiers) {
  uint32_t flag, down_message, up_message;
  switch (button) {
    case kWebLeftButton:
      flag = kMkLeftButton, down_message = kMsgLeftButtonDown, up_message = kMsgLeftButtonUp;
      break;
    case kWebRightButton:
      flag = kMkRightButton, down_message = kMsgRightButtonDown, up_message = kMsgRightButtonUp;
      break;
    case kWebMiddleButton:
      flag = kMkMiddleButton, down_message = kMsgMiddleButtonDown, up_message = kMsgMiddleButtonUp;
      break;
    default:
      return;  // extra buttons have no messages
  }
  SyncModifiers(modifiers, 0, false);
  // The flags already show the change the message reports.
  buttons_ = pressed ? (buttons_ | flag) : (buttons_ & ~flag);
  Post(pressed ? down_message : up_message, MouseFlags(), PackPoint(x, y));
}

void WebInput::OnWheel(double delta, int32_t x, int32_t y, uint32_t modifiers) {
  const double rounded = std::round(delta);
  if (!std::isfinite(rounded) || rounded == 0.0) return;
  SyncModifiers(modifiers, 0, false);
  const double limit = std::numeric_limits<int16_t>::max();
  const auto notches = static_cast<int16_t>(std::fmax(-limit, std::fmin(limit, rounded)));
  const uint32_t first =
      (static_cast<uint32_t>(static_cast<uint16_t>(notches)) << 16) | MouseFlags();
  Post(kMsgMouseWheel, first, PackPoint(x, y));
}

void WebInput::OnClose() {
  Post(kMsgClose, 0, 0);
}

}  // namespace lumivex
