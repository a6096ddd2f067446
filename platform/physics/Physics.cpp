// The query side of the physics world and the static Physics facade.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <set>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/ShapeCast.h"

namespace cape {

// The object that holds the collider itself, which can be a child of the one transform() answers
// for. Null when the collider reference is empty.
GameObject* Collision::gameObject() const {
  Collider* c = collider.get();
  return c ? &c->gameObject() : nullptr;
}

// The body's transform comes first: for a collider on a child object that belongs to a parent's
// body, this is the parent's transform. The collider's own is used only without a body.
Transform* Collision::transform() const {
  if (Rigidbody* b = rigidbody.get()) return &b->transform();
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

namespace {

// Fills the transform by the same rule as Collision::transform(): the attached body's if there is
// one, else the collider's. `normal` is stored as given, so callers normalise it first.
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
    // Makes Bullet skip triangles seen from behind, so a mesh collider is hit from its front side
    // only.
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  // Filters whole objects. One body can carry several colliders that differ in layer or trigger
  // setting, so addSingleResult asks again for the collider that was really hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return world.Queryable(o, mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound or a mesh Bullet says here which child or triangle was hit; -1 stands for no
    // such detail. ColliderOf needs both to pick the collider out of a body with several parts.
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // A rejected hit returns m_closestHitFraction unchanged, so the ray is not shortened and a
    // collider behind the rejected one can still be found.
    Collider* c = ColliderOf(r.m_collisionObject, part, index);
    // Boxes and capsules are tested exactly by ExactRayPass below, so Bullet's answer for them is
    // not used.
    if (!c || IsExact(*c) || !world.ColliderQueryable(*c, mask, triggers) || world.PointInside(*c, from))
      return m_closestHitFraction;
    // Bullet may give the normal in the object's own space; it is turned into world space before
    // it is stored.
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Offer(c, r.m_hitFraction, n, r.m_collisionObject);
    return m_closestHitFraction;
  }
  // A hit at `fraction` of the ray: every hit per collider (the nearest) or only the nearest one.
  void Offer(Collider* c, float fraction, const btVector3& n, const btCollisionObject* o) {
    // In this mode m_closestHitFraction stays as it was, so that Bullet goes on reporting farther
    // colliders. A ray can cross several triangles of one mesh: fractions 0.6 and then 0.2 leave a
    // single entry at 0.2.
    if (all) {
      auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.collider == c; });
      if (it == hits.end()) hits.push_back({c, fraction, n});
      else if (fraction < it->fraction) *it = {c, fraction, n};
      return;
    }
    // On an exact tie the hit offered first stays.
    if (!hits.empty() && fraction >= m_closestHitFraction) return;
    // Bullet cuts its later tests at this fraction and Reach passes it on to the grid walk, so
    // both stop looking beyond the best hit.
    m_closestHitFraction = fraction;
    m_collisionObject = o;
    hits.assign(1, {c, fraction, n});
  }
  // A collider without a proxy or shape counts as not exact. This must accept exactly the types
  // that Test handles: addSingleResult throws away Bullet's answer for them, so a type listed here
  // but not tested there would never be hit.
  static bool IsExact(const Collider& c) {
    if (!c.proxy() || !c.proxy()->shape) return false;
    const int type = c.proxy()->shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
  }
  PhysicsWorld::Impl& world;
  // World-space start of the ray, kept for the check that drops colliders the ray starts in.
  btVector3 from;
  LayerMask mask;
  bool triggers, all;
  std::vector<Hit> hits;
};

