#pragma once
// The cutscenes of the game, as indices into the cutscene list of the scene's TimelineManager.
#include "platform/data/RangedFields.h"

namespace cape {

enum class Cutscene { Intro = 0 };

template <> struct FieldCodec<Cutscene> : ClosedEnumCodec<Cutscene, 1> {};

}  // namespace cape
