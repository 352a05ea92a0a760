// The text engine: Fontconfig finds the files, FreeType loads and rasterises the glyphs, HarfBuzz
// shapes the runs. See text_engine.h for the caches and their bounds.
#include "platform/text/text_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/text/font_lookup.h"

namespace lumivex::text {

namespace {

constexpr int32_t kDefaultCellHeight = 16;
constexpr size_t kGlyphCacheBytes = 4u << 20;
constexpr int32_t kLargestCachedArea = 256 * 256;
constexpr size_t kLongestCachedText = 512;
constexpr size_t kMostCachedLines = 1024;
constexpr size_t kMostCachedLineGlyphs = 32768;
// The slant given to a face without an italic style: tan 12 degrees, in 16.16.
constexpr FT_Fixed kSyntheticSlant = 0x0366A;
constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The next code point of a UTF-8 string of n bytes from byte i, which moves past it. A byte that
// does not start a well-formed sequence, or a sequence cut short, gives U+FFFD: one for each
// maximal part of a sequence, so no byte is read past n.
uint32_t NextCodepoint(const unsigned char* s, size_t n, size_t& i) {
  const uint8_t lead = s[i++];
  if (lead < 0x80) return lead;
  int need = 0;
  uint32_t codepoint = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    codepoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    codepoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    codepoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return kReplacementCharacter;
  }
  for (int k = 0; k < need; ++k) {
    if (i >= n || s[i] < low || s[i] > high) return kReplacementCharacter;
    codepoint = (codepoint << 6) | (s[i++] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return codepoint;
}

struct Face {
  std::string path;
  int index = 0;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int32_t units_per_em = 1000;
  int32_t cell_ascent = 800;  // font units: the Windows ascent and descent, which fill the cell
  int32_t cell_descent = 200;
  int32_t underline_position = -100;  // font units, the middle of the stroke, up from the baseline
  int32_t underline_thickness = 50;
  int weight = 400;
  bool italic = false;
  FT_F26Dot6 sized_em = -1;  // the size FreeType was last set to
};

// A family at a weight and slant: its primary face, and the fallback faces for the characters
// the primary lacks, opened as they are needed.
struct Family {
  uint16_t primary = 0;
  std::vector<FontFile> fallbacks;
  std::vector<int32_t> fallback_faces;  // face number, or -1 not yet opened, -2 cannot be
  std::unordered_map<uint32_t, uint16_t> face_for;  // code point -> face, for misses only
};

struct GlyphKey {
  uint64_t a;  // glyph, face, direction
  uint64_t b;  // em size, weight, slant
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    return static_cast<size_t>((k.a * 0x9E3779B97F4A7C15ull) ^ (k.b + (k.a >> 29)));
  }
};
struct CachedGlyph {
  std::unique_ptr<uint8_t[]> pixels;
  GlyphImage image;
};

struct LineKey {
  uint32_t family = 0;
  int32_t cell_height = 0;
  int32_t weight = 0;  // emboldening widens the advances
  int32_t extra = 0;
  int32_t break_extra = 0;
  bool operator==(const LineKey&) const = default;
};
struct CachedLine {
  LineKey key;
  std::string text;
  std::vector<LineGlyph> glyphs;
  LineLayout layout;
};

// One run of code points drawn with one face in one script.
struct Run {
  size_t start = 0;
  size_t length = 0;
  uint16_t face = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  hb_direction_t direction = HB_DIRECTION_LTR;
};

class Engine {
 public:
  const LineLayout* LayOut(const TextStyle& style, const char* text, size_t length);
  int32_t Reach() const { return reach_; }
  const GlyphImage* Image(const LineGlyph& glyph, int32_t origin_x, int32_t origin_y,
                          const Rect& visible);
  double em_size() const { return static_cast<double>(em_) / 64.0; }
  std::string face_path() const { return faces_.empty() ? "" : faces_[primary_]->path; }

 private:
  bool SelectFamily(const TextStyle& style);
  int32_t OpenFace(const FontFile& file);
  uint16_t FaceFor(Family& family, uint32_t codepoint, int32_t previous_face, bool mark);
  bool HasGlyph(uint16_t face, uint32_t codepoint) const {
    return FT_Get_Char_Index(faces_[face]->ft, codepoint) != 0;
  }
  void Shape(CachedLine& line, const std::string_view text);
  FT_F26Dot6 BoldStrength(const Face& face) const;

  FT_Library library_ = nullptr;
  bool library_failed_ = false;
  std::vector<std::unique_ptr<Face>> faces_;
  std::vector<std::unique_ptr<Family>> families_;

