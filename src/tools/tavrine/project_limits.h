// The limits of the character project's numbers: the range of every number a character-editor
// dialog edits (Character Settings, Edit Layer, Edit Motions, the six event dialogs, Edit Particle
// Materials, Edit Particle Definitions and Edit Emitter Definitions), its check boxes and the
// lists its choices pick from, of the counts of the project's lists and of the element numbers
// its files give. The dialogs take their ranges from this one table, and File >
// Open holds the project file and the package's script, motion and particle files to the same
// ranges, so that no value a dialog would refuse enters a project by way of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/files/memfile.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/tavrine/character_project.h"

// The engine keeps times, counts and alpha changes of particles and emitters in 16 bits: numbers
// outside these would come back as others.
#define PROJECT_SHORT_MIN -32768.0
#define PROJECT_SHORT_MAX 32767.0
// The spray's five values share one line of the particle file: smaller values keep it whole.
#define PROJECT_SPRAY_LIMIT 9999.0
// The smallest scale the script's six decimals keep: a smaller one would be written as 0, which
// makes a character that cannot be seen.
#define PROJECT_SCALE_MIN 0.000001

// The record a limited number lies in.
enum PROJECT_LIMIT_RECORD {
    LIMIT_IN_PROJECT,           // CHARACTER_PROJECT
    LIMIT_IN_LAYER,             // PROJECT_LAYER
    LIMIT_IN_MOTION,            // PROJECT_MOTION
    LIMIT_IN_EVENT,             // PROJECT_EVENT
    LIMIT_IN_PARTICLE,          // PROJECT_PARTICLE
    LIMIT_IN_EMITTER,           // PROJECT_EMITTER
    LIMIT_IN_PARTICLE_MATERIAL, // PROJECT_PARTICLE_MATERIAL
    LIMIT_IN_FILE_ONLY,         // a number of a file that names an element: no field keeps it
};

// The file that gives a limited number.
enum PROJECT_LIMIT_FILE {
    LIMIT_FROM_NO_FILE,
    LIMIT_FROM_PROJECT_FILE, // the project file ".cpj", by its line
    LIMIT_FROM_SCRIPT,       // the character script ".scr"
    LIMIT_FROM_MOTIONS,      // a layer's motion script ".mot"
    LIMIT_FROM_PARTICLES,    // a layer's particle file ".zdt"
};

// What a limited number is.
enum PROJECT_LIMIT_KIND {
    PROJECT_WHOLE, // an i32
    PROJECT_REAL,  // an f32, which must also be a finite number
    PROJECT_CHECK, // an i32 a check box keeps: 0 or 1
};

// The list a number chooses an element of, beside its range.
enum PROJECT_LIMIT_LIST {
    LIMIT_NO_LIST,
    // One of the layer's particle materials or particle types, as many as the particle file
    // describes, or -1 for none (0 too while the list is empty: the number a new element holds).
    LIMIT_PICKS_MATERIAL,
    LIMIT_PICKS_PARTICLE_TYPE,
    // A shading type the Method list of Edit Particle Materials shows.
    LIMIT_PICKS_METHOD,
};

// One number of the project and the range it takes.
struct PROJECT_LIMIT {
    PROJECT_LIMIT_RECORD record;
    size_t offset; // of the number in its record
    PROJECT_LIMIT_KIND kind;
    const char* label; // as its dialog names it
    const char* place; // where the dialog shows it
    double low, high;  // the range, bounds included (for a real, the f32 nearest each)
    int32_t eventType; // events: the type whose field it is; -1 for every type
    PROJECT_LIMIT_FILE file;
    const char* keyword; // the line that gives it; the project file gives it by line, `argument`
    int argument;        // which of the line's numbers, from 0
    char conversion;     // how the readers take it from the line: 'd' a whole number, 'f' a real
    PROJECT_LIMIT_LIST list;
};

