// Drives the public drawing API from a byte stream on a headless canvas: any operation with any
// argument values, opening and closing in any order, keys and mouse messages in between.
#include <lumivex/lumivex.h>
#include <lumivex/text.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "tooling/input_injection.h"

namespace {

// Serves the fuzz input as a cursor of bytes. Once every byte is used, each read yields 0 rather
// than reading past the end, so an operation cut short still gets all its arguments, just zeros.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  // at_ advances only while bytes remain. Wider reads are built from this one, so they share its
  // end-of-input rule.
  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Opens a canvas from the stream. The pick byte's top bit takes the driver as two raw bytes, and
// 0x40 does the same for the mode. Otherwise each is chosen from its table, so known and unknown
// values are both reached.
void OpenFrom(Bytes& in) {
  static const int16_t kDrivers[] = {0, 1, 2, 3, 9, 4, -1};
  static const int16_t kModes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 0, 9, -7};
  const uint8_t pick = in.U8();
  // For example, pick 0x05 gives kDrivers[5] = 4, and with 0x40 clear the mode comes from the next
  // byte % 15.
  int16_t driver = pick & 0x80 ? in.I16() : kDrivers[pick % 7];
  int16_t mode = pick & 0x40 ? in.I16() : kModes[in.U8() % 15];
  char title[40];
  // A length of at most 39 leaves title[39] free for the terminator.
  const size_t length = in.U8() % sizeof title;
  // Each byte is ORed with 1 so that no byte is 0 and the title is never cut short before its
  // terminator.
  for (size_t i = 0; i < length; ++i)
    title[i] = static_cast<char>(in.U8() | 1);
  title[length] = '\0';
  OpenCanvas(driver, mode, title);
}

// Text of any bytes, cut anywhere (valid and invalid UTF-8, marks, scripts of both directions),
// or now and then no text at all.
const char* TextFrom(Bytes& in, char (&text)[48]) {
  // 0xFF yields a null pointer, so the text calls also see no text at all.
  const uint8_t length = in.U8();
  if (length == 0xFF) return nullptr;
  // used is at most 47, keeping text[used] inside the 48-char buffer. The | 1 below keeps the
  // string from ending early.
  const size_t used = length % sizeof text;
  for (size_t i = 0; i < used; ++i)
    text[i] = static_cast<char>(in.U8() | 1);
  text[used] = '\0';
  return text;
}

// Up to 255 points from the stream, as (x, y) pairs.
std::vector<int16_t> PointsFrom(Bytes& in) {
  // A count byte of 0 gives an empty vector, whose data() is then passed with a count of 0.
  std::vector<int16_t> points(2 * static_cast<size_t>(in.U8()));
  const bool near = in.U8() & 1;  // near the page, or anywhere
  // Near values are U16 % 1024 - 100, from -100 to 923, around the 800 x 600 page. For example,
  // 1074 gives 50 - 100 = -50.
  for (int16_t& v : points)
    v = near ? static_cast<int16_t>(in.U16() % 1024 - 100) : in.I16();
  return points;
}

// The picture file the fuzzer saves and loads.
std::string g_picture_path;

}  // namespace

// Headless and 800 x 600 are set before the first OpenCanvas so they apply to it. The process id
// in the path keeps parallel fuzzing processes from sharing one picture file.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("LUMIVEX_BACKEND", "headless", 1);
  setenv("LUMIVEX_SCREEN", "800x600", 1);
  int16_t driver = 3, mode = 4;
  OpenCanvas(driver, mode, "fuzz");
  g_picture_path = "/tmp/lumivex-api-fuzzer-" + std::to_string(getpid()) + ".png";
  return 0;
}

