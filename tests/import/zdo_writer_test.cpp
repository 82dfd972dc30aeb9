// The ZDO writer: a chunk walker over the written files checks lengths, the order of chunks per
// save option and the first-use order of materials and textures; files read back through LoadZDO
// give the same object; refused saves leave the old file as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "texture_records.h"
#include "import/zdo_writer.h"
#include "zdtest/test_folder.h"
#include "zdtest/zdo_builder.h"

namespace {

// One chunk of a written file.
struct Entry {
    uint16_t id;
    size_t offset;
    uint32_t length;
    int depth;
};

// Bytes of fixed head before the sub-chunks of a container; -1 for chunks that hold none.
int ContainerHead(uint16_t id) {
    switch (id) {
    case 0x0303:
        return 0;
    case 0x2100:
        return 0;
    case 0x1000:
        return 4;
    default:
        return -1;
    }
}

// Walks a chunk's sub-chunks; every length is at least a header and the sub-chunks fill their
// container exactly.
void WalkInto(const std::vector<uint8_t>& f, size_t start, size_t end, int depth,
              std::vector<Entry>* out) {
    size_t at = start;
    while (at < end) {
        ASSERT_LE(at + 6, end) << "a header cut by its container at " << at;
        Entry e;
        memcpy(&e.id, &f[at], 2);
        memcpy(&e.length, &f[at + 2], 4);
        e.offset = at;
        e.depth = depth;
        ASSERT_GE(e.length, 6u) << std::hex << e.id;
        ASSERT_LE(at + e.length, end) << "chunk " << std::hex << e.id << " beyond its container";
        out->push_back(e);
        const int head = ContainerHead(e.id);
        if (head >= 0) WalkInto(f, at + 6 + (size_t)head, at + e.length, depth + 1, out);
        at += e.length;
    }
    EXPECT_EQ(at, end) << "container not filled exactly";
}

std::vector<Entry> WalkZdo(const std::vector<uint8_t>& file) {
    std::vector<Entry> out;
    WalkInto(file, 0, file.size(), 0, &out);
    EXPECT_EQ(out.size() > 0 ? out[0].length : 0, file.size());
    return out;
}

// The ids of the chunks right inside the first chunk of that id.
std::vector<uint16_t> IdsUnder(const std::vector<Entry>& entries, uint16_t parent) {
    std::vector<uint16_t> ids;
    const Entry* p = nullptr;
    for (const Entry& e : entries)
        if (!p && e.id == parent) p = &e;
    for (const Entry& e : entries)
        if (p && e.depth == p->depth + 1 && e.offset > p->offset &&
            e.offset < p->offset + p->length)
            ids.push_back(e.id);
    return ids;
}

const Entry* Find(const std::vector<Entry>& entries, uint16_t id, int n = 0) {
    for (const Entry& e : entries)
        if (e.id == id && n-- == 0) return &e;
    return nullptr;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The NUL-terminated strings that follow a chunk's header (and `skip` bytes).
std::vector<std::string> Strings(const std::vector<uint8_t>& f, const Entry& e, size_t skip,
                                 size_t count) {
    std::vector<std::string> out;
    size_t at = e.offset + 6 + skip;
    for (size_t i = 0; i < count; i++) {
        out.emplace_back((const char*)&f[at]);
        at += out.back().size() + 1;
    }
    return out;
}

template <typename T> T At(const std::vector<uint8_t>& f, size_t offset) {
    T v;
    memcpy(&v, &f[offset], sizeof(T));
    return v;
}

class ZdoWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_InstallMathSet(false);
        ZD_ResetMaterialState();
        ZD_ResetTextureState();
        ZD_ResetCameraState();
        ZD_ResetDriverTable();
        ZD_ResetShaderState();
        zdDriver.ZDGFX_LoadTexture = ZDGFX_LoadTexture;
        savedScale = zdSettings.scaleExtraUVs;
        zdSettings.scaleExtraUVs = 1;
        ZD_InitMaterials(10);
        ZDGFX_InitTextures(10);
        path = TestFolder() + "/saved.zdo";
        remove(path.c_str());
    }
    void TearDown() override {
        for (ZD_OBJECT* o : objects) ZD_FreeObject(o);
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        EXPECT_EQ(ZD_MemBlockCount(), 0);
        ZD_MemShutdown();
        ZD_ResetMathTable();
        ZD_ResetDriverTable();
        zdSettings.scaleExtraUVs = savedScale;
    }
    int32_t AddMaterial(const char* name, int32_t type, std::vector<int32_t> textures = {}) {
        ZD_MATERIAL m = {};
        ZD_SetMaterialName(&m, name);
        m.shadingType = type;
        for (size_t s = 0; s < textures.size(); s++) m.textures[s] = textures[s];
        m.stageCount = (uint8_t)(textures.empty() ? 1 : textures.size());
        m.colour[0] = 10, m.colour[1] = 20, m.colour[2] = 30, m.colour[3] = 200;
        return ZD_AddMaterial(&m);
    }
    // An object read from a built file whose face materials are table indices already.
    ZD_OBJECT* Object(const ZdoObject& description) {
        ZD_OBJECT* obj = ZdoLoadObject(description, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
        EXPECT_NE(obj, nullptr);
        if (obj) objects.push_back(obj);
        return obj;
    }
    // Saves and walks the file.
    std::vector<Entry> Save(ZD_OBJECT* obj, int32_t option) {
        EXPECT_EQ(SaveZDO(path.c_str(), obj, option), 1);
        bytes = ReadBytes(path);
        return WalkZdo(bytes);
    }
    std::vector<std::string> MaterialNames(const std::vector<Entry>& entries) {
        std::vector<std::string> names;
        for (int i = 0; const Entry* e = Find(entries, 0x2101, i); i++)
            names.push_back(Strings(bytes, *e, 0, 1)[0]);
        return names;
    }
    std::vector<std::string> TextureNames(const std::vector<Entry>& entries) {
        const Entry* e = Find(entries, 0x2010);
        return Strings(bytes, *e, 2, At<uint16_t>(bytes, e->offset + 6));
    }
    std::vector<ZD_OBJECT*> objects;
    std::vector<uint8_t> bytes;
    std::string path;
    uint8_t savedScale;
};

// A segment of one quad, its two faces in two materials, with hardware data when asked.
ZdoSegment Quad(const std::string& name, uint16_t first, uint16_t second, bool tnl = false) {
    ZdoSegment s = ZdoGridSegment(name, 1, 1);
    s.faces[0].material = first;
    s.faces[0].material2 = second;
    s.faces[1].material = s.faces[1].material2 = second;
    if (tnl) {
        s.hasTnl = true;
        ZdoTnlNode node;
        node.fvf = 0x002;
        node.stride = 12;
        node.vertexCount = 3;
        node.segmentVertex = {0, 1, 2};
        for (int i = 0; i < 36; i++) node.vertexData.push_back((uint8_t)i);
        node.indices = {0, 1, 2};
        s.tnl.groups = {{second, {node}}};
    }
    return s;
}

// Option 0 writes exactly the materials the faces use, in first-use order, and the named
// textures of their stages in first-use order; faces and stages name them by file position.
TEST_F(ZdoWriterTest, FirstUseOrderOfMaterialsAndTextures) {
    const int32_t detail = AddTextureRecord("detail.tga", 1.0f / 64, 1.0f / 32, 1, 5, 1, 0);
    const int32_t brick = AddTextureRecord("brick.tga", 1.0f / 128, 1.0f / 128, 0, 3, 0, 1);
    AddTextureRecord("unused.tga", 1, 1);
    AddMaterial("unused", 5);
    const int32_t brickMaterial = AddMaterial("brick", 45, {brick, detail});
    const int32_t glass = AddMaterial("glass", 8, {brick});
    ZdoObject d;
    d.segments = {Quad("body", (uint16_t)glass, (uint16_t)brickMaterial)};
    std::vector<Entry> entries = Save(Object(d), ZD_SAVE_BOTH);

    EXPECT_EQ(MaterialNames(entries), (std::vector<std::string>{"glass", "brick"}));
    EXPECT_EQ(TextureNames(entries), (std::vector<std::string>{"brick.tga", "detail.tga"}));
    // Per-texture bytes in the same order: colour key, stage, format, multitexture.
    const uint16_t lists[4] = {0x2011, 0x2012, 0x2013, 0x2014};
    const uint8_t expected[4][2] = {{1, 0}, {0, 1}, {3, 5}, {0, 1}};
    for (int l = 0; l < 4; l++) {
        const Entry* e = Find(entries, lists[l]);
        ASSERT_EQ(e->length, 10u);
        EXPECT_EQ(At<uint16_t>(bytes, e->offset + 6), 2);
        EXPECT_EQ(bytes[e->offset + 8], expected[l][0]) << std::hex << lists[l];
        EXPECT_EQ(bytes[e->offset + 9], expected[l][1]) << std::hex << lists[l];
    }
    // brick's stage textures: stage 0 is file texture 0, stage 1 file texture 1, and so are the
    // stages it leaves at table texture 0 (detail.tga).
    const Entry* stage0 = Find(entries, 0x2103, 1);
    const Entry* stages = Find(entries, 0x2111, 1);
    EXPECT_EQ(At<int32_t>(bytes, stage0->offset + 6), 0);
    for (int s = 0; s < 7; s++) EXPECT_EQ(At<int32_t>(bytes, stages->offset + 6 + 4 * s), 1);
    // Faces: first material glass (0), second brick (1).
    const Entry* faces = Find(entries, 0x1040);
    EXPECT_EQ(At<uint16_t>(bytes, faces->offset + 10), 0);
    EXPECT_EQ(At<uint16_t>(bytes, faces->offset + 12), 1);
    EXPECT_EQ(At<uint16_t>(bytes, faces->offset + 10 + 61), 1);
}

TEST_F(ZdoWriterTest, ChunkOrderPerOption) {
    const int32_t a = AddMaterial("a", 5), b = AddMaterial("b", 5);
    ZdoObject withTnl, without;
    withTnl.segments = {Quad("s", (uint16_t)a, (uint16_t)b, true)};
    without.segments = {Quad("s", (uint16_t)a, (uint16_t)b)};
    ZD_OBJECT* hard = Object(withTnl);
    ZD_OBJECT* soft = Object(without);
    ASSERT_NE(hard->tnl, nullptr);
    // A camera-facing segment keeps its vertices and faces in every file: the hardware path
    // places it only through them.
    withTnl.segments[0].flags = without.segments[0].flags = ZD_SEGMENT_FACING;
    ZD_OBJECT* hardSprite = Object(withTnl);
    ZD_OBJECT* softSprite = Object(without);
    ASSERT_NE(hardSprite->tnl, nullptr);
    const std::vector<uint16_t> head = {0x1010, 0x1020};
    const std::vector<uint16_t> tail = {0x1F00, 0x1F10, 0x1F20, 0x1F30,
                                        0x1F40, 0x1F50, 0x1060, 0x1022};
    struct Case {
        ZD_OBJECT* obj;
        int32_t option;
        std::vector<uint16_t> geometry;
    } cases[] = {
        {hard, 0, {0x1030, 0x1040, 0x4000, 0x1051}},
        {hard, 2, {0x1051}},
        {hard, 4, {0x1030, 0x1040, 0x4000}},
        {hard, 6, {0x1030, 0x1040, 0x4000}}, // 4 wins over 2
        {hard, 1, {0x1030, 0x1040, 0x4000, 0x1051}},
        {soft, 0, {0x1030, 0x1040, 0x4000}},
        {soft, 2, {}},
        {hardSprite, 2, {0x1030, 0x1040, 0x4000, 0x1051}},
        {hardSprite, 4, {0x1030, 0x1040, 0x4000}},
        {softSprite, 2, {0x1030, 0x1040, 0x4000}},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries = Save(c.obj, c.option);
        std::vector<uint16_t> top = IdsUnder(entries, 0x0303);
        EXPECT_EQ(top,
                  (std::vector<uint16_t>{0x0000, 0x2011, 0x2012, 0x2013, 0x2014, 0x2010, 0x2100,
                                         0x3101, 0x3200, 0x0100, 0x0101, 0x1000, 0x3010}))
            << "option " << c.option;
        std::vector<uint16_t> want = head;
        want.insert(want.end(), c.geometry.begin(), c.geometry.end());
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(IdsUnder(entries, 0x1000), want) << "option " << c.option;
    }
}

// Options 2 and 4 write every named material and texture in table order; tables beyond what a
// file holds fall back to what the object uses; beyond that even, nothing is written.
TEST_F(ZdoWriterTest, TableSelectionAndLimits) {
    const int32_t t0 = AddTextureRecord("t0.tga", 1, 1);
    AddTextureRecord("t1.tga", 1, 1);
    AddMaterial("first", 5);
    const int32_t used = AddMaterial("second", 5, {t0});
    AddMaterial("third", 5);
    ZdoObject d;
    d.segments = {Quad("s", (uint16_t)used, (uint16_t)used)};
    ZD_OBJECT* obj = Object(d);
    for (int32_t option : {2, 4}) {
        std::vector<Entry> entries = Save(obj, option);
        EXPECT_EQ(MaterialNames(entries), (std::vector<std::string>{"first", "second", "third"}));
        EXPECT_EQ(TextureNames(entries), (std::vector<std::string>{"t0.tga", "t1.tga"}));
    }
    for (int i = 0; i < 600; i++) AddMaterial(("m" + std::to_string(i)).c_str(), 5);
    std::vector<Entry> entries = Save(obj, ZD_SAVE_SOFTWARE);
    EXPECT_EQ(MaterialNames(entries), (std::vector<std::string>{"second"}));
    EXPECT_EQ(TextureNames(entries), (std::vector<std::string>{"t0.tga"}));

    // An object that itself uses more textures than a file holds is not saved.
    ZDGFX_FreeAllTextures();
    ZDGFX_InitTextures(300);
    ZdoObject many;
    for (int m = 0; m < 33; m++) {
        std::vector<int32_t> stages;
        for (int s = 0; s < 8; s++)
            stages.push_back(AddTextureRecord(("x" + std::to_string(m * 8 + s)).c_str(), 1, 1));
        const uint16_t index =
            (uint16_t)AddMaterial(("many" + std::to_string(m)).c_str(), 5, stages);
        many.segments.push_back(Quad("s" + std::to_string(m), index, index));
    }
    ZD_OBJECT* big = Object(many);
    remove(path.c_str());
    for (int32_t option : {0, 2, 4}) {
        EXPECT_EQ(SaveZDO(path.c_str(), big, option), 0) << option;
        EXPECT_FALSE(std::ifstream(path).good());
    }
}

TEST_F(ZdoWriterTest, LengthsOfFixedChunks) {
    const int32_t m = AddMaterial("mat", 5);
    ZdoObject d;
    ZdoSegment s = ZdoGridSegment("grid", 9, 9, (uint16_t)m); // 100 vertices
    for (int i = 0; i < 100; i++) {
        s.collapseMap.push_back(i / 2);
        s.collapseOrder.push_back(99 - i);
    }
    s.lodValue = 1;
    ZdoRotationKey r;
    s.rotationKeys = {r, r};
    ZdoVectorKey p;
    s.positionKeys = {p, p, p};
    d.segments = {s};
    ZD_OBJECT* obj = Object(d);
    ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(cam);
    std::vector<Entry> entries = Save(obj, ZD_SAVE_SOFTWARE);
    struct Length {
        uint16_t id;
        uint32_t length;
    } lengths[] = {
        {0x0000, 10},
        {0x0101, 10},
        {0x0100, 6 + 7},
        {0x2101, 3 + 7},
        {0x2102, 10},
        {0x2103, 10},
        {0x2105, 10},
        {0x2110, 10},
        {0x2111, 34},
        {0x2104, 7},
        {0x2115, 7},
        {0x2107, 8},
        {0x2112, 20},
        {0x2108, 19},
        {0x2109, 22},
        {0x2113, 26},
        {0x2114, 26},
        {0x2116, 7},
        {0x2117, 7},
        {0x2199, 6},
        {0x3101, 8},
        {0x3200, 8},
        {0x1010, 4 + 7},
        {0x1020, 10},
        {0x1030, 10 + 18 * 100},
        {0x1040, 10 + 61 * 162},
        {0x4000, 10},
        {0x1F00, 18},
        {0x1F10, 70},
        {0x1F20, 10 + 122 * 2},
        {0x1F30, 10 + 102 * 3},
        {0x1F40, 10},
        {0x1F50, 18},
        {0x1060, 814},
        {0x1022, 250},
        {0x3000, 119 + 58},
        {0x3010, 250},
    };
    for (const Length& l : lengths) {
        const Entry* e = Find(entries, l.id);
        ASSERT_NE(e, nullptr) << std::hex << l.id;
        EXPECT_EQ(e->length, l.length) << std::hex << l.id;
    }
    EXPECT_EQ(At<float>(bytes, Find(entries, 0x0000)->offset + 6), 2.5f);
    EXPECT_EQ(At<uint32_t>(bytes, Find(entries, 0x1000)->offset + 6), 1u);
}

// With no camera there is no camera chunk; a camera without keys is written with one key made of
// its pose, every time, and keeps no key itself.
TEST_F(ZdoWriterTest, CameraChunk) {
    ZdoObject d;
    d.segments = {ZdoGridSegment("g", 1, 1)};
    ZD_OBJECT* obj = Object(d);
    EXPECT_EQ(Find(Save(obj, 0), 0x3000), nullptr);

    ZD_CAMERA* first = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(first);
    ZD_CAMERA* last = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraPosition(last, 1, 2, 3);
    last->roll = 7;
    ZD_AddCamera(last);
    for (int save = 0; save < 2; save++) {
        std::vector<Entry> entries = Save(obj, 0);
        const Entry* c = Find(entries, 0x3000);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->length, 119u + 58u);
        const size_t key = c->offset + 6 + 113;
        EXPECT_EQ(At<uint32_t>(bytes, c->offset + 6 + 105), 1u); // key count
        EXPECT_EQ(At<float>(bytes, key + 26), 1.0f);             // position x
        EXPECT_EQ(At<float>(bytes, key + 50), 7.0f);             // roll
        EXPECT_EQ(At<float>(bytes, key + 54), last->fov);
        EXPECT_EQ(last->keyCount, 0);
        EXPECT_EQ(last->keys, nullptr);
    }

