// The gameplay HUD: stars, bars, coins, the centre message and the touch field.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/storage/SavedValues.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/GameplayUIHandler.h"
#include "tests/support/SceneTestContext.h"

namespace cape {
namespace {

struct Hud {
  Hud() {
    world.SpawnWith<PlayerPrefsManager>("Prefs");
    GameObject* canvas = world.Spawn("Canvas");
    group = world.Add<CanvasGroup>(canvas);
    for (int i = 0; i < 5; ++i) stars.push_back(world.Spawn("Star" + std::to_string(i), canvas));
    label = world.Add<Text>(world.Spawn("Message", canvas));
    coins = world.Add<Text>(world.Spawn("Coins", canvas));
    GameObject* bar = world.Spawn("Health", canvas);
    health = world.Add<Slider>(bar);
    fill = world.Add<Image>(world.Spawn("Fill", bar));
    hud = world.Add<GameplayUIHandler>(canvas);
    for (auto* s : stars) hud->wantedLevelStars.push_back(s);
    hud->missionCompleteText = label;
    hud->coinsText = coins;
    hud->playerHealthBar = health;
    hud->playerHealthBarImg = fill;
    hud->colorLow = Color{1, 0, 0, 0.5f};
    hud->colorHigh = Color{0, 1, 0, 1};
    world.Step();
  }
  std::vector<bool> Shown() const {
    std::vector<bool> v;
    for (auto* s : stars) v.push_back(s->activeSelf());
    return v;
  }
  test::SceneTestContext world{0.05f};
  std::vector<GameObject*> stars;
  CanvasGroup* group;
  Text *label, *coins;
  Slider* health;
  Image* fill;
  GameplayUIHandler* hud;
};

TEST(GameplayUIHandlerTest, StarsShowTheLevel) {
  Hud h;
  EXPECT_EQ(h.Shown(), std::vector<bool>(5, false));  // hidden at start
  h.hud->UpdateWantedLevelStars(3);
  EXPECT_EQ(h.Shown(), (std::vector<bool>{true, true, true, false, false}));
  h.hud->UpdateWantedLevelStars(9);
  EXPECT_EQ(h.Shown(), std::vector<bool>(5, true));
  h.hud->UpdateWantedLevelStars(0);
  EXPECT_EQ(h.Shown(), std::vector<bool>(5, false));
  EXPECT_EQ(GameplayUIHandler::Instance(), h.hud);
}

TEST(GameplayUIHandlerTest, BarColourSlidesFromLowToHigh) {
  Hud h;
  struct Case {
    float v;
    Color expected;
  } cases[] = {{1, {0, 1, 0, 1}}, {0, {1, 0, 0, 0.5f}}, {-0.5f, {1, 0, 0, 0.5f}}, {0.5f, {0.5f, 0.5f, 0, 0.75f}}, {2, {0, 1, 0, 1}}};
  for (auto& c : cases) {
    h.hud->UpdateHealthBar(c.v);
    EXPECT_NEAR(h.fill->color.r, c.expected.r, 1e-6) << c.v;
    EXPECT_NEAR(h.fill->color.g, c.expected.g, 1e-6) << c.v;
    EXPECT_NEAR(h.fill->color.a, c.expected.a, 1e-6) << c.v;
  }
  h.hud->UpdateHealthBar(0.25f);
  EXPECT_FLOAT_EQ(h.health->value(), 0.25f);
}

TEST(GameplayUIHandlerTest, CoinsFollowTheSavedBalanceEveryFrame) {
  Hud h;
  EXPECT_EQ(h.coins->text, "0");
  SavedValues::Current().Set("Coins", 1234);
  h.world.Step();
  EXPECT_EQ(h.coins->text, "1234");
}

TEST(GameplayUIHandlerTest, MissionPassedShowsFiveSecondsThenFadesOutIn45Frames) {
  Hud h;
  h.label->color = Color{1, 1, 1, 0.02f};  // left faded out by an earlier message
  h.label->gameObject().SetActive(false);
  h.hud->TriggerMissionCompleteText(false);
  EXPECT_EQ(h.label->text, "Mission Passed!");
  EXPECT_TRUE(h.label->gameObject().activeSelf());
  h.world.Step(99);  // 4.95 s: still the old, nearly invisible alpha
  EXPECT_FLOAT_EQ(h.label->color.a, 0.02f);
  h.world.Step();  // 5 s: full alpha, then the first step of the fade
  EXPECT_NEAR(h.label->color.a, 0.95f, 1e-5);
  h.world.Step(43);
  EXPECT_TRUE(h.label->gameObject().activeSelf());
  h.world.Step();  // the 45th step passes 0.1 and hides the label
  EXPECT_FALSE(h.label->gameObject().activeSelf());
  EXPECT_NEAR(h.label->color.a, std::pow(0.95f, 45.0f), 1e-4);
}

// The five seconds are game time: a pause in the middle holds the message as it is.
TEST(GameplayUIHandlerTest, MissionPassedWaitStandsStillWhilePaused) {
  Hud h;
  h.label->color = Color{1, 1, 1, 0.02f};
  h.hud->TriggerMissionCompleteText(false);
  h.world.Step(40);  // 2 s
  h.world.engine.time().timeScale = 0;
  h.world.Step(200);  // 10 s of real time, none of game time
  EXPECT_FLOAT_EQ(h.label->color.a, 0.02f);
  h.world.engine.time().timeScale = 1;
  h.world.Step(59);  // 4.95 s of game time in all
  EXPECT_FLOAT_EQ(h.label->color.a, 0.02f);
  h.world.Step();
  EXPECT_NEAR(h.label->color.a, 0.95f, 1e-5);
}

TEST(GameplayUIHandlerTest, CanvasOffAndOnKeepsEverythingElse) {
  Hud h;
  h.hud->UpdateWantedLevelStars(2);
  h.hud->off_canvas();
  EXPECT_EQ(h.group->alpha, 0);
  EXPECT_TRUE(h.stars[1]->activeSelf());
  h.hud->on_canvas();
  EXPECT_EQ(h.group->alpha, 1);
  EXPECT_EQ(h.Shown(), (std::vector<bool>{true, true, false, false, false}));
}

TEST(FixedTouchFieldTest, FollowsTheMouseForTheMousePointerOnly) {
  test::SceneTestContext world;
  auto* field = world.SpawnWith<FixedTouchField>("Field");
  world.Step();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  Input& input = Input::Current();

  // Pressed by the mouse (pointer id -1): the mouse position.
  input.QueueMouseMove(Vec2(100, 100));
  world.Step();
  PointerEventData e;
  e.pointerId = -1;
  e.position = Vec2(100, 100);
  field->OnPointerDown(e);
  input.QueueMouseMove(Vec2(110, 95));
  world.Step();
  EXPECT_EQ(field->TouchDist, Vec2(10, -5));
  world.Step();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));

