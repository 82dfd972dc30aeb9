// The material table: additions, lookups and deletions as sequences of operations with their
// results, growth, failed allocations and the setters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/materials/material.h"

namespace {

class MaterialTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_ResetMaterialState();
    }
    void TearDown() override {
        ZD_FreeMaterials();
        ZD_MemShutdown();
    }
};

// A record named `name` whose type tells additions apart.
ZD_MATERIAL Named(const char* name, int32_t type = 0) {
    ZD_MATERIAL m = {};
    ZD_SetMaterialName(&m, name);
    m.shadingType = type;
    return m;
}

// ADD_RUN adds `value` records named the name followed by 0, 1, ..., the first at `result` and
// the rest after it; RENAME names record `value` of the table in place; CLEAR empties the name of
// record `value` by hand, as an import's discard does, and tells the table.
enum OpKind { INIT, ADD, ADD_RUN, FIND, DELETE, RENAME, CLEAR, FREE };

struct Op {
    OpKind kind;
    const char* name; // ADD, ADD_RUN, FIND, DELETE (may be null), RENAME
    int32_t value;    // ADD: the type stored; ADD_RUN: how many; INIT: the count; RENAME, CLEAR:
                      // the record
    int32_t result;   // expected result (INIT, FREE: expected table count afterwards)
};

struct Sequence {
    const char* what;
    std::vector<Op> ops;
};

