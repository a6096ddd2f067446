#pragma once
// The scene-data reference: every registered component type with its fields (type, default,
// range), its read-only state and its data-callable operations, as Markdown. The runner prints
// it (`capecity --components`); docs/scene-data-reference.md is that output, kept current by a
// test that compares the two.
#include <string>

namespace cape {

// Needs a current engine (defaults are read from freshly made components).
std::string ComponentReference();

}  // namespace cape