  // A finger id with no touch on the screen stands still: the mouse is not its pointer.
  e.pointerId = 3;
  e.position = Vec2(110, 95);
  field->OnPointerDown(e);
  input.QueueMouseMove(Vec2(130, 95));
  world.Step();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));

  field->OnPointerUp(e);
  world.Step();
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
}

// One finger on the joystick (id 0), one dragging the view (id 1). When the joystick finger
// lifts, the view finger becomes the first of the touch list: the drag must keep following
// finger 1 and never jump to another finger's position.
TEST(FixedTouchFieldTest, KeepsFollowingItsFingerWhenAnEarlierFingerLifts) {
  test::SceneTestContext world;
  auto* field = world.SpawnWith<FixedTouchField>("Field");
  Input& input = Input::Current();
  input.QueueTouch(0, TouchPhase::Began, Vec2(100, 100));
  input.QueueTouch(1, TouchPhase::Began, Vec2(700, 300));
  world.Step();
  PointerEventData e;
  e.pointerId = 1;
  e.position = Vec2(700, 300);
  field->OnPointerDown(e);

  struct Frame {
    bool liftJoystick;
    Vec2 viewFinger;
    Vec2 wantedDist;
  };
  const Frame frames[] = {
      {false, {705, 300}, {5, 0}},
      {true, {710, 301}, {5, 1}},   // the joystick finger lifts (ended, still listed)
      {false, {715, 302}, {5, 1}},  // finger 1 is now index 0
      {false, {715, 302}, {0, 0}},
  };
  for (const Frame& f : frames) {
    if (f.liftJoystick) input.QueueTouch(0, TouchPhase::Ended, Vec2(100, 100));
    input.QueueTouch(1, TouchPhase::Moved, f.viewFinger);
    world.Step();
    EXPECT_EQ(field->TouchDist, f.wantedDist) << "view finger at " << f.viewFinger.x;
  }
}

}  // namespace
}  // namespace cape
