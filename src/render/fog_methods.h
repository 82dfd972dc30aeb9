// The fog rendering methods of the built-in shading types 77 to 95: fog variants of the base
// methods, whose vertex alpha fades with camera depth over the fog range so that far triangles
// dissolve into what lies behind them, and the two water methods. Each is one row of the common
// frame.
#pragma once

void RenderFogGouraud();
void RenderFogTextured();
void RenderFogXtextured();
void RenderFogFlatTextured();
void RenderFogXflatTextured();
void RenderFogGouraudTextured();
void RenderFogXgouraudTextured();
void RenderFogTranslucentTextured();
void RenderFogXtranslucentTextured();
void RenderFogLightmapAdd();
void RenderFogTranslucentGouraud();
void RenderFogTransgourTextured();
void RenderFogRgbGouraud();
void RenderFogRgbTextured();
void RenderFogRgbGouraudDyn();
void RenderFogRgbTexturedDyn();
void RenderWaterSpecial();
void RenderFogWaterSpecial();
void RenderFogLightmapTimes();
