/*
 * Turns the player's input into a camera-relative move vector and hands it to
 * ThirdPersonCharacter::Move on each physics step. Jump presses are caught in Update, because a
 * button-down lasts one frame and a frame may pass without a physics step; m_Jump holds the press
 * until FixedUpdate delivers it. Sprint replaces the stick with full forward and is refused while
 * the animator reports a held weapon.
 */
#include "player/ThirdPersonUserControl.h"

#include "platform/core/Engine.h"
#include "platform/input/GameControl.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/render/Camera.h"
#include "ui/GameplayUIHandler.h"

namespace cape {

CAPE_REGISTER(ThirdPersonUserControl) {
  b.state("m_Character", &ThirdPersonUserControl::m_Character);
  b.state("m_Cam", &ThirdPersonUserControl::m_Cam);
  b.state("m_CamForward", &ThirdPersonUserControl::m_CamForward);
  b.state("m_Move", &ThirdPersonUserControl::m_Move);
  b.state("m_Jump", &ThirdPersonUserControl::m_Jump);
  b.state("isSprinting", &ThirdPersonUserControl::isSprinting);
  b.state("animator", &ThirdPersonUserControl::animator);
  b.state("h", &ThirdPersonUserControl::h);
  b.state("v", &ThirdPersonUserControl::v);
}

namespace {
int ControlMode() {
  GameControl* g = GameControl::Instance();
  return g ? g->controlMode : 0;
}
}  // namespace

void ThirdPersonUserControl::Start() {
  animator = GetComponent<Animator>();
  Transform* cam = nullptr;
  if (Camera* c = Camera::main()) cam = &c->transform();
  // Headless scenes may carry the main camera as a plain tagged object.
  else if (GameObject* o = Engine::Current().FindWithTag("MainCamera")) cam = &o->transform();
  if (cam) m_Cam = cam;
  else
    Log::Warning(
        "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
        "camera-relative controls.");
  m_Character = GetComponent<ThirdPersonCharacter>();
}

void ThirdPersonUserControl::Update() {
  // A caught press must survive until FixedUpdate: reading again on a second frame before it would
  // overwrite true with false.
  if (m_Jump) return;
  const int mode = ControlMode();
  if (mode == GameControl::Touch) m_Jump = VirtualInput::Layer(1).GetButtonDown("Jump");
  else if (mode == GameControl::Keyboard) m_Jump = Input::GetButtonDown("Jump");
}

void ThirdPersonUserControl::FixedUpdate() {
  bool crouch = false;
  isSprinting = false;
  if (VirtualInput::Layer(1).GetButton("Sprint")) isSprinting = !(animator && animator->GetBool("isHoldingWeapon"));
  if (isSprinting) {
    h = 0;
    v = 1;
  } else {
    const int mode = ControlMode();
    if (mode == GameControl::Touch) {
      const VirtualInput& second = VirtualInput::Layer(2);
      const GameplayUIHandler* hud = GameplayUIHandler::Instance();
      const Joystick* stick = hud ? hud->playerJoystick.get() : nullptr;
      // The HUD stick counts double and the sum is not clamped here: an axis of 0.5 with the stick
      // at 0.5 gives 1.5.
      h = second.GetAxis("HorizontalJoystick") + 2.0f * (stick ? stick->Horizontal() : 0.0f);
      v = second.GetAxis("VerticalJoystick") + 2.0f * (stick ? stick->Vertical() : 0.0f);
    } else if (mode == GameControl::Keyboard) {
      h = Input::GetAxis("Horizontal");
      v = Input::GetAxis("Vertical");
    }
    crouch = Input::GetButton("Crouch");
  }

  if (Transform* cam = m_Cam.get()) {
    const Vec3 f = cam->forward();
    // Flattened and rescaled so that the camera's pitch does not slow the walk: a forward of (0,
    // -0.6, 0.8) becomes (0, 0, 1).
    m_CamForward = Normalized(Vec3(f.x, 0, f.z));
    m_Move = v * m_CamForward + h * cam->right();
  } else {
    m_Move = v * Forward + h * Right;
  }
  if (ThirdPersonCharacter* c = m_Character.get()) c->Move(m_Move, crouch, m_Jump, isSprinting, true, false);
  // Cleared after the hand-over, so one press reaches a single physics step even when several run
  // within a frame.
  m_Jump = false;
}

}  // namespace cape
