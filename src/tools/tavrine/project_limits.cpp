// The limits of the character project's numbers, and the checks that hold a project and the
// files it is read from to them.
#include "tools/tavrine/project_limits.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

#include "chars/character_script.h"
#include "chars/character_types.h"
#include "engine/files/keyword_file.h"
#include "engine/files/library_handlers.h"

namespace {

// A value as messages give it: whole numbers with all their digits, others short.
void ValueText(double value, char* text, size_t size) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        snprintf(text, size, "%.0f", value);
    else
        snprintf(text, size, "%g", value);
}

// ---- the numbers of a project

// "layer 0, motion 1, event 2: holds 300 as R (red) in Edit Trail Color, where a whole number
// from 0 to 255 belongs" for the first number of the record outside its limit; empty when none.
std::string RecordOutsideLimits(PROJECT_LIMIT_RECORD record, const void* at, int32_t eventType,
                                const std::string& where) {
    for (const PROJECT_LIMIT& limit : projectLimits) {
        if (limit.record != record) continue;
        if (limit.eventType != PROJECT_ANY_EVENT && limit.eventType != eventType) continue;
        const double value = ProjectLimitValue(limit, at);
        if (ProjectValueInLimit(limit, value)) continue;
        const PROJECT_LIMIT_WORDS w = ProjectLimitWords(limit, value);
        return where + (where.empty() ? "" : ": ") + "holds " + w.value + " as " + w.name +
               ", where " + w.range + " belongs";
    }
    return "";
}

