// The files Build Character writes and the sources it reads, and why a name cannot be taken.
#include "tools/tavrine/build_targets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/layer_motion_dialogs.h"
#include "tools/tavrine/particle_dialogs.h"

namespace {

// A name field of the record as a string (the fields need not end in a terminator).
template <size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The character's name with an extension: the character's own files.
std::string CharacterFile(const char* extension) {
    return Field(characterEditor.project.name) + extension;
}

// The motion data Build assembles for layer 0 of skinned and segmented projects, by extension;
// null for the other types, whose motion data is a source.
const char* BuiltMotionData() {
    switch (characterEditor.project.type) {
    case PROJECT_TYPE_SKINNED:
        return ".anb";
    case PROJECT_TYPE_SEGMENTED:
        return ".anm";
    }
    return nullptr;
}

constexpr char kMotionData[] = "the character's motion data";

std::string LayerLabel(const char* field, int layer) {
    return std::string("the ") + field + " of layer " + std::to_string(layer) + " (Edit Layer)";
}

std::string MaterialLabel(const char* field, int layer, int material) {
    const PROJECT_PARTICLE_MATERIAL& m =
        characterEditor.project.layers[layer].particleMaterials[material];
    return std::string("the ") + field + " of particle material " + std::to_string(material) +
           " (" + Field(m.name) + ") of layer " + std::to_string(layer);
}

// The layer's file fields as uses; `layer` is in use.
void AddLayerUses(int l, std::vector<PROJECT_FILE_USE>& uses) {
    const PROJECT_LAYER& layer = characterEditor.project.layers[l];
    const char* motionData = l == 0 ? BuiltMotionData() : nullptr;
    const struct {
        int control;
        const char* label;
        const char* name;
        size_t size;
        const char* kind;
        const char* content;
    } fields[] = {
        {IDC_LAYER_MESH_FILE, "Mesh File", layer.meshFile, sizeof layer.meshFile, nullptr, nullptr},
        {IDC_LAYER_BONE_FILE, "Bone File", layer.bonesFile, sizeof layer.bonesFile, nullptr,
         nullptr},
        {IDC_LAYER_WEIGHTS_FILE, "Weights File", layer.weightsFile, sizeof layer.weightsFile,
         nullptr, nullptr},
        {IDC_LAYER_MOTION_FILE, "Motion File", layer.motionFile, sizeof layer.motionFile, ".mot",
         "the layer's motion script"},
        {IDC_LAYER_PARTICLE_FILE, "Particle File", layer.particleFile, sizeof layer.particleFile,
         ".zdt", "the layer's particle definitions"},
        {IDC_LAYER_ANIMATION_FILE, "Animation File", layer.animationFile,
         sizeof layer.animationFile, motionData, motionData ? kMotionData : nullptr},
    };
    for (const auto& f : fields) {
        PROJECT_FILE_USE use = {LayerLabel(f.label, l),
                                std::string(f.name, strnlen(f.name, f.size)),
                                f.kind,
                                f.content,
                                "",
                                l,
                                -1,
                                f.control};
        if (f.control == IDC_LAYER_ANIMATION_FILE && motionData)
            use.onlyName = CharacterFile(motionData);
        uses.push_back(use);
    }
    const int materials =
        std::min(std::max(layer.particleMaterialCount, 0), (int32_t)PROJECT_MAX_PARTICLE_MATERIALS);
    for (int m = 0; m < materials; ++m) {
        const PROJECT_PARTICLE_MATERIAL& material = layer.particleMaterials[m];
        // The file the material is drawn with: Build packs it.
        if (material.isMesh)
            uses.push_back({MaterialLabel("Mesh", l, m), Field(material.meshFile), nullptr, nullptr,
                            "", l, m, IDC_MATERIAL_MESH_FILE});
        else
            uses.push_back({MaterialLabel("Texture", l, m), Field(material.textureFile), nullptr,
                            nullptr, "", l, m, IDC_MATERIAL_TEXTURE});
    }
}

bool SameName(const std::string& a, const std::string& b) {
    // The package keeps names without regard to case, and the resolver finds them so.
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool HasKind(const std::string& name, const char* kind) {
    const size_t n = strlen(kind);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, kind) == 0;
}

// What Build writes into the file of a use: two uses may name one file only when this is the
// same for both.
std::string WrittenText(const PROJECT_FILE_USE& use) {
    if (use.layer >= 0 && use.material < 0 && use.control == IDC_LAYER_MOTION_FILE)
        return MotionScriptText(use.layer);
    if (use.layer >= 0 && use.material < 0 && use.control == IDC_LAYER_PARTICLE_FILE)
        return ParticleFileText(use.layer);
    return use.content;
}

// The use's label opening a sentence.
std::string Opening(const PROJECT_FILE_USE& use) {
    std::string text = use.label;
    if (!text.empty()) text[0] = (char)toupper((unsigned char)text[0]);
    return text + ", " + use.name + ",";
}

std::string WrittenRefusal(const std::vector<PROJECT_FILE_USE>& uses, size_t index) {
    const PROJECT_FILE_USE& use = uses[index];
    if (use.name.find_first_of("/\\:") != std::string::npos)
        return Opening(use) + " names a file in another folder: Build writes " + use.content +
               " into the character's folder only. Give a file name without a folder.";
    if (!use.onlyName.empty() && !SameName(use.name, use.onlyName))
        return Opening(use) + " is not " + use.onlyName + ": Build writes " + use.content + " as " +
               use.onlyName + ", the file this field names.";
    // The first other use of the same file.
    const PROJECT_FILE_USE* other = nullptr;
    for (size_t j = 0; j < uses.size() && !other; ++j)
        if (j != index && SameName(uses[j].name, use.name) &&
            !(uses[j].kind && WrittenText(uses[j]) == WrittenText(use)))
            other = &uses[j];
    if (!HasKind(use.name, use.kind))
        return Opening(use) + " is not a " + use.kind + " file: Build writes " + use.content +
               " into it, so it takes only a name ending in " + use.kind + " that no other " +
               "file of the character has." +
               (other ? " " + use.name + " is " + other->label + "." : "");
    if (other && !other->kind)
        return Opening(use) + " is also " + other->label + ": Build writes " + use.content +
               " into it and would write over that file. Give it a name of its own.";
    if (other)
        return Opening(use) + " is also " + other->label +
               ": Build would write the one over the other. Give each a name of its own.";
    return "";
}

} // namespace