// Bullet casts rays against convex shapes with an iterative convex cast, which misses long thin
// boxes (the city's boundary walls) for some exact start points and costs far more than a
// closed-form test. Boxes and capsules are common and simple, so they are tested exactly here
// (in the shape's own frame); every other shape goes to Bullet's single-object ray test.
struct ExactRayPass {
  ExactRayPass(PhysicsWorld::Impl& w, RayCollector& collect, const btVector3& from, const btVector3& to)
      : world(w), collect(collect), from(from), to(to) {}
  // One object the index found near the ray; returns how much of the ray still matters.
  float Visit(btCollisionObject* o) {
    // rayTestSingle tests the one object it is given, so the object filter is applied here first.
    // Without a user pointer there is no proxy to find colliders through.
    if (!world.Queryable(*o, collect.mask, collect.triggers) || !o->getUserPointer()) return Reach();
    bool general = false;
    if (o->getUserIndex() == kColliderProxy) {
      Collider* c = static_cast<ColliderProxy*>(o->getUserPointer())->owner;
      if (!Test(c, o)) general = true;
    } else if (o->getUserIndex() == kBodyProxy) {
      // The loop goes on after a part that needs Bullet, because the boxes and capsules of the
      // same body still have to be tested here. When the whole compound then goes to Bullet,
      // addSingleResult discards its answers for those parts, so none is counted twice.
      for (Collider* c : static_cast<BodyProxy*>(o->getUserPointer())->parts)
        if (!Test(c, o)) general = true;
    }
    if (general) {
      const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
      btCollisionWorld::rayTestSingle(a, b, o, o->getCollisionShape(), o->getWorldTransform(), collect);
    }
    return Reach();
  }
  // A nearest hit at 0.25 means only the first quarter of the ray still matters. When all hits are
  // wanted, or none is found yet, the full length does.
  float Reach() const { return collect.all || collect.hits.empty() ? 1.0f : collect.m_closestHitFraction; }
  // False when the collider's shape needs the general test.
  bool Test(Collider* c, const btCollisionObject* o) {
    if (!c || !RayCollector::IsExact(*c)) return false;
    // A collider that is filtered out is finished with. Returning false here would send its object
    // to Bullet for nothing.
    if (!world.ColliderQueryable(*c, collect.mask, collect.triggers)) return true;
    const btTransform t = world.ShapeTransform(*c);
    const btCollisionShape& shape = *c->proxy()->shape;
    // `d` is the difference of two transformed points, so the shape's position cancels out and
    // only its rotation remains. It is not normalised, which makes `f` a fraction of the whole
    // ray, comparable with Bullet's fractions.
    const Vec3 a = ToVec(t.invXform(from)), d = ToVec(t.invXform(to)) - a;
    float f;
    Vec3 n;
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
      // Bullet keeps a box's collision margin inside its size, so the half extents with margin are
      // the full box.
      const Vec3 h = ToVec(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
      // A miss is also a final answer: true means tested, not hit.
      if (!shapecast::RayBox(a, d, h, f, n)) return true;
    } else {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      Vec3 top(0.0f);
      // The half height runs to the centre of an end cap, not to its tip, so -top and top are the
      // ends of the inner segment and RayCapsule adds the radius.
      top[cap.getUpAxis()] = cap.getHalfHeight();
      if (!shapecast::RayCapsule(a, d, -top, top, cap.getRadius(), f, n)) return true;
    }
    // The normal was found in the shape's frame and is turned back into world space.
    collect.Offer(c, f, t.getBasis() * ToBt(n), o);
    return true;
  }
  PhysicsWorld::Impl& world;
  RayCollector& collect;
  btVector3 from, to;
};

// Shared by Raycast and RaycastAll, which call QuerySync first. The grid has to be ready before it
// is walked, and the fraction that Visit returns tells the walk how far along the ray it still has
// to look.
void CastRay(PhysicsWorld::Impl& w, RayCollector& collect, const btVector3& from, const btVector3& to) {
  w.ReadyGrid();
  ExactRayPass pass(w, collect, from, to);
  w.grid.Ray(from, to, [&](btCollisionObject* o) { return pass.Visit(o); });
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
    // Bullet can also report pairs that are close but still apart. Only touching (distance 0) or
    // overlapping (below 0) counts.
    if (cp.getDistance() > 0) return 0;
    // The query object can arrive on either side of the pair, so the collider is looked up on the
    // other one.
    Collider* c = w0->getCollisionObject() == &query ? ColliderOf(w1->getCollisionObject(), part1, index1)
                                                     : ColliderOf(w0->getCollisionObject(), part0, index0);
    if (c && world.ColliderQueryable(*c, mask, triggers)) found.insert(c);
    return 0;
  }
  PhysicsWorld::Impl& world;
  const btCollisionObject& query;
  LayerMask mask;
  bool triggers;
  // A set, since one collider may give many contact points. It is ordered by address, which is not
  // a stable order between runs.
  std::set<Collider*> found;
};

