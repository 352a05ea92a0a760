// Pacing and recording as a user asks for them: LUMIVEX_FPS against the program's own
// SetFrameRate, the script's record step and LUMIVEX_RECORD, and their bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gif_frames.h"
#include "support/program_runner.h"

#ifndef LUMIVEX_PACED_PROGRAM
#error "LUMIVEX_PACED_PROGRAM must name the test program"
#endif

namespace lumivex::testing {
namespace {

struct Report {
  long long elapsed_ms = -1;
  int listening = -1;
  int status = 1;
};

Report ReportOf(const RunResult& run) {
  Report report;
  std::sscanf(run.output.c_str(), "elapsed %lld listening %d status %d", &report.elapsed_ms,
              &report.listening, &report.status);
  return report;
}

// The width of the bar on row 0 of a frame.
int BarWidth(const Picture& picture) {
  int width = 0;
  while (width < picture.width && picture.At(width, 0) != 0)
    ++width;
  return width;
}

TEST(PacingTest, PageShowsWaitForTheirFrameTimeAndTheEnvironmentWins) {
  struct Case {
    const char* name;
    const char* fps;   // LUMIVEX_FPS, nullptr for unset
    const char* rate;  // PACE_RATE (SetFrameRate), nullptr for none
    int shows;
    long long at_least_ms;  // the lower bound the pacing sets (a busy machine may take longer)
    int listening;
  } const cases[] = {
      {"environment", "50", nullptr, 100, 2000, 1},
      {"program", nullptr, "50", 100, 2000, 1},
      {"the environment's rate over the program's", "25", "1000", 20, 800, 1},
      {"the environment's 0 over the program's rate", "0", "50", 10, 0, 0},
      {"vsync: 60 Hz headless", "vsync", nullptr, 30, 500, 1},
      {"none", nullptr, nullptr, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.environment = {{"SHOWS", std::to_string(c.shows)}};
    if (c.fps != nullptr) options.environment.push_back({"LUMIVEX_FPS", c.fps});
    if (c.rate != nullptr) options.environment.push_back({"PACE_RATE", c.rate});
    const RunResult run = RunProgram(LUMIVEX_PACED_PROGRAM, options);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    const Report report = ReportOf(run);
    EXPECT_GE(report.elapsed_ms, c.at_least_ms) << run.output;
    EXPECT_EQ(report.listening, c.listening) << run.output;
    EXPECT_EQ(report.status, 0) << run.output;
  }
}

TEST(PacingTest, AFrameRateThatCannotBeReadIsSaidAndIgnored) {
  RunOptions options;
  options.environment = {{"SHOWS", "5"}, {"LUMIVEX_FPS", "fast"}, {"PACE_RATE", "1001"}};
  const RunResult run = RunProgram(LUMIVEX_PACED_PROGRAM, options);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("LUMIVEX_FPS=fast"), std::string::npos) << run.errors;
  const Report report = ReportOf(run);
  EXPECT_EQ(report.listening, 0);
  EXPECT_EQ(report.status, -7);  // SetFrameRate(1001)
}

TEST(RecordStepTest, RecordsTheNextPageShowsWhileTheProgramRunsOn) {
  const std::string path = TestDirectory() + "/step.gif";
  RunOptions options;
  options.environment = {{"SHOWS", "0"}, {"UNTIL_KEY", "1"}, {"LUMIVEX_FPS", "100"}};
  options.script = "wait shows 2\nrecord " + path + " 3\nwait shows 8\nkey Escape\n";
  const RunResult run = RunProgram(LUMIVEX_PACED_PROGRAM, options);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  ASSERT_EQ(frames.size(), 3u);
  // The program was held at its second show while the step ran: shows 3, 4 and 5 follow, each at
  // least the 10 ms of 100 frames a second after the one before.
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(BarWidth(frames[i].picture), static_cast<int>(3 + i));
    EXPECT_GE(frames[i].delay, 1);
  }
}

TEST(RecordStepTest, BadRecordingsAreSaidAndTheProgramRunsOn) {
  // The script's step: an error naming the line.
  RunOptions options;
  options.environment = {{"SHOWS", "0"}, {"UNTIL_KEY", "1"}};
  options.script = "wait shows 2\nrecord /no/such/folder/x.gif 3\nwait shows 4\nkey Escape\n";
  RunResult run = RunProgram(LUMIVEX_PACED_PROGRAM, options);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("script line 2: record /no/such/folder/x.gif"), std::string::npos)
      << run.errors;

  // A step that is not one: the script is refused before the program starts.
  options.script = "record x.gif many\n";
  run = RunProgram(LUMIVEX_PACED_PROGRAM, options);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.errors.find(":1: not a number of frames 'many'"), std::string::npos) << run.errors;

  // The environment's recording: one line.
  RunOptions whole;
  whole.environment = {{"SHOWS", "3"}, {"LUMIVEX_RECORD", "/no/such/folder/run.gif"}};
  run = RunProgram(LUMIVEX_PACED_PROGRAM, whole);
  EXPECT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_NE(run.errors.find("LUMIVEX_RECORD=/no/such/folder/run.gif"), std::string::npos)
      << run.errors;
}

TEST(RecordStepTest, TheEnvironmentRecordsTheWholeRunAFramePerPageShow) {
  const std::string path = TestDirectory() + "/run.gif";
  RunOptions options;
  options.environment = {{"SHOWS", "5"}, {"LUMIVEX_RECORD", path}};
  const RunResult run = RunProgram(LUMIVEX_PACED_PROGRAM, options);
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  std::vector<GifFrame> frames;
  ASSERT_TRUE(ReadGif(path, &frames));
  // Shows 1 to 6, after whatever the window showed before the first of them.
  ASSERT_GE(frames.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(BarWidth(frames[frames.size() - 6 + static_cast<size_t>(i)].picture), i + 1);
}

}  // namespace
}  // namespace lumivex::testing
