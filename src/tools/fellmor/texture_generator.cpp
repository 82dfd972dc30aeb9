// The Terrain Texture Generator dialog and its outputs.
#include "tools/fellmor/texture_generator.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/files/memfile.h"
#include "engine/images/jpeg_files.h"
#include "engine/images/tga_reader.h"
#include "level/files/level_file.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/terrain/terrain.h"
#include "level/terrain/terrain_geometry.h"
#include "level/terrain/tile_map.h"
#include "platform/win32/common_controls.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/level_reload.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/terrain_texture_synthesis.h"
#include "tools/scene_view/dialog_fields.h"

// One entry per height range, index k for range k + 1. The dialog layout (RANGE_ROW), the field
// table (RANGE_BOUNDS) and the command handler all look their control ids up here, so an id
// changed here changes in all three places.
constexpr RANGE_CONTROLS rangeControls[8] = {
    {1342, 1316, 1317, 1314, 1318}, {1343, 1320, 1321, 1315, 1319}, {1008, 1324, 1325, 1322, 1323},
    {1344, 1328, 1329, 1326, 1327}, {1345, 1332, 1333, 1330, 1331}, {1011, 1336, 1337, 1334, 1335},
    {1012, 1340, 1341, 1338, 1339}, {1350, 1348, 1349, 1346, 1347},
};

namespace {

// The side of the picture the generator makes: the terrain texture's.
constexpr int kOutputSide = TERRAIN_TEXTURE_SIZE;

// A plain message box with only an OK button. When no caption is passed, Windows titles the box
// "Error".
void Tell(HWND owner, const char* text, const char* caption = nullptr) {
    MessageBox(owner, text, caption, MB_OK);
}

// Any range still pointing at a buffer this table owns is detached before the buffer is freed, so
// the level's ranges never point at freed memory. A range pointing at memory from elsewhere keeps
// it. The final reset zeroes every pointer and size in the table.
void FreeRangeTextures() {
    GENERATOR_TEXTURES& t = terrainEditor.generatorTextures;
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        TEXTURE_RANGE& range = levelSettings.ranges[k];
        if (range.pixels == t.pixels[k]) range.pixels = nullptr;
        if (range.slopePixels == t.slopePixels[k]) range.slopePixels = nullptr;
        if (t.pixels[k]) ZD_FREE(t.pixels[k]);
        if (t.slopePixels[k]) ZD_FREE(t.slopePixels[k]);
    }
    t = GENERATOR_TEXTURES{};
}

// Points the level's ranges at the loaded textures.
void AttachRangeTextures() {
    // Every range is overwritten, enabled or not. A disabled range, or one not loaded this time,
    // gets the null pointers and sizes the table holds, which are zeros after FreeRangeTextures.
    const GENERATOR_TEXTURES& t = terrainEditor.generatorTextures;
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        TEXTURE_RANGE& range = levelSettings.ranges[k];
        range.pixels = t.pixels[k];
        range.width = t.width[k];
        range.height = t.height[k];
        range.slopePixels = t.slopePixels[k];
        range.slopeWidth = t.slopeWidth[k];
        range.slopeHeight = t.slopeHeight[k];
    }
}

// The final size is worked out from the level's multiplier, not the generator's, so it follows the
// field while the user types. For example, a 64 by 64 source with multiplier 32 shows "64 by 64"
// and "2048 by 2048".
void ShowSizes(HWND dialog) {
    const TERRAIN_GENERATOR& g = terrainEditor.generator;
    const long M = levelSettings.fractalMultiplier;
    char text[64];
    snprintf(text, sizeof text, "%i by %i", g.sourceWidth, g.sourceHeight);
    SetDlgItemText(dialog, IDC_ORIGINAL_SIZE, text);
    snprintf(text, sizeof text, "%li by %li", g.sourceWidth * M, g.sourceHeight * M);
    SetDlgItemText(dialog, IDC_FINAL_SIZE, text);
}

// What the dialog edits, as its fields show it: the ranges' bounds in the height field's steps
// (the settings keep them x 256), the sun, the noise and the multiplier.
struct GENERATOR_EDITS {
    // Whole steps as the fields show them. ReadDialog multiplies a changed bound by 256 to store
    // it.
    int32_t lower[LEVEL_TEXTURE_RANGES], upper[LEVEL_TEXTURE_RANGES];
    float sun[3];
    int32_t noise, multiplier;
};

// The limits of the fields, which the help gives too: bounds are heights of the height field, a
// multiplier enlarges a height field to at most the 2048 x 2048 picture (which sources can make
// one is the generator's refusal to tell), and the sun is a direction given in whole numbers.
constexpr const LEVEL_SETTING_LIMIT& kRangeLimit =
    LevelSettingLimit(offsetof(LEVEL_SETTINGS, ranges[0].lowerHeight));
