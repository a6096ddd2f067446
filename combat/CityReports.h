#pragma once
// What a death in the city tells the scene's managers: the kill to the wanted level and the
// lower count of live police to its counters. The managers are found by their registered type
// name among the loaded scenes, so a scene without them (a test fixture, a menu) simply has
// nobody to tell.
namespace cape {

class CityReports {
public:
  // Calls UpdateWantedLevel() on the scene's WantedLevelManager, if there is one.
  static void ReportKill();
  // Lowers a whole-number field of the scene's WantedLevelManager by one
  // ("currentNumberOfCopNpcsInScene", "currentNumberOfCopVehiclesInScene").
  static void LowerWantedCount(const char* field);
};

}  // namespace cape
