// Character and motion scripts: one keyword table per format and the actions of its keywords.
#include "chars/character_script.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "chars/character_types.h"
#include "audio/sound_3d.h"
#include "engine/core/memory.h"
#include "engine/files/keyword_file.h"

namespace {

// ---- shared by both formats

const char kNameTooLong[] = "Name longer than its field";

// Stores the word after the keyword into a name field; refuses a word that does not fit.
const char* StoreWord(const char* line, char* field, size_t size) {
    // Only a negative result from ZD_ScriptWord is refused as too long; a line with no word after
    // the keyword is not an error here.
    return ZD_ScriptWord(line, field, size) < 0 ? kNameTooLong : nullptr;
}

// The word after the keyword, or an empty one.
void ArgumentWord(const char* line, char (&word)[ZD_SCRIPT_LINE_SIZE]) {
    // Cleared first so that the word is empty even when ZD_ScriptWord stores nothing. An empty
    // word then matches no entry of the word tables, and the field being set keeps its value.
    word[0] = 0;
    ZD_ScriptWord(line, word, sizeof(word));
}

void UpperCase(char* s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127 in a signed char.
    for (; *s; ++s) *s = (char)toupper((unsigned char)*s);
}

// ---- character script

struct ScriptState {
    CHR_TYPE* type;
    // Set by MESH_LAYER and read by every per-layer keyword after it. It is checked only when
    // used, so an out-of-range MESH_LAYER fails at the next layer keyword instead.
    int32_t layer;      // MESH_LAYER
    // BBOXLAYER and BBOXSEG stay in force until changed, so several BBOXMIN and BBOXMAX lines can
    // follow one selection.
    int32_t boxLayer;   // BBOXLAYER
    int32_t boxSegment; // BBOXSEG
};

const char kNoLayers[] = "Layer keyword before NUM_LAYERS";
const char kLayerOutside[] = "Layer number outside NUM_LAYERS";
const char kBoxOutside[] = "Box number outside 0 to 255";

// The layer a layer keyword writes, or null with the reason in *error.
CHR_LAYER* ScriptLayer(ScriptState& s, int32_t index, const char** error) {
    // Layers are null before NUM_LAYERS and also after NUM_LAYERS 0, so in both cases every layer
    // keyword is refused with the same message.
    if (!s.type->layers) {
        *error = kNoLayers;
        return nullptr;
    }
    // With NUM_LAYERS 3, layers 0 to 2 are accepted and 3 is refused.
    if (index < 0 || index >= s.type->numLayers) {
        *error = kLayerOutside;
        return nullptr;
    }
    return &s.type->layers[index];
}

// The box BBOXMIN and BBOXMAX write, or null with the reason.
CHR_BBOX* ScriptBox(ScriptState& s, const char** error) {
    CHR_LAYER* layer = ScriptLayer(s, s.boxLayer, error);
    if (!layer) return nullptr;
    // The box index is checked against the layer's fixed box array, not against the segment count
    // of a mesh that is not loaded yet.
    if (s.boxSegment < 0 || s.boxSegment >= CHR_MAX_BOXES) {
        *error = kBoxOutside;
        return nullptr;
    }
    return &layer->bbox[s.boxSegment];
}

// Runs body on the current layer, or gives the reason it cannot.
template <typename Body> const char* OnLayer(ScriptState& s, Body body) {
    const char* error = nullptr;
    CHR_LAYER* layer = ScriptLayer(s, s.layer, &error);
    return layer ? body(layer) : error;
}

const char* MaxHealth(ScriptState& s, const char* line) {
    // The %*s skips the keyword. A missing number leaves the field as it was.
    sscanf(line, "%*s %f", &s.type->maxHealth);
    return nullptr;
}

const char* Scale(ScriptState& s, const char* line) {
    float* v = s.type->scale;
    sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
    return nullptr;
}

const char* Rotation(ScriptState& s, const char* line) {
    float* v = s.type->rotation;
    sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
    return nullptr;
}

const char* NumLayers(ScriptState& s, const char* line) {
    int32_t n = 0;
    // A NUM_LAYERS line without a count is ignored, and any layers already made are kept.
    if (sscanf(line, "%*s %d", &n) != 1) return nullptr;
    if (n < 0) return "Negative layer count";
    if (n > CHR_MAX_LAYERS) return "Layer count above 256";
    CHR_LAYER* layers = nullptr;
    // The new array is allocated before the old one is freed, so a failed allocation leaves the
    // previous layers in place. A count of 0 leaves layers null.
    if (n > 0 && !(layers = (CHR_LAYER*)ZD_MALLOC((long long)n * sizeof(CHR_LAYER))))
        return "Not enough memory for the layers";
    // A second NUM_LAYERS starts the layers again; nothing is loaded into them yet.
    if (s.type->layers) ZD_FREE(s.type->layers);
    s.type->layers = layers;
    s.type->numLayers = n;
    return nullptr;
}

const char* BoxLayer(ScriptState& s, const char* line) {
    // Only recorded here; the layer is checked when BBOXSEG, BBOXMIN or BBOXMAX uses it, so
    // BBOXLAYER must come before BBOXSEG.
    sscanf(line, "%*s %d", &s.boxLayer);
    return nullptr;
}

const char* BoxSegment(ScriptState& s, const char* line) {
    sscanf(line, "%*s %d", &s.boxSegment);
    const char* error = nullptr;
    CHR_BBOX* box = ScriptBox(s, &error);
    // The set flag is what makes the layer loader copy this box into the mesh segment of the same
    // index.
    if (box) box->set = 1;
    return error;
}

const char* BoxMin(ScriptState& s, const char* line) {
    const char* error = nullptr;
    CHR_BBOX* box = ScriptBox(s, &error);
    // Writes the box chosen by the last BBOXLAYER and BBOXSEG. Values missing from the line leave
    // their fields unchanged.
    if (box) sscanf(line, "%*s %f %f %f", &box->minX, &box->minY, &box->minZ);
    return error;
}

const char* BoxMax(ScriptState& s, const char* line) {
    const char* error = nullptr;
    CHR_BBOX* box = ScriptBox(s, &error);
    if (box) sscanf(line, "%*s %f %f %f", &box->maxX, &box->maxY, &box->maxZ);
    return error;
}

const char* MeshLayer(ScriptState& s, const char* line) {
    // Not checked here; an invalid layer number is reported by the next keyword that writes a
    // layer.
    sscanf(line, "%*s %d", &s.layer);
    return nullptr;
}

const char* LayerActive(ScriptState& s, const char* line) {
    return OnLayer(s, [&](CHR_LAYER* layer) -> const char* {
        sscanf(line, "%*s %d", &layer->active);
        return nullptr;
    });
}

// The words of ANIMATION_TYPE, matched with their case.
struct AnimationWord {
    const char* word;
    int32_t type;
};
constexpr AnimationWord kAnimationWords[] = {{"ANM", CHR_ANIM_ANM},
                                             {"ANS", CHR_ANIM_ANS},
                                             {"MRP", CHR_ANIM_MRP},
                                             {"ANB", CHR_ANIM_ANB},
                                             {"ATTACHED", CHR_ANIM_ATTACHED}};

const char* AnimationType(ScriptState& s, const char* line) {
    return OnLayer(s, [&](CHR_LAYER* layer) -> const char* {
        char word[ZD_SCRIPT_LINE_SIZE];
        ArgumentWord(line, word);
        for (const AnimationWord& w : kAnimationWords)
            if (strcmp(word, w.word) == 0) layer->animationType = w.type;
        return nullptr;
    });
}

const char* MeshLocationOffset(ScriptState& s, const char* line) {
    return OnLayer(s, [&](CHR_LAYER* layer) -> const char* {
        float* v = layer->meshLocationOffset;
        sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
        return nullptr;
    });
}

// The six file-name keywords differ only in their field.
template <char (CHR_LAYER::*Field)[20]> const char* LayerFile(ScriptState& s, const char* line) {
    return OnLayer(s, [&](CHR_LAYER* layer) -> const char* {
        return StoreWord(line, layer->*Field, sizeof(layer->*Field));
    });
}

// The bone name starts at column 12 whatever the line holds before it: the keyword and one
// separator in the files the writers make. Blanks inside and after the name are kept.
constexpr size_t kAttachBoneColumn = 12;

const char* AttachBone(ScriptState& s, const char* line) {
    return OnLayer(s, [&](CHR_LAYER* layer) -> const char* {
        // With "ATTACH_BONE Head", the 11-letter keyword and one blank fill columns 0 to 11, so
        // the name starts at "Head". A line shorter than 12 characters gives an empty name.
        const char* name = strlen(line) >= kAttachBoneColumn ? line + kAttachBoneColumn : "";
        size_t length = strlen(name);
        // The name must leave room for its terminator, and the memcpy of length + 1 copies that
        // terminator too.
        if (length >= sizeof(layer->attachBone)) return kNameTooLong;
        memcpy(layer->attachBone, name, length + 1);
        return nullptr;
    });
}

// Pairs each keyword of the character script with its action. A non-null result from an action is
// the message that refuses the line.
constexpr ZD_KEYWORD<ScriptState> kScriptKeywords[] = {
    {"MAX_HEALTH", MaxHealth},
    {"SCALE", Scale},
    {"ROTATION", Rotation},
    {"NUM_LAYERS", NumLayers},
    {"BBOXLAYER", BoxLayer},
    {"BBOXSEG", BoxSegment},
    {"BBOXMIN", BoxMin},
    {"BBOXMAX", BoxMax},
    {"MESH_LAYER", MeshLayer},
    {"LAYER_ACTIVE", LayerActive},
    {"ANIMATION_TYPE", AnimationType},
    {"MESH_LOCATION_OFFSET", MeshLocationOffset},
    {"MESH_FILE", LayerFile<&CHR_LAYER::meshFile>},
    {"BONES_FILE", LayerFile<&CHR_LAYER::bonesFile>},
    {"ANIM_FILE", LayerFile<&CHR_LAYER::animFile>},
    {"WEIGHT_FILE", LayerFile<&CHR_LAYER::weightFile>},
    {"PART_FILE", LayerFile<&CHR_LAYER::partFile>},
    {"MOT_FILE", LayerFile<&CHR_LAYER::motFile>},
    {"ATTACH_BONE", AttachBone},
};

// ---- motion script

struct MotionState {
    CHR_MOTION_TABLE* table;
    int32_t motion;     // MOTION
    int32_t event;      // EVENT_NUMBER
    // The count given by the latest NUM_EVENTS line, of whichever motion it was. EventNumber
    // checks against it as well as against the current motion's own count.
    int32_t eventCount; // the last NUM_EVENTS value
};

const char kMotionOutside[] = "Motion number outside 0 to 63";
const char kNoEvents[] = "Event keyword before NUM_EVENTS";
const char kTooManyEvents[] = "Too many events in character";

CHR_MOTION* ScriptMotion(MotionState& s) {
    // Only the fixed table size is checked. A motion above NUM_MOTIONS but below 64 is still
    // written.
    if (s.motion < 0 || s.motion >= CHR_MAX_MOTIONS) return nullptr;
    return &s.table->motions[s.motion];
}

template <typename Body> const char* OnMotion(MotionState& s, Body body) {
    CHR_MOTION* motion = ScriptMotion(s);
    return motion ? body(motion) : kMotionOutside;
}

// Runs body on the current event of the current motion, or gives the reason it cannot.
template <typename Body> const char* OnEvent(MotionState& s, Body body) {
    CHR_MOTION* motion = ScriptMotion(s);
    if (!motion) return kMotionOutside;
    // Events are null before the motion's NUM_EVENTS and also after NUM_EVENTS 0.
    if (!motion->events) return kNoEvents;
    if (s.event < 0 || s.event >= motion->numEvents) return kTooManyEvents;
    return body(&motion->events[s.event]);
}

const char* NumMotions(MotionState& s, const char* line) {
    // Starting from the current count means a line without a number keeps the count as it is.
    int32_t n = s.table->count;
    sscanf(line, "%*s %d", &n);
    if (n < 0 || n > CHR_MAX_MOTIONS) return "Motion count outside 0 to 64";
    s.table->count = n;
    return nullptr;
}

const char* Motion(MotionState& s, const char* line) {
    // The number is kept even when refused, so each later motion keyword is refused too until a
    // valid MOTION line.
    sscanf(line, "%*s %d", &s.motion);
    return ScriptMotion(s) ? nullptr : kMotionOutside;
}

const char* MotionName(MotionState& s, const char* line) {
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        // These defaults are written each time MOTION_NAME appears. A BLOCK_FRAME, MIN_DISTANCE or
        // MAX_DISTANCE placed before MOTION_NAME is therefore overwritten, so those lines must
        // follow it.
        m->blockFlag = 0;
        m->minDistance = 50.0f;
        m->maxDistance = 5000.0f;
        return StoreWord(line, m->name, sizeof(m->name));
    });
}

