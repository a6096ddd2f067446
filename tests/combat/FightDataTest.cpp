// Bad fight data fails the load with the file and the field: health of people and vehicles and
// the wait between blows outside their ranges.
#include "tests/combat/CombatFixture.h"
#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

using BadFightCase = BadComponentCase;  // `expected`: the field (under the entry) and message

class FightDataTest : public CombatFixture, public ::testing::WithParamInterface<BadFightCase> {};

TEST_P(FightDataTest, FailsTheLoadNamingTheFileAndTheField) {
  std::string file;
  const std::string error = LoadErrorOfComponents(assets, world, GetParam().component, &file);
  EXPECT_EQ(error, file + ": /objects/0/components/0/fields/" + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FightDataTest,
    ::testing::Values(
        BadFightCase{"PersonWithoutHealth", R"({"type": "NPCHealthManager", "fields": {"maxHealth": 0}})",
                     "maxHealth: must lie between 1 and 1000, found 0"},
        BadFightCase{"PersonTooStrong", R"({"type": "NPCHealthManager", "fields": {"maxHealth": 1001}})",
                     "maxHealth: must lie between 1 and 1000, found 1001"},
        BadFightCase{"VehicleTooStrong", R"({"type": "VehicleHealthManager", "fields": {"maxHealth": 20000}})",
                     "maxHealth: must lie between 1 and 10000, found 20000"},
        BadFightCase{"ComboWaitOverASecond", R"({"type": "MeleeCombatSystem", "fields": {"waitForNextCombo": 1.5}})",
                     "waitForNextCombo: must lie between 0 and 1, found 1.5"},
        BadFightCase{"PersonWithoutRoot", R"({"type": "NPCHealthManager", "fields": {"root": "/Nobody"}})",
                     "root: no object at path \"/Nobody\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
