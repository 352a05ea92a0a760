// The tooling seam's listener table.
#include "tool_events.h"

#include <mutex>

namespace lumivex::tools {

// The union of every slot's events; RecomputeWanted rebuilds it under g_table_mutex after each
// change, and Wanted reads it without the lock.
constinit std::atomic<uint32_t> g_wanted{0};

namespace {

constexpr int kRanks = 3;
// Each rank has eight slots, so Listen returns false for a ninth listener of one rank.
constexpr int kSlotsPerRank = 8;

// Slots are grouped by rank, so walking them in order calls the listeners by rank. Written under
// g_table_mutex; Notify reads them without it.
struct Slot {
  std::atomic<Listener*> listener{nullptr};
  std::atomic<uint32_t> events{0};
};

// Rank r owns slots r*8 to r*8+7; kScript (2), for example, owns slots 16 to 23.
constinit Slot g_slots[kRanks * kSlotsPerRank];
constinit std::mutex g_table_mutex;

void RecomputeWanted() {
  uint32_t wanted = 0;
  for (const Slot& slot : g_slots)
    wanted |= slot.events.load(std::memory_order_relaxed);
  g_wanted.store(wanted, std::memory_order_release);
}

}  // namespace

bool Listen(Listener* listener, uint32_t events, Rank rank) {
  std::lock_guard<std::mutex> hold(g_table_mutex);
  Slot* free_slot = nullptr;
  const int first = static_cast<int>(rank) * kSlotsPerRank;
  for (int i = first; i < first + kSlotsPerRank; ++i) {
    Slot& slot = g_slots[i];
    Listener* present = slot.listener.load(std::memory_order_relaxed);
    // Only this rank's slots are searched, so a listener already added under another rank gets a
    // second slot here.
    if (present == listener) {
      slot.events.store(events, std::memory_order_release);
      RecomputeWanted();
      return true;
    }
    if (present == nullptr && free_slot == nullptr) free_slot = &slot;
  }
  if (free_slot == nullptr) return false;
  free_slot->events.store(0, std::memory_order_relaxed);
  free_slot->listener.store(listener, std::memory_order_release);
  // The events are stored after the listener, so a Notify that sees them also sees this listener.
  free_slot->events.store(events, std::memory_order_release);
  RecomputeWanted();
  return true;
}

void StopListening(Listener* listener) {
  std::lock_guard<std::mutex> hold(g_table_mutex);
  for (Slot& slot : g_slots) {
    if (slot.listener.load(std::memory_order_relaxed) != listener) continue;
    // The events are cleared before the listener, so a Notify that still reads old events finds
    // null and skips it.
    slot.events.store(0, std::memory_order_release);
    slot.listener.store(nullptr, std::memory_order_release);
  }
  RecomputeWanted();
}

void Notify(Event event) {
  for (Slot& slot : g_slots) {
    if ((slot.events.load(std::memory_order_acquire) & event) == 0) continue;
    Listener* listener = slot.listener.load(std::memory_order_acquire);
    if (listener != nullptr) listener->OnEvent(event);
  }
}

}  // namespace lumivex::tools
