// The event commands and the six event dialogs.
#include "tools/tavrine/event_dialogs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "audio/sound_3d.h"
#include "chars/character.h"
#include "chars/motion_data.h"
#include "engine/scene/object.h"
#include "shell/program_entry.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/project_limits.h"
#include "tools/tavrine/tavrine_resources.h"

namespace {

// A dialog's own part beyond its edits: its combo boxes and check boxes filled on opening and
// stored on OK (false refuses OK, the user having been told why), and its other buttons.
struct EVENT_DIALOG {
    // Used as the caption of every message box the dialog raises, so refusals name the dialog they
    // came from.
    const char* caption;
    // The edits of this event type; each is shown on opening and read into the edited copy on OK,
    // after the frame field.
    std::span<const DIALOG_FIELD> fields;
    // May be null; when set it runs after the edits are shown, so it can fill combos and check
    // boxes the field table does not cover.
    void (*fill)(HWND dialog, const PROJECT_EVENT& event);
    // May be null; runs last on OK, after the frame and every field have been read into the copy,
    // so it sees the typed values.
    bool (*store)(HWND dialog, PROJECT_EVENT& event);
    // May be null; receives every WM_COMMAND control other than OK and Cancel, such as the Play
    // button.
    void (*command)(HWND dialog, int control);
};

// Byte offset of a member inside PROJECT_EVENT, so one field table can address any event member,
// nested ones included.
#define EVENT_OFFSET(member) offsetof(PROJECT_EVENT, member)

// A number of an event of `type`, named and bounded by its limit.
#define EVENT_FIELD(type, id, format, typed, member, ...)                                          \
    ProjectLimitField(id, EVENT_OFFSET(member),                                                    \
                      ProjectLimit(LIMIT_IN_EVENT, EVENT_OFFSET(member), type), format, typed,     \
                      ##__VA_ARGS__)
// A colour channel is typed as a real and cut to the whole number kept.
#define EVENT_CHANNEL(id, member)                                                                  \
    EVENT_FIELD(PROJECT_EVENT_TRAIL_COLOR, id, nullptr, 3, member, DIALOG_READ_LIMIT,              \
                FIELD_TRUNCATED_REAL)
// Each of these fixes the event type whose limit bounds the number and the format the value is
// shown with; trail fields use no format of their own.
#define SOUND_FIELD(id, member) EVENT_FIELD(PROJECT_EVENT_SOUND, id, "%f", 6, member)
#define EMITTER_FIELD(id, member) EVENT_FIELD(PROJECT_EVENT_EMITTER, id, "%4.2f", 12, member)
#define TRAIL_FIELD(id, member) EVENT_FIELD(PROJECT_EVENT_TRAIL, id, nullptr, 6, member)
#define SPEED_FIELD(id, member) EVENT_FIELD(PROJECT_EVENT_SPEED, id, "%4.2f", 12, member)

// Shared by all six dialogs: shown and read before the dialog's own fields, and bounded by the
// limit for any event type.
constexpr DIALOG_FIELD kFrameField =
    EVENT_FIELD(PROJECT_ANY_EVENT, IDC_EVENT_FRAME, nullptr, 6, frame);

constexpr DIALOG_FIELD kSoundFields[] = {
    SOUND_FIELD(IDC_SOUND_MIN_DISTANCE, soundMinDistance),
    SOUND_FIELD(IDC_SOUND_MAX_DISTANCE, soundMaxDistance),
};
constexpr DIALOG_FIELD kEmitterFields[] = {
    EMITTER_FIELD(IDC_EMITTER_LOCATION_X, emitter.location[0]),
    EMITTER_FIELD(IDC_EMITTER_LOCATION_Y, emitter.location[1]),
    EMITTER_FIELD(IDC_EMITTER_LOCATION_Z, emitter.location[2]),
    EMITTER_FIELD(IDC_EMITTER_VELOCITY_X, emitter.velocity[0]),
    EMITTER_FIELD(IDC_EMITTER_VELOCITY_Y, emitter.velocity[1]),
    EMITTER_FIELD(IDC_EMITTER_VELOCITY_Z, emitter.velocity[2]),
};
constexpr DIALOG_FIELD kTrailColorFields[] = {
    EVENT_CHANNEL(IDC_TRAIL_RED, trailColor.red),
    EVENT_CHANNEL(IDC_TRAIL_GREEN, trailColor.green),
    EVENT_CHANNEL(IDC_TRAIL_BLUE, trailColor.blue),
};
constexpr DIALOG_FIELD kTrailStateFields[] = {
    TRAIL_FIELD(IDC_TRAIL_SEGMENT1, trail.segment1),
    TRAIL_FIELD(IDC_TRAIL_VERTEX1, trail.vertex1),
    TRAIL_FIELD(IDC_TRAIL_SEGMENT2, trail.segment2),
    TRAIL_FIELD(IDC_TRAIL_VERTEX2, trail.vertex2),
};
// Damage is shown with no format of its own while the hit distance uses "%4.2f".
constexpr DIALOG_FIELD kCollisionFields[] = {
    EVENT_FIELD(PROJECT_EVENT_COLLISION, IDC_COLLISION_DAMAGE, nullptr, 12, collision.damage),
    EVENT_FIELD(PROJECT_EVENT_COLLISION, IDC_COLLISION_HIT_DISTANCE, "%4.2f", 12,
                collision.hitDistance),
};
constexpr DIALOG_FIELD kSpeedFields[] = {
    SPEED_FIELD(IDC_SPEED_X, speed.speed[0]),
    SPEED_FIELD(IDC_SPEED_Y, speed.speed[1]),
    SPEED_FIELD(IDC_SPEED_Z, speed.speed[2]),
};
// Checked at compile time: a malformed entry in any table stops the build instead of failing when
// a dialog opens.
static_assert(DialogFieldsValid({&kFrameField, 1}) && DialogFieldsValid(kSoundFields) &&
              DialogFieldsValid(kEmitterFields) && DialogFieldsValid(kTrailColorFields) &&
              DialogFieldsValid(kTrailStateFields) && DialogFieldsValid(kCollisionFields) &&
              DialogFieldsValid(kSpeedFields));

// Modal: returns only after the user dismisses the box.
void Tell(HWND owner, const char* text, const char* caption) {
    MessageBox(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// The events in use of a motion, whatever its count says.
int EventCount(const PROJECT_MOTION& motion) {
    // Guards every loop against a corrupt count: 70 reads as PROJECT_MAX_EVENTS and -3 as 0.
    return std::clamp<int>(motion.eventCount, 0, PROJECT_MAX_EVENTS);
}

// The current motion, the current layer and motion first held inside the project's counts; null
// when the project has none.
PROJECT_MOTION* CurrentMotion() {
    // Side effect: the clamped indexes are written back, so after a call currentLayer and
    // currentMotion always name a real layer and motion. With four motions a currentMotion of 9
    // becomes 3.
    const int layers = ProjectLayerCount();
    if (layers <= 0) return nullptr;
    characterEditor.project.currentLayer =
        std::clamp<int>(characterEditor.project.currentLayer, 0, layers - 1);
    PROJECT_LAYER& layer = characterEditor.project.layers[characterEditor.project.currentLayer];
    const int motions = std::clamp<int>(layer.motionCount, 0, PROJECT_MAX_MOTIONS);
    if (motions <= 0) return nullptr;
    characterEditor.project.currentMotion =
        std::clamp<int>(characterEditor.project.currentMotion, 0, motions - 1);
    return &layer.motions[characterEditor.project.currentMotion];
}

// The current event of the current motion; null when the motion has no such event.
PROJECT_EVENT* CurrentEvent() {
    // Unlike the layer and motion, currentEvent is only checked, never clamped, so an out-of-range
    // selection stays as it is and just yields null.
    PROJECT_MOTION* motion = CurrentMotion();
    if (!motion || characterEditor.project.currentEvent < 0 ||
        characterEditor.project.currentEvent >= EventCount(*motion))
        return nullptr;
    return &motion->events[characterEditor.project.currentEvent];
}

// ---- Fields ----

// A check box for a flag: the flag as it was unless the user changed the box, else 1 or 0.
void ReadFlag(HWND dialog, int control, int32_t* flag) {
    // A flag that matches the box keeps its stored value: a flag of 5 with the box checked stays
    // 5, not 1.
    const bool checked = IsDlgButtonChecked(dialog, control) == BST_CHECKED;
    if (checked != (*flag != 0)) *flag = checked ? 1 : 0;
}

// Selects the combo entry `index`, or none when it is not one.
void SelectEntry(HWND dialog, int control, int index) {
    // An index at or past the entry count becomes -1, which clears the selection; for example an
    // emitter type 7 in a list of three entries shows nothing selected.
    const int entries = (int)SendDlgItemMessage(dialog, control, CB_GETCOUNT, 0, 0);
    SendDlgItemMessage(dialog, control, CB_SETCURSEL, (WPARAM)(index < entries ? index : -1), 0);
}

// CB_GETCURSEL gives -1 when no entry is selected, which every caller treats as "no choice".
int SelectedEntry(HWND dialog, int control) {
    return (int)SendDlgItemMessage(dialog, control, CB_GETCURSEL, 0, 0);
}

// ---- Sound ----

// The combo entry of the event's sound, or the first entry when the sound is not loaded; -1
// when no sound is loaded. `found` tells whether the event's own sound was.
int SoundEntry(HWND dialog, const PROJECT_EVENT& event, bool* found) {
    // soundName is copied into a buffer of its own size with "%.*s" reading at most one byte fewer
    // than that size, so the lookup always gets a terminated name, even when the stored name fills
    // the whole field.
    char name[sizeof event.soundName];
    snprintf(name, sizeof name, "%.*s", (int)sizeof name - 1, event.soundName);
    const int sample = SND_FindSample(name);
    const int entries = (int)SendDlgItemMessage(dialog, IDC_SOUND_NAME, CB_GETCOUNT, 0, 0);
    // Entries are matched by their item data, the sample index set in FillSound, not by their
    // text; a negative sample skips the search and falls to the first entry.
    for (int entry = 0; sample >= 0 && entry < entries; ++entry)
        if ((int)SendDlgItemMessage(dialog, IDC_SOUND_NAME, CB_GETITEMDATA, (WPARAM)entry, 0) ==
            sample) {
            *found = true;
            return entry;
        }
    *found = false;
    // Fallback: with the event's sound not in the list, the first entry is offered, and an empty
    // list gives -1 so SelectEntry selects nothing.
    return entries > 0 ? 0 : -1;
}

// The sample of the selected entry, or -1.
int SelectedSample(HWND dialog) {
    const int entry = SelectedEntry(dialog, IDC_SOUND_NAME);
    if (entry < 0) return -1;
    return (int)SendDlgItemMessage(dialog, IDC_SOUND_NAME, CB_GETITEMDATA, (WPARAM)entry, 0);
}

// Entries are added in sample order and skip unused or unnamed samples; each carries its sample
// index as item data, so with samples 0 and 2 loaded, entries 0 and 1 carry 0 and 2.
void FillSound(HWND dialog, const PROJECT_EVENT& event) {
    for (int sample = 0; sample < sndState.sampleCount; ++sample) {
        const SND_SAMPLE& s = sndState.samples[sample];
        if (!s.used || !s.name) continue;
        const int entry =
            (int)SendDlgItemMessage(dialog, IDC_SOUND_NAME, CB_ADDSTRING, 0, (LPARAM)s.name);
        SendDlgItemMessage(dialog, IDC_SOUND_NAME, CB_SETITEMDATA, (WPARAM)entry, sample);
    }
    bool found;
    SelectEntry(dialog, IDC_SOUND_NAME, SoundEntry(dialog, event, &found));
}

// A sound named by the event but not loaded shows the first sample; left so, the event keeps its
// own sound.
bool StoreSound(HWND dialog, PROJECT_EVENT& event) {
    // -1 when nothing is selected; otherwise the item data of the selected entry.
    const int sample = SelectedSample(dialog);
    // Editing an existing event with no usable sample selected leaves its sound as it was; only a
    // new event is refused, since it would have no sound at all.
    if (sample < 0 || sample >= sndState.sampleCount || !sndState.samples[sample].name) {
        if (!characterEditor.addingEvent) return true;
        Tell(dialog, "No sound is loaded: put the WAV files in the character's folder first.",
             "Edit Sound Effect");
        return false;
    }
    bool found;
    const int shown = SoundEntry(dialog, event, &found);
    // The event's sound is not loaded and the user left the first-entry fallback selected: the
    // event keeps its own name. An event naming nothing takes the fallback as a real choice.
    if (!found && event.soundName[0] && SelectedEntry(dialog, IDC_SOUND_NAME) == shown) return true;
    // The event names its sound by the file the package carries it in.
    const std::string why =
        NameRefusal("The file of a sound", sndState.samples[sample].name, PROJECT_FILE_NAME_MAX);
    if (!why.empty()) {
        Tell(dialog, why.c_str(), "Edit Sound Effect");
        return false;
    }
    // snprintf cuts the name to the field's size and terminates it.
    snprintf(event.soundName, sizeof event.soundName, "%s", sndState.samples[sample].name);
    return true;
}

// "Play": the selected sample once, as the editor hears it from close by.
void SoundCommand(HWND dialog, int control) {
    // Only the Play button acts; any other control reaching this handler is ignored.
    if (control != IDC_PLAY_SOUND) return;
    const int sample = SelectedSample(dialog);
    if (sample < 0) return;
    // A null instance (the sample could not be instanced) plays nothing. The distances are fixed
    // and do not come from the dialog's Min and Max edits.
    SND_INSTANCE* instance = SND_CreateInstance(sample, 0);
    if (!instance) return;
    SND_SetInstanceDistances(instance, 100.0f, 30000.0f);
    SND_PlayInstance(instance);
    SND_UpdateSound();
}

// ---- Emitter ----

// The name of the particle material of the emitter type's particle type; empty when a number
// on the way names nothing.
const char* EmitterMaterialName(const PROJECT_LAYER& layer, int emitter) {
    // Each index in the chain, from emitter type to particle type to material, is checked against
    // its clamped count; the emitter index itself must already be below the layer's emitter count.
    const int particle = layer.emitters[emitter].particleType;
    if (particle < 0 || particle >= std::clamp<int>(layer.particleCount, 0, PROJECT_MAX_PARTICLES))
        return "";
    const int material = layer.particles[particle].material;
    if (material < 0 ||
        material >= std::clamp<int>(layer.particleMaterialCount, 0, PROJECT_MAX_PARTICLE_MATERIALS))
        return "";
    return layer.particleMaterials[material].name;
}

void FillEmitter(HWND dialog, const PROJECT_EVENT& event) {
    // currentLayer is used unchecked here; it is safe to index because CurrentEvent, called in
    // WM_INITDIALOG just before fill, clamped it.
    const PROJECT_LAYER& layer =
        characterEditor.project.layers[characterEditor.project.currentLayer];
    const int emitters = std::clamp<int>(layer.emitterCount, 0, PROJECT_MAX_EMITTERS);
    for (int emitter = 0; emitter < emitters; ++emitter) {
        char text[80];
        // Entries are added from 0 in order, so an entry's index is the emitter type number: type
        // 2 with material "sparks" reads "2 - sparks". The material name is cut to 47 characters.
        snprintf(text, sizeof text, "%i - %.47s", emitter, EmitterMaterialName(layer, emitter));
        SendDlgItemMessage(dialog, IDC_EMITTER_NAME, CB_ADDSTRING, 0, (LPARAM)text);
    }
    SelectEntry(dialog, IDC_EMITTER_NAME, event.emitter.emitterType);
    CheckDlgButton(dialog, IDC_EMITTER_OPPOSITE,
                   event.emitter.opposite ? BST_CHECKED : BST_UNCHECKED);
}

// With no entry selected (the event names no emitter type of the layer) the event keeps its
// number; a new event needs one.
bool StoreEmitter(HWND dialog, PROJECT_EVENT& event) {
    const int entry = SelectedEntry(dialog, IDC_EMITTER_NAME);
    if (entry < 0 && characterEditor.addingEvent) {
        Tell(dialog,
             "This layer has no emitter types: define one with Edit Emitter Definitions on the "
             "layer menu first.",
             "Edit Emitter");
        return false;
    }
    // The selected entry's index is the emitter type, since FillEmitter adds one entry per type in
    // order.
    if (entry >= 0) event.emitter.emitterType = entry;
    ReadFlag(dialog, IDC_EMITTER_OPPOSITE, &event.emitter.opposite);
    return true;
}

// ---- Trail state ----

void FillTrailState(HWND dialog, const PROJECT_EVENT& event) {
    CheckDlgButton(dialog, IDC_TRAIL_ACTIVE, event.trail.active ? BST_CHECKED : BST_UNCHECKED);
}

// The mesh of the current layer as the built character in the preview has it; null before a
// build.
const ZD_OBJECT* PreviewLayerMesh() {
    // instances[0] holds the preview character; the layer index is compared only with numLayers
    // because CurrentMotion has already clamped it to zero or more.
    const CHR_CHARACTER* character = sceneView.instances[0].character;
    if (!character || !character->type ||
        characterEditor.project.currentLayer >= character->type->numLayers)
        return nullptr;
    return character->type->layers[characterEditor.project.currentLayer].mesh;
}

// One end of a trail: its segment and vertex and the edits that show them.
struct TRAIL_END {
    // Copies of the typed values together with the edit ids, so a refusal can point at the right
    // edit.
    int32_t segment, vertex;
    int segmentControl, vertexControl;
};

// Why an active trail's end cannot be on the mesh, and the edit at fault: its segment or its
// vertex is not one of the mesh. Empty when it can.
std::string TrailEndRefusal(const ZD_OBJECT* mesh, int end, const TRAIL_END& at, int* control) {
    // end is 1 or 2 and only names the end in the message; the mesh file name is cut to 31
    // characters to fit the buffer.
    char text[300];
    if (at.segment < 0 || at.segment >= mesh->segmentCount) {
        snprintf(text, sizeof text,
                 "Segment %i names no segment of the layer's mesh %.31s: its segments are 0 to %i.",
                 end, characterEditor.project.layers[characterEditor.project.currentLayer].meshFile,
                 (int)mesh->segmentCount - 1);
        *control = at.segmentControl;
        return text;
    }
    const int32_t vertices = mesh->segments[at.segment].vertexCount;
    if (at.vertex < 0 || at.vertex >= vertices) {
        snprintf(text, sizeof text,
                 "Vertex %i names no vertex of segment %i of the layer's mesh: its vertices are 0 "
                 "to %i.",
                 end, (int)at.segment, (int)vertices - 1);
        *control = at.vertexControl;
        return text;
    }
    return "";
}

// An active trail runs between two vertices of the layer's mesh: ends that are not on it would
// make a character that does not load. Without a built character the build checks them.
bool StoreTrailState(HWND dialog, PROJECT_EVENT& event) {
    // The flag is read first so that an inactive trail is accepted whatever its ends say.
    ReadFlag(dialog, IDC_TRAIL_ACTIVE, &event.trail.active);
    const ZD_OBJECT* mesh = PreviewLayerMesh();
    if (!event.trail.active || !mesh) return true;
    // The segments and vertices are the ones just typed, because RunEventDialog reads the fields
    // into the copy before calling store.
    const TRAIL_END ends[2] = {
        {event.trail.segment1, event.trail.vertex1, IDC_TRAIL_SEGMENT1, IDC_TRAIL_VERTEX1},
        {event.trail.segment2, event.trail.vertex2, IDC_TRAIL_SEGMENT2, IDC_TRAIL_VERTEX2}};
    for (int e = 0; e < 2; ++e) {
        int control = 0;
        const std::string refusal = TrailEndRefusal(mesh, e + 1, ends[e], &control);
        if (refusal.empty()) continue;
        Tell(dialog, refusal.c_str(), "Edit Trail State");
        // Focus moves to the edit at fault so the user can correct it without hunting for it.
        SetFocus(GetDlgItem(dialog, control));
        return false;
    }
    return true;
}

// ---- Collision ----

constexpr const char* kHeights[] = {"LOW", "MED", "HIGH"};

void FillCollision(HWND dialog, const PROJECT_EVENT& event) {
    for (const char* height : kHeights)
        SendDlgItemMessage(dialog, IDC_COLLISION_HEIGHT, CB_ADDSTRING, 0, (LPARAM)height);
    // A stored height past 2 selects no entry, which StoreCollision then leaves untouched.
    SelectEntry(dialog, IDC_COLLISION_HEIGHT, event.collision.height);
}

// A height the combo cannot show stays as it was unless the user chooses one.
bool StoreCollision(HWND dialog, PROJECT_EVENT& event) {
    const int entry = SelectedEntry(dialog, IDC_COLLISION_HEIGHT);
    if (entry >= 0) event.collision.height = entry;
    return true;
}

// Trail colour and speed dialogs have only edits, so their fill, store and command are null.
constexpr EVENT_DIALOG kSoundDialog = {"Edit Sound Effect", kSoundFields, FillSound, StoreSound,
                                       SoundCommand};
constexpr EVENT_DIALOG kEmitterDialog = {"Edit Emitter", kEmitterFields, FillEmitter, StoreEmitter,
                                         nullptr};
constexpr EVENT_DIALOG kTrailColorDialog = {"Edit Trail Color", kTrailColorFields, nullptr, nullptr,
                                            nullptr};
constexpr EVENT_DIALOG kTrailStateDialog = {"Edit Trail State", kTrailStateFields, FillTrailState,
                                            StoreTrailState, nullptr};
constexpr EVENT_DIALOG kCollisionDialog = {"Edit Collision", kCollisionFields, FillCollision,
                                           StoreCollision, nullptr};
constexpr EVENT_DIALOG kSpeedDialog = {"Edit Speed", kSpeedFields, nullptr, nullptr, nullptr};

// The frames the current motion runs through, as the built character in the preview plays it;
// false when the preview does not show that motion.
bool CurrentMotionFrames(int32_t* first, int32_t* last) {
    // The layer and motion indexes come straight from the project; the preview must hold at least
    // that many layers and motions or the frames are unknown.
    const CHR_CHARACTER* character = sceneView.instances[0].character;
    const int l = characterEditor.project.currentLayer, m = characterEditor.project.currentMotion;
    if (!character || !character->type || l >= character->type->numLayers) return false;
    const CHR_LAYER& layer = character->type->layers[l];
    if (!layer.motions || m >= layer.motions->count) return false;
    const CHR_MOTION& motion = layer.motions->motions[m];
    // MRP motions carry their own start and end frames.
    if (layer.animationType == CHR_ANIM_MRP) {
        *first = motion.startFrame;
        *last = motion.endFrame;
        return true;
    }
    // ANM and ANB motions run from 0 to their data's frame count; any other animation type, or a
    // data index outside the data, reports the frames unknown.
    const CHR_MOTION_DATA* data = (const CHR_MOTION_DATA*)layer.motionData;
    if ((layer.animationType != CHR_ANIM_ANM && layer.animationType != CHR_ANIM_ANB) || !data ||
        motion.dataIndex < 0 || motion.dataIndex >= data->motionCount)
        return false;
    *first = 0;
    *last = data->motions[motion.dataIndex].frames;
    return true;
}

// An event fires only at a frame its motion plays: one outside them would never happen.
bool FrameInMotion(HWND dialog, const PROJECT_EVENT& event, const char* caption) {
    int32_t first, last;
    // When the preview cannot tell the frames, any frame is accepted; the range check includes
    // both first and last.
    if (!CurrentMotionFrames(&first, &last) || (event.frame >= first && event.frame <= last))
        return true;
    char text[200];
    // The motion indexes are safe here because CurrentEvent clamped them when the dialog read the
    // event.
    snprintf(text, sizeof text,
             "Frame Number must be a frame of the motion %.47s, from %i to %i: at another frame "
             "the event would never happen.",
             characterEditor.project.layers[characterEditor.project.currentLayer]
                 .motions[characterEditor.project.currentMotion]
                 .name,
             (int)first, (int)last);
    Tell(dialog, text, caption);
    SetFocus(GetDlgItem(dialog, IDC_EVENT_FRAME));
    return false;
}

// What the six dialog procedures share: on opening the event number, the frame and the fields
// are shown; OK reads them into a copy of the event that replaces it once every part accepted.
INT_PTR RunEventDialog(const EVENT_DIALOG& kind, HWND dialog, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // The event may be gone (no motion, or selection out of range): the dialog closes as
        // cancelled before showing anything.
        const PROJECT_EVENT* event = CurrentEvent();
        if (!event) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // The header shows the index of the event being edited; the number field is display text,
        // never read back.
        char number[16];
        snprintf(number, sizeof number, "%i", characterEditor.project.currentEvent);
        SetDlgItemText(dialog, IDC_EVENT_NUMBER, number);
        ShowDialogField(dialog, kFrameField, event);
        for (const DIALOG_FIELD& field : kind.fields) ShowDialogField(dialog, field, event);
        if (kind.fill) kind.fill(dialog, *event);
        return TRUE;
    }
    case WM_COMMAND: {
        const int control = LOWORD(wParam);
        if (control == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        if (control != IDOK) {
            if (kind.command) kind.command(dialog, control);
            return TRUE;
        }
        // The event is looked up again at OK rather than kept from opening, and a missing one
        // closes the dialog as cancelled.
        PROJECT_EVENT* event = CurrentEvent();
        if (!event) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Work on a copy: any refusal below returns with the dialog still open and the stored
        // event unchanged.
        PROJECT_EVENT edited = *event;
        // The frame is read before the dialog's own fields; a field that cannot be read stops OK
        // here.
        if (!ReadDialogFields(dialog, {&kFrameField, 1}, &edited, kind.caption) ||
            !ReadDialogFields(dialog, kind.fields, &edited, kind.caption))
            return TRUE;
        // Only a changed frame is checked, so an event already at an unplayed frame can still have
        // its other values edited. A new event starts at frame 0, which is not checked unless
        // changed.
        if (edited.frame != event->frame && !FrameInMotion(dialog, edited, kind.caption))
            return TRUE;
        // store goes last, seeing every typed value; only when it accepts does the copy replace
        // the event.
        if (kind.store && !kind.store(dialog, edited)) return TRUE;
        *event = edited;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    }
    // Messages not handled return FALSE so the default dialog processing handles them.
    return FALSE;
}

// The dialogs and add commands of the event types.
struct EVENT_TYPE_DIALOG {
    // type is a PROJECT_EVENT type value, addCommand the menu command that adds one, templateId
    // and procedure the dialog run for it.
    int type;
    int addCommand;
    int templateId;
    DLGPROC procedure;
};

// DialogOfType and RunEventCommand both scan this table from the top, so the first entry with a
// matching type or command wins.
constexpr EVENT_TYPE_DIALOG kEventTypes[] = {
    {PROJECT_EVENT_SOUND, IDM_ADD_SOUND, IDD_SOUND_EVENT, SoundEventDlgProc},
    {PROJECT_EVENT_EMITTER, IDM_ADD_EMITTER, IDD_EMITTER_EVENT, EmitterEventDlgProc},
    {PROJECT_EVENT_COLLISION, IDM_ADD_COLLISION, IDD_COLLISION_EVENT, CollisionEventDlgProc},
    {PROJECT_EVENT_SPEED, IDM_CHANGE_SPEED, IDD_SPEED_EVENT, SpeedEventDlgProc},
    {PROJECT_EVENT_TRAIL_COLOR, IDM_CHANGE_TRAIL_COLOR, IDD_TRAIL_COLOR_EVENT,
     TrailColorEventDlgProc},
    {PROJECT_EVENT_TRAIL, IDM_CHANGE_TRAIL_STATE, IDD_TRAIL_STATE_EVENT, TrailStateEventDlgProc},
};

const EVENT_TYPE_DIALOG* DialogOfType(int type) {
    for (const EVENT_TYPE_DIALOG& entry : kEventTypes)
        if (entry.type == type) return &entry;
    return nullptr;
}

INT_PTR RunTypeDialog(HWND window, const EVENT_TYPE_DIALOG& entry) {
    // Modal: returns the value the procedure passed to EndDialog, IDOK or IDCANCEL.
    return DialogBox(shellState.instance, MAKEINTRESOURCE(entry.templateId), window,
                     entry.procedure);
}

// ---- Templates ----

constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
// No Cancel button is laid out; Escape or the close box that WS_SYSMENU gives sends IDCANCEL,
// which the procedures handle.
constexpr DWORD kEventDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The event number and frame above a dialog's own controls.
template <size_t N>
constexpr std::array<ZdDialogItem, N + 4> WithEventHeader(const ZdDialogItem (&items)[N]) {
    // The four header items always come first, at the top of the dialog; each dialog's own items
    // start at about 38 units down, below them.
    std::array<ZdDialogItem, N + 4> all = {
        DlgLText("Event Number:", IDC_STATIC, 7, 9, 50, 8),
        DlgLText("0", IDC_EVENT_NUMBER, 62, 9, 40, 8),
        DlgLText("Frame Number:", IDC_STATIC, 7, 24, 50, 8),
        DlgEditText(IDC_EVENT_FRAME, 62, 22, 50, 12, ES_AUTOHSCROLL),
    };
    // The dialog's own items follow the header in their given order, filling the N slots after the
    // first four.
    for (size_t i = 0; i < N; ++i) all[i + 4] = items[i];
    return all;
}

// Each item list ends with a default OK button, so Enter in any edit acts as OK.
constexpr ZdDialogItem kSoundItems[] = {
    DlgLText("Sound Name:", IDC_STATIC, 7, 41, 50, 8),
    DlgComboBox(IDC_SOUND_NAME, 62, 39, 110, 100, kDropList),
    DlgPushButton("Play", IDC_PLAY_SOUND, 177, 38, 40, 14),
    DlgLText("Min Distance:", IDC_STATIC, 7, 58, 50, 8),
    DlgEditText(IDC_SOUND_MIN_DISTANCE, 62, 56, 60, 12, ES_AUTOHSCROLL),
    DlgLText("Max Distance:", IDC_STATIC, 7, 74, 50, 8),
    DlgEditText(IDC_SOUND_MAX_DISTANCE, 62, 72, 60, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 167, 90, 50, 14),
};
constexpr ZdDialogItem kEmitterItems[] = {
    DlgLText("Emitter Name:", IDC_STATIC, 7, 41, 55, 8),
    DlgComboBox(IDC_EMITTER_NAME, 67, 39, 150, 100, kDropList),
    DlgLText("Emitter Location:", IDC_STATIC, 7, 58, 60, 8),
    DlgEditText(IDC_EMITTER_LOCATION_X, 67, 56, 48, 12, ES_AUTOHSCROLL),
    DlgEditText(IDC_EMITTER_LOCATION_Y, 118, 56, 48, 12, ES_AUTOHSCROLL),
    DlgEditText(IDC_EMITTER_LOCATION_Z, 169, 56, 48, 12, ES_AUTOHSCROLL),
    DlgLText("Emitter Velocity:", IDC_STATIC, 7, 74, 60, 8),
    DlgEditText(IDC_EMITTER_VELOCITY_X, 67, 72, 48, 12, ES_AUTOHSCROLL),
    DlgEditText(IDC_EMITTER_VELOCITY_Y, 118, 72, 48, 12, ES_AUTOHSCROLL),
    DlgEditText(IDC_EMITTER_VELOCITY_Z, 169, 72, 48, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Emitter from Opponent", IDC_EMITTER_OPPOSITE, 7, 90, 100, 10),
    DlgDefPushButton("OK", IDOK, 167, 106, 50, 14),
};
constexpr ZdDialogItem kTrailColorItems[] = {
    DlgLText("R:", IDC_STATIC, 7, 41, 10, 8),
    DlgEditText(IDC_TRAIL_RED, 19, 39, 30, 12, ES_AUTOHSCROLL),
    DlgLText("G:", IDC_STATIC, 57, 41, 10, 8),
    DlgEditText(IDC_TRAIL_GREEN, 69, 39, 30, 12, ES_AUTOHSCROLL),
    DlgLText("B:", IDC_STATIC, 107, 41, 10, 8),
    DlgEditText(IDC_TRAIL_BLUE, 119, 39, 30, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 117, 58, 50, 14),
};
constexpr ZdDialogItem kTrailStateItems[] = {
    DlgAutoCheckBox("Trails Active", IDC_TRAIL_ACTIVE, 7, 40, 80, 10),
    DlgLText("Segment 1:", IDC_STATIC, 7, 57, 40, 8),
    DlgEditText(IDC_TRAIL_SEGMENT1, 50, 55, 35, 12, ES_AUTOHSCROLL),
    DlgLText("Vertex 1:", IDC_STATIC, 95, 57, 35, 8),
    DlgEditText(IDC_TRAIL_VERTEX1, 132, 55, 35, 12, ES_AUTOHSCROLL),
    DlgLText("Segment 2:", IDC_STATIC, 7, 73, 40, 8),
    DlgEditText(IDC_TRAIL_SEGMENT2, 50, 71, 35, 12, ES_AUTOHSCROLL),
    DlgLText("Vertex 2:", IDC_STATIC, 95, 73, 35, 8),
    DlgEditText(IDC_TRAIL_VERTEX2, 132, 71, 35, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 117, 90, 50, 14),
};
constexpr ZdDialogItem kCollisionItems[] = {
    DlgLText("Height", IDC_STATIC, 7, 41, 50, 8),
    DlgComboBox(IDC_COLLISION_HEIGHT, 62, 39, 60, 60, kDropList),
    DlgLText("Damage", IDC_STATIC, 7, 58, 50, 8),
    DlgEditText(IDC_COLLISION_DAMAGE, 62, 56, 60, 12, ES_AUTOHSCROLL),
    DlgLText("Hit Distance", IDC_STATIC, 7, 74, 50, 8),
    DlgEditText(IDC_COLLISION_HIT_DISTANCE, 62, 72, 60, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 127, 90, 50, 14),
};
constexpr ZdDialogItem kSpeedItems[] = {
    DlgLText("X:", IDC_STATIC, 7, 41, 10, 8),
    DlgEditText(IDC_SPEED_X, 19, 39, 45, 12, ES_AUTOHSCROLL),
    DlgLText("Y:", IDC_STATIC, 72, 41, 10, 8),
    DlgEditText(IDC_SPEED_Y, 84, 39, 45, 12, ES_AUTOHSCROLL),
    DlgLText("Z:", IDC_STATIC, 137, 41, 10, 8),
    DlgEditText(IDC_SPEED_Z, 149, 39, 45, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 144, 58, 50, 14),
};

// Built at compile time; each array holds four header items plus the dialog's own.
constexpr auto kSoundDialogItems = WithEventHeader(kSoundItems);
constexpr auto kEmitterDialogItems = WithEventHeader(kEmitterItems);
constexpr auto kTrailColorDialogItems = WithEventHeader(kTrailColorItems);
constexpr auto kTrailStateDialogItems = WithEventHeader(kTrailStateItems);
constexpr auto kCollisionDialogItems = WithEventHeader(kCollisionItems);
constexpr auto kSpeedDialogItems = WithEventHeader(kSpeedItems);

} // namespace

// The captions match those of the EVENT_DIALOG entries, so the title bar and the dialog's message
// boxes agree.
const ZdDialogTemplate soundEventDialogTemplate = {
    IDD_SOUND_EVENT,  kEventDialogStyle, 0, 0, 0, 224, 111, "Edit Sound Effect", "MS Sans Serif", 8,
    kSoundDialogItems};
const ZdDialogTemplate emitterEventDialogTemplate = {
    IDD_EMITTER_EVENT,  kEventDialogStyle, 0, 0, 0, 224, 127, "Edit Emitter", "MS Sans Serif", 8,
    kEmitterDialogItems};
const ZdDialogTemplate trailColorEventDialogTemplate = {IDD_TRAIL_COLOR_EVENT,
                                                        kEventDialogStyle,
                                                        0,
                                                        0,
                                                        0,
                                                        174,
                                                        79,
                                                        "Edit Trail Color",
                                                        "MS Sans Serif",
                                                        8,
                                                        kTrailColorDialogItems};
const ZdDialogTemplate trailStateEventDialogTemplate = {IDD_TRAIL_STATE_EVENT,
                                                        kEventDialogStyle,
                                                        0,
                                                        0,
                                                        0,
                                                        174,
                                                        111,
                                                        "Edit Trail State",
                                                        "MS Sans Serif",
                                                        8,
                                                        kTrailStateDialogItems};
const ZdDialogTemplate collisionEventDialogTemplate = {IDD_COLLISION_EVENT,
                                                       kEventDialogStyle,
                                                       0,
                                                       0,
                                                       0,
                                                       184,
                                                       111,
                                                       "Edit Collision",
                                                       "MS Sans Serif",
                                                       8,
                                                       kCollisionDialogItems};
const ZdDialogTemplate speedEventDialogTemplate = {
    IDD_SPEED_EVENT,  kEventDialogStyle, 0, 0, 0, 201, 79, "Edit Speed", "MS Sans Serif", 8,
    kSpeedDialogItems};

// Each procedure binds its dialog's EVENT_DIALOG; LPARAM is unused by all six.
INT_PTR CALLBACK SoundEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunEventDialog(kSoundDialog, dialog, message, wParam);
}
INT_PTR CALLBACK EmitterEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunEventDialog(kEmitterDialog, dialog, message, wParam);
}
INT_PTR CALLBACK TrailColorEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunEventDialog(kTrailColorDialog, dialog, message, wParam);
}
INT_PTR CALLBACK TrailStateEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunEventDialog(kTrailStateDialog, dialog, message, wParam);
}
INT_PTR CALLBACK CollisionEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunEventDialog(kCollisionDialog, dialog, message, wParam);
}
INT_PTR CALLBACK SpeedEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunEventDialog(kSpeedDialog, dialog, message, wParam);
}