// Each opcode byte % 43 chooses an operation, and the bytes after it are its arguments. The loop
// ends when the input is used up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  char text[48];
  // Opening and closing wait for the window thread; a few per input keep runs fast.
  int hand_overs_left = 3;
  while (in.more()) {
    // There is no case 29, so 29 falls to default along with no other value.
    switch (in.U8() % 43) {
      case 0:
        if (hand_overs_left-- > 0) OpenFrom(in);
        break;
      case 1:
        if (hand_overs_left-- > 0) CloseCanvas();
        break;
      case 2:
        PlotPixel(in.I16(), in.I16(), in.U32());
        break;
      case 3:
        ReadPixel(in.I16(), in.I16());
        break;
      case 4:
        FillBar(in.I16(), in.I16(), in.I16(), in.I16());
        break;
      case 5: {
        const int16_t x1 = in.I16(), y1 = in.I16(), x2 = in.I16(), y2 = in.I16();
        SetView(x1, y1, x2, y2, in.U8() & 1);
        break;
      }
      case 6: {
        const uint16_t style = in.U16() % 8, pattern = in.U16();
        // The thickness is either any 16-bit value or 0..4, depending on one bit.
        SetLineStyle(style, pattern, in.U8() & 1 ? in.U16() : in.U8() % 5);
        break;
      }
      case 7:
        // The % of a negative I16 stays negative, so styles run from -10 to 10. For example,
        // 0xFFFF reads as -1 and gives -1.
        SetFillStyle(in.I16() % 11, in.U32());
        break;
      case 8: {
        uint8_t pattern[8];
        for (uint8_t& row : pattern)
          row = in.U8();
        SetFillPattern(pattern, in.U32());
        break;
      }
      case 9:
        // Likewise, modes run from -39 to 39.
        SetWriteMode(in.I16() % 40);
        break;
      case 10:
        DrawLine(in.I16(), in.I16(), in.I16(), in.I16());
        break;
      case 11:
        DrawLineTo(in.I16(), in.I16());
        break;
      case 12: {
        const int16_t x = in.I16(), y = in.I16();
        const uint16_t start = in.U16(), end = in.U16(), xr = in.U16();
        DrawArc(x, y, start, end, xr, in.U16());
        break;
      }
      case 13:
        DrawCircle(in.I16(), in.I16(), in.U16());
        break;
      case 14: {
        // Indices 0..299 go past a 256-entry palette.
        const uint16_t index = in.U16() % 300, red = in.U16(), green = in.U16();
        SetPaletteRGB(index, red, green, in.U16());
        break;
      }
      case 15: {
        PaletteRecord record;
        GetDefaultPalette(record);
        // The count is either any 16-bit value or a single byte. Four entries chosen by a byte
        // each then get new colours.
        record.count = in.U8() & 1 ? in.U16() : in.U8();
        for (int i = 0; i < 4; ++i) {
          PaletteEntry& e = record.entries[in.U8()];
          e.red = in.U8();
          e.green = in.U8();
          e.blue = in.U8();
        }
        InstallPalette(record);
        break;
      }
      case 16: {
        const uint16_t red = in.U16(), green = in.U16();
        // The result is discarded; only the conversion runs.
        ColourFromRGB(red, green, in.U16());
        break;
      }
      case 17:
        SetDrawPage(in.U16() % 6);
        break;
      case 18:
        SetShowPage(in.U16() % 6);
        break;
      case 19:
        if (in.U8() & 1) {
          ClearView();
        } else {
          ClearCanvas();
        }
        break;
      case 20: {
        const uint16_t x = in.U16();
        SetAspectRatio(x, in.U16());
        break;
      }
      case 21: {
        // An empty name is offered along with the others.
        static const char* kFaces[] = {"Arial", "Courier New", "", "DejaVu Sans", "nothing"};
        InstallFont(kFaces[in.U8() % 5]);
        break;
      }
      case 22: {
        const uint16_t font = in.U16(), direction = in.U16();
        SetTextStyle(font, direction, in.U16());
        break;
      }
      case 23: {
        // Both alignments run 0..3, one past the three used for each direction.
        const uint16_t h = in.U16() % 4, v = in.U16() % 4;
        SetTextJustify(h, v);
        SetTextSpacing(in.U16(), in.U16(), 0, 0);
        break;
      }
      case 24: {
        const uint32_t key = in.U8();
        const uint32_t kind = in.U8() & 1 ? lumivex::kMsgSysKeyDown : lumivex::kMsgKeyDown;
        // A message of the chosen kind, then the one numbered one above it, both for the same key.
        lumivex::InjectMessages({{kind, key, 1}, {kind + 1, key, 1}});
        break;
      }
      case 25: {
        const int16_t x = in.I16(), y = in.I16();
        lumivex::InjectMouse(x, y, in.U8() & 0x1F);
        break;
      }
      case 26:
        lumivex::InjectClose();
        break;
      case 27:
        // Takes a key only when one waits, so NextKey is never left waiting.
        if (KeyWaiting()) NextKey();
        break;
      case 28:
        MovePen(in.I16(), in.I16());
        SetPenColour(in.U32());
        SetBackColour(in.U32());
        break;
      case 30:
        // TextFrom can return null, which then goes straight to the text call.
        DrawText(TextFrom(in, text));
        break;
      case 31: {
        const int16_t x = in.I16(), y = in.I16();
        DrawTextAt(x, y, TextFrom(in, text));
        break;
      }
      case 32:
        TextWidth(TextFrom(in, text));
        break;
      case 33:
        TextHeight(TextFrom(in, text));
        break;
      case 34:
        DrawRectangle(in.I16(), in.I16(), in.I16(), in.I16());
        break;
      case 35: {
        const std::vector<int16_t> points = PointsFrom(in);
        DrawPolyline(static_cast<uint16_t>(points.size() / 2), points.data());
        break;
      }
      case 36: {
        const std::vector<int16_t> points = PointsFrom(in);
        FillPolygon(static_cast<uint16_t>(points.size() / 2), points.data());
        break;
      }
      case 37: {
        const int16_t x = in.I16(), y = in.I16();
        const uint16_t xr = in.U16();
        FillEllipse(x, y, xr, in.U16());
        break;
      }
      case 38: {
        const int16_t x = in.I16(), y = in.I16();
        const uint16_t start = in.U16(), end = in.U16(), xr = in.U16();
        FillSector(x, y, start, end, xr, in.U16());
        break;
      }
      case 39: {
        const int16_t x = in.I16(), y = in.I16();
        FloodFill(x, y, in.U32());
        break;
      }
      case 40: {
        // An image of up to 256 x 256 pixels, now and then spoiled, put back in any mode.
        const int16_t x1 = in.I16(), y1 = in.I16();
        // Adding a byte to each corner gives sides of up to 256 pixels. The int16_t cast wraps
        // near 32767.
        const int16_t x2 = static_cast<int16_t>(x1 + in.U8()),
                      y2 = static_cast<int16_t>(y1 + in.U8());
        // ImageSize is 0 for a refused rectangle. The 8 extra bytes still hold the 8-byte header
        // that memcpy reads below.
        std::vector<uint8_t> image(ImageSize(x1, y1, x2, y2) + 8);
        GetImage(x1, y1, x2, y2, image.data());
        ImageHeader header;
        std::memcpy(&header, image.data(), sizeof header);
        // Spoiled so that it promises no more bytes than are there: the caller's side of the
        // bargain.
        switch (in.U8() % 8) {
          case 0:
            header.width = 0;
            break;
          case 1:
            header.height = static_cast<uint16_t>(kMaxImageSide + 1 + in.U8());
            break;
          case 2:
            header.bytes_per_pixel = static_cast<uint8_t>(in.U8() | 8);
            break;
          case 3:
            header.reserved[in.U8() % 3] = static_cast<uint8_t>(in.U8() | 1);
            break;
          case 4:
            header.bytes_per_pixel = 1;
            break;
          default:
            break;
        }
        std::memcpy(image.data(), &header, sizeof header);
        const int16_t x = in.I16(), y = in.I16();
        // Modes -2..17 include values on both sides of 0..15.
        PutImage(x, y, image.data(), static_cast<int16_t>(in.U8() % 20 - 2));
        break;
      }
      case 41: {
        const int16_t x1 = in.I16(), y1 = in.I16();
        if (in.U8() & 1) {
          // Saving and loading share one path, so a load may find no file yet, or a file from an
          // earlier input.
          SavePicture(g_picture_path.c_str(), x1, y1, static_cast<int16_t>(x1 + in.U8()),
                      static_cast<int16_t>(y1 + in.U8()));
        } else {
          LoadPicture(g_picture_path.c_str(), x1, y1);
        }
        break;
      }
      case 42: {
        // A rate that paces at all is kept at 1000 a second, so no unit sleeps for long.
        const uint16_t rate = in.U16();
        // For example, 50 becomes 1000, while 0 and 5000 pass unchanged.
        SetFrameRate(rate == 0 || rate > 1000 ? rate : 1000);
        break;
      }
      default:
        CanvasStatus();
        MaxX();
        MaxY();
        break;
    }
  }
  // A close by opcode 1 or by an injected close is undone here, so the next input starts on an
  // open canvas.
  if (!CanvasIsOpen()) {
    int16_t driver = 3, mode = 4;
    OpenCanvas(driver, mode, "fuzz");
  }
  return 0;
}
