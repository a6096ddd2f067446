#pragma once
// The player's pickups. Every frame it looks for one pickup in a sphere around him: a cash
// pickup ("CashPickup") adds 10 to 49 coins to the saved balance; a gun pickup (IdentifiableGun)
// is taken into the carried list with its ammunition when `autoEquip` is on (or an equip request
// is pending). Taking a gun already carried drops the carried one as a pickup with its own
// ammunition; with a full list the first carried gun is dropped instead and the pickup waits.
// A dropped gun lands 1 m in front of him and is not taken again while it is still within his reach
// (`leftBehind`): only once a search no longer finds it is it an ordinary pickup again, so
// walking on never swaps the same two guns back and forth.
#include <string>
#include <vector>

#include "combat/WeaponManager.h"
#include "platform/data/Reflection.h"
#include "platform/data/Template.h"

namespace cape {

class EquippingAndUnequipping : public Component {
  CAPE_COMPONENT(EquippingAndUnequipping)
public:
  bool autoEquip = false;      // take a gun pickup as soon as it is within reach
  bool canEquip = true;        // the pickup search runs only while true
  bool canUnequip = true;      // a dropped weapon leaves a pickup in the world
  int maxEquippedWeapon = 0;   // a gun is taken only while the list holds at most this many entries
  std::vector<TemplateRef> unequipableWeapons;  // pickup templates (with IdentifiableGun) that drops spawn
  bool equipableFound = false; // a gun pickup was within reach in the last search
  float detectionRadius = 0;   // metres
  Vec3 detectionOffset{0.0f};  // centre of the sphere from the player's position, world axes
  LayerMask detectableLayers;  // layers of pickups

  // Coins a cash pickup adds: 10 to 49, uniform.
  static constexpr int kMinCash = 10;
  static constexpr int kMaxCash = 49;

  // An equip request for the next search (a gun pickup within reach is then taken even
  // without autoEquip).
  void SetEquipInput(bool value) { equip = value; }
  // Drops the first carried gun, in holder order.
  void UnEquipWeapon();

  void Start() override;
  void Update() override;

private:
  void Equip(GameObject& pickup, const std::string& name);
  void Unequip(GameObject& weapon, const std::string& name);

  bool equip = false;
  std::vector<Ref<GameObject>> leftBehind;  // pickups he dropped and has not left yet
  Ref<WeaponManager> weaponManager;
};

}  // namespace cape