std::vector<PROJECT_FILE_USE> ProjectFileUses() {
    std::vector<PROJECT_FILE_USE> uses;
    if (characterEditor.project.name[0]) {
        const struct {
            const char* extension;
            const char* content;
        } own[] = {{".scr", "the character's script"},
                   {".fm", "the character's object description"},
                   {".chr", "the character's package"}};
        for (const auto& file : own)
            uses.push_back({file.content, CharacterFile(file.extension), file.extension,
                            file.content, CharacterFile(file.extension), -1, -1, 0});
        if (const char* motionData = BuiltMotionData())
            uses.push_back({kMotionData, CharacterFile(motionData), motionData, kMotionData,
                            CharacterFile(motionData), -1, -1, 0});
    }
    for (int l = 0; l < ProjectLayerCount(); ++l) AddLayerUses(l, uses);
    return uses;
}

std::string FileUseRefusal(const std::vector<PROJECT_FILE_USE>& uses, size_t index) {
    const PROJECT_FILE_USE& use = uses[index];
    // An empty field names no file: Build writes and reads nothing for it.
    if (use.name.empty()) return "";
    if (use.kind) return WrittenRefusal(uses, index);
    for (size_t j = 0; j < uses.size(); ++j)
        if (j != index && uses[j].kind && SameName(uses[j].name, use.name))
            return Opening(use) + " is also " + uses[j].label + ", which Build writes: it would " +
                   "write over that file. Give it a name of its own.";
    return "";
}

std::string BuildTargetRefusal() {
    const std::vector<PROJECT_FILE_USE> uses = ProjectFileUses();
    // The files Build writes first: their refusal says what the field takes.
    for (bool written : {true, false})
        for (size_t i = 0; i < uses.size(); ++i) {
            if ((uses[i].kind != nullptr) != written) continue;
            const std::string why = FileUseRefusal(uses, i);
            if (!why.empty()) return why;
        }
    return "";
}

std::string EditedFilesRefusal(int layer, int material, const std::vector<FILE_FIELD_EDIT>& edits,
                               int* refused) {
    std::vector<PROJECT_FILE_USE> uses = ProjectFileUses();
    std::vector<size_t> edited;
    for (const FILE_FIELD_EDIT& edit : edits) {
        size_t at = uses.size();
        for (size_t i = 0; i < uses.size(); ++i)
            if (uses[i].layer == layer && uses[i].material == material &&
                uses[i].control == edit.control)
                at = i;
        if (at == uses.size()) {
            // A material's file it is not drawn with (the texture of a mesh material): a source
            // all the same once the material is switched.
            if (material < 0) continue;
            uses.push_back(
                {MaterialLabel(edit.control == IDC_MATERIAL_MESH_FILE ? "Mesh" : "Texture", layer,
                               material),
                 "", nullptr, nullptr, "", layer, material, edit.control});
        }
        uses[at].name = edit.name;
        edited.push_back(at);
    }
    for (size_t at : edited) {
        const std::string why = FileUseRefusal(uses, at);
        if (why.empty()) continue;
        if (refused) *refused = uses[at].control;
        return why;
    }
    return "";
}
