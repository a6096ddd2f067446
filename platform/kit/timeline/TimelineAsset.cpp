/*
 * Turns timeline JSON into a checked TimelineAsset. A reference in data goes from the codec
 * through LoadTimeline and Load to FromJson, which walks the tracks, then their clips or markers,
 * in file order. One ReadContext is handed down, and each Scope extends its pointer by a key or
 * index for as long as it lives, so an error names the value at fault. The code after a Fail
 * relies on Fail not returning: it uses the value as if the check had passed.
 */
#include "platform/kit/timeline/TimelineAsset.h"

#include <algorithm>
#include <filesystem>

#include "platform/data/AssetDatabase.h"
#include "platform/data/CallbackList.h"
#include "platform/data/ProjectSettings.h"

namespace cape {

namespace {

using Scope = ReadContext::Scope;

// `j` must already be known to be an object. Refusing unknown keys catches misspellings of
// optional ones: "blendin" on a camera clip is an error instead of a silent blend of 0.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, ReadContext& ctx, const char* what) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) {
      Scope s(ctx, it.key());
      ctx.Fail(std::string("unknown key \"") + it.key() + "\" in " + what);
    }
  }
}

// The scope opens before the lookup so that a missing key is reported under its own name. NaN,
// infinity and negative values are refused, which lets callers compare and subtract times freely.
float ReadTime(const Json& j, const char* key, ReadContext& ctx, bool required, float fallback = 0) {
  Scope s(ctx, key);
  if (!j.contains(key)) {
    if (required) ctx.Fail("missing");
    return fallback;
  }
  float v = 0;
  FieldCodec<float>::Read(j[key], v, ctx);
  if (!std::isfinite(v) || v < 0) ctx.Fail("expected seconds of 0 or more");
  return v;
}

std::string ReadString(const Json& j, const char* key, ReadContext& ctx, bool required) {
  Scope s(ctx, key);
  if (!j.contains(key)) {
    if (required) ctx.Fail("missing");
    return "";
  }
  std::string v;
  FieldCodec<std::string>::Read(j[key], v, ctx);
  return v;
}

// ReadString has closed its scope by the time the path is checked, so the key is entered again for
// the error.
std::string ReadPath(const Json& j, const char* key, ReadContext& ctx) {
  std::string p = ReadString(j, key, ctx, true);
  if (p.empty() || p[0] != '/') {
    Scope s(ctx, key);
    ctx.Fail("object path \"" + p + "\" must start with \"/\"");
  }
  return p;
}

// Built-in names are tried first, so a registered kind that reuses one, such as "audio", is not
// reached from a file. `custom` is non-null whenever Custom is returned; FromJson calls through it
// without another check.
TimelineTrackType ReadType(const Json& t, ReadContext& ctx, const TimelineTrackKind** custom) {
  std::string type = ReadString(t, "type", ctx, true);
  static const std::pair<const char*, TimelineTrackType> kTypes[] = {
      {"activation", TimelineTrackType::Activation}, {"animation", TimelineTrackType::Animation},
      {"audio", TimelineTrackType::Audio},           {"camera", TimelineTrackType::Camera},
      {"signal", TimelineTrackType::Signal}};
  for (auto& [name, value] : kTypes)
    if (type == name) return value;
  if ((*custom = FindTimelineTrackKind(type))) return TimelineTrackType::Custom;
  Scope s(ctx, "type");
  ctx.Fail("unknown track type \"" + type + "\" (expected activation, animation, audio, camera, signal, " +
           TimelineTrackKindNames() + ")");
}

// Needs `clip.start` and `clip.end` to be set, since key times are checked against the clip's
// length. An empty list is accepted here and leaves `clip.keys` empty.
void ReadKeys(const Json& c, TimelineClip& clip, ReadContext& ctx) {
  Scope s(ctx, "keys");
  const Json& keys = c["keys"];
  if (!keys.is_array()) ctx.Fail("expected a list of keys, found " + JsonTypeName(keys));
  // Below any valid time, so a first key at 0 passes; a second key at 0 then fails because 0 <= 0.
  float last = -1;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Scope k(ctx, i);
    const Json& e = keys[i];
    if (!e.is_object()) ctx.Fail("expected a key {\"time\", \"position\", \"euler\"}, found " + JsonTypeName(e));
    CheckKeys(e, {"time", "position", "euler"}, ctx, "a key");
    TimelineKey key;
    key.time = ReadTime(e, "time", ctx, true);
    if (key.time <= last) {
      Scope t(ctx, "time");
      ctx.Fail("key times must rise: this key is not after the one before");
    }
    // The small allowance absorbs float rounding in end - start, so a key placed exactly at the
    // clip's end is not refused.
    if (key.time > clip.end - clip.start + 1e-4f) {
      Scope t(ctx, "time");
      ctx.Fail("key lies past the end of its clip");
    }
    last = key.time;
    {
      Scope p(ctx, "position");
      if (!e.contains("position")) ctx.Fail("missing");
      FieldCodec<Vec3>::Read(e["position"], key.position, ctx);
    }
    // Without "euler", `hasRotation` stays false, which tells a key that sets no rotation apart
    // from one that sets the identity.
    if (e.contains("euler")) {
      Scope r(ctx, "euler");
      FieldCodec<Quat>::Read(e["euler"], key.rotation, ctx);
      key.hasRotation = true;
    }
    clip.keys.push_back(key);
  }
}

