/*
 * Keeps the custom track kinds in one map keyed by type, and checks clip settings for keys that no
 * field call asked for.
 */
#include "platform/kit/timeline/TimelineTrackKind.h"

#include <algorithm>
#include <map>

namespace cape {

namespace {
// Built on first use, so static registrars in other files can run in any order. Map nodes do not
// move, so pointers handed out by FindTimelineTrackKind survive later registrations.
std::map<std::string, TimelineTrackKind, std::less<>>& Kinds() {
  static std::map<std::string, TimelineTrackKind, std::less<>> kinds;
  return kinds;
}
}  // namespace

bool RegisterTimelineTrackKind(TimelineTrackKind kind) {
  std::string type = kind.type;
  return Kinds().emplace(std::move(type), std::move(kind)).second;
}

const TimelineTrackKind* FindTimelineTrackKind(std::string_view type) {
  auto it = Kinds().find(type);
  return it == Kinds().end() ? nullptr : &it->second;
}

std::string TimelineTrackKindNames() {
  std::string out;
  for (auto& [name, kind] : Kinds()) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Call it after the last field(): a key not yet asked for counts as unknown.
void ClipDataReader::Finish() const {
  for (auto it = data_.begin(); it != data_.end(); ++it) {
    bool ok = false;
    for (auto& k : known_) ok = ok || k == it.key();
    if (!ok) {
      ReadContext::Scope s(ctx_, it.key());
      ctx_.Fail("unknown key \"" + it.key() + "\" in the clip's settings");
    }
  }
}

}  // namespace cape
