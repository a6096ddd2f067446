#pragma once
// A gun pickup lying in the world: which weapon it is (a weapon model whose object name
// contains `weaponName`) and the ammunition it carries. It disappears once the player is
// farther away than `destroyDistance`.
#include <string>

#include "platform/data/Reflection.h"

namespace cape {

class IdentifiableGun : public Component {
  CAPE_COMPONENT(IdentifiableGun)
public:
  std::string weaponName;
  int totalBullets = 0;
  int bulletsInCurrentMag = 0;
  float destroyDistance = 0;  // metres from the player

  void Update() override;

private:
  Ref<Transform> playerTransform;
};

}  // namespace cape