  // The family of the last style: its name, weight and slant, as given.
  std::string family_name_;
  int32_t family_weight_ = -1;
  bool family_italic_ = false;
  bool family_found_ = false;
  uint32_t family_ = 0;
  std::map<std::tuple<std::string, int32_t, bool>, int32_t> resolved_;  // family, or -1 none

  // The sizes and style of the last line laid out.
  uint16_t primary_ = 0;
  FT_F26Dot6 em_ = 0;
  int32_t weight_ = 400;
  bool italic_ = false;
  int32_t direction_ = 0;
  int32_t reach_ = 0;
  FT_Matrix rotation_{0x10000, 0, 0, 0x10000};

  std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs_;
  size_t glyph_bytes_ = 0;
  std::vector<uint8_t> scratch_;  // a large glyph's visible part
  GlyphImage drawn_;              // its image

  std::unordered_map<uint64_t, CachedLine> lines_;
  size_t line_glyphs_ = 0;
  CachedLine uncached_line_;  // a line too long to keep
  std::vector<uint32_t> codepoints_;
  std::vector<uint16_t> point_faces_;
  std::vector<Run> runs_;
  hb_buffer_t* buffer_ = nullptr;
};

int32_t Engine::OpenFace(const FontFile& file) {
  for (size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i]->path == file.path && faces_[i]->index == file.index) {
      return static_cast<int32_t>(i);
    }
  }
  if (faces_.size() >= 0xFFFF) return -1;
  auto face = std::make_unique<Face>();
  face->path = file.path;
  face->index = file.index;
  face->weight = file.weight;
  face->italic = file.italic;
  if (FT_New_Face(library_, file.path.c_str(), file.index, &face->ft) != 0) return -1;
  if (!FT_IS_SCALABLE(face->ft) || face->ft->units_per_EM == 0) {
    FT_Done_Face(face->ft);
    return -1;
  }
  FT_Face ft = face->ft;
  face->units_per_em = ft->units_per_EM;
  // The cell: the Windows ascent and descent of the OS/2 table, else the hhea ascender and
  // descender, else the face's own.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    face->cell_ascent = os2->usWinAscent;
    face->cell_descent = os2->usWinDescent;
  } else if (hhea != nullptr && hhea->Ascender - hhea->Descender > 0) {
    face->cell_ascent = hhea->Ascender;
    face->cell_descent = -hhea->Descender;
  } else if (ft->ascender - ft->descender > 0) {
    face->cell_ascent = ft->ascender;
    face->cell_descent = -ft->descender;
  } else {
    face->cell_ascent = ft->units_per_EM * 4 / 5;
    face->cell_descent = ft->units_per_EM - face->cell_ascent;
  }
  if (ft->underline_thickness > 0) {
    face->underline_position = ft->underline_position;
    face->underline_thickness = ft->underline_thickness;
  } else {
    face->underline_position = -ft->units_per_EM / 10;
    face->underline_thickness = ft->units_per_EM / 20;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.path.c_str());
  if (blob == nullptr) {
    FT_Done_Face(ft);
    return -1;
  }
  hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned>(file.index));
  hb_blob_destroy(blob);
  face->hb = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  faces_.push_back(std::move(face));
  return static_cast<int32_t>(faces_.size() - 1);
}

bool Engine::SelectFamily(const TextStyle& style) {
  if (family_found_ && family_weight_ == style.weight && family_italic_ == style.italic &&
      family_name_ == *style.family) {
    return true;
  }
  if (library_ == nullptr && !library_failed_) {
    library_failed_ = FT_Init_FreeType(&library_) != 0;
    buffer_ = hb_buffer_create();
  }
  if (library_failed_) return false;
  family_name_ = *style.family;
  family_weight_ = style.weight;
  family_italic_ = style.italic;
  family_found_ = false;
  // Each name, weight and slant is looked up once (at most 15 names x 16 weights x 2 slants).
  const auto request = std::make_tuple(family_name_, family_weight_, family_italic_);
  if (const auto known = resolved_.find(request); known != resolved_.end()) {
    if (known->second < 0) return false;
    family_ = static_cast<uint32_t>(known->second);
    family_found_ = true;
    return true;
  }
  resolved_[request] = -1;
  FaceChoice choice;
  if (!ChooseFace(family_name_, family_weight_, family_italic_, choice)) return false;
  // The primary face, or the first fallback that opens.
  int32_t primary = OpenFace(choice.primary);
  size_t next = 0;
  while (primary < 0 && next < choice.fallbacks.size())
    primary = OpenFace(choice.fallbacks[next++]);
  if (primary < 0) return false;
  // A family already made for the same primary face is used again (its fallbacks serve as
  // well): families, and the lines cached for them, are not made anew at every change of style.
  for (size_t i = 0; i < families_.size(); ++i) {
    const Family& known = *families_[i];
    if (known.primary == primary) {
      family_ = static_cast<uint32_t>(i);
      family_found_ = true;
      resolved_[request] = static_cast<int32_t>(family_);
      return true;
    }
  }
  auto family = std::make_unique<Family>();
  family->primary = static_cast<uint16_t>(primary);
  family->fallbacks.assign(std::make_move_iterator(choice.fallbacks.begin() + next),
                           std::make_move_iterator(choice.fallbacks.end()));
  family->fallback_faces.assign(family->fallbacks.size(), -1);
  families_.push_back(std::move(family));
  family_ = static_cast<uint32_t>(families_.size() - 1);
  family_found_ = true;
  resolved_[request] = static_cast<int32_t>(family_);
  return true;
}

