// The shading types the editors' method lists offer, in list order with their names, and the
// listed type that stands in for a type the lists leave out because it draws the same way.
#pragma once

#include <cstdint>

// One entry of a method list: the engine's shading-type name without "T_" and the type.
struct MATERIAL_METHOD {
    char name[32];
    int32_t type;
};

#define MATERIAL_METHOD_COUNT 75

extern const MATERIAL_METHOD materialMethods[MATERIAL_METHOD_COUNT];

// The position of a shading type among the first `count` entries of the list; -1 when it is not
// among them.
int MaterialMethodPosition(int32_t type, int count);
// The listed type that draws a type the list leaves out (GOURAUD for 4, 42 and 43, ...); -1 for a
// type that is listed or has no stand-in.
int32_t StandInShadingType(int32_t type);
