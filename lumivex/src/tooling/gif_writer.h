// Writing an animated GIF frame by frame through giflib.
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
  std::vector<unsigned char> row_;
};

}  // namespace lumivex
