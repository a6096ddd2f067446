/*
 * Turns the JSON list of bindings into checked actions, lets their key slots change at run time
 * and flattens them into axis definitions. Read builds the list through ReadAction, and Install
 * makes it the live one. Rebind and ResetToDefaults then edit `keys` while `defaults` stays as
 * loaded. These changes raise generation_, so a holder of earlier AxisDefinitions output can tell
 * that it is stale. Loading and rebinding share ContextsMeet as the rule for which actions may not
 * hold the same key.
 */
#include "platform/input/InputBindings.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>

#include "platform/input/KeyNames.h"

namespace cape {

namespace {
// The message in ReadAction spells this list out again, so a new key has to be added in both
// places.
const std::set<std::string> kActionKeys = {"action", "label", "axis", "direction", "keys", "context", "virtual", "presses", "fixed"};

// An absent key leaves `out` untouched, so whatever the caller put there beforehand is the
// default. The scope puts the key into the path an error reports.
template <class T> void ReadOptional(const Json& e, const char* key, T& out, ReadContext& ctx) {
  if (!e.contains(key)) return;
  ReadContext::Scope s(ctx, key);
  FieldCodec<T>::Read(e[key], out, ctx);
}

// The checks count on ctx.Fail not returning: the lines after each one use the value as if it had
// passed.
BindingAction ReadAction(const Json& e, ReadContext& ctx) {
  if (!e.is_object()) ctx.Fail("expected an action {\"action\", \"label\", \"keys\", ...}, found " + JsonTypeName(e));
  // Refusing unknown keys makes a misspelling such as "contxt" stop the load instead of silently
  // leaving the default context in force.
  for (auto it = e.begin(); it != e.end(); ++it) {
    if (kActionKeys.count(it.key())) continue;
    ReadContext::Scope s(ctx, it.key());
    ctx.Fail("unknown key \"" + it.key() + "\" of a binding (expected action, label, axis, direction, keys, context, virtual, presses, fixed)");
  }
  BindingAction a;
  {
    ReadContext::Scope s(ctx, "action");
    if (!e.contains("action")) ctx.Fail("missing");
    FieldCodec<std::string>::Read(e["action"], a.action, ctx);
    if (a.action.empty()) ctx.Fail("an action needs a name");
  }
  // Set before the optional read, so an action without a label shows its own name.
  a.label = a.action;
  ReadOptional(e, "label", a.label, ctx);
  ReadOptional(e, "axis", a.axis, ctx);
  ReadOptional(e, "context", a.context, ctx);
  ReadOptional(e, "virtual", a.virtualButton, ctx);
  ReadOptional(e, "fixed", a.fixed, ctx);
  ReadOptional(e, "presses", a.presses, ctx);
  // After this pair virtualButton is true exactly when `presses` has entries: a list switches the
  // flag on, and the flag alone yields the action's own name.
  if (!a.presses.empty()) a.virtualButton = true;
  else if (a.virtualButton) a.presses = {a.action};
  // Tested after `presses` is settled, so an axis action that gives only "presses" is refused here
  // too.
  if (a.virtualButton && !a.axis.empty()) {
    ReadContext::Scope s(ctx, "virtual");
    ctx.Fail("an axis direction presses no virtual button");
  }
  if (!a.axis.empty()) {
    ReadContext::Scope s(ctx, "direction");
    if (!e.contains("direction")) ctx.Fail("missing (1 or -1 along the axis \"" + a.axis + "\")");
    FieldCodec<int>::Read(e["direction"], a.direction, ctx);
    if (a.direction != 1 && a.direction != -1) ctx.Fail("direction is 1 or -1");
  } else if (e.contains("direction")) {
    ReadContext::Scope s(ctx, "direction");
    ctx.Fail("a direction needs an \"axis\"");
  }
  // This scope stays open to the end of the function, so a bad third key is reported below "keys"
  // at index 2.
  ReadContext::Scope s(ctx, "keys");
  if (!e.contains("keys")) ctx.Fail("missing (a list of key names)");
  const Json& keys = e["keys"];
  if (!keys.is_array()) ctx.Fail("expected a list of key names, found " + JsonTypeName(keys));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ReadContext::Scope k(ctx, i);
    std::string name;
    FieldCodec<std::string>::Read(keys[i], name, ctx);
    const int index = KeyIndex(name);
    if (index < 0) ctx.Fail("unknown key \"" + name + "\" (keys are named like \"A\", \"Space\", \"LeftArrow\", \"Mouse0\")");
    if (InputBindings::Reserved(index)) ctx.Fail("\"" + name + "\" is kept by the window (F3, F11, F12)");
    a.defaults.push_back(index);
  }
  while (static_cast<int>(a.defaults.size()) < InputBindings::kMinSlots) a.defaults.push_back(-1);
  // The defaults are padded by now: one key "Space" gives {Space, -1, -1}, while a list of four
  // keeps four slots. Rebind never resizes `keys`, so this fixes the slot count.
  a.keys = a.defaults;
  return a;
}

// Gamepad buttons 0..16 as the usual controller labels them (15, 16: the triggers).
const char* const kPadNames[] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start", "L3", "R3", "Guide",
                                 "Up", "Down", "Left", "Right", "LT", "RT"};

