/*
 * Keeps a Bullet dynamics world in step with the engine's game objects and reports contacts back
 * to them. Joining just records a collider or body; the Bullet objects are made when a later sync
 * resolves attachments and rebuilds bodies. A step syncs, applies queued moves and drag, runs
 * Bullet once, writes dynamic poses back to the transforms, then delivers contact events. A change
 * of shape or part placement discards the Bullet body and builds a new one, so a raw pointer to it
 * must not be kept across a sync. The pose stored in each proxy separates moves made by code from
 * moves made by Bullet.
 */
#include "platform/physics/PhysicsWorld.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <stdexcept>

#include "platform/data/AssetDatabase.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"

namespace cape {

namespace {

// Initialised for its side effect: the factory is registered during static initialisation, so no
// explicit call is needed.
const bool kRegistered = [] {
  RegisterSystemFactory(0, typeid(PhysicsWorld), [] { return std::make_unique<PhysicsWorld>(); });
  return true;
}();

// Lookup cache for Current(). It counts only while the stored engine is the current one, and the
// world's destructor clears the world pointer, so a stale engine pointer alone can't produce a
// hit.
PhysicsWorld* gCachedWorld = nullptr;
const Engine* gCachedEngine = nullptr;

// Bullet takes a mass of zero to mean an immovable object. The floor keeps a body whose mass is
// set to zero or below dynamic.
constexpr float kMinMass = 1e-7f;
// Two solid colliders closer than this (metres) count as touching.
constexpr float kContactOffset = 0.01f;

// The two colliders of a contact average their friction and bounciness.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                      const btCollisionObjectWrapper* w1, int part1, int index1) {
  // A null collider falls back to friction 0.6 and bounciness 0, the same values Rebuild gives a
  // body without parts.
  const Collider* c0 = ColliderOf(w0->getCollisionObject(), part0, index0);
  const Collider* c1 = ColliderOf(w1->getCollisionObject(), part1, index1);
  const float f0 = c0 ? c0->friction : 0.6f, f1 = c1 ? c1->friction : 0.6f;
  const float b0 = c0 ? c0->bounciness : 0.0f, b1 = c1 ? c1->bounciness : 0.0f;
  // Replaces the values Bullet combined itself. Friction 0.6 against 0.2 gives 0.4, and bounciness
  // 1 against 0 gives 0.5.
  cp.m_combinedFriction = 0.5f * (f0 + f1);
  cp.m_combinedRestitution = 0.5f * (b0 + b1);
  return true;
}

// Without a parent the local values are the world values, so they are taken as they are, with no
// arithmetic that could round them.
Pose WorldPose(const GameObject& g) {
  const Transform& t = g.transform();
  if (!g.parent()) return Pose{t.localPosition(), t.localRotation(), t.localScale()};
  return Pose{t.position(), t.rotation(), t.lossyScale()};
}

// A part's pose relative to its body's object, walking the local transforms in between (exact:
// unchanged locals give bit-identical results, so a comparison notices only real moves).
void RelativePose(const GameObject& part, const GameObject& bodyObject, Vec3 bodyScale, Vec3& pos, Quat& rot,
                  Vec3& scale) {
  // A collider on the body's own object skips the loop: its position stays zero and its scale
  // becomes the body's scale.
  pos = Vec3(0.0f);
  rot = Quat(1, 0, 0, 0);
  scale = Vec3(1.0f);
  // Climbs from the part and stops below the body's object, whose scale is applied last. A part at
  // (1,0,0) under a child at (0,2,0) with scale 2 comes to (2,2,0); a body scale of 3 makes that
  // (6,6,0). The body's own position and rotation stay out, since the result is in its frame.
  for (const GameObject* g = &part; g && g != &bodyObject; g = g->parent()) {
    const Transform& t = g->transform();
    pos = t.localPosition() + Rotate(t.localRotation(), t.localScale() * pos);
    rot = t.localRotation() * rot;
    scale = t.localScale() * scale;
  }
  pos *= bodyScale;
  scale *= bodyScale;
}

// Rebuild uses these volumes as weights for sharing a body's mass among its parts, so their ratios
// matter more than their exact size. 4.18879 is 4/3 of pi.
float ShapeVolume(const btCollisionShape& s) {
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      return 8.0f * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(s).getRadius();
      return 4.18879f * r * r * r;
    }
    // The half height covers the straight section alone, so the volume is a cylinder of twice that
    // height plus one full sphere for the two caps.
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(s);
      const float r = c.getRadius();
      return Pi * r * r * 2.0f * c.getHalfHeight() + 4.18879f * r * r * r;
    }
    // Other shapes count with the volume of their bounding box, which is at least as large as the
    // shape itself.
    default: {
      btVector3 lo, hi;
      s.getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 d = hi - lo;
      return std::max(0.0f, d.x() * d.y() * d.z());
    }
  }
}

// Removes the first match and keeps the order of the rest, which matters because syncs rely on
// joining order and compounds on creation order. A missing value is no error.
template <class T> void EraseValue(std::vector<T>& v, const T& x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// ---- Lookups shared with the queries ------------------------------------------------------

Collider* ColliderOf(const btCollisionObject* o, int partId, int index) {
  // Tells the two proxy types apart by the user index before casting the user pointer; a wrong
  // index would read one struct as the other.
  if (!o || !o->getUserPointer()) return nullptr;
  if (o->getUserIndex() == kColliderProxy) return static_cast<ColliderProxy*>(o->getUserPointer())->owner;
  if (o->getUserIndex() != kBodyProxy) return nullptr;
  const auto* b = static_cast<BodyProxy*>(o->getUserPointer());
  // A body without solid parts has the empty shape, so there is no collider to name. Without a
  // compound the body's shape is that of its one part, and the reported indices don't matter.
  if (b->parts.empty()) return nullptr;
  if (!b->compound) return b->parts.front();
  // Compound children report (-1, child index); a triangle mesh child reports its own triangle.
  if (partId == -1 && index >= 0 && static_cast<std::size_t>(index) < b->parts.size())
    return b->parts[static_cast<std::size_t>(index)];
  // The reported pair named a triangle and not a child, so the part is found by its shape: the
  // first concave one, or the first part if none is concave.
  for (Collider* c : b->parts)
    if (c->proxy() && c->proxy()->shape && c->proxy()->shape->isConcave()) return c;
  return b->parts.front();
}

Vec3 BodyVelocity(const Collider* c) {
  if (!c || !c->proxy() || !c->proxy()->body) return Vec3(0.0f);
  // When contacts are collected the solver has already changed a dynamic body's velocity: a ball
  // that lands at 5 m/s may read close to zero by then. The velocity saved by PrepareStep still
  // tells how hard it hit.
  const BodyProxy* bp = c->proxy()->body->proxy();
  if (!bp || !bp->body) return Vec3(0.0f);
  // Dynamic bodies: the velocity before the step; kinematic ones: the velocity of their move.
  return bp->kinematic ? ToVec(bp->body->getLinearVelocity()) : bp->preVelocity;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // With this callback set, Bullet asks it instead of testing the group and mask bits, so the
  // layer rules of the simulation live in PairAllowed.
  return world_.PairAllowed(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                            *static_cast<const btCollisionObject*>(p1->m_clientObject));
}

// ---- The world ----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& s) : self(s), engine(Engine::CurrentOrNull()) {
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);  // static objects' boxes are updated when code moves them
  // Set before any object can join, so that no pair enters the cache unfiltered. The filter is a
  // member of this struct and lives as long as the pair cache needs it.
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // This hook is global to the process. Bullet calls it for contacts where an object carries
  // CF_CUSTOM_MATERIAL_CALLBACK, which MakeStandalone and Rebuild both set.
  gContactAddedCallback = CombineMaterials;
}

