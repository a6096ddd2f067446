// The rich-text subset of labels: which tags style the text, and which stay plain text.
#include <gtest/gtest.h>

#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

// A tag is removed when it parses, and a closing tag needs a matching open one. So a colour with
// five hex digits also leaves its closing tag in the text, while a valid bold tag that is never
// closed still disappears.
TEST(RichText, StripLeavesThePlainText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mission Passed!", "Mission Passed!"},
      {"<b>Wasted!</b>", "Wasted!"},
      {"<color=#FF0000>5</color> stars", "5 stars"},
      {"<color=#ff000080>half</color>", "half"},
      {"<color=yellow>Coins</color>: <size=40><b><i>500</i></b></size>", "Coins: 500"},
      {"<color=\"red\">quoted</color>", "quoted"},
      // Not ours, or malformed: shown as written.
      {"a < b > c", "a < b > c"},
      {"<u>under</u>", "<u>under</u>"},
      {"<color=#12345>x</color>", "<color=#12345>x</color>"},
      {"<color=notacolour>x</color>", "<color=notacolour>x</color>"},
      {"<size=big>x</size>", "<size=big>x</size>"},
      {"</b>stray", "</b>stray"},
      {"<b>open to the end", "open to the end"},
      {"tail <", "tail <"},
  };
  for (auto& c : cases) EXPECT_EQ(StripRichText(c.in), c.out) << c.in;
}

TEST(RichText, RunsCarryTheNestedStyles) {
  const auto runs = ParseRichText("A<b>B<color=#00FF00>C<size=20>D</size></color>E</b><i>F</i>");
  // The size and colour tags close back to back after D, which must not leave an empty run: six
  // letters, six runs. The assertion stops the test before the loop could read past the end of the
  // expected table.
  ASSERT_EQ(runs.size(), 6u);
  const Color green{0, 1, 0, 1};
  struct Expect {
    const char* text;
    bool bold, italic;
    std::optional<Color> color;
    std::optional<float> size;
  } expected[] = {
      {"A", false, false, {}, {}},      {"B", true, false, {}, {}},       {"C", true, false, green, {}},
      {"D", true, false, green, 20.0f}, {"E", true, false, {}, {}},       {"F", false, true, {}, {}},
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, expected[i].text) << i;
    EXPECT_EQ(runs[i].bold, expected[i].bold) << i;
    EXPECT_EQ(runs[i].italic, expected[i].italic) << i;
    EXPECT_EQ(runs[i].color, expected[i].color) << i;
    EXPECT_EQ(runs[i].size, expected[i].size) << i;
  }
  // A closing tag ends the innermost of its kind; empty tags leave no run.
  const auto nested = ParseRichText("<color=red>r<color=blue>b</color>r</color><b></b>x");
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // The first and third runs share a style but stay apart, because the blue one lies between them;
  // closing blue restores red.
  ASSERT_EQ(nested.size(), 4u);
  EXPECT_EQ(nested[0], (TextRun{"r", false, false, red, {}}));
  EXPECT_EQ(nested[1], (TextRun{"b", false, false, blue, {}}));
  EXPECT_EQ(nested[2], (TextRun{"r", false, false, red, {}}));
  EXPECT_EQ(nested[3], (TextRun{"x", false, false, {}, {}}));
  // Neighbours of one style merge.
  EXPECT_EQ(ParseRichText("<b>x</b><b>y</b>"), (std::vector<TextRun>{{"xy", true, false, {}, {}}}));
}

TEST(RichText, ColourValues) {
  // Six digits imply alpha 1, and 80 in hex is 128, giving 128/255. With eight digits the last
  // pair is the alpha.
  EXPECT_EQ(ParseTextColor("#FF8000"), (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(ParseTextColor("#00000000"), (Color{0, 0, 0, 0}));
  EXPECT_EQ(ParseTextColor("grey"), ParseTextColor("#808080"));
  EXPECT_EQ(ParseTextColor("#GG0000"), std::nullopt);
  EXPECT_EQ(ParseTextColor("Red"), std::nullopt);  // names are lower case
}

TEST(RichText, ALabelShowsTagsOnlyWithRichTextOn) {
  test::SceneTestContext world;
  auto* t = world.SpawnWith<Text>();
  t->text = "<b>500</b>";
  EXPECT_EQ(t->plainText(), "500");
  // The text itself does not change here, so a stored parse of it would have to depend on this
  // flag as well.
  t->richText = false;
  EXPECT_EQ(t->plainText(), "<b>500</b>");
  // With tags off the whole string, brackets included, is one run without styles.
  ASSERT_EQ(t->runs().size(), 1u);
  EXPECT_FALSE(t->runs()[0].bold);
}

}  // namespace
}  // namespace cape
