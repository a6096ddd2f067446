// Guns and weapon managers from scene data: values outside their ranges and enumerations fail
// the load naming the file and the field.
#include <gtest/gtest.h>

#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

using BadCase = BadComponentCase;

// Adds nothing to its base; it exists to give these cases a suite name of their own.
class CombatBadDataTest : public BadComponentDataTest {};

// Runs once for each row below, as a separate test, so one wrong message does not hide the others.
TEST_P(CombatBadDataTest, FailsTheLoadNamingTheFileAndTheField) {
  ExpectTheCaseError();
}

// Each row holds a test name, the JSON of a single component and the error expected for it, whose
// path therefore starts at /objects/0/components/0. The rows cover both sides of a range or
// enumeration: gunType fails at 2 and at -1 because only 0 and 1 are allowed. "GunTypeAsText"
// fails on the kind of value, before any range applies, and "GunStateFromData" fails whatever the
// value, since state cannot be set from data. The first string also becomes the test's name, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombatBadDataTest,
    ::testing::Values(
        BadCase{"NegativeMagazine", R"({"type": "Gun", "fields": {"magLimit": -30}})",
                "/objects/0/components/0/fields/magLimit: must not be negative, found -30"},
        BadCase{"GunTypeBeyondRifle", R"({"type": "Gun", "fields": {"gunType": 2}})",
                "/objects/0/components/0/fields/gunType: must be one of 0 to 1, found 2"},
        BadCase{"NegativeGunType", R"({"type": "Gun", "fields": {"gunType": -1}})",
                "/objects/0/components/0/fields/gunType: must be one of 0 to 1, found -1"},
        BadCase{"ShootingModeUnknown", R"({"type": "Gun", "fields": {"shootingMode": 3}})",
                "/objects/0/components/0/fields/shootingMode: must be one of 0 to 1, found 3"},
        BadCase{"GunTypeAsText", R"({"type": "Gun", "fields": {"gunType": "Rifle"}})",
                "/objects/0/components/0/fields/gunType: expected a whole number, found the string \"Rifle\""},
        BadCase{"ForceBelowOne", R"({"type": "Gun", "fields": {"force": 0}})",
                "/objects/0/components/0/fields/force: must lie between 1 and 100, found 0"},
        BadCase{"BulletSpeedAboveRange", R"({"type": "Gun", "fields": {"bulletSpeed": 2000}})",
                "/objects/0/components/0/fields/bulletSpeed: must lie between 1 and 1000, found 2000"},
        BadCase{"AimSensitivityAboveRange", R"({"type": "Gun", "fields": {"aimSensitivity": 10.5}})",
                "/objects/0/components/0/fields/aimSensitivity: must lie between 1 and 10, found 10.5"},
        BadCase{"GunStateFromData", R"({"type": "Gun", "fields": {"fireCounter": 1}})",
                "/objects/0/components/0/fields/fireCounter: field \"fireCounter\" of Gun is state, not set from data"},
        BadCase{"SwitchRateTooShort", R"({"type": "WeaponManager", "fields": {"switchRate": 0.05}})",
                "/objects/0/components/0/fields/switchRate: must lie between 0.1 and 5, found 0.05"},
        BadCase{"CurrentGunTypeUnknown", R"({"type": "WeaponManager", "fields": {"currentGunType": 7}})",
                "/objects/0/components/0/fields/currentGunType: must be one of 0 to 1, found 7"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