PhysicsWorld::Impl::~Impl() {
  // The transforms may outlive this world and would go on reporting moves to a list that is gone,
  // so they are released first.
  for (Collider* c : colliders)
    if (c->transform().watcher() == &moved) c->transform().Unwatch();
  for (Rigidbody* b : bodies)
    if (b->transform().watcher() == &moved) b->transform().Unwatch();
  // Runs over a copy, so that a joint which takes itself off the list while detaching doesn't
  // disturb the loop.
  for (Joint* j : std::vector<Joint*>(joints)) j->Detach();
  // Bodies leave Bullet before the next loop frees the collider proxies, because a body's shape
  // is, or refers to, shapes those proxies own.
  for (Rigidbody* b : bodies) TakeOut(*b);
  for (Collider* c : colliders) {
    ColliderProxy& p = *c->proxy_;
    if (p.object && p.object->getBroadphaseHandle()) world.removeCollisionObject(p.object.get());
    c->world_ = nullptr;
    c->proxy_.reset();
  }
  for (Rigidbody* b : bodies) {
    b->world_ = nullptr;
    b->proxy_.reset();
  }
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  if (gCachedWorld == this) gCachedWorld = nullptr;
}

PhysicsWorld& PhysicsWorld::Current() {
  Engine& e = Engine::Current();
  // The engine is compared as well, so a switch to another current engine misses the cache and
  // looks up that engine's world.
  if (gCachedWorld && gCachedEngine == &e) return *gCachedWorld;
  auto* w = e.GetSystem<PhysicsWorld>();
  if (!w) throw std::logic_error("the engine has no physics world");
  gCachedWorld = w;
  gCachedEngine = &e;
  return *w;
}

void PhysicsWorld::FrameBegin() { impl_->CheckProject(); }
void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

