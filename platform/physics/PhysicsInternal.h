#pragma once
// The Bullet side of the physics layer. Only the physics layer's own sources include this file;
// game code sees Collider, Rigidbody, Physics and PhysicsWorld.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/QueryGrid.h"

namespace cape {

inline btVector3 ToBt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
// The engine's quaternions and Bullet's describe the same map on coordinates: copy component-wise.
inline btQuaternion ToBt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet object's user index says its user pointer is.
enum ProxyKind : int { kColliderProxy = 1, kBodyProxy = 2 };

// A world pose with scale, compared exactly to notice moves made by code.
struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1.0f};
  bool SamePlace(const Pose& o) const { return position == o.position && rotation == o.rotation; }
};

struct ColliderProxy {
  Collider* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;  // centred at the collider's centre, world scale baked in
  std::unique_ptr<btTriangleMesh> mesh;     // triangles behind a mesh shape
  // The collider's own Bullet object: static solid colliders and every trigger. Empty for a
  // solid collider that is a part of a body's shape.
  std::unique_ptr<btCollisionObject> object;
  Rigidbody* body = nullptr;  // the attached body as last resolved
  int part = -1;              // index among the body's parts (solid colliders of a body)
  bool placed = false;        // attachment resolved and Bullet objects made
  bool needsResolve = true;   // attachment to be resolved again
  // What the shape and the object were built from.
  ShapeKey key;
  Vec3 center{0.0f};
  Vec3 shapeScale{1.0f};
  bool dynamicShape = false;
  bool trigger = false;
  int layer = 0;
  GameObject* parent = nullptr;
  std::uint64_t joined = 0;  // order of joining the world (the order syncs visit colliders in)
  Pose pose;  // own object: last pushed world pose (standalone objects)
  // Parts of a body: pose relative to the body's object, body scale included.
  Vec3 relPosition{0.0f};
  Quat relRotation{1, 0, 0, 0};
  Vec3 relScale{1.0f};
};

struct BodyProxy {
  Rigidbody* owner = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // when the body has several parts (or a set centre of mass)
  btEmptyShape empty;                          // when it has no solid part
  std::vector<Collider*> parts;     // solid colliders, in creation order: the compound's children
  std::vector<Collider*> triggers;  // trigger colliders that follow the body
  btTransform offset = btTransform::getIdentity();  // Bullet's body frame in the object's frame
  Pose pose;               // object pose as last pushed or written back
  bool needsRebuild = true;
  bool inBullet = false;
  int depth = 0;           // number of parents: write-back order
  GameObject* parent = nullptr;
  std::uint64_t joined = 0;  // order of joining the world (the order syncs visit bodies in)
  int layer = 0;
  int group = 0;           // layer bits of the body's object and parts (query prefilter)
  // Settings as applied to Bullet.
  float mass = 1;
  bool kinematic = false;
  bool gravity = true;
  int constraints = 0;
  bool detect = true;
  int ccd = 0;  // collisionDetectionMode
  // MovePosition/MoveRotation waiting for the next step.
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0.0f};
  Quat moveRotation{1, 0, 0, 0};
  bool kinematicMoved = false;  // a kinematic move ran this step: write the target back
  Vec3 moveTargetPosition{0.0f};
  Quat moveTargetRotation{1, 0, 0, 0};
  // Taken before each step.
  Vec3 preVelocity{0.0f};
  btTransform preTransform = btTransform::getIdentity();
};

// A contact between two colliders, keyed by their creation ids (lower first).
// A trigger contact and a collision between the same two colliders are different pairs.
struct PairKey {
  std::uint64_t a, b;
  bool trigger;
  bool operator<(const PairKey& o) const {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return trigger < o.trigger;
  }
  bool operator==(const PairKey& o) const = default;
};

struct PairState {
  Collider* a = nullptr;  // the collider with the lower id
  Collider* b = nullptr;
  bool trigger = false;
  std::vector<ContactPoint> points;  // seen from a (normals point from b towards a)
};

enum class ContactPhase { Enter, Stay, Exit };

struct ContactEvent {
  PairKey key;
  ContactPhase phase;
  bool trigger;
  Ref<Collider> a, b;
  Vec3 velocityA{0.0f}, velocityB{0.0f};
  std::vector<ContactPoint> points;  // seen from a
};

