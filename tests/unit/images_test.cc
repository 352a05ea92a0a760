// Images in memory and PNG pictures: round trips, raster operations, the other colour mode,
// malformed images, every kind of PNG file and broken ones (made here from bytes).
#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canvas_fixture.h"
#include "support/program_runner.h"

namespace lumivex::testing {
namespace {

using ImagesTest = CanvasTest;

// A scene of a few colours on page 0.
void DrawScene() {
  // The scene lies inside columns 0..61 and rows 0..39, the area the copy tests take. The ellipse
  // spans 10..50 by 8..32 and the triangle spans 5..60 by 5..35.
  SetPenColour(9);
  SetFillStyle(4, 3);
  FillEllipse(30, 20, 20, 12);
  SetFillStyle(1, 14);
  // Three vertices given as x,y pairs: (5,35), (60,30) and (20,5).
  const int16_t triangle[] = {5, 35, 60, 30, 20, 5};
  FillPolygon(3, triangle);
}

// Reads a width by height block of the page row by row, so two blocks compare as equal only when
// every pixel matches in place.
std::vector<uint32_t> Values(int page, int32_t x, int32_t y, int32_t width, int32_t height) {
  std::vector<uint32_t> values;
  for (int32_t row = y; row < y + height; ++row) {
    for (int32_t column = x; column < x + width; ++column)
      values.push_back(PageValue(page, column, row));
  }
  return values;
}

// The buffer is sized by ImageSize, header included, before GetImage fills it.
std::vector<uint8_t> TakeImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  std::vector<uint8_t> image(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, image.data());
  return image;
}

TEST_F(ImagesTest, StatusCodes) {
  uint8_t image[64] = {};
  const std::vector<std::function<void()>> operations = {
      [] { ImageSize(0, 0, 1, 1); },          [&] { GetImage(0, 0, 1, 1, image); },
      [&] { PutImage(0, 0, image, 0); },      [] { SavePicture("never.png", 0, 0, 1, 1); },
      [] { LoadPicture("never.png", 0, 0); },
  };
  // Every image and picture call made before a canvas is open leaves the not-open status.
  for (const auto& operation : operations) {
    operation();
    EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  }
  Open(3, 1);
  // A width of 65536 pixels is refused: the size returned is 0 and the status is out-of-range.
  EXPECT_EQ(ImageSize(-32768, 0, 32767, 0), 0u);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  // One row of 16384 pixels is accepted; at one byte a pixel on driver 3 it needs the header plus
  // 16384 bytes.
  EXPECT_EQ(ImageSize(0, 0, 16383, 0), sizeof(ImageHeader) + 16384);
  GetImage(0, 0, 1, 1, nullptr);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  // A height of 16385 rows is refused.
  GetImage(0, 0, 0, 16384, image);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  PutImage(0, 0, nullptr, 0);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  SavePicture(nullptr, 0, 0, 1, 1);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  LoadPicture(nullptr, 0, 0);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
}

TEST_F(ImagesTest, ImagesCopyRoundTripAndCombine) {
  // Driver 3 stores one byte a pixel and driver 9 stores four, as the header check below shows.
  for (int16_t driver : {3, 9}) {
    Open(driver, 1);
    DrawScene();
    const std::vector<uint8_t> image = TakeImage(61, 39, 0, 0);  // corners in either order
    ImageHeader header;
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.width, 62);
    EXPECT_EQ(header.height, 40);
    EXPECT_EQ(header.bytes_per_pixel, driver == 3 ? 1 : 4);
    EXPECT_EQ(image.size(), sizeof header + 62u * 40u * header.bytes_per_pixel);
    // A copy elsewhere, through a moved viewport.
    SetView(100, 100, 300, 190, false);
    PutImage(10, 5, image.data(), 0);
    EXPECT_EQ(Values(0, 110, 105, 62, 40), Values(0, 0, 0, 62, 40));
    // Exclusive-or twice gives the picture back, over the scene itself too.
    const std::vector<uint32_t> before = Values(0, 0, 0, 120, 80);
    SetView(0, 0, 319, 199, false);
    // Each round applies exclusive-or at two places that overlap. Since exclusive-or undoes itself
    // and its order does not matter, two rounds restore every pixel, including those off the page
    // and those where the two copies overlap.
    for (int i = 0; i < 2; ++i) {
      PutImage(17, 11, image.data(), 1);
      PutImage(-30, -20, image.data(), 1);  // partly off the page
    }
    EXPECT_EQ(Values(0, 0, 0, 120, 80), before);
    EXPECT_EQ(CanvasStatus(), kStatusOk);
    CloseCanvas();
  }
}

