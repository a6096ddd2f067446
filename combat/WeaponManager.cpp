/*
 * Keeps one carried model active at a time and moves between them. Start collects the models and
 * builds the carried list; after that a change sets index and calls Switch, which hides, drops and
 * draws models and updates the animator. Update applies the switch input first and the busy check
 * second, so a weapon scrolled to while busy is put away in the same frame and remembered in
 * previousWeaponIndex until the character is free.
 */
#include "combat/WeaponManager.h"

#include <algorithm>

#include "combat/Gun.h"
#include "platform/core/Engine.h"
#include "player/ThirdPersonUserControl.h"
#include "ui/GameplayUIHandler.h"

namespace cape {

CAPE_REGISTER(WeaponManager) {
  b.field("setectRandomWeaponOnStart", &WeaponManager::setectRandomWeaponOnStart);
  b.state("switchWeap", &WeaponManager::switchWeap);
  b.field("weaponHolder", &WeaponManager::weaponHolder);
  b.field("totalWeapons", &WeaponManager::totalWeapons);
  b.field("equippedWeapons", &WeaponManager::equippedWeapons);
  b.field("startWeaponIndices", &WeaponManager::startWeaponIndices);
  b.state("isHoldingWeapon", &WeaponManager::isHoldingWeapon);
  b.field("currentGunType", &WeaponManager::currentGunType);
  b.state("previousWeaponIndex", &WeaponManager::previousWeaponIndex);
  b.field("canSwitch", &WeaponManager::canSwitch);
  b.field("switchRate", &WeaponManager::switchRate);
  b.state("timeCounter", &WeaponManager::timeCounter);
  b.field("index", &WeaponManager::index);
  b.state("animator", &WeaponManager::animator);
  b.op("Switch", &WeaponManager::Switch);
  b.op("SetSwitchInput", &WeaponManager::SetSwitchInput);
  b.op("DisableAllWeapons", &WeaponManager::DisableAllWeapons);
  b.op("Holster", &WeaponManager::Holster);
  b.op("Reload", &WeaponManager::Reload);
  b.op("PlayReloadAudio", &WeaponManager::PlayReloadAudio);
}

namespace {
bool IsBareHands(const GameObject* weapon) { return weapon && weapon->name.find("Empty") != std::string::npos; }
// A model without a Gun, or an entry whose object is gone, is never exhausted and stays in the
// list.
bool Exhausted(const GameObject* weapon) {
  const Gun* gun = weapon ? weapon->GetComponent<Gun>() : nullptr;
  return gun && gun->bulletsInCurrentMag == 0 && gun->totalBullets == 0;
}
}  // namespace

void WeaponManager::Start() {
  animator = GetComponent<Animator>();
  if (Transform* holder = weaponHolder.get())
    for (int i = 0; i < holder->childCount(); ++i) {
      GameObject& weapon = holder->GetChild(i)->gameObject();
      // Switch hides carried entries only, so models that are not carried have to be hidden here.
      weapon.SetActive(false);
      totalWeapons.emplace_back(&weapon);
      // Added before the start weapons, so bare hands get position 0 when the list began empty.
      if (IsBareHands(&weapon)) equippedWeapons.emplace_back(&weapon);
    }
  // Position 0 is left out of the draw: with 4 models it picks 1 to 3. Fewer than 2 models would
  // leave the range empty.
  if (setectRandomWeaponOnStart && totalWeapons.size() >= 2)
    startWeaponIndices.push_back(Random::Current().RangeInclusive(1, static_cast<int>(totalWeapons.size()) - 1));
  for (int i : startWeaponIndices) {
    if (i < 0 || i >= static_cast<int>(totalWeapons.size())) continue;
    GameObject* weapon = totalWeapons[static_cast<std::size_t>(i)].get();
    // The random pick may repeat a listed index; this check keeps a weapon from being carried
    // twice.
    if (weapon && !IsEquipped(weapon)) equippedWeapons.emplace_back(weapon);
  }
  Switch();
}

void WeaponManager::Switch() {
  for (auto it = equippedWeapons.begin(); it != equippedWeapons.end();) {
    if (GameObject* weapon = it->get()) weapon->SetActive(false);
    // Erasing shifts the later entries down, so index may name another weapon; it falls back to 0
    // even when the dropped gun was not the drawn one.
    if (Exhausted(it->get())) {
      it = equippedWeapons.erase(it);
      index = 0;
    } else {
      ++it;
    }
  }
  // A remembered position may have been removed meanwhile: bare hands then.
  if (index < 0 || index >= static_cast<int>(equippedWeapons.size())) index = 0;
  GameObject* drawn = drawnWeapon();
  if (drawn) drawn->SetActive(true);

  std::string label = kFistLabel;
  if (!drawn || IsBareHands(drawn)) {
    isHoldingWeapon = false;
  } else {
    // A drawn model without a Gun still counts as held, but keeps the fist label and the last
    // currentGunType.
    isHoldingWeapon = true;
    if (const Gun* gun = drawn->GetComponent<Gun>()) {
      currentGunType = gun->gunType;
      label = gun->weaponName;
    }
  }
  ShowLabel(label);
  if (Animator* a = animator.get()) a->SetBool("isHoldingWeapon", isHoldingWeapon);
  timeCounter = 0;
}

void WeaponManager::DisableAllWeapons() {
  previousWeaponIndex = index;
  index = 0;
  Switch();
}

void WeaponManager::Holster() {
  // At index 0 DisableAllWeapons would overwrite the remembered position with 0 and the weapon
  // would not come back.
  if (index == 0) return;
  DisableAllWeapons();
}

void WeaponManager::Reload() {
  if (Gun* gun = drawnGun()) gun->Reload();
}

void WeaponManager::PlayReloadAudio(AudioClipRef reloadAudio) {
  if (Gun* gun = drawnGun()) gun->PlayReloadAudio(reloadAudio);
}

GameObject* WeaponManager::drawnWeapon() const {
  if (index < 0 || index >= static_cast<int>(equippedWeapons.size())) return nullptr;
  return equippedWeapons[static_cast<std::size_t>(index)].get();
}

Gun* WeaponManager::drawnGun() const {
  GameObject* drawn = drawnWeapon();
  return drawn ? drawn->GetComponent<Gun>() : nullptr;
}

bool WeaponManager::IsEquipped(const GameObject* weapon) const {
  return std::any_of(equippedWeapons.begin(), equippedWeapons.end(),
                     [weapon](const Ref<GameObject>& w) { return w.get() == weapon; });
}

// Leaves index and previousWeaponIndex as they are although later entries move down, and does not
// hide the removed model.
void WeaponManager::RemoveEquipped(const GameObject* weapon) {
  auto it = std::find_if(equippedWeapons.begin(), equippedWeapons.end(),
                         [weapon](const Ref<GameObject>& w) { return w.get() == weapon; });
  if (it != equippedWeapons.end()) equippedWeapons.erase(it);
}

std::string WeaponManager::Label() const {
  const GameObject* drawn = drawnWeapon();
  const Gun* gun = drawn && !IsBareHands(drawn) ? drawn->GetComponent<Gun>() : nullptr;
  if (!gun) return kFistLabel;
  return gun->weaponName + "  " + std::to_string(gun->bulletsInCurrentMag) + "/" + std::to_string(gun->totalBullets);
}

bool WeaponManager::IsPlayer() const { return GetComponent<ThirdPersonUserControl>() != nullptr; }

void WeaponManager::ShowLabel(const std::string& label) {
  // Other characters can carry this component too; without the check they would overwrite the
  // player's label.
  if (!IsPlayer()) return;
  if (GameplayUIHandler* hud = GameplayUIHandler::Instance())
    if (Text* text = hud->weaponNameText.get()) text->text = label;
}

bool WeaponManager::Busy() {
  Animator* a = animator.get();
  if (!a) return false;
  for (const char* state : {"isCrawling", "isGliding", "grapple", "DriveBike", "DriveCar"})
    if (a->GetBool(state)) return true;
  return false;
}

void WeaponManager::Update() {
  ShowLabel(Label());
  if (timeCounter < switchRate) timeCounter += Time::deltaTime();
  const int count = static_cast<int>(equippedWeapons.size());
  if (canSwitch && timeCounter >= switchRate && count > 0) {
    // With 3 entries, next runs 0, 1, 2, 0 and previous runs 0, 2, 1, 0. The input is not cleared
    // here, so a held value switches again after each switchRate.
    if (switchWeap > 0) {
      index = index + 1 < count ? index + 1 : 0;
      Switch();
    } else if (switchWeap < 0) {
      index = index - 1 >= 0 ? index - 1 : count - 1;
      Switch();
    }
  }
  if (IsBareHands(drawnWeapon())) canSwitch = true;

  if (Busy()) {
    // Runs once per busy spell: with index already 0, later busy frames leave the remembered
    // position alone.
    if (index != 0) {
      previousWeaponIndex = index;
      index = 0;
      Switch();
    }
  } else if (previousWeaponIndex != 0) {
    index = previousWeaponIndex;
    // Left set, it would redraw this weapon every free frame, and the restarted timeCounter would
    // hold back the switch input.
    previousWeaponIndex = 0;
    Switch();
  }
}

}  // namespace cape
