// Build Character.
#include "tools/tavrine/build_character.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <list>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "chars/character.h"
#include "chars/particles.h"
#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/files/byte_cursor.h"
#include "engine/files/byte_fields.h"
#include "engine/files/jmx_library.h"
#include "engine/files/package_writer.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"
#include "engine/zdo_reader.h"
#include "import/importer_3ds.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/windows.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/renderer.h"
#include "shell/program_entry.h"
#include "tools/scene_view/background_fog.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/build_targets.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_package.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/preview_slots.h"
#include "tools/tavrine/texture_files.h"

namespace {

// The largest ".zdb" file read.
constexpr long long kZdbLimit = 256ll * 1024 * 1024;
// The largest mesh file whose bytes are summed to tell whether it changed.
constexpr long long kMeshSumLimit = 256ll * 1024 * 1024;
// Key sizes of the bone motion format.
constexpr size_t kBoneRotationKeySize = 20;
constexpr size_t kBoneVectorKeySize = 16;
// Motion names are cut to fit the files' 25-byte field with its terminator.
constexpr size_t kMotionNameSize = 25;

void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t count) {
    const uint8_t* p = (const uint8_t*)bytes;
    out.insert(out.end(), p, p + count);
}

// The motion's name upper-cased in the 25-byte field.
void PutMotionName(std::vector<uint8_t>& out, const char* name) {
    char field[kMotionNameSize] = {};
    for (size_t i = 0; i + 1 < kMotionNameSize && name[i]; ++i)
        field[i] = (char)toupper((unsigned char)name[i]);
    PutBytes(out, field, sizeof field);
}

// An ANM key's frame, flags and the five spline values.
template <typename Key> void PutKeyHead(std::vector<uint8_t>& out, const Key& key) {
    ZD_PutI32LE(out, key.frame);
    ZD_PutU16LE(out, (uint16_t)key.flags);
    ZD_PutF32LE(out, key.tension);
    ZD_PutF32LE(out, key.continuity);
    ZD_PutF32LE(out, key.bias);
    ZD_PutF32LE(out, key.easeTo);
    ZD_PutF32LE(out, key.easeFrom);
}

void PutVectorKeys(std::vector<uint8_t>& out, int32_t count, const ZD_VECTOR_KEY* keys) {
    if (count < 0 || !keys) count = 0;
    ZD_PutI32LE(out, count);
    for (int32_t k = 0; k < count; ++k) {
        PutKeyHead(out, keys[k]);
        for (float v : keys[k].value) ZD_PutF32LE(out, v);
    }
}

} // namespace

void AppendAnmMotion(std::vector<uint8_t>& out, const char* name, const ZD_OBJECT* object) {
    PutMotionName(out, name);
    ZD_PutI32LE(out, object->segmentCount);
    ZD_PutI32LE(out, object->lastKeyFrame);
    for (int32_t s = 0; s < object->segmentCount; ++s) {
        const ZD_SEGMENT& segment = object->segments[s];
        const int32_t rotations = segment.rotationKeys ? segment.rotationKeyCount : 0;
        ZD_PutI32LE(out, rotations > 0 ? rotations : 0);
        for (int32_t k = 0; k < rotations; ++k) {
            const ZD_ROTATION_KEY& key = segment.rotationKeys[k];
            PutKeyHead(out, key);
            ZD_PutF32LE(out, key.delta.x);
            ZD_PutF32LE(out, key.delta.y);
            ZD_PutF32LE(out, key.delta.z);
            ZD_PutF32LE(out, key.delta.w);
        }
        PutVectorKeys(out, segment.positionKeyCount, segment.positionKeys);
        PutVectorKeys(out, segment.scaleKeyCount, segment.scaleKeys);
    }
}

void BeginMotionFile(std::vector<uint8_t>& out, const char* magic, int32_t count) {
    out.assign(magic, magic + 3);
    ZD_PutI32LE(out, count);
}

