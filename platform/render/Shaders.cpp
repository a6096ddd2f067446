/*
 * Holds the GLSL text of the renderer's programs and turns it into compilable source. Each stage
 * is a body with no version line; bodies that share helpers are joined to them into strings at
 * start-up, and the Program constants at the end pair a vertex text with a fragment text. A caller
 * takes a Program, picks a Dialect and passes both texts through Shader(), adding LitDefines() for
 * the lit programs, whose fragment text tests those macros. Data enters through fixed attribute
 * locations and uniforms, and leaves as a display colour or as depth alone.
 */
#include "platform/render/Shaders.h"

namespace cape::shaders {

// The version directive has to be the first thing in the source, so bodies carry none of their
// own, and the defines sit before the body because its #if lines read them. Each define must end
// with a newline, or it would swallow the text that follows.
std::string Shader(const char* body, Dialect dialect, const std::string& defines) {
  // GLSL ES gives fragment shaders no default float precision and gives shadow samplers none in
  // either stage, so the bodies would not compile there without these lines.
  if (dialect == Dialect::Es300)
    return std::string("#version 300 es\n") + defines +
           "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\nprecision highp sampler2D;\n" + body;
  return std::string("#version 330 core\n") + defines + body;
}

// Rounds up to the next slot count: 3 lights give 4, zero or a negative count gives 0, and 9 or
// more stay at 8, the length of uPointPos and uPointColor in the lit fragment text.
int PointLightSlots(int lights) { return lights <= 0 ? 0 : lights <= 2 ? 2 : lights <= 4 ? 4 : 8; }

// Writes all five macros every time, off ones as 0. Soft shadows count only together with shadows,
// as in LitVariant::Key(), so variants with equal keys get equal text. With pattern 2 and 3 lights
// the text holds PATTERN 2 and POINT_LIGHTS 4.
std::string LitDefines(const LitVariant& v) {
  return "#define PATTERN " + std::to_string(v.pattern) + "\n#define BURNT " + (v.burnt ? "1" : "0") + "\n#define SHADOWS " +
         (v.shadows ? "1" : "0") + "\n#define SOFT_SHADOWS " + (v.shadows && v.softShadows ? "1" : "0") + "\n#define POINT_LIGHTS " + std::to_string(PointLightSlots(v.pointLights)) + "\n";
}

namespace {

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
layout(location = 9) in vec4 aParams;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;  // metres
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;  // a copy's colours are the same all over it (a figure's, per body part)
flat out vec3 vEmission;
out vec3 vShadow;
out vec3 vLocal;  // the point in the object's frame, in metres
flat out vec4 vParams;
flat out vec4 vSize;  // the object's size in metres (its scale), and a number 0..1 of its own
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec3 scale = vec3(length(aModel0.xyz), length(aModel1.xyz), length(aModel2.xyz));
  vLocal = aPosition * scale;
  vSize = vec4(scale, fract(sin(dot(aModel3.xyz, vec3(12.9898, 78.233, 37.719))) * 43758.5453));
  vec4 world = model * vec4(aPosition, 1.0);
  // Normals by the cofactor matrix: the inverse transpose up to scale, without a division.
  mat3 m = mat3(model);
  vec3 c0 = cross(m[1], m[2]);
  mat3 cof = mat3(c0, cross(m[2], m[0]), cross(m[0], m[1]));
  float mirrored = dot(m[0], c0) < 0.0 ? -1.0 : 1.0;
  vNormal = mirrored * (cof * aNormal);
  vWorld = world.xyz;
  // The light's projection is orthographic, so its coordinates interpolate exactly; the
  // sample point moves off the surface along the normal against self-shadowing.
  vec4 s = uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0);
  vShadow = s.xyz / s.w * 0.5 + 0.5;
  vColor = aColor;  // linear light: the renderer converts the colours of the copies
  vEmission = aEmission.rgb;
  vParams = vec4(aParams.x, aParams.y, aParams.z + 2.0 * floor(aEmission.w * 100.0 + 0.5), aParams.w);  // z: burnt + 2 x metalness %
  gl_Position = uViewProj * world;
}
)";

