// The character editor's own state.
#include "tools/tavrine/character_editor_state.h"

#include <cstring>
#include <type_traits>

#include "tools/tavrine/preview_slots.h"

CHARACTER_EDITOR_STATE characterEditor;

// The project alone is megabytes: the record is cleared in place, never through a temporary.
static_assert(std::is_trivially_copyable_v<CHARACTER_EDITOR_STATE>);

void ResetCharacterEditorState() {
    // A character system left by a run that was not shut down is stopped, not dropped.
    StopCharacterSystem();
    memset(static_cast<void*>(&characterEditor), 0, sizeof characterEditor);
    characterEditor.frameBand = -1;
    for (SHOWN_ELEMENT& shown : characterEditor.shownElements) shown = SHOWN_ELEMENT{};
}