// Runs each sequence from an empty state and checks every result.
TEST_F(MaterialTest, OperationTable) {
    const Sequence sequences[] = {
        {"finds a name in any case; of two names that differ only in case the lower index wins",
         {{INIT, nullptr, 4, 4},
          {ADD, "lightpointer", 1, 0},
          {ADD, "LIGHTPOINTER", 2, 1},
          {FIND, "LightPointer", 0, 0},
          {FIND, "LIGHTPOINTER", 0, 0},
          {FIND, "lightpointe", 0, -14}}},
        {"a deleted slot is the next one filled",
         {{INIT, nullptr, 10, 10},
          {ADD, "a", 1, 0},
          {ADD, "b", 2, 1},
          {ADD, "c", 3, 2},
          {ADD, "d", 4, 3},
          {ADD, "e", 5, 4},
          {DELETE, "D", 0, -16},
          {FIND, "d", 0, -14},
          {ADD, "f", 6, 3},
          {FIND, "e", 0, 4}}},
        {"an empty name is stored but its slot stays free, so the next addition takes it",
         {{INIT, nullptr, 3, 3}, {ADD, "", 1, 0}, {ADD, "x", 2, 0}, {FIND, "x", 0, 0}}},
        {"free records and the empty name are never found (the empty name finds nothing)",
         {{INIT, nullptr, 3, 3},
          {FIND, "", 0, -14},
          {ADD, "a", 1, 0},
          {FIND, "", 0, -14},
          {DELETE, "", 0, -14},
          {FIND, nullptr, 0, -14}}},
        {"deleting on an empty table, a null name or an unknown name finds nothing",
         {{DELETE, "a", 0, -14},
          {FIND, "a", 0, -14},
          {INIT, nullptr, 2, 2},
          {ADD, "a", 1, 0},
          {DELETE, nullptr, 0, -14},
          {DELETE, "b", 0, -14},
          {DELETE, "A", 0, -16},
          {DELETE, "a", 0, -14}}},
        {"without a table the first addition makes one of 100 records",
         {{ADD, "first", 1, 0}, {FIND, "FIRST", 0, 0}}},
        {"freeing empties the table; the next addition starts a new one",
         {{INIT, nullptr, 5, 5},
          {ADD, "a", 1, 0},
          {FREE, nullptr, 0, 0},
          {FIND, "a", 0, -14},
          {ADD, "b", 2, 0}}},
        {"names added before and after growing past 100 are found in any case, and no other",
         {{INIT, nullptr, 100, 100},
          {ADD_RUN, "m", 250, 0},
          {FIND, "M0", 0, 0},
          {FIND, "m99", 0, 99},
          {FIND, "M100", 0, 100},
          {FIND, "m249", 0, 249},
          {FIND, "m250", 0, -14},
          {FIND, "m", 0, -14},
          {FREE, nullptr, 0, 0}}},
        {"deleted names past a growth are not found; their slots are filled lowest first",
         {{INIT, nullptr, 100, 100},
          {ADD_RUN, "m", 150, 0},
          {DELETE, "M120", 0, -16},
          {DELETE, "m40", 0, -16},
          {FIND, "m40", 0, -14},
          {FIND, "m120", 0, -14},
          {ADD, "x", 1, 40},
          {ADD, "y", 2, 120},
          {ADD, "z", 3, 150},
          {FIND, "X", 0, 40},
          {FIND, "m41", 0, 41}}},
        {"of names that differ only in case the lowest wins, and once it is deleted the next",
         {{INIT, nullptr, 3, 3},
          {ADD, "Rock", 1, 0},
          {ADD, "ROCK", 2, 1},
          {ADD, "rock", 3, 2},
          {DELETE, "rOCK", 0, -16},
          {FIND, "rock", 0, 1},
          {ADD, "ROCK", 4, 0},
          {FIND, "Rock", 0, 0},
          {DELETE, "rock", 0, -16},
          {DELETE, "rock", 0, -16},
          {FIND, "rock", 0, 2}}},
        {"a record of the table renamed in place is found by its new name only; renamed empty, "
         "its slot is the next one filled",
         {{INIT, nullptr, 5, 5},
          {ADD, "old", 1, 0},
          {ADD, "other", 2, 1},
          {RENAME, "New", 0, 0},
          {FIND, "old", 0, -14},
          {FIND, "NEW", 0, 0},
          {ADD, "old", 3, 2},
          {FIND, "old", 0, 2},
          {RENAME, "", 1, 0},
          {FIND, "other", 0, -14},
          {ADD, "again", 4, 1}}},
        {"a record cleared in place by an import's discard is free once the table is told",
         {{INIT, nullptr, 3, 3},
          {ADD, "a", 1, 0},
          {ADD, "b", 2, 1},
          {CLEAR, nullptr, 0, 0},
          {FIND, "a", 0, -14},
          {FIND, "b", 0, 1},
          {ADD, "c", 3, 0}}},
        {"a table made again after freeing knows none of the old names, wherever it lies",
         {{INIT, nullptr, 100, 100},
          {ADD_RUN, "m", 10, 0},
          {FREE, nullptr, 0, 0},
          {INIT, nullptr, 100, 100},
          {FIND, "m3", 0, -14},
          {ADD, "n", 1, 0},
          {FIND, "N", 0, 0}}},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.what);
        ZD_FreeMaterials();
        int step = 0;
        for (const Op& op : seq.ops) {
            SCOPED_TRACE("operation " + std::to_string(step++));
            switch (op.kind) {
            case INIT:
                ZD_InitMaterials(op.value);
                EXPECT_EQ(zdMaterials.materialCount, op.result);
                break;
            case ADD: {
                ZD_MATERIAL m = Named(op.name, op.value);
                int32_t index = ZD_AddMaterial(&m);
                ASSERT_EQ(index, op.result);
                EXPECT_STREQ(zdMaterials.materials[index].name, op.name);
                EXPECT_EQ(zdMaterials.materials[index].shadingType, op.value);
                break;
            }
            case ADD_RUN:
                for (int32_t i = 0; i < op.value; i++) {
                    ZD_MATERIAL m = Named((op.name + std::to_string(i)).c_str(), i);
                    ASSERT_EQ(ZD_AddMaterial(&m), op.result + i);
                }
                break;
            case FIND:
                EXPECT_EQ(ZD_FindMaterial(op.name), op.result);
                break;
            case DELETE:
                EXPECT_EQ(ZD_DeleteMaterial(op.name), op.result);
                break;
            case RENAME:
                ZD_SetMaterialName(&zdMaterials.materials[op.value], op.name);
                break;
            case CLEAR:
                zdMaterials.materials[op.value].name[0] = 0;
                ZD_MaterialRecordsChanged();
                break;
            case FREE:
                ZD_FreeMaterials();
                EXPECT_EQ(zdMaterials.materialCount, op.result);
                EXPECT_EQ(zdMaterials.materials, nullptr);
                break;
            }
        }
    }
}

