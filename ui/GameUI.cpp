/*
 * Each frame this either holds the open full map's zoom in range or moves the mini-map over the
 * player and refreshes the dashboard, never both. Start first records the full-map camera's
 * position and makes the player's icon, which the later steps rely on. Dashboard readings are
 * pulled through the feed on the vehicle camera's object and turned into text, colours, a needle
 * angle and a bar scale. ShowBigMap switches between the two views, and bigMapOpen tells it
 * whether stored control states are waiting to be given back.
 */
#include "ui/GameUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/kit/map/MapDrag.h"
#include "platform/ui/UiNavigation.h"
#include "ui/GameplayUIHandler.h"

namespace cape {

// ---- The three records in scene data: objects of their members by name ----------------------

namespace {
// Each Members overload is the one list of a record's keys, used for both reading and writing. A
// member left out would not be saved, and its key would be refused as unknown.
template <class F> void Members(GameUI::Panels& r, F&& f) {
  f("tachometer", r.tachometer);
  f("miniMap", r.miniMap);
  f("bigMap", r.bigMap);
  f("vehicleControl", r.vehicleControl);
  f("playerControl", r.playerControl);
}
template <class F> void Members(GameUI::MapUI& r, F&& f) {
  f("playerIcon", r.playerIcon);
  f("miniMapView", r.miniMapView);
  f("bigMapView", r.bigMapView);
  f("mapPlane", r.mapPlane);
}
template <class F> void Members(GameUI::VehicleUI& r, F&& f) {
  f("tachometerNeedle", r.tachometerNeedle);
  f("barShiftGUI", r.barShiftGUI);
  f("speedText", r.speedText);
  f("gearText", r.gearText);
}

// Reading walks the keys found in the data, so a member the data does not mention keeps the value
// it had.
template <class R> struct RecordCodec {
  static void Read(const Json& j, R& r, ReadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a record of named members, found " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      ReadContext::Scope s(ctx, it.key());
      Members(r, [&](const char* key, auto& member) {
        if (it.key() != key) return;
        known = true;
        FieldCodec<std::decay_t<decltype(member)>>::Read(*it, member, ctx);
      });
      if (!known) ctx.Fail("unknown member \"" + it.key() + "\"");
    }
  }
  static Json Write(const R& r) {
    Json out = Json::object();
    // Members takes a mutable reference so that reading can share it; the cast is sound because
    // this lambda only reads.
    Members(const_cast<R&>(r), [&](const char* key, auto& member) {
      out[key] = FieldCodec<std::decay_t<decltype(member)>>::Write(member);
    });
    return out;
  }
};
}  // namespace

// These specializations have to stand before the registration below, which needs the codecs for
// the three record fields.
template <> struct FieldCodec<GameUI::Panels> : RecordCodec<GameUI::Panels> {};
template <> struct FieldCodec<GameUI::MapUI> : RecordCodec<GameUI::MapUI> {};
template <> struct FieldCodec<GameUI::VehicleUI> : RecordCodec<GameUI::VehicleUI> {};

Ref<GameObject> GameUI::instPlayerIcon;
Ref<GameUI> GameUI::instance;

GameUI* GameUI::Instance() { return FindInstance(instance); }

CAPE_REGISTER(GameUI) {
  // A static has no pointer to member, so a lambda that ignores its object supplies it.
  b.stateFn("instPlayerIcon", [](const GameUI&) { return GameUI::instPlayerIcon; });
  b.field("panels", &GameUI::panels);
  b.field("mapUI", &GameUI::mapUI);
  b.field("vehicleUI", &GameUI::vehicleUI);
  b.field("playerCamera", &GameUI::playerCamera);
  b.field("vehicleCamera", &GameUI::vehicleCamera);
  b.field("player", &GameUI::player);
  b.field("bigMapMinSize", &GameUI::bigMapMinSize);
  b.field("bigMapMaxSize", &GameUI::bigMapMaxSize);
  b.state("camera", &GameUI::camera);
  b.state("gearst", &GameUI::gearst);
  b.state("thisAngle", &GameUI::thisAngle);
  b.state("AIVehicleComponent", &GameUI::AIVehicleComponent);
  b.state("curPosBigMap", &GameUI::curPosBigMap);
  b.state("playerControlState", &GameUI::playerControlState);
  b.state("carControlState", &GameUI::carControlState);
  b.state("heliControlState", &GameUI::heliControlState);
  b.state("bigMapOpen", &GameUI::bigMapOpen);
  b.op("ShowBigMap", &GameUI::ShowBigMap);
  b.op("MapSize", &GameUI::MapSize);
}

