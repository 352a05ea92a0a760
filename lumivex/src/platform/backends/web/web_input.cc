// Page input events to key, mouse and close messages.
#include "platform/backends/web/web_input.h"

#include "platform/messages.h"

namespace lumivex {

void WebInput::SyncModifiers(uint32_t modifiers, uint32_t virtual_key, bool pressed) {
  bool shift = (modifiers & kWebShift) != 0;
  bool control = (modifiers & kWebControl) != 0;
  bool alt = (modifiers & kWebAlt) != 0;
  // For the modifier keys themselves the event decides.
  if (virtual_key == kVkShift) shift = pressed;
  if (virtual_key == kVkControl) control = pressed;
  if (virtual_key == kVkAlt) alt = pressed;
  reporter_.SyncModifiers(shift, control, alt, (modifiers & kWebCapsLock) != 0,
                          virtual_key == kVkCapsLock);
}

void WebInput::OnKey(uint32_t virtual_key, bool pressed, bool repeat, uint32_t modifiers) {
  if (virtual_key > 0xFF) virtual_key = 0;
  SyncModifiers(modifiers, virtual_key, pressed);
  // A page's auto-repeat of a key the window never saw go down is its first press there.
  reporter_.Key(virtual_key, pressed, repeat && reporter_.IsDown(virtual_key));
}

void WebInput::OnFocusLost() {
  reporter_.FocusLost();
}

void WebInput::OnMotion(int32_t x, int32_t y, uint32_t buttons, uint32_t modifiers) {
  SyncModifiers(modifiers, 0, false);
  reporter_.Motion(((buttons & kWebLeftButton) ? kMkLeftButton : 0) |
                       ((buttons & kWebRightButton) ? kMkRightButton : 0) |
                       ((buttons & kWebMiddleButton) ? kMkMiddleButton : 0),
                   PackPoint(x, y));
}

void WebInput::OnButton(uint32_t button, bool pressed, int32_t x, int32_t y, uint32_t modifiers) {
  uint32_t flag = 0;
  switch (button) {
    case kWebLeftButton:
      flag = kMkLeftButton;
      break;
    case kWebRightButton:
      flag = kMkRightButton;
      break;
    case kWebMiddleButton:
      flag = kMkMiddleButton;
      break;
    default:
      return;  // extra buttons have no messages
  }
  SyncModifiers(modifiers, 0, false);
  reporter_.Button(flag, pressed, PackPoint(x, y));
}

void WebInput::OnWheel(double delta, int32_t x, int32_t y, uint32_t modifiers) {
  SyncModifiers(modifiers, 0, false);
  reporter_.Wheel(delta, PackPoint(x, y));
}

void WebInput::OnClose() {
  reporter_.Close();
}

}  // namespace lumivex