const char* MotionFrames(MotionState& s, const char* line) {
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        sscanf(line, "%*s %d %d", &m->startFrame, &m->endFrame);
        return nullptr;
    });
}

const char* ReactName(MotionState& s, const char* line) {
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        return StoreWord(line, m->reactName, sizeof(m->reactName));
    });
}

const char* MotionInput(MotionState& s, const char*) {
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        // The rest of the line is ignored; input is always set to 0.
        m->input = 0;
        return nullptr;
    });
}

// MIN_DISTANCE, MAX_DISTANCE and MOTION_STRENGTH differ only in their field.
template <float CHR_MOTION::*Field> const char* MotionFloat(MotionState& s, const char* line) {
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        sscanf(line, "%*s %f", &(m->*Field));
        return nullptr;
    });
}

const char* BlockFrame(MotionState& s, const char* line) {
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        // The block flag is set even when the line has no frame number, and blockFrame then keeps
        // its old value.
        m->blockFlag = 1;
        sscanf(line, "%*s %d", &m->blockFrame);
        return nullptr;
    });
}

const char* NumEvents(MotionState& s, const char* line) {
    int32_t n = 0;
    // The count is checked before the motion, so a bad count is reported even under an invalid
    // MOTION. A line without a count is ignored.
    if (sscanf(line, "%*s %d", &n) != 1) return nullptr;
    if (n < 0) return "Negative event count";
    if (n > CHR_MAX_EVENTS) return "Event count above 1024";
    return OnMotion(s, [&](CHR_MOTION* m) -> const char* {
        CHR_EVENT* events = nullptr;
        // As with layers, the new array is allocated before the old one is freed, so a failed
        // allocation keeps the old events.
        if (n > 0 && !(events = (CHR_EVENT*)ZD_MALLOC((long long)n * sizeof(CHR_EVENT))))
            return "Not enough memory for the events";
        // A motion that declares its events again gets a new array; the old one is not kept.
        if (m->events) ZD_FREE(m->events);
        m->events = events;
        m->numEvents = n;
        s.eventCount = n;
        return nullptr;
    });
}

