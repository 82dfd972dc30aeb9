// The object editor's dialogs as Qt shows them (offscreen): each is made with values of its own,
// photographed and written as a PNG beside the test output for a person to look at, and checked
// to show its controls at those values. Modal dialogs are made modeless for their picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/memory.h"
#include "engine/scene/object.h"
#include "engine/shaders/shaders.h"
#include "shell/program_entry.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/scene_manager.h"
#include "tools/morvane/scene_statistics.h"
#include "tools/morvane/shader_dialogs.h"
#include "tools/scene_view/background_fog.h"
#include "zdtest/dialog_photograph.h"

namespace {

// Every dialog in this suite is built by the Qt backend that SetUp installs. TearDown destroys
// whichever of five stored windows is still set, lets the backend settle, and only then resets the
// editor state.
class MorvaneDialogsOnQt : public testing::Test {
  protected:
    void SetUp() override {
        InstallQtBackend();
        InitObjectEditorState();
        module = ZdRegisterModule("morvane-dialogs-qt", MorvaneResources());
    }
    void TearDown() override {
        // The loop walks the handles' addresses, so only those still set are destroyed. A test
        // that destroys its own window must null the handle first.
        for (HWND* handle :
             {&editor.editLightsDialog, &sceneView.backgroundDialog, &sceneView.fogDialog,
              &editor.sceneManagerDialog, &editor.hierarchyWindow})
            if (*handle) DestroyWindow(*handle);
        Settle();
        InitObjectEditorState();
    }
    HINSTANCE module = nullptr;
};

TEST_F(MorvaneDialogsOnQt, EditLights) {
    // Light 0 is given red 255, green 96, blue 32, strength 200 and radius 3000, the same five
    // values the sliders are checked against below.
    editor.lights[0] = {EDITOR_LIGHT_POINT, {0, 0, 0}, {255, 96, 32}, 200, 3000};
    editor.recalculateLighting = 1;
    editor.editLightsDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_EDIT_LIGHTS), nullptr, EditLightsDlgProc);
    // More than 300 pixels of width and more than eight distinct colours show that something was
    // drawn. The PNG path is streamed on failure so the picture can be found.
    const DialogShot shot = Photograph(editor.editLightsDialog);
    EXPECT_GT(shot.image.width(), 300);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    ExpectSliders(editor.editLightsDialog,
                  {SLIDER(IDC_LIGHT_RED, 255), SLIDER(IDC_LIGHT_GREEN, 96),
                   SLIDER(IDC_LIGHT_BLUE, 32), SLIDER(IDC_LIGHT_STRENGTH, 200),
                   SLIDER(IDC_LIGHT_RADIUS, 3000)});
}

TEST_F(MorvaneDialogsOnQt, BackgroundProperties) {
    // Background colours show on their trackbars unscaled, unlike the fog distances.
    sceneView.backgroundColor[0] = 40, sceneView.backgroundColor[1] = 80,
    sceneView.backgroundColor[2] = 160;
    snprintf(sceneView.backgroundTextureName, sizeof(sceneView.backgroundTextureName),
             "C:\\SKY.JPG");
    sceneView.backgroundDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_BACKGROUND), nullptr, BackgroundDlgProc);
    const DialogShot shot = Photograph(sceneView.backgroundDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    ExpectSliders(sceneView.backgroundDialog,
                  {SLIDER(IDC_BACKGROUND_RED, 40), SLIDER(IDC_BACKGROUND_GREEN, 80),
                   SLIDER(IDC_BACKGROUND_BLUE, 160)});
}

TEST_F(MorvaneDialogsOnQt, FogProperties) {
    sceneView.fogEnabled = 1;
    sceneView.fogColor[0] = 255, sceneView.fogColor[1] = 128, sceneView.fogColor[2] = 64;
    // These distances are expected at positions 1000 and 10000, a quarter of each.
    sceneView.fogNear = 4000, sceneView.fogFar = 40000;
    sceneView.fogDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_FOG_PROPERTIES), nullptr, FogPropertiesDlgProc);
    const DialogShot shot = Photograph(sceneView.fogDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    // The distances show as a quarter of their value.
    ExpectSliders(sceneView.fogDialog,
                  {SLIDER(IDC_FOG_RED, 255), SLIDER(IDC_FOG_GREEN, 128), SLIDER(IDC_FOG_BLUE, 64),
                   SLIDER(IDC_FOG_NEAR, 1000), SLIDER(IDC_FOG_FAR, 10000)});
}