uint16_t Engine::FaceFor(Family& family, uint32_t codepoint, int32_t previous_face, bool mark) {
  // A combining mark stays with its base's face where that face has it.
  if (mark && previous_face >= 0 && HasGlyph(static_cast<uint16_t>(previous_face), codepoint)) {
    return static_cast<uint16_t>(previous_face);
  }
  if (HasGlyph(family.primary, codepoint)) return family.primary;
  const auto known = family.face_for.find(codepoint);
  if (known != family.face_for.end()) return known->second;
  uint16_t chosen = family.primary;  // its missing-glyph box, when no face has the character
  for (size_t i = 0; i < family.fallbacks.size(); ++i) {
    if (family.fallback_faces[i] == -2 || !family.fallbacks[i].coverage.Has(codepoint)) continue;
    if (family.fallback_faces[i] == -1) {
      const int32_t opened = OpenFace(family.fallbacks[i]);
      family.fallback_faces[i] = opened >= 0 ? opened : -2;
      if (opened < 0) continue;
    }
    const uint16_t face = static_cast<uint16_t>(family.fallback_faces[i]);
    if (HasGlyph(face, codepoint)) {
      chosen = face;
      break;
    }
  }
  // Bounded by the code points of the texts laid out; a text of every code point would make it
  // large, so past 65536 entries it starts again.
  if (family.face_for.size() >= 65536) family.face_for.clear();
  family.face_for.emplace(codepoint, chosen);
  return chosen;
}

FT_F26Dot6 Engine::BoldStrength(const Face& face) const {
  // A step of 300 above the face's own weight widens the strokes by an em / 24, as a bold
  // style does; at most three steps.
  const double steps = std::clamp((weight_ - face.weight) / 300.0, 0.0, 3.0);
  return static_cast<FT_F26Dot6>(std::lround(static_cast<double>(em_) * steps / 24.0));
}

