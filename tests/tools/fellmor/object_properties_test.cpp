// The Object Properties and Entity Properties sheets in the running editor: only the pages that
// were shown write back on OK, Cancel writes nothing, the pages' values and rules (shadow kinds,
// level-of-detail modes, two-decimal numbers, custom data cut to what the level file keeps), the
// instance following its new orientation, and the type's file buttons: new meshes and icons
// reach every placed instance before the old ones are freed, and files that cannot be used
// change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/entity.h"
#include "level/drawing/instance_drawing.h"
#include "level/files/level_file.h"
#include "level/level_loading.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/world/instance_editing.h"
#include "platform/win32/user_input.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/object_properties.h"
#include "tools/fellmor/terrain_editor_main.h"
#include "zdtest/image_builders.h"
#include "zdtest/zdo_builder.h"

namespace {

using Step = HeadlessStep;

// The Cube type declares one parameter of each kind, in this order.
constexpr const char* kParameters =
    "INTEGER: count\r\nSTRING: message\r\nNODE: target\r\nFLOAT: pace";
constexpr int kCountOffset = 0, kMessageOffset = 4, kTargetOffset = 132, kPaceOffset = 196;

class ObjectPropertiesTest : public FlatLevelTest {
  protected:
    // Two cubes and a plain type's instance before a camera that sees them.
    void OpenCubes() {
        const std::vector<LevelObject> objects = {
            {.type = "Cube", .number = 1, .position = {5000, kGround, 6000}},
            {.type = "Cube", .number = 2, .position = {5800, kGround, 6000}},
            {.type = "Plain", .number = 1, .position = {5400, kGround, 6500}},
        };
        OpenFlat(128, 1024, objects,
                 {CubePackage("cubes.dat", "Cube", 4, 100, kParameters),
                  CubePackage("plain.dat", "Plain", 4, 60)});
        const float at[3] = {5400, kGround + 300, 3000}, target[3] = {5400, kGround, 6000};
        Aim(at, target);
        cube = FindTypeByName("Cube", objectTypeList);
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(cube->lodMeshes[0], nullptr);
        CurrentObjectType = cube;
    }
    static OBJECT_INSTANCE* Instance(const char* name) {
        return FindInstanceByName(name, instanceList);
    }
    // Runs a sheet with the user's steps; its result.
    INT_PTR TypeSheet(std::vector<HeadlessStep> steps) {
        HeadlessScriptDialog("Object Properties", std::move(steps));
        return ObjectPropertiesSheet(window);
    }
    INT_PTR EntitySheet(OBJECT_INSTANCE* instance, std::vector<HeadlessStep> steps) {
        ClearSelection();
        instance->flags |= OBJECT_SELECTED;
        HeadlessScriptDialog("Entity Properties", std::move(steps));
        const size_t before = HeadlessModals().size();
        Command(IDM_OBJECT_PROPERTIES);
        EXPECT_EQ(CurrentInstance, instance);
        EXPECT_EQ(HeadlessModals().size(), before + 1);
        return HeadlessModals().size() > before ? 1 : 0;
    }
    // A step that reads a control of the current page.
    static Step Read(int id, HeadlessControl* into) {
        return Step::Call([id, into](HWND sheet) { *into = HeadlessReadControl(sheet, id); });
    }
    // A folder beside the level with mesh and icon files for the file buttons.
    std::string FilesFolder() {
        const std::string folder = startFolder + "/more files";
        std::filesystem::create_directories(folder);
        return folder;
    }
    static std::string CubeBytes(float size) {
        ZdoObject object = ZdoCubeObject(4);
        for (ZdoSegment& segment : object.segments)
            for (ZdoVertex& v : segment.vertices) v.x *= size, v.y *= size, v.z *= size;
        const std::vector<uint8_t> bytes = object.Build();
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string PcxBytes() {
        std::vector<uint8_t> pixels(16 * 16, 1);
        ImageBytes palette(768, 0);
        palette[3] = 255;
        return std::string(
            AsText(PcxBuilder(16, 16, 16).Rows(pixels, 16, 16, 16).Palette(palette).bytes));
    }

    OBJECT_TYPE* cube = nullptr;
};

std::vector<std::string> PageTitles(HWND sheet) {
    std::vector<std::string> titles;
    for (int i = 0; i < ZdSheetPageCount(sheet); ++i) titles.push_back(ZdSheetPageTitle(sheet, i));
    return titles;
}

// The type sheet's fields that pages write, for comparing whole records.
std::vector<uint8_t> TypeBytes(const OBJECT_TYPE* type) {
    const uint8_t* bytes = (const uint8_t*)type;
    return std::vector<uint8_t>(bytes, bytes + offsetof(OBJECT_TYPE, parameterTokens));
}

// A type with two shadow kinds and an unknown level-of-detail mode keeps them as long as the
// Display and Level of Detail pages were not shown: OK writes back only the pages that were.
// Shown, they store exactly one shadow kind and a known mode. Cancel writes nothing.
TEST_F(ObjectPropertiesTest, OnlyShownPagesWriteBackAndCancelWritesNothing) {
    OpenCubes();
    cube->flags |= OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC;
    cube->lodMode = 3;
    std::vector<std::string> titles;
    EXPECT_EQ(
        TypeSheet({Step::Call([&](HWND sheet) { titles = PageTitles(sheet); }), Step::ShowPage(4),
                   Step::SetTextOf(IDC_HOVER_HEIGHT, "7.5"), Step::PressOk()}),
        1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Files", "Display", "Orientation",
                                                "Level of Detail", "Physics"}));
    EXPECT_FLOAT_EQ(cube->hoverHeight, 7.5f);
    EXPECT_EQ(cube->flags & (OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC),
              OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC);
    EXPECT_EQ(cube->lodMode, 3);

