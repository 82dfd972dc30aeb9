// The character project record, its project file, the folder scans, and Open.
#include "tools/tavrine/character_project.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/sound_3d.h"
#include "chars/character_script.h"
#include "chars/character_types.h"
#include "chars/particles.h"
#include "engine/files/keyword_file.h"
#include "engine/files/library_handlers.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/windows.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/preview_slots.h"
#include "tools/tavrine/project_limits.h"

// The particle file's reader sets the engine's flags in the project's particle records.
static_assert(PARTICLE_FLAG_MOVEMENT == CHR_PARTICLE_MOVEMENT &&
              PARTICLE_FLAG_GRAVITY == CHR_PARTICLE_GRAVITY &&
              PARTICLE_FLAG_ALPHA == CHR_PARTICLE_ALPHA &&
              PARTICLE_FLAG_TIME_LIMIT == CHR_PARTICLE_TIME_LIMIT &&
              PARTICLE_FLAG_ANIMATION == CHR_PARTICLE_ANIMATION &&
              PARTICLE_FLAG_LOOPING == CHR_PARTICLE_LOOP &&
              PARTICLE_FLAG_SCALE == CHR_PARTICLE_SCALE && PARTICLE_FLAG_DRAG == CHR_PARTICLE_DRAG);
// The same holds for the emitter records; a flag that differed would stop the build instead of
// being misread.
static_assert(EMITTER_FLAG_MOVEMENT == CHR_EMITTER_MOVEMENT &&
              EMITTER_FLAG_ROTATION == CHR_EMITTER_ROTATION &&
              EMITTER_FLAG_GRAVITY == CHR_EMITTER_GRAVITY &&
              EMITTER_FLAG_COLLISION == CHR_EMITTER_COLLISION &&
              EMITTER_FLAG_RANDOM_DISTANCE == CHR_EMITTER_RANDOM_DISTANCE &&
              EMITTER_FLAG_RANDOM_VELOCITY == CHR_EMITTER_RANDOM_VELOCITY &&
              EMITTER_FLAG_TIME_LIMIT == CHR_EMITTER_TIME_LIMIT &&
              EMITTER_FLAG_SPRAY == CHR_EMITTER_SPRAY);

