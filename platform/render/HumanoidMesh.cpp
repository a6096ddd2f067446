/*
 * Builds the humanoid's triangle mesh in the skeleton's rest pose and keeps one finished mesh per
 * cut behind a lock. Build walks the body from torso to feet and hands each part to a Maker, whose
 * Loft, Blob and Box turn rings, ellipsoids and boxes into vertices and triangles. Everything goes
 * through Vertex, which records palette slot and bone weights, and Triangle, which settles the
 * winding. Parts are separate shells that overlap instead of being welded, so open ends have to
 * stay buried in a neighbour. SkinnedPosition repeats the bone blend on the CPU.
 */
#include "platform/render/HumanoidMesh.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/animation/HumanBones.h"

namespace cape {

namespace {

using B = HumanBone;
int I(B b) { return static_cast<int>(b); }


// One ring of a loft: an ellipse across the loft's axis, skinned on bone a blended towards b.
struct Ring {
  float along;   // position along the loft's axis from its origin (m)
  float ru, rv;  // radii along the loft's two cross axes (m)
  // Palette slot; it colours the band between the previous ring and this one, not the band after
  // it.
  int slot;
  B a, b = B::LastBone;  // LastBone: a alone
  float t = 0;           // weight of b
  float shiftV = 0;      // the ring's centre moved along the v axis (m)
};

// Appends to a mesh owned by the caller, which must outlive it. The per-vertex arrays grow in
// step, so one index is valid in all of them.
struct Maker {
  MeshData& m;
  int sides = 8;  // vertices around each ring
  bool far = false;