// Checks a call list against the registry (types, operations, arguments); targets are only
// checked for their form here, they resolve when a director plays the timeline.
void CheckCalls(const Json& calls, ReadContext& ctx) {
  // A separate context keeps whatever the codec defers out of the caller's context. File and
  // pointer are copied so that errors still name the right place.
  ReadContext check;
  check.file = ctx.file;
  check.pointer = ctx.pointer;
  CallbackList list;
  FieldCodec<CallbackList>::Read(calls, list, check);
  // The deferred target lookups are left unrun: the scene is not known yet.
}

}  // namespace

std::shared_ptr<const TimelineAsset> TimelineAsset::FromJson(const Json& j, const std::string& file) {
  auto out = std::make_shared<TimelineAsset>();
  out->file = file;
  out->assetName = file;
  ReadContext ctx;
  ctx.file = file;
  if (!j.is_object()) ctx.Fail("expected a timeline object {\"duration\", \"tracks\"}, found " + JsonTypeName(j));
  CheckKeys(j, {"duration", "tracks"}, ctx, "a timeline");
  {
    Scope s(ctx, "tracks");
    if (!j.contains("tracks")) ctx.Fail("missing");
    if (!j["tracks"].is_array()) ctx.Fail("expected a list of tracks, found " + JsonTypeName(j["tracks"]));
  }
  // The latest clip end or marker time seen so far, over all tracks; it becomes the duration when
  // the file gives none.
  float lastTime = 0;
  const Json& tracks = j["tracks"];
  for (std::size_t ti = 0; ti < tracks.size(); ++ti) {
    Scope ts(ctx, "tracks");
    Scope is(ctx, ti);
    const Json& t = tracks[ti];
    if (!t.is_object()) ctx.Fail("expected a track object, found " + JsonTypeName(t));
    TimelineTrack track;
    track.where = ctx.pointer;
    track.type = ReadType(t, ctx, &track.kind);
    track.name = ReadString(t, "name", ctx, false);
    if (track.type == TimelineTrackType::Signal) {
      CheckKeys(t, {"type", "name", "markers"}, ctx, "a signal track");
      Scope ms(ctx, "markers");
      if (!t.contains("markers")) ctx.Fail("missing");
      const Json& markers = t["markers"];
      if (!markers.is_array()) ctx.Fail("expected a list of markers, found " + JsonTypeName(markers));
      for (std::size_t mi = 0; mi < markers.size(); ++mi) {
        Scope m(ctx, mi);
        const Json& e = markers[mi];
        if (!e.is_object()) ctx.Fail("expected a marker {\"time\", \"calls\"}, found " + JsonTypeName(e));
        CheckKeys(e, {"time", "calls"}, ctx, "a marker");
        TimelineMarker marker;
        marker.time = ReadTime(e, "time", ctx, true);
        // Taken before the sort below, so it keeps the marker's index in the file.
        marker.where = ctx.pointer + "/calls";
        {
          Scope c(ctx, "calls");
          if (!e.contains("calls")) ctx.Fail("missing");
          CheckCalls(e["calls"], ctx);
          marker.calls = e["calls"];
        }
        lastTime = std::max(lastTime, marker.time);
        track.markers.push_back(std::move(marker));
      }
      // Markers may be written in any order, unlike clips. The stable sort keeps markers of equal
      // time in file order.
      std::stable_sort(track.markers.begin(), track.markers.end(),
                       [](const TimelineMarker& a, const TimelineMarker& b) { return a.time < b.time; });
      out->tracks.push_back(std::move(track));
      continue;
    }
    CheckKeys(t, {"type", "name", "target", "clips"}, ctx, "a track");
    track.target = ReadPath(t, "target", ctx);
    Scope cs(ctx, "clips");
    if (!t.contains("clips")) ctx.Fail("missing");
    const Json& clips = t["clips"];
    if (!clips.is_array()) ctx.Fail("expected a list of clips, found " + JsonTypeName(clips));
    for (std::size_t ci = 0; ci < clips.size(); ++ci) {
      Scope c(ctx, ci);
      const Json& e = clips[ci];
      if (!e.is_object()) ctx.Fail("expected a clip {\"start\", \"end\", ...}, found " + JsonTypeName(e));
      TimelineClip clip;
      clip.where = ctx.pointer;
      // Keys are checked per track type, so a "blendIn" on an audio clip is an error. Signal
      // tracks have already left the loop through the continue above.
      switch (track.type) {
        case TimelineTrackType::Activation: CheckKeys(e, {"start", "end"}, ctx, "an activation clip"); break;
        case TimelineTrackType::Animation: CheckKeys(e, {"start", "end", "keys", "state"}, ctx, "an animation clip"); break;
        case TimelineTrackType::Audio: CheckKeys(e, {"start", "end", "clip"}, ctx, "an audio clip"); break;
        case TimelineTrackType::Camera: CheckKeys(e, {"start", "end", "shot", "blendIn"}, ctx, "a camera clip"); break;
        case TimelineTrackType::Custom: CheckKeys(e, {"start", "end", "data"}, ctx, "a clip"); break;
        case TimelineTrackType::Signal: break;
      }
      clip.start = ReadTime(e, "start", ctx, true);
      clip.end = ReadTime(e, "end", ctx, true);
      if (clip.end <= clip.start) {
        Scope s(ctx, "end");
        ctx.Fail("a clip must end after it starts");
      }
      // Clips may touch: after one that ends at 3, a start of 3 passes and 2.5 fails. Comparing
      // with the previous clip alone is enough because each accepted clip ends after it starts, so
      // the list stays sorted.
      if (!track.clips.empty() && clip.start < track.clips.back().end - 1e-5f) {
        Scope s(ctx, "start");
        ctx.Fail("clip overlaps the one before it on its track (clips must be in order)");
      }
      switch (track.type) {
        case TimelineTrackType::Animation:
          if (e.contains("keys")) ReadKeys(e, clip, ctx);
          clip.state = ReadString(e, "state", ctx, false);
          // Reached with an empty "keys" list too, so `"keys": []` without a state fails just as a
          // missing "keys" does.
          if (clip.keys.empty() && clip.state.empty()) ctx.Fail("an animation clip needs \"keys\" or a \"state\"");
          break;
        case TimelineTrackType::Audio: {
          Scope s(ctx, "clip");
          if (!e.contains("clip")) ctx.Fail("missing");
          FieldCodec<AudioClipRef>::Read(e["clip"], clip.audio, ctx);
          break;
        }
        case TimelineTrackType::Camera:
          clip.shot = ReadPath(e, "shot", ctx);
          clip.blendIn = ReadTime(e, "blendIn", ctx, false);
          // For a clip from 3 to 6, a blend of 1 or 3 passes and 4 fails. An absent "blendIn"
          // reads as 0.
          if (clip.blendIn > clip.end - clip.start) {
            Scope s(ctx, "blendIn");
            ctx.Fail("blend is longer than its clip");
          }
          break;
        case TimelineTrackType::Custom: {
          Scope s(ctx, "data");
          // A local copy that ends with this case, so the record returned by `readClip` must not
          // keep references into it.
          const Json data = e.contains("data") ? e["data"] : Json::object();
          if (!data.is_object()) ctx.Fail("expected an object of clip settings, found " + JsonTypeName(data));
          clip.data = track.kind->readClip(data, ctx);
          break;
        }
        default: break;
      }
      lastTime = std::max(lastTime, clip.end);
      track.clips.push_back(std::move(clip));
    }
    out->tracks.push_back(std::move(track));
  }
  // An explicit duration wins even when it is shorter than the content. Otherwise clips ending at
  // 6 and a marker at 5.5 give 6; no clips and no marker later than 0 give 0, which is refused
  // below.
  out->duration = j.contains("duration") ? ReadTime(j, "duration", ctx, true) : lastTime;
  if (out->duration <= 0) {
    Scope s(ctx, "duration");
    ctx.Fail("a timeline must last longer than 0 seconds");
  }
  return out;
}

