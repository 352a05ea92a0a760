// Writing an animated GIF frame by frame through giflib.
//
// giflib writes the file: its screen, extensions, frame headers and data blocks. The frames'
// pixels are compressed here (giflib's own compressor, a hashed search per pixel, costs several
// times more) and handed to giflib as the compressed blocks it writes.
//
// The file is opened at once, so a path that cannot be written is known before any frame; the
// screen size and the global colour table come with the first frame. Each later frame is a
// rectangle of the screen with its own colour table when that differs from the global one, and
// the frames stay in place (each is drawn over what the earlier ones left). The writer counts the
// bytes it has written; a write that fails (a full disk) fails the frame and every later call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/raster/colour_ref.h"

struct GifFileType;

namespace lumivex {

// The GIF's variable-length LZW: pixel values in, the image's data sub-blocks out (each a length
// byte and up to 255 bytes). The tables are kept from one image to the next.
class GifLzwEncoder {
 public:
  // Starts an image whose pixel values are below 2^min_code_size (2 to 8).
  void Begin(int min_code_size);
  void Add(const uint8_t* pixels, size_t count);
  // Ends the image and returns its sub-blocks, without the terminating empty block.
  const std::vector<uint8_t>& Finish();

 private:
  static constexpr int kTableSize = 1 << 14;
  void Reserve(size_t codes);
  void Put(uint8_t byte);
  void Write(uint32_t code);
  void Reset();

  int min_code_size_ = 2;
  uint32_t clear_code_ = 4;
  uint32_t last_code_ = 5;  // the code given to the newest string
  int code_width_ = 3;
  int32_t current_ = -1;  // the code of the string matched so far, -1 before the first pixel
  // Strings: (prefix code << 8 | next value) + 1 with the epoch from bit 21 up, and their codes.
  // A new epoch empties the table without touching it.
  uint32_t keys_[kTableSize] = {};
  uint16_t codes_[kTableSize] = {};
  uint32_t epoch_ = 0;
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  std::vector<uint8_t> blocks_;
  size_t block_start_ = 0;  // where the block being filled begins (its length byte)
};

// A colour table of 2, 4, ..., 256 RGB entries (red in the low byte).
struct GifColours {
  int count = 0;
  const uint32_t* entries = nullptr;
};

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Creates (or truncates) the file; false with the reason.
  bool Open(const std::string& path, std::string* error);

  // Adds a frame: the rectangle `area` of the screen, its pixel values at `pixels` (a row every
  // `pitch` bytes), shown for delay_centiseconds (1 or more). The first frame sets the screen
  // size (screen_width x screen_height) and the global colour table; it must cover the screen.
  bool AddFrame(int32_t screen_width, int32_t screen_height, const Rect& area,
                const uint8_t* pixels, size_t pitch, const GifColours& colours,
                int delay_centiseconds, std::string* error);

  // Finishes the file (a file without frames gets a one-pixel screen); false when anything
  // written failed.
  bool Close(std::string* error);

  bool is_open() const { return gif_ != nullptr; }
  uint64_t bytes_written() const { return bytes_written_; }
  int frames() const { return frames_; }

 private:
  static int Write(GifFileType* gif, const unsigned char* bytes, int length);
  bool Fail(const char* what, std::string* error);

  GifFileType* gif_ = nullptr;
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t bytes_written_ = 0;
  bool write_failed_ = false;
  int write_errno_ = 0;
  bool screen_written_ = false;
  int frames_ = 0;
  uint32_t global_[256] = {};
  int global_count_ = 0;
  GifLzwEncoder encoder_;
};

}  // namespace lumivex
