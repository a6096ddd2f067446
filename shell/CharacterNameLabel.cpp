/*
 * Copies the name at the selection's current index into the label on every late update, so paging
 * code needn't notify it.
 */
#include "shell/CharacterNameLabel.h"

#include "shell/CharacterSelectionBehaviour.h"

namespace cape {

CAPE_REGISTER(CharacterNameLabel) {
  b.field("selection", &CharacterNameLabel::selection);
  b.field("label", &CharacterNameLabel::label);
  b.field("names", &CharacterNameLabel::names);
}

void CharacterNameLabel::LateUpdate() {
  if (!selection || !label) return;
  const int i = selection->currentIndex;
  // The index is checked before the cast to an unsigned type, where -1 would become a huge
  // subscript.
  label->text = i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : "";
}

}  // namespace cape