namespace {

// The largest project file read: three short lines.
constexpr long kProjectFileLimit = 4096;

// Copies text into a fixed field, cut to fit and terminated.
template <size_t N> void CopyField(char (&field)[N], const char* text) {
    // snprintf keeps at most N - 1 characters and always terminates. With N of 32, a 40-character
    // text keeps its first 31. A null text gives an empty field.
    snprintf(field, N, "%s", text ? text : "");
}

int Clamp(int value, int high) {
    // Example: Clamp(-2, 8) is 0 and Clamp(11, 8) is 8. Callers pass a count's maximum, or a
    // maximum minus 1 for an index.
    return value < 0 ? 0 : value > high ? high : value;
}

// A real of the engine as the whole number the project keeps: cut towards zero and held where
// every whole number is also a real, so that the next build writes back what was read.
int32_t ExactWhole(float value) {
    // NaN would pass through the clamp, so it is caught first and taken as 0.
    if (std::isnan(value)) return 0;
    const float held =
        std::clamp(value, (float)-PROJECT_EXACT_REAL_LIMIT, (float)PROJECT_EXACT_REAL_LIMIT);
    // The conversion cuts towards zero: 12.7 gives 12 and -3.9 gives -3.
    return (int32_t)held;
}

// The motion lists of every layer in use from the files matching the pattern.
void ScanMotions(const char* pattern) {
    // Only the layers in use are emptied; layers past the count keep their motions.
    const int layers = ProjectLayerCount();
    for (int l = 0; l < layers; ++l) characterEditor.project.layers[l].motionCount = 0;
    for (const std::string& file : ListMatchingNames(pattern)) {
        // Every layer receives the same list, so layer 0's count stands for all. Once it is full,
        // no later file can add anything.
        if (characterEditor.project.layers[0].motionCount >= PROJECT_MAX_MOTIONS) break;
        // GetFileAttributes returns INVALID_FILE_ATTRIBUTES, which has every bit set, for a file
        // it cannot read. Such a file is skipped like a folder.
        if (GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
        // The last four characters, the extension, are dropped and the rest upper-cased: walk.zdb
        // becomes WALK. A name of four or fewer characters gives an empty motion name.
        std::string name = file.substr(0, file.size() > 4 ? file.size() - 4 : 0);
        for (char& c : name) c = (char)toupper((unsigned char)c);
        for (int l = 0; l < layers; ++l) {
            PROJECT_LAYER& layer = characterEditor.project.layers[l];
            if (layer.motionCount >= PROJECT_MAX_MOTIONS) continue;
            CopyField(layer.motions[layer.motionCount].name, name.c_str());
            ++layer.motionCount;
        }
    }
}

// The first blank-separated word of a line into `word` (at most size - 1 characters); false when
// the line holds none or the word does not fit.
bool LineWord(const std::string& line, char* word, size_t size) {
    // Carriage returns count as blanks, so lines ending in CR LF read the same as lines ending in
    // LF.
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) return false;
    const size_t end = line.find_first_of(" \t\r", start);
    const std::string text = line.substr(start, end == std::string::npos ? end : end - start);
    // A word too long is refused, not cut. With size 16, a 16-character word fails, since the
    // terminator also needs room.
    if (text.size() >= size) return false;
    memcpy(word, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

void ClearCharacterProject() {
    // Every count becomes 0 and every text empty, so no layer, motion or event remains.
    memset(&characterEditor.project, 0, sizeof characterEditor.project);
}

int ProjectLayerCount() {
    return Clamp(characterEditor.project.layerCount, PROJECT_MAX_LAYERS);
}

bool ValidCharacterName(const char* name) {
    const size_t length = name ? strlen(name) : 0;
    // A name of 1 to PROJECT_NAME_MAX letters, digits, '_' or '-' is accepted. An empty or null
    // name is not.
    if (length < 1 || length > PROJECT_NAME_MAX) return false;
    for (size_t i = 0; i < length; ++i)
        if (!isalnum((unsigned char)name[i]) && name[i] != '_' && name[i] != '-') return false;
    return true;
}

std::string NameRefusal(const char* label, const std::string& name, size_t limit) {
    char text[400];
    // Length is checked before blanks, so a name both too long and blank-holding is refused for
    // its length. %.200s cuts the shown name so the sentence fits the 400 bytes.
    if (name.size() > limit) {
        snprintf(text, sizeof text,
                 "%s holds at most %zu characters: %.200s has %zu. Give it a shorter name.", label,
                 limit, name.c_str(), name.size());
        return text;
    }
    if (name.find_first_of(" \t") != std::string::npos) {
        snprintf(text, sizeof text,
                 "%s cannot hold a blank: %.200s would be read back only up to its first blank.",
                 label, name.c_str());
        return text;
    }
    // Empty means the name may be kept.
    return "";
}

bool WriteProjectFile(const char* path) {
    char text[400];
    // The three lines ReadProjectFile expects: the name, the folder and the type number.
    snprintf(text, sizeof text, "%s\n%s\n%i\n", characterEditor.project.name,
             characterEditor.project.folder, characterEditor.project.projectFileType);
    if (WriteTextFile(path, text)) return true;
    // Inside a set the command that opened it tells.
    if (ZdReplacementSetOpen()) return false;
    const std::string shown = "Error saving project file.\n" + TargetFailure(path, errno);
    MessageBox(shellState.mainWindow, shown.c_str(), "File Creation Error", MB_OK);
    return false;
}

bool ReadProjectFile(const char* path, PROJECT_FILE* out) {
    std::string why;
    // The reason is read and dropped; only the result is kept.
    return ReadProjectFile(path, out, &why);
}

bool ReadProjectFile(const char* path, PROJECT_FILE* out, std::string* why) {
    FILE* file = ZdFileOpen(path, "rb");
    if (!file) {
        *why = strerror(errno);
        return false;
    }
    *why = "it is not a character project file (three lines: the character's name, its folder "
           "and its type)";
    std::string text;
    char block[1024];
    size_t got;
    // Blocks are read while the text holds at most the limit, so a longer file stops after one
    // block past it. Example: a 5000-byte file stops at 5000 bytes and is refused, while a
    // 4096-byte file is read whole.
    while ((got = fread(block, 1, sizeof block, file)) > 0 &&
           (long)text.size() <= kProjectFileLimit)
        text.append(block, got);
    const bool failed = ferror(file) != 0 || (long)text.size() > kProjectFileLimit;
    // A read error replaces the sentence with the system's reason.
    if (ferror(file)) *why = strerror(errno);
    fclose(file);
    if (failed) return false;
    // A text file holds no NUL byte: one would cut a name short of what the next save writes.
    if (text.find('\0') != std::string::npos) return false;
    std::string lines[3];
    size_t at = 0;
    for (std::string& line : lines) {
        // Fewer than three lines is refused. The last line needs no newline: "GUY\n/f\n1" gives
        // GUY, /f and 1, but "GUY\n/f\n" has nothing left for the third line.
        if (at >= text.size()) return false;
        const size_t end = text.find('\n', at);
        line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    char name[sizeof out->name], folder[sizeof out->folder], type[16];
    // Only the first word of each line counts; the rest of the line is ignored.
    if (!LineWord(lines[0], name, sizeof name) || !LineWord(lines[2], type, sizeof type))
        return false;
    // The folder line only informs: a folder too long to keep is left out.
    if (!LineWord(lines[1], folder, sizeof folder)) folder[0] = 0;
    char* end = nullptr;
    // Read as long long, so the limit sees a value past int32_t's range whole, before the cast
    // below.
    const long long projectType = strtoll(type, &end, 10);
    // The whole word must be a number: "3x" leaves end at 'x', and "x" leaves end at its start.
    if (*end || end == type) return false;
    const PROJECT_LIMIT& typeLimit =
        ProjectLimit(LIMIT_IN_PROJECT, offsetof(CHARACTER_PROJECT, type));
    if (!ProjectValueInLimit(typeLimit, (double)projectType)) {
        const PROJECT_LIMIT_WORDS w = ProjectLimitWords(typeLimit, (double)projectType);
        char text[500];
        snprintf(text, sizeof text, "line %d holds %s as %s, where %s belongs",
                 typeLimit.argument + 1, w.value, w.name, w.range);
        *why = text;
        return false;
    }
    // The name forms the names of the files the project reads and writes beside it.
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\' || *c == ':' || *c == '.' || (unsigned char)*c < 0x20)
            return false;
    CopyField(out->name, name);
    CopyField(out->folder, folder);
    out->type = (int32_t)projectType;
    return true;
}

// On a refusal the record is left untouched; on success the read type becomes both its file type
// and its current type.
bool ReadProjectFile(const char* path) {
    PROJECT_FILE read;
    if (!ReadProjectFile(path, &read)) return false;
    CopyField(characterEditor.project.name, read.name);
    CopyField(characterEditor.project.folder, read.folder);
    characterEditor.project.projectFileType = read.type;
    characterEditor.project.type = characterEditor.project.projectFileType;
    return true;
}

void ScanBoneMotions() {
    ScanMotions("*.ZDB");
}

void Scan3dsMotions() {
    ScanMotions("*.3DS");
}

void LoadProjectSounds(bool report) {
    std::string refused;
    for (const std::string& file : ListMatchingNames("*.WAV")) {
        if (GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
        char name[256];
        CopyField(name, file.c_str());
        // A sound already loaded is passed over, so scanning the folder again loads nothing twice.
        if (SND_FindSample(name) != -1) continue;
        // Checked before the load, so a failed load can be told apart: a lack of free samples, or
        // a bad file.
        const bool full = SND_FindFreeSample() < 0;
        CopyField(name, file.c_str());
        if (SND_LoadWav(name) >= 0) continue;
        refused +=
            "\n" + file +
            (full ? ": the editor holds no more sounds" : ": it is damaged or not a PCM WAV file");
    }
    // With report false, refused sounds are dropped silently; ShowOpenProjectAgain reloads this
    // way.
    if (refused.empty() || !report) return;
    // The sounds stay in the folder (Build packs them) but no sound event can choose them.
    const std::string text =
        "These sounds of the character's folder could not be loaded, so no sound event can play "
        "them:" +
        refused;
    MessageBox(shellState.mainWindow, text.c_str(), "Sound Load Error", MB_OK);
}

void ClearLayerEvents() {
    // The current layer is clamped to a valid index, so a stored value out of range clears the
    // nearest bound's layer.
    PROJECT_LAYER& layer =
        characterEditor.project
            .layers[Clamp(characterEditor.project.currentLayer, PROJECT_MAX_LAYERS - 1)];
    // All motion slots are cleared, including those past motionCount.
    for (PROJECT_MOTION& motion : layer.motions) motion.eventCount = 0;
}

bool ImportCharacterType(int typeIndex) {
    // A refused type leaves the record untouched.
    if (!chrTypes.types || typeIndex < 0 || typeIndex >= chrTypes.count) return false;
    const CHR_TYPE& type = chrTypes.types[typeIndex];
    if (!type.name[0]) return false;
    // The layers are zeroed first, so any field the engine does not give stays 0 or empty.
    memset(characterEditor.project.layers, 0, sizeof characterEditor.project.layers);
    characterEditor.project.layerCount = Clamp(type.numLayers, PROJECT_MAX_LAYERS);
    characterEditor.project.maxHealth = ExactWhole(type.maxHealth);
    for (int axis = 0; axis < 3; ++axis) {
        characterEditor.project.scale[axis] = type.scale[axis];
        characterEditor.project.rotation[axis] = type.rotation[axis];
    }
    // The loop runs to the clamped count, which is never more than type.numLayers.
    for (int l = 0; l < characterEditor.project.layerCount && type.layers; ++l) {
        const CHR_LAYER& from = type.layers[l];
        PROJECT_LAYER& layer = characterEditor.project.layers[l];
        layer.active = from.active;
        layer.animationType = from.animationType;
        CopyField(layer.meshFile, from.meshFile);
        CopyField(layer.bonesFile, from.bonesFile);
        CopyField(layer.weightsFile, from.weightFile);
        CopyField(layer.motionFile, from.motFile);
        CopyField(layer.animationFile, from.animFile);
        CopyField(layer.particleFile, from.partFile);
        CopyField(layer.attachBone, from.attachBone);
        if (!from.motions) continue;
        layer.motionCount = Clamp(from.motions->count, PROJECT_MAX_MOTIONS);
        for (int m = 0; m < layer.motionCount; ++m) {
            const CHR_MOTION& engineMotion = from.motions->motions[m];
            PROJECT_MOTION& motion = layer.motions[m];
            CopyField(motion.name, engineMotion.name);
            // A motion with no event array gets no events, whatever numEvents says.
            motion.eventCount =
                engineMotion.events ? Clamp(engineMotion.numEvents, PROJECT_MAX_EVENTS) : 0;
            motion.startFrame = engineMotion.startFrame;
            motion.endFrame = engineMotion.endFrame;
            for (int e = 0; e < motion.eventCount; ++e) {
                const CHR_EVENT& from = engineMotion.events[e];
                PROJECT_EVENT& event = motion.events[e];
                event.type = from.type;
                event.frame = from.frame;
                switch (from.type) {
                case CHR_EVENT_SOUND:
                    CopyField(event.soundName, from.sound.soundName);
                    event.soundMinDistance = from.sound.minDistance;
                    event.soundMaxDistance = from.sound.maxDistance;
                    break;
                case CHR_EVENT_EMITTER:
                    event.emitter.emitterType = from.emitter.emitterType;
                    event.emitter.opposite = from.emitter.opposite;
                    for (int axis = 0; axis < 3; ++axis) {
                        event.emitter.location[axis] = from.emitter.location[axis];
                        event.emitter.velocity[axis] = from.emitter.velocity[axis];
                    }
                    break;
                case CHR_EVENT_COLLISION:
                    // The engine counts heights from 1: its 1 becomes 0, which the script writer
                    // writes as LOW.
                    event.collision.height = from.collision.height - 1;
                    // Example: a damage of 12.9 is kept as 12.
                    event.collision.damage = ExactWhole(from.collision.damage);
                    event.collision.hitDistance = from.collision.hitDistance;
                    break;
                case CHR_EVENT_SPEED:
                    for (int axis = 0; axis < 3; ++axis)
                        event.speed.speed[axis] = from.speed.speed[axis];
                    break;
                case CHR_EVENT_TRAIL_COLOR:
                    // The colour holds red in its low byte. 0x00FF8040 gives red 64, green 128 and
                    // blue 255.
                    event.trailColor.red = from.trailColor.colour & 0xFF;
                    event.trailColor.green = (from.trailColor.colour >> 8) & 0xFF;
                    event.trailColor.blue = (from.trailColor.colour >> 16) & 0xFF;
                    break;
                case CHR_EVENT_TRAIL:
                    event.trail.active = from.trail.active;
                    event.trail.segment1 = from.trail.segment1;
                    event.trail.vertex1 = from.trail.vertex1;
                    event.trail.segment2 = from.trail.segment2;
                    event.trail.vertex2 = from.trail.vertex2;
                    break;
                }
            }
        }
    }
    return true;
}

void ReadProjectParticleFile() {
    char package[64];
    snprintf(package, sizeof package, "%s.chr", characterEditor.project.name);
    // The particle files are read from the package NAME.chr; the library is closed once all layers
    // are done.
    ZD_OpenLibrary(package);
    const int layers = ProjectLayerCount();
    for (int l = 0; l < layers; ++l) {
        PROJECT_LAYER& layer = characterEditor.project.layers[l];
        if (!layer.particleFile[0]) continue;
        // currentLayer is l while that layer's file is read, and is set back to 0 at the end.
        characterEditor.project.currentLayer = l;
        // The size comes from the library entry and bounds the script reader. A layer whose file
        // cannot be opened is skipped.
        const int32_t size = ZD_LibraryEntrySize(layer.particleFile);
        ZD_MEMFILE* file = CHR_OpenFile(layer.particleFile);
        if (!file) continue;
        ZD_SCRIPT_READER reader;
        ZD_BeginScript(&reader, file, size);
        CHR_ReadParticleDefinitions(&reader, LayerParticleDefinitions(layer));
        ZD_MemFileClose(file);
    }
    characterEditor.project.currentLayer = 0;
    ZD_CloseLibrary();
}

void ShowOpenProjectAgain(const char* previousFolder, const char* failedFolder, bool shown) {
    // Called after a failed open: the preview is rebuilt for the project still open.
    ResetPreviewScene();
    const bool samePackage = strcmp(characterEditor.project.folder, failedFolder) == 0;
    // With no project open, nothing is reloaded. Sounds are reloaded silently from the project's
    // own folder.
    if (characterEditor.project.name[0] && SetCurrentDirectory(characterEditor.project.folder)) {
        LoadProjectSounds(false);
        // The character is shown again only if one was shown, and only when the failed open's
        // folder is not the project's.
        if (shown && !samePackage) LoadPreviewCharacter();
    }
    // The current folder is always put back, whatever happened above.
    SetCurrentDirectory(previousFolder);
}

bool OpenCharacterProjectFile(const char* chosen) {
    // The path as chosen: of two folders whose names differ only in case, it names one.
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s", chosen);
    char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(path, drive, folder, name, extension);
    char previous[MAX_PATH] = "";
    GetCurrentDirectory(sizeof previous, previous);
    // An empty folder part means the chosen name has no folder, and the current folder is used.
    if (folder[0] && !SetCurrentDirectory(folder)) {
        const std::string text =
            std::string("Error reading project file ") + chosen + ": " + strerror(errno) + ".";
        MessageBox(shellState.mainWindow, text.c_str(), "File Open Error", MB_OK);
        return false;
    }
    char fileName[_MAX_FNAME + _MAX_EXT];
    snprintf(fileName, sizeof fileName, "%s%s", name, extension);
    PROJECT_FILE read;
    std::string why;
    // The file is read by its bare name, relative to the folder just entered.
    if (!ReadProjectFile(fileName, &read, &why)) {
        SetCurrentDirectory(previous);
        const std::string text =
            std::string("Error reading project file ") + chosen + ": " + why + ".";
        MessageBox(shellState.mainWindow, text.c_str(), "File Open Error", MB_OK);
        return false;
    }
    // The project is the folder the project file lies in, whatever its second line says.
    char opened[sizeof characterEditor.project.folder] = "";
    GetCurrentDirectory(sizeof opened, opened);
    // The record changes only once the package loaded: the project is read back from it.
    const bool shown = sceneView.instances[0].character != nullptr;
    ResetPreviewScene();
    why.clear();
    // -1 when the package cannot be loaded; why then holds LoadPreviewCharacter's reason, if it
    // gave one.
    const int type = LoadPreviewCharacter(read.name, &why)
                         ? sceneView.objectFiles[sceneView.currentObjectSlot].characterType
                         : -1;
    // The short circuit reads chrTypes.types[type] only when type is a valid index.
    if (type < 0 || chrTypes.types[type].numLayers < 1) {
        if (why.empty()) why = "its package holds no layers";
        char text[1200];
        snprintf(text, sizeof text,
                 "The character %s could not be opened: %s.\nA project is read back from its "
                 "package: build the character again from its own folder with New Character and "
                 "Build Character.%s",
                 read.name, why.c_str(),
                 characterEditor.project.name[0] ? " The project open before stays open." : "");
        MessageBox(shellState.mainWindow, text, "File Open Error", MB_OK);
        ShowOpenProjectAgain(previous, opened, shown);
        return false;
    }
    // The project takes only what its dialogs take: a package giving it anything else is
    // damaged, and the project open before stays.
    const std::string damage = ProjectPackageDamage(read.name, type);
    if (!damage.empty()) {
        char text[1200];
        snprintf(text, sizeof text,
                 "The character %s could not be opened: its package %s.chr is damaged: %s.%s",
                 read.name, read.name, damage.c_str(),
                 characterEditor.project.name[0] ? "\nThe project open before stays open." : "");
        MessageBox(shellState.mainWindow, text, "File Open Error", MB_OK);
        ShowOpenProjectAgain(previous, opened, shown);
        return false;
    }
    // Both checks passed, so only now does the record change: the layers first, then the name,
    // folder and type.
    ImportCharacterType(type);
    snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "%s", read.name);
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s", opened);
    characterEditor.project.projectFileType = characterEditor.project.type = read.type;
    // Every selection starts at the first layer, motion, event, particle material, particle and
    // emitter.
    characterEditor.project.currentLayer = characterEditor.project.currentMotion =
        characterEditor.project.currentEvent = 0;
    characterEditor.project.currentParticleMaterial = characterEditor.project.currentParticle =
        characterEditor.project.currentEmitter = 0;
    // Box measurements belong to the mesh measured before. With boxesComputed 0,
    // CharacterScriptText writes no BBOX lines until they are measured again.
    characterEditor.project.boxesComputed = 0;
    memset(characterEditor.project.boxSegments, 0, sizeof characterEditor.project.boxSegments);
    memset(characterEditor.project.boxMesh, 0, sizeof characterEditor.project.boxMesh);
    memset(characterEditor.project.boxMeshSum, 0, sizeof characterEditor.project.boxMeshSum);
    // On success the current folder stays the project's. The sound scan and the particle read
    // below use names relative to it.
    LoadProjectSounds();
    ReadProjectParticleFile();
    return true;
}

void OpenCharacterProject() {
    char file[MAX_PATH] = "";
    // A cancelled chooser or an empty name opens nothing, and the open project stays.
    if (!ChooseFile(shellState.mainWindow, file, "Load Character Project File",
                    "CPJ Files (*.cpj)\0*.cpj\0\0"))
        return;
    if (!file[0]) return;
    OpenCharacterProjectFile(file);
}
