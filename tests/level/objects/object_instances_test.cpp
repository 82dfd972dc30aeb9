// Object instances: numbering and names, creation from types, selection, move, rotate,
// duplicate and delete.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_3d.h"
#include "chars/character.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/scene/entity.h"
#include "level/world/instance_editing.h"
#include "level_fixture.h"
#include "zdtest/character_fixture.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

// Helpers for building typed instances on the list that LevelTest provides, and for reading back
// their display names and selection.
class ObjectInstancesTest : public LevelTest {
  protected:
    // A type with a cube as LOD mesh 1 (owned by the type).
    static OBJECT_TYPE* MeshType(const char* name, const std::string& more = "") {
        // The description text ends with an empty line, as every description written in these
        // tests does.
        OBJECT_TYPE* type = Describe(std::string("NAME: ") + name + "\n" + more + "\n");
        EXPECT_NE(type, nullptr);
        // Slot 0 is the type's first LOD mesh, the one the LODMESH1 description line names. Here a
        // size-10 cube is loaded into it directly instead of from a package.
        type->lodMeshes[0] = ZdoLoadObject(ZdoCubeObject(10), 0);
        return type;
    }
    // Names are collected in list order. A trailing "*" marks a selected instance, so a single
    // comparison checks both the order and the selection.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        char name[32];
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
            InstanceDisplayName(i, name);
            names.push_back(std::string(name) + ((i->flags & OBJECT_SELECTED) ? "*" : ""));
        }
        return names;
    }
    // An ASSERT that fails inside this void helper returns only from the helper. The calling test
    // keeps running, but the failure is still recorded.
    static void Select(const char* name) {
        OBJECT_INSTANCE* instance = FindInstanceByName(name, instanceList);
        ASSERT_NE(instance, nullptr) << name;
        instance->flags |= OBJECT_SELECTED;
    }
    using Names_ = std::vector<std::string>;
};

// Display names are the type name followed by the instance number. The type's nextInstanceNumber
// keeps the last number it gave out, which is 3 after three trees.
TEST_F(ObjectInstancesTest, NumbersRiseFromTheTypesLastNumber) {
    OBJECT_TYPE* tree = MeshType("Tree");
    OBJECT_TYPE* rock = MeshType("Rock");
    for (int i = 0; i < 3; ++i) CreateInstance(tree, 0, 0, 0);
    CreateInstance(rock, 0, 0, 0);
    EXPECT_EQ(Names(), (Names_{"Tree1", "Tree2", "Tree3", "Rock1"}));
    EXPECT_EQ(tree->nextInstanceNumber, 3);
    RemoveInstance(FindInstanceByName("Tree2", instanceList));
    // After Tree2 is removed, the next tree gets 4 rather than 2: numbering continues from the
    // type's counter and does not reuse gaps.
    CreateInstance(tree, 0, 0, 0);
    EXPECT_EQ(Names(), (Names_{"Tree1", "Tree3", "Rock1", "Tree4"}));
    // A loaded type starts its count at 0: the search fills the gap from the bottom.
    tree->nextInstanceNumber = 0;
    // With the counter at 0, the list is searched upward: Tree1 is taken and Tree2 is free, so the
    // result is 2, and that result is also stored in the type. A negative start such as -7 gives
    // the same 2.
    EXPECT_EQ(NextInstanceNumber("Tree", 0, instanceList), 2);
    EXPECT_EQ(tree->nextInstanceNumber, 2);
    EXPECT_EQ(NextInstanceNumber("Tree", -7, instanceList), 2);
    // Names compare exactly, display names included.
    EXPECT_EQ(FindInstanceByName("tree1", instanceList), nullptr);
    EXPECT_EQ(FindInstanceByName("Tree", instanceList), nullptr);
    // Indexes count from 0 in list order. In Tree1, Tree3, Rock1, Tree4, index 2 is Rock1, while
    // index 4 lies past the end and -1 lies before the start, so both give null.
    EXPECT_EQ(FindInstanceByName("Rock1", instanceList), GetInstanceByIndex(2, instanceList));
    EXPECT_EQ(GetLastInstance(instanceList)->number, 4);
    EXPECT_EQ(GetInstanceByIndex(4, instanceList), nullptr);
    EXPECT_EQ(GetInstanceByIndex(-1, instanceList), nullptr);
}

