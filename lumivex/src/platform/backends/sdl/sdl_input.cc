// SDL input events to key, mouse and close messages.
#include "platform/backends/sdl/sdl_input.h"

#include "platform/messages.h"
#include "platform/window_system.h"

namespace lumivex {

namespace {

// Maps a keypad scancode to a virtual key; both tables follow SDL's keypad order (1 to 9, then 0,
// then the decimal point), so one index serves both. Example: SDL_SCANCODE_KP_5 gives i = 4, which
// is kVkNumpad0 + 5 with Num Lock on and kVkClear with it off.
uint32_t KeypadKey(SDL_Scancode scancode, bool num_lock) {
  // Keypad 1..9, 0 and the decimal point, as digits and as the editing keys they carry.
  static constexpr uint32_t kEditing[] = {kVkEnd,    kVkDown,   kVkPageDown, kVkLeft,
                                          kVkClear,  kVkRight,  kVkHome,     kVkUp,
                                          kVkPageUp, kVkInsert, kVkDelete};
  static constexpr uint32_t kDigits[] = {kVkNumpad0 + 1, kVkNumpad0 + 2, kVkNumpad0 + 3,
                                         kVkNumpad0 + 4, kVkNumpad0 + 5, kVkNumpad0 + 6,
                                         kVkNumpad0 + 7, kVkNumpad0 + 8, kVkNumpad0 + 9,
                                         kVkNumpad0,     kVkDecimal};
  // Callers pass only scancodes from SDL_SCANCODE_KP_1 to SDL_SCANCODE_KP_PERIOD, so i runs from 0
  // to 10, within both eleven-entry tables.
  const int i = scancode - SDL_SCANCODE_KP_1;
  return num_lock ? kDigits[i] : kEditing[i];
}

}  // namespace

// Turns an SDL key into the window system's virtual key, or 0 when the key has none. The checks
// run from the most specific to the most general, and the first match wins.
uint32_t VirtualKeyOf(const SDL_Keysym& keysym) {
  const SDL_Keycode sym = keysym.sym;
  const SDL_Scancode scancode = keysym.scancode;
  // Letters by what the layout puts on the key, everything else by the key's place.
  if (sym >= SDLK_a && sym <= SDLK_z) return kVkA + static_cast<uint32_t>(sym - SDLK_a);
  // A layout whose key carries no a to z keycode still yields the letter printed at that key's
  // place, so letter shortcuts keep working.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return kVkA + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
  }
  // SDL numbers the digit scancodes 1 to 9 and then 0, so 0 is not in this range and has its own
  // case below. Example: SDL_SCANCODE_3 gives kVk0 + 3.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return kVk0 + 1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_1);
  }
  // Only F1 to F12 are in range; higher function keys reach the default case and give 0.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return kVkF1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F1);
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
    return KeypadKey(scancode, (keysym.mod & KMOD_NUM) != 0);
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return kVk0;
    case SDL_SCANCODE_RETURN:
      return kVkEnter;
    // The keypad Enter shares kVkEnter with the main Enter key, so a program cannot tell them
    // apart.
    case SDL_SCANCODE_KP_ENTER:
      return kVkEnter;
    case SDL_SCANCODE_ESCAPE:
      return kVkEscape;
    case SDL_SCANCODE_BACKSPACE:
      return kVkBackspace;
    case SDL_SCANCODE_TAB:
      return kVkTab;
    case SDL_SCANCODE_SPACE:
      return kVkSpace;
    case SDL_SCANCODE_MINUS:
      return kVkMinus;
    case SDL_SCANCODE_EQUALS:
      return kVkEquals;
    case SDL_SCANCODE_LEFTBRACKET:
      return kVkLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return kVkRightBracket;
    case SDL_SCANCODE_BACKSLASH:
      return kVkBackslash;
    case SDL_SCANCODE_SEMICOLON:
      return kVkSemicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return kVkQuote;
    case SDL_SCANCODE_GRAVE:
      return kVkBackquote;
    case SDL_SCANCODE_COMMA:
      return kVkComma;
    case SDL_SCANCODE_PERIOD:
      return kVkPeriod;
    case SDL_SCANCODE_SLASH:
      return kVkSlash;
    case SDL_SCANCODE_CAPSLOCK:
      return kVkCapsLock;
    case SDL_SCANCODE_PRINTSCREEN:
      return kVkPrintScreen;
    case SDL_SCANCODE_PAUSE:
      return kVkPause;
    case SDL_SCANCODE_INSERT:
      return kVkInsert;
    case SDL_SCANCODE_HOME:
      return kVkHome;
    case SDL_SCANCODE_PAGEUP:
      return kVkPageUp;
    case SDL_SCANCODE_DELETE:
      return kVkDelete;
    case SDL_SCANCODE_END:
      return kVkEnd;
    case SDL_SCANCODE_PAGEDOWN:
      return kVkPageDown;
    case SDL_SCANCODE_RIGHT:
      return kVkRight;
    case SDL_SCANCODE_LEFT:
      return kVkLeft;
    case SDL_SCANCODE_DOWN:
      return kVkDown;
    case SDL_SCANCODE_UP:
      return kVkUp;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return kVkNumLock;
    case SDL_SCANCODE_KP_DIVIDE:
      return kVkDivide;
    case SDL_SCANCODE_KP_MULTIPLY:
      return kVkMultiply;
    case SDL_SCANCODE_KP_MINUS:
      return kVkSubtract;
    case SDL_SCANCODE_KP_PLUS:
      return kVkAdd;
    case SDL_SCANCODE_APPLICATION:
      return kVkApps;
    // Left and right modifiers both map to one virtual key; SyncModifiers keeps the two sides
    // apart.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return kVkShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return kVkControl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return kVkAlt;
    default:
      return 0;
  }
}

