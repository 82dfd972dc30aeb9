// The object editor's commands through its main window: editor state, menu check marks, which
// modeless dialog exists, the control bar's boxes and trackbar, and the frame step over ticks.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/scene/camera.h"
#include "engine/shaders/shaders.h"
#include "platform/win32/user_input.h"
#include "red_square.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/scene_view/background_fog.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/png_writer.h"

namespace {

using EditorCommands = ObjectEditorTest;

int TrackbarPosition() {
    return (int)SendMessage(editor.frameTrackbar, TBM_GETPOS, 0, 0);
}

} // namespace

// The program starts from the editor's values whatever the state held before: once its window
// is made, before its main routine loads the light icon, the light icon's scale (at 0 a new
// light is placed on the camera and the icon is not seen), the speed, "none" for the background
// texture and the icon's material (0 names the first of each table).
TEST(EditorStart, StartsWithTheEditorsValues) {
    memset(&editor, 0, sizeof editor);
    HINSTANCE module = MakeHeadlessEditorWindow();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(editor.lightIconScale, 10.0f);
    EXPECT_EQ(editor.speedFactor, 1.0f);
    EXPECT_EQ(sceneView.backgroundTexture, -1);
    EXPECT_EQ(editor.iconMaterial, -1);
    EXPECT_EQ(editor.multitextureStages, 2);
    EXPECT_EQ(editor.spriteScale, 1.0f);
    StopHeadlessEditor(module, false);
}

// Once the program has shut down and its window is gone, its records are back at their start
// values: no handle of a destroyed control, no procedure it had, no pointer to what shutdown
// freed, nothing left of the last open.
TEST(EditorStart, EndsAtTheEditorsValues) {
    HINSTANCE module = StartHeadlessEditor(MORVANE_PROGRAM_DIR);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(editor.speedComboProc, nullptr);
    ASSERT_NE(sceneView.motionComboProc, nullptr);
    ASSERT_NE(editor.lightIconEntity, nullptr);
    editor.lightIconScale = 2.0f;
    strcpy(editor.unloadedTextures, "stale.tga\n");
    StopHeadlessEditor(module, true);
    EXPECT_EQ(editor.speedCombo, nullptr);
    EXPECT_EQ(editor.speedComboProc, nullptr);
    EXPECT_EQ(editor.frameTrackbarProc, nullptr);
    EXPECT_EQ(sceneView.motionComboProc, nullptr);
    EXPECT_EQ(sceneView.rebar, nullptr);
    EXPECT_EQ(sceneView.userCamera, nullptr);
    EXPECT_EQ(editor.lightIconEntity, nullptr);
    EXPECT_EQ(editor.lightIconScale, 10.0f);
    EXPECT_STREQ(editor.unloadedTextures, "");
    EXPECT_EQ(editor.viewport.width, 0.0f);
}