TEST_F(ObjectInstancesTest, CreationCopiesTheTypeAndPlacesAnEntity) {
    // The second FLAGS line carries VISIBLE_INDOORS. As the expectations show, it ends up as
    // visibilityClass 2 rather than as a bit in the flags.
    OBJECT_TYPE* lamp = MeshType("Lamp", "FLAGS: ANIMATE SHADOW_STATIC\nROTATION: 0 90 0\n"
                                         "SCALE: 2 2 2\nDELTAROTATION: 0 1 0\nLODMODE: LOD_FIXED\n"
                                         "LODBIAS: 5\nHOVERHEIGHT: 3\nCOLLISION_RADIUS: 7\n"
                                         "FLAGS: VISIBLE_INDOORS\nINTEGER: on\nSTRING: label\n");
    OBJECT_INSTANCE* instance = CreateInstance(lamp, 10, 20, 30);
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->typeName, "Lamp");
    EXPECT_EQ(instance->type, lamp);
    EXPECT_EQ(instance->flags, OBJECT_ANIMATE | OBJECT_SHADOW_STATIC);
    EXPECT_EQ(instance->visibilityClass, 2);
    EXPECT_EQ(instance->scale[0], 2);
    EXPECT_EQ(instance->spin[1], 1);
    EXPECT_EQ(instance->lodMode, LOD_FIXED);
    EXPECT_EQ(instance->lodBias, 5);
    EXPECT_EQ(instance->hoverHeight, 3);
    EXPECT_EQ(instance->collisionRadius, 7);
    // The INTEGER and STRING parameter lines are what give the instance a parameter block.
    ASSERT_NE(instance->parameterBlock, nullptr);
    // A new instance starts unturned, at the place given.
    EXPECT_EQ(instance->rotation[1], 0);
    // The placed entity shows LOD mesh 1 at the type's scale. The given position is stored both on
    // the instance and on its entity.
    ASSERT_NE(instance->meshEntity, nullptr);
    EXPECT_EQ(instance->meshEntity->object, lamp->lodMeshes[0]);
    EXPECT_EQ(instance->meshEntity->scale[0], 2);
    EXPECT_EQ(instance->position[1], 20);
    EXPECT_EQ(instance->meshEntity->position[2], 30);
    // A null type creates nothing and returns null.
    EXPECT_EQ(CreateInstance(nullptr, 0, 0, 0), nullptr);
}

TEST_F(ObjectInstancesTest, IconsStandInForMissingMeshes) {
    // Although the description asks for two shadow modes, an instance standing in with an icon
    // gets SHADOW_NONE and NO_COLLISION in place of them.
    OBJECT_TYPE* icon = Describe("NAME: Spawn\nFLAGS: SHADOW_DYNAMIC SHADOW_STATIC\n\n");
    icon->iconSprite = ZdoLoadObject(ZdoCubeObject(10), 0);
    OBJECT_INSTANCE* spawn = CreateInstance(icon, 1, 2, 3);
    ASSERT_NE(spawn->meshEntity, nullptr);
    EXPECT_EQ(spawn->meshEntity->object, icon->iconSprite);
    EXPECT_EQ(spawn->flags, OBJECT_SHADOW_NONE | OBJECT_NO_COLLISION);

    // With neither a mesh nor an icon, the instance is still created at its position but gets no
    // entity.
    OBJECT_TYPE* bare = Describe("NAME: Nothing\n\n");
    OBJECT_INSTANCE* nothing = CreateInstance(bare, 4, 5, 6);
    EXPECT_EQ(nothing->meshEntity, nullptr);
    EXPECT_EQ(nothing->position[2], 6);
    // A character type whose package is not loaded has no character.
    OBJECT_TYPE* knight = Describe("NAME: Knight\nLODMESH1: knight.chr\n\n");
    // The mesh named by the description is not available, so loading it gives the instance neither
    // a character nor an entity, yet the instance is still created.
    LoadTypeLodMesh(knight, 0);
    OBJECT_INSTANCE* k = CreateInstance(knight, 0, 0, 0);
    EXPECT_EQ(k->character, nullptr);
    EXPECT_EQ(k->meshEntity, nullptr);
}

