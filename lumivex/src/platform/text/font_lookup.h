// Face lookup through Fontconfig: whether a family exists, and which font files serve a family at
// a weight and slant, with the fallback files for the characters that face lacks.
//
// Fontconfig's configuration is loaded on the first lookup and released as the process ends. No
// Fontconfig object outlives a call: what a caller keeps (paths, coverage) is copied out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumivex::text {

// True when Fontconfig knows a family of this name (compared without regard to case).
bool FamilyInstalled(const std::string& name);

// The characters a font file covers, in Fontconfig's pages of 256.
class Coverage {
 public:
  void AddPage(uint32_t first, const std::array<uint32_t, 8>& bits);
  bool Has(uint32_t codepoint) const;

 private:
  struct Page {
    uint32_t first;
    std::array<uint32_t, 8> bits;
  };
  std::vector<Page> pages_;  // ascending by first
};

struct FontFile {
  std::string path;
  int index = 0;
  int weight = 400;     // OpenType weight of the face in the file
  bool italic = false;  // italic or oblique
  Coverage coverage;
};

struct FaceChoice {
  FontFile primary;
  std::vector<FontFile> fallbacks;  // Fontconfig's order, outline faces only
};

// The best outline face for the family, weight (OpenType units) and slant, and the faces
// Fontconfig would fall back on; false when it finds none.
bool ChooseFace(const std::string& family, int weight, bool italic, FaceChoice& choice);

}  // namespace lumivex::text