// What the test programs' check of the name lookups reported.
std::vector<std::string> g_checkReports;

// The check compares every lookup and free-slot search with a walk of the table, so a name
// written into the table by hand, or cleared by hand, with the table not told, is reported at the
// next use.
TEST_F(MaterialTest, NamesChangedBehindTheTablesBackAreReportedByTheCheck) {
    g_checkReports.clear();
    auto* const installed = zdNameIndexCheck;
    zdNameIndexCheck = [](const char* message) { g_checkReports.push_back(message); };
    ZD_InitMaterials(4);
    ZD_MATERIAL a = Named("a"), b = Named("b");
    ASSERT_EQ(ZD_AddMaterial(&a), 0);
    ASSERT_EQ(ZD_AddMaterial(&b), 1);
    EXPECT_EQ(ZD_FindMaterial("B"), 1);
    EXPECT_TRUE(g_checkReports.empty());
    memcpy(zdMaterials.materials[2].name, "hidden", 7);
    ZD_FindMaterial("hidden");
    zdMaterials.materials[0].name[0] = 0;
    ZD_AddMaterial(&b);
    zdNameIndexCheck = installed;
    // The whole table's check names the first misfiled slot at each use; the lookups' own check
    // says what each answer should have been.
    ASSERT_EQ(g_checkReports.size(), 4u);
    EXPECT_EQ(g_checkReports[0], "material index out of step with its table: slot 2 \"hidden\" "
                                 "is not filed under its name");
    EXPECT_EQ(
        g_checkReports[1],
        "material index out of step with its table: \"hidden\" at -1, the table's walk finds 2");
    EXPECT_EQ(g_checkReports[2],
              "material index out of step with its table: slot 0 is free but still filed under a "
              "name");
    EXPECT_EQ(g_checkReports[3], "material index out of step with its table: the first free slot "
                                 "at 3, the table's walk finds 0");
}

TEST_F(MaterialTest, NewTableIsFreeAndWhite) {
    ZD_InitMaterials(3);
    ASSERT_NE(zdMaterials.materials, nullptr);
    for (int i = 0; i < 3; i++) {
        const ZD_MATERIAL& m = zdMaterials.materials[i];
        EXPECT_EQ(m.name[0], 0);
        EXPECT_EQ(m.colour[0], 255.0f);
        EXPECT_EQ(m.colour[1], 255.0f);
        EXPECT_EQ(m.colour[2], 255.0f);
        EXPECT_EQ(m.colour[3], 0.0f);
        EXPECT_EQ(m.shadingType, 0);
        EXPECT_EQ(m.textures[7], 0);
    }
}

TEST_F(MaterialTest, FullTableGrowsByOneHundredKeepingItsRecords) {
    ZD_InitMaterials(100);
    for (int i = 0; i < 100; i++) {
        ZD_MATERIAL m = Named(("m" + std::to_string(i)).c_str(), i);
        m.colour[3] = (float)i;
        ASSERT_EQ(ZD_AddMaterial(&m), i);
    }
    ZD_MATERIAL extra = Named("extra", 7);
    EXPECT_EQ(ZD_AddMaterial(&extra), 100);
    ASSERT_EQ(zdMaterials.materialCount, 200);
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(zdMaterials.materials[i].name, "m" + std::to_string(i));
        EXPECT_EQ(zdMaterials.materials[i].shadingType, i);
        EXPECT_EQ(zdMaterials.materials[i].colour[3], (float)i);
    }
    // The new records after the one added are free.
    EXPECT_EQ(zdMaterials.materials[101].name[0], 0);
    EXPECT_EQ(ZD_FindMaterial("EXTRA"), 100);
}