// Figures: the vertex blended over its bones' skin matrices, its colours from the palette. The
// matrices and palettes live in a float texture (RenderPlan.h: kFigureTexels per figure); the
// instance's colour.x says where its block starts.
const char* kSkinning = R"(
uniform sampler2D uSkin;
vec4 texel(int i) { return texelFetch(uSkin, ivec2(i % 1024, i / 1024), 0); }
// The rows of the vertex's skin matrix: its two bones' rows blended by their weights.
void skinRows(int base, vec4 bones, vec4 weights, out vec4 r0, out vec4 r1, out vec4 r2) {
  int b0 = base + 16 + 3 * int(bones.x + 0.5);
  int b1 = base + 16 + 3 * int(bones.y + 0.5);
  r0 = texel(b0) * weights.x + texel(b1) * weights.y;
  r1 = texel(b0 + 1) * weights.x + texel(b1 + 1) * weights.y;
  r2 = texel(b0 + 2) * weights.x + texel(b1 + 2) * weights.y;
}
)";

// A figure's block starts at texel aColor.x: 16 palette texels, two per slot, then three matrix
// rows per bone. Slot 3 therefore reads base + 6 and base + 7, and bone 5 starts at base + 31. The
// 0.5 added before each int() guards against a float just under the whole number. The two weights
// must add up to 1, because the blended rows also carry the translation. The outputs must keep the
// names, types and flat qualifiers of kLitVertex, since both feed the same fragment text.
const char* kSkinnedVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 aColor;
layout(location = 9) in vec4 aParams;
layout(location = 10) in vec4 aBones;
layout(location = 11) in vec4 aWeights;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;
flat out vec3 vEmission;
out vec3 vShadow;
out vec3 vLocal;
flat out vec4 vParams;
flat out vec4 vSize;
void main() {
  vLocal = aPosition;
  vSize = vec4(1.0);
  int base = int(aColor.x + 0.5);
  vec4 r0, r1, r2;
  skinRows(base, aBones, aWeights, r0, r1, r2);
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
  vNormal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
  vWorld = world;
  vec4 s = uShadowMatrix * vec4(world + normalize(vNormal) * uShadowNormalOffset, 1.0);
  vShadow = s.xyz / s.w * 0.5 + 0.5;
  int slot = int(aUv.x + 0.5);
  vec4 albedo = texel(base + 2 * slot);
  vec4 extra = texel(base + 2 * slot + 1);
  vColor = vec4(albedo.rgb, 1.0);  // palettes arrive in linear light
  vEmission = extra.rgb;
  vParams = vec4(albedo.a, 0.0, aParams.z + 2.0 * floor(extra.a * 100.0 + 0.5), aParams.w);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Blends the bones exactly as the lit version does, so that a figure's shadow follows its pose; a
// change to the blend belongs in skinRows, which both use. Palette and normals are left out
// because only depth is wanted.
const char* kSkinnedDepthVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 7) in vec4 aColor;
layout(location = 10) in vec4 aBones;
layout(location = 11) in vec4 aWeights;
uniform mat4 uViewProj;
void main() {
  vec4 r0, r1, r2;
  skinRows(int(aColor.x + 0.5), aBones, aWeights, r0, r1, r2);
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProj * vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
}
)";

