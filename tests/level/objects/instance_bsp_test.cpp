// BSP objects in a level: a package holding BSP.DAT gives its type a model, instances of the
// type get placed BSP entities that follow moves, turns, copies and deletion, and a damaged
// package is reported and leaves its type without model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "level/objects/object_packages.h"
#include "level/world/instance_editing.h"
#include "level_fixture.h"
#include "zdtest/bsp_builder.h"

namespace {

// The BSP engine from its reset, as the packages' models find it before the runtime starts it.
class InstanceBspTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        ResetBspEngineState();
    }
    void TearDown() override {
        while (instanceList) RemoveInstanceAt(0, &instanceList);
        while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
        ShutdownBspEngine();
        LevelTest::TearDown();
    }
    // The castle package: its description and the room as its BSP data.
    static void WriteCastle(const BspBuilder& room) {
        WriteBspPackage("castle.zbs", room, BuildShadersDat(BspRoomShaders()), {},
                        {{"castle.fm", "NAME: Castle\nLODMESH1: castle.zbs\nSCALE: 2 3 4\n\n"}});
        LoadObjectPackage("castle.zbs");
    }
};

TEST_F(InstanceBspTest, InstancesOfABspTypeArePlacedModelsThatFollowTheirEditing) {
    WriteCastle(BspRoom());
    OBJECT_TYPE* castle = FindTypeByName("Castle", objectTypeList);
    ASSERT_NE(castle, nullptr);
    ASSERT_NE(castle->bspModel, nullptr);
    EXPECT_EQ(castle->bspModel->faceCount, 9);
    EXPECT_TRUE(TakeBoxes().empty());

    OBJECT_INSTANCE* a = CreateInstance(castle, 10, 20, 30);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->bspEntity, nullptr);
    EXPECT_EQ(a->bspEntity->model, castle->bspModel);
    EXPECT_EQ(a->bspEntity->position[0], 10);
    EXPECT_EQ(a->bspEntity->position[2], 30);
    EXPECT_EQ(a->bspEntity->scale, 2); // uniformly by the x scale
    a->flags |= OBJECT_SELECTED;
    MoveSelectedInstances(5, 0, -5);
    EXPECT_EQ(a->bspEntity->position[0], 15);
    EXPECT_EQ(a->bspEntity->position[2], 25);
    EXPECT_EQ(a->position[0], 15);
    RotateSelectedInstances(0, 90, 0);
    EXPECT_NEAR(a->bspEntity->rotation[1], 90, 1e-5);
    EXPECT_NEAR(a->rotation[1], 90, 1e-5);
    EXPECT_NEAR(a->bspEntity->position[0], 15, 1e-3);

    // A copy has its own entity of the same model, placed and turned alike.
    DuplicateSelectedInstances();
    OBJECT_INSTANCE* copy = a->next;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->bspEntity, nullptr);
    EXPECT_NE(copy->bspEntity, a->bspEntity);
    EXPECT_EQ(copy->bspEntity->model, castle->bspModel);
    EXPECT_NEAR(copy->bspEntity->position[0], 45, 1e-3);
    EXPECT_NEAR(copy->bspEntity->rotation[1], 90, 1e-5);
    // Deleting and freeing give everything back (the fixture checks the tracker).
    DeleteSelectedInstances();
}

TEST_F(InstanceBspTest, ADamagedPackageIsReportedAndItsTypeHasNoModel) {
    BspBuilder room = BspRoom();
    room.nodes[0].front = 7;
    WriteCastle(room);
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The BSP package castle.zbs is damaged and was not loaded: BSP.DAT: node 0 "
                        "names child 7 outside the tree. | BSP File Error");
    OBJECT_TYPE* castle = FindTypeByName("Castle", objectTypeList);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->bspModel, nullptr);
    OBJECT_INSTANCE* a = CreateInstance(castle, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bspEntity, nullptr);
}

} // namespace
