#pragma once
// A small physics world for tests: spawn helpers for static boxes, bodies and triggers, and a
// probe component that records contact callbacks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

// Records "Enter Other", "Stay Other", "Exit Other" (trigger) and "CEnter Other"... (collision)
// with the other collider's object name, and keeps the collisions it was handed.
class ContactProbe : public Component {
  CAPE_COMPONENT(ContactProbe)
public:
  std::vector<std::string> events;
  std::vector<Collision> enters;
  void OnTriggerEnter(Collider& c) override { events.push_back("Enter " + c.gameObject().name); }
  void OnTriggerStay(Collider& c) override { events.push_back("Stay " + c.gameObject().name); }
  void OnTriggerExit(Collider& c) override { events.push_back("Exit " + c.gameObject().name); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("CEnter " + c.gameObject()->name);
    enters.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { events.push_back("CStay " + c.gameObject()->name); }
  void OnCollisionExit(const Collision& c) override { events.push_back("CExit " + c.gameObject()->name); }
  // Events with the repeated "Stay" lines collapsed into one, e.g. {"Enter B", "Stay B", "Exit B"}.
  std::vector<std::string> Collapsed() const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (out.empty() || out.back() != e) out.push_back(e);
    return out;
  }
  int Count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }
};

class PhysicsFixture : public ::testing::Test {
protected:
  PhysicsWorld& physics() { return *world.engine.GetSystem<PhysicsWorld>(); }

  BoxCollider* StaticBox(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
    GameObject* o = world.Spawn(name);
    o->layer = layer;
    o->transform().setPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  // A dynamic sphere body (gravity on unless told otherwise).
  Rigidbody* Ball(const std::string& name, Vec3 position, float radius = 0.5f, bool gravity = true) {
    GameObject* o = world.Spawn(name);
    o->transform().setPosition(position);
    o->AddComponent<SphereCollider>()->radius = radius;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    return rb;
  }
  Rigidbody* BoxBody(const std::string& name, Vec3 position, Vec3 size, bool gravity = true) {
    GameObject* o = world.Spawn(name);
    o->transform().setPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    return rb;
  }
  std::string HitName(Vec3 origin, Vec3 dir, LayerMask mask = Physics::DefaultRaycastLayers, bool triggers = false) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, hit, Physics::Infinity, mask, triggers)) return "";
    return hit.collider->gameObject().name;
  }

  SceneTestContext world{0.02f};
};

}  // namespace cape::test
