// The script parser: good lines become steps, bad lines name the file, line and word.
#include <gtest/gtest.h>

#include "platform/messages.h"
#include "tooling/script.h"

namespace lumivex::script {
namespace {

TEST(ScriptParserTest, GoodLines) {
  std::vector<Step> steps;
  std::string error;
  ASSERT_TRUE(
      ParseScript("# a comment\n"
                  "wait idle\n"
                  "  wait shows 2   # trailing comment\n"
                  "wait polls 100\nwait opens 1\nwait ms 5\n"
                  "key Ctrl+Up\nkey A\nkey KP+\nkey Ctrl++\nkey Shift+Ctrl+F1\n"
                  "text az 9*\n"
                  "mouse 10 -20 left ctrl\nwheel 300 400\nclose\nshot out dir/f.png\n\n",
                  "s.txt", &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 15u);
  EXPECT_EQ(steps[0].kind, StepKind::kWaitIdle);
  EXPECT_EQ(steps[1].kind, StepKind::kWaitShows);
  EXPECT_EQ(steps[1].count, 2);
  EXPECT_EQ(steps[1].line, 3);
  // Steps 5 to 9 are the key lines in order. "key A" is the 'A' key with Shift. In "Ctrl++" the
  // second '+' is the key itself and becomes Shift with kVkEquals, plus Control.
  EXPECT_EQ(steps[5].strokes[0].virtual_key, kVkUp);
  EXPECT_TRUE(steps[5].strokes[0].control);
  EXPECT_EQ(steps[6].strokes[0].virtual_key, 'A');
  EXPECT_TRUE(steps[6].strokes[0].shift);
  EXPECT_EQ(steps[7].strokes[0].virtual_key, kVkAdd);
  EXPECT_EQ(steps[8].strokes[0].virtual_key, kVkEquals);
  EXPECT_TRUE(steps[8].strokes[0].shift && steps[8].strokes[0].control);
  EXPECT_TRUE(steps[9].strokes[0].shift && steps[9].strokes[0].control);
  // A text step gives one stroke per character, so "az 9*" gives 5 strokes, the space included.
  EXPECT_EQ(steps[10].strokes.size(), 5u);
  EXPECT_EQ(steps[11].y, -20);
  EXPECT_EQ(steps[11].mouse_flags, kMkLeftButton | kMkControl);
  EXPECT_EQ(steps[12].kind, StepKind::kWheel);
  // The shot path is the rest of the line, so its inner space stays.
  EXPECT_EQ(steps[14].path, "out dir/f.png");
}

// Each error reads "file:line: message 'word'". The word is the one that failed, or for a missing
// argument the word before the gap.
TEST(ScriptParserTest, BadLinesNameFileLineAndWord) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A negative count or one too large for its type is "not a number". A y of 70000 is refused as a
  // coordinate. A trailing "Ctrl+" with no key is an unknown key. For the non-ASCII text the
  // message quotes only its first byte.
  const Case cases[] = {
      {"jump 3\n", "s:1: unknown step 'jump'"},
      {"wait idle\nkey Hyper+a\n", "s:2: unknown key 'Hyper+a'"},
      {"key Ctrl+\n", "s:1: unknown key 'Ctrl+'"},
      {"wait shows two\n", "s:1: not a number 'two'"},
      {"wait shows -1\n", "s:1: not a number '-1'"},
      {"wait ms 99999999999999999999\n", "s:1: not a number '99999999999999999999'"},
      {"wait soon 3\n", "s:1: unknown wait 'soon'"},
      {"wait\n", "s:1: missing argument after 'wait'"},
      {"wait idle now\n", "s:1: unexpected word 'now'"},
      {"mouse 1\n", "s:1: missing argument after '1'"},
      {"mouse 1 70000\n", "s:1: not a coordinate '70000'"},
      {"mouse 1 2 thumb\n", "s:1: unknown mouse flag 'thumb'"},
      {"text \xC3\xA9\n", "s:1: no key types '\xC3'"},
      {"shot\n", "s:1: missing argument after 'shot'"},
      {"close now\n", "s:1: unexpected word 'now'"},
  };
  // Every case must fail under the file name "s" and give exactly its message.
  for (const Case& c : cases) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, "s", &steps, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

}  // namespace
}  // namespace lumivex::script