// The Scene Manager over files and instances with a gap in each table.
TEST_F(MorvaneDialogsOnQt, SceneManager) {
    // The null entry leaves object file slot 1 as InitObjectEditorState left it, making the gap in
    // the file table.
    const char* files[] = {"/MODELS/CARS/RED.ZDO", nullptr, "/MODELS/BLUE.3DS"};
    for (int i = 0; i < 3; i++)
        if (files[i]) {
            sceneView.objectFiles[i].kind = OBJECT_FILE_OBJECT;
            snprintf(sceneView.objectFiles[i].path, sizeof(sceneView.objectFiles[i].path), "%s",
                     files[i]);
        }
    // Instances 0, 1 and 3 are used, so index 2 is the gap. Instance 1 takes BLUE's path and the
    // others take RED's.
    for (int i : {0, 1, 3}) {
        sceneView.instances[i].used = 1;
        snprintf(sceneView.instances[i].path, sizeof(sceneView.instances[i].path), "%s",
                 files[i == 1 ? 2 : 0]);
    }
    // Slot 2 holds BLUE and instance 3 holds RED, giving "(2) BLUE" and "(3) RED" as the current
    // entries.
    sceneView.currentObjectSlot = 2;
    sceneView.currentInstance = 3;
    editor.sceneManagerDialog =
        CreateDialog(module, MAKEINTRESOURCE(IDD_SCENE_MANAGER), nullptr, SceneManagerDlgProc);
    const DialogShot shot = Photograph(editor.sceneManagerDialog);
    EXPECT_GT(Colours(shot.image), 8) << shot.png;
    QComboBox* fileList =
        WidgetOf<QComboBox>(GetDlgItem(editor.sceneManagerDialog, IDC_SCENE_OBJECT_FILE));
    QComboBox* instanceList =
        WidgetOf<QComboBox>(GetDlgItem(editor.sceneManagerDialog, IDC_SCENE_INSTANCE));
    ASSERT_TRUE(fileList && instanceList);
    // Three entries for three slots, the empty slot 1 among them.
    EXPECT_EQ(fileList->count(), 3);
    EXPECT_EQ(fileList->currentText(), "(2) BLUE");
    // Instances 0 to 3 give four entries, and the unused index 2 reads "Empty".
    EXPECT_EQ(instanceList->count(), 4);
    EXPECT_EQ(instanceList->itemText(2), "Empty");
    EXPECT_EQ(instanceList->currentText(), "(3) RED");
}

// The statistics of a two-segment object; the box is shown without its modal loop.
TEST_F(MorvaneDialogsOnQt, SceneStatistics) {
    // Two segments give 8 + 4 = 12 vertices and 12 + 2 = 14 faces.
    ZD_SEGMENT segments[2] = {};
    segments[0].vertexCount = 8, segments[0].faceCount = 12;
    segments[1].vertexCount = 4, segments[1].faceCount = 2;
    ZD_OBJECT object = {};
    object.segments = segments;
    object.segmentCount = 2;
    sceneView.objectFiles[0].kind = OBJECT_FILE_OBJECT;
    sceneView.objectFiles[0].object = &object;
    // Made with CreateDialog, so no modal loop runs. The fixture does not track this window, so it
    // is destroyed at the end of the test.
    HWND box = CreateDialog(module, MAKEINTRESOURCE(IDD_SCENE_STATS), nullptr, SceneStatsDlgProc);
    const DialogShot shot = Photograph(box);
    EXPECT_GT(Colours(shot.image), 4) << shot.png;
    std::vector<std::string> texts;
    // This assumes the five label ids from IDC_STATS_SEGMENTS to IDC_STATS_TEXTURES are
    // consecutive.
    for (int id = IDC_STATS_SEGMENTS; id <= IDC_STATS_TEXTURES; id++)
        texts.push_back(WidgetOf<QLabel>(GetDlgItem(box, id))->text().toStdString());
    // The material and texture counts are those of the engine's tables, which this suite
    // leaves as other suites of the process made them.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string>{"Segments: 2", "Vertices: 12", "Faces: 14"}));
    // rfind at position 0 is a prefix test. The number after the prefix depends on other suites
    // and is not checked.
    EXPECT_EQ(texts[3].rfind("Materials: ", 0), 0u) << texts[3];
    EXPECT_EQ(texts[4].rfind("Textures: ", 0), 0u) << texts[4];
    DestroyWindow(box);
}