// Counts the init callbacks fired. The test that uses it sets it to 0 just before it creates
// instances.
int initCalls;
void CountInit(OBJECT_INSTANCE*) {
    ++initCalls;
}

TEST_F(ObjectInstancesTest, HeightWithoutATerrainPhysicsAndInitCallback) {
    levelSettings.waterHeight = 12;
    OBJECT_TYPE* floating = MeshType("Buoy", "PHYSICS: PHYSICS_FLOAT\n");
    OBJECT_TYPE* fixed = MeshType("Post");
    floating->callbacks.OnInstanceInit = CountInit;
    floating->callbacks.mask = CALLBACK_INIT;
    // Both types have the callback set, but only the buoy's mask has CALLBACK_INIT. So two
    // creations give a count of 1.
    fixed->callbacks.OnInstanceInit = CountInit; // no mask bit: not called
    initCalls = 0;
    // Without a terrain a new instance keeps the given height, whatever its physics.
    EXPECT_EQ(CreateInstance(floating, 0, 5, 0)->position[1], 5);
    EXPECT_EQ(CreateInstance(fixed, 0, 5, 0)->position[1], 5);
    EXPECT_EQ(initCalls, 1);

    // Moving applies the physics again and takes the entity's position: the buoy floats at the
    // water height, the post goes where it was moved.
    SelectAllInstances();
    // Both instances start at y = 5, and the buoy comes first in the list. Moving by (10, 100, 0)
    // puts both at x = 10. The buoy's float physics then sets y to the water height 12, while the
    // post goes to 5 + 100 = 105.
    MoveSelectedInstances(10, 100, 0);
    EXPECT_EQ(instanceList->position[0], 10);
    EXPECT_EQ(instanceList->position[1], 12);
    EXPECT_EQ(instanceList->next->position[1], 105);
}

TEST_F(ObjectInstancesTest, SelectionByTypeAndName) {
    OBJECT_TYPE* tree = MeshType("Tree");
    OBJECT_TYPE* rock = MeshType("Rock");
    CreateInstance(tree, 0, 0, 0);
    CreateInstance(rock, 0, 0, 0);
    CreateInstance(tree, 0, 0, 0);
    // The orphan is appended directly to the list, with only a type name and the number 9.
    OBJECT_INSTANCE* orphan = AppendInstance(&instanceList); // its type is not loaded
    snprintf(orphan->typeName, sizeof(orphan->typeName), "%s", "Tree");
    orphan->number = 9;
    EXPECT_EQ(GetFirstSelectedInstance(), nullptr);
    // Tree9 stays unselected when everything is selected, and again when similar instances are
    // selected, even though its type name is "Tree".
    SelectAllInstances();
    EXPECT_EQ(Names(), (Names_{"Tree1*", "Rock1*", "Tree2*", "Tree9"}));
    EXPECT_EQ(CountSelectedInstances(instanceList), 3);
    ClearSelection();
    EXPECT_EQ(CountSelectedInstances(instanceList), 0);
    Select("Tree2");
    SelectSimilarInstances();
    EXPECT_EQ(Names(), (Names_{"Tree1*", "Rock1", "Tree2*", "Tree9"}));
    // The first selected instance in list order is Tree1, even though Tree2 is the one that was
    // selected by hand.
    EXPECT_EQ(GetFirstSelectedInstance(), instanceList);
    ClearSelection();
    // Type names match case-sensitively, so "rock" selects nothing.
    SelectInstancesOfType("rock");
    EXPECT_EQ(CountSelectedInstances(instanceList), 0);
    SelectInstancesOfType("Rock");
    EXPECT_EQ(Names(), (Names_{"Tree1", "Rock1*", "Tree2", "Tree9"}));
}

