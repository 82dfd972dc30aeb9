// The base rendering methods of the built-in shading types 1 to 76: flat and Gouraud colour,
// textured types pre-lit (C), lit, cut-out (X) and translucent, the two light maps and the pre-lit
// RGB types with and without dynamic light. Each is one row of the common frame.
#pragma once

#include "render/method_frame.h"
#include "render/shading_types.h"

void RenderWireframe();
void RenderCflat();
void RenderFlat();
void RenderCgouraud();
void RenderGouraud();
void RenderTextured();
void RenderXtextured();
void RenderCflatTextured();
void RenderXcflatTextured();
void RenderFlatTextured();
void RenderXflatTextured();
void RenderCgouraudTextured8();
void RenderXcgouraudTextured8();
void RenderGouraudTextured8();
void RenderXgouraudTextured8();
void RenderTranslucentTextured();
void RenderXtranslucentTextured();
void RenderLightmapAdd();
void RenderLightmapTimes();
void RenderTranslucentGouraud();
void RenderTransgourTextured();
void RenderRgbGouraud();
void RenderRgbTextured();
void RenderRgbGouraudDyn();
void RenderRgbTexturedDyn();

// The row a base method runs, or null for any other method (a game's own, a layered one).
const ZD_METHOD_ROW* ZD_BaseMethodRow(ZD_RENDER_METHOD method);
