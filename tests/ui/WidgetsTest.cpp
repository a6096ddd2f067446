// Sliders, image fills and canvas-group alpha.
#include <gtest/gtest.h>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FadeIn.h"
#include "platform/ui/Slider.h"
#include "tests/ui/UiTestKit.h"

namespace cape {
namespace {

using test::Placement;

TEST(UiWidgets, SliderValueIsClampedRoundedAndNotifiesOnChange) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* bar = test::MakeRect(world, canvas, "Bar", Placement{{0, 0}, {0, 0}, {0, 0}, {400, 20}, {100, 100}}, false);
  // Anchors from 0 to 1 with a zero sizeDelta make the fill's extent depend on its anchors alone,
  // so the slider can show its value by moving anchorMax.
  GameObject* fill = test::MakeRect(world, bar, "Fill", Placement{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* slider = bar->AddComponent<Slider>();
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  slider->fillRect = fill->GetComponent<RectTransform>();
  int changes = 0;
  slider->onValueChanged.AddListener([&] { ++changes; });

  // The counts are running totals. 3.6 rounds to 4 and notifies; 4.2 rounds to the same 4, so the
  // count stays at 1. 20 clamps to 10 and -3 clamps to 0, each a change; the final 0 repeats the
  // stored value and is silent.
  struct Step {
    float set;
    float value;
    int changes;
  } steps[] = {{3.6f, 4, 1}, {4.2f, 4, 1}, {20, 10, 2}, {-3, 0, 3}, {0, 0, 3}};
  for (auto& s : steps) {
    slider->SetValue(s.set);
    EXPECT_FLOAT_EQ(slider->value(), s.value) << "set " << s.set;
    EXPECT_EQ(changes, s.changes) << "set " << s.set;
  }
  // 7 out of a maximum of 10 puts the fill's right anchor at 0.7.
  slider->SetValue(7);
  EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.7f);

  // A filled image shows the value as its fill instead.
  auto* img = fill->GetComponent<Image>();
  img->imageType = Image::Filled;
  slider->SetValue(3);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.3f);
}

TEST(UiWidgets, ThePointerSetsASliderAlongItsDirection) {
  struct Case {
    int direction;
    Vec2 at;
    float value;
  } cases[] = {
      {Slider::LeftToRight, {200, 110}, 2.5f},  // a quarter along from the left
      {Slider::RightToLeft, {200, 110}, 7.5f},
      {Slider::LeftToRight, {50, 110}, 0},      // past the start
      {Slider::BottomToTop, {200, 105}, 2.5f},  // a quarter up the 20 units of height
  };
  for (auto& c : cases) {
    test::SceneTestContext world;
    GameObject* canvas = test::MakeCanvas(world);
    // The bar's bottom left corner sits at (100, 100), so it spans x 100 to 500 and y 100 to 120.
    // A pointer at x 200 is (200 - 100) / 400 = 0.25 along, which gives 2.5 of 10, or 7.5 when
    // measured from the right.
    GameObject* bar = test::MakeRect(world, canvas, "Bar", Placement{{0, 0}, {0, 0}, {0, 0}, {400, 20}, {100, 100}});
    auto* slider = bar->AddComponent<Slider>();
    slider->maxValue = 10;
    slider->direction = c.direction;
    EventSystem::Current().PointerDown(0, c.at);
    EXPECT_FLOAT_EQ(slider->value(), c.value) << "direction " << c.direction;

    // Pointer 0 is still down, so the move below is a drag. Its target is a far corner of the bar,
    // which would change the value in each of the cases if the slider still listened.
    slider->interactable = false;
    EventSystem::Current().PointerMove(0, {500, 120});
    EXPECT_FLOAT_EQ(slider->value(), c.value) << "not interactable";
  }
}

TEST(UiWidgets, FillAmountStaysWithinZeroAndOne) {
  test::SceneTestContext world;
  auto* img = world.SpawnWith<Image>();
  // The first element spells out std::pair so that the list's element type can be deduced for the
  // bare braces after it.
  for (auto [set, read] : {std::pair{0.25f, 0.25f}, {1.2f, 1.0f}, {-0.1f, 0.0f}, {1.0f, 1.0f}}) {
    img->setFillAmount(set);
    EXPECT_FLOAT_EQ(img->fillAmount(), read) << set;
  }
}

TEST(UiWidgets, CanvasGroupAlphaMultipliesDownTheTree) {
  test::SceneTestContext world;
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* hud = test::MakeBox(world, canvas, "Hud", 480, 270, 400);
  auto* hudGroup = hud->AddComponent<CanvasGroup>();
  hudGroup->alpha = 0.5f;
  GameObject* panel = test::MakeBox(world, hud, "Panel", 100, 100);
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* icon = test::MakeBox(world, panel, "Icon", 50, 50, 20);
  icon->GetComponent<Image>()->color.a = 0.8f;
  GameObject* badge = test::MakeBox(world, hud, "Badge", 10, 10, 10);
  // The badge hangs under the HUD's 0.5 group, but its own group cuts that factor off, so it stays
  // at full alpha.
  badge->AddComponent<CanvasGroup>()->ignoreParentGroups = true;

  // HUD group 0.5 x panel group 0.5 x image colour 0.8 = 0.2.
  EXPECT_FLOAT_EQ(icon->GetComponent<Image>()->EffectiveColor().a, 0.2f);
  EXPECT_FLOAT_EQ(badge->GetComponent<Image>()->EffectiveColor().a, 1.0f);
  // Counting the matches makes the test fail if the icon is missing from the draw list, where the
  // loop alone would pass without checking anything.
  int seen = 0;
  for (const UiDrawItem& d : Canvas::LayoutAll()) {
    if (&d.graphic->gameObject() != icon) continue;
    ++seen;
    EXPECT_FLOAT_EQ(d.alpha, 0.25f);  // the groups only; the image's own alpha is its colour's
  }
  EXPECT_EQ(seen, 1);

  // Alpha 0 hides the whole HUD; back to 1 shows it as it was.
  hudGroup->alpha = 0;
  EXPECT_FLOAT_EQ(icon->GetComponent<Image>()->EffectiveColor().a, 0);
  hudGroup->alpha = 1;
  // The panel's 0.5 and the colour's 0.8 still apply: 1 x 0.5 x 0.8 = 0.4.
  EXPECT_FLOAT_EQ(icon->GetComponent<Image>()->EffectiveColor().a, 0.4f);
}

// A page fades in over real seconds each time it is shown, also while the game is frozen.
TEST(UiWidgets, APageFadesInEachTimeItIsShown) {
  test::SceneTestContext world{0.05f};
  GameObject* canvas = test::MakeCanvas(world);
  GameObject* page = test::MakeBox(world, canvas, "Page", 480, 270, 400);
  page->SetActive(false);
  page->AddComponent<FadeIn>()->seconds = 0.2f;
  Time::setTimeScale(0);
  // The second pass starts from a page that had reached alpha 1, so it proves that showing the
  // page again restarts the fade from 0.
  for (int shown = 0; shown < 2; ++shown) {
    page->SetActive(true);
    const CanvasGroup* group = page->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // Two steps of 0.05 s are 0.1 s, half of the 0.2 s fade. The three steps after that bring the
    // total to 0.25 s, past the end, where alpha must hold at 1.
    world.Step(2);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    world.Step(3);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    page->SetActive(false);
  }
  Time::setTimeScale(1);
}

}  // namespace
}  // namespace cape
