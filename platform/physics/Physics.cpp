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
    const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A box's own object is left to the exact pass.
    if (o.getUserIndex() == kColliderProxy && o.getUserPointer() &&
        IsBox(*static_cast<const ColliderProxy*>(o.getUserPointer())->owner))
      return false;
    return world.Queryable(o, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_collisionObject, part, index);
    // Boxes are tested exactly by BoxRayPass below, so Bullet's answer for them is not used.
    if (!c || IsBox(*c) || !world.ColliderQueryable(*c, mask, triggers) || world.PointInside(*c, from))
      return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Offer(c, r.m_hitFraction, n, r.m_collisionObject);
    return m_closestHitFraction;
  }
  // A hit at `fraction` of the ray: every hit per collider (the nearest) or only the nearest one.
  void Offer(Collider* c, float fraction, const btVector3& n, const btCollisionObject* o) {
    if (all) {
      auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == c; });
      if (it == hits.end()) hits.push_back({c, fraction, n});
      else if (fraction < it->fraction) *it = {c, fraction, n};
      return;
    }
    if (!hits.empty() && fraction >= m_closestHitFraction) return;
    m_closestHitFraction = fraction;
    m_collisionObject = o;
    hits.assign(1, {c, fraction, n});
  }
  static bool IsBox(const Collider& c) {
    return c.proxy() && c.proxy()->shape && c.proxy()->shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
  }
  PhysicsWorld::Impl& world;
  btVector3 from;
  LayerMask mask;
  bool triggers, all;
  std::vector<Hit> hits;
};

// Bullet casts rays against convex shapes with an iterative convex cast, which misses long thin
// boxes (the city's boundary walls) for some exact start points. Boxes are common and simple, so
// every box the broadphase finds along the ray is tested exactly here (slabs in the box's frame).
struct BoxRayPass : btBroadphaseRayCallback {
  BoxRayPass(PhysicsWorld::Impl& w, RayCollector& collect, const btVector3& from, const btVector3& to)
      : world(w), collect(collect), from(from), to(to) {
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o || !world.Queryable(*o, collect.mask, collect.triggers) || !o->getUserPointer()) return true;
    if (o->getUserIndex() == kColliderProxy) {
      Test(static_cast<ColliderProxy*>(o->getUserPointer())->owner, o);
    } else if (o->getUserIndex() == kBodyProxy) {
      for (Collider* c : static_cast<BodyProxy*>(o->getUserPointer())->parts) Test(c, o);
    }
    return true;
  }
  void Test(Collider* c, const btCollisionObject* o) {
    if (!c || !RayCollector::IsBox(*c) || !world.ColliderQueryable(*c, collect.mask, collect.triggers)) return;
    if (world.PointInside(*c, from)) return;
    const btTransform t = world.ShapeTransform(*c);
    const btVector3 h = static_cast<const btBoxShape&>(*c->proxy()->shape).getHalfExtentsWithMargin();
    const btVector3 a = t.invXform(from), d = t.invXform(to) - a;
    float enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (a[i] < -h[i] || a[i] > h[i]) return;
        continue;
      }
      float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = i;
      }
      leave = std::min(leave, t1);
      if (enter > leave) return;
    }
    if (axis < 0) return;  // the start is on or inside the box
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    collect.Offer(c, enter, t.getBasis() * n, o);
  }
  PhysicsWorld::Impl& world;
  RayCollector& collect;
  btVector3 from, to;
};

void CastRay(PhysicsWorld::Impl& w, RayCollector& collect, const btVector3& from, const btVector3& to) {
  w.world.rayTest(from, to, collect);
  BoxRayPass boxes(w, collect, from, to);
  w.broadphase.rayTest(from, to, boxes);
}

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
  CastRay(w, collect, from, to);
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
  CastRay(w, collect, from, ToBt(origin + dir * reach));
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
