/*
 * Plays a timeline asset on scene objects: playing binds tracks to their targets, each update
 * advances the clock and evaluates them, and stopping unbinds them and undoes activation, audio
 * and custom effects. The bound tracks carry the state between frames, such as the clip under way,
 * so audio and animator states start only when the clip changes. Object tracks are applied before
 * marker calls fire. Activations and marker calls can run code that stops or restarts this
 * director, so the order of state changes matters throughout.
 */
#include "platform/kit/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cape {

CAPE_REGISTER(PlayableDirector) {
  b.field("playableAsset", &PlayableDirector::playableAsset);
  b.field("playOnAwake", &PlayableDirector::playOnAwake);
  b.field("extrapolationMode", &PlayableDirector::extrapolationMode);
  b.state("time", &PlayableDirector::time_);
  b.state("state", &PlayableDirector::state_);
  b.stateFn("duration", [](const PlayableDirector& d) { return d.duration(); });
  // Play is overloaded; the cast picks the version without arguments.
  b.op("Play", static_cast<void (PlayableDirector::*)()>(&PlayableDirector::Play));
  b.op("Pause", &PlayableDirector::Pause);
  b.op("Resume", &PlayableDirector::Resume);
  b.op("Stop", &PlayableDirector::Stop);
  b.op("SetTime", &PlayableDirector::SetTime);
}

namespace {

struct Pose {
  Vec3 position;
  Quat rotation;
  bool hasRotation;
};

// The keyed pose at `t` seconds into a clip: linear between keys, held before the first and
// after the last.
Pose SampleKeys(const std::vector<TimelineKey>& keys, float t) {
  // Needs at least one key, which EvaluateTrack checks. Returning here also means t lies after key
  // a in the loop, so b.time - a.time cannot be zero when the weight is worked out, even if two
  // keys share a time.
  if (t <= keys.front().time) return {keys.front().position, keys.front().rotation, keys.front().hasRotation};
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const TimelineKey& a = keys[i - 1];
    const TimelineKey& b = keys[i];
    if (t <= b.time) {
      float w = (t - a.time) / (b.time - a.time);
      Pose p{glm::mix(a.position, b.position, w), a.rotation, a.hasRotation || b.hasRotation};
      // When only one of the two keys has a rotation, that rotation holds for the whole stretch
      // between them.
      if (a.hasRotation && b.hasRotation) p.rotation = Slerp(a.rotation, b.rotation, w);
      else if (b.hasRotation) p.rotation = b.rotation;
      return p;
    }
  }
  return {keys.back().position, keys.back().rotation, keys.back().hasRotation};
}

// The clip of a track that holds `t` (start <= t < end), or -1.
int ClipAt(const TimelineTrack& track, double t) {
  // With clips 0 to 2 and 2 to 5, t = 2 gives the second. Where clips overlap, the one listed
  // first wins.
  for (std::size_t i = 0; i < track.clips.size(); ++i)
    if (t >= track.clips[i].start && t < track.clips[i].end) return static_cast<int>(i);
  return -1;
}

// The last clip that started at or before `t` (animation holds its last pose after a clip).
int ClipStartedBy(const TimelineTrack& track, double t) {
  // Keeps the highest index that qualifies, so the result is the latest clip only if clips are
  // listed by start time.
  int found = -1;
  for (std::size_t i = 0; i < track.clips.size(); ++i)
    if (track.clips[i].start <= t) found = static_cast<int>(i);
  return found;
}

}  // namespace

void PlayableDirector::Awake() {
  if (playOnAwake && playableAsset) Play();
}

void PlayableDirector::OnDisable() {
  if (state_ != PlayState::Stopped) Stop();
}

void PlayableDirector::Play(const TimelineAssetRef& asset) {
  if (state_ != PlayState::Stopped) Stop();
  playableAsset = asset;
  Play();
}

void PlayableDirector::Play() {
  if (!playableAsset) return;
  if (state_ != PlayState::Stopped) Stop();
  Bind();
  // Must come before Evaluate, which takes Stopped after a track as a sign that a callback ended
  // playback, and gives up.
  state_ = PlayState::Playing;
  time_ = 0;
  // Markers at 0 fire as playback starts.
  Evaluate(-1.0, 0.0, true);
}

void PlayableDirector::Pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  for (auto& b : bound_)
    if (b.ok && b.track->type == TimelineTrackType::Audio && b.target)
      if (auto* s = b.target->GetComponent<AudioSource>()) s->Pause();
}

void PlayableDirector::Resume() {
  if (state_ != PlayState::Paused) return;
  state_ = PlayState::Playing;
  // Tracks between clips are left alone; only a source with a clip under way is unpaused.
  for (auto& b : bound_)
    if (b.ok && b.track->type == TimelineTrackType::Audio && b.target && b.clip >= 0)
      if (auto* s = b.target->GetComponent<AudioSource>()) s->UnPause();
}