// Leaves `assetName` equal to `path`; LoadTimeline replaces it with the relative name.
std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const std::string& path) {
  return FromJson(ReadJsonFile(path, path), path);
}

TimelineAssetRef LoadTimeline(const std::string& relative, ReadContext& ctx) {
  AssetDatabase& db = AssetDatabase::Current();
  const std::string path = db.PathOf(relative, &ctx);
  // Checked here so that a missing file is reported where the reference stands; errors inside the
  // file are reported under the timeline's own path.
  if (!std::filesystem::exists(path)) ctx.Fail("no timeline file \"" + relative + "\" in the assets folder");
  // Dropping const is valid because FromJson creates the object as non-const and nothing else
  // holds it yet.
  auto loaded = std::const_pointer_cast<TimelineAsset>(TimelineAsset::Load(path));
  // This is the name the codec writes back. Normalizing gives different spellings one form:
  // "timelines/./Intro.json" becomes "timelines/Intro.json".
  loaded->assetName = std::filesystem::path(relative).lexically_normal().string();
  return {loaded};
}

// Null clears the reference; any other value must be a string and is loaded at once, so a broken
// timeline fails while the data that names it is being read.
void FieldCodec<TimelineAssetRef>::Read(const Json& j, TimelineAssetRef& v, ReadContext& ctx) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) ctx.Fail("expected a timeline path or null, found " + JsonTypeName(j));
  v = LoadTimeline(j.get<std::string>(), ctx);
}

}  // namespace cape