// Keeps the nearest hit of a sphere sweep, except on the colliders in `skip`. Each accepted hit
// lowers m_closestHitFraction, and Bullet then reports only nearer ones, so the last accepted hit
// is the nearest.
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
    // As with rays, a refused hit leaves the fraction alone and the sweep goes on past it.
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

// The query object is never added to the world, and it borrows `shape`, which must outlive the
// call. The result is in address order, so a caller that hands it out has to sort it.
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
  // A direction too short to normalise finds nothing. Writing the distance test as a negation also
  // rejects NaN, which `maxDistance <= 0` would let through.
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  Impl& w = *impl_;
  // Every query here syncs first, before it works out a ray length or looks at a shape.
  w.QuerySync();
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  // The ray that is cast has length `reach`, which need not equal maxDistance, so fractions are
  // scaled by `reach`: 0.2 of a reach of 50 is a distance of 10.
  const float reach = w.RayLengthFor(from, maxDistance);
  const btVector3 to = ToBt(origin + dir * reach);
  RayCollector collect(w, from, mask, queryTriggers, false);
  CastRay(w, collect, from, to);
  // In nearest-only mode the list holds one entry at most, so front() below is the answer.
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
  // The hits come in the order the grid met them. Sorting by fraction puts the nearest first, and
  // creationId settles ties the same way each time.
  std::stable_sort(collect.hits.begin(), collect.hits.end(), [](const auto& a, const auto& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->creationId() < b.collider->creationId();
  });
  for (const auto& h : collect.hits) {
    const float d = h.fraction * reach;
    out.push_back(MakeHit(*h.collider, origin + dir * d, Normalized(ToVec(h.normal)), d));
  }
  return out;
}

// Works in two passes: an overlap test at the start finds the colliders to leave out, then the
// sweep takes the nearest of the rest. A collider left out stays so for the whole sweep, even if
// the sphere would leave it and meet it again.
bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float maxDistance,
                              LayerMask mask, bool queryTriggers) {
  const float len = Magnitude(direction);
  if (len < 1e-12f || !(maxDistance > 0) || radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  const Vec3 dir = direction / len;
  const float reach = w.RayLengthFor(ToBt(origin), maxDistance);
  // A radius of 0 is allowed and becomes a tiny sphere, so Bullet never gets a shape without size.
  btSphereShape sphere(std::max(radius, 1e-4f));
  // Colliders the sphere already overlaps at the start are not hits.
  std::vector<Collider*> start =
      Overlapping(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)), mask, queryTriggers);
  SweepCollector collect(w, mask, queryTriggers, std::set<Collider*>(start.begin(), start.end()));
  w.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                          btTransform(btQuaternion::getIdentity(), ToBt(origin + dir * reach)), collect);
  if (!collect.hit) return false;
  if (hit) {
    // This is how far the sphere's centre travels, not how far away the contact point is. A sphere
    // of radius 1 heading straight at a wall 6 away gives a distance of 5.
    const float d = collect.m_closestHitFraction * reach;
    *hit = MakeHit(*collect.hit, ToVec(collect.point), Normalized(ToVec(collect.normal)), d);
  }
  return true;
}