    EXPECT_EQ(TypeSheet({Step::ShowPage(1), Step::ShowPage(3), Step::PressOk()}), 1);
    EXPECT_EQ(cube->flags & (OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC),
              OBJECT_SHADOW_NONE);
    EXPECT_EQ(cube->lodMode, LOD_DYNAMIC);

    const std::vector<uint8_t> before = TypeBytes(cube);
    EXPECT_EQ(
        TypeSheet({Step::ShowPage(1), Step::ClickOn(IDC_OBJECT_HIDDEN),
                   Step::ClickOn(IDC_SHADOW_STATIC), Step::SetTextOf(IDC_ANIMATION_SPEED, "9"),
                   Step::ShowPage(2), Step::SetTextOf(IDC_ROTATION_X, "45"), Step::ShowPage(3),
                   Step::ClickOn(IDC_LOD_MODE_FIXED), Step::ShowPage(4),
                   Step::ClickOn(IDC_PHYSICS_BOUNCE), Step::SetTextOf(IDC_COLLISION_RADIUS, "80"),
                   Step::PressCancel()}),
        0);
    EXPECT_EQ(TypeBytes(cube), before) << "Cancel wrote into the type";
}

// What the Display page shows for a record's flags and visibility, and what OK stores back
// without an edit and after clicking other buttons.
TEST_F(ObjectPropertiesTest, DisplayPageShowsAndStoresFlagsAndOneShadowKind) {
    OpenCubes();
    constexpr uint16_t kShadows = OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC;
    struct Case {
        uint16_t flags;
        uint8_t visibility;
        int shownShadow;
        std::vector<int> clicks;
        uint16_t storedFlags;
        uint8_t storedVisibility;
    };
    const Case cases[] = {
        {OBJECT_SHADOW_NONE | OBJECT_SHADOW_DYNAMIC, 3, IDC_SHADOW_NONE, {}, OBJECT_SHADOW_NONE, 3},
        {OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC,
         1,
         IDC_SHADOW_DYNAMIC,
         {},
         OBJECT_SHADOW_DYNAMIC,
         1},
        {0, 2, IDC_SHADOW_STATIC, {}, OBJECT_SHADOW_STATIC, 2},
        {OBJECT_HIDDEN | OBJECT_ANIMATE | OBJECT_SHADOW_NONE,
         3,
         IDC_SHADOW_NONE,
         {IDC_OBJECT_HIDDEN, IDC_OBJECT_HARDWARE_TNL, IDC_SHADOW_DYNAMIC, IDC_OBJECT_INDOORS},
         OBJECT_HARDWARE_TNL | OBJECT_ANIMATE | OBJECT_SHADOW_DYNAMIC,
         1},
        {OBJECT_COLLISION_SOLID | OBJECT_SHADOW_STATIC,
         1,
         IDC_SHADOW_STATIC,
         {IDC_OBJECT_ANIMATE, IDC_SHADOW_NONE, IDC_OBJECT_OUTDOORS},
         OBJECT_COLLISION_SOLID | OBJECT_ANIMATE | OBJECT_SHADOW_NONE,
         0},
    };
    for (const Case& c : cases) {
        cube->flags = c.flags;
        cube->visibilityClass = c.visibility;
        HeadlessControl shown[3], outdoors, indoors, hidden, eventName;
        std::vector<Step> steps = {Step::ShowPage(1),
                                   Read(IDC_SHADOW_NONE, &shown[0]),
                                   Read(IDC_SHADOW_DYNAMIC, &shown[1]),
                                   Read(IDC_SHADOW_STATIC, &shown[2]),
                                   Read(IDC_OBJECT_OUTDOORS, &outdoors),
                                   Read(IDC_OBJECT_INDOORS, &indoors),
                                   Read(IDC_OBJECT_HIDDEN, &hidden),
                                   Read(IDC_EVENT_NAME, &eventName)};
        for (int id : c.clicks) steps.push_back(Step::ClickOn(id));
        steps.push_back(Step::PressOk());
        EXPECT_EQ(TypeSheet(steps), 1);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(shown[k].checked == BST_CHECKED, IDC_SHADOW_NONE + k == c.shownShadow)
                << c.flags << " button " << k;
        EXPECT_EQ(outdoors.checked == BST_CHECKED, (c.visibility & 1) != 0) << c.flags;
        EXPECT_EQ(indoors.checked == BST_CHECKED, (c.visibility & 2) != 0) << c.flags;
        EXPECT_EQ(hidden.checked == BST_CHECKED, (c.flags & OBJECT_HIDDEN) != 0) << c.flags;
        EXPECT_FALSE(eventName.enabled) << "a type has no event names";
        EXPECT_EQ(cube->flags, c.storedFlags) << c.flags;
        EXPECT_EQ(cube->flags & kShadows, c.storedFlags & kShadows);
        EXPECT_EQ(cube->visibilityClass, c.storedVisibility) << c.flags;
    }
}

