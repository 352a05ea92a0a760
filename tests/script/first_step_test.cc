// A script is exact from its first step: the program is held at its first counted call until the
// script has reached its first wait, however late the script's thread starts.
#include <gtest/gtest.h>

#include "support/program_runner.h"

#ifndef LUMIVEX_LATE_SCRIPT_PROGRAM
#error "LUMIVEX_LATE_SCRIPT_PROGRAM must name the test program"
#endif

namespace lumivex::testing {
namespace {

// The width of the bar on row 0 of a shot, and whether anything else is lit.
int BarWidth(const Picture& shot, bool* only_the_bar) {
  int width = 0;
  while (width < shot.width && shot.At(width, 0) != 0)
    ++width;
  *only_the_bar = true;
  for (int32_t y = 0; y < shot.height; ++y) {
    for (int32_t x = y == 0 ? width : 0; x < shot.width; ++x) {
      if (shot.At(x, y) != 0) *only_the_bar = false;
    }
  }
  return width;
}

TEST(ScriptFirstStepTest, TheFirstShotIsTheSameHoweverLateTheScriptStarts) {
  struct Case {
    const char* first_wait;
    int bar;  // the bar the shot after it shows: frame N after N page shows, none before
  } const cases[] = {
      {"wait opens 1", 0}, {"wait polls 1", 0}, {"wait polls 4", 3},
      {"wait shows 1", 1}, {"wait shows 5", 5},
  };
  for (const Case& c : cases) {
    for (const char* late_ms : {"0", "5", "50"}) {
      SCOPED_TRACE(std::string(c.first_wait) + ", script " + late_ms + " ms late");
      const std::string shot = TestDirectory() + "/shot.png";
      RunOptions options;
      options.script = std::string(c.first_wait) + "\nshot " + shot + "\nkey Escape\n";
      options.environment = {{"LATE_MS", late_ms}};
      const RunResult run = RunProgram(LUMIVEX_LATE_SCRIPT_PROGRAM, options);
      ASSERT_FALSE(run.timed_out);
      EXPECT_EQ(run.exit_code, 0) << run.errors;
      Picture picture;
      ASSERT_TRUE(ReadPng(shot, &picture));
      bool only_the_bar = false;
      EXPECT_EQ(BarWidth(picture, &only_the_bar), c.bar);
      EXPECT_TRUE(only_the_bar);
      std::remove(shot.c_str());
    }
  }
}

}  // namespace
}  // namespace lumivex::testing