int InUse(int32_t count, int capacity) {
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

// ---- the numbers of a file's lines

// The numbers of a line after its keyword as the readers' conversions take them: up to `count`,
// stopping at the first that is missing or not a number of its kind. Whole numbers are read
// wider than the readers' i32, so that one too large for it is seen as it is written.
int LineNumbers(const char* line, char conversion, int count, double* values) {
    const char* at = line;
    while (*at && isspace((unsigned char)*at)) ++at;
    while (*at && !isspace((unsigned char)*at)) ++at;
    int n = 0;
    while (n < count) {
        char* end = nullptr;
        const double value =
            conversion == 'd' ? (double)strtoll(at, &end, 10) : (double)strtof(at, &end);
        if (end == at) break;
        values[n++] = value;
        at = end;
    }
    return n;
}

// A list a file describes element by element: its count line, the line that names the element
// the next lines describe, and the lines that describe the current element without naming it.
struct LIST_KIND {
    const char* countKeyword;
    const char* numberKeyword;
    const char* element;  // "layer"
    const char* elements; // "layers"
    // A count line starts the list again (the readers give it new, empty elements).
    bool countRestarts;
    const char* const* memberKeywords;
};

// What the lines said of one list so far.
struct LIST_STATE {
    long long count = 0;
    int countLine = 0;
    long long current = 0;
    // Each element described, with the line that first did and that line's keyword.
    std::map<long long, std::pair<int, std::string>> described;
};

constexpr const char* kLayerKeywords[] = {"LAYER_ACTIVE", "ANIMATION_TYPE", "MESH_LOCATION_OFFSET",
                                          "MESH_FILE",    "BONES_FILE",     "ANIM_FILE",
                                          "WEIGHT_FILE",  "PART_FILE",      "MOT_FILE",
                                          "ATTACH_BONE",  nullptr};
constexpr const char* kMotionKeywords[] = {
    "MOTION_NAME",    "MOTION_FRAMES",    "REACT_NAME",        "MOTION_INPUT",
    "MIN_DISTANCE",   "MAX_DISTANCE",     "MOTION_STRENGTH",   "BLOCK_FRAME",
    "NUM_EVENTS",     "EVENT_NUMBER",     "EVENT_FRAME",       "EVENT_TYPE",
    "EVENT_HEIGHT",   "EVENT_DAMAGE",     "EVENT_HITDISTANCE", "EVENT_SPEED",
    "EVENT_COLOR",    "EVENT_TRAIL",      "SOUND_NAME",        "SOUND_DISTANCE",
    "EMITTER_NUMBER", "EMITTER_OPPOSITE", "EMITTER_LOCATION",  "EMITTER_VELOCITY",
    nullptr};
constexpr const char* kNoMembers[] = {nullptr};

constexpr LIST_KIND kLayers = {"NUM_LAYERS", "MESH_LAYER", "layer", "layers", true, kLayerKeywords};
constexpr LIST_KIND kMotions = {"NUM_MOTIONS", "MOTION", "motion",
                                "motions",     false,    kMotionKeywords};
constexpr LIST_KIND kEvents = {"NUM_EVENTS", "EVENT_NUMBER", "event", "events", true, kNoMembers};
constexpr LIST_KIND kParticleTypes = {
    "MAX_PARTICLE_TYPES", "PARTICLE_NUMBER", "particle type", "particle types", false, kNoMembers};
constexpr LIST_KIND kEmitterTypes = {
    "MAX_EMITTER_TYPES", "EMITTER_NUMBER", "emitter type", "emitter types", false, kNoMembers};

bool IsMember(const LIST_KIND& kind, const char* keyword) {
    for (const char* const* member = kind.memberKeywords; *member; ++member)
        if (ZdSameKeyword(keyword, *member)) return true;
    return false;
}

// Takes one line into the list's state.
void ListLine(const LIST_KIND& kind, LIST_STATE& state, const ZD_SCRIPT_READER& reader) {
    double value = 0;
    if (ZdSameKeyword(reader.keyword, kind.countKeyword)) {
        if (LineNumbers(reader.line, 'd', 1, &value) < 1) return;
        state.count = (long long)value;
        state.countLine = reader.lineNumber;
        if (kind.countRestarts) state.described.clear();
        return;
    }
    const bool numbers = ZdSameKeyword(reader.keyword, kind.numberKeyword);
    if (numbers) {
        if (LineNumbers(reader.line, 'd', 1, &value) < 1) return;
        state.current = (long long)value;
    } else if (!IsMember(kind, reader.keyword)) {
        return;
    }
    state.described.emplace(state.current, std::make_pair(reader.lineNumber, reader.keyword));
}

// Why the list's lines describe other elements than its count announces: one beyond the count,
// or fewer than it; empty when they describe just those. `of` follows the elements' name (" of
// motion 2").
std::string ListDamage(const LIST_KIND& kind, const LIST_STATE& state, const char* fileName,
                       const std::string& of) {
    char text[400];
    long long within = 0;
    for (const auto& [number, at] : state.described) {
        if (number >= 0 && number < state.count) {
            ++within;
            continue;
        }
        snprintf(text, sizeof text,
                 "%s line %d: %s describes %s %lld%s, beyond the %lld %s that %s announces",
                 fileName, at.first, at.second.c_str(), kind.element, number, of.c_str(),
                 state.count, state.count == 1 ? kind.element : kind.elements, kind.countKeyword);
        return text;
    }
    if (within >= state.count) return "";
    char follow[64];
    if (within == 0)
        snprintf(follow, sizeof follow, "none follows");
    else
        snprintf(follow, sizeof follow, "only %lld follow%s", within, within == 1 ? "s" : "");
    snprintf(text, sizeof text, "%s line %d: %s announces %lld %s%s, but %s", fileName,
             state.countLine, kind.countKeyword, state.count,
             state.count == 1 ? kind.element : kind.elements, of.c_str(), follow);
    return text;
}

// The lists of one kind of file, and of a motion script its motions' events.
struct FILE_LISTS {
    std::vector<std::pair<const LIST_KIND*, LIST_STATE>> lists;
    bool events = false;
    std::map<long long, LIST_STATE> motionEvents; // by motion
};

FILE_LISTS ListsOf(PROJECT_LIMIT_FILE kind) {
    FILE_LISTS lists;
    switch (kind) {
    case LIMIT_FROM_SCRIPT:
        lists.lists = {{&kLayers, {}}};
        break;
    case LIMIT_FROM_MOTIONS:
        lists.lists = {{&kMotions, {}}};
        lists.events = true;
        break;
    case LIMIT_FROM_PARTICLES:
        lists.lists = {{&kParticleTypes, {}}, {&kEmitterTypes, {}}};
        break;
    default:
        break;
    }
    return lists;
}

// Why a line gives a number outside its limit; empty when it gives none.
std::string LineDamage(PROJECT_LIMIT_FILE kind, const ZD_SCRIPT_READER& reader,
                       const char* fileName) {
    for (const PROJECT_LIMIT& limit : projectLimits) {
        if (limit.file != kind || !limit.keyword || !ZdSameKeyword(reader.keyword, limit.keyword))
            continue;
        double values[8];
        if (LineNumbers(reader.line, limit.conversion, limit.argument + 1, values) <=
            limit.argument)
            continue;
        const double value = values[limit.argument];
        if (ProjectValueInLimit(limit, value)) continue;
        const PROJECT_LIMIT_WORDS w = ProjectLimitWords(limit, value);
        char text[400];
        snprintf(text, sizeof text, "%s line %d: %s holds %s as %s, where %s belongs", fileName,
                 reader.lineNumber, limit.keyword, w.value, w.name, w.range);
        return text;
    }
    return "";
}

// The damage of one entry of the open package, read up to `size` bytes (the whole entry when
// negative); empty when it cannot be opened (the readers then read nothing of it either).
std::string EntryDamage(PROJECT_LIMIT_FILE kind, const char* name, bool entrySize) {
    if (!name[0]) return "";
    const int32_t size = entrySize ? ZD_LibraryEntrySize(name) : -1;
    ZD_MEMFILE* file = CHR_OpenFile(name);
    if (!file) return "";
    std::string damage = CharacterFileDamage(kind, file, size < 0 ? file->size : size, name);
    ZD_MemFileClose(file);
    return damage;
}

} // namespace