Vec3 PhysicsWorld::gravity() const { return ToVec(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->world.setGravity(ToBt(g));
  // Bullet passes a new gravity on to active bodies alone. Sleeping ones get it here and are
  // woken, or they would rest on under the old value. Kinematic bodies and those with gravity off
  // are left out.
  for (Rigidbody* b : impl_->bodies) {
    BodyProxy& p = *b->proxy_;
    if (p.body && p.gravity && !p.kinematic) {
      p.body->setGravity(ToBt(g));
      p.body->activate(true);
    }
  }
}

const LayerCollisionMatrix& PhysicsWorld::layerCollisions() const {
  impl_->CheckProject();
  return impl_->matrix;
}

void PhysicsWorld::setSleepThresholds(float linear, float angular) {
  // Negative thresholds become zero. The values are also stored because Rebuild gives them to each
  // body it makes later.
  impl_->sleepLinear = std::max(linear, 0.0f);
  impl_->sleepAngular = std::max(angular, 0.0f);
  for (Rigidbody* b : impl_->bodies)
    if (b->proxy_->body) b->proxy_->body->setSleepingThresholds(impl_->sleepLinear, impl_->sleepAngular);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The project settings are loaded first: loading them replaces the whole matrix and would wipe
  // out this override if it came afterwards. A later change of the project's layers or collisions
  // replaces it in the same way.
  impl_->CheckProject();
  impl_->matrix.SetIgnore(a, b, ignore);
  // Pairs Bullet already holds are not tested again until the next sync refreshes the filters.
  impl_->filtersDirty = true;
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

// Sets the transform in any case and pushes the body to Bullet at once if that is enough to keep
// both in step. On the early return the move stays on the watch list, and the next sync handles
// it.
void PhysicsWorld::MoveBodyNow(Rigidbody& b, Vec3 position) {
  Impl& w = *impl_;
  // In step before the move: nothing else has moved since the last sync, so pushing this one
  // body keeps the world (and the query index) in step without a sync.
  const bool inSync = !w.SyncPending() && w.moved.empty();
  GameObject& g = b.gameObject();
  g.transform().setPosition(position);
  BodyProxy* p = b.world_ == this ? b.proxy_.get() : nullptr;
  // Bodies with children (other bodies or triggers may follow them) take the full sync.
  if (!inSync || !p || !p->body || !p->inBullet || p->needsRebuild || !p->triggers.empty() ||
      !g.children().empty())
    return;
  w.Teleport(b, WorldPose(g));
  w.moved.Take(w.movedTaken);  // only this body's own move, pushed just now
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

// ---- Joining and leaving ------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
  // A collider belongs to one world at a time, so adding it again does nothing. No Bullet object
  // is made here; the pending flag makes the next sync resolve the attachment and build it.
  if (c.world_) return;
  c.world_ = this;
  c.proxy_ = std::make_unique<ColliderProxy>();
  c.proxy_->owner = &c;
  // Colliders and bodies draw from one rising counter, so no two proxies share a joining number
  // and sorting by it has no ties.
  c.proxy_->joined = ++impl_->joins;
  impl_->colliders.push_back(&c);
  impl_->resolvePending = true;
  impl_->WatchObject(c.gameObject()).colliders.push_back(&c);
}

void PhysicsWorld::Remove(Collider& c) {
  if (c.world_ != this) return;
  // The order matters. PurgePairs reads velocities through the proxy's body, which Detach clears,
  // and Detach must take the Bullet object out of the world before the proxy that owns it and its
  // shape is freed.
  impl_->PurgePairs(c);
  impl_->Detach(c);
  impl_->UnwatchObject(c.gameObject(), &c);
  EraseValue(impl_->colliders, &c);
  c.proxy_.reset();
  c.world_ = nullptr;
}

void PhysicsWorld::Add(Rigidbody& b) {
  if (b.world_) return;
  b.world_ = this;
  b.proxy_ = std::make_unique<BodyProxy>();
  b.proxy_->owner = &b;
  b.proxy_->joined = ++impl_->joins;
  impl_->bodies.push_back(&b);
  impl_->WatchObject(b.gameObject()).body = &b;
  impl_->depthDirty = true;
  // Colliders on this object or below it may have belonged to a body higher up, or to none, and
  // may now belong to this one.
  impl_->MarkSubtree(b.gameObject());
}

void PhysicsWorld::Remove(Rigidbody& b) {
  if (b.world_ != this) return;
  Impl& w = *impl_;
  BodyProxy& p = *b.proxy_;
  w.TakeOut(b);
  // A copy, because Detach erases from the very lists being walked.
  std::vector<Collider*> attached = p.parts;
  attached.insert(attached.end(), p.triggers.begin(), p.triggers.end());
  for (Collider* c : attached) {
    w.Detach(*c);
    // The next resolve finds each of these colliders a body further up or makes it static. This
    // body can't be found again, because its world pointer is cleared below.
    c->proxy_->needsResolve = true;
  }
  w.resolvePending = true;
  w.UnwatchObject(b.gameObject(), &b);
  EraseValue(w.bodies, &b);
  EraseValue(w.bodiesByDepth, &b);
  b.proxy_.reset();
  b.world_ = nullptr;
}

void PhysicsWorld::Add(Joint& j) {
  if (std::find(impl_->joints.begin(), impl_->joints.end(), &j) == impl_->joints.end()) impl_->joints.push_back(&j);
}

void PhysicsWorld::Remove(Joint& j) { EraseValue(impl_->joints, &j); }

// Brings one body up to date without a full sync, for callers that need its Bullet body now.
// Returns null for a body that isn't in this world. A body that needs no rebuild keeps the pose
// Bullet has, even if its transform has moved since.
BodyProxy* PhysicsWorld::Ready(Rigidbody& b) {
  if (b.world_ != this || !b.proxy_) return nullptr;
  Impl& w = *impl_;
  if (w.resolvePending || w.depthDirty) w.ResolveAttachments();
  w.ApplySettings(b);
  if (b.proxy_->needsRebuild) {
    w.Rebuild(b);
    // A first build has no old Bullet body to take out, which is where the index would otherwise
    // be marked stale.
    w.gridDirty = true;
  }
  return b.proxy_.get();
}

void PhysicsWorld::Impl::UnwatchObject(GameObject& g, const Component* leaving) {
  auto it = watched.find(&g.transform());
  if (it == watched.end()) return;
  Watched& w = it->second;
  if (w.body == leaving) w.body = nullptr;
  std::erase_if(w.colliders, [&](const Collider* c) { return static_cast<const Component*>(c) == leaving; });
  // The object stays watched while another collider or the body on it still belongs to this world.
  if (w.body || !w.colliders.empty()) return;
  watched.erase(it);
  // The transform may report to another list by now, and that one is left alone.
  if (g.transform().watcher() == &moved) g.transform().Unwatch();
}

void PhysicsWorld::Impl::ReadyGrid() {
  // Two ways to bring the index up to date: patch the listed objects, or refresh the whole index
  // when something joined or left, or when a listed object turns out not to be in it.
  if (!gridDirty) {
    // Asleep bodies are updated too: cheap, and one that fell asleep in a step moved before it did.
    if (bodiesStepped)
      for (Rigidbody* b : bodies)
        if (b->proxy_->body && b->proxy_->inBullet) gridMoved.push_back(b->proxy_->body.get());
    bodiesStepped = false;
    if (gridMoved.empty()) return;
    // Boxes that stay in their cells are updated where they are; the others change places in
    // the cell lists, in the world's object order.
    std::vector<btCollisionObject*>& reslot = gridReslot;
    reslot.clear();
    bool indexed = true;
    for (btCollisionObject* o : gridMoved) {
      // A negative result means the object isn't indexed, zero that its box changed cells and must
      // be slotted in again, and anything else that it was updated where it was.
      const int r = grid.UpdateInPlace(*o);
      if (r < 0) indexed = false;
      else if (r == 0) reslot.push_back(o);
    }
    // The same object can be listed twice, once for a move by code and once for a step. Sorting by
    // array index puts duplicates side by side for the unique call and also gives the required
    // order.
    std::sort(reslot.begin(), reslot.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
      return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    reslot.erase(std::unique(reslot.begin(), reslot.end()), reslot.end());
    // Update stands before the && so that it runs for the remaining objects even after one has
    // failed.
    for (const btCollisionObject* o : reslot) indexed = grid.Update(*o) && indexed;
    gridMoved.clear();
    // If an object was missing from the index, control falls through to the full refresh.
    if (indexed) return;
  }
  grid.Refresh(world);
  gridDirty = false;
  bodiesStepped = false;
  gridMoved.clear();
}

void PhysicsWorld::Impl::MarkSubtree(GameObject& root) {
  std::vector<Collider*> list;
  root.GetComponentsInChildren<Collider>(list, true);
  for (Collider* c : list)
    if (c->world_ == &self && c->proxy_) c->proxy_->needsResolve = true;
  resolvePending = true;
}

// ---- Project settings ---------------------------------------------------------------------

void PhysicsWorld::Impl::CheckProject() {
  // Without an engine or an asset database projectSeen stays false, so each later sync tries again
  // and the matrix keeps what it has until then.
  if (!engine) return;
  auto* db = engine->GetSystem<AssetDatabase>();
  if (!db) return;
  const ProjectSettings& p = db->project();
  if (projectSeen && p.layerCollisions == seenCollisions && p.layers == seenLayers) return;
  // Builds a fresh matrix, which also drops the overrides made through IgnoreLayerCollision.
  matrix = LayerCollisionMatrix::FromProject(p);
  seenCollisions = p.layerCollisions;
  seenLayers = p.layers;
  projectSeen = true;
  filtersDirty = true;
}

void PhysicsWorld::Impl::RefreshFilter(btCollisionObject& o) {
  // Bullet asks the pair filter when two boxes begin to overlap, not on each step. Making the
  // broadphase proxy anew drops its old pairs, so that the filter decides on them again.
  if (o.getBroadphaseHandle()) world.refreshBroadphaseProxy(&o);
}

void PhysicsWorld::Impl::RefreshAllFilters() {
  filtersDirty = false;
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) RefreshFilter(*objects[i]);
}

// ---- Attachments --------------------------------------------------------------------------

void PhysicsWorld::Impl::ResolveAttachments() {
  resolvePending = false;
  for (Collider* c : colliders) {
    ColliderProxy& p = *c->proxy_;
    if (!p.needsResolve && p.placed) continue;
    p.needsResolve = false;
    Rigidbody* body = nullptr;
    // The nearest body wins, starting with the collider's own object, provided it has joined this
    // world.
    for (GameObject* o = &c->gameObject(); o && !body; o = o->parent())
      for (auto& comp : o->components())
        if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->world_ == &self) {
          body = r;
          break;
        }
    GameObject& g = c->gameObject();
    // Remembered so that a sync can notice a change of parent by comparing this pointer.
    p.parent = g.parent();
    // A collider moved to another parent under the same body needs no new attachment; SyncBody
    // sees the changed relative pose and rebuilds the body.
    if (p.placed && body == p.body && c->isTrigger == p.trigger) continue;
    Detach(*c);
    p.body = body;
    p.trigger = c->isTrigger;
    p.layer = g.layer;
    Attach(*c);
  }
  if (depthDirty) SortBodies();
}

void PhysicsWorld::Impl::SortBodies() {
  depthDirty = false;
  for (Rigidbody* b : bodies) {
    int d = 0;
    for (GameObject* o = b->gameObject().parent(); o; o = o->parent()) ++d;
    b->proxy_->depth = d;
    b->proxy_->parent = b->gameObject().parent();
  }
  bodiesByDepth = bodies;
  // Parents come before children, because writing a parent's transform also moves what hangs below
  // it: a child written first would be dragged off its place. Bodies of equal depth keep their
  // joining order.
  std::stable_sort(bodiesByDepth.begin(), bodiesByDepth.end(),
                   [](Rigidbody* x, Rigidbody* y) { return x->proxy_->depth < y->proxy_->depth; });
}

void PhysicsWorld::Impl::Detach(Collider& c) {
  ColliderProxy& p = *c.proxy_;
  // The index holds pointers to Bullet objects, so a removed one must force a full refresh before
  // the next query.
  gridDirty = true;
  if (p.object) {
    if (p.object->getBroadphaseHandle()) world.removeCollisionObject(p.object.get());
    p.object.reset();
  }
  if (p.body && p.body->proxy_) {
    BodyProxy& bp = *p.body->proxy_;
    if (std::find(bp.parts.begin(), bp.parts.end(), &c) != bp.parts.end()) {
      TakeOut(*p.body);  // its shape refers to this collider's
      EraseValue(bp.parts, &c);
      bp.needsRebuild = true;
    }
    EraseValue(bp.triggers, &c);
  }
  p.body = nullptr;
  p.part = -1;
  p.placed = false;
}

void PhysicsWorld::Impl::Attach(Collider& c) {
  ColliderProxy& p = *c.proxy_;
  p.placed = true;
  if (p.body && !p.trigger) {
    BodyProxy& bp = *p.body->proxy_;
    // The body's shape is about to gain a part. TakeOut saves the velocity first, and Rebuild
    // gives it to the new Bullet body.
    TakeOut(*p.body);
    // Inserts before the first part with a higher creation id: 5 goes between 3 and 7. The order
    // of the parts, and so of the compound's children, then doesn't depend on the order of
    // attaching.
    auto at = std::find_if(bp.parts.begin(), bp.parts.end(),
                           [&](Collider* x) { return x->creationId() > c.creationId(); });
    bp.parts.insert(at, &c);
    bp.needsRebuild = true;
    return;
  }
  // A trigger gets its own object even when it belongs to a body, since it must report overlaps
  // without pushing anything.
  MakeStandalone(c);
  if (p.body) p.body->proxy_->triggers.push_back(&c);
}

// Builds the shape again only if its key, scale or dynamic flag has changed. No Bullet object
// still in the world may use the old shape at that point, so Rebuild takes the body out first and
// SyncStandalone removes the object.
void PhysicsWorld::Impl::EnsureShape(Collider& c, Vec3 scale, bool dynamicShape) {
  ColliderProxy& p = *c.proxy_;
  const ShapeKey key = c.shapeKey();
  if (p.shape && key == p.key && scale == p.shapeScale && dynamicShape == p.dynamicShape) return;
  // The shape goes before its mesh, because a mesh shape refers to the triangles stored there.
  p.shape.reset();
  p.mesh.reset();
  p.shape = c.BuildShape(scale, dynamicShape, p);
  p.key = key;
  p.shapeScale = scale;
  p.dynamicShape = dynamicShape;
}

// The centre is scaled first, then rotated and moved with the object. An unrotated object at
// (5,0,0) with scale 2 and centre (0,1,0) puts its shape at (5,2,0).
static btTransform StandaloneTransform(const Pose& pose, Vec3 center) {
  return ToBt(pose.position, pose.rotation) * btTransform(btQuaternion::getIdentity(), ToBt(center * pose.scale));
}

void PhysicsWorld::Impl::MakeStandalone(Collider& c) {
  ColliderProxy& p = *c.proxy_;
  gridDirty = true;
  const Pose pose = WorldPose(c.gameObject());
  EnsureShape(c, pose.scale, false);
  p.center = c.shapeCenter();
  p.pose = pose;
  p.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *p.object;
  o.setCollisionShape(p.shape.get());
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // A trigger that follows a body moves every step; a static collider moves only when code says.
  flags |= p.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  o.setCollisionFlags(flags);
  // Bullet skips a pair when both objects are inactive. A sleeping state spares static colliders
  // needless tests, while a trigger on a body stays awake and goes on meeting sleeping objects.
  o.setActivationState(p.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  o.setFriction(c.friction);
  o.setRestitution(c.bounciness);
  // The proxy is held by a unique_ptr and doesn't move in memory, so its address stays valid until
  // the collider leaves the world.
  o.setUserPointer(&p);
  o.setUserIndex(kColliderProxy);
  const btTransform t = StandaloneTransform(pose, p.center);
  o.setWorldTransform(t);
  o.setInterpolationWorldTransform(t);
  // The mask lets everything through, since PairAllowed decides on pairs.
  world.addCollisionObject(&o, LayerBit(p.layer), -1);
}

// ---- Sync ---------------------------------------------------------------------------------

// What moved since the last sync, in the order a whole sync visits it (colliders, then bodies,
// each in order of joining): the same Bullet calls in the same order as a whole sync makes for
// them. Shape fields and settings changed by code on objects that did not move wait for the step.
void PhysicsWorld::Impl::QuerySync() {
  if (SyncPending()) {
    Sync();
    return;
  }
  if (moved.empty()) return;
  moved.Take(movedTaken);
  std::vector<Collider*>& cs = movedColliders;
  std::vector<Rigidbody*>& bs = movedBodies;
  cs.clear();
  bs.clear();
  for (Transform* t : movedTaken) {
    auto it = watched.find(t);
    // The transform moved, but nothing of this world is on it any more.
    if (it == watched.end()) continue;
    cs.insert(cs.end(), it->second.colliders.begin(), it->second.colliders.end());
    if (it->second.body) bs.push_back(it->second.body);
  }
  std::sort(cs.begin(), cs.end(), [](const Collider* a, const Collider* b) { return a->proxy_->joined < b->proxy_->joined; });
  for (Collider* c : cs) {
    ColliderProxy& p = *c->proxy_;
    if (!p.placed) continue;
    if (c->gameObject().parent() != p.parent || c->isTrigger != p.trigger) {
      p.needsResolve = true;
      resolvePending = true;
      continue;
    }
    if (p.object) SyncStandalone(*c);
    else if (p.body && p.body->world_ == &self) bs.push_back(p.body);
  }
  for (Rigidbody* b : bs)
    if (b->gameObject().parent() != b->proxy_->parent) depthDirty = true;
  if (resolvePending || depthDirty) {
    ResolveAttachments();
    // Resolving may have taken out bodies that did not move themselves, so each one is visited and
    // rebuilt if needed.
    for (Rigidbody* b : bodies) SyncBody(*b);
    return;
  }
  std::sort(bs.begin(), bs.end(), [](const Rigidbody* a, const Rigidbody* b) { return a->proxy_->joined < b->proxy_->joined; });
  // A body is listed once for itself and once for each moved part, so duplicates are dropped after
  // the sort has brought them together.
  bs.erase(std::unique(bs.begin(), bs.end()), bs.end());
  for (Rigidbody* b : bs) SyncBody(*b);
}

void PhysicsWorld::Impl::Sync() {
  moved.Take(movedTaken);  // everything is visited below
  if (!projectSeen) CheckProject();
  if (filtersDirty) RefreshAllFilters();
  // Changes of attachment are settled before SyncBody runs, because it compares and builds from
  // the lists of parts, which must be final by then.
  for (Collider* c : colliders) {
    ColliderProxy& p = *c->proxy_;
    if (!p.placed) continue;
    GameObject& g = c->gameObject();
    if (g.parent() != p.parent || c->isTrigger != p.trigger) {
      p.needsResolve = true;
      resolvePending = true;
      continue;
    }
    if (p.object) SyncStandalone(*c);
  }
  for (Rigidbody* b : bodies)
    if (b->gameObject().parent() != b->proxy_->parent) depthDirty = true;
  if (resolvePending || depthDirty) ResolveAttachments();
  for (Rigidbody* b : bodies) SyncBody(*b);
}

void PhysicsWorld::Impl::SyncStandalone(Collider& c) {
  ColliderProxy& p = *c.proxy_;
  btCollisionObject& o = *p.object;
  GameObject& g = c.gameObject();
  const Pose pose = WorldPose(g);
  const Vec3 center = c.shapeCenter();
  if (g.layer != p.layer) {
    p.layer = g.layer;
    // The group is written first because the refresh copies it from the old broadphase proxy to
    // the new one.
    if (o.getBroadphaseHandle()) o.getBroadphaseHandle()->m_collisionFilterGroup = LayerBit(p.layer);
    RefreshFilter(o);
  }
  const ShapeKey key = c.shapeKey();
  if (key != p.key || pose.scale != p.shapeScale) {
    // The object leaves the world before its shape is freed: Bullet's cached pairs hold collision
    // data made for the old shape. Adding it again starts afresh.
    world.removeCollisionObject(&o);
    gridDirty = true;
    EnsureShape(c, pose.scale, false);
    o.setCollisionShape(p.shape.get());
    const btTransform t = StandaloneTransform(pose, center);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    world.addCollisionObject(&o, LayerBit(p.layer), -1);
    p.pose = pose;
    p.center = center;
    return;
  }
  if (!pose.SamePlace(p.pose) || center != p.center) {
    const btTransform t = StandaloneTransform(pose, center);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    // Steps don't update the boxes of static objects, so without this call Bullet would go on
    // testing the old place.
    world.updateSingleAabb(&o);
    GridMoved(o);
    p.pose = pose;
    p.center = center;
  }
}

// Bits 2, 4 and 8 freeze movement along x, y and z; bits 16, 32 and 64 freeze rotation about them.
// A value of 80, which is 16 + 64, leaves movement free and allows rotation about y alone.
static void ApplyFactors(btRigidBody& rb, int c) {
  rb.setLinearFactor(btVector3((c & 2) ? 0 : 1, (c & 4) ? 0 : 1, (c & 8) ? 0 : 1));
  rb.setAngularFactor(btVector3((c & 16) ? 0 : 1, (c & 32) ? 0 : 1, (c & 64) ? 0 : 1));
}

static void ApplyGravity(btRigidBody& rb, bool on, const btVector3& g) {
  if (on) {
    // The flag decides whether Bullet may hand the world's gravity to this body. It is set along
    // with the zero vector, or the next change of the world's gravity would overwrite that zero.
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(g);
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
}

// Continuous detection: Bullet sweeps a sphere inscribed in the body's shape along any step
// that moves the body farther than that sphere's radius, and clamps the move at the first hit.
static void ApplyContinuous(btRigidBody& rb, bool on) {
  // A radius and threshold of zero turn continuous detection off in Bullet.
  btScalar radius = 0;
  if (on) {
    btVector3 centre;
    rb.getCollisionShape()->getBoundingSphere(centre, radius);
    // The bounding sphere of a box reaches past its faces; a little less keeps the swept sphere
    // inside the shape, as Bullet expects.
    radius *= 0.8f;
  }
  rb.setCcdMotionThreshold(radius);
  rb.setCcdSweptSphereRadius(radius);
}

// Compares the public fields with the values last applied. A kinematic switch, or a new mass on a
// dynamic body, asks for a rebuild; the others are applied in place. Without a Bullet body they
// are just stored, and Rebuild applies them.
void PhysicsWorld::Impl::ApplySettings(Rigidbody& b) {
  BodyProxy& p = *b.proxy_;
  const float mass = std::max(b.mass.value, kMinMass);
  if (b.isKinematic != p.kinematic) {
    p.kinematic = b.isKinematic;
    p.needsRebuild = true;
  }
  if (mass != p.mass) {
    p.mass = mass;
    // Bullet sees a kinematic body with mass zero, so a new mass is merely kept until the body
    // becomes dynamic.
    if (!p.kinematic) p.needsRebuild = true;
  }
  if (b.useGravity != p.gravity) {
    p.gravity = b.useGravity;
    if (p.body) {
      ApplyGravity(*p.body, p.gravity, world.getGravity());
      // A sleeping body would not start to fall, or to float, before something touched it.
      p.body->activate(true);
    }
  }
  if (b.constraints != p.constraints) {
    p.constraints = b.constraints;
    if (p.body) ApplyFactors(*p.body, p.constraints);
  }
  if (b.collisionDetectionMode != p.ccd) {
    p.ccd = b.collisionDetectionMode;
    if (p.body) ApplyContinuous(*p.body, p.ccd != 0);
  }
  if (b.detectCollisions != p.detect) {
    p.detect = b.detectCollisions;
    // PairAllowed reads this flag for the body and for the triggers that follow it, so the pairs
    // of both must be decided again.
    if (p.body && p.inBullet) RefreshFilter(*p.body);
    for (Collider* t : p.triggers)
      if (t->proxy_->object) RefreshFilter(*t->proxy_->object);
  }
}

void PhysicsWorld::Impl::SyncBody(Rigidbody& b) {
  BodyProxy& p = *b.proxy_;
  ApplySettings(b);
  GameObject& g = b.gameObject();
  const Pose pose = WorldPose(g);
  if (!p.needsRebuild) {
    // The body's scale is baked into its parts' shapes and places, so a new scale can't be applied
    // by moving the body.
    if (pose.scale != p.pose.scale) p.needsRebuild = true;
    for (std::size_t i = 0; i < p.parts.size() && !p.needsRebuild; ++i) {
      Collider& c = *p.parts[i];
      ColliderProxy& cp = *c.proxy_;
      Vec3 rp, rs;
      Quat rr;
      RelativePose(c.gameObject(), g, pose.scale, rp, rr, rs);
      // Exact comparison is enough here: unchanged local transforms give bit-identical results, so
      // rounding can't cause a rebuild on each sync.
      if (rp != cp.relPosition || rr != cp.relRotation || rs != cp.relScale || c.shapeCenter() != cp.center ||
          c.shapeKey() != cp.key)
        p.needsRebuild = true;
    }
  }
  if (p.needsRebuild) {
    Rebuild(b);
    // Rebuild has already taken over the current pose, layer and group, so nothing is left to
    // compare.
    return;
  }
  // Collects the layers of the body's object and its parts. Layers 0 and 3 give 1 | 8 = 9, so a
  // query for either layer reaches the body.
  int group = LayerBit(g.layer);
  for (Collider* c : p.parts) group |= LayerBit(c->gameObject().layer);
  if (group != p.group || g.layer != p.layer) {
    p.group = group;
    p.layer = g.layer;
    if (p.body->getBroadphaseHandle()) p.body->getBroadphaseHandle()->m_collisionFilterGroup = group;
    RefreshFilter(*p.body);
  }
  // The stored pose is the one last pushed or written back, so a difference means that code moved
  // the transform.
  if (!pose.SamePlace(p.pose)) Teleport(b, pose);
}

void PhysicsWorld::Impl::TakeOut(Rigidbody& b) {
  BodyProxy& p = *b.proxy_;
  // A body without a Bullet object has nothing to save or remove, which makes repeated calls
  // harmless.
  if (!p.body) return;
  gridDirty = true;
  for (Joint* j : joints) j->BodyGone(b);  // their constraints refer to this Bullet body
  // Only a simulated body carries its velocity over a rebuild. One that turns kinematic starts
  // at rest, and one that leaves kinematic keeps what code set meanwhile (or rest): the
  // velocity Bullet derives from a kinematic body's moves is not the body's own.
  if (!p.body->isKinematicObject()) {
    b.velocity_ = p.kinematic ? Vec3(0) : ToVec(p.body->getLinearVelocity());
    b.angularVelocity_ = p.kinematic ? Vec3(0) : ToVec(p.body->getAngularVelocity());
  }
  if (p.inBullet) world.removeRigidBody(p.body.get());
  // The body is freed before the compound it refers to. The child shapes belong to the collider
  // proxies and stay.
  p.body.reset();
  p.compound.reset();
  p.inBullet = false;
  p.needsRebuild = true;
}

void PhysicsWorld::Impl::Rebuild(Rigidbody& b) {
  BodyProxy& p = *b.proxy_;
  // Must come first: it saves the velocity restored further down and lets go of the part shapes
  // that EnsureShape may replace.
  TakeOut(b);
  GameObject& g = b.gameObject();
  const Pose pose = WorldPose(g);
  p.pose = pose;
  p.layer = g.layer;
  const bool dynamic = !p.kinematic;
  const std::size_t n = p.parts.size();
  std::vector<btTransform> place(n);
  std::vector<btScalar> volumes(n);
  float totalVolume = 0;
  int group = LayerBit(g.layer);
  for (std::size_t i = 0; i < n; ++i) {
    Collider& c = *p.parts[i];
    ColliderProxy& cp = *c.proxy_;
    RelativePose(c.gameObject(), g, pose.scale, cp.relPosition, cp.relRotation, cp.relScale);
    EnsureShape(c, cp.relScale, dynamic);
    cp.center = c.shapeCenter();
    cp.part = static_cast<int>(i);
    cp.layer = c.gameObject().layer;
    group |= LayerBit(cp.layer);
    // The part's place in the object's frame, moved on to the shape's centre, since the shapes are
    // built around their own centres.
    place[i] = btTransform(ToBt(cp.relRotation), ToBt(cp.relPosition)) *
               btTransform(btQuaternion::getIdentity(), ToBt(cp.center * cp.relScale));
    volumes[i] = ShapeVolume(*cp.shape);
    totalVolume += volumes[i];
  }
  const float mass = p.mass;
  const Vec3 comOffset = b.centerOfMass_ * pose.scale;
  btCollisionShape* shape = &p.empty;
  btVector3 inertia(0, 0, 0);
  if (n == 0) {
    p.offset = btTransform(btQuaternion::getIdentity(), b.customCenterOfMass_ ? ToBt(comOffset) : btVector3(0, 0, 0));
    inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball of radius 0.5
  } else if (n == 1 && !b.customCenterOfMass_) {
    // A single part needs no compound: its shape is used directly and the offset puts Bullet's
    // body frame at the shape's centre.
    shape = p.parts[0]->proxy_->shape.get();
    p.offset = place[0];
    shape->calculateLocalInertia(mass, inertia);
  } else {
    p.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    std::vector<btScalar> masses(n);
    for (std::size_t i = 0; i < n; ++i) {
      p.compound->addChildShape(place[i], p.parts[i]->proxy_->shape.get());
      // Mass is shared by volume: 10 kg over volumes 1 and 3 gives 2.5 and 7.5. If the volumes add
      // up to zero, the parts get equal shares.
      masses[i] = totalVolume > 0 ? mass * volumes[i] / totalVolume : mass / static_cast<float>(n);
    }
    btTransform principal;
    // Bullet keeps a body's inertia as three numbers along its own axes, so the body frame must
    // sit at the centre of mass and be turned to the principal axes.
    p.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // A centre of mass set by code replaces the computed position; the axes and the inertia stay
    // as computed from the parts.
    if (b.customCenterOfMass_) principal.setOrigin(ToBt(comOffset));
    p.offset = principal;
    // The children move into the new body frame, so that the offset times a child's transform
    // gives its old place again. Only the last update recomputes the compound's box.
    const btTransform inv = principal.inverse();
    for (std::size_t i = 0; i < n; ++i)
      p.compound->updateChildTransform(static_cast<int>(i), inv * place[i], i + 1 == n);
    shape = p.compound.get();
  }
  btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0, nullptr, shape,
                                                dynamic ? inertia : btVector3(0, 0, 0));
  // Bullet's body frame is the object's pose times the offset; WriteBack applies the inverse to
  // get back to the object.
  info.m_startWorldTransform = ToBt(pose.position, pose.rotation) * p.offset;
  info.m_linearDamping = 0;  // drag is applied by the world before each step
  info.m_angularDamping = 0;
  info.m_linearSleepingThreshold = sleepLinear;
  info.m_angularSleepingThreshold = sleepAngular;
  info.m_friction = n ? p.parts[0]->friction : 0.6f;
  info.m_restitution = n ? p.parts[0]->bounciness : 0.0f;
  p.body = std::make_unique<btRigidBody>(info);
  btRigidBody& rb = *p.body;
  int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  // Bullet doesn't work out a velocity for a sleeping kinematic body, so this one is kept awake.
  if (!dynamic) rb.setActivationState(DISABLE_DEACTIVATION);
  rb.setUserPointer(&p);
  rb.setUserIndex(kBodyProxy);
  ApplyFactors(rb, p.constraints);
  // Comes before the body is added, because adding hands a dynamic body the world's gravity unless
  // the disabling flag is already set.
  ApplyGravity(rb, p.gravity, world.getGravity());
  ApplyContinuous(rb, p.ccd != 0);
  if (dynamic) {
    // Carries over the velocity saved by TakeOut or set by code; the factors remove its parts
    // along frozen axes.
    rb.setLinearVelocity(ToBt(b.velocity_) * rb.getLinearFactor());
    rb.setAngularVelocity(ToBt(b.angularVelocity_) * rb.getAngularFactor());
  } else {
    b.velocity_ = Vec3(0.0f);
    b.angularVelocity_ = Vec3(0.0f);
  }
  p.group = group;
  world.addRigidBody(&rb, group, -1);
  ApplyGravity(rb, p.gravity, world.getGravity());
  p.inBullet = true;
  p.needsRebuild = false;
}

void PhysicsWorld::Impl::Teleport(Rigidbody& b, const Pose& pose) {
  BodyProxy& p = *b.proxy_;
  btRigidBody& rb = *p.body;
  rb.setCenterOfMassTransform(ToBt(pose.position, pose.rotation) * p.offset);
  // Bullet keeps a kinematic body's previous pose and derives from it the velocity it meets
  // dynamic bodies with; a teleport has none, so it pushes nothing on its way.
  if (p.kinematic) rb.setInterpolationWorldTransform(rb.getWorldTransform());
  else rb.activate(true);
  world.updateSingleAabb(&rb);
  GridMoved(rb);
  // Recorded so that the next sync doesn't take this move for a new one. The velocity of a dynamic
  // body is left as it was.
  p.pose = pose;
}

// ---- The step -----------------------------------------------------------------------------

void PhysicsWorld::Impl::Step(float dt) {
  if (dt <= 0) return;
  lastDt = dt;
  PrepareStep(dt);
  // Zero substeps make Bullet advance once by exactly dt, without saving up time or interpolating
  // poses.
  world.stepSimulation(dt, 0, dt);
  ++steps;
  WriteBack(dt);
  // The bodies Bullet moved: listed once, at the next query, however many steps come before it.
  if (!gridDirty) bodiesStepped = true;
  // Exits of colliders that left since the last step are delivered ahead of this step's events.
  std::vector<ContactEvent> events = std::move(pendingExits);
  pendingExits.clear();
  CollectContacts(events);
  // Callbacks may add or remove colliders. The events are in a local list and hold Refs, and exits
  // caused here go to pendingExits for the next step.
  for (const ContactEvent& e : events) Deliver(e);
}

void PhysicsWorld::Impl::PrepareStep(float dt) {
  Sync();
  // Joints prepare after the sync, because it may have replaced the Bullet bodies their
  // constraints refer to.
  for (Joint* j : joints) j->Prepare();
  for (Rigidbody* b : bodies) {
    BodyProxy& p = *b->proxy_;
    if (!p.body) continue;
    btRigidBody& rb = *p.body;
    if (p.hasMovePosition || p.hasMoveRotation) {
      // A move that sets just the position or just the rotation takes the other half from the
      // stored pose.
      const Vec3 pos = p.hasMovePosition ? p.movePosition : p.pose.position;
      const Quat rot = p.hasMoveRotation ? p.moveRotation : p.pose.rotation;
      p.hasMovePosition = p.hasMoveRotation = false;
      if (p.kinematic) {
        // Only the target transform: Bullet derives the body's velocity for this step from the move.
        rb.setWorldTransform(ToBt(pos, rot) * p.offset);
        p.kinematicMoved = true;
        p.moveTargetPosition = pos;
        p.moveTargetRotation = rot;
      } else {
        Teleport(*b, Pose{pos, rot, p.pose.scale});
      }
    }
    if (p.kinematic) continue;
    if (rb.isActive()) {
      // Dividing by 1 + drag * dt slows the body without ever reversing it, however large the drag
      // is. Drag 2 at a dt of 0.02 keeps 1/1.04, about 96% of the speed.
      if (b->drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b->drag * dt)));
      if (b->angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b->angularDrag * dt)));
    }
    // Taken after the drag and before the solver: contacts report this velocity, and WriteBack
    // pins frozen axes to this transform.
    p.preVelocity = ToVec(rb.getLinearVelocity());
    p.preTransform = rb.getWorldTransform();
  }
}

