/*
 * Turns a project's JSON list of axes into AxisDefinition values, and supplies a built-in list in
 * the same form. Each entry is read on its own: the type is settled first, because it decides
 * which keys are legal and which defaults hold, then the name and the fields of that type are
 * filled in. A ReadContext travels through all the readers, and its nested Scope objects build the
 * path that a failure reports. The result keeps the order of the list, and a repeated name is kept
 * as a separate definition rather than merged.
 */
#include "platform/input/InputAxes.h"

#include <set>

#include "platform/input/KeyNames.h"

namespace cape {

namespace {
const std::set<std::string> kCommonKeys = {"name", "type", "invert", "sensitivity"};
// The sets hold the keys legal beyond the common ones. "dead" is in none of them, because mouse
// and gamepad axes share kDeviceAxisKeys and only a gamepad may have it; ReadOne tests for it
// separately.
const std::set<std::string> kKeyAxisKeys = {"positive", "negative", "altPositive", "altNegative", "gravity", "snap"};
const std::set<std::string> kDeviceAxisKeys = {"axis"};

// An absent key leaves `out` as it was, so the caller's default stands. A name that KeyIndex does
// not know gives a negative index and is reported, not treated as unset.
void ReadKey(const Json& e, const char* key, int& out, ReadContext& ctx) {
  if (!e.contains(key)) return;
  ReadContext::Scope s(ctx, key);
  std::string name;
  FieldCodec<std::string>::Read(e[key], name, ctx);
  out = KeyIndex(name);
  if (out < 0) ctx.Fail("unknown key \"" + name + "\" (keys are named like \"A\", \"Space\", \"LeftArrow\", \"Mouse0\")");
}

void ReadNonNegative(const Json& e, const char* key, float& out, ReadContext& ctx, bool positive = false) {
  if (!e.contains(key)) return;
  ReadContext::Scope s(ctx, key);
  FieldCodec<float>::Read(e[key], out, ctx);
  // The comparisons are negated so that NaN, for which both are false, is rejected as well. With
  // `positive` set, 0 fails too.
  if (positive ? !(out > 0) : !(out >= 0)) ctx.Fail(std::string(key) + (positive ? " must be more than 0" : " must be 0 or more"));
}

AxisDefinition ReadOne(const Json& e, ReadContext& ctx) {
  if (!e.is_object()) ctx.Fail("expected an axis {\"name\", \"type\", ...}, found " + JsonTypeName(e));
  AxisDefinition d;
  // An entry without "type" is an axis of keys. The text is kept beside d.kind for the check of
  // "dead" and for the messages below.
  std::string type = "keys";
  if (e.contains("type")) {
    ReadContext::Scope s(ctx, "type");
    FieldCodec<std::string>::Read(e["type"], type, ctx);
    if (type == "keys") d.kind = AxisDefinition::Kind::Keys;
    else if (type == "mouse") d.kind = AxisDefinition::Kind::Mouse;
    else if (type == "gamepad") d.kind = AxisDefinition::Kind::Gamepad;
    else ctx.Fail("\"" + type + "\" is not one of keys, mouse, gamepad");
  }
  const bool keys = d.kind == AxisDefinition::Kind::Keys;
  // Rejects keys that the type does not use, so a misspelled setting is reported instead of
  // silently ignored. For example, "gravity" passes on a keys axis but fails on a mouse or gamepad
  // one.
  for (auto it = e.begin(); it != e.end(); ++it) {
    const std::string& k = it.key();
    if (kCommonKeys.count(k) || (keys ? kKeyAxisKeys.count(k) : (kDeviceAxisKeys.count(k) || (k == "dead" && type == "gamepad"))))
      continue;
    ReadContext::Scope s(ctx, k);
    ctx.Fail("unknown key \"" + k + "\" of a " + type + " axis");
  }
  {
    ReadContext::Scope s(ctx, "name");
    if (!e.contains("name")) ctx.Fail("missing");
    FieldCodec<std::string>::Read(e["name"], d.name, ctx);
    if (d.name.empty()) ctx.Fail("an axis needs a name");
  }
  if (e.contains("invert")) {
    ReadContext::Scope s(ctx, "invert");
    FieldCodec<bool>::Read(e["invert"], d.invert, ctx);
  }
  switch (d.kind) {
    case AxisDefinition::Kind::Keys: {
      ReadKey(e, "positive", d.positive, ctx);
      ReadKey(e, "negative", d.negative, ctx);
      ReadKey(e, "altPositive", d.altPositive, ctx);
      ReadKey(e, "altNegative", d.altNegative, ctx);
      // A negative index means no key. One key in any of the four slots is enough, so an axis with
      // only "negative" is accepted.
      if (d.positive < 0 && d.negative < 0 && d.altPositive < 0 && d.altNegative < 0)
        ctx.Fail("an axis of keys needs at least one of positive, negative, altPositive, altNegative");
      ReadNonNegative(e, "gravity", d.gravity, ctx);
      ReadNonNegative(e, "sensitivity", d.sensitivity, ctx, true);
      if (e.contains("snap")) {
        ReadContext::Scope s(ctx, "snap");
        FieldCodec<bool>::Read(e["snap"], d.snap, ctx);
      }
      break;
    }
    case AxisDefinition::Kind::Mouse: {
      // The mouse default must be set before the shared "sensitivity" read after the switch, which
      // replaces it when the entry gives a value.
      d.sensitivity = 0.1f;
      ReadContext::Scope s(ctx, "axis");
      if (!e.contains("axis")) ctx.Fail("missing (X, Y or ScrollWheel)");
      std::string a;
      FieldCodec<std::string>::Read(e["axis"], a, ctx);
      if (a == "X") d.axis = AxisDefinition::MouseX;
      else if (a == "Y") d.axis = AxisDefinition::MouseY;
      else if (a == "ScrollWheel") d.axis = AxisDefinition::ScrollWheel;
      else ctx.Fail("\"" + a + "\" is not one of X, Y, ScrollWheel");
      break;
    }
    case AxisDefinition::Kind::Gamepad: {
      d.sensitivity = 1;
      d.dead = 0.19f;
      {
        ReadContext::Scope s(ctx, "axis");
        if (!e.contains("axis")) ctx.Fail("missing (a gamepad axis number)");
        FieldCodec<int>::Read(e["axis"], d.axis, ctx);
        // The number must stay within the kGamepadAxes levels that Input stores.
        if (d.axis < 0 || d.axis >= AxisDefinition::kGamepadAxes)
          ctx.Fail("a gamepad axis is a number from 0 to " + std::to_string(AxisDefinition::kGamepadAxes - 1));
      }
      ReadNonNegative(e, "dead", d.dead, ctx);
      // Together with the check for 0 or more, this keeps the dead zone from 0 up to but not
      // including 1, the full level of a gamepad axis. It opens its own scope because the one
      // inside ReadNonNegative has already closed.
      if (d.dead >= 1) {
        ReadContext::Scope s(ctx, "dead");
        ctx.Fail("dead must be below 1");
      }
      break;
    }
  }
  // Mouse and gamepad sensitivities are scales and may be any number but 0 is useless; keep
  // them as given (a negative one inverts, like "invert").
  if (!keys && e.contains("sensitivity")) {
    // Axes of keys are left out because their sensitivity was read in the switch, where it must be
    // more than 0.
    ReadContext::Scope s(ctx, "sensitivity");
    FieldCodec<float>::Read(e["sensitivity"], d.sensitivity, ctx);
  }
  return d;
}
}  // namespace

// An empty array gives an empty result, not the built-in set; choosing that set is left to the
// caller.
std::vector<AxisDefinition> ReadAxisDefinitions(const Json& list, const std::string& file) {
  ReadContext ctx;
  ctx.file = file;
  ReadContext::Scope top(ctx, "inputAxes");
  if (!list.is_array()) ctx.Fail("expected a list of axes, found " + JsonTypeName(list));
  std::vector<AxisDefinition> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    out.push_back(ReadOne(list[i], ctx));
  }
  return out;
}

