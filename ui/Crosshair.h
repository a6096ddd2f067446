#pragma once
// The HUD's crosshair and hit marker. The crosshair shows while the player has a gun drawn or
// fires the laser, at the place on the screen where the shots go: for a gun, the point where
// the line from its muzzle to its aim point (player/CameraAimPoint.h) first meets what its
// projectile stops at, else the aim point itself; for the laser, the centre of the camera's
// view that the beam follows. It hides with bare hands, in a vehicle, in a cutscene (the orbit
// camera off, or a canvas above it off), while the game is frozen, while a full-screen ad or
// one of `panels` is up, and when the point lies behind the camera.
//
// The hit marker is a short-lived X around the crosshair (or the screen's centre when the
// crosshair is hidden: a punch) that the player's hits light (combat/PlayerHits.h): it shows
// for `hitMarkerSeconds` after the latest hit, and hides with the crosshair's other reasons.
//
// Both are built under this object at awake from the fields below, as thin bars and squares
// with a dark outline so they read over any street. The object itself should fill its parent
// (anchors 0..1): the two marks are placed in its frame. Nothing of it catches the pointer.
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "platform/math/Math.h"

namespace cape {

class GameObject;
class RectTransform;

class Crosshair : public Component {
  CAPE_COMPONENT(Crosshair)
public:
  Color color{1, 1, 1, 0.95f};           // the crosshair's bars
  Color hitColor{1, 0.3f, 0.22f, 1};     // the hit marker
  Color outlineColor{0, 0, 0, 0.6f};     // the rim around every mark
  FloatIn<0, 40> gap{6};                 // canvas units from the centre to each bar's inner end
  FloatIn<1, 40> barLength{10};          // canvas units
  FloatIn<1, 10> thickness{2};           // canvas units, also the centre dot's size
  FloatIn<0, 5> outline{1};              // canvas units of rim on each side
  FloatIn<1, 60> hitInner{8};            // the hit marker's strokes: from this distance from the centre...
  FloatIn<1, 60> hitOuter{15};           // ...to this one, canvas units along each diagonal
  FloatIn<0, 5> hitMarkerSeconds{0.3f};  // seconds the marker stays after the latest hit
  std::vector<Ref<GameObject>> panels;   // while any of these is up, nothing shows

  // Lights the hit marker of the scene's crosshair, if there is one.
  static void MarkHit();
  static Crosshair* Instance();

  // What the crosshair follows this frame: "gun", "laser", or "" when it is hidden.
  const std::string& aimedBy() const { return aimedBy_; }

  void Awake() override;
  void LateUpdate() override;

private:
  void Build();
  // Where this frame's shots go (world), or false when nothing aims: sets aimedBy_.
  bool FindAim(Vec3& point);
  bool Blocked() const;
  void Place(GameObject* mark, Vec2 at);

  static Ref<Crosshair> instance_;
  Ref<GameObject> reticle;    // the crosshair's marks (built at awake)
  Ref<GameObject> hitMarker;  // the hit marker's marks (built at awake)
  Ref<GameObject> player;     // the object tagged "Player" that aims
  std::string aimedBy_;
  Vec3 aimPoint{0.0f};        // world point the shots go to
  Vec2 screenPoint{0, 0};     // where the marks sit, in this object's frame (canvas units from its corner)
  float hitTimer = 0;         // seconds the hit marker still shows
  int hits = 0;               // hits marked since this crosshair woke
};

}  // namespace cape
