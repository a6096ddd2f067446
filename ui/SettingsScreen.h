#pragma once
// The settings screen: one row per setting of GameSettings (sound, look, field of view,
// graphics, display, touch controls), each with its value and two arrows that step it. A step
// applies the settings at once and saves them. The rows are made in code the first time the
// screen is shown, inside the screen's own object (its RectTransform is the page).
#include <functional>
#include <string>
#include <vector>

#include "platform/data/Reflection.h"
#include "shell/GameSettings.h"

namespace cape {

class Text;

class SettingsScreen : public Component {
  CAPE_COMPONENT(SettingsScreen)
public:
  // The settings being shown (loaded when the screen is shown).
  const GameSettings& settings() const { return settings_; }
  // Steps the row labelled `label` by `direction` (+1 / -1), as its arrows do. Callable from
  // data and the runner. False for a label that is no row.
  bool Step(std::string label, int direction);
  // The row's value as shown ("80 %", "On", "1280 x 720"); empty for an unknown label.
  std::string ValueOf(const std::string& label) const;

  void OnEnable() override;

private:
  struct Row {
    std::string label;
    std::function<std::string(const GameSettings&)> show;
    std::function<void(GameSettings&, int)> step;
    Text* value = nullptr;
  };
  void Build();
  void Refresh();
  void Changed();
  std::vector<Row> rows_;
  bool built_ = false;
  GameSettings settings_;
};

}  // namespace cape
