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
// byte and up to 255 bytes). The buffers are kept from one image to the next.
class GifLzwEncoder {
 public:
  // Starts an image whose pixel values are below 2^min_code_size (2 to 8).
  void Begin(int min_code_size);
  void Add(const uint8_t* pixels, size_t count);
  // Ends the image and returns its sub-blocks, without the terminating empty block.
  const std::vector<uint8_t>& Finish();

 private:
  // The string table: one slot per hash of a string, 32768 of them for at most 4096 codes, so
  // that finding a string is one load and one comparison. A string's slot is its prefix code
  // (below 4096) moved by a spread of its last value, so the slot and that value tell the prefix:
  // a slot holds the table's generation (12 bits) and the last value (8 bits) above the string's
  // code (12 bits). Emptying the table starts a generation, and the slots of earlier ones match
  // nothing (generation 0, a slot never used, is never current). A string whose slot was taken
  // by a later one is not found again and gets a second code: the reader builds its table from
  // the codes it reads, so that costs a little compression and nothing else.
  static constexpr int kTableBits = 15;
  void Reserve(size_t codes);
  void Write(uint32_t code);
  void Reset();

  int min_code_size_ = 2;
  uint32_t clear_code_ = 4;
  uint32_t last_code_ = 5;  // the code given to the newest string
  int code_width_ = 3;
  int32_t current_ = -1;  // the code of the string matched so far, -1 before the first pixel
  std::vector<uint32_t> table_;
  uint32_t generation_ = 0;
  // The codes packed into bytes (no sub-blocks yet): bits_ holds those not yet stored, the
  // lowest first; raw_ has room for them (Reserve) before any is written.
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  std::vector<uint8_t> raw_;
  size_t raw_size_ = 0;
  std::vector<uint8_t> blocks_;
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