// Level-of-detail modes as the page shows them and as OK stores them: modes that are none of
// the three show Dynamic and become it.
TEST_F(ObjectPropertiesTest, LevelOfDetailModesShowAndStore) {
    OpenCubes();
    struct Case {
        uint8_t mode;
        int shown;
        uint8_t stored;
    };
    const Case cases[] = {{LOD_NONE, IDC_LOD_MODE_NONE, LOD_NONE},
                          {LOD_FIXED, IDC_LOD_MODE_FIXED, LOD_FIXED},
                          {LOD_DYNAMIC, IDC_LOD_MODE_DYNAMIC, LOD_DYNAMIC},
                          {3, IDC_LOD_MODE_DYNAMIC, LOD_DYNAMIC},
                          {0, IDC_LOD_MODE_DYNAMIC, LOD_DYNAMIC}};
    for (const Case& c : cases) {
        cube->lodMode = c.mode;
        HeadlessControl shown;
        EXPECT_EQ(TypeSheet({Step::ShowPage(3), Read(c.shown, &shown), Step::PressOk()}), 1);
        EXPECT_EQ(shown.checked, BST_CHECKED) << (int)c.mode;
        EXPECT_EQ(cube->lodMode, c.stored) << (int)c.mode;
    }
    EXPECT_EQ(TypeSheet({Step::ShowPage(3), Step::ClickOn(IDC_LOD_MODE_NONE),
                         Step::SetTextOf(IDC_LOD_BIAS, "-250.5"), Step::PressOk()}),
              1);
    EXPECT_EQ(cube->lodMode, LOD_NONE);
    EXPECT_FLOAT_EQ(cube->lodBias, -250.5f);
}

// Orientation values show two decimals but keep what was typed, also through an OK without an
// edit; empty and non-numeric fields give 0. Physics values show six decimals.
TEST_F(ObjectPropertiesTest, NumbersKeepWhatWasTypedAndBadTextGivesZero) {
    OpenCubes();
    cube->collisionTop = 1.0f / 3.0f;
    cube->rotation[1] = cube->spin[2] = 5.0f;
    EXPECT_EQ(TypeSheet({Step::ShowPage(2), Step::SetTextOf(IDC_ROTATION_X, "12.345"),
                         Step::SetTextOf(IDC_ROTATION_Y, "abc"), Step::SetTextOf(IDC_SPIN_Z, ""),
                         Step::SetTextOf(IDC_SCALE_Z, "2.5"), Step::PressOk()}),
              1);
    EXPECT_TRUE(HeadlessBoxes().empty());
    EXPECT_FLOAT_EQ(cube->rotation[0], 12.345f);
    EXPECT_EQ(cube->scale[0], 1.0f) << "untouched";
    EXPECT_EQ(cube->rotation[1], 0.0f);
    EXPECT_EQ(cube->spin[2], 0.0f);
    EXPECT_EQ(cube->scale[2], 2.5f);
    HeadlessControl rotation, top;
    EXPECT_EQ(TypeSheet({Step::ShowPage(2), Read(IDC_ROTATION_X, &rotation), Step::ShowPage(4),
                         Read(IDC_TOP_HEIGHT, &top), Step::PressOk()}),
              1);
    EXPECT_EQ(rotation.text, "12.35");
    EXPECT_EQ(top.text, "0.333333");
    EXPECT_FLOAT_EQ(cube->rotation[0], 12.345f) << "OK without an edit rounded the value";
    EXPECT_EQ(cube->collisionTop, 1.0f / 3.0f);
}

