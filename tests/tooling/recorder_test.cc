// Recordings read back frame by frame: the pictures of the page shows, only the changed
// rectangles, colour tables that follow the palette, true colour without bands, delays, the caps
// and what a file that cannot be written does.
#include <gtest/gtest.h>
#include <lumivex/lumivex.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "gif_frames.h"
#include "support/program_runner.h"
#include "testing.h"
#include "tooling/gif_writer.h"
#include "tooling/recorder.h"
#include "unit/canvas_fixture.h"

namespace lumivex::testing {
namespace {

// What the window shows of the page on show, pixel by pixel.
Picture ShownPicture(int page) {
  Picture picture;
  picture.width = MaxX() + 1;
  picture.height = MaxY() + 1;
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x)
      picture.pixels.push_back(PageRgb(page, x, y));
  }
  return picture;
}

// Waits until the recordings have taken all their frames (those taking frames at fixed times).
void AwaitRecordings() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (RecordingsTakingFrames() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class RecorderTest : public CanvasTest {
 protected:
  std::string Path(const char* name) { return TestDirectory() + "/" + name; }

  RecordingRequest Request(const std::string& path, int64_t frames, int64_t every_ms = 0) {
    RecordingRequest request;
    request.path = path;
    request.frames = frames;
    request.every_ms = every_ms;
    return request;
  }

  void Start(const RecordingRequest& request) {
    std::string error;
    ASSERT_TRUE(StartRecording(request, &error)) << error;
  }

  // Shows frame k on the hidden page: a white bar 10 k pixels wide over rows 0..9.
  void ShowBar(int k) {
    const uint16_t page = static_cast<uint16_t>(k % 2);
    SetDrawPage(page);
    ClearCanvas();
    FillBar(0, 0, static_cast<int16_t>(10 * k - 1), 9);
    SetShowPage(page);
  }
};

// The compressor against giflib's reader: pictures of every colour depth, from one pixel to
// noise that fills the string table again and again, come back exactly.
TEST(GifWriterTest, FramesOfAnyDepthAndContentComeBackExactly) {
  struct Case {
    int colours;
    int32_t width, height;
    bool noise;
  } const cases[] = {
      {2, 1, 1, false},    {2, 97, 61, true},     {16, 64, 64, false},
      {16, 333, 77, true}, {256, 640, 480, true}, {256, 300, 200, false},
  };
  uint32_t seed = 12345;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    std::vector<uint32_t> table(static_cast<size_t>(c.colours));
    for (int i = 0; i < c.colours; ++i)
      table[static_cast<size_t>(i)] = MakeRgb(static_cast<uint32_t>(i), 255u - i, i * 7u & 255);
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    for (size_t i = 0; i < pixels.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t value = c.noise ? seed >> 16 : static_cast<uint32_t>(i / 7 + i % 13);
      pixels[i] = static_cast<uint8_t>(value % static_cast<uint32_t>(c.colours));
    }
    const std::string path = TestDirectory() + "/writer.gif";
    GifWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, &error)) << error;
    const GifColours colours{c.colours, table.data()};
    const Rect all{0, 0, c.width, c.height};
    ASSERT_TRUE(writer.AddFrame(c.width, c.height, all, pixels.data(), static_cast<size_t>(c.width),
                                colours, 5, &error))
        << error;
    // A second frame: the lower right quarter, from the same pixels (a row pitch wider than it).
    const Rect quarter{c.width / 2, c.height / 2, c.width, c.height};
    const size_t offset = static_cast<size_t>(quarter.top) * static_cast<size_t>(c.width) +
                          static_cast<size_t>(quarter.left);
    std::vector<uint8_t> shifted(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
      shifted[i] = static_cast<uint8_t>((pixels[i] + 1) % c.colours);
    ASSERT_TRUE(writer.AddFrame(c.width, c.height, quarter, shifted.data() + offset,
                                static_cast<size_t>(c.width), colours, 7, &error))
        << error;
    ASSERT_TRUE(writer.Close(&error)) << error;
    std::vector<GifFrame> frames;
    ASSERT_TRUE(ReadGif(path, &frames));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].delay, 5);
    EXPECT_EQ(frames[1].delay, 7);
    int wrong = 0;
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) {
        const size_t i =
            static_cast<size_t>(y) * static_cast<size_t>(c.width) + static_cast<size_t>(x);
        if (frames[0].picture.At(x, y) != table[pixels[i]]) ++wrong;
        const bool moved = quarter.Contains(x, y);
        if (frames[1].picture.At(x, y) != table[moved ? shifted[i] : pixels[i]]) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(RecorderTest, EachPageShowIsAFrameStoredAsTheRectangleThatChanged) {
  Open(3, 1);
  const std::string path = Path("shows.gif");
  Start(Request(path, 4));
  std::vector<Picture> shown;
  for (int k = 1; k <= 6; ++k) {
    ShowBar(k);
    if (k <= 4) shown.push_back(ShownPicture(k % 2));
  }
  FinishRecordings();
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(frames[i].picture.pixels, shown[i].pixels);
    EXPECT_GE(frames[i].delay, 1);
  }
  EXPECT_EQ(frames[0].width, 320);
  EXPECT_EQ(frames[0].height, 200);
  // The bar grows by 10 pixels: only those are stored.
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].left, 10 * static_cast<int>(i));
    EXPECT_EQ(frames[i].width, 10);
    EXPECT_EQ(frames[i].height, 10);
  }
}

