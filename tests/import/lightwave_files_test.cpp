// LightWave files written by other programs (the Debian package assimp-testmodels): every LWO
// and LWS file imports or is refused with a reason, and what imports is whole. Skipped when the
// package is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/lwo_importer.h"
#include "import/lws_importer.h"
#include "import_fixture.h"
#include "zdtest/other_programs_models.h"

namespace {

namespace fs = std::filesystem;

void ExpectWhole(const ZD_OBJECT* obj, const std::string& what) {
    for (int32_t s = 0; s < obj->segmentCount; s++) {
        const ZD_SEGMENT& seg = obj->segments[s];
        EXPECT_EQ(seg.index, s) << what;
        for (int32_t f = 0; f < seg.faceCount; f++)
            for (int k = 0; k < 3; k++) {
                const ZD_FACE& face = seg.faces[f];
                ASSERT_TRUE(face.cornerIndex[k] >= 0 && face.cornerIndex[k] < seg.vertexCount)
                    << what;
                EXPECT_EQ(face.corner[k], &seg.vertices[face.cornerIndex[k]]) << what;
            }
    }
}

class LightWaveFilesTest : public ImportFixture {
  protected:
    void SetUp() override {
        ImportFixture::SetUp();
        if (!fs::is_directory(kOtherProgramsModels))
            GTEST_SKIP() << kOtherProgramsModels << " (assimp-testmodels) is absent";
    }
};

// LWO2 objects import with faces (an empty file is refused); the older LWOB form is refused as
// such.
TEST_F(LightWaveFilesTest, Objects) {
    const std::vector<fs::path> files = OtherProgramsModels({".lwo"}, "LWO");
    ASSERT_FALSE(files.empty());
    int imported = 0;
    for (const fs::path& path : files) {
        const std::string name = path.string();
        ZD_OBJECT* loaded = ZD_LoadLWO(name.c_str(), 1.0f, 0);
        const bool old = name.find("/LWOB/") != std::string::npos;
        if (old) {
            EXPECT_EQ(loaded, nullptr) << name;
            EXPECT_NE(std::string(ZD_ImportError()).find("old LWO format"), std::string::npos)
                << name << ": " << ZD_ImportError();
        } else {
            EXPECT_NE(loaded, nullptr) << name << ": " << ZD_ImportError();
        }
        if (loaded) {
            imported++;
            ExpectWhole(loaded, name);
            // Subdivision patches are no faces.
            if (name.find("Subdivision") == std::string::npos) {
                EXPECT_GT(loaded->segments[0].faceCount, 0) << name;
            }
        }
        ZD_FreeObject(loaded);
    }
    EXPECT_GT(imported, 0);
    ZD_OBJECT* empty =
        ZD_LoadLWO((std::string(kOtherProgramsModels) + "/invalid/empty.lwo").c_str(), 1, 0);
    EXPECT_EQ(empty, nullptr);
    EXPECT_NE(ZD_ImportError()[0], 0);
}

// Scenes import or are refused with a reason (those of LightWave 5.6 and later are refused as
// such).
TEST_F(LightWaveFilesTest, Scenes) {
    const std::vector<fs::path> files = OtherProgramsModels({".lws"}, "LWS");
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        const std::string name = path.string();
        ZD_OBJECT* loaded = ZD_LoadLWS(name.c_str(), 1.0f, 0);
        if (loaded) {
            ExpectWhole(loaded, name);
        } else {
            EXPECT_NE(std::string(ZD_ImportError()).find("LightWave 5.6 or later"),
                      std::string::npos)
                << name << ": " << ZD_ImportError();
        }
        ZD_FreeObject(loaded);
    }
}

} // namespace
