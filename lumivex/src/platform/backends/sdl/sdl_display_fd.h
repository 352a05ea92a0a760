// The file descriptor of the display connection behind an SDL window, for a thread that waits for
// the display's input itself. Kept apart so that the window system's headers never meet Xlib's
// macros.
#pragma once

#include <SDL.h>

namespace lumivex {

// The X server connection's descriptor of the window's display, or -1 when SDL runs the window
// on another video driver (or cannot say).
int X11ConnectionDescriptor(SDL_Window* window);

}  // namespace lumivex
