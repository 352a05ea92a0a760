// PNG output through libpng.
//
// libpng reports errors by a long jump back to where its jump buffer was set. Encode, which sets
// it, holds only plain values, and the buffers it writes from are owned by its callers, so no
// destructor is ever jumped over.
#include "png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace lumivex {

namespace {

// The rows to write: RGB values, or indices with their colour table.
struct Rows {
  // Exactly one of rgb and indices is used: a non-null indices selects palette output in Encode,
  // and rgb is read otherwise.
  int32_t width = 0, height = 0;
  const uint32_t* rgb = nullptr;
  const uint8_t* indices = nullptr;
  const uint32_t* colour_table = nullptr;
  int colour_count = 0;
};

// Returns false when libpng long-jumps back here on an error. The row buffer must hold three bytes
// per pixel, which also covers the one byte per pixel of indexed rows.
bool Encode(png_structp png, png_infop info, std::FILE* file, const Rows& rows, png_bytep row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, file);
  const auto width = static_cast<png_uint_32>(rows.width);
  const auto height = static_cast<png_uint_32>(rows.height);
  if (rows.indices != nullptr) {
    // Depth follows the colour count: 2 or fewer colours give 1 bit, 3 to 16 give 4 bits, and 17
    // to 256 give 8 bits. For example, 5 colours are written at 4 bits a pixel.
    const int depth = rows.colour_count <= 2 ? 1 : rows.colour_count <= 16 ? 4 : 8;
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < rows.colour_count; ++i) {
      // Table entries keep red in the low byte: 0x00336699 gives red 0x99, green 0x66 and blue
      // 0x33.
      const uint32_t rgb = rows.colour_table[i];
      palette[i] =
          png_color{static_cast<png_byte>(rgb & 0xFF), static_cast<png_byte>((rgb >> 8) & 0xFF),
                    static_cast<png_byte>((rgb >> 16) & 0xFF)};
    }
    png_set_PLTE(png, info, palette, rows.colour_count);
    png_write_info(png, info);
    // With packing, each row is handed over as one byte per index, and libpng packs these down to
    // the chosen depth.
    png_set_packing(png);
    for (int32_t y = 0; y < rows.height; ++y) {
      std::memcpy(row, rows.indices + static_cast<size_t>(y) * rows.width,
                  static_cast<size_t>(rows.width));
      png_write_row(png, row);
    }
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < rows.height; ++y) {
      const uint32_t* source = rows.rgb + static_cast<size_t>(y) * rows.width;
      for (int32_t x = 0; x < rows.width; ++x) {
        // Each pixel is split into three bytes, red from the low byte: 0x00112233 is written as
        // 0x33, 0x22, 0x11.
        row[x * 3 + 0] = static_cast<png_byte>(source[x] & 0xFF);
        row[x * 3 + 1] = static_cast<png_byte>((source[x] >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<png_byte>((source[x] >> 16) & 0xFF);
      }
      png_write_row(png, row);
    }
  }
  // This writes the closing chunk; without it the file would not be a complete PNG.
  png_write_end(png, nullptr);
  return true;
}

// Writes the rows to a new file beside path, then renames it to path.
bool WriteAtomically(const std::string& path, const Rows& rows, std::string* error) {
  // The counter is shared by every call and thread, so two writes in one process never try the
  // same temporary name.
  static std::atomic<uint32_t> counter{0};
  std::string temporary;
  int fd = -1;
  // Up to 100 names are tried. O_EXCL makes open fail with EEXIST when a name is already taken,
  // and then the next counter value is tried; any other error ends the loop.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(getpid()) + "-" +
                std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  // Once fdopen succeeds, fclose closes the descriptor; if it fails, the descriptor is closed
  // directly.
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  // With no error callbacks, libpng's own error handling long-jumps back to the buffer that Encode
  // sets.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(rows.width) * 3);
  bool ok = png != nullptr && info != nullptr && Encode(png, info, file, rows, row.data());
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  // A failed fclose, such as buffered data that cannot be flushed, also counts as failure. This is
  // checked before the rename, so an incomplete file never replaces the file at path.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    *error = "write error";
  } else if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    ok = false;
  }
  // The temporary file is removed on every failure; after a successful rename it no longer exists
  // under that name.
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

bool WritePng(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint32_t>& pixels, std::string* error) {
  // There must be exactly one pixel per position: for example, 4 by 3 needs 12 pixels.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    *error = "nothing to save";
    return false;
  }
  Rows rows;
  rows.width = width;
  rows.height = height;
  rows.rgb = pixels.data();
  return WriteAtomically(path, rows, error);
}

bool WriteIndexedPng(const std::string& path, int32_t width, int32_t height, const uint8_t* indices,
                     const uint32_t* colour_table, int colour_count, std::string* error) {
  // The count range of 1 to 256 matches the 256-entry palette that Encode fills.
  if (width <= 0 || height <= 0 || indices == nullptr || colour_count < 1 || colour_count > 256) {
    *error = "nothing to save";
    return false;
  }
  Rows rows;
  rows.width = width;
  rows.height = height;
  rows.indices = indices;
  rows.colour_table = colour_table;
  rows.colour_count = colour_count;
  return WriteAtomically(path, rows, error);
}

}  // namespace lumivex