// "any" meets every context; otherwise the strings must be equal, so "vehicle" and "foot" do not
// meet and may share a key.
bool ContextsMeet(const BindingAction& a, const BindingAction& b) {
  return a.context == "any" || b.context == "any" || a.context == b.context;
}
}  // namespace

std::string KeyDisplayName(int key) {
  if (key < 0 || key >= KeyCount()) return "-";
  const std::string& name = KeyName(key);
  static const char* const kMouse[] = {"Left mouse", "Right mouse", "Middle mouse"};
  for (int b = 0; b < 3; ++b)
    if (key == MouseButtonKey(b)) return kMouse[b];
  const std::string pad = "JoystickButton";
  // Searching back from position 0 can match only at the start, which makes this a prefix test.
  if (name.rfind(pad, 0) == 0) {
    // The digits after the prefix pick the label: JoystickButton15 becomes "Pad LT", while
    // JoystickButton17 lies past the table and becomes "Pad 17".
    const int n = std::atoi(name.c_str() + pad.size());
    if (n >= 0 && n < static_cast<int>(std::size(kPadNames))) return std::string("Pad ") + kPadNames[n];
    return "Pad " + std::to_string(n);
  }
  return name;
}

std::vector<BindingAction> InputBindings::Read(const Json& list, const std::string& file) {
  ReadContext ctx;
  ctx.file = file;
  ReadContext::Scope top(ctx, "bindings");
  if (!list.is_array()) ctx.Fail("expected a list of actions, found " + JsonTypeName(list));
  std::vector<BindingAction> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ReadContext::Scope s(ctx, i);
    BindingAction a = ReadAction(list[i], ctx);
    // Comparing with the entries accepted so far covers each pair once. A repeated name fails even
    // when the contexts differ, because Find and Rebind look actions up by name alone and stop at
    // the first match.
    for (const BindingAction& b : out) {
      if (b.action == a.action) ctx.Fail("the action \"" + a.action + "\" is listed twice");
      if (!ContextsMeet(a, b)) continue;
      // Empty slots are skipped; otherwise the -1 padding of two actions would count as a shared
      // key.
      for (int k : a.defaults)
        if (k >= 0 && std::find(b.defaults.begin(), b.defaults.end(), k) != b.defaults.end())
          ctx.Fail("\"" + KeyName(k) + "\" is bound to both \"" + b.action + "\" and \"" + a.action + "\"");
    }
    out.push_back(std::move(a));
  }
  return out;
}

bool InputBindings::Reserved(int key) {
  static const int f3 = KeyIndex("F3"), f11 = KeyIndex("F11"), f12 = KeyIndex("F12");
  return key >= 0 && (key == f3 || key == f11 || key == f12);
}

// Replacing the list invalidates pointers obtained earlier from Find or Holder, since they point
// into actions_.
void InputBindings::Install(std::vector<BindingAction> actions) {
  actions_ = std::move(actions);
  ++generation_;
}

const BindingAction* InputBindings::Find(std::string_view action) const {
  for (const BindingAction& a : actions_)
    if (a.action == action) return &a;
  return nullptr;
}