// Values that would break the level are refused on the page with a message naming the field,
// and the sheet stays open with nothing stored: a scale of 0 or below (text that is no number
// reads as 0), and numbers that are not finite or beyond a billion.
TEST_F(ObjectPropertiesTest, ValuesThatBreakTheLevelAreRefusedNamingTheField) {
    OpenCubes();
    OBJECT_INSTANCE* instance = Instance("Cube1");
    ASSERT_NE(instance, nullptr);
    struct Case {
        int page, field;
        const char* typed;
        const char* named;
    } cases[] = {
        {2, IDC_SCALE_X, "abc", "Scale X must be a number above 0 and at most 1000000000."},
        {2, IDC_SCALE_Y, "-5", "Scale Y must be a number above 0"},
        {2, IDC_SCALE_Z, "0", "Scale Z must be a number above 0"},
        {2, IDC_ROTATION_X, "1e30", "Rotation X must be a number from -1000000000 to 1000000000."},
        {2, IDC_LOCATION_Y, "inf", "Location Y must be a number from"},
        {2, IDC_SPIN_Z, "nan", "Spin Rotation Z must be a number from"},
        {2, IDC_LOCATION_X, "99999999999", "Location X must be a number from"},
        {1, IDC_ANIMATION_SPEED, "1e39", "Speed must be a number from"},
        {3, IDC_LOD_BIAS, "-1e20", "Bias Value must be a number from"},
        {4, IDC_COLLISION_RADIUS, "1e40", "Collision Radius must be a number from"},
    };
    const std::vector<float> scale(instance->scale, instance->scale + 3);
    const std::vector<float> position(instance->position, instance->position + 3);
    const float rotation = instance->rotation[0], speed = instance->animationSpeed;
    const float bias = instance->lodBias, radius = instance->collisionRadius;
    for (const Case& c : cases) {
        HeadlessReset();
        HeadlessControl shown;
        // OK is refused; the page stays with the field as typed; Cancel then closes.
        EntitySheet(instance, {Step::ShowPage(c.page), Step::SetTextOf(c.field, c.typed),
                               Step::PressOk(), Read(c.field, &shown), Step::PressCancel()});
        ASSERT_EQ(HeadlessBoxes().size(), 1u) << c.typed;
        EXPECT_NE(HeadlessBoxes()[0].text.find(c.named), std::string::npos)
            << HeadlessBoxes()[0].text;
        EXPECT_EQ(HeadlessBoxes()[0].caption, "Entity Properties");
        EXPECT_EQ(shown.text, c.typed);
        EXPECT_EQ(std::vector<float>(instance->scale, instance->scale + 3), scale) << c.typed;
        EXPECT_EQ(std::vector<float>(instance->position, instance->position + 3), position)
            << c.typed;
        EXPECT_EQ(instance->rotation[0], rotation) << c.typed;
        EXPECT_EQ(instance->animationSpeed, speed) << c.typed;
        EXPECT_EQ(instance->lodBias, bias) << c.typed;
        EXPECT_EQ(instance->collisionRadius, radius) << c.typed;
    }
    // Leaving the page for another is refused the same way; put right, the value is stored.
    HeadlessReset();
    EntitySheet(instance,
                {Step::ShowPage(2), Step::SetTextOf(IDC_SCALE_X, "-1"), Step::Call([](HWND sheet) {
                     EXPECT_FALSE(ZdUserActivatePage(sheet, 4)) << "left the page";
                 }),
                 Step::SetTextOf(IDC_SCALE_X, "3"), Step::PressOk()});
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(instance->scale[0], 3.0f);
    ASSERT_NE(instance->meshEntity, nullptr);
    EXPECT_EQ(instance->meshEntity->scale[0], 3.0f);
    // A stored value the page shows unchanged passes, whatever it is.
    HeadlessReset();
    instance->scale[1] = 0.0f;
    EntitySheet(instance, {Step::ShowPage(2), Step::PressOk()});
    EXPECT_TRUE(HeadlessBoxes().empty());
    // The type sheet refuses the same values.
    EXPECT_EQ(TypeSheet({Step::ShowPage(2), Step::SetTextOf(IDC_SCALE_Y, "abc"), Step::PressOk(),
                         Step::PressCancel()}),
              0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("Scale Y must be a number above 0"), std::string::npos);
    EXPECT_EQ(HeadlessBoxes()[0].caption, "Object Properties");
    EXPECT_EQ(cube->scale[1], 1.0f);
}

