#pragma once
// Base of everything a reference can point at (scene objects, transforms, components), and the
// reference type itself. A reference never dangles: it shares a small handle with its target,
// and the target clears that handle when it is deleted, so the reference then reads as empty.
#include <memory>
#include <type_traits>

namespace cape {

class Object {
public:
  Object() : handle_(std::make_shared<Object*>(this)) {}
  virtual ~Object() { *handle_ = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Shared with every reference to this object; reads nullptr once the object is deleted.
  const std::shared_ptr<Object*>& handle() const { return handle_; }

private:
  std::shared_ptr<Object*> handle_;
};

// A weak reference to an Object (or to an interface implemented by one). Reads as nullptr
// once the target is gone.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(U* target) { reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { reset(other.get()); }

  T* get() const { return (handle_ && *handle_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  template <class U>
  void reset(U* target) {
    if (!target) {
      handle_.reset();
      ptr_ = nullptr;
      return;
    }
    ptr_ = target;
    // The target is always an Object somewhere in its hierarchy; interfaces reach it by cross-cast.
    const Object* obj;
    if constexpr (std::is_base_of_v<Object, U>) obj = target;
    else obj = dynamic_cast<const Object*>(target);
    handle_ = obj ? obj->handle() : nullptr;
    if (!handle_) ptr_ = nullptr;
  }
  void reset() { handle_.reset(); ptr_ = nullptr; }

private:
  std::shared_ptr<Object*> handle_;
  T* ptr_ = nullptr;
};

}  // namespace cape
