// The UI painter: what a small canvas puts into the renderer's overlay list.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPainter.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

using test::MakeBox;
using test::MakeCanvas;

// Tests find a graphic by its colour, so the tolerance has to absorb float rounding and still be
// far below one 8-bit step, about 0.0039.
bool SameColor(Color a, Color b) {
  return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
         std::fabs(a.a - b.a) < 1e-4f;
}

// The triangles of the list whose first vertex has colour `c`: total area and area centroid.
struct Coverage {
  float area = 0;
  Vec2 centroid{0, 0};
  // The bounds start inverted so that the first vertex replaces both. With no matching triangle
  // they stay that way, so check area or triangles before using them.
  Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
  int triangles = 0;
};
Coverage CoverageOf(const UiDrawList& list, Color c) {
  Coverage out;
  Vec2 weighted{0, 0};
  const auto& v = list.vertices();
  const auto& idx = list.indices();
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    const UiVertex &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
    // One vertex stands for the whole triangle, which holds as long as a graphic is drawn in one
    // flat colour.
    if (!SameColor(a.color, c)) continue;
    const Vec2 e1 = b.position - a.position, e2 = d.position - a.position;
    // Half the cross product of two edges; the absolute value makes the winding irrelevant. A 100
    // x 100 quad gives two triangles of 5000 each. Overlapping triangles count twice, so a
    // matching area also rules out drawing the same box twice.
    const float area = std::fabs(e1.x * e2.y - e1.y * e2.x) * 0.5f;
    out.area += area;
    weighted += (a.position + b.position + d.position) / 3.0f * area;
    for (const UiVertex* p : {&a, &b, &d}) {
      out.min = glm::min(out.min, p->position);
      out.max = glm::max(out.max, p->position);
    }
    out.triangles++;
  }
  // Each triangle's centre was weighted by its area, so dividing by the total gives the centroid
  // of the shape. Without a match the area is 0 and the centroid stays at the origin.
  if (out.area > 0) out.centroid = weighted / out.area;
  return out;
}

// Index of the first vertex with colour `c`; -1 when there is none.
int FirstVertexOf(const UiDrawList& list, Color c) {
  for (std::size_t i = 0; i < list.vertices().size(); ++i)
    if (SameColor(list.vertices()[i].color, c)) return static_cast<int>(i);
  return -1;
}

Image* Colored(GameObject* o, Color c) {
  // The object must already carry an Image, as the pointer is used unchecked.
  auto* img = o->GetComponent<Image>();
  img->color = c;
  return img;
}

// Needs a live SceneTestContext for RenderSystem::Current(). The size is that of the target and is
// separate from the screen size the canvas is laid out for. The tests here do not step the world
// before painting, so changes to the scene have to show without a frame in between.
UiDrawList Paint(int width = 960, int height = 540) {
  UiDrawList list(width, height);
  RenderSystem::Current()->PaintOverlay(list);
  return list;
}

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

TEST(UiPainterScene, DrawsGraphicsBackToFrontInHierarchyOrderAndSkipsHidden) {
  test::SceneTestContext world;
  GameObject* canvas = MakeCanvas(world);
  GameObject* back = MakeBox(world, canvas, "Back", 200, 200);
  Colored(back, kRed);
  Colored(MakeBox(world, back, "Child", 200, 200, 40), kGreen);  // drawn over its parent
  Colored(MakeBox(world, canvas, "Front", 250, 250), kBlue);    // after the whole first subtree
  Colored(MakeBox(world, canvas, "Hidden", 600, 300), kWhite)->gameObject().SetActive(false);

  const UiDrawList list = Paint();
  const int red = FirstVertexOf(list, kRed), green = FirstVertexOf(list, kGreen), blue = FirstVertexOf(list, kBlue);
  // FirstVertexOf gives -1 for a missing colour, which would pass a plain less-than. Red at 0 or
  // more, followed by the rising chain, proves that all three were drawn.
  ASSERT_GE(red, 0);
  EXPECT_LT(red, green);
  EXPECT_LT(green, blue);
  EXPECT_EQ(FirstVertexOf(list, kWhite), -1);

  const Coverage box = CoverageOf(list, kRed);
  EXPECT_NEAR(box.area, 100 * 100, 1);
  EXPECT_NEAR(box.min.x, 150, 1e-3);
  EXPECT_NEAR(box.max.y, 250, 1e-3);

  // A target twice the screen's size gets the same picture, stretched.
  const Coverage big = CoverageOf(Paint(1920, 1080), kRed);
  // Both axes double: the left edge 150 goes to 300, and the area grows by 4, from 10000 to 40000.
  EXPECT_NEAR(big.min.x, 300, 1e-3);
  EXPECT_NEAR(big.area, 4 * 100 * 100, 4);
}

