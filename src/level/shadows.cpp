// The level runtime's calls into the shadow baking, which draws no shadow yet.
#include "level/shadows.h"

void InitializeShadows() {}

void BakeStaticShadows() {}

void BakeDynamicShadows() {}
