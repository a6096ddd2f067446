/*
 * Sets the alert from the current reachability on every update, so it also disappears by itself
 * once a connection returns.
 */
#include "shell/internetChecker.h"

namespace cape {

CAPE_REGISTER(internetChecker) {
  b.field("AlertCanvas", &internetChecker::AlertCanvas);
  b.op("Quit", &internetChecker::Quit);
}

void internetChecker::Update() {
  const bool offline = Application::internetReachability() == NetworkReachability::NotReachable;
  if (AlertCanvas) AlertCanvas->SetActive(offline);
}

void internetChecker::Quit() { Application::Quit(); }

}  // namespace cape
