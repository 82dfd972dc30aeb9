// Shared set-up of the image reader suites: the library suites' checks (tracker, nothing left
// behind, no fatal box) and a way to run a decoder over bytes built in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/files/memfile.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/library_fixture.h"

class ImageTest : public LibraryTest {
  protected:
    // Writes bytes into a file, opens it as a memory file, runs decode on it and closes it.
    template <typename Decode> uint8_t* DecodeBytes(const ImageBytes& bytes, Decode decode) {
        WriteFileBytes("image.bin", AsText(bytes));
        ZD_MEMFILE* file = ZD_MemFileOpen("image.bin");
        EXPECT_NE(file, nullptr);
        if (!file) return nullptr;
        uint8_t* pixels = decode(file);
        ZD_MemFileClose(file);
        return pixels;
    }
    // A copy of a tracked buffer, which is freed.
    static std::vector<uint8_t> Take(uint8_t* pixels, size_t size) {
        std::vector<uint8_t> copy(pixels, pixels + size);
        ZD_FREE(pixels);
        return copy;
    }
};
