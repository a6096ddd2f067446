#pragma once
// The start-up screen: asks once per installation for consent to the privacy policy and the
// terms ("PTC" = 1 once accepted), then fills its bar in three steps of 3 s and opens the intro.
#include <string>

#include "shell/ProgressScreen.h"

namespace cape {

class Splash : public ProgressScreen {
  CAPE_COMPONENT(Splash)
public:
  Ref<GameObject> PrivacyP;  // the consent panel with the accept button and the two links
  std::string privacyPolicyUrl = "docs/privacy.html";  // a document in the assets, read offline
  std::string termsUrl = "docs/terms.html";             // a document in the assets, read offline

  void Start() override;
  void Accept();
  void PrivacyPolicy();
  void Termsandcondiction();

protected:
  float StepSeconds() const override { return 3; }
  int TargetScene() const override { return 2; }
};

}  // namespace cape
