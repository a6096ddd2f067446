/*
 * Registers listeners with the audio system while they are enabled, and routes the static volume
 * and pause settings to the current engine's system. With no audio system the settings live in two
 * process-wide variables, and a value set there is not carried over to an engine that starts
 * later.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"

namespace cape {

namespace {
// The settings when no engine runs (a process-wide fallback, like the log's).
float gFallbackVolume = 1;
bool gFallbackPause = false;
}  // namespace

CAPE_REGISTER(AudioListener) {
  // The global settings, shown with each listener in the dump.
  b.stateFn("volume", [](const AudioListener&) { return AudioListener::volume(); });
  b.stateFn("pause", [](const AudioListener&) { return AudioListener::pause(); });
}

AudioListener::~AudioListener() {
  if (system_) system_->RemoveListener(*this);
}

float AudioListener::volume() {
  AudioSystem* a = AudioSystem::CurrentOrNull();
  return a ? a->volume : gFallbackVolume;
}

void AudioListener::setVolume(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (AudioSystem* a = AudioSystem::CurrentOrNull()) a->volume = v;
  else gFallbackVolume = v;
}

bool AudioListener::pause() {
  AudioSystem* a = AudioSystem::CurrentOrNull();
  return a ? a->paused : gFallbackPause;
}

void AudioListener::setPause(bool p) {
  if (AudioSystem* a = AudioSystem::CurrentOrNull()) a->paused = p;
  else gFallbackPause = p;
}

void AudioListener::OnEnable() {
  if (AudioSystem* a = system_ ? system_ : AudioSystem::CurrentOrNull()) a->AddListener(*this);
}

// Leaving the list hands the listener role to the next one in it; enabling this one again puts it
// at the back.
void AudioListener::OnDisable() {
  if (system_) system_->RemoveListener(*this);
}

}  // namespace cape
