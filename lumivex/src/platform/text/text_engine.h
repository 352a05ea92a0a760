// The text engine: faces (FreeType), shaping (HarfBuzz) and glyph images, with their caches.
//
// The core hands it a text style and a UTF-8 string and gets back a laid-out line: glyphs with
// their origins along and across the text, in the text's own frame (x along it, y down across
// it), and the line's metrics. It then asks for each glyph's image, turned by the direction,
// and writes it with the raster layer's coverage writers. Nothing here touches a page.
//
// Faces are found and loaded on the first text that needs them, never when a canvas opens.
// Caches, all bounded, all emptied whole when they would pass their bound:
// - glyph images by (face, em size, weight, slant, direction, glyph): up to 4 MiB of coverage;
//   larger glyphs (beyond 256 x 256 pixels) are never cached but drawn each time, only the part
//   that lands inside the visible rectangle;
// - laid-out lines by (face, cell height, weight, slant, spacing, text) for texts up to 512
//   bytes: up to 1024 lines holding up to 32768 glyphs.
// Once a line and its glyphs are cached, laying it out and fetching its images allocate nothing.
// Used from the program's thread only, like every drawing operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raster/colour_ref.h"
#include "platform/raster/coverage_writer.h"

namespace lumivex::text {

// The cosine and sine of a direction in degrees counterclockwise (0..359), exact for the quarter
// turns.
void DirectionCosSin(int32_t degrees, double& c, double& s);

struct TextStyle {
  const std::string* family = nullptr;  // the font slot's name
  int32_t cell_height = 16;             // pixels, at least 1
  int32_t weight = 400;                 // 400 + 300 w
  bool italic = false;
  int32_t direction = 0;        // degrees counterclockwise, 0..359
  int32_t character_extra = 0;  // pixels after every character
  int32_t break_extra = 0;      // pixels after every space
};

// A glyph of a laid-out line: its origin in 1/64 pixel from the line's start on the baseline,
// x along the text and y down across it.
struct LineGlyph {
  int64_t x = 0;
  int32_t y = 0;
  uint32_t glyph = 0;
  uint16_t face = 0;
};

struct LineLayout {
  int64_t advance = 0;  // 1/64 pixel: glyph advances, spacing included
  int32_t ascent = 0;   // pixels from the top of the cell to the baseline
  int32_t descent = 0;  // pixels from the baseline to the bottom; ascent + descent = cell height
  int32_t underline_top = 0;        // pixels below the baseline
  int32_t underline_thickness = 1;  // pixels
  const LineGlyph* glyphs = nullptr;
  size_t glyph_count = 0;
};

// A glyph's coverage; its top-left pixel lies (left, top) from the glyph's origin on the device
// (y down).
struct GlyphImage {
  CoverageImage image;
  int32_t left = 0;
  int32_t top = 0;
};

// Lays out the text (length bytes, not 0-terminated necessarily) with the style; nullptr when no
// face at all can be loaded for the style's family. Valid until the next call.
const LineLayout* LayOut(const TextStyle& style, const char* text, size_t length);

// How far from its origin, in device pixels along either axis, any pixel of a glyph of the last
// line laid out can lie: a glyph whose origin is farther than this outside a rectangle leaves it
// untouched.
int32_t GlyphReach();

// The image of a glyph of the last line laid out, turned by its style's direction, for a glyph
// whose origin is the device point (origin_x, origin_y); nullptr when it has no pixels inside
// `visible`. Valid until the next call.
const GlyphImage* GlyphImageAt(const LineGlyph& glyph, int32_t origin_x, int32_t origin_y,
                               const Rect& visible);

// For tests: the em size in pixels and the file of the primary face of the last line laid out.
double LastEmSize();
std::string LastFacePath();

}  // namespace lumivex::text
