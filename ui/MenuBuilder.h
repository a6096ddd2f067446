#pragma once
// Builds the plain widgets of the menu screens in code, under a UI parent: panels, labels and
// buttons with the HUD's look (dark rounded plates, white text). The screens whose rows come
// from data (the settings table, the bindings of project.json) make their rows with it.
#include <functional>
#include <string>

#include "platform/math/Math.h"

namespace cape {

class GameObject;
class Text;
class Button;

class MenuBuilder {
public:
  // A child of `parent` with a RectTransform: anchored at `anchor` (fractions of the parent,
  // also the pivot), `size` canvas units, offset by `position`.
  static GameObject* Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size);
  // A box with a text label; alignment as Text::Anchor.
  static Text* Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 position,
                     Vec2 size, int fontSize = 16, int alignment = 3);
  // A box with a plate, a centred label (its Text as the first child "Label") and a click.
  static Button* MakeButton(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 position,
                            Vec2 size, std::function<void()> onClick, int fontSize = 16);
  // The label text of a button made by MakeButton.
  static Text* ButtonLabel(Button& button);
};

}  // namespace cape
