// The specular-add and modulate rendering methods of the built-in shading types 107 to 112, with
// the alternatives the method chooser installs where a device rejects a default (one-pass
// arrangements on three stages, and two-pass ones that draw the first texture and then blend the
// second onto the frame), and their fog variants of types 124 to 129. Each is one row of the
// common frame. The second texture is the material's texture 1, or 2 when the method stands in
// for a bump type (bump slot 1).
#pragma once

void RenderGourtexSpecAdd();
void RenderGourtexSpecAddAlt1();
void RenderRgbtexSpecAdd();
void RenderRgbtexSpecAddAlt1();
void RenderGouraudSpecAdd();
void RenderGouraudSpecAddAlt1();
void RenderGouraudSpecAddAlt2();
void RenderGourtexModulate();
void RenderGourtexModulateAlt1();
void RenderGourtexModulateAlt2();
void RenderRgbtexModulate();
void RenderRgbtexModulateAlt1();
void RenderRgbtexModulateAlt2();
void RenderTexModulate();
void RenderTexModulateAlt1();

void RenderFogGourtexSpecAdd();
void RenderFogGourtexSpecAddAlt1();
void RenderFogRgbtexSpecAdd();
void RenderFogRgbtexSpecAddAlt1();
void RenderFogGouraudSpecAdd();
void RenderFogGouraudSpecAddAlt1();
void RenderFogGouraudSpecAddAlt2();
void RenderFogGourtexModulate();
void RenderFogGourtexModulateAlt1();
void RenderFogGourtexModulateAlt2();
void RenderFogRgbtexModulate();
void RenderFogRgbtexModulateAlt1();
void RenderFogRgbtexModulateAlt2();
void RenderFogTexModulate();
void RenderFogTexModulateAlt1();
