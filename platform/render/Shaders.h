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

// The lit programs come in variants that compile in only what a draw needs: a software
// rasteriser runs both sides of every branch for every pixel, so a pattern, the burnt look
// or the shadow lookup costs every pixel of every mesh unless left out.
struct LitVariant {
  int pattern = 0;  // MaterialPattern, 0 plain
  bool burnt = false;
  bool shadows = true;  // looks the sun's shadow map up
  int Key() const { return pattern * 4 + (burnt ? 2 : 0) + (shadows ? 1 : 0); }
};
std::string LitDefines(const LitVariant& variant);

}  // namespace cape::shaders
