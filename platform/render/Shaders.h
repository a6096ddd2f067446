#pragma once
// The renderer's GLSL programs. Each is written once in the common subset of GLSL 3.30 core
// and GLSL ES 3.00; Shader() puts the version line (and, for ES, the default precisions) in
// front, so desktop GL 3.3 and WebGL 2 / GLES 3.0 run the same text.
#include <string>

namespace cape::shaders {

enum class Dialect { Desktop330, Es300 };

struct Program {
  const char* name;
  const char* vertex;
  const char* fragment;
};

// Lit meshes: instanced, hemisphere ambient, sun with shadow map, point lights, fog, patterns.
extern const Program kLit;
// Depth only, for the shadow map.
extern const Program kDepth;
// The sky gradient behind everything (a full-screen triangle).
extern const Program kSky;
// Lines: coloured triangles.
extern const Program kColor;
// Particles: soft round sprites, premultiplied alpha.
extern const Program kSprite;
// Skinned figures, lit like meshes, and their depth for the shadow map.
extern const Program kLitSkinned;
extern const Program kDepthSkinned;
// The finished picture scaled to the screen, with FXAA.
extern const Program kPost;
// The UI: textured, coloured triangles in pixels.
extern const Program kUi;

// `defines` ("#define NAME value" lines) go right after the version line.
std::string Shader(const char* body, Dialect dialect, const std::string& defines = {});

// The loop length a view of `lights` point lights draws with: 0, 2, 4 or 8 (the lights past
// `lights` are blank), so that a few programs cover every count.
int PointLightSlots(int lights);

// The lit programs come in variants that compile in only what a draw needs: a software
// rasteriser runs both sides of every branch for every pixel, so a pattern, the burnt look
// or the shadow lookup costs every pixel of every mesh unless left out. The same goes for the
// point lights: a loop up to a count known only when drawing is unrolled to the uniform
// arrays' length and every pass is paid, lights or none (nearly half the lit pixel's cost in
// daylight, with no lamp lit); the variants loop over a fixed count instead.
struct LitVariant {
  int pattern = 0;  // MaterialPattern, 0 plain
  bool burnt = false;
  bool shadows = true;  // looks the sun's shadow map up
  bool softShadows = false;  // with four filtered taps instead of one
  int pointLights = 0;  // the view's point lights; the loop runs over PointLightSlots of them
  int Key() const {
    const int shadow = shadows ? (softShadows ? 2 : 1) : 0;
    return ((pattern * 2 + (burnt ? 1 : 0)) * 3 + shadow) * 9 + PointLightSlots(pointLights);
  }
};
std::string LitDefines(const LitVariant& variant);

}  // namespace cape::shaders
