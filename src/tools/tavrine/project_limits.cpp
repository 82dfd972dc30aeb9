// The limits of the character project's numbers, and the checks that hold a project and the
// files it is read from to them.
#include "tools/tavrine/project_limits.h"

#include <algorithm>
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
#include "tools/tavrine/particle_dialogs.h"

namespace {

// A value as messages give it: whole numbers with all their digits, others short.
void ValueText(double value, char* text, size_t size) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        snprintf(text, size, "%.0f", value);
    else
        snprintf(text, size, "%g", value);
}

// ---- the numbers of a project

int InUse(int32_t count, int capacity) {
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

// The length of the layer's list a limit's number chooses from; -1 for a number of no such list.
int ListLength(const PROJECT_LIMIT& limit, const PROJECT_LAYER* layer) {
    if (!layer) return -1;
    if (limit.list == LIMIT_PICKS_MATERIAL)
        return InUse(layer->particleMaterialCount, PROJECT_MAX_PARTICLE_MATERIALS);
    if (limit.list == LIMIT_PICKS_PARTICLE_TYPE)
        return InUse(layer->particleCount, PROJECT_MAX_PARTICLES);
    return -1;
}

// "layer 0, motion 1, event 2: holds 300 as R (red) in Edit Trail Color, where a whole number
// from 0 to 255 belongs" for the first number of the record outside its limit (its choices among
// the lists of `layer`); empty when none.
std::string RecordOutsideLimits(PROJECT_LIMIT_RECORD record, const void* at, int32_t eventType,
                                const std::string& where, const PROJECT_LAYER* layer = nullptr) {
    for (const PROJECT_LIMIT& limit : projectLimits) {
        if (limit.record != record) continue;
        if (limit.eventType != PROJECT_ANY_EVENT && limit.eventType != eventType) continue;
        const double value = ProjectLimitValue(limit, at);
        const int length = ListLength(limit, layer);
        if (ProjectValueInLimit(limit, value, length)) continue;
        const PROJECT_LIMIT_WORDS w = ProjectLimitWords(limit, value, length);
        return where + (where.empty() ? "" : ": ") + "holds " + w.value + " as " + w.name +
               ", where " + w.range + " belongs";
    }
    return "";
}

// ---- the numbers of a file's lines

// One number of a line: its value as the reader's conversion takes it and its word as written.
struct LINE_NUMBER {
    double value;
    // A whole number's word holds nothing after its digits; else the reader takes the digits and
    // cuts the rest (12 of 12.7), and reads no number after it.
    bool whole;
    std::string word;
};

// The numbers of a line after its keyword as the readers' conversions take them: up to `count`,
// stopping at the first that is missing or not a number of its kind, and after a whole number
// the reader would cut. Whole numbers are read wider than the readers' i32, so that one too
// large for it is seen as it is written.
int LineNumbers(const char* line, char conversion, int count, LINE_NUMBER* numbers) {
    const char* at = line;
    while (*at && isspace((unsigned char)*at)) ++at;
    while (*at && !isspace((unsigned char)*at)) ++at;
    int n = 0;
    while (n < count) {
        char* end = nullptr;
        const double value =
            conversion == 'd' ? (double)strtoll(at, &end, 10) : (double)strtof(at, &end);
        if (end == at) break;
        const char* start = at;
        while (isspace((unsigned char)*start)) ++start;
        const char* wordEnd = end;
        while (*wordEnd && !isspace((unsigned char)*wordEnd)) ++wordEnd;
        numbers[n++] = {value, conversion != 'd' || wordEnd == end,
                        std::string(start, (size_t)(wordEnd - start))};
        if (!numbers[n - 1].whole) break;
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
    int countLine = 0; // 0 while the file gave no count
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
    LINE_NUMBER value;
    if (ZdSameKeyword(reader.keyword, kind.countKeyword)) {
        if (LineNumbers(reader.line, 'd', 1, &value) < 1) return;
        state.count = (long long)value.value;
        state.countLine = reader.lineNumber;
        if (kind.countRestarts) state.described.clear();
        return;
    }
    const bool numbers = ZdSameKeyword(reader.keyword, kind.numberKeyword);
    if (numbers) {
        if (LineNumbers(reader.line, 'd', 1, &value) < 1) return;
        state.current = (long long)value.value;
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

// A choice of a list of the particle file, checked once the file told the list's length.
struct LIST_CHOICE_READ {
    const PROJECT_LIMIT* limit;
    double value;
    int line;
};

// "FILE line 3: KEYWORD holds VALUE as NAME, where RANGE belongs".
std::string LimitDamage(const char* fileName, int line, const PROJECT_LIMIT& limit,
                        const LINE_NUMBER& number, int listLength) {
    const PROJECT_LIMIT_WORDS w = ProjectLimitWords(limit, number.value, listLength);
    char text[500];
    snprintf(text, sizeof text, "%s line %d: %s holds %s as %s, where %s belongs", fileName, line,
             limit.keyword, number.whole ? w.value : number.word.c_str(), w.name, w.range);
    return text;
}

// Why a line gives a number outside its limit; empty when it gives none. Choices of the particle
// file's lists go to `choices`, to be checked against the lists' lengths.
std::string LineDamage(PROJECT_LIMIT_FILE kind, const ZD_SCRIPT_READER& reader,
                       const char* fileName, std::vector<LIST_CHOICE_READ>* choices) {
    for (const PROJECT_LIMIT& limit : projectLimits) {
        if (limit.file != kind || !limit.keyword || !ZdSameKeyword(reader.keyword, limit.keyword))
            continue;
        LINE_NUMBER numbers[8];
        if (LineNumbers(reader.line, limit.conversion, limit.argument + 1, numbers) <=
            limit.argument)
            continue;
        const LINE_NUMBER& number = numbers[limit.argument];
        // A choice is told with the list it chooses from, once the file told its length.
        const bool choice =
            limit.list == LIMIT_PICKS_MATERIAL || limit.list == LIMIT_PICKS_PARTICLE_TYPE;
        if (!number.whole || (!choice && !ProjectValueInLimit(limit, number.value)))
            return LimitDamage(fileName, reader.lineNumber, limit, number, -1);
        if (choice) choices->push_back({&limit, number.value, reader.lineNumber});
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

bool ProjectValueInLimit(const PROJECT_LIMIT& limit, double value, int listLength) {
    if (limit.kind == PROJECT_REAL) {
        // A real beyond every f32 is no f32 either.
        if (!(std::fabs(value) <= DIALOG_FLOAT_MAX)) return false;
        const float real = (float)value;
        return real >= (float)limit.low && real <= (float)limit.high;
    }
    if (!(value >= limit.low && value <= limit.high) || value != std::trunc(value)) return false;
    switch (limit.list) {
    case LIMIT_PICKS_METHOD:
        return MethodListIndex((int32_t)value) >= 0;
    case LIMIT_PICKS_MATERIAL:
    case LIMIT_PICKS_PARTICLE_TYPE:
        return listLength < 0 || value == -1 || value < std::max(listLength, 1);
    default:
        return true;
    }
}

double ProjectLimitValue(const PROJECT_LIMIT& limit, const void* record) {
    const char* at = (const char*)record + limit.offset;
    if (limit.kind != PROJECT_REAL) {
        int32_t value;
        memcpy(&value, at, sizeof value);
        return value;
    }
    float value;
    memcpy(&value, at, sizeof value);
    return value;
}

PROJECT_LIMIT_WORDS ProjectLimitWords(const PROJECT_LIMIT& limit, double value, int listLength) {
    PROJECT_LIMIT_WORDS words;
    snprintf(words.name, sizeof words.name, "%s %s", limit.label, limit.place);
    ValueText(value, words.value, sizeof words.value);
    const std::string low = DialogBoundText(limit.low), high = DialogBoundText(limit.high);
    const char* elements =
        limit.list == LIMIT_PICKS_MATERIAL ? "particle materials" : "particle types";
    // The choices of a list the file gave: its length is known.
    if (limit.list != LIMIT_PICKS_MATERIAL && limit.list != LIMIT_PICKS_PARTICLE_TYPE)
        listLength = -1;
    if (limit.kind == PROJECT_CHECK) {
        snprintf(words.range, sizeof words.range, "%s (not checked) or %s (checked)", low.c_str(),
                 high.c_str());
    } else if (limit.list == LIMIT_PICKS_METHOD) {
        snprintf(words.range, sizeof words.range,
                 "one of the shading types its list offers (%i methods)", PARTICLE_METHOD_COUNT);
    } else if (listLength > 1) {
        snprintf(words.range, sizeof words.range,
                 "-1 (none) or one of the layer's %i %s, a whole number from 0 to %s", listLength,
                 elements, DialogBoundText(listLength - 1).c_str());
    } else if (listLength == 1) {
        snprintf(words.range, sizeof words.range, "-1 (none) or 0, the layer's only %.*s",
                 (int)strlen(elements) - 1, elements);
    } else if (listLength == 0) {
        snprintf(words.range, sizeof words.range, "-1 (none) or 0, the layer having no %s",
                 elements);
    } else {
        snprintf(words.range, sizeof words.range, "%s from %s to %s",
                 limit.kind == PROJECT_WHOLE ? "a whole number" : "a number", low.c_str(),
                 high.c_str());
    }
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
                                        where, &layer);
        }
        const int emitters = InUse(layer.emitterCount, PROJECT_MAX_EMITTERS);
        for (int e = 0; found.empty() && e < emitters; ++e) {
            snprintf(where, sizeof where, "layer %i, emitter type %i", l, e);
            found = RecordOutsideLimits(LIMIT_IN_EMITTER, &layer.emitters[e], PROJECT_ANY_EVENT,
                                        where, &layer);
        }
        const int materials = InUse(layer.particleMaterialCount, PROJECT_MAX_PARTICLE_MATERIALS);
        for (int m = 0; found.empty() && m < materials; ++m) {
            snprintf(where, sizeof where, "layer %i, particle material %i", l, m);
            found = RecordOutsideLimits(LIMIT_IN_PARTICLE_MATERIAL, &layer.particleMaterials[m],
                                        PROJECT_ANY_EVENT, where, &layer);
        }
    }
    return found;
}

std::string CharacterFileDamage(PROJECT_LIMIT_FILE kind, ZD_MEMFILE* file, int32_t size,
                                const char* fileName) {
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, size);
    FILE_LISTS lists = ListsOf(kind);
    std::vector<LIST_CHOICE_READ> choices;
    // The particle materials the file describes, counted as the project counts them: by the
    // highest material number.
    int materials = 0;
    long long motion = 0;
    while (ZD_NextScriptLine(&reader)) {
        if (!reader.keyword[0]) continue;
        std::string damage = LineDamage(kind, reader, fileName, &choices);
        if (!damage.empty()) return damage;
        LINE_NUMBER number;
        if (kind == LIMIT_FROM_PARTICLES &&
            ZdSameKeyword(reader.keyword, "PARTICLE_MATERIAL_ENTITY") &&
            LineNumbers(reader.line, 'd', 1, &number) == 1)
            materials = std::max(materials, (int)number.value + 1);
        for (auto& [list, state] : lists.lists) ListLine(*list, state, reader);
        if (!lists.events) continue;
        // Events belong to the motion the lines describe at the time.
        motion = lists.lists[0].second.current;
        ListLine(kEvents, lists.motionEvents[motion], reader);
    }
    // A motion script gives its count of motions before them; without one (an empty file among
    // them) the layer would have no motions, and the next build would write that.
    if (kind == LIMIT_FROM_MOTIONS && lists.lists[0].second.countLine == 0) {
        const PROJECT_LIMIT& count =
            ProjectLimit(LIMIT_IN_LAYER, offsetof(PROJECT_LAYER, motionCount));
        const PROJECT_LIMIT_WORDS w = ProjectLimitWords(count, 0);
        char text[400];
        snprintf(text, sizeof text, "%s holds no %s line, which gives %s (%s) before the motions",
                 fileName, count.keyword, w.name, w.range);
        return text;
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
    // The particle types are as many as the file's count announces.
    const int particleTypes = kind == LIMIT_FROM_PARTICLES ? (int)lists.lists[0].second.count : 0;
    for (const LIST_CHOICE_READ& choice : choices) {
        const int length = choice.limit->list == LIMIT_PICKS_MATERIAL ? materials : particleTypes;
        if (ProjectValueInLimit(*choice.limit, choice.value, length)) continue;
        const LINE_NUMBER number = {choice.value, true, ""};
        return LimitDamage(fileName, choice.line, *choice.limit, number, length);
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