#define PROJECT_ANY_EVENT -1
#define PROJECT_LIMIT_ENTRY(rec, at, kind_, label_, place_, low_, high_, event, file_, keyword_,   \
                            argument_, conversion_)                                                \
    {                                                                                              \
        .record = rec, .offset = at, .kind = kind_, .label = label_, .place = place_, .low = low_, \
        .high = high_, .eventType = event, .file = file_, .keyword = keyword_,                     \
        .argument = argument_, .conversion = conversion_, .list = LIMIT_NO_LIST                    \
    }
#define SETTINGS_PLACE "in Character Settings"
#define LAYER_PLACE "in Edit Layer"
#define MOTIONS_PLACE "in Edit Motions"
#define SOUND_PLACE "in Edit Sound Effect"
#define EMITTER_EVENT_PLACE "in Edit Emitter of an emitter event"
#define COLLISION_PLACE "in Edit Collision"
#define SPEED_PLACE "in Edit Speed"
#define TRAIL_COLOR_PLACE "in Edit Trail Color"
#define TRAIL_STATE_PLACE "in Edit Trail State"
#define MATERIAL_PLACE "in Edit Particle Materials"
#define PARTICLE_PLACE "in Edit Particle Definitions"
#define EMITTER_PLACE "in Edit Emitter Definitions"
// A real of a dialog: any number a line of the character's files holds as written.
#define PROJECT_REAL_ENTRY(rec, at, label, place, event, file, keyword, argument)                  \
    PROJECT_LIMIT_ENTRY(rec, at, PROJECT_REAL, label, place, -DIALOG_REAL_LIMIT,                   \
                        DIALOG_REAL_LIMIT, event, file, keyword, argument, 'f')
#define PROJECT_WHOLE_ENTRY(rec, at, label, place, low, high, event, file, keyword, argument)      \
    PROJECT_LIMIT_ENTRY(rec, at, PROJECT_WHOLE, label, place, low, high, event, file, keyword,     \
                        argument, 'd')
#define SETTINGS_AT(member) offsetof(CHARACTER_PROJECT, member)
#define LAYER_AT(member) offsetof(PROJECT_LAYER, member)
#define MOTION_AT(member) offsetof(PROJECT_MOTION, member)
#define EVENT_AT(member) offsetof(PROJECT_EVENT, member)
#define PARTICLE_AT(member) offsetof(PROJECT_PARTICLE, member)
#define EMITTER_AT(member) offsetof(PROJECT_EMITTER, member)
#define MATERIAL_AT(member) offsetof(PROJECT_PARTICLE_MATERIAL, member)
#define SETTING_REAL(member, label, low, keyword, argument)                                        \
    PROJECT_LIMIT_ENTRY(LIMIT_IN_PROJECT, SETTINGS_AT(member), PROJECT_REAL, label,                \
                        SETTINGS_PLACE, low, DIALOG_REAL_LIMIT, PROJECT_ANY_EVENT,                 \
                        LIMIT_FROM_SCRIPT, keyword, argument, 'f')
#define EVENT_REAL(member, label, place, type, keyword, argument)                                  \
    PROJECT_REAL_ENTRY(LIMIT_IN_EVENT, EVENT_AT(member), label, place, type, LIMIT_FROM_MOTIONS,   \
                       keyword, argument)
#define EVENT_WHOLE(member, label, place, low, high, type, keyword, argument)                      \
    PROJECT_WHOLE_ENTRY(LIMIT_IN_EVENT, EVENT_AT(member), label, place, low, high, type,           \
                        LIMIT_FROM_MOTIONS, keyword, argument)
#define PARTICLE_REAL(member, label, keyword, argument)                                            \
    PROJECT_REAL_ENTRY(LIMIT_IN_PARTICLE, PARTICLE_AT(member), label, PARTICLE_PLACE,              \
                       PROJECT_ANY_EVENT, LIMIT_FROM_PARTICLES, keyword, argument)
#define PARTICLE_WHOLE(member, label, low, high, keyword, argument)                                \
    PROJECT_WHOLE_ENTRY(LIMIT_IN_PARTICLE, PARTICLE_AT(member), label, PARTICLE_PLACE, low, high,  \
                        PROJECT_ANY_EVENT, LIMIT_FROM_PARTICLES, keyword, argument)
