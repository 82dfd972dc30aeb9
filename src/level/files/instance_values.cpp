// The range of a placed object's reals.
#include "level/files/instance_values.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "level/objects/object_instances.h"

namespace {

// One real of a placed object and how the object sheets name it.
struct INSTANCE_REAL {
    size_t offset;
    const char* label;
};

#define AT(member) offsetof(OBJECT_INSTANCE, member)
constexpr INSTANCE_REAL kInstanceReals[] = {
    {AT(animationSpeed), "Speed"},     {AT(position[0]), "Location X"},
    {AT(position[1]), "Location Y"},   {AT(position[2]), "Location Z"},
    {AT(rotation[0]), "Rotation X"},   {AT(rotation[1]), "Rotation Y"},
    {AT(rotation[2]), "Rotation Z"},   {AT(scale[0]), "Scale X"},
    {AT(scale[1]), "Scale Y"},         {AT(scale[2]), "Scale Z"},
    {AT(spin[0]), "Spin Rotation X"},  {AT(spin[1]), "Spin Rotation Y"},
    {AT(spin[2]), "Spin Rotation Z"},  {AT(lodBias), "Bias Value"},
    {AT(hoverHeight), "Hover Height"}, {AT(collisionRadius), "Collision Radius"},
    {AT(collisionTop), "Top Height"},  {AT(collisionBottom), "Bottom Height"},
};
#undef AT

} // namespace

bool InstanceValueProblem(const OBJECT_INSTANCE& instance, int ordinal, char* text, size_t size) {
    for (const INSTANCE_REAL& real : kInstanceReals) {
        float value;
        memcpy(&value, (const char*)&instance + real.offset, sizeof value);
        if (std::isfinite(value) && std::fabs(value) <= INSTANCE_VALUE_LIMIT) continue;
        char name[32], held[64];
        InstanceDisplayName(&instance, name);
        // Whole digits where they are few enough to read, so a value just past a bound shows so.
        snprintf(held, sizeof held, std::fabs(value) < 1e15f ? "%.0f" : "%g", (double)value);
        snprintf(text, size,
                 "object %d of the file, %s, holds %s as its %s, where a number from -%.0f to "
                 "%.0f belongs",
                 ordinal, name, held, real.label, INSTANCE_VALUE_LIMIT, INSTANCE_VALUE_LIMIT);
        return true;
    }
    return false;
}
