/*
 * Moves the player's settings between a plain GameSettings value, the saved integers and the
 * running engine. Load starts from the defaults and overlays what is stored, Save writes back only
 * what differs, and Apply pushes the value into audio, input, camera, renderer, display and touch
 * controls. Two tables drive loading and saving of numbers and switches, while key bindings follow
 * the input layer's actions and are stored as name hashes. Neither Load nor UsePreset changes the
 * engine, so Apply has to follow them.
 */
#include "shell/GameSettings.h"

#include <algorithm>
#include <cstdint>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/SavedValues.h"
#include "ui/TouchControls.h"

namespace cape {

namespace {
// One row serves both directions: Load and Save reach the member through `field`, and `min` and
// `max` are inclusive. A number without a row is neither loaded nor saved.
struct IntSetting {
  const char* key;
  int GameSettings::*field;
  int min, max;
};
struct BoolSetting {
  const char* key;
  bool GameSettings::*field;
};

const IntSetting kInts[] = {
    {"SettingsMasterVolume", &GameSettings::masterVolume, 0, 100},
    {"SettingsMusicVolume", &GameSettings::musicVolume, 0, 100},
    {"SettingsEffectsVolume", &GameSettings::effectsVolume, 0, 100},
    {"SettingsMouseSensitivity", &GameSettings::mouseSensitivity, 10, 300},
    {"SettingsStickSensitivity", &GameSettings::stickSensitivity, 10, 300},
    {"SettingsTouchSensitivity", &GameSettings::touchSensitivity, 10, 300},
    {"SettingsFieldOfView", &GameSettings::fieldOfView, 40, 100},
    {"SettingsGraphicsPreset", &GameSettings::graphicsPreset, 0, GameSettings::kCustomQuality},
    {"SettingsShadowResolution", &GameSettings::shadowResolution, 256, 4096},
    {"SettingsRenderScale", &GameSettings::renderScale, 50, 100},
    {"SettingsDrawDistance", &GameSettings::drawDistance, 50, 1000},
    {"SettingsWindowWidth", &GameSettings::windowWidth, 320, 7680},
    {"SettingsWindowHeight", &GameSettings::windowHeight, 240, 4320},
    {"SettingsFrameCap", &GameSettings::frameCap, 0, 500},
    {"SettingsTouchSize", &GameSettings::touchSize, 50, 150},
    {"SettingsTouchOpacity", &GameSettings::touchOpacity, 20, 100},
};
const BoolSetting kBools[] = {
    {"SettingsMouseInvertY", &GameSettings::mouseInvertY},
    {"SettingsStickInvertY", &GameSettings::stickInvertY},
    {"SettingsTouchInvertY", &GameSettings::touchInvertY},
    {"SettingsShadows", &GameSettings::shadows},
    {"SettingsFullScreen", &GameSettings::fullScreen},
    {"SettingsVsync", &GameSettings::vsync},
};

void WarnOnce(const std::string& key, std::int32_t stored, const std::string& used) {
  Log::Warning("saved setting \"" + key + "\" holds " + std::to_string(stored) + ", out of range: using " + used +
               " (the saved value is kept until the setting is changed)");
}
}  // namespace

// Clearing the top bit keeps the code non-negative, and setting the lowest keeps it off 0, which
// stands for an empty slot: a hash ending in 0x10 gives a code ending in 0x11. Any negative key
// index counts as empty.
int GameSettings::KeyCode(int key) {
  if (key < 0) return 0;
  std::uint32_t h = 2166136261u;  // FNV-1a over the name
  for (char c : KeyName(key)) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return static_cast<int>(h & 0x7fffffffu) | 1;
}

// A hash cannot be reversed, so key names are hashed in turn until one matches. The negative
// results differ: -1 is a slot stored as empty, -2 a code no current key produces, which Load
// skips.
int GameSettings::KeyOfCode(int code) {
  if (code == 0) return -1;
  for (int k = 0; k < KeyCount(); ++k)
    if (KeyCode(k) == code) return k;
  return -2;
}

std::string GameSettings::BindingKey(const std::string& action, int slot) { return "Binding" + action + std::to_string(slot); }

GameSettings GameSettings::Load() {
  GameSettings s;
  const std::map<std::string, std::int32_t> saved = SavedValues::Current().All();
  for (const IntSetting& i : kInts) {
    auto it = saved.find(i.key);
    if (it == saved.end()) continue;
    // A stored field of view of 120 becomes 100 here and is reported; only this object gets the
    // clamped number.
    const int v = std::clamp<int>(it->second, i.min, i.max);
    if (v != it->second) WarnOnce(i.key, it->second, std::to_string(v));
    s.*i.field = v;
  }
  for (const BoolSetting& b : kBools) {
    auto it = saved.find(b.key);
    if (it == saved.end()) continue;
    if (it->second != 0 && it->second != 1) WarnOnce(b.key, it->second, it->second ? "1" : "0");
    s.*b.field = it->second != 0;
  }
  // Slots come from the actions now in the input layer, so a stored binding for an action or slot
  // that is not there is never looked up.
  for (const BindingAction& a : Input::Current().bindings().actions()) {
    if (a.fixed) continue;
    for (int slot = 0; slot < static_cast<int>(a.keys.size()); ++slot) {
      const std::string key = BindingKey(a.action, slot);
      auto it = saved.find(key);
      if (it == saved.end()) continue;
      const int k = KeyOfCode(it->second);
      if (k == -2) {
        Log::Warning("saved setting \"" + key + "\" names no key: " + a.label + " keeps its default");
        continue;
      }
      // A k of -1 is kept as well: it records that the slot is empty, where leaving it out would
      // let Apply bring the default key back.
      s.bindings.push_back({a.action, slot, k});
    }
  }
  return s;
}

std::vector<GameSettings::Binding> GameSettings::CurrentBindings() {
  std::vector<Binding> out;
  for (const BindingAction& a : Input::Current().bindings().actions()) {
    if (a.fixed) continue;
    for (int slot = 0; slot < static_cast<int>(a.keys.size()); ++slot) out.push_back({a.action, slot, a.keys[slot]});
  }
  return out;
}

void GameSettings::Save() const {
  SavedValues& saved = SavedValues::Current();
  const GameSettings defaults;
  const std::map<std::string, std::int32_t> before = saved.All();
  // Writes what the player changed: a key never written stays unwritten while its setting is
  // at the default, and a stored value (even one clamped when read) stays until it differs.
  auto put = [&](const std::string& key, int value, int fallback, auto sameAsStored) {
    auto it = before.find(key);
    // With no stored value, only a departure from the default is written; with one, only a
    // departure from that. A stored volume of 150 loads as 100 and counts as the same while the
    // setting is 100, so 150 stays; at 90 it differs and 90 is written. Going back to the default
    // is written too when another value is stored.
    if (it == before.end() ? value == fallback : sameAsStored(it->second)) return;
    saved.Set(key, value);
  };
  for (const IntSetting& i : kInts) {
    const int v = this->*i.field;
    put(i.key, v, defaults.*i.field, [&](std::int32_t stored) { return std::clamp<int>(stored, i.min, i.max) == v; });
  }
  for (const BoolSetting& b : kBools) {
    const bool v = this->*b.field;
    put(b.key, v ? 1 : 0, defaults.*b.field ? 1 : 0, [&](std::int32_t stored) { return (stored != 0) == v; });
  }
  const InputBindings& current = Input::Current().bindings();
  for (const Binding& b : bindings) {
    const BindingAction* a = current.Find(b.action);
    // An unknown action, or a slot past its defaults, falls back to -1 and so to code 0: left
    // empty and never stored, it writes nothing.
    const int fallback = a && b.slot < static_cast<int>(a->defaults.size()) ? a->defaults[b.slot] : -1;
    const int code = KeyCode(b.key);
    put(BindingKey(b.action, b.slot), code, KeyCode(fallback), [&](std::int32_t stored) { return stored == code; });
  }
}

void GameSettings::UsePreset(int level) {
  const RenderQuality q = RenderQuality::Preset(level);
  graphicsPreset = q.level;
  shadows = q.shadows;
  shadowResolution = q.shadowResolution;
  // Adding 0.5 before the cast rounds to the nearest whole number: a product of 74.99 gives 75,
  // where plain truncation gives 74.
  renderScale = static_cast<int>(q.renderScale * 100 + 0.5f);
  drawDistance = static_cast<int>(q.drawDistance + 0.5f);
}

void GameSettings::Apply() const {
  Engine& engine = Engine::Current();
  if (AudioSystem* audio = engine.GetSystem<AudioSystem>()) {
    audio->volume = masterVolume / 100.0f;
    audio->musicVolume = musicVolume / 100.0f;
    audio->effectsVolume = effectsVolume / 100.0f;
  }
  Input& input = Input::Current();
  input.look = LookSettings{mouseSensitivity / 100.0f, stickSensitivity / 100.0f, touchSensitivity / 100.0f,
                            mouseInvertY, stickInvertY, touchInvertY};
  if (Camera* cam = Camera::main()) cam->fieldOfView = static_cast<float>(fieldOfView);
  if (RenderSystem* rs = engine.GetSystem<RenderSystem>()) {
    RenderQuality q;
    // The four separate quality fields count only under kCustomQuality; with a preset they are
    // ignored and RenderQuality supplies the values.
    if (graphicsPreset == kCustomQuality) {
      q.level = RenderQuality::Medium;
      q.shadows = shadows;
      q.shadowResolution = shadowResolution;
      q.renderScale = renderScale / 100.0f;
      q.drawDistance = static_cast<float>(drawDistance);
    } else {
      q = RenderQuality::Preset(graphicsPreset);
    }
    rs->quality = q;
    rs->shadowsEnabled = q.shadows;
  }
  DisplaySettings& d = engine.app().display;
  d.set = true;
  d.width = windowWidth;
  d.height = windowHeight;
  d.fullScreen = fullScreen;
  d.vsync = vsync;
  d.frameCap = frameCap;
  for (TouchControls* t : engine.FindObjectsOfType<TouchControls>()) {
    t->size = touchSize / 100.0f;
    t->opacity = touchOpacity / 100.0f;
  }
  InputBindings& b = input.bindings();
  // `bindings` may list only some slots, so the others must return to their defaults first, or
  // keys from an earlier Apply would linger.
  b.ResetToDefaults();
  // Empty every rebound slot first, so keys swapped between two actions do not clash midway.
  for (const Binding& x : bindings) b.Rebind(x.action, x.slot, -1);
  for (const Binding& x : bindings)
    if (std::string why = b.Rebind(x.action, x.slot, x.key); !why.empty()) Log::Warning("saved binding not used: " + why);
}

}  // namespace cape