// Select All Similar Objects and Delete each walk the list once however many objects they select
// or delete (selecting by each selected object in turn, or deleting each from the head, walks it
// once for every one), and do what selecting and deleting one at a time would.
TEST_F(ObjectInstancesTest, SelectSimilarAndDeleteWalkTheListOnce) {
    // Types are interleaved Tree, Rock, Bush, so position 3i holds Tree(i+1), 3i+1 holds Rock(i+1)
    // and 3i+2 holds Bush(i+1), for 3000 instances in all.
    constexpr int kEach = 1000, kAll = 3 * kEach;
    OBJECT_TYPE* types[] = {MeshType("Tree"), MeshType("Rock"), MeshType("Bush")};
    for (int i = 0; i < kEach; ++i)
        for (OBJECT_TYPE* type : types) ASSERT_NE(CreateInstance(type, 0, 0, 0), nullptr);
    // Each case lists the instances selected by hand and how many of each type must be selected
    // afterwards. Two trees still select each tree once, two types select both types in full, and
    // selecting nothing selects nothing.
    const struct {
        std::vector<const char*> selected;
        int trees, rocks, bushes; // selected afterwards
    } cases[] = {
        {{"Tree1"}, kEach, 0, 0},
        {{"Tree1", "Tree700"}, kEach, 0, 0},
        {{"Rock1000", "Bush3"}, 0, kEach, kEach},
        {{}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.size() ? c.selected[0] : "nothing");
        ClearSelection();
        for (const char* name : c.selected) Select(name);
        const uint64_t before = zdWorkSteps;
        SelectSimilarInstances();
        // zdWorkSteps counts the steps taken. The bound allows two steps for each of the 3000
        // instances plus 16.
        EXPECT_LE(zdWorkSteps - before, 2u * kAll + 16);
        int selected[3] = {};
        // Selection is counted per type by comparing type pointers.
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
            for (int t = 0; t < 3; ++t)
                selected[t] += i->type == types[t] && (i->flags & OBJECT_SELECTED);
        EXPECT_EQ(selected[0], c.trees);
        EXPECT_EQ(selected[1], c.rocks);
        EXPECT_EQ(selected[2], c.bushes);
    }

    // Every other object deleted, the current one among them: the rest stay in their order.
    ClearSelection();
    std::vector<std::string> kept;
    int k = 0;
    char name[32];
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next, ++k) {
        InstanceDisplayName(i, name);
        // The instances at odd positions are selected for deletion, and those at even positions
        // are recorded as the ones expected to remain.
        if (k % 2)
            i->flags |= OBJECT_SELECTED;
        else
            kept.push_back(name);
    }
    // The current instance is at position 1, which is selected, so the delete must reset
    // CurrentInstance to null.
    CurrentInstance = instanceList->next;
    const uint64_t before = zdWorkSteps;
    DeleteSelectedInstances();
    EXPECT_LE(zdWorkSteps - before, 1u * kAll + 16);
    EXPECT_EQ(Names(), kept);
    EXPECT_EQ(CurrentInstance, nullptr);
    // Position 1 is Rock1, which is deleted, and position 0 is Tree1, which stays. Bush1000 at
    // position 2999 is deleted, and Rock1000 at 2998 stays and is now last in the list.
    EXPECT_EQ(FindInstanceByName("Rock1", instanceList), nullptr);
    EXPECT_EQ(FindInstanceByName("Tree1", instanceList), instanceList);
    EXPECT_EQ(FindInstanceByName("Bush1000", instanceList), nullptr);
    EXPECT_EQ(FindInstanceByName("Rock1000", instanceList), GetLastInstance(instanceList));
}