// Reports which of Shift, Control and Alt are down, and whether Caps Lock is on, before each key.
// For a modifier key's own event the modifier counts as down when the key is pressed or the other
// side is still held. Example: releasing left Shift while right Shift is held leaves shift true.
void SdlInput::SyncModifiers(const SDL_Keysym& keysym, bool pressed) {
  const Uint16 mod = keysym.mod;
  bool shift = (mod & KMOD_SHIFT) != 0;
  bool control = (mod & KMOD_CTRL) != 0;
  bool alt = (mod & KMOD_ALT) != 0;
  // For the modifier keys themselves the event decides, whichever way SDL counts its own key.
  switch (keysym.scancode) {
    case SDL_SCANCODE_LSHIFT:
      shift = pressed || (mod & KMOD_RSHIFT) != 0;
      break;
    case SDL_SCANCODE_RSHIFT:
      shift = pressed || (mod & KMOD_LSHIFT) != 0;
      break;
    case SDL_SCANCODE_LCTRL:
      control = pressed || (mod & KMOD_RCTRL) != 0;
      break;
    case SDL_SCANCODE_RCTRL:
      control = pressed || (mod & KMOD_LCTRL) != 0;
      break;
    case SDL_SCANCODE_LALT:
      alt = pressed || (mod & KMOD_RALT) != 0;
      break;
    case SDL_SCANCODE_RALT:
      alt = pressed || (mod & KMOD_LALT) != 0;
      break;
    default:
      break;
  }
  reporter_.SyncModifiers(shift, control, alt, (mod & KMOD_CAPS) != 0,
                          keysym.scancode == SDL_SCANCODE_CAPSLOCK);
}

// The modifiers are synced first, so the key message that follows sees the state this event
// brings.
void SdlInput::OnKey(const SDL_KeyboardEvent& event) {
  const bool pressed = event.state == SDL_PRESSED;
  SyncModifiers(event.keysym, pressed);
  reporter_.Key(VirtualKeyOf(event.keysym), pressed, event.repeat != 0);
}

void SdlInput::OnFocusLost() {
  reporter_.FocusLost();
}

// Maps a window position to a canvas pixel by dividing by the scale. Example with scale 3: x = 7
// gives 2, and x = -1 gives -((1 + 2) / 3) = -1, where plain truncation would give 0, a point
// inside the canvas.
uint32_t SdlInput::CanvasPoint(int32_t window_x, int32_t window_y) const {
  // Floor division, so a point left of or above the window stays outside the canvas.
  const auto canvas = [this](int32_t v) {
    return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_);
  };
  return PackPoint(canvas(window_x), canvas(window_y));
}

void SdlInput::OnMotion(const SDL_MouseMotionEvent& event) {
  // Builds the button flags from the buttons SDL reports as held during the motion.
  reporter_.Motion(((event.state & SDL_BUTTON_LMASK) ? kMkLeftButton : 0) |
                       ((event.state & SDL_BUTTON_RMASK) ? kMkRightButton : 0) |
                       ((event.state & SDL_BUTTON_MMASK) ? kMkMiddleButton : 0),
                   CanvasPoint(event.x, event.y));
}

void SdlInput::OnButton(const SDL_MouseButtonEvent& event) {
  uint32_t flag = 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT:
      flag = kMkLeftButton;
      break;
    case SDL_BUTTON_RIGHT:
      flag = kMkRightButton;
      break;
    case SDL_BUTTON_MIDDLE:
      flag = kMkMiddleButton;
      break;
    default:
      // Buttons other than left, right and middle are dropped here, so neither their presses nor
      // their releases reach the reporter.
      return;  // extra buttons have no messages
  }
  reporter_.Button(flag, event.state == SDL_PRESSED, CanvasPoint(event.x, event.y));
}

void SdlInput::OnWheel(const SDL_MouseWheelEvent& event) {
  // preciseY is in notches and may be fractional; a flipped wheel is negated so that positive
  // still means away from the user. Example: one notch away from the user gives kWheelDelta.
  float turn = event.preciseY;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
  // The delta in 120ths of a notch, positive away from the user; sideways turns have no message.
  // The wheel message carries the pointer in screen coordinates.
  int screen_x = 0, screen_y = 0;
  SDL_GetGlobalMouseState(&screen_x, &screen_y);
  reporter_.Wheel(turn * static_cast<float>(kWheelDelta), PackPoint(screen_x, screen_y));
}

void SdlInput::OnClose() {
  reporter_.Close();
}

}  // namespace lumivex
