// The limits of the level's settings.
#include "level/files/setting_limits.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Both bounds count as inside. A NaN fails both comparisons, so it lies outside every range.
bool LevelValueInLimit(const LEVEL_SETTING_LIMIT& limit, double value) {
    return value >= limit.low && value <= limit.high;
}

double LevelSettingValue(const LEVEL_SETTINGS& settings, const LEVEL_SETTING_LIMIT& limit,
                         int element) {
    // The element's address is offset plus element times stride. For example, element 2 of the
    // texture ranges' lower heights lies two sizeof(TEXTURE_RANGE) past ranges[0].lowerHeight.
    const char* at = (const char*)&settings + limit.offset + (size_t)element * limit.stride;
    if (limit.kind == LIMIT_INTEGER) {
        int32_t value;
        // The memcpy reads the four bytes without relying on alignment or type punning. An i32
        // widens into the double exactly.
        memcpy(&value, at, sizeof value);
        return value;
    }
    float value;
    memcpy(&value, at, sizeof value);
    return value;
}

const LEVEL_SETTING_LIMIT* LevelSettingOutsideLimit(const LEVEL_SETTINGS& settings, size_t from,
                                                    size_t to, int* element) {
    for (const LEVEL_SETTING_LIMIT& limit : levelSettingLimits)
        for (int k = 0; k < limit.count; ++k) {
            const size_t at = limit.offset + (size_t)k * limit.stride;
            // A setting is checked only when all four of its bytes lie inside [from, to). This
            // lets a caller test just the part of LEVEL_SETTINGS that a file filled.
            if (at < from || at + 4 > to) continue;
            if (LevelValueInLimit(limit, LevelSettingValue(settings, limit, k))) continue;
            *element = k;
            return &limit;
        }
    return nullptr;
}

namespace {

void ValueText(double value, char* text, size_t size) {
    // Whole values below 1e15 print every digit, so 1000000 gives "1000000" where %g would give
    // "1e+06". Fractions, and values too large for that, use %g's short form.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        snprintf(text, size, "%.0f", value);
    else
        snprintf(text, size, "%g", value);
}

} // namespace

LEVEL_LIMIT_WORDS LevelLimitWords(const LEVEL_SETTINGS& settings, const LEVEL_SETTING_LIMIT& limit,
                                  int element) {
    LEVEL_LIMIT_WORDS words;
    char label[64];
    // With several elements, the label's %d takes firstNumber plus element, so texture range
    // element 0 reads "Range 1 Lower".
    if (limit.count > 1)
        snprintf(label, sizeof label, limit.label, limit.firstNumber + element);
    else
        snprintf(label, sizeof label, "%s", limit.label);
    snprintf(words.name, sizeof words.name, "%s %s", label, limit.place);
    ValueText(LevelSettingValue(settings, limit, element), words.value, sizeof words.value);
    char low[32], high[32];
    ValueText(limit.low, low, sizeof low);
    ValueText(limit.high, high, sizeof high);
    snprintf(words.range, sizeof words.range, "%s from %s to %s",
             limit.kind == LIMIT_INTEGER ? "a whole number" : "a number", low, high);
    return words;
}