TEST_F(ObjectInstancesTest, DuplicatesAreCopiesOfTheirOwn) {
    OBJECT_TYPE* tree = MeshType("Tree", "INTEGER: age\n");
    OBJECT_TYPE* rock = MeshType("Rock");
    OBJECT_INSTANCE* tree1 = CreateInstance(tree, 0, 0, 0);
    CreateInstance(rock, 50, 0, 0);
    OBJECT_INSTANCE* tree2 = CreateInstance(tree, 0, 0, 0);
    tree1->parameterBlock[0] = 42;
    // Sixteen bytes of game data with the last byte set, so the copy is checked over its full
    // length.
    tree1->gameData = ZD_MALLOC(16);
    tree1->gameDataSize = 16;
    ((uint8_t*)tree1->gameData)[15] = 7;
    Select("Tree1");
    Select("Rock1");
    // A turn of 0 leaves everything in place. Tree1 is then turned outside the selection by
    // rotating its entity and setting its stored angle to match.
    RotateSelectedInstances(0, 0, 0); // no turn: nothing moves
    ClearSelection();
    ZD_RotateEntity(tree1->meshEntity, 0, 45, 0);
    tree1->rotation[1] = 45;
    Select("Tree1");
    Select("Rock1");

    // Copies go to the end of the list and are the only instances left selected. Each copy is 30
    // further along x: Tree1 at 0 gives Tree3 at 30, and Rock1 at 50 gives Rock2 at 80. Tree3
    // takes the number after Tree2.
    DuplicateSelectedInstances();
    EXPECT_EQ(Names(), (Names_{"Tree1", "Rock1", "Tree2", "Tree3*", "Rock2*"}));
    OBJECT_INSTANCE* tree3 = FindInstanceByName("Tree3", instanceList);
    OBJECT_INSTANCE* rock2 = FindInstanceByName("Rock2", instanceList);
    EXPECT_EQ(tree3->position[0], 30);
    EXPECT_EQ(rock2->position[0], 80);
    EXPECT_EQ(tree3->meshEntity->position[0], 30);
    // The parameter block and game data are copied into new memory. The rock had no game data, so
    // its copy has none.
    ASSERT_NE(tree3->parameterBlock, tree1->parameterBlock);
    EXPECT_EQ(tree3->parameterBlock[0], 42);
    ASSERT_NE(tree3->gameData, nullptr);
    ASSERT_NE(tree3->gameData, tree1->gameData);
    EXPECT_EQ(((uint8_t*)tree3->gameData)[15], 7);
    EXPECT_EQ(rock2->gameData, nullptr);
    // The copy of a turned mesh is turned alike.
    ASSERT_NE(tree3->meshEntity, tree1->meshEntity);
    // The 16 entries of the orientation matrices are compared one by one.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(tree3->meshEntity->orientation.m[k], tree1->meshEntity->orientation.m[k],
                    1e-5f);
    EXPECT_EQ(tree2->next, tree3);

    // With nothing selected, nothing changes.
    ClearSelection();
    // All four operations do nothing when no instance is selected.
    DuplicateSelectedInstances();
    MoveSelectedInstances(5, 5, 5);
    RotateSelectedInstances(0, 90, 0);
    DeleteSelectedInstances();
    EXPECT_EQ(Names(), (Names_{"Tree1", "Rock1", "Tree2", "Tree3", "Rock2"}));
    EXPECT_EQ(tree3->position[0], 30);
}

TEST_F(ObjectInstancesTest, RotatingTwoInstancesHalfATurnSwapsThem) {
    OBJECT_TYPE* post = MeshType("Post");
    OBJECT_INSTANCE* a = CreateInstance(post, 0, 0, 0);
    OBJECT_INSTANCE* b = CreateInstance(post, 100, 0, 0);
    OBJECT_INSTANCE* c = CreateInstance(post, 500, 0, 0);
    a->flags |= OBJECT_SELECTED;
    b->flags |= OBJECT_SELECTED;
    // The two selected posts turn about a shared point. A half turn about y maps x to 100 − x, so
    // a moves from 0 to 100 and b from 100 to 0, which makes that point their midpoint, x = 50.
    // Post c is not selected and stays where it was.
    RotateSelectedInstances(0, 180, 0);
    EXPECT_NEAR(a->position[0], 100, 1e-3);
    EXPECT_NEAR(b->position[0], 0, 1e-3);
    EXPECT_NEAR(a->position[2], 0, 1e-3);
    EXPECT_NEAR(a->meshEntity->position[0], 100, 1e-3);
    // The stored angle must equal the entity's angle. Only the fact that it changed from 0 is
    // checked, not its value.
    EXPECT_EQ(a->rotation[1], a->meshEntity->angles[1]);
    EXPECT_NE(a->rotation[1], 0);
    EXPECT_EQ(c->position[0], 500);
    EXPECT_EQ(c->rotation[1], 0);
}