// A full table grows by exactly 100 records, while the block under it doubles: adding 3,000
// materials to a table of one record grows the table thirty times but moves its records only a
// handful of times. Every record keeps its slot, freed slots are still filled first, and an
// explicit growth adds 100 records too.
TEST_F(MaterialTest, AFullTableGrowsBy100RecordsInABlockThatDoubles) {
    ZD_InitMaterials(1);
    std::vector<int32_t> counts = {zdMaterials.materialCount};
    std::vector<const ZD_MATERIAL*> blocks = {zdMaterials.materials};
    for (int i = 0; i < 3000; i++) {
        ZD_MATERIAL m = Named(("m" + std::to_string(i)).c_str(), i);
        ASSERT_EQ(ZD_AddMaterial(&m), i);
        if (zdMaterials.materialCount != counts.back()) counts.push_back(zdMaterials.materialCount);
        if (zdMaterials.materials != blocks.back()) blocks.push_back(zdMaterials.materials);
    }
    ASSERT_EQ(counts.size(), 31u);
    for (size_t k = 0; k < counts.size(); k++) EXPECT_EQ(counts[k], 1 + 100 * (int)k) << k;
    EXPECT_EQ(blocks.size(), 7u) << "blocks of 1, 101, 202, 404, 808, 1616 and 3232 records";
    for (int i : {0, 1, 100, 101, 1615, 2999}) {
        EXPECT_EQ(ZD_FindMaterial(("M" + std::to_string(i)).c_str()), i) << i;
        EXPECT_EQ(zdMaterials.materials[i].shadingType, i);
    }
    EXPECT_EQ(ZD_DeleteMaterial("m150"), ZD_MATERIAL_DELETED);
    ZD_MATERIAL again = Named("again");
    EXPECT_EQ(ZD_AddMaterial(&again), 150);
    ASSERT_EQ(ZD_GrowMaterialTable(), 1);
    ASSERT_EQ(zdMaterials.materialCount, 3101);
    EXPECT_EQ(ZD_FindMaterial("m2999"), 2999);
    const ZD_MATERIAL zero = {};
    for (int i : {3001, 3100})
        EXPECT_EQ(memcmp(&zdMaterials.materials[i], &zero, sizeof zero), 0) << i;
    ZD_MATERIAL last = Named("last");
    EXPECT_EQ(ZD_AddMaterial(&last), 3000);
    EXPECT_EQ(ZD_FindMaterial("LAST"), 3000);
    EXPECT_EQ(ZD_CheckMaterialNames(), 0);
}

// A record of the table itself added again when the table is full: the growth moves the table
// to a new block and frees the old one, and the copy is the record as it was, not what the freed
// block holds. Each case fills a table whose block is just full (the first growth, and a later
// one where the block doubles) and adds one of its records.
TEST_F(MaterialTest, AddingATablesOwnRecordToAFullTableCopiesItBeforeTheTableMoves) {
    struct Case {
        int32_t initial; // records of the first table
        int32_t filled;  // records added: a full block
        int32_t copied;  // the record added again
    };
    const Case cases[] = {{100, 100, 37}, {1, 101, 0}, {1, 101, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filled);
        ZD_FreeMaterials();
        ZD_InitMaterials(c.initial);
        for (int32_t i = 0; i < c.filled; i++) {
            ZD_MATERIAL m = Named(("m" + std::to_string(i)).c_str(), i);
            m.colour[3] = (float)i;
            ZD_SetMaterialPixelShader(&m, ("ps" + std::to_string(i)).c_str());
            ASSERT_EQ(ZD_AddMaterial(&m), i);
        }
        ASSERT_EQ(zdMaterials.materialCount, c.filled);
        ASSERT_EQ(zdMaterials.heldRecords, c.filled) << "the block is full: the next add moves it";
        const ZD_MATERIAL* block = zdMaterials.materials;
        const ZD_MATERIAL* own = &zdMaterials.materials[c.copied];
        EXPECT_EQ(ZD_AddMaterial(own), c.filled);
        ASSERT_NE(zdMaterials.materials, block) << "the table moved";
        const ZD_MATERIAL& added = zdMaterials.materials[c.filled];
        const ZD_MATERIAL& original = zdMaterials.materials[c.copied];
        EXPECT_EQ(memcmp(&added, &original, sizeof added), 0);
        EXPECT_EQ(added.name, "m" + std::to_string(c.copied));
        EXPECT_EQ(added.shadingType, c.copied);
        EXPECT_EQ(added.colour[3], (float)c.copied);
        EXPECT_EQ(added.pixelShaderName, "ps" + std::to_string(c.copied));
        EXPECT_EQ(ZD_FindMaterial(("M" + std::to_string(c.copied)).c_str()), c.copied)
            << "the first of the two records of the name";
        EXPECT_EQ(ZD_CheckMaterialNames(), 0);
    }
}

