// SetFrameRate: its statuses, and that a page show is listened to only while a rate is set.
#include <gtest/gtest.h>
#include <lumivex/lumivex.h>

#include "tool_events.h"
#include "unit/canvas_fixture.h"

namespace lumivex::testing {
namespace {

using FrameRateTest = CanvasTest;

TEST_F(FrameRateTest, ARateIsHeardAtPageShowsOnlyWhileSet) {
  SetFrameRate(50);
  EXPECT_EQ(CanvasStatus(), kStatusNotOpen);
  EXPECT_FALSE(tools::Wanted(tools::kPageShown));
  Open(3, 1);
  SetFrameRate(1001);
  EXPECT_EQ(CanvasStatus(), kStatusOutOfRange);
  EXPECT_FALSE(tools::Wanted(tools::kPageShown));
  SetFrameRate(1000);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_TRUE(tools::Wanted(tools::kPageShown));
  // Nothing but page shows: key polls stay a plain load.
  EXPECT_FALSE(tools::Wanted(tools::kKeysPolled));
  SetShowPage(1);
  SetShowPage(0);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  SetFrameRate(0);
  EXPECT_EQ(CanvasStatus(), kStatusOk);
  EXPECT_FALSE(tools::Wanted(tools::kPageShown));
}

}  // namespace
}  // namespace lumivex::testing