void PhysicsWorld::Impl::WriteBack(float dt) {
  for (Rigidbody* b : bodiesByDepth) {
    BodyProxy& p = *b->proxy_;
    if (!p.body || !p.inBullet) continue;
    btRigidBody& rb = *p.body;
    Transform& tf = b->transform();
    if (p.kinematic) {
      if (p.kinematicMoved) {
        p.kinematicMoved = false;
        // The requested target is written, not Bullet's transform, so the object gets the pose the
        // code asked for without rounding through the offset.
        tf.setPosition(p.moveTargetPosition);
        tf.setRotation(p.moveTargetRotation);
        p.pose = WorldPose(b->gameObject());
      }
      continue;
    }
    if (!rb.isActive()) continue;
    if (const int c = p.constraints) {
      // Bullet's factors act on impulses; pin the frozen axes exactly.
      btTransform t = rb.getWorldTransform();
      if (c & RigidbodyConstraints::FreezePosition) {
        btVector3 o = t.getOrigin(), v = rb.getLinearVelocity();
        const btVector3& pre = p.preTransform.getOrigin();
        // Shifting 2 by the axis gives bits 2, 4 and 8 for x, y and z; the rotation loop below
        // shifts 16 to get 16, 32 and 64.
        for (int axis = 0; axis < 3; ++axis)
          if (c & (2 << axis)) {
            o[axis] = pre[axis];
            v[axis] = 0;
          }
        t.setOrigin(o);
        rb.setLinearVelocity(v);
      }
      if (c & RigidbodyConstraints::FreezeRotation) {
        btVector3 w = rb.getAngularVelocity();
        for (int axis = 0; axis < 3; ++axis)
          if (c & (16 << axis)) w[axis] = 0;
        rb.setAngularVelocity(w);
        btTransform turned;
        // A frozen axis can't simply be struck out of a finished rotation. The step's turn is made
        // again from the rotation before the step, with the frozen components of the angular
        // velocity at zero.
        btTransformUtil::integrateTransform(p.preTransform, btVector3(0, 0, 0), w, dt, turned);
        t.setBasis(turned.getBasis());
      }
      rb.setCenterOfMassTransform(t);
    }
    const btTransform objectPose = rb.getWorldTransform() * p.offset.inverse();
    tf.setPosition(ToVec(objectPose.getOrigin()));
    tf.setRotation(ToQuat(objectPose.getRotation()));
    // Read back from the transform instead of kept from Bullet, because a pose set under a parent
    // may come back rounded. Otherwise the next sync would see a move by code, then teleport and
    // wake the body.
    p.pose = WorldPose(b->gameObject());
    // Bullet worked out its boxes before it moved the bodies, so the box is brought to the final
    // pose for queries.
    world.updateSingleAabb(&rb);
  }
}

