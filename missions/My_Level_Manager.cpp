/*
 * Runs a mission from briefing to end panel, with currentLevelIndex picking the mission's entry in
 * each per-mission list. Start loads the saved indices and fills the briefing; the start
 * operations then activate the objects of that mission. my_level_complete saves progress before it
 * freezes time, while my_level_failed saves nothing. Both reset the wanted level through
 * registered names, so this code does not depend on that component's class. The buttons then load
 * another scene, where a new manager's Start sets time running again.
 */
#include "missions/My_Level_Manager.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "player/PlayerHealthManager.h"
#include "shell/PlayerPrefsManager.h"

namespace cape {

// Static, so the value set by next_click outlives this component when the scene is replaced.
bool My_Level_Manager::adoncomplete = false;

CAPE_REGISTER(My_Level_Manager) {
  b.field("currentLevelIndex", &My_Level_Manager::currentLevelIndex);
  b.field("My_Levels", &My_Level_Manager::My_Levels);
  b.field("My_Objectives", &My_Level_Manager::My_Objectives);
  b.field("My_obj_images", &My_Level_Manager::My_obj_images);
  b.field("level_objects", &My_Level_Manager::level_objects);
  b.field("failed_panel", &My_Level_Manager::failed_panel);
  b.field("complete_panel", &My_Level_Manager::complete_panel);
  b.field("objective_panel", &My_Level_Manager::objective_panel);
  b.field("objectiveUIText", &My_Level_Manager::objectiveUIText);
  b.field("objective_image", &My_Level_Manager::objective_image);
  b.field("wanted_level_manager", &My_Level_Manager::wanted_level_manager);
  b.field("otherGameLinkA", &My_Level_Manager::otherGameLinkA);
  b.field("otherGameLinkB", &My_Level_Manager::otherGameLinkB);
  b.state("levelsCounter", &My_Level_Manager::levelsCounter);
  b.state("selectedLevel", &My_Level_Manager::selectedLevel);
  b.stateFn("adoncomplete", [](const My_Level_Manager&) { return My_Level_Manager::adoncomplete; });
  b.op("start_btn_click", &My_Level_Manager::start_btn_click);
  b.op("Set_Level_GamePlay", &My_Level_Manager::Set_Level_GamePlay);
  b.op("ShowObjectivePanel", &My_Level_Manager::ShowObjectivePanel);
  b.op("my_level_complete", &My_Level_Manager::my_level_complete);
  b.op("my_level_failed", &My_Level_Manager::my_level_failed);
  b.op("forpause", &My_Level_Manager::forpause);
  b.op("SetObjectiveText", &My_Level_Manager::SetObjectiveText);
  b.op("next_click", &My_Level_Manager::next_click);
  b.op("restart_click", &My_Level_Manager::restart_click);
  b.op("main_menu_click", &My_Level_Manager::main_menu_click);
  b.op("OtherGameLinkA", &My_Level_Manager::OtherGameLinkA);
  b.op("OtherGameLinkB", &My_Level_Manager::OtherGameLinkB);
}

namespace {
// An entry of a per-mission list, or nothing for an index the list does not reach.
template <class T> const T* At(const std::vector<T>& list, int i) {
  // The size is cast to int to keep the comparison signed; the result points into the list and
  // holds only while the list is unchanged.
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[i] : nullptr;
}
}  // namespace

void My_Level_Manager::Start() {
  adoncomplete = false;
  PlayerPrefsManager* prefs = PlayerPrefsManager::Instance();
  if (prefs) {
    selectedLevel = prefs->GetPrefs("CurrentLevel");
    levelsCounter = prefs->GetPrefs("unlockLevels");
  }
  // The end panels leave the time scale at 0, and neither next_click nor restart_click raises it,
  // so a new mission has to.
  Time::setTimeScale(1);
  if (prefs) currentLevelIndex = prefs->GetPrefs(prefs->currentLevelPrefName);
  if (objectiveUIText)
    if (auto* t = At(My_Objectives, currentLevelIndex)) objectiveUIText->text = *t;
  if (objective_panel) objective_panel->SetActive(true);
  if (objective_image)
    if (auto* p = At(My_obj_images, currentLevelIndex)) objective_image->sprite = *p;
}

void My_Level_Manager::start_btn_click() {
  if (objective_panel) objective_panel->SetActive(false);
  // Two checks are needed: At tells whether the list reaches the index, and *o whether that entry
  // refers to an object.
  if (auto* o = At(level_objects, currentLevelIndex))
    if (*o) (*o)->SetActive(true);
}

void My_Level_Manager::Set_Level_GamePlay() {
  if (auto* o = At(My_Levels, currentLevelIndex))
    if (*o) (*o)->SetActive(true);
  if (objective_panel) objective_panel->SetActive(false);
  // The wanted-level mission freezes the game on its objective panel; its start resumes it.
  if (currentLevelIndex == 4) Time::setTimeScale(1);
}

void My_Level_Manager::ShowObjectivePanel() {
  if (objective_panel) objective_panel->SetActive(true);
}

void My_Level_Manager::my_level_complete() {
  GameObject* player = Engine::Current().FindWithTag("Player");
  auto* health = player ? player->GetComponent<PlayerHealthManager>() : nullptr;
  // A missing player or one without a health component ends here too, before anything is saved or
  // shown.
  if (!health || !health->isAlive) return;  // a dead player completes nothing
  PlayerPrefsManager* prefs = PlayerPrefsManager::Instance();
  if (prefs) {
    const int u = prefs->GetPrefs(prefs->unlockLevelsPrefname);
    // Only the mission the counter stands at raises it: with 2 saved, finishing mission 2 stores
    // 3, while replaying mission 1 changes nothing. The last step is from 3 to 4.
    if (u <= 3 && u == currentLevelIndex) prefs->SetPrefs(prefs->unlockLevelsPrefname, u + 1);
  }
  if (complete_panel) complete_panel->SetActive(true);
  // The ad manager lives in another subsystem and may be absent: reached by its registered name.
  Component* ads = nullptr;
  Engine::Current().ForEachLiveObject([&](GameObject& g) {
    // The visit goes on after a match, so the !ads test keeps the first active object's component.
    if (!ads && g.activeInHierarchy()) ads = FindComponentByType(g, "MyAdsManager");
  });
  if (ads)
    if (const OpInfo* show = ads->type().FindOp("ShowInterstitialAds")) show->invoke(*ads, {});
  // Compares the values read at start. With both at 3 the counter becomes 4 and is saved; a second
  // call in the same scene then finds 3 < 4 and only logs. Selecting 1 with the counter at 3 is a
  // replay and saves nothing.
  if (selectedLevel < levelsCounter) {
    Log::Info("you are select already completed level");
  } else {
    ++levelsCounter;
    if (prefs) prefs->SetPrefs("unlockLevels", levelsCounter);
  }
  ResetWantedLevel();
  Time::setTimeScale(0);
}

void My_Level_Manager::my_level_failed() {
  if (failed_panel) failed_panel->SetActive(true);
  ResetWantedLevel();
  Time::setTimeScale(0);
}

void My_Level_Manager::ResetWantedLevel() {
  if (!wanted_level_manager) return;
  Component* c = FindComponentByType(*wanted_level_manager, "WantedLevelManager");
  if (!c) return;
  if (const FieldInfo* f = c->type().FindField("currentWantedLevel"); f && f->read) {
    ReadContext ctx;
    // Stores 0 through the field's registered reader, the way a value from JSON data is read, so
    // the field's C++ type need not be known here. A field without a reader is left as it is.
    f->read(*c, Json(0), ctx);
  }
}

void My_Level_Manager::SetObjectiveText(std::string _text) {
  if (objectiveUIText) objectiveUIText->text = _text;
}

void My_Level_Manager::next_click() {
  // Set before the load is requested, so the level selection finds it true.
  adoncomplete = true;
  Engine::Current().scenes().LoadScene("LevelSelection");
}

void My_Level_Manager::restart_click() {
  // Reloads the running scene by its own name, so the same code serves any gameplay scene; without
  // an active scene nothing happens.
  Scene* active = Engine::Current().scenes().activeScene();
  if (active) Engine::Current().scenes().LoadScene(active->name());
}

void My_Level_Manager::main_menu_click() {
  // Lifts the freeze of the end panels here instead of relying on the next scene to do it.
  Time::setTimeScale(1);
  Engine::Current().scenes().LoadScene(1);
}

void My_Level_Manager::OtherGameLinkA() { Application::OpenURL(otherGameLinkA); }
void My_Level_Manager::OtherGameLinkB() { Application::OpenURL(otherGameLinkB); }

}  // namespace cape