  // The slot travels in uv.x and the bones as floats. With no second bone, a is written twice and
  // t forced to 0, so LastBone never reaches the mesh as an index into the skin matrices.
  std::uint32_t Vertex(Vec3 p, Vec3 n, int slot, B a, B b, float t) {
    m.positions.push_back(p);
    m.normals.push_back(Normalized(n));
    m.uvs.push_back(Vec2(static_cast<float>(slot), 0));
    if (b == B::LastBone) t = 0;
    m.boneIndices.push_back(Vec4(static_cast<float>(I(a)), static_cast<float>(b == B::LastBone ? I(a) : I(b)), 0, 0));
    m.boneWeights.push_back(Vec4(1 - t, t, 0, 0));
    return static_cast<std::uint32_t>(m.positions.size() - 1);
  }
  // A triangle fronting the side its normals point to (the winding rule of Mesh.h).
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3 g = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // g is twice the triangle's area as a vector, so this drops slivers with no usable direction,
    // such as those at a Blob's pole, where a whole row falls on one point.
    if (Dot(g, g) < 1e-16f) return;
    // Winding follows the summed vertex normals, so callers may pass corners in either order and
    // mirrored limbs need no special case. The normals must therefore point outwards.
    if (Dot(g, m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  }

  // Rings along `axis` from `origin`, cross axes u and v; a slot change starts a fresh ring of
  // vertices at the same place so colours meet at a hard edge. Ends are closed with fans.
  void Loft(Vec3 origin, Vec3 axis, Vec3 u, Vec3 v, const std::vector<Ring>& rings, bool capStart, bool capEnd) {
    std::vector<std::uint32_t> prev;
    auto ringVerts = [&](const Ring& r) {
      std::vector<std::uint32_t> out;
      const Vec3 c = origin + axis * r.along + v * r.shiftV;
      for (int k = 0; k < sides; ++k) {
        const float a = 2 * Pi * static_cast<float>(k) / sides;
        const float cu = std::cos(a), sv = std::sin(a);
        const Vec3 p = c + u * (cu * r.ru) + v * (sv * r.rv);
        // The gradient of the ellipse, not the direction from its centre: with radii 0.150 and
        // 0.100 at 45 degrees the parts are 4.7 along u and 7.1 along v, leaning to the flatter
        // side. The floor keeps a zero radius from dividing by zero. Taper along the axis is not
        // counted.
        const Vec3 n = u * (cu / std::max(r.ru, 1e-3f)) + v * (sv / std::max(r.rv, 1e-3f));
        out.push_back(Vertex(p, n, r.slot, r.a, r.b, r.t));
      }
      return out;
    };
    // Closes an end with its own copies of the ring's vertices, since the cap needs normals along
    // the axis while the side keeps its radial ones. The middle is pushed out by 0.4 of the
    // smaller radius: the torso's lower end at 0.86 with radius 0.100 domes down to 0.82.
    auto cap = [&](const Ring& r, const std::vector<std::uint32_t>& ring, float dir) {
      const Vec3 c = origin + axis * r.along + v * r.shiftV;
      std::vector<std::uint32_t> flat;
      for (std::uint32_t i : ring) flat.push_back(Vertex(m.positions[i], axis * dir, r.slot, r.a, r.b, r.t));
      const std::uint32_t mid = Vertex(c + axis * (dir * std::min(r.ru, r.rv) * 0.4f), axis * dir, r.slot, r.a, r.b, r.t);
      for (int k = 0; k < sides; ++k) Triangle(mid, flat[static_cast<std::size_t>(k)], flat[static_cast<std::size_t>((k + 1) % sides)]);
    };
    for (std::size_t i = 0; i < rings.size(); ++i) {
      std::vector<std::uint32_t> cur = ringVerts(rings[i]);
      if (i == 0 && capStart) cap(rings[i], cur, -1);
      if (!prev.empty()) {
        for (int k = 0; k < sides; ++k) {
          const std::size_t k1 = static_cast<std::size_t>((k + 1) % sides), k0 = static_cast<std::size_t>(k);
          Triangle(prev[k0], prev[k1], cur[k1]);
          Triangle(prev[k0], cur[k1], cur[k0]);
        }
      }
      prev = cur;
      // The next band starts from a copy of this ring in the next ring's slot, so no triangle
      // spans two slots and the shader has no slot number to interpolate. On the torso, 0.96 is in
      // the legs' slot and 0.99 in the belt's, so the belt colour begins exactly at 0.96.
      if (i + 1 < rings.size() && rings[i + 1].slot != rings[i].slot) {
        Ring seam = rings[i];
        seam.slot = rings[i + 1].slot;
        prev = ringVerts(seam);
      }
      if (i + 1 == rings.size() && capEnd) cap(rings[i], cur, 1);
    }
  }

  // An ellipsoid (or its upper part down to latitude `lowest`, -90..90 degrees) on one bone.
  void Blob(Vec3 c, Vec3 r, int slot, B bone, float lowest = -90, int lat = 6, int lon = 8) {
    // The distant mesh halves the rows, but keeps at least two, and uses no more columns than a
    // ring has sides: 5 by 8 becomes 2 by 5.
    if (far) {
      lat = std::max(2, lat / 2);
      lon = std::min(lon, sides);
    }
    std::vector<std::vector<std::uint32_t>> rows;
    for (int i = 0; i <= lat; ++i) {
      // Rows run from `lowest` up to the pole: -5 with five steps gives -5, 14, 33, 52, 71 and 90
      // degrees. A blob cut off above -90 is left open at its rim.
      const float phi = (lowest + (90 - lowest) * static_cast<float>(i) / lat) * Deg2Rad;
      std::vector<std::uint32_t> row;
      for (int k = 0; k < lon; ++k) {
        const float th = 2 * Pi * static_cast<float>(k) / lon;
        const Vec3 d(std::cos(phi) * std::cos(th), std::sin(phi), std::cos(phi) * std::sin(th));
        // Dividing by the radii gives the ellipsoid's true normal direction, so no radius may be
        // zero.
        row.push_back(Vertex(c + d * r, d / r, slot, bone, B::LastBone, 0));
      }
      rows.push_back(row);
    }
    for (int i = 0; i < lat; ++i)
      for (int k = 0; k < lon; ++k) {
        const std::size_t k0 = static_cast<std::size_t>(k), k1 = static_cast<std::size_t>((k + 1) % lon);
        const auto& a = rows[static_cast<std::size_t>(i)];
        const auto& b = rows[static_cast<std::size_t>(i + 1)];
        Triangle(a[k0], a[k1], b[k1]);
        Triangle(a[k0], b[k1], b[k0]);
      }
  }

  // A box of `size` centred on c, turned by `rot`, on one bone.
  void Box(Vec3 c, Vec3 size, int slot, B bone, Quat rot = Quat(1, 0, 0, 0)) {
    const Vec3 h = size * 0.5f;
    // Each row holds a face's outward normal and its two in-plane directions. Multiplying by h
    // picks the matching half extent, and the four corners are not shared between faces, which
    // keeps the edges hard.
    const Vec3 faces[6][3] = {{Right, Forward, Up}, {Left, Back, Up}, {Up, Right, Forward},
                              {Down, Right, Back},  {Forward, Left, Up}, {Back, Right, Up}};
    for (auto& f : faces) {
      const Vec3 n = Rotate(rot, f[0]);
      const Vec3 fc = c + Rotate(rot, f[0] * h), du = Rotate(rot, f[1] * h), dv = Rotate(rot, f[2] * h);
      const std::uint32_t i0 = Vertex(fc - du - dv, n, slot, bone, B::LastBone, 0);
      const std::uint32_t i1 = Vertex(fc + du - dv, n, slot, bone, B::LastBone, 0);
      const std::uint32_t i2 = Vertex(fc + du + dv, n, slot, bone, B::LastBone, 0);
      const std::uint32_t i3 = Vertex(fc - du + dv, n, slot, bone, B::LastBone, 0);
      Triangle(i0, i1, i2);
      Triangle(i0, i2, i3);
    }
  }
};

// The rest position of a bone in the figure's space.
Vec3 Rest(B bone) {
  // Sums offsets up the parent chain without applying any rotation, so it matches the skeleton
  // only while the rest pose has none.
  Vec3 p(0);
  for (std::optional<B> b = bone; b; b = HumanBoneInfoOf(*b).parent) p += HumanBoneInfoOf(*b).restPosition;
  return p;
}

MeshData Build(const HumanoidCut& cut) {
  MeshData m;
  m.id = NewMeshId();
  m.name = "humanoid " + std::to_string(static_cast<int>(cut.style)) + "/" + std::to_string(cut.hairStyle) + "/" +
           std::to_string(cut.outfit) + (cut.far ? " far" : "");
  Maker k{m};
  k.far = cut.far;
  k.sides = cut.far ? 5 : 8;
  const bool details = !cut.far;  // eyes, nose, thumbs, badges, buckle
  const bool hero = cut.style == FigureStyle::Hero;
  const bool officer = cut.style == FigureStyle::Officer;
  const bool citizen = cut.style == FigureStyle::Citizen;
  const int legs = hero ? kSlotSuit : kSlotTrim;

  // Torso, hips to neck, along +Y from the ground.
  const int belt = hero ? kSlotTrim : kSlotDark;
  // The top is left open because the neck starts at 1.50, inside the shoulders that end at 1.53.
  // Neighbouring rings hand over gradually from hips to neck, which is what makes the waist bend
  // smoothly.
  k.Loft(Vec3(0), Up, Right, Forward,
         {
             {0.86f, 0.150f, 0.100f, legs, B::Hips},
             {0.96f, 0.165f, 0.108f, legs, B::Hips},
             {0.99f, 0.160f, 0.106f, belt, B::Hips, B::Spine, 0.2f},
             {1.05f, 0.152f, 0.102f, belt, B::Hips, B::Spine, 0.5f},
             {1.06f, 0.152f, 0.102f, kSlotSuit, B::Hips, B::Spine, 0.5f},
             {1.15f, 0.150f, 0.100f, kSlotSuit, B::Spine, B::Chest, 0.3f},
             {1.27f, 0.165f, 0.112f, kSlotSuit, B::Chest, B::UpperChest, 0.2f},
             {1.38f, 0.190f, 0.120f, kSlotSuit, B::UpperChest},
             {1.47f, 0.185f, 0.105f, kSlotSuit, B::UpperChest},
             {1.53f, 0.090f, 0.070f, kSlotSuit, B::UpperChest, B::Neck, 0.3f},
         },
         true, false);
  // Neck.
  const int neck = hero ? kSlotSuit : kSlotSkin;
  // Both ends stay open: the lower one sits inside the torso, and the upper one at 1.64 is inside
  // the head, which starts at 1.61.
  k.Loft(Vec3(0), Up, Right, Forward,
         {{1.50f, 0.055f, 0.055f, neck, B::UpperChest, B::Neck, 0.5f},
          {1.58f, 0.052f, 0.054f, neck, B::Neck},
          {1.64f, 0.055f, 0.060f, neck, B::Neck, B::Head, 0.6f}},
         false, false);
  // Head: chin to crown. The hero's mask is the head in the suit colour with a band across the
  // eyes in the trim colour and two white lenses.
  const int face = hero ? kSlotSuit : kSlotSkin;
  // Without a mask the band has the face's slot, so Loft adds no seam there. On the hero it covers
  // 1.71 to 1.795, around the eyes at 1.772.
  const int band = hero ? kSlotTrim : face;
  k.Loft(Vec3(0), Up, Right, Forward,
         {
             {1.61f, 0.050f, 0.055f, face, B::Head, B::LastBone, 0, 0.015f},
             {1.65f, 0.080f, 0.090f, face, B::Head, B::LastBone, 0, 0.012f},
             {1.71f, 0.092f, 0.104f, face, B::Head, B::LastBone, 0, 0.006f},
             {1.745f, 0.097f, 0.108f, band, B::Head},
             {1.795f, 0.096f, 0.107f, band, B::Head},
             {1.80f, 0.095f, 0.105f, face, B::Head},
             {1.845f, 0.078f, 0.088f, face, B::Head},
             {1.875f, 0.040f, 0.045f, face, B::Head},
         },
         true, true);
  for (float x : {-0.04f, 0.04f}) {
    // Eyes are dropped at a distance, but the hero's lenses stay in both meshes.
    if (!details && !hero) break;
    if (hero) k.Blob(Vec3(x, 1.772f, 0.098f), Vec3(0.03f, 0.016f, 0.012f), kSlotLens, B::Head, -90, 3, 8);
    else k.Blob(Vec3(x, 1.772f, 0.101f), Vec3(0.013f, 0.011f, 0.008f), kSlotDark, B::Head, -90, 2, 6);
  }
  if (!hero && details) k.Box(Vec3(0, 1.735f, 0.108f), Vec3(0.022f, 0.035f, 0.03f), kSlotSkin, B::Head, Euler(-15, 0, 0));  // nose
  // Any style other than 2 gets the cap of hair; just style 1 adds the second blob, which hangs
  // behind the head down to 1.60.
  if (citizen && cut.hairStyle != 2) {
    k.Blob(Vec3(0, 1.785f, -0.008f), Vec3(0.104f, 0.1f, 0.116f), kSlotHair, B::Head, -5, 5);
    if (cut.hairStyle == 1) k.Blob(Vec3(0, 1.73f, -0.05f), Vec3(0.1f, 0.13f, 0.075f), kSlotHair, B::Head, -90, 5);
  }
  if (officer) {
    // Open below, since it is wider than the head there and the head fills it.
    k.Loft(Vec3(0), Up, Right, Forward,
           {{1.83f, 0.108f, 0.118f, kSlotTrim, B::Head}, {1.91f, 0.115f, 0.128f, kSlotTrim, B::Head, B::LastBone, 0, -0.01f}},
           false, true);
    k.Box(Vec3(0, 1.835f, 0.125f), Vec3(0.17f, 0.014f, 0.08f), kSlotDark, B::Head, Euler(-8, 0, 0));  // brim
    if (details) {
      k.Box(Vec3(0, 1.87f, 0.118f), Vec3(0.035f, 0.035f, 0.012f), kSlotAccent, B::Head);           // cap badge
      k.Box(Vec3(0.085f, 1.37f, 0.118f), Vec3(0.04f, 0.05f, 0.012f), kSlotAccent, B::UpperChest);  // badge
    }
  }
  if (hero) {
    // The emblem: a diamond on the chest, and a stripe across the shoulders.
    k.Box(Vec3(0, 1.33f, 0.118f), Vec3(0.09f, 0.09f, 0.014f), kSlotAccent, B::UpperChest, Euler(0, 0, 45));
  }

  // Arms, along the arm from the shoulder.
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    const B shoulder = left ? B::LeftShoulder : B::RightShoulder, upper = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lower = left ? B::LeftLowerArm : B::RightLowerArm, hand = left ? B::LeftHand : B::RightHand;
    // The origin lies on the body's centre line at shoulder height, so the rings' `along` values
    // are plain distances from the centre and the joints' absolute x can be used for both arms.
    const Vec3 o = Vec3(0, Rest(upper).y, 0);
    const float xu = std::abs(Rest(upper).x), xl = std::abs(Rest(lower).x), xh = std::abs(Rest(hand).x);
    const bool bareForearm = citizen && cut.outfit == 0;
    const int sleeve = kSlotSuit;
    const int forearm = bareForearm ? kSlotSkin : kSlotSuit;
    const int wrist = hero ? kSlotTrim : (bareForearm ? kSlotSkin : kSlotSuit);
    const int stripe = hero ? kSlotTrim : sleeve;
    // The rings must run outwards, so the skeleton has to keep the elbow beyond xu + 0.15 and the
    // wrist ring beyond xl + 0.16, or the arm folds back on itself. As a slot colours the band
    // before its ring, a short sleeve ends at xu + 0.09 and the hero's stripe spans xu to xu +
    // 0.085.
    k.Loft(o, Right * side, Forward, Up,
           {
               {0.10f, 0.060f, 0.070f, sleeve, shoulder, upper, 0.3f},
               {xu, 0.062f, 0.066f, sleeve, upper, B::LastBone, 0, -0.005f},
               {xu + 0.06f, 0.058f, 0.060f, stripe, upper},
               {xu + 0.085f, 0.057f, 0.059f, stripe, upper},
               {xu + 0.09f, 0.056f, 0.058f, sleeve, upper},
               {xu + 0.15f, 0.052f, 0.053f, bareForearm ? kSlotSkin : sleeve, upper},
               {xl, 0.044f, 0.046f, forearm, upper, lower, 0.5f},
               {xl + 0.07f, 0.045f, 0.046f, forearm, lower},
               {xl + 0.16f, 0.041f, 0.040f, wrist, lower},
               {xh - 0.01f, 0.034f, 0.030f, wrist, lower, hand, 0.5f},
               {xh + 0.03f, 0.045f, 0.022f, hero ? kSlotTrim : kSlotSkin, hand},
               {xh + 0.10f, 0.040f, 0.018f, hero ? kSlotTrim : kSlotSkin, hand},
           },
           false, true);
    // Thumb.
    if (details) k.Box(Vec3(side * (xh + 0.035f), o.y - 0.005f, 0.04f), Vec3(0.05f, 0.02f, 0.02f), hero ? kSlotTrim : kSlotSkin, hand,
          Euler(0, side * -35, 0));
  }

