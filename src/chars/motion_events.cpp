// Motion events, trails and the trail-quad pool.
#include "chars/motion_events.h"

#include <cstdio>
#include <cstring>

#include "chars/particles.h"
#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"

// Static storage leaves quads null and count zero, so CHR_FindFreeTrail finds no slot and every
// trail quad is dropped until the host sets both fields.
CHR_TRAIL_POOL chrTrailPool;

namespace {

// Vertex v of segment s of the entity's object where the entity's last transform put it; false
// when the object has no such vertex.
bool TrailPoint(const ZD_ENTITY* e, int32_t s, int32_t v, float out[3]) {
    const ZD_OBJECT* obj = e ? e->object : nullptr;
    // A null entity or object, a segment index outside the object, or a vertex index outside the
    // segment all end in false, and out is then left unwritten.
    if (!obj || s < 0 || s >= obj->segmentCount) return false;
    const ZD_SEGMENT* seg = &obj->segments[s];
    if (v < 0 || v >= seg->vertexCount) return false;
    const float point[3] = {seg->vertices[v].x, seg->vertices[v].y, seg->vertices[v].z};
    // The point goes through the segment's own world matrix, so it is only as current as the
    // entity's last transform.
    CHR_TransformPoint(&seg->world, point, out);
    return true;
}

// Both trail points of the character on the layer's entity.
bool TrailPoints(const CHR_CHARACTER* c, int layer, float p1[3], float p2[3]) {
    // The layer is bounded by the type's layer count before layerEntities is indexed.
    if (layer < 0 || layer >= c->type->numLayers) return false;
    const ZD_ENTITY* e = c->layerEntities[layer];
    // Both ends must resolve. When the first fails, the second is never computed and p2 stays
    // unwritten, so callers keep their stored points.
    return TrailPoint(e, c->trailSegment1, c->trailVertex1, p1) &&
           TrailPoint(e, c->trailSegment2, c->trailVertex2, p2);
}

void PlaySound(CHR_CHARACTER* c, const CHR_EVENT* event) {
    // The sample table lower-cases the name it is given: it gets a copy.
    char name[sizeof(event->sound.soundName) + 1] = {};
    // soundName may fill its whole field with no terminator. The extra zeroed byte of the copy
    // ends the string.
    memcpy(name, event->sound.soundName, sizeof(event->sound.soundName));
    int sample = SND_FindSample(name);
    if (sample < 0) return;
    SND_INSTANCE* instance = SND_CreateInstance(sample, 0);
    // A full instance table plays nothing.
    if (!instance) return;
    // Without 3D sound the instance plays unattached and with no distances. With it, the instance
    // follows layer 0's entity whatever layer fired the event.
    if (snd3DSound) {
        SND_AttachInstance(instance, c->layerEntities[0]);
        SND_SetInstanceDistances(instance, event->sound.minDistance, event->sound.maxDistance);
    }
    SND_PlayInstance(instance);
}

// Starts an emitter at the event's point of the layer, turned and scaled with the layer's
// entity. The opposite flag ("from the opponent") names a character this system does not know:
// such an emitter starts from this character, exactly like one without the flag.
void StartEmitter(CHR_CHARACTER* c, int layer, const CHR_EVENT* event) {
    const ZD_ENTITY* e = c->layerEntities[layer];
    const float* at = event->emitter.location;
    // The event's point is scaled per axis, then rotated, then moved by the entity's position. For
    // example, scale (2, 1, 1) turns (1, 0, 0) into (2, 0, 0) before the turn. The velocity is
    // rotated but never scaled.
    const float scaled[3] = {e->scale[0] * at[0], e->scale[1] * at[1], e->scale[2] * at[2]};
    float location[3], velocity[3];
    CHR_TransformPoint(&e->orientation, scaled, location);
    for (int a = 0; a < 3; ++a) location[a] += e->position[a];
    CHR_TransformPoint(&e->orientation, event->emitter.velocity, velocity);
    ZD_MATRIX orientation;
    ZD_MatrixIdentity(&orientation);
    int type = event->emitter.emitterType;
    // This is the system that CHR_FireEvents made current before any event fires, which is the
    // layer's own.
    const CHR_PARTICLE_SYSTEM* sys = chrParticleState.system;
    // Spray emitter types start turned by the entity's orientation times their spray angles. All
    // other types start with the identity, and so does an out-of-range type, which is passed on as
    // it is.
    if (type >= 0 && type < sys->maxEmitterTypes &&
        (sys->emitterTypes[type].flags & CHR_EMITTER_SPRAY)) {
        const float* angles = sys->emitterTypes[type].sprayAngles;
        ZD_MATRIX spray;
        ZD_MatrixRotation(&spray, angles[0], angles[1], angles[2]);
        zdMath.ZD_MatrixMultiply(&e->orientation, &spray, &orientation);
    }
    CHR_SpawnEmitter(type, location, velocity, &orientation);
}

// The reason an event cannot fire on the layer, or null.
const char* EventFault(const CHR_LAYER* layer, const CHR_EVENT* event) {
    if (event->type == CHR_EVENT_EMITTER) {
        const CHR_PARTICLE_SYSTEM* sys = layer->particleSystem;
        int type = event->emitter.emitterType;
        // An emitter event needs the layer to have a particle system and the type to be within it.
        if (!sys || type < 0 || type >= sys->maxEmitterTypes) return "names no emitter type";
    }
    // Inactive trail events are not checked, because firing one never reads its vertices.
    if (event->type == CHR_EVENT_TRAIL && event->trail.active) {
        const ZD_OBJECT* mesh = layer->mesh;
        const int32_t ends[2][2] = {{event->trail.segment1, event->trail.vertex1},
                                    {event->trail.segment2, event->trail.vertex2}};
        for (const auto& end : ends) {
            if (!mesh || end[0] < 0 || end[0] >= mesh->segmentCount) return "names no segment";
            if (end[1] < 0 || end[1] >= mesh->segments[end[0]].vertexCount)
                return "names no vertex";
        }
    }
    return nullptr;
}

} // namespace

