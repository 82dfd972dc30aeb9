// The editor suites' plainest model: a grid of quads with one material named "grey".
#pragma once

#include <cstdint>
#include <vector>

#include "zdtest/zdo_builder.h"

// A model of `quadsX` x `quadsY` quads, one segment "grid", with the material "grey"; its ZDO.
inline std::vector<uint8_t> GreyGridBytes(int quadsX, int quadsY) {
    ZdoObject object;
    ZdoMaterial grey;
    grey.name = "grey";
    object.materials.push_back(grey);
    object.segments.push_back(ZdoGridSegment("grid", quadsX, quadsY));
    return object.Build();
}
