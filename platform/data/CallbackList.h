#pragma once
// A list of parameterless callbacks invoked in order: calls bound in scene data (a target
// object, a component type on it, an operation and constant arguments), then listeners added
// by code.
//
//   "OnDie": [{"target": "/Canvas", "component": "GameplayUIHandler",
//              "method": "TriggerWastedText", "args": [true]}]
#include <functional>
#include <string>
#include <vector>

#include "platform/data/Codecs.h"

namespace cape {

class CallbackList {
public:
  CallbackList() = default;
  // A copy takes the calls and listeners, never the running state of the list it was made from.
  CallbackList(const CallbackList& o) : calls(o.calls), listeners_(o.listeners_) {}
  CallbackList& operator=(const CallbackList& o) {
    calls = o.calls;
    listeners_ = o.listeners_;
    return *this;
  }
  struct Call {
    Ref<GameObject> target;
    std::string component;  // registered type name
    const OpInfo* op = nullptr;
    std::vector<ArgValue> args;
  };

  // Runs every call whose target still exists, then every listener. A list reached again while
  // it runs (a button whose onClick presses itself, two lists that call each other) does not
  // run a second time: the cycle is reported once as an error and the outer run goes on.
  void Invoke() const;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  bool empty() const { return calls.empty() && listeners_.empty(); }

  std::vector<Call> calls;

private:
  std::vector<std::function<void()>> listeners_;
  mutable bool running_ = false;
  mutable bool cycleReported_ = false;
};

template <> struct FieldCodec<CallbackList> {
  static void Read(const Json& j, CallbackList& v, ReadContext& ctx);
  static Json Write(const CallbackList& v);
};

}  // namespace cape