TEST_F(ObjectInstancesTest, DeletingFreesTheInstanceAndLeavesItsSoundsPlaying) {
    OBJECT_TYPE* tree = MeshType("Tree", "STRING: note\n");
    for (int i = 0; i < 4; ++i) CreateInstance(tree, 0, 0, 0);
    OBJECT_INSTANCE* tree2 = FindInstanceByName("Tree2", instanceList);
    // A two-slot sound table is created. Slot 1 is marked in use and has Tree2's mesh entity as
    // its source.
    SND_CreateInstanceTable(2);
    sndState.instances[1].used = 1;
    sndState.instances[1].source = tree2->meshEntity;
    sndState.instances[1].position[0] = 12;
    Select("Tree2");
    Select("Tree4");
    CurrentInstance = tree2;
    // Deleting Tree2 clears the sound's source but leaves the sound in use at its last position,
    // 12. It also clears the current instance.
    DeleteSelectedInstances();
    EXPECT_EQ(Names(), (Names_{"Tree1", "Tree3"}));
    EXPECT_EQ(CurrentInstance, nullptr);
    EXPECT_EQ(sndState.instances[1].used, 1);
    EXPECT_EQ(sndState.instances[1].source, nullptr);
    EXPECT_EQ(sndState.instances[1].position[0], 12);
    // The slot is marked unused again before the table is freed.
    sndState.instances[1].used = 0;
    SND_FreeInstanceTable();
    // Index 7, index -1 and null remove nothing. Index 0 removes the head, Tree1, which leaves
    // Tree3.
    RemoveInstanceAt(7, &instanceList);
    RemoveInstanceAt(-1, &instanceList);
    RemoveInstance(nullptr);
    RemoveInstanceAt(0, &instanceList);
    EXPECT_EQ(Names(), (Names_{"Tree3"}));
}

// A placed character belongs to its instance alone: a copy gets a character of its own, and
// deleting an instance destroys its character and nothing of the other's.
TEST_F(ObjectInstancesTest, PlacedCharactersAreTheirInstancesOwn) {
    JmxBuilder package;
    for (const auto& [entry, data] : character_fixture::MorphPackage()) package.Entry(entry, data);
    package.Save("BLOB.chr");
    // LoadError gives the message when the load fails, and it appears in the failure output.
    ASSERT_GE(Load("blob"), 0) << LoadError();
    OBJECT_TYPE* blob = Describe("NAME: Blob\nLODMESH1: blob.chr\n\n");
    ASSERT_NE(blob, nullptr);
    LoadTypeLodMesh(blob, 0);
    // The block count is taken after the type's mesh is loaded, so the final check covers only
    // what the instances allocated.
    const int blocks = ZD_MemBlockCount();
    OBJECT_INSTANCE* first = CreateInstance(blob, 10, 0, 20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->character, nullptr);
    // A character instance gets a character instead of a mesh entity.
    EXPECT_EQ(first->meshEntity, nullptr);
    first->flags |= OBJECT_SELECTED;
    DuplicateSelectedInstances();
    OBJECT_INSTANCE* copy = first->next;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Names(), (Names_{"Blob1", "Blob2*"}));
    ASSERT_NE(copy->character, nullptr);
    EXPECT_NE(copy->character, first->character);
    // Distinct layer entities show that the copy's character has no entity in common with the
    // first one's.
    EXPECT_NE(copy->character->layerEntities[0], first->character->layerEntities[0]);
    RemoveInstance(first);
    // The copy's character lives on after the first one's went.
    CHR_AnimateCharacter(copy->character, 3);
    CHR_SetCharacterPosition(copy->character, 1, 2, 3);
    RemoveInstance(copy);
    EXPECT_EQ(instanceList, nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocks) << "a character outlived its instance";
}

} // namespace