TEST(UiPainterScene, CanvasGroupAlphaMultipliesIntoTheColour) {
  test::SceneTestContext world;
  GameObject* canvas = MakeCanvas(world);
  GameObject* panel = test::MakeRect(world, canvas, "Panel", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {300, 300}}, false);
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // The drawn alpha is 0.8 x 0.5 = 0.4; the image's own 0.8 must not appear in the list.
  Colored(MakeBox(world, panel, "Dim", 300, 300), Color{1, 0, 0, 0.8f});
  GameObject* gone = world.Spawn("Gone", canvas);
  gone->AddComponent<RectTransform>();
  gone->AddComponent<CanvasGroup>()->alpha = 0;
  Colored(MakeBox(world, gone, "Invisible", 100, 100), kGreen);

  const UiDrawList list = Paint();
  EXPECT_GT(CoverageOf(list, Color{1, 0, 0, 0.4f}).area, 0);
  EXPECT_EQ(FirstVertexOf(list, Color{1, 0, 0, 0.8f}), -1);
  EXPECT_EQ(list.vertices().size(), 4u) << "a fully transparent group draws nothing";
}

// A button's image shows whether it can be used: tinted while held down and while it or a
// canvas group above it is not interactable; a plain image beside it keeps its colour.
TEST(UiPainterScene, AButtonsImageShowsPressedAndDisabled) {
  struct Case {
    const char* name;
    bool pressed, interactable, groupInteractable;
    Color drawn;  // the colour of a white image
  };
  const Color pressed{0.75f, 0.75f, 0.75f, 1}, disabled{0.55f, 0.55f, 0.55f, 0.6f};
  for (const Case& c : {Case{"normal", false, true, true, kWhite}, Case{"held down", true, true, true, pressed},
                        Case{"not interactable", false, false, true, disabled},
                        Case{"in a locked group", false, true, false, disabled}}) {
    SCOPED_TRACE(c.name);
    test::SceneTestContext world;
    GameObject* canvas = MakeCanvas(world);
    GameObject* panel = test::MakeRect(world, canvas, "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, false);
    panel->AddComponent<CanvasGroup>()->interactable = c.groupInteractable;
    GameObject* o = MakeBox(world, panel, "Button", 200, 200);
    Colored(o, kWhite);
    auto* button = o->AddComponent<Button>();
    button->pressedColor = pressed;
    button->disabledColor = disabled;
    button->interactable = c.interactable;
    // Called directly and without a matching release, so the button is still held when the picture
    // is painted.
    if (c.pressed) button->OnPointerDown(PointerEventData{});
    Colored(MakeBox(world, panel, "Plain", 500, 200), kRed);

    const UiDrawList list = Paint();
    // The image is white, so the tint arrives unchanged as the drawn colour. A button drawn in
    // another state's colour would give area 0 here.
    EXPECT_NEAR(CoverageOf(list, c.drawn).area, 100 * 100, 1);
    // The red box sits in the same panel as the button but has no Button of its own, so a locked
    // group must not tint it.
    EXPECT_NEAR(CoverageOf(list, kRed).area, 100 * 100, 1);
  }
}

// Fills of a 100 x 100 image centred at (200, 200): the area kept, and where its centroid lies
// from the centre (sign per axis; 0: on the centre line).
struct FillCase {
  const char* name;
  // The meaning of origin depends on the method: 0 and 1 are left and right for horizontal, bottom
  // and top for vertical; the full radial fill counts bottom, right, top, left from 0 to 3.
  int method, origin;
  bool clockwise;
  float amount;
  float areaFraction;
  int dx, dy;
};

TEST(UiPainterFill, KeepsThePartTheFillSelects) {
  // With y pointing up, a clockwise sweep from the bottom passes left, top, right. A quarter
  // therefore keeps the lower left square, and three quarters lose the lower right one, which
  // moves the centroid 25 / 3 = 8.3 pixels up and left. The 90 degree fill turns about the bottom
  // left corner: half of it keeps the triangle above the diagonal, centred at about (183, 217).
  const FillCase cases[] = {
      {"horizontal from left", Image::Horizontal, 0, true, 0.5f, 0.5f, -1, 0},
      {"horizontal from right", Image::Horizontal, 1, true, 0.3f, 0.3f, 1, 0},
      {"vertical from bottom", Image::Vertical, 0, true, 0.5f, 0.5f, 0, -1},
      {"vertical from top", Image::Vertical, 1, true, 0.25f, 0.25f, 0, 1},
      {"radial bottom clockwise", Image::Radial360, 0, true, 0.5f, 0.5f, -1, 0},
      {"radial bottom counter-clockwise", Image::Radial360, 0, false, 0.5f, 0.5f, 1, 0},
      {"radial right clockwise", Image::Radial360, 1, true, 0.5f, 0.5f, 0, -1},
      {"radial top clockwise", Image::Radial360, 2, true, 0.5f, 0.5f, 1, 0},
      {"radial left clockwise", Image::Radial360, 3, true, 0.5f, 0.5f, 0, 1},
      {"radial quarter", Image::Radial360, 0, true, 0.25f, 0.25f, -1, -1},
      {"radial three quarters", Image::Radial360, 0, true, 0.75f, 0.75f, -1, 1},
      {"radial full", Image::Radial360, 0, true, 1.0f, 1.0f, 0, 0},
      {"radial 180 from bottom, half", Image::Radial180, 0, true, 0.5f, 0.5f, -1, 0},
      {"radial 90 from bottom left, half", Image::Radial90, 0, true, 0.5f, 0.5f, -1, 1},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SceneTestContext world;
    Image* img = Colored(MakeBox(world, MakeCanvas(world), "Fill", 200, 200), kRed);
    img->imageType = Image::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->setFillAmount(c.amount);

    const Coverage cov = CoverageOf(Paint(), kRed);
    EXPECT_NEAR(cov.area, c.areaFraction * 100 * 100, 2);
    EXPECT_GE(cov.min.x, 150 - 1e-3);
    EXPECT_LE(cov.max.y, 250 + 1e-3);
    // Offsets within one pixel count as centred. The smallest real one in the table is the 8.3 of
    // the three quarter fill.
    auto sign = [](float d) { return d > 1 ? 1 : d < -1 ? -1 : 0; };
    EXPECT_EQ(sign(cov.centroid.x - 200), c.dx);
    EXPECT_EQ(sign(cov.centroid.y - 200), c.dy);
  }
}

TEST(UiPainterFill, NothingAtZeroAndSlicesOfARoundedSpriteStayInside) {
  test::SceneTestContext world;
  GameObject* canvas = MakeCanvas(world);
  Image* empty = Colored(MakeBox(world, canvas, "Empty", 200, 200), kRed);
  empty->imageType = Image::Filled;
  empty->setFillAmount(0);
  Image* rounded = Colored(MakeBox(world, canvas, "Bar", 400, 200), kGreen);
  rounded->sprite = "rounded";
  rounded->imageType = Image::Filled;
  rounded->fillMethod = Image::Horizontal;
  rounded->setFillAmount(0.6f);

  const UiDrawList list = Paint();
  EXPECT_EQ(FirstVertexOf(list, kRed), -1);
  const Coverage bar = CoverageOf(list, kGreen);
  // The area is that of the full 60 x 100 rectangle because the round corners come from the
  // sprite's texture, not from the geometry.
  EXPECT_NEAR(bar.area, 60 * 100, 1);
  EXPECT_NEAR(bar.max.x, 410, 1e-2);  // the left edge 350 plus 60
  for (const UiVertex& v : list.vertices())
    if (SameColor(v.color, kGreen)) {
      // The slices' texture coordinates follow the cut: the cut edge is inside the sprite.
      EXPECT_GE(v.uv.x, 0);
      EXPECT_LE(v.uv.x, 1);
    }
}

TEST(UiPainterLooks, SpriteNamesChooseTheBuiltInShapes) {
  const std::pair<const char*, SpriteLook> names[] = {
      {"star", SpriteLook::Star},       {"Star", SpriteLook::Star},       {"circle", SpriteLook::Disc},
      {"knob", SpriteLook::Disc},       {"rounded", SpriteLook::Rounded}, {"ui/button.png", SpriteLook::Rectangle},
      {"", SpriteLook::Rectangle},
  };
  for (auto& [name, look] : names) EXPECT_EQ(SpriteLookOf(name), look) << name;
  // The rectangle has no coverage texture, shown by id 0, so the probes in the next test, which
  // need a texture to read, do not include it.
  EXPECT_EQ(SpriteLookTexture(SpriteLook::Rectangle), 0u);
}

TEST(UiPainterLooks, CoverageTexturesHaveTheirShapes) {
  // Points in 0..1 of the texture (y up) and whether the shape covers them.
  struct Probe {
    SpriteLook look;
    Vec2 at;
    bool covered;
  };
  const Probe probes[] = {
      {SpriteLook::Star, {0.5f, 0.5f}, true},    // centre
      {SpriteLook::Star, {0.5f, 0.93f}, true},   // the top point
      {SpriteLook::Star, {0.5f, 0.1f}, false},   // between the two lower points
      {SpriteLook::Star, {0.2f, 0.85f}, false},  // between the top and the upper left points
      {SpriteLook::Star, {0.1f, 0.58f}, true},   // the left point
      {SpriteLook::Disc, {0.5f, 0.5f}, true},
      {SpriteLook::Disc, {0.5f, 0.97f}, true},
      {SpriteLook::Disc, {0.06f, 0.06f}, false},
      {SpriteLook::Rounded, {0.02f, 0.02f}, false},  // a cut corner
      {SpriteLook::Rounded, {0.02f, 0.5f}, true},    // the middle of an edge
      {SpriteLook::Rounded, {0.5f, 0.5f}, true},
  };
  for (const Probe& p : probes) {
    const TextureInfo* t = TextureStore::Find(SpriteLookTexture(p.look));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->format, TextureFormat::Alpha8);
    // Truncation picks the texel that holds the point, with row 0 at the bottom. Coordinates have
    // to stay below 1: at exactly 1 the x index would equal the width and land in the next row.
    const int x = static_cast<int>(p.at.x * t->width), y = static_cast<int>(p.at.y * t->height);
    const int alpha = t->pixels[y * t->width + x];
    EXPECT_EQ(alpha > 128, p.covered) << static_cast<int>(p.look) << " at " << p.at.x << ", " << p.at.y << ": " << alpha;
  }
}

