#pragma once
// The two closed enumerations of a gun, stored as integers in data; a value outside them fails
// the load with the file and the field's place.
#include "platform/data/RangedFields.h"

namespace cape {

// What the holder's arms do with the gun: one hand (pistol) or both (rifle).
enum class GunType { Pistol = 0, Rifle = 1 };
// Auto fires while the button is held, Semi once per press.
enum class ShootingMode { Auto = 0, Semi = 1 };

template <> struct FieldCodec<GunType> : ClosedEnumCodec<GunType, 2> {};
template <> struct FieldCodec<ShootingMode> : ClosedEnumCodec<ShootingMode, 2> {};

}  // namespace cape
