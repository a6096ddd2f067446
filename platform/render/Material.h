#pragma once
// Surface looks. A material is shared by every renderer that uses it (changing a shared
// material changes them all); MeshRenderer::material() makes a renderer its own copy first.
//
// In data a material is either the path of a material file under the assets folder
// ("materials/Burnt.json", read once per engine) or the same object written inline:
//
//   {"color": [0.8, 0.1, 0.1, 1], "emission": [0, 0, 0], "burnt": false,
//    "pattern": 0, "smoothness": 0.3, "metalness": 0, "nightEmission": [0, 0, 0]}
//
// Every key may be left out; unknown keys are errors.
#include <memory>
#include <string>

#include "platform/data/Codecs.h"
#include "platform/math/Math.h"

namespace cape {

enum class MaterialPattern {
  Plain = 0,
  Windows = 1,  // facades: a grid of windows on the vertical faces (floors 3.5 m, bays 3 m)
  Tiles = 2,    // pavements and roads: a faint 2 m grid on the horizontal faces
  Dashes = 3,   // road lines: the top drawn in 3 m dashes every 6 m along the piece's long side
  Zebra = 4,    // crossings: the top in 0.5 m bars every metre along the piece's long side
  Helipad = 5,  // the top marked with a ring and an H
  Foliage = 6,  // leaves and lawns: mottled in two shades
};
inline constexpr int kMaterialPatterns = 7;

struct Material {
  std::string file;  // relative path it was read from; empty for inline and run-time copies
  Color color{1, 1, 1, 1};     // base colour; alpha below 1 draws blended
  Color emission{0, 0, 0, 1};  // added light, unaffected by shading and shadows (rgb)
  // The charred look of destroyed things: darkened, mottled, a few embers.
  bool burnt = false;
  MaterialPattern pattern = MaterialPattern::Plain;
  float smoothness = 0.2f;  // 0 rough .. 1 polished (roughness is 1 - smoothness)
  float metalness = 0;      // 0 dielectric .. 1 metal (tinted reflections, no diffuse)
  // Added to the emission while the city's lights are on (dusk and night): lamps, signs.
  Color nightEmission{0, 0, 0, 1};
};

// A shared material (or none).
struct MaterialRef {
  std::shared_ptr<Material> asset;
  explicit operator bool() const { return static_cast<bool>(asset); }
  Material* operator->() const { return asset.get(); }
  Material& operator*() const { return *asset; }
  bool operator==(const MaterialRef& o) const { return asset == o.asset; }
  static MaterialRef Make(Material m) { return {std::make_shared<Material>(std::move(m))}; }
};

// Reads the object form of a material into `m` (keys as above).
void ReadMaterialObject(const Json& j, Material& m, ReadContext& ctx);
Json WriteMaterialObject(const Material& m);

template <> struct FieldCodec<MaterialRef> {
  static void Read(const Json& j, MaterialRef& v, ReadContext& ctx);
  // A material from a file is written as its path, any other as its object.
  static Json Write(const MaterialRef& v);
};

}  // namespace cape
