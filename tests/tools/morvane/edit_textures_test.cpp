// Edit Textures through the headless user: what it shows, stage, format and flag changes that
// load the texture again, a new image loaded before the old one goes, new textures, and copies
// of texture files beside the model.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/win32/replacement_file.h"
#include "texture_dialogs_fixture.h"
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/material_dialog.h"
#include "tools/scene_view/background_fog.h"

namespace {

namespace fs = std::filesystem;

class EditTexturesDialog : public TextureDialogTest {
  protected:
    // Opens the model and the dialog on texture `name`.
    HWND Open(const std::string& folderName, const char* name = "lamp.tga") {
        folder = Folder(folderName);
        OpenModel(folder);
        editor.currentTexture = ZD_FindTexture(name);
        Command(IDM_EDIT_TEXTURES);
        return editor.editTexturesDialog;
    }
    ZD_TEXTURE& Current() { return zdTextures.textureTable[editor.currentTexture]; }
    int32_t MaterialTexture(const char* material) {
        return zdMaterials.materials[ZD_FindMaterial(material)].textures[0];
    }
    std::string folder;
};

TEST_F(EditTexturesDialog, ShowsTheTextureWithItsStageFormatAndFlag) {
    folder = Folder("show");
    OpenModel(folder);
    const int stone = ZD_FindTexture("stone.tga");
    ASSERT_GE(stone, 0);
    zdTextures.textureTable[stone].format = 40; // beyond the list
    zdTextures.textureTable[stone].stage = 2;
    zdTextures.textureTable[stone].multiTexture = 1;
    editor.currentTexture = stone;
    Command(IDM_EDIT_TEXTURES);
    HWND dialog = editor.editTexturesDialog;
    ASSERT_NE(dialog, nullptr);
    const HeadlessControl textures = HeadlessReadControl(dialog, 1053);
    EXPECT_EQ(Selected(textures), "stone.tga");
    EXPECT_NE(std::find(textures.items.begin(), textures.items.end(), "lamp.tga"),
              textures.items.end());
    const HeadlessControl stages = HeadlessReadControl(dialog, 1055);
    EXPECT_EQ(stages.items.size(), 8u);
    EXPECT_EQ(Selected(stages), "2");
    const HeadlessControl formats = HeadlessReadControl(dialog, 1054);
    ASSERT_EQ(formats.items.size(), 17u);
    EXPECT_EQ(formats.items[13], "(13) BUMPMAP_U5V5L6");
    EXPECT_EQ(formats.items[16], "(16) ARGB_8888");
    EXPECT_EQ(formats.selection, 0) << "a format beyond the list becomes 0";
    EXPECT_EQ(zdTextures.textureTable[stone].format, 0);
    EXPECT_EQ(HeadlessReadControl(dialog, 1058).checked, BST_CHECKED);

    // Choosing another texture shows it.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectEntry(1053, "lamp.tga")));
    EXPECT_EQ(editor.currentTexture, ZD_FindTexture("lamp.tga"));
    EXPECT_EQ(HeadlessReadControl(dialog, 1058).checked, BST_UNCHECKED);
    EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1055)), "0");
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressOk()));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(editor.editTexturesDialog, nullptr);
}

