/*
 * Assembles menu widgets out of one primitive: Box makes the child object and its rectangle, Label
 * puts a Text on such a box, and MakeButton puts a plate, a click and a nested Label on another.
 * Nothing is kept between calls, so a caller that wants to change a widget later holds on to the
 * returned pointer.
 */
#include "ui/MenuBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cape {

namespace {
const Color kPlate{0.15f, 0.15f, 0.2f, 0.9f};
const Color kWhite{1, 1, 1, 1};
}  // namespace

GameObject* MenuBuilder::Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject* o = parent.AddChild(std::make_unique<GameObject>(name));
  auto* r = o->AddComponent<RectTransform>();
  // One value sets both anchors and the pivot, so the box keeps its size when the parent's
  // changes. Anchor {1, 0.5} with x = -44 puts its right edge 44 units inside the parent's.
  r->anchorMin = r->anchorMax = r->pivot = anchor;
  r->sizeDelta = size;
  r->anchoredPosition = position;
  return o;
}

Text* MenuBuilder::Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 position,
                         Vec2 size, int fontSize, int alignment) {
  GameObject* o = Box(parent, name, anchor, position, size);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = kWhite;
  // Lets the pointer through to the plate behind the text.
  t->raycastTarget = false;
  return t;
}

Button* MenuBuilder::MakeButton(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor,
                                Vec2 position, Vec2 size, std::function<void()> onClick, int fontSize) {
  GameObject* o = Box(parent, name, anchor, position, size);
  auto* plate = o->AddComponent<Image>();
  plate->color = kPlate;
  plate->sprite = "rounded";
  auto* b = o->AddComponent<Button>();
  if (onClick) b->onClick.AddListener(std::move(onClick));
  Label(*o, "Label", text, {0.5f, 0.5f}, {0, 0}, size, fontSize, Text::MiddleCenter);
  return b;
}

Text* MenuBuilder::ButtonLabel(Button& button) {
  // Relies on MakeButton adding the label before any other child; with no children, or no Text on
  // the first, the result is null.
  Transform* label = button.transform().childCount() > 0 ? button.transform().GetChild(0) : nullptr;
  return label ? label->gameObject().GetComponent<Text>() : nullptr;
}

}  // namespace cape
