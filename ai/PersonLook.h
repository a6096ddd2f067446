#pragma once
// Dresses a city person at creation: skin, hair and clothes colours, hair style, sleeves, build
// and height are drawn from the lists and ranges below, so that one person template fills a
// street with different-looking people. Acts once, before the first frame is drawn, on the
// HumanoidFigure of its own object.
#include <vector>

#include "platform/data/Codecs.h"
#include "platform/data/Reflection.h"

namespace cape {

class PersonLook : public Component {
  CAPE_COMPONENT(PersonLook)
public:
  std::vector<Color> skinColors;
  std::vector<Color> topColors;     // shirt or jacket (the figure's primary colour)
  std::vector<Color> bottomColors;  // trousers (the figure's secondary colour)
  std::vector<Color> hairColors;
  float minBuild = 1, maxBuild = 1;    // breadth of the body (1 normal, 0.85 slim, 1.2 broad)
  float minHeight = 1, maxHeight = 1;  // overall size (0.9 short .. 1.1 tall)

  void Awake() override;

  static constexpr int kHairStyles = 3;  // short, long, none
  static constexpr int kOutfits = 2;     // short sleeves, long sleeves
};

}  // namespace cape