namespace {
// An empty reference is skipped, so callers need not check panels that may be absent.
void Show(const Ref<GameObject>& o, bool shown) {
  if (GameObject* g = o.get()) g->SetActive(shown);
}
bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

const Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};
}  // namespace

void GameUI::Start() {
  if (Camera* big = mapUI.bigMapView.get()) curPosBigMap = big->transform().position();
  if (PlayerCamera* pc = playerCamera.get()) camera.reset(&pc->transform());
  instPlayerIcon.reset(Instantiate(mapUI.playerIcon, Vec3(0), Quat(1, 0, 0, 0)));
}

void GameUI::Update() {
  // The map key opens the full map while playing and closes it again.
  if (panels.bigMap && Input::GetButtonDown("Map")) {
    // Closing is tested first and without the time or panel conditions, so the key can close the
    // map even while time is stopped.
    if (bigMapOpen) ShowBigMap(false);
    else if (Time::timeScale() > 0 && !UiNavigation::PanelOpen()) ShowBigMap(true);
  }
  if (!player)
    if (PlayerCamera* pc = playerCamera.get()) player = pc->target;
  // With the full map up, the mini-map and dashboard are left as they stand. The key is handled
  // above, so a map opened or closed by it takes the right branch in the same frame.
  if (panels.bigMap && panels.bigMap->activeSelf()) {
    // std::clamp needs bigMapMinSize to be no greater than bigMapMaxSize; with negative sizes the
    // minimum is the one further from zero.
    if (Camera* big = mapUI.bigMapView.get())
      big->orthographicSize = std::clamp(big->orthographicSize, bigMapMinSize, bigMapMaxSize);
    return;
  }
  ShowMiniMapUI();
  // The tachometer is not switched on here: ShowVehicleUI does that once a reading has succeeded.
  if (Driving()) {
    ShowVehicleUI();
    Show(panels.vehicleControl, true);
    Show(panels.playerControl, false);
  } else {
    Show(panels.tachometer, false);
    Show(panels.vehicleControl, false);
    Show(panels.playerControl, true);
  }
}

bool GameUI::Driving() const { return vehicleCamera && vehicleCamera->isActiveAndEnabled(); }

// Heights are measured from the map plane: with the plane at 0 the icon lies at 5 and the camera
// at 10, so the icon stays between them.
void GameUI::ShowMiniMapUI() {
  Transform* p = player.get();
  Transform* plane = mapUI.mapPlane.get();
  if (!p || !plane) return;
  const Vec3 at = p->position();
  if (GameObject* icon = instPlayerIcon.get()) {
    icon->transform().setRotation(Euler(Vec3(90, p->eulerAngles().y, 0)));
    icon->transform().setPosition(Vec3(at.x, plane->position().y + 5, at.z));
  }
  if (Camera* mini = mapUI.miniMapView.get()) {
    // The map turns with the view on screen: the player camera's on foot, the vehicle camera's
    // while driving (the player camera is switched off then and would leave the map frozen).
    const Transform* view = Driving() ? &vehicleCamera->transform() : camera.get();
    const float yaw = view ? view->eulerAngles().y : 0.0f;
    // Pitch 90 looks straight down, and the half turn is added to the view's yaw: 30 becomes 210.
    mini->transform().setRotation(Euler(Vec3(90, yaw + 180, 0)));
    mini->transform().setPosition(Vec3(at.x, plane->position().y + 10, at.z));
  }
}