// Shared by the lit and sky programs: colour space and tone mapping. Colours in data are
// display colours (sRGB); lighting adds up in linear light, then ACES tone mapping and the sRGB
// curve make the display colour again.
const char* kColorSpace = R"(
uniform float uExposure;
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 x) {
  x *= uExposure;
  vec3 t = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  // The display curve t^(1/2.2) as a fit on square roots (within 0.003, under one step of an
  // 8-bit channel): a pow is a log and an exp per channel, a software rasteriser's dearest
  // per-pixel cost here.
  vec3 r = sqrt(t);
  return 0.980245 * r + 0.083132 * sqrt(r) - 0.065 * t;
}
float hash3(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise2(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = hash3(vec3(i, 0.0)), b = hash3(vec3(i + vec2(1.0, 0.0), 0.0));
  float c = hash3(vec3(i + vec2(0.0, 1.0), 0.0)), d = hash3(vec3(i + vec2(1.0, 1.0), 0.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}
)";

// Works in a fixed order: the pattern changes the surface, burnt then overrides its colour, gloss
// and metalness, light is summed, and emission, fog and tone mapping come last. Metalness is
// unpacked from vParams.z: 71 x 0.5 + 0.01 floors to 35, so 0.35. Pattern 3 keeps three metres of
// every six: 7 m along is drawn, 10 m is discarded. The specular term is multiplied by pi because
// the diffuse term is not divided by it, which keeps the two in proportion. A point light at half
// its range falls to 0.5 squared, a quarter.
const char* kLitFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmission;
in vec3 vShadow;
in vec3 vLocal;
flat in vec4 vParams;
flat in vec4 vSize;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;    // linear
uniform vec3 uAmbientSky;  // linear
uniform vec3 uAmbientGround;
uniform vec4 uFog;        // start, 1 / (end - start), on, lights on (0 day .. 1 night)
uniform vec3 uFogColor;   // linear
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // unused, strength, texel size in uv, unused
uniform vec4 uPointPos[8];    // xyz, range; POINT_LIGHTS of them are read
uniform vec4 uPointColor[8];  // linear rgb
layout(location = 0) out vec4 fragColor;

// The variant draws only copies that take shadows while the frame has them; outside the map
// the lookup reads its border texels, which the shadow pass leaves clear (lit).
float sunShadow() {
#if SHADOWS
  vec3 p = vShadow;
  p.z -= 0.0015;
#if SOFT_SHADOWS
  float t = uShadowParams.z;
  float lit = 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                      texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
#else
  float lit = texture(uShadowMap, p);
#endif
  return mix(1.0, lit, uShadowParams.y);
#else
  return 1.0;
#endif
}

// Facades: a shop front at street level (glass, a frame every bay, a sign band), then floors of
// windows in a grid that differs per building (storey height, bay width, glass tint), ledge
// lines between the floors; at night a share of the windows and the signs are lit.
void facade(vec3 n, inout vec3 base, inout vec3 emission, inout float gloss, inout float metal) {
  vec3 t = normalize(vec3(n.z, 0.0, -n.x));
  float seed = vSize.w;
  bool glassy = gloss > 0.5;
  float along = dot(vWorld, t);
  float y = vWorld.y;
  float lights = uFog.w;
  if (y < 4.0) {
    float bay = 4.0 + floor(seed * 3.0);
    float u = fract(along / bay);
    float cell = floor(along / bay);
    if (y > 3.05 && y < 3.85) {
      float k = hash3(vec3(cell, seed * 17.0, 3.0));
      vec3 sign = 0.5 + 0.5 * cos(6.2831 * (k + vec3(0.0, 0.33, 0.67)));
      base = toLinear(mix(vec3(0.8), sign, 0.75) * 0.85);
      gloss = 0.4;
      emission += base * (0.03 + 0.9 * lights) * step(0.35, k);
    } else if (y > 0.35 && y < 2.95 && u > 0.06 && u < 0.94) {
      base = toLinear(vec3(0.16, 0.2, 0.24));
      gloss = 0.92;
      float k = hash3(vec3(cell, seed * 7.0, 1.0));
      emission += toLinear(vec3(1.0, 0.85, 0.6)) * (0.03 + 0.18 * lights) * (0.4 + 0.6 * k);
    } else {
      base *= 0.55;
    }
    return;
  }
  float storey = glassy ? 3.6 : 3.2 + 0.6 * seed;
  float bayW = glassy ? 1.6 : 2.4 + 1.2 * fract(seed * 7.3);
  vec2 q = vec2(along / bayW, (y - 4.0) / storey);
  vec2 cell = floor(q);
  vec2 f = q - cell;
  float wx = glassy ? 0.03 : 0.18 + 0.1 * fract(seed * 3.1);
  if (f.y < 0.07) {  // the ledge line at each floor
    base *= glassy ? 0.7 : 1.25;
    return;
  }
  if (f.x > wx && f.x < 1.0 - wx && f.y > (glassy ? 0.1 : 0.3) && f.y < 0.9) {
    float k = hash3(vec3(cell, dot(t, vec3(7.0, 0.0, 13.0)) + seed * 31.0));
    vec3 glass = mix(vec3(0.10, 0.14, 0.20), vec3(0.30, 0.40, 0.50), k * 0.6 + seed * 0.4);
    base = toLinear(glass);
    gloss = 0.93;
    metal = 0.0;
    float lit = step(1.0 - (0.04 + 0.3 * lights), fract(k * 13.7));
    emission += toLinear(mix(vec3(1.0, 0.78, 0.45), vec3(0.75, 0.85, 1.0), fract(k * 5.3))) * lit * (0.08 + 0.28 * lights) * (0.5 + 0.5 * fract(k * 7.1));
  } else if (f.x > wx - 0.04 && f.x < 1.04 - wx && f.y > (glassy ? 0.07 : 0.26) && f.y < 0.93) {
    base *= 0.6;  // the window's frame
  }
}

void main() {
  vec3 n = normalize(vNormal);
  vec3 base = vColor.rgb;  // linear already
  vec3 emission = vEmission;
  float gloss = vParams.x;
  // z packs burnt (0/1) plus twice the metalness in hundredths.
  float metal = floor(vParams.z * 0.5 + 0.01) / 100.0;
  bool top = n.y > 0.5;
  float alongLong = (vSize.x > vSize.z ? vLocal.x + 0.5 * vSize.x : vLocal.z + 0.5 * vSize.z);
#if PATTERN == 1
  if (abs(n.y) < 0.5) facade(n, base, emission, gloss, metal);
#elif PATTERN == 2
  if (top) {
    vec2 f = fract(vWorld.xz * 0.5);
    if (f.x < 0.03 || f.y < 0.03) base *= 0.8;
    base *= 0.92 + 0.16 * noise2(vWorld.xz * 0.7);
  }
#elif PATTERN == 3
  if (!top || fract(alongLong / 6.0) > 0.5) discard;
#elif PATTERN == 4
  if (!top || fract(alongLong) > 0.5) discard;
#elif PATTERN == 5
  if (top) {
    float r = min(vSize.x, vSize.z) * 0.5;
    vec2 p = vLocal.xz / r;
    float d = length(p);
    bool ring = d > 0.78 && d < 0.86;
    bool h = (abs(p.x) < 0.36 && abs(p.y) < 0.07) || (abs(abs(p.x) - 0.3) < 0.07 && abs(p.y) < 0.42);
    if (ring) base = toLinear(vec3(0.95, 0.8, 0.15));
    else if (h) base = toLinear(vec3(0.95));
  }
#elif PATTERN == 6
  float k = noise2(vWorld.xz * 1.7 + vWorld.y * 1.3) * 0.6 + noise2(vWorld.xz * 5.0 - vWorld.y * 3.0) * 0.4;
  base *= 0.6 + 0.8 * k;
#endif
#if BURNT
  {
    // Burnt: charcoal mottled at two scales, with a few glowing embers.
    float k = hash3(floor(vWorld * 4.0)) * 0.6 + hash3(floor(vWorld * 1.3)) * 0.4;
    base = toLinear(mix(vec3(0.035, 0.03, 0.028), vec3(0.15, 0.12, 0.10), k));
    gloss = 0.05;
    metal = 0.0;
    if (k > 0.9) emission += vec3(0.5, 0.12, 0.02);
  }
#endif
  // Physically based shading: GGX distribution, Smith visibility, Schlick Fresnel.
  vec3 toEye = uEye - vWorld;
  float eyeDistance = length(toEye);
  vec3 v = toEye / max(eyeDistance, 1e-4);
  float ndv = max(dot(n, v), 1e-3);
  float rough = clamp(1.0 - gloss, 0.05, 1.0);
  float a = rough * rough, a2 = a * a;
  vec3 f0 = mix(vec3(0.04), base, metal);
  vec3 diffuse = base * (1.0 - metal);
  vec3 l = -uSunDir;
  float ndl = max(dot(n, l), 0.0);
  vec3 color = vec3(0.0);
  if (ndl > 0.0) {
    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0);
    float dd = ndh * ndh * (a2 - 1.0) + 1.0;
    float D = a2 / (3.14159 * dd * dd);
    float vis = 0.5 / (ndl * sqrt(ndv * ndv * (1.0 - a2) + a2) + ndv * sqrt(ndl * ndl * (1.0 - a2) + a2));
    float x = 1.0 - max(dot(h, v), 0.0), x2 = x * x;
    vec3 F = f0 + (1.0 - f0) * (x2 * x2 * x);
    color = ((1.0 - F) * diffuse + F * (D * vis * 3.14159)) * uSunColor * ndl * sunShadow();
  }
  // Hemisphere light, and its reflection for the specular part.
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 r = reflect(-v, n);
  float y = 1.0 - ndv, y2 = y * y;
  vec3 envF = f0 + (max(vec3(1.0 - rough), f0) - f0) * (y2 * y2 * y);
  vec3 env = mix(uAmbientGround, uAmbientSky * 1.3, clamp(r.y * 0.5 + 0.5, 0.0, 1.0));
  color += diffuse * ambient * (1.0 - envF) + env * envF * (1.0 - 0.6 * rough);
#if POINT_LIGHTS > 0
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    color += diffuse * uPointColor[i].rgb * (fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0));
  }