// The Segment Hierarchy window of a body with an arm (holding a hand) and a leg, over a main
// window of 420 x 300 pixels.
TEST_F(MorvaneDialogsOnQt, SegmentHierarchy) {
    // Body's child is Arm, Arm's child is Hand, and Arm's sibling is Leg. So Body has two
    // children, Arm then Leg, and Hand sits under Arm.
    const char* names[] = {"Body", "Arm", "Hand", "Leg"};
    ZD_SEGMENT segments[4] = {};
    for (int i = 0; i < 4; i++) {
        segments[i].name = (char*)names[i];
        segments[i].index = i;
        // Every segment but Body is flagged as having a parent, so Body is the only top-level
        // item.
        if (i > 0) segments[i].flags = ZD_SEGMENT_HAS_PARENT;
    }
    segments[0].child = &segments[1];
    segments[1].child = &segments[2];
    segments[1].sibling = &segments[3];
    ZD_OBJECT object = {};
    object.segments = segments;
    object.segmentCount = 4;
    sceneView.objectFiles[0].kind = OBJECT_FILE_OBJECT;
    sceneView.objectFiles[0].object = &object;
    HWND main = CreateWindowEx(0, "STATIC", "Morvane", WS_OVERLAPPEDWINDOW, 0, 0, 420, 300, nullptr,
                               nullptr, module, nullptr);
    const HWND savedMain = shellState.mainWindow;
    // CreateHierarchyTree reads shellState.mainWindow. The test window is swapped in only for that
    // call and the old value put straight back.
    shellState.mainWindow = main;
    CreateHierarchyTree();
    shellState.mainWindow = savedMain;
    ASSERT_NE(editor.hierarchyWindow, nullptr);
    const DialogShot shot = Photograph(editor.hierarchyWindow);
    EXPECT_GT(Colours(shot.image), 2) << shot.png;
    QTreeWidget* tree = WidgetOf<QTreeWidget>(editor.hierarchyWindow);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* body = tree->topLevelItem(0);
    // Each item reads as the segment name followed by its index in brackets.
    EXPECT_EQ(body->text(0), "Body (0)");
    ASSERT_EQ(body->childCount(), 2);
    EXPECT_EQ(body->child(1)->text(0), "Leg (3)");
    EXPECT_EQ(body->child(0)->child(0)->text(0), "Hand (2)");
    EXPECT_TRUE(body->isExpanded() && body->child(0)->isExpanded());
    // The handle is cleared so that TearDown does not destroy the window a second time.
    DestroyWindow(editor.hierarchyWindow);
    editor.hierarchyWindow = nullptr;
    DestroyWindow(main);
}

// The texts of the dialog's widgets of one Qt class, in the order Qt holds them.
template <class W> std::vector<std::string> Texts(HWND dialog) {
    std::vector<std::string> texts;
    // findChildren searches all descendants, not only direct children.
    for (W* w : QtWidgetOf(dialog)->findChildren<W*>()) {
        // The widget class picks the accessor at compile time. A combo box yields only its current
        // text, a list widget yields every item, and any other class needs a text() member.
        if constexpr (std::is_same_v<W, QComboBox>)
            texts.push_back(w->currentText().toStdString());
        else if constexpr (std::is_same_v<W, QListWidget>)
            for (int i = 0; i < w->count(); i++) texts.push_back(w->item(i)->text().toStdString());
        else if constexpr (std::is_same_v<W, QPlainTextEdit>)
            texts.push_back(w->toPlainText().toStdString());
        else
            texts.push_back(w->text().toStdString());
    }
    return texts;
}