// ---- Contacts and callbacks ---------------------------------------------------------------

void PhysicsWorld::Impl::CollectContacts(std::vector<ContactEvent>& events) {
  // Gathers the pairs touching now and compares them with those of the last step: new ones enter,
  // known ones stay, missing ones exit.
  std::map<PairKey, PairState> now;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    // A manifold without points means the boxes overlap but the shapes don't touch.
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < np; ++j) {
      const btManifoldPoint& cp = m->getContactPoint(j);
      // Looked up for each point, since a body with several parts can touch with more than one
      // collider.
      Collider* c0 = ColliderOf(o0, cp.m_partId0, cp.m_index0);
      Collider* c1 = ColliderOf(o1, cp.m_partId1, cp.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->proxy_ || !c1->proxy_) continue;
      const bool trigger = c0->proxy_->trigger || c1->proxy_->trigger;
      // The distance is negative when shapes overlap, and Bullet also keeps points that are
      // slightly apart. A gap of 0.005 counts as touching for two solid colliders but not for a
      // trigger.
      if (cp.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
      // The lower creation id becomes a, so a pair has the same key whichever way round Bullet
      // reports it. Ids 7 and 4 are swapped.
      const bool flip = c1->creationId() < c0->creationId();
      Collider* a = flip ? c1 : c0;
      Collider* b = flip ? c0 : c1;
      PairState& s = now[PairKey{a->creationId(), b->creationId(), trigger}];
      s.a = a;
      s.b = b;
      s.trigger = trigger;
      if (!trigger) {
        ContactPoint pt;
        pt.point = ToVec((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
        // Bullet's normal points from body 1 towards body 0.
        pt.normal = ToVec(flip ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB);
        pt.separation = cp.getDistance();
        pt.thisCollider = a;
        pt.otherCollider = b;
        s.points.push_back(std::move(pt));
      }
    }
  }
  std::vector<ContactEvent> found;
  for (auto& [key, s] : now) {
    ContactEvent e{key, pairs.count(key) ? ContactPhase::Stay : ContactPhase::Enter, s.trigger, s.a, s.b,
                   BodyVelocity(s.a), BodyVelocity(s.b), s.points};
    found.push_back(std::move(e));
  }
  // The collider pointers are still valid here, because PurgePairs removes a collider's pairs when
  // it leaves the world.
  for (auto& [key, s] : pairs)
    if (!now.count(key))
      found.push_back(ContactEvent{key, ContactPhase::Exit, s.trigger, s.a, s.b, BodyVelocity(s.a),
                                   BodyVelocity(s.b), {}});
  // Merges the exits with the others into key order, so that the order of callbacks doesn't depend
  // on Bullet's order of manifolds.
  std::stable_sort(found.begin(), found.end(), [](const ContactEvent& x, const ContactEvent& y) { return x.key < y.key; });
  for (auto& e : found) events.push_back(std::move(e));
  pairs = std::move(now);
}

void PhysicsWorld::Impl::PurgePairs(Collider& c) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& s = it->second;
    if (s.a == &c || s.b == &c) {
      // The velocities are read now, while both proxies still exist. Dropping the pair also keeps
      // later steps from touching the pointer of a collider that has left.
      pendingExits.push_back(ContactEvent{it->first, ContactPhase::Exit, s.trigger, s.a, s.b, BodyVelocity(s.a),
                                          BodyVelocity(s.b), {}});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// Calls one callback on every enabled component of the collider's object and, if it belongs to a
// body on another object, of the body's object. Stops when either collider is gone.
template <class Fn>
void Notify(Collider& self, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, Fn&& call) {
  GameObject* targets[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* body = self.attachedRigidbody(); body && &body->gameObject() != targets[0])
    targets[1] = &body->gameObject();
  // The receivers are gathered as Refs before the first call, because a callback may add or
  // destroy components and so change the list being walked.
  std::vector<Ref<Component>> receivers;
  for (GameObject* g : targets)
    if (g)
      for (auto& c : g->components()) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    if (!selfRef || !otherRef) return;
    Component* c = r.get();
    if (c && c->isActiveAndEnabled()) call(*c);
  }
}

}  // namespace

