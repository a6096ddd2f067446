/*
 * Samples keyboard, on-screen joystick and virtual buttons once per frame and pushes the results
 * into the ability components beside it. Start looks those components up, and one that is absent
 * is skipped while the others still get their input. The members keep the values last handed on.
 * OnDisable sends neutral values through the same setters that Update uses, so an ability added to
 * one needs its counterpart in the other.
 */
#include "player/OtherInputs.h"

#include "platform/input/Input.h"
#include "ui/GameplayUIHandler.h"

namespace cape {

CAPE_REGISTER(OtherInputs) {
  b.state("glide", &OtherInputs::glide);
  b.state("grapple", &OtherInputs::grapple);
  b.state("cancleWithJumpButton", &OtherInputs::cancleWithJumpButton);
  b.state("wallCrawlMove", &OtherInputs::wallCrawlMove);
  b.state("switchWeapon", &OtherInputs::switchWeapon);
  b.state("startLaser", &OtherInputs::startLaser);
  b.state("meleeAttack", &OtherInputs::meleeAttack);
  b.state("glidingSystem", &OtherInputs::glidingSystem);
  b.state("grappleSystem", &OtherInputs::grappleSystem);
  b.state("wallCrawling", &OtherInputs::wallCrawling);
  b.state("laserAttack", &OtherInputs::laserAttack);
  b.state("meleeCombatSystem", &OtherInputs::meleeCombatSystem);
  b.state("weaponManager", &OtherInputs::weaponManager);
}

void OtherInputs::Start() {
  glidingSystem = GetComponent<GlidingSystem>();
  grappleSystem = GetComponent<GrappleSystem>();
  wallCrawling = GetComponent<WallCrawlingSystem>();
  laserAttack = GetComponent<LaserAttack>();
  meleeCombatSystem = GetComponent<MeleeCombatSystem>();
  weaponManager = GetComponent<WeaponManager>();
}

void OtherInputs::OnDisable() {
  // Switched off (seated in a vehicle, say), the router hands on no more input: the last wishes
  // it passed must not stay held in the abilities.
  glide = grapple = cancleWithJumpButton = startLaser = meleeAttack = false;
  wallCrawlMove = Vec3(0.0f);
  switchWeapon = 0;
  if (GlidingSystem* g = glidingSystem.get()) g->SetGlideInput(false);
  if (GrappleSystem* g = grappleSystem.get()) g->SetGrappleInput(false, false);
  if (WallCrawlingSystem* w = wallCrawling.get()) w->SetCrawlInput(Vec3(0.0f), false);
  if (LaserAttack* l = laserAttack.get()) l->SetLaserInput(false);
  if (MeleeCombatSystem* m = meleeCombatSystem.get()) m->SetMeleeAttackInput(false);
  if (WeaponManager* w = weaponManager.get()) w->SetSwitchInput(0);
}

void OtherInputs::Update() {
  const GameplayUIHandler* hud = GameplayUIHandler::Instance();
  // Without a HUD, or without a joystick on it, the axes come from Input alone.
  const Joystick* stick = hud ? hud->playerJoystick.get() : nullptr;
  // Keyboard and joystick add up unclamped (both together can reach 2).
  const float h = Input::GetAxis("Horizontal") + (stick ? stick->Horizontal() : 0.0f);
  const float v = Input::GetAxis("Vertical") + (stick ? stick->Vertical() : 0.0f);
  const VirtualInput& buttons = VirtualInput::Layer(1);

  // Read before the abilities are fed, because the grapple and the wall crawl both receive this
  // same press.
  cancleWithJumpButton = buttons.GetButtonDown("Jump");
  // Any movement at all is a glide wish; whether he glides is the glide's own decision.
  glide = v != 0 || h != 0;
  if (GlidingSystem* g = glidingSystem.get()) g->SetGlideInput(glide);
  // True only in the frame the button goes down. GrappleSystem starts a pull on one press and lets
  // go on the next, so a held state would switch the pull on and off from frame to frame.
  grapple = buttons.GetButtonDown("Fire1");
  if (GrappleSystem* g = grappleSystem.get()) g->SetGrappleInput(grapple, cancleWithJumpButton);
  // The vertical axis goes into z and y stays 0: h = 0.5 with v = 1 gives (0.5, 0, 1).
  wallCrawlMove = Vec3(h, 0, v);
  if (WallCrawlingSystem* w = wallCrawling.get()) w->SetCrawlInput(wallCrawlMove, cancleWithJumpButton);
  // Laser and melee take the held state, true for as long as the button stays down, unlike the
  // one-frame presses above.
  startLaser = buttons.GetButton("Fire2");
  if (LaserAttack* l = laserAttack.get()) l->SetLaserInput(startLaser);
  meleeAttack = buttons.GetButton("Fire3");
  if (MeleeCombatSystem* m = meleeCombatSystem.get()) m->SetMeleeAttackInput(meleeAttack);
  switchWeapon = buttons.GetAxis("Mouse ScrollWheel");
  if (WeaponManager* w = weaponManager.get()) w->SetSwitchInput(switchWeapon);
}

}  // namespace cape