const char* EventNumber(MotionState& s, const char* line) {
    // The number stays set when refused. With NUM_EVENTS 3, events 0 to 2 are accepted and 3 is
    // refused. Every event keyword after a refused one fails through OnEvent as well.
    sscanf(line, "%*s %d", &s.event);
    CHR_MOTION* m = ScriptMotion(s);
    if (!m) return kMotionOutside;
    if (!m->events) return kNoEvents;
    // The count of the motion being described, which the last NUM_EVENTS set in a well-formed
    // file; checking the motion's own count keeps a motion without NUM_EVENTS from being written.
    if (s.event < 0 || s.event >= s.eventCount || s.event >= m->numEvents) return kTooManyEvents;
    return nullptr;
}

const char* EventFrame(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        // EVENT_FRAME, like the other event keywords, writes the event chosen by the last accepted
        // EVENT_NUMBER of the current motion.
        sscanf(line, "%*s %d", &e->frame);
        return nullptr;
    });
}

struct EventWord {
    const char* word;
    int32_t value;
};
constexpr EventWord kEventTypes[] = {{"SOUND", CHR_EVENT_SOUND},
                                     {"EMITTER", CHR_EVENT_EMITTER},
                                     {"COLLISION", CHR_EVENT_COLLISION},
                                     {"SPEED", CHR_EVENT_SPEED},
                                     {"TRAIL_COLOR", CHR_EVENT_TRAIL_COLOR},
                                     {"TRAIL", CHR_EVENT_TRAIL}};
