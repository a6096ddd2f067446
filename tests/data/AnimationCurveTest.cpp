// The curve of one variable: evaluation of Hermite and linear segments, and reading it from
// scene data (good forms and bad keys with the place of the fault).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/data/AnimationCurve.h"

namespace cape {
namespace {

struct CurveCase {
  const char* name;
  AnimationCurve curve;
  float t;
  float expected;
};

// Expected values are worked out by hand from the key points, not from the code's basis.
const CurveCase kCurveCases[] = {
    {"empty curve reads zero", AnimationCurve(), 0.3f, 0},
    {"single key holds everywhere", AnimationCurve::Constant(2.5f), -4, 2.5f},
    {"before the first key holds its value", AnimationCurve({{1, 3, 9, 9}, {2, 5, 9, 9}}), 0, 3},
    {"after the last key holds its value", AnimationCurve({{1, 3, 9, 9}, {2, 5, 9, 9}}), 7, 5},
    {"exactly on an inner key", AnimationCurve({{0, 0, 0, 0}, {1, 4, 0, 0}, {2, 0, 0, 0}}), 1, 4},
    // Flat tangents: the smoothstep 3s^2 - 2s^3, at s = 0.25 that is 0.15625.
    {"flat tangents ease in and out", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}), 0.25f, 0.15625f},
    // Tangents equal to the chord slope reproduce the straight line.
    {"chord tangents are a line", AnimationCurve({{0, 1, 2, 2}, {2, 5, 2, 2}}), 0.5f, 2},
    // y = t^3 on [0, 2]: values 0 and 8, slopes 0 and 12; a cubic Hermite is exact, 1.5^3 = 3.375.
    {"cubic reproduced exactly", AnimationCurve({{0, 0, 0, 0}, {2, 8, 12, 12}}), 1.5f, 3.375f},
    // Only the out tangent of the left key and the in tangent of the right key shape a segment.
    {"unused tangent sides ignored", AnimationCurve({{0, 0, 99, 0}, {2, 8, 12, -99}}), 1.5f, 3.375f},
    {"linear segment midpoint", AnimationCurve::Linear(0, 0, 1, 1), 0.5f, 0.5f},
    {"linear second segment", AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}, true), 0.75f, 0.5f},
};

TEST(AnimationCurveEvaluate, MatchesHandValues) {
  for (const auto& c : kCurveCases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

ReadContext Ctx() {
  ReadContext ctx;
  ctx.file = "scenes/Test.json";
  ctx.pointer = "/objects/0/components/0/fields/affectCurve";
  return ctx;
}

AnimationCurve Read(const char* text) {
  ReadContext ctx = Ctx();
  AnimationCurve c;
  FieldCodec<AnimationCurve>::Read(Json::parse(text), c, ctx);
  return c;
}

TEST(AnimationCurveData, ReadsEachKeyForm) {
  AnimationCurve c = Read(R"([{"time": 0, "value": 1, "outTangent": 2}, [1, 3, 4, 0], [2, 0]])");
  ASSERT_EQ(c.length(), 3);
  EXPECT_FALSE(c.linear());
  EXPECT_EQ(c.keys()[0], (Keyframe{0, 1, 0, 2}));
  EXPECT_EQ(c.keys()[1], (Keyframe{1, 3, 4, 0}));
  EXPECT_EQ(c.keys()[2], (Keyframe{2, 0, 0, 0}));

  AnimationCurve lin = Read(R"({"linear": true, "keys": [[0, 0], [0.5, 1], [1, 0]]})");
  EXPECT_TRUE(lin.linear());
  EXPECT_NEAR(lin.Evaluate(0.25f), 0.5f, 1e-6f);
}

TEST(AnimationCurveData, WriteReadsBackTheSameCurve) {
  for (const AnimationCurve& c : {AnimationCurve({{0, 1, 0.5f, -2}, {3, 2, 1, 1}}),
                                  AnimationCurve({{0, 0, 0, 0}, {1, 2, 0, 0}}, true), AnimationCurve()}) {
    ReadContext ctx = Ctx();
    AnimationCurve back;
    FieldCodec<AnimationCurve>::Read(FieldCodec<AnimationCurve>::Write(c), back, ctx);
    EXPECT_EQ(back, c);
  }
}

struct BadCase {
  const char* json;
  const char* where;    // JSON pointer below the field
  const char* message;  // part of the message
};

const BadCase kBadCases[] = {
    {R"(3)", "", "expected a curve"},
    {R"([[0, 0], [0, 1]])", "/1", "key times must rise"},
    {R"([[1, 0], [0.5, 1]])", "/1", "key times must rise"},
    {R"([[0, 0], [1, "x"]])", "/1/1", "expected a number"},
    {R"([[0, 0, 1]])", "/0", "a key is [time, value]"},
    {R"([{"time": 0}])", "/0", "needs \"value\""},
    {R"([{"time": 0, "value": 1, "inTangnet": 0}])", "/0/inTangnet", "unknown key field"},
    {R"([true])", "/0", "expected a key"},
    {R"({"linear": true, "keys": [[0, 0, 1, 1]]})", "/keys/0", "linear curve takes no tangents"},
    {R"({"linear": 1, "keys": []})", "/linear", "expected true or false"},
    {R"({"lin": true, "keys": []})", "/lin", "unknown curve field"},
    {R"({"linear": true})", "", "needs \"keys\""},
};

TEST(AnimationCurveData, BadKeysNameFileAndPlace) {
  for (const auto& c : kBadCases) {
    ReadContext ctx = Ctx();
    AnimationCurve curve;
    try {
      FieldCodec<AnimationCurve>::Read(Json::parse(c.json), curve, ctx);
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(e.file(), "scenes/Test.json") << c.json;
      EXPECT_EQ(e.where(), std::string("/objects/0/components/0/fields/affectCurve") + c.where) << c.json;
      EXPECT_NE(e.message().find(c.message), std::string::npos) << c.json << ": " << e.message();
    }
  }
}

}  // namespace
}  // namespace cape
