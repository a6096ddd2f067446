// City people and police from scene data: values outside their ranges and enumerations fail the
// load naming the file and the field.
#include <gtest/gtest.h>

#include "tests/support/LoadError.h"

namespace cape::test {
namespace {

using BadCase = BadComponentCase;

// Runs a table of broken components through one shared check: a row holds a case name, the
// component's JSON and the error text expected for it. The empty subclass gives these rows a suite
// of their own, so the instantiation below binds to this test and not to other users of the base
// fixture.
class AIBadDataTest : public BadComponentDataTest {};

TEST_P(AIBadDataTest, FailsTheLoadNamingTheFileAndTheField) {
  // The body has no case data of its own; the base fixture does the checking for the current row.
  ExpectTheCaseError();
}

// Enumeration rows use the first value past the end, such as 3 where 0 to 2 is allowed. The radius
// row fails for another reason: the field is state, so even a plausible 3 is refused. Row names
// become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, AIBadDataTest,
    ::testing::Values(
        BadCase{"StateBeyondInsane", R"({"type": "AIBehaviour", "fields": {"agentCurrentState": 3}})",
                "/objects/0/components/0/fields/agentCurrentState: must be one of 0 to 2, found 3"},
        BadCase{"TemperUnknown", R"({"type": "AIBehaviour", "fields": {"agentBehaviour": 2}})",
                "/objects/0/components/0/fields/agentBehaviour: must be one of 0 to 1, found 2"},
        BadCase{"NegativeMeleeDistance", R"({"type": "AIBehaviour", "fields": {"minDistanceForMeleeAttack": -1}})",
                "/objects/0/components/0/fields/minDistanceForMeleeAttack: must not be negative, found -1"},
        BadCase{"RayAngleBeyondHalfTurn", R"({"type": "AIAgent", "fields": {"maxAngle": 200}})",
                "/objects/0/components/0/fields/maxAngle: must lie between 0 and 180, found 200"},
        BadCase{"NegativePathLength", R"({"type": "PathFinding", "fields": {"pathLength": -4}})",
                "/objects/0/components/0/fields/pathLength: must not be negative, found -4"},
        BadCase{"PathFinderStateFromData", R"({"type": "PathFinding", "fields": {"radius": 3}})",
                "/objects/0/components/0/fields/radius: field \"radius\" of PathFinding is state, not set from data"},
        BadCase{"PoliceNodesAsText", R"({"type": "CopVehicleAI", "fields": {"nodes": "Road"}})",
                "/objects/0/components/0/fields/nodes: expected a list, found the string \"Road\""},
        BadCase{"LightBarWithoutPause", R"({"type": "LightBar", "fields": {"interval": 0}})",
                "/objects/0/components/0/fields/interval: must be above 0, found 0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cape::test