// The heights are stored as the numbers given here; an unmatched word leaves the height unchanged.
constexpr EventWord kEventHeights[] = {{"LOW", 1}, {"MED", 2}, {"HIGH", 3}};

const char* EventType(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        char word[ZD_SCRIPT_LINE_SIZE];
        ArgumentWord(line, word);
        for (const EventWord& w : kEventTypes) {
            if (strcmp(word, w.word) != 0) continue;
            e->type = w.value;
            // Choosing COLLISION resets the hit distance, so EVENT_HITDISTANCE must come after
            // EVENT_TYPE for it to be kept.
            if (w.value == CHR_EVENT_COLLISION) e->collision.hitDistance = 0;
        }
        return nullptr;
    });
}

const char* EventHeight(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        char word[ZD_SCRIPT_LINE_SIZE];
        ArgumentWord(line, word);
        for (const EventWord& w : kEventHeights)
            if (strcmp(word, w.word) == 0) e->collision.height = w.value;
        return nullptr;
    });
}

const char* EventDamage(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        sscanf(line, "%*s %f", &e->collision.damage);
        return nullptr;
    });
}

const char* EventHitDistance(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        sscanf(line, "%*s %f", &e->collision.hitDistance);
        return nullptr;
    });
}

const char* EventSpeed(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        float* v = e->speed.speed;
        sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
        return nullptr;
    });
}