// Each change loads the texture again with the new value; the materials and the dialog follow
// it to its new index, and the next fill shows the value (format 16 stays 16).
TEST_F(EditTexturesDialog, StageFormatAndFlagLoadTheTextureAgain) {
    HWND dialog = Open("again");
    const int loadStage = zdTextures.textureStageOption;
    sceneView.backgroundTexture = editor.currentTexture; // the same file as the background image
    struct Case {
        HeadlessStep step;
        int stage, format, multi;
    };
    const Case cases[] = {
        {HeadlessStep::SelectIndex(1055, 3), 3, 0, 0},
        {HeadlessStep::SelectIndex(1054, 16), 3, 16, 0},
        {HeadlessStep::CheckBox(1058, true), 3, 16, 1},
        {HeadlessStep::SelectIndex(1054, 15), 3, 15, 1},
        {HeadlessStep::SelectIndex(1055, 0), 0, 15, 1},
        {HeadlessStep::CheckBox(1058, false), 0, 15, 0},
    };
    for (const Case& c : cases) {
        const int before = editor.currentTexture;
        ASSERT_TRUE(HeadlessDo(dialog, c.step));
        ASSERT_GE(editor.currentTexture, 0);
        EXPECT_NE(editor.currentTexture, before) << "loaded again into a new record";
        EXPECT_EQ(zdTextures.textureTable[before].name, nullptr) << "the old record is freed";
        EXPECT_STREQ(Current().name, "lamp.tga");
        EXPECT_EQ(Current().stage, c.stage);
        EXPECT_EQ(Current().format, c.format);
        EXPECT_EQ(Current().multiTexture, c.multi);
        EXPECT_NE(Current().texture, nullptr) << "a device texture again";
        EXPECT_EQ(MaterialTexture("lamp"), editor.currentTexture);
        EXPECT_EQ(sceneView.backgroundTexture, editor.currentTexture);
        EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1053)), "lamp.tga");
        EXPECT_EQ(HeadlessReadControl(dialog, 1054).selection, c.format);
        EXPECT_EQ(HeadlessReadControl(dialog, 1055).selection, c.stage);
        EXPECT_EQ(zdTextures.textureStageOption, loadStage) << "load options left as found";
    }
    EXPECT_TRUE(HeadlessBoxes().empty());

    // A file that went away: reported, and the texture keeps its record and values.
    fs::remove(folder + "/lamp.tga");
    const int kept = editor.currentTexture;
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SelectIndex(1055, 5)));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("lamp.tga"), std::string::npos);
    EXPECT_EQ(editor.currentTexture, kept);
    EXPECT_STREQ(Current().name, "lamp.tga");
    EXPECT_EQ(Current().stage, 0);
    EXPECT_EQ(MaterialTexture("lamp"), kept);
    EXPECT_EQ(HeadlessReadControl(dialog, 1055).selection, 0) << "the list shows the old stage";
}

// "Change Texture Image" loads the chosen image first: the materials and the dialog move to it
// and the old texture goes. An image that cannot be loaded leaves the texture as it was.
TEST_F(EditTexturesDialog, ChangeTextureImageReplacesTheTextureEverywhere) {
    HWND dialog = Open("change", "stone.tga");
    const int old = editor.currentTexture;
    Command(IDM_EDIT_MATERIALS);
    ASSERT_NE(editor.editMaterialDialog, nullptr);
    Current().stage = 1;
    Current().format = 16;
    Current().multiTexture = 1;
    const std::string other = Folder("change/images") + "/marble.tga";
    WriteTga(other, 32, {200, 200, 210, 255});
    HeadlessAnswerNextChooser(other);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1061)));
    const HeadlessChooserRecord& chooser = HeadlessChoosers().back();
    EXPECT_EQ(chooser.title, "Load Texture");
    ASSERT_EQ(chooser.filters.size(), 5u);
    EXPECT_EQ(chooser.filters[2].first, "TGA Files (*.tga)");
    EXPECT_EQ(chooser.initialName, folder + "/*.jpg");
    ASSERT_NE(editor.currentTexture, old);
    EXPECT_EQ(Current().name, other);
    EXPECT_EQ(Current().width, 32);
    EXPECT_EQ(Current().stage, 1) << "the texture's stage and format carry over";
    EXPECT_EQ(Current().format, 16);
    EXPECT_EQ(Current().multiTexture, 1);
    EXPECT_EQ(zdTextures.textureTable[old].name, nullptr);
    EXPECT_EQ(MaterialTexture("stone"), editor.currentTexture);
    EXPECT_EQ(MaterialTexture("lamp"), ZD_FindTexture("lamp.tga")) << "others untouched";
    EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1053)), other);
    // The open Edit Material dialog lists the new texture at once.
    const std::vector<std::string> names =
        HeadlessReadControl(editor.editMaterialDialog, IDC_MATERIAL_TEXTURE).items;
    EXPECT_NE(std::find(names.begin(), names.end(), other), names.end());

    // Not an image: reported, nothing released.
    const std::string broken = folder + "/broken.tga";
    std::ofstream(broken) << "not an image";
    const int marble = editor.currentTexture;
    HeadlessAnswerNextChooser(broken);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1061)));
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find(broken), std::string::npos);
    EXPECT_EQ(editor.currentTexture, marble);
    EXPECT_EQ(Current().name, other);
    EXPECT_EQ(MaterialTexture("stone"), marble);

    // Cancelled: nothing at all.
    HeadlessCancelNextChooser();
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1061)));
    EXPECT_EQ(editor.currentTexture, marble);
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
}

