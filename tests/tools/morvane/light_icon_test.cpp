// The light icon the build writes beside the program, read back as the editor loads it.
#include <gtest/gtest.h>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "tools/morvane/light_icon_model.h"

namespace {

// One segment of eight faces in "lightpointer", each turned outwards, so the head light lights
// the side the user sees; three units high.
TEST(LightIcon, TheBuiltIconIsADiamondInItsOwnMaterial) {
    ZD_MemInit();
    ZD_InstallMathSet(false);
    ZD_ResetMaterialState();
    ZD_ResetTextureState();
    ZD_InitMaterials(1);
    ZD_OBJECT* icon = LoadZDO(MORVANE_POINTER_ZDO, 0);
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->segmentCount, 1);
    const ZD_SEGMENT& seg = icon->segments[0];
    ASSERT_EQ(seg.faceCount, 8);
    const int32_t material = ZD_FindMaterial(LIGHT_ICON_MATERIAL);
    ASSERT_GE(material, 0);
    EXPECT_EQ(zdMaterials.materials[material].twoSided, 1);
    for (int f = 0; f < seg.faceCount; f++) {
        const ZD_FACE& face = seg.faces[f];
        EXPECT_EQ(face.material, material);
        float centre[3] = {};
        for (int c = 0; c < 3; c++) {
            centre[0] += face.corner[c]->x, centre[1] += face.corner[c]->y;
            centre[2] += face.corner[c]->z;
        }
        const float outwards =
            centre[0] * face.normal[0] + centre[1] * face.normal[1] + centre[2] * face.normal[2];
        EXPECT_GT(outwards, 0) << "face " << f;
    }
    EXPECT_NEAR(icon->box.maxY - icon->box.minY, 3.0f, 1e-4);
    ZD_FreeObject(icon);
    ZD_FreeMaterials();
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    ZD_MemShutdown();
    ZD_ResetMathTable();
}

} // namespace