// The entity sheet opens for the first selected instance, edits only it, and its mesh entity
// takes the new place, turn and scale at once. Event names keep 31 characters. Without a
// selection the command opens nothing.
TEST_F(ObjectPropertiesTest, TheEntitySheetEditsTheInstanceAndMovesItsEntity) {
    OpenCubes();
    ClearSelection();
    const size_t modals = HeadlessModals().size();
    Command(IDM_OBJECT_PROPERTIES);
    EXPECT_EQ(HeadlessModals().size(), modals) << "a sheet opened without a selected object";

    OBJECT_INSTANCE* instance = Instance("Cube2");
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->meshEntity, nullptr);
    const std::vector<uint8_t> type = TypeBytes(cube);
    const std::string longName(40, 'e');
    std::vector<std::string> titles;
    HeadlessControl name, mesh, icon;
    EntitySheet(instance, {Step::Call([&](HWND sheet) { titles = PageTitles(sheet); }),
                           Read(IDC_ENTITY_NAME, &name),
                           Read(IDC_MESH_FILE_NAME, &mesh),
                           Read(IDC_ICON_FILE_NAME, &icon),
                           Step::ShowPage(1),
                           Step::SetTextOf(IDC_EVENT_NAME, longName),
                           Step::SetTextOf(IDC_EVENT_TAG, "Gate"),
                           Step::ShowPage(2),
                           Step::SetTextOf(IDC_LOCATION_X, "100"),
                           Step::SetTextOf(IDC_LOCATION_Y, "200.5"),
                           Step::SetTextOf(IDC_LOCATION_Z, "300"),
                           Step::SetTextOf(IDC_ROTATION_Y, "90"),
                           Step::SetTextOf(IDC_SCALE_X, "2"),
                           Step::SetTextOf(IDC_SCALE_Y, "3"),
                           Step::SetTextOf(IDC_SCALE_Z, "4"),
                           Step::SetTextOf(IDC_SPIN_Y, "1.5"),
                           Step::ShowPage(4),
                           Step::ClickOn(IDC_PHYSICS_NONE + PHYSICS_FLOAT),
                           Step::ClickOn(IDC_DISABLE_COLLISION),
                           Step::PressOk()});
    EXPECT_EQ(titles, (std::vector<std::string>{"Files", "Display", "Orientation",
                                                "Level of Detail", "Physics", "Custom Data"}));
    EXPECT_EQ(name.text, "Cube2");
    EXPECT_EQ(mesh.text, "CUBE.ZDO");
    EXPECT_EQ(icon.text, "ICON.TGA");
    EXPECT_EQ(std::string(instance->eventName), longName.substr(0, 31));
    EXPECT_STREQ(instance->eventTag, "Gate");
    const float position[3] = {100, 200.5f, 300}, scale[3] = {2, 3, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(instance->position[k], position[k]) << k;
        EXPECT_EQ(instance->meshEntity->position[k], position[k]) << k;
        EXPECT_EQ(instance->scale[k], scale[k]) << k;
        EXPECT_EQ(instance->meshEntity->scale[k], scale[k]) << k;
    }
    EXPECT_EQ(instance->rotation[1], 90.0f);
    EXPECT_EQ(instance->meshEntity->angles[1], 90.0f);
    EXPECT_EQ(instance->spin[1], 1.5f);
    EXPECT_EQ(instance->physicsMode, PHYSICS_FLOAT);
    EXPECT_TRUE(instance->flags & OBJECT_NO_COLLISION);
    EXPECT_EQ(TypeBytes(cube), type) << "the instance's sheet changed its type";
    EXPECT_EQ(Instance("Cube1")->position[0], 5000.0f);

    // Cancel after edits on every page, a custom value among them stored by choosing another
    // line, leaves the instance, its values and its entity as they were.
    const uint8_t* record = (const uint8_t*)instance;
    const std::vector<uint8_t> kept(record, record + offsetof(OBJECT_INSTANCE, meshEntity));
    const std::vector<uint8_t> parameters(instance->parameterBlock,
                                          instance->parameterBlock + cube->parameterBlockSize);
    EntitySheet(instance, {Step::ShowPage(1), Step::ClickOn(IDC_SHADOW_STATIC),
                           Step::SetTextOf(IDC_EVENT_TAG, "Other"), Step::ShowPage(2),
                           Step::SetTextOf(IDC_LOCATION_X, "900"), Step::ShowPage(3),
                           Step::ClickOn(IDC_LOD_MODE_NONE), Step::ShowPage(4),
                           Step::SetTextOf(IDC_HOVER_HEIGHT, "12"), Step::ShowPage(5),
                           Step::SetTextOf(IDC_CUSTOM_VALUE, "99"),
                           Step::SelectIndex(IDC_CUSTOM_ITEMS, 1), Step::PressCancel()});
    EXPECT_EQ(std::vector<uint8_t>(record, record + offsetof(OBJECT_INSTANCE, meshEntity)), kept);
    EXPECT_EQ(std::vector<uint8_t>(instance->parameterBlock,
                                   instance->parameterBlock + cube->parameterBlockSize),
              parameters)
        << "a value stored on a change of line outlived the Cancel";
    EXPECT_EQ(instance->meshEntity->position[0], 100.0f);
}

