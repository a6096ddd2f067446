// UI layout and pointer dispatch on a canvas of 300 widgets: 30 panels of 10 buttons (each an
// Image and a Button), laid out at the reference resolution.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

namespace {

using namespace cape;

constexpr int kPanels = 30, kButtonsPerPanel = 10;  // 300 widgets

struct UiWorld {
  Engine engine;
  int clicks = 0;
  Vec2 target{0, 0};  // the centre of one button, in screen pixels

  UiWorld() {
    engine.MakeCurrent();
    engine.scenes().CreateScene("Bench");
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int p = 0; p < kPanels; ++p) {
      // Panels in a 6 x 5 grid of 160 x 108 units, each with a column of 10 buttons.
      GameObject* panel = canvas->AddChild(std::make_unique<GameObject>("Panel" + std::to_string(p)));
      auto* prt = panel->AddComponent<RectTransform>();
      prt->anchorMin = prt->anchorMax = Vec2(0, 0);
      prt->pivot = Vec2(0, 0);
      prt->sizeDelta = Vec2(160, 108);
      prt->anchoredPosition = Vec2(static_cast<float>(p % 6) * 160, static_cast<float>(p / 6) * 108);
      panel->AddComponent<Image>();
      for (int b = 0; b < kButtonsPerPanel; ++b) {
        GameObject* o = panel->AddChild(std::make_unique<GameObject>("Button" + std::to_string(b)));
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = Vec2(0.1f, static_cast<float>(b) / kButtonsPerPanel);
        rt->anchorMax = Vec2(0.9f, static_cast<float>(b + 1) / kButtonsPerPanel);
        rt->sizeDelta = Vec2(0, -2);
        o->AddComponent<Image>();
        o->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
      }
    }
    // A button in the middle of the screen (panel 14, button 5).
    GameObject* b = engine.FindObject("/Canvas/Panel14/Button5");
    target = b->GetComponent<RectTransform>()->GetScreenRect().center();
  }
};

// Lays out the whole canvas and collects its 330 graphics in draw order.
void BM_UiLayout300(benchmark::State& state) {
  UiWorld w;
  for (auto _ : state) {
    auto items = Canvas::LayoutAll();
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(state.iterations() * kPanels * (kButtonsPerPanel + 1));
}
BENCHMARK(BM_UiLayout300);

// A press, a drag and a release on one button through the event system's calls (each hit
// test lays the canvas out afresh, as a call from outside the frame does).
void BM_UiPressDragRelease300(benchmark::State& state) {
  UiWorld w;
  EventSystem& es = EventSystem::Current();
  for (auto _ : state) {
    es.PointerDown(0, w.target);
    es.PointerMove(0, w.target + Vec2(2, 1));
    es.PointerUp(0, w.target + Vec2(2, 1));
  }
  if (w.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a click was lost");
}
BENCHMARK(BM_UiPressDragRelease300);

// Three whole engine frames with a finger going down, moving and lifting on one button, as a
// device or the runner delivers it (Input, then the event system's FrameBegin).
void BM_UiFramesWithATouch300(benchmark::State& state) {
  UiWorld w;
  Input& in = Input::Current();
  for (auto _ : state) {
    in.QueueTouch(1, TouchPhase::Began, w.target);
    w.engine.Frame(0.05f);
    in.QueueTouch(1, TouchPhase::Moved, w.target + Vec2(2, 1));
    w.engine.Frame(0.05f);
    in.QueueTouch(1, TouchPhase::Ended, w.target + Vec2(2, 1));
    w.engine.Frame(0.05f);
  }
  if (w.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a click was lost");
}
BENCHMARK(BM_UiFramesWithATouch300);

// The same three frames without any pointer: the frame loop's own cost over these objects.
void BM_UiFramesIdle300(benchmark::State& state) {
  UiWorld w;
  for (auto _ : state) {
    w.engine.Frame(0.05f);
    w.engine.Frame(0.05f);
    w.engine.Frame(0.05f);
  }
}
BENCHMARK(BM_UiFramesIdle300);

}  // namespace
