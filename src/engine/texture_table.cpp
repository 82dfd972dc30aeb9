// The texture table and texture loading.
#include "engine/texture_table.h"

#include <cstring>

ZD_TEXTURE_STATE zdTextures;

void ZD_ResetTextureState() {
    memset(&zdTextures, 0, sizeof zdTextures);
}
