// The tooling seam: the moments of a program's run that tools (the script runner, the frame
// pacer, the recorder) listen to, and the one way the core tells them.
//
// The core names no tool. At each moment it asks Wanted(event), which costs one relaxed load of a
// word of event bits, and only when some listener wants the event does it call Notify. Listeners
// are kept in a small table of slots, in the order of their rank; a listener is never freed once
// it has been added (it may be removed, and added again), so a Notify running on the program's
// thread never meets a listener that has gone.
#pragma once

#include <atomic>
#include <cstdint>

namespace lumivex::tools {

enum Event : uint32_t {
  kCanvasOpened = 1u << 0,  // OpenCanvas has shown the window (program's thread)
  kPageShown = 1u << 1,     // SetShowPage has chosen the page on show (program's thread)
  kKeysPolled = 1u << 2,    // KeyWaiting was asked (program's thread)
  kIdle = 1u << 3,          // NextKey waits with no key queued (program's thread)
  kProgramEnd = 1u << 4,    // the program ends, before an open canvas is closed
};

// Who runs first when several listen to one event: the pacer's sleep comes before the recorder
// takes its frame, and both before the script may hold the program at the call.
enum class Rank : uint8_t { kPacer = 0, kRecorder = 1, kScript = 2 };

class Listener {
 public:
  virtual void OnEvent(Event event) = 0;

 protected:
  ~Listener() = default;
};

// The events some listener wants (relaxed: a listener added from another thread is heard from
// the program's next look on).
extern std::atomic<uint32_t> g_wanted;

inline bool Wanted(Event event) {
  return (g_wanted.load(std::memory_order_relaxed) & event) != 0;
}

// Adds a listener for the events in `events`, or changes the events of one already added. Any
// thread. False when the table is full.
bool Listen(Listener* listener, uint32_t events, Rank rank);
// The listener hears nothing more once this returns, except from a Notify already under way.
void StopListening(Listener* listener);

// Calls every listener that wants the event, by rank.
void Notify(Event event);

// Starts the tools the environment asks for (LUMIVEX_SCRIPT, LUMIVEX_FPS, LUMIVEX_RECORD), at
// the library's start; a bad script ends the program with a message.
void StartFromEnvironment();

}  // namespace lumivex::tools
