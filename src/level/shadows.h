// Shadows baked into the terrain pages: the static layer after a load, the dynamic layer every
// frame. The baking itself comes with the level's shadows; until then the pages keep their
// clean texels and these are the places the level runtime calls.
#pragma once

// Readies the pages for baking once they exist.
void InitializeShadows();
// Rebakes the static layer (after a load and after instances moved).
void BakeStaticShadows();
// Rebakes the dynamic layer (every frame of the terrain editor).
void BakeDynamicShadows();