#endif
  color += emission;
  if (uFog.z > 0.5) {
    float f = clamp((eyeDistance - uFog.x) * uFog.y, 0.0, 1.0);
    color = mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
  }
  fragColor = vec4(toDisplay(color), vColor.a);
}
)";

// Takes the position and model columns at the same locations as kLitVertex, so meshes and their
// instance data keep one layout for both passes.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written without any help from the shader, but GLES still needs a fragment stage to link
// the program.
const char* kDepthFragment = R"(
void main() {}
)";

// Needs no vertex buffer, just a draw of three vertices: their numbers give the corners (-1, -1),
// (3, -1) and (-1, 3), which cover the viewport without a diagonal seam. With z equal to w the
// depth comes out as exactly 1, so a depth test against a buffer cleared to 1 has to accept equal
// values.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;
void main() {
  // One triangle over the whole viewport, at the far plane. The far plane's world points, kept
  // homogeneous, interpolate exactly across the screen.
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Colours each pixel by its view direction from the eye. uFog.w means cloud cover here, whereas
// the lit text reads it as how far the lights are on, so the two programs need different values.
// The sun's disc fades between cosines 0.9990 and 0.9995, about 2.6 to 1.8 degrees from its
// centre. Dividing by d.y + 0.06 lays the clouds on a flat layer and keeps the divisor off zero.
// At cover 0.5, noise below 0.5 shows no cloud and 0.95 shows it in full. Fog goes over the clouds
// and is strongest at the horizon.
const char* kSkyFragmentBody = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uSky;      // linear
uniform vec3 uHorizon;  // linear
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec4 uFog;      // unused, unused, on, cloud cover 0..1
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 d = normalize(vFar.xyz / vFar.w - uEye);
  float up = max(d.y, 0.0);
  vec3 c = d.y > 0.0 ? mix(uHorizon, uSky, pow(up, 0.45)) : mix(uHorizon, uHorizon * 0.6, min(-d.y * 4.0, 1.0));
  // The sun: a disc and a glow round it, warmer near the horizon.
  float s = max(dot(d, -uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
  c += uSunColor * (smoothstep(0.9990, 0.9995, s) * 12.0 + s8 * s8 * 0.35 + s8 * 0.06);
  // Clouds: two octaves of noise on a layer high above, thinning towards the horizon.
  if (d.y > 0.01 && uFog.w > 0.0) {
    vec2 p = d.xz / (d.y + 0.06) * 1.6 + uEye.xz * 0.002;
    float k = noise2(p) * 0.55 + noise2(p * 2.3 + 4.1) * 0.3 + noise2(p * 5.7 - 2.0) * 0.15;
    float cover = smoothstep(1.0 - uFog.w, 1.25 - uFog.w * 0.6, k) * smoothstep(0.01, 0.2, d.y);
    vec3 lit = uHorizon * 0.9 + uSunColor * (0.55 + 0.6 * s4);
    c = mix(c, lit * (0.85 + 0.25 * k), cover * 0.9);
  }
  if (uFog.z > 0.5) c = mix(c, uFogColor, (1.0 - smoothstep(0.0, 0.22, abs(d.y))) * 0.9);
  fragColor = vec4(toDisplay(c), 1.0);
}
)";

// The finished picture to the screen: scaled up from the render size, with FXAA (an
// edge-directed blur across high-contrast edges) when asked for.
const char* kPostVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Pixels whose neighbourhood differs by less than a tenth of its brightest luma, and at least
// 0.04, pass through untouched. Otherwise the blur runs along the edge: with both lower-v samples
// at 0 and both upper-v ones at 1, dir is (2, 0), scaled by 1 / 0.0625 to 32 and clamped to 8
// texels. The wide average b is dropped for the narrower a when its luma leaves the range of the
// five samples, a sign that it reached past the edge. uTexel is a pixel of the source, not of the
// screen.
const char* kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one source pixel in uv
uniform float uFxaa;
layout(location = 0) out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uScene, vUv).rgb;
  if (uFxaa < 0.5) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec3 nw = texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb;
  vec3 ne = texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb;
  vec3 sw = texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb;
  vec3 se = texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb;
  float lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se), lm = luma(m);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.04, hi * 0.1)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
  float lb = luma(b);
  fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