class PairFilter : public btOverlapFilterCallback {
public:
  explicit PairFilter(PhysicsWorld::Impl& w) : world_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
  PhysicsWorld::Impl& world_;
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& self);
  ~Impl();

  PhysicsWorld& self;
  Engine* engine = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter{*this};

  LayerCollisionMatrix matrix;
  bool projectSeen = false;
  Json seenCollisions;
  std::array<std::string, 32> seenLayers;
  bool filtersDirty = false;

  std::vector<Collider*> colliders;  // in the world, in order of joining
  std::vector<Rigidbody*> bodies;
  std::vector<Rigidbody*> bodiesByDepth;
  std::vector<Joint*> joints;
  bool resolvePending = false;
  bool depthDirty = false;
  std::uint64_t steps = 0;
  float lastDt = 0.02f;
  // Bodies slower than these (m/s, rad/s) for two seconds fall asleep.
  float sleepLinear = 0.05f;
  float sleepAngular = 0.05f;

  // The query index. Objects whose boxes moved are listed and updated before the next query,
  // in the order of the world's object array (the order a whole refresh visits them in, so that
  // the index comes out the same); once anything joined or left the world the whole index is
  // refreshed instead.
  QueryGrid grid;
  bool gridDirty = true;
  std::vector<btCollisionObject*> gridMoved;
  bool bodiesStepped = false;  // a step moved the bodies since the index was last made ready
  std::vector<btCollisionObject*> gridReslot;
  void GridMoved(btCollisionObject& o) {
    if (!gridDirty) gridMoved.push_back(&o);
  }
  void ReadyGrid();

  // The transforms of the colliders' and bodies' objects report their moves here (see Sync).
  TransformWatchList moved;
  std::vector<Transform*> movedTaken;
  std::vector<Collider*> movedColliders;
  std::vector<Rigidbody*> movedBodies;
  std::uint64_t joins = 0;
  // The colliders and the body of this world on each watched object.
  struct Watched {
    std::vector<Collider*> colliders;
    Rigidbody* body = nullptr;
  };
  std::unordered_map<const Transform*, Watched> watched;
  Watched& WatchObject(GameObject& g) {
    g.transform().Watch(moved);
    return watched[&g.transform()];
  }
  // Stops watching once no collider or body of this world is left on the object.
  void UnwatchObject(GameObject& g, const Component* leaving);

  std::map<PairKey, PairState> pairs;   // contacts found by the last step
  std::vector<ContactEvent> pendingExits;  // contacts ended by colliders leaving the world

  // Sync. Sync visits every collider and body (before each step: shape fields and settings
  // changed by code are seen there); QuerySync, before a query, only what moved since.
  void CheckProject();
  void Sync();
  void QuerySync();
  bool SyncPending() const { return resolvePending || depthDirty || filtersDirty || !projectSeen; }
  void ResolveAttachments();
  void Detach(Collider& c);
  void Attach(Collider& c);
  void MakeStandalone(Collider& c);
  void EnsureShape(Collider& c, Vec3 scale, bool dynamicShape);
  void SyncStandalone(Collider& c);
  void SyncBody(Rigidbody& b);
  void ApplySettings(Rigidbody& b);
  void Rebuild(Rigidbody& b);
  void TakeOut(Rigidbody& b);
  void Teleport(Rigidbody& b, const Pose& pose);
  void RefreshFilter(btCollisionObject& o);
  void RefreshAllFilters();
  void SortBodies();
  void MarkSubtree(GameObject& root);

  // Step.
  void Step(float dt);
  void PrepareStep(float dt);
  void WriteBack(float dt);
  void CollectContacts(std::vector<ContactEvent>& events);
  void Deliver(const ContactEvent& e);
  void PurgePairs(Collider& c);

  // Lookups.
  bool PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;
  bool Queryable(const btCollisionObject& o, LayerMask mask, bool queryTriggers) const;
  bool ColliderQueryable(const Collider& c, LayerMask mask, bool queryTriggers) const;
  // The shape's world transform (standalone object, or body transform and part placement).
  btTransform ShapeTransform(const Collider& c) const;
  Bounds BoundsOf(const Collider& c) const;
  bool PointInside(const Collider& c, const btVector3& p) const;
  float RayLengthFor(const btVector3& origin, float maxDistance) const;
};

// The collider behind a Bullet object and (for a body) the part index a contact or ray reports.
Collider* ColliderOf(const btCollisionObject* o, int partId, int index);
// Velocity of a collider's body (zero for a static collider).
Vec3 BodyVelocity(const Collider* c);
// Layer bits of a layer index.
inline int LayerBit(int layer) { return (layer >= 0 && layer < 32) ? static_cast<int>(1u << layer) : 0; }

}  // namespace cape
