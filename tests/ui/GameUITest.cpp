// The driving screen and maps beyond what the runner's scenarios show: the zoom snapping back
// one frame after a step past the range, a dashboard with nobody in the seat, wild speeds, the
// records of the scene data failing with their place, the map pan keeping the ground under the
// pointer, and the markers that put vehicles, police and objectives on the maps.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/kit/map/MapDrag.h"
#include "platform/kit/vehicle/CarController.h"
#include "platform/kit/vehicle/VehicleCamera.h"
#include "tests/support/LoadError.h"
#include "tests/support/SceneTestContext.h"
#include "tests/support/DumpedFields.h"
#include "ui/GameUI.h"
#include "ui/MapMarker.h"

namespace cape {
namespace {

// A GameUI with its panels, a full-map camera and a vehicle camera with its feed.
struct MapRig {
  // Must stay the first member: the initialisers below run in declaration order and spawn into
  // this world.
  test::SceneTestContext world{0.05f};
  GameObject* bigMap = world.Spawn("BigMap");
  GameObject* miniMap = world.Spawn("MiniMap");
  GameObject* tachometer = world.Spawn("Tachometer");
  Camera* big = world.SpawnWith<Camera>("BigMapCamera");
  Camera* vehicleCam = world.SpawnWith<Camera>("VehicleCamera");
  // Sits on the vehicle camera's own object, where the tests later add a VehicleCamera beside it.
  DashboardFeed* feed = vehicleCam->gameObject().AddComponent<DashboardFeed>();
  Text* speed = world.SpawnWith<Text>("Speed");
  Text* gear = world.SpawnWith<Text>("Gear");
  GameUI* ui = world.SpawnWith<GameUI>("UI");