// Sorted by the distance from `centre` to the middle of each collider's bounds, not to its
// surface, so a large floor the sphere rests on can come after a small crate farther off.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask, bool queryTriggers) {
  if (radius < 0) return {};
  Impl& w = *impl_;
  w.QuerySync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  std::vector<Collider*> found =
      Overlapping(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)), mask, queryTriggers);
  // The distances are worked out once per collider and not again in each comparison.
  std::vector<std::pair<float, Collider*>> keyed;
  keyed.reserve(found.size());
  for (Collider* c : found) keyed.emplace_back(Distance(w.BoundsOf(*c).center, centre), c);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Equal distances fall back to creationId, so the address order of the set never shows in the
    // result.
    return a.first != b.first ? a.first < b.first : a.second->creationId() < b.second->creationId();
  });
  std::vector<Collider*> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(k.second);
  return out;
}

// The same overlap test as OverlapSphere without the sorting, as only its emptiness matters. A
// collider that just touches the sphere counts.
bool PhysicsWorld::CheckSphere(Vec3 centre, float radius, LayerMask mask, bool queryTriggers) {
  if (radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  return !Overlapping(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(centre)), mask, queryTriggers).empty();
}

// `start` and `end` are the centres of the two end caps, so the capsule reaches one radius beyond
// each. From (0,0,0) to (0,2,0) with radius 0.5 it is 3 tall.
bool PhysicsWorld::CheckCapsule(Vec3 start, Vec3 end, float radius, LayerMask mask, bool queryTriggers) {
  if (radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  const Vec3 axis = end - start;
  const float length = Magnitude(axis);
  btCapsuleShape capsule(std::max(radius, 1e-4f), length);
  // Bullet's capsule lies along Y: turn Y onto the axis.
  const Quat turn = length > 1e-6f ? FromToRotation(Vec3(0, 1, 0), axis / length) : Quat(1, 0, 0, 0);
  // Bullet centres a capsule on its origin, so the midpoint of the segment is its position. When
  // both ends coincide the length is 0 and the turn does not matter.
  const btTransform t = ToBt((start + end) * 0.5f, turn);
  return !Overlapping(w, capsule, t, mask, queryTriggers).empty();
}

namespace {

// The best hit of a capsule sweep so far: the smallest fraction, ties to the older collider.
struct SweepBest {
  Collider* collider = nullptr;
  // Real fractions lie between 0 and 1, so starting at 2 lets the first hit win.
  float fraction = 2;
  Vec3 normal{0.0f};
  void Offer(Collider* c, float f, Vec3 n) {
    // The tie rule makes the result independent of the order in which the grid visits objects: of
    // two hits at 0.5, the collider with the lower creationId stays.
    if (f > fraction || (f == fraction && collider && c->creationId() >= collider->creationId())) return;
    collider = c;
    fraction = f;
    normal = n;
  }
};

// Bullet's answer for the shapes the exact sweeps do not cover.
struct GeneralSweep : btCollisionWorld::ConvexResultCallback {
  GeneralSweep(PhysicsWorld::Impl& w, SweepBest& best, LayerMask mask) : world(w), best(best), mask(mask) {}
  // Unlike SweepCollector this never lowers m_closestHitFraction. Bullet therefore goes on
  // reporting hits, and SweepBest alone chooses among them, with its tie rule.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_hitCollisionObject, part, index);
    // Triggers never stop a capsule sweep, whatever the mask says.
    if (!c || c->isTrigger || !world.ColliderQueryable(*c, mask, false)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best.Offer(c, r.m_hitFraction, Normalized(ToVec(n)));
    return m_closestHitFraction;
  }
  PhysicsWorld::Impl& world;
  SweepBest& best;
  LayerMask mask;
};

// The exact sweep of the capsule (centre c, unit axis u, half segment h, radius r, motion d)
// against one collider; false when its shape (or its pose against the capsule) needs Bullet.
bool ExactSweep(PhysicsWorld::Impl& w, const Collider& col, Vec3 c, Vec3 u, float h, float r, Vec3 d, float& f,
                Vec3& n) {
  const ColliderProxy* p = col.proxy();
  if (!p || !p->shape) return false;
  const btTransform t = w.ShapeTransform(col);
  const btMatrix3x3& basis = t.getBasis();
  const int type = p->shape->getShapeType();
  // A shape that was tested but missed returns true with `f` still above 1, which SweepCapsule
  // reads as no hit. `n` is then not set.
  f = 2;
  if (type == BOX_SHAPE_PROXYTYPE) {
    // The transpose of a rotation is its inverse, so this is the capsule's axis as the box sees
    // it.
    const Vec3 lu = ToVec(basis.transpose() * ToBt(u));
    int axis = -1;
    // Finds the box axis the capsule runs along; the sign is dropped because a capsule is the same
    // both ways up. An upright capsule against a box turned 30 degrees about Y gives (0,1,0) and
    // axis 1. With the box tilted 30 degrees about X the largest part is 0.87, so no axis fits and
    // Bullet answers.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(lu[i]) > 1 - 1e-6f) axis = i;
    if (axis < 0) return false;  // the capsule lies across the box's axes
    const Vec3 lc = ToVec(t.invXform(ToBt(c)));
    const Vec3 ld = ToVec(basis.transpose() * ToBt(d));
    const Vec3 half = ToVec(static_cast<const btBoxShape&>(*p->shape).getHalfExtentsWithMargin());
    Vec3 ln;
    if (shapecast::CapsuleBoxSweep(lc, axis, h, r, ld, half, f, ln)) n = ToVec(basis * ToBt(ln));
    return true;
  }
  if (type == CAPSULE_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) {
    // A sphere is treated as a capsule whose segment has length 0, so one sweep covers both types.
    float h2 = 0, r2;
    if (type == CAPSULE_SHAPE_PROXYTYPE) {
      const auto& cap = static_cast<const btCapsuleShape&>(*p->shape);
      const Vec3 axis2 = ToVec(basis.getColumn(cap.getUpAxis()));
      h2 = cap.getHalfHeight();
      r2 = cap.getRadius();
      // Only parallel capsules are solved exactly. One without a segment has no direction to
      // compare, so it skips the test.
      if (h2 > 0 && std::fabs(Dot(axis2, u)) < 1 - 1e-6f) return false;  // not parallel
    } else {
      r2 = static_cast<const btSphereShape&>(*p->shape).getRadius();
    }
    shapecast::CapsuleCapsuleSweep(c, u, h, r, d, ToVec(t.getOrigin()), h2, r2, f, n);
    return true;
  }
  return false;
}

}  // namespace

// Moves the capsule around segment a-b by `motion` and reports the first solid collider outside
// `ignore`. The grid supplies the objects near the path. Each is solved by ExactSweep if all its
// parts allow that, otherwise by Bullet, and both kinds of answer meet in `best`.
bool PhysicsWorld::SweepCapsule(Vec3 a, Vec3 b, float radius, Vec3 motion, LayerMask mask, const Rigidbody* ignore,
                                RaycastHit* hit) {
  const float len = Magnitude(motion);
  if (len < 1e-9f || radius < 0) return false;
  Impl& w = *impl_;
  w.QuerySync();
  w.ReadyGrid();
  const Vec3 c = (a + b) * 0.5f;
  const float h = Distance(a, b) * 0.5f;
  // When the ends coincide the capsule is a sphere and any axis would do. Taking Y avoids a
  // division by almost zero.
  const Vec3 u = h > 1e-7f ? (b - a) / (2 * h) : Vec3(0, 1, 0);
  const Vec3 reach(radius + 0.01f);
  // The box covers the capsule at its start and its end, and so the whole straight path, plus 0.01
  // of slack. For a (0,0,0), b (0,1,0), radius 0.5 and motion (3,0,0) it runs from
  // (-0.51,-0.51,-0.51) to (3.51,1.51,0.51).
  const Vec3 lo = glm::min(glm::min(a, b), glm::min(a, b) + motion) - reach;
  const Vec3 hi = glm::max(glm::max(a, b), glm::max(a, b) + motion) + reach;
  SweepBest best;
  std::unique_ptr<btCapsuleShape> shape;  // made when Bullet has to answer
  w.grid.Box(ToBt(lo), ToBt(hi), [&](btCollisionObject* o) {
    if (!o->getUserPointer() || !w.Queryable(*o, mask, false)) return;
    const Collider* single = nullptr;
    const std::vector<Collider*>* parts = nullptr;
    if (o->getUserIndex() == kColliderProxy) {
      const ColliderProxy& p = *static_cast<const ColliderProxy*>(o->getUserPointer());
      // A trigger, or a collider of the ignored body, is left out before any sweep is done.
      if (p.trigger || (ignore && p.body == ignore)) return;
      single = p.owner;
    } else if (o->getUserIndex() == kBodyProxy) {
      const BodyProxy& p = *static_cast<const BodyProxy*>(o->getUserPointer());
      if (ignore && p.owner == ignore) return;
      parts = &p.parts;
    } else {
      return;
    }
    const std::size_t count = single ? 1 : parts->size();
    bool general = false;
    // Kept apart from `best` until every part is solved. If a later part needs Bullet, these
    // results are dropped and Bullet answers for the whole object, so exact and general answers
    // are not mixed within one object.
    SweepBest mine;
    for (std::size_t i = 0; i < count && !general; ++i) {
      const Collider& col = single ? *single : *(*parts)[i];
      // Skipped parts do not count as needing Bullet, so a trigger of an unsupported shape does
      // not cost its body the exact path.
      if (col.isTrigger || !w.ColliderQueryable(col, mask, false)) continue;
      float f;
      Vec3 n;
      if (!ExactSweep(w, col, c, u, h, radius, motion, f, n)) general = true;
      else if (f <= 1) mine.Offer(const_cast<Collider*>(&col), f, n);
    }
    if (!general) {
      if (mine.collider) best.Offer(mine.collider, mine.fraction, mine.normal);
      return;
    }
    // Made for the first object that needs it and reused for the rest of this sweep. Bullet's
    // height leaves out the caps, so it is the segment length 2h.
    if (!shape) shape = std::make_unique<btCapsuleShape>(std::max(radius, 1e-4f), 2 * h);
    const Quat turn = FromToRotation(Vec3(0, 1, 0), u);
    GeneralSweep collect(w, best, mask);
    btCollisionWorld::objectQuerySingle(shape.get(), ToBt(c, turn), ToBt(c + motion, turn), o, o->getCollisionShape(),
                                        o->getWorldTransform(), collect, 0);
  });
  if (!best.collider) return false;
  if (hit) {
    // The fraction is a part of the whole motion, so 0.25 of a motion of length 4 is a distance of
    // 1.
    const float d = best.fraction * len;
    const Vec3 centre = c + motion * best.fraction;
    *hit = MakeHit(*best.collider, centre - best.normal * radius, best.normal, d);
  }
  return true;
}

// ---- The facade ---------------------------------------------------------------------------

namespace Physics {

// Each function in this namespace looks up PhysicsWorld::Current() when it is called, so none of
// them holds on to a world between calls.
Vec3 gravity() { return PhysicsWorld::Current().gravity(); }
void setGravity(Vec3 g) { PhysicsWorld::Current().setGravity(g); }

bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().Raycast(origin, direction, &hit, maxDistance, layerMask, queryTriggers);
}
// Passes null for the hit, which makes the world skip filling one in and return just the yes or
// no.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask, bool queryTriggers) {
  return PhysicsWorld::Current().Raycast(origin, direction, nullptr, maxDistance, layerMask, queryTriggers);
}
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask layerMask,
                                   bool queryTriggers) {
  return PhysicsWorld::Current().RaycastAll(origin, direction, maxDistance, layerMask, queryTriggers);
}
// end - start may have any length because the world normalises it; the distance is what ends the
// ray at `end`. Two equal points give a zero direction and so no hit.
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
