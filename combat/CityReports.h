#pragma once
// What a death in the city tells the scene's managers: the kill to the wanted level and the
// lower count of live police to its counters. The managers are found by their registered type
// name among the loaded scenes, so a scene without them (a test fixture, a menu) simply has
// nobody to tell.
#include <string_view>

namespace cape {

class CityReports {
public:
  static constexpr std::string_view kWantedLevelManager = "WantedLevelManager";

  // Calls UpdateWantedLevel() on the scene's first active manager of that registered type.
  static void ReportKill(std::string_view managerType = kWantedLevelManager);
  // Lowers a whole-number field of that manager by one ("currentNumberOfCopNpcsInScene",
  // "currentNumberOfCopVehiclesInScene").
  static void LowerWantedCount(std::string_view field, std::string_view managerType = kWantedLevelManager);
};

}  // namespace cape