    // A camera with keys stores the last frame of its keys, which the reader finds again from
    // them, not a longer scene's length that an importer gave it: saved, read and saved again,
    // the file is the same.
    last->keys = (ZD_CAMERA_KEY*)ZD_MALLOC(3 * sizeof(ZD_CAMERA_KEY));
    memset(last->keys, 0, 3 * sizeof(ZD_CAMERA_KEY));
    last->keyCount = 3;
    last->keys[0].frame = 0;
    last->keys[1].frame = 100;
    last->keys[2].frame = 60;
    last->lastKeyFrame = 120;
    const std::vector<Entry> entries = Save(obj, 0);
    const Entry* c = Find(entries, 0x3000);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(At<int32_t>(bytes, c->offset + 6 + 101), 100); // last key frame
    EXPECT_EQ(last->lastKeyFrame, 120) << "the camera itself is not changed";
    const std::vector<uint8_t> saved = bytes;
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    ZD_OBJECT* read = LoadZDO(path.c_str(), ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
    ASSERT_NE(read, nullptr) << ZD_ZDOLoadError();
    objects.push_back(read);
    ASSERT_NE(ZD_GetCameraList(), nullptr);
    EXPECT_EQ(ZD_GetCameraList()->lastKeyFrame, 100);
    Save(read, 0);
    EXPECT_TRUE(bytes == saved);
}

// The boxes keep their extent, corners, centre and radius; their corners and centre in camera
// space, where the last drawn view saw them, are written as 0: two saves of the same object
// seen from two places write the same bytes.
TEST_F(ZdoWriterTest, BoxesAreWrittenWithoutTheView) {
    ZdoObject d;
    d.segments = {ZdoGridSegment("g", 1, 1)};
    ZD_OBJECT* obj = Object(d);
    ZD_BOX* boxes[] = {&obj->segments[0].box, &obj->box};
    for (ZD_BOX* box : boxes) {
        box->maxX = 4, box->corner[7][2] = 5, box->centre[1] = 6, box->radius = 7;
    }
    std::vector<uint8_t> saved[2];
    for (int view = 0; view < 2; view++) {
        for (ZD_BOX* box : boxes) {
            for (auto& corner : box->viewCorner) corner[2] = view ? -1e30f : 900.0f;
            box->viewCentre[0] = view ? 3e20f : 12.0f;
        }
        const std::vector<Entry> entries = Save(obj, 0);
        saved[view] = bytes;
        for (uint16_t id : {0x1022, 0x3010}) {
            SCOPED_TRACE(id);
            const Entry* e = Find(entries, id);
            ASSERT_NE(e, nullptr);
            const size_t box = e->offset + 6;
            EXPECT_EQ(At<float>(bytes, box + offsetof(ZD_BOX, maxX)), 4.0f);
            EXPECT_EQ(At<float>(bytes, box + offsetof(ZD_BOX, corner) + 23 * 4), 5.0f);
            EXPECT_EQ(At<float>(bytes, box + offsetof(ZD_BOX, centre) + 4), 6.0f);
            EXPECT_EQ(At<float>(bytes, box + offsetof(ZD_BOX, radius)), 7.0f);
            for (size_t at = offsetof(ZD_BOX, viewCorner); at < offsetof(ZD_BOX, radius); at += 4)
                EXPECT_EQ(At<uint32_t>(bytes, box + at), 0u) << at;
        }
    }
    EXPECT_EQ(saved[0], saved[1]);
}

// A segment's flags are stored without what the last frame made of it (visible 0x40, inside the
// view 0x400, drawn by the hardware path 0x800), every other bit as it is, known or not; the
// software level-of-detail tables go only with the vertices they belong to. So a file read and
// saved again is the same file, whatever was drawn before either save.
TEST_F(ZdoWriterTest, SegmentsAreWrittenWithoutWhatTheLastFrameDrew) {
    const int32_t m = AddMaterial("mat", 5);
    struct Case {
        uint32_t flags, stored;
    };
    const Case cases[] = {
        {0x040 | 0x400 | 0x800, 0},
        {0x002 | 0x040 | 0x400, 0x002},
        {0x020 | 0x080 | 0x200 | 0x800, 0x020 | 0x080 | 0x200},
        {0x001 | 0x004 | 0x1000 | 0x80000000u | 0x040, 0x001 | 0x004 | 0x1000 | 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(ZD_StoredSegmentFlags(c.flags), c.stored);
        ZdoObject d;
        d.segments = {Quad("a", (uint16_t)m, (uint16_t)m, true),
                      Quad("b", (uint16_t)m, (uint16_t)m, true)};
        d.segments[0].child = 1;
        d.segments[1].parent = 0;
        d.segments[1].flags = ZD_SEGMENT_HAS_PARENT;
        d.segments[0].collapseMap = {0, 0, 1, 2};
        d.segments[0].collapseOrder = {3, 2, 1, 0};
        d.segments[0].lodValue = 1;
        ZD_OBJECT* obj = Object(d);
        ASSERT_NE(obj, nullptr) << ZD_ZDOLoadError();
        for (int s = 0; s < 2; s++) obj->segments[s].flags = c.flags | (s ? 0x002 : 0);
        for (int32_t option : {ZD_SAVE_BOTH, ZD_SAVE_HARDWARE, ZD_SAVE_SOFTWARE}) {
            SCOPED_TRACE(option);
            std::vector<Entry> entries = Save(obj, option);
            for (int s = 0; s < 2; s++) {
                const Entry* flags = Find(entries, 0x1020, s);
                ASSERT_NE(flags, nullptr);
                EXPECT_EQ(At<uint32_t>(bytes, flags->offset + 6), c.stored | (s ? 0x002 : 0));
            }
            const Entry* lod = Find(entries, 0x1060);
            ASSERT_NE(lod, nullptr);
            EXPECT_EQ(At<uint32_t>(bytes, lod->offset + 6), option == ZD_SAVE_HARDWARE ? 0u : 4u);
            // Read and saved again: the same bytes.
            const std::vector<uint8_t> first = bytes;
            ZD_OBJECT* read = LoadZDO(path.c_str(), ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
            ASSERT_NE(read, nullptr) << ZD_ZDOLoadError();
            objects.push_back(read);
            for (int s = 0; s < 2; s++) read->segments[s].flags |= 0x040 | 0x400;
            Save(read, option);
            EXPECT_TRUE(bytes == first);
        }
    }
}

// One record per written material whose shader exists, in material order: a shader two
// materials share is written twice; a name without a record writes none.
TEST_F(ZdoWriterTest, ShaderRecordsPerMaterial) {
    ZD_VERTEX_SHADER* vs = ZD_NewVertexShader();
    strcpy(vs->name, "Glow");
    vs->flags = 2;
    const char* texts[3] = {"vs.1.1\nmov oPos, v0\n", "FVF", "STREAM 0"};
    char** fields[3] = {&vs->source, &vs->vertexFormatText, &vs->declarationText};
    int32_t* sizes[3] = {&vs->sourceSize, &vs->vertexFormatSize, &vs->declarationSize};
    for (int i = 0; i < 3; i++) {
        *sizes[i] = (int32_t)strlen(texts[i]) + 1;
        *fields[i] = (char*)ZD_MALLOC(*sizes[i]);
        memcpy(*fields[i], texts[i], (size_t)*sizes[i]);
    }
    vs->constants = (ZD_SHADER_CONSTANT*)ZD_MALLOC(sizeof(ZD_SHADER_CONSTANT));
    vs->constants[0] = {4, ZD_VS_CONSTANT_CUSTOM, {1, 2, 3, 4}};
    vs->constantCount = 1;
    ZD_PIXEL_SHADER* ps = ZD_NewPixelShader();
    strcpy(ps->name, "Tint");
    ps->flags = 7;
    const int32_t a = AddMaterial("a", 5), b = AddMaterial("b", 5), c = AddMaterial("c", 5);
    ZD_SetMaterialVertexShader(&zdMaterials.materials[a], "glow");
    ZD_SetMaterialVertexShader(&zdMaterials.materials[b], "GLOW");
    ZD_SetMaterialPixelShader(&zdMaterials.materials[b], "tint");
    ZD_SetMaterialVertexShader(&zdMaterials.materials[c], "missing");
    ZdoObject d;
    d.segments = {Quad("s", (uint16_t)a, (uint16_t)b), Quad("t", (uint16_t)c, (uint16_t)c)};
    std::vector<Entry> entries = Save(Object(d), ZD_SAVE_BOTH);

    const size_t source = strlen(texts[0]) + 1;
    const size_t record = 5 + 4 + (4 + source) + (4 + 4) + (4 + 9) + 4 + 24; // "Glow" to constants
    const Entry* v = Find(entries, 0x3101);
    EXPECT_EQ(v->length, 8 + 2 * record);
    EXPECT_EQ(At<uint16_t>(bytes, v->offset + 6), 2);
    size_t at = v->offset + 8;
    for (int copy = 0; copy < 2; copy++) {
        EXPECT_STREQ((const char*)&bytes[at], "Glow");
        EXPECT_EQ(At<uint32_t>(bytes, at + 5), 2u);
        EXPECT_EQ(At<uint32_t>(bytes, at + 9), source);
        EXPECT_STREQ((const char*)&bytes[at + 13], texts[0]);
        size_t next = at + 13 + source;
        EXPECT_EQ(At<uint32_t>(bytes, next), 4u);
        EXPECT_STREQ((const char*)&bytes[next + 4], "FVF");
        EXPECT_EQ(At<uint32_t>(bytes, next + 8), 9u);
        EXPECT_STREQ((const char*)&bytes[next + 12], "STREAM 0");
        EXPECT_EQ(At<uint32_t>(bytes, next + 21), 1u);
        EXPECT_EQ(At<int32_t>(bytes, next + 25), 4);
        EXPECT_EQ(At<int32_t>(bytes, next + 29), ZD_VS_CONSTANT_CUSTOM);
        EXPECT_EQ(At<float>(bytes, next + 45), 4.0f);
        at += record;
    }
    const Entry* p = Find(entries, 0x3200);
    EXPECT_EQ(p->length, 8u + 5 + 4 + 4 + 4);
    EXPECT_EQ(At<uint16_t>(bytes, p->offset + 6), 1);
    EXPECT_STREQ((const char*)&bytes[p->offset + 8], "Tint");
    EXPECT_EQ(At<uint32_t>(bytes, p->offset + 13), 7u);
    EXPECT_EQ(At<uint32_t>(bytes, p->offset + 17), 0u);
    EXPECT_EQ(At<uint32_t>(bytes, p->offset + 21), 0u);
    ZD_DeleteVertexShader(vs);
    ZD_DeletePixelShader(ps);
}

// Read back with LoadZDO into fresh tables, the file gives the same materials, texture names,
// faces with their coordinates, extra sets, keys, hierarchy, detail tables, hardware data, box
// and camera keys.
TEST_F(ZdoWriterTest, RoundTripThroughTheReader) {
    const int32_t detail = AddTextureRecord("detail.tga", 1.0f / 64, 1.0f / 32, 1);
    const int32_t brick = AddTextureRecord("brick.tga", 1.0f / 128, 1.0f / 256);
    const int32_t brickMaterial = AddMaterial("brick", 45, {brick, detail});
    ZD_MATERIAL& bm = zdMaterials.materials[brickMaterial];
    bm.envMap[1] = 1, bm.envMapAxis[1] = 2, bm.toolByte = 7, bm.toolValue = -3;
    bm.bumpScale = 0.5f, bm.bumpMatrix[1] = 0.25f, bm.specular[2] = 99, bm.specularPower = 12;
    bm.twoSided = 1;
    ZD_SetMaterialVertexShader(&bm, "glow");
    const int32_t glass = AddMaterial("glass", 8, {brick});

    ZdoObject d;
    d.name = "thing";
    ZdoSegment body = Quad("body", (uint16_t)glass, (uint16_t)brickMaterial, true);
    for (ZdoFace& f : body.faces)
        for (int k = 0; k < 3; k++) f.u[k] = 0.25f * (float)(k + 1), f.v[k] = 0.5f;
    body.faces[1].flags = 0x5A;
    body.faces[1].extra = 1234;
    body.faces[1].colour[2] = 0x11223344;
    body.extraUV = {std::vector<float>(12, 0.5f)};
    body.child = 1;
    body.collapseMap = {0, 0, 1, 2};
    body.collapseOrder = {3, 2, 1, 0};
    body.lodValue = 1;
    ZdoRotationKey r;
    r.frame = 5;
    r.delta[1] = 0.5f;
    body.rotationKeys = {r};
    ZdoVectorKey p;
    p.frame = 9;
    p.flags = 0x80;
    p.value[2] = -4;
    body.positionKeys = {p};
    body.pivot[0] = 3;
    ZdoSegment lid = Quad("lid", (uint16_t)brickMaterial, (uint16_t)brickMaterial);
    lid.parent = 0;
    lid.flags = ZD_SEGMENT_HAS_PARENT;
    d.segments = {body, lid};
    ZD_OBJECT* before = Object(d);
    ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
    cam->keys = (ZD_CAMERA_KEY*)ZD_MALLOC(2 * sizeof(ZD_CAMERA_KEY));
    cam->keyCount = 2;
    cam->keys[1].frame = 30;
    cam->keys[1].roll = 12;
    cam->keys[1].fov = 0.75f;
    cam->keys[1].target[2] = 5;
    cam->lastKeyFrame = 30;
    cam->reserved[1] = 1;
    ZD_AddCamera(cam);
    ASSERT_EQ(SaveZDO(path.c_str(), before, ZD_SAVE_BOTH), 1);

    // Fresh material table and camera list; the textures stay, found again by name.
    ZD_FreeMaterials();
    ZD_InitMaterials(10);
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    ZD_OBJECT* after = LoadZDO(path.c_str(), 0);
    ASSERT_NE(after, nullptr);
    objects.push_back(after);
    EXPECT_STREQ(after->name, "thing");
    ASSERT_EQ(after->segmentCount, 2);
    const ZD_MATERIAL* m = zdMaterials.materials;
    const ZD_SEGMENT &b0 = before->segments[0], &b1 = after->segments[0];
    EXPECT_STREQ(m[b1.faces[0].material].name, "glass");
    EXPECT_STREQ(m[b1.faces[0].material2].name, "brick");
    const ZD_MATERIAL& rb = m[b1.faces[1].material];
    EXPECT_EQ(rb.shadingType, 45);
    EXPECT_EQ(rb.textures[0], brick);
    EXPECT_EQ(rb.textures[1], detail);
    EXPECT_EQ(rb.envMap[1], 1);
    EXPECT_EQ(rb.envMapAxis[1], 2);
    EXPECT_EQ(rb.toolByte, 7);
    EXPECT_EQ(rb.toolValue, -3);
    EXPECT_EQ(rb.bumpScale, 0.5f);
    EXPECT_EQ(rb.bumpMatrix[1], 0.25f);
    EXPECT_EQ(rb.specular[2], 99.0f);
    EXPECT_EQ(rb.specularPower, 12.0f);
    EXPECT_EQ(rb.twoSided, 1);
    EXPECT_EQ(rb.colour[3], 200.0f);
    EXPECT_EQ(rb.stageCount, 2);
    EXPECT_STREQ(rb.vertexShaderName, "glow");
    for (int f = 0; f < 2; f++)
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(b1.faces[f].cornerIndex[k], b0.faces[f].cornerIndex[k]);
            EXPECT_FLOAT_EQ(b1.faces[f].u[k], b0.faces[f].u[k]);
            EXPECT_FLOAT_EQ(b1.faces[f].v[k], b0.faces[f].v[k]);
        }
    EXPECT_EQ(b1.faces[1].flags, 0x5A);
    EXPECT_EQ(b1.faces[1].extra, 1234);
    EXPECT_EQ(b1.faces[1].colour[2], 0x11223344u);
    ASSERT_EQ(b1.extraUVCount, 1);
    for (int i = 0; i < 12; i++) EXPECT_FLOAT_EQ(b1.extraUV[0][i], b0.extraUV[0][i]);
    for (int v = 0; v < b0.vertexCount; v++) {
        EXPECT_EQ(b1.vertices[v].x, b0.vertices[v].x);
        EXPECT_EQ(b1.vertices[v].normal[2], b0.vertices[v].normal[2]);
    }
    ASSERT_EQ(b1.rotationKeyCount, 1);
    EXPECT_EQ(b1.rotationKeys[0].frame, 5);
    EXPECT_EQ(b1.rotationKeys[0].delta.y, 0.5f);
    ASSERT_EQ(b1.positionKeyCount, 1);
    EXPECT_EQ(b1.positionKeys[0].flags, 0x80);
    EXPECT_EQ(b1.positionKeys[0].value[2], -4.0f);
    EXPECT_EQ(b1.pivot[0], 3.0f);
    EXPECT_EQ(b1.child, &after->segments[1]);
    EXPECT_EQ(after->segments[1].parent, &after->segments[0]);
    EXPECT_EQ(after->segments[1].flags, (uint32_t)ZD_SEGMENT_HAS_PARENT);
    ASSERT_NE(b1.collapseMap, nullptr);
    EXPECT_EQ(b1.collapseOrder[0], 3);
    EXPECT_EQ(b1.collapseMap[3], 2);
    EXPECT_EQ(memcmp(&b1.box, &b0.box, sizeof(ZD_BOX)), 0);
    EXPECT_EQ(memcmp(&after->box, &before->box, sizeof(ZD_BOX)), 0);
    EXPECT_EQ(after->lastKeyFrame, 9);
    ASSERT_NE(after->tnl, nullptr);
    const ZD_TNL_NODE* node = after->tnl[0].groups[0].nodes;
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(m[after->tnl[0].groups[0].material].name, "brick");
    EXPECT_EQ(node->vertexCount, 3);
    EXPECT_EQ(node->indexCopy[2], 2);
    EXPECT_EQ(node->vertexData[35], 35);
    EXPECT_EQ(node->segmentVertex[1], 1);

    ZD_CAMERA* back = ZD_GetCameraList();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->keyCount, 2);
    EXPECT_EQ(back->keys[1].frame, 30);
    EXPECT_EQ(back->keys[1].roll, 12.0f);
    EXPECT_EQ(back->keys[1].fov, 0.75f);
    EXPECT_EQ(back->keys[1].target[2], 5.0f);
    EXPECT_EQ(back->reserved[1], 1);
}

// What the file cannot hold, or cannot be written, leaves the old file as it was.
TEST_F(ZdoWriterTest, RefusedSavesKeepTheOldFile) {
    const std::string old = "the old file";
    std::ofstream(path, std::ios::binary) << old;
    ZdoObject d;
    d.segments = {ZdoGridSegment("g", 1, 1)};
    ZD_OBJECT* obj = Object(d);

    // A face that names a vertex outside its segment.
    ZD_VERTEX* saved = obj->segments[0].faces[1].corner[1];
    obj->segments[0].faces[1].corner[1] = obj->segments[0].vertices + 4;
    EXPECT_EQ(SaveZDO(path.c_str(), obj, ZD_SAVE_BOTH), 0);
    obj->segments[0].faces[1].corner[1] = saved;
    // A texture name longer than a file keeps.
    const int32_t t = AddTextureRecord(std::string(80, 't').c_str(), 1, 1);
    obj->segments[0].faces[0].material = (uint16_t)AddMaterial("long", 5, {t});
    EXPECT_EQ(SaveZDO(path.c_str(), obj, ZD_SAVE_BOTH), 0);
    ZD_DeleteMaterial("long");
    EXPECT_EQ(SaveZDO(path.c_str(), nullptr, 0), 0);
    EXPECT_EQ(SaveZDO(nullptr, obj, 0), 0);
    EXPECT_EQ(SaveZDO((TestFolder() + "/no/such/folder/x.zdo").c_str(), obj, 0), 0);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);

