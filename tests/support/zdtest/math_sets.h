// Runs a parameterised test once with each routine set of the math table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/math/math_table.h"

// Parameter true: the 3DNow! set; false: the x87 set. The table goes back to its traps after.
class MathSetTest : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { ZD_InstallMathSet(GetParam()); }
    void TearDown() override { ZD_ResetMathTable(); }
    bool Is3DNow() const { return GetParam(); }
};

inline std::string MathSetName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Set3DNow" : "SetX87";
}

#define ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(Fixture)                                                 \
    INSTANTIATE_TEST_SUITE_P(BothSets, Fixture, testing::Bool(), MathSetName)
