#pragma once
// Queries against the current engine's physics world, and the records handed to contact
// callbacks. Every query first pushes transforms moved by code since the last step into the
// world, so it sees objects where the code put them.
//
// Layer masks: a query sees a collider when the mask holds the layer of the collider's object.
// The default mask holds every layer except "Ignore Raycast" (layer 2).
// Triggers: rays, line casts and sphere casts skip trigger colliders unless `queryTriggers` is
// true; OverlapSphere returns them unless it is false (pickups and blast volumes are triggers);
// CheckSphere and CheckCapsule ignore them by default (a trigger overhead does not block).
// A ray that starts inside a collider does not hit that collider; meshes are hit from their front
// side only (the side their triangles' winding faces).
#include <limits>
#include <vector>

#include "platform/data/Codecs.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cape {

struct RaycastHit {
  Vec3 point{0.0f};   // world point where the ray meets the surface
  Vec3 normal{0.0f};  // surface normal there, unit length, facing the ray's origin side
  float distance = 0;  // metres from the origin along the ray
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's attached body, empty for a static collider
  // The body's transform when the collider belongs to one, else the collider's own transform.
  Ref<Transform> transform;
};

struct ContactPoint {
  Vec3 point{0.0f};   // world point between the two surfaces
  // Unit normal pointing from the other collider towards the receiving one (for a ball resting
  // on the ground, the ball's contact normal points up).
  Vec3 normal{0.0f};
  float separation = 0;  // metres; negative while the shapes overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// A contact handed to OnCollisionEnter/Stay/Exit, seen from the receiving collider.
struct Collision {
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // the other collider's attached body (empty when it is static)
  // Velocities in metres per second, taken before the step in which the contact was found.
  Vec3 otherVelocity{0.0f};     // the other body's velocity (zero for a static collider)
  Vec3 relativeVelocity{0.0f};  // the other body's velocity minus the receiving body's
  std::vector<ContactPoint> contacts;  // empty for OnCollisionExit

  GameObject* gameObject() const;  // of the other collider
  Transform* transform() const;    // the other body's transform, else the other collider's
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<std::size_t>(i)); }
};

namespace Physics {

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask AllLayers{-1};
inline constexpr LayerMask DefaultRaycastLayers{~(1 << kIgnoreRaycastLayer)};
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

Vec3 gravity();
void setGravity(Vec3 g);

// Closest hit along the ray within maxDistance. `direction` need not be unit length (a zero
// direction hits nothing).
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
             LayerMask layerMask = DefaultRaycastLayers, bool queryTriggers = false);
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
             LayerMask layerMask = DefaultRaycastLayers, bool queryTriggers = false);
// One hit per collider, nearest first.
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = Infinity,
                                   LayerMask layerMask = DefaultRaycastLayers, bool queryTriggers = false);
// The ray from start to end.
bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask layerMask = DefaultRaycastLayers,
              bool queryTriggers = false);
bool Linecast(Vec3 start, Vec3 end, LayerMask layerMask = DefaultRaycastLayers, bool queryTriggers = false);
// A sphere swept along the ray; colliders that already overlap the sphere at the origin are not hit.
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = Infinity,
                LayerMask layerMask = DefaultRaycastLayers, bool queryTriggers = false);

// Colliders overlapping the sphere, by ascending distance from `centre` to the centre of each
// collider's bounds; equal distances in creation order.
std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask layerMask = DefaultRaycastLayers,
                                     bool queryTriggers = true);
bool CheckSphere(Vec3 centre, float radius, LayerMask layerMask = DefaultRaycastLayers, bool queryTriggers = false);
// The capsule whose two end spheres of `radius` are centred at start and end.
bool CheckCapsule(Vec3 start, Vec3 end, float radius, LayerMask layerMask = DefaultRaycastLayers,
                  bool queryTriggers = false);

// Layer collision matrix (starts from assets/project.json's "layerCollisions").
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);

// Pushes transforms moved by code into the world now (queries and steps do this themselves).
void SyncTransforms();

}  // namespace Physics
}  // namespace cape
