// Face lookup in a web page, where there is no Fontconfig: the faces are files in /fonts (the
// page loads them from the site), found by family name. The common Windows names lead to their
// metric-compatible Liberation faces, as Fontconfig's aliases do, and any other name to
// Liberation Sans; DejaVu Sans comes first among the fallbacks for characters a face lacks.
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
  const char* file_stem;  // STEM-Regular.ttf, -Bold, -Italic, -BoldItalic
  std::array<const char*, 5> aliases;
};

constexpr Family kFamilies[] = {
    {"Liberation Sans",
     "LiberationSans",
     {"Arial", "Helvetica", "sans-serif", "MS Sans Serif", "Microsoft Sans Serif"}},
    {"Liberation Serif", "LiberationSerif", {"Times New Roman", "Times", "serif", "", ""}},
    {"Liberation Mono", "LiberationMono", {"Courier New", "Courier", "monospace", "", ""}},
};
constexpr const char* kFallbackFile = "DejaVuSans.ttf";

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
  const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
  return std::string(family.file_stem) + "-" + style + ".ttf";
}

}  // namespace

bool FamilyInstalled(const std::string& name) {
  if (strcasecmp(name.c_str(), "DejaVu Sans") == 0) {
    return FileExists(std::string(kFolder) + kFallbackFile);
  }
  const Family* family = FindFamily(name, false);
  return family != nullptr && FileExists(kFolder + StyledFile(*family, false, false));
}

bool ChooseFace(const std::string& family_name, int weight, bool italic, FaceChoice& choice) {
  choice = FaceChoice{};
  const Family* family = FindFamily(family_name, true);
  if (family == nullptr) family = &kFamilies[0];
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
  FontFile fallback;
  if (LoadFontFile(kFallbackFile, 400, false, fallback)) {
    if (found) {
      choice.fallbacks.push_back(std::move(fallback));
    } else {
      choice.primary = std::move(fallback);
      found = true;
    }
  }
  for (const Family& other : kFamilies) {
    if (&other == family) continue;
    if (LoadFontFile(StyledFile(other, false, false), 400, false, fallback)) {
      choice.fallbacks.push_back(std::move(fallback));
    }
  }
  return found;
}

}  // namespace lumivex::text