void GameUI::ShowVehicleUI() {
  AIVehicleComponent.reset(vehicleCamera ? vehicleCamera->gameObject().GetComponent<DashboardFeed>() : nullptr);
  DashboardSource car;
  if (!AIVehicleComponent || !AIVehicleComponent->Read(car)) return;
  if (panels.tachometer && !panels.tachometer->activeSelf()) Show(panels.tachometer, true);

  gearst = car.currentGear;
  if (Text* speed = vehicleUI.speedText.get()) {
    // Whole km/h, cut toward zero (held within 2^30 so that a wild reading cannot overflow).
    const float limit = 1073741824.0f;
    // A NaN would pass through the clamp, so anything not finite shows as 0; 87.9 shows as 87.
    const float v = std::isfinite(car.vehicleSpeed) ? std::clamp(car.vehicleSpeed, -limit, limit) : 0.0f;
    speed->text = std::to_string(static_cast<int>(std::trunc(v)));
  }
  if (Text* gear = vehicleUI.gearText.get()) {
    // An automatic's label also depends on speed: gear 3 at 0.5 km/h shows N, gear 0 at 5 km/h
    // shows R. A manual's label ignores speed.
    if (car.automaticGear) {
      if (gearst >= 1 && car.vehicleSpeed > 1) {
        gear->color = kGreen;
        gear->text = std::to_string(gearst);
      } else if (car.vehicleSpeed > 1) {
        gear->color = kRed;
        gear->text = "R";
      } else {
        gear->color = kWhite;
        gear->text = "N";
      }
    } else if (car.neutralGear) {
      gear->color = kWhite;
      gear->text = "N";
    } else if (car.currentGear != 0) {
      gear->color = kGreen;
      gear->text = std::to_string(car.currentGear);
    } else {
      gear->color = kRed;
      gear->text = "R";
    }
  }
  // 0 rpm gives -175, 3500 gives 0, and from 5300 up the angle stays at 90.
  thisAngle = std::clamp(car.motorRPM / 20 - 175, -180.0f, 90.0f);
  if (Image* needle = vehicleUI.tachometerNeedle.get()) needle->transform().setLocalRotation(Euler(Vec3(0, 0, -thisAngle)));
  if (Image* bar = vehicleUI.barShiftGUI.get()) bar->transform().setLocalScale(Vec3(car.powerShift / 100, 1, 1));
}

void GameUI::ShowBigMap(bool active) {
  if (GameplayUIHandler* hud = GameplayUIHandler::Instance()) {
    if (active && !bigMapOpen) {
      // All three are read before anything is hidden, since visibility in the hierarchy also
      // depends on the parents. The bigMapOpen test keeps a repeated opening from overwriting them
      // with the hidden state.
      playerControlState = Shown(hud->playerControls);
      carControlState = Shown(hud->carControls);
      heliControlState = Shown(hud->heliControls);
      Show(hud->playerControls, false);
      Show(hud->carControls, false);
      Show(hud->heliControls, false);
      Show(hud->HudObject, false);
    } else if (!active && bigMapOpen) {
      Show(hud->playerControls, playerControlState);
      Show(hud->carControls, carControlState);
      Show(hud->heliControls, heliControlState);
      Show(hud->HudObject, true);
    }
    // Closing a map that never opened keeps the controls as they are: there is nothing stored
    // to give back, and hiding them all would leave the player without controls.
  }
  // Set only after the block above, which compares the request with the previous state.
  bigMapOpen = active;
  if (Camera* big = mapUI.bigMapView.get()) {
    // Both opening and closing return the camera to its starting position; the zoom is kept.
    big->transform().setPosition(curPosBigMap);
    big->set_enabled(active);  // each map camera draws the city again: only the one on show
  }
  if (Camera* mini = mapUI.miniMapView.get()) mini->set_enabled(!active);
  if (Transform* plane = mapUI.mapPlane.get())
    if (MapDrag* drag = plane->gameObject().GetComponent<MapDrag>()) drag->set_enabled(active);
  // Closing turns on the driving and on-foot panels together; the next pass through Update's lower
  // half hides those that do not apply.
  Show(panels.bigMap, active);
  Show(panels.miniMap, !active);
  Show(panels.tachometer, !active);
  Show(panels.playerControl, !active);
  Show(panels.vehicleControl, !active);
}

// With the default range, -300 plus 150 gives -150, which Update pulls back to -200.
void GameUI::MapSize(float value) {
  if (Camera* big = mapUI.bigMapView.get()) big->orthographicSize += value;
}

}  // namespace cape
