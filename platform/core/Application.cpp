/*
 * Passes the game's requests to handlers held in the current engine's ApplicationState, and logs
 * the request when no handler is set.
 */
#include "platform/core/Application.h"

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/data/AssetDatabase.h"

namespace cape::Application {

ApplicationState& State() { return Engine::Current().app(); }

void OpenURL(const std::string& url) {
  if (State().openUrl) State().openUrl(url);
  else Log::Info("open address: " + url);
}

void OpenDocument(const std::string& assetPath) {
  std::string path;
  try {
    path = AssetDatabase::Current().PathOf(assetPath);
  } catch (const DataError&) {
    Log::Warning("could not open document " + assetPath + ": it is not inside the assets folder");
    return;
  }
  // Given an error code, the file check returns false on a failed lookup instead of throwing, so
  // that case ends in the warning too.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::Warning("could not open document " + assetPath + ": " + path + " is no file");
    return;
  }
  if (State().openDocument) State().openDocument(path);
  else Log::Info("open document: " + path);
}

bool SetClipboard(const std::string& text) {
  // A handler that returns false falls through to the log, just like an unset one.
  if (State().setClipboard && State().setClipboard(text)) return true;
  Log::Info("clipboard: " + text);
  return false;
}

}  // namespace cape::Application