#define EMITTER_REAL(member, label, keyword, argument)                                             \
    PROJECT_REAL_ENTRY(LIMIT_IN_EMITTER, EMITTER_AT(member), label, EMITTER_PLACE,                 \
                       PROJECT_ANY_EVENT, LIMIT_FROM_PARTICLES, keyword, argument)
#define EMITTER_WHOLE(member, label, low, high, keyword, argument)                                 \
    PROJECT_WHOLE_ENTRY(LIMIT_IN_EMITTER, EMITTER_AT(member), label, EMITTER_PLACE, low, high,     \
                        PROJECT_ANY_EVENT, LIMIT_FROM_PARTICLES, keyword, argument)
#define SPRAY_REAL(n, label)                                                                       \
    PROJECT_LIMIT_ENTRY(LIMIT_IN_EMITTER, EMITTER_AT(spray) + (n) * sizeof(float), PROJECT_REAL,   \
                        label, EMITTER_PLACE, -PROJECT_SPRAY_LIMIT, PROJECT_SPRAY_LIMIT,           \
                        PROJECT_ANY_EVENT, LIMIT_FROM_PARTICLES, "EMITTER_SPRAY", n, 'f')
// A count of one of the project's lists, which holds at most `capacity` elements.
#define PROJECT_COUNT(rec, at, label, place, low, capacity, file, keyword)                         \
    PROJECT_WHOLE_ENTRY(rec, at, label, place, low, capacity, PROJECT_ANY_EVENT, file, keyword, 0)
// The number of an element a file describes: an index into a list of `capacity` elements.
#define ELEMENT_NUMBER(label, place, capacity, file, keyword)                                      \
    PROJECT_WHOLE_ENTRY(LIMIT_IN_FILE_ONLY, 0, label, place, 0, (capacity)-1, PROJECT_ANY_EVENT,   \
                        file, keyword, 0)
// A check box, kept in a field or, for a flag of the particle file, in the file only.
#define CHECK_BOX(rec, at, label, place, event, file, keyword, argument)                           \
    PROJECT_LIMIT_ENTRY(rec, at, PROJECT_CHECK, label, place, 0, 1, event, file, keyword,          \
                        argument, 'd')
// A choice of an element of a list of the particle file, or of the Method list: the range holds
// every choice any layer could offer, and the list the ones this layer's file does.
#define LIST_CHOICE(rec, at, label_, place_, low_, high_, keyword_, list_)                         \
    {                                                                                              \
        .record = rec, .offset = at, .kind = PROJECT_WHOLE, .label = label_, .place = place_,      \
        .low = low_, .high = high_, .eventType = PROJECT_ANY_EVENT, .file = LIMIT_FROM_PARTICLES,  \
        .keyword = keyword_, .argument = 0, .conversion = 'd', .list = list_                       \
    }