TEST_F(EditTexturesDialog, LoadANewTextureAddsItAtStageAndFormatZero) {
    HWND dialog = Open("new");
    const int lamp = editor.currentTexture;
    ZD_SetTextureStage(4);
    const std::string extra = folder + "/extra.tga";
    WriteTga(extra, 4, {0, 0, 255, 255});
    HeadlessAnswerNextChooser(extra);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1059)));
    ASSERT_NE(editor.currentTexture, lamp);
    EXPECT_EQ(Current().name, extra);
    EXPECT_EQ(Current().stage, 0);
    EXPECT_EQ(Current().format, 0);
    EXPECT_STREQ(zdTextures.textureTable[lamp].name, "lamp.tga") << "the old one stays";
    EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1053)), extra);
    EXPECT_EQ(zdTextures.textureStageOption, 4);

    const std::string broken = folder + "/broken.tga";
    std::ofstream(broken) << "not an image";
    const int added = editor.currentTexture;
    HeadlessAnswerNextChooser(broken);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1059)));
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(editor.currentTexture, added);
}

// "Copy to local": a texture from elsewhere is copied beside the model and named by its file
// name; one already beside it only loses its folder; one whose file is gone is reported.
TEST_F(EditTexturesDialog, CopyToLocalBringsTheFileBesideTheModel) {
    HWND dialog = Open("local");
    const std::string far = Folder("elsewhere") + "/far.tga";
    WriteTga(far, 4, {10, 200, 10, 255});
    const std::string near = folder + "/near.tga";
    WriteTga(near, 4, {10, 10, 200, 255});
    struct Case {
        std::string file;
        const char* name;
        bool box;
    };
    const Case cases[] = {
        {far, "far.tga", false},   // copied
        {near, "near.tga", false}, // already beside the model: the name only
    };
    for (const Case& c : cases) {
        HeadlessAnswerNextChooser(c.file);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1059)));
        const int copied = editor.currentTexture;
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1060)));
        EXPECT_EQ(editor.currentTexture, copied);
        EXPECT_STREQ(Current().name, c.name);
        EXPECT_TRUE(fs::exists(folder + "/" + c.name));
        EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1053)), c.name);
        // Found by its new name, not by its old one; a load of the new name is the same
        // texture, not a second one read from the copy.
        EXPECT_EQ(ZD_FindTexture(c.name), copied);
        EXPECT_EQ(ZD_FindTexture(c.file.c_str()), ZD_ERR_TEXTURE_NOT_FOUND);
        EXPECT_EQ(ZDGFX_LoadTexture(c.name), copied);
    }
    EXPECT_EQ(fs::file_size(folder + "/far.tga"), fs::file_size(far));
    EXPECT_TRUE(HeadlessBoxes().empty());

    // Copies that fail, the file gone before the copy or the disk full while the copy is written:
    // one box gives the file that could not be read or written, and why; the texture keeps its
    // name and nothing is left beside the model.
    struct Failing {
        const char* name;
        Rgba colour;
        bool full; // the disk is full, else the file is gone
    };
    const Failing failing[] = {{"gone", {1, 2, 3, 255}, false}, {"full", {3, 2, 1, 255}, true}};
    for (const Failing& c : failing) {
        SCOPED_TRACE(c.name);
        const std::string file = Folder(c.name) + "/" + c.name + ".tga";
        const std::string copy = folder + "/" + c.name + ".tga";
        WriteTga(file, 4, c.colour);
        const size_t boxes = HeadlessBoxes().size();
        HeadlessAnswerNextChooser(file);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1059)));
        if (c.full)
            ZdFailReplacementAt(1, ENOSPC);
        else
            fs::remove(file);
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1060)));
        if (c.full) ZdFailReplacementAt(0, 0);
        ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
        EXPECT_EQ(HeadlessBoxes().back().text,
                  "The texture's file could not be copied beside the model; the texture keeps its "
                  "name:\n" +
                      (c.full ? copy + " could not be written: No space left on device"
                              : file + " could not be read: No such file or directory"));
        EXPECT_EQ(Current().name, file);
        EXPECT_EQ(ZD_FindTexture(file.c_str()), editor.currentTexture);
        EXPECT_FALSE(fs::exists(copy));
    }

    // Another picture of the same name already beside the model: nothing is copied, the texture
    // keeps the name of its own picture (the model would show the other one after its next
    // open), and one box names both files.
    const std::string brick = Folder("bricks") + "/wall.tga";
    const std::string wall = folder + "/wall.tga";
    WriteTga(brick, 4, {200, 60, 20, 255});
    WriteTga(wall, 4, {90, 90, 90, 255});
    const uintmax_t wallSize = fs::file_size(wall);
    const size_t boxes = HeadlessBoxes().size();
    HeadlessAnswerNextChooser(brick);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1059)));
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1060)));
    ASSERT_EQ(HeadlessBoxes().size(), boxes + 1);
    EXPECT_EQ(HeadlessBoxes().back().text,
              "The texture's file could not be copied beside the model; the texture keeps its "
              "name:\n" +
                  wall + " is already there and is another picture than " + brick +
                  ", which the texture names; rename one of them to copy it");
    EXPECT_EQ(Current().name, brick);
    EXPECT_EQ(Selected(HeadlessReadControl(dialog, 1053)), brick);
    EXPECT_EQ(ZD_FindTexture(brick.c_str()), editor.currentTexture);
    EXPECT_EQ(fs::file_size(wall), wallSize);
}

