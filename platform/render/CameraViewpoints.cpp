/*
 * Moves its object between listed viewpoints, setting the time of day and spawning an effect along
 * with the move. Start applies the quality preset before showing the first viewpoint, and shown_
 * records the last one accepted.
 */
#include "platform/render/CameraViewpoints.h"

#include "platform/core/GameObject.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace cape {

CAPE_REGISTER(CameraViewpoints) {
  b.field("positions", &CameraViewpoints::positions);
  b.field("angles", &CameraViewpoints::angles);
  b.field("timesOfDay", &CameraViewpoints::timesOfDay);
  b.field("effect", &CameraViewpoints::effect);
  b.field("effectViewpoint", &CameraViewpoints::effectViewpoint);
  b.field("effectPosition", &CameraViewpoints::effectPosition);
  b.field("startViewpoint", &CameraViewpoints::startViewpoint);
  b.field("quality", &CameraViewpoints::quality);
  b.state("shown", &CameraViewpoints::shown_);
  b.op("Show", &CameraViewpoints::Show);
}

void CameraViewpoints::Start() {
  if (quality >= 0)
    if (RenderSystem* rs = RenderSystem::Current()) rs->quality = RenderQuality::Preset(quality);
  // A Show() made before Start has already set shown_, and the start viewpoint must not override
  // it.
  if (startViewpoint >= 0 && shown_ < 0) Show(startViewpoint);
}

void CameraViewpoints::Show(int index) {
  // An index outside positions changes nothing, not even shown_.
  if (index < 0 || index >= static_cast<int>(positions.size())) return;
  const auto i = static_cast<std::size_t>(index);
  shown_ = index;
  transform().setPosition(positions[i]);
  if (i < angles.size()) transform().setEulerAngles(angles[i]);
  if (RenderSystem* rs = RenderSystem::Current())
    if (RenderSettings* s = rs->settings.First()) s->timeOfDay = i < timesOfDay.size() ? timesOfDay[i] : 0;
  // Showing this viewpoint again spawns another instance; the default effectViewpoint of -1 never
  // matches, as index is at least 0 here.
  if (index == effectViewpoint && effect) Instantiate(effect, effectPosition, Quat(1, 0, 0, 0));
}

}  // namespace cape