TEST_F(ImagesTest, ImagesGoThroughTheRasterOperationsAndTheClip) {
  Open(3, 1);
  PlotPixel(0, 0, 0x0C);  // the image: 1100 and 0101
  PlotPixel(1, 0, 0x05);
  const std::vector<uint8_t> image = TakeImage(0, 0, 1, 0);
  struct Case {
    int16_t mode;
    uint32_t first, second;  // over 1010 and 1010
  };
  // With the image 0x0C,0x05 over 0x0A, mode 1 gives 0x06,0x0F (exclusive-or), mode 2 gives
  // 0x0E,0x0F (or) and mode 3 gives 0x08,0x00 (and). Mode 5 gives 0xF5, the byte inverse of 0x0A,
  // for both pixels whatever the image. Mode 15 leaves the page value as it was.
  const Case cases[] = {{0, 0x0C, 0x05}, {1, 0x06, 0x0F}, {2, 0x0E, 0x0F},
                        {3, 0x08, 0x00}, {5, 0xF5, 0xF5}, {15, 0x0A, 0x0A}};
  for (const Case& c : cases) {
    // The two target pixels are reset before each mode, so the cases do not build on each other.
    PlotPixel(10, 10, 0x0A);
    PlotPixel(11, 10, 0x0A);
    PutImage(10, 10, image.data(), c.mode);
    EXPECT_EQ(PageValue(0, 10, 10), c.first) << "mode " << c.mode;
    EXPECT_EQ(PageValue(0, 11, 10), c.second) << "mode " << c.mode;
  }
  // Clipped to a clipping viewport.
  SetView(20, 20, 20, 20, true);
  PutImage(0, 0, image.data(), 0);
  EXPECT_EQ(PageValue(0, 20, 20), 0x0Cu);
  EXPECT_EQ(PageValue(0, 21, 20), 0u);
}

// Palette entries taken on driver 3 come out as their RGB colours on driver 9. An RGB pixel put
// onto a palette canvas becomes the nearest entry.
TEST_F(ImagesTest, ImagesFromTheOtherColourModeAreConverted) {
  Open(3, 1);
  PlotPixel(0, 0, 4);   // A80000
  PlotPixel(1, 0, 44);  // FCFC00
  const std::vector<uint8_t> entries = TakeImage(0, 0, 1, 0);
  CloseCanvas();
  Open(9, 1);
  PutImage(5, 5, entries.data(), 0);
  EXPECT_EQ(ReadPixel(5, 5), FromHex(0xA80000));
  EXPECT_EQ(ReadPixel(6, 5), FromHex(0xFCFC00));
  PlotPixel(0, 0, FromHex(0x0000A0));
  const std::vector<uint8_t> rgb = TakeImage(0, 0, 0, 0);
  CloseCanvas();
  Open(3, 1);
  PutImage(5, 5, rgb.data(), 0);
  EXPECT_EQ(PageValue(0, 5, 5), 1u);  // 0000A8, the nearest entry
}

