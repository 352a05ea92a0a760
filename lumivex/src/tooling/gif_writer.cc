// Animated GIF output through giflib.
#include "tooling/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumivex {

namespace {

// A giflib colour map over our entries; giflib only reads it.
struct ColourMap {
  explicit ColourMap(const GifColours& colours) {
    int bits = 1;
    while ((1 << bits) < colours.count)
      ++bits;
    for (int i = 0; i < colours.count; ++i) {
      const uint32_t rgb = colours.entries[i];
      entries[i] =
          GifColorType{static_cast<GifByteType>(RedOf(rgb)), static_cast<GifByteType>(GreenOf(rgb)),
                       static_cast<GifByteType>(BlueOf(rgb))};
    }
    map.ColorCount = 1 << bits;
    for (int i = colours.count; i < map.ColorCount; ++i)
      entries[i] = GifColorType{0, 0, 0};
    map.BitsPerPixel = bits;
    map.SortFlag = false;
    map.Colors = entries;
  }

  GifColorType entries[256];
  ColorMapObject map{};
};

}  // namespace

void GifLzwEncoder::Begin(int min_code_size) {
  min_code_size_ = min_code_size;
  clear_code_ = 1u << min_code_size;
  bits_ = 0;
  bit_count_ = 0;
  blocks_.clear();
  block_start_ = 0;
  current_ = -1;
  Reset();
  Reserve(8);
  Write(clear_code_);
}

void GifLzwEncoder::Reset() {
  last_code_ = clear_code_ + 1;  // the end code
  code_width_ = min_code_size_ + 1;
  // Epochs use the bits above the key's 21; when they run out the table is emptied for real.
  if (++epoch_ == 1u << 11) {
    std::fill(std::begin(keys_), std::end(keys_), 0u);
    epoch_ = 1;
  }
}

void GifLzwEncoder::Reserve(size_t codes) {
  // A code is at most 12 bits, and every 255 bytes take a length byte.
  const size_t room = blocks_.size() + codes * 2 + 16;
  if (blocks_.capacity() < room) blocks_.reserve(room * 2);
}

// Appends a byte to the sub-blocks, starting a new one after every 255.
inline void GifLzwEncoder::Put(uint8_t byte) {
  if (blocks_.size() == block_start_) blocks_.push_back(0);  // the next block's length
  blocks_.push_back(byte);
  if (++blocks_[block_start_] == 255) block_start_ = blocks_.size();
}

inline void GifLzwEncoder::Write(uint32_t code) {
  bits_ |= static_cast<uint64_t>(code) << bit_count_;
  bit_count_ += code_width_;
  while (bit_count_ >= 8) {
    Put(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bit_count_ -= 8;
  }
}

void GifLzwEncoder::Add(const uint8_t* pixels, size_t count) {
  Reserve(count);
  size_t i = 0;
  if (current_ < 0 && count > 0) current_ = pixels[i++];
  uint32_t tag = epoch_ << 21;
  for (; i < count; ++i) {
    const uint32_t value = pixels[i];
    const uint32_t key = ((static_cast<uint32_t>(current_) << 8) | value) + 1;
    uint32_t slot = (key * 2654435761u) >> (32 - 14);
    for (;;) {
      const uint32_t stored = keys_[slot];
      if (stored == (key | tag)) {
        current_ = codes_[slot];
        break;
      }
      if ((stored & ~0x1FFFFFu) != tag) {
        // Not found: the string so far is written, and the one with this value becomes a code.
        Write(static_cast<uint32_t>(current_));
        ++last_code_;
        keys_[slot] = key | tag;
        codes_[slot] = static_cast<uint16_t>(last_code_);
        if (last_code_ >= (1u << code_width_) && code_width_ < 12) ++code_width_;
        if (last_code_ == 4095) {
          Write(clear_code_);
          Reset();
          tag = epoch_ << 21;
        }
        current_ = static_cast<int32_t>(value);
        break;
      }
      slot = (slot + 1) & (kTableSize - 1);
    }
  }
}

const std::vector<uint8_t>& GifLzwEncoder::Finish() {
  Reserve(4);
  if (current_ >= 0) {
    Write(static_cast<uint32_t>(current_));
    // The reader counts a code for the string just written, as for every other: the end code
    // comes at the width that count gives.
    ++last_code_;
    if (last_code_ >= (1u << code_width_) && code_width_ < 12) ++code_width_;
  }
  Write(clear_code_ + 1);
  if (bit_count_ > 0) Put(static_cast<uint8_t>(bits_));
  bits_ = 0;
  bit_count_ = 0;
  return blocks_;
}

GifWriter::~GifWriter() {
  std::string ignored;
  Close(&ignored);
}

int GifWriter::Write(GifFileType* gif, const unsigned char* bytes, int length) {
  auto* writer = static_cast<GifWriter*>(gif->UserData);
  if (writer->write_failed_ || length <= 0) return writer->write_failed_ ? 0 : length;
  const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(length), writer->file_);
  writer->bytes_written_ += written;
  if (written != static_cast<size_t>(length)) {
    writer->write_failed_ = true;
    writer->write_errno_ = errno;
  }
  return static_cast<int>(written);
}