// A name taken from the record's own field: the tail of its name (a prefix cut off) of any
// length, the whole name; and shader names from their own fields. On a record of the table the
// new name is filed at once.
TEST_F(MaterialTest, ANameSetFromItsOwnFieldIsCopiedWhole) {
    struct Case {
        const char* before;
        size_t from; // where in the field the new name starts
        const char* after;
    };
    const Case cases[] = {
        {"old_wood_floor_dark", 4, "wood_floor_dark"},
        {"old_wood_floor_dark", 1, "ld_wood_floor_dark"},
        {"stone", 0, "stone"},
        {"abcdefghijklmnopqrs", 9, "jklmnopqrs"},
    };
    ZD_InitMaterials(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ZD_MATERIAL m = Named(c.before, 5);
        ZD_SetMaterialName(&m, m.name + c.from);
        EXPECT_STREQ(m.name, c.after);
        EXPECT_EQ(m.shadingType, 5);
        // The same on a record of the table, which files it under its new name.
        ZD_MATERIAL n = Named(c.before);
        const int32_t index = ZD_AddMaterial(&n);
        ASSERT_GE(index, 0);
        ZD_MATERIAL& record = zdMaterials.materials[index];
        ZD_SetMaterialName(&record, record.name + c.from);
        EXPECT_STREQ(record.name, c.after);
        EXPECT_EQ(ZD_FindMaterial(c.after), index);
        EXPECT_EQ(ZD_CheckMaterialNames(), 0);
        ZD_DeleteMaterial(c.after);
    }
    ZD_MATERIAL m = {};
    ZD_SetMaterialVertexShader(&m, "shaders_tween_shade");
    ZD_SetMaterialVertexShader(&m, m.vertexShaderName + 8);
    EXPECT_STREQ(m.vertexShaderName, "tween_shade");
    ZD_SetMaterialPixelShader(&m, "lit/bump_specular_two");
    ZD_SetMaterialPixelShader(&m, m.pixelShaderName + 4);
    EXPECT_STREQ(m.pixelShaderName, "bump_specular_two");
}

TEST_F(MaterialTest, GrowingKeepsTheRecordsAndAddsZeroedOnes) {
    ZD_InitMaterials(100);
    ZD_MATERIAL m = Named("first", 3);
    ASSERT_EQ(ZD_AddMaterial(&m), 0);
    EXPECT_EQ(ZD_GrowMaterialTable(), 1);
    ASSERT_EQ(zdMaterials.materialCount, 200);
    EXPECT_STREQ(zdMaterials.materials[0].name, "first");
    EXPECT_EQ(zdMaterials.materials[0].shadingType, 3);
    EXPECT_EQ(zdMaterials.materials[99].colour[0], 255.0f);
    const ZD_MATERIAL zero = {};
    for (int i : {100, 150, 199})
        EXPECT_EQ(memcmp(&zdMaterials.materials[i], &zero, sizeof(zero)), 0) << i;

    // A failed growth is reported and leaves the table as it was.
    ZD_MATERIAL* table = zdMaterials.materials;
    ZD_MemShutdown();
    EXPECT_EQ(ZD_GrowMaterialTable(), 0);
    EXPECT_EQ(zdMaterials.materials, table);
    EXPECT_EQ(zdMaterials.materialCount, 200);
    ZD_MemInit();
    zdMaterials = ZD_MATERIAL_STATE{}; // the tracker restart released the table
}

