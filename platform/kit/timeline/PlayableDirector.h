#pragma once
// The timeline player: plays a TimelineAsset on the scene objects its tracks name. Time runs
// with scaled game time in the update phase; each frame the tracks are evaluated at the new
// time (activation, keyed paths and animator states, audio, camera shots with blends) and the
// signal markers passed over are fired in time order.
#include <string>
#include <vector>

#include "platform/data/CallbackList.h"
#include "platform/data/RangedFields.h"
#include "platform/data/Reflection.h"
#include "platform/kit/timeline/TimelineAsset.h"

namespace cape {

// What happens when the time reaches the duration.
enum class DirectorWrapMode {
  Hold = 0,  // stays on the last moment, still playing, until stopped
  Loop = 1,  // starts over from 0
  None = 2,  // stops: tracks hand their objects back as they were and the time returns to 0
};

enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

template <> struct FieldCodec<DirectorWrapMode> : ClosedEnumCodec<DirectorWrapMode, 3> {};

class PlayableDirector : public Component {
  CAPE_COMPONENT(PlayableDirector)
public:
  TimelineAssetRef playableAsset;
  bool playOnAwake = false;
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Plays `playableAsset` from its start (restarting it when it plays).
  void Play();
  void Play(const TimelineAssetRef& asset);
  // Holds the time where it is; Resume carries on.
  void Pause();
  void Resume();
  // Ends playback: objects the tracks activated or deactivated return to their state from before
  // playback, sounds stop, the time returns to 0.
  void Stop();

  // Seconds into the timeline. Setting it (while playing or paused) evaluates the tracks at once
  // at the new time, clamped to 0..duration; markers jumped over do not fire.
  double time() const { return time_; }
  void set_time(double seconds);
  void SetTime(float seconds) { set_time(seconds); }
  // Seconds of the current timeline; 0 without one.
  double duration() const { return playableAsset ? playableAsset->duration : 0.0; }
  PlayState state() const { return state_; }
  bool isPlaying() const { return state_ == PlayState::Playing; }

private:
  struct BoundTrack {
    const TimelineTrack* track = nullptr;
    Ref<GameObject> target;
    bool activeBefore = false;
    int clip = -1;  // the clip last evaluated (-1: none)
    std::vector<CallbackList> markerCalls;
    std::shared_ptr<TimelineTrackMixer> mixer;  // Custom tracks
    bool ok = false;
  };
  void Bind();
  void Unbind();
  // Applies every track at time `t`; fires markers in (from, t] when `fire` is set.
  void Evaluate(double from, double t, bool fire);
  void EvaluateTrack(BoundTrack& b, double t);
  void FireMarkers(double from, double to);

  double time_ = 0;
  PlayState state_ = PlayState::Stopped;
  std::vector<BoundTrack> bound_;
  std::shared_ptr<const TimelineAsset> boundAsset_;
};

}  // namespace cape
