// Fontconfig lookups for the font table and for text.
#include "platform/text/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define LUMIVEX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVEX_LEAK_CHECKER 1
#endif
#endif
#ifdef LUMIVEX_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace lumivex::text {

namespace {

// Fontconfig keeps part of the configuration it loads through pointers the leak checker cannot
// follow (it frees them at FcFini), so a leak check while the process runs would take them for
// leaks; what it allocates while loading is left out of leak checks.
class LeakCheckPause {
 public:
#ifdef LUMIVEX_LEAK_CHECKER
  LeakCheckPause() {
    __lsan_disable();
  }
  ~LeakCheckPause() {
    __lsan_enable();
  }
#endif
};

// Fontconfig's configuration, loaded on the first lookup and released as the process ends.
FcConfig* FontConfiguration() {
  static FcConfig* config = [] {
    FcConfig* loaded = nullptr;
    {
      [[maybe_unused]] const LeakCheckPause pause;
      loaded = FcInitLoadConfigAndFonts();
    }
    if (loaded != nullptr) {
      std::atexit([] {
        FcConfigDestroy(FontConfiguration());
        FcFini();
      });
    }
    return loaded;
  }();
  return config;
}

// Path, index, weight, slant and coverage of a pattern Fontconfig returned; false for a face
// without outlines (a bitmap or colour-bitmap face) or without a file.
bool ReadFontFile(FcPattern* pattern, FontFile& file) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch) return false;
  FcBool outline = FcFalse;
  if (FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) {
    return false;
  }
  file.path = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, &file.index) != FcResultMatch) file.index = 0;
  int weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch) {
    file.weight = FcWeightToOpenType(weight);
  }
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  file.italic = slant != FC_SLANT_ROMAN;
  FcCharSet* characters = nullptr;
  if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) == FcResultMatch) {
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 first = FcCharSetFirstPage(characters, map, &next); first != FC_CHARSET_DONE;
         first = FcCharSetNextPage(characters, map, &next)) {
      std::array<uint32_t, 8> bits;
      std::copy(map, map + 8, bits.begin());
      file.coverage.AddPage(first, bits);
    }
  }
  return true;
}

}  // namespace

bool FamilyInstalled(const std::string& name) {
  FcConfig* config = FontConfiguration();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  bool found = false;
  if (fonts != nullptr) {
    for (int i = 0; i < fonts->nfont && !found; ++i) {
      FcChar8* family = nullptr;
      for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
           ++n) {
        if (strcasecmp(reinterpret_cast<const char*>(family), name.c_str()) == 0) {
          found = true;
          break;
        }
      }
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

bool ChooseFace(const std::string& family, int weight, bool italic, FaceChoice& choice) {
  choice = FaceChoice{};
  FcConfig* config = FontConfiguration();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The sorted list starts with the best match; the faces after it are the fallbacks, trimmed
  // to those that add characters.
  FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  bool found = false;
  if (sorted != nullptr) {
    for (int i = 0; i < sorted->nfont; ++i) {
      FontFile file;
      if (!ReadFontFile(sorted->fonts[i], file)) continue;
      if (!found) {
        choice.primary = std::move(file);
        found = true;
      } else {
        choice.fallbacks.push_back(std::move(file));
      }
    }
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace lumivex::text
