// Drawing and textures of the model harnesses.
#include "model_fuzz.h"

#include <cstdio>

#include "engine/core/driver_table.h"
#include "engine/core/memory.h"
#include "engine/textures/texture_table.h"
#include "fuzz_support.h"
#include "zdtest/first_frames.h"

void FuzzStartRenderer() {
    StartFirstFrames(32, 32);
}

void FuzzDrawObject(ZD_OBJECT* obj) {
    FUZZ_CHECK(DrawFirstFrames(obj));
}

std::string FuzzSeedsMissed() {
    return FirstFramesMissed();
}

int FuzzLoadTextureStub(const char* name) {
    // An empty name meets its terminator first, so it counts as found and gives 0.
    return name[0] == 'm' ? -4 : 0;
}

void FuzzMakeTextureTable(const char* name) {
    zdDriver.ZDGFX_LoadTexture = FuzzLoadTextureStub;
    // This one record comes from the tracked allocator and stays for the whole process;
    // FuzzFreeAddedTextures starts at index 1, so it is kept.
    zdTextures.textureTable = (ZD_TEXTURE*)ZD_MALLOC(sizeof(ZD_TEXTURE));
    zdTextures.textureCapacity = 1;
    // The buffer is static, so the name the table points to outlives the call; snprintf cuts a
    // longer name to 79 characters.
    static char kept[80];
    snprintf(kept, sizeof(kept), "%s", name);
    zdTextures.textureTable[0].name = kept;
    zdTextures.textureTable[0].uScale = zdTextures.textureTable[0].vScale = 0.5f;
}

void FuzzFreeAddedTextures() {
    // The table keeps its own block, grown or not.
    for (int i = 1; i < zdTextures.textureCapacity; i++) ZD_DeleteTextureIndex(i);
}
