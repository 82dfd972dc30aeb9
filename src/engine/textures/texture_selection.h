// Texture selection: binding textures of the table to the device's stages, the textures a
// material needs for the triangle being drawn, and device palettes of palettised textures.
#pragma once

struct ZD_MATERIAL;

// Binds texture n to the stage its record names (stage 0 on single-texture devices and for
// shading types of several passes, at most the device's last stage). An index outside the table
// binds nothing; a record whose image did not load binds a white texel, so its faces draw in
// the material's colour; a failed binding is fatal.
void ZDGFX_SelectTexture(int n);
// Lets go of the white stand-in for textures without image; called before the device goes.
void ZD_ReleaseBlankTexture();
// Selects the material's textures for the current triangle and pass (the render state's pass,
// pass count, bump slot and extra coordinate sets).
void ZD_SelectMaterialTextures(const ZD_MATERIAL* material);
// Driver slot 30: loads texture n's palette into device palette n (components x 4) and makes it
// current; flag 0, an index outside the table or a record without palette does nothing.
void ZDGFX_SetTexturePalette(int n, int flag);
