// Shared set-up of the library suites: a running tracker, empty library state, and a check that
// every test gives back all it allocated.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "platform/win32/headless/headless.h"

class LibraryTest : public testing::Test {
  protected:
    void SetUp() override {
        ZD_MemInit();
        ZD_ResetLibraryState();
        ZD_ResetJmxLibraryState();
        jmxLibraryPassword[0] = 0;
        HeadlessReset();
    }
    void TearDown() override {
        if (zdLibrary.libraryOpen) ZD_CloseLibrary();
        JMX_CloseLibrary();
        EXPECT_EQ(ZD_MemBlockCount(), 0) << "tracked blocks left behind";
        ZD_MemShutdown();
        // Nothing here ends the program over a file: no fatal-error box may have been shown.
        EXPECT_TRUE(HeadlessBoxes().empty());
    }
};