namespace {

TEST_F(EditorCommands, StartUpCheckTheHardwarePipelineAndClearTheTables) {
    EXPECT_EQ(zdRenderState.transformMode, 1);
    EXPECT_TRUE(HeadlessMenuChecked(window, IDM_USE_D3D_PIPELINE));
    EXPECT_FALSE(HeadlessMenuChecked(window, IDM_FLY_MODE));
    EXPECT_EQ(FindFreeInstanceSlot(), 0);
    EXPECT_EQ(FindFreeObjectSlot(), 0);
    EXPECT_EQ(FindLastInstanceSlot(), 0);
    EXPECT_EQ(sceneView.headLight.count, 1);
    EXPECT_FLOAT_EQ(editor.speedFactor, 1.0f);
    EXPECT_EQ(zdLightState.activeLights.capacity, ACTIVE_LIGHT_CAPACITY);
    EXPECT_EQ(sceneView.userCamera->near, 10.0f);
}

// Each toggle twice: the state and the check mark follow it, and the second use restores both.
TEST_F(EditorCommands, TogglesKeepTheirCheckMarks) {
    struct Toggle {
        int command;
        int (*state)();
        int start;
    };
    const Toggle toggles[] = {
        {IDM_FLY_MODE, [] { return (int)sceneView.flyMode; }, 0},
        {IDM_ROTATION_INERTIA, [] { return (int)sceneView.rotationInertia; }, 0},
        {IDM_USE_D3D_PIPELINE, [] { return (int)zdRenderState.transformMode; }, 1},
        {IDM_ENABLE_VERTEX_SHADERS, [] { return zdEngine.useVertexShaders; }, 0},
        {IDM_ENABLE_PIXEL_SHADERS, [] { return zdEngine.usePixelShaders; }, 0},
    };
    for (const Toggle& toggle : toggles) {
        EXPECT_EQ(toggle.state(), toggle.start) << toggle.command;
        Command(toggle.command);
        EXPECT_EQ(toggle.state(), !toggle.start) << toggle.command;
        EXPECT_EQ(HeadlessMenuChecked(window, toggle.command), !toggle.start) << toggle.command;
        Command(toggle.command);
        EXPECT_EQ(toggle.state(), toggle.start) << toggle.command;
        EXPECT_EQ(HeadlessMenuChecked(window, toggle.command), (bool)toggle.start)
            << toggle.command;
    }
}

// Playback buttons from a given frame: the frame, the pause state and the trackbar after.
TEST_F(EditorCommands, PlaybackButtonsMoveTheFrame) {
    struct Case {
        int command;
        float frame;
        int paused;
        float frameAfter;
        int pausedAfter;
    };
    const Case cases[] = {
        {IDM_PLAY, 5, 1, 5, 0},
        {IDM_PLAY, 5, 0, 5, 0},
        {IDM_PAUSE, 5, 0, 5, 1},
        {IDM_PAUSE, 5, 1, 5, 0},
        {IDM_STOP, 7, 0, 0, 1},
        {IDM_PREVIOUS_FRAME, 0, 1, 0, 1},
        {IDM_PREVIOUS_FRAME, 3.5, 1, 2.5, 1},
        {IDM_NEXT_FRAME, 20, 1, 20, 1},
        {IDM_NEXT_FRAME, 18.5, 1, 19.5, 1},
        {IDM_NEXT_FRAME, 19.5, 1, 20, 1},
    };
    editor.lastFrame = 20;
    SendMessage(editor.frameTrackbar, TBM_SETRANGE, TRUE, MAKELONG(0, 20));
    for (const Case& c : cases) {
        sceneView.frame = c.frame;
        sceneView.paused = c.paused;
        SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, 11);
        Command(c.command);
        EXPECT_FLOAT_EQ(sceneView.frame, c.frameAfter) << c.command << " from " << c.frame;
        EXPECT_EQ(sceneView.paused, c.pausedAfter) << c.command << " from " << c.frame;
        if (c.command != IDM_PLAY && c.command != IDM_PAUSE) {
            EXPECT_EQ(TrackbarPosition(), (int)c.frameAfter) << c.command;
        }
    }
}

TEST_F(EditorCommands, SimpleCommandsSetTheirVariables) {
    Command(IDM_SCENE_CAMERA);
    EXPECT_EQ(editor.sceneCameraMode, VIEW_SCENE_CAMERA);
    Command(IDM_USER_CAMERA);
    EXPECT_EQ(editor.sceneCameraMode, VIEW_USER_CAMERA);
    Command(IDM_DRAG_ROTATE);
    EXPECT_EQ(sceneView.dragMode, DRAG_ROTATE);
    Command(IDM_DRAG_MOVE);
    EXPECT_EQ(sceneView.dragMode, DRAG_MOVE);
    Command(IDM_EXIT);
    EXPECT_EQ(sceneView.quitRequested, 1);
    Command(IDM_HELP_CONTENTS);
    ASSERT_FALSE(HeadlessShellCalls().empty());
    EXPECT_EQ(HeadlessShellCalls().back().file, "morvane.chm");
    EXPECT_EQ(HeadlessShellCalls().back().windowType, "Mainwin");
}