TEST_F(RecorderTest, AFrameCarriesItsOwnColoursWhenThePaletteDiffersFromTheFirst) {
  Open(3, 1);
  SetFillStyle(1, 5);
  FillBar(0, 0, 99, 99);
  const std::string path = Path("palette.gif");
  Start(Request(path, 3));
  SetShowPage(0);
  SetPaletteRGB(5, 10, 200, 30);
  SetShowPage(0);
  SetPaletteRGB(5, 0xA8, 0, 0xA8);  // back to the default entry 5
  SetShowPage(0);
  FinishRecordings();
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_FALSE(frames[1].picture.pixels == frames[0].picture.pixels);
  EXPECT_EQ(frames[1].picture.At(50, 50), MakeRgb(10, 200, 30));
  EXPECT_EQ(frames[2].picture.At(50, 50), MakeRgb(0xA8, 0, 0xA8));
  EXPECT_FALSE(frames[0].local_colours);
  EXPECT_TRUE(frames[1].local_colours);
  EXPECT_FALSE(frames[2].local_colours);
}

TEST_F(RecorderTest, TrueColourKeepsFewColoursExactlyAndDithersAGradientWithoutBands) {
  Open(9, 1);
  // Left: a smooth gradient of thousands of colours; right: a few flat colours.
  for (int16_t y = 0; y < 200; ++y) {
    for (int16_t x = 0; x < 320; ++x) {
      const Colour gradient = ColourFromRGB(static_cast<uint16_t>(x * 255 / 319),
                                            static_cast<uint16_t>(y * 255 / 199), 96);
      PlotPixel(x, y, gradient);
    }
  }
  const std::string path = Path("gradient.gif");
  Start(Request(path, 1));
  SetShowPage(0);
  FinishRecordings();
  const Picture source = ShownPicture(0);
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  ASSERT_EQ(frames.size(), 1u);
  const Picture& got = frames[0].picture;
  // The mean of every 8 x 8 block follows the gradient: more red than the block to its left,
  // more green than the block above (away from the ends of the palette's range). A band, a run
  // of pixels all given one palette colour, would leave neighbouring blocks equal.
  const auto mean = [&](int32_t bx, int32_t by, int channel) {
    int sum = 0;
    for (int32_t y = by; y < by + 8; ++y) {
      for (int32_t x = bx; x < bx + 8; ++x)
        sum += static_cast<int>((got.At(x, y) >> (8 * channel)) & 0xFF);
    }
    return sum;
  };
  int flat = 0;
  for (int32_t by = 16; by < 176; by += 8) {
    for (int32_t bx = 16; bx < 296; bx += 8) {
      if (mean(bx + 8, by, 0) <= mean(bx, by, 0)) ++flat;
      if (mean(bx, by + 8, 1) <= mean(bx, by, 1)) ++flat;
    }
  }
  EXPECT_EQ(flat, 0);
  // And stays near the picture's own colours.
  int worst = 0;
  for (int32_t by = 0; by < 200; by += 8) {
    for (int32_t bx = 0; bx < 320; bx += 8) {
      for (int channel = 0; channel < 3; ++channel) {
        int want = 0;
        for (int32_t y = by; y < by + 8; ++y) {
          for (int32_t x = bx; x < bx + 8; ++x)
            want += static_cast<int>((source.At(x, y) >> (8 * channel)) & 0xFF);
        }
        worst = std::max(worst, std::abs(want - mean(bx, by, channel)) / 64);
      }
    }
  }
  EXPECT_LE(worst, 6);

  // A picture of 256 colours or fewer comes back exactly.
  SetFillStyle(1, ColourFromRGB(12, 34, 56));
  FillBar(0, 0, 319, 199);
  SetFillStyle(1, ColourFromRGB(250, 128, 3));
  FillBar(100, 50, 200, 150);
  const std::string flat_path = Path("flat.gif");
  Start(Request(flat_path, 1));
  SetShowPage(0);
  FinishRecordings();
  frames.clear();
  ASSERT_TRUE(ReadGif(flat_path, &frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].picture.pixels, ShownPicture(0).pixels);
}

