#include "platform/render/Shaders.h"

namespace cape::shaders {

std::string Shader(const char* body, Dialect dialect) {
  if (dialect == Dialect::Es300)
    return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\nprecision highp sampler2D;\n") + body;
  return std::string("#version 330 core\n") + body;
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
out vec4 vColor;
out vec3 vEmission;
out vec3 vShadow;
flat out vec4 vParams;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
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
  vColor = aColor;
  vEmission = aEmission.rgb;
  vParams = aParams;
  gl_Position = uViewProj * world;
}
)";

// Figures: the vertex blended over its bones' skin matrices, its colours from the palette. The
// matrices and palettes live in a float texture (RenderPlan.h: kFigureTexels per figure); the
// instance's colour.x says where its block starts.
const char* kSkinnedVertex = R"(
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
uniform sampler2D uSkin;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
out vec3 vShadow;
flat out vec4 vParams;
vec4 texel(int i) { return texelFetch(uSkin, ivec2(i % 1024, i / 1024), 0); }
void main() {
  int base = int(aColor.x + 0.5);
  int b0 = base + 16 + 3 * int(aBones.x + 0.5);
  int b1 = base + 16 + 3 * int(aBones.y + 0.5);
  vec4 r0 = texel(b0) * aWeights.x + texel(b1) * aWeights.y;
  vec4 r1 = texel(b0 + 1) * aWeights.x + texel(b1 + 1) * aWeights.y;
  vec4 r2 = texel(b0 + 2) * aWeights.x + texel(b1 + 2) * aWeights.y;
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
  vNormal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
  vWorld = world;
  vec4 s = uShadowMatrix * vec4(world + normalize(vNormal) * uShadowNormalOffset, 1.0);
  vShadow = s.xyz / s.w * 0.5 + 0.5;
  int slot = int(aUv.x + 0.5);
  vec4 albedo = texel(base + 2 * slot);
  vec4 extra = texel(base + 2 * slot + 1);
  vColor = vec4(albedo.rgb, 1.0);
  vEmission = extra.rgb;
  vParams = vec4(albedo.a, 0.0, aParams.z, aParams.w);
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kSkinnedDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 7) in vec4 aColor;
layout(location = 10) in vec4 aBones;
layout(location = 11) in vec4 aWeights;
uniform mat4 uViewProj;
uniform sampler2D uSkin;
vec4 texel(int i) { return texelFetch(uSkin, ivec2(i % 1024, i / 1024), 0); }
void main() {
  int base = int(aColor.x + 0.5);
  int b0 = base + 16 + 3 * int(aBones.x + 0.5);
  int b1 = base + 16 + 3 * int(aBones.y + 0.5);
  vec4 p = vec4(aPosition, 1.0);
  vec3 world = vec3(dot(texel(b0) * aWeights.x + texel(b1) * aWeights.y, p),
                    dot(texel(b0 + 1) * aWeights.x + texel(b1 + 1) * aWeights.y, p),
                    dot(texel(b0 + 2) * aWeights.x + texel(b1 + 2) * aWeights.y, p));
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
in vec3 vShadow;
flat in vec4 vParams;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec4 uFog;        // start, 1 / (end - start), on, unused
uniform vec3 uFogColor;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // on, strength, texel size in uv, soft
uniform int uPointCount;
uniform vec4 uPointPos[4];    // xyz, range
uniform vec4 uPointColor[4];  // rgb
layout(location = 0) out vec4 fragColor;

float hash3(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float sunShadow() {
  if (uShadowParams.x < 0.5 || vParams.w < 0.5) return 1.0;
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  p.z -= 0.0015;
  float lit;
  if (uShadowParams.w > 0.5) {
    float t = uShadowParams.z;
    lit = 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                  texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
  } else {
    lit = texture(uShadowMap, p);
  }
  return mix(1.0, lit, uShadowParams.y);
}

void main() {
  vec3 n = normalize(vNormal);
  vec3 base = vColor.rgb;
  vec3 emission = vEmission;
  float smoothness = vParams.x;
  int pattern = int(vParams.y + 0.5);
  if (pattern == 1 && abs(n.y) < 0.5) {
    // Facade: bays of 3 m, floors of 3.5 m, a window in each from the first floor up.
    vec3 t = normalize(vec3(n.z, 0.0, -n.x));
    vec2 q = vec2(dot(vWorld, t) / 3.0, vWorld.y / 3.5);
    vec2 cell = floor(q);
    vec2 f = q - cell;
    if (f.x > 0.2 && f.x < 0.8 && f.y > 0.3 && f.y < 0.85 && vWorld.y > 3.0) {
      float k = hash3(vec3(cell, dot(t, vec3(7.0, 0.0, 13.0))));
      base = mix(vec3(0.10, 0.13, 0.18), vec3(0.32, 0.42, 0.52), k);
      smoothness = 0.9;
      if (k > 0.93) emission += vec3(0.35, 0.30, 0.18);
    }
  } else if (pattern == 2 && n.y > 0.5) {
    vec2 f = fract(vWorld.xz * 0.5);
    if (f.x < 0.03 || f.y < 0.03) base *= 0.82;
  }
  if (vParams.z > 0.5) {
    // Burnt: charcoal mottled at two scales, with a few glowing embers.
    float k = hash3(floor(vWorld * 4.0)) * 0.6 + hash3(floor(vWorld * 1.3)) * 0.4;
    base = mix(vec3(0.035, 0.03, 0.028), vec3(0.15, 0.12, 0.10), k);
    smoothness = 0.05;
    if (k > 0.9) emission += vec3(0.5, 0.12, 0.02);
  }
  vec3 l = -uSunDir;
  float ndl = max(dot(n, l), 0.0);
  float sh = ndl > 0.0 ? sunShadow() : 1.0;
  vec3 v = normalize(uEye - vWorld);
  vec3 h = normalize(l + v);
  float spec = smoothness > 0.01 ? pow(max(dot(n, h), 0.0), mix(8.0, 128.0, smoothness)) * smoothness * ndl : 0.0;
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = base * (ambient + uSunColor * ndl * sh) + uSunColor * spec * sh * 0.6;
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    color += base * uPointColor[i].rgb * (fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0));
  }
  color += emission;
  // A soft shoulder above 0.7 instead of clipping, so sunlit faces keep their colour.
  vec3 over = max(color - 0.7, 0.0);
  color = min(color, 0.7) + 0.3 * over / (over + 0.3);
  if (uFog.z > 0.5) {
    float f = clamp((length(uEye - vWorld) - uFog.x) * uFog.y, 0.0, 1.0);
    color = mix(color, uFogColor, f);
  }
  fragColor = vec4(color, vColor.a);
}
)";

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

