#include "platform/core/Application.h"

#include "platform/core/Engine.h"

namespace cape::Application {

ApplicationState& State() { return Engine::Current().app(); }

void OpenURL(const std::string& url) {
  if (State().openUrl) State().openUrl(url);
  else Log::Info("open address: " + url);
}

}  // namespace cape::Application
