#include "platform/physics/RaycastVehicle.h"

#include "platform/physics/PhysicsInternal.h"

namespace cape {

namespace {

// Wheel rays through the engine's queries, skipping the vehicle's own body and triggers.
class BodyRaycaster : public btVehicleRaycaster {
public:
  BodyRaycaster(Rigidbody& body, LayerMask mask) : body_(body), mask_(mask) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    const Vec3 a = ToVec(from), b = ToVec(to);
    const float length = glm::length(b - a);
    if (length <= 0) return nullptr;
    const Vec3 dir = (b - a) / length;
    const RaycastHit* best = nullptr;
    hits_ = Physics::RaycastAll(a, dir, length, mask_, false);
    for (const RaycastHit& h : hits_) {
      if (h.rigidbody.get() == &body_) continue;
      if (!best || h.distance < best->distance) best = &h;
    }
    if (!best) return nullptr;
    result.m_hitPointInWorld = ToBt(best->point);
    result.m_hitNormalInWorld = ToBt(best->normal);
    result.m_distFraction = best->distance / length;
    return this;  // Bullet only asks whether something was hit
  }

private:
  Rigidbody& body_;
  LayerMask mask_;
  std::vector<RaycastHit> hits_;
};

}  // namespace

struct RaycastVehicle::Impl {
  Impl(Rigidbody& b, LayerMask mask) : body(b), raycaster(b, mask) {}
  Rigidbody& body;
  BodyRaycaster raycaster;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* builtFor = nullptr;      // the Bullet body the vehicle was made for
  btTransform builtOffset;              // and that body's frame in the object's frame
  // Wheel inputs, kept so that a rebuilt vehicle (the body's shape changed) carries on.
  std::vector<float> steering, engine, brake, friction;
};

RaycastVehicle::RaycastVehicle(Rigidbody& body, LayerMask groundMask)
    : impl_(std::make_unique<Impl>(body, groundMask)) {}

RaycastVehicle::~RaycastVehicle() = default;

int RaycastVehicle::AddWheel(const WheelSettings& w) {
  wheels_.push_back(w);
  impl_->steering.push_back(0);
  impl_->engine.push_back(0);
  impl_->brake.push_back(0);
  impl_->friction.push_back(w.friction);
  impl_->builtFor = nullptr;  // rebuilt with the new wheel at the next step
  return wheelCount() - 1;
}

void RaycastVehicle::SetSteering(int w, float degrees) { impl_->steering.at(static_cast<std::size_t>(w)) = degrees; }
void RaycastVehicle::SetEngineForce(int w, float n) { impl_->engine.at(static_cast<std::size_t>(w)) = n; }
void RaycastVehicle::SetBrake(int w, float n) { impl_->brake.at(static_cast<std::size_t>(w)) = n; }
void RaycastVehicle::SetFriction(int w, float f) { impl_->friction.at(static_cast<std::size_t>(w)) = f; }

void RaycastVehicle::Step(float dt) {
  Impl& m = *impl_;
  BodyProxy* p = m.body.inWorld() ? PhysicsWorld::Current().Ready(m.body) : nullptr;
  if (!p || !p->body || p->kinematic) return;
  btRigidBody* rb = p->body.get();
  if (!m.vehicle || m.builtFor != rb || !(m.builtOffset == p->offset)) {
    // The vehicle works in Bullet's body frame (centred on the centre of mass).
    m.vehicle = std::make_unique<btRaycastVehicle>(m.tuning, rb, &m.raycaster);
    // Axle along -X: Bullet takes forward as up × axle, which must come out as +Z.
    m.vehicle->setCoordinateSystem(0, 1, 2);
    const btTransform toBody = p->offset.inverse();
    for (const WheelSettings& w : wheels_) {
      btRaycastVehicle::btVehicleTuning t;
      t.m_suspensionStiffness = w.stiffness;
      t.m_suspensionCompression = w.compressionDamping;
      t.m_suspensionDamping = w.relaxationDamping;
      t.m_frictionSlip = w.friction;
      t.m_maxSuspensionForce = w.maxSuspensionForce;
      t.m_maxSuspensionTravelCm = w.suspensionRest * 100;
      const int before = m.vehicle->getNumWheels();
      m.vehicle->addWheel(toBody * ToBt(w.mount), toBody.getBasis() * btVector3(0, -1, 0),
                          toBody.getBasis() * btVector3(-1, 0, 0), w.suspensionRest, w.radius, t, w.steered);
      m.vehicle->getWheelInfo(before).m_rollInfluence = w.rollInfluence;
    }
    m.builtFor = rb;
    m.builtOffset = p->offset;
  }
  for (int i = 0; i < wheelCount(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Bullet turns the axle by the steering value about up, as our positive yaw: to the right.
    m.vehicle->setSteeringValue(btScalar(m.steering[k] * Deg2Rad), i);
    m.vehicle->applyEngineForce(m.engine[k], i);
    m.vehicle->setBrake(m.brake[k], i);
    m.vehicle->getWheelInfo(i).m_frictionSlip = m.friction[k];
  }
  const bool pushing = [&] {
    for (std::size_t k = 0; k < m.engine.size(); ++k)
      if (m.engine[k] != 0) return true;
    return false;
  }();
  if (pushing) rb->activate(true);
  if (!rb->isActive()) return;  // a sleeping car stays put until something wakes it
  m.vehicle->updateVehicle(dt);
}

namespace {
const btWheelInfo* Wheel(const std::unique_ptr<btRaycastVehicle>& v, int i) {
  return v && i >= 0 && i < v->getNumWheels() ? &v->getWheelInfo(i) : nullptr;
}
}  // namespace

bool RaycastVehicle::grounded(int i) const {
  const btWheelInfo* w = Wheel(impl_->vehicle, i);
  return w && w->m_raycastInfo.m_isInContact;
}

float RaycastVehicle::compression(int i) const {
  const btWheelInfo* w = Wheel(impl_->vehicle, i);
  if (!w || !w->m_raycastInfo.m_isInContact || w->m_suspensionRestLength1 <= 0) return 0;
  return Clamp(1 - w->m_raycastInfo.m_suspensionLength / w->m_suspensionRestLength1, 0.0f, 1.0f);
}

float RaycastVehicle::skid(int i) const {
  const btWheelInfo* w = Wheel(impl_->vehicle, i);
  return w ? w->m_skidInfo : 1;
}

Vec3 RaycastVehicle::wheelPosition(int i) const {
  const btWheelInfo* w = Wheel(impl_->vehicle, i);
  if (!w) return Vec3(0.0f);
  return ToVec(w->m_raycastInfo.m_hardPointWS + w->m_raycastInfo.m_wheelDirectionWS * w->m_raycastInfo.m_suspensionLength);
}

float RaycastVehicle::wheelSpin(int i) const {
  const btWheelInfo* w = Wheel(impl_->vehicle, i);
  return w ? -w->m_rotation * Rad2Deg : 0;
}

Vec3 RaycastVehicle::contactPoint(int i) const {
  const btWheelInfo* w = Wheel(impl_->vehicle, i);
  return w ? ToVec(w->m_raycastInfo.m_contactPointWS) : Vec3(0.0f);
}

}  // namespace cape