  // Legs, down from the hip; boots and shoes.
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg, lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const B foot = left ? B::LeftFoot : B::RightFoot;
    // Here the origin is on the ground below the hip, so `along` is a height.
    const Vec3 o = Vec3(side * std::abs(Rest(upper).x), 0, 0);
    const float yk = Rest(lower).y, ya = Rest(foot).y;
    const int boot = hero ? kSlotTrim : legs;
    // These rings run downwards against the axis. Loft's caps assume rising rings and would face
    // into the leg, so both ends stay open. The hero's boot colour starts at yk - 0.07, the ring
    // before the first one in the trim slot.
    k.Loft(o, Up, Right, Forward,
           {
               {0.98f, 0.090f, 0.095f, legs, B::Hips, upper, 0.6f},
               {0.86f, 0.085f, 0.090f, legs, upper},
               {0.68f, 0.066f, 0.070f, legs, upper},
               {yk, 0.056f, 0.060f, legs, upper, lower, 0.5f},
               {yk - 0.07f, 0.056f, 0.062f, legs, lower, B::LastBone, 0, -0.008f},
               {yk - 0.16f, 0.054f, 0.060f, hero ? kSlotTrim : legs, lower, B::LastBone, 0, -0.01f},
               {yk - 0.3f, 0.044f, 0.046f, boot, lower},
               {ya + 0.04f, 0.042f, 0.044f, boot, lower, foot, 0.5f},
               {ya - 0.02f, 0.045f, 0.05f, hero ? kSlotTrim : kSlotDark, foot},
           },
           false, false);
    // Centred at half its height, the sole rests on y = 0; the box reaches 0.165 forward and 0.095
    // back.
    k.Box(Vec3(o.x, 0.045f, 0.035f), Vec3(0.1f, 0.09f, 0.26f), hero ? kSlotTrim : kSlotDark, foot);
  }
  // The belt's buckle.
  if (details) k.Box(Vec3(0, 1.02f, 0.108f), Vec3(0.06f, 0.045f, 0.012f), hero ? kSlotAccent : kSlotLens, B::Hips);
  // Has to follow the last part added, and sees rest positions only, so a posed limb can reach
  // outside these bounds.
  ComputeBounds(m);
  return m;
}

}  // namespace

// The lock is held while building, so simultaneous callers for one cut wait and share the result.
// Entries are never evicted. The key takes in all four fields, even those a style ignores, so
// heroes with different hairStyle values get separate meshes of equal shape.
std::shared_ptr<const MeshData> HumanoidMesh(const HumanoidCut& cut) {
  static std::mutex mutex;
  static std::map<HumanoidCut, std::shared_ptr<const MeshData>> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[cut];
  if (!slot) slot = std::make_shared<const MeshData>(Build(cut));
  return slot;
}

Vec3 SkinnedPosition(const MeshData& mesh, std::size_t i, const glm::mat4* skin) {
  const Vec4 p(mesh.positions[i], 1);
  Vec3 out(0);
  for (int j = 0; j < 4; ++j) {
    const float w = mesh.boneWeights[i][j];
    // Vertex fills just the first two of four influences, and the zero weights are skipped. Its
    // weights add up to 1, so an elbow vertex with t = 0.5 lands midway between where the two
    // bones would put it.
    if (w > 0) out += w * Vec3(skin[static_cast<int>(mesh.boneIndices[i][j])] * p);
  }
  return out;
}

}  // namespace cape