// `except` is recognised by address, so it must be a reference to an element of actions_; a copy
// would find its own original as the holder.
const BindingAction* InputBindings::Holder(int key, const BindingAction& except) const {
  if (key < 0) return nullptr;
  for (const BindingAction& a : actions_) {
    if (&a == &except || !ContextsMeet(a, except)) continue;
    if (std::find(a.keys.begin(), a.keys.end(), key) != a.keys.end()) return &a;
  }
  return nullptr;
}

// All refusals come before the first write, so a refused call leaves both the keys and generation_
// as they were.
std::string InputBindings::Rebind(std::string_view action, int slot, int key) {
  auto it = std::find_if(actions_.begin(), actions_.end(), [&](const BindingAction& a) { return a.action == action; });
  if (it == actions_.end()) return "there is no action \"" + std::string(action) + "\"";
  BindingAction& a = *it;
  if (a.fixed) return a.label + " cannot be changed";
  if (slot < 0 || slot >= static_cast<int>(a.keys.size())) return a.label + " has no key slot " + std::to_string(slot + 1);
  // Only the upper bound is tested, because -1 is a valid request to clear the slot.
  if (key >= KeyCount()) return "no such key";
  if (Reserved(key)) return KeyDisplayName(key) + " is kept for the window";
  if (const BindingAction* other = Holder(key, a)) return KeyDisplayName(key) + " is already bound to " + other->label;
  // The same key in another slot of this action moves here.
  for (int& k : a.keys)
    if (k == key) k = -1;
  // The loop above has emptied any other slot with this key: putting Space into slot 2 of {Space,
  // -1, -1} leaves {-1, -1, Space}. Setting a key where it already sits ends unchanged but still
  // raises generation_.
  a.keys[static_cast<std::size_t>(slot)] = key;
  ++generation_;
  return {};
}

// Restoring every action in one go needs no Holder check for a list from Read, which has already
// refused clashing defaults.
void InputBindings::ResetToDefaults() {
  for (BindingAction& a : actions_) a.keys = a.defaults;
  ++generation_;
}

std::vector<AxisDefinition> InputBindings::AxisDefinitions() const {
  std::vector<AxisDefinition> out;
  // Axes: one entry per slot with both directions' keys of that slot (primary and alternative
  // key fields are the same thing to an axis, so two slots fit in one entry).
  std::vector<std::string> axes;
  // Collects each axis name once, in order of first appearance, which is also the order of the
  // entries.
  for (const BindingAction& a : actions_)
    if (!a.axis.empty() && std::find(axes.begin(), axes.end(), a.axis) == axes.end()) axes.push_back(a.axis);
  for (const std::string& axis : axes) {
    std::size_t slots = 0;
    for (const BindingAction& a : actions_)
      if (a.axis == axis) slots = std::max(slots, a.keys.size());
    // An entry takes two slots per direction, so three slots give two entries of the same name:
    // slots 0 and 1, then slot 2 with its alternative keys at -1.
    for (std::size_t s = 0; s < slots; s += 2) {
      AxisDefinition d;
      d.name = axis;
      d.gravity = d.sensitivity = 3;  // units per second: a third of a second to full and back
      d.snap = true;
      for (const BindingAction& a : actions_) {
        if (a.axis != axis) continue;
        // The two directions may have different slot counts; a slot beyond the shorter list reads
        // as empty.
        auto key = [&](std::size_t i) { return i < a.keys.size() ? a.keys[i] : -1; };
        (a.direction > 0 ? d.positive : d.negative) = key(s);
        (a.direction > 0 ? d.altPositive : d.altNegative) = key(s + 1);
      }
      out.push_back(d);
    }
  }
  for (const BindingAction& a : actions_) {
    if (!a.axis.empty()) continue;
    // Entries are emitted even when their keys are all -1, so a button whose slots were cleared
    // still exists as a named axis.
    for (std::size_t s = 0; s < a.keys.size(); s += 2) {
      AxisDefinition d;
      d.name = a.action;
      d.gravity = d.sensitivity = 1000;  // a button: instant
      d.positive = a.keys[s];
      d.altPositive = s + 1 < a.keys.size() ? a.keys[s + 1] : -1;
      out.push_back(d);
    }
  }
  return out;
}

}  // namespace cape
