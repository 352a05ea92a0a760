// Face lookup in a web page, where there is no Fontconfig: the faces are files in /fonts (the
// page loads them from the site), found by family name as Debian's Fontconfig finds them with the
// Liberation and DejaVu faces installed: the common Windows names lead to their metric-compatible
// Liberation faces, the generic names and "MS Sans Serif" to DejaVu, and any other name to DejaVu
// Sans, which also comes first among the fallbacks for characters a face lacks.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <strings.h>

#include <array>
#include <cstdio>
#include <mutex>

#include "platform/text/font_lookup.h"

namespace lumivex::text {

namespace {

constexpr const char* kFolder = "/fonts/";

struct Family {
  const char* name;
  std::array<const char*, 4> files;  // regular, bold, italic, bold italic
  std::array<const char*, 3> aliases;
};

constexpr Family kFamilies[] = {
    {"DejaVu Sans",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
      "DejaVuSans-BoldOblique.ttf"},
     {"sans-serif", "MS Sans Serif", "Microsoft Sans Serif"}},
    {"Liberation Sans",
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
      "LiberationSans-BoldItalic.ttf"},
     {"Arial", "Helvetica", ""}},
    {"Liberation Serif",
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
      "LiberationSerif-BoldItalic.ttf"},
     {"Times New Roman", "Times", ""}},
    {"Liberation Mono",
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
      "LiberationMono-BoldItalic.ttf"},
     {"Courier New", "Courier", ""}},
    {"DejaVu Serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
      "DejaVuSerif-BoldItalic.ttf"},
     {"serif", "", ""}},
    {"DejaVu Sans Mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf"},
     {"monospace", "", ""}},
};
// The family of names no face has, and the first fallback.
constexpr const Family& kDefaultFamily = kFamilies[0];

bool FileExists(const std::string& path) {
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return true;
  }
  return false;
}

// The characters a file covers, read with FreeType; false when it is no face FreeType reads.
bool ReadCoverage(const std::string& path, Coverage& coverage) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool read = false;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    std::array<uint32_t, 8> bits{};
    uint32_t page = 0;
    bool any = false;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0;
         c = FT_Get_Next_Char(face, c, &glyph)) {
      const auto codepoint = static_cast<uint32_t>(c);
      if (any && (codepoint & ~0xFFu) != page) {
        coverage.AddPage(page, bits);
        bits.fill(0);
      }
      page = codepoint & ~0xFFu;
      any = true;
      bits[(codepoint & 0xFF) >> 5] |= 1u << (codepoint & 31);
    }
    if (any) coverage.AddPage(page, bits);
    FT_Done_Face(face);
    read = true;
  }
  FT_Done_FreeType(library);
  return read;
}

// A file as a FontFile, its coverage read once and kept.
bool LoadFontFile(const std::string& name, int weight, bool italic, FontFile& file) {
  static std::mutex mutex;
  static std::vector<FontFile> loaded;
  std::lock_guard<std::mutex> hold(mutex);
  const std::string path = kFolder + name;
  for (const FontFile& known : loaded) {
    if (known.path == path) {
      file = known;
      return true;
    }
  }
  if (!FileExists(path)) return false;
  FontFile made;
  made.path = path;
  made.weight = weight;
  made.italic = italic;
  if (!ReadCoverage(path, made.coverage)) return false;
  loaded.push_back(made);
  file = std::move(made);
  return true;
}

const Family* FindFamily(const std::string& name, bool with_aliases) {
  for (const Family& family : kFamilies) {
    if (strcasecmp(family.name, name.c_str()) == 0) return &family;
    if (!with_aliases) continue;
    for (const char* alias : family.aliases) {
      if (*alias != '\0' && strcasecmp(alias, name.c_str()) == 0) return &family;
    }
  }
  return nullptr;
}

std::string StyledFile(const Family& family, bool bold, bool italic) {
  return family.files[(bold ? 1 : 0) + (italic ? 2 : 0)];
}

}  // namespace

bool FamilyInstalled(const std::string& name) {
  const Family* family = FindFamily(name, false);
  return family != nullptr && FileExists(kFolder + StyledFile(*family, false, false));
}

bool ChooseFace(const std::string& family_name, int weight, bool italic, FaceChoice& choice) {
  choice = FaceChoice{};
  const Family* family = FindFamily(family_name, true);
  if (family == nullptr) family = &kDefaultFamily;
  const bool bold = weight >= 600;
  // The nearest style the folder has: the one asked for, then without italic or bold (the text
  // engine slants or emboldens a face that lacks the style).
  const std::pair<bool, bool> styles[] = {
      {bold, italic}, {bold, false}, {false, italic}, {false, false}};
  bool found = false;
  for (const auto& [b, i] : styles) {
    if (LoadFontFile(StyledFile(*family, b, i), b ? 700 : 400, i, choice.primary)) {
      found = true;
      break;
    }
  }
  // The other families' regular faces, DejaVu Sans first; the first one there serves as the
  // face itself when the family has no file at all.
  for (const Family& other : kFamilies) {
    if (&other == family) continue;
    FontFile fallback;
    if (!LoadFontFile(StyledFile(other, false, false), 400, false, fallback)) continue;
    if (found) {
      choice.fallbacks.push_back(std::move(fallback));
    } else {
      choice.primary = std::move(fallback);
      found = true;
    }
  }
  return found;
}

}  // namespace lumivex::text