namespace {

// Reads a whole file of at most `limit` bytes; false when it cannot be read.
bool ReadWholeFile(const char* name, long long limit, std::vector<uint8_t>& bytes) {
    FILE* file = ZdFileOpen(name, "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        if ((long long)(bytes.size() + got) > limit) {
            fclose(file);
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

void ShowBusy(bool busy);

void Tell(const std::string& text, const char* caption) {
    ShowBusy(false);
    MessageBox(shellState.mainWindow, text.c_str(), caption, MB_OK);
}

// "%s" + extension with the character name.
std::string ProjectFile(const char* extension) {
    return std::string(characterEditor.project.name) + extension;
}

// A file the build writes beside the project, with its bytes.
struct MADE_FILE {
    std::string name;
    std::string bytes;
};

// What one build makes: the files it writes beside the project with their bytes, in the order it
// writes them, and the files its package gets, in the order they are added. The files are made
// in memory first: inside the set that puts them in place none is at its name before the set
// ends, so the package takes their bytes from here.
struct CHARACTER_BUILD {
    std::list<MADE_FILE> made;               // stable, for the additions that point into it
    std::vector<PACKAGE_ADDITION> additions; // the package's files in order
    std::string folder;                      // the build's own folder beside the project's files
    std::string package;                     // the package in that folder
    // Whether the package takes the entries of the package it replaces; not from a file of its
    // name that is no whole package, which the user let the build replace.
    bool carryOldPackage = true;
};

// The build under way, for the package writer variants.
CHARACTER_BUILD* g_build = nullptr;

// Why Build stopped after a file could not be written.
constexpr char kNotBuilt[] = "The character was not built; nothing was changed.";

// The file the build made under that name (the resolver's way: without regard to case), or null.
MADE_FILE* MadeFile(CHARACTER_BUILD& build, const char* name) {
    for (MADE_FILE& file : build.made)
        if (_stricmp(file.name.c_str(), name) == 0) return &file;
    return nullptr;
}

// Makes a file the build writes beside the project; a second file of that name takes the first's
// place (two layers that share a motion file write the same text into it).
MADE_FILE& Make(CHARACTER_BUILD& build, const std::string& name, std::string bytes) {
    MADE_FILE* file = MadeFile(build, name.c_str());
    if (!file) file = &build.made.emplace_back(MADE_FILE{name, ""});
    file->bytes = std::move(bytes);
    return *file;
}

// Makes a new folder for the build beside the project's files, "%s.ch$" (or "%s.ch$1" and on when
// that name is taken), and names the package in it; false with errno at the reason. Whatever
// bears one of those names before the build, a file, a folder (also one an older build that was
// cut short left) or a symbolic link, is the user's: it is neither followed nor removed, and the
// build takes the next free name.
bool MakeBuildFolder(CHARACTER_BUILD& build) {
    const std::string base = ProjectFile(".ch$");
    for (int k = 0; k < 100; ++k) {
        const std::string name = base + (k ? std::to_string(k) : std::string());
        if (mkdir(name.c_str(), 0777) == 0) {
            build.folder = name;
            build.package = name + "/" + ProjectFile(".chr");
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Removes the build's folder with what the build left in it; nothing else (the folder was made
// new by this build).
void ClearBuildFolder(const CHARACTER_BUILD& build) {
    if (build.folder.empty()) return;
    unlink(build.package.c_str());
    rmdir(build.folder.c_str());
}

// The files of one layer: its motion and particle files made, then its files added.
bool AddLayerFiles(CHARACTER_BUILD& build, int l) {
    PROJECT_LAYER& layer = characterEditor.project.layers[l];
    if (layer.motionFile[0]) Make(build, layer.motionFile, MotionScriptText(l));
    if (layer.particleFile[0]) Make(build, layer.particleFile, ParticleFileText(l));
    const char* files[] = {layer.meshFile,   layer.bonesFile,    layer.weightsFile,
                           layer.motionFile, layer.particleFile, layer.animationFile};
    for (const char* file : files)
        if (!AddOrReplaceCharacterEntry(file)) return false;
    for (int m = 0; m < layer.particleMaterialCount && m < PROJECT_MAX_PARTICLE_MATERIALS; ++m)
        if (layer.particleMaterials[m].isMesh &&
            !AddOrReplaceCharacterEntry(layer.particleMaterials[m].meshFile))
            return false;
    return true;
}

// Makes every file of the build and lists the package's files: the script, the motion data of
// layer 0 (assembled whole from its sources before anything is written), the description, the
// pictures and sounds and each layer's files. False when the build stopped (told).
bool PlanBuild(CHARACTER_BUILD& build) {
    std::vector<uint8_t> motionData;
    std::string error;
    std::string motionFile;
    bool assembled = true;
    if (characterEditor.project.type == PROJECT_TYPE_SKINNED) {
        motionFile = ProjectFile(".anb");
        assembled = BuildAnbMotionData(motionData, error);
    } else if (characterEditor.project.type == PROJECT_TYPE_SEGMENTED) {
        motionFile = ProjectFile(".anm");
        assembled = BuildAnmMotionData(motionData, error);
    }
    if (!assembled) {
        Tell(error + "\nThe character was not built.", "Build Error");
        return false;
    }
    // Made in the order they are written, the files named after the character first.
    const std::string script = ProjectFile(".scr");
    Make(build, script, CharacterScriptText());
    Make(build, ProjectFile(".fm"), ObjectDescriptionText());
    if (!motionFile.empty())
        Make(build, motionFile, std::string((const char*)motionData.data(), motionData.size()));
    g_build = &build;
    bool added = AddOrReplaceCharacterEntry(script.c_str()) &&
                 AddOrReplaceCharacterEntry(ProjectFile(".fm").c_str());
    for (const char* pattern : kPackedImagePatterns)
        added = added && AddMatchingFilesToCharacterPackage(pattern);
    added = added && AddMatchingFilesToCharacterPackage("*.wav");
    for (int l = 0; added && l < ProjectLayerCount(); ++l) added = AddLayerFiles(build, l);
    // The script's entry ends the package.
    added = added && AddOrReplaceCharacterEntry(script.c_str());
    g_build = nullptr;
    return added;
}

// Writes the package in the build's folder from the project's package and the build's files;
// false when it could not (told: the user's package named, not the build's copy of it).
bool WriteBuiltPackage(CHARACTER_BUILD& build) {
    unlink(build.package.c_str());
    const std::string target = ProjectFile(".chr");
    PACKAGE_FAILURE failure;
    if (WriteCharacterPackage(build.package.c_str(),
                              build.carryOldPackage ? target.c_str() : nullptr, build.additions,
                              &failure))
        return true;
    if (failure.error)
        Tell("Could not write " + FileFailure(target.c_str(), failure.error) + " " + kNotBuilt,
             "File Creation Error");
    else
        Tell(failure.problem + ".\n" + kNotBuilt, "Build Error");
    return false;
}

// Every file the build writes in the project folder, the package last.
std::vector<std::string> BuildTargets() {
    std::vector<std::string> files = {ProjectFile(".scr"), ProjectFile(".fm")};
    if (characterEditor.project.type == PROJECT_TYPE_SKINNED) files.push_back(ProjectFile(".anb"));
    if (characterEditor.project.type == PROJECT_TYPE_SEGMENTED)
        files.push_back(ProjectFile(".anm"));
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        files.push_back(characterEditor.project.layers[l].motionFile);
        files.push_back(characterEditor.project.layers[l].particleFile);
    }
    files.push_back(ProjectFile(".chr"));
    return files;
}

// Puts the build's files and its package in place, all in the one set the caller opened; false
// at the first that could not be written (the set names it).
bool PlaceBuiltFiles(const CHARACTER_BUILD& build) {
    for (const MADE_FILE& file : build.made)
        if (!WriteTextFile(file.name.c_str(), file.bytes)) return false;
    return ZdReplaceWithFile(build.package.c_str(), ProjectFile(".chr").c_str());
}

// A 64-bit FNV-1a checksum of a file's bytes; 0 for a file that cannot be read.
uint64_t FileChecksum(const char* name) {
    std::vector<uint8_t> bytes;
    if (!name[0] || !ReadWholeFile(name, kMeshSumLimit, bytes)) return 0;
    uint64_t sum = 1469598103934665603ull;
    for (uint8_t b : bytes) sum = (sum ^ b) * 1099511628211ull;
    return sum;
}

// Whether the boxes the project holds were measured on the meshes its layers now name.
bool BoxesFitTheMeshes() {
    if (!characterEditor.project.boxesComputed) return false;
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        if (strncmp(characterEditor.project.boxMesh[l], layer.meshFile, sizeof layer.meshFile) !=
                0 ||
            characterEditor.project.boxMeshSum[l] != FileChecksum(layer.meshFile))
            return false;
    }
    return true;
}

// Notes the meshes the boxes were just measured on.
void NoteMeasuredMeshes() {
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        memcpy(characterEditor.project.boxMesh[l], layer.meshFile, sizeof layer.meshFile);
        characterEditor.project.boxMeshSum[l] = FileChecksum(layer.meshFile);
    }
}

// The part of a message that names a particle material of a layer.
std::string MaterialName(int l, int m) {
    char text[128];
    snprintf(text, sizeof text, "Particle material %i (%.47s) of layer %i", m,
             characterEditor.project.layers[l].particleMaterials[m].name, l);
    return text;
}

// Why a file of the character cannot go into its package: its name is longer than the package's
// entry names; empty when it can. `what` names the file for the user.
std::string PackedNameRefusal(const std::string& what, const char* name) {
    if (strlen(name) <= PROJECT_FILE_NAME_MAX) return "";
    char text[400];
    snprintf(text, sizeof text,
             "%s %.100s cannot go into the character's package: the package holds files named "
             "with at most %i characters (8.3 names). Rename it.",
             what.c_str(), name, PROJECT_FILE_NAME_MAX);
    return text;
}

// The layer's file fields: how the user knows each, the field, and whether Build writes the file
// itself (else it must be in the folder).
struct LAYER_FILE {
    const char* label;
    const char* name;
    bool written;
};

// Why one of the layer's files would be missing from the package or cannot go into it.
std::string LayerFileRefusal(int l) {
    const PROJECT_LAYER& layer = characterEditor.project.layers[l];
    const int type = characterEditor.project.type;
    const bool motionDataBuilt =
        l == 0 && (type == PROJECT_TYPE_SKINNED || type == PROJECT_TYPE_SEGMENTED);
    const LAYER_FILE files[] = {
        {"Mesh File", layer.meshFile, false},
        {"Bone File", layer.bonesFile, false},
        {"Weights File", layer.weightsFile, false},
        {"Motion File", layer.motionFile, true},
        {"Particle File", layer.particleFile, true},
        {"Animation File", layer.animationFile, motionDataBuilt},
    };
    // A layer is drawn with its mesh: a layer without one would not load.
    if (!layer.meshFile[0])
        return "The Mesh File of layer " + std::to_string(l) +
               " (Edit Layer) is empty: every layer of the character is drawn with a mesh. Name "
               "its ZDO file.";
    for (const LAYER_FILE& file : files) {
        const std::string what =
            "The " + std::string(file.label) + " of layer " + std::to_string(l) + " (Edit Layer),";
        const std::string why = PackedNameRefusal(what, file.name);
        if (!why.empty()) return why;
        if (file.name[0] && !file.written && !PathExists(file.name))
            return what + " " + file.name + ", is not in the character's folder " +
                   characterEditor.project.folder + ".";
    }
    return "";
}

// The kind of file a motion of layer `l` is read from, named after the motion, when the build
// assembles the motion data from such files; null when it does not.
const char* MotionSourceKind(int l) {
    const int type = characterEditor.project.type;
    if (type == PROJECT_TYPE_SEGMENTED) return "3DS";
    if (type == PROJECT_TYPE_SKINNED && l == 0) return "zdb";
    return nullptr;
}

// Why a motion's name would not come back whole from the files the build writes, or names no
// motion at all.
std::string MotionNameRefusal(int l) {
    const PROJECT_LAYER& layer = characterEditor.project.layers[l];
    for (int m = 0; m < layer.motionCount && m < PROJECT_MAX_MOTIONS; ++m) {
        const std::string name(layer.motions[m].name,
                               strnlen(layer.motions[m].name, sizeof layer.motions[m].name));
        // The motion data is read from a file named after the motion, and the character finds
        // its motions by their names: a motion without one has neither.
        if (name.empty()) {
            const char* source = MotionSourceKind(l);
            return "Motion " + std::to_string(m) + " of layer " + std::to_string(l) +
                   " has no name (Edit Motions)" +
                   (source ? std::string(", so it names no source file: its key frames are read "
                                         "from the ") +
                                 source + " file named after it. Give it the name of its file."
                           : std::string(": the character finds its motions by their names. "
                                         "Give it a name."));
        }
        const std::string why =
            NameRefusal("The name of a motion (Edit Motions)", name, PROJECT_MOTION_NAME_MAX);
        if (!why.empty())
            return "Motion " + std::to_string(m) + " of layer " + std::to_string(l) + ": " + why;
    }
    return "";
}

// Why a picture or sound of the folder, which the build packs, cannot go into the package.
std::string FolderFileRefusal() {
    std::vector<const char*> patterns(std::begin(kPackedImagePatterns),
                                      std::end(kPackedImagePatterns));
    patterns.push_back("*.wav");
    for (const char* pattern : patterns)
        for (const std::string& file : ListMatchingNames(pattern)) {
            if (GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::string why =
                PackedNameRefusal("The file of the character's folder", file.c_str());
            if (!why.empty()) return why;
        }
    return "";
}

// What in the project would make a character that cannot load or cannot be seen, said with the
// field or file at fault; empty when nothing does.
std::string ProjectRefusal() {
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(characterEditor.project.scale[axis]) ||
            !(characterEditor.project.scale[axis] > 0.0f))
            return "The character's scale (Character Settings) must be a number above 0 on every "
                   "axis: the character would not be seen.";
        if (!std::isfinite(characterEditor.project.rotation[axis]))
            return "The character's rotation (Character Settings) must be a number on every "
                   "axis: the character would not be seen.";
    }
    // Nothing is written while a file Build writes is also a source or another field's file.
    std::string why = BuildTargetRefusal();
    if (!why.empty()) return why;
    why = FolderFileRefusal();
    if (!why.empty()) return why;
    for (int l = 0; l < ProjectLayerCount(); ++l) {
        if (!(why = MotionNameRefusal(l)).empty() || !(why = LayerFileRefusal(l)).empty())
            return why;
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        for (int m = 0; m < layer.particleMaterialCount && m < PROJECT_MAX_PARTICLE_MATERIALS;
             ++m) {
            const PROJECT_PARTICLE_MATERIAL& material = layer.particleMaterials[m];
            const char* file = material.isMesh ? material.meshFile : material.textureFile;
            if (!(why = PackedNameRefusal(MaterialName(l, m) + " names the file", file)).empty())
                return why;
            if (material.isMesh) {
                if (!material.meshFile[0])
                    return MaterialName(l, m) + " has no mesh: choose one with Pick Mesh.";
                if (!PathExists(material.meshFile))
                    return MaterialName(l, m) + " names the mesh " + material.meshFile +
                           ", which is not in the character's folder.";
                continue;
            }
            const char* texture = material.textureFile;
            if (!texture[0])
                return MaterialName(l, m) + " has no texture: choose one with Pick Texture.";
            if (!PackedImageFile(texture))
                return MaterialName(l, m) + " names the texture " + texture +
                       ": Build Character packs only JPG, PCX and TGA images, so the built "
                       "character would lack it.";
            if (!PathExists(texture))
                return MaterialName(l, m) + " names the texture " + texture +
                       ", which is not in the character's folder.";
            const std::string why = ImageFileRefusal(texture);
            if (!why.empty())
                return MaterialName(l, m) + " names the texture " + texture +
                       ", which does not load: " + why + ".";
        }
    }
    return "";
}

void ShowBusy(bool busy) {
    if (busy == characterEditor.buildBusy) return;
    characterEditor.buildBusy = busy;
    if (busy)
        characterEditor.cursorBeforeBuild = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    else
        SetCursor(characterEditor.cursorBeforeBuild);
}

// Loads the character from the package being built into an empty preview; false with the
// loader's reason when it does not load. The current folder is the project's again afterwards.
bool LoadBuiltPackage(const CHARACTER_BUILD& build, std::string* why) {
    ResetPreviewScene();
    SetCurrentDirectory(build.folder.c_str());
    const bool loaded = LoadPreviewCharacter(characterEditor.project.name, why);
    SetCurrentDirectory(characterEditor.project.folder);
    return loaded;
}

// Whether the file a write to the project's package replaces is there and is no whole package (a
// damaged package, or another file of the package's name), the file as the messages name it in
// *shown. A link is followed to the file it leads to.
bool PackageIsDamaged(std::string* shown) {
    const std::string package = ProjectFile(".chr");
    const std::string target = ZdReplacementTarget(package.c_str());
    if (target.empty() || !PathExists(target.c_str())) return false;
    bool whole = false;
    PackageEntryNames(target.c_str(), &whole);
    if (whole) return false;
    if (shown) *shown = ShownTargetFile(package.c_str());
    return true;
}

// Asks the user before the build replaces a file of the package's name that is no whole package;
// true when there is none or the user lets the build replace it (what it holds is then not
// carried into the new package). No changes nothing: the question says so.
bool MayReplaceDamagedPackage(CHARACTER_BUILD& build) {
    std::string file;
    if (!PackageIsDamaged(&file)) return true;
    char folder[MAX_PATH] = "";
    GetCurrentDirectory(sizeof folder, folder);
    const std::string named = file[0] == '/' ? file : file + " in " + folder;
    const std::string text =
        "The file " + named +
        " is no package the editor can read: a damaged package, or another file of the "
        "package's name.\n\nBuilding the character replaces it, and what it holds is lost. "
        "Replace " +
        file + "? No builds nothing and changes nothing.";
    if (MessageBox(shellState.mainWindow, text.c_str(), "Build Character",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    build.carryOldPackage = false;
    return true;
}

// The preview of the project's package as it now is, from a fresh character system with the
// folder's sounds; a package that is not there, or that is no whole package (which loads no
// character), shows nothing, without a message.
void ShowProjectPackage() {
    ResetPreviewScene();
    LoadProjectSounds();
    if (PathExists(ProjectFile(".chr").c_str()) && !PackageIsDamaged(nullptr))
        LoadPreviewCharacter();
}

// The segments of the object file `name` of the current folder; -1 when it does not load (the load
// of the built character then says why).
int ObjectSegments(const char* name) {
    if (!name[0] || !PathExists(name)) return -1;
    ZD_OBJECT* object = LoadZDO(name, 0);
    if (!object) return -1;
    const int segments = object->segmentCount;
    ZD_FreeObject(object);
    return segments;
}

// Why a motion of `tracks` tracks (objects or bone tracks: `track` names one) from `source` cannot
// move `object`, of `segments` segments or bones (`segment` names one): the character would not
// load, its motion data naming parts the object lacks. Empty when it can, or the object did not
// load (segments -1).
std::string TrackRefusal(const std::string& source, int tracks, const char* track,
                         const char* object, int segments, const char* segment) {
    if (segments < 0 || tracks <= segments) return "";
    char text[400];
    snprintf(text, sizeof text,
             "The motion file %.100s has %i %ss, but %.40s has only %i %s%s: each %s of a motion "
             "moves one %s, so the character would not load",
             source.c_str(), tracks, track, object, segments, segment, segments == 1 ? "" : "s",
             track, segment);
    return text;
}

} // namespace

bool ReadZdbMotion(const char* motionName, std::vector<uint8_t>& body, std::string& error) {
    const std::string name = std::string(motionName) + ".zdb";
    std::vector<uint8_t> file;
    if (!ReadWholeFile(name.c_str(), kZdbLimit, file)) {
        error = "Cannot open zdb file " + name;
        return false;
    }
    // Every count is checked against the bytes that follow it before anything is taken.
    ZD_BYTE_CURSOR c = {file.data(), (int64_t)file.size(), 0};
    auto count = [&](int32_t* value) { return c.I32(value) && *value >= 0; };
    auto keys = [&](int64_t keySize) {
        int32_t n;
        return count(&n) && c.Take(n * keySize) != nullptr;
    };
    int32_t tracks, frames;
    bool sound = count(&tracks) && c.I32(&frames);
    if (sound) {
        for (int32_t t = 0; sound && t < tracks; ++t)
            sound =
                keys(kBoneRotationKeySize) && keys(kBoneVectorKeySize) && keys(kBoneVectorKeySize);
    }
    if (!sound) {
        error = "The zdb file " + name + " is damaged: its counts run past its end";
        return false;
    }
    body.assign(file.begin(), file.begin() + c.at);
    return true;
}

bool BuildAnbMotionData(std::vector<uint8_t>& out, std::string& error) {
    const PROJECT_LAYER& layer = characterEditor.project.layers[0];
    const int motions = layer.motionCount < 0 ? 0 : layer.motionCount;
    if (motions > ANB_MAX_MOTIONS || motions > PROJECT_MAX_MOTIONS) {
        error = "Too many motions for one ANB file";
        return false;
    }
    BeginMotionFile(out, "ANB", motions);
    const int bones = ObjectSegments(layer.bonesFile);
    for (int m = 0; m < motions; ++m) {
        std::vector<uint8_t> body;
        if (!ReadZdbMotion(layer.motions[m].name, body, error)) return false;
        error =
            TrackRefusal(std::string(layer.motions[m].name) + ".zdb", (int)ZD_GetU32LE(body.data()),
                         "track", layer.bonesFile, bones, "bone");
        if (!error.empty()) return false;
        PutMotionName(out, layer.motions[m].name);
        PutBytes(out, body.data(), body.size());
    }
    return true;
}

bool BuildAnmMotionData(std::vector<uint8_t>& out, std::string& error) {
    int total = 0;
    for (int l = 0; l < ProjectLayerCount(); ++l)
        total += characterEditor.project.layers[l].motionCount < 0
                     ? 0
                     : characterEditor.project.layers[l].motionCount;
    if (total > ANM_MAX_MOTIONS) {
        error = "Too many motions for one ANM file (at most 255)";
        return false;
    }
    BeginMotionFile(out, "ANM", total);
    const int mode = zdRenderState.transformMode;
    ZD_SetTransformMode(0);
    // The motion data is layer 0's: its mesh's segments are what the motions move.
    const char* mesh = characterEditor.project.layers[0].meshFile;
    const int segments = ObjectSegments(mesh);
    bool sound = true;
    for (int l = 0; sound && l < ProjectLayerCount(); ++l) {
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        for (int m = 0; sound && m < layer.motionCount && m < PROJECT_MAX_MOTIONS; ++m) {
            const std::string file = std::string(layer.motions[m].name) + ".3ds";
            const bool exists = PathExists(file.c_str());
            ZD_OBJECT* object = exists ? ZD_Load3DS(file.c_str(), 1.0f, 4) : nullptr;
            if (!object) {
                // A file that is there but will not import is damaged, not missing.
                error = exists ? "The 3DS file " + file +
                                     " cannot be read: it is damaged or not a 3DS scene"
                               : "Cannot open file " + file;
                sound = false;
                break;
            }
            error = TrackRefusal(file, object->segmentCount, "object", mesh, segments, "segment");
            if (!error.empty()) {
                ZD_FreeObject(object);
                sound = false;
                break;
            }
            AppendAnmMotion(out, layer.motions[m].name, object);
            ZD_FreeObject(object);
        }
    }
    ZD_SetTransformMode(mode);
    return sound;
}

std::string ObjectDescriptionText() {
    std::string t = "[DESCRIPTION]\n";
    t += std::string("NAME: ") + characterEditor.project.name + "\n";
    t += std::string("LODMESH1: ") + characterEditor.project.name + ".chr\n";
    t += characterEditor.project.type == PROJECT_TYPE_PARTICLE
             ? "FLAGS: SHADOW_NONE\n"
             : "FLAGS: SHADOW_DYNAMIC COLLISION_SOLID\n";
    t += "LODMODE: LOD_NONE\n"
         "PHYSICS: PHYSICS_NONE\n"
         "SCALE: 1 1 1\n"
         "COLLISION_RADIUS: 300\n"
         "COLLISION_TOPHEIGHT: 1200\n"
         "COLLISION_BOTTOMHEIGHT: 0\n";
    return t;
}

bool WriteObjectDescription(const char* fileName) {
    if (WriteTextFile(fileName, ObjectDescriptionText())) return true;
    // Inside a set the command that opened it tells.
    if (ZdReplacementSetOpen()) return false;
    Tell("Error saving FM file.\n" + TargetFailure(fileName, errno), "File Creation Error");
    return false;
}

void SegmentBox(CHR_BBOX* out, const ZD_SEGMENT* segment) {
    if (!segment || segment->vertexCount <= 0 || !segment->work) return;
    const ZD_SCREEN_VERTEX* work = segment->work;
    CHR_BBOX box = {work[0].camX, work[0].camX, work[0].camY, work[0].camY,
                    work[0].z,    work[0].z,    out->set};
    for (int32_t v = 1; v < segment->vertexCount; ++v) {
        box.minX = std::min(box.minX, work[v].camX);
        box.maxX = std::max(box.maxX, work[v].camX);
        box.minY = std::min(box.minY, work[v].camY);
        box.maxY = std::max(box.maxY, work[v].camY);
        box.minZ = std::min(box.minZ, work[v].z);
        box.maxZ = std::max(box.maxZ, work[v].z);
    }
    *out = box;
}

void ComputeCharacterBoxes() {
    CHR_CHARACTER* character = sceneView.instances[0].character;
    if (!character || !character->type) return;
    CHR_TYPE* type = character->type;
    const int layers = std::min(type->numLayers, (int32_t)PROJECT_MAX_LAYERS);
    for (int l = layers; l < PROJECT_MAX_LAYERS; ++l) characterEditor.project.boxSegments[l] = 0;
    const int mode = zdRenderState.transformMode;
    ZD_SetTransformMode(0);
    ZD_OBJECT* mesh0 = layers > 0 ? type->layers[0].mesh : nullptr;
    for (int s = 0; mesh0 && s < mesh0->segmentCount; ++s)
        mesh0->segments[s].flags |= ZD_SEGMENT_NEVER_CULL;
    // With an identity view the transformed vertices hold world coordinates.
    const ZD_MATRIX kept = zdCameraState.viewMatrix;
    ZD_MatrixIdentity(&zdCameraState.viewMatrix);
    for (int l = 0; l < layers; ++l) {
        CHR_LAYER& layer = type->layers[l];
        ZD_OBJECT* mesh = layer.mesh;
        const int segments = mesh ? std::min(mesh->segmentCount, (int32_t)PROJECT_MAX_BOXES) : 0;
        CHR_BBOX* boxes = characterEditor.project.layers[l].boxes;
        characterEditor.project.boxSegments[l] = segments;
        const int motions = layer.motions ? layer.motions->count : 0;
        for (int k = 0; k < motions; ++k) {
            CHR_SetMotion(character, k);
            ZD_BeginFrame();
            CHR_AnimateCharacter(character, 1);
            CHR_TransformCharacter(character);
            zdDriver.ZD_EndScene();
            for (int s = 0; s < segments; ++s) SegmentBox(&boxes[s], &mesh->segments[s]);
            int frames = 0;
            if (characterEditor.project.type == PROJECT_TYPE_SKINNED && layer.bones)
                frames = layer.bones->lastKeyFrame;
            else if (characterEditor.project.type == PROJECT_TYPE_MD2)
                frames = layer.motions->motions[k].endFrame - layer.motions->motions[k].startFrame;
            for (int f = 0; f < frames; ++f) {
                ZD_BeginFrame();
                CHR_AnimateCharacter(character, 1);
                CHR_TransformCharacter(character);
                for (int s = 0; s < segments; ++s) {
                    CHR_BBOX grown = boxes[s];
                    SegmentBox(&grown, &mesh->segments[s]);
                    CHR_BBOX& box = boxes[s];
                    box.minX = std::min(box.minX, grown.minX);
                    box.maxX = std::max(box.maxX, grown.maxX);
                    box.minY = std::min(box.minY, grown.minY);
                    box.maxY = std::max(box.maxY, grown.maxY);
                    box.minZ = std::min(box.minZ, grown.minZ);
                    box.maxZ = std::max(box.maxZ, grown.maxZ);
                }
                zdDriver.ZD_EndScene();
            }
        }
    }
    characterEditor.project.boxesComputed = 1;
    zdCameraState.viewMatrix = kept;
    for (int s = 0; mesh0 && s < mesh0->segmentCount; ++s)
        mesh0->segments[s].flags &= ~ZD_SEGMENT_NEVER_CULL;
    CHR_SetMotion(character, 0);
    CHR_AnimateCharacter(character, 1);
    ZD_SetTransformMode(mode);
}

bool AddOrReplaceCharacterEntry(const char* name) {
    if (!name || !name[0] || !g_build) return true;
    // The names were checked before the build began; the package holds no longer ones.
    if (strlen(name) > JMX_NAME_FIELD_SIZE) {
        Tell("Filename doesn't use 8.3 format", name);
        return false;
    }
    if (MADE_FILE* made = MadeFile(*g_build, name)) {
        g_build->additions.push_back({made->name, &made->bytes});
        return true;
    }
    // A file that cannot be opened is reported and left out; the build goes on, and the load of
    // what it built decides whether the character can do without it.
    if (!PathExists(name)) {
        Tell(std::string("Could not open ") + name, nullptr);
        return true;
    }
    g_build->additions.push_back({name, nullptr});
    return true;
}

bool AddMatchingFilesToCharacterPackage(const char* pattern) {
    for (const std::string& file : ListMatchingNames(pattern)) {
        if (GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!AddOrReplaceCharacterEntry(file.c_str())) return false;
    }
    return true;
}

bool BuildCharacter() {
    if (!characterEditor.project.name[0]) {
        Tell("There is no character project to build: create one with New Character or open one.",
             "Build Error");
        return false;
    }
    if (!SetCurrentDirectory(characterEditor.project.folder)) {
        Tell(std::string("The folder of the character ") + characterEditor.project.name +
                 " cannot be opened: " + strerror(errno) + ".\n" + characterEditor.project.folder +
                 "\nNothing was built.",
             "Build Error");
        return false;
    }
    if (!ValidCharacterName(characterEditor.project.name)) {
        Tell(std::string("The character name ") + characterEditor.project.name +
                 " does not fit the package's 8.3 file names (at most 8 letters or digits).",
             "Build Error");
        return false;
    }
    if (ProjectLayerCount() < 1) {
        Tell(std::string("The project ") + characterEditor.project.name +
                 " has no layers, so there is no character to build: open a project whose "
                 "package loads, or make one with New Character. Nothing was written.",
             "Build Error");
        return false;
    }
    const std::string refusal = ProjectRefusal();
    if (!refusal.empty()) {
        Tell(refusal + "\nThe character was not built.", "Build Error");
        return false;
    }
    if (!ProjectFilesWritable(BuildTargets(), kNotBuilt)) return false;
    CHARACTER_BUILD build;
    if (!MayReplaceDamagedPackage(build)) return false;
    ShowBusy(true);
    // Boxes measured on another mesh are measured again on this one.
    if (!BoxesFitTheMeshes()) characterEditor.project.boxesComputed = 0;
    // A build that stops leaves the project as it was, the boxes it measured too: they belong to
    // files that were not written. The record is large: the copy lives on the heap.
    const auto kept = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
    const auto stop = [&] {
        characterEditor.project = *kept;
        ShowBusy(false);
        return false;
    };
    if (!PlanBuild(build)) return stop();
    if (!MakeBuildFolder(build)) {
        const int error = errno;
        Tell("Could not make the folder " + FileFailure(ProjectFile(".ch$").c_str(), error) +
                 " The character is built there before it takes its place. " + kNotBuilt,
             "File Creation Error");
        return stop();
    }
    if (!WriteBuiltPackage(build)) {
        ClearBuildFolder(build);
        return stop();
    }
    // The new files replace the project's only once the engine loaded the package they make.
    std::string why;
    if (!LoadBuiltPackage(build, &why)) {
        ClearBuildFolder(build);
        const std::string target = ProjectFile(".chr");
        Tell("The built character does not load: " + why + ".\n" +
                 (PathExists(target.c_str()) ? target + " was kept as it was."
                                             : "No package was written."),
             "Build Error");
        stop();
        ShowProjectPackage();
        return false;
    }
    if (!characterEditor.project.boxesComputed) {
        // The boxes are measured on the built character, then its script carries them.
        ComputeCharacterBoxes();
        NoteMeasuredMeshes();
        Make(build, ProjectFile(".scr"), CharacterScriptText());
        if (!WriteBuiltPackage(build)) {
            ClearBuildFolder(build);
            stop();
            ShowProjectPackage();
            return false;
        }
    }
    // Every file takes its place, or none does.
    bool placed;
    {
        ZdReplacementSetScope set;
        placed = PlaceBuiltFiles(build);
        placed = set.Finish(placed) && placed;
    }
    ClearBuildFolder(build);
    if (!placed) {
        stop();
        const std::string failure = WriteFailureText(kNotBuilt);
        Tell(failure.empty()
                 ? "Could not write the character's files. " + ZdUnchangedText(kNotBuilt)
                 : failure,
             "File Creation Error");
    } else if (const std::string kept = ZdKeptOldFilesText(); !kept.empty()) {
        Tell(kept, "Build Character");
    }
    ShowBusy(false);
    ShowProjectPackage();
    return placed;
}
