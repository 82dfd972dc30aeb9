// Palette search of the texture code.
#include "engine/images/palette_search.h"

#include "engine/math/math_table.h"

// Each of the 256 entries is measured, so the palette must hold 768 bytes.
int ZD_NearestPaletteIndex(int red, int green, int blue, const uint8_t* palette) {
    int best = 0;
    float bestDistance = 0;
    for (int i = 0; i < 256; ++i) {
        float dr = (float)(palette[3 * i] - red), dg = (float)(palette[3 * i + 1] - green),
              db = (float)(palette[3 * i + 2] - blue);
        float distance = zdMath.ZD_Sqrt(dr * dr + dg * dg + db * db);
        // Index 0 seeds the best distance; later entries must be strictly nearer, so a tie keeps
        // the lower index.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
