// Replacing a segment with a sprite, and copying a texture beside the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/object.h"
#include "engine/scene/render_links.h"
#include "engine/scene/tnl_data.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "import/zdo_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "tools/morvane/sprite_segment.h"
#include "tools/morvane/texture_files.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/recording_engine_fixture.h"
#include "zdtest/zdo_builder.h"

namespace {

class SpriteAndTextureFilesTest : public RecordingEngineFixture {
  protected:
    void SetUp() override {
        RecordingEngineFixture::SetUp();
        Start();
        ZD_FreeMaterials();
        ZD_InitMaterials(2);
        auto* rgba = (uint8_t*)ZD_MALLOC(16 * 8 * 4);
        texture = ZDGFX_AddRGBATexture("flare.tga", rgba, 16, 8);
        ZD_MATERIAL m = {};
        ZD_SetMaterialName(&m, "flaremat");
        ZD_SetMaterialType(&m, 69);
        m.textures[0] = texture;
        material = ZD_AddMaterial(&m);
    }
    void TearDown() override {
        if (object) ZD_FreeObject(object);
        zdRenderLinks.buildObjectTnl = savedBuild;
        zdRenderState.transformMode = 0;
        ZD_FreeMaterials();
        ZDGFX_FreeAllTextures();
        RecordingEngineFixture::TearDown();
    }
    // Two grid segments, the second a child of the first, with an extra coordinate set and
    // collapse data on the second.
    void TwoSegments() {
        ZdoObject file;
        file.segments = {ZdoGridSegment("root", 2, 1), ZdoGridSegment("child", 3, 2)};
        file.segments[0].child = 1;
        file.segments[1].parent = 0;
        file.segments[1].flags = ZD_SEGMENT_HAS_PARENT;
        object = ZdoLoadObject(file, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
        ASSERT_NE(object, nullptr);
        ZD_SEGMENT* seg = &object->segments[1];
        seg->extraUV[0] = (float*)ZD_MALLOC(sizeof(float) * 6 * seg->faceCount);
        seg->extraUVCount = 1;
        seg->collapseMap = (int32_t*)ZD_MALLOC(sizeof(int32_t) * seg->vertexCount);
        seg->collapseOrder = (int32_t*)ZD_MALLOC(sizeof(int32_t) * seg->vertexCount);
        seg->collapseOrdered = 1;
        for (int32_t f = 0; f < seg->faceCount; f++) seg->faces[f].material = (uint16_t)material;
        for (int32_t f = 0; f < object->segments[0].faceCount; f++)
            object->segments[0].faces[f].material = (uint16_t)material;
    }
    int texture = -1;
    int32_t material = -1;
    ZD_OBJECT* object = nullptr;
    void (*savedBuild)(ZD_OBJECT*) = zdRenderLinks.buildObjectTnl;
};

int builds = 0;
void CountBuild(ZD_OBJECT*) {
    builds++;
}

TEST_F(SpriteAndTextureFilesTest, SpriteReplacementKeepsTheObjectDrawableAndSavable) {
    TwoSegments();
    const uint32_t keptFlags = object->segments[1].flags;
    ASSERT_TRUE(keptFlags & ZD_SEGMENT_HAS_PARENT);
    object->segments[1].flags |= ZD_SEGMENT_HARDWARE;
    EXPECT_EQ(ReplaceSegmentWithSprite(object, 2, material, 2.0f), 0);
    EXPECT_EQ(ReplaceSegmentWithSprite(object, 1, 77, 2.0f), 0);
    EXPECT_EQ(ReplaceSegmentWithSprite(nullptr, 0, material, 2.0f), 0);

    const long long before = ZD_MemBlockCount();
    ASSERT_EQ(ReplaceSegmentWithSprite(object, 1, material, 2.0f), 1);
    ZD_SEGMENT* seg = &object->segments[1];
    EXPECT_STREQ(seg->name, "child");
    EXPECT_EQ(seg->faceCount, 2);
    EXPECT_EQ(seg->vertexCount, 5);
    EXPECT_TRUE(seg->flags & ZD_SEGMENT_FACING);
    EXPECT_TRUE(seg->flags & ZD_SEGMENT_HAS_PARENT);
    EXPECT_FALSE(seg->flags & ZD_SEGMENT_HARDWARE);
    EXPECT_EQ(seg->parent, &object->segments[0]);
    // corners doubled in x and y, the centre where it was
    EXPECT_FLOAT_EQ(seg->vertices[0].x, 0);
    EXPECT_FLOAT_EQ(seg->vertices[2].x, 32);
    EXPECT_FLOAT_EQ(seg->vertices[3].y, 16);
    EXPECT_FLOAT_EQ(seg->vertices[3].z, 0);
    for (int i = 0; i < 5; i++) EXPECT_EQ(seg->vertices[i].work, &seg->work[i]);
    // the old geometry's sets and collapse data went with it
    EXPECT_EQ(seg->extraUVCount, 0);
    EXPECT_EQ(seg->extraUV[0], nullptr);
    EXPECT_EQ(seg->collapseMap, nullptr);
    EXPECT_EQ(seg->collapseOrder, nullptr);
    EXPECT_EQ(seg->collapseOrdered, 0);
    // old faces, vertices, work, set and two collapse tables freed; nothing new kept
    EXPECT_LT(ZD_MemBlockCount(), before);

    // it saves and reads back as a sprite under its parent
    ASSERT_EQ(SaveZDO("sprite.zdo", object, ZD_SAVE_SOFTWARE), 1);
    ZD_OBJECT* read = LoadZDO("sprite.zdo", 0);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->segmentCount, 2);
    EXPECT_EQ(read->segments[1].vertexCount, 5);
    EXPECT_EQ(read->segments[1].faceCount, 2);
    EXPECT_TRUE(read->segments[1].flags & ZD_SEGMENT_FACING);
    EXPECT_EQ(read->segments[1].parent, &read->segments[0]);
    ZD_FreeObject(read);
    remove("sprite.zdo");