const char* EventColor(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        int r = 0, g = 0, b = 0;
        // Only a full triple is packed; a shorter line leaves the colour as it was. For example,
        // 255 128 0 packs to 255 + 32768 = 33023.
        if (sscanf(line, "%*s %d %d %d", &r, &g, &b) == 3)
            e->trailColor.colour = CHR_PackColor(r, g, b);
        return nullptr;
    });
}

const char* EventTrail(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        auto& t = e->trail;
        // Fields missing from the line keep their previous values.
        sscanf(line, "%*s %d %d %d %d %d", &t.active, &t.segment1, &t.vertex1, &t.segment2,
               &t.vertex2);
        return nullptr;
    });
}

const char* SoundName(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        // The buffer is the size of the event's field, so ZD_ScriptWord refuses any name that
        // would not fit there.
        char name[sizeof(e->sound.soundName)];
        int stored = ZD_ScriptWord(line, name, sizeof(name));
        if (stored < 0) return kNameTooLong;
        // A line without a name leaves the event's sound unchanged and loads nothing.
        if (stored == 0) return nullptr;
        // Names are stored upper-cased.
        UpperCase(name);
        memcpy(e->sound.soundName, name, sizeof(name));
        // The sample table's calls lower-case the name they are given: they get a copy. A sample
        // already loaded is used again rather than loaded into a second slot.
        char sample[sizeof(name)];
        memcpy(sample, name, sizeof(name));
        if (SND_FindSample(sample) < 0) SND_LoadWav(sample);
        return nullptr;
    });
}

const char* SoundDistance(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        // Minimum distance first, then maximum.
        sscanf(line, "%*s %f %f", &e->sound.minDistance, &e->sound.maxDistance);
        return nullptr;
    });
}

const char* EmitterNumber(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        sscanf(line, "%*s %d", &e->emitter.emitterType);
        // Choosing an emitter clears the opposite flag, so EMITTER_OPPOSITE must come after
        // EMITTER_NUMBER.
        e->emitter.opposite = 0;
        return nullptr;
    });
}

const char* EmitterOpposite(MotionState& s, const char*) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        // The keyword takes no argument; any words after it are ignored.
        e->emitter.opposite = 1;
        return nullptr;
    });
}

const char* EmitterLocation(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        float* v = e->emitter.location;
        sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
        return nullptr;
    });
}

const char* EmitterVelocity(MotionState& s, const char* line) {
    return OnEvent(s, [&](CHR_EVENT* e) -> const char* {
        float* v = e->emitter.velocity;
        sscanf(line, "%*s %f %f %f", &v[0], &v[1], &v[2]);
        return nullptr;
    });
}

