// The bump rendering methods of the built-in shading types 96 to 106, 130 and 131, and their fog
// variants of types 113 to 123: a bump map on one texture stage perturbs the coordinates of the
// next stage's texture through the material's bump matrix (or, for the DOT3 type, a normal map
// lights the texture), joined to a lit, pre-lit or plain base texture. Each is one row of the
// common frame; the fog variants fade their vertex alpha over the fog range.
#pragma once

void RenderGourtexBumpAdd();
void RenderGourtexBumpMod();
void RenderGourtexBumpMod2x();
void RenderGourtexBumpMod4x();
void RenderRgbtexBumpAdd();
void RenderRgbtexBumpMod();
void RenderRgbtexBumpMod2x();
void RenderRgbtexBumpMod4x();
void RenderTranstexBumpAdd();
void RenderLightmapAddBumpAdd();
void RenderRippleBump();
void RenderTexBumpMod();
void RenderTexBumpDot3Mod();

void RenderFogGourtexBumpAdd();
void RenderFogGourtexBumpMod();
void RenderFogGourtexBumpMod2x();
void RenderFogGourtexBumpMod4x();
void RenderFogRgbtexBumpAdd();
void RenderFogRgbtexBumpMod();
void RenderFogRgbtexBumpMod2x();
void RenderFogRgbtexBumpMod4x();
void RenderFogTranstexBumpAdd();
void RenderFogLightmapAddBumpAdd();
void RenderFogRippleBump();
