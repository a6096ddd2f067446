// How the runner's timed input events take effect (shapes: platform/app/InputScript.h).
// Device events (key, mouse, touch) are queued into Input and take effect at the start of the
// frame they belong to, where the UI event system also sees them. Virtual buttons and axes are
// set at once, between frames, so a press reads "down" for the whole next frame.
#include "platform/app/InputScript.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"

namespace cape {

namespace {
Input& InputOf(Engine& engine, ReadContext& ctx) {
  auto* in = engine.GetSystem<Input>();
  if (!in) ctx.Fail("this engine has no input system");
  return *in;
}

int LayerOf(const Json& e, ReadContext& ctx) {
  if (!e.contains("layer")) return 1;
  ReadContext::Scope s(ctx, "layer");
  int layer = 1;
  FieldCodec<int>::Read(e["layer"], layer, ctx);
  if (layer != 1 && layer != 2) ctx.Fail("the virtual input layer is 1 or 2");
  return layer;
}

Vec2 PositionOf(const Json& e) { return Vec2(e["x"].get<float>(), e["y"].get<float>()); }

TouchPhase PhaseOf(const std::string& p) {
  if (p == "began") return TouchPhase::Began;
  if (p == "moved") return TouchPhase::Moved;
  if (p == "stationary") return TouchPhase::Stationary;
  if (p == "ended") return TouchPhase::Ended;
  return TouchPhase::Canceled;
}

[[maybe_unused]] const bool kHandlers = [] {
  // {"button": "Jump", "state": "down"|"up", "layer": 1|2}
  RegisterInputEventHandler("button", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const Json& e = ev.data;
    VirtualInput& layer = InputOf(engine, ctx).virtualLayer(LayerOf(e, ctx));
    const std::string name = e["button"].get<std::string>();
    if (e["state"] == "down") layer.SetButtonDown(name);
    else layer.SetButtonUp(name);
  });

  // {"axis": "Horizontal", "value": 1, "layer": 1|2} or with "engine": true an engine axis
  // held at the value until another event changes it.
  RegisterInputEventHandler("axis", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const Json& e = ev.data;
    Input& in = InputOf(engine, ctx);
    const std::string name = e["axis"].get<std::string>();
    const float value = e["value"].get<float>();
    bool toEngine = false;
    if (e.contains("engine")) {
      ReadContext::Scope s(ctx, "engine");
      FieldCodec<bool>::Read(e["engine"], toEngine, ctx);
    }
    if (!toEngine) {
      in.virtualLayer(LayerOf(e, ctx)).SetAxis(name, value);
      return;
    }
    if (e.contains("layer")) {
      ReadContext::Scope s(ctx, "layer");
      ctx.Fail("an engine axis has no virtual input layer");
    }
    if (!in.HasAxis(name)) {
      ReadContext::Scope s(ctx, "axis");
      ctx.Fail("no engine axis \"" + name + "\" (engine axes are the project's inputAxes)");
    }
    in.SetAxisOverride(name, value);
  });

  // {"key": "C", "state": "down"|"up"}
  RegisterInputEventHandler("key", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const Json& e = ev.data;
    const std::string key = e["key"].get<std::string>();
    if (!InputOf(engine, ctx).QueueKey(key, e["state"] == "down")) {
      ReadContext::Scope s(ctx, "key");
      ctx.Fail("unknown key \"" + key + "\" (keys are named like \"A\", \"7\", \"Space\", \"LeftShift\", \"UpArrow\", \"F1\")");
    }
  });

  // {"mouse": "move"|"down"|"up", "x": .., "y": .., "button": 0|1|2}; down and up without
  // x and y happen where the mouse is. "delta": a captured pointer's movement in pixels (the
  // view turns, the pointer stays); "scroll": wheel steps.
  RegisterInputEventHandler("mouse", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const Json& e = ev.data;
    Input& in = InputOf(engine, ctx);
    const std::string what = e["mouse"].get<std::string>();
    int button = 0;
    if (e.contains("button")) {
      ReadContext::Scope s(ctx, "button");
      FieldCodec<int>::Read(e["button"], button, ctx);
      if (button < 0 || button >= Input::kMouseButtons) ctx.Fail("a mouse button is 0 (left), 1 (right) or 2 (middle)");
      if (what == "move") ctx.Fail("a mouse move has no button");
    }
    const bool hasPosition = e.contains("x") && e.contains("y");
    if (what == "delta" || what == "scroll") {
      if (e.contains("button")) {
        ReadContext::Scope s(ctx, "button");
        ctx.Fail("a mouse " + what + " has no button");
      }
      if (what == "delta") in.QueueMouseDelta(PositionOf(e));
      else in.QueueScroll(PositionOf(e));
      return;
    }
    if (what == "move") in.QueueMouseMove(PositionOf(e));
    else in.QueueMouseButton(button, what == "down", hasPosition ? std::optional<Vec2>(PositionOf(e)) : std::nullopt);
  });

  // {"touch": fingerId, "phase": "began"|"moved"|"stationary"|"ended"|"canceled", "x", "y"}
  RegisterInputEventHandler("touch", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const Json& e = ev.data;
    InputOf(engine, ctx).QueueTouch(e["touch"].get<int>(), PhaseOf(e["phase"].get<std::string>()), PositionOf(e));
  });

  // What a recorded window run replays besides the devices' events (the window did these).
  // {"device": "keyboardMouse"|"touch"|"gamepad"}: the player used that device.
  RegisterInputEventHandler("device", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    const std::string d = ev.data["device"].get<std::string>();
    InputOf(engine, ctx).NoteDevice(d == "touch" ? InputDevice::Touch : d == "gamepad" ? InputDevice::Gamepad : InputDevice::KeyboardMouse);
  });
  // {"focus": false|true}: the window lost or regained the focus; nothing stays held.
  RegisterInputEventHandler("focus", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    Input& in = InputOf(engine, ctx);
    engine.app().hasFocus = ev.data["focus"].get<bool>();
    in.ClearState();
  });
  // {"screen": [width, height]}: the window's drawable size in pixels.
  RegisterInputEventHandler("screen", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    InputOf(engine, ctx).SetScreenSize(ev.data["screen"][0].get<int>(), ev.data["screen"][1].get<int>());
  });
  // {"pointer": "captured"|"free"}: the window captured the pointer (relative mouse mode) or let it go.
  RegisterInputEventHandler("pointer", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    InputOf(engine, ctx).SetPointerCaptured(ev.data["pointer"] == "captured");
  });
  // {"desktop": true, "touchScreen": false}: a desktop window feeds the input from here on.
  RegisterInputEventHandler("desktop", [](Engine& engine, const InputEvent& ev, ReadContext& ctx) {
    InputOf(engine, ctx).SetDesktop(ev.data["desktop"].get<bool>(), ev.data.value("touchScreen", false));
  });
  return true;
}();
}  // namespace

}  // namespace cape