const char* kDepthFragment = R"(
void main() {}
)";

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

const char* kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec4 uFog;
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 d = normalize(vFar.xyz / vFar.w - uEye);
  vec3 c = d.y > 0.0 ? mix(uHorizon, uSky, sqrt(d.y)) : mix(uHorizon, uHorizon * 0.75, min(-d.y * 4.0, 1.0));
  // The sun: a small disc and a soft glow around it.
  float s = max(dot(d, -uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
  c += uSunColor * (smoothstep(0.9994, 0.9998, s) * 3.0 + s8 * s8 * 0.12);
  if (uFog.z > 0.5) c = mix(c, uFogColor, (1.0 - smoothstep(0.0, 0.3, abs(d.y))) * 0.85);
  fragColor = vec4(c, 1.0);
}
)";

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

const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  float d = length(vUv * 2.0 - 1.0);
  float m = clamp(1.0 - d, 0.0, 1.0);
  float a = vColor.a * m * m * (3.0 - 2.0 * m);
  fragColor = vec4(vColor.rgb * a, a);
}
)";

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

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace

const Program kLit{"lit", kLitVertex, kLitFragment};
const Program kDepth{"depth", kDepthVertex, kDepthFragment};
const Program kSky{"sky", kSkyVertex, kSkyFragment};
const Program kColor{"color", kColorVertex, kColorFragment};
const Program kSprite{"sprite", kSpriteVertex, kSpriteFragment};
const Program kUi{"ui", kUiVertex, kUiFragment};
const Program kLitSkinned{"lit skinned", kSkinnedVertex, kLitFragment};
const Program kDepthSkinned{"depth skinned", kSkinnedDepthVertex, kDepthFragment};

}  // namespace cape::shaders