// The Custom Data page lists the parameters in token order, stores the edit field when another
// line is chosen and on OK, cuts strings to 127 characters and node names to the 60 that the
// level file keeps, and leaves the value behind a long one as it was. The values come back from
// the saved level as they were stored.
TEST_F(ObjectPropertiesTest, CustomDataIsStoredAsTheLevelFileKeepsIt) {
    OpenCubes();
    OBJECT_INSTANCE* instance = Instance("Cube1");
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->parameterBlock, nullptr);
    const float pace = 0.75f;
    memcpy(instance->parameterBlock + kPaceOffset, &pace, 4);
    const std::string longText(200, 's'), longNode(100, 'n');
    HeadlessControl listed, firstValue, after;
    EntitySheet(
        instance,
        {Step::ShowPage(5), Read(IDC_CUSTOM_ITEMS, &listed), Read(IDC_CUSTOM_VALUE, &firstValue),
         Step::SetTextOf(IDC_CUSTOM_VALUE, "42"), Step::SelectIndex(IDC_CUSTOM_ITEMS, 1),
         Step::SetTextOf(IDC_CUSTOM_VALUE, longText), Step::SelectIndex(IDC_CUSTOM_ITEMS, 2),
         Step::SetTextOf(IDC_CUSTOM_VALUE, longNode), Step::SelectIndex(IDC_CUSTOM_ITEMS, 3),
         Read(IDC_CUSTOM_ITEMS, &after), Step::SetTextOf(IDC_CUSTOM_VALUE, "2.5"),
         Step::PressOk()});
    EXPECT_EQ(listed.items,
              (std::vector<std::string>{"count : 0 (INTEGER)", "message :  (STRING)",
                                        "target :  (NODE)", "pace : 0.750000 (FLOAT)"}));
    EXPECT_EQ(listed.selection, 0);
    EXPECT_EQ(firstValue.text, "0");
    ASSERT_EQ(after.items.size(), 4u);
    EXPECT_EQ(after.items[0], "count : 42 (INTEGER)");
    EXPECT_EQ(after.selection, 3);

    auto check = [&](const OBJECT_INSTANCE* i, const char* when) {
        const uint8_t* block = i->parameterBlock;
        int32_t count;
        float stored;
        memcpy(&count, block + kCountOffset, 4);
        memcpy(&stored, block + kPaceOffset, 4);
        EXPECT_EQ(count, 42) << when;
        EXPECT_EQ(std::string((const char*)block + kMessageOffset), longText.substr(0, 127))
            << when;
        EXPECT_EQ(std::string((const char*)block + kTargetOffset), longNode.substr(0, 60)) << when;
        for (int k = kTargetOffset + 60; k < kPaceOffset; ++k) EXPECT_EQ(block[k], 0) << when << k;
        EXPECT_EQ(stored, 2.5f) << when;
    };
    check(instance, "stored");
    SetCurrentDirectory(levelSettings.levelFolder);
    ASSERT_EQ(WriteLevelFile("terrain.lvl"), 1);
    ASSERT_EQ(ReloadLevel(), 1);
    ASSERT_NE(Instance("Cube1"), nullptr);
    check(Instance("Cube1"), "saved and read again");

    // Text that is no number reads as far as it is one; integers beyond 32 bits and floats
    // beyond a FLOAT are refused naming the parameter, the value as it was.
    struct Case {
        int line;
        const char* typed;
        int32_t count;       // the INTEGER value afterwards
        float pace;          // the FLOAT value afterwards
        const char* refused; // in the message, or null when stored
    } cases[] = {
        {0, "12abc", 12, 2.5f, nullptr},
        {0, "abc", 0, 2.5f, nullptr},
        {0, "2147483647", INT32_MAX, 2.5f, nullptr},
        {0, "99999999999", INT32_MAX, 2.5f, "count must be a whole number"},
        {0, "-99999999999", INT32_MAX, 2.5f, "count must be a whole number"},
        {3, "1e39", INT32_MAX, 2.5f, "pace must be a number"},
        {3, "-1e39", INT32_MAX, 2.5f, "pace must be a number"},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        std::vector<Step> steps = {Step::ShowPage(5), Step::SelectIndex(IDC_CUSTOM_ITEMS, c.line),
                                   Step::SetTextOf(IDC_CUSTOM_VALUE, c.typed), Step::PressOk()};
        // A refused OK leaves the sheet open.
        if (c.refused) steps.push_back(Step::PressCancel());
        EntitySheet(Instance("Cube1"), steps);
        int32_t count;
        float stored;
        memcpy(&count, Instance("Cube1")->parameterBlock + kCountOffset, 4);
        memcpy(&stored, Instance("Cube1")->parameterBlock + kPaceOffset, 4);
        EXPECT_EQ(count, c.count) << c.typed;
        EXPECT_EQ(stored, c.pace) << c.typed;
        ASSERT_EQ(HeadlessBoxes().size(), c.refused ? 1u : 0u) << c.typed;
        if (c.refused) {
            EXPECT_NE(HeadlessBoxes()[0].text.find(c.refused), std::string::npos)
                << HeadlessBoxes()[0].text;
        }
    }
    // Choosing another line with a value that cannot be stored keeps the line and the text.
    HeadlessReset();
    HeadlessControl list, value;
    EntitySheet(Instance("Cube1"),
                {Step::ShowPage(5), Step::SetTextOf(IDC_CUSTOM_VALUE, "99999999999"),
                 Step::SelectIndex(IDC_CUSTOM_ITEMS, 1), Read(IDC_CUSTOM_ITEMS, &list),
                 Read(IDC_CUSTOM_VALUE, &value), Step::PressCancel()});
    EXPECT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(value.text, "99999999999");
}