TEST_F(MaterialTest, FailedAllocationsLeaveAnEmptyTableAndAdditionsFail) {
    ZD_InitMaterials(3);
    ZD_FreeMaterials();
    // More records than the allocator hands out in one block.
    ZD_InitMaterials(INT32_MAX);
    EXPECT_EQ(zdMaterials.materials, nullptr);
    EXPECT_EQ(zdMaterials.materialCount, 0);
    EXPECT_EQ(ZD_FindMaterial("a"), -14);
    // With the tracker off every allocation fails: a table cannot be grown.
    ZD_MemShutdown();
    ZD_MATERIAL m = Named("a");
    EXPECT_EQ(ZD_AddMaterial(&m), -1);
    EXPECT_EQ(zdMaterials.materialCount, 0);
    ZD_MemInit();
}

TEST_F(MaterialTest, NamesCompareWithinTheirField) {
    ZD_InitMaterials(2);
    // A record filled by hand whose name takes the whole field without a terminator.
    ZD_MATERIAL m = {};
    memcpy(m.name, "ABCDEFGHIJKLMNOPQRST", 20);
    ASSERT_EQ(ZD_AddMaterial(&m), 0);
    EXPECT_EQ(ZD_FindMaterial("abcdefghijklmnopqrst"), 0);
    EXPECT_EQ(ZD_FindMaterial("abcdefghijklmnopqrstu"), -14);
    EXPECT_EQ(ZD_FindMaterial("abcdefghijklmnopqrs"), -14);
    EXPECT_EQ(ZD_DeleteMaterial("ABCDEFGHIJKLMNOPQRST"), -16);
}

TEST_F(MaterialTest, SettersWriteTheirFieldsOnly) {
    ZD_MATERIAL m = {};
    m.colour[3] = 9.0f;
    m.specular[3] = 7.0f;
    ZD_SetMaterialName(&m, "a name much longer than nineteen");
    EXPECT_STREQ(m.name, "a name much longer ");
    ZD_SetMaterialType(&m, 42);
    ZD_SetMaterialTexture(&m, 5);
    ZD_SetMaterialColor(&m, 10.0f, 20.0f, 30.0f);
    ZD_SetMaterialSpecular(&m, 1.0f, 2.0f, 3.0f, 16.0f);
    ZD_SetMaterialEnvMap(&m, 1);
    ZD_SetMaterialTwoSided(&m, 1);
    EXPECT_EQ(m.shadingType, 42);
    EXPECT_EQ(m.textures[0], 5);
    EXPECT_EQ(m.textures[1], 0);
    EXPECT_EQ(m.colour[0], 10.0f);
    EXPECT_EQ(m.colour[2], 30.0f);
    EXPECT_EQ(m.colour[3], 9.0f);
    EXPECT_EQ(m.specular[0], 1.0f);
    EXPECT_EQ(m.specular[3], 7.0f);
    EXPECT_EQ(m.specularPower, 16.0f);
    EXPECT_EQ(m.envMap[0], 1);
    EXPECT_EQ(m.envMap[1], 0);
    EXPECT_EQ(m.twoSided, 1);
    ZD_SetMaterialAlpha(&m, 128);
    EXPECT_EQ(m.colour[3], 128.0f);
    ZD_SetMaterialVertexShader(&m, "TweenShade");
    ZD_SetMaterialPixelShader(&m, std::string(40, 'p').c_str());
    EXPECT_STREQ(m.vertexShaderName, "TweenShade");
    EXPECT_EQ(std::string(m.pixelShaderName), std::string(31, 'p'));
    ZD_SetMaterialVertexShader(&m, nullptr);
    EXPECT_STREQ(m.vertexShaderName, "");
}

} // namespace
