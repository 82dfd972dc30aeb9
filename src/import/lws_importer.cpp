// The LWS importer: a first pass counts the scene's objects, a second builds one segment per
// object with its key tracks and reads the camera; parents and the camera's target are checked
// and linked at the end.
#include "import/lws_importer.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/files/memfile.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "import/import_state.h"
#include "import/lwo_importer.h"
#include "import/object_fixups.h"
#include "platform/win32/files.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// The field of view every scene-camera key gets, in radians.
constexpr float kCameraKeyFov = 1.0471667f;
// Characters kept of a line; the rest of a longer line is dropped.
constexpr int kLineLength = 126;

// The scene's text, line by line.
struct Lines {
    ZD_MEMFILE* file;
    int32_t number = 0; // of the line in hand, 1 for the first
    char line[kLineLength + 1] = {};
};

// Reads the next line into the buffer (CR dropped); false at the end of the file.
bool NextLine(Lines& r) {
    if (ZD_MemFileEof(r.file)) return false;
    int n = 0;
    while (!ZD_MemFileEof(r.file)) {
        const char c = ZD_MemFileGetc(r.file);
        if (c == '\n') break;
        if (c != '\r' && n < kLineLength) r.line[n++] = c;
    }
    r.line[n] = 0;
    r.number++;
    return true;
}

bool Starts(const char* line, const char* keyword) {
    return strncmp(line, keyword, strlen(keyword)) == 0;
}

bool IsObjectLine(const char* line) {
    return Starts(line, "LoadObject") || Starts(line, "AddNullObject");
}

// The numbers of a line, read one after another; a field that is missing or is not a (finite)
// number clears `ok`. Fields after the last one asked for are ignored.
struct Fields {
    const char* at;
    bool ok = true;

    // The next blank-separated word, or null.
    const char* Word() {
        while (*at == ' ' || *at == '\t') at++;
        return *at ? at : nullptr;
    }
    bool EndsWord(const char* end) { return *end == 0 || *end == ' ' || *end == '\t'; }
    int32_t Int() {
        const char* word = Word();
        char* end = nullptr;
        errno = 0;
        const long v = word ? strtol(word, &end, 10) : 0;
        if (!word || end == word || !EndsWord(end) || errno || v < INT32_MIN || v > INT32_MAX) {
            ok = false;
            return 0;
        }
        at = end;
        return (int32_t)v;
    }
    float Float() {
        const char* word = Word();
        char* end = nullptr;
        const float v = word ? strtof(word, &end) : 0.0f;
        if (!word || end == word || !EndsWord(end) || !std::isfinite(v)) {
            ok = false;
            return 0.0f;
        }
        at = end;
        return v;
    }
};

// One key as the scene gives it: the values of its first line, then frame, linear flag,
// tension, continuity and bias.
struct SceneKey {
    float value[9];
    int32_t frame;
    int32_t linear;
    float tcb[3];
};

// What one load keeps beside the combined object.
struct Scene {
    Lines lines;
    float scale;
    int32_t options;
    std::string folder; // the scene file's folder, with its separator; "" for the current one
    int32_t lastFrame = -1;
    bool hasLastFrame = false;
    int32_t maxKeyFrame = -1;
    ZD_OBJECT* obj = nullptr;
    int32_t capacity = 0;            // segments counted by the first pass
    int32_t built = 0;               // segments made so far
    std::vector<int32_t> parent;     // per segment: its ParentObject number (1-based), 0 none
    std::vector<int32_t> parentLine; // and the line that named it
    ZD_CAMERA* camera = nullptr;     // made by a ShowCamera block, listed at the end
    int32_t target = 0;              // its TargetObject number (1-based)
    int32_t targetLine = 0;
    // The material table before the scene's objects were loaded, put back when it is refused.
    std::vector<ZD_MATERIAL> materials;
};

// Refuses the scene with a reason that names the line in hand (printf-style after it).
__attribute__((format(printf, 2, 3))) bool Refuse(Scene& sc, const char* format, ...) {
    char reason[sizeof zdImport.error];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    if (sc.lines.number > 0)
        ZD_SetImportError("Line %d of the scene: %s", sc.lines.number, reason);
    else
        ZD_SetImportError("The scene: %s", reason);
    return false;
}