// The highest bound a field accepts, in steps: the stored limit divided by 256.
constexpr int kHighestHeight = (int)(kRangeLimit.high / 256);
constexpr const LEVEL_SETTING_LIMIT& kMultiplierLimit =
    LevelSettingLimit(offsetof(LEVEL_SETTINGS, fractalMultiplier));
// The multiplier field goes up to the picture side, which is the multiplier a source one pixel
// wide would need.
static_assert(kMultiplierLimit.high == TERRAIN_TEXTURE_SIZE);
// The sun fields accept -1000 to 1000. FillDialog clamps the stored sun into the same span so that
// what is shown always reads back.
constexpr double kSunLimit = 1000;
// The same cap the synthesis puts on the noise amount when it uses it.
constexpr int kNoiseLimit = 255;
constexpr const char* kCaption = "Terrain Texture Generator";
// The generator's source: the level's height field.
constexpr const char* kGeneratorSource = "height.tga";

// One whole-number field from 0 to `highest`, stored at byte offset `at` in GENERATOR_EDITS.
#define GENERATOR_INTEGER(id, at, name, highest, typed)                                            \
    {                                                                                              \
        .control = id, .kind = FIELD_INTEGER, .offset = at, .label = name, .low = 0,               \
        .high = highest, .limit = typed                                                            \
    }
// Both bound fields of range k: its lower and upper values at the k-th int32_t of each array.
// `number` is glued into the label, so range index 2 is labelled "Range 3 Lower" and "Range 3
// Upper".
#define RANGE_BOUNDS(k, number)                                                                    \
    GENERATOR_INTEGER(rangeControls[k].lower,                                                      \
                      offsetof(GENERATOR_EDITS, lower) + (k) * sizeof(int32_t),                    \
                      "Range " number " Lower", kHighestHeight, 4),                                \
        GENERATOR_INTEGER(rangeControls[k].upper,                                                  \
                          offsetof(GENERATOR_EDITS, upper) + (k) * sizeof(int32_t),                \
                          "Range " number " Upper", kHighestHeight, 4)
// One component of the sun, read as a real number but shown with "%.0f", so no fraction is
// displayed.
#define SUN_FIELD(id, n, name)                                                                     \
    {                                                                                              \
        .control = id, .kind = FIELD_REAL,                                                         \
        .offset = offsetof(GENERATOR_EDITS, sun) + (n) * sizeof(float), .label = name,             \
        .format = "%.0f", .low = -kSunLimit, .high = kSunLimit, .limit = 12                        \
    }

// The multiplier field is kept on its own so FollowMultiplier can read just this one field while
// the user types. The full table below holds the same entry.
constexpr DIALOG_FIELD kMultiplierField =
    LevelSettingField(IDC_FRACTAL_MULTIPLIER, offsetof(GENERATOR_EDITS, multiplier),
                      offsetof(LEVEL_SETTINGS, fractalMultiplier), nullptr, 5, DIALOG_READ_LIMIT);
// Twenty-one fields in order: sixteen range bounds, three sun components, the noise amount and the
// multiplier.
constexpr DIALOG_FIELD kGeneratorFields[] = {
    RANGE_BOUNDS(0, "1"),
    RANGE_BOUNDS(1, "2"),
    RANGE_BOUNDS(2, "3"),
    RANGE_BOUNDS(3, "4"),
    RANGE_BOUNDS(4, "5"),
    RANGE_BOUNDS(5, "6"),
    RANGE_BOUNDS(6, "7"),
    RANGE_BOUNDS(7, "8"),
    SUN_FIELD(IDC_SUN_X, 0, "Sun Position x"),
    SUN_FIELD(IDC_SUN_Y, 1, "Sun Position y"),
    SUN_FIELD(IDC_SUN_Z, 2, "Sun Position z"),
    GENERATOR_INTEGER(IDC_NOISE_AMOUNT, offsetof(GENERATOR_EDITS, noise), "Random Noise Amount",
                      kNoiseLimit, 12),
    kMultiplierField,
};
static_assert(DialogFieldsValid(kGeneratorFields));

// A stored height as a whole number of the field's steps; a height no field can show reads 0.
int32_t StepsOf(float height) {
    // Truncates toward zero. A stored 1000 gives 3.906, which reads as 3; a stored -300 reads as
    // -1. NaN fails both comparisons and reads as 0.
    const double steps = (double)height / 256;
    return steps > -2147483648.0 && steps < 2147483647.0 ? (int32_t)steps : 0;
}