void PhysicsWorld::Impl::Deliver(const ContactEvent& e) {
  for (int side = 0; side < 2; ++side) {
    const Ref<Collider>& selfRef = side == 0 ? e.a : e.b;
    const Ref<Collider>& otherRef = side == 0 ? e.b : e.a;
    Collider* self = selfRef.get();
    Collider* other = otherRef.get();
    // Checked again for the second side, since a callback on the first may have destroyed a
    // collider.
    if (!self || !other) return;
    if (e.trigger) {
      Notify(*self, selfRef, otherRef, [&](Component& c) {
        if (e.phase == ContactPhase::Enter) c.OnTriggerEnter(*other);
        else if (e.phase == ContactPhase::Stay) c.OnTriggerStay(*other);
        else c.OnTriggerExit(*other);
      });
      continue;
    }
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.otherVelocity = side == 0 ? e.velocityB : e.velocityA;
    // The other's velocity as seen from this side: a ball falling at (0,-5,0) onto a static floor
    // gets (0,5,0).
    col.relativeVelocity = col.otherVelocity - (side == 0 ? e.velocityA : e.velocityB);
    col.contacts.reserve(e.points.size());
    for (const ContactPoint& p : e.points) {
      ContactPoint q = p;
      // The points are stored as seen from a, so for b the normal is turned round and the two
      // colliders change places.
      if (side == 1) {
        q.normal = -p.normal;
        q.thisCollider = p.otherCollider;
        q.otherCollider = p.thisCollider;
      }
      col.contacts.push_back(std::move(q));
    }
    Notify(*self, selfRef, otherRef, [&](Component& c) {
      if (e.phase == ContactPhase::Enter) c.OnCollisionEnter(col);
      else if (e.phase == ContactPhase::Stay) c.OnCollisionStay(col);
      else c.OnCollisionExit(col);
    });
  }
}

