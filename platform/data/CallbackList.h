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
  struct Call {
    Ref<GameObject> target;
    std::string component;  // registered type name
    const OpInfo* op = nullptr;
    std::vector<ArgValue> args;
  };

  // Runs every call whose target still exists, then every listener.
  void Invoke() const;
  void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  bool empty() const { return calls.empty() && listeners_.empty(); }

  std::vector<Call> calls;

private:
  std::vector<std::function<void()>> listeners_;
};

template <> struct FieldCodec<CallbackList> {
  static void Read(const Json& j, CallbackList& v, ReadContext& ctx);
  static Json Write(const CallbackList& v);
};

}  // namespace cape