std::vector<AxisDefinition> DefaultAxisDefinitions() {
  // A null name leaves its slot at -1. Unlike in ReadKey, the result of KeyIndex is not checked
  // here, so the names below must be spelled as KeyNames has them.
  auto keys = [](const char* name, const char* pos, const char* neg, const char* altPos, const char* altNeg) {
    AxisDefinition d;
    d.name = name;
    d.positive = pos ? KeyIndex(pos) : -1;
    d.negative = neg ? KeyIndex(neg) : -1;
    d.altPositive = altPos ? KeyIndex(altPos) : -1;
    d.altNegative = altNeg ? KeyIndex(altNeg) : -1;
    d.gravity = d.sensitivity = 1000;  // buttons: instant
    return d;
  };
  auto movement = [&](const char* name, const char* pos, const char* neg, const char* altPos, const char* altNeg) {
    AxisDefinition d = keys(name, pos, neg, altPos, altNeg);
    // Replaces the instant rates that keys() has just set, so it has to come after that call.
    d.gravity = d.sensitivity = 3;
    d.snap = true;
    return d;
  };
  auto device = [](const char* name, AxisDefinition::Kind kind, int axis, float sensitivity) {
    AxisDefinition d;
    d.name = name;
    d.kind = kind;
    d.axis = axis;
    d.sensitivity = sensitivity;
    // This dead zone and the sensitivities passed in below repeat the defaults of ReadOne; a
    // change to one needs the same change in the other.
    if (kind == AxisDefinition::Kind::Gamepad) d.dead = 0.19f;
    return d;
  };
  std::vector<AxisDefinition> out;
  out.push_back(movement("Horizontal", "RightArrow", "LeftArrow", "D", "A"));
  out.push_back(movement("Vertical", "UpArrow", "DownArrow", "W", "S"));
  // Same names as the two key axes above: a stick is another kind of axis, so it needs its own
  // definition.
  out.push_back(device("Horizontal", AxisDefinition::Kind::Gamepad, 0, 1));
  out.push_back(device("Vertical", AxisDefinition::Kind::Gamepad, 1, 1));
  out.push_back(keys("Fire1", "LeftControl", nullptr, "Mouse0", nullptr));
  out.push_back(keys("Fire2", "LeftAlt", nullptr, "Mouse1", nullptr));
  out.push_back(keys("Fire3", "LeftShift", nullptr, "Mouse2", nullptr));
  out.push_back(keys("Jump", "Space", nullptr, nullptr, nullptr));
  // The first Fire1 already fills its positive and altPositive slots with LeftControl and Mouse0,
  // so the gamepad button comes as a second definition of that name.
  out.push_back(keys("Fire1", "JoystickButton0", nullptr, nullptr, nullptr));
  out.push_back(keys("Jump", "JoystickButton3", nullptr, nullptr, nullptr));
  out.push_back(keys("Submit", "Return", nullptr, "KeypadEnter", nullptr));
  out.push_back(keys("Cancel", "Escape", nullptr, nullptr, nullptr));
  out.push_back(device("Mouse X", AxisDefinition::Kind::Mouse, AxisDefinition::MouseX, 0.1f));
  out.push_back(device("Mouse Y", AxisDefinition::Kind::Mouse, AxisDefinition::MouseY, 0.1f));
  out.push_back(device("Mouse ScrollWheel", AxisDefinition::Kind::Mouse, AxisDefinition::ScrollWheel, 0.1f));
  return out;
}

}  // namespace cape
