#pragma once
// One level of the wanted-level table: what it takes to reach it, how many police it brings and
// how long it lasts without a further kill. Entry i of the table describes wanted level i + 1.
//
//   {"level": 1, "killsRequiredToGainThisLevel": 3, "numberOfCopVehicles": 1,
//    "numberOfCopNpcs": 2, "coolDownTime": 30,
//    "OnLevelReached": [{"target": "/Wanted", "component": "WantedLevelManager", "method": "check_level_4"}]}
#include "platform/data/CallbackList.h"
#include "platform/data/RangedFields.h"
#include "platform/data/RecordCodec.h"

namespace cape {

struct WantedLevelData {
  int level = 0;                        // the level number, for the scene author only
  IntIn<0, 100000> killsRequiredToGainThisLevel{0};  // kills counted at the level below to reach this one
  IntIn<0, 1000> numberOfCopVehicles{0};  // police cars generation brings in at this level
  IntIn<0, 1000> numberOfCopNpcs{0};      // officers on foot generation brings in at this level
  IntIn<0, 86400> coolDownTime{0};        // seconds without a kill after which this level drops
  CallbackList OnLevelReached;          // the wanted level rose to this level
  CallbackList OnLevelDropped;          // the wanted level dropped from this level

  static auto Fields() {
    return std::make_tuple(RecordField("level", &WantedLevelData::level),
                           RecordField("killsRequiredToGainThisLevel", &WantedLevelData::killsRequiredToGainThisLevel),
                           RecordField("numberOfCopVehicles", &WantedLevelData::numberOfCopVehicles),
                           RecordField("numberOfCopNpcs", &WantedLevelData::numberOfCopNpcs),
                           RecordField("coolDownTime", &WantedLevelData::coolDownTime),
                           RecordField("OnLevelReached", &WantedLevelData::OnLevelReached),
                           RecordField("OnLevelDropped", &WantedLevelData::OnLevelDropped));
  }
};

template <> struct FieldCodec<WantedLevelData> : RecordCodec<WantedLevelData> {};

}  // namespace cape