// Pairs each keyword of the motion script with its action.
constexpr ZD_KEYWORD<MotionState> kMotionKeywords[] = {
    {"NUM_MOTIONS", NumMotions},
    {"MOTION", Motion},
    {"MOTION_NAME", MotionName},
    {"MOTION_FRAMES", MotionFrames},
    {"REACT_NAME", ReactName},
    {"MOTION_INPUT", MotionInput},
    {"MIN_DISTANCE", MotionFloat<&CHR_MOTION::minDistance>},
    {"MAX_DISTANCE", MotionFloat<&CHR_MOTION::maxDistance>},
    {"MOTION_STRENGTH", MotionFloat<&CHR_MOTION::strength>},
    {"BLOCK_FRAME", BlockFrame},
    {"NUM_EVENTS", NumEvents},
    {"EVENT_NUMBER", EventNumber},
    {"EVENT_FRAME", EventFrame},
    {"EVENT_TYPE", EventType},
    {"EVENT_HEIGHT", EventHeight},
    {"EVENT_DAMAGE", EventDamage},
    {"EVENT_HITDISTANCE", EventHitDistance},
    {"EVENT_SPEED", EventSpeed},
    {"EVENT_COLOR", EventColor},
    {"EVENT_TRAIL", EventTrail},
    {"SOUND_NAME", SoundName},
    {"SOUND_DISTANCE", SoundDistance},
    {"EMITTER_NUMBER", EmitterNumber},
    {"EMITTER_OPPOSITE", EmitterOpposite},
    {"EMITTER_LOCATION", EmitterLocation},
    {"EMITTER_VELOCITY", EmitterVelocity},
};

} // namespace

int CHR_LoadCharacterScript(ZD_MEMFILE* file, char* typeName, int size) {
    char scriptName[32];
    // The script's name is used only in reports and is truncated to 31 characters.
    snprintf(scriptName, sizeof(scriptName), "%s.scr", typeName);
    // CHR_ReportLoadError returns 0, so this returns -1.
    if (!file) return CHR_ReportLoadError("Cannot open file", scriptName) - 1;
    // The file is closed here too, since the caller hands over the open file in every case.
    if (!chrTypes.types || chrTypes.count >= chrTypes.capacity) {
        ZD_MemFileClose(file);
        return CHR_ReportLoadError("Too many character types", scriptName) - 1;
    }
    // The entry is taken before the script is read. On a refused line, CHR_DiscardType clears it
    // and lowers the count when it is the last entry.
    int t = chrTypes.count++;
    CHR_TYPE* type = &chrTypes.types[t];
    snprintf(type->name, sizeof(type->name), "%s", typeName);
    type->index = t;
    // A script without SCALE or ROTATION leaves scale 1 and rotation 0.
    type->scale[0] = type->scale[1] = type->scale[2] = 1.0f;
    type->rotation[0] = type->rotation[1] = type->rotation[2] = 0.0f;

    // Layer, box layer and box segment all start at 0 until the script selects others.
    ScriptState state = {type, 0, 0, 0};
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, size);
    int read = ZD_ReadKeywordFile(&reader, kScriptKeywords, state);
    // The file is closed whether the read succeeded or not.
    ZD_MemFileClose(file);
    if (!read) {
        CHR_ReportLoadError(reader.error, scriptName, reader.lineNumber);
        CHR_DiscardType(t);
        return -1;
    }
    return t;
}

int CHR_LoadMotionScript(char* fileName, int typeIndex, int layer) {
    ZD_MEMFILE* file = CHR_OpenFile(fileName);
    // A missing motion script is not an error: the layer's table simply gets no motions from it.
    if (!file) return 1;
    // The table must already be allocated; LoadLayer does this before calling here.
    MotionState state = {chrTypes.types[typeIndex].layers[layer].motions, 0, 0, 0};
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, file->size);
    int read = ZD_ReadKeywordFile(&reader, kMotionKeywords, state);
    ZD_MemFileClose(file);
    // CHR_ReportLoadError returns 0, which becomes this function's result.
    if (!read) return CHR_ReportLoadError(reader.error, fileName, reader.lineNumber);
    return 1;
}

// For example, (10, 20, 3) packs to 10 + 5120 + 196608 = 201738.
int CHR_PackColor(int r, int g, int b) {
    // Unsigned, so that out-of-range parts wrap as the packing always did instead of overflowing.
    return (int)((unsigned)r + 256u * (unsigned)g + 65536u * (unsigned)b);
}

ZD_MEMFILE* CHR_OpenFile(const char* name) {
    return ZD_MemFileOpen(name);
}
