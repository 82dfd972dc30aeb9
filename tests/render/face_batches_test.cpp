// Long face lists of one material go to the device in batches, filled on the raster threads: the
// frames must be bit for bit the ones the face-by-face walk draws, on one thread and on four,
// and lists whose corners would come out otherwise in another order must be walked face by face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "platform/d3d8/software_device.h"
#include "render/base_methods.h"
#include "render/face_list.h"
#include "render/fog.h"
#include "render/shading_types.h"
#include "zdtest/object_frame_scene.h"
#include "zdtest/png_writer.h"
#include "zdtest/thread_identity.h"

namespace {

struct BatchCase {
    const char* name;
    int type;
    float depth;
    float turn;   // degrees past facing the camera
    bool batched; // whether the object's list goes in batches
    // Changes made to the loaded scene: its material and its one segment.
    std::function<void(ObjectFrameScene&, ZD_MATERIAL&, ZD_SEGMENT&)> change;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

void PutIntensity(ZD_FACE& face, int k, float value) {
    memcpy(&face.colour[k], &value, sizeof value);
}

void Unchanged(ObjectFrameScene&, ZD_MATERIAL&, ZD_SEGMENT&) {}

// Draws a frame of the case's scene.
std::vector<DrawnFrame> DrawCase(const BatchCase& c) {
    std::vector<DrawnFrame> frames;
    ObjectFrameScene scene(c.depth, false, 100, 40);
    EXPECT_TRUE(scene.Loaded(false));
    const int m = ZD_FindMaterial("ground");
    ZD_MATERIAL& material = zdMaterials.materials[m];
    material.shadingType = c.type;
    c.change(scene, material, scene.object->segments[0]);
    scene.Turn(c.turn);
    scene.Frame();
    frames.push_back(ReadDrawnFrame(zdEngine.device));
    ZD_EnableFog(0);
    return frames;
}

class FaceBatches : public testing::TestWithParam<BatchCase> {};

TEST_P(FaceBatches, DrawWhatTheFaceByFaceWalkDraws) {
    const BatchCase& c = GetParam();
    ZdSetRasterThreads(1);
    ZD_SetFaceBatches(false);
    const int64_t before = ZD_FaceListsInBatches();
    const std::vector<DrawnFrame> walked = DrawCase(c);
    ZD_SetFaceBatches(true);
    EXPECT_EQ(ZD_FaceListsInBatches(), before);
    for (size_t i = 0; i < walked.size(); ++i)
        WriteTestPng(TestPngName(std::to_string(i)), walked[i].colour, walked[i].width,
                     walked[i].height);
    for (int threads : {1, 4}) {
        ZdSetRasterThreads(threads);
        const int64_t lists = ZD_FaceListsInBatches();
        const std::vector<DrawnFrame> batched = DrawCase(c);
        EXPECT_EQ(ZD_FaceListsInBatches() > lists, c.batched) << threads << " threads";
        ASSERT_EQ(batched.size(), walked.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_TRUE(batched[i].colour == walked[i].colour)
                << "colour of frame " << i << " with " << threads << " threads";
            EXPECT_TRUE(batched[i].depth == walked[i].depth)
                << "depth of frame " << i << " with " << threads << " threads";
        }
    }
    ZdSetRasterThreads(0);
    // The object shows in the frames that face the camera; nothing shows of a face turned away.
    int shown = 0;
    for (DWORD pixel : walked[0].colour) shown += (pixel & 0xFFFFFF) != 0x203040u;
    if (c.turn < 90.0f) {
        EXPECT_GT(shown, 2000);
    } else if (c.turn == 180.0f) {
        EXPECT_EQ(shown, 0);
    }
}

// The batches take each type's row from its method: every base method the types name must give
// the row of its own name.
TEST(FaceBatchRows, EachBaseMethodGivesTheRowOfItsName) {
    std::set<const ZD_METHOD_ROW*> rows;
    for (int type = 1; type < 256; ++type) {
        const ZD_SHADING_TYPE_INFO* info = ZD_ShadingTypeInfo(type);
        if (!info || !info->method) continue;
        const ZD_METHOD_ROW* row = ZD_BaseMethodRow(info->method);
        if (!row) continue;
        EXPECT_STREQ(row->name, info->methodName) << info->name;
        rows.insert(row);
    }
    EXPECT_EQ(rows.size(), 25u) << "every base row is a type's method";
}

const BatchCase kCases[] = {
    // Lit and textured, the corners lit once for the material and their light shared.
    {"LitTexturedFillingTheView", T_GOURAUD_TEXTURED8, ObjectFrameScene::kFullDepth, 0, true,
     Unchanged},
    // Faces that cross the sides of the view and the near plane, between runs of faces inside.
    {"LitTexturedAcrossTheViewAndTheNearPlane", T_GOURAUD_TEXTURED8, 60, 50, true, Unchanged},
    // Every face culled: nothing is drawn.
    {"LitTexturedFacingAway", T_GOURAUD_TEXTURED8, ObjectFrameScene::kSmallDepth, 180, true,
     Unchanged},
    // Untextured, two-sided, seen and lit from behind.
    {"TwoSidedGouraudFromBehind", T_GOURAUD, ObjectFrameScene::kSmallDepth, 160, true,
     [](ObjectFrameScene&, ZD_MATERIAL& material, ZD_SEGMENT& segment) {
         material.twoSided = 1;
         for (int i = 0; i < segment.faceCount; ++i) segment.faces[i].flags |= ZD_FACE_TWO_SIDED;
     }},
    // Pre-lit: each corner's intensity from the face, shared corners differing face to face.
    {"PrelitCornerIntensities", T_CGOURAUD_TEXTURED8, ObjectFrameScene::kFullDepth, 10, true,
     [](ObjectFrameScene&, ZD_MATERIAL&, ZD_SEGMENT& segment) {
         for (int i = 0; i < segment.faceCount; ++i)
             for (int k = 0; k < 3; ++k)
                 PutIntensity(segment.faces[i], k, (float)((i * 7 + k * 3) % 10) / 10.0f);
     }},
    // White and textured, the alpha written white.
    {"Textured", T_TEXTURED, ObjectFrameScene::kFullDepth, 20, true, Unchanged},
    // Fog on every corner, and a point light instead of the directional one.
    {"FoggedUnderAPointLight", T_GOURAUD_TEXTURED8, 300, 30, true,
     [](ObjectFrameScene& scene, ZD_MATERIAL&, ZD_SEGMENT&) {
         ZD_SetFogColor(0x8090A0);
         ZD_SetFogRange(200, 500);
         ZD_EnableFog(1);
         ZD_LIGHT& light = scene.lights.lights[0];
         ZD_SetLightType(&scene.lights, 0, ZD_LIGHT_POINT);
         ZD_SetLightPosition(&scene.lights, 0, 0, 50, 150);
         light.range = 600;
         light.falloff = 1.0f / 600;
     }},
    // The grid's rows folded onto its first two, each face of its own shade: the order of the
    // faces decides each pixel where they lie over each other.
    {"FacesOverEachOther", T_CGOURAUD_TEXTURED8, ObjectFrameScene::kFullDepth, 0, true,
     [](ObjectFrameScene&, ZD_MATERIAL& material, ZD_SEGMENT& segment) {
         material.twoSided = 1;
         float low = segment.vertices[0].y, high = low;
         for (int v = 0; v < segment.vertexCount; ++v) {
             low = std::min(low, segment.vertices[v].y);
             high = std::max(high, segment.vertices[v].y);
         }
         const float cell = (high - low) / 40;
         for (int v = 0; v < segment.vertexCount; ++v) {
             const int row = (int)std::lround((segment.vertices[v].y - low) / cell);
             segment.vertices[v].y = low + cell * (float)(row % 2);
         }
         for (int i = 0; i < segment.faceCount; ++i)
             for (int k = 0; k < 3; ++k)
                 PutIntensity(segment.faces[i], k, (float)(i % 13) / 13.0f);
     }},
    // Lists that would come out otherwise in batches are walked face by face: a second
    // material on some faces,
    {"SecondMaterialOnSomeFaces", T_GOURAUD_TEXTURED8, ObjectFrameScene::kFullDepth, 0, false,
     [](ObjectFrameScene&, ZD_MATERIAL&, ZD_SEGMENT& segment) {
         ZD_MATERIAL other = {};
         ZD_SetMaterialName(&other, "other");
         ZD_SetMaterialType(&other, T_GOURAUD);
         ZD_SetMaterialColor(&other, 40, 200, 90);
         const int index = ZD_AddMaterial(&other);
         ASSERT_GE(index, 0);
         for (int i = 0; i < segment.faceCount; i += 97) segment.faces[i].material = (uint16_t)index;
     }},
    // corner intensities that make the next face light its corners again,
    {"CornerIntensitiesThatLightAgain", T_GOURAUD_TEXTURED8, ObjectFrameScene::kFullDepth, 0,
     false,
     [](ObjectFrameScene&, ZD_MATERIAL&, ZD_SEGMENT& segment) {
         for (int i = 0; i < segment.faceCount; i += 5) PutIntensity(segment.faces[i], 1, 0.5f);
     }},
    // and lit faces of both kinds, lit on one side and on both.
    {"LitFacesOfBothSidedness", T_GOURAUD, ObjectFrameScene::kSmallDepth, 160, false,
     [](ObjectFrameScene&, ZD_MATERIAL& material, ZD_SEGMENT& segment) {
         material.twoSided = 1;
         for (int i = 0; i < segment.faceCount; i += 2) segment.faces[i].flags |= ZD_FACE_TWO_SIDED;
     }},
};

INSTANTIATE_TEST_SUITE_P(Lists, FaceBatches, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BatchCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
