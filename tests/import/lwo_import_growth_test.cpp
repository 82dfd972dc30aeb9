// The LightWave importer's allocations on large meshes: its arrays are sized from the polygon
// chunk, so a mesh twice as large takes no more allocations than the smaller one. This suite
// counts every operator new of its process, which is why it is a program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "import/lwo_importer.h"
#include "import_fixture.h"
#include "zdtest/lwo_builder.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

} // namespace

void* operator new(size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    free(p);
}

void operator delete(void* p, size_t) noexcept {
    free(p);
}

namespace {

class LwoGrowth : public ImportFixture {
  protected:
    // The allocations one import of a grid of quadsX x quadsY quads makes.
    long ImportAllocations(int quadsX, int quadsY) {
        std::vector<uint8_t> bytes = LwoGridFile(quadsX, quadsY).Build();
        ZD_FreeObject(obj);
        obj = nullptr;
        g_allocations = 0;
        g_counting = true;
        obj = ImportBytes(ZD_LoadLWOMemFile, std::move(bytes), 1.0f, 0);
        g_counting = false;
        EXPECT_NE(obj, nullptr) << ZD_ImportError();
        int32_t faces = 0;
        for (int32_t i = 0; obj && i < obj->segmentCount; i++) faces += obj->segments[i].faceCount;
        EXPECT_EQ(faces, 2 * quadsX * quadsY);
        return g_allocations;
    }
};

TEST_F(LwoGrowth, AllocationsDoNotGrowWithTheMesh) {
    const long small = ImportAllocations(50, 20);
    const long large = ImportAllocations(250, 100);
    EXPECT_EQ(large, small) << "a grid of 2,000 triangles took " << small
                            << " allocations, one of 50,000 took " << large;
}

} // namespace
