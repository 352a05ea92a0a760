// Frame pacing: page shows no more often than a frame rate, so animations that draw with no
// delay run at a pace people can watch.
//
// The rate is the program's (SetFrameRate) unless LUMIVEX_FPS is set, which wins: N (1 to 1000)
// frames a second, "vsync" for the display's refresh rate (60 headless), 0 for none. With a rate,
// SetShowPage returns no sooner than 1/rate seconds after the previous page show returned,
// sleeping for the rest of that time; nothing else is ever delayed. Without one the pacer does
// not listen, and a page show costs what it did.
#pragma once

namespace lumivex::pacer {

// Reads LUMIVEX_FPS at the library's start; a value it cannot read gives one line on standard
// error and is ignored.
void StartFromEnvironment();

}  // namespace lumivex::pacer