// A modeless dialog exists once: the second use of its command keeps it, closing it lets the
// command make it again, and New Scene closes the editing dialogs.
TEST_F(EditorCommands, ModelessDialogsExistOnce) {
    struct Dialog {
        int command;
        HWND* handle;
    };
    const Dialog dialogs[] = {{IDM_EDIT_LIGHTS, &editor.editLightsDialog},
                              {IDM_BACKGROUND_PROPERTIES, &sceneView.backgroundDialog},
                              {IDM_FOG_PROPERTIES, &sceneView.fogDialog}};
    for (const Dialog& dialog : dialogs) {
        Command(dialog.command);
        HWND first = *dialog.handle;
        ASSERT_TRUE(IsWindow(first)) << dialog.command;
        Command(dialog.command);
        EXPECT_EQ(*dialog.handle, first) << "one instance each";
    }
    Command(IDM_NEW_SCENE);
    for (const Dialog& dialog : dialogs) EXPECT_EQ(*dialog.handle, nullptr) << dialog.command;
    Command(IDM_FOG_PROPERTIES);
    ASSERT_TRUE(IsWindow(sceneView.fogDialog));
    SendMessage(sceneView.fogDialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(sceneView.fogDialog, nullptr) << "the dialog forgets itself when it closes";
    Command(IDM_FOG_PROPERTIES);
    EXPECT_TRUE(IsWindow(sceneView.fogDialog));
}

// Lights > Edit Lights shows the light icon's scale as it stands and leaves it so, opened and
// closed again.
TEST_F(EditorCommands, EditLightsKeepsTheIconScale) {
    ASSERT_EQ(editor.lightIconScale, 10.0f);
    for (int round = 0; round < 2; ++round) {
        Command(IDM_EDIT_LIGHTS);
        ASSERT_TRUE(IsWindow(editor.editLightsDialog));
        EXPECT_EQ(HeadlessReadControl(editor.editLightsDialog, IDC_LIGHT_ICON_SCALE).text, "10.00")
            << round;
        EXPECT_EQ(editor.lightIconScale, 10.0f) << round;
        SendMessage(editor.editLightsDialog, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(editor.lightIconScale, 10.0f) << round << ": closing keeps it";
    }
}

// Keys typed into an open modeless dialog reach it through the editor's pump as they reach a
// modal one: Tab moves the focus to the next control, Escape closes Edit Lights as its close
// box does.
TEST_F(EditorCommands, TabAndEscapeActInModelessDialogs) {
    Command(IDM_BACKGROUND_PROPERTIES);
    HWND background = sceneView.backgroundDialog;
    ASSERT_TRUE(IsWindow(background));
    HWND red = GetDlgItem(background, IDC_BACKGROUND_RED);
    SetFocus(red);
    ASSERT_EQ(GetFocus(), red);
    PostMessage(red, WM_KEYDOWN, VK_TAB, 1);
    ObjectEditorPumpMessages();
    EXPECT_EQ(GetFocus(), GetDlgItem(background, IDC_BACKGROUND_GREEN))
        << "Green's slider after Red's";

    Command(IDM_EDIT_LIGHTS);
    ASSERT_TRUE(IsWindow(editor.editLightsDialog));
    HWND scale = GetDlgItem(editor.editLightsDialog, IDC_LIGHT_ICON_SCALE);
    SetFocus(scale);
    PostMessage(scale, WM_KEYDOWN, VK_ESCAPE, 1);
    ObjectEditorPumpMessages();
    EXPECT_EQ(editor.editLightsDialog, nullptr);
    EXPECT_EQ(editor.lightIconScale, 10.0f);
}

// The modeless dialogs close from their close box and from Escape as from their Close or OK
// button, forgetting their handle; what they changed stays (it is written as the controls
// change). Background and Fog close from OK alone: see BackgroundShowsAndSetsTheClearColour.
TEST_F(EditorCommands, CloseBoxAndEscapeCloseEveryModelessDialog) {
    struct Dialog {
        int command;
        HWND OBJECT_EDITOR_STATE::*handle;
    };
    const Dialog dialogs[] = {
        {IDM_EDIT_MATERIALS, &OBJECT_EDITOR_STATE::editMaterialDialog},
        {IDM_EDIT_MULTITEXTURING, &OBJECT_EDITOR_STATE::editMultitexturingDialog},
        {IDM_EDIT_TEXTURES, &OBJECT_EDITOR_STATE::editTexturesDialog},
        {IDM_EDIT_LIGHTS, &OBJECT_EDITOR_STATE::editLightsDialog},
        {IDM_REPLACE_WITH_SPRITE, &OBJECT_EDITOR_STATE::spriteDialog},
        {IDM_SCENE_MANAGER, &OBJECT_EDITOR_STATE::sceneManagerDialog},
        {IDM_EDIT_PROGRESSIVE_MESH, &OBJECT_EDITOR_STATE::progressiveMeshDialog},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.command);
        Command(d.command);
        HWND dialog = editor.*d.handle;
        ASSERT_TRUE(IsWindow(dialog));
        SendMessage(dialog, WM_CLOSE, 0, 0);
        ObjectEditorPumpMessages();
        EXPECT_FALSE(IsWindow(dialog)) << "the close box";
        EXPECT_EQ(editor.*d.handle, nullptr);

        Command(d.command);
        dialog = editor.*d.handle;
        ASSERT_TRUE(IsWindow(dialog));
        HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
        SetFocus(focus ? focus : dialog);
        PostMessage(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        ObjectEditorPumpMessages();
        EXPECT_FALSE(IsWindow(dialog)) << "Escape";
        EXPECT_EQ(editor.*d.handle, nullptr);
    }
}

// The "Speed:" and "Motion:" boxes share an id: a choice in one never reaches the other.
TEST_F(EditorCommands, SpeedBoxSetsTheSpeedByHandle) {
    ASSERT_NE(editor.speedCombo, nullptr);
    ASSERT_NE(sceneView.motionCombo, nullptr);
    EXPECT_NE(editor.speedCombo, sceneView.motionCombo);
    const HeadlessControl speed = HeadlessReadControl(editor.speedCombo);
    const std::vector<std::string> texts = {"0.25", "0.5", "1.0", "2.0", "4.0", "8.0"};
    EXPECT_EQ(speed.items, texts);
    EXPECT_EQ(speed.selection, 2);
    const float factors[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    for (int entry = 5; entry >= 0; --entry) {
        ASSERT_TRUE(ZdUserSelectItem(editor.speedCombo, entry));
        EXPECT_FLOAT_EQ(editor.speedFactor, factors[entry]) << entry;
    }
    EXPECT_EQ(sceneView.instances[0].motion, 0) << "the motion box was not told";
}

// The frame over ticks: advanced by ticks x speed, back to 0 once it reaches the last frame,
// the trackbar following; still while paused; always 0 with nothing animated.
TEST_F(EditorCommands, FrameStepsOverTicks) {
    editor.lastFrame = 100;
    editor.speedFactor = 2.0f;
    SendMessage(editor.frameTrackbar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
    for (int step = 1; step < 50; ++step) {
        ObjectEditorStepFrame(1);
        ASSERT_FLOAT_EQ(sceneView.frame, 2.0f * step);
        ASSERT_EQ(TrackbarPosition(), 2 * step);
    }
    ObjectEditorStepFrame(1);
    EXPECT_FLOAT_EQ(sceneView.frame, 0.0f) << "100 reached: back to the start";

    editor.speedFactor = 0.25f;
    ObjectEditorStepFrame(3);
    EXPECT_FLOAT_EQ(sceneView.frame, 0.75f);
    EXPECT_EQ(TrackbarPosition(), 0) << "the trackbar shows the frame truncated";
    sceneView.paused = 1;
    ObjectEditorStepFrame(40);
    EXPECT_FLOAT_EQ(sceneView.frame, 0.75f);

    sceneView.paused = 0;
    editor.lastFrame = 0;
    ObjectEditorStepFrame(5);
    EXPECT_FLOAT_EQ(sceneView.frame, 0.0f) << "nothing animated: 0 <= frame resets it";
}

// The trackbar dragged by the user sets the frame.
TEST_F(EditorCommands, FrameTrackbarSetsTheFrame) {
    SendMessage(editor.frameTrackbar, TBM_SETRANGE, TRUE, MAKELONG(0, 60));
    ASSERT_TRUE(ZdUserDragTrackbar(editor.frameTrackbar, 42));
    EXPECT_FLOAT_EQ(sceneView.frame, 42.0f);
}

// The user cannot narrow the window below the width the control bar needs.
TEST_F(EditorCommands, TheUserCannotNarrowTheWindowBelowTheControlBar) {
    ASSERT_TRUE(ZdUserResize(window, 200, 150));
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 550);
    ASSERT_TRUE(ZdUserResize(window, 700, 500));
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 700);
}

// The view starts right below the control bar, at start-up and after a resize: a gap between
// them would stay black, as nothing draws there.
TEST_F(EditorCommands, TheViewStartsBelowTheControlBar) {
    for (const SIZE size : {SIZE{800, 600}, SIZE{500, 700}, SIZE{1200, 400}}) {
        if (size.cx != 800) MoveWindow(window, 0, 0, size.cx, size.cy, TRUE);
        RECT bar;
        GetWindowRect(sceneView.rebar, &bar);
        POINT bottom{0, bar.bottom};
        ScreenToClient(window, &bottom);
        const LONG top = zdEngine.presentDestRect.top;
        EXPECT_GE(top, bottom.y) << size.cx << " x " << size.cy << ": the bar hides no view row";
        EXPECT_LE(top, bottom.y + 6) << size.cx << " x " << size.cy << ": no gap below the bar";
    }
}

// View > Enable Vertex Shaders and Enable Pixel Shaders switch the engine's use of a material's
// shaders in the hardware pipeline, their check marks following. A red square whose material
// has a vertex shader (colouring it blue) and a pixel shader (painting it green) is drawn as
// the switches say: start-up leaves both off.
TEST_F(EditorCommands, ShaderSwitchesChooseHowAShadedMaterialIsDrawn) {
    ZdoObject object = RedSquareZdo();
    ZdoVertexShader blue;
    blue.name = "blue";
    blue.source = "vs.1.1\nm4x4 oPos, v0, c0\nmov oD0, c4\n";
    blue.declaration = "STREAM 0\nREG 0 FLOAT3\nEND";
    blue.constants = {{0, ZD_VS_CONSTANT_TRANSFORMATION, {}},
                      {4, ZD_VS_CONSTANT_CUSTOM, {0, 0, 1, 1}}};
    object.vertexShaders.push_back(blue);
    ZdoPixelShader green;
    green.name = "green";
    green.source = "ps.1.1\nmov r0, c0\n";
    green.constants = {{0, ZD_PS_CONSTANT_CUSTOM, {0, 1, 0, 1}}};
    object.pixelShaders.push_back(green);
    object.materials[0].vertexShader = "blue";
    object.materials[0].pixelShader = "green";
    HeadlessInstallFrames();
    HeadlessAnswerNextChooser(ZdoSave(TestFolder() + "/shaded.zdo", object.Build()));
    Command(IDM_OPEN);
    ASSERT_TRUE(sceneView.instances[0].used);
    EXPECT_EQ(zdEngine.useVertexShaders, 0);
    EXPECT_EQ(zdEngine.usePixelShaders, 0);

    struct Case {
        int vertexShaders;
        int pixelShaders;
        DWORD colour; // the middle of the view
    };
    const Case cases[] = {
        {0, 0, 0xFF0000}, {1, 0, 0x0000FF}, {1, 1, 0x00FF00}, {0, 1, 0x00FF00}, {0, 0, 0xFF0000}};
    for (const Case& c : cases) {
        if (zdEngine.useVertexShaders != c.vertexShaders) Command(IDM_ENABLE_VERTEX_SHADERS);
        if (zdEngine.usePixelShaders != c.pixelShaders) Command(IDM_ENABLE_PIXEL_SHADERS);
        EXPECT_EQ(HeadlessMenuChecked(window, IDM_ENABLE_VERTEX_SHADERS), (bool)c.vertexShaders);
        EXPECT_EQ(HeadlessMenuChecked(window, IDM_ENABLE_PIXEL_SHADERS), (bool)c.pixelShaders);
        for (int i = 0; i < 2; ++i) ObjectEditorFrame();
        const HeadlessFrame* frame = HeadlessLastFrame(window);
        ASSERT_NE(frame, nullptr);
        const std::string name = std::string("vs") + (c.vertexShaders ? "1" : "0") + "-ps" +
                                 (c.pixelShaders ? "1" : "0");
        WriteTestPng(TestPngName(name), frame->pixels, frame->width, frame->height);
        const DWORD middle =
            frame->pixels[(size_t)(frame->height / 2) * frame->width + frame->width / 2];
        for (int shift : {16, 8, 0}) {
            const int want = (int)((c.colour >> shift) & 0xFF),
                      got = (int)((middle >> shift) & 0xFF);
            if (want)
                EXPECT_GT(got, 150) << name << " channel " << shift;
            else
                EXPECT_LT(got, 80) << name << " channel " << shift;
        }
    }
}

} // namespace