// An instance whose type declares no parameters shows an empty list and stores nothing.
TEST_F(ObjectPropertiesTest, AnInstanceWithoutParametersShowsNoCustomData) {
    OpenCubes();
    OBJECT_INSTANCE* plain = Instance("Plain1");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->parameterBlock, nullptr);
    HeadlessControl list;
    EntitySheet(plain, {Step::ShowPage(5), Read(IDC_CUSTOM_ITEMS, &list),
                        Step::SetTextOf(IDC_CUSTOM_VALUE, "7"), Step::PressOk()});
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(plain->parameterBlock, nullptr);
}

// The type's name is shown, not edited: instances and saved levels find their type by it.
TEST_F(ObjectPropertiesTest, TheTypeNameIsShownReadOnly) {
    OpenCubes();
    HeadlessControl name;
    EXPECT_EQ(TypeSheet({Read(IDC_OBJECT_NAME, &name), Step::PressOk()}), 1);
    EXPECT_EQ(name.text, "Cube");
    EXPECT_TRUE(name.style & ES_READONLY);
    EXPECT_STREQ(cube->name, "Cube");
}

// New files chosen for the type load at once from where they were chosen (the current folder
// stays), show upper-cased without their folder, and every instance of the type shows the new
// mesh or icon before the old one is freed (the frames drawn afterwards use only live objects).
TEST_F(ObjectPropertiesTest, NewTypeFilesReachEveryInstanceBeforeTheOldOnesGo) {
    OpenCubes();
    const std::string folder = FilesFolder();
    WriteFileBytes(folder + "/Big.zdo", CubeBytes(300));
    WriteFileBytes(folder + "/far.zdo", CubeBytes(40));
    WriteFileBytes(folder + "/shadow.zdo", CubeBytes(100));
    WriteFileBytes(folder + "/flag.pcx", PcxBytes());
    OBJECT_INSTANCE* first = Instance("Cube1");
    OBJECT_INSTANCE* second = Instance("Cube2");
    ASSERT_TRUE(first && second);
    TerrainEditorFrame();
    char current[MAX_PATH];
    GetCurrentDirectory(sizeof current, current);

    HeadlessAnswerNextChooser(folder + "/Big.zdo");
    HeadlessAnswerNextChooser(folder + "/flag.pcx");
    HeadlessAnswerNextChooser(folder + "/shadow.zdo");
    HeadlessAnswerNextChooser(folder + "/far.zdo");
    HeadlessControl meshName, iconName, farName;
    const ZD_OBJECT* oldMesh = cube->lodMeshes[0];
    EXPECT_EQ(TypeSheet({Step::ClickOn(IDC_CHOOSE_MESH_FILE), Read(IDC_MESH_FILE_NAME, &meshName),
                         Step::Call([&](HWND) {
                             EXPECT_NE(cube->lodMeshes[0], oldMesh);
                             EXPECT_EQ(first->meshEntity->object, cube->lodMeshes[0]);
                             EXPECT_EQ(second->meshEntity->object, cube->lodMeshes[0]);
                             // Drawn at once with the new mesh, the old one gone.
                             TerrainEditorFrame();
                         }),
                         Step::ClickOn(IDC_CHOOSE_ICON_FILE), Read(IDC_ICON_FILE_NAME, &iconName),
                         Step::ClickOn(IDC_CHOOSE_SHADOW_FILE), Step::ShowPage(3),
                         Step::ClickOn(IDC_CHOOSE_LOD2_MESH), Read(IDC_LOD2_FILE_NAME, &farName),
                         Step::PressCancel()}),
              0);
    EXPECT_EQ(meshName.text, "BIG.ZDO");
    EXPECT_EQ(iconName.text, "FLAG.PCX");
    EXPECT_EQ(farName.text, "FAR.ZDO");
    EXPECT_STREQ(cube->fileNames[TYPE_FILE_LOD1], "BIG.ZDO") << "the file buttons act at once";
    EXPECT_STREQ(cube->fileNames[TYPE_FILE_SHADOW], "SHADOW.ZDO");
    EXPECT_NE(cube->iconSprite, nullptr);
    EXPECT_NE(cube->shadowMesh, nullptr);
    EXPECT_NE(cube->lodMeshes[1], nullptr);
    char after[MAX_PATH];
    GetCurrentDirectory(sizeof after, after);
    EXPECT_STREQ(after, current);

    const std::vector<HeadlessChooserRecord>& choosers = HeadlessChoosers();
    ASSERT_GE(choosers.size(), 4u);
    const HeadlessChooserRecord& mesh = choosers[choosers.size() - 4];
    const HeadlessChooserRecord& icon = choosers[choosers.size() - 3];
    EXPECT_EQ(mesh.title, "Choose Mesh File");
    EXPECT_EQ(mesh.initialName, "*.zdo");
    EXPECT_EQ(mesh.filters, (std::vector<std::pair<std::string, std::string>>{
                                {"ZDO Files (*.zdo)", "*.zdo"}, {"CHR Files (*.chr)", "*.chr"}}));
    EXPECT_EQ(icon.title, "Choose Icon File");
    EXPECT_EQ(icon.initialName, "*.pcx");
    EXPECT_EQ(icon.filters, (std::vector<std::pair<std::string, std::string>>{
                                {"PCX Files (*.pcx)", "*.pcx"}, {"JPG Files (*.jpg)", "*.jpg"}}));
    EXPECT_EQ(choosers.back().title, "Choose LOD Mesh File");

    // An instance drawn with LOD mesh 2 gets LOD mesh 1 anew when LOD mesh 2 is replaced.
    SwitchEntityObject(first->meshEntity, cube->lodMeshes[1]);
    HeadlessAnswerNextChooser(folder + "/Big.zdo");
    EXPECT_EQ(TypeSheet({Step::ShowPage(3), Step::ClickOn(IDC_CHOOSE_LOD2_MESH), Step::PressOk()}),
              1);
    EXPECT_EQ(first->meshEntity->object, cube->lodMeshes[0]);
    TerrainEditorFrame();
    EXPECT_TRUE(ExitWithoutLeak());
}

