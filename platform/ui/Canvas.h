#pragma once
// The root of a UI tree: maps canvas units to screen pixels and lays out everything below it.
// Only a Canvas without a Canvas above it is a root; a nested one is an ordinary container.
//
// Scale with screen size (the default): the canvas keeps its reference resolution's shape in
// units and scales by the screen's width (matchWidthOrHeight 0), height (1) or a blend in
// between (taken on a log scale, so 0.5 gives the geometric mean of the two ratios).
// Constant pixel size: one unit is `scaleFactor` pixels.
//
// Draw order: root canvases by sortingOrder (ties in the order they were enabled, which for a
// loaded scene is scene order), inside a canvas depth-first in child order; later draws on top.
#include <vector>

#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace cape {

class Graphic;

// One graphic as laid out this frame, with the canvas groups above it folded in.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  Rect rect;                  // screen pixels
  float alpha = 1;            // product of the canvas groups' alphas
  bool interactable = true;   // every canvas group above is interactable
  bool blocksRaycasts = true; // every canvas group above blocks raycasts
};

class Canvas : public Component {
  CAPE_COMPONENT(Canvas)
public:
  enum ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  IntIn<ConstantPixelSize, ScaleWithScreenSize> uiScaleMode{ScaleWithScreenSize};
  Vec2 referenceResolution{960, 540};  // units
  UnitFraction matchWidthOrHeight{0};  // 0 width .. 1 height
  PositiveFloat scaleFactor{1};  // pixels per unit in constant pixel size
  int sortingOrder = 0;

  bool isRootCanvas() const;
  // Pixels per canvas unit on the current screen.
  float ComputedScaleFactor() const;
  // The frame of a root canvas: the whole screen, in canvas units.
  UiSpace RootSpace() const;

  // Lays out every RectTransform below this canvas (their screenRect) and, with `out`,
  // appends its active, enabled graphics in draw order.
  void Layout(std::vector<UiDrawItem>* out = nullptr);

  // The active, enabled root canvases of the current engine in draw order.
  static std::vector<Canvas*> RootCanvases();
  // Lays out every root canvas; returns all graphics in draw order.
  static std::vector<UiDrawItem> LayoutAll();

  void OnEnable() override;
  void OnDisable() override;

private:
  static void LayoutNode(GameObject& o, const UiSpace& space, const CanvasGroup::Effect& effect,
                         std::vector<UiDrawItem>* out);
};

}  // namespace cape
