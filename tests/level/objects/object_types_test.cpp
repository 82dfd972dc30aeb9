// Object types: the description parser by tables of texts, packages built with the package
// writer and loaded as types, and the type list.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/files/package_writer.h"
#include "engine/materials/material.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "level/files/level_file.h"
#include "level/objects/object_packages.h"
#include "level/world/instance_editing.h"
#include "level_fixture.h"
#include "zdtest/image_builders.h"
#include "zdtest/hostile_files.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

class ObjectTypesTest : public LevelTest {};

struct DescriptionCase {
    const char* name;
    std::string text;
    std::function<void(const OBJECT_TYPE&)> check;
};

// Each case's text goes through Describe and its check runs on the type that comes back. The list
// is emptied after each case because a name already listed makes no type. The cases with one-line
// checks show some rules: a lower-case keyword such as "scale:" is read, but a keyword without its
// colon, or with no space after the colon, is skipped. An unknown LODMODE or PHYSICS word leaves
// the value the earlier line set, 4 for LOD_FIXED and 5 for PHYSICS_BOUNCE.
TEST_F(ObjectTypesTest, DescriptionsReadAsTheirKeywordsSay) {
    std::vector<DescriptionCase> cases = {
        {"defaults", "[DESCRIPTION]\nNAME: Tree\n\n",
         [](const OBJECT_TYPE& t) {
             EXPECT_STREQ(t.name, "Tree");
             EXPECT_EQ(t.flags, 0);
             // Only NAME is given here, so every value checked in this case is what a type starts
             // with.
             EXPECT_EQ(t.visibilityClass, 3);
             EXPECT_EQ(t.scale[0], 1);
             EXPECT_EQ(t.scale[2], 1);
             EXPECT_EQ(t.animationSpeed, 1);
             // The package comes from Describe's second argument, and test.dat is what it records
             // when none is passed.
             EXPECT_STREQ(t.package, "test.dat");
         }},
        {"files",
         "NAME: Tree\nLODMESH1: tree.zdo\nLODMESH5: far.zdo\nICON: tree.tga\n"
         "SHADOW: s.zdo\nCOLLISION: c.zdo\n\n",
         [](const OBJECT_TYPE& t) {
             // LODMESH1 fills slot 0 and LODMESH5 fills slot 4: the slot is the keyword's number
             // minus one.
             EXPECT_STREQ(t.fileNames[0], "tree.zdo");
             EXPECT_STREQ(t.fileNames[4], "far.zdo");
             EXPECT_STREQ(t.fileNames[TYPE_FILE_ICON], "tree.tga");
             EXPECT_STREQ(t.fileNames[TYPE_FILE_SHADOW], "s.zdo");
             EXPECT_STREQ(t.fileNames[TYPE_FILE_COLLISION], "c.zdo");
         }},
        {"lower-case flags", "NAME: A\nFLAGS: shadow_static hidden\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.flags, 0x0081); }},
        {"flag lines accumulate",
         "NAME: A\nFLAGS: ANIMATE\nFLAGS: HARDWARETNL NO_COLLISION\n"
         "FLAGS: COLLISION_SOLID SHADOW_NONE SHADOW_DYNAMIC\n\n",
         [](const OBJECT_TYPE& t) {
             // Each FLAGS line ORs its bits into those already set, so the three lines here add up
             // rather than replace one another.
             EXPECT_EQ(t.flags, 0x4 | 0x2 | 0x2000 | 0x1000 | 0x20 | 0x40);
         }},
        {"both visibility words", "NAME: A\nFLAGS: VISIBLE_OUTDOORS VISIBLE_INDOORS\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.visibilityClass, 1); }},
        {"indoors", "NAME: A\nFLAGS: visible_indoors\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.visibilityClass, 2); }},
        {"lod mode lower case", "NAME: A\nLODMODE: lod_dynamic\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.lodMode, 2); }},
        {"unknown lod mode keeps the last",
         "NAME: A\nLODMODE: LOD_FIXED\nLODMODE: LOD_SOMETIMES\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.lodMode, 4); }},
        {"physics", "NAME: A\nPHYSICS: physics_float_wave\nHOVERHEIGHT: 3.5\n\n",
         [](const OBJECT_TYPE& t) {
             EXPECT_EQ(t.physicsMode, 4);
             EXPECT_EQ(t.hoverHeight, 3.5f);
         }},
        {"unknown physics keeps the last", "NAME: A\nPHYSICS: PHYSICS_BOUNCE\nPHYSICS: FLY\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.physicsMode, 5); }},
        {"numbers",
         "NAME: A\nANIMATESPEED: 0.5\nROTATION: 10 20 30\nSCALE: 2 3 4\n"
         "DELTAROTATION: 0 1.5 0\nLODBIAS: -100\nCOLLISION_RADIUS: 12\n"
         "COLLISION_TOPHEIGHT: 40\nCOLLISION_BOTTOMHEIGHT: -2\n\n",
         [](const OBJECT_TYPE& t) {
             EXPECT_EQ(t.animationSpeed, 0.5f);
             EXPECT_EQ(t.rotation[2], 30);
             EXPECT_EQ(t.scale[1], 3);
             EXPECT_EQ(t.spin[1], 1.5f);
             EXPECT_EQ(t.lodBias, -100);
             EXPECT_EQ(t.collisionRadius, 12);
             EXPECT_EQ(t.collisionTop, 40);
             EXPECT_EQ(t.collisionBottom, -2);
         }},
        {"a keyword given twice takes its last value", "NAME: A\nSCALE: 2 2 2\nSCALE: 5 6 7\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.scale[0], 5); }},
        {"keywords are matched exactly", "NAME: A\nscale: 2 2 2\nSCALE 3 3 3\nSCALE:4 4 4\n\n",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.scale[0], 2); }},
        {"lines before the name belong to no type", "SCALE: 9 9 9\nINTEGER: early\nNAME: A\n\n",
         [](const OBJECT_TYPE& t) {
             // SCALE and INTEGER come before NAME, so neither reaches the type: the scale keeps
             // its default 1 and no parameter is counted.
             EXPECT_EQ(t.scale[0], 1);
             EXPECT_EQ(t.parameterTokenCount, 0);
         }},
        {"the last line is never read", "NAME: A\nSCALE: 2 2 2",
         [](const OBJECT_TYPE& t) { EXPECT_EQ(t.scale[0], 1); }},
        {"a second name is ignored", "NAME: A\nNAME: B\nSCALE: 2 2 2\n\n",
         [](const OBJECT_TYPE& t) {
             // The second NAME line is skipped, but the SCALE after it still applies to A.
             EXPECT_STREQ(t.name, "A");
             EXPECT_EQ(t.scale[0], 2);
         }},
        {"parameter offsets",
         "NAME: A\n[USER_VARIABLES]\nINTEGER: a\nSTRING: b\nNODE: c\nFLOAT: d\n\n",
         [](const OBJECT_TYPE& t) {
             ASSERT_EQ(t.parameterTokenCount, 4);
             EXPECT_EQ(t.parameterBlockSize, 200);
             // Each parameter starts where the previous one ends. INTEGER a takes 4 bytes (0 to
             // 4), STRING b 128 (4 to 132), NODE c 64 (132 to 196) and FLOAT d 4, which makes the
             // block 200 bytes.
             const int offsets[] = {0, 4, 132, 196};
             // Kind codes as these lines give them: INTEGER 1, FLOAT 2, STRING 3, NODE 4.
             const int kinds[] = {1, 3, 4, 2};
             const char* names[] = {"a", "b", "c", "d"};
             for (int i = 0; i < 4; ++i) {
                 EXPECT_EQ(t.parameterTokens[i].offset, offsets[i]);
                 EXPECT_EQ(t.parameterTokens[i].kind, kinds[i]);
                 EXPECT_STREQ(t.parameterTokens[i].name, names[i]);
             }
         }},
        {"words too long for their fields are refused",
         "NAME: A\nLODMESH1: keep.zdo\nLODMESH1: " + std::string(32, 'm') +
             "\nINTEGER: " + std::string(32, 'p') + "\nINTEGER: " + std::string(31, 'q') + "\n\n",
         [](const OBJECT_TYPE& t) {
             // The 32-character LODMESH1 is refused, so the earlier keep.zdo stays. Of the two
             // INTEGER names, the 32-character one is dropped and the 31-character one is kept:
             // these fields take at most 31 characters.
             EXPECT_STREQ(t.fileNames[0], "keep.zdo");
             ASSERT_EQ(t.parameterTokenCount, 1);
             EXPECT_EQ(std::string(t.parameterTokens[0].name), std::string(31, 'q'));
         }},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        OBJECT_TYPE* type = Describe(c.text);
        ASSERT_NE(type, nullptr);
        // Describe leaves CurrentObjectType pointing at the type it has just made.
        EXPECT_EQ(CurrentObjectType, type);
        c.check(*type);
        while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    }
}

TEST_F(ObjectTypesTest, DescriptionsWithoutAUsableNameMakeNoType) {
    const std::string texts[] = {
        "",
        "SCALE: 2 2 2\n\n",
        "NAME:\n\n",
        "NAME: SixteenCharacter\nSCALE: 2 2 2\n\n", // one over the 15 a name holds
        "NAME: Tree\n",                             // the name line is the last
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Describe(text), nullptr);
        // A refused description appends nothing, so the list stays empty across every text.
        EXPECT_EQ(objectTypeList, nullptr);
    }
    // A name that is taken: the first description wins and the second changes nothing.
    ASSERT_NE(Describe("NAME: Tree\nSCALE: 2 2 2\n\n", "first.dat"), nullptr);
    // Tree is already listed, so this returns nullptr and adds neither the new scale nor the
    // INTEGER parameter to the listed type.
    EXPECT_EQ(Describe("NAME: Tree\nSCALE: 3 3 3\nINTEGER: x\n\n", "second.dat"), nullptr);
    EXPECT_EQ(GetTypeByIndex(1, objectTypeList), nullptr);
    EXPECT_EQ(objectTypeList->scale[0], 2);
    EXPECT_STREQ(objectTypeList->package, "first.dat");
    EXPECT_EQ(objectTypeList->parameterTokenCount, 0);
}

TEST_F(ObjectTypesTest, ParametersStopAtWhatATypeHolds) {
    std::string text = "NAME: Many\n";
    // There are 520 INTEGER lines, p0 to p519; only the first 512 fit in a type.
    for (int i = 0; i < 520; ++i) text += "INTEGER: p" + std::to_string(i) + "\n";
    text += "\n";
    OBJECT_TYPE* type = Describe(text);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->parameterTokenCount, 512);
    // 512 integers of 4 bytes each make 2048 bytes.
    EXPECT_EQ(type->parameterBlockSize, 2048);
    EXPECT_STREQ(type->parameterTokens[511].name, "p511");
    EXPECT_EQ(FindParameterToken("p511", type), 511);
    EXPECT_EQ(FindParameterToken("p512", type), -1);
    // Lookup is case-sensitive, so "P1" does not find p1. A name past the cap, or a null type,
    // gives -1.
    EXPECT_EQ(FindParameterToken("P1", type), -1);
    EXPECT_EQ(FindParameterToken("p1", nullptr), -1);
}

TEST_F(ObjectTypesTest, FileKindsByExtension) {
    const std::pair<const char*, int> character[] = {
        {"knight.chr", 1}, {"KNIGHT.CHR", 1},  {"a.Chr", 1},           {"chr", 0},
        {"", 0},           {"knight.chrx", 0}, {"dir.chr\\knight", 0}, {"knight.zbs", 0}};
    // Only a final ".chr" extension counts, in any case. A bare "chr", ".chrx", or ".chr" inside a
    // directory name all give 0.
    for (const auto& [name, expected] : character)
        EXPECT_EQ(IsCharacterFile(name), expected) << name;
    EXPECT_EQ(IsBspFile("castle.zbs"), 1);
    EXPECT_EQ(IsBspFile("CASTLE.ZBS"), 1);
    EXPECT_EQ(IsBspFile("castle.zdo"), 0);
    // A null name gives 0 rather than a match.
    EXPECT_EQ(IsBspFile(nullptr), 0);
}

TEST_F(ObjectTypesTest, TypeListOperations) {
    EXPECT_EQ(GetLastType(nullptr), nullptr);
    OBJECT_TYPE* head = nullptr;
    OBJECT_TYPE* a = AppendType(&head);
    OBJECT_TYPE* b = AppendType(&head);
    OBJECT_TYPE* c = AppendType(&head);
    strcpy(a->name, "Tree");
    strcpy(b->name, "Rock");
    strcpy(c->name, "tree");
    // AppendType starts scale and animationSpeed at 1, the same defaults a description starts
    // from.
    EXPECT_EQ(a->scale[1], 1);
    EXPECT_EQ(a->animationSpeed, 1);
    // Names are matched case-sensitively, so "tree" finds c, "Tree" finds a, and "TREE" finds
    // nothing.
    EXPECT_EQ(FindTypeByName("tree", head), c);
    EXPECT_EQ(FindTypeByName("Tree", head), a);
    EXPECT_EQ(FindTypeByName("TREE", head), nullptr);
    EXPECT_EQ(GetTypeByIndex(1, head), b);
    // Indices count from 0; index 3 of three types, or a negative index, gives nullptr.
    EXPECT_EQ(GetTypeByIndex(3, head), nullptr);
    EXPECT_EQ(GetTypeByIndex(-1, head), nullptr);
    EXPECT_EQ(GetLastType(head), c);
    RemoveTypeAt(1, &head);
    // Removing b, at index 1, links a straight to c, and a itself stays valid.
    EXPECT_EQ(a->next, c);
    // Index 5 is past the end of the two-type list, so this removes nothing; the next call removes
    // a and leaves c at the head.
    RemoveTypeAt(5, &head);
    RemoveTypeAt(0, &head);
    EXPECT_EQ(head, c);
    RemoveTypeAt(0, &head);
    EXPECT_EQ(head, nullptr);
}

// A package written with the package writer from files made in code.
class ObjectPackageTest : public ObjectTypesTest {
  protected:
    // Writes the bytes to disk, adds that file under its name to the package named by
    // packageFilePath, then deletes the disk copy so that only the package holds it.
    static void AddFile(const char* name, const std::string& bytes) {
        WriteFileBytes(name, bytes);
        ASSERT_EQ(AddOrReplacePackageEntry(name), 1) << name;
        remove(name);
    }
    static std::string Cube() {
        std::vector<uint8_t> bytes = ZdoCubeObject(10).Build();
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(ObjectPackageTest, PackagesLoadAsTypesWithTheirFiles) {
    // AddFile adds its entries to the package named here, so this name must be set before the
    // first AddFile.
    snprintf(packageFilePath, sizeof(packageFilePath), "%s", "forest.dat");
    AddFile("tree.fm", "[DESCRIPTION]\nNAME: Tree\nLODMESH1: tree.zdo\nLODMESH2: tree2.zdo\n"
                       "LODMESH3: missing.zdo\nSHADOW: tree.zdo\nCOLLISION: tree.zdo\n"
                       "ICON: tree.tga\n[USER_VARIABLES]\nINTEGER: height\n\n");
    AddFile("tree.zdo", Cube());
    AddFile("tree2.zdo", Cube());
    TgaBuilder icon(4, 4, 24);
    for (int i = 0; i < 16; ++i) icon.Pixel({0, 255, 0, 255});
    AddFile("tree.tga", std::string(AsText(icon.bytes)));
    AddFile("marker.fm", "NAME: Marker\nICON: none.tga\n\n");
    AddFile("knight.fm", "NAME: Knight\nLODMESH1: knight.chr\nLODMESH2: tree.zdo\n\n");
    AddFile("castle.fm", "NAME: Castle\nLODMESH1: castle.zbs\n\n");
    // readme.txt is not a .fm entry, so it is not read as a description, although its text would
    // make a type.
    AddFile("readme.txt", "NAME: NotADescription\n\n");

    LoadObjectPackage("forest.dat");
    // Loading closes the package library again before it returns.
    EXPECT_EQ(zdLibrary.libraryOpen, 0);
    OBJECT_TYPE* tree = FindTypeByName("Tree", objectTypeList);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->loaded, 1);
    EXPECT_STREQ(tree->package, "forest.dat");
    EXPECT_NE(tree->lodMeshes[0], nullptr);
    EXPECT_NE(tree->lodMeshes[1], nullptr);
    // missing.zdo is not in the package, so that slot stays empty while the two meshes before it
    // load.
    EXPECT_EQ(tree->lodMeshes[2], nullptr);
    // Shadow and collision meshes wait for the type property sheet.
    EXPECT_EQ(tree->shadowMesh, nullptr);
    // The two loaders read from the open library, so the package is opened around them and closed
    // afterwards.
    ZD_OpenLibrary("forest.dat");
    LoadTypeShadowMesh(tree);
    LoadTypeCollisionMesh(tree);
    ZD_CloseLibrary();
    EXPECT_NE(tree->shadowMesh, nullptr);
    EXPECT_NE(tree->collisionMesh, nullptr);
    ASSERT_NE(tree->iconSprite, nullptr);
    ASSERT_NE(tree->iconEntity, nullptr);
    EXPECT_STREQ(tree->iconEntity->name, "overlay");
    // One INTEGER parameter gives a 4-byte block.
    EXPECT_EQ(tree->parameterBlockSize, 4);
    EXPECT_EQ(zdRenderState.transformMode, 0) << "the transform mode is restored";

    OBJECT_TYPE* marker = FindTypeByName("Marker", objectTypeList);
    ASSERT_NE(marker, nullptr);
    // none.tga is not in the package, so Marker is listed without an icon.
    EXPECT_EQ(marker->iconSprite, nullptr);
    OBJECT_TYPE* knight = FindTypeByName("Knight", objectTypeList);
    ASSERT_NE(knight, nullptr);
    // A .chr first LOD mesh marks the type as a character and loads none of its meshes, not even
    // the tree.zdo named for LOD 2.
    EXPECT_EQ(knight->flags, OBJECT_CHARACTER);
    EXPECT_EQ(knight->lodMeshes[0], nullptr);
    EXPECT_EQ(knight->lodMeshes[1], nullptr);
    OBJECT_TYPE* castle = FindTypeByName("Castle", objectTypeList);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->flags, OBJECT_BSP);
    EXPECT_STREQ(castle->fileNames[0], "castle.zbs");
    EXPECT_EQ(FindTypeByName("NotADescription", objectTypeList), nullptr);

    // A second package describing Tree again adds only what is new.
    snprintf(packageFilePath, sizeof(packageFilePath), "%s", "more.dat");
    // packageFilePath now names more.dat, so these entries go into a second package.
    AddFile("tree.fm", "NAME: Tree\nSCALE: 9 9 9\n\n");
    AddFile("bush.fm", "NAME: Bush\n\n");
    LoadObjectPackage("more.dat");
    // Tree is already listed, so more.dat's Tree leaves the scale and the package as forest.dat
    // set them. Bush is new and is appended at the end.
    EXPECT_EQ(tree->scale[0], 1);
    EXPECT_STREQ(FindTypeByName("Tree", objectTypeList)->package, "forest.dat");
    ASSERT_NE(FindTypeByName("Bush", objectTypeList), nullptr);
    EXPECT_STREQ(GetLastType(objectTypeList)->name, "Bush");

    // A missing package loads nothing.
    OBJECT_TYPE* last = GetLastType(objectTypeList);
    LoadObjectPackage("none.dat");
    EXPECT_EQ(GetLastType(objectTypeList), last);

    // Freeing a type frees everything it owns (the fixture checks the tracker).
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
}

TEST_F(ObjectPackageTest, TheDescriptionsOfAPackageShareItsMeshFiles) {
    ZdoObject grid;
    grid.segments = {ZdoGridSegment("grid", 16, 16)};
    const std::vector<uint8_t> gridFile = grid.Build();
    const std::string mesh(gridFile.begin(), gridFile.end());
    TgaBuilder icon(4, 4, 24);
    for (int i = 0; i < 16; ++i) icon.Pixel({0, 255, 0, 255});
    // Types naming one mesh file for all their LOD meshes and one icon, in any case, and one
    // naming a file the package does not hold.
    JmxBuilder forest;
    // The descriptions alternate between lower-case and upper-case names for these two entries, so
    // the lookup of entry names is case-insensitive.
    forest.Entry("GRID.ZDO", mesh).Entry("ICON.TGA", std::string(AsText(icon.bytes)));
    constexpr int kTypes = 200;
    for (int i = 0; i < kTypes; ++i) {
        std::string text =
            "NAME: T" + std::to_string(i) + (i % 2 ? "\nICON: icon.tga\n" : "\nICON: ICON.TGA\n");
        for (int lod = 1; lod <= 5; ++lod)
            text += "LODMESH" + std::to_string(lod) + (i % 2 ? ": grid.zdo\n" : ": GRID.ZDO\n");
        forest.Entry("T" + std::to_string(i) + ".FM", text + "\n");
    }
    forest.Entry("GHOST.FM", "NAME: Ghost\nLODMESH1: ghost.zdo\n\n");
    forest.Save("forest.dat");
    JmxBuilder()
        .Entry("GRID.ZDO", mesh)
        .Entry("ROCK.FM", "NAME: Rock\nLODMESH1: GRID.ZDO\n\n")
        .Save("rocks.dat");
    // What one type with its mesh costs, then the whole package: its descriptions and one mesh.
    long long before = ZD_MemBytesInUse();
    ZD_MemResetPeak();
    LoadObjectPackage("rocks.dat");
    const long long oneMesh = ZD_MemPeakBytes() - before;
    before = ZD_MemBytesInUse();
    ZD_MemResetPeak();
    LoadObjectPackage("forest.dat");
    // If each of the 200 types loaded its own copy of the mesh, the peak would pass this bound:
    // three times one type's whole cost, plus 4096 bytes per description.
    EXPECT_LT(ZD_MemPeakBytes() - before, 3 * oneMesh + kTypes * 4096LL);

    const OBJECT_TYPE* first = FindTypeByName("T0", objectTypeList);
    const ZD_OBJECT* shared = first->lodMeshes[0];
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(first->iconEntity, nullptr);
    // The segment count is kept so the mesh can be checked again after other types that use it are
    // freed.
    const int segments = shared->segmentCount;
    int other = 0;
    for (int i = 0; i < kTypes; ++i) {
        const OBJECT_TYPE* type = FindTypeByName(("T" + std::to_string(i)).c_str(), objectTypeList);
        ASSERT_NE(type, nullptr) << i;
        // This counts every LOD slot and icon pointer that differs from T0's; any count above 0
        // means a copy was made.
        for (const ZD_OBJECT* lod : type->lodMeshes) other += lod != shared;
        other += type->iconSprite != first->iconSprite || type->iconEntity != first->iconEntity;
    }
    EXPECT_EQ(other, 0);
    // One material for the icon, whatever the case it is named in.
    int iconMaterials = 0;
    for (int32_t m = 0; m < zdMaterials.materialCount; ++m)
        iconMaterials += strcasecmp(zdMaterials.materials[m].name, "icon.tga") == 0;
    EXPECT_EQ(iconMaterials, 1);
    // ghost.zdo is not in forest.dat, so Ghost's first LOD mesh stays empty.
    EXPECT_EQ(FindTypeByName("Ghost", objectTypeList)->lodMeshes[0], nullptr);
    // Another package's file of the same name is its own.
    const ZD_OBJECT* rock = FindTypeByName("Rock", objectTypeList)->lodMeshes[0];
    EXPECT_NE(rock, nullptr);
    // A mesh file is shared only within its own package: rocks.dat's GRID.ZDO loads separately.
    EXPECT_NE(rock, shared);

    // The mesh outlives every type but the last that uses it, whichever goes first.
    RemoveTypeAt(1, &objectTypeList);
    // With T1 gone, index 7 is T8.
    RemoveTypeAt(7, &objectTypeList);
    OBJECT_TYPE* survivor = FindTypeByName("T3", objectTypeList);
    ZD_ENTITY* entity = ZD_CreateEntity(survivor->lodMeshes[4], "T3");
    ASSERT_NE(entity, nullptr);
    // T3 still draws the mesh with all its segments after T0's neighbours have been freed.
    EXPECT_EQ(entity->object->segmentCount, segments);
    ZD_FreeEntity(entity);
    EXPECT_EQ(survivor->iconEntity->object, survivor->iconSprite);
    while (objectTypeList && objectTypeList->next) RemoveTypeAt(1, &objectTypeList);
    // (The fixture checks that the last release freed it.)
}

TEST_F(ObjectPackageTest, APackageOfManyEntriesLoadsInStepsOfItsSize) {
    // Descriptions among many entries that are not, and a name described twice.
    constexpr int kDescriptions = 3000, kOthers = 10000;
    JmxBuilder package;
    for (int i = 0; i < kOthers; ++i) package.Entry("E" + std::to_string(i), "");
    for (int i = 0; i < kDescriptions; ++i)
        package.Entry("T" + std::to_string(i) + ".FM", "NAME: T" + std::to_string(i) + "\n\n");
    package.Entry("AGAIN.FM", "NAME: T5\nSCALE: 2 2 2\n\n");
    package.Save("many.dat");
    const uint64_t before = zdWorkSteps;
    LoadObjectPackage("many.dat");
    // At most 8 steps for each of the 13001 entries, so loading grows with the size of the
    // package.
    EXPECT_LE(zdWorkSteps - before, 8u * (kDescriptions + kOthers));
    int i = 0, misplaced = 0;
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next, ++i)
        misplaced += strcmp(type->name, ("T" + std::to_string(i)).c_str()) != 0;
    EXPECT_EQ(i, kDescriptions);
    EXPECT_EQ(misplaced, 0);
    // T5's second description is ignored, so the first one's scale of 1 stands.
    EXPECT_EQ(FindTypeByName("T5", objectTypeList)->scale[0], 1);

    // Once loaded, placing and copying look their types up by name in as few steps: one object
    // of each type, all copied.
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next) {
        const uint64_t placing = zdWorkSteps;
        ASSERT_NE(CreateInstance(type, 0, 0, 0), nullptr);
        // Each placement finds its type within 16 steps, however many of the 3000 types there are.
        ASSERT_LE(zdWorkSteps - placing, 16u) << type->name;
    }
    SelectAllInstances();
    const uint64_t copying = zdWorkSteps;
    DuplicateSelectedInstances();
    // Copying costs at most 16 steps for each of the 3000 instances.
    EXPECT_LE(zdWorkSteps - copying, 16u * kDescriptions);
    EXPECT_EQ(CountSelectedInstances(instanceList), kDescriptions);
    char name[32];
    InstanceDisplayName(GetLastInstance(instanceList), name);
    // The last instance is the copy of the T2999 instance, shown as its type name with 2 appended.
    EXPECT_STREQ(name, ("T" + std::to_string(kDescriptions - 1) + "2").c_str());
    // A type renamed in place is not found by its old name.
    snprintf(objectTypeList->name, sizeof objectTypeList->name, "%s", "Renamed");
    // The lookup reads each type's current name, so the old name T0 no longer finds it.
    EXPECT_EQ(FindTypeByName("T0", objectTypeList), nullptr);
    EXPECT_EQ(FindTypeByName("Renamed", objectTypeList), objectTypeList);
}

// Every entry of a package is read as itself, by its place: of several entries of one name each
// is read once. A description followed by thousands of empty entries of its name costs steps in
// proportion to the package, not one reading of the description for each repeat.
TEST_F(ObjectPackageTest, EntriesOfOneNameAreEachReadOnceAsThemselves) {
    JmxBuilder twice;
    // Of four entries all named A.FM, the first Alpha and Beta make types; the empty entry and the
    // repeated Alpha add nothing.
    twice.Entry("A.FM", "NAME: Alpha\n\n")
        .Entry("A.FM", "NAME: Beta\nSCALE: 3 3 3\n\n")
        .Entry("A.FM", "")
        .Entry("A.FM", "NAME: Alpha\nSCALE: 5 5 5\n\n");
    twice.Save("twice.dat");
    LoadObjectPackage("twice.dat");
    std::vector<std::string> names;
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next) names.push_back(type->name);
    ASSERT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    // The second Alpha, with scale 5, is refused because the name is taken, so the first Alpha's
    // scale of 1 stays.
    EXPECT_EQ(FindTypeByName("Alpha", objectTypeList)->scale[0], 1);
    EXPECT_EQ(FindTypeByName("Beta", objectTypeList)->scale[0], 3);
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);

    const std::vector<uint8_t> repeated = HostileRepeatedNamePackage(16 << 10, 2000);
    WriteFileBytes("repeated.dat", std::string(repeated.begin(), repeated.end()));
    const uint64_t before = zdWorkSteps;
    LoadObjectPackage("repeated.dat");
    // At most two steps for each byte of the package.
    EXPECT_LE(zdWorkSteps - before, 2 * repeated.size());
    ASSERT_NE(objectTypeList, nullptr);
    EXPECT_STREQ(objectTypeList->name, "Big");
    EXPECT_EQ(objectTypeList->scale[0], 2);
    // The whole package yields a single type, Big, with the scale of 2 its description gives.
    EXPECT_EQ(objectTypeList->next, nullptr);
}

} // namespace
