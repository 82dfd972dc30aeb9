// The terrain editor's resource tables. The pictures are drawn in code: a landscape icon, the
// nineteen tool-bar images (the separators' places stay empty), a band background and the
// splash picture.
#include "tools/fellmor/fellmor_resources.h"

#include <algorithm>
#include <cmath>

#include "shell/program_resources.h"
#include "shell/tool_images.h"
#include "tools/fellmor/build_package.h"
#include "tools/fellmor/environment_sheet.h"
#include "tools/fellmor/level_dialogs.h"
#include "tools/fellmor/lod_settings.h"
#include "tools/fellmor/object_library.h"
#include "tools/fellmor/object_properties.h"
#include "tools/fellmor/property_pages.h"
#include "tools/fellmor/terrain_properties.h"
#include "tools/fellmor/texture_generator.h"

namespace {

// Level-0 lines open the top-level pop-ups, File through Help, and the level-1 lines below each
// are its items; separators carry neither command nor text. Exit, Level Properties, Lens Flare
// Properties, Heightfield, the collision and underground toggles, both package commands and About
// are reached only from here, not from the tool bar.
constexpr ZdMenuLine kMenuLines[] = {
    {0, MF_POPUP, 0, "File"},
    {1, 0, IDM_NEW_LEVEL, "New Level"},
    {1, 0, IDM_OPEN_LEVEL, "Open"},
    {1, 0, IDM_SAVE_LEVEL, "Save"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_EXIT, "Exit"},
    {0, MF_POPUP, 0, "Edit"},
    {1, 0, IDM_LEVEL_PROPERTIES, "Level Properties"},
    {1, 0, IDM_TERRAIN_PROPERTIES, "Terrain Properties"},
    {1, 0, IDM_ENVIRONMENT_PROPERTIES, "Environment Properties"},
    {1, 0, IDM_LOD_SETTINGS, "LOD Settings"},
    {1, 0, IDM_LENS_FLARE_PROPERTIES, "Lens Flare Properties"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_OBJECT_LIBRARY, "Object Library"},
    {1, 0, IDM_HEIGHTFIELD, "Heightfield"},
    {1, 0, IDM_TEXTURE_GENERATOR, "Texture Generator"},
    {0, MF_POPUP, 0, "View"},
    {1, 0, IDM_HIDE_OBJECTS, "Hide Objects"},
    {1, 0, IDM_VIEW_OBJECTS_AS_ICONS, "View Objects As Icons"},
    {1, 0, IDM_VIEW_OBJECTS_AS_MESHES, "View Objects as Meshes"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_VIEW_COLLISION_WIREFRAMES, "View Collision Wireframes"},
    {1, 0, IDM_ALLOW_UNDERGROUND_MOVEMENT, "Allow Underground Movement"},
    {0, MF_POPUP, 0, "Packages"},
    {1, 0, IDM_BUILD_PACKAGE, "Build Package"},
    {1, 0, IDM_PACKAGE_MANAGER, "Package Manager"},
    {0, MF_POPUP, 0, "Help"},
    {1, 0, IDM_HELP_CONTENTS, "Contents"},
    {1, 0, IDM_ABOUT, "About"},
};
// The view's pop-up menus: each a single pop-up whose items the view shows at the cursor.
constexpr ZdMenuLine kObjectMenuLines[] = {
    {0, MF_POPUP, 0, "Right Menu"},
    {1, 0, IDM_OBJECT_PROPERTIES, "Properties"},
    {1, 0, IDM_RESET_PROPERTIES, "Reset to Default Properties"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_SELECT_SIMILAR, "Select All Similar Objects"},
    {1, 0, IDM_SELECT_ALL, "Select All"},
    {1, 0, IDM_SELECT_NONE, "Select None"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_DUPLICATE_OBJECTS, "Duplicate"},
    {1, 0, IDM_DELETE_OBJECTS, "Delete"},
};
// Select All uses the same command as the object menu's Select All.
constexpr ZdMenuLine kAddMenuLines[] = {
    {0, MF_POPUP, 0, "Add Menu"},
    {1, 0, IDM_ADD_OBJECT_HERE, "Add Object Here"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, IDM_SELECT_ALL, "Select All"},
    {1, 0, IDM_SELECT_TYPE, "Select Type"},
};
// Each menu id is paired with its lines; the view's two pop-up menus are found by IDR_OBJECT_MENU
// and IDR_ADD_MENU.
constexpr ZdMenuTemplate kMenus[] = {{IDR_MAIN_MENU, kMenuLines},
                                     {IDR_OBJECT_MENU, kObjectMenuLines},
                                     {IDR_ADD_MENU, kAddMenuLines}};

constexpr ABOUT_TEXTS kAbout = {"About Fellmoor Vistrel 4", "Fellmoor Vistrel 4",
                                "Terrain and level editor"};
// The one control covers the whole 468 x 337 splash dialog; SS_CENTERIMAGE centres the picture in
// it instead of stretching it.
constexpr ZdDialogItem kSplashItems[] = {
    DlgBitmap(IDB_SPLASH_PICTURE, IDC_STATIC, 0, 0, 468, 337, SS_CENTERIMAGE),
};
// WS_GROUP on the first radio button starts the group, so the two auto radio buttons release each
// other. OK and Cancel end at 112 and 166, which keeps a 7-unit margin inside the 173-wide dialog.
constexpr ZdDialogItem kNewLevelItems[] = {
    DlgLText("Name of Level:", IDC_STATIC, 7, 9, 56, 8),
    DlgEditText(IDC_LEVEL_NAME, 66, 7, 100, 12, ES_AUTOHSCROLL),
    DlgAutoRadioButton("Landscape Level", IDC_LANDSCAPE_LEVEL, 14, 27, 80, 10,
                       WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("BSP Only Level", IDC_BSP_ONLY_LEVEL, 14, 40, 80, 10),
    DlgLText("BSP File:", IDC_STATIC, 7, 57, 56, 8),
    DlgEditText(IDC_BSP_FILE, 66, 55, 100, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 62, 76, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 116, 76, 50, 14),
};
// UDS_AUTOBUDDY takes the control just before the up-down, the brush size edit, as its buddy, and
// UDS_SETBUDDYINT writes its position there as digits, which ES_NUMBER also limits typing to; keep
// the two adjacent in this table. Close answers as IDOK.
constexpr ZdDialogItem kEditHeightfieldItems[] = {
    DlgGroupBox("Selection Mode", IDC_STATIC, 7, 5, 78, 42),
    DlgAutoRadioButton("Single Vertex", IDC_SINGLE_VERTEX, 14, 17, 66, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Rectangle", IDC_RECTANGLE, 14, 31, 66, 10),
    DlgGroupBox("Paint Mode", IDC_STATIC, 91, 5, 78, 42),
    DlgAutoRadioButton("Add", IDC_ADD_HEIGHT, 98, 17, 66, 10),
    DlgAutoRadioButton("Subtract", IDC_SUBTRACT_HEIGHT, 98, 31, 66, 10),
    DlgLText("Brush Size:", IDC_STATIC, 98, 56, 40, 8),
    DlgEditText(IDC_BRUSH_SIZE, 139, 54, 30, 12, ES_NUMBER),
    DlgControl("", IDC_BRUSH_SPIN, UPDOWN_CLASS,
               UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 159, 54, 10, 12),
    DlgPushButton("Flatten Area", IDC_FLATTEN_AREA, 7, 54, 78, 14),
    DlgPushButton("Smooth Area", IDC_SMOOTH_AREA, 7, 72, 78, 14),
    DlgPushButton("Capture Heightfield", IDC_CAPTURE_HEIGHTFIELD, 91, 72, 78, 14),
    DlgPushButton("Restore Heightfield", IDC_RESTORE_HEIGHTFIELD, 91, 90, 78, 14),
    DlgDefPushButton("Close", IDOK, 91, 112, 78, 14),
};
// The first three templates are written here; the rest are copies of templates defined with their
// modules, including both Environment sheet pages and all nine object property pages, indexed 0 to
// 8.
const ZdDialogTemplate kDialogs[] = {
    {IDD_SPLASH, DS_MODALFRAME | WS_POPUP | WS_VISIBLE, 0, 0, 0, 468, 337, nullptr, "MS Sans Serif",
     8, kSplashItems},
    {IDD_NEW_LEVEL, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 173, 97,
     "Create New Level", "MS Sans Serif", 8, kNewLevelItems},
    {IDD_EDIT_HEIGHTFIELD, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0,
     176, 133, "Edit Heightfield", "MS Sans Serif", 8, kEditHeightfieldItems},
    // The templates that lie with the modules running them, one a line.
    buildPackageDialogTemplate,
    packageManagerDialogTemplate,
    textureGeneratorDialogTemplate,
    lodSettingsDialogTemplate,
    lensFlareDialogTemplate,
    levelPropertiesDialogTemplate,
    terrainPropertiesDialogTemplate,
    skyPageTemplate,
    waterPageTemplate,
    objectLibraryDialogTemplate,
    selectByTypeDialogTemplate,
    objectPropertyPageTemplates[0],
    objectPropertyPageTemplates[1],
    objectPropertyPageTemplates[2],
    objectPropertyPageTemplates[3],
    objectPropertyPageTemplates[4],
    objectPropertyPageTemplates[5],
    objectPropertyPageTemplates[6],
    objectPropertyPageTemplates[7],
    objectPropertyPageTemplates[8],
};

// Colours shared by the icon, the tool-bar images and the splash.
const DWORD kSky = Argb(96, 160, 230);
const DWORD kGrass = Argb(70, 150, 60);
const DWORD kDarkGrass = Argb(40, 105, 40);
const DWORD kRock = Argb(130, 120, 110);
const DWORD kSnow = Argb(245, 248, 252);
const DWORD kInk = Argb(40, 40, 48);

// A mountain with a snow cap, its peak at (x, top), its foot `half` either side at `foot`.
void DrawMountain(ImageCanvas& canvas, float x, float top, float half, float foot) {
    // The rock goes first so that the snow drawn next lies over its peak.
    FillPolygon(canvas, kRock, {{x, top}, {x + half, foot}, {x - half, foot}});
    // Cap depth and half width are each 30 percent of the mountain's. For the icon's mountain (top
    // 5, foot 24, half 12), cap is 5.7 and capHalf 3.6, so the snow spans x 9.4 to 16.6 and
    // reaches y 10.7, with the two inner points giving it a ragged lower edge.
    const float cap = (foot - top) * 0.3f;
    const float capHalf = half * 0.3f;
    FillPolygon(canvas, kSnow,
                {{x, top},
                 {x + capHalf, top + cap},
                 {x + capHalf * 0.3f, top + cap * 0.8f},
                 {x - capHalf * 0.2f, top + cap},
                 {x - capHalf, top + cap}});
}

ImageCanvas DrawIcon() {
    // A 32 x 32 canvas filled with 0; the rounded border drawn next leaves its corners unpainted.
    ImageCanvas icon = MakeImageCanvas(32, 32, 0);
    FillRoundRect(icon, Argb(40, 70, 120), 0, 0, 32, 32, 6);
    // dx and dy measure how far a point lies outside the square from 7 to 25, so points within 6
    // of it pass, making a rounded rectangle one pixel inside the border. At (1,1) dx = dy = 6 and
    // 72 > 36 is refused; at (1,7) dx = 6, dy = 0 and 36 passes.
    FillShape(icon, kSky, 1, 1, 31, 31, [](float x, float y) {
        const float dx = std::max({7.0f - x, 0.0f, x - 25.0f});
        const float dy = std::max({7.0f - y, 0.0f, y - 25.0f});
        return x >= 1 && x < 31 && y >= 1 && y < 31 && dx * dx + dy * dy <= 36.0f;
    });
    // The sun comes before the mountain, so the mountain would cover any overlap.
    FillCircle(icon, Argb(255, 220, 80), 24, 8, 3.5f);
    // Peak at (13,5), foot from x 1 to 25 at y 24, partly hidden by the grass drawn next.
    DrawMountain(icon, 13, 5, 12, 24);
    // The hill line is 21 + 3 sin(0.35x), from 21 at x = 0 down to 24 near x = 4.5. dy only counts
    // rows below 25, so the top edge follows the hill while the lower corners round off like the
    // sky's.
    FillShape(icon, kGrass, 1, 16, 31, 31, [](float x, float y) {
        const float hill = 21.0f + 3.0f * std::sin(x * 0.35f);
        const float dx = std::max({7.0f - x, 0.0f, x - 25.0f});
        const float dy = std::max(0.0f, y - 25.0f);
        return y >= hill && y < 31 && x >= 1 && x < 31 && dx * dx + dy * dy <= 36.0f;
    });
    return icon;
}

// The property pages' tab icon, 16 x 16: a sheet of settings, three ruled lines with a
// slider knob on each.
ImageCanvas DrawPageIcon() {
    ImageCanvas icon = MakeImageCanvas(16, 16, 0);
    // The white page spans x 2 to 14 and y 1 to 15 with slightly rounded corners; the closed
    // outline is drawn over it.
    FillRoundRect(icon, Argb(250, 250, 245), 2, 1, 14, 15, 1.5f);
    DrawPolyline(icon, Argb(70, 80, 100), 1, {{2, 1}, {13, 1}, {13, 14}, {2, 14}}, true);
    // The knob's x on each ruled line, top to bottom.
    const int knobs[3] = {9, 5, 11};
    for (int line = 0; line < 3; ++line) {
        // The lines lie at y 4.5, 8.5 and 12.5, each with its knob centred on it.
        const float y = 4.5f + 4.0f * line;
        DrawPolyline(icon, Argb(120, 130, 150), 1, {{4, y}, {12, y}}, false);
        FillCircle(icon, Argb(40, 110, 200), (float)knobs[line], y, 1.6f);
    }
    return icon;
}

// The tool-bar images, one per entry of the button table; `ink` is each image's outline or
// main colour.

// New Level: a fresh page with a green hill
void DrawNewLevelImage(ImageCanvas& strip, DWORD ink) {
    // The last two points of the outline leave the top-right corner cut off; the triangle drawn
    // next fills that cut as a folded corner.
    FillPolygon(strip, Argb(250, 250, 250), {{6, 3}, {20, 3}, {26, 9}, {26, 29}, {6, 29}});
    FillPolygon(strip, Argb(200, 200, 205), {{20, 3}, {26, 9}, {20, 9}});
    // The grass edge is 23 - 4 sin((x - 6) * 0.16), rising from 23 at x = 6 to about 19 near x =
    // 15.8. It is drawn before the outline so that the outline stays on top.
    FillShape(strip, kGrass, 6, 18, 26, 29,
              [](float x, float y) { return y >= 23.0f - 4.0f * std::sin((x - 6) * 0.16f); });
    DrawPolyline(strip, ink, 1, {{6, 3}, {20, 3}, {26, 9}, {26, 29}, {6, 29}}, true);
}

// Open: a folder
void DrawOpenImage(ImageCanvas& strip, DWORD) {
    // A tab, the folder's back, then a lighter slanted front flap over both.
    FillRoundRect(strip, Argb(200, 150, 40), 3, 7, 15, 13, 1.5f);
    FillRoundRect(strip, Argb(220, 170, 50), 3, 10, 27, 26, 1.5f);
    FillPolygon(strip, Argb(250, 210, 90), {{7, 14}, {30, 14}, {26, 26}, {3, 26}});
}

// Save: a disk
void DrawSaveImage(ImageCanvas& strip, DWORD) {
    // The disk body, then its light shutter, a dark slot on the shutter, and the label below.
    FillRoundRect(strip, Argb(50, 80, 160), 4, 4, 28, 28, 2.5f);
    FillRect(strip, Argb(235, 235, 240), 9, 4, 23, 13);
    FillRect(strip, Argb(50, 80, 160), 18, 6, 21, 11);
    FillRoundRect(strip, Argb(210, 215, 225), 8, 17, 24, 28, 1);
}

// Drag the camera: a camera
void DrawCameraImage(ImageCanvas& strip, DWORD) {
    // Body and viewfinder hump, then lens rings from the outside in; the small highlight is set up
    // and to the left of the lens centre.
    FillRoundRect(strip, Argb(60, 65, 75), 3, 10, 29, 26, 3);
    FillRoundRect(strip, Argb(60, 65, 75), 10, 6, 19, 12, 1.5f);
    FillCircle(strip, Argb(200, 210, 230), 16, 18, 6);
    FillCircle(strip, Argb(40, 70, 140), 16, 18, 4);
    FillCircle(strip, Argb(250, 250, 255), 14.5f, 16.5f, 1.2f);
}

// Drag objects: a box with arrows
void DrawObjectsImage(ImageCanvas& strip, DWORD ink) {
    // The box's top, left and right faces, shaded from light to dark; then four arrowheads whose
    // tips at 1 and 31 point outward.
    FillPolygon(strip, Argb(230, 150, 50), {{10, 13}, {16, 10}, {22, 13}, {16, 16}});
    FillPolygon(strip, Argb(200, 110, 30), {{10, 13}, {16, 16}, {16, 23}, {10, 20}});
    FillPolygon(strip, Argb(160, 80, 20), {{16, 16}, {22, 13}, {22, 20}, {16, 23}});
    FillPolygon(strip, ink, {{16, 1}, {20, 6}, {12, 6}});
    FillPolygon(strip, ink, {{16, 31}, {12, 26}, {20, 26}});
    FillPolygon(strip, ink, {{1, 16}, {6, 12}, {6, 20}});
    FillPolygon(strip, ink, {{31, 16}, {26, 20}, {26, 12}});
}

// Texture Generator: ground colours in four tiles
void DrawTextureGeneratorImage(ImageCanvas& strip, DWORD ink) {
    // Four 12 x 12 tiles meeting at (16,16); the outline and the two dividing lines are drawn over
    // them.
    FillRect(strip, Argb(230, 210, 150), 4, 4, 16, 16);
    FillRect(strip, kGrass, 16, 4, 28, 16);
    FillRect(strip, kRock, 4, 16, 16, 28);
    FillRect(strip, kSnow, 16, 16, 28, 28);
    DrawPolyline(strip, ink, 1, {{4, 4}, {28, 4}, {28, 28}, {4, 28}}, true);
    DrawLine(strip, ink, 16, 4, 16, 28, 1);
    DrawLine(strip, ink, 4, 16, 28, 16, 1);
}

// Terrain Properties: a mountain
void DrawTerrainImage(ImageCanvas& strip, DWORD) {
    // The second, smaller mountain overlaps the first; the grass band drawn last, from y 24 to 29,
    // covers both feet at 26.
    DrawMountain(strip, 14, 4, 13, 26);
    DrawMountain(strip, 24, 12, 8, 26);
    FillRect(strip, kDarkGrass, 1, 24, 31, 29);
}

// Environment Properties: sun and cloud
void DrawEnvironmentImage(ImageCanvas& strip, DWORD) {
    for (int ray = 0; ray < 8; ++ray) {
        // 0.785398 is an eighth of a turn, so the eight rays run evenly from radius 6 to 10 around
        // (12,12); the sun disc of radius 5 is drawn afterwards.
        const float a = (float)ray * 0.785398f;
        DrawLine(strip, Argb(240, 180, 30), 12 + 6 * std::cos(a), 12 + 6 * std::sin(a),
                 12 + 10 * std::cos(a), 12 + 10 * std::sin(a), 2);
    }
    FillCircle(strip, Argb(255, 210, 50), 12, 12, 5);
    // The cloud is drawn twice: grey shapes first, then pale ones about one pixel smaller on the
    // same centres, which leaves a grey rim.
    FillCircle(strip, Argb(120, 130, 150), 17, 22, 5.5f);
    FillCircle(strip, Argb(120, 130, 150), 23, 19, 6.5f);
    FillRoundRect(strip, Argb(120, 130, 150), 11, 21, 30, 28, 3.5f);
    FillCircle(strip, Argb(235, 240, 248), 17, 22, 4.5f);
    FillCircle(strip, Argb(235, 240, 248), 23, 19, 5.5f);
    FillRoundRect(strip, Argb(235, 240, 248), 12, 22, 29, 27, 2.5f);
}

// LOD Settings: one shape in less and less detail
void DrawLevelOfDetailImage(ImageCanvas& strip, DWORD ink) {
    // A circle, a six-sided shape and a triangle, all in the ink colour.
    FillCircle(strip, ink, 8, 11, 6);
    FillPolygon(strip, ink, {{22, 5}, {27, 8}, {28, 14}, {24, 18}, {18, 17}, {16, 11}});
    FillPolygon(strip, ink, {{15, 19}, {22, 30}, {8, 30}});
}

// Object Library: shelved boxes
void DrawObjectLibraryImage(ImageCanvas& strip, DWORD) {
    // Two shelf boards, at y 27 to 30 and 14 to 16, with two boxes standing on each.
    FillRect(strip, Argb(120, 80, 40), 3, 27, 29, 30);
    FillRect(strip, Argb(120, 80, 40), 3, 14, 29, 16);
    FillRect(strip, Argb(60, 140, 200), 5, 5, 13, 14);
    FillRect(strip, Argb(220, 120, 50), 15, 8, 26, 14);
    FillRect(strip, Argb(90, 170, 80), 6, 19, 17, 27);
    FillRect(strip, Argb(200, 70, 90), 19, 21, 27, 27);
}

// Hide Objects: a box struck through
void DrawHideObjectsImage(ImageCanvas& strip, DWORD ink) {
    FillRect(strip, Argb(200, 150, 80), 8, 10, 24, 26);
    FillRect(strip, Argb(230, 180, 110), 8, 10, 24, 14);
    // The stroke, 3.5 wide, crosses the box from its lower left to its upper right.
    DrawLine(strip, ink, 5, 27, 27, 5, 3.5f);
}

// View Objects as Icons: a marker pin
void DrawIconsImage(ImageCanvas& strip, DWORD ink) {
    // A disc and a downward triangle make the pin, and the white disc drawn last is its hole.
    FillCircle(strip, ink, 16, 12, 8);
    FillPolygon(strip, ink, {{9, 15}, {23, 15}, {16, 29}});
    FillCircle(strip, Argb(250, 250, 250), 16, 12, 3.5f);
}

// View Objects as Meshes: a wire cube
void DrawMeshesImage(ImageCanvas& strip, DWORD ink) {
    const CanvasPoint front[4] = {{5, 11}, {21, 11}, {21, 27}, {5, 27}};
    // Each pass draws one front edge, the same edge moved by (6, -6) for the back face, and the
    // edge joining the two corners, so four passes draw all 12 edges.
    for (int i = 0; i < 4; ++i) {
        const CanvasPoint a = front[i], b = front[(i + 1) % 4];
        DrawLine(strip, ink, a.x, a.y, b.x, b.y, 1.6f);
        DrawLine(strip, ink, a.x + 6, a.y - 6, b.x + 6, b.y - 6, 1.6f);
        DrawLine(strip, ink, a.x, a.y, a.x + 6, a.y - 6, 1.6f);
    }
}

// Contents: a question mark
void DrawContentsImage(ImageCanvas& strip, DWORD ink) {
    // A filled disc with the question mark cut out in white: an arc, a stem below it and a dot at
    // y 24.
    FillCircle(strip, ink, 16, 16, 13);
    FillRing(strip, Argb(255, 255, 255), 16, 12, 3.2f, 6, -90, 180);
    FillRect(strip, Argb(255, 255, 255), 14.4f, 14, 17.6f, 20);
    FillCircle(strip, Argb(255, 255, 255), 16, 24, 2);
}

// One entry for each position in kToolbarButtons, 0 to 18; null entries stand at the separators'
// places and leave them blank. The second value is the ink handed to the drawing, passed even to
// images that ignore it.
constexpr TOOL_IMAGE kToolImages[] = {
    {DrawNewLevelImage, kInk},
    {DrawOpenImage, kInk},
    {DrawSaveImage, kInk},
    {nullptr, 0},
    {DrawCameraImage, kInk},
    {DrawObjectsImage, kInk},
    {nullptr, 0},
    {DrawTextureGeneratorImage, kInk},
    {DrawTerrainImage, kInk},
    {DrawEnvironmentImage, kInk},
    {DrawLevelOfDetailImage, Argb(60, 120, 200)},
    {nullptr, 0},
    {DrawObjectLibraryImage, kInk},
    {nullptr, 0},
    {nullptr, 0},
    {DrawHideObjectsImage, Argb(210, 30, 30)},
    {DrawIconsImage, Argb(210, 50, 50)},
    {DrawMeshesImage, Argb(30, 90, 170)},
    {DrawContentsImage, Argb(40, 90, 180)},
};

// The splash picture: mountains over a lake under an evening sky.
ImageCanvas DrawSplash() {
    // The whole canvas is filled with kSky first, then covered from the top down by the layers
    // that follow.
    ImageCanvas picture = MakeImageCanvas(640, 480, kSky);
    // The sky runs from dark blue at the top to orange at row 300, behind the sun and the
    // mountains.
    FillVerticalGradient(picture, Argb(40, 60, 130), Argb(250, 170, 110), 0, 0, 640, 300);
    FillCircle(picture, Argb(255, 230, 150), 470, 210, 40);
    // All three mountains stand on y 320; each later one overlaps the one before it.
    DrawMountain(picture, 180, 70, 230, 320);
    DrawMountain(picture, 420, 110, 200, 320);
    DrawMountain(picture, 600, 150, 140, 320);
    // The dark grass edge follows two sines around y 300 and covers the mountains' feet. The lake
    // gradient from 330 is drawn after it and covers its lower rows.
    FillShape(picture, kDarkGrass, 0, 250, 640, 340, [](float x, float y) {
        return y >= 300.0f - 18.0f * std::sin(x * 0.012f) - 8.0f * std::sin(x * 0.05f);
    });
    FillVerticalGradient(picture, Argb(60, 90, 150), Argb(20, 40, 90), 0, 330, 640, 480);
    FillShape(picture, Argb(255, 230, 150, 110), 430, 330, 510, 480, [](float x, float y) {
        // The reflection sits below the sun at x 470 and widens by 0.2 per row, from a half width
        // of 8 at y 330 to 38 at y 480, inside the 430 to 510 bounds. The y % 6 test keeps three
        // rows and skips three, giving a striped glint.
        const float spread = 8.0f + (y - 330.0f) * 0.2f;
        return std::fabs(x - 470.0f) < spread && (int)y % 6 < 3;
    });
    return picture;
}

} // namespace

const ZdResources* FellmorResources() {
    // Built on the first call only; C++ initialises a function-local static once, and every later
    // call returns the same pointer without drawing the pictures again.
    static const ZdResources* resources = MakeProgramResources(
        kDialogs, kMenus, kAbout,
        {DrawIcon(), DrawToolStrip(kToolImages),
         MakeBandBackground(Argb(236, 240, 232), Argb(200, 212, 196)), DrawSplash(),
         DrawPageIcon(), PROPERTY_PAGE_ICON});
    return resources;
}