inline constexpr PROJECT_LIMIT projectLimits[] = {
    // The project file's third line: the choice of New Character Project.
    PROJECT_WHOLE_ENTRY(LIMIT_IN_PROJECT, SETTINGS_AT(type), "the type of character",
                        "in New Character Project", PROJECT_TYPE_SKINNED, PROJECT_TYPE_PARTICLE,
                        PROJECT_ANY_EVENT, LIMIT_FROM_PROJECT_FILE, nullptr, 2),
    // The engine keeps the health as a real: the range is where every whole number is one.
    PROJECT_LIMIT_ENTRY(LIMIT_IN_PROJECT, SETTINGS_AT(maxHealth), PROJECT_WHOLE, "Max Health",
                        SETTINGS_PLACE, -PROJECT_EXACT_REAL_LIMIT, PROJECT_EXACT_REAL_LIMIT,
                        PROJECT_ANY_EVENT, LIMIT_FROM_SCRIPT, "MAX_HEALTH", 0, 'f'),
    SETTING_REAL(scale[0], "Scale x", PROJECT_SCALE_MIN, "SCALE", 0),
    SETTING_REAL(scale[1], "Scale y", PROJECT_SCALE_MIN, "SCALE", 1),
    SETTING_REAL(scale[2], "Scale z", PROJECT_SCALE_MIN, "SCALE", 2),
    SETTING_REAL(rotation[0], "Rotation x", -DIALOG_REAL_LIMIT, "ROTATION", 0),
    SETTING_REAL(rotation[1], "Rotation y", -DIALOG_REAL_LIMIT, "ROTATION", 1),
    SETTING_REAL(rotation[2], "Rotation z", -DIALOG_REAL_LIMIT, "ROTATION", 2),
    CHECK_BOX(LIMIT_IN_LAYER, LAYER_AT(active), "Visible", LAYER_PLACE, PROJECT_ANY_EVENT,
              LIMIT_FROM_SCRIPT, "LAYER_ACTIVE", 0),

    // The lists' counts: a list holds no more than its arrays. A character without layers is
    // refused for that reason of its own.
    PROJECT_COUNT(LIMIT_IN_PROJECT, SETTINGS_AT(layerCount), "the number of layers",
                  "of a character", 0, PROJECT_MAX_LAYERS, LIMIT_FROM_SCRIPT, "NUM_LAYERS"),
    PROJECT_COUNT(LIMIT_IN_LAYER, LAYER_AT(motionCount), "the number of motions", "of a layer", 0,
                  PROJECT_MAX_MOTIONS, LIMIT_FROM_MOTIONS, "NUM_MOTIONS"),
    PROJECT_COUNT(LIMIT_IN_MOTION, MOTION_AT(eventCount), "the number of events", "of a motion", 0,
                  PROJECT_MAX_EVENTS, LIMIT_FROM_MOTIONS, "NUM_EVENTS"),
    PROJECT_COUNT(LIMIT_IN_LAYER, LAYER_AT(particleCount), "the number of particle types",
                  "of a layer", 0, PROJECT_MAX_PARTICLES, LIMIT_FROM_PARTICLES,
                  "MAX_PARTICLE_TYPES"),
    PROJECT_COUNT(LIMIT_IN_LAYER, LAYER_AT(emitterCount), "the number of emitter types",
                  "of a layer", 0, PROJECT_MAX_EMITTERS, LIMIT_FROM_PARTICLES, "MAX_EMITTER_TYPES"),
    // Materials are counted by the highest number the file describes.
    PROJECT_COUNT(LIMIT_IN_LAYER, LAYER_AT(particleMaterialCount),
                  "the number of particle materials", "of a layer", 0,
                  PROJECT_MAX_PARTICLE_MATERIALS, LIMIT_FROM_NO_FILE, nullptr),
    ELEMENT_NUMBER("Material Number", "in Edit Particle Materials", PROJECT_MAX_PARTICLE_MATERIALS,
                   LIMIT_FROM_PARTICLES, "PARTICLE_MATERIAL_ENTITY"),
    ELEMENT_NUMBER("Particle Number", PARTICLE_PLACE, PROJECT_MAX_PARTICLES, LIMIT_FROM_PARTICLES,
                   "PARTICLE_NUMBER"),
    ELEMENT_NUMBER("Emitter Number", EMITTER_PLACE, PROJECT_MAX_EMITTERS, LIMIT_FROM_PARTICLES,
                   "EMITTER_NUMBER"),
    ELEMENT_NUMBER("Layer Number", LAYER_PLACE, PROJECT_MAX_LAYERS, LIMIT_FROM_SCRIPT,
                   "MESH_LAYER"),
    ELEMENT_NUMBER("Motion", MOTIONS_PLACE, PROJECT_MAX_MOTIONS, LIMIT_FROM_MOTIONS, "MOTION"),
    ELEMENT_NUMBER("the number of an event", "of a motion", PROJECT_MAX_EVENTS, LIMIT_FROM_MOTIONS,
                   "EVENT_NUMBER"),

    // A motion plays from its start frame to its end frame, both 0 or more.
    PROJECT_WHOLE_ENTRY(LIMIT_IN_MOTION, MOTION_AT(startFrame), "Start Frame", MOTIONS_PLACE, 0,
                        DIALOG_INT32_HIGH, PROJECT_ANY_EVENT, LIMIT_FROM_MOTIONS, "MOTION_FRAMES",
                        0),
    PROJECT_WHOLE_ENTRY(LIMIT_IN_MOTION, MOTION_AT(endFrame), "End Frame", MOTIONS_PLACE, 0,
                        DIALOG_INT32_HIGH, PROJECT_ANY_EVENT, LIMIT_FROM_MOTIONS, "MOTION_FRAMES",
                        1),

    EVENT_WHOLE(frame, "Frame Number", "in the event dialogs", DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                PROJECT_ANY_EVENT, "EVENT_FRAME", 0),
    EVENT_REAL(soundMinDistance, "Min Distance", SOUND_PLACE, PROJECT_EVENT_SOUND, "SOUND_DISTANCE",
               0),
    EVENT_REAL(soundMaxDistance, "Max Distance", SOUND_PLACE, PROJECT_EVENT_SOUND, "SOUND_DISTANCE",
               1),
    // The engine refuses a character whose event names an emitter type its layer lacks.
    EVENT_WHOLE(emitter.emitterType, "Emitter Name", EMITTER_EVENT_PLACE, 0,
                PROJECT_MAX_EMITTERS - 1, PROJECT_EVENT_EMITTER, "EMITTER_NUMBER", 0),
    EVENT_REAL(emitter.location[0], "Emitter Location x", EMITTER_EVENT_PLACE,
               PROJECT_EVENT_EMITTER, "EMITTER_LOCATION", 0),
    EVENT_REAL(emitter.location[1], "Emitter Location y", EMITTER_EVENT_PLACE,
               PROJECT_EVENT_EMITTER, "EMITTER_LOCATION", 1),
    EVENT_REAL(emitter.location[2], "Emitter Location z", EMITTER_EVENT_PLACE,
               PROJECT_EVENT_EMITTER, "EMITTER_LOCATION", 2),
    EVENT_REAL(emitter.velocity[0], "Emitter Velocity x", EMITTER_EVENT_PLACE,
               PROJECT_EVENT_EMITTER, "EMITTER_VELOCITY", 0),
    EVENT_REAL(emitter.velocity[1], "Emitter Velocity y", EMITTER_EVENT_PLACE,
               PROJECT_EVENT_EMITTER, "EMITTER_VELOCITY", 1),
    EVENT_REAL(emitter.velocity[2], "Emitter Velocity z", EMITTER_EVENT_PLACE,
               PROJECT_EVENT_EMITTER, "EMITTER_VELOCITY", 2),
    // The engine keeps the damage as a real: the range is where every whole number is one.
    PROJECT_LIMIT_ENTRY(LIMIT_IN_EVENT, EVENT_AT(collision.damage), PROJECT_WHOLE, "Damage",
                        COLLISION_PLACE, -PROJECT_EXACT_REAL_LIMIT, PROJECT_EXACT_REAL_LIMIT,
                        PROJECT_EVENT_COLLISION, LIMIT_FROM_MOTIONS, "EVENT_DAMAGE", 0, 'f'),
    EVENT_REAL(collision.hitDistance, "Hit Distance", COLLISION_PLACE, PROJECT_EVENT_COLLISION,
               "EVENT_HITDISTANCE", 0),
    EVENT_REAL(speed.speed[0], "Speed X", SPEED_PLACE, PROJECT_EVENT_SPEED, "EVENT_SPEED", 0),
    EVENT_REAL(speed.speed[1], "Speed Y", SPEED_PLACE, PROJECT_EVENT_SPEED, "EVENT_SPEED", 1),
    EVENT_REAL(speed.speed[2], "Speed Z", SPEED_PLACE, PROJECT_EVENT_SPEED, "EVENT_SPEED", 2),
    // A colour channel is one byte of the packed colour the engine keeps.
    EVENT_WHOLE(trailColor.red, "R (red)", TRAIL_COLOR_PLACE, 0, 255, PROJECT_EVENT_TRAIL_COLOR,
                "EVENT_COLOR", 0),
    EVENT_WHOLE(trailColor.green, "G (green)", TRAIL_COLOR_PLACE, 0, 255, PROJECT_EVENT_TRAIL_COLOR,
                "EVENT_COLOR", 1),
    EVENT_WHOLE(trailColor.blue, "B (blue)", TRAIL_COLOR_PLACE, 0, 255, PROJECT_EVENT_TRAIL_COLOR,
                "EVENT_COLOR", 2),
    CHECK_BOX(LIMIT_IN_EVENT, EVENT_AT(trail.active), "Trails Active", TRAIL_STATE_PLACE,
              PROJECT_EVENT_TRAIL, LIMIT_FROM_MOTIONS, "EVENT_TRAIL", 0),
    EVENT_WHOLE(trail.segment1, "Segment 1", TRAIL_STATE_PLACE, DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                PROJECT_EVENT_TRAIL, "EVENT_TRAIL", 1),
    EVENT_WHOLE(trail.vertex1, "Vertex 1", TRAIL_STATE_PLACE, DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                PROJECT_EVENT_TRAIL, "EVENT_TRAIL", 2),
    EVENT_WHOLE(trail.segment2, "Segment 2", TRAIL_STATE_PLACE, DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                PROJECT_EVENT_TRAIL, "EVENT_TRAIL", 3),
    EVENT_WHOLE(trail.vertex2, "Vertex 2", TRAIL_STATE_PLACE, DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                PROJECT_EVENT_TRAIL, "EVENT_TRAIL", 4),

    LIST_CHOICE(LIMIT_IN_PARTICLE_MATERIAL, MATERIAL_AT(method), "Method", MATERIAL_PLACE, 0,
                DIALOG_INT32_HIGH, "PARTICLE_MATERIAL_METHOD", LIMIT_PICKS_METHOD),
    LIST_CHOICE(LIMIT_IN_PARTICLE, PARTICLE_AT(material), "Material", PARTICLE_PLACE, -1,
                PROJECT_MAX_PARTICLE_MATERIALS - 1, "PARTICLE_MATERIAL", LIMIT_PICKS_MATERIAL),
    CHECK_BOX(LIMIT_IN_FILE_ONLY, 0, "Enable Movement", PARTICLE_PLACE, PROJECT_ANY_EVENT,
              LIMIT_FROM_PARTICLES, "PARTICLE_MOVEMENT", 0),
    PARTICLE_WHOLE(timeLimit, "Time Limit", 0, PROJECT_SHORT_MAX, "PARTICLE_TIME_LIMIT", 0),
    PARTICLE_REAL(gravity, "Gravity", "PARTICLE_GRAVITY", 0),
    PARTICLE_REAL(drag, "Drag Factor", "PARTICLE_DRAG", 0),
    // Only the low byte of the initial alpha is the particle's opacity.
    PARTICLE_WHOLE(initialAlpha, "Initial Alpha", 0, 255, "PARTICLE_ALPHA", 0),
    PARTICLE_WHOLE(alphaChange, "Alpha Change", PROJECT_SHORT_MIN, PROJECT_SHORT_MAX,
                   "PARTICLE_ALPHA", 1),
    PARTICLE_REAL(initialScale, "Initial Scale", "PARTICLE_SCALE", 0),
    PARTICLE_REAL(scaleChange, "Scale Change", "PARTICLE_SCALE", 1),
    // An animation runs through the layer's materials by their numbers.
    PARTICLE_WHOLE(firstAnimationMaterial, "First Material", 0, PROJECT_MAX_PARTICLE_MATERIALS - 1,
                   "PARTICLE_ANIMATION", 0),
    PARTICLE_WHOLE(lastAnimationMaterial, "Last Material", 0, PROJECT_MAX_PARTICLE_MATERIALS - 1,
                   "PARTICLE_ANIMATION", 1),
    PARTICLE_WHOLE(animationDelay, "Delay", 0, PROJECT_SHORT_MAX, "PARTICLE_ANIMATION", 2),
    CHECK_BOX(LIMIT_IN_FILE_ONLY, 0, "Looping Animation", PARTICLE_PLACE, PROJECT_ANY_EVENT,
              LIMIT_FROM_PARTICLES, "PARTICLE_ANIMATION", 3),

    LIST_CHOICE(LIMIT_IN_EMITTER, EMITTER_AT(particleType), "Particle Type", EMITTER_PLACE, -1,
                PROJECT_MAX_PARTICLES - 1, "EMITTER_PARTICLE_TYPE", LIMIT_PICKS_PARTICLE_TYPE),
    CHECK_BOX(LIMIT_IN_FILE_ONLY, 0, "Enable Movement", EMITTER_PLACE, PROJECT_ANY_EVENT,
              LIMIT_FROM_PARTICLES, "EMITTER_MOVEMENT", 0),

    EMITTER_WHOLE(numberOfParticles, "Number of Particles", 0, PROJECT_SHORT_MAX,
                  "EMITTER_NUM_PARTICLES", 0),
    EMITTER_WHOLE(delay, "Delay", 0, PROJECT_SHORT_MAX, "EMITTER_DELAY", 0),
    EMITTER_REAL(gravity, "Gravity", "EMITTER_GRAVITY", 0),
    EMITTER_WHOLE(timeLimit, "Time Limit", 0, PROJECT_SHORT_MAX, "EMITTER_TIME_LIMIT", 0),
    EMITTER_WHOLE(collisionRoutine, "Collision Routine", DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                  "EMITTER_COLLISION_PROC", 0),
    EMITTER_WHOLE(randomDistance, "Random Distance", DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                  "EMITTER_RANDOM_DISTANCE", 0),
    EMITTER_WHOLE(randomVelocity, "Random Velocity", DIALOG_INT32_LOW, DIALOG_INT32_HIGH,
                  "EMITTER_RANDOM_VELOCITY", 0),
    EMITTER_REAL(rotationDistance[0], "Origin Distance x", "EMITTER_ROTATION_DISTANCE", 0),
    EMITTER_REAL(rotationDistance[1], "Origin Distance y", "EMITTER_ROTATION_DISTANCE", 1),
    EMITTER_REAL(rotationDistance[2], "Origin Distance z", "EMITTER_ROTATION_DISTANCE", 2),
    EMITTER_REAL(baseRotation[0], "Base Rotation x", "EMITTER_BASE_ROTATION", 0),
    EMITTER_REAL(baseRotation[1], "Base Rotation y", "EMITTER_BASE_ROTATION", 1),
    EMITTER_REAL(baseRotation[2], "Base Rotation z", "EMITTER_BASE_ROTATION", 2),
    EMITTER_REAL(angularRotation[0], "Change in Rotation x", "EMITTER_ANGULAR_ROTATION", 0),
    EMITTER_REAL(angularRotation[1], "Change in Rotation y", "EMITTER_ANGULAR_ROTATION", 1),
    EMITTER_REAL(angularRotation[2], "Change in Rotation z", "EMITTER_ANGULAR_ROTATION", 2),
    SPRAY_REAL(0, "Rotation (0-360) x"),
    SPRAY_REAL(1, "Rotation (0-360) y"),
    SPRAY_REAL(2, "Rotation (0-360) z"),
    SPRAY_REAL(3, "Spread"),
    SPRAY_REAL(4, "Velocity"),
};