// Positions are used without a model matrix and colours pass through without lighting or tone
// mapping, so they must already be display colours. Location 1 is the colour here, not a normal.
const char* kColorVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kColorFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The corners are only projected, never turned towards the camera, so each quad has to arrive
// already facing it.
const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The uv square becomes a disc: halfway out m is 0.5 and the smooth curve gives half the alpha.
// metres() inverts a perspective projection, so an orthographic one would give wrong distances.
// With near 1 and far 3, uProj is (-2, -3): depth 0 gives -3 / -3 = 1 and depth 1 gives -3 / -1 =
// 3. The fade distance uSoft.w must be above zero when fading is on. Colour is multiplied by the
// final alpha, so blending must not multiply it again.
const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uDepth;  // the scene's depth behind the sprites
uniform vec4 uSoft;        // 1 / target width, 1 / target height, on, metres over which to fade in
uniform vec2 uProj;        // the projection's [2][2] and [3][2], to turn depths into metres
layout(location = 0) out vec4 fragColor;
float metres(float depth) { return uProj.y / ((depth * 2.0 - 1.0) + uProj.x); }
void main() {
  float d = length(vUv * 2.0 - 1.0);
  float m = clamp(1.0 - d, 0.0, 1.0);
  float a = vColor.a * m * m * (3.0 - 2.0 * m);
  if (uSoft.z > 0.5) {
    // Soft particles: fade where the sprite comes close to the surface behind it.
    float scene = metres(texture(uDepth, gl_FragCoord.xy * uSoft.xy).r);
    a *= clamp((scene - metres(gl_FragCoord.z)) / uSoft.w, 0.0, 1.0);
  }
  fragColor = vec4(vColor.rgb * a, a);
}
)";