bool ProjectValueInLimit(const PROJECT_LIMIT& limit, double value) {
    if (limit.kind == PROJECT_WHOLE) return value >= limit.low && value <= limit.high;
    // A real beyond every f32 is no f32 either.
    if (!(std::fabs(value) <= DIALOG_FLOAT_MAX)) return false;
    const float real = (float)value;
    return real >= (float)limit.low && real <= (float)limit.high;
}

double ProjectLimitValue(const PROJECT_LIMIT& limit, const void* record) {
    const char* at = (const char*)record + limit.offset;
    if (limit.kind == PROJECT_WHOLE) {
        int32_t value;
        memcpy(&value, at, sizeof value);
        return value;
    }
    float value;
    memcpy(&value, at, sizeof value);
    return value;
}

PROJECT_LIMIT_WORDS ProjectLimitWords(const PROJECT_LIMIT& limit, double value) {
    PROJECT_LIMIT_WORDS words;
    snprintf(words.name, sizeof words.name, "%s %s", limit.label, limit.place);
    ValueText(value, words.value, sizeof words.value);
    snprintf(words.range, sizeof words.range, "%s from %s to %s",
             limit.kind == PROJECT_WHOLE ? "a whole number" : "a number",
             DialogBoundText(limit.low).c_str(), DialogBoundText(limit.high).c_str());
    return words;
}