#undef PROJECT_LIMIT_ENTRY
#undef SETTINGS_PLACE
#undef LAYER_PLACE
#undef MATERIAL_PLACE
#undef MOTIONS_PLACE
#undef SOUND_PLACE
#undef EMITTER_EVENT_PLACE
#undef COLLISION_PLACE
#undef SPEED_PLACE
#undef TRAIL_COLOR_PLACE
#undef TRAIL_STATE_PLACE
#undef PARTICLE_PLACE
#undef EMITTER_PLACE
#undef PROJECT_REAL_ENTRY
#undef PROJECT_WHOLE_ENTRY
#undef SETTINGS_AT
#undef LAYER_AT
#undef MOTION_AT
#undef EVENT_AT
#undef PARTICLE_AT
#undef EMITTER_AT
#undef MATERIAL_AT
#undef SETTING_REAL
#undef EVENT_REAL
#undef EVENT_WHOLE
#undef PARTICLE_REAL
#undef PARTICLE_WHOLE
#undef EMITTER_REAL
#undef EMITTER_WHOLE
#undef SPRAY_REAL
#undef PROJECT_COUNT
#undef ELEMENT_NUMBER
#undef CHECK_BOX
#undef LIST_CHOICE

// The limit of the number at `offset` of a record (of an event, of the type whose field it is:
// the types share the event's data words). Used in constant expressions by the dialogs' field
// tables: a field without a limit does not compile.
constexpr const PROJECT_LIMIT& ProjectLimit(PROJECT_LIMIT_RECORD record, size_t offset,
                                            int32_t eventType = PROJECT_ANY_EVENT) {
    for (const PROJECT_LIMIT& limit : projectLimits)
        if (limit.record == record && limit.offset == offset && limit.eventType == eventType)
            return limit;
    throw "the number has no limit";
}