// ---- Filters ------------------------------------------------------------------------------

namespace {
// What PairAllowed needs to know of either kind of Bullet object. An object without a proxy stays
// unknown and is let through.
struct ObjectInfo {
  bool known = false;
  int layer = 0;
  const Rigidbody* body = nullptr;
  bool dynamic = false;
  bool trigger = false;
  bool detect = true;
};
ObjectInfo InfoOf(const btCollisionObject& o) {
  ObjectInfo i;
  if (!o.getUserPointer()) return i;
  if (o.getUserIndex() == kColliderProxy) {
    const auto& p = *static_cast<const ColliderProxy*>(o.getUserPointer());
    i.known = true;
    i.layer = p.layer;
    i.body = p.body;
    i.trigger = p.trigger;
    // A trigger has no detection setting of its own and follows that of its body.
    i.detect = !(p.body && p.body->proxy() && !p.body->proxy()->detect);
  } else if (o.getUserIndex() == kBodyProxy) {
    const auto& p = *static_cast<const BodyProxy*>(o.getUserPointer());
    i.known = true;
    // In the simulation the whole body uses the layer of its own object; the layers of its parts
    // count for queries.
    i.layer = p.layer;
    i.body = p.owner;
    i.dynamic = !p.kinematic;
    i.detect = p.detect;
  }
  return i;
}
}  // namespace