bool HoldsText(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Shader records of the pictures in the tracked allocator, freed again by the fixture.
class ShaderDialogsOnQt : public MorvaneDialogsOnQt {
  protected:
    // The base SetUp runs first. The tracked allocator and shader state are then reset so each
    // test starts with no shaders and a clean leak count.
    void SetUp() override {
        MorvaneDialogsOnQt::SetUp();
        ZD_MemInit();
        ZD_ResetShaderState();
    }
    // Each while loop deletes the head of a shader list until the list is empty, so each delete
    // must unlink the shader it is given. Every block that Text and TwoConstants allocate has to
    // be freed through these deletes before the leak check, and the base TearDown runs last.
    void TearDown() override {
        if (shown) DestroyWindow(shown);
        while (zdShaders.pixelShaders) ZD_DeletePixelShader(zdShaders.pixelShaders);
        while (zdShaders.vertexShaders) ZD_DeleteVertexShader(zdShaders.vertexShaders);
        ZD_MemShutdown();
        EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
        MorvaneDialogsOnQt::TearDown();
    }
    // Copies the text with its terminator into the tracked allocator and sets the size to strlen +
    // 1. For example, "ab" gives size 3.
    static char* Text(const char* text, int32_t* size) {
        *size = (int32_t)strlen(text) + 1;
        char* copy = (char*)ZD_MALLOC(*size);
        memcpy(copy, text, *size);
        return copy;
    }
    static ZD_SHADER_CONSTANT* TwoConstants(int32_t* count, int32_t type) {
        *count = 2;
        // There are two constants, at registers 3 and 5, which the constants list shows as
        // "Register 3" and "Register 5". Only the first gets a type and the four values 0.25 to
        // 1.0.
        auto* c = (ZD_SHADER_CONSTANT*)ZD_MALLOC(2 * sizeof(ZD_SHADER_CONSTANT));
        c[0] = {3, type, {0.25f, 0.5f, 0.75f, 1.0f}};
        c[1] = {5, 0, {}};
        return c;
    }
    ZD_PIXEL_SHADER* Pixel(const char* name) {
        ZD_PIXEL_SHADER* s = ZD_NewPixelShader();
        snprintf(s->name, sizeof(s->name), "%s", name);
        s->source = Text("ps.1.1\nmul r0, v0, c1\n", &s->sourceSize);
        s->constants = TwoConstants(&s->constantCount, ZD_PS_CONSTANT_CUSTOM);
        return s;
    }
    ZD_VERTEX_SHADER* Vertex(const char* name) {
        ZD_VERTEX_SHADER* s = ZD_NewVertexShader();
        snprintf(s->name, sizeof(s->name), "%s", name);
        s->flags = 0x22;
        s->source = Text("vs.1.1\nmov oPos, v0\nmov oD0, v2\n", &s->sourceSize);
        s->vertexFormatText = Text("D3DFVF_XYZ\nD3DFVF_DIFFUSE\n", &s->vertexFormatSize);
        s->declarationText =
            Text("STREAM 0\nREG 0 FLOAT3\nREG 2 D3DCOLOR\nEND\n", &s->declarationSize);
        // A type two past ZD_VS_CONSTANT_LIGHT_POSITION is listed as "Light 3 Position".
        s->constants = TwoConstants(&s->constantCount, ZD_VS_CONSTANT_LIGHT_POSITION + 2);
        return s;
    }
    // The dialog made modeless and shown, photographed.
    DialogShot Show(int templateId, DLGPROC procedure, LPARAM param) {
        // The param reaches the procedure through CreateDialogParam, and the window is shown
        // before it is photographed.
        shown = CreateDialogParam(module, MAKEINTRESOURCE(templateId), nullptr, procedure, param);
        EXPECT_NE(shown, nullptr);
        ShowWindow(shown, SW_SHOW);
        const DialogShot shot = Photograph(shown);
        EXPECT_GT(Colours(shot.image), 8) << shot.png;
        return shot;
    }
    // Kept so that TearDown can destroy the dialog before the shaders it shows are deleted.
    HWND shown = nullptr;
};

TEST_F(ShaderDialogsOnQt, PixelShaderManager) {
    Pixel("Tint");
    Pixel("Glow");
    // Both shaders are listed, but the current entry is "Tint", the first one made.
    Show(IDD_PIXEL_SHADER_MANAGER, ShaderManagerDlgProc, PixelShaderManagerParam());
    EXPECT_EQ(Texts<QComboBox>(shown), std::vector<std::string>{"Tint"});
    EXPECT_EQ(QtWidgetOf(shown)->findChildren<QComboBox*>()[0]->count(), 2);
}

TEST_F(ShaderDialogsOnQt, PixelShaderCode) {
    ZD_PIXEL_SHADER* s = Pixel("Tint");
    Show(IDD_PIXEL_SHADER_CODE, PixelShaderCodeDlgProc, (LPARAM)s);
    EXPECT_TRUE(HoldsText(Texts<QLineEdit>(shown), "Tint"));
    EXPECT_TRUE(HoldsText(Texts<QPlainTextEdit>(shown), "ps.1.1\nmul r0, v0, c1\n"));
}

TEST_F(ShaderDialogsOnQt, PixelShaderConstants) {
    ZD_PIXEL_SHADER* s = Pixel("Tint");
    Show(IDD_PIXEL_SHADER_CONSTANTS, ShaderConstantsDlgProc, PixelShaderConstantsParam(s));
    EXPECT_EQ(Texts<QListWidget>(shown),
              (std::vector<std::string>{"Constant 0: Register 3", "Constant 1: Register 5"}));
    EXPECT_EQ(Texts<QComboBox>(shown), std::vector<std::string>{"Custom Values"});
    const std::vector<std::string> edits = Texts<QLineEdit>(shown);
    // The line edits hold the register "3" and the four values, each printed with six decimals.
    for (const char* v : {"3", "0.250000", "0.500000", "0.750000", "1.000000"})
        EXPECT_TRUE(HoldsText(edits, v)) << v;
}

TEST_F(ShaderDialogsOnQt, VertexShaderManager) {
    Vertex("Skin");
    Show(IDD_VERTEX_SHADER_MANAGER, ShaderManagerDlgProc, VertexShaderManagerParam());
    EXPECT_EQ(Texts<QComboBox>(shown), std::vector<std::string>{"Skin"});
}

TEST_F(ShaderDialogsOnQt, VertexShaderCode) {
    ZD_VERTEX_SHADER* s = Vertex("Skin");
    Show(IDD_VERTEX_SHADER_CODE, VertexShaderCodeDlgProc, (LPARAM)s);
    const std::vector<std::string> lines = Texts<QLineEdit>(shown);
    EXPECT_TRUE(HoldsText(lines, "Skin"));
    EXPECT_TRUE(HoldsText(lines, "2"));
    const std::vector<std::string> texts = Texts<QPlainTextEdit>(shown);
    EXPECT_TRUE(HoldsText(texts, "D3DFVF_XYZ\nD3DFVF_DIFFUSE\n"));
    EXPECT_TRUE(HoldsText(texts, "STREAM 0\nREG 0 FLOAT3\nREG 2 D3DCOLOR\nEND\n"));
    EXPECT_EQ(IsDlgButtonChecked(shown, 1147), (UINT)BST_CHECKED);
}

TEST_F(ShaderDialogsOnQt, VertexShaderConstants) {
    ZD_VERTEX_SHADER* s = Vertex("Skin");
    Show(IDD_VERTEX_SHADER_CONSTANTS, ShaderConstantsDlgProc, VertexShaderConstantsParam(s));
    EXPECT_EQ(Texts<QComboBox>(shown), std::vector<std::string>{"Light 3 Position"});
    // The vertex constant type list has 37 entries.
    EXPECT_EQ(QtWidgetOf(shown)->findChildren<QComboBox*>()[0]->count(), 37);
}

} // namespace