TEST_F(ImagesTest, MalformedImagesAreRefusedAndDrawNothing) {
  Open(3, 1);
  PlotPixel(0, 0, 7);
  // The good image has colour 7 at its first pixel. A 0 at (50,50) after each case therefore shows
  // that nothing was drawn.
  std::vector<uint8_t> good = TakeImage(0, 0, 3, 3);
  struct Case {
    std::function<void(std::vector<uint8_t>&)> spoil;
    int16_t mode;
  };
  const Case cases[] = {
      {[](std::vector<uint8_t>& i) { i[0] = i[1] = 0; }, 0},     // width 0
      {[](std::vector<uint8_t>& i) { i[2] = i[3] = 0; }, 0},     // height 0
      {[](std::vector<uint8_t>& i) { i[0] = i[1] = 0xFF; }, 0},  // width 65535
      {[](std::vector<uint8_t>& i) { i[3] = 0x40; }, 0},         // height 16385 and more
      {[](std::vector<uint8_t>& i) { i[4] = 3; }, 0},            // three bytes a pixel
      {[](std::vector<uint8_t>& i) { i[6] = 1; }, 0},            // a reserved byte
      {[](std::vector<uint8_t>&) {}, 16},                        // no such mode
      {[](std::vector<uint8_t>&) {}, -1},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so earlier changes do not add up.
    std::vector<uint8_t> image = good;
    c.spoil(image);
    PutImage(50, 50, image.data(), c.mode);
    EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
    EXPECT_EQ(PageValue(0, 50, 50), 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// PNG files made from bytes.

std::string Chunk(const char* type, const std::string& data) {
  // The chunk is laid out as a big-endian length of the data, the four-byte type, the data, then a
  // CRC-32 over the type and data only.
  std::string chunk;
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk += static_cast<char>((length >> shift) & 0xFF);
  const std::string body = std::string(type, 4) + data;
  chunk += body;
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk += static_cast<char>((crc >> shift) & 0xFF);
  return chunk;
}

std::string BigEndian32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
}

// compress2 produces the zlib stream that IDAT holds. compressBound gives a buffer large enough
// for the worst case, which is then cut to the size actually written.
std::string Deflate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

// A picture given as samples, channels per pixel by its colour type, each sample below
// 2^depth.
struct Raw {
  Raw(int w, int h, int type, int bits, std::vector<uint16_t> values, std::string palette = "",
      std::string transparency = "")
      : width(w),
        height(h),
        colour_type(type),
        depth(bits),
        samples(std::move(values)),
        plte(std::move(palette)),
        trns(std::move(transparency)) {}
  // Samples are stored row by row with the channels of each pixel side by side; there are width *
  // height * Channels() of them.
  int width, height, colour_type, depth;
  std::vector<uint16_t> samples;
  std::string plte, trns;
  bool interlaced = false;
  // Colour type 2 (RGB) has 3 channels, 4 (grey and alpha) has 2, and 6 (RGBA) has 4. Grey (0) and
  // palette (3) have one.
  int Channels() const {
    return colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
  }
};

// The scanlines of the columns x0, x0 + dx, ... of row y, with filter byte 0.
std::string Scanline(const Raw& raw, int y, int x0, int dx) {
  std::string line(1, '\0');
  uint32_t bits = 0;
  int used = 0;
  for (int x = x0; x < raw.width; x += dx) {
    for (int c = 0; c < raw.Channels(); ++c) {
      const uint16_t v = raw.samples[(static_cast<size_t>(y) * raw.width + x) * raw.Channels() + c];
      if (raw.depth == 16) {
        line += static_cast<char>(v >> 8);
        line += static_cast<char>(v & 0xFF);
      } else if (raw.depth == 8) {
        line += static_cast<char>(v);
      } else {
        // Depths under 8 are packed with the first sample in the high bits; depth 2 with samples
        // 0,1,2,3 gives one byte 0x1B.
        bits = (bits << raw.depth) | v;
        used += raw.depth;
        if (used == 8) {
          line += static_cast<char>(bits);
          bits = 0;
          used = 0;
        }
      }
    }
  }
  // A partly filled last byte is shifted to the high end; depth 1 with samples 0,1,1,0 leaves bits
  // 0110 and gives 0x60.
  if (used > 0) line += static_cast<char>(bits << (8 - used));
  return line;
}

std::string MakePng(const Raw& raw, const std::string& more_data = "") {
  // The IHDR data is 13 bytes: width, height, bit depth, colour type, compression 0, filter 0 and
  // the interlace flag.
  std::string header = BigEndian32(raw.width) + BigEndian32(raw.height);
  header += static_cast<char>(raw.depth);
  header += static_cast<char>(raw.colour_type);
  header += std::string("\0\0", 2);
  header += static_cast<char>(raw.interlaced ? 1 : 0);
  std::string data;
  if (raw.interlaced) {
    // The seven Adam7 passes, each given as starting column, starting row, column step and row
    // step.
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& [x0, y0, dx, dy] : passes) {
      // A pass with no columns must contribute no scanlines at all, not even filter bytes. With a
      // width of 4, the pass starting at column 4 is skipped.
      if (x0 >= raw.width) continue;
      for (int y = y0; y < raw.height; y += dy)
        data += Scanline(raw, y, x0, dx);
    }
  } else {
    for (int y = 0; y < raw.height; ++y)
      data += Scanline(raw, y, 0, 1);
  }
  // The eight-byte PNG signature.
  std::string png = "\x89PNG\r\n\x1a\n";
  png += Chunk("IHDR", header);
  if (!raw.plte.empty()) png += Chunk("PLTE", raw.plte);
  if (!raw.trns.empty()) png += Chunk("tRNS", raw.trns);
  // All scanlines go into one IDAT. more_data is compressed together with them, so it forms extra
  // bytes inside the same stream.
  png += Chunk("IDAT", Deflate(data + more_data));
  png += Chunk("IEND", "");
  return png;
}

// The file goes into the fixture's test directory, replacing any earlier file of that name, and
// the full path is returned.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = TestDirectory() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ImagesTest, PicturesRoundTripInBothColourModes) {
  // Palette mode keeps the entries themselves, even entries of the same colour (0 and 16 are
  // both black), and writes an indexed file with the page's colour table.
  Open(3, 1);
  DrawScene();
  PlotPixel(2, 2, 16);
  SetPaletteRGB(14, 1, 2, 3);
  const std::vector<uint32_t> picture = Values(0, 0, 0, 64, 40);
  const std::string indexed = TestDirectory() + "/indexed.png";
  SavePicture(indexed.c_str(), 0, 0, 63, 39);
  ASSERT_EQ(CanvasStatus(), kStatusOk);
  const std::string bytes = ReadFile(indexed);
  // The signature (8 bytes), IHDR length and type (8) and width and height (8) put the bit depth
  // at offset 24 and the colour type at 25.
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // palette colour type
  EXPECT_NE(bytes.find("PLTE"), std::string::npos);
  ClearCanvas();
  LoadPicture(indexed.c_str(), 100, 50);
  ASSERT_EQ(CanvasStatus(), kStatusOk);
  // Entry 16 at (2,2) comes back as 16 and not as 0, and entry 14 is kept despite its changed
  // colour.
  EXPECT_EQ(Values(0, 100, 50, 64, 40), picture);
  CloseCanvas();

  Open(9, 1);
  DrawScene();
  PlotPixel(1, 1, 0x123456);
  const std::vector<uint32_t> rgb = Values(0, 0, 0, 64, 40);
  const std::string path = TestDirectory() + "/rgb.png";
  SavePicture(path.c_str(), 0, 0, 63, 39);
  EXPECT_EQ(ReadFile(path)[25], 2);  // RGB colour type
  ClearCanvas();
  LoadPicture(path.c_str(), 100, 50);
  EXPECT_EQ(Values(0, 100, 50, 64, 40), rgb);
  CloseCanvas();

  // Two colours give one bit a pixel, with their table.
  Open(1, 1);
  PlotPixel(0, 0, 1);
  const std::string two = TestDirectory() + "/two.png";
  // Saves a row of 8 pixels in which only the first is colour 1.
  SavePicture(two.c_str(), 0, 0, 7, 0);
  EXPECT_EQ(ReadFile(two)[24], 1);
  LoadPicture(two.c_str(), 0, 1);
  EXPECT_EQ(PageValue(0, 0, 1), 1u);
  EXPECT_EQ(PageValue(0, 1, 1), 0u);
}

