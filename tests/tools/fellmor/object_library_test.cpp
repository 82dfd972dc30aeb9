// The Object Library Manager and Select Objects by Type in the running editor: their lists of the
// level's types, the current type they share with each other and with Add Object Here, Select
// choosing the instances of one type, and closing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/build_package.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/object_library.h"
#include "tools/fellmor/view_picking.h"

namespace {

using Step = HeadlessStep;

class ObjectLibraryTest : public FlatLevelTest {
  protected:
    // A flat level with the types Cube, Rock and Tree, each from its own package, two cubes and
    // a rock placed; then a second type Cube from another package, as two packages can bring.
    void OpenThreeTypes() {
        OpenFlat(128, 1024,
                 {{.type = "Cube", .number = 1, .position = {5000, kGround, 6000}},
                  {.type = "Rock", .number = 1, .position = {7000, kGround, 6000}},
                  {.type = "Cube", .number = 2, .position = {9000, kGround, 6000}}},
                 {CubePackage("cubes.dat", "Cube"), CubePackage("rocks.dat", "Rock"),
                  CubePackage("trees.dat", "Tree")});
        OBJECT_TYPE* other = AppendType(&objectTypeList);
        ASSERT_NE(other, nullptr);
        snprintf(other->name, sizeof other->name, "%s", "Cube");
        snprintf(other->package, sizeof other->package, "%s", "more.dat");
    }
    HWND OpenLibrary() {
        Command(IDM_OBJECT_LIBRARY);
        return terrainEditor.objectLibraryDialog;
    }
    HWND OpenSelectType() {
        Command(IDM_SELECT_TYPE);
        return terrainEditor.selectTypeDialog;
    }
    // Add Object Here on the ground before the camera; the type name of the object it placed.
    std::string AddObjectHere() {
        terrainEditor.view.pickFound = 1;
        terrainEditor.view.pickPoint[0] = 3000;
        terrainEditor.view.pickPoint[1] = kGround;
        terrainEditor.view.pickPoint[2] = 3000;
        Command(IDM_ADD_OBJECT_HERE);
        const OBJECT_INSTANCE* last = instanceList;
        while (last && last->next) last = last->next;
        return last ? last->typeName : "(none)";
    }
    // The names of the selected instances with their numbers.
    static std::vector<std::string> Selected() {
        std::vector<std::string> names;
        for (const OBJECT_INSTANCE* i = instanceList; i; i = i->next)
            if (i->flags & OBJECT_SELECTED)
                names.push_back(i->typeName + std::to_string(i->number));
        return names;
    }
};

// Without a level both lists are empty and their buttons do nothing.
TEST_F(ObjectLibraryTest, WithoutTypesTheListsAreEmptyAndTheButtonsDoNothing) {
    HWND library = OpenLibrary();
    HWND select = OpenSelectType();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(HeadlessReadControl(library, IDC_LIBRARY_OBJECT).items.empty());
    EXPECT_TRUE(HeadlessReadControl(select, IDC_SELECT_TYPE_OBJECT).items.empty());
    EXPECT_TRUE(HeadlessDo(library, Step::ClickOn(IDC_EDIT_DEFAULT_PROPERTIES)));
    EXPECT_TRUE(HeadlessDo(select, Step::ClickOn(IDC_SELECT_OF_TYPE)));
    EXPECT_EQ(CurrentObjectType, nullptr);
    EXPECT_TRUE(HeadlessModals().empty()) << "no sheet for no type";
}

// One line per type in list order: with its package in the library, the name alone in Select
// Objects by Type; the current type's line is selected.
TEST_F(ObjectLibraryTest, TheListsShowEveryTypeInOrder) {
    OpenThreeTypes();
    CurrentObjectTypeIndex = 1;
    HWND library = OpenLibrary();
    ASSERT_NE(library, nullptr);
    const HeadlessControl libraryList = HeadlessReadControl(library, IDC_LIBRARY_OBJECT);
    EXPECT_EQ(libraryList.items, (std::vector<std::string>{"Cube (cubes.dat)", "Rock (rocks.dat)",
                                                           "Tree (trees.dat)", "Cube (more.dat)"}));
    EXPECT_EQ(libraryList.selection, 1);
    EXPECT_EQ(CurrentObjectType, GetTypeByIndex(1, objectTypeList)) << "set on opening";
    HWND select = OpenSelectType();
    ASSERT_NE(select, nullptr);
    const HeadlessControl selectList = HeadlessReadControl(select, IDC_SELECT_TYPE_OBJECT);
    EXPECT_EQ(selectList.items, (std::vector<std::string>{"Cube", "Rock", "Tree", "Cube"}));
    EXPECT_EQ(selectList.selection, 1);
}

// A line chosen in either dialog makes its type current for the other and for Add Object Here.
TEST_F(ObjectLibraryTest, TheChosenTypeIsTheCurrentOneEverywhere) {
    OpenThreeTypes();
    HWND library = OpenLibrary();
    ASSERT_TRUE(HeadlessDo(library, Step::SelectIndex(IDC_LIBRARY_OBJECT, 2)));
    EXPECT_EQ(CurrentObjectTypeIndex, 2);
    ASSERT_NE(CurrentObjectType, nullptr);
    EXPECT_STREQ(CurrentObjectType->name, "Tree");
    HWND select = OpenSelectType();
    EXPECT_EQ(HeadlessReadControl(select, IDC_SELECT_TYPE_OBJECT).selection, 2);

    EXPECT_EQ(AddObjectHere(), "Tree");

    ASSERT_TRUE(HeadlessDo(select, Step::SelectIndex(IDC_SELECT_TYPE_OBJECT, 3)));
    EXPECT_EQ(CurrentObjectTypeIndex, 3);
    EXPECT_STREQ(CurrentObjectType->package, "more.dat");
    ASSERT_TRUE(HeadlessDo(library, Step::PressOk()));
    library = OpenLibrary();
    EXPECT_EQ(HeadlessReadControl(library, IDC_LIBRARY_OBJECT).selection, 3);
}

// A package added in the Package Manager puts its types at the end of the lists and leaves the
// chosen type current, for the dialogs and for Add Object Here alike.
TEST_F(ObjectLibraryTest, APackageAddedLaterKeepsTheChosenType) {
    OpenThreeTypes();
    HWND select = OpenSelectType();
    ASSERT_TRUE(HeadlessDo(select, Step::SelectIndex(IDC_SELECT_TYPE_OBJECT, 1)));
    ASSERT_TRUE(HeadlessDo(select, Step::PressOk()));
    const LevelPackage stones = CubePackage("stones.dat", "Stone");
    ASSERT_TRUE(WritePackage(startFolder + "/packages/stones.dat", stones.entries));
    HeadlessAnswerNextChooser(startFolder + "/packages/stones.dat");
    HeadlessScriptDialog(IDD_PACKAGE_MANAGER, {Step::ClickOn(IDC_ADD_PACKAGE), Step::PressOk()});
    Command(IDM_PACKAGE_MANAGER);
    ASSERT_NE(FindTypeByName("Stone", objectTypeList), nullptr);
    ASSERT_NE(CurrentObjectType, nullptr);
    EXPECT_STREQ(CurrentObjectType->name, "Rock");
    EXPECT_EQ(CurrentObjectTypeIndex, 1);

    EXPECT_EQ(AddObjectHere(), "Rock");
    HWND library = OpenLibrary();
    const HeadlessControl list = HeadlessReadControl(library, IDC_LIBRARY_OBJECT);
    ASSERT_EQ(list.items.size(), 5u);
    EXPECT_EQ(list.items[4].substr(0, 7), "Stone (");
    EXPECT_EQ(list.selection, 1);
}

// Edit Default Object Properties opens the Object Properties sheet of the current type; the list
// is filled again afterwards, with a changed name, and keeps its line.
TEST_F(ObjectLibraryTest, EditDefaultPropertiesShowsTheCurrentTypeAndRefillsTheList) {
    OpenThreeTypes();
    HWND library = OpenLibrary();
    ASSERT_TRUE(HeadlessDo(library, Step::SelectIndex(IDC_LIBRARY_OBJECT, 1)));
    const OBJECT_TYPE* shown = nullptr;
    HeadlessScriptDialog("Object Properties", {Step::Call([&](HWND) {
                                                   shown = CurrentObjectType;
                                                   snprintf(CurrentObjectType->name,
                                                            sizeof CurrentObjectType->name, "%s",
                                                            "Pebble");
                                               }),
                                               Step::PressCancel()});
    ASSERT_TRUE(HeadlessDo(library, Step::ClickOn(IDC_EDIT_DEFAULT_PROPERTIES)));
    EXPECT_EQ(shown, GetTypeByIndex(1, objectTypeList));
    const HeadlessControl list = HeadlessReadControl(library, IDC_LIBRARY_OBJECT);
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[1], "Pebble (rocks.dat)");
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(CurrentObjectTypeIndex, 1);
}