// ---- Text ----------------------------------------------------------------------------------

class UiPainterText : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so label is never used while still
    // null.
    if (!Font::Get()) GTEST_SKIP() << "no DejaVu fonts installed";
    canvas = MakeCanvas(world);
    // 330..630 x 220..320 on the 960 x 540 screen.
    GameObject* o = test::MakeRect(world, canvas, "Label", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 100}, {480, 270}}, false);
    label = o->AddComponent<Text>();
    label->color = kWhite;
    label->fontSize = 20;
  }
  // Bounds of the glyph quads of colour c.
  static Coverage Glyphs(const UiDrawList& list, Color c) { return CoverageOf(list, c); }

  test::SceneTestContext world;
  GameObject* canvas = nullptr;
  Text* label = nullptr;
};

TEST_F(UiPainterText, AlignmentPlacesTheTextInItsRectangle) {
  label->text = "Coins";
  // Per anchor: which third of the rectangle the glyphs' centre falls in (-1, 0, 1 per axis).
  const std::pair<int, Vec2> anchors[] = {
      {Text::UpperLeft, {-1, 1}},   {Text::UpperCenter, {0, 1}},   {Text::UpperRight, {1, 1}},
      {Text::MiddleLeft, {-1, 0}},  {Text::MiddleCenter, {0, 0}},  {Text::MiddleRight, {1, 0}},
      {Text::LowerLeft, {-1, -1}},  {Text::LowerCenter, {0, -1}},  {Text::LowerRight, {1, -1}},
  };
  for (auto& [anchor, where] : anchors) {
    SCOPED_TRACE(anchor);
    label->alignment = anchor;
    const UiDrawList list = Paint();
    const Coverage g = Glyphs(list, kWhite);
    ASSERT_GT(g.triangles, 0);
    const Vec2 centre = (g.min + g.max) * 0.5f;
    // Across, the limits are 330 + 100 = 430 and 330 + 200 = 530; upwards they are about 253 and
    // 287. Up is positive, so the upper anchors expect 1.
    auto third = [](float v, float lo, float size) { return v < lo + size / 3 ? -1 : v > lo + 2 * size / 3 ? 1 : 0; };
    EXPECT_EQ(third(centre.x, 330, 300), static_cast<int>(where.x));
    EXPECT_EQ(third(centre.y, 220, 100), static_cast<int>(where.y));
    EXPECT_GE(g.min.x, 330 - 1);
    EXPECT_LE(g.max.x, 630 + 1);
    // The text is cut to its rectangle.
    bool clipped = false;
    // Empty batches are passed over; the last batch with indices decides the result.
    for (const auto& b : list.batches())
      if (b.indexCount > 0) clipped = b.clipped && b.clip.min == Vec2(330, 220) && b.clip.max == Vec2(630, 320);
    EXPECT_TRUE(clipped);
  }
}

