/*
 * Builds house ads as object trees in code: a full-screen page or a banner strip, each under its
 * own canvas root that outlives scene changes. Both factories start from the same root helper,
 * hang anchored children below it and hand back the component on the root. On a full-screen page
 * that component keeps hold of the close button and the countdown label, which the two setters
 * update afterwards. No timer runs here, so whoever created the ad has to feed it the remaining
 * seconds and say when it may be closed.
 */
#include "platform/kit/ads/AdOverlay.h"

#include <cmath>
#include <functional>

#include "platform/render/ImageFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace cape {

CAPE_REGISTER(AdOverlay) {
  b.field("headline", &AdOverlay::headline);
  b.field("picture", &AdOverlay::picture);
  b.field("closable", &AdOverlay::closable);
  b.field("secondsLeft", &AdOverlay::secondsLeft);
  b.state("closeButton", &AdOverlay::closeButton);
  b.state("countdown", &AdOverlay::countdown);
}

namespace {

// Above every canvas of the game.
constexpr int kAdSortingOrder = 1000;

// The parent takes ownership of the new object, so the returned pointer is only for adding
// components or further children. Anchors are fractions of the parent's rectangle: {0, 0} to {1,
// 1} with no size delta covers it whole.
GameObject* Child(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                  Vec2 sizeDelta = {0, 0}, Vec2 position = {0, 0}) {
  GameObject* o = parent->AddChild(std::make_unique<GameObject>(name));
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = sizeDelta;
  rt->anchoredPosition = position;
  return o;
}

Text* Label(GameObject* o, const std::string& s, int size, Color color) {
  auto* t = o->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->alignment = Text::MiddleCenter;
  t->color = color;
  return t;
}

AdOverlay* Root(const std::string& name) {
  GameObject* root = GameObject::Create(name);
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = kAdSortingOrder;
  Engine::Current().DontDestroyOnLoad(*root);
  return root->AddComponent<AdOverlay>();
}

}  // namespace

AdOverlay* AdOverlay::CreateFullScreen(const std::string& headline, const std::string& picture,
                                       std::function<void()> onClose) {
  AdOverlay* ad = Root("AdFullScreen");
  ad->headline = headline;
  ad->picture = picture;
  GameObject* root = &ad->gameObject();
  GameObject* page = Child(root, "Page", {0, 0}, {1, 1});
  page->AddComponent<Image>()->color = Color{0.06f, 0.07f, 0.10f, 0.96f};
  // The creative: a poster in the colour of its picture's hero or mission, with its name.
  GameObject* art = Child(page, "Creative", {0.2f, 0.25f}, {0.8f, 0.85f});
  // The remainder indexes `posters`, so the divisor must equal the number of colours there. A name
  // keeps its colour within one run, though different names may share one, and std::hash promises
  // no equal values between runs.
  const std::size_t tint = std::hash<std::string>{}(picture) % 3;
  const Color posters[] = {{0.85f, 0.2f, 0.2f, 1}, {0.15f, 0.3f, 0.8f, 1}, {0.95f, 0.7f, 0.1f, 1}};
  auto* poster = art->AddComponent<Image>();
  poster->color = posters[tint];
  poster->sprite = "rounded";
  if (ImageFile::IsFileName(picture)) {
    // A picture of the game fills the poster, its name on a strip across the bottom.
    auto* shot = Child(art, "Picture", {0.04f, 0.06f}, {0.96f, 0.94f})->AddComponent<Image>();
    shot->sprite = picture;
    shot->preserveAspect = true;
    Child(art, "Strip", {0, 0}, {1, 0.22f})->AddComponent<Image>()->color = Color{0, 0, 0, 0.55f};
    Label(Child(art, "Title", {0, 0}, {1, 0.22f}), "CAPE CITY", 40, Color{1, 1, 1, 1});
  } else {
    Label(Child(art, "Title", {0, 0.3f}, {1, 0.7f}), "CAPE CITY", 64, Color{1, 1, 1, 1});
  }
  Label(Child(page, "Headline", {0, 0.08f}, {1, 0.22f}), headline, 30, Color{1, 1, 1, 1});
  Label(Child(page, "Sponsored", {0, 0.9f}, {0.3f, 1}), "Ad", 18, Color{1, 0.8f, 0.2f, 1});
  ad->countdown = Label(Child(page, "Countdown", {0.85f, 0.88f}, {1, 1}), "", 22, Color{1, 1, 1, 1});
  // The close button: 64 units square in the top right corner.
  GameObject* close = Child(page, "Close", {1, 1}, {1, 1}, {64, 64}, {-44, -44});
  close->AddComponent<Image>()->color = Color{0.9f, 0.9f, 0.9f, 1};
  Label(Child(close, "X", {0, 0}, {1, 1}), "X", 32, Color{0.1f, 0.1f, 0.1f, 1});
  auto* button = close->AddComponent<Button>();
  // Nothing else is attached to the click here, so taking the page down is left to `onClose`.
  button->onClick.AddListener(std::move(onClose));
  // Enter and the cancel keys close it too, once it may be closed.
  button->isDefault = button->isCancel = true;
  // Matches the initial `closable` of false; SetClosable(true) brings the button up.
  close->SetActive(false);
  ad->closeButton = close;
  return ad;
}

AdOverlay* AdOverlay::CreateBanner(const std::string& headline, bool top) {
  AdOverlay* ad = Root("AdBanner");
  ad->headline = headline;
  // A banner has neither button nor label, so both references stay empty and the setters merely
  // store their values.
  ad->closable = true;
  const float y = top ? 1.0f : 0.0f;
  // The offset is half the strip's height: measured to its centre, 25 units in from the edge makes
  // it span 0 to 50.
  GameObject* strip = Child(&ad->gameObject(), "Strip", {0.5f, y}, {0.5f, y}, {320, 50}, {0, top ? -25.0f : 25.0f});
  strip->AddComponent<Image>()->color = Color{0.98f, 0.78f, 0.15f, 1};
  Label(Child(strip, "Headline", {0, 0}, {1, 1}), headline, 18, Color{0.1f, 0.1f, 0.1f, 1});
  return ad;
}

void AdOverlay::SetClosable(bool value) {
  closable = value;
  if (closeButton) closeButton->SetActive(value);
  // Going back to false keeps the current text, so a label blanked earlier stays blank until the
  // next SetSecondsLeft.
  if (countdown) countdown->text = value ? "" : countdown->text;
}

void AdOverlay::SetSecondsLeft(float seconds) {
  // The field keeps the value as given; only the label is rounded and limited. Rounding up shows
  // 4.2 as 5 and 0.3 as 1, so 0 appears only once no time is left.
  secondsLeft = seconds;
  // Whole seconds, shown up to a day: no float value turns the label into an overflowed int.
  if (countdown && !closable) countdown->text = std::to_string(static_cast<int>(std::ceil(std::clamp(seconds, 0.0f, 86400.0f))));
}

}  // namespace cape
