#pragma once
// A player character with the full set of moves, a main camera and static scenery, in its own
// engine with the game's project (layers "Impact", "Walls", "Ground", "Characters") and the
// humanoid animator. One frame is one fixed step (0.02 s), so per-step values read per frame.
// Input goes in as it does in the game: engine axes "Horizontal"/"Vertical" (keyboard control
// mode) and presses of the first virtual layer's buttons.
#include <string>

#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/kit/character/ThirdPersonCharacter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "player/GlidingSystem.h"
#include "player/GrappleSystem.h"
#include "player/GrapplingRope.h"
#include "player/OtherInputs.h"
#include "player/PlayerCamera.h"
#include "player/ThirdPersonUserControl.h"
#include "player/WallCrawlingSystem.h"
#include "tests/support/SceneTestContext.h"

namespace cape::test {

inline constexpr int kImpactLayer = 8, kWallsLayer = 10, kGroundLayer = 11, kCharactersLayer = 12;

class GrappleRig {
public:
  // The player stands (soles) at `at`, facing +Z; the camera sits 1.5 above him looking +Z and
  // stays where it is put (its orbit component is there, switched off, for the framing offset).
  explicit GrappleRig(Vec3 at = Vec3(0, 0, 0)) {
    world.UseAssets(CAPE_SOURCE_DIR "/assets");
    world.Spawn("GameControl")->AddComponent<GameControl>()->controlMode = GameControl::Keyboard;
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 400), kGroundLayer);

    cameraObject = world.Spawn("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform().setPosition(at + Vec3(0, 1.5f, 0));
    cameraObject->AddComponent<Camera>();
    orbit = cameraObject->AddComponent<PlayerCamera>();
    orbit->targetOffset = kOriginalOffset;
    orbit->set_enabled(false);

    player = world.Spawn("Player");
    player->tag = "Player";
    player->layer = kCharactersLayer;
    player->transform().setPosition(at);
    animator = player->AddComponent<Animator>();
    animator->controller = LoadAnimatorController("animators/Humanoid.json");
    rb = player->AddComponent<Rigidbody>();
    rb->mass = 70;
    capsule = player->AddComponent<CapsuleCollider>();
    capsule->height = 1.8f;
    capsule->radius = 0.3f;
    capsule->center = Vec3(0, 0.9f, 0);
    character = player->AddComponent<ThirdPersonCharacter>();
    character->m_SolidLayers = LayerMask{(1 << kGroundLayer) | (1 << kWallsLayer) | (1 << kImpactLayer)};
    control = player->AddComponent<ThirdPersonUserControl>();
    inputs = player->AddComponent<OtherInputs>();

    // The glide's step comes first: both set the capsule axis, and the pull's Z must win.
    glide = player->AddComponent<GlidingSystem>();
    glide->glidingForwardSpeed = 4;
    glide->glidingDownwardForce = 3;
    glide->groundDetectionRange = 5;
    glide->detectableLayers = LayerMask{(1 << kGroundLayer) | (1 << kWallsLayer) | (1 << kImpactLayer)};

    grapple = player->AddComponent<GrappleSystem>();
    grapple->grappleMoveSpeed = 0.5f;
    grapple->grappleRange = 60;
    grapple->detectableLayers = LayerMask{(1 << kWallsLayer) | (1 << kImpactLayer) | (1 << kGroundLayer)};
    grapple->grappleCameraOffset = kGrappleOffset;

    crawl = player->AddComponent<WallCrawlingSystem>();
    crawl->crawlSpeed = 2;
    crawl->wallDetectionRange = 2;
    crawl->wallLayer = LayerMask{(1 << kWallsLayer) | (1 << kImpactLayer)};
    crawl->crawlingCamOffset = kCrawlOffset;

    line = player->AddComponent<LineRenderer>();
    rope = player->AddComponent<GrapplingRope>();
    rope->quality = 8;
    rope->damper = 14;
    rope->strength = 800;
    rope->velocity = 15;
    rope->waveCount = 3;
    rope->waveHeight = 1;
    rope->affectCurve = AnimationCurve::Constant(1);
  }
  ~GrappleRig() {
    Input::Current().ClearAxisOverride("Horizontal");
    Input::Current().ClearAxisOverride("Vertical");
  }

  GameObject* Box(const std::string& name, Vec3 centre, Vec3 size, int layer) {
    GameObject* o = world.Spawn(name);
    o->layer = layer;
    o->transform().setPosition(centre);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // Holds the movement stick (engine axes, read by the router and the locomotion alike).
  void Stick(float h, float v) {
    Input::Current().SetAxisOverride("Horizontal", h);
    Input::Current().SetAxisOverride("Vertical", v);
  }
  // A press of a virtual button in the next frame, released in the one after.
  void Press(const std::string& button) {
    VirtualInput::Layer(1).SetButtonDown(button);
    world.Step();
    VirtualInput::Layer(1).SetButtonUp(button);
  }
  void Step(int frames = 1) { world.Step(frames); }
  Vec3 position() const { return player->transform().position(); }

  static constexpr Vec3 kOriginalOffset{0.3f, 0.2f, 0};
  static constexpr Vec3 kGrappleOffset{1.0f, 0.5f, 0};
  static constexpr Vec3 kCrawlOffset{0.0f, 1.0f, 0};

  SceneTestContext world{0.02f};
  GameObject* cameraObject = nullptr;
  PlayerCamera* orbit = nullptr;
  GameObject* player = nullptr;
  Animator* animator = nullptr;
  Rigidbody* rb = nullptr;
  CapsuleCollider* capsule = nullptr;
  ThirdPersonCharacter* character = nullptr;
  ThirdPersonUserControl* control = nullptr;
  OtherInputs* inputs = nullptr;
  GrappleSystem* grapple = nullptr;
  GlidingSystem* glide = nullptr;
  WallCrawlingSystem* crawl = nullptr;
  LineRenderer* line = nullptr;
  GrapplingRope* rope = nullptr;
};

}  // namespace cape::test
