// Fuzz harness of the scene file reader: any bytes as a .scn file. A file is refused with a
// reason, or read into entries that write back to the same bytes (an empty slot as zeros, a path
// without what follows its terminator).
#include <cstring>

#include "fuzz_support.h"
#include "tools/morvane/scene_file.h"

namespace {

SCENE_ENTRY Entry(const char* path, float x, int32_t motion) {
    SCENE_ENTRY e = {};
    e.used = 1;
    snprintf(e.path, sizeof(e.path), "%s", path);
    e.position[0] = x;
    e.spin[1] = 0.5f;
    e.angle[2] = 90;
    e.motion = motion;
    return e;
}

// The input as the reader takes it: empty slots zeroed, paths cut at their terminator.
std::vector<uint8_t> Normalised(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    uint32_t count = 0;
    memcpy(&count, bytes.data(), 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = bytes.data() + 4 + (size_t)i * SCENE_FILE_ENTRY_SIZE;
        int32_t used;
        memcpy(&used, entry, 4);
        if (!used) {
            memset(entry, 0, SCENE_FILE_ENTRY_SIZE);
            continue;
        }
        uint8_t* path = entry + 4;
        size_t length = strnlen((const char*)path, SCENE_FILE_PATH_SIZE);
        memset(path + length, 0, SCENE_FILE_PATH_SIZE - length);
    }
    return bytes;
}

} // namespace

// Each input is read through the reader's whole-file buffer: the replay varies fewer positions of a
// seed.
size_t FuzzReplayPositions() {
    return 48;
}

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"a scene's object read"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    const SCENE_CAMERA camera = {{0, 10, -50}, {15, 0, 0}};
    SCENE_ENTRY empty = {};
    const SCENE_ENTRY entries[] = {Entry("models\\tree.zdo", 5, 0), empty,
                                   Entry("C:/art/rock.zdo", -2, 3)};
    return {
        EncodeSceneFile({}, camera),
        EncodeSceneFile(entries, camera),
        EncodeSceneFile(std::span<const SCENE_ENTRY>(entries, 1), camera),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSetUp();
    FuzzWriteFile("input.scn", data, size);
    std::vector<SCENE_ENTRY> entries;
    SCENE_CAMERA camera;
    const char* reason = ReadSceneFile("input.scn", &entries, &camera);
    const char* direct = DecodeSceneFile(std::span<const uint8_t>(data, size), &entries, &camera);
    FUZZ_CHECK((reason == nullptr) == (direct == nullptr));
    if (reason) return 0;
    FUZZ_CHECK(entries.size() <= SCENE_MAX_INSTANCES);
    for (const SCENE_ENTRY& e : entries) {
        if (e.used) FuzzReached("a scene's object read");
        FUZZ_CHECK(e.used == 0 || e.used == 1);
        FUZZ_CHECK(memchr(e.path, 0, sizeof(e.path)) != nullptr);
        FUZZ_CHECK(!e.used || e.path[0] != 0);
        int32_t motion = ClampSceneMotion(e.motion, 4);
        FUZZ_CHECK(motion >= 0 && motion < 4);
    }
    FUZZ_CHECK(EncodeSceneFile(entries, camera) == Normalised(data, size));
    return 0;
}
