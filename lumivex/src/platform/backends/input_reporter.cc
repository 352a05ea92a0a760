// A backend's input as key, mouse and close messages.
#include "platform/backends/input_reporter.h"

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

bool IsModifier(uint32_t virtual_key) {
  return virtual_key == kVkShift || virtual_key == kVkControl || virtual_key == kVkAlt;
}

}  // namespace

void InputReporter::Post(uint32_t message, uint32_t first, uint32_t second) {
  window_.queue().Post(Message{&window_, message, first, second});
}

void InputReporter::SendKey(uint32_t virtual_key, bool down, bool repeat) {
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

void InputReporter::SetModifier(bool& reported, uint32_t virtual_key, bool down) {
  if (reported == down) return;
  // A press counts from its own message on (Alt's press is already a system key); a release
  // is sent while the key still counts as down.
  if (down) reported = true;
  SendKey(virtual_key, down, false);
  if (!down) reported = false;
}

void InputReporter::SyncModifiers(bool shift, bool control, bool alt, bool caps_lock,
                                  bool caps_lock_key) {
  // Releases first, Alt outermost; then presses, Alt last.
  if (!alt) SetModifier(alt_, kVkAlt, false);
  if (!control) SetModifier(control_, kVkControl, false);
  if (!shift) SetModifier(shift_, kVkShift, false);
  if (shift) SetModifier(shift_, kVkShift, true);
  if (control) SetModifier(control_, kVkControl, true);
  if (alt) SetModifier(alt_, kVkAlt, true);
  // Caps Lock toggles at the window thread with each press of its key.
  if (!caps_lock_key && caps_lock != caps_lock_) {
    SendKey(kVkCapsLock, true, false);
    SendKey(kVkCapsLock, false, false);
    caps_lock_ = caps_lock;
  }
}

void InputReporter::Key(uint32_t virtual_key, bool pressed, bool repeat) {
  if (virtual_key == 0 || virtual_key > 0xFF || IsModifier(virtual_key)) return;
  if (virtual_key == kVkCapsLock && pressed && !repeat) caps_lock_ = !caps_lock_;
  // A release of a key never reported down (pressed before the window had the keyboard) is not
  // sent.
  if (!pressed && !keys_down_[virtual_key]) return;
  SendKey(virtual_key, pressed, repeat);
}

void InputReporter::FocusLost() {
  for (uint32_t key = 0; key < keys_down_.size(); ++key) {
    if (keys_down_[key] && !IsModifier(key)) SendKey(key, false, false);
  }
  SetModifier(alt_, kVkAlt, false);
  SetModifier(control_, kVkControl, false);
  SetModifier(shift_, kVkShift, false);
}

uint32_t InputReporter::MouseFlags() const {
  return buttons_ | (shift_ ? kMkShift : 0) | (control_ ? kMkControl : 0);
}

void InputReporter::Motion(uint32_t buttons, uint32_t point) {
  buttons_ = buttons & (kMkLeftButton | kMkRightButton | kMkMiddleButton);
  Post(kMsgMouseMove, MouseFlags(), point);
}

void InputReporter::Button(uint32_t button, bool pressed, uint32_t point) {
  uint32_t down_message, up_message;
  switch (button) {
    case kMkLeftButton:
      down_message = kMsgLeftButtonDown, up_message = kMsgLeftButtonUp;
      break;
    case kMkRightButton:
      down_message = kMsgRightButtonDown, up_message = kMsgRightButtonUp;
      break;
    case kMkMiddleButton:
      down_message = kMsgMiddleButtonDown, up_message = kMsgMiddleButtonUp;
      break;
    default:
      return;  // other buttons have no messages
  }
  // The flags already show the change the message reports.
  buttons_ = pressed ? (buttons_ | button) : (buttons_ & ~button);
  Post(pressed ? down_message : up_message, MouseFlags(), point);
}

void InputReporter::Wheel(double delta, uint32_t screen_point) {
  const double rounded = std::round(delta);
  if (!std::isfinite(rounded) || rounded == 0.0) return;
  const double limit = std::numeric_limits<int16_t>::max();
  const auto notches = static_cast<int16_t>(std::fmax(-limit, std::fmin(limit, rounded)));
  const uint32_t first =
      (static_cast<uint32_t>(static_cast<uint16_t>(notches)) << 16) | MouseFlags();
  Post(kMsgMouseWheel, first, screen_point);
}

void InputReporter::Close() {
  Post(kMsgClose, 0, 0);
}

}  // namespace lumivex
