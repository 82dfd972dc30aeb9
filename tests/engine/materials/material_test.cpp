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

enum OpKind { INIT, ADD, FIND, DELETE, FREE };

struct Op {
    OpKind kind;
    const char* name; // ADD, FIND, DELETE (may be null); INIT takes `value` as the count
    int32_t value;    // ADD: the type stored; INIT: the count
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
            case FIND:
                EXPECT_EQ(ZD_FindMaterial(op.name), op.result);
                break;
            case DELETE:
                EXPECT_EQ(ZD_DeleteMaterial(op.name), op.result);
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
