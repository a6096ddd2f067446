// Dressing city people: each one takes its colours from the lists and its build and height from
// the ranges, and a street of them does not come out all alike.
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "ai/PersonLook.h"
#include "platform/render/HumanoidFigure.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

TEST(PersonLookTest, EachPersonIsDressedFromTheListsAndTheyDiffer) {
  SceneTestContext world;
  const std::vector<Color> skins{{0.9f, 0.7f, 0.6f, 1}, {0.4f, 0.3f, 0.2f, 1}};
  const std::vector<Color> tops{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::set<std::tuple<float, float, float>> seen;  // skin red, top green + blue, build
  std::set<int> hairStyles, outfits;
  for (int i = 0; i < 20; ++i) {
    GameObject* p = world.Spawn("Person");
    auto* figure = p->AddComponent<HumanoidFigure>();
    figure->hairColor = Color{0.1f, 0.2f, 0.3f, 1};
    auto* look = p->AddComponent<PersonLook>();
    look->skinColors = skins;
    look->topColors = tops;
    look->minBuild = 0.85f;
    look->maxBuild = 1.2f;
    look->minHeight = 1.1f;  // the bounds may come in either order
    look->maxHeight = 0.9f;
    look->Awake();
    EXPECT_TRUE(figure->skinColor == skins[0] || figure->skinColor == skins[1]);
    EXPECT_TRUE(figure->primaryColor == tops[0] || figure->primaryColor == tops[1] || figure->primaryColor == tops[2]);
    EXPECT_EQ(figure->hairColor, (Color{0.1f, 0.2f, 0.3f, 1})) << "an empty list keeps the figure's own colour";
    EXPECT_GE(figure->build, 0.85f);
    EXPECT_LE(figure->build, 1.2f);
    EXPECT_GE(figure->height, 0.9f);
    EXPECT_LE(figure->height, 1.1f);
    seen.insert({figure->skinColor.r, figure->primaryColor.g + 2 * figure->primaryColor.b, figure->build});
    hairStyles.insert(figure->hairStyle);
    outfits.insert(figure->outfit);
  }
  EXPECT_GT(seen.size(), 10u);
  // Every hair style (short, long, none) and more than one outfit in a street of twenty.
  EXPECT_EQ(hairStyles, (std::set<int>{0, 1, 2}));
  EXPECT_GT(outfits.size(), 1u);
  for (int o : outfits) EXPECT_TRUE(o >= 0 && o < PersonLook::kOutfits) << o;
}

}  // namespace
}  // namespace cape::test