// The values the dialog shows now. ReadDialog also uses them as the baseline for deciding which
// bounds the user changed.
GENERATOR_EDITS GeneratorEdits() {
    const LEVEL_SETTINGS& s = levelSettings;
    const TERRAIN_GENERATOR& g = terrainEditor.generator;
    GENERATOR_EDITS edits = {};
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        edits.lower[k] = StepsOf(s.ranges[k].lowerHeight);
        edits.upper[k] = StepsOf(s.ranges[k].upperHeight);
    }
    memcpy(edits.sun, g.sun, sizeof edits.sun);
    edits.noise = g.noise;
    edits.multiplier = s.fractalMultiplier;
    return edits;
}

void FillDialog(HWND dialog) {
    // The sun is given in whole numbers: what the dialog shows is what the generator uses.
    for (float& axis : terrainEditor.generator.sun)
        axis = std::isfinite(axis)
                   ? std::clamp(std::trunc(axis), (float)-kSunLimit, (float)kSunLimit)
                   : 0.0f;
    // This runs after the sun is normalised, so the copy taken here holds the whole numbers. For
    // example, 1234.7 becomes 1000, -3.9 becomes -3, and NaN becomes 0.
    const GENERATOR_EDITS edits = GeneratorEdits();
    ShowDialogFields(dialog, kGeneratorFields, &edits);
    const LEVEL_SETTINGS& s = levelSettings;
    // The enable boxes and texture names are not in the field table, so they are written here.
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        const RANGE_CONTROLS& c = rangeControls[k];
        CheckDlgButton(dialog, c.enable, s.ranges[k].enabled ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(dialog, c.name, s.ranges[k].textureFile);
    }
    CheckDlgButton(dialog, IDC_ENABLE_SHADOWS,
                   terrainEditor.generator.shadows ? BST_CHECKED : BST_UNCHECKED);
    ShowSizes(dialog);
}

// Reads the ranges, sun, noise and multiplier back from the dialog. False, with nothing stored,
// after telling the user of a field outside its range or an enabled range whose lower height is
// above its upper one.
bool ReadDialog(HWND dialog) {
    // The shown values are kept for comparison. A stored 1000 shows as 3; if the user leaves it at
    // 3, the stored height stays 1000 instead of becoming 768.
    const GENERATOR_EDITS shown = GeneratorEdits();
    GENERATOR_EDITS edits = shown;
    // A field outside its range returns here, before any check or store, so the level is left
    // unchanged.
    if (!ReadDialogFields(dialog, kGeneratorFields, &edits, kCaption)) return false;
    bool enabled[LEVEL_TEXTURE_RANGES];
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        enabled[k] = IsDlgButtonChecked(dialog, rangeControls[k].enable) == BST_CHECKED;
        // Only enabled ranges are checked, so a disabled range may keep a lower bound above its
        // upper one. Equal bounds are accepted.
        if (!enabled[k] || edits.lower[k] <= edits.upper[k]) continue;
        char text[200];
        snprintf(text, sizeof text,
                 "Range %d must not begin above its end: its Lower, %d, is above its Upper, %d.",
                 k + 1, (int)edits.lower[k], (int)edits.upper[k]);
        MessageBox(dialog, text, kCaption, MB_OK | MB_ICONEXCLAMATION);
        // Puts the cursor in the offending Lower field so the user can correct it at once.
        SetFocus(GetDlgItem(dialog, rangeControls[k].lower));
        return false;
    }
    LEVEL_SETTINGS& s = levelSettings;
    // This is reached only after every check has passed, so a refusal never leaves a partly stored
    // dialog.
    for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k) {
        TEXTURE_RANGE& range = s.ranges[k];
        range.enabled = enabled[k];
        // A bound left as shown keeps the height it had, also between two steps.
        if (edits.lower[k] != shown.lower[k]) range.lowerHeight = (float)edits.lower[k] * 256;
        if (edits.upper[k] != shown.upper[k]) range.upperHeight = (float)edits.upper[k] * 256;
    }
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    memcpy(g.sun, edits.sun, sizeof g.sun);
    g.noise = edits.noise;
    // The multiplier goes to the level settings only. GenerateImage copies it into the generator
    // just before a run.
    s.fractalMultiplier = edits.multiplier;
    return true;
}

// The multiplier as it is typed: the final size follows it at once while it is one the field
// takes.
void FollowMultiplier(HWND dialog) {
    // A value the field refuses leaves the level's multiplier as it was, but the sizes are still
    // redrawn from it.
    GENERATOR_EDITS edits = GeneratorEdits();
    if (ReadDialogField(dialog, kMultiplierField, &edits, nullptr))
        levelSettings.fractalMultiplier = edits.multiplier;
    ShowSizes(dialog);
}