std::string ProjectOutsideLimits(const CHARACTER_PROJECT& project) {
    std::string found = RecordOutsideLimits(LIMIT_IN_PROJECT, &project, PROJECT_ANY_EVENT, "");
    char where[96];
    const int layers = InUse(project.layerCount, PROJECT_MAX_LAYERS);
    for (int l = 0; found.empty() && l < layers; ++l) {
        const PROJECT_LAYER& layer = project.layers[l];
        snprintf(where, sizeof where, "layer %i", l);
        found = RecordOutsideLimits(LIMIT_IN_LAYER, &layer, PROJECT_ANY_EVENT, where);
        const int motions = InUse(layer.motionCount, PROJECT_MAX_MOTIONS);
        for (int m = 0; found.empty() && m < motions; ++m) {
            const PROJECT_MOTION& motion = layer.motions[m];
            snprintf(where, sizeof where, "layer %i, motion %i", l, m);
            found = RecordOutsideLimits(LIMIT_IN_MOTION, &motion, PROJECT_ANY_EVENT, where);
            const int events = InUse(motion.eventCount, PROJECT_MAX_EVENTS);
            for (int e = 0; found.empty() && e < events; ++e) {
                snprintf(where, sizeof where, "layer %i, motion %i, event %i", l, m, e);
                found = RecordOutsideLimits(LIMIT_IN_EVENT, &motion.events[e],
                                            motion.events[e].type, where);
            }
        }
        const int particles = InUse(layer.particleCount, PROJECT_MAX_PARTICLES);
        for (int p = 0; found.empty() && p < particles; ++p) {
            snprintf(where, sizeof where, "layer %i, particle type %i", l, p);
            found = RecordOutsideLimits(LIMIT_IN_PARTICLE, &layer.particles[p], PROJECT_ANY_EVENT,
                                        where);
        }
        const int emitters = InUse(layer.emitterCount, PROJECT_MAX_EMITTERS);
        for (int e = 0; found.empty() && e < emitters; ++e) {
            snprintf(where, sizeof where, "layer %i, emitter type %i", l, e);
            found =
                RecordOutsideLimits(LIMIT_IN_EMITTER, &layer.emitters[e], PROJECT_ANY_EVENT, where);
        }
    }
    return found;
}

std::string CharacterFileDamage(PROJECT_LIMIT_FILE kind, ZD_MEMFILE* file, int32_t size,
                                const char* fileName) {
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, size);
    FILE_LISTS lists = ListsOf(kind);
    long long motion = 0;
    while (ZD_NextScriptLine(&reader)) {
        if (!reader.keyword[0]) continue;
        std::string damage = LineDamage(kind, reader, fileName);
        if (!damage.empty()) return damage;
        for (auto& [list, state] : lists.lists) ListLine(*list, state, reader);
        if (!lists.events) continue;
        // Events belong to the motion the lines describe at the time.
        motion = lists.lists[0].second.current;
        ListLine(kEvents, lists.motionEvents[motion], reader);
    }
    for (const auto& [list, state] : lists.lists) {
        const std::string damage = ListDamage(*list, state, fileName, "");
        if (!damage.empty()) return damage;
    }
    for (const auto& [number, state] : lists.motionEvents) {
        const std::string damage =
            ListDamage(kEvents, state, fileName, " of motion " + std::to_string(number));
        if (!damage.empty()) return damage;
    }
    return "";
}

std::string ProjectPackageDamage(const char* name, int typeIndex) {
    if (!chrTypes.types || typeIndex < 0 || typeIndex >= chrTypes.count) return "";
    char package[64], script[64];
    snprintf(package, sizeof package, "%s.chr", name);
    snprintf(script, sizeof script, "%s.scr", name);
    ZD_OpenLibrary(package);
    std::string damage = EntryDamage(LIMIT_FROM_SCRIPT, script, true);
    const CHR_TYPE& type = chrTypes.types[typeIndex];
    // The files as the project is read back from them: the motions of every layer but an
    // attached one (which has none), and every layer's particle file. A file two layers name is
    // read once.
    std::vector<std::pair<PROJECT_LIMIT_FILE, const char*>> files;
    for (int32_t l = 0; type.layers && l < type.numLayers && l < PROJECT_MAX_LAYERS; ++l) {
        const CHR_LAYER& layer = type.layers[l];
        if (layer.animationType != CHR_ANIM_ATTACHED)
            files.push_back({LIMIT_FROM_MOTIONS, layer.motFile});
        files.push_back({LIMIT_FROM_PARTICLES, layer.partFile});
    }
    for (size_t i = 0; damage.empty() && i < files.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j)
            seen = files[j].first == files[i].first &&
                   strcasecmp(files[j].second, files[i].second) == 0;
        if (!seen)
            damage = EntryDamage(files[i].first, files[i].second,
                                 files[i].first == LIMIT_FROM_PARTICLES);
    }
    ZD_CloseLibrary();
    return damage;
}