// An edit over a number, named and bounded by its limit: `at` is where the number lies in the
// record the dialog reads into, which may be a copy laid out otherwise. Integers are read as
// whole numbers and reals as reals unless `kind` says how else.
constexpr DIALOG_FIELD ProjectLimitField(int control, size_t at, const PROJECT_LIMIT& limit,
                                         const char* format, int typed,
                                         int read = DIALOG_READ_LIMIT,
                                         FIELD_KIND kind = FIELD_TEXT) {
    DIALOG_FIELD field;
    field.control = control;
    field.kind = kind != FIELD_TEXT            ? kind
                 : limit.kind == PROJECT_WHOLE ? FIELD_INTEGER
                                               : FIELD_REAL;
    field.offset = at;
    field.label = limit.label;
    field.format = format;
    field.low = limit.low;
    field.high = limit.high;
    field.limit = typed;
    field.readLimit = read;
    return field;
}

// Whether a value lies inside the limit's range, a real's as the f32 it is kept as; NaN and the
// infinities lie in none, and a fraction in no range of whole numbers or check box. A choice of an
// element of a list of the particle file lies also among the `listLength` elements of the layer's
// list, when its length is known (not -1); a method, in the Method list.
bool ProjectValueInLimit(const PROJECT_LIMIT& limit, double value, int listLength = -1);
// The number the limit names in its record, as a number.
double ProjectLimitValue(const PROJECT_LIMIT& limit, const void* record);
// How messages give a number: its name ("R (red) in Edit Trail Color"), a value (whole numbers
// with all their digits, others short) and the range ("a whole number from 0 to 255"; for a
// choice of a list of `listLength` elements, the choices the list offers).
struct PROJECT_LIMIT_WORDS {
    char name[160];
    char value[64];
    char range[160];
};
PROJECT_LIMIT_WORDS ProjectLimitWords(const PROJECT_LIMIT& limit, double value,
                                      int listLength = -1);

// The first number of the project outside its limit: where it lies ("layer 0, motion 1, event
// 2"), its value, the number and its range; empty when every number of the project's lists in
// use lies inside its limit.
std::string ProjectOutsideLimits(const CHARACTER_PROJECT& project);

// Why a text file of a package, read as the readers read it (up to `size` bytes), would give the
// project a number outside its limit (a fraction where a whole number belongs, which the readers
// would cut, among them), a choice beyond the list it chooses from, or more or fewer elements of
// a list than the file's count announces: the file, the line, its keyword, the value, the number
// with its dialog and the range. A motion script without its count of motions (an empty one
// among them) gives the layer no motions, which the next build would write: it is damaged too.
// Empty when the file gives none of these.
std::string CharacterFileDamage(PROJECT_LIMIT_FILE kind, ZD_MEMFILE* file, int32_t size,
                                const char* fileName);
// The same for the package "%s.chr" of the current folder, whose character type `typeIndex` was
// loaded from it: its script and every layer's motion script and particle file, as File > Open
// reads them back into the project.
std::string ProjectPackageDamage(const char* name, int typeIndex);
