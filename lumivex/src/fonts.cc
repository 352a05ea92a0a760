// The font table: fifteen slots of face names, filled with the four default faces at every
// opening, and the face lookup behind InstallFont.
//
// The four default faces always count as present, so a server without fonts still opens a
// canvas. Any other name is looked up among the font families Fontconfig knows; text finds the
// faces it draws with in platform/text.
#include <strings.h>

#include <cstring>

#include "canvas_state.h"
#include "platform/text/font_lookup.h"

namespace lumivex {

namespace {

constexpr const char* kDefaultFaces[4] = {"Courier New", "MS Sans Serif", "Times New Roman",
                                          "Arial"};

// An empty name is no face (Fontconfig would match any family with it). Names are compared
// without regard to case, the default faces' as well as Fontconfig's.
bool FaceExists(const std::string& name) {
  if (name.empty()) return false;
  for (const char* face : kDefaultFaces) {
    if (strcasecmp(name.c_str(), face) == 0) return true;
  }
  return text::FamilyInstalled(name);
}

}  // namespace

void FillFontTable() {
  CanvasState& canvas = Canvas();
  for (auto& slot : canvas.font_slots)
    slot.clear();
  for (const char* face : kDefaultFaces) {
    InstallFont(face);
    if (CanvasStatus() != kStatusOk) return;
  }
}

}  // namespace lumivex

using namespace lumivex;

int16_t InstallFont(const char* name) {
  if (!BeginOperation()) return -1;
  CanvasState& canvas = Canvas();
  const std::string face = name != nullptr ? std::string(name, strnlen(name, 255)) : "";
  int16_t result = -1;
  {
    std::lock_guard<ReentrantLock> hold(canvas.lock);
    if (FaceExists(face)) {
      for (int slot = 0; slot < kFontSlots; ++slot) {
        if (canvas.font_slots[slot].empty()) {
          canvas.font_slots[slot] = face.substr(0, kFontNameLength);
          result = static_cast<int16_t>(slot);
          break;
        }
      }
    }
  }
  if (result == -1) SetStatus(kStatusNoFont);
  return result;
}
