#pragma once
// Track kinds added to the timeline player from outside it: a kind names its "type" in the
// timeline file, reads the "data" of each of its clips, and makes one mixer per played track,
// which applies the clip that holds the current time to the track's target object.
//
//   {"type": "light", "target": "/Street/Lamp", "clips": [{"start": 0, "end": 2, "data": {"intensity": 3}}]}
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Codecs.h"

namespace cape {

// The data of one clip of a custom track; each kind derives its own record.
struct TimelineClipData {
  virtual ~TimelineClipData() = default;
};

class TimelineTrackMixer {
public:
  virtual ~TimelineTrackMixer() = default;
  // Each evaluation: `clip` holds the time (nullptr between clips); `clipTime` is seconds into it.
  virtual void Apply(GameObject& target, const TimelineClipData* clip, float clipTime) = 0;
  // Playback ended: hand the target back as the mixer found it.
  virtual void Restore(GameObject& /*target*/) {}
};

struct TimelineTrackKind {
  std::string type;  // the track's "type" in timeline files
  // Reads a clip's "data" object (absent: an empty object); errors go through ctx.
  std::function<std::shared_ptr<const TimelineClipData>(const Json& data, ReadContext& ctx)> readClip;
  std::function<std::unique_ptr<TimelineTrackMixer>()> makeMixer;
};

// Registers a kind once (a static registrar beside it); a second kind of the same type replaces
// nothing and is refused.
bool RegisterTimelineTrackKind(TimelineTrackKind kind);
const TimelineTrackKind* FindTimelineTrackKind(std::string_view type);
// The registered types, for error messages.
std::string TimelineTrackKindNames();

// Reads the settings of a clip's "data" object by key into a record; absent keys keep the
// record's defaults, keys no field reads are errors (at Finish).
class ClipDataReader {
public:
  ClipDataReader(const Json& data, ReadContext& ctx) : data_(data), ctx_(ctx) {}
  template <class T> ClipDataReader& field(const char* key, T& value) {
    known_.push_back(key);
    if (data_.contains(key)) {
      ReadContext::Scope s(ctx_, key);
      FieldCodec<T>::Read(data_[key], value, ctx_);
    }
    return *this;
  }
  void Finish() const;

private:
  const Json& data_;
  ReadContext& ctx_;
  std::vector<std::string> known_;
};

}  // namespace cape