char* CopyString(const char* text) {
    const size_t length = strlen(text);
    char* copy = (char*)ZD_MALLOC(length + 1);
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

// ---- Keys ----------------------------------------------------------------------------------

// Reads n keys of two lines each, the first line with `values` numbers. Key lines past the end
// of the file end the track with the keys read in full.
bool ReadKeys(Scene& sc, int32_t n, int values, std::vector<SceneKey>* keys) {
    for (int32_t i = 0; i < n; i++) {
        SceneKey k = {};
        if (!NextLine(sc.lines)) return true;
        Fields first{sc.lines.line};
        for (int v = 0; v < values; v++) k.value[v] = first.Float();
        if (!first.ok) return Refuse(sc, "a key needs %d numbers.", values);
        if (!NextLine(sc.lines)) return true;
        Fields second{sc.lines.line};
        k.frame = second.Int();
        k.linear = second.Int();
        for (float& v : k.tcb) v = second.Float();
        if (!second.ok)
            return Refuse(sc, "a key needs its frame, linear flag, tension, continuity and bias.");
        // Positions are scaled and angles are taken relative to the key before: both must stay
        // numbers.
        const float* before = keys->empty() ? nullptr : keys->back().value;
        for (int v = 0; v < 3 && v < values; v++)
            if (!std::isfinite(k.value[v] * sc.scale))
                return Refuse(sc, "a key's position is too large for the scale.");
        for (int v = 3; v < 6 && v < values; v++)
            if (!std::isfinite(k.value[v] - (before ? before[v] : 0.0f)))
                return Refuse(sc, "a key's angle is too large.");
        if (k.frame > sc.maxKeyFrame) sc.maxKeyFrame = k.frame;
        keys->push_back(k);
    }
    return true;
}

// Skips to the line of the motion keyword, then over the channel count; reads the key count
// and the keys. A motion missing before the next object or camera gives no keys.
bool ReadMotion(Scene& sc, const char* keyword, int values, std::vector<SceneKey>* keys,
                bool* pending) {
    *pending = NextLine(sc.lines);
    while (*pending && !Starts(sc.lines.line, keyword)) {
        if (IsObjectLine(sc.lines.line) || Starts(sc.lines.line, "ShowCamera")) return true;
        *pending = NextLine(sc.lines);
    }
    if (!*pending) return true;
    if (!NextLine(sc.lines) || !NextLine(sc.lines)) {
        *pending = false;
        return true;
    }
    Fields count{sc.lines.line};
    const int32_t n = count.Int();
    if (!count.ok || n < 0) return Refuse(sc, "the key count of a motion is not a count.");
    if (!ReadKeys(sc, n, values, keys)) return false;
    *pending = NextLine(sc.lines);
    return true;
}

// The header every key of a track shares.
template <typename Key> void SetKeyHeader(Key& key, const SceneKey& k) {
    key.frame = k.frame;
    key.flags = k.linear ? ZD_KEY_LINEAR : 0;
    key.tension = k.tcb[0];
    key.continuity = k.tcb[1];
    key.bias = k.tcb[2];
}

// Turns the vector by the matrix, through the engine's work point.
void TurnAxis(float axis[3], const ZD_MATRIX* m) {
    memcpy(zdEngine.workPoint, axis, sizeof(float) * 3);
    ZD_TransformWorkPoint(m);
    memcpy(axis, zdEngine.workPoint, sizeof(float) * 3);
}

// Each key's rotation relative to the key before, from the scene's absolute heading, pitch and
// bank: heading turns about the fixed y axis, pitch about the x axis turned by the heading, bank
// about the z axis turned by both.
void MakeRotationKeys(const std::vector<SceneKey>& keys, ZD_ROTATION_KEY* out) {
    float pitchAxis[3] = {1, 0, 0}, bankAxis[3] = {0, 0, 1};
    const ZD_VECTOR headingAxis = {0, 1, 0};
    float previous[3] = {};
    for (size_t i = 0; i < keys.size(); i++) {
        const float* angles = &keys[i].value[3];
        ZD_MATRIX turn;
        ZD_QUATERNION qh, qp, qb, qhp;
        const float dh = angles[0] - previous[0];
        ZD_QuatFromAxisAngle(&qh, &headingAxis, (float)(-dh * kDegreesToRadians));
        ZD_MatrixRotation(&turn, 0, dh, 0);
        TurnAxis(pitchAxis, &turn);
        TurnAxis(bankAxis, &turn);
        const float dp = angles[1] - previous[1];
        const ZD_VECTOR pitch = {pitchAxis[0], pitchAxis[1], pitchAxis[2]};
        ZD_QuatFromAxisAngle(&qp, &pitch, (float)(-dp * kDegreesToRadians));
        ZD_MatrixRotation(&turn, dp, 0, 0);
        TurnAxis(bankAxis, &turn);
        const float db = angles[2] - previous[2];
        const ZD_VECTOR bank = {bankAxis[0], bankAxis[1], bankAxis[2]};
        ZD_QuatFromAxisAngle(&qb, &bank, (float)(-db * kDegreesToRadians));
        ZD_QuatMultiply(&qhp, &qh, &qp);
        SetKeyHeader(out[i], keys[i]);
        ZD_QuatMultiply(&out[i].delta, &qhp, &qb);
        memcpy(previous, angles, sizeof previous);
    }
}

// The segment's three tracks from the scene's keys; its local matrix is the translation to the
// first key's position (none for a motion without keys).
bool SetObjectKeys(Scene& sc, ZD_SEGMENT* seg, const std::vector<SceneKey>& keys) {
    ZD_MatrixIdentity(&seg->local);
    if (keys.empty()) return true;
    const size_t n = keys.size();
    seg->positionKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(n * sizeof(ZD_VECTOR_KEY));
    seg->scaleKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(n * sizeof(ZD_VECTOR_KEY));
    seg->rotationKeys = (ZD_ROTATION_KEY*)ZD_MALLOC(n * sizeof(ZD_ROTATION_KEY));
    // The counts make the segment own what was allocated, so freeing it frees every array.
    seg->positionKeyCount = seg->positionKeys ? (int32_t)n : 0;
    seg->scaleKeyCount = seg->scaleKeys ? (int32_t)n : 0;
    seg->rotationKeyCount = seg->rotationKeys ? (int32_t)n : 0;
    if (!seg->positionKeys || !seg->scaleKeys || !seg->rotationKeys)
        return Refuse(sc, "not enough memory for the keys.");
    for (size_t i = 0; i < n; i++) {
        SetKeyHeader(seg->positionKeys[i], keys[i]);
        SetKeyHeader(seg->scaleKeys[i], keys[i]);
        for (int c = 0; c < 3; c++) {
            seg->positionKeys[i].value[c] = keys[i].value[c] * sc.scale;
            seg->scaleKeys[i].value[c] = keys[i].value[6 + c];
        }
    }
    MakeRotationKeys(keys, seg->rotationKeys);
    const float* p = seg->positionKeys[0].value;
    ZD_MatrixTranslation(&seg->local, p[0], p[1], p[2]);
    return true;
}

// ---- Objects -------------------------------------------------------------------------------

bool IsAbsolute(const char* path) {
    return path[0] == '/' || path[0] == '\\' || (isalpha((unsigned char)path[0]) && path[1] == ':');
}

// The file a scene's object path names: the path from the current folder, else from the scene's
// folder or the folder above it (LightWave's content folder holds the scenes' and objects'
// folders side by side), else the bare file name beside the scene. The path itself when none
// exists (an entry of an open library).
std::string FindObjectFile(const Scene& sc, const char* path) {
    std::vector<std::string> candidates = {path};
    if (!IsAbsolute(path)) {
        candidates.push_back(sc.folder + path);
        candidates.push_back(sc.folder + "../" + path);
    }
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    candidates.push_back(sc.folder + name);
    for (const std::string& c : candidates)
        if (PathExists(c.c_str())) return c;
    return path;
}

// "LoadObject": the object's first segment, loaded from its LWO2 file.
bool LoadSceneObject(Scene& sc, ZD_SEGMENT* seg) {
    char path[kLineLength + 1];
    const char* text = sc.lines.line + strlen("LoadObject");
    if (*text == ' ') text++;
    strcpy(path, text);
    ZD_TrimLWSPath(path);
    if (!path[0]) return Refuse(sc, "LoadObject names no file.");
    const std::string file = FindObjectFile(sc, path);
    ZD_OBJECT* part = ZD_LoadLWO(file.c_str(), sc.scale, sc.options);
    if (!part) {
        // ZD_LoadLWO's reason is overwritten by the scene's, so it is copied first.
        char why[sizeof zdImport.error];
        snprintf(why, sizeof why, "%s", ZD_ImportError());
        if (!PathExists(file.c_str())) return Refuse(sc, "Cannot find %s.", path);
        return Refuse(sc, "cannot load %s: %s", path, why);
    }
    ZD_CalcFaceNormals(part);
    ZD_CalcVertexNormals(part);
    *seg = part->segments[0];
    part->segments[0] = ZD_SEGMENT{};
    ZD_FreeObject(part);
    seg->name = CopyString(path);
    return seg->name || Refuse(sc, "not enough memory for the object.");
}

// "AddNullObject": a segment of one vertex at the origin and no faces, named by the line's
// second word.
bool AddNullObject(Scene& sc, ZD_SEGMENT* seg) {
    char name[kLineLength + 1] = {};
    const char* at = sc.lines.line + strlen("AddNullObject");
    while (*at == ' ' || *at == '\t') at++;
    size_t length = 0;
    while (at[length] && at[length] != ' ' && at[length] != '\t') length++;
    memcpy(name, at, length);
    seg->name = CopyString(name);
    seg->vertices = (ZD_VERTEX*)ZD_MALLOC(sizeof(ZD_VERTEX));
    seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC(sizeof(ZD_SCREEN_VERTEX));
    if (!seg->name || !seg->vertices || !seg->work)
        return Refuse(sc, "not enough memory for the null object.");
    seg->vertexCount = 1;
    seg->vertices[0].work = seg->work;
    return true;
}

// One object of the scene, from its LoadObject or AddNullObject line in hand to the line that
// ends its block; *pending says whether a line not yet handled is in hand.
bool ReadObject(Scene& sc, bool* pending) {
    const int32_t index = sc.built++;
    ZD_SEGMENT* seg = &sc.obj->segments[index];
    const bool loaded = Starts(sc.lines.line, "LoadObject");
    if (!(loaded ? LoadSceneObject(sc, seg) : AddNullObject(sc, seg))) return false;
    seg->index = index;
    seg->flags = 0;
    sc.parent.push_back(0);
    sc.parentLine.push_back(0);

    std::vector<SceneKey> keys;
    if (!ReadMotion(sc, "ObjectMotion", 9, &keys, pending) || !SetObjectKeys(sc, seg, keys))
        return false;
    // The object's settings run to its ShadowOptions line or the next object.
    while (*pending && !IsObjectLine(sc.lines.line) && !Starts(sc.lines.line, "ShowCamera")) {
        const char* line = sc.lines.line;
        if (Starts(line, "ShadowOptions")) {
            *pending = NextLine(sc.lines);
            return true;
        }
        Fields f{line + strcspn(line, " \t")};
        if (Starts(line, "PivotPoint")) {
            float pivot[3];
            for (float& p : pivot) p = f.Float() * sc.scale;
            if (!f.ok) return Refuse(sc, "PivotPoint needs three numbers.");
            for (float p : pivot)
                if (!std::isfinite(p)) return Refuse(sc, "the pivot is too large for the scale.");
            memcpy(seg->pivot, pivot, sizeof pivot);
            const float* first = seg->positionKeyCount ? seg->positionKeys[0].value : nullptr;
            ZD_MatrixTranslation(&seg->local, (first ? first[0] : 0) - pivot[0],
                                 (first ? first[1] : 0) - pivot[1],
                                 (first ? first[2] : 0) - pivot[2]);
        } else if (Starts(line, "ParentObject")) {
            const int32_t k = f.Int();
            if (!f.ok) return Refuse(sc, "ParentObject needs an object number.");
            sc.parent[(size_t)index] = k;
            sc.parentLine[(size_t)index] = sc.lines.number;
        } else if (Starts(line, "EndBehavior")) {
            const int32_t behaviour = f.Int();
            if (!f.ok) return Refuse(sc, "EndBehavior needs a number.");
            if (behaviour == 2) seg->flags |= ZD_SEGMENT_LOOP_KEYS;
        }
        *pending = NextLine(sc.lines);
    }
    return true;
}

// ---- The camera ------------------------------------------------------------------------------

// "ShowCamera": a camera with the scene's position keys, its target object and loop flag. It
// replaces one an earlier ShowCamera of the scene made.
bool ReadCamera(Scene& sc, bool* pending) {
    ZD_FreeCamera(sc.camera);
    sc.targetLine = 0;
    sc.camera = ZD_AllocCamera();
    if (!sc.camera) return Refuse(sc, "not enough memory for the camera.");
    ZD_CAMERA* cam = ZD_InitCamera(sc.camera);
    std::vector<SceneKey> keys;
    if (!ReadMotion(sc, "CameraMotion", 3, &keys, pending)) return false;
    if (!keys.empty()) {
        cam->keys = (ZD_CAMERA_KEY*)ZD_MALLOC(keys.size() * sizeof(ZD_CAMERA_KEY));
        if (!cam->keys) return Refuse(sc, "not enough memory for the camera keys.");
        cam->keyCount = (int32_t)keys.size();
        for (size_t i = 0; i < keys.size(); i++) {
            ZD_CAMERA_KEY& key = cam->keys[i];
            SetKeyHeader(key, keys[i]);
            for (int c = 0; c < 3; c++) key.position[c] = keys[i].value[c] * sc.scale;
            key.fov = kCameraKeyFov;
        }
    }
    while (*pending && !IsObjectLine(sc.lines.line) && !Starts(sc.lines.line, "ShowCamera")) {
        const char* line = sc.lines.line;
        Fields f{line + strcspn(line, " \t")};
        if (Starts(line, "TargetObject")) {
            const int32_t k = f.Int();
            if (!f.ok) return Refuse(sc, "TargetObject needs an object number.");
            sc.target = k;
            sc.targetLine = sc.lines.number;
            cam->flags |= ZD_CAMERA_TARGET_MODE | ZD_CAMERA_TARGET_SEGMENT;
            *pending = NextLine(sc.lines);
            return true;
        }
        if (Starts(line, "EndBehavior")) {
            const int32_t behaviour = f.Int();
            if (!f.ok) return Refuse(sc, "EndBehavior needs a number.");
            if (behaviour == 2) cam->flags |= ZD_CAMERA_LOOP_KEYS;
        }
        *pending = NextLine(sc.lines);
    }
    return true;
}

// ---- Passes ----------------------------------------------------------------------------------

// First pass: the first and last frame and the number of objects. A file that does not start
// like a scene of version 1 is refused.
bool ZD_CountLWSObjects(Scene& sc) {
    if (!NextLine(sc.lines) || strncmp(sc.lines.line, "LWSC", 4) != 0)
        return Refuse(sc, "this is not a LightWave scene (it does not begin with LWSC).");
    if (NextLine(sc.lines)) {
        Fields version{sc.lines.line};
        const int32_t v = version.Int();
        // Version 2 on keeps each channel's keys apart (envelopes): another layout entirely.
        if (version.ok && v >= 2)
            return Refuse(sc,
                          "the scene is in a format of LightWave 5.6 or later (version %d); "
                          "only scenes of version 1 (LightWave 5.5 and earlier) are read.",
                          v);
    }
    int64_t objects = 0;
    bool hasFirstFrame = false;
    while (NextLine(sc.lines)) {
        const char* line = sc.lines.line;
        Fields f{line + strcspn(line, " \t")};
        if (!hasFirstFrame && Starts(line, "FirstFrame")) {
            f.Int();
            if (!f.ok) return Refuse(sc, "FirstFrame needs a frame number.");
            hasFirstFrame = true;
        } else if (!sc.hasLastFrame && Starts(line, "LastFrame")) {
            sc.lastFrame = f.Int();
            if (!f.ok) return Refuse(sc, "LastFrame needs a frame number.");
            sc.hasLastFrame = true;
        } else if (IsObjectLine(line) && ++objects > ZD_IMPORT_MAX_SEGMENTS) {
            return Refuse(sc, "the scene has more than %d objects.", ZD_IMPORT_MAX_SEGMENTS);
        }
    }
    sc.capacity = (int32_t)objects;
    return true;
}

// Second pass: the objects and the camera.
bool ZD_BuildLWSObject(Scene& sc) {
    bool pending = NextLine(sc.lines);
    while (pending) {
        if (IsObjectLine(sc.lines.line)) {
            if (sc.built >= sc.capacity) return Refuse(sc, "an object the first pass missed.");
            if (!ReadObject(sc, &pending)) return false;
        } else if (Starts(sc.lines.line, "ShowCamera")) {
            if (!ReadCamera(sc, &pending)) return false;
        } else {
            pending = NextLine(sc.lines);
        }
    }
    return true;
}

// An object on a loop of parents (all of them objects of the scene), or -1 when there is none.
// Each object is walked once, so long chains of parents cost no more than short ones.
int32_t FindParentLoop(const Scene& sc) {
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state((size_t)sc.built, kNew);
    const auto up = [&](int32_t i) { return sc.parent[(size_t)i] - 1; };
    for (int32_t i = 0; i < sc.built; i++) {
        int32_t at = i;
        for (; at >= 0 && state[(size_t)at] == kNew; at = up(at)) state[(size_t)at] = kOnPath;
        if (at >= 0 && state[(size_t)at] == kOnPath) return at;
        for (at = i; at >= 0 && state[(size_t)at] == kOnPath; at = up(at))
            state[(size_t)at] = kDone;
    }
    return -1;
}

// Checks every parent and the camera's target, then appends each segment as the last child of
// its parent.
bool LinkHierarchy(Scene& sc) {
    const int32_t n = sc.built;
    // Objects are numbered from 1; "ParentObject 0" names no parent.
    for (int32_t i = 0; i < n; i++) {
        const int32_t k = sc.parent[(size_t)i];
        sc.lines.number = sc.parentLine[(size_t)i];
        if (k < 0 || k > n)
            return Refuse(sc, "ParentObject names object %d; the scene has %d.", k, n);
        if (k == i + 1) return Refuse(sc, "object %d is named as its own parent.", k);
    }
    const int32_t loop = FindParentLoop(sc);
    if (loop >= 0) {
        sc.lines.number = sc.parentLine[(size_t)loop];
        return Refuse(sc, "ParentObject makes object %d its own ancestor.", loop + 1);
    }
    if (sc.camera && sc.targetLine) {
        sc.lines.number = sc.targetLine;
        if (sc.target < 1 || sc.target > n)
            return Refuse(sc, "TargetObject names object %d; the scene has %d.", sc.target, n);
        sc.camera->reserved[1] = sc.target - 1;
    }
    ZD_SEGMENT* segments = sc.obj->segments;
    // The last child of each segment, so that a long list of children is not walked per child.
    std::vector<ZD_SEGMENT*> lastChild((size_t)n, nullptr);
    for (int32_t i = 0; i < n; i++) {
        const int32_t p = sc.parent[(size_t)i] - 1;
        if (p < 0) continue;
        ZD_SEGMENT* seg = &segments[i];
        ZD_SEGMENT*& last = lastChild[(size_t)p];
        (last ? last->sibling : segments[p].child) = seg;
        last = seg;
        seg->parent = &segments[p];
        seg->flags |= ZD_SEGMENT_HAS_PARENT;
    }
    return true;
}

// The scene's camera replaces the engine's cameras, which are freed.
void ListCamera(Scene& sc) {
    while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
    sc.camera->lastKeyFrame = sc.obj->lastKeyFrame;
    ZD_AddCamera(sc.camera);
    sc.camera = nullptr;
}

// Puts the material table back as it was before the scene: the records the scene's objects
// changed, and the ones they added freed.
void RestoreMaterials(const Scene& sc) {
    const size_t kept = sc.materials.size();
    for (int32_t i = 0; i < zdMaterials.materialCount; i++) {
        if ((size_t)i < kept)
            zdMaterials.materials[i] = sc.materials[(size_t)i];
        else
            zdMaterials.materials[i].name[0] = 0;
    }
    ZD_MaterialRecordsChanged();
}

std::string FolderOf(const char* name) {
    const char* end = name;
    for (const char* p = name; *p; p++)
        if (*p == '/' || *p == '\\') end = p + 1;
    return std::string(name, end);
}

// Reads the opened scene into sc.obj; false with the reason when it is refused.
bool ReadScene(Scene& sc) {
    if (!ZD_CountLWSObjects(sc)) return false;
    sc.obj = ZD_AllocObject();
    if (!sc.obj) return Refuse(sc, "An error has occurred when allocating the combined object.");
    if (sc.capacity > 0) {
        sc.obj->segments = (ZD_SEGMENT*)ZD_MALLOC((size_t)sc.capacity * sizeof(ZD_SEGMENT));
        if (!sc.obj->segments)
            return Refuse(sc, "An error has occurred when allocating the combined object.");
        sc.obj->segmentCount = sc.capacity;
    }
    ZD_MemFileSeek(sc.lines.file, 0, ZD_SEEK_SET);
    sc.lines.number = 0;
    if (!ZD_BuildLWSObject(sc)) return false;
    // Segments the second pass did not reach (an object line swallowed as a motion's channel
    // count) are not part of the object.
    sc.obj->segmentCount = sc.built;
    sc.obj->lastKeyFrame = sc.hasLastFrame ? sc.lastFrame : sc.maxKeyFrame;
    return LinkHierarchy(sc);
}

} // namespace