void PlayableDirector::Stop() {
  if (state_ == PlayState::Stopped) return;
  // Set before Unbind: deactivating a target can lead back here, and the check above then returns
  // at once.
  state_ = PlayState::Stopped;
  time_ = 0;
  Unbind();
}

void PlayableDirector::set_time(double seconds) {
  time_ = std::clamp(seconds, 0.0, duration());
  // A seek moves the objects but fires no markers, so those jumped over stay silent. While stopped
  // only the clock changes, and Play sets it back to 0.
  if (state_ != PlayState::Stopped) Evaluate(time_, time_, false);
}

void PlayableDirector::Update() {
  if (state_ != PlayState::Playing || !playableAsset) return;
  const double d = duration();
  const double from = time_;
  double to = time_ + Time::deltaTime();
  if (to < d) {
    time_ = to;
    Evaluate(from, to, true);
    return;
  }
  switch (extrapolationMode) {
    // The state stays Playing, so the end is evaluated again on later frames. By then from equals
    // d and the marker interval is empty, so the last markers do not repeat.
    case DirectorWrapMode::Hold:
      time_ = d;
      Evaluate(from, d, true);
      break;
    case DirectorWrapMode::Loop: {
      // With d = 10, time 9.9 and a step of 0.3, markers after 9.9 up to 10 fire here. The time
      // then wraps to 0.2, and from = -1 lets markers from 0 to 0.2 fire as well.
      FireMarkers(from, d);
      double wrapped = std::fmod(to, d);
      time_ = wrapped;
      Evaluate(-1.0, wrapped, true);
      break;
    }
    case DirectorWrapMode::None:
      time_ = d;
      // The last moment is applied and its markers fire before Stop undoes the bindings and resets
      // the time to 0.
      Evaluate(from, d, true);
      Stop();
      break;
  }
}

void PlayableDirector::Bind() {
  // Puts earlier targets back first, so activeBefore below records the scene's own state and not
  // one set by a previous run.
  Unbind();
  // The bound tracks point into this asset, so it is held until Unbind has finished with them,
  // even if playableAsset changes meanwhile.
  boundAsset_ = playableAsset.asset;
  Engine& engine = Engine::Current();
  for (const TimelineTrack& track : boundAsset_->tracks) {
    BoundTrack b;
    b.track = &track;
    b.ok = true;
    if (track.type == TimelineTrackType::Signal) {
      // The marker calls resolve against the scene now; a bad one is reported and left out.
      for (const TimelineMarker& m : track.markers) {
        CallbackList list;
        ReadContext ctx;
        ctx.file = boundAsset_->file;
        ctx.pointer = m.where;
        ctx.findObject = [&engine](std::string_view p) { return engine.FindObject(p); };
        try {
          FieldCodec<CallbackList>::Read(m.calls, list, ctx);
          // Run inside the try, so a failure in this deferred work also leaves the marker with an
          // empty list.
          for (auto& fn : ctx.deferred) fn();
        } catch (const DataError& e) {
          Log::Error(e.what());
          list = {};
        }
        // Added even when emptied by an error, so markerCalls[m] keeps matching markers[m].
        b.markerCalls.push_back(std::move(list));
      }
    } else {
      b.target.reset(engine.FindObject(track.target));
      if (!b.target) {
        Log::Error(boundAsset_->file + ": " + track.where + "/target: no object at path \"" + track.target + "\"");
        // The track stays in the list but is skipped from here on; the others still play.
        b.ok = false;
      } else {
        b.activeBefore = b.target->activeSelf();
        if (track.type == TimelineTrackType::Custom) b.mixer = track.kind->makeMixer();
      }
    }
    bound_.push_back(std::move(b));
  }
}

void PlayableDirector::Unbind() {
  // Moved out first: SetActive below may call back into this director, which then finds no bound
  // tracks instead of a list being walked.
  std::vector<BoundTrack> tracks = std::move(bound_);
  bound_.clear();
  for (auto& b : tracks) {
    if (!b.ok || !b.target) continue;
    switch (b.track->type) {
      case TimelineTrackType::Activation:
        if (b.target->activeSelf() != b.activeBefore) b.target->SetActive(b.activeBefore);
        break;
      case TimelineTrackType::Audio:
        if (b.clip >= 0)
          if (auto* s = b.target->GetComponent<AudioSource>()) s->Stop();
        break;
      case TimelineTrackType::Custom:
        if (b.mixer) b.mixer->Restore(*b.target);
        break;
      // Animation and camera targets keep the last pose they were given.
      default: break;
    }
  }
  boundAsset_.reset();
}