TEST_F(RecorderTest, TimedFramesEachTakeTheirTimeAndNeverNone) {
  Open(3, 1);
  const std::string path = Path("every.gif");
  Start(Request(path, 4, 20));
  AwaitRecordings();
  FinishRecordings();
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  ASSERT_EQ(frames.size(), 4u);
  for (const GifFrame& frame : frames)
    EXPECT_GE(frame.delay, 1);
  // The picture never changed: the later frames store one pixel each.
  EXPECT_EQ(frames[3].width * frames[3].height, 1);
}

TEST_F(RecorderTest, TheWholeRunEndsAtItsFrameCapWithOneLineAndWithTheLastPicture) {
  Open(3, 1);
  const std::string path = Path("capped.gif");
  RecordingRequest request = Request(path, 0);
  request.whole_run = true;
  request.frame_cap = 3;
  ::testing::internal::CaptureStderr();
  Start(request);
  for (int k = 1; k <= 6; ++k)
    ShowBar(k);
  FinishRecordings();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("cap of 3 frames"), std::string::npos) << errors;
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  EXPECT_EQ(frames.size(), 3u);

  // Drawn on the page on show, after the last sample: the file still ends with it.
  const std::string drawn_path = Path("drawn.gif");
  RecordingRequest whole = Request(drawn_path, 0);
  whole.whole_run = true;
  Start(whole);
  SetDrawPage(0);
  SetShowPage(0);
  FillBar(0, 100, 319, 199);
  FinishRecordings();
  frames.clear();
  ASSERT_TRUE(ReadGif(drawn_path, &frames));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().picture.pixels, ShownPicture(0).pixels);
}

TEST_F(RecorderTest, AFileThatCannotBeWrittenEndsTheRecordingNotTheProgram) {
  Open(3, 1);
  std::string error;
  EXPECT_FALSE(StartRecording(Request(Path("no/such/folder/x.gif"), 5), &error));
  EXPECT_FALSE(error.empty());

  // A full disk: the writes fail part way.
  ::testing::internal::CaptureStderr();
  Start(Request("/dev/full", 40));
  for (int k = 1; k <= 40; ++k)
    ShowBar(k % 30 + 1);
  FinishRecordings();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("/dev/full"), std::string::npos) << errors;
  EXPECT_NE(errors.find("No space left"), std::string::npos) << errors;
  EXPECT_TRUE(CanvasIsOpen());
  ShowBar(3);
  EXPECT_EQ(CanvasStatus(), 0);
}

}  // namespace
}  // namespace lumivex::testing
