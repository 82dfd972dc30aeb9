// Drawing placed BSP models on the software device: the room as a person sees it, the faces a
// frame lists (frustum and potentially-visible sets, each face once, sorted by shader), where
// the camera is taken to be, sky faces, animated shader frames and scaled models.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "bsp/bsp_render.h"
#include "bsp_fixture.h"
#include "engine/scene/camera.h"
#include "render/deferred.h"
#include "render/fog.h"

namespace {

class BspRender : public BspFixture {
  protected:
    void SetUp() override {
        frameWidth = 160;
        frameHeight = 120;
        BspFixture::SetUp();
        camera->fov = 1.5707963267948966f;
        camera->aspect = 1.0f;
        camera->near = 4.0f;
        camera->far = 4000.0f;
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    }
    // Looks from one engine point (x, height, z) at another.
    void Look(float x, float y, float z, float tx, float ty, float tz) {
        ZD_SetCameraPosition(camera, x, y, z);
        ZD_SetCameraTarget(camera, tx, ty, tz);
        ZD_SetCamera(camera);
    }
    // One frame of the entity: cleared to black, drawn, the scene ended.
    void Frame(BSP_ENTITY* e) {
        ZD_BeginFrame();
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        RenderBspEntity(e);
        ZD_EndScene();
    }
    // The faces the last render listed.
    std::set<int> Listed() const {
        return std::set<int>(bspEngine.visibleFaces,
                             bspEngine.visibleFaces + bspEngine.visibleCount);
    }
};

TEST_F(BspRender, TheRoomDrawsItsTexturesLightmapsShaderAndPatch) {
    BspRoomFaces f;
    BSP_MODEL* m = LoadRoom(&f);
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    BSP_ENTITY* e = Entity(m);
    // From near the +x wall towards the -x wall, the glowing face to the right, the patch on the
    // wall to the left, floor below and ceiling above.
    Look(110, 70, 0, -128, 60, 0);
    Frame(e);
    SaveFrame();
    EXPECT_EQ(e->inside, 1);
    EXPECT_EQ(m->cameraCluster, 0);
    // The -x wall in the middle: the blue wall texture times the grey lightmap.
    const DWORD wall = Dominant(70, 50, 86, 66);
    EXPECT_NEAR(Blue(wall), 110, 8);
    EXPECT_NEAR(Red(wall), 30, 8);
    // The glowing face (engine z 32 to 96 on the -x wall) shows its first frame, red, multiplied
    // by the lightmap.
    const DWORD glow = Dominant(96, 52, 110, 64);
    EXPECT_GT(Red(glow), 90);
    EXPECT_LT(Green(glow), 40);
    // Floor grey at the bottom, ceiling green at the top.
    const DWORD floor = Dominant(60, 100, 100, 119);
    EXPECT_NEAR(Red(floor), 80, 8);
    EXPECT_NEAR(Green(floor), 80, 8);
    const DWORD ceiling = Dominant(60, 0, 100, 10);
    EXPECT_GT(Green(ceiling), Red(ceiling) + 40);
    // Nothing of the frame is left black: the walls close the room.
    int black = 0;
    for (DWORD c : BackBuffer()) black += (c & 0xFFFFFF) == 0;
    EXPECT_EQ(black, 0);
}

TEST_F(BspRender, AnimatedStageShowsFrameZeroAtClockZeroThenFollowsTheClock) {
    BspRoomFaces f;
    BSP_ENTITY* e = Entity(LoadRoom(&f));
    ASSERT_NE(e, nullptr);
    Look(0, 64, 64, -128, 64, 64);
    Frame(e);
    SaveFrame("-clock0");
    DWORD c = Dominant(70, 50, 90, 70);
    EXPECT_GT(Red(c), 90);
    EXPECT_LT(Green(c), 40);
    // Two frames a second: half a second on is frame 1, the yellow one.
    AdvanceBspClock(30);
    Frame(e);
    SaveFrame("-clock30");
    c = Dominant(70, 50, 90, 70);
    EXPECT_GT(Red(c), 90);
    EXPECT_GT(Green(c), 80);
    AdvanceBspClock(30);
    Frame(e);
    EXPECT_LT(Green(Dominant(70, 50, 90, 70)), 40);
}

TEST_F(BspRender, EachVisibleFaceIsListedOnceAndSortedByShaderThenMaterial) {
    BspRoomFaces f;
    BSP_MODEL* m = LoadRoom(&f);
    BSP_ENTITY* e = Entity(m);
    ASSERT_NE(e, nullptr);
    // Looking up at the ceiling from the middle sees faces both leaves list.
    Look(0, 10, 0, 0, 128, 1);
    Frame(e);
    const std::vector<int> list(bspEngine.visibleFaces,
                                bspEngine.visibleFaces + bspEngine.visibleCount);
    EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
    EXPECT_EQ(list.size(), 9u);
    for (size_t i = 1; i < list.size(); ++i) {
        const int64_t a = BspSurfaceKey(m, list[i - 1]), b = BspSurfaceKey(m, list[i]);
        EXPECT_LE(a, b);
        if (a == b) {
            EXPECT_LE(m->surfaces[list[i - 1]].material, m->surfaces[list[i]].material);
        }
    }
    // Shader scripts after every plain texture.
    const auto firstScript = std::find_if(list.begin(), list.end(), [&](int face) {
        return m->surfaces[face].shader != BSP_PLAIN_TEXTURE;
    });
    EXPECT_EQ(firstScript - list.begin(), 7);
    EXPECT_TRUE(std::all_of(firstScript, list.end(), [&](int face) {
        return m->surfaces[face].shader != BSP_PLAIN_TEXTURE;
    }));
}

TEST_F(BspRender, ASkyFaceInViewIsSeenAndNotDrawn) {
    // Only leaf 1 (x < 0) lists the sky face here.
    BspRoomFaces f;
    BspBuilder room = BspRoom(&f);
    const BSP_LEAF& plus = room.leaves[0];
    for (int i = 0; i < plus.leafFaceCount; ++i)
        if (room.leafFaces[(size_t)(plus.firstLeafFace + i)] == f.sky)
            room.leafFaces[(size_t)(plus.firstLeafFace + i)] = f.floor;
    BSP_MODEL* m = Load(room);
    BSP_ENTITY* e = Entity(m);
    ASSERT_NE(e, nullptr);
    // From x = 100 towards +x leaf 1 lies behind the camera.
    Look(100, 64, 0, 200, 64, 0);
    Frame(e);
    EXPECT_EQ(e->skySeen, 0);
    EXPECT_FALSE(Listed().count(f.sky));
    // Turned round, under the sky face: its pixels show the ceiling behind it.
    Look(100, 64, 0, -128, 128, 0);
    Frame(e);
    SaveFrame();
    EXPECT_EQ(e->skySeen, 1);
    EXPECT_TRUE(Listed().count(f.sky));
    Look(0, 10, 0, 0, 128, 1);
    Frame(e);
    const DWORD middle = Dominant(70, 50, 90, 70);
    EXPECT_GT(Green(middle), Red(middle) + 40);
}

// Four rooms in a row along file x (engine x); each cluster sees the rooms within two.
class BspCulling : public BspRender {
  protected:
    void SetUp() override {
        BspRender::SetUp();
        model = Load(BspGeneratedLevel(4, 1, 2), BspRoomShaders(), {}, "row.zbs");
        ASSERT_NE(model, nullptr) << bspEngine.loadError.message;
        entity = Entity(model);
    }
    // The rooms whose faces the last render listed.
    std::set<int> Rooms() const {
        std::set<int> rooms;
        for (int face : Listed()) {
            const BSP_VERTEX& v = model->vertices[model->faces[face].firstVertex];
            rooms.insert((int)(v.position[0] / 256));
        }
        return rooms;
    }
    BSP_MODEL* model = nullptr;
    BSP_ENTITY* entity = nullptr;
};

TEST_F(BspCulling, ThePotentiallyVisibleSetHidesRoomsThatTheViewWouldReach) {
    // In room 0 looking down the row through the doorways: room 3 is in view but not in the set.
    Look(40, 40, 188, 1024, 40, 188);
    Frame(entity);
    SaveFrame();
    EXPECT_EQ(model->cameraCluster, 0);
    EXPECT_EQ(Rooms(), (std::set<int>{0, 1, 2}));
    // A camera in a leaf outside every cluster tests the view alone.
    model->leaves[0].cluster = -1;
    Frame(entity);
    EXPECT_EQ(model->cameraCluster, -1);
    EXPECT_EQ(Rooms(), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(BspCulling, TheViewHidesRoomsBehindTheCamera) {
    // In room 1 looking back towards room 0: rooms 2 and 3 lie behind.
    Look(400, 40, 128, -1000, 40, 128);
    Frame(entity);
    EXPECT_EQ(model->cameraCluster, 1);
    const std::set<int> rooms = Rooms();
    EXPECT_TRUE(rooms.count(0));
    EXPECT_TRUE(rooms.count(1));
    EXPECT_FALSE(rooms.count(2));
    EXPECT_FALSE(rooms.count(3));
}

TEST_F(BspCulling, ACameraOutsideTheModelIsTakenHalfAUnitInsideTowardsItsCentre) {
    // File point (900, -3000) lies in room 3 by the splits, but the line to the centre (512, 128)
    // enters the box in room 2.
    Look(900, 64, -3000, 512, 64, 128);
    Frame(entity);
    EXPECT_EQ(entity->inside, 0);
    EXPECT_EQ(model->cameraCluster, 2);
    Look(700, 64, 100, 512, 64, 128);
    Frame(entity);
    EXPECT_EQ(entity->inside, 1);
    EXPECT_EQ(model->cameraCluster, 2);
}

TEST_F(BspRender, AScaledModelTestsItsTreeInScaledSpace) {
    BSP_MODEL* m = Load(BspGeneratedLevel(2, 1, 2), BspRoomShaders(), {}, "pair.zbs");
    ASSERT_NE(m, nullptr) << bspEngine.loadError.message;
    BSP_ENTITY* e = Entity(m);
    // File point (300, 128): room 1 at scale 1, room 0 at scale 2 (the split at x = 256 moves to
    // 512), and outside the model at scale 0.5.
    const struct {
        float scale;
        int cluster, inside;
    } cases[] = {{1.0f, 1, 1}, {2.0f, 0, 1}, {0.5f, 1, 0}};
    for (const auto& c : cases) {
        SetBspEntityScale(e, c.scale);
        Look(300, 60, 128, 300, 60, 400);
        Frame(e);
        EXPECT_EQ(m->cameraCluster, c.cluster) << c.scale;
        EXPECT_EQ(e->inside, c.inside) << c.scale;
    }
}

TEST_F(BspRender, RenderingKeepsThePipelineItFound) {
    BSP_ENTITY* e = Entity(LoadRoom());
    ASSERT_NE(e, nullptr);
    Look(0, 64, 0, -128, 64, 0);
    ZD_SetTransformMode(0);
    Frame(e);
    EXPECT_EQ(zdRenderState.transformMode, 0);
    ZD_SetTransformMode(1);
    Frame(e);
    EXPECT_EQ(zdRenderState.transformMode, 1);
    ZD_SetTransformMode(0);
}

} // namespace
