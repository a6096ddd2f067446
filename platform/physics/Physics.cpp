// The query side of the physics world and the static Physics facade.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <set>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/PhysicsInternal.h"

namespace cape {

GameObject* Collision::gameObject() const {
  Collider* c = collider.get();
  return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
  if (Rigidbody* b = rigidbody.get()) return &b->transform();
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

namespace {

RaycastHit MakeHit(Collider& c, Vec3 point, Vec3 normal, float distance) {
  RaycastHit h;
  h.point = point;
  h.normal = normal;
  h.distance = distance;
  h.collider = &c;
  Rigidbody* body = c.attachedRigidbody();
  h.rigidbody = body;
  h.transform = body ? &body->transform() : &c.transform();
  return h;
}

// Collects ray hits that pass the mask and trigger rules and do not start inside their collider.
struct RayCollector : btCollisionWorld::RayResultCallback {
  struct Hit {
    Collider* collider;
    float fraction;
    btVector3 normal;
  };
  RayCollector(PhysicsWorld::Impl& w, const btVector3& from, LayerMask mask, bool triggers, bool all)
      : world(w), from(from), mask(mask), triggers(triggers), all(all) {
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.Queryable(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_collisionObject, part, index);
    if (!c || !world.ColliderQueryable(*c, mask, triggers) || world.PointInside(*c, from)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == c; });
      if (it == hits.end()) hits.push_back({c, r.m_hitFraction, n});
      else if (r.m_hitFraction < it->fraction) *it = {c, r.m_hitFraction, n};
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hits.assign(1, {c, r.m_hitFraction, n});
    return r.m_hitFraction;
  }
  PhysicsWorld::Impl& world;
  btVector3 from;
  LayerMask mask;
  bool triggers, all;
  std::vector<Hit> hits;
};

// Collects the colliders that overlap a query shape.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(PhysicsWorld::Impl& w, const btCollisionObject& q, LayerMask mask, bool triggers)
      : world(w), query(q), mask(mask), triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.Queryable(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                           const btCollisionObjectWrapper* w1, int part1, int index1) override {
    if (cp.getDistance() > 0) return 0;
    Collider* c = w0->getCollisionObject() == &query ? ColliderOf(w1->getCollisionObject(), part1, index1)
                                                     : ColliderOf(w0->getCollisionObject(), part0, index0);
    if (c && world.ColliderQueryable(*c, mask, triggers)) found.insert(c);
    return 0;
  }
  PhysicsWorld::Impl& world;
  const btCollisionObject& query;
  LayerMask mask;
  bool triggers;
  std::set<Collider*> found;
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(PhysicsWorld::Impl& w, LayerMask mask, bool triggers, std::set<Collider*> skip)
      : world(w), mask(mask), triggers(triggers), skip(std::move(skip)) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return world.Queryable(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_hitCollisionObject, part, index);
    if (!c || skip.count(c) || !world.ColliderQueryable(*c, mask, triggers)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    hit = c;
    point = r.m_hitPointLocal;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  PhysicsWorld::Impl& world;
  LayerMask mask;
  bool triggers;
  std::set<Collider*> skip;
  Collider* hit = nullptr;
  btVector3 point, normal;
};

std::vector<Collider*> Overlapping(PhysicsWorld::Impl& w, btCollisionShape& shape, const btTransform& t,
                                   LayerMask mask, bool triggers) {
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(t);
  OverlapCollector collect(w, query, mask, triggers);
  w.world.contactTest(&query, collect);
  return std::vector<Collider*>(collect.found.begin(), collect.found.end());
}

}  // namespace

// ---- World queries ------------------------------------------------------------------------

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                           bool queryTriggers) {
  const float len = Magnitude(direction);
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  Impl& w = *impl_;
  w.QuerySync();
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const float reach = w.RayLengthFor(from, maxDistance);
  const btVector3 to = ToBt(origin + dir * reach);
  RayCollector collect(w, from, mask, queryTriggers, false);
  w.world.rayTest(from, to, collect);
  if (collect.hits.empty()) return false;
  if (hit) {
    const auto& h = collect.hits.front();
    const float d = h.fraction * reach;
    *hit = MakeHit(*h.collider, origin + dir * d, Normalized(ToVec(h.normal)), d);
  }
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                 bool queryTriggers) {
  std::vector<RaycastHit> out;
  const float len = Magnitude(direction);
  if (len < 1e-12f || !(maxDistance > 0)) return out;
  Impl& w = *impl_;
  w.QuerySync();
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const float reach = w.RayLengthFor(from, maxDistance);
  RayCollector collect(w, from, mask, queryTriggers, true);
  w.world.rayTest(from, ToBt(origin + dir * reach), collect);
  std::stable_sort(collect.hits.begin(), collect.hits.end(), [](const auto& a, const auto& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->creationId() < b.collider->creationId();
  });
  for (const auto& h : collect.hits) {
    const float d = h.fraction * reach;
    out.push_back(MakeHit(*h.collider, origin + dir * d, Normalized(ToVec(h.normal)), d));
  }
  return out;
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance,
                              LayerMask mask, bool queryTriggers) {
  const float len = Magnitude(direction);
  if (len < 1e-12f || !(maxDistance > 0) || radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  const Vec3 dir = direction / len;
  const float reach = w.RayLengthFor(ToBt(origin), maxDistance);
  btSphereShape sphere(std::max(radius, 1e-4f));
  // Colliders the sphere already overlaps at the start are not hits.
  std::vector<Collider*> start =
      Overlapping(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)), mask, queryTriggers);
  SweepCollector collect(w, mask, queryTriggers, std::set<Collider*>(start.begin(), start.end()));
  w.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                          btTransform(btQuaternion::getIdentity(), ToBt(origin + dir * reach)), collect);
  if (!collect.hit) return false;
  if (hit) {
    const float d = collect.m_closestHitFraction * reach;
    *hit = MakeHit(*collect.hit, ToVec(collect.point), Normalized(ToVec(collect.normal)), d);
  }
  return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask, bool queryTriggers) {
  if (radius < 0) return {};
  Impl& w = *impl_;
  w.QuerySync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  std::vector<Collider*> found =
      Overlapping(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)), mask, queryTriggers);
  std::vector<std::pair<float, Collider*>> keyed;
  keyed.reserve(found.size());
  for (Collider* c : found) keyed.emplace_back(Distance(w.BoundsOf(*c).center, centre), c);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->creationId() < b.second->creationId();
  });
  std::vector<Collider*> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(k.second);
  return out;
}