    // with the hardware path on, the object's hardware data are made again
    builds = 0;
    zdRenderLinks.buildObjectTnl = CountBuild;
    zdRenderState.transformMode = 1;
    ASSERT_EQ(ReplaceSegmentWithSprite(object, 0, material, 1.0f), 1);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(object->tnl, nullptr); // the counting builder makes none
}

TEST_F(SpriteAndTextureFilesTest, CopyToLocalRenamesOnlyAfterTheCopy) {
    // Folders of this test's own, without a copy made before.
    for (const char* folder : {"maps", "model"}) std::filesystem::remove_all(folder);
    std::filesystem::create_directories("maps/again");
    std::filesystem::create_directories("model");
    // a texture named with a folder whose file is there: copied and renamed
    ZDGFX_AddRGBATexture("maps/brick.tga", (uint8_t*)ZD_MALLOC(4 * 4 * 4), 4, 4);
    const int brick = ZD_FindTexture("maps/brick.tga");
    WriteFileBytes("maps/brick.tga", "brick bytes");
    std::string why = "left over";
    EXPECT_EQ(CopyTextureToLocal(brick, "model", &why), 1);
    EXPECT_EQ(why, "");
    EXPECT_STREQ(zdTextures.textureTable[brick].name, "brick.tga");
    FILE* copied = ZdFileOpen("model/brick.tga", "rb");
    ASSERT_NE(copied, nullptr);
    char text[32] = {};
    EXPECT_EQ(fread(text, 1, sizeof text, copied), 11u);
    fclose(copied);
    EXPECT_STREQ(text, "brick bytes");
    // The table knows the texture by its new name alone: a later load of that name is served
    // from its slot, never read into a second record (a readable brick.tga is where the load
    // would look).
    EXPECT_EQ(ZD_FindTexture("brick.tga"), brick);
    EXPECT_EQ(ZD_FindTexture("maps/brick.tga"), ZD_ERR_TEXTURE_NOT_FOUND);
    TgaBuilder tga(2, 2, 32);
    for (int i = 0; i < 4; i++) tga.Pixel({1, 2, 3, 255});
    WriteFileBytes("brick.tga", AsText(tga.bytes));
    EXPECT_EQ(ZDGFX_LoadTexture("brick.tga"), brick);
    remove("brick.tga");
    // already there with the same bytes: nothing copied, the name still shortened
    ZDGFX_AddRGBATexture("maps/again/brick2.tga", (uint8_t*)ZD_MALLOC(4 * 4 * 4), 4, 4);
    const int again = ZD_FindTexture("maps/again/brick2.tga");
    WriteFileBytes("maps/again/brick2.tga", "old");
    WriteFileBytes("model/brick2.tga", "old");
    EXPECT_EQ(CopyTextureToLocal(again, "model", &why), 0);
    EXPECT_EQ(why, "");
    EXPECT_STREQ(zdTextures.textureTable[again].name, "brick2.tga");
    EXPECT_EQ(ZD_FindTexture("BRICK2.TGA"), again);
    EXPECT_EQ(ZD_FindTexture("maps/again/brick2.tga"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZD_CheckTextureNames(), 0);

    // What goes wrong is said: the file that could not be read or written, and why. The
    // texture keeps its name and nothing is left in the folder.
    WriteFileBytes("maps/slate.tga", "slate bytes");
    struct Failure {
        const char* texture;
        const char* folder;
        int full; // a full disk at the commit
        const char* why;
    };
    const Failure failures[] = {
        {"gone/lost.tga", "model", 0, "gone/lost.tga could not be read: No such file or directory"},
        {"maps/slate.tga", "model/none", 0,
         "model/none/slate.tga could not be written: No such file or directory"},
        {"maps/slate.tga", "model", ENOSPC,
         "model/slate.tga could not be written: No space left on device"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.why);
        const int index = ZDGFX_AddRGBATexture(f.texture, (uint8_t*)ZD_MALLOC(4 * 4 * 4), 4, 4);
        ASSERT_GE(index, 0);
        if (f.full) ZdFailReplacementAt(1, f.full);
        EXPECT_EQ(CopyTextureToLocal(index, f.folder, &why), 0);
        ZdFailReplacementAt(0, 0);
        EXPECT_EQ(why, f.why);
        EXPECT_STREQ(zdTextures.textureTable[index].name, f.texture);
        EXPECT_EQ(ZD_FindTexture(f.texture), index);
        ZD_DeleteTextureIndex(index);
    }
    // A file of the local name already beside the model: the texture takes the local name only
    // when that file is its own picture (the very file, through a link too, or the same bytes);
    // another picture, or one that cannot be compared, is said with both files, and the texture
    // keeps the name of its own picture. Nothing is copied either way, and the file beside the
    // model stays as it was.
    struct Beside {
        const char* what;
        const char* texture;     // its name, with the file written at `bytes` when they are given
        const char* bytes;       // null: the texture's file is gone
        const char* besideName;  // the file beside the model, in the case it is stored in
        const char* besideBytes; // null: a link to `linkTo`, or else to the texture's own file
        const char* linkTo;
        std::string why; // empty: the texture takes its local name
    };
    const std::string gone = std::filesystem::absolute("maps/again").string() + "/gone.tga";
    const Beside beside[] = {
        {"another picture", "maps/wall.tga", "new wall", "wall.tga", "old wall", nullptr,
         "model/wall.tga is already there and is another picture than maps/wall.tga, which the "
         "texture names; rename one of them to copy it"},
        {"another picture stored in another case", "maps/roof.tga", "new roof", "ROOF.TGA",
         "old roof", nullptr,
         "model/ROOF.TGA is already there and is another picture than maps/roof.tga, which the "
         "texture names; rename one of them to copy it"},
        {"the texture's file gone", "maps/door.tga", nullptr, "door.tga", "a door", nullptr,
         "maps/door.tga could not be read: No such file or directory, so model/door.tga, which "
         "is already there, cannot be told to be the same picture"},
        {"a link whose file is gone", "maps/gate.tga", "gate", "gate.tga", nullptr, gone.c_str(),
         "model/gate.tga is already there, a link to " + gone +
             ", which is not there; it cannot be told to be the same picture as maps/gate.tga"},
        {"the same bytes in another case", "maps/step.tga", "step", "STEP.TGA", "step", nullptr,
         ""},
        {"the very file", "model/slab.tga", nullptr, "slab.tga", "slab", nullptr, ""},
        {"a link to the texture's file", "maps/tile.tga", "tile", "tile.tga", nullptr, nullptr, ""},
    };
    for (const Beside& c : beside) {
        SCOPED_TRACE(c.what);
        if (c.bytes) WriteFileBytes(c.texture, c.bytes);
        const std::string there = std::string("model/") + c.besideName;
        if (c.besideBytes)
            WriteFileBytes(there, c.besideBytes);
        else
            std::filesystem::create_symlink(c.linkTo ? std::filesystem::path(c.linkTo)
                                                     : std::filesystem::absolute(c.texture),
                                            there);
        const int index = ZDGFX_AddRGBATexture(c.texture, (uint8_t*)ZD_MALLOC(4 * 4 * 4), 4, 4);
        ASSERT_GE(index, 0);
        EXPECT_EQ(CopyTextureToLocal(index, "model", &why), 0);
        EXPECT_EQ(why, c.why);
        const std::string local = std::filesystem::path(c.texture).filename().string();
        const std::string name = c.why.empty() ? local : c.texture;
        EXPECT_EQ(zdTextures.textureTable[index].name, name);
        EXPECT_EQ(ZD_FindTexture(name.c_str()), index);
        if (c.besideBytes) {
            FILE* kept = ZdFileOpen(there.c_str(), "rb");
            ASSERT_NE(kept, nullptr);
            char bytes[32] = {};
            EXPECT_EQ(fread(bytes, 1, sizeof bytes, kept), strlen(c.besideBytes));
            fclose(kept);
            EXPECT_STREQ(bytes, c.besideBytes) << "the file beside the model stays as it was";
        }
        ZD_DeleteTextureIndex(index);
        std::filesystem::remove(there);
    }
    EXPECT_EQ(ZD_CheckTextureNames(), 0);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("model"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"brick.tga", "brick2.tga"}));
    EXPECT_EQ(CopyTextureToLocal(999, "model", &why), 0);
    EXPECT_EQ(CopyTextureToLocal(999, "model"), 0);
    for (const char* folder : {"maps", "model"}) std::filesystem::remove_all(folder);
}

} // namespace
