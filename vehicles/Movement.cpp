/*
 * Turns the stored inputs into flight once per frame: it steps the rotors, compares their speed
 * with a threshold, then either moves the body itself or leaves it to gravity. In flight each axis
 * has its own smoothed value and SmoothDamp velocity, both kept between frames, so releasing a
 * control lets the helicopter glide to a stop. The root carries position and heading, while
 * bodyTransform carries the visible tilt. The engine sound is updated last, in flight or not.
 */
#include "vehicles/Movement.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/HeliAudioManager.h"
#include "vehicles/Rotator.h"

namespace cape {

CAPE_REGISTER(Movement) {
  b.state("vertical", &Movement::vertical);
  b.state("horizontal", &Movement::horizontal);
  b.state("upDown", &Movement::upDown);
  b.state("rotate", &Movement::rotate);
  b.state("engineEnabled", &Movement::engineEnabled);
  b.field("movementSpeed", &Movement::movementSpeed);
  b.field("movementSmoothness", &Movement::movementSmoothness);
  b.field("movementAngle", &Movement::movementAngle);
  b.field("yRotationSpeed", &Movement::yRotationSpeed);
  b.field("moveOnPercentage", &Movement::moveOnPercentage);
  b.state("verticalVel", &Movement::verticalVel);
  b.state("zVel", &Movement::zVel);
  b.state("horizontalVel", &Movement::horizontalVel);
  b.state("xVel", &Movement::xVel);
  b.state("yAngleVelocity", &Movement::yAngleVelocity);
  b.state("yAngle", &Movement::yAngle);
  b.state("xAngleVelocity", &Movement::xAngleVelocity);
  b.state("xAngle", &Movement::xAngle);
  b.state("zAngleVelocity", &Movement::zAngleVelocity);
  b.state("zAngle", &Movement::zAngle);
  b.field("upDownSpeed", &Movement::upDownSpeed);
  b.field("upDownSmoothness", &Movement::upDownSmoothness);
  b.state("upDownVel", &Movement::upDownVel);
  b.state("yVelocity", &Movement::yVelocity);
  b.field("fanRotationSpeed", &Movement::fanRotationSpeed);
  b.field("bodyTransform", &Movement::bodyTransform);
  b.state("rb", &Movement::rb);
  b.state("rotator", &Movement::rotator);
  b.state("audioManager", &Movement::audioManager);
  b.state("flying", &Movement::flying_);
  b.op("SetInputs", &Movement::SetInputs);
}

// Sets the same five fields that HeliControls writes directly as a friend, so whichever writes
// last before Update decides the frame.
void Movement::SetInputs(float v, float h, float ud, bool engine, float rot) {
  vertical = v;
  horizontal = h;
  upDown = ud;
  engineEnabled = engine;
  rotate = Clamp(rot, -1, 1);
}

void Movement::Start() {
  audioManager = GetComponent<HeliAudioManager>();
  rotator = GetComponent<Rotator>();
  rb = GetComponent<Rigidbody>();
}

void Movement::Update() {
  const float dt = Time::deltaTime();
  Rotator* rotor = rotator.get();
  if (rotor) rotor->Rotate(engineEnabled, fanRotationSpeed);
  // Yaw is left out, so turning on the spot keeps the idling sound and still counts as hovering
  // below.
  const bool isMoving = vertical != 0 || horizontal != 0 || upDown != 0;
  Rigidbody* body = rb.get();
  // The rotor step above comes first, so this frame's speed is the one tested. With the defaults
  // the speed must exceed 30 x 0.8 = 24, which at 0.2 per call takes about 120 frames from
  // standstill. Without a Rotator it never flies.
  flying_ = rotor && rotor->GetCurrentRotationSpeed() > fanRotationSpeed * moveOnPercentage;
  if (flying_ && body) {
    // Pitch and roll of the root are cleared every frame; the tilt shows on the body only.
    const Vec3 e = ToEuler(transform().rotation());
    transform().setRotation(Euler(0, e.y, 0));
    body->useGravity = false;
    Transform* shown = bodyTransform.get();

    // The three moves are made one after another, each from where the last left the body.
    Vec3 at = body->position();
    yVelocity = SmoothDamp(yVelocity, upDownSpeed * upDown, upDownVel, upDownSmoothness, dt);
    at += Up * yVelocity * dt;
    body->MovePosition(at);

    xVel = SmoothDamp(xVel, movementSpeed * horizontal, horizontalVel, movementSmoothness, dt);
    // The root was levelled above, so its right and forward axes are horizontal and these moves
    // don't alter the height.
    at += transform().right() * xVel * dt;
    body->MovePosition(at);
    zAngle = SmoothDamp(zAngle, movementAngle * horizontal, zAngleVelocity, movementSmoothness, dt);
    if (shown) {
      const Vec3 le = ToEuler(shown->localRotation());
      // Roll is negated so that the body leans towards the side it travels to. The current pitch
      // is written back, because the call sets all three angles.
      shown->setLocalEulerAngles(Vec3(le.x, 0, -zAngle));
    }

    zVel = SmoothDamp(zVel, movementSpeed * vertical, verticalVel, movementSmoothness, dt);
    at += transform().forward() * zVel * dt;
    body->MovePosition(at);
    xAngle = SmoothDamp(xAngle, movementAngle * vertical, xAngleVelocity, movementSmoothness, dt);
    if (shown) {
      const Vec3 le = ToEuler(shown->localRotation());
      // Keeps the roll set a few lines earlier; writing 0 here would undo the sideways tilt.
      shown->setLocalEulerAngles(Vec3(xAngle, 0, le.z));
    }

    // Radians per second, scaled by the frame time: the turn rate follows the frame rate.
    yAngle = SmoothDamp(yAngle, rotate * yRotationSpeed, yAngleVelocity, movementSmoothness, dt);
    body->setAngularVelocity(Up * yAngle * dt);
    body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
    // With no input, velocity left from a fall or a collision is removed so the hover doesn't
    // drift. The glide still finishes, as it comes from the smoothed speeds and MovePosition.
    if (!isMoving) body->setVelocity(Vec3(0.0f));
  } else if (body) {
    // Undoes what the flying branch set, so the body can fall and tumble again.
    body->constraints = RigidbodyConstraints::None;
    body->useGravity = true;
  }
  if (HeliAudioManager* a = audioManager.get()) a->SetPitch(engineEnabled, isMoving);
}

}  // namespace cape
