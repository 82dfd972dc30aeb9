// Choosing, for every multi-texture shading type (96 to 131), a rendering method the device can
// draw: each candidate sets its states on a test triangle with test textures and the device is
// asked whether it draws them in one go; alternatives (often two-pass ones) follow until one
// validates, and the last is installed unasked.
#pragma once

#include <cstdint>

#include "render/shading_types.h"

struct ZD_MATERIAL;

// Tries the type's current method, then the alternatives with their pass counts and bump-slot
// flags, and leaves the first that validates (or the third, unasked) installed with deferred 0.
// A null alternative ends the search; a type without a method ends the program.
void ZD_ChooseRenderMethod(ZD_MATERIAL* material, int32_t type, ZD_RENDER_METHOD method1,
                           ZD_RENDER_METHOD method2, ZD_RENDER_METHOD method3, int32_t passes1,
                           int32_t passes2, int32_t passes3, int32_t bumpSlot1, int32_t bumpSlot2,
                           int32_t bumpSlot3);

// The validation run of the tables' build: the test textures and material, list A or list B by
// the device's stages, then the test textures released and the load options as they were.
void ZD_ValidateRenderMethods();

// The routine of a method name the validation lists use; null for another name.
ZD_RENDER_METHOD ZD_NamedRenderMethod(const char* name);
// Gives a method name of the validation lists another routine (tests stand in for methods this
// way); false for a name the lists do not use.
bool ZD_SetNamedRenderMethod(const char* name, ZD_RENDER_METHOD routine);
// Passes a method draws in: 2 for the two-pass alternatives, else 1.
int32_t ZD_MethodPasses(const char* name);
