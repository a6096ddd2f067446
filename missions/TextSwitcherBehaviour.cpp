/*
 * Registers the "textSwitcher" track kind, whose mixer copies a clip's colour, size and text to
 * the label of the target. The label's own three values are saved first and return when no clip
 * plays or on Restore.
 */
#include "missions/TextSwitcherBehaviour.h"

#include <optional>

#include "platform/ui/Text.h"

namespace cape {

namespace {

class TextSwitcherMixer : public TimelineTrackMixer {
public:
  void Apply(GameObject& target, const TimelineClipData* data, float) override {
    auto* label = target.GetComponent<Text>();
    if (!label) return;
    // Saved before the first write, even when that call has no clip; saved later, the copy would
    // hold a clip's text.
    if (!original_) {
      TextSwitcherBehaviour o;
      o.color = label->color;
      o.fontSize = label->fontSize;
      o.text = label->text;
      original_ = o;
    }
    const auto* clip = static_cast<const TextSwitcherBehaviour*>(data);
    const TextSwitcherBehaviour& use = clip ? *clip : *original_;
    label->color = use.color;
    label->fontSize = use.fontSize;
    label->text = use.text;
  }
  void Restore(GameObject& target) override {
    // Without a saved copy the label was never written, so there is nothing to put back.
    if (original_) Apply(target, nullptr, 0);
  }

private:
  std::optional<TextSwitcherBehaviour> original_;
};

[[maybe_unused]] const bool registered = RegisterTimelineTrackKind(
    {"textSwitcher",
     [](const Json& data, ReadContext& ctx) {
       auto r = std::make_shared<TextSwitcherBehaviour>();
       ClipDataReader(data, ctx).field("color", r->color).field("fontSize", r->fontSize).field("text", r->text).Finish();
       return std::shared_ptr<const TimelineClipData>(r);
     },
     [] { return std::unique_ptr<TimelineTrackMixer>(std::make_unique<TextSwitcherMixer>()); }});

}  // namespace
}  // namespace cape