TEST_F(ImagesTest, EveryKindOfPngFile) {
  // 4 x 2 pixels of each kind, loaded in true colour over grey (808080).
  struct Case {
    const char* what;
    Raw raw;
    std::vector<uint32_t> expected;  // RRGGBB
  };
  const std::string plte = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
  // Worked values: 2-bit grey sample 1 becomes 0x55 and 4-bit grey sample 1 becomes 0x11. For 16
  // bits the high byte is kept, so 257 * 16 gives 0x10. Alpha 128 over the grey 0x80 gives about
  // 0xFF * 128/255 + 0x80 * 127/255, or 0xC0. Palette indices past the end of the tRNS list stay
  // opaque.
  const Case cases[] = {
      {"grey 1",
       {4, 2, 0, 1, {0, 1, 1, 0, 1, 1, 0, 0}},
       {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000}},
      {"grey 2",
       {4, 2, 0, 2, {0, 1, 2, 3, 3, 2, 1, 0}},
       {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000}},
      {"grey 4",
       {4, 2, 0, 4, {0, 5, 10, 15, 1, 2, 3, 4}},
       {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF, 0x111111, 0x222222, 0x333333, 0x444444}},
      {"grey 16",
       {4, 2, 0, 16, {0, 257 * 16, 257 * 200, 65535, 0, 0, 0, 0}},
       {0x000000, 0x101010, 0xC8C8C8, 0xFFFFFF, 0, 0, 0, 0}},
      {"grey and alpha",
       {4, 2, 4, 8, {255, 255, 255, 0, 0, 255, 255, 128, 0, 0, 0, 0, 0, 0, 0, 0}},
       {0xFFFFFF, 0x808080, 0x000000, 0xC0C0C0, 0x808080, 0x808080, 0x808080, 0x808080}},
      {"RGB 16",
       {4, 2, 2, 16, {65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 257 * 18, 257 * 52, 257 * 86,
                      0,     0, 0, 0, 0,     0, 0, 0, 0,     0,        0,        0}},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0, 0, 0, 0}},
      {"RGBA",
       {4, 2, 6, 8, {255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 128, 0, 0, 0, 255,
                     1,   2, 3, 255, 0,   0, 0, 0, 0, 0, 0,   0,   0, 0, 0, 0}},
       {0xFF0000, 0x808080, 0x4040C0, 0x000000, 0x010203, 0x808080, 0x808080, 0x808080}},
      {"palette 2 with transparency",
       {4, 2, 3, 2, {0, 1, 2, 3, 3, 3, 0, 0}, plte, std::string("\xFF\x00\x80", 3)},
       {0xFF0000, 0x808080, 0x4040C0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFF0000, 0xFF0000}},
      {"RGB with a transparent colour",
       {4,
        2,
        2,
        8,
        {1, 2, 3, 4, 5, 6, 1, 2, 3, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        "",
        std::string("\x00\x01\x00\x02\x00\x03", 6)},
       {0x808080, 0x040506, 0x808080, 0x070809, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (bool interlaced : {false, true}) {
      Open(9, 1);
      // The grey field 0..20 covers the picture at 3..6 by 4..5 and the pixel to its right.
      SetFillStyle(1, FromHex(0x808080));
      FillBar(0, 0, 20, 20);
      Raw raw = c.raw;
      raw.interlaced = interlaced;
      const std::string path = WriteFile("kind.png", MakePng(raw));
      LoadPicture(path.c_str(), 3, 4);
      ASSERT_EQ(CanvasStatus(), kStatusOk) << c.what;
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ReadPixel(static_cast<int16_t>(3 + i % 4), static_cast<int16_t>(4 + i / 4)),
                  FromHex(c.expected[i]))
            << c.what << (interlaced ? ", interlaced" : "") << ", pixel " << i;
      }
      // The column just right of the 4-pixel-wide picture stays grey, so nothing is written past
      // its width.
      EXPECT_EQ(ReadPixel(7, 4), FromHex(0x808080));
      CloseCanvas();
    }
  }
}

