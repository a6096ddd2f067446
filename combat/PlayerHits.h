#pragma once
// Where the player's shots, blows and beam land: each damage dealer of the player's tells this
// one place just before it hurts a target, and a hit that counts shows on the HUD's hit marker
// (ui/Crosshair.h). A hit counts when the target is still alive and is not the player himself;
// a scene without a crosshair simply has nobody to show it.
namespace cape {

class IDamageable;

class PlayerHits {
public:
  // `target` is about to take damage dealt by the player.
  static void Landing(const IDamageable& target);
  // Whether a hit on `target` would show: alive, and not part of the player's own hierarchy.
  static bool Counts(const IDamageable& target);
};

}  // namespace cape