void ZD_TrimLWSPath(char* path) {
    size_t skip = 0;
    while (path[skip] == ' ' || path[skip] == '"') skip++;
    size_t length = strlen(path + skip);
    memmove(path, path + skip, length + 1);
    while (length > 0) {
        const unsigned char c = (unsigned char)path[length - 1];
        if (c != ' ' && c != '"' && isprint(c)) break;
        path[--length] = 0;
    }
}

ZD_OBJECT* ZD_LoadLWS(const char* name, float scale, int32_t options) {
    ZD_BeginImport(nullptr, scale, options);
    if (!ZD_ImportScaleUsable(scale)) return nullptr;
    ZD_MEMFILE* file = name ? ZD_MemFileOpen(name) : nullptr;
    if (!file) {
        ZD_SetImportError("Cannot open the file %s.", name ? name : "");
        return nullptr;
    }
    Scene sc;
    sc.lines.file = file;
    sc.scale = scale;
    sc.options = options;
    sc.folder = FolderOf(name);
    if (zdMaterials.materials)
        sc.materials.assign(zdMaterials.materials,
                            zdMaterials.materials + zdMaterials.materialCount);
    // The scene's objects get no hardware-path data of their own: the combined object gets it.
    const int32_t transformMode = zdRenderState.transformMode;
    zdRenderState.transformMode = 0;
    const bool read = ReadScene(sc);
    zdRenderState.transformMode = transformMode;
    ZD_MemFileClose(file);
    char reason[sizeof zdImport.error];
    snprintf(reason, sizeof reason, "%s", ZD_ImportError());
    ZD_OBJECT* obj = sc.obj;
    if (read) obj->name = CopyString(name);
    if (read && !obj->name) snprintf(reason, sizeof reason, "Not enough memory to read the scene.");
    // The scene's values, as an object file would hold them.
    ZD_CAMERA* cameras[1] = {sc.camera};
    if (read && obj->name && !ZD_ImportedObjectFits(obj, cameras, sc.camera ? 1 : 0))
        snprintf(reason, sizeof reason, "%s", ZD_ImportError());
    else if (read && obj->name)
        reason[0] = 0;
    if (!read || reason[0]) {
        ZD_FreeObject(obj);
        ZD_FreeCamera(sc.camera);
        RestoreMaterials(sc);
        ZD_BeginImport(nullptr, scale, options);
        ZD_SetImportError("%s", reason);
        return nullptr;
    }
    if (sc.camera) ListCamera(sc);
    if (transformMode && zdRenderLinks.buildObjectTnl) zdRenderLinks.buildObjectTnl(obj);
    ZD_SetImportError("%s", "");
    return obj;
}
