// The character editor's resource tables. The pictures are drawn in code: a figure for the icon,
// and the drag-mode and playback images of the tool bar.
#include "tools/tavrine/tavrine_resources.h"

#include "shell/program_resources.h"
#include "shell/tool_images.h"
#include "tools/scene_view/background_fog.h"
#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/event_dialogs.h"
#include "tools/tavrine/new_character_wizard.h"
#include "tools/tavrine/particle_dialogs.h"

namespace {

constexpr ZdMenuLine kMenuLines[] = {
    {0, MF_POPUP, 0, "File"},
    {1, 0, IDM_NEW_CHARACTER, "New Character"},
    {1, 0, IDM_OPEN, "Open"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_EXIT, "Exit"},
    {0, MF_POPUP, 0, "Edit"},
    {1, 0, IDM_BUILD_CHARACTER, "Build Character"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_CHARACTER_SETTINGS, "Character Settings"},
    {1, 0, IDM_EDIT_LAYER, "Edit Layer"},
    {1, 0, IDM_EDIT_MOTIONS, "Edit Motions"},
    {1, 0, IDM_MOTION_LIST, "Motion List"},
    {0, MF_POPUP, 0, "View"},
    {1, 0, IDM_RESET_CAMERA, "Reset Camera"},
    {1, 0, IDM_RESET_OBJECT, "Reset Object"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_FLY_MODE, "Fly Mode"},
    {1, 0, IDM_ROTATION_INERTIA, "Rotation Inertia"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_BACKGROUND_PROPERTIES, "Background Properties"},
    {1, 0, IDM_FOG_PROPERTIES, "Fog Properties"},
    {0, MF_POPUP, 0, "Help"},
    {1, 0, IDM_HELP_CONTENTS, "Contents"},
    {1, 0, IDM_ABOUT, "About"},
};
// The right-click menus of the motion list tree: a layer, a motion, an event.
constexpr ZdMenuLine kLayerMenuLines[] = {
    {0, MF_POPUP, 0, "Layer Menu"},
    // Layers come from the project's files: these two do nothing and are shown dimmed.
    {1, MF_GRAYED, IDM_ADD_LAYER, "Add Layer"},
    {1, MF_GRAYED, IDM_DELETE_LAYER, "Delete Layer"},
    {1, 0, IDM_EDIT_LAYER, "Edit Layer"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_PARTICLE_MATERIALS, "Edit Particle Materials"},
    {1, 0, IDM_PARTICLE_DEFINITIONS, "Edit Particle Definitions"},
    {1, 0, IDM_EMITTER_DEFINITIONS, "Edit Emitter Definitions"},
};
constexpr ZdMenuLine kAddEventMenuLines[] = {
    {0, MF_POPUP, 0, "Add Event"},
    {1, 0, IDM_ADD_SOUND, "Add Sound"},
    {1, 0, IDM_ADD_EMITTER, "Add Emitter"},
    {1, 0, IDM_ADD_COLLISION, "Add Collision"},
    {1, 0, IDM_CHANGE_SPEED, "Change Speed"},
    {1, 0, IDM_CHANGE_TRAIL_STATE, "Change Trail State"},
    {1, 0, IDM_CHANGE_TRAIL_COLOR, "Change Trail Color"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_DELETE_ALL_EVENTS, "Delete All Events"},
};
constexpr ZdMenuLine kEventMenuLines[] = {
    {0, MF_POPUP, 0, "Anim"},
    {1, 0, IDM_EDIT_EVENT, "Edit Event"},
    {1, 0, IDM_DELETE_EVENT, "Delete Event"},
};
constexpr ZdMenuTemplate kMenus[] = {{IDR_MAIN_MENU, kMenuLines},
                                     {IDR_LAYER_MENU, kLayerMenuLines},
                                     {IDR_ADD_EVENT_MENU, kAddEventMenuLines},
                                     {IDR_EVENT_MENU, kEventMenuLines}};


constexpr ABOUT_TEXTS kAbout = {"About Tavrine", "Tavrine", "Character editor"};

// A figure in mid-stride on a round plate.
ImageCanvas DrawIcon() {
    ImageCanvas icon = MakeImageCanvas(32, 32, 0);
    FillCircle(icon, Argb(70, 40, 110), 16, 16, 15.5f);
    FillCircle(icon, Argb(120, 80, 180), 16, 16, 14);
    const DWORD body = Argb(250, 240, 220);
    FillCircle(icon, body, 17, 7, 3.5f);
    DrawLine(icon, body, 16.5f, 11, 15, 19, 3.5f);
    DrawLine(icon, body, 16, 13, 22, 16, 2.5f);
    DrawLine(icon, body, 16, 13, 10, 17, 2.5f);
    DrawLine(icon, body, 15, 19, 20, 27, 3);
    DrawLine(icon, body, 15, 19, 10, 26, 3);
    return icon;
}

// Images of the seven entries: move, rotate, the separator's empty place, play, pause, stop
// and one step.
constexpr TOOL_IMAGE kToolImages[] = {
    {DrawMoveGlyph, Argb(110, 60, 180)},
    {DrawRotateGlyph, Argb(200, 90, 140)},
    {nullptr, 0},
    {DrawPlayGlyph, Argb(30, 150, 50)},
    {DrawPauseGlyph, Argb(70, 70, 80)},
    {DrawStopGlyph, Argb(200, 40, 40)},
    {DrawNextFrameGlyph, Argb(40, 110, 170)},
};

} // namespace

const ZdResources* TavrineResources() {
    // The dialogs' templates lie with the modules that run them, copied here on first use.
    static const ZdDialogTemplate dialogs[] = {
        backgroundDialogTemplate,
        fogDialogTemplate,
        newCharacterDialogTemplate,
        editLayerDialogTemplate,
        editMotionsDialogTemplate,
        characterSettingsDialogTemplate,
        particleMaterialDialogTemplate,
        particleDialogTemplate,
        emitterDialogTemplate,
        soundEventDialogTemplate,
        emitterEventDialogTemplate,
        trailColorEventDialogTemplate,
        trailStateEventDialogTemplate,
        collisionEventDialogTemplate,
        speedEventDialogTemplate,
    };
    static const ZdResources* resources =
        MakeProgramResources(dialogs, kMenus, kAbout,
                             {DrawIcon(),
                              DrawToolStrip(kToolImages),
                              MakeBandBackground(Argb(104, 88, 136), Argb(70, 58, 98)),
                              {},
                              {},
                              nullptr});
    return resources;
}