// Select chooses every instance of the current type and nothing else.
TEST_F(ObjectLibraryTest, SelectChoosesTheInstancesOfTheType) {
    OpenThreeTypes();
    HWND select = OpenSelectType();
    ASSERT_NE(select, nullptr);
    struct Case {
        int line;
        std::vector<std::string> selected;
    };
    const Case cases[] = {{0, {"Cube1", "Cube2"}}, {1, {"Rock1"}}, {2, {}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(HeadlessDo(select, Step::SelectIndex(IDC_SELECT_TYPE_OBJECT, c.line)));
        ASSERT_TRUE(HeadlessDo(select, Step::ClickOn(IDC_SELECT_OF_TYPE)));
        EXPECT_EQ(Selected(), c.selected) << c.line;
    }
}

// Each dialog exists once; Close, CLOSE and the close box destroy it and forget it.
TEST_F(ObjectLibraryTest, EachDialogOpensOnceAndClosesForGood) {
    OpenThreeTypes();
    struct Case {
        int command;
        HWND* handle;
        Step close;
    };
    const Case cases[] = {
        {IDM_OBJECT_LIBRARY, &terrainEditor.objectLibraryDialog, Step::PressOk()},
        {IDM_OBJECT_LIBRARY, &terrainEditor.objectLibraryDialog, Step::CloseBox()},
        {IDM_SELECT_TYPE, &terrainEditor.selectTypeDialog, Step::PressOk()},
        {IDM_SELECT_TYPE, &terrainEditor.selectTypeDialog, Step::CloseBox()}};
    for (const Case& c : cases) {
        Command(c.command);
        HWND dialog = *c.handle;
        ASSERT_TRUE(IsWindow(dialog)) << c.command;
        Command(c.command);
        EXPECT_EQ(*c.handle, dialog) << c.command;
        ASSERT_TRUE(HeadlessDo(dialog, c.close));
        HeadlessPump(); // the close box comes through the queue
        EXPECT_FALSE(IsWindow(dialog)) << c.command;
        EXPECT_EQ(*c.handle, nullptr) << c.command;
    }
}

} // namespace