void Engine::Shape(CachedLine& line, const std::string_view text) {
  Family& family = *families_[family_];
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  codepoints_.clear();
  for (size_t i = 0; i < text.size();)
    codepoints_.push_back(NextCodepoint(bytes, text.size(), i));

  // Faces and scripts, code point by code point; common and inherited characters (spaces,
  // punctuation, marks) go with the script before them, or the first one after them.
  const size_t n = codepoints_.size();
  point_faces_.resize(n);
  runs_.clear();
  int32_t previous_face = -1;
  hb_script_t script = HB_SCRIPT_COMMON;
  for (size_t i = 0; i < n && script == HB_SCRIPT_COMMON; ++i) {
    const hb_script_t s = hb_unicode_script(unicode, codepoints_[i]);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) script = s;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = codepoints_[i];
    const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
    const bool mark = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                      category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
    const uint16_t face = FaceFor(family, c, previous_face, mark);
    previous_face = face;
    const hb_script_t s = hb_unicode_script(unicode, c);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) script = s;
    if (runs_.empty() || runs_.back().face != face || runs_.back().script != script) {
      hb_direction_t direction = hb_script_get_horizontal_direction(script);
      if (direction != HB_DIRECTION_RTL) direction = HB_DIRECTION_LTR;
      runs_.push_back(Run{i, 0, face, script, direction});
    }
    ++runs_.back().length;
  }

  // The order the runs are seen in: the first strong run sets the line's direction, and runs
  // of the other direction read the other way among themselves.
  const bool right_to_left = !runs_.empty() && runs_.front().direction == HB_DIRECTION_RTL;
  if (right_to_left) std::reverse(runs_.begin(), runs_.end());
  const hb_direction_t against = right_to_left ? HB_DIRECTION_LTR : HB_DIRECTION_RTL;
  for (size_t i = 0; i < runs_.size();) {
    size_t j = i;
    while (j < runs_.size() && runs_[j].direction == against)
      ++j;
    std::reverse(runs_.begin() + static_cast<std::ptrdiff_t>(i),
                 runs_.begin() + static_cast<std::ptrdiff_t>(j));
    i = j == i ? i + 1 : j;
  }

  // Spacing: the extra after every character that is not a combining mark, the break extra
  // after every space, given after the cluster that holds them.
  const int64_t extra = static_cast<int64_t>(line.key.extra) * 64;
  const int64_t break_extra = static_cast<int64_t>(line.key.break_extra) * 64;
  auto spacing_of = [&](size_t from, size_t to) {
    int64_t total = 0;
    for (size_t k = from; k < to; ++k) {
      const uint32_t c = codepoints_[k];
      const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
      if (category != HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK &&
          category != HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK &&
          category != HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK) {
        total += extra;
      }
      if (c == ' ') total += break_extra;
    }
    return total;
  };

  line.glyphs.clear();
  int64_t pen = 0;
  for (const Run& run : runs_) {
    Face& face = *faces_[run.face];
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_codepoints(buffer_, codepoints_.data(), static_cast<int>(n),
                             static_cast<unsigned>(run.start), static_cast<int>(run.length));
    hb_buffer_set_direction(buffer_, run.direction);
    hb_buffer_set_script(buffer_, run.script);
    hb_buffer_set_language(buffer_, hb_language_get_default());
    hb_font_set_scale(face.hb, static_cast<int>(em_), static_cast<int>(em_));
    hb_shape(face.hb, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer_, &count);
    const int64_t bold = BoldStrength(face);
    const size_t run_end = run.start + run.length;
    const bool backward = run.direction == HB_DIRECTION_RTL;
    unsigned group_start = 0;  // the first glyph of the current cluster
    for (unsigned g = 0; g < count; ++g) {
      if (g > 0 && info[g].cluster != info[g - 1].cluster) group_start = g;
      line.glyphs.push_back(LineGlyph{pen + position[g].x_offset, -position[g].y_offset,
                                      info[g].codepoint, run.face});
      // Emboldening widens every glyph that advances (marks do not).
      pen += position[g].x_advance + (position[g].x_advance != 0 ? bold : 0);
      // The last glyph of its cluster: the spacing of the cluster's characters follows it. The
      // cluster ends where the next one in reading order starts: the cluster after it in a
      // left-to-right run, the one before it in a right-to-left run (clusters are monotone).
      if (g + 1 == count || info[g + 1].cluster != info[g].cluster) {
        size_t to = run_end;
        if (!backward && g + 1 < count) to = info[g + 1].cluster;
        if (backward && group_start > 0) to = info[group_start - 1].cluster;
        pen += spacing_of(info[g].cluster, to);
      }
    }
  }
  const Face& primary = *faces_[family.primary];
  const int32_t cell = line.key.cell_height;
  LineLayout& layout = line.layout;
  layout.advance = pen;
  const int64_t cell_units = static_cast<int64_t>(primary.cell_ascent) + primary.cell_descent;
  layout.ascent = static_cast<int32_t>(
      (2 * cell * static_cast<int64_t>(primary.cell_ascent) + cell_units) / (2 * cell_units));
  layout.descent = cell - layout.ascent;
  const double pixels_per_unit = static_cast<double>(em_) / 64.0 / primary.units_per_em;
  layout.underline_thickness =
      std::max(1, static_cast<int32_t>(std::lround(primary.underline_thickness * pixels_per_unit)));
  layout.underline_top =
      static_cast<int32_t>(std::lround(-primary.underline_position * pixels_per_unit)) -
      layout.underline_thickness / 2;
  layout.glyphs = line.glyphs.data();
  layout.glyph_count = line.glyphs.size();
}