// Maps pixels to clip space without flipping y, so y = 0 is the bottom of the screen. On a screen
// 800 wide, x = 400 lands at 0 and x = 800 at 1.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Plain shapes need no program of their own: with a white texture the product is just the vertex
// colour.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The helpers come first because GLSL needs a function declared before its use. These strings must
// stay above the Program constants, which keep pointers into them, and must not change afterwards.
const std::string kLitFragment = std::string(kColorSpace) + kLitFragmentBody;
const std::string kSkyFragment = std::string(kColorSpace) + kSkyFragmentBody;
const std::string kSkinnedVertex = std::string(kSkinning) + kSkinnedVertexBody;
const std::string kSkinnedDepthVertex = std::string(kSkinning) + kSkinnedDepthVertexBody;

}  // namespace

// Programs built from c_str() are filled in during start-up, after the strings above, so another
// file's static initialisers may run before the pointers are set.
const Program kLit{"lit", kLitVertex, kLitFragment.c_str()};
const Program kDepth{"depth", kDepthVertex, kDepthFragment};
const Program kSky{"sky", kSkyVertex, kSkyFragment.c_str()};
const Program kColor{"color", kColorVertex, kColorFragment};
const Program kSprite{"sprite", kSpriteVertex, kSpriteFragment};
const Program kUi{"ui", kUiVertex, kUiFragment};
// Shares the lit fragment text, so the LitDefines() variants apply to figures as well as to
// meshes.
const Program kLitSkinned{"lit skinned", kSkinnedVertex.c_str(), kLitFragment.c_str()};
const Program kPost{"post", kPostVertex, kPostFragment};
const Program kDepthSkinned{"depth skinned", kSkinnedDepthVertex.c_str(), kDepthFragment};

}  // namespace cape::shaders