TEST_F(UiPainterText, FontSizeFollowsTheCanvasScaleAndLongTextWraps) {
  label->text = "Hi";
  const float small = Glyphs(Paint(), kWhite).max.y - Glyphs(Paint(), kWhite).min.y;
  // The canvas scale follows the screen size. Without this call the larger target alone would just
  // stretch the same layout.
  world.engine.GetSystem<Input>()->SetScreenSize(1920, 1080);  // the canvas scales by 2
  const float large = Glyphs(Paint(1920, 1080), kWhite).max.y - Glyphs(Paint(1920, 1080), kWhite).min.y;
  EXPECT_NEAR(large, 2 * small, 2);
  // Back to scale 1, or the right edge of 630 checked below would not apply.
  world.engine.GetSystem<Input>()->SetScreenSize(960, 540);

  label->text = "one two three four five six seven eight nine ten eleven twelve";
  const Coverage g = Glyphs(Paint(), kWhite);
  EXPECT_LE(g.max.x, 630 + 1);
  EXPECT_GT(g.max.y - g.min.y, 2 * small) << "several lines";
}

TEST_F(UiPainterText, RichRunsChangeColourSizeAndFace) {
  label->text = "<color=#FF0000>R</color><size=40>G</size><b>B</b>";
  const UiDrawList list = Paint();
  const Coverage red = Glyphs(list, kRed);
  ASSERT_GT(red.triangles, 0);
  // The plain-coloured glyphs: the big G and the bold B.
  const Coverage rest = Glyphs(list, kWhite);
  // G is set at 40 against 20 for R, so it is about twice as tall; 1.5 leaves room for the
  // different shapes of the letters.
  EXPECT_GT(rest.max.y - rest.min.y, 1.5f * (red.max.y - red.min.y));
  EXPECT_GT(rest.min.x, red.max.x - 1) << "later runs follow on the line";
  const Font* bold = Font::Get("", true);
  ASSERT_NE(bold, nullptr);
  bool boldBatch = false;
  // The bold face has a glyph texture of its own, so a non-empty batch using it shows that B was
  // not drawn in the regular face.
  for (const auto& b : list.batches()) boldBatch = boldBatch || (b.texture == bold->texture() && b.indexCount > 0);
  EXPECT_TRUE(boldBatch);
}

}  // namespace
}  // namespace cape
