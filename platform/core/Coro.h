#pragma once
// One header for the coroutine types: the standard library's, or the std::experimental ones
// that some toolchains (the web build's) still ship.
#if __has_include(<coroutine>)
#include <coroutine>
namespace cape::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace cape::coro
#else
#include <experimental/coroutine>
namespace cape::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cape::coro
#endif
