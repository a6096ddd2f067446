/*
 * Alternates two objects by elapsed time. One flag decides both active states in Show, so the
 * halves always get opposite settings, and enabling restarts the cycle on the left.
 */
#include "platform/kit/vehicle/LightBar.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace cape {

CAPE_REGISTER(LightBar) {
  b.field("left", &LightBar::left);
  b.field("right", &LightBar::right);
  b.field("interval", &LightBar::interval);
  b.state("phase", &LightBar::phase);
  b.state("leftLit", &LightBar::leftLit);
}

void LightBar::OnEnable() {
  phase = 0;
  leftLit = true;
  Show();
}

void LightBar::Update() {
  phase += Time::deltaTime();
  if (phase < interval) return;
  // Time beyond the interval is dropped, so one long frame gives one switch.
  phase = 0;
  leftLit = !leftLit;
  Show();
}

void LightBar::Show() {
  if (GameObject* l = left.get()) l->SetActive(leftLit);
  if (GameObject* r = right.get()) r->SetActive(!leftLit);
}

}  // namespace cape
