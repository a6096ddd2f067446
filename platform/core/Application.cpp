/*
 * Passes the game's address and clipboard requests to the callbacks in the current engine's
 * application state, and logs the text when no callback takes it.
 */
#include "platform/core/Application.h"

#include "platform/core/Engine.h"

namespace cape::Application {

ApplicationState& State() { return Engine::Current().app(); }

void OpenURL(const std::string& url) {
  if (State().openUrl) State().openUrl(url);
  else Log::Info("open address: " + url);
}

bool SetClipboard(const std::string& text) {
  if (State().setClipboard && State().setClipboard(text)) return true;
  Log::Info("clipboard: " + text);
  return false;
}

}  // namespace cape::Application