// The synthesis reports here: the status line and the progress bar, and the windows repaint.
void ShowStatus(void*, const char* text) {
    // Writes into the dialog GenerateImage records in generatorRun before the run starts. The
    // context pointer is unused.
    SetDlgItemText(terrainEditor.generatorRun.dialog, IDC_GENERATOR_STATUS, text);
}

// The bar's range is 0 to N, so the phase's progress is scaled to that range. For example, done
// 1024 of a 4096-unit phase with N = 2048 puts the bar at 512.
void ShowProgress(void*, int done, int total) {
    const int N = terrainEditor.generator.outputSize;
    SendMessage(terrainEditor.generatorRun.progressBar, PBM_SETPOS,
                (WPARAM)(total > 0 ? (long long)done * N / total : 0), 0);
    MSG message;
    // This callback runs on the thread that started the run, so pumping messages here keeps the
    // windows repainting during long phases. Commands arriving meanwhile reach the dialog
    // procedure, which ignores them while generatorRun.running is set.
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT is removed from the queue by the pump, so it is posted again for the main
            // loop to see after the run. Pumping then stops.
            PostQuitMessage((int)message.wParam);
            break;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

// Why the last load of the generator's source failed, as the level loader words it.
std::string sourceFailure;

// Why the source cannot give a 2048 x 2048 picture with any multiplier, in the words Open uses
// for a height field of that size; empty when it can.
std::string SourceRefusal() {
    const TERRAIN_GENERATOR& g = terrainEditor.generator;
    // Without a source, the loader's wording from the last failed load is preferred. The generic
    // text is used only when no load has failed.
    if (!g.source)
        return !sourceFailure.empty() ? sourceFailure
                                      : std::string("The generator has no height field: ") +
                                            kGeneratorSource + " was not read.";
    // Every side a level's height field may have divides the picture's side.
    static_assert(kOutputSide % TERRAIN_MAX_CELLS == 0);
    // CheckTerrainMapSize fills this buffer with its reason when it refuses the size. When it
    // accepts, an empty string is returned.
    char text[_MAX_PATH + 200];
    if (CheckTerrainMapSize(ResolvePath(kGeneratorSource).c_str(), g.sourceWidth, g.sourceHeight,
                            text, sizeof text))
        return "";
    return text;
}

// Why a range texture that did not load cannot be used: it is missing, or not a JPEG the
// generator reads. The file is named as it lies in its folder.
std::string RangeTextureFailure(const char* path) {
    // errno is cleared first so a stale code is not appended. If the file opens, it exists but did
    // not decode. If it does not open, the open's errno, when set, is named.
    errno = 0;
    if (ZD_MEMFILE* file = ZD_MemFileOpen(path)) {
        ZD_MemFileClose(file);
        return ResolvePath(path) +
               " cannot be a range texture: it is not a JPEG image the generator can read (a "
               "colour or grey JPEG; CMYK JPEGs and other formats are not read).";
    }
    return "Cannot open the range texture " + ResolvePath(path) +
           (errno ? std::string(": ") + strerror(errno) : std::string()) + ".";
}

} // namespace

// The checks run in order: some range enabled, then a usable source, then sourceWidth x multiplier
// equal to 2048. A 64-wide source needs multiplier 32; a 128-wide one needs 16. An empty result
// means the generator may run.
std::string GeneratorRefusal() {
    const LEVEL_SETTINGS& s = levelSettings;
    bool anyEnabled = false;
    for (const TEXTURE_RANGE& range : s.ranges) anyEnabled |= range.enabled != 0;
    if (!anyEnabled)
        return "Enable at least one height range: every pixel takes its colour from one.";
    const std::string refusal = SourceRefusal();
    if (!refusal.empty()) return refusal;
    if ((long)terrainEditor.generator.sourceWidth * s.fractalMultiplier != kOutputSide)
        return "Change the fractal expansion multiplier so the final image dimensions are "
               "2048x2048.";
    return "";
}

