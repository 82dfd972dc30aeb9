// The character editor's resource tables. The pictures are drawn in code: a figure for the icon,
// and the drag-mode and playback images of the tool bar.
#include "tools/tavrine/tavrine_resources.h"

#include "shell/tool_images.h"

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
constexpr ZdMenuTemplate kMenus[] = {{IDR_MAIN_MENU, kMenuLines}};

constexpr ZdDialogItem kAboutItems[] = {
    DlgIcon(IDI_PROGRAM_ICON, IDC_STATIC, 10, 10, 21, 20),
    DlgLText("Tavrine", IDC_STATIC, 40, 10, 170, 8),
    DlgLText("Character editor", IDC_STATIC, 40, 22, 170, 8),
    DlgLText("Zandrel real-time 3D engine, version 4", IDC_STATIC, 40, 40, 170, 8),
    DlgLText("Made by the Zandrel team", IDC_STATIC, 40, 52, 170, 8),
    DlgLText("Report problems to the Zandrel team.", IDC_STATIC, 40, 64, 170, 8),
    DlgPushButton("Web Page", IDC_WEB_PAGE, 40, 84, 60, 14),
    DlgDefPushButton("OK", IDOK, 160, 84, 50, 14),
};
constexpr ZdDialogTemplate kDialogs[] = {
    {IDD_ABOUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 220, 106,
     "About Tavrine", "MS Sans Serif", 8, kAboutItems},
};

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
ImageCanvas DrawToolImages() {
    ImageCanvas strip = MakeToolStrip(7);
    SelectToolImage(strip, 0);
    DrawMoveGlyph(strip, Argb(110, 60, 180));
    SelectToolImage(strip, 1);
    DrawRotateGlyph(strip, Argb(200, 90, 140));
    SelectToolImage(strip, 3);
    DrawPlayGlyph(strip, Argb(30, 150, 50));
    SelectToolImage(strip, 4);
    DrawPauseGlyph(strip, Argb(70, 70, 80));
    SelectToolImage(strip, 5);
    DrawStopGlyph(strip, Argb(200, 40, 40));
    SelectToolImage(strip, 6);
    DrawNextFrameGlyph(strip, Argb(40, 110, 170));
    return strip;
}

struct Pictures {
    ImageCanvas icon = DrawIcon();
    ImageCanvas strip = DrawToolImages();
    ImageCanvas band = MakeBandBackground(Argb(238, 234, 244), Argb(208, 200, 222));
};

} // namespace

const ZdResources* TavrineResources() {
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