bool GifWriter::Fail(const char* what, std::string* error) {
  if (write_failed_) {
    *error = std::strerror(write_errno_ != 0 ? write_errno_ : EIO);
  } else {
    *error = what;
  }
  return false;
}

bool GifWriter::Open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  path_ = path;
  int code = 0;
  gif_ = EGifOpen(this, &GifWriter::Write, &code);
  if (gif_ == nullptr) {
    std::fclose(file_);
    file_ = nullptr;
    *error = "cannot start the GIF";
    return false;
  }
  EGifSetGifVersion(gif_, true);
  return true;
}

bool GifWriter::AddFrame(int32_t screen_width, int32_t screen_height, const Rect& area,
                         const uint8_t* pixels, size_t pitch, const GifColours& colours,
                         int delay_centiseconds, std::string* error) {
  if (gif_ == nullptr) return Fail("the GIF is not open", error);
  if (write_failed_) return Fail("write error", error);
  const ColourMap map(colours);
  if (!screen_written_) {
    if (EGifPutScreenDesc(gif_, screen_width, screen_height, 8, 0, &map.map) == GIF_ERROR) {
      return Fail("cannot write the screen", error);
    }
    // Loop for ever.
    static const unsigned char kNetscape[] = "NETSCAPE2.0";
    static const unsigned char kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, kNetscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
      return Fail("cannot write the loop", error);
    }
    global_count_ = colours.count;
    std::memcpy(global_, colours.entries, static_cast<size_t>(colours.count) * sizeof(uint32_t));
    screen_written_ = true;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_centiseconds < 1 ? 1 : delay_centiseconds;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
      GIF_ERROR) {
    return Fail("cannot write the frame's delay", error);
  }
  const bool same_as_global =
      colours.count == global_count_ &&
      std::memcmp(colours.entries, global_, static_cast<size_t>(global_count_) * 4) == 0;
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  // giflib keeps a copy of the last frame's own colour table and, for a frame without one,
  // drops that copy without freeing it: it is freed here first.
  if (same_as_global && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  if (EGifPutImageDesc(gif_, area.left, area.top, width, height, false,
                       same_as_global ? nullptr : &map.map) == GIF_ERROR) {
    return Fail("cannot write the frame", error);
  }
  // giflib has written the code size its reader expects: that of the frame's colour table (or
  // the global one), at least 2.
  const ColorMapObject* used = same_as_global ? gif_->SColorMap : &map.map;
  const int code_size = std::max(2, used != nullptr ? used->BitsPerPixel : 8);
  encoder_.Begin(code_size);
  for (int32_t y = 0; y < height; ++y)
    encoder_.Add(pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width));
  const std::vector<uint8_t>& blocks = encoder_.Finish();
  for (size_t at = 0; at < blocks.size(); at += static_cast<size_t>(blocks[at]) + 1) {
    const int written =
        at == 0 ? EGifPutCode(gif_, code_size, &blocks[at]) : EGifPutCodeNext(gif_, &blocks[at]);
    if (written == GIF_ERROR) return Fail("cannot write the frame", error);
  }
  if (EGifPutCodeNext(gif_, nullptr) == GIF_ERROR) return Fail("cannot write the frame", error);
  ++frames_;
  return true;
}

bool GifWriter::Close(std::string* error) {
  if (gif_ == nullptr) return true;
  bool ok = true;
  if (!screen_written_ && !write_failed_) {
    static const uint32_t kBlack[2] = {0, 0};
    const ColourMap map(GifColours{2, kBlack});
    ok = EGifPutScreenDesc(gif_, 1, 1, 8, 0, &map.map) != GIF_ERROR;
  }
  int code = 0;
  if (EGifCloseFile(gif_, &code) == GIF_ERROR) ok = false;
  gif_ = nullptr;
  if (std::fclose(file_) != 0) {
    if (!write_failed_) write_errno_ = errno;
    write_failed_ = true;
  }
  file_ = nullptr;
  if (write_failed_) ok = false;
  if (!ok) return Fail("cannot finish the file", error);
  return true;
}

}  // namespace lumivex
