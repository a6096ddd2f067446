/*
 * Randomises the HumanoidFigure on the same object once, in Awake. Colours come from the lists
 * through Pick, and build and height from their ranges through Between. All draws share one
 * Random, so adding or reordering them changes the looks that a given random sequence yields.
 */
#include "ai/PersonLook.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/HumanoidFigure.h"

namespace cape {

CAPE_REGISTER(PersonLook) {
  b.field("skinColors", &PersonLook::skinColors);
  b.field("topColors", &PersonLook::topColors);
  b.field("bottomColors", &PersonLook::bottomColors);
  b.field("hairColors", &PersonLook::hairColors);
  b.field("minBuild", &PersonLook::minBuild);
  b.field("maxBuild", &PersonLook::maxBuild);
  b.field("minHeight", &PersonLook::minHeight);
  b.field("maxHeight", &PersonLook::maxHeight);
}

namespace {
// One entry of `from`, or `keep` when the list is empty.
Color Pick(const std::vector<Color>& from, Color keep) {
  // An empty list has no valid index, so the figure keeps its own colour and no random number is
  // used up.
  if (from.empty()) return keep;
  return from[static_cast<std::size_t>(Random::Current().RangeExclusive(0, static_cast<int>(from.size())))];
}
// Bounds given in reverse are swapped: 1.2 and 0.85 still draw between 0.85 and 1.2.
float Between(float a, float b) { return Random::Current().Range(std::min(a, b), std::max(a, b)); }
}  // namespace

void PersonLook::Awake() {
  HumanoidFigure* figure = GetComponent<HumanoidFigure>();
  if (!figure) return;
  figure->skinColor = Pick(skinColors, figure->skinColor);
  figure->primaryColor = Pick(topColors, figure->primaryColor);
  figure->secondaryColor = Pick(bottomColors, figure->secondaryColor);
  figure->hairColor = Pick(hairColors, figure->hairColor);
  figure->hairStyle = Random::Current().RangeExclusive(0, kHairStyles);
  figure->outfit = Random::Current().RangeExclusive(0, kOutfits);
  figure->build = Between(minBuild, maxBuild);
  figure->height = Between(minHeight, maxHeight);
}

}  // namespace cape