    // A material index beyond the table is written as file material 0.
    obj->segments[0].faces[0].material = 5000;
    EXPECT_EQ(SaveZDO(path.c_str(), obj, ZD_SAVE_BOTH), 1);
}

// Extra sets are divided by their stage textures' scale only when the reader multiplies them.
TEST_F(ZdoWriterTest, ExtraSetsFollowTheReadersScaling) {
    const int32_t t = AddTextureRecord("layer.tga", 1.0f / 2, 1.0f / 4);
    const int32_t mat = AddMaterial("layered", 5, {t});
    ZdoObject d;
    ZdoSegment s = ZdoGridSegment("g", 1, 1, (uint16_t)mat);
    s.extraUV = {std::vector<float>(12, 0.5f)};
    d.segments = {s};
    ZD_OBJECT* obj = Object(d); // not scaled on reading: the flags skip the textures
    obj->segments[0].extraUV[0][0] = 255.0f;
    for (uint8_t scaled : {1, 0}) {
        zdSettings.scaleExtraUVs = scaled;
        std::vector<Entry> entries = Save(obj, ZD_SAVE_SOFTWARE);
        const Entry* e = Find(entries, 0x4000);
        EXPECT_FLOAT_EQ(At<float>(bytes, e->offset + 10), scaled ? 2.0f : 255.0f);
    }
}

} // namespace

