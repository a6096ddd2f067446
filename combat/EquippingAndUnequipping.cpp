#include "combat/EquippingAndUnequipping.h"

#include <algorithm>

#include "combat/Gun.h"
#include "combat/IdentifiableGun.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

CAPE_REGISTER(EquippingAndUnequipping) {
  b.state("equip", &EquippingAndUnequipping::equip);
  b.field("autoEquip", &EquippingAndUnequipping::autoEquip);
  b.field("canEquip", &EquippingAndUnequipping::canEquip);
  b.field("canUnequip", &EquippingAndUnequipping::canUnequip);
  b.field("maxEquippedWeapon", &EquippingAndUnequipping::maxEquippedWeapon);
  b.field("unequipableWeapons", &EquippingAndUnequipping::unequipableWeapons);
  b.field("equipableFound", &EquippingAndUnequipping::equipableFound);
  b.field("detectionRadius", &EquippingAndUnequipping::detectionRadius);
  b.field("detectionOffset", &EquippingAndUnequipping::detectionOffset);
  b.field("detectableLayers", &EquippingAndUnequipping::detectableLayers);
  b.state("leftBehind", &EquippingAndUnequipping::leftBehind);
  b.state("weaponManager", &EquippingAndUnequipping::weaponManager);
  b.op("UnEquipWeapon", &EquippingAndUnequipping::UnEquipWeapon);
  b.op("SetEquipInput", &EquippingAndUnequipping::SetEquipInput);
}

namespace {
// The `weaponName` that a pickup template's IdentifiableGun (on its root) is given in the data,
// or nullptr when the template carries none. Read from the data, so nothing is spawned to look.
const Json* PickupWeaponName(const TemplateRef& t) {
  // Static because its address is returned and must outlive the call.
  static const Json kEmpty = "";
  if (!t) return nullptr;
  const Json& root = t.asset->data;
  if (!root.contains("components")) return nullptr;
  for (const Json& c : root["components"]) {
    if (c.value("type", "") != "IdentifiableGun") continue;
    if (c.contains("fields") && c["fields"].contains("weaponName")) return &c["fields"]["weaponName"];
    return &kEmpty;
  }
  return nullptr;
}
}  // namespace

void EquippingAndUnequipping::Start() {
  weaponManager = GetComponent<WeaponManager>();
  canEquip = true;
}

void EquippingAndUnequipping::Update() {
  if (canEquip) {
    const std::vector<Collider*> found =
        Physics::OverlapSphere(transform().position() + detectionOffset, detectionRadius, detectableLayers);
    auto inReach = [&](const GameObject* o) {
      return std::any_of(found.begin(), found.end(), [o](const Collider* c) { return c && &c->gameObject() == o; });
    };
    // A drop he has walked away from (or that is gone) can be taken again.
    std::erase_if(leftBehind, [&](const Ref<GameObject>& o) { return !o || !inReach(o.get()); });
    auto isLeftBehind = [&](const GameObject* o) {
      return std::any_of(leftBehind.begin(), leftBehind.end(), [o](const Ref<GameObject>& l) { return l.get() == o; });
    };
    // Only the first pickup returned (past his own drops): two within reach are taken in two frames.
    auto first = std::find_if(found.begin(), found.end(),
                              [&](const Collider* c) { return c && !isLeftBehind(&c->gameObject()); });
    if (first != found.end()) {
      GameObject& pickup = (*first)->gameObject();
      if (pickup.CompareTag("CashPickup")) {
        Destroy(&pickup);
        if (PlayerPrefsManager* prefs = PlayerPrefsManager::Instance()) {
          const int cash = Random::Current().RangeInclusive(kMinCash, kMaxCash);
          prefs->AddPrefs(prefs->coinPrefName, cash);
        }
        return;
      }
      if (const IdentifiableGun* gun = pickup.GetComponent<IdentifiableGun>()) {
        equipableFound = true;
        if (equip || autoEquip) Equip(pickup, gun->weaponName);
        return;
      }
    }
  }
  equipableFound = false;
}

void EquippingAndUnequipping::Equip(GameObject& pickup, const std::string& name) {
  WeaponManager* wm = weaponManager.get();
  if (!wm) return;
  // With a limit of 2, a list of 2 still takes a third entry; a list of 3 drops one first.
  if (static_cast<int>(wm->equippedWeapons.size()) > maxEquippedWeapon) {
    UnEquipWeapon();  // room first; the pickup waits for a later frame
    return;
  }
  const IdentifiableGun* ammo = pickup.GetComponent<IdentifiableGun>();
  const int total = ammo ? ammo->totalBullets : 0;
  const int mag = ammo ? ammo->bulletsInCurrentMag : 0;
  // A copy of the list: dropping a carried weapon changes nothing in totalWeapons, but stays safe.
  const std::vector<Ref<GameObject>> models = wm->totalWeapons;
  for (const Ref<GameObject>& model : models) {
    GameObject* weapon = model.get();
    // A substring match: a pickup named Rifle fits a model named Rifle_01.
    if (!weapon || weapon->name.find(name) == std::string::npos) continue;
    // Must come before the counts are overwritten: a gun already carried leaves its old ammunition
    // in the dropped pickup. It also takes the old entry out before the new one is added below.
    Unequip(*weapon, name);
    if (Gun* gun = weapon->GetComponent<Gun>()) {
      gun->totalBullets = total;
      gun->bulletsInCurrentMag = mag;
    }
    wm->equippedWeapons.emplace_back(weapon);
    Destroy(&pickup);
  }
}

void EquippingAndUnequipping::Unequip(GameObject& weapon, const std::string& name) {
  WeaponManager* wm = weaponManager.get();
  if (!wm || !wm->IsEquipped(&weapon)) return;
  wm->index = 0;
  wm->Switch();
  wm->RemoveEquipped(&weapon);
  if (!canUnequip) return;
  const Gun* gun = weapon.GetComponent<Gun>();
  for (const TemplateRef& t : unequipableWeapons) {
    const Json* pickupName = PickupWeaponName(t);
    if (!pickupName || !pickupName->is_string() || name.find(pickupName->get<std::string>()) == std::string::npos)
      continue;
    // 1 m in front of him, where his next steps go: it stays his own drop, out of the search,
    // until he has left it.
    const Vec3 at = transform().position() + transform().forward();
    GameObject* drop = Instantiate(t, at, Quat(1, 0, 0, 0));
    if (!drop) continue;
    leftBehind.emplace_back(drop);
    if (auto* id = drop->GetComponent<IdentifiableGun>(); id && gun) {
      id->totalBullets = gun->totalBullets;
      id->bulletsInCurrentMag = gun->bulletsInCurrentMag;
    }
  }
}

void EquippingAndUnequipping::UnEquipWeapon() {
  WeaponManager* wm = weaponManager.get();
  if (!wm) return;
  const std::vector<Ref<GameObject>> models = wm->totalWeapons;
  for (const Ref<GameObject>& model : models) {
    GameObject* weapon = model.get();
    // Follows totalWeapons, not the order of taking: with a pistol listed before a rifle and both
    // carried, the pistol goes first even if the rifle was picked up earlier.
    if (weapon && wm->IsEquipped(weapon) && weapon->name != "Empty") {
      Unequip(*weapon, weapon->name);
      return;
    }
  }
}

}  // namespace cape
