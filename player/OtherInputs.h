#pragma once
// The player's ability input routing: every frame, reads the movement axes (engine axes plus the
// HUD joystick) and the virtual buttons once and hands each value to its ability through that
// ability's setter, so the abilities never read devices: glide, grapple, wall crawl, laser,
// melee and weapon switch. One "Jump" press is the cancel of both the grapple and the crawl.
// Switched off, it first clears every wish it handed on, so no ability keeps acting on a button
// that was held at that moment.
#include "combat/LaserAttack.h"
#include "combat/MeleeCombatSystem.h"
#include "combat/WeaponManager.h"
#include "platform/data/Reflection.h"
#include "player/GlidingSystem.h"
#include "player/GrappleSystem.h"
#include "player/WallCrawlingSystem.h"

namespace cape {

class OtherInputs : public Component {
  CAPE_COMPONENT(OtherInputs)
public:
  void Start() override;
  void Update() override;
  void OnDisable() override;

private:
  bool glide = false;
  bool grapple = false;
  bool cancleWithJumpButton = false;
  Vec3 wallCrawlMove{0.0f};  // (horizontal, 0, vertical), not normalised
  float switchWeapon = 0;
  bool startLaser = false;
  bool meleeAttack = false;
  Ref<GlidingSystem> glidingSystem;
  Ref<GrappleSystem> grappleSystem;
  Ref<WallCrawlingSystem> wallCrawling;
  Ref<LaserAttack> laserAttack;
  Ref<MeleeCombatSystem> meleeCombatSystem;
  Ref<WeaponManager> weaponManager;
};

}  // namespace cape