// An object of every chunk the reader checks: a body with faces, an extra set, keys of each
// kind, detail tables and hardware groups, an arm below it, and a camera with a key.
ZdoObject EveryCheckedChunk(uint16_t material) {
    ZdoObject d;
    ZdoSegment body = Quad("body", material, material, true);
    body.extraUV = {std::vector<float>(12, 0.5f)};
    body.rotationKeys = {ZdoRotationKey{}};
    body.positionKeys = {ZdoVectorKey{}};
    body.scaleKeys = {ZdoVectorKey{}};
    body.collapseMap = {0, 0, 1, 2};
    body.collapseOrder = {3, 2, 1, 0};
    body.child = 1;
    ZdoSegment arm = ZdoGridSegment("arm", 1, 1, material);
    arm.flags = ZD_SEGMENT_HAS_PARENT;
    arm.parent = 0;
    d.segments = {body, arm};
    d.hasCamera = true;
    d.camera.keys = {ZdoCameraKey{}};
    return d;
}

// Whatever the reader would refuse, the writer refuses before it writes: the save says which
// chunk (and segment) and the old file stays. The same object undamaged saves and reads back.
TEST_F(ZdoWriterTest, WritesNothingTheReaderWouldRefuse) {
    const uint16_t material = (uint16_t)AddMaterial("paint", 5);
    struct Case {
        const char* name;
        void (*damage)(ZD_OBJECT* obj, ZD_CAMERA* camera);
        const char* reason;
    };
    const Case cases[] = {
        {"a vertex that is no number",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].vertices[2].y = NAN; },
         "The vertices chunk (0x1030) of segment \"body\" would hold a number that is infinite "
         "or not a number."},
        {"an infinite texture coordinate",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].faces[1].u[0] = INFINITY; },
         "faces chunk (0x1040) of segment \"body\""},
        {"an extra set that is no number",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].extraUV[0][3] = NAN; },
         "extra texture coordinates chunk (0x4000) of segment \"body\""},
        {"a rotation key's matrix",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].rotationKeys[0].matrix.m[5] = NAN; },
         "rotation keys chunk (0x1F20) of segment \"body\""},
        {"a position key's tension",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].positionKeys[0].tension = -INFINITY; },
         "position keys chunk (0x1F30)"},
        {"a scale key's value",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].scaleKeys[0].value[2] = NAN; },
         "scale keys chunk (0x1F40)"},
        {"a pivot", [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[1].pivot[0] = NAN; },
         "pivot chunk (0x1F00) of segment \"arm\""},
        {"a local matrix", [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[1].local.m[12] = INFINITY; },
         "local matrix chunk (0x1F10) of segment \"arm\""},
        {"a segment box", [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[1].box.centre[1] = INFINITY; },
         "segment box chunk (0x1022) of segment \"arm\""},
        {"the object box", [](ZD_OBJECT* o, ZD_CAMERA*) { o->box.radius = NAN; },
         "The object box chunk (0x3010) would hold a number"},
        {"the camera", [](ZD_OBJECT*, ZD_CAMERA* c) { c->near = NAN; },
         "The camera chunk (0x3000) would hold a number"},
        {"a camera key", [](ZD_OBJECT*, ZD_CAMERA* c) { c->keys[0].target[1] = INFINITY; },
         "The camera chunk (0x3000) would hold a number"},
        {"a collapse entry outside the segment",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].collapseMap[1] = 4; },
         "The level-of-detail tables of segment \"body\" (chunk 0x1060) name a vertex outside"},
        {"a hardware index outside its buffer",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->tnl[0].groups[0].nodes->indexCopy[1] = 3; },
         "The hardware vertex groups of segment \"body\" (chunk 0x1051) name a vertex outside "
         "their buffer."},
        {"a hardware vertex outside the segment",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->tnl[0].groups[0].nodes->segmentVertex[2] = 4; },
         "(chunk 0x1051) name a vertex outside the segment."},
        {"a segment that is its own child",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[1].child = &o->segments[1]; },
         "Segment \"arm\" names itself in its hierarchy (chunk 0x1F50)."},
        {"a segment reached twice",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].sibling = &o->segments[1]; },
         "A segment is reached twice in the object's segment hierarchy."},
        {"parents in a circle",
         [](ZD_OBJECT* o, ZD_CAMERA*) { o->segments[0].parent = &o->segments[1]; },
         "The object's segment hierarchy runs in a circle."},
    };
    const std::string old = "the user's own object";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << old;
        ZD_OBJECT* obj = Object(EveryCheckedChunk(material));
        ZD_CAMERA* camera = ZD_GetCameraList();
        while (camera && camera->next) camera = camera->next;
        ASSERT_NE(camera, nullptr);
        c.damage(obj, camera);
        EXPECT_EQ(SaveZDO(path.c_str(), obj, ZD_SAVE_BOTH), 0);
        EXPECT_NE(std::string(ZD_ZDOSaveError()).find(c.reason), std::string::npos)
            << ZD_ZDOSaveError();
        EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(old.begin(), old.end()));
        // The check alone says the same without a file.
        EXPECT_FALSE(ZD_CheckZDOObject(obj, camera));
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    }
    // The view-space part of a box is what the last frame left: a model far off in view space
    // left values there that are no numbers, and they are stored as 0.
    ZD_OBJECT* sound = Object(EveryCheckedChunk(material));
    sound->segments[1].box.viewCorner[3][2] = INFINITY;
    sound->box.viewCentre[0] = NAN;
    ASSERT_EQ(SaveZDO(path.c_str(), sound, ZD_SAVE_BOTH), 1) << ZD_ZDOSaveError();
    EXPECT_STREQ(ZD_ZDOSaveError(), "");
    ZD_OBJECT* back = LoadZDO(path.c_str(), 0);
    ASSERT_NE(back, nullptr) << ZD_ZDOLoadError();
    EXPECT_EQ(back->segmentCount, 2);
    ZD_FreeObject(back);
}