bool PhysicsWorld::Impl::PairAllowed(const btCollisionObject& oa, const btCollisionObject& ob) const {
  const ObjectInfo a = InfoOf(oa), b = InfoOf(ob);
  if (!a.known || !b.known) return true;
  // The triggers of a body don't meet its own solid parts or each other.
  if (a.body && a.body == b.body) return false;
  if (!a.detect || !b.detect) return false;
  if (!matrix.Collide(a.layer, b.layer)) return false;
  // A trigger needs a body on at least one side, so two static colliders report nothing. Two solid
  // ones need a dynamic body, which rules out kinematic against kinematic or static.
  if (a.trigger || b.trigger) return a.body || b.body;
  return a.dynamic || b.dynamic;
}

bool PhysicsWorld::Impl::Queryable(const btCollisionObject& o, LayerMask mask, bool queryTriggers) const {
  if (!o.getUserPointer()) return false;
  if (o.getUserIndex() == kColliderProxy) {
    // Read live: a query skips the pose scan when nothing moved, and these may change without a move.
    const Collider& c = *static_cast<const ColliderProxy*>(o.getUserPointer())->owner;
    return (queryTriggers || !c.isTrigger) && mask.Contains(c.gameObject().layer);
  }
  // The group mixes the layers of the body and its parts, so a match doesn't tell which part is on
  // a wanted layer.
  if (o.getUserIndex() == kBodyProxy) return (static_cast<const BodyProxy*>(o.getUserPointer())->group & mask.value) != 0;
  return false;
}

bool PhysicsWorld::Impl::ColliderQueryable(const Collider& c, LayerMask mask, bool queryTriggers) const {
  if (!c.proxy_) return false;
  return (queryTriggers || !c.isTrigger) && mask.Contains(c.gameObject().layer);
}

btTransform PhysicsWorld::Impl::ShapeTransform(const Collider& c) const {
  const ColliderProxy& p = *c.proxy_;
  // Needs a collider with a proxy. In a compound the child's transform is added; otherwise the
  // body frame already lies at the shape's centre.
  if (p.object) return p.object->getWorldTransform();
  if (p.body && p.body->proxy_ && p.body->proxy_->body) {
    const BodyProxy& bp = *p.body->proxy_;
    const btTransform& t = bp.body->getWorldTransform();
    if (bp.compound && p.part >= 0 && p.part < bp.compound->getNumChildShapes())
      return t * bp.compound->getChildTransform(p.part);
    return t;
  }
  // No Bullet object exists yet, so the pose comes from the transform and matches what
  // MakeStandalone would use.
  const Pose pose = WorldPose(c.gameObject());
  return StandaloneTransform(pose, c.shapeCenter());
}

Bounds PhysicsWorld::Impl::BoundsOf(const Collider& c) const {
  // Without a shape the bounds are a box of no size at the object's position.
  if (!c.proxy_ || !c.proxy_->shape) return Bounds{c.transform().position(), Vec3(0.0f)};
  btVector3 lo, hi;
  c.proxy_->shape->getAabb(ShapeTransform(c), lo, hi);
  return Bounds{ToVec((lo + hi) * 0.5f), ToVec((hi - lo) * 0.5f)};
}

bool PhysicsWorld::Impl::PointInside(const Collider& c, const btVector3& point) const {
  if (!c.proxy_ || !c.proxy_->shape) return false;
  const btCollisionShape& s = *c.proxy_->shape;
  // The point is taken into the shape's frame, where the tests below need no rotation. A point
  // exactly on the surface counts as outside.
  const btVector3 l = ShapeTransform(c).invXform(point);
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      return std::fabs(l.x()) < h.x() && std::fabs(l.y()) < h.y() && std::fabs(l.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(s).getRadius();
      return l.length2() < r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(s);
      const int up = cap.getUpAxis();
      btVector3 q(0, 0, 0);  // the closest point of the capsule's core segment
      // The nearest core point is the point's height clamped to the segment. With half height 1,
      // radius 0.5 and y up, (0.3,1.2,0) is measured from (0,1,0): 0.09 + 0.04 = 0.13 is below
      // 0.25, so it is inside.
      q[up] = std::clamp(l[up], -cap.getHalfHeight(), cap.getHalfHeight());
      const float r = cap.getRadius();
      return (l - q).length2() < r * r;
    }
    // Other shapes, such as meshes, report no point as inside.
    default:
      return false;
  }
}

float PhysicsWorld::Impl::RayLengthFor(const btVector3& origin, float maxDistance) const {
  // Bullet's rays need a finite end point. An endless ray is cut just past the farthest corner of
  // the box around the world's objects, where nothing is left to hit.
  if (std::isfinite(maxDistance)) return maxDistance;
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  float far = 0;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the low or high side for each axis; i = 5 gives high x, low y and
    // high z.
    const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    far = std::max(far, (corner - origin).length());
  }
  // The extra metre keeps the end point beyond the farthest corner: a corner 5 m away gives 6. If
  // the box is not finite, a fixed length is used.
  return std::isfinite(far) ? far + 1.0f : 1e6f;
}

}  // namespace cape