void PlayableDirector::Evaluate(double from, double t, bool fire) {
  // Tracks first, so a marker call sees the objects in their state of this moment.
  for (std::size_t i = 0; i < bound_.size(); ++i) {
    // Walked by index with the size read afresh, because a callback may replace the list during
    // EvaluateTrack.
    if (!bound_[i].ok || bound_[i].track->type == TimelineTrackType::Signal) continue;
    EvaluateTrack(bound_[i], t);
    if (state_ == PlayState::Stopped) return;  // a callback of an activated object stopped us
  }
  if (fire) FireMarkers(from, t);
}

void PlayableDirector::FireMarkers(double from, double to) {
  // Copies the list of calls due first: a call may stop or restart this director.
  std::vector<std::pair<float, const CallbackList*>> due;
  for (auto& b : bound_) {
    if (b.track->type != TimelineTrackType::Signal) continue;
    for (std::size_t m = 0; m < b.track->markers.size(); ++m) {
      float mt = b.track->markers[m].time;
      // Open at from and closed at to, so a marker on a frame boundary fires in one frame and not
      // again in the next.
      if (mt > from && mt <= to) due.emplace_back(mt, &b.markerCalls[m]);
    }
  }
  // Stable, so markers at the same time fire in track order, then in their order within the track.
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<CallbackList> calls;
  for (auto& [t, list] : due) calls.push_back(*list);
  // Calls already gathered still run after an earlier one stops the director.
  for (auto& list : calls) list.Invoke();
}

void PlayableDirector::EvaluateTrack(BoundTrack& b, double t) {
  GameObject* target = b.target.get();
  if (!target) return;
  const TimelineTrack& track = *b.track;
  switch (track.type) {
    case TimelineTrackType::Activation: {
      bool active = ClipAt(track, t) >= 0;
      // Here 0 only means active, not a clip index. It is written before SetActive, since a
      // callback that stops the director destroys b.
      b.clip = active ? 0 : -1;
      if (target->activeSelf() != active) target->SetActive(active);
      break;
    }
    case TimelineTrackType::Animation: {
      int i = ClipStartedBy(track, t);
      if (i < 0) break;
      const TimelineClip& clip = track.clips[i];
      // The animator state starts on a change of clip only; playing it every frame would hold it
      // at its beginning.
      if (i != b.clip) {
        b.clip = i;
        if (!clip.state.empty())
          if (auto* a = target->GetComponent<Animator>()) a->Play(clip.state, -1, 0);
      }
      if (!clip.keys.empty()) {
        // Key times count from the clip's start, and the time freezes at its end: a clip from 2 to
        // 5 is sampled at 3 seconds when t is 8.
        float local = static_cast<float>(std::min<double>(t, clip.end) - clip.start);
        Pose p = SampleKeys(clip.keys, local);
        target->transform().setPosition(p.position);
        if (p.hasRotation) target->transform().setRotation(p.rotation);
      }
      break;
    }
    case TimelineTrackType::Audio: {
      auto* source = target->GetComponent<AudioSource>();
      if (!source) break;
      int i = ClipAt(track, t);
      if (i != b.clip) {
        if (b.clip >= 0) source->Stop();
        b.clip = i;
        if (i >= 0) {
          source->clip = track.clips[i].audio;
          source->Play();
        }
      }
      if (i >= 0) {
        float local = static_cast<float>(t - track.clips[i].start);
        // Small drift is left alone; a larger gap, as after a seek, moves the source to the
        // timeline's place.
        if (std::fabs(source->time() - local) > 0.1f) source->set_time(local);
      }
      break;
    }
    case TimelineTrackType::Camera: {
      int i = ClipAt(track, t);
      if (i < 0) break;
      b.clip = i;
      const TimelineClip& clip = track.clips[i];
      // Looked up on each evaluation, so the camera follows a shot object that moves.
      GameObject* shot = Engine::Current().FindObject(clip.shot);
      if (!shot) break;
      Vec3 p = shot->transform().position();
      Quat q = shot->transform().rotation();
      float into = static_cast<float>(t - clip.start);
      if (clip.blendIn > 0 && into < clip.blendIn && i > 0) {
        if (GameObject* prev = Engine::Current().FindObject(track.clips[i - 1].shot)) {
          float w = into / clip.blendIn;
          // A quarter of the way into the blend, 0.25 becomes 0.0625 * 2.5 = 0.156.
          w = w * w * (3 - 2 * w);  // eased in and out
          p = glm::mix(prev->transform().position(), p, w);
          q = Slerp(prev->transform().rotation(), q, w);
        }
      }
      target->transform().SetPositionAndRotation(p, q);
      break;
    }
    case TimelineTrackType::Custom: {
      if (!b.mixer) break;
      int i = ClipAt(track, t);
      b.clip = i;
      // Called between clips too, with null data and time 0, so a mixer must accept null.
      b.mixer->Apply(*target, i >= 0 ? track.clips[i].data.get() : nullptr,
                     i >= 0 ? static_cast<float>(t - track.clips[i].start) : 0.0f);
      break;
    }
    case TimelineTrackType::Signal: break;
  }
}

}  // namespace cape