bool PhysicsWorld::CheckSphere(Vec3 centre, float radius, LayerMask mask, bool queryTriggers) {
  if (radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  return !Overlapping(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)), mask, queryTriggers).empty();
}

bool PhysicsWorld::CheckCapsule(Vec3 start, Vec3 end, float radius, LayerMask mask, bool queryTriggers) {
  if (radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  const Vec3 axis = end - start;
  const float length = Magnitude(axis);
  btCapsuleShape capsule(std::max(radius, 1e-4f), length);
  // Bullet's capsule lies along Y: turn Y onto the axis.
  const Quat turn = length > 1e-6f ? FromToRotation(Vec3(0, 1, 0), axis / length) : Quat(1, 0, 0, 0);
  const btTransform t = ToBt((start + end) * 0.5f, turn);
  return !Overlapping(w, capsule, t, mask, queryTriggers).empty();
}

// ---- The facade ---------------------------------------------------------------------------

namespace Physics {

Vec3 gravity() { return PhysicsWorld::Current().gravity(); }
void setGravity(Vec3 g) { PhysicsWorld::Current().setGravity(g); }

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().Raycast(origin, direction, &hit, maxDistance, layerMask, queryTriggers);
}
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, queryTriggers);
}
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                                   bool queryTriggers) {
  return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, layerMask, queryTriggers);
}
bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().Raycast(start, end - start, &hit, Distance(start, end), layerMask, queryTriggers);
}
bool Linecast(Vec3 start, Vec3 end, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().Raycast(start, end - start, nullptr, Distance(start, end), layerMask, queryTriggers);
}
bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                bool queryTriggers) {
  return PhysicsWorld::Current().SphereCast(origin, radius, direction, &hit, maxDistance, layerMask, queryTriggers);
}
std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().OverlapSphere(centre, radius, layerMask, queryTriggers);
}
bool CheckSphere(Vec3 centre, float radius, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().CheckSphere(centre, radius, layerMask, queryTriggers);
}
bool CheckCapsule(Vec3 start, Vec3 end, float radius, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().CheckCapsule(start, end, radius, layerMask, queryTriggers);
}
void IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Current().IgnoreLayerCollision(a, b, ignore); }
bool GetIgnoreLayerCollision(int a, int b) { return !PhysicsWorld::Current().layerCollisions().Collide(a, b); }
void SyncTransforms() { PhysicsWorld::Current().SyncTransforms(); }

}  // namespace Physics
}  // namespace cape