namespace {

// The steps run in order: read and check the dialog, copy the multiplier, load the range textures,
// show the progress bar, synthesise, write the outputs, then release the colours, the bar and the
// run state. Each early return leaves no bar or progress sink behind.
void GenerateImage(HWND dialog) {
    if (!ReadDialog(dialog)) return;
    const std::string refusal = GeneratorRefusal();
    if (!refusal.empty()) {
        Tell(dialog, refusal.c_str());
        return;
    }
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    // GenerateHeightData reads the multiplier from here, not from the level settings.
    g.multiplier = levelSettings.fractalMultiplier;
    char failed[64] = "";
    if (!LoadRangeTextures(failed, sizeof failed)) {
        Tell(dialog, RangeTextureFailure(failed).c_str());
        return;
    }
    const int N = kOutputSide;
    // The running flag is set before the bar exists, so commands delivered by ShowProgress's
    // message pump are ignored for the whole run.
    terrainEditor.generatorRun = {true, dialog, nullptr};
    terrainEditor.generatorRun.progressBar =
        CreateWindowEx(0, PROGRESS_CLASS, "Progress", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10,
                       230, 30, dialog, nullptr, shellState.instance, nullptr);
    SendMessage(terrainEditor.generatorRun.progressBar, PBM_SETRANGE32, 0, N);
    SendMessage(terrainEditor.generatorRun.progressBar, PBM_SETSTEP, 1, 0);
    // The progress callbacks are installed for this run only and cleared at once afterwards, so no
    // other run reports into this dialog.
    g.progress = {ShowStatus, ShowProgress, nullptr};
    // The texture is made only when the height data was made.
    const bool made = GenerateHeightData() && GenerateTerrainTexture();
    g.progress = {};
    const bool written = made && WriteGeneratorOutputs(dialog);
    // The caller frees the colour buffer. The height grid stays for the next run to reuse.
    if (g.colours) ZD_FREE(g.colours);
    g.colours = nullptr;
    DestroyWindow(terrainEditor.generatorRun.progressBar);
    terrainEditor.generatorRun = {};
    // A write failure is reported by WriteGeneratorOutputs itself, so only a synthesis failure is
    // reported here.
    if (!made) Tell(dialog, "The terrain texture could not be generated.");
    SetDlgItemText(dialog, IDC_GENERATOR_STATUS,
                   written ? "Terrain Generated..." : "The terrain was not generated.");
}

// Ends the dialog: 1 when the level is to be saved and reloaded.
void ExitGenerator(HWND dialog) {
    // The file is looked for in the current folder, which is the level folder. A texture left by
    // an earlier session also counts as generated.
    if (!ZD_FileExists("terrain.jpg")) {
        Tell(dialog, "You must generate the terrain at least once.");
        EndDialog(dialog, 0);
        return;
    }
    EndDialog(dialog, 1);
}

// The chosen name goes straight into the level's range. The label is updated only when the choice
// succeeded.
void ChooseTexture(HWND dialog, int k) {
    if (ChooseRangeTexture(dialog, levelSettings.ranges[k].textureFile))
        SetDlgItemText(dialog, rangeControls[k].name, levelSettings.ranges[k].textureFile);
}

std::string Upper(std::string text) {
    // The cast to unsigned char keeps toupper defined for characters above 127.
    for (char& c : text) c = (char)toupper((unsigned char)c);
    return text;
}

// The folder part of a path, "." without one.
std::string FolderOf(const std::string& path) {
    // The trailing slash is kept: "a/b/c.jpg" gives "a/b/".
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The last part of a path.
std::string FileNameOf(const std::string& path) {
    // "a\\b.jpg" gives "b.jpg", and a bare name is returned as it is.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFolder(const std::string& a, const std::string& b) {
    // Both paths are resolved to canonical absolute form. If either cannot be resolved, the
    // folders count as different, so the caller attempts the copy.
    char* x = realpath(a.c_str(), nullptr);
    char* y = realpath(b.c_str(), nullptr);
    const bool same = x && y && strcmp(x, y) == 0;
    free(x);
    free(y);
    return same;
}

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

// One row of the range table at dialog y. The edit fields sit 1 unit higher and the button 2 units
// higher so they line up with the check box text. ES_NUMBER lets only digits be typed into the
// bounds.
#define RANGE_ROW(k, label, y)                                                                     \
    DlgAutoCheckBox(label, rangeControls[k].enable, 7, y, 44, 10),                                 \
        DlgEditText(rangeControls[k].lower, 54, y - 1, 24, 12, ES_NUMBER),                         \
        DlgEditText(rangeControls[k].upper, 82, y - 1, 24, 12, ES_NUMBER),                         \
        DlgPushButton("Choose Texture", rangeControls[k].choose, 110, y - 2, 56, 13),              \
        DlgLText("", rangeControls[k].name, 170, y, 70, 8)

constexpr ZdDialogItem kTextureGeneratorItems[] = {
    DlgLText("Lower", IDC_STATIC, 54, 24, 24, 8),
    DlgLText("Upper", IDC_STATIC, 82, 24, 24, 8),
    DlgLText("Texture", IDC_STATIC, 170, 24, 60, 8),
    RANGE_ROW(0, "Range 1", 36),
    RANGE_ROW(1, "Range 2", 52),
    RANGE_ROW(2, "Range 3", 68),
    RANGE_ROW(3, "Range 4", 84),
    RANGE_ROW(4, "Range 5", 100),
    RANGE_ROW(5, "Range 6", 116),
    RANGE_ROW(6, "Range 7", 132),
    RANGE_ROW(7, "Range 8", 148),
    DlgLText("Sun Position:", IDC_STATIC, 252, 8, 60, 8),
    DlgLText("x:", IDC_STATIC, 252, 22, 10, 8),
    DlgEditText(IDC_SUN_X, 264, 20, 36, 12, ES_AUTOHSCROLL),
    DlgLText("y:", IDC_STATIC, 252, 38, 10, 8),
    DlgEditText(IDC_SUN_Y, 264, 36, 36, 12, ES_AUTOHSCROLL),
    DlgLText("z:", IDC_STATIC, 252, 54, 10, 8),
    DlgEditText(IDC_SUN_Z, 264, 52, 36, 12, ES_AUTOHSCROLL),
    DlgLText("Random Noise Amount:", IDC_STATIC, 252, 72, 80, 8),
    DlgEditText(IDC_NOISE_AMOUNT, 336, 70, 30, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Enable Shadows", IDC_ENABLE_SHADOWS, 252, 88, 80, 10),
    DlgLText("Fractal Expansion Multiplier:", IDC_STATIC, 252, 106, 96, 8),
    DlgEditText(IDC_FRACTAL_MULTIPLIER, 350, 104, 24, 12, ES_NUMBER),
    DlgPushButton("Reload Heightfield", IDC_RELOAD_HEIGHTFIELD, 252, 122, 76, 14),
    DlgLText("Original Dimensions:", IDC_STATIC, 252, 142, 70, 8),
    DlgLText("", IDC_ORIGINAL_SIZE, 326, 142, 60, 8),
    DlgLText("Final Dimensions:", IDC_STATIC, 252, 154, 70, 8),
    DlgLText("", IDC_FINAL_SIZE, 326, 154, 60, 8),
    DlgLText("Ready...", IDC_GENERATOR_STATUS, 7, 169, 200, 12, SS_SUNKEN),
    DlgDefPushButton("Generate Image", IDC_GENERATE_IMAGE, 252, 168, 64, 14),
    DlgPushButton("Exit", IDCANCEL, 322, 168, 56, 14),
};

} // namespace

extern const ZdDialogTemplate textureGeneratorDialogTemplate = {IDD_TEXTURE_GENERATOR,
                                                                kDialogStyle,
                                                                0,
                                                                0,
                                                                0,
                                                                386,
                                                                189,
                                                                "Terrain Texture Generator",
                                                                "MS Sans Serif",
                                                                8,
                                                                kTextureGeneratorItems};

int LoadGeneratorHeightfield(const char* fileName) {
    // A multiplier below 1 is raised to 1 before the output size is worked out from it.
    if (levelSettings.fractalMultiplier < 1) levelSettings.fractalMultiplier = 1;
    TERRAIN_GENERATOR& g = terrainEditor.generator;
    // The old source is freed before loading. A failed load therefore leaves no source and zero
    // sizes, and SourceRefusal reports sourceFailure.
    if (g.source) ZD_FREE(g.source);
    int width = 0, height = 0;
    g.source = ZD_LoadTGA(fileName, &width, &height);
    g.sourceWidth = g.source ? width : 0;
    g.sourceHeight = g.source ? height : 0;
    g.multiplier = levelSettings.fractalMultiplier;
    g.outputSize = g.sourceWidth * g.multiplier;
    if (!g.source) {
        // The level loader's words for the same file: Open and Reload give one reason.
        sourceFailure = HeightMapFailure(fileName, 1);
        // The owner is the main window, because this also runs when no generator dialog is open.
        Tell(shellState.mainWindow, sourceFailure.c_str(), kCaption);
        return 0;
    }
    // Cleared on success so SourceRefusal goes on to check the size instead of repeating an old
    // reason.
    sourceFailure.clear();
    return 1;
}

int LoadRangeTextures(char* failed, size_t failedSize) {
    // The previous run's textures are released first, so each call loads afresh from the files
    // named now.
    FreeRangeTextures();
    GENERATOR_TEXTURES& t = terrainEditor.generatorTextures;
    const char* missing = nullptr;
    // Enabled ranges are loaded in order, stopping at the first file that fails. A range's slope
    // texture is tried only when its main texture loaded.
    for (int k = 0; k < LEVEL_TEXTURE_RANGES && !missing; ++k) {
        const TEXTURE_RANGE& range = levelSettings.ranges[k];
        if (!range.enabled) continue;
        t.pixels[k] = ZD_LoadJPG(range.textureFile, &t.width[k], &t.height[k]);
        if (!t.pixels[k]) missing = range.textureFile;
        if (!missing && range.slopeEnable) {
            t.slopePixels[k] =
                ZD_LoadJPG(range.slopeTextureFile, &t.slopeWidth[k], &t.slopeHeight[k]);
            if (!t.slopePixels[k]) missing = range.slopeTextureFile;
        }
    }
    // The ranges are attached even after a failure, so whatever did load is what the ranges point
    // at.
    AttachRangeTextures();
    // `failed` receives the first failing name, truncated to failedSize.
    if (missing && failed && failedSize > 0) snprintf(failed, failedSize, "%s", missing);
    return missing ? 0 : 1;
}

void FreeGeneratorSource() {
    // The order matters: the ranges are detached and the buffers freed before the struct is reset.
    // A reset done first would lose the pointers without freeing them. The reset also restores the
    // sun, noise, shadows and random seed.
    FreeRangeTextures();
    FreeTerrainGeneratorGrids();
    if (terrainEditor.generator.source) ZD_FREE(terrainEditor.generator.source);
    terrainEditor.generator = TERRAIN_GENERATOR{};
}

int ChooseRangeTexture(HWND dialog, char* textureName) {
    // The buffer starts as "*.jpg" for the chooser. A choice counts only when the chooser succeeds
    // and returns a non-empty name.
    char file[_MAX_PATH] = "*.jpg";
    const bool chosen =
        ChooseFile(dialog, file, "Choose JPEG File", "JPG Files (*.jpg)\0*.jpg\0\0") && file[0];
    // The chooser leaves the current folder where the file was chosen.
    const std::string level = levelSettings.levelFolder;
    // The current folder is restored on cancel as well, because later relative names such as
    // terrain.jpg depend on it.
    SetCurrentDirectory(level.c_str());
    if (!chosen) return 0;
    const std::string path = file;
    const size_t slash = path.find_last_of("/\\");
    const std::string name = Upper(slash == std::string::npos ? path : path.substr(slash + 1));
    char text[2 * _MAX_PATH + 200];
    // The limit follows from the 32-byte copy into textureName below: 31 characters plus the
    // terminator.
    if (name.size() > 31) {
        snprintf(text, sizeof text,
                 "The name %s is too long for a range texture (31 characters at most).",
                 name.c_str());
        Tell(dialog, text, "Choose JPEG File");
        return 0;
    }
    // A file the generator cannot read is refused now, not when Generate Image needs it.
    int width = 0, height = 0;
    // The file is decoded once only to test it; the pixels are dropped straight away.
    uint8_t* pixels = ZD_LoadJPG(path.c_str(), &width, &height);
    if (!pixels) {
        Tell(dialog, RangeTextureFailure(path.c_str()).c_str(), "Choose JPEG File");
        return 0;
    }
    ZD_FREE(pixels);
    // The level loads its range textures from its own folder: one from elsewhere is copied in.
    if (!SameFolder(FolderOf(path), level)) {
        const std::string copy = level + "/" + name;
        // An existing file is checked for first so its name can be given. CopyFile with TRUE would
        // also refuse to overwrite it, but with a less specific error.
        if (ZD_FileExists(copy.c_str())) {
            snprintf(text, sizeof text,
                     "The level folder already has a file %s: choose that one, or rename yours.",
                     FileNameOf(ResolvePath(copy.c_str())).c_str());
            Tell(dialog, text, "Choose JPEG File");
            return 0;
        }
        errno = 0;
        if (!CopyFile(path.c_str(), copy.c_str(), TRUE)) {
            // If CopyFile sets no errno, EIO stands in so the message always has a reason.
            const int error = errno ? errno : EIO;
            const std::string file = WrittenFile(copy);
            const std::string message = path + " could not be copied into the level folder as " +
                                        file + ": " + ZdReplacementFailure(file.c_str(), error) +
                                        ".";
            Tell(dialog, message.c_str(), "Choose JPEG File");
            return 0;
        }
    }
    snprintf(textureName, 32, "%s", name.c_str());
    return 1;
}

int WriteGeneratorOutputs(HWND owner) {
    const TERRAIN_GENERATOR& g = terrainEditor.generator;
    const int N = g.outputSize, W = g.sourceWidth, H = g.sourceHeight;
    // The texture and the tile map over it go together: neither is written unless both can be.
    std::string refused;
    // Checked before anything is built or written, so a file that cannot be replaced stops the run
    // with both old files in place.
    if (!ZdReplacementsPossible({"terrain.jpg", "map1.jmm"}, &refused)) {
        const int error = errno;
        const std::string file = WrittenFile(refused);
        const std::string text = "Could not write " + file + ": " +
                                 ZdReplacementFailure(file.c_str(), error) +
                                 ". The level keeps the texture and the tile map it had.";
        Tell(owner, text.c_str());
        return 0;
    }
    // Each cell names the texture page over it, counted from 1 row by row.
    std::vector<uint16_t> tiles((size_t)W * (size_t)H);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) tiles[(size_t)i * W + j] = TerrainPageTile(i, j, W);
    const uint16_t attributes[TILE_MAP_ATTRIBUTES] = {};
    const uint8_t record[TILE_MAP_RECORD_SIZE] = {};
    // The writer takes the map's size from its slot, which keeps the loaded map's otherwise.
    const auto loadedSize = tileMapSizes[0];
    // The slot is set to the new size only for this write. It is restored at 1150 if either file
    // fails, and keeps the new size on success.
    tileMapSizes[0] = {(int16_t)W, (int16_t)H};
    std::string writing;
    int writerError = 0, setError = 0;
    bool written = false;
    {
        ZdReplacementSetScope set;
        errno = 0;
        // Written at JPEG quality 90 from the N x N colour buffer.
        written = ZD_SaveJPG("terrain.jpg", 90, (const uint8_t*)g.colours, N, N);
        if (!written) writing = "terrain.jpg";
        if (written) {
            errno = 0;
            written = WriteTileMap(0, "map1.jmm", tiles.data(), attributes, record, 1);
            if (!written) writing = "map1.jmm";
        }
        // The writers' errno is captured before Finish, which may change it. FailedFileOfSet then
        // gets both codes to work out which file failed and why.
        writerError = errno;
        written = set.Finish(written);
        setError = errno;
    }
    if (!written) {
        tileMapSizes[0] = loadedSize;
        int error = 0;
        const std::string file = FailedFileOfSet(writing, writerError, setError, &error);
        const std::string text = "Could not write " + file + ": " +
                                 ZdReplacementFailure(file.c_str(), error) + ". " +
                                 ZdUnchangedText("Nothing was changed: the level keeps the "
                                                 "texture and the tile map it had.");
        Tell(owner, text.c_str());
        return 0;
    }
    if (const std::string kept = ZdKeptOldFilesText(); !kept.empty()) Tell(owner, kept.c_str());
    // The page step is worked out from the source width and applied only when a terrain is loaded.
    if (levelTerrain) {
        const int step = TerrainPageStep(W);
        terrainState.pageStep = step;
        terrainState.pageStepInverse = 1.0f / (float)step;
    }
    return 1;
}

INT_PTR CALLBACK TextureGeneratorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // After this, relative names such as height.tga, terrain.jpg and map1.jmm resolve against
        // the level folder.
        ZD_SwitchToStartPath();
        SetCurrentDirectory(levelSettings.levelFolder);
        FillDialog(dialog);
        return TRUE;
    case WM_COMMAND: {
        // While the synthesis runs the dialog only repaints.
        if (terrainEditor.generatorRun.running) return TRUE;
        const int id = LOWORD(wParam);
        // Each range's Choose Texture button is matched by its index.
        for (int k = 0; k < LEVEL_TEXTURE_RANGES; ++k)
            if (id == rangeControls[k].choose) {
                ChooseTexture(dialog, k);
                return TRUE;
            }
        switch (id) {
        case IDC_ENABLE_SHADOWS:
            terrainEditor.generator.shadows =
                IsDlgButtonChecked(dialog, IDC_ENABLE_SHADOWS) == BST_CHECKED;
            return TRUE;
        case IDC_FRACTAL_MULTIPLIER:
            // Only text changes are followed; other notifications from this field are ignored.
            if (HIWORD(wParam) == EN_CHANGE) FollowMultiplier(dialog);
            return TRUE;
        case IDC_RELOAD_HEIGHTFIELD:
            // The result is not checked. After a failure the load has already told the user, and
            // the sizes show 0 by 0.
            LoadGeneratorHeightfield(kGeneratorSource);
            ShowSizes(dialog);
            return TRUE;
        case IDC_GENERATE_IMAGE:
            GenerateImage(dialog);
            return TRUE;
        case IDCANCEL:
            ExitGenerator(dialog);
            return TRUE;
        }
        // Unhandled commands fall through to FALSE.
        break;
    }
    case WM_CLOSE:
        // A close request during a run is ignored until the run ends.
        if (!terrainEditor.generatorRun.running) ExitGenerator(dialog);
        return TRUE;
    }
    return FALSE;
}

void ShowTextureGeneratorDialog(HWND owner) {
    const INT_PTR result = DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_TEXTURE_GENERATOR),
                                     owner, TextureGeneratorDlgProc);
    // Only ExitGenerator's result of 1 continues, which happens when terrain.jpg exists. A 0
    // result, or DialogBox failing with -1, returns here.
    if (result != 1) return;
    // The ranges and the multiplier are the level's: they are saved with it, and a level with a
    // terrain is loaded again to show its new texture.
    if (levelTerrain) {
        ReloadEditedLevel();
    } else if (levelSettings.levelFolder[0] && SetCurrentDirectory(levelSettings.levelFolder)) {
        WriteEditedLevelFile();
    }
}