  MapRig() {
    big->orthographic = true;
    // Map sizes are negative in this rig; -140 lies inside the range of -160 to -40 set below, so
    // the first frame has nothing to correct.
    big->orthographicSize = -140;
    vehicleCam->set_enabled(false);
    ui->panels.bigMap.reset(bigMap);
    ui->panels.miniMap.reset(miniMap);
    ui->panels.tachometer.reset(tachometer);
    ui->mapUI.bigMapView.reset(big);
    ui->vehicleCamera.reset(vehicleCam);
    ui->vehicleUI.speedText.reset(speed);
    ui->vehicleUI.gearText.reset(gear);
    ui->bigMapMinSize = -160;
    ui->bigMapMaxSize = -40;
    bigMap->SetActive(false);
    tachometer->SetActive(false);
    // Runs after the wiring, so the first frame already finds the panels, cameras and labels set.
    world.Step(1);
  }
};

TEST(GameUI, ZoomPastTheRangeStandsUntilTheNextFrameThenSnapsBack) {
  MapRig rig;
  rig.ui->ShowBigMap(true);
  // MapSize adds to the current size: -140 + 500 = 360, far above the maximum of -40, and the next
  // frame brings it back to -40.
  rig.ui->MapSize(500);
  EXPECT_FLOAT_EQ(rig.big->orthographicSize, 360);  // the step itself is not held
  rig.world.Step(1);
  EXPECT_FLOAT_EQ(rig.big->orthographicSize, -40);
  // From -40 this goes to -1040, so the following frame has to stop at the other end of the range,
  // -160.
  rig.ui->MapSize(-1000);
  rig.world.Step(1);
  EXPECT_FLOAT_EQ(rig.big->orthographicSize, -160);
}

TEST(GameUI, ReopeningPutsTheFullMapCameraBackWhereItStarted) {
  MapRig rig;
  const Vec3 start = rig.big->transform().position();
  rig.ui->ShowBigMap(true);
  // Moves the camera only in x and z, as a drag over the map would; the height stays the same.
  rig.big->transform().setPosition(start + Vec3(30, 0, -12));  // dragged away
  rig.ui->ShowBigMap(false);
  rig.ui->ShowBigMap(true);
  EXPECT_LT(Distance(rig.big->transform().position(), start), 1e-4f);
}

TEST(GameUI, VehicleCameraOnWithNobodyInTheSeatShowsNoDashboard) {
  MapRig rig;
  rig.vehicleCam->set_enabled(true);
  // Valid readings are present, so the panel can stay hidden only because nobody drives.
  rig.feed->SetReadings(50, 2, 3000, 10);
  rig.world.Step(2);
  EXPECT_FALSE(rig.tachometer->activeSelf());
  rig.feed->Drive(rig.world.Spawn("Car"));
  rig.world.Step(1);
  EXPECT_TRUE(rig.tachometer->activeSelf());
  EXPECT_EQ(rig.speed->text, "50");
  rig.feed->Leave();  // the camera goes off with the seat
  rig.world.Step(1);
  EXPECT_FALSE(rig.tachometer->activeSelf());
}

TEST(GameUI, SpeedLabelStaysAWholeNumberForWildReadings) {
  struct Case {
    float speed;
    const char* text;
  };
  // Each case has its own rig, so no label carries over. The huge speeds do not fit a 32-bit int
  // and are expected to stop at 2^30 = 1073741824 on either side; NaN reads as 0, and -0.5 must
  // give "0", not "-0".
  for (const Case& c : {Case{1e12f, "1073741824"}, Case{-1e12f, "-1073741824"}, Case{NAN, "0"}, Case{-0.5f, "0"}}) {
    SCOPED_TRACE(c.text);
    MapRig rig;
    rig.feed->Drive(rig.world.Spawn("Car"));
    rig.feed->SetReadings(c.speed, 1, 0, 0);
    rig.world.Step(1);
    EXPECT_EQ(rig.speed->text, c.text);
  }
}

// The readings of a real car reach the dashboard through the vehicle camera that follows it:
// the car counts reverse as -1 and neutral as 0, the dashboard's gear 0 is reverse, and the
// speedometer reads the size of the speed.
TEST(GameUI, DashboardReadsTheCarTheVehicleCameraFollows) {
  struct Case {
    const char* name;
    float speed;  // km/h along the car's forward
    int gear;
    bool automatic, neutral;
    const char* speedText;
    const char* gearText;
  };
  // The speeds are cut, not rounded: -12.7 shows "12" and 54.9 shows "54". Both neutral cases have
  // gear 0, which the dashboard's own numbering takes for reverse, so they check that "N" wins
  // over "R".
  for (const Case& c : {Case{"manual backing up", -12.7f, -1, false, false, "12", "R"},
                        Case{"automatic backing up", -8.2f, -1, true, false, "8", "R"},
                        Case{"automatic third", 54.9f, 3, true, false, "54", "3"},
                        Case{"manual neutral rolling", 20.4f, 0, false, true, "20", "N"},
                        Case{"automatic neutral standing", 0, 0, true, true, "0", "N"}}) {
    SCOPED_TRACE(c.name);
    MapRig rig;
    // The follow camera shares an object with the feed; its target is the link by which the car's
    // values reach the dashboard.
    VehicleCamera* follow = rig.vehicleCam->gameObject().AddComponent<VehicleCamera>();
    CarController* car = rig.world.SpawnWith<CarController>("Car");  // no body: the readings stay put
    follow->target.reset(&car->transform());
    car->vehicleSpeed = c.speed;
    car->currentGear = c.gear;
    car->automaticGear = c.automatic;
    car->neutralGear = c.neutral;
    car->motorRPM = 5300;
    car->powerShift = 40;
    rig.vehicleCam->set_enabled(true);
    rig.world.Step(1);
    EXPECT_TRUE(rig.tachometer->activeSelf());
    EXPECT_EQ(rig.speed->text, c.speedText);
    EXPECT_EQ(rig.gear->text, c.gearText);
    EXPECT_FLOAT_EQ(rig.feed->powerShift, 40);
    // Reads the angle through the field dump instead of a member; 5300 rpm is expected to give 90
    // degrees in every case, whatever the gear or speed.
    EXPECT_EQ(test::DumpedField(rig.ui->gameObject(), "GameUI", "thisAngle"), 90.0);
  }
}

// The gear label from the dashboard's readings, each rule and its edges: an automatic box shows
// its gear in green above 1 km/h, "R" in red when rolling in gear 0 and "N" in white at a
// standstill; a manual box shows "N" in white out of gear, its gear in green, "R" in red for 0.
TEST(GameUI, GearLabelFollowsTheGearboxRules) {
  const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
  struct Case {
    const char* name;
    bool automatic, neutral;
    int gear;
    float speed;
    const char* text;
    Color color;
  };
  for (const Case& c : {Case{"automatic second", true, false, 2, 30, "2", green},
                        Case{"automatic first just above 1 km/h", true, false, 1, 1.01f, "1", green},
                        Case{"automatic first at 1 km/h", true, false, 1, 1, "N", white},
                        Case{"automatic reverse rolling", true, false, 0, 5, "R", red},
                        Case{"automatic reverse standing", true, false, 0, 0, "N", white},
                        Case{"automatic ignores neutral", true, true, 3, 40, "3", green},
                        Case{"manual out of gear", false, true, 4, 40, "N", white},
                        Case{"manual fourth", false, false, 4, 0, "4", green},
                        Case{"manual reverse", false, false, 0, 10, "R", red}}) {
    SCOPED_TRACE(c.name);
    MapRig rig;
    rig.feed->Drive(rig.world.Spawn("Car"));
    rig.feed->SetReadings(c.speed, c.gear, 0, 0);
    rig.feed->SetGearbox(c.automatic, c.neutral);
    rig.gear->text = "?";
    rig.world.Step(1);
    EXPECT_EQ(rig.gear->text, c.text);
    EXPECT_EQ(rig.gear->color, c.color);
  }
}

// Opening the full map while driving hides the dashboard (and stops updating it); closing it
// brings the dashboard back with the next frame.
TEST(GameUI, TheFullMapHidesTheDashboardWhileOpen) {
  MapRig rig;
  rig.feed->Drive(rig.world.Spawn("Car"));
  rig.feed->SetReadings(50, 2, 3000, 10);
  rig.world.Step(1);
  ASSERT_TRUE(rig.tachometer->activeSelf());
  rig.ui->ShowBigMap(true);
  rig.world.Step(2);
  EXPECT_TRUE(rig.bigMap->activeSelf());
  EXPECT_FALSE(rig.miniMap->activeSelf());
  EXPECT_FALSE(rig.tachometer->activeSelf());
  rig.ui->ShowBigMap(false);
  rig.world.Step(1);
  EXPECT_TRUE(rig.tachometer->activeSelf());
  EXPECT_TRUE(rig.miniMap->activeSelf());
}

TEST(GameUI, VehicleCameraOnAVehicleThatIsNotACarShowsNoDashboard) {
  MapRig rig;
  VehicleCamera* follow = rig.vehicleCam->gameObject().AddComponent<VehicleCamera>();
  // The target is a valid transform whose object has no CarController, so there is a vehicle to
  // follow but no car to read.
  follow->target.reset(&rig.world.Spawn("Helicopter")->transform());
  rig.feed->SetReadings(50, 2, 3000, 10);  // left over from a scripted ride
  rig.vehicleCam->set_enabled(true);
  rig.world.Step(2);
  EXPECT_FALSE(rig.tachometer->activeSelf());
}

TEST(GameUI, MiniMapTurnsWithTheVehicleCameraWhileDriving) {
  MapRig rig;
  Camera* mini = rig.world.SpawnWith<Camera>("MiniMapCamera");
  GameObject* plane = rig.world.Spawn("MapPlane");
  plane->transform().setPosition(Vec3(0, 45, 0));
  rig.ui->mapUI.miniMapView.reset(mini);
  rig.ui->mapUI.mapPlane.reset(&plane->transform());
  rig.ui->player.reset(&rig.world.Spawn("Hero")->transform());
  // Set while the vehicle camera is still off, so the first check shows that a disabled camera's
  // heading is ignored.
  rig.vehicleCam->transform().setRotation(Euler(Vec3(10, 70, 0)));  // behind a car heading 70
  rig.world.Step(1);
  EXPECT_NEAR(Angle(mini->transform().rotation(), Euler(Vec3(90, 180, 0))), 0, 0.01f);  // on foot, no camera
  rig.vehicleCam->set_enabled(true);
  rig.world.Step(1);
  // The camera's heading is added to the on-foot yaw: 180 + 70 = 250. Its pitch of 10 must not
  // tilt the map, which keeps looking straight down at 90.
  EXPECT_NEAR(Angle(mini->transform().rotation(), Euler(Vec3(90, 250, 0))), 0, 0.01f);
}

using BadCase = test::BadComponentCase;

// A subclass of its own gives these cases their own suite name, while the loading and the
// comparison stay in the shared base.
class GameUIBadDataTest : public test::BadComponentDataTest {};

TEST_P(GameUIBadDataTest, FailsTheLoadNamingTheFileAndTheMember) {
  ExpectTheCaseError();
}

// Each entry becomes component 0 of object 0, named "X", hence the common start of the expected
// paths. "/X" therefore points at the very object being loaded: it exists, and WrongComponent
// fails only on the missing component type. The lambda names each test after its case, so the
// names must be unique and use only characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameUIBadDataTest,
    ::testing::Values(
        BadCase{"UnknownPanel", R"({"type": "GameUI", "fields": {"panels": {"tacho": null}}})",
                "/objects/0/components/0/fields/panels/tacho: unknown member \"tacho\""},
        BadCase{"RecordNotAnObject", R"({"type": "GameUI", "fields": {"vehicleUI": ["/X"]}})",
                "/objects/0/components/0/fields/vehicleUI: expected a record of named members, found a list"},
        BadCase{"MissingTarget", R"({"type": "GameUI", "fields": {"mapUI": {"mapPlane": "/Nowhere"}}})",
                "/objects/0/components/0/fields/mapUI/mapPlane: no object at path \"/Nowhere\""},
        BadCase{"WrongComponent", R"({"type": "GameUI", "fields": {"vehicleUI": {"speedText": "/X"}}})",
                "/objects/0/components/0/fields/vehicleUI/speedText: object \"/X\" has no component of the referenced type"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapDrag, TheGroundUnderThePointerStaysUnderIt) {
  struct Case {
    float size, yaw;
  };
  // Covers both signs of the size and a turned camera, since a pan that ignored either would still
  // pass with size 50 and yaw 0.
  for (const Case& c : {Case{50, 0}, Case{-50, 0}, Case{-140, 180}, Case{80, 37}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " yaw " << c.yaw);
    test::SceneTestContext world;
    Camera* cam = world.SpawnWith<Camera>("Map");
    cam->orthographic = true;
    cam->orthographicSize = c.size;
    cam->transform().SetPositionAndRotation(Vec3(10, 60, -5), Euler(Vec3(90, c.yaw, 0)));
    // The camera looks straight down from y = 60, so a depth of 60 puts the point at y = 0.
    const Vec3 start(300, 200, 60);  // a screen point on the ground (60 m below the camera)
    const Vec3 ground = cam->ScreenToWorldPoint(start);
    const Vec2 move(40, -25);
    // The camera moves while the ground point stays, so that point must now project to where the
    // pointer went: (300 + 40, 200 - 25) = (340, 175).
    cam->transform().setPosition(cam->transform().position() +
                                 MapDrag::PanFor(*cam, move, static_cast<float>(cam->targetHeight())));
    const Vec3 now = cam->WorldToScreenPoint(ground);
    EXPECT_NEAR(now.x, start.x + move.x, 0.05f);
    EXPECT_NEAR(now.y, start.y + move.y, 0.05f);
    // A pan may only slide the camera sideways; a change of height would also alter the depth of
    // the ground.
    EXPECT_NEAR(cam->transform().position().y, 60, 1e-4f);
  }
}

}  // namespace
}  // namespace cape

namespace cape {
namespace {

// Builds the template in memory, so no file has to exist at the path given. The name in the data
// is what the tests look up as "/TestIcon".
TemplateRef IconTemplate() {
  auto t = std::make_shared<Template>();
  t->file = "templates/TestIcon.json";
  t->data = Json::parse(R"({"name": "TestIcon"})");
  TemplateRef ref;
  ref.asset = t;
  return ref;
}

TEST(MapMarker, ASceneWithoutMapsGetsNoIcon) {
  test::SceneTestContext world;
  GameObject* car = world.Spawn("Car");
  car->AddComponent<MapMarker>()->icon = IconTemplate();
  // Steps two frames so that an icon created late would still be caught.
  world.Step(2);
  EXPECT_EQ(world.engine.FindObject("/TestIcon"), nullptr);
}

TEST(MapMarker, IconKeepsAboveTheMapPlaneAtTheObjectWithItsHeadingOnly) {
  test::SceneTestContext world;
  GameUI* ui = world.SpawnWith<GameUI>("UI");
  GameObject* plane = world.Spawn("MapPlane");
  plane->transform().setPosition(Vec3(0, 45, 0));
  ui->mapUI.mapPlane.reset(&plane->transform());
  GameObject* car = world.Spawn("Car");
  car->transform().SetPositionAndRotation(Vec3(12, 1, -7), Euler(Vec3(10, 70, 15)));  // on a slope
  MapMarker* marker = car->AddComponent<MapMarker>();
  marker->icon = IconTemplate();
  world.Step(1);
  EXPECT_EQ(test::DumpedField(*car, "MapMarker", "instIcon"), "/TestIcon");
  GameObject* icon = world.engine.FindObject("/TestIcon");
  ASSERT_NE(icon, nullptr);
  // Moved only after the icon exists, so the check below shows that it follows the car and is not
  // merely placed once.
  car->transform().setPosition(Vec3(-30, 2, 18));
  world.Step(1);
  // x and z come from the car, but the height comes from the plane: 45 + 4 = 49, regardless of the
  // car's own y of 2.
  EXPECT_LT(Distance(icon->transform().position(), Vec3(-30, 49, 18)), 1e-4f);
  // Only the heading of 70 is kept from the car's rotation; its pitch of 10 and roll of 15 are
  // dropped, and the 90 lays the icon flat.
  EXPECT_LT(Angle(icon->transform().rotation(), Euler(Vec3(90, 70, 0))), 0.05f);

  // No frame is stepped between these calls and their checks: the icon must hide and show at once
  // with the marker.
  marker->set_enabled(false);
  EXPECT_FALSE(icon->activeSelf());
  marker->set_enabled(true);
  EXPECT_TRUE(icon->activeSelf());
  Destroy(car);
  // The icon is a separate root object, so it does not go as a child of the car; by the end of
  // this frame it must be gone too.
  world.Step(1);
  EXPECT_EQ(world.engine.FindObject("/TestIcon"), nullptr);
}

}  // namespace
}  // namespace cape
