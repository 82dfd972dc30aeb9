// The object editor on the headless screen with a model of two textured materials open, for
// the suites of the texture, multitexturing, sprite and detail dialogs.
#pragma once

#include <filesystem>
#include <string>

#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_files.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

// A square image of one colour as a TGA file.
inline void WriteTga(const std::string& path, int side, Rgba colour) {
    TgaBuilder tga(side, side, 32);
    for (int i = 0; i < side * side; i++) tga.Pixel(colour);
    WriteFileBytes(path, AsText(tga.bytes));
}

// The text of a list's selected item; "" when none is selected.
inline std::string Selected(const HeadlessControl& control) {
    return control.selection >= 0 ? control.items[control.selection] : "";
}

class TextureDialogTest : public ObjectEditorTest {
  protected:
    // A fresh folder of the test's own, by absolute path.
    static std::string Folder(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(TestFolder()) / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder.string();
    }
    // "two.zdo" in the folder, opened through File > Open: textures "stone.tga" (16 x 16) and
    // "lamp.tga" (8 x 8) beside it, material "stone" on the 2 x 1 grid segment "body" and
    // "lamp" on the 1 x 1 grid segment "bulb", a child of "body".
    void OpenModel(const std::string& folder) {
        WriteTga(folder + "/stone.tga", 16, {90, 90, 90, 255});
        WriteTga(folder + "/lamp.tga", 8, {255, 220, 0, 255});
        ZdoObject file;
        ZdoTexture stone, lamp;
        stone.name = "stone.tga";
        lamp.name = "lamp.tga";
        file.textures = {stone, lamp};
        ZdoMaterial a, b;
        a.name = "stone";
        a.type = 8;
        a.textures[0] = 0;
        b.name = "lamp";
        b.type = 8;
        b.textures[0] = 1;
        file.materials = {a, b};
        file.segments = {ZdoGridSegment("body", 2, 1, 0), ZdoGridSegment("bulb", 1, 1, 1)};
        file.segments[0].child = 1;
        file.segments[1].parent = 0;
        file.segments[1].flags = ZD_SEGMENT_HAS_PARENT;
        model = ZdoSave(folder + "/two.zdo", file.Build());
        HeadlessAnswerNextChooser(model);
        Command(IDM_OPEN);
        ASSERT_EQ(sceneView.objectFiles[sceneView.currentObjectSlot].kind, OBJECT_FILE_OBJECT);
        object = sceneView.objectFiles[sceneView.currentObjectSlot].object;
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->segmentCount, 2);
    }
    ZD_SEGMENT* Segment(int s) { return &object->segments[s]; }

    std::string model;
    ZD_OBJECT* object = nullptr;
};
