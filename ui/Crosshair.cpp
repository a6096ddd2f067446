#include "ui/Crosshair.h"

#include <algorithm>
#include <cmath>

#include "combat/Gun.h"
#include "combat/LaserAttack.h"
#include "combat/WeaponManager.h"
#include "platform/ui/UiNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/AssetDatabase.h"
#include "platform/kit/ads/AdNetworks.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/PlayerCamera.h"
#include "vehicles/DriveVehicle.h"

namespace cape {

Ref<Crosshair> Crosshair::instance_;

CAPE_REGISTER(Crosshair) {
  b.field("color", &Crosshair::color);
  b.field("hitColor", &Crosshair::hitColor);
  b.field("outlineColor", &Crosshair::outlineColor);
  b.field("gap", &Crosshair::gap);
  b.field("barLength", &Crosshair::barLength);
  b.field("thickness", &Crosshair::thickness);
  b.field("outline", &Crosshair::outline);
  b.field("hitInner", &Crosshair::hitInner);
  b.field("hitOuter", &Crosshair::hitOuter);
  b.field("hitMarkerSeconds", &Crosshair::hitMarkerSeconds);
  b.field("panels", &Crosshair::panels);
  b.state("reticle", &Crosshair::reticle);
  b.state("hitMarker", &Crosshair::hitMarker);
  b.state("player", &Crosshair::player);
  b.state("aimedBy", &Crosshair::aimedBy_);
  b.state("aimPoint", &Crosshair::aimPoint);
  b.state("screenPoint", &Crosshair::screenPoint);
  b.state("hitTimer", &Crosshair::hitTimer);
  b.state("hits", &Crosshair::hits);
}

namespace {
// A plain rectangle of `size` canvas units centred `at` from its parent's centre; it never
// catches the pointer.
void Mark(GameObject& parent, const std::string& name, Vec2 at, Vec2 size, Color color) {
  GameObject* o = parent.AddChild(std::make_unique<GameObject>(name));
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = r->anchorMax = r->pivot = Vec2(0.5f, 0.5f);
  r->sizeDelta = size;
  r->anchoredPosition = at;
  auto* image = o->AddComponent<Image>();
  image->color = color;
  image->raycastTarget = false;
}

// A group of marks, a point with no size whose position Place() sets.
GameObject* Group(GameObject& parent, const std::string& name) {
  GameObject* o = parent.AddChild(std::make_unique<GameObject>(name));
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = r->anchorMax = Vec2(0, 0);
  r->pivot = Vec2(0.5f, 0.5f);
  r->sizeDelta = Vec2(0, 0);
  o->SetActive(false);
  return o;
}

constexpr float kMuzzleRadius = 0.05f;  // metres around a muzzle that count as touching it

// The layers a gun's projectile stops at: those its template's layer collides with.
LayerMask ShotLayers(const Gun& gun) {
  const TemplateRef& shot = gun.bulletPrefab;
  if (!shot || !shot.asset->data.is_object()) return Physics::DefaultRaycastLayers;
  const Json layer = shot.asset->data.value("layer", Json());
  if (!layer.is_string()) return Physics::DefaultRaycastLayers;
  auto* db = Engine::Current().GetSystem<AssetDatabase>();
  const int index = db ? db->project().NameToLayer(layer.get<std::string>()) : -1;
  if (index < 0) return Physics::DefaultRaycastLayers;
  return LayerMask{static_cast<std::int32_t>(PhysicsWorld::Current().layerCollisions().Row(index))};
}
}  // namespace

Crosshair* Crosshair::Instance() { return FindInstance(instance_); }

void Crosshair::MarkHit() {
  if (Crosshair* c = Instance()) {
    c->hitTimer = c->hitMarkerSeconds;
    ++c->hits;
  }
}

void Crosshair::Awake() { Build(); }

void Crosshair::Build() {
  GameObject& self = gameObject();
  const float t = thickness, o = outline, reach = gap + barLength * 0.5f;
  GameObject* cross = Group(self, "Reticle");
  struct Bar {
    const char* name;
    Vec2 at, size;
  };
  const Bar bars[] = {{"Right", {reach, 0}, {barLength, t}},
                      {"Left", {-reach, 0}, {barLength, t}},
                      {"Top", {0, reach}, {t, barLength}},
                      {"Bottom", {0, -reach}, {t, barLength}},
                      {"Dot", {0, 0}, {t, t}}};
  // Every rim first, then the marks over them (later children are drawn on top).
  for (const Bar& bar : bars) Mark(*cross, std::string(bar.name) + "Rim", bar.at, bar.size + Vec2(2 * o), outlineColor);
  for (const Bar& bar : bars) Mark(*cross, bar.name, bar.at, bar.size, color);
  reticle = cross;

  // Four diagonal strokes, each a run of overlapping squares from hitInner to hitOuter.
  GameObject* marker = Group(self, "HitMarker");
  const float step = t * 0.75f;
  const int squares = std::max(2, static_cast<int>(std::ceil((hitOuter - hitInner) / step)) + 1);
  const Vec2 diagonals[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int pass = 0; pass < 2; ++pass)
    for (int d = 0; d < 4; ++d)
      for (int i = 0; i < squares; ++i) {
        const float along = hitInner + (hitOuter - hitInner) * static_cast<float>(i) / static_cast<float>(squares - 1);
        const Vec2 at = diagonals[d] * (along / std::sqrt(2.0f));
        const std::string name = "Stroke" + std::to_string(d) + "_" + std::to_string(i);
        if (pass == 0) Mark(*marker, name + "Rim", at, Vec2(t + 2 * o), outlineColor);
        else Mark(*marker, name, at, Vec2(t), hitColor);
      }
  hitMarker = marker;
}

bool Crosshair::Blocked() const {
  if (Time::timeScale() <= 0) return true;  // paused, or a mission's end panel
  // A canvas switched off above it (the HUD during a cutscene) draws nothing.
  for (const GameObject* g = &gameObject(); g; g = g->parent())
    if (const auto* canvas = g->GetComponent<Canvas>(); canvas && !canvas->enabled()) return true;
  // Whatever panel waits for the player (the UI's rule for a free pointer), and any listed here.
  if (UiNavigation::PanelOpen()) return true;
  for (const Ref<GameObject>& p : panels)
    if (const GameObject* g = p.get(); g && g->activeInHierarchy()) return true;
  return AdNetworks::Current().fullScreenShowing();
}

bool Crosshair::FindAim(Vec3& point) {
  aimedBy_.clear();
  GameObject* who = player.get();
  if (!who || !who->activeInHierarchy()) {
    who = Engine::Current().FindWithTag("Player");
    player = who;
  }
  if (!who) return false;
  // The view must be the player's own: a cutscene or a vehicle camera takes the orbit camera's place.
  const Camera* cam = Camera::main();
  if (!cam) return false;
  if (const auto* orbit = cam->GetComponent<PlayerCamera>(); orbit && !orbit->enabled()) return false;
  if (const auto* drive = who->GetComponent<DriveVehicle>(); drive && (drive->gettingOnCar || drive->gettingOnBike))
    return false;  // in a vehicle, or on the way in or out

  if (const auto* laser = who->GetComponent<LaserAttack>(); laser && laser->beamOn()) {
    // The beam goes where the centre of the camera's view falls.
    const Transform& c = cam->transform();
    RaycastHit hit;
    point = Physics::Raycast(c.position(), c.forward(), hit, laser->range, laser->detectableLayers)
                ? hit.point
                : c.position() + c.forward() * float(laser->range);
    aimedBy_ = "laser";
    return true;
  }

  const auto* weapons = who->GetComponent<WeaponManager>();
  const Gun* gun = weapons && weapons->isActiveAndEnabled() ? weapons->drawnGun() : nullptr;
  if (!gun || !gun->gameObject().activeInHierarchy()) return false;
  // A shot leaves each muzzle towards the aim point: the first muzzle stands for them all.
  const Transform* muzzle = nullptr;
  for (const Ref<Transform>& sp : gun->shootPoints)
    if ((muzzle = sp.get())) break;
  const Vec3 from = muzzle ? muzzle->position() : gun->transform().position();
  const Transform* aim = gun->aimCorrector.get();
  const Vec3 to = aim ? aim->position() : from + (muzzle ? muzzle->forward() : gun->transform().forward()) * 40.0f;
  point = to;
  const Vec3 way = to - from;
  const float length = Magnitude(way);
  const LayerMask layers = ShotLayers(*gun);
  const Transform* root = who->transform().root();
  auto others = [&](const Collider* col) { return col && col->transform().root() != root; };
  // Point blank: a muzzle already inside someone strikes him where it is.
  bool inside = false;
  for (const Collider* col : Physics::OverlapSphere(from, kMuzzleRadius, layers, false))
    if ((inside = others(col))) break;
  if (inside) {
    point = from;
  } else if (length > 1e-4f) {
    // The nearest thing on the way that is not the hero himself.
    for (const RaycastHit& hit : Physics::RaycastAll(from, way, length, layers)) {
      if (!others(hit.collider.get())) continue;
      point = hit.point;
      break;
    }
  }
  aimedBy_ = "gun";
  return true;
}

void Crosshair::Place(GameObject* mark, Vec2 at) {
  if (!mark) return;
  if (auto* r = mark->GetComponent<RectTransform>()) r->anchoredPosition = at;
}

void Crosshair::LateUpdate() {
  hitTimer -= Time::deltaTime();
  if (hitTimer < 1e-4f) hitTimer = 0;  // gone, whatever the rounding of the frame times
  aimedBy_.clear();
  const UiSpace frame = SpaceOf(gameObject());
  Vec2 at = frame.rect.size * 0.5f;  // the centre, for a hit marker without a crosshair
  bool aiming = false;
  const bool blocked = Blocked();
  Vec3 point;
  if (!blocked && FindAim(point)) {
    aimPoint = point;
    const Camera* cam = Camera::main();
    const Vec3 screen = cam ? cam->WorldToScreenPoint(point) : Vec3(0, 0, -1);
    if (screen.z > 0) {
      aiming = true;
      at = frame.FromScreen(Vec2(screen)) - frame.rect.min;
    }
  }
  if (!aiming) aimedBy_.clear();  // behind the camera
  screenPoint = at;
  Place(reticle.get(), at);
  Place(hitMarker.get(), at);
  if (GameObject* r = reticle.get()) r->SetActive(aiming);
  if (GameObject* h = hitMarker.get()) h->SetActive(!blocked && hitTimer > 0);
}

}  // namespace cape
