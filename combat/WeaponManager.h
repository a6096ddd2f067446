#pragma once
// What a character carries: every weapon model under its weapon holder (`totalWeapons`, in
// child order), the carried ones in switching order (`equippedWeapons`; entry 0 is the
// bare-hands slot, a holder child whose name contains "Empty") and which one is drawn (`index`).
// It switches on the scroll input at most once per `switchRate` seconds, wrapping at both
// ends; holsters to bare hands while the character crawls, glides, hangs on the grapple line or
// drives and gives the weapon back afterwards; drops guns whose magazine and reserve are both
// empty at the next switch; and, for the player, keeps the HUD weapon label up to date.
#include <string>
#include <vector>

#include "combat/GunType.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/data/Reflection.h"

namespace cape {

class Gun;

class WeaponManager : public Component {
  CAPE_COMPONENT(WeaponManager)
public:
  bool setectRandomWeaponOnStart = false;      // add one random weapon to the start weapons
  Ref<Transform> weaponHolder;                 // parent of every weapon model; child order is weapon order
  std::vector<Ref<GameObject>> totalWeapons;   // every holder child, filled before the first frame
  std::vector<Ref<GameObject>> equippedWeapons;  // carried, in switching order; 0 = bare hands
  std::vector<int> startWeaponIndices;         // positions in totalWeapons carried from the start
  GunType currentGunType = GunType::Pistol;    // type of the drawn gun
  bool canSwitch = false;                      // obey the switch input; true for good once bare hands are drawn
  FloatInRange<1, 50, 10> switchRate = 0.1f;  // minimum seconds between two switches
  int index = 0;                               // position of the drawn weapon in equippedWeapons

  // The HUD label while bare hands are drawn.
  static constexpr const char* kFistLabel = "Fist";

  // Draws equippedWeapons[index] (after removing exhausted guns) and hides every other model.
  void Switch();
  // The switch input: above 0 next weapon, below 0 previous.
  void SetSwitchInput(float value) { switchWeap = value; }
  // Bare hands now; the weapon comes back when the character is not busy.
  void DisableAllWeapons();
  // Puts a drawn weapon away now and remembers it, to be drawn again in the first frame the
  // character is not busy; with bare hands drawn it changes nothing (a weapon remembered
  // already stays remembered). Getting into a vehicle calls it before switching this off.
  void Holster();
  // Completes the drawn gun's reload (called by the reload animation).
  void Reload();
  // Plays a reload sound on the drawn gun (called by the reload animation).
  void PlayReloadAudio(AudioClipRef reloadAudio);

  // The drawn entry, or nullptr when the list is empty.
  GameObject* drawnWeapon() const;
  Gun* drawnGun() const;
  bool IsEquipped(const GameObject* weapon) const;
  void RemoveEquipped(const GameObject* weapon);
  // The HUD label of the drawn entry: "Fist", or the gun's name, two spaces and magazine/reserve.
  std::string Label() const;

  void Start() override;
  void Update() override;

private:
  bool IsPlayer() const;
  void ShowLabel(const std::string& label);
  bool Busy();

  float switchWeap = 0;
  bool isHoldingWeapon = false;
  int previousWeaponIndex = 0;  // entry to draw again after a busy state; 0 = none
  float timeCounter = 0;        // seconds since the last switch, counted up to switchRate
  Ref<Animator> animator;
};

}  // namespace cape
