/*
 * Drives the settings page from a table in which each row pairs a label with a function that
 * formats a value and one that steps it. OnEnable loads the settings, builds the rows once and
 * fills in their texts. An arrow calls Step with its row's label; Step changes settings_, and
 * Changed then applies, saves and redraws. Stepper, Toggle, Choice and Custom make the step
 * functions, so most rows need no code of their own.
 */
#include "ui/SettingsScreen.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/MenuBuilder.h"

namespace cape {

CAPE_REGISTER(SettingsScreen) {
  b.op("Step", &SettingsScreen::Step);
}

namespace {
std::string Percent(int v) { return std::to_string(v) + " %"; }
std::string OnOff(bool v) { return v ? "On" : "Off"; }

// A whole-number setting stepped by `by` within lo..hi.
template <class F> auto Stepper(F field, int by, int lo, int hi) {
  // The clamp comes after the step, so a volume of 95 stepped up by 10 becomes 100, and the next
  // step down gives 90.
  return [field, by, lo, hi](GameSettings& s, int dir) { s.*field = std::clamp(s.*field + dir * by, lo, hi); };
}
template <class F> auto Toggle(F field) {
  // The direction is ignored: both arrows flip the value.
  return [field](GameSettings& s, int) { s.*field = !(s.*field); };
}
// One of a list of values: the next or previous one (from the nearest when off the list).
auto Choice(int GameSettings::*field, std::vector<int> values) {
  return [field, values](GameSettings& s, int dir) {
    std::size_t at = 0;
    // The nearest entry is the starting point, the earlier one on a tie. A frame cap of 100 is
    // nearest to 120, so a step up gives 144 and a step down 60. At either end the value stays
    // instead of wrapping round.
    for (std::size_t i = 0; i < values.size(); ++i)
      if (std::abs(values[i] - s.*field) < std::abs(values[at] - s.*field)) at = i;
    const int next = std::clamp(static_cast<int>(at) + dir, 0, static_cast<int>(values.size()) - 1);
    s.*field = values[static_cast<std::size_t>(next)];
  };
}
// A graphics value of its own: the preset becomes "Custom".
template <class Step> auto Custom(Step step) {
  return [step](GameSettings& s, int dir) {
    // Runs while the preset's number is still in place, so the step starts from that preset. Once
    // the quality is custom this is skipped, which keeps the values the player has already
    // changed.
    if (s.graphicsPreset != GameSettings::kCustomQuality) s.UsePreset(s.graphicsPreset);
    step(s, dir);
    s.graphicsPreset = GameSettings::kCustomQuality;
  };
}

const std::vector<std::pair<int, int>> kWindowSizes = {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};
}  // namespace

void SettingsScreen::OnEnable() {
  // Loaded afresh on each showing, so steps start from the stored settings and not from the copy
  // of the last visit.
  settings_ = GameSettings::Load();
  if (!built_) Build();
  Refresh();
}

void SettingsScreen::Build() {
  built_ = true;
  using S = GameSettings;
  rows_ = {
      {"Master volume", [](const S& s) { return Percent(s.masterVolume); }, Stepper(&S::masterVolume, 10, 0, 100)},
      {"Music volume", [](const S& s) { return Percent(s.musicVolume); }, Stepper(&S::musicVolume, 10, 0, 100)},
      {"Effects volume", [](const S& s) { return Percent(s.effectsVolume); }, Stepper(&S::effectsVolume, 10, 0, 100)},
      {"Mouse sensitivity", [](const S& s) { return Percent(s.mouseSensitivity); }, Stepper(&S::mouseSensitivity, 10, 10, 300)},
      {"Mouse invert Y", [](const S& s) { return OnOff(s.mouseInvertY); }, Toggle(&S::mouseInvertY)},
      {"Stick sensitivity", [](const S& s) { return Percent(s.stickSensitivity); }, Stepper(&S::stickSensitivity, 10, 10, 300)},
      {"Stick invert Y", [](const S& s) { return OnOff(s.stickInvertY); }, Toggle(&S::stickInvertY)},
      {"Touch sensitivity", [](const S& s) { return Percent(s.touchSensitivity); }, Stepper(&S::touchSensitivity, 10, 10, 300)},
      {"Touch invert Y", [](const S& s) { return OnOff(s.touchInvertY); }, Toggle(&S::touchInvertY)},
      {"Field of view", [](const S& s) { return std::to_string(s.fieldOfView) + " deg"; }, Stepper(&S::fieldOfView, 5, 40, 100)},
      {"Touch controls size", [](const S& s) { return Percent(s.touchSize); }, Stepper(&S::touchSize, 10, 50, 150)},
      {"Touch controls opacity", [](const S& s) { return Percent(s.touchOpacity); }, Stepper(&S::touchOpacity, 10, 20, 100)},
      {"Graphics quality",
       [](const S& s) {
         static const char* const names[] = {"Low", "Medium", "High", "Custom"};
         // The clamp keeps the index inside the four names. The step function below counts 3 as 2,
         // so from "Custom" a step down gives "Medium" and a step up gives "High".
         return std::string(names[std::clamp(s.graphicsPreset, 0, 3)]);
       },
       [](S& s, int dir) { s.UsePreset(std::clamp(std::min(s.graphicsPreset, 2) + dir, 0, 2)); }},
      {"Shadows", [](const S& s) { return OnOff(s.shadows); }, Custom(Toggle(&S::shadows))},
      {"Shadow resolution", [](const S& s) { return std::to_string(s.shadowResolution) + " px"; },
       Custom(Choice(&S::shadowResolution, {256, 512, 1024, 2048, 4096}))},
      {"Render scale", [](const S& s) { return Percent(s.renderScale); }, Custom(Stepper(&S::renderScale, 5, 50, 100))},
      {"Draw distance", [](const S& s) { return std::to_string(s.drawDistance) + " m"; }, Custom(Stepper(&S::drawDistance, 50, 50, 1000))},
      {"Full screen", [](const S& s) { return OnOff(s.fullScreen); }, Toggle(&S::fullScreen)},
      {"Window size", [](const S& s) { return std::to_string(s.windowWidth) + " x " + std::to_string(s.windowHeight); },
       [](S& s, int dir) {
         std::size_t at = 0;
         // Sizes are compared by width alone: 1366 is 86 from 1280 and 234 from 1600, so the step
         // starts at 1280 x 720 and the next one up is 1600 x 900.
         for (std::size_t i = 0; i < kWindowSizes.size(); ++i)
           if (std::abs(kWindowSizes[i].first - s.windowWidth) < std::abs(kWindowSizes[at].first - s.windowWidth)) at = i;
         at = static_cast<std::size_t>(std::clamp(static_cast<int>(at) + dir, 0, static_cast<int>(kWindowSizes.size()) - 1));
         s.windowWidth = kWindowSizes[at].first;
         s.windowHeight = kWindowSizes[at].second;
       }},
      {"Vsync", [](const S& s) { return OnOff(s.vsync); }, Toggle(&S::vsync)},
      {"Frame-rate cap", [](const S& s) { return s.frameCap > 0 ? std::to_string(s.frameCap) + " fps" : std::string("None"); },
       Choice(&S::frameCap, {0, 30, 60, 120, 144, 240})},
  };
  // Two columns of rows, the first twelve on the left.
  constexpr float kRowHeight = 34, kTop = 200, kColumnWidth = 440;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    const int column = i < 12 ? 0 : 1;
    // Row 11 ends the left column at 200 - 34 * 11 = -174, and row 12 starts the right one at 200
    // again.
    const float y = kTop - kRowHeight * static_cast<float>(column == 0 ? i : i - 12);
    // The columns are centred at -230 and 230; being 440 wide, they leave a gap of 20 between
    // them.
    const float x = column == 0 ? -kColumnWidth / 2 - 10 : kColumnWidth / 2 + 10;
    GameObject* line = MenuBuilder::Box(gameObject(), row.label, {0.5f, 0.5f}, {x, y}, {kColumnWidth, kRowHeight - 4});
    MenuBuilder::Label(*line, "Name", row.label, {0, 0.5f}, {0, 0}, {230, kRowHeight - 4});
    // Offsets run from the line's right edge: the "More" arrow takes 0 to 36, the value 44 to 174
    // and the "Less" arrow 178 to 214.
    row.value = MenuBuilder::Label(*line, "Value", "", {1, 0.5f}, {-44, 0}, {130, kRowHeight - 4}, 16, Text::MiddleCenter);
    // The callbacks keep a copy of the label and look the row up in Step, so they hold no
    // reference into rows_. Labels must therefore be unique, as Step takes the first match.
    const std::string label = row.label;
    MenuBuilder::MakeButton(*line, "Less", "<", {1, 0.5f}, {-178, 0}, {36, kRowHeight - 6}, [this, label] { Step(label, -1); });
    MenuBuilder::MakeButton(*line, "More", ">", {1, 0.5f}, {0, 0}, {36, kRowHeight - 6}, [this, label] { Step(label, +1); });
  }
}

void SettingsScreen::Refresh() {
  for (Row& row : rows_)
    if (row.value) row.value->text = row.show(settings_);
}

bool SettingsScreen::Step(std::string label, int direction) {
  // A call can come before the screen was ever shown, when there are no rows to search yet.
  if (!built_) {
    settings_ = GameSettings::Load();
    Build();
  }
  for (Row& row : rows_) {
    if (row.label != label) continue;
    // Any negative direction counts as -1, and zero or more as +1, so one call is one step.
    row.step(settings_, direction < 0 ? -1 : 1);
    Changed();
    return true;
  }
  return false;
}

std::string SettingsScreen::ValueOf(const std::string& label) const {
  // Before Build has run there are no rows, so the answer is empty for a real label too.
  for (const Row& row : rows_)
    if (row.label == label) return row.show(settings_);
  return {};
}

void SettingsScreen::Changed() {
  // Takes the bindings in force now, because the copy in settings_ dates from the last load and
  // saving it could bring older ones back.
  settings_.bindings = GameSettings::CurrentBindings();
  settings_.Apply();
  settings_.Save();
  Refresh();
}

}  // namespace cape
