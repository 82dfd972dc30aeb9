// The object editor's resource tables. The pictures are drawn in code: a shaded cube for the
// icon, and the drag-mode and playback images of the tool bar.
#include "tools/morvane/morvane_resources.h"

#include "shell/program_resources.h"
#include "shell/tool_images.h"
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/multitexturing.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/scene_manager.h"
#include "tools/morvane/scene_statistics.h"
#include "tools/morvane/shader_dialogs.h"
#include "tools/morvane/sprite_dialog.h"
#include "tools/scene_view/background_fog.h"

namespace {

// Lines at level 0 are the menu bar's popups, and the level-1 lines after each one are its entries
// up to the next level-0 line. Separators carry no command id and no text.
constexpr ZdMenuLine kMenuLines[] = {
    {0, MF_POPUP, 0, "File"},
    {1, 0, IDM_OPEN, "Open"},
    {1, 0, IDM_NEW_SCENE, "New Scene"},
    {1, 0, IDM_SAVE, "Save"},
    {1, 0, IDM_SAVE_AS, "Save As"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_EXIT, "Exit"},
    {0, MF_POPUP, 0, "Edit"},
    {1, 0, IDM_EDIT_MATERIALS, "Edit Materials"},
    {1, 0, IDM_EDIT_TEXTURES, "Edit Textures"},
    {1, 0, IDM_EDIT_MULTITEXTURING, "Edit Multitexturing"},
    {1, 0, IDM_REPLACE_WITH_SPRITE, "Replace Segment with Sprite"},
    {1, 0, IDM_EDIT_PROGRESSIVE_MESH, "Edit Progressive Mesh Data"},
    {0, MF_POPUP, 0, "View"},
    {1, 0, IDM_SCENE_CAMERA, "Scene Camera"},
    {1, 0, IDM_USER_CAMERA, "User Camera"},
    {1, 0, IDM_RESET_CAMERA, "Reset Camera"},
    {1, 0, IDM_RESET_OBJECT, "Reset Object"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_FLY_MODE, "Fly Mode"},
    {1, 0, IDM_ROTATION_INERTIA, "Rotation Inertia"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_BACKGROUND_PROPERTIES, "Background Properties"},
    {1, 0, IDM_FOG_PROPERTIES, "Fog Properties"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_USE_D3D_PIPELINE, "Use D3D Pipeline"},
    {1, 0, IDM_ENABLE_VERTEX_SHADERS, "Enable Vertex Shaders"},
    {1, 0, IDM_ENABLE_PIXEL_SHADERS, "Enable Pixel Shaders"},
    {0, MF_POPUP, 0, "Scene"},
    {1, 0, IDM_SCENE_MANAGER, "Scene Manager"},
    {1, 0, IDM_LOAD_SCENE, "Load Scene"},
    {1, 0, IDM_SAVE_SCENE, "Save Scene"},
    {0, MF_POPUP, 0, "Lights"},
    {1, 0, IDM_EDIT_LIGHTS, "Edit Lights"},
    {1, 0, IDM_LOAD_LIGHTS, "Load Lights"},
    {1, 0, IDM_SAVE_LIGHTS, "Save Lights"},
    {1, 0, IDM_CLEAR_ALL_LIGHTS, "Clear all lights"},
    {0, MF_POPUP, 0, "Statistics"},
    {1, 0, IDM_SCENE_STATS, "Scene Stats"},
    {1, 0, IDM_VIEW_HIERARCHY, "View Hierarchy"},
    {0, MF_POPUP, 0, "Help"},
    {1, 0, IDM_HELP_CONTENTS, "Contents"},
    {1, 0, IDM_ABOUT, "About"},
};
// One menu, the main menu, bound to the lines above.
constexpr ZdMenuTemplate kMenus[] = {{IDR_MAIN_MENU, kMenuLines}};

// The about box's caption, program name and one-line description.
constexpr ABOUT_TEXTS kAbout = {"About Morvane", "Morvane", "Object editor and viewer"};

// A cube seen from above one corner, lit from the upper left.
ImageCanvas DrawIcon() {
    // A 32 by 32 canvas cleared to 0, so the corners outside the cube stay at that value.
    ImageCanvas icon = MakeImageCanvas(32, 32, 0);
    // The top face is drawn lightest because it faces the light. Its corners are the top point,
    // the right point, the cube's centre and the left point.
    FillPolygon(icon, Argb(250, 190, 90), {{16, 2}, {29, 9}, {16, 16}, {3, 9}});
    // The left face is drawn in a mid tone, sharing the centre-to-bottom edge (16,16)-(16,30) with
    // the right face.
    FillPolygon(icon, Argb(225, 120, 40), {{3, 9}, {16, 16}, {16, 30}, {3, 23}});
    // The right face is drawn darkest because it faces away from the upper-left light.
    FillPolygon(icon, Argb(160, 70, 25), {{16, 16}, {29, 9}, {29, 23}, {16, 30}});
    // The outline follows only the six outer corners, so the inner edges between faces show by
    // colour alone.
    DrawPolyline(icon, Argb(90, 40, 15), 1, {{16, 2}, {29, 9}, {29, 23}, {16, 30}, {3, 23}, {3, 9}},
                 true);
    return icon;
}

// Images of the eight entries: move, rotate, the separator's empty place, play, pause, stop,
// previous frame, next frame.
constexpr TOOL_IMAGE kToolImages[] = {
    {DrawMoveGlyph, Argb(40, 90, 200)},
    {DrawRotateGlyph, Argb(210, 120, 20)},
    {nullptr, 0},
    {DrawPlayGlyph, Argb(30, 150, 50)},
    {DrawPauseGlyph, Argb(70, 70, 80)},
    {DrawStopGlyph, Argb(200, 40, 40)},
    {DrawPreviousFrameGlyph, Argb(100, 50, 170)},
    {DrawNextFrameGlyph, Argb(100, 50, 170)},
};

} // namespace

// Both statics are built on the first call only, so the canvases are drawn once and every later
// call returns the same pointer.
const ZdResources* MorvaneResources() {
    // The dialogs' templates lie with the modules that run them; one a line, so that modules
    // add theirs without touching the others.
    // clang-format off
    static const ZdDialogTemplate dialogs[] = {
        importSettingsDialogTemplate,
        saveOptionsDialogTemplate,
        editLightsDialogTemplate,
        backgroundDialogTemplate,
        fogDialogTemplate,
        sceneManagerDialogTemplate,
        sceneStatsDialogTemplate,
        editMaterialDialogTemplate,
        materialNameDialogTemplate,
        detailWizardDialogTemplate,
        bumpWizardDialogTemplate,
        multitexturingDialogTemplate,
        editTexturesDialogTemplate,
        spriteDialogTemplate,
        progressiveMeshDialogTemplate,
        pixelShaderManagerDialogTemplate,
        pixelShaderCodeDialogTemplate,
        pixelShaderConstantsDialogTemplate,
        vertexShaderManagerDialogTemplate,
        vertexShaderCodeDialogTemplate,
        vertexShaderConstantsDialogTemplate,
    };
    // clang-format on
    static const ZdResources* resources =
        MakeProgramResources(dialogs, kMenus, kAbout,
                             {DrawIcon(),
                              DrawToolStrip(kToolImages),
                              MakeBandBackground(Argb(104, 112, 128), Argb(70, 76, 92)),
                              {},
                              {},
                              nullptr});
    // The same table is returned on every call, and callers must not free it.
    return resources;
}
