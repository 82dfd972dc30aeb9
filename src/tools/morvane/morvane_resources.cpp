// The object editor's resource tables. The pictures are drawn in code: a shaded cube for the
// icon, and the drag-mode and playback images of the tool bar.
#include "tools/morvane/morvane_resources.h"

#include "shell/tool_images.h"

namespace {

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
constexpr ZdMenuTemplate kMenus[] = {{IDR_MAIN_MENU, kMenuLines}};

constexpr ZdDialogItem kAboutItems[] = {
    DlgIcon(IDI_PROGRAM_ICON, IDC_STATIC, 10, 10, 21, 20),
    DlgLText("Morvane", IDC_STATIC, 40, 10, 170, 8),
    DlgLText("Object editor and viewer", IDC_STATIC, 40, 22, 170, 8),
    DlgLText("Zandrel real-time 3D engine, version 4", IDC_STATIC, 40, 40, 170, 8),
    DlgLText("Made by the Zandrel team", IDC_STATIC, 40, 52, 170, 8),
    DlgLText("Report problems to the Zandrel team.", IDC_STATIC, 40, 64, 170, 8),
    DlgPushButton("Web Page", IDC_WEB_PAGE, 40, 84, 60, 14),
    DlgDefPushButton("OK", IDOK, 160, 84, 50, 14),
};
constexpr ZdDialogTemplate kDialogs[] = {
    {IDD_ABOUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 220, 106,
     "About Morvane", "MS Sans Serif", 8, kAboutItems},
};

// A cube seen from above one corner, lit from the upper left.
ImageCanvas DrawIcon() {
    ImageCanvas icon = MakeImageCanvas(32, 32, 0);
    FillPolygon(icon, Argb(250, 190, 90), {{16, 2}, {29, 9}, {16, 16}, {3, 9}});
    FillPolygon(icon, Argb(225, 120, 40), {{3, 9}, {16, 16}, {16, 30}, {3, 23}});
    FillPolygon(icon, Argb(160, 70, 25), {{16, 16}, {29, 9}, {29, 23}, {16, 30}});
    const DWORD edge = Argb(90, 40, 15);
    DrawLine(icon, edge, 16, 2, 29, 9, 1);
    DrawLine(icon, edge, 29, 9, 29, 23, 1);
    DrawLine(icon, edge, 29, 23, 16, 30, 1);
    DrawLine(icon, edge, 16, 30, 3, 23, 1);
    DrawLine(icon, edge, 3, 23, 3, 9, 1);
    DrawLine(icon, edge, 3, 9, 16, 2, 1);
    return icon;
}

// Images of the eight entries: move, rotate, the separator's empty place, play, pause, stop,
// previous frame, next frame.
ImageCanvas DrawToolImages() {
    ImageCanvas strip = MakeToolStrip(8);
    SelectToolImage(strip, 0);
    DrawMoveGlyph(strip, Argb(40, 90, 200));
    SelectToolImage(strip, 1);
    DrawRotateGlyph(strip, Argb(210, 120, 20));
    SelectToolImage(strip, 3);
    DrawPlayGlyph(strip, Argb(30, 150, 50));
    SelectToolImage(strip, 4);
    DrawPauseGlyph(strip, Argb(70, 70, 80));
    SelectToolImage(strip, 5);
    DrawStopGlyph(strip, Argb(200, 40, 40));
    SelectToolImage(strip, 6);
    DrawPreviousFrameGlyph(strip, Argb(100, 50, 170));
    SelectToolImage(strip, 7);
    DrawNextFrameGlyph(strip, Argb(100, 50, 170));
    return strip;
}

struct Pictures {
    ImageCanvas icon = DrawIcon();
    ImageCanvas strip = DrawToolImages();
    ImageCanvas band = MakeBandBackground(Argb(240, 236, 228), Argb(214, 204, 190));
};

} // namespace

const ZdResources* MorvaneResources() {
    static const Pictures pictures;
    static const ZdImageResource bitmaps[] = {
        {IDB_TOOLBAR_IMAGES, nullptr, pictures.strip.width, pictures.strip.height,
         pictures.strip.pixels.data()},
        {IDB_BAND_BACKGROUND, nullptr, pictures.band.width, pictures.band.height,
         pictures.band.pixels.data()},
    };
    static const ZdImageResource icons[] = {
        {IDI_PROGRAM_ICON, nullptr, pictures.icon.width, pictures.icon.height,
         pictures.icon.pixels.data()},
    };
    static const ZdResources resources = {kDialogs, kMenus, bitmaps, icons, {}};
    return &resources;
}
