// The HUD's objective pointer: over the objective in view, held at the edge with a chevron
// towards it otherwise, hidden when the mission shows nothing with a place.
#include <gtest/gtest.h>

#include "missions/My_Level.h"
#include "missions/My_Level_Manager.h"
#include "missions/ObjectiveMarker.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {
namespace {

struct MarkerRig {
  SceneTestContext world;
  GameObject* camera = world.Spawn("Camera");
  GameObject* player = world.Spawn("Player");
  GameObject* mission = world.Spawn("Mission");
  GameObject* objective = world.Spawn("Objective", mission);
  GameObject* canvas = world.Spawn("Canvas");
  GameObject* holder = world.Spawn("Marker", canvas);
  GameObject* iconObject = world.Spawn("Icon", holder);
  ObjectiveMarker* marker = nullptr;
  RectTransform* icon = nullptr;
  Text* label = nullptr;

  MarkerRig() {
    camera->tag = "MainCamera";
    world.Add<Camera>(camera);
    player->tag = "Player";
    world.Add<BoxCollider>(objective)->isTrigger = true;
    world.Add<My_Level>(mission)->objectives = {objective};
    auto* manager = world.SpawnWith<My_Level_Manager>("Missions");
    manager->My_Levels = {mission};
    world.Add<Canvas>(canvas);
    world.Add<RectTransform>(canvas);
    auto* full = world.Add<RectTransform>(holder);
    full->anchorMin = Vec2(0, 0);
    full->anchorMax = Vec2(1, 1);
    full->sizeDelta = Vec2(0, 0);
    marker = world.Add<ObjectiveMarker>(holder);
    icon = world.Add<RectTransform>(iconObject);
    label = world.Add<Text>(iconObject);
    marker->levelManager = manager;
    marker->icon = icon;
    marker->distanceText = label;
    marker->heightOffset = 0;
  }
  Vec2 Frame() const { return SpaceOf(*holder).rect.size; }
};

TEST(ObjectiveMarker, OverTheObjectiveInViewAtTheEdgeOtherwise) {
  // The camera at the origin looks along +Z; the player stands 2 m behind it.
  struct Case {
    const char* what;
    Vec3 place;
    const char* text;
    bool atEdge;
  } cases[] = {
      {"ahead", Vec3(0, 0, 10), "12 m", false},
      {"far to the left", Vec3(-60, 0, 10), "< 61 m", true},
      {"far to the right", Vec3(60, 0, 10), "61 m >", true},
      {"high above", Vec3(0, 80, 10), "^ 81 m", true},
      {"behind, a little left", Vec3(-3, 0, -20), "< 18 m", true},
  };
  for (const Case& c : cases) {
    MarkerRig rig;
    rig.player->transform().setPosition(Vec3(0, 0, -2));
    rig.objective->transform().setPosition(c.place);
    rig.world.Step();
    EXPECT_TRUE(rig.iconObject->activeSelf()) << c.what;
    EXPECT_EQ(rig.label->text, c.text) << c.what;
    const Vec2 p = rig.icon->anchoredPosition, size = rig.Frame();
    const float m = rig.marker->edgeMargin;
    EXPECT_GE(p.x, m - 1e-3f) << c.what;
    EXPECT_LE(p.x, size.x - m + 1e-3f) << c.what;
    EXPECT_GE(p.y, m - 1e-3f) << c.what;
    EXPECT_LE(p.y, size.y - rig.marker->topMargin + 1e-3f) << c.what;
    if (!c.atEdge) EXPECT_NEAR(p.x, size.x / 2, 1) << c.what;  // straight ahead: mid-screen
  }
}

TEST(ObjectiveMarker, HiddenWithoutAMissionOrAPlace) {
  MarkerRig idle;  // the mission is not active
  idle.mission->SetActive(false);
  idle.world.Step();
  EXPECT_FALSE(idle.iconObject->activeSelf());

  MarkerRig placeless;  // its objective has no trigger volume or target
  Destroy(placeless.objective->GetComponent<BoxCollider>());
  placeless.world.Step(2);
  EXPECT_FALSE(placeless.iconObject->activeSelf());

  MarkerRig frozen;  // an end panel or the pause menu holds the game
  frozen.world.Step();
  Time::setTimeScale(0);
  frozen.world.Step();
  EXPECT_FALSE(frozen.iconObject->activeSelf());
  Time::setTimeScale(1);
  frozen.world.Step();
  EXPECT_TRUE(frozen.iconObject->activeSelf());

  MarkerRig done;  // the objective is over
  done.world.Step();
  done.objective->SetActive(false);
  done.world.Step();
  EXPECT_FALSE(done.iconObject->activeSelf());
}

}  // namespace
}  // namespace cape::test
