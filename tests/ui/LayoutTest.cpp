// Rect layout: anchors, pivot, size delta and anchored position under a canvas that scales
// with the screen; expected rectangles worked out by hand.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

using test::Placement;

void ExpectRect(const Rect& r, Vec2 min, Vec2 size, const std::string& where) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3) << where;
  EXPECT_NEAR(r.min.y, min.y, 1e-3) << where;
  EXPECT_NEAR(r.size.x, size.x, 1e-3) << where;
  EXPECT_NEAR(r.size.y, size.y, 1e-3) << where;
}

struct LayoutCase {
  const char* name;
  int screenW, screenH;
  float match;
  Placement place;
  Vec2 min, size;  // expected, screen pixels
};

const Placement kBottomLeft{{0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}};
const Placement kTopRight{{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}};
const Placement kStretchPadded{{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}};
const Placement kCentred{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}};

const LayoutCase kCases[] = {
    {"bottom-left at reference size", 960, 540, 0, kBottomLeft, {10, 20}, {200, 100}},
    {"bottom-left at double size", 1920, 1080, 0, kBottomLeft, {20, 40}, {400, 200}},
    {"top-right at reference size", 960, 540, 0, kTopRight, {850, 480}, {100, 50}},
    {"top-right at double size", 1920, 1080, 0, kTopRight, {1700, 960}, {200, 100}},
    {"stretched with padding at reference size", 960, 540, 0, kStretchPadded, {20, 10}, {920, 520}},
    {"stretched with padding at double size", 1920, 1080, 0, kStretchPadded, {40, 20}, {1840, 1040}},
    // A wider screen: matching the width scales by 4/3 and the canvas is 960 x 405 units.
    {"centred on a wide screen matching width", 1280, 540, 0, kCentred, {640 - 200.0f / 3, 270 - 200.0f / 3}, {400.0f / 3, 400.0f / 3}},
    // Matching the height keeps a scale of 1 and the canvas is 1280 x 540 units.
    {"centred on a wide screen matching height", 1280, 540, 1, kCentred, {590, 220}, {100, 100}},
    // Half way on a log scale: the square root of 4/3.
    {"centred on a wide screen half matched", 1280, 540, 0.5f, kCentred, {640 - 57.735f, 270 - 57.735f}, {115.470f, 115.470f}},
};

TEST(UiLayout, AnchorsPivotAndSizeScaleWithTheScreen) {
  for (const LayoutCase& c : kCases) {
    test::SceneTestContext world;
    Screen::SetSize(c.screenW, c.screenH);
    GameObject* canvas = test::MakeCanvas(world, "Canvas", c.match);
    GameObject* w = test::MakeRect(world, canvas, "W", c.place);
    auto* rt = w->GetComponent<RectTransform>();
    Canvas::LayoutAll();
    ExpectRect(rt->screenRect(), c.min, c.size, c.name);
    // The on-demand walk up the chain agrees with the layout pass.
    ExpectRect(rt->GetScreenRect(), c.min, c.size, std::string(c.name) + " (on demand)");
  }
}

TEST(UiLayout, ChildrenFollowTheirParentsRectAndScale) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* panel = test::MakeRect(world, canvas, "Panel", Placement{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {100, 0}});
  panel->transform().setLocalScale(Vec3(0.5f, 0.5f, 1));
  // Pinned to the middle of the panel's right edge, 10 units in.
  GameObject* tag = test::MakeRect(world, panel, "Tag", Placement{{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {50, 40}, {-10, 0}});
  // A plain object in between passes the panel's rectangle through.
  GameObject* group = world.Spawn("Group", panel);
  GameObject* fill = test::MakeRect(world, group, "Fill", Placement{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});

  Canvas::LayoutAll();
  ExpectRect(panel->GetComponent<RectTransform>()->screenRect(), {480, 220}, {200, 100}, "panel scaled about its pivot");
  ExpectRect(tag->GetComponent<RectTransform>()->screenRect(), {650, 260}, {25, 20}, "tag inside the scaled panel");
  ExpectRect(fill->GetComponent<RectTransform>()->screenRect(), {480, 220}, {200, 100}, "fill through a plain object");
  ExpectRect(tag->GetComponent<RectTransform>()->GetScreenRect(), {650, 260}, {25, 20}, "tag on demand");

  // Moving the panel 100 units left moves the tag 100 pixels: the panel's own scale does not
  // apply to its position.
  panel->GetComponent<RectTransform>()->anchoredPosition = Vec2(0, 0);
  Canvas::LayoutAll();
  ExpectRect(tag->GetComponent<RectTransform>()->screenRect(), {550, 260}, {25, 20}, "tag after the panel moved");
}

TEST(UiLayout, SizeWithCurrentAnchorsAccountsForTheAnchorBox) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  // Anchored across the middle half of the width.
  GameObject* bar = test::MakeRect(world, canvas, "Bar", Placement{{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {0, 0}});
  auto* rt = bar->GetComponent<RectTransform>();
  rt->SetSizeWithCurrentAnchors(Vec2(600, 30));
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, 120);  // 600 - 480
  ExpectRect(rt->GetScreenRect(), {180, 255}, {600, 30}, "bar");
}

}  // namespace
}  // namespace cape