// Appends a zeroed event of `type` to the current motion and opens its dialog on it; the event
// stays only if the dialog ends with OK.
void AddEvent(HWND window, int type) {
    const EVENT_TYPE_DIALOG* entry = DialogOfType(type);
    PROJECT_MOTION* motion = CurrentMotion();
    if (!entry || !motion) {
        Tell(window, "There is no motion to add an event to: open or create a character first.",
             "Add Event");
        return;
    }
    const int count = EventCount(*motion);
    if (count >= PROJECT_MAX_EVENTS) {
        Tell(window, "A motion holds at most 64 events: delete one before adding another.",
             "Add Event");
        return;
    }
    const int previousEvent = characterEditor.project.currentEvent;
    PROJECT_EVENT& event = motion->events[count];
    // Zeroing gives a new event frame 0, no sound name and every number 0 before the dialog shows
    // it.
    memset(&event, 0, sizeof event);
    event.type = type;
    // The count and selection are raised before the dialog opens, so CurrentEvent finds the new
    // event: with five events it sits at index 5 and the count becomes 6.
    motion->eventCount = count + 1;
    characterEditor.project.currentEvent = count;
    // Tells the store functions that this is a new event, so they refuse OK without a sound or
    // emitter choice instead of keeping an empty one.
    characterEditor.addingEvent = true;
    const INT_PTR result = RunTypeDialog(window, *entry);
    characterEditor.addingEvent = false;
    // On cancel the count returns to its old value (6 back to 5) and the old selection comes back;
    // the zeroed slot stays past the count.
    if (result != IDOK) {
        motion->eventCount = count;
        characterEditor.project.currentEvent = previousEvent;
    }
    RefreshMotionTree();
}