void CHR_ProcessEvents(CHR_CHARACTER* c, int layer, int ticks) {
    // This is a half-open window. Frame 10 with 3 ticks fires events at frames 10, 11 and 12, so
    // back-to-back windows fire each frame once.
    CHR_FireEvents(c, layer, c->frame, c->frame + ticks);
}

void CHR_FireEvents(CHR_CHARACTER* c, int layer, int from, int to) {
    CHR_LAYER* l = &c->type->layers[layer];
    // The system is made current before any return, so emitters started later use this layer's
    // types.
    CHR_SetActiveParticleSystem(l->particleSystem);
    if (!l->motions || c->motion < 0 || c->motion >= CHR_MAX_MOTIONS) return;
    const CHR_MOTION* motion = &l->motions->motions[c->motion];
    // Events fire in table order. When two SPEED events fall in one window, the later one's speed
    // is the one kept.
    for (int32_t n = 0; n < motion->numEvents && motion->events; ++n) {
        const CHR_EVENT* event = &motion->events[n];
        if (event->frame < from || event->frame >= to) continue;
        switch (event->type) {
        case CHR_EVENT_SOUND:
            PlaySound(c, event);
            break;
        case CHR_EVENT_EMITTER:
            StartEmitter(c, layer, event);
            break;
        case CHR_EVENT_SPEED:
            memcpy(c->speed, event->speed.speed, sizeof(c->speed));
            break;
        case CHR_EVENT_TRAIL_COLOR:
            c->trailColor = event->trailColor.colour;
            break;
        case CHR_EVENT_TRAIL:
            // The ends are stored even for an inactive trail. Only an active one samples its start
            // points.
            c->trailActive = event->trail.active != 0;
            c->trailSegment1 = event->trail.segment1;
            c->trailVertex1 = event->trail.vertex1;
            c->trailSegment2 = event->trail.segment2;
            c->trailVertex2 = event->trail.vertex2;
            if (c->trailActive) CHR_StartTrail(c, layer);
            break;
        default: // COLLISION events are for game code
            break;
        }
    }
}

void CHR_StartTrail(CHR_CHARACTER* c, int layer) {
    float p1[3], p2[3];
    // When either vertex is missing, the stored points and trailLayer keep their old values.
    if (!TrailPoints(c, layer, p1, p2)) return;
    memcpy(c->trailPoint1, p1, sizeof(p1));
    memcpy(c->trailPoint2, p2, sizeof(p2));
    c->trailLayer = layer;
}

void CHR_UpdateTrail(CHR_CHARACTER* c) {
    float p1[3], p2[3];
    if (!TrailPoints(c, c->trailLayer, p1, p2)) return;
    // Each quad joins the stored points to the current ones, and the current ones are then stored.
    // Successive calls therefore chain quads edge to edge.
    CHR_AddTrailQuad(c->trailColor, c->trailPoint1, c->trailPoint2, p1, p2);
    memcpy(c->trailPoint1, p1, sizeof(p1));
    memcpy(c->trailPoint2, p2, sizeof(p2));
}

int CHR_FindFreeTrail() {
    // This is a linear scan for the lowest slot whose used is 0. A null array counts as no slot,
    // whatever the count.
    for (int32_t n = 0; n < chrTrailPool.count && chrTrailPool.quads; ++n)
        if (!chrTrailPool.quads[n].used) return n;
    return -1;
}

void CHR_AddTrailQuad(int colour, const float prev1[3], const float prev2[3], const float new1[3],
                      const float new2[3]) {
    int n = CHR_FindFreeTrail();
    if (n < 0) return;
    CHR_TRAIL_QUAD* q = &chrTrailPool.quads[n];
    q->used = 1;
    q->alpha = 255;
    const float* points[4] = {prev1, prev2, new1, new2};
    for (int k = 0; k < 4; ++k) {
        q->corners[k].x = points[k][0];
        q->corners[k].y = points[k][1];
        q->corners[k].z = points[k][2];
    }
    // Each of the six colour values gets the same colour.
    for (int32_t& value : q->colour) value = colour;
}

int CHR_CheckMotionEvents(int typeIndex, int layer) {
    const CHR_LAYER* l = &chrTypes.types[typeIndex].layers[layer];
    if (!l->motions) return 1;
    // The whole motion array is walked, and the first faulty event of any motion ends the check.
    for (const CHR_MOTION& motion : l->motions->motions) {
        for (int32_t n = 0; n < motion.numEvents && motion.events; ++n) {
            const char* fault = EventFault(l, &motion.events[n]);
            if (!fault) continue;
            char message[96];
            // The motion name is capped at 27 characters, and snprintf cuts anything past the
            // 96-byte buffer.
            snprintf(message, sizeof(message), "Event %d of motion %.27s %s", (int)n, motion.name,
                     fault);
            return CHR_ReportLoadError(message, l->motFile);
        }
    }
    return 1;
}
