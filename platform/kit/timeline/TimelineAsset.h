#pragma once
// A timeline: tracks of clips over seconds, kept as a JSON file under assets/ and played by a
// PlayableDirector. Tracks name the scene object they drive by its path; the director resolves
// those paths when it starts playing, so one timeline file can serve any scene that has them.
//
//   {"duration": 6,
//    "tracks": [
//      {"type": "activation", "target": "/Cutscenes/Intro", "clips": [{"start": 0, "end": 6}]},
//      {"type": "animation", "target": "/Cutscenes/Intro/Car", "clips": [
//        {"start": 0, "end": 3, "state": "Drive",
//         "keys": [{"time": 0, "position": [0, 0, 0], "euler": [0, 0, 0]},
//                  {"time": 3, "position": [0, 0, 30]}]}]},
//      {"type": "audio", "target": "/Cutscenes/Intro/Music", "clips": [{"start": 0, "end": 6, "clip": "synth:click"}]},
//      {"type": "camera", "target": "/Main Camera", "clips": [
//        {"start": 0, "end": 3, "shot": "/Cutscenes/Intro/ShotA"},
//        {"start": 3, "end": 6, "shot": "/Cutscenes/Intro/ShotB", "blendIn": 1}]},
//      {"type": "signal", "markers": [{"time": 5.5, "calls": [{"target": "/Game", "component": "GameManager",
//                                                             "method": "Pause", "args": [false]}]}]}]}
//
// Clip times are seconds from the timeline's start. Key times are seconds from the clip's start.
// Without "duration" the timeline lasts until its last clip end or marker. Other track types
// are the kinds registered with RegisterTimelineTrackKind; their clips carry a "data" object.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/data/Codecs.h"
#include "platform/kit/timeline/TimelineTrackKind.h"

namespace cape {

// Custom: a kind registered from outside the player (TimelineTrackKind).
enum class TimelineTrackType { Activation, Animation, Audio, Camera, Signal, Custom };

struct TimelineKey {
  float time = 0;  // seconds from the clip's start
  Vec3 position{0};
  bool hasRotation = false;
  Quat rotation{1, 0, 0, 0};
};

struct TimelineClip {
  float start = 0;  // seconds
  float end = 0;    // seconds, > start
  // Animation: the path keys (sorted by time, may be empty) and an animator state to play when
  // the clip begins ("" for none).
  std::vector<TimelineKey> keys;
  std::string state;
  // Audio: the clip to play from the clip's start.
  AudioClipRef audio;
  // Camera: the object whose pose is this shot, and the seconds over which the camera blends
  // from the previous shot into it.
  std::string shot;
  float blendIn = 0;
  // Custom: the clip's record, read by its track kind.
  std::shared_ptr<const TimelineClipData> data;
  std::string where;  // JSON pointer of this clip in the file, for errors found while binding
};

struct TimelineMarker {
  float time = 0;  // seconds
  Json calls;      // a call list in data form, bound against the scene when the director plays
  std::string where;
};

struct TimelineTrack {
  TimelineTrackType type = TimelineTrackType::Activation;
  std::string name;
  const TimelineTrackKind* kind = nullptr;  // Custom only
  std::string target;  // object path ("" for signal tracks)
  std::vector<TimelineClip> clips;  // sorted by start, not overlapping
  std::vector<TimelineMarker> markers;
  std::string where;
};

struct TimelineAsset {
  std::string file;       // the file as read
  std::string assetName;  // the name data uses (relative to the assets folder)
  float duration = 0;     // seconds
  std::vector<TimelineTrack> tracks;

  // Reads and checks a timeline; errors name `file` and the JSON pointer of the bad value.
  static std::shared_ptr<const TimelineAsset> FromJson(const Json& j, const std::string& file);
  static std::shared_ptr<const TimelineAsset> Load(const std::string& path);
};

// A timeline in data: its file relative to the assets folder ("timelines/Intro.json") or null.
struct TimelineAssetRef {
  std::shared_ptr<const TimelineAsset> asset;
  explicit operator bool() const { return static_cast<bool>(asset); }
  bool operator==(const TimelineAssetRef& o) const { return asset == o.asset; }
  const TimelineAsset* operator->() const { return asset.get(); }
};

// Loads (once, cached by name) a timeline of the current assets folder; a missing file or a
// path outside the folder is reported at `ctx`'s place.
TimelineAssetRef LoadTimeline(const std::string& relative, ReadContext& ctx);

template <> struct FieldCodec<TimelineAssetRef> {
  static void Read(const Json& j, TimelineAssetRef& v, ReadContext& ctx);
  static Json Write(const TimelineAssetRef& v) { return v.asset ? Json(v.asset->assetName) : Json(nullptr); }
};

}  // namespace cape
