#pragma once
// The player's settings: sound mix, look sensitivity per device, field of view, graphics
// quality, display, touch controls and key bindings. Kept with the saved values under keys of
// their own ("Settings..." and "Binding<action><slot>"), all whole numbers; a key never written
// reads as the default below, so a fresh install starts from these values.
//
// Load reads them (a value outside its range is clamped for this run with one warning, and the
// stored value is left as it is until the player changes the setting); Save writes every key;
// Apply puts them into force at once in the current engine.
#include <string>
#include <vector>

namespace cape {

class GameSettings {
public:
  // Percent, 0..100.
  int masterVolume = 100, musicVolume = 80, effectsVolume = 100;
  // Look sensitivity in percent of the normal speed (10..300), and upside-down vertical look.
  int mouseSensitivity = 100, stickSensitivity = 100, touchSensitivity = 100;
  bool mouseInvertY = false, stickInvertY = false, touchInvertY = false;
  int fieldOfView = 60;  // vertical, degrees (40..100)
  // Graphics: a preset (RenderQuality::Low..High), or kCustomQuality with the four values below.
  static constexpr int kCustomQuality = 3;
  int graphicsPreset = 1;
  bool shadows = true;
  int shadowResolution = 1024;  // pixels (256..4096)
  int renderScale = 100;        // percent of the window's pixels drawn (50..100)
  int drawDistance = 400;       // metres (50..1000)
  // Display.
  bool fullScreen = false;
  int windowWidth = 1280, windowHeight = 720;  // points
  bool vsync = true;
  int frameCap = 60;  // frames per second; 0: none
  // The on-screen touch controls: size and opacity in percent.
  int touchSize = 100;    // 50..150
  int touchOpacity = 80;  // 20..100

  // The bindings as the player left them: one entry per rebound slot.
  struct Binding {
    std::string action;
    int slot = 0;
    int key = -1;  // key index; -1: the slot is empty
  };
  std::vector<Binding> bindings;

  static GameSettings Load();
  void Save() const;
  void Apply() const;

  // The preset's values copied into the custom fields (shadows .. drawDistance).
  void UsePreset(int level);
  // The player's bindings now in the input layer, as Save would store them.
  static std::vector<Binding> CurrentBindings();
  // Saved key of a binding slot: "Binding" + action + slot ("BindingJump0"). Its value is
  // KeyCode of the key's name, 0 for an empty slot.
  static std::string BindingKey(const std::string& action, int slot);
  // A number for a key that stays the same whatever order the engine's key table has (a hash
  // of the name, 1..2^31-1); -1 maps to 0.
  static int KeyCode(int key);
  // The key index of a code; -2 for a code that names no key.
  static int KeyOfCode(int code);
};

}  // namespace cape