// Alpha 128 draws the nearest palette entry, while alpha 127 leaves the page's colour 7.
TEST_F(ImagesTest, OnAPaletteCanvasHalfCoveredPixelsTakeTheNearestEntry) {
  Open(3, 1);
  SetFillStyle(1, 7);
  FillBar(0, 0, 10, 10);
  const Raw raw{3, 1, 6, 8, {168, 0, 0, 128, 168, 0, 0, 127, 250, 250, 250, 255}};
  const std::string path = WriteFile("half.png", MakePng(raw));
  LoadPicture(path.c_str(), 0, 0);
  EXPECT_EQ(PageValue(0, 0, 0), 4u);   // A80000
  EXPECT_EQ(PageValue(0, 1, 0), 7u);   // under half: the page stays
  EXPECT_EQ(PageValue(0, 2, 0), 15u);  // the nearest to FAFAFA is FCFCFC
  // The window shows the entries' colours.
  EXPECT_EQ(SurfaceRgb(0, 0), FromHex(0xA80000));
}

TEST_F(ImagesTest, BrokenFilesDrawNothing) {
  // Every sample is 200, which is 0xC8, so the good file loads as C8C8C8.
  const Raw raw{4, 3, 2, 8, std::vector<uint16_t>(36, 200)};
  const std::string good = MakePng(raw);
  std::string wide_header = BigEndian32(20000) + BigEndian32(1) + std::string("\x08\x02\0\0\0", 5);
  // The offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 + 4 + 13 + 4). The new
  // header is therefore followed by the IDAT of the 4x3 picture.
  std::string wide = good.substr(0, 8) + Chunk("IHDR", wide_header) + good.substr(33);
  std::string bad_crc = good;
  // Byte 30 falls inside the IHDR CRC, which occupies bytes 29..32.
  bad_crc[30] ^= 1;
  std::string bad_data = good;
  // The IDAT data starts at byte 41, so byte 45 lies inside the compressed stream.
  bad_data[45] ^= 0x55;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no PNG", "GIF89a this is not"},
      {"signature only", good.substr(0, 8)},
      {"cut in the header", good.substr(0, 20)},
      {"cut in the data", good.substr(0, good.size() - 20)},
      {"no end chunk", good.substr(0, good.size() - 12)},
      {"header checksum wrong", bad_crc},
      {"data corrupt", bad_data},
      {"20000 pixels wide", wide},
      {"more data than the size calls for", MakePng(raw, std::string(1 << 20, '\0'))},
      {"palette file without palette", MakePng(Raw{2, 1, 3, 8, {0, 1}})},
  };
  // The page starts blank, so a 0 at (0,0) after each failed load shows that nothing was drawn,
  // not even in part.
  Open(9, 1);
  for (const Case& c : cases) {
    const std::string path = WriteFile("broken.png", c.bytes);
    LoadPicture(path.c_str(), 0, 0);
    EXPECT_EQ(CanvasStatus(), kStatusBadFile) << c.what;
    EXPECT_EQ(ReadPixel(0, 0), 0u) << c.what;
  }
  LoadPicture((TestDirectory() + "/missing.png").c_str(), 0, 0);
  EXPECT_EQ(CanvasStatus(), kStatusBadFile);
  LoadPicture(TestDirectory().c_str(), 0, 0);  // a directory
  EXPECT_EQ(CanvasStatus(), kStatusBadFile);
  // The good file loads.
  LoadPicture(WriteFile("good.png", good).c_str(), 0, 0);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_EQ(ReadPixel(0, 0), FromHex(0xC8C8C8));
}

