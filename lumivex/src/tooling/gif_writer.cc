// Animated GIF output through giflib.
#include "tooling/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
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
  raw_size_ = 0;
  current_ = -1;
  Reset();
  Reserve(1);
  Write(clear_code_);
}

void GifLzwEncoder::Reset() {
  last_code_ = clear_code_ + 1;  // the end code
  code_width_ = min_code_size_ + 1;
  if (table_.empty() || ++generation_ == 4096) {
    table_.assign(size_t{1} << kTableBits, 0);
    generation_ = 1;
  }
}

void GifLzwEncoder::Reserve(size_t codes) {
  // A code is at most 12 bits; the bits still held take at most 8 bytes more.
  const size_t room = raw_size_ + codes * 2 + 16;
  if (raw_.size() < room) raw_.resize(std::max(room, raw_.size() * 2));
}

void GifLzwEncoder::Write(uint32_t code) {
  bits_ |= static_cast<uint64_t>(code) << bit_count_;
  bit_count_ += code_width_;
  while (bit_count_ >= 8) {
    raw_[raw_size_++] = static_cast<uint8_t>(bits_);
    bits_ >>= 8;
    bit_count_ -= 8;
  }
}

void GifLzwEncoder::Add(const uint8_t* pixels, size_t count) {
  if (count == 0) return;
  // Each pixel ends at most one string, and a table that fills up adds a clear code.
  Reserve(count + count / 1024 + 2);
  size_t i = 0;
  if (current_ < 0) current_ = pixels[i++];
  // The loop keeps the encoder's state in locals: its byte stores could otherwise be taken to
  // change the members.
  uint32_t current = static_cast<uint32_t>(current_);
  uint32_t last_code = last_code_;
  uint32_t width = static_cast<uint32_t>(code_width_);
  uint64_t bits = bits_;
  uint32_t bit_count = static_cast<uint32_t>(bit_count_);
  uint8_t* out = raw_.data() + raw_size_;
  uint32_t* table = table_.data();
  // Each code goes in with one unconditional store of eight bytes (the buffer keeps room for
  // them), the whole bytes it completed are kept, and the rest stay in `bits`.
  const auto write = [&](uint32_t code) {
    bits |= static_cast<uint64_t>(code) << bit_count;
    bit_count += width;
    for (int b = 0; b < 8; ++b)
      out[b] = static_cast<uint8_t>(bits >> (8 * b));
    const uint32_t whole = bit_count >> 3;
    out += whole;
    bits >>= 8 * whole;
    bit_count &= 7;
  };
  constexpr uint32_t kMask = (1u << kTableBits) - 1;
  uint32_t generation = generation_ << 20;
  for (; i < count; ++i) {
    const uint32_t value = pixels[i];
    // The slot: the code matched so far, moved by the value spread over the whole table. The
    // value's part is ready early; the code comes from the previous pixel's look-up, and one
    // exclusive-or is all that lies between that look-up and this one.
    const uint32_t slot = ((value * 0x9E5u) & kMask) ^ current;
    const uint32_t tag = generation | (value << 12);
    const uint32_t entry = table[slot];
    if ((entry ^ tag) < 4096) {
      current = entry & 0xFFF;
      continue;
    }
    // Not found: the string so far is written, and the one with this value becomes a code, in
    // the slot whatever was there (a string pushed out is given a new code if it comes again).
    write(current);
    ++last_code;
    table[slot] = tag | last_code;
    if (last_code >= (1u << width) && width < 12) ++width;
    if (last_code == 4095) {
      write(clear_code_);
      last_code_ = last_code;
      Reset();
      table = table_.data();
      generation = generation_ << 20;
      last_code = last_code_;
      width = static_cast<uint32_t>(code_width_);
    }
    current = value;
  }
  current_ = static_cast<int32_t>(current);
  last_code_ = last_code;
  code_width_ = static_cast<int>(width);
  bits_ = bits;
  bit_count_ = static_cast<int>(bit_count);
  raw_size_ = static_cast<size_t>(out - raw_.data());
}

const std::vector<uint8_t>& GifLzwEncoder::Finish() {
  Reserve(2);
  if (current_ >= 0) {
    Write(static_cast<uint32_t>(current_));
    // The reader counts a code for the string just written, as for every other: the end code
    // comes at the width that count gives.
    ++last_code_;
    if (last_code_ >= (1u << code_width_) && code_width_ < 12) ++code_width_;
  }
  Write(clear_code_ + 1);
  if (bit_count_ > 0) raw_[raw_size_++] = static_cast<uint8_t>(bits_);
  bits_ = 0;
  bit_count_ = 0;
  // Sub-blocks of 255 bytes, the last one shorter.
  blocks_.clear();
  blocks_.reserve(raw_size_ + raw_size_ / 255 + 1);
  for (size_t at = 0; at < raw_size_; at += 255) {
    const size_t length = std::min<size_t>(255, raw_size_ - at);
    blocks_.push_back(static_cast<uint8_t>(length));
    blocks_.insert(blocks_.end(), raw_.begin() + static_cast<ptrdiff_t>(at),
                   raw_.begin() + static_cast<ptrdiff_t>(at + length));
  }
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
  // A frame of a true-colour recording is tens of kilobytes: written in pieces of 64 KiB, not of
  // the usual few.
  std::setvbuf(file_, nullptr, _IOFBF, size_t{64} << 10);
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