const LineLayout* Engine::LayOut(const TextStyle& style, const char* text, size_t length) {
  if (style.family == nullptr || !SelectFamily(style)) return nullptr;
  const Family& family = *families_[family_];
  const Face& primary = *faces_[family.primary];
  primary_ = family.primary;
  const int32_t cell = style.cell_height > 0 ? style.cell_height : kDefaultCellHeight;
  // The em size that makes the Windows ascent plus descent fill the cell.
  const int64_t cell_units = static_cast<int64_t>(primary.cell_ascent) + primary.cell_descent;
  em_ = static_cast<FT_F26Dot6>(std::max<int64_t>(
      1, (static_cast<int64_t>(cell) * 64 * primary.units_per_em * 2 + cell_units) /
             (2 * cell_units)));
  weight_ = style.weight;
  italic_ = style.italic;
  if (direction_ != style.direction || rotation_.xx == 0) {
    direction_ = style.direction;
    double c = 1, s = 0;
    DirectionCosSin(direction_, c, s);
    rotation_ = FT_Matrix{static_cast<FT_Fixed>(std::lround(c * 65536)),
                          static_cast<FT_Fixed>(std::lround(-s * 65536)),
                          static_cast<FT_Fixed>(std::lround(s * 65536)),
                          static_cast<FT_Fixed>(std::lround(c * 65536))};
  }
  // Glyphs keep within a few ems of their origins; marks stacked high may reach further.
  reach_ = static_cast<int32_t>(std::min<int64_t>(4 * static_cast<int64_t>(em_) / 64 + 4, 1 << 20));

  const LineKey key{family_, cell, style.weight, style.character_extra, style.break_extra};
  const std::string_view bytes(text, length);
  uint64_t hash = 0xCBF29CE484222325ull;
  auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 0x100000001B3ull; };
  mix(key.family);
  mix(static_cast<uint32_t>(key.cell_height));
  mix(static_cast<uint32_t>(key.weight));
  mix(static_cast<uint32_t>(key.extra));
  mix(static_cast<uint32_t>(key.break_extra));
  for (const char c : bytes)
    mix(static_cast<uint8_t>(c));
  const auto found = lines_.find(hash);
  if (found != lines_.end() && found->second.key == key && found->second.text == bytes) {
    return &found->second.layout;
  }
  if (length > kLongestCachedText) {
    uncached_line_.key = key;
    Shape(uncached_line_, bytes);
    return &uncached_line_.layout;
  }
  CachedLine line;
  line.key = key;
  line.text.assign(bytes);
  Shape(line, bytes);
  if (found != lines_.end()) {
    line_glyphs_ -= found->second.glyphs.size();
    lines_.erase(found);
  }
  if (lines_.size() >= kMostCachedLines ||
      line_glyphs_ + line.glyphs.size() > kMostCachedLineGlyphs) {
    lines_.clear();
    line_glyphs_ = 0;
  }
  line_glyphs_ += line.glyphs.size();
  CachedLine& kept = lines_.emplace(hash, std::move(line)).first->second;
  kept.layout.glyphs = kept.glyphs.data();
  return &kept.layout;
}

