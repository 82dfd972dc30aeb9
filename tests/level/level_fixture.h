// Shared set-up of the level suites: the engine tables a package load fills (textures,
// materials, sounds, character types), the level state from its one reset before and after each
// test, and the check that every test gives back all it allocated, the level's types and
// instances included.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_description.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/world/entity_classes.h"
#include "platform/win32/headless/headless.h"
#include "zdtest/chars_fixture.h"

class LevelTest : public CharsTest {
  protected:
    void SetUp() override {
        CharsTest::SetUp();
        ResetLevelState();
    }
    void TearDown() override {
        while (instanceList) RemoveInstanceAt(0, &instanceList);
        while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
        ResetLevelState();
        CharsTest::TearDown();
    }

    // A type read from description text (its files are not loaded).
    static OBJECT_TYPE* Describe(const std::string& text, const char* package = "test.dat") {
        return ReadObjectDescriptionText(text.data(), (int32_t)text.size(), package);
    }
    // The message boxes shown so far as "text | caption", then forgets them.
    static std::vector<std::string> TakeBoxes() {
        std::vector<std::string> boxes;
        for (const auto& box : HeadlessBoxes()) boxes.push_back(box.text + " | " + box.caption);
        HeadlessReset();
        return boxes;
    }
};