void EditEvent(HWND window) {
    const PROJECT_EVENT* event = CurrentEvent();
    if (!event) {
        Tell(window, "There is no event to edit: choose one in the motion list.", "Edit Event");
        return;
    }
    const EVENT_TYPE_DIALOG* entry = DialogOfType(event->type);
    if (!entry) {
        char text[96];
        snprintf(text, sizeof text, "Events of type %i have no dialog.", event->type);
        Tell(window, text, "Edit Event");
        return;
    }
    // The dialog itself writes the event on OK, so its result is not needed; the tree is refreshed
    // either way.
    RunTypeDialog(window, *entry);
    RefreshMotionTree();
}

void DeleteEvent() {
    // motion is never null once CurrentEvent has returned an event, since that event lives in this
    // motion.
    PROJECT_MOTION* motion = CurrentMotion();
    if (!CurrentEvent()) {
        Tell(shellState.mainWindow, "There is no event to delete: choose one in the motion list.",
             "Delete Event");
        return;
    }
    const int count = EventCount(*motion);
    const int index = characterEditor.project.currentEvent;
    // Events after the deleted one move down one place: with five events, deleting index 1 moves
    // events 2 to 4 into 1 to 3, and the count becomes 4.
    std::copy(motion->events + index + 1, motion->events + count, motion->events + index);
    motion->eventCount = count - 1;
    // The selection stays on the same index, now the next event, unless it was the last; then it
    // moves to the new last event, or 0 when none remain.
    if (characterEditor.project.currentEvent >= motion->eventCount)
        characterEditor.project.currentEvent = std::max(0, motion->eventCount - 1);
    RefreshMotionTree();
}

void DeleteAllEvents() {
    PROJECT_MOTION* motion = CurrentMotion();
    if (!motion) {
        Tell(shellState.mainWindow, "There is no motion to delete the events of.",
             "Delete All Events");
        return;
    }
    // Only the count is reset; the events stay in the array past it. A selection of 0 with no
    // events makes CurrentEvent return null.
    motion->eventCount = 0;
    characterEditor.project.currentEvent = 0;
    RefreshMotionTree();
}

// Add commands come from the table first; the edit and delete commands follow. False means the
// command is not an event command, so the caller handles it.
bool RunEventCommand(HWND window, int command) {
    for (const EVENT_TYPE_DIALOG& entry : kEventTypes)
        if (entry.addCommand == command) {
            AddEvent(window, entry.type);
            return true;
        }
    switch (command) {
    case IDM_EDIT_EVENT:
        EditEvent(window);
        return true;
    case IDM_DELETE_EVENT:
        DeleteEvent();
        return true;
    case IDM_DELETE_ALL_EVENTS:
        DeleteAllEvents();
        return true;
    }
    return false;
}
