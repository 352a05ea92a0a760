// PNG input through libpng's row-by-row reader.
//
// libpng reports errors by a long jump back to where its jump buffer was set. The functions that
// set it (ReadHeader, ReadRows) hold only plain values, and every buffer is owned by DecodePng,
// which calls them, so no destructor is ever jumped over.
#include "png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "lumivex/images.h"

namespace lumivex {

namespace {

// The largest a single chunk may grow to when decompressed.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;

struct Reader {
  PngSource source;
  size_t at = 0;
  char message[160] = {};
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
  Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->source.file != nullptr) {
    if (std::fread(out, 1, length, reader->source.file) != length) {
      png_error(png, "the file ends too soon");
    }
    return;
  }
  if (reader->source.size - reader->at < length) png_error(png, "the data ends too soon");
  std::memcpy(out, reader->source.data + reader->at, length);
  reader->at += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  Reader* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The rows as the transforms deliver them.
struct Layout {
  png_uint_32 width = 0, height = 0;
  int passes = 1;
  size_t row_bytes = 0;
  size_t pixel_bytes = 4;
};

// Reads the header, the palette and its transparency, and sets the transforms: indices of one
// byte for palette files, 8-bit RGBA for every other kind.
bool ReadHeader(png_structp png, png_infop info, Layout* layout, DecodedPicture* picture) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, 64);
  // Data beyond what the picture needs, and other slips libpng would let pass, are errors.
  png_set_benign_errors(png, 0);
  // Only the chunks that make the picture are read; text, profiles and the rest are skipped.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour_type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour_type, nullptr, nullptr, nullptr);
  layout->width = width;
  layout->height = height;
  picture->indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  if (picture->indexed) {
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) == 0) png_error(png, "no palette");
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    png_color_16p unused = nullptr;
    if (png_get_tRNS(png, info, &alpha, &alpha_count, &unused) == 0) alpha_count = 0;
    // Indices beyond the palette show as opaque black.
    for (int i = 0; i < 256; ++i) {
      const uint32_t a = i < alpha_count ? alpha[i] : 0xFF;
      const uint32_t rgb =
          i < count ? MakeRgb(entries[i].red, entries[i].green, entries[i].blue) : 0;
      picture->palette[i] = rgb | (a << 24);
    }
    picture->palette_count = count;
    png_set_packing(png);
    layout->pixel_bytes = 1;
  } else {
    png_set_expand(png);  // grey below 8 bits to 8, a transparent colour to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // opaque, where the file has no alpha
    layout->pixel_bytes = 4;
  }
  layout->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout->row_bytes = png_get_rowbytes(png, info);
  if (layout->row_bytes != size_t{width} * layout->pixel_bytes) png_error(png, "unexpected layout");
  return true;
}

// Reads every row of every pass into `row`, keeping the columns of `area` of its rows in `kept`;
// then the end of the file.
bool ReadRows(png_structp png, png_infop info, const Layout& layout, const Rect& area, uint8_t* row,
              uint8_t* kept) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  const size_t offset = static_cast<size_t>(area.left) * layout.pixel_bytes;
  const size_t kept_bytes = static_cast<size_t>(area.right - area.left) * layout.pixel_bytes;
  for (int pass = 0; pass < layout.passes; ++pass) {
    for (png_uint_32 y = 0; y < layout.height; ++y) {
      const int32_t picture_row = static_cast<int32_t>(y);
      const bool keep = picture_row >= area.top && picture_row < area.bottom && kept_bytes > 0;
      uint8_t* target =
          keep ? kept + static_cast<size_t>(picture_row - area.top) * kept_bytes : nullptr;
      // An interlaced pass adds pixels to what the earlier passes left in the row.
      if (keep && pass > 0) std::memcpy(row + offset, target, kept_bytes);
      png_read_row(png, row, nullptr);
      if (keep) std::memcpy(target, row + offset, kept_bytes);
    }
  }
  png_read_end(png, info);
  return true;
}

}  // namespace

bool DecodePng(const PngSource& source, int32_t left, int32_t top, const Rect& bounds,
               DecodedPicture* picture, std::string* error) {
  Reader reader;
  reader.source = source;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_read_struct(png != nullptr ? &png : nullptr, nullptr, nullptr);
    *error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  Layout layout;
  bool ok = ReadHeader(png, info, &layout, picture);
  std::vector<uint8_t> row;
  if (ok) {
    picture->width = static_cast<int32_t>(layout.width);
    picture->height = static_cast<int32_t>(layout.height);
    const Rect placed{left, top, left + picture->width, top + picture->height};
    const Rect landing = placed.Intersect(bounds);
    picture->area = landing.Empty() ? Rect{}
                                    : Rect{landing.left - left, landing.top - top,
                                           landing.right - left, landing.bottom - top};
    const size_t kept = static_cast<size_t>(picture->area.right - picture->area.left) *
                        static_cast<size_t>(picture->area.bottom - picture->area.top) *
                        layout.pixel_bytes;
    picture->pixels.assign(kept, 0);
    row.assign(layout.row_bytes, 0);
    ok = ReadRows(png, info, layout, picture->area, row.data(), picture->pixels.data());
  }
  if (!ok) *error = reader.message[0] != '\0' ? reader.message : "not a readable PNG";
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

}  // namespace lumivex