// A cancelled chooser, a file that is no mesh and a name too long for the type's field all
// leave the type's file and loaded mesh as they were; the last two tell the user.
TEST_F(ObjectPropertiesTest, FilesThatCannotBeUsedChangeNothing) {
    OpenCubes();
    const std::string folder = FilesFolder();
    WriteFileBytes(folder + "/broken.zdo", "not a mesh at all");
    const std::string longName = std::string(30, 'L') + ".zdo";
    WriteFileBytes(folder + "/" + longName, CubeBytes(100));
    struct Case {
        std::string answer; // empty: cancel
        const char* box;    // the start of the message, or null for none
    };
    const Case cases[] = {{"", nullptr},
                          {folder + "/broken.zdo", "The file BROKEN.ZDO could not be loaded"},
                          {folder + "/" + longName, "The file name "}};
    const ZD_OBJECT* mesh = cube->lodMeshes[0];
    for (const Case& c : cases) {
        const size_t boxes = HeadlessBoxes().size();
        if (c.answer.empty())
            HeadlessCancelNextChooser();
        else
            HeadlessAnswerNextChooser(c.answer);
        HeadlessControl name;
        EXPECT_EQ(TypeSheet({Step::ClickOn(IDC_CHOOSE_MESH_FILE), Read(IDC_MESH_FILE_NAME, &name),
                             Step::PressOk()}),
                  1);
        EXPECT_EQ(name.text, "CUBE.ZDO") << c.answer;
        EXPECT_STREQ(cube->fileNames[TYPE_FILE_LOD1], "CUBE.ZDO") << c.answer;
        EXPECT_EQ(cube->lodMeshes[0], mesh) << c.answer;
        EXPECT_EQ(Instance("Cube1")->meshEntity->object, mesh) << c.answer;
        if (!c.box) {
            EXPECT_EQ(HeadlessBoxes().size(), boxes) << c.answer;
        } else {
            ASSERT_EQ(HeadlessBoxes().size(), boxes + 1) << c.answer;
            EXPECT_EQ(HeadlessBoxes().back().text.rfind(c.box, 0), 0u)
                << HeadlessBoxes().back().text;
            EXPECT_EQ(HeadlessBoxes().back().caption, "Choose Mesh File");
        }
    }
    TerrainEditorFrame();
}

} // namespace