const GlyphImage* Engine::Image(const LineGlyph& glyph, int32_t origin_x, int32_t origin_y,
                                const Rect& visible) {
  const GlyphKey key{
      static_cast<uint64_t>(glyph.glyph) | (static_cast<uint64_t>(glyph.face) << 32) |
          (static_cast<uint64_t>(direction_) << 48),
      static_cast<uint64_t>(static_cast<uint32_t>(em_)) |
          (static_cast<uint64_t>(static_cast<uint16_t>(std::clamp(weight_, 0, 65535))) << 32) |
          (static_cast<uint64_t>(italic_) << 48)};
  const auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return &found->second.image;

  // Not cached: the outline, emboldened, slanted and turned as the style asks.
  Face& face = *faces_[glyph.face];
  FT_Face ft = face.ft;
  if (face.sized_em != em_) {
    if (FT_Set_Char_Size(ft, 0, em_, 72, 72) != 0) return nullptr;
    face.sized_em = em_;
  }
  const bool upright = direction_ == 0;
  const FT_Int32 flags = FT_LOAD_NO_BITMAP | (upright ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);
  if (FT_Load_Glyph(ft, glyph.glyph, flags) != 0) return nullptr;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  FT_Outline& outline = ft->glyph->outline;
  if (const FT_F26Dot6 bold = BoldStrength(face); bold > 0) FT_Outline_Embolden(&outline, bold);
  if (italic_ && !face.italic) {
    FT_Matrix slant{0x10000, kSyntheticSlant, 0, 0x10000};
    FT_Outline_Transform(&outline, &slant);
  }
  if (!upright) FT_Outline_Transform(&outline, &rotation_);
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const int64_t x_min = box.xMin >> 6, y_min = box.yMin >> 6;
  const int64_t x_max = (box.xMax + 63) >> 6, y_max = (box.yMax + 63) >> 6;
  const int64_t width = x_max - x_min, height = y_max - y_min;

  // The part to rasterise, in device pixels: the whole glyph when it is small enough to keep,
  // else what lands inside `visible`.
  const bool keep = width * height <= kLargestCachedArea;
  Rect part{0, 0, 0, 0};
  if (keep) {
    part = Rect{static_cast<int32_t>(origin_x + x_min), static_cast<int32_t>(origin_y - y_max),
                static_cast<int32_t>(origin_x + x_max), static_cast<int32_t>(origin_y - y_min)};
  } else {
    const int64_t left = std::max<int64_t>(origin_x + x_min, visible.left);
    const int64_t top = std::max<int64_t>(origin_y - y_max, visible.top);
    const int64_t right = std::min<int64_t>(origin_x + x_max, visible.right);
    const int64_t bottom = std::min<int64_t>(origin_y - y_min, visible.bottom);
    if (left >= right || top >= bottom) return nullptr;
    part = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                static_cast<int32_t>(bottom)};
  }
  const int32_t part_width = part.right - part.left, part_height = part.bottom - part.top;
  if (part_width <= 0 || part_height <= 0) {
    // A glyph without pixels (a space) is kept as such.
    if (!keep) return nullptr;
    CachedGlyph& empty = glyphs_[key];
    empty.image = GlyphImage{};
    return &empty.image;
  }
  const size_t area = static_cast<size_t>(part_width) * static_cast<size_t>(part_height);
  std::unique_ptr<uint8_t[]> kept_pixels;
  uint8_t* pixels = nullptr;
  if (keep) {
    kept_pixels = std::make_unique<uint8_t[]>(area);  // zeroed
    pixels = kept_pixels.get();
  } else {
    scratch_.assign(area, 0);
    pixels = scratch_.data();
  }
  // Move the outline so that the part's top-left pixel is the bitmap's; FreeType's bitmap rows
  // run from the top, its y axis up.
  FT_Outline_Translate(&outline, (static_cast<FT_Pos>(origin_x) - part.left) * 64,
                       (static_cast<FT_Pos>(part_height) + part.top - origin_y) * 64);
  FT_Bitmap bitmap{};
  bitmap.rows = static_cast<unsigned>(part_height);
  bitmap.width = static_cast<unsigned>(part_width);
  bitmap.pitch = part_width;
  bitmap.buffer = pixels;
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Outline_Get_Bitmap(library_, &outline, &bitmap);

  const GlyphImage image{CoverageImage{pixels, part_width, part_height, part_width},
                         part.left - origin_x, part.top - origin_y};
  if (!keep) {
    drawn_ = image;
    return &drawn_;
  }
  const size_t cost = area + sizeof(CachedGlyph) + 32;
  if (glyph_bytes_ + cost > kGlyphCacheBytes) {
    glyphs_.clear();
    glyph_bytes_ = 0;
  }
  glyph_bytes_ += cost;
  CachedGlyph& cached = glyphs_[key];
  cached.pixels = std::move(kept_pixels);
  cached.image = image;
  return &cached.image;
}

// The engine lives as long as the process, like the canvas state, so nothing it holds is
// released while the window thread or an exit handler might still draw.
Engine& TheEngine() {
  static Engine* engine = new Engine();
  return *engine;
}

}  // namespace

const LineLayout* LayOut(const TextStyle& style, const char* text, size_t length) {
  return TheEngine().LayOut(style, text, length);
}

int32_t GlyphReach() {
  return TheEngine().Reach();
}

const GlyphImage* GlyphImageAt(const LineGlyph& glyph, int32_t origin_x, int32_t origin_y,
                               const Rect& visible) {
  return TheEngine().Image(glyph, origin_x, origin_y, visible);
}

double LastEmSize() {
  return TheEngine().em_size();
}

std::string LastFacePath() {
  return TheEngine().face_path();
}

void DirectionCosSin(int32_t degrees, double& c, double& s) {
  switch (degrees) {
    case 0:
      c = 1, s = 0;
      break;
    case 90:
      c = 0, s = 1;
      break;
    case 180:
      c = -1, s = 0;
      break;
    case 270:
      c = 0, s = -1;
      break;
    default:
      c = std::cos(degrees * std::numbers::pi / 180.0);
      s = std::sin(degrees * std::numbers::pi / 180.0);
      break;
  }
}

}  // namespace lumivex::text