int FilesIn(const std::string& directory) {
  // Names that begin with '.' are not counted, which leaves out "." and "..". A directory that
  // cannot be opened counts as 0.
  int count = 0;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

TEST_F(ImagesTest, AFailedSaveLeavesNothingBehind) {
  Open(9, 1);
  const std::string directory = TestDirectory() + "/saves";
  mkdir(directory.c_str(), 0755);
  // The directories in the path do not exist, so the save fails.
  SavePicture((directory + "/no/such/place.png").c_str(), 0, 0, 9, 9);
  EXPECT_EQ(CanvasStatus(), kStatusBadFile);
  // A directory in the way: the rename fails and the temporary file goes.
  const std::string in_the_way = directory + "/taken.png";
  mkdir(in_the_way.c_str(), 0755);
  SavePicture(in_the_way.c_str(), 0, 0, 9, 9);
  EXPECT_EQ(CanvasStatus(), kStatusBadFile);
  // Only the taken.png directory is in the folder, and no temporary file is left.
  EXPECT_EQ(FilesIn(directory), 1);
  // An old picture is replaced whole.
  const std::string old_picture = directory + "/old.png";
  // The name is relative to the test directory, so this writes into the saves folder made above.
  WriteFile("saves/old.png", "old");
  PlotPixel(0, 0, 0xFFFFFF);
  SavePicture(old_picture.c_str(), 0, 0, 9, 9);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  Picture picture;
  ASSERT_TRUE(ReadPng(old_picture, &picture));
  EXPECT_EQ(picture.width, 10);
  EXPECT_EQ(picture.At(0, 0), 0xFFFFFFu);
  // The folder now holds the taken.png directory and the new old.png.
  EXPECT_EQ(FilesIn(directory), 2);
}

}  // namespace
}  // namespace lumivex::testing