// Every name of the table is found at its slot (the lowest of its name) and at no other, and the
// table's index files every slot as its record says.
void ExpectTableAndIndexInStep(const std::string& after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(ZD_CheckTextureNames(), 0);
    for (int t = 0; t < zdTextures.textureCapacity; t++) {
        const char* name = zdTextures.textureTable[t].name;
        if (!name) continue;
        int lowest = t;
        for (int u = 0; u < t; u++)
            if (zdTextures.textureTable[u].name &&
                _stricmp(zdTextures.textureTable[u].name, name) == 0) {
                lowest = u;
                break;
            }
        EXPECT_EQ(ZD_FindTexture(name), lowest) << name;
    }
}

// Each command of the editor that adds, replaces, renames or frees a texture leaves the table
// and its name index in step: a name written behind the table's back shows here, whichever
// command wrote it.
TEST_F(EditTexturesDialog, EveryTextureCommandLeavesTheTableAndItsIndexInStep) {
    HWND dialog = Open("in_step");
    const std::string far = Folder("in_step_far") + "/far.tga";
    const std::string other = Folder("in_step_other") + "/other.tga";
    const std::string sky = folder + "/sky.tga";
    WriteTga(far, 4, {10, 200, 10, 255});
    WriteTga(other, 8, {200, 10, 10, 255});
    WriteTga(sky, 4, {100, 150, 255, 255});
    ExpectTableAndIndexInStep("Open");
    struct Edit {
        const char* what;
        std::string chosen; // the file the command's chooser is answered with, if any
        HeadlessStep step;
    };
    const Edit edits[] = {
        {"a stage", "", HeadlessStep::SelectIndex(1055, 2)},
        {"a format", "", HeadlessStep::SelectIndex(1054, 16)},
        {"the multitexturing flag", "", HeadlessStep::CheckBox(1058, true)},
        {"Load a new texture", far, HeadlessStep::ClickOn(1059)},
        {"Copy to local of a texture from elsewhere", "", HeadlessStep::ClickOn(1060)},
        {"a stage of the copied texture", "", HeadlessStep::SelectIndex(1055, 1)},
        {"Copy to local of a texture beside the model", "", HeadlessStep::ClickOn(1060)},
        {"Change Texture Image", other, HeadlessStep::ClickOn(1061)},
        {"Copy to local of the changed image", "", HeadlessStep::ClickOn(1060)},
        {"another texture chosen", "", HeadlessStep::SelectEntry(1053, "stone.tga")},
        {"Change Texture Image of that one", sky, HeadlessStep::ClickOn(1061)},
    };
    for (const Edit& c : edits) {
        if (!c.chosen.empty()) HeadlessAnswerNextChooser(c.chosen);
        ASSERT_TRUE(HeadlessDo(dialog, c.step)) << c.what;
        ExpectTableAndIndexInStep(c.what);
    }
    ASSERT_TRUE(HeadlessBoxes().empty()) << HeadlessBoxes().front().text;
    EXPECT_EQ(zdTextures.textureTable[MaterialTexture("stone")].name, sky);

    Command(IDM_BACKGROUND_PROPERTIES);
    ASSERT_NE(sceneView.backgroundDialog, nullptr);
    HeadlessAnswerNextChooser(sky);
    ASSERT_TRUE(HeadlessDo(sceneView.backgroundDialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    ExpectTableAndIndexInStep("the background's Choose Image");
    HeadlessAnswerNextChooser(model);
    Command(IDM_OPEN);
    ExpectTableAndIndexInStep("Open again");
    Command(IDM_NEW_SCENE);
    ExpectTableAndIndexInStep("New Scene");
}

// The loader gives an image already in the table its record, so the background and a material
// can share one: a new background image must leave the material its texture (a material left
// with a freed texture would be saved naming the file's first texture instead).
TEST_F(EditTexturesDialog, ANewBackgroundImageLeavesAMaterialTheImageTheyShared) {
    HWND dialog = Open("share", "stone.tga");
    const std::string marble = folder + "/marble.tga", sky = folder + "/sky.tga",
                      granite = folder + "/granite.tga";
    WriteTga(marble, 8, {200, 200, 210, 255});
    WriteTga(sky, 4, {100, 150, 255, 255});
    WriteTga(granite, 4, {60, 60, 60, 255});
    HeadlessAnswerNextChooser(marble);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1061)));
    const int shared = MaterialTexture("stone");
    ASSERT_EQ(zdTextures.textureTable[shared].name, marble);
    Command(IDM_BACKGROUND_PROPERTIES);
    ASSERT_NE(sceneView.backgroundDialog, nullptr);
    HeadlessAnswerNextChooser(marble);
    ASSERT_TRUE(HeadlessDo(sceneView.backgroundDialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    ASSERT_EQ(sceneView.backgroundTexture, shared) << "one record for one image";

    // A new background image: the material keeps the one they shared.
    HeadlessAnswerNextChooser(sky);
    ASSERT_TRUE(HeadlessDo(sceneView.backgroundDialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    EXPECT_NE(sceneView.backgroundTexture, shared);
    EXPECT_EQ(MaterialTexture("stone"), shared);
    ASSERT_NE(zdTextures.textureTable[shared].name, nullptr);
    EXPECT_EQ(zdTextures.textureTable[shared].name, marble);

    // Back to sharing, then a new image for the material: the background follows its record to
    // the new image and never names a freed one.
    HeadlessAnswerNextChooser(marble);
    ASSERT_TRUE(HeadlessDo(sceneView.backgroundDialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    ASSERT_EQ(sceneView.backgroundTexture, shared);
    HeadlessAnswerNextChooser(granite);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(1061)));
    const int moved = MaterialTexture("stone");
    EXPECT_EQ(zdTextures.textureTable[moved].name, granite);
    EXPECT_EQ(sceneView.backgroundTexture, moved);
    EXPECT_TRUE(HeadlessBoxes().empty());
}

// Textures that Open or the background's Choose Image bring show in an open dialog at once.
TEST_F(EditTexturesDialog, OpenAndTheBackgroundImageFillItAgain) {
    HWND dialog = Open("refill");
    auto listed = [&](const std::string& name) {
        const std::vector<std::string> items = HeadlessReadControl(dialog, 1053).items;
        return std::find(items.begin(), items.end(), name) != items.end();
    };
    const std::string second = Folder("refill/second");
    WriteTga(second + "/moss.tga", 4, {20, 120, 20, 255});
    ZdoObject file;
    ZdoTexture moss;
    moss.name = "moss.tga";
    file.textures = {moss};
    ZdoMaterial material;
    material.name = "moss";
    material.type = 8;
    file.materials = {material};
    file.segments = {ZdoGridSegment("rock", 1, 1, 0)};
    HeadlessAnswerNextChooser(ZdoSave(second + "/rock.zdo", file.Build()));
    Command(IDM_OPEN);
    EXPECT_TRUE(listed("moss.tga"));

    const std::string sky = folder + "/sky.tga";
    WriteTga(sky, 4, {100, 150, 255, 255});
    Command(IDM_BACKGROUND_PROPERTIES);
    ASSERT_NE(sceneView.backgroundDialog, nullptr);
    HeadlessAnswerNextChooser(sky);
    ASSERT_TRUE(HeadlessDo(sceneView.backgroundDialog, HeadlessStep::ClickOn(IDC_CHOOSE_IMAGE)));
    EXPECT_TRUE(listed(sky));
}

} // namespace
