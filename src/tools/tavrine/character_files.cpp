// Writers of the character script, motion scripts and particle files.
#include "tools/tavrine/character_files.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <locale.h>

#include "chars/character.h"
#include "chars/motion_data.h"
#include "chars/particle_definitions.h"
#include "platform/win32/replacement_file.h"
#include "platform/win32/windows.h"
#include "shell/program_entry.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_project.h"

namespace {

// Numbers take the C locale's form (a point before the decimals) while a text is formed: the
// readers convert them in that form.
class CNumericLocale {
  public:
    // newlocale builds a locale whose numeric part is C's, and uselocale switches only the calling
    // thread to it, returning the locale it had, which the destructor puts back. When newlocale
    // fails, c_ stays null, nothing is switched, and numbers take the thread's current form.
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", (locale_t)0)) {
        if (c_) previous_ = uselocale(c_);
    }
    // The thread's previous locale is put back before c_ is freed, so the thread is never left
    // using a freed locale.
    ~CNumericLocale() {
        if (!c_) return;
        uselocale(previous_);
        freelocale(c_);
    }
    // A copy would restore and free the same locale a second time.
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

  private:
    locale_t c_;
    // Read only when c_ is set, and the constructor has then overwritten it.
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

// Appends one printf-formed line and its newline.
[[gnu::format(printf, 2, 3)]] void Line(std::string& text, const char* format, ...) {
    // A formed line longer than 511 characters is cut there; the newline still follows. The %.31s
    // and %.127s fields of the callers keep their lines well inside it.
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
    text += '\n';
}

// The segments whose boxes were measured on a layer's mesh, no more than the project keeps.
int MeasuredSegmentCount(int layer) {
    const int32_t segments = characterEditor.project.boxSegments[layer];
    // Example: a stored -3 gives 0, and PROJECT_MAX_BOXES + 5 gives PROJECT_MAX_BOXES, so the
    // index into a layer's boxes never leaves the array.
    return segments < 0 ? 0 : segments < PROJECT_MAX_BOXES ? segments : PROJECT_MAX_BOXES;
}

// The writer's message, then the file and the system's reason it could not be written; inside a
// set the command that opened it tells.
void Report(const char* text, const char* fileName, int error) {
    if (ZdReplacementSetOpen()) return;
    // TargetFailure names the file a link leads to, since that is where the write failed.
    const std::string shown = std::string(text) + "\n" + TargetFailure(fileName, error);
    MessageBox(shellState.mainWindow, shown.c_str(), "File Creation Error", MB_OK);
}

// Each known type writes its EVENT_TYPE and fields, then one blank line. Any other type writes
// nothing, not even the blank line, because the default case returns before it. The caller has
// already written EVENT_NUMBER and EVENT_FRAME.
void EventLines(std::string& t, const PROJECT_EVENT& event) {
    switch (event.type) {
    case PROJECT_EVENT_SOUND:
        Line(t, "EVENT_TYPE SOUND");
        Line(t, "SOUND_NAME %.127s", event.soundName);
        // The "%s" form passes an empty line through the printf format check, which flags an empty
        // format string.
        Line(t, "%s", "");
        Line(t, "SOUND_DISTANCE %f %f", event.soundMinDistance, event.soundMaxDistance);
        break;
    case PROJECT_EVENT_EMITTER:
        Line(t, "EVENT_TYPE EMITTER");
        Line(t, "EMITTER_NUMBER %i", event.emitter.emitterType);
        if (event.emitter.opposite) Line(t, "EMITTER_OPPOSITE");
        Line(t, "EMITTER_LOCATION %f %f %f", event.emitter.location[0], event.emitter.location[1],
             event.emitter.location[2]);
        Line(t, "EMITTER_VELOCITY %f %f %f", event.emitter.velocity[0], event.emitter.velocity[1],
             event.emitter.velocity[2]);
        break;
    case PROJECT_EVENT_COLLISION: {
        static const char* const kHeights[] = {"LOW", "MED", "HIGH"};
        Line(t, "EVENT_TYPE COLLISION");
        // The project keeps the height one below the engine's (ImportCharacterType subtracts 1),
        // so 0 writes LOW and 2 writes HIGH. A height outside 0..2 writes no EVENT_HEIGHT line.
        if (event.collision.height >= 0 && event.collision.height <= 2)
            Line(t, "EVENT_HEIGHT %s", kHeights[event.collision.height]);
        Line(t, "EVENT_DAMAGE %i", event.collision.damage);
        Line(t, "EVENT_HITDISTANCE %f", event.collision.hitDistance);
        break;
    }
    case PROJECT_EVENT_SPEED:
        Line(t, "EVENT_TYPE SPEED");
        Line(t, "EVENT_SPEED %f %f %f", event.speed.speed[0], event.speed.speed[1],
             event.speed.speed[2]);
        break;
    case PROJECT_EVENT_TRAIL_COLOR:
        Line(t, "EVENT_TYPE TRAIL_COLOR");
        Line(t, "EVENT_COLOR %i %i %i", event.trailColor.red, event.trailColor.green,
             event.trailColor.blue);
        break;
    case PROJECT_EVENT_TRAIL:
        Line(t, "EVENT_TYPE TRAIL");
        Line(t, "EVENT_TRAIL %i %i %i %i %i", event.trail.active, event.trail.segment1,
             event.trail.vertex1, event.trail.segment2, event.trail.vertex2);
        break;
    default:
        return;
    }
    Line(t, "%s", "");
}

} // namespace

std::string CharacterScriptText() {
    // c lives until the return, so every Line below formats its %f values with a point.
    CNumericLocale c;
    std::string t;
    Line(t, "# Character Script File");
    Line(t, "MAX_HEALTH %i", characterEditor.project.maxHealth);
    Line(t, "SCALE %f %f %f", characterEditor.project.scale[0], characterEditor.project.scale[1],
         characterEditor.project.scale[2]);
    Line(t, "ROTATION %f %f %f", characterEditor.project.rotation[0],
         characterEditor.project.rotation[1], characterEditor.project.rotation[2]);
    Line(t, " ");
    Line(t, "# Layer definitions ");
    // The stored count is written as it stands. The layers written below are ProjectLayerCount's,
    // clamped to 0..PROJECT_MAX_LAYERS.
    Line(t, "NUM_LAYERS %i", characterEditor.project.layerCount);
    Line(t, DASH_LINE);
    Line(t, "%s", "");
    const int layers = ProjectLayerCount();
    for (int l = 0; l < layers; ++l) {
        const PROJECT_LAYER& layer = characterEditor.project.layers[l];
        Line(t, "MESH_LAYER %i", l);
        Line(t, "LAYER_ACTIVE %i", layer.active);
        if (layer.animationType == CHR_ANIM_ANB) Line(t, "ANIMATION_TYPE ANB");
        if (layer.animationType == CHR_ANIM_MRP) Line(t, "ANIMATION_TYPE MRP");
        Line(t, "MESH_FILE %.31s", layer.meshFile);
        Line(t, "BONES_FILE %.31s", layer.bonesFile);
        Line(t, "WEIGHT_FILE %.31s", layer.weightsFile);
        Line(t, "MOT_FILE %.31s", layer.motionFile);
        Line(t, "ANIM_FILE %.31s", layer.animationFile);
        Line(t, "PART_FILE %.31s", layer.particleFile);
        Line(t, "ATTACH_BONE %.31s", layer.attachBone);
    }
    // Boxes are written only once they were measured. Each layer then gets a BBOXLAYER header,
    // even one that measured no segments.
    if (characterEditor.project.boxesComputed) {
        for (int l = 0; l < layers; ++l) {
            Line(t, "%s", "");
            Line(t, "BBOXLAYER %i", l);
            const int segments = MeasuredSegmentCount(l);
            for (int j = 0; j < segments; ++j) {
                const CHR_BBOX& box = characterEditor.project.layers[l].boxes[j];
                Line(t, "BBOXSEG %i", j);
                Line(t, "BBOXMIN %f %f %f", box.minX, box.minY, box.minZ);
                Line(t, "BBOXMAX %f %f %f", box.maxX, box.maxY, box.maxZ);
            }
        }
    }
    Line(t, "%s", "");
    return t;
}

// l must index project.layers; it is not checked here.
std::string MotionScriptText(int l) {
    CNumericLocale c;
    std::string t;
    const PROJECT_LAYER& layer = characterEditor.project.layers[l];
    // Clamped like the segments: a stored motionCount of -1 writes NUM_MOTIONS 0 and no MOTION
    // blocks, so the count and the blocks always agree.
    const int motions = layer.motionCount < 0                     ? 0
                        : layer.motionCount > PROJECT_MAX_MOTIONS ? PROJECT_MAX_MOTIONS
                                                                  : layer.motionCount;
    Line(t, "# Motion Definition File");
    Line(t, "NUM_MOTIONS %i", motions);
    Line(t, DASH_LINE);
    for (int i = 0; i < motions; ++i) {
        const PROJECT_MOTION& motion = layer.motions[i];
        const int events = motion.eventCount < 0                    ? 0
                           : motion.eventCount > PROJECT_MAX_EVENTS ? PROJECT_MAX_EVENTS
                                                                    : motion.eventCount;
        Line(t, "MOTION %i", i);
        // The motion data's name field holds 24 characters and the build cuts longer names to
        // fit; the script names the motion as the data does, or the character would not load.
        Line(t, "MOTION_NAME %.*s", CHR_MOTION_NAME_SIZE - 1, motion.name);
        Line(t, "NUM_EVENTS %i", events);
        Line(t, "%s", "");
        // Only MD2 projects write a frame range for each motion.
        if (characterEditor.project.type == PROJECT_TYPE_MD2) {
            Line(t, "MOTION_FRAMES %i %i", motion.startFrame, motion.endFrame);
            Line(t, "%s", "");
        }
        for (int j = 0; j < events; ++j) {
            const PROJECT_EVENT& event = motion.events[j];
            Line(t, "EVENT_NUMBER %i", j);
            Line(t, "EVENT_FRAME %i", event.frame);
            EventLines(t, event);
        }
    }
    return t;
}

std::string ParticleFileText(int l) {
    // The locale also covers CHR_ParticleDefinitionsText's own number formatting, which runs while
    // c lives.
    CNumericLocale c;
    return CHR_ParticleDefinitionsText(LayerParticleDefinitions(characterEditor.project.layers[l]),
                                       l);
}

std::string FileFailure(const char* fileName, int error) {
    char folder[MAX_PATH] = "";
    // When no folder is obtained, folder stays empty and the name is shown alone.
    GetCurrentDirectory(sizeof folder, folder);
    const bool whole = fileName[0] == '/' || !folder[0];
    // An error of 0 is passed on as EIO, so a reason is still given.
    return std::string(fileName) + (whole ? "" : std::string(" in ") + folder) + ": " +
           ZdReplacementFailure(fileName, error ? error : EIO) + ".";
}

namespace {

// A file given by its resolved path (whole, or from the current folder as a link may give it) as
// the messages name it: one of the current folder by its name, as the other messages name it,
// another by its whole path.
std::string ShownFile(const std::string& path) {
    char folder[MAX_PATH] = "";
    GetCurrentDirectory(sizeof folder, folder);
    // Callers pass only non-empty paths, which path[0] needs. lexically_normal resolves "." and
    // ".." as text: with folder /a/b, "../d/x.mot" becomes /a/d/x.mot.
    const std::string resolved =
        path[0] == '/' || !folder[0]
            ? path
            : (std::filesystem::path(folder) / path).lexically_normal().string();
    const size_t slash = resolved.find_last_of('/');
    // Example: folder /a/b and path /a/b/x.mot give slash 4 and a matching prefix, so "x.mot" is
    // shown; /a/d/x.mot keeps its whole path.
    const bool here = slash != std::string::npos && folder[0] &&
                      resolved.compare(0, slash, folder) == 0 && strlen(folder) == slash;
    return here ? resolved.substr(slash + 1) : resolved;
}

} // namespace

std::string ShownTargetFile(const char* fileName) {
    const std::string target = ZdReplacementTarget(fileName);
    return target.empty() ? std::string(fileName) : ShownFile(target);
}

std::string TargetFailure(const char* fileName, int error) {
    return FileFailure(ShownTargetFile(fileName).c_str(), error);
}

std::string WriteFailureText(const char* after) {
    int error = 0;
    // The set's failure is a path as resolved, so ShownFile names it.
    const std::string failed = ZdReplacementSetFailure(&error);
    if (failed.empty()) return "";
    const std::string file = ShownFile(failed);
    std::string text = "Could not write " + FileFailure(file.c_str(), error);
    // after passes through ZdUnchangedText, unlike in ProjectFilesWritable, which appends it as
    // given.
    if (after && *after) text += " " + ZdUnchangedText(after);
    return text;
}

bool ProjectFilesWritable(const std::vector<std::string>& files, const char* after) {
    std::string refused;
    if (ZdReplacementsPossible(files, &refused)) return true;
    // errno is taken at once, before ShownTargetFile's directory and filesystem calls can change
    // it.
    const int error = errno;
    // The file refused as it exists: a link is named by the file it leads to, which stays
    // read-only or in the way whatever the link is called.
    const std::string file = ShownTargetFile(refused.c_str());
    // The writers' own messages for the files they write.
    static constexpr struct {
        const char* extension;
        const char* text;
    } kWriterTexts[] = {{".cpj", "Error saving project file."},
                        {".scr", "Error saving script file."},
                        {".mot", "Error saving motion file."},
                        {".zdt", "Error saving particle file."},
                        {".fm", "Error saving FM file."}};
    // The extension comes from the name as given, not the target's. A link named GUY.MOT therefore
    // gets the motion file's message whatever it leads to.
    const char* dot = strrchr(refused.c_str(), '.');
    std::string text = "Could not write " + FileFailure(file.c_str(), error);
    // The match ignores case. Example: GUY.MOT gives "Error saving motion file.", a newline, then
    // "GUY.MOT in FOLDER: reason." A name with no dot, or another extension, keeps "Could not
    // write ...".
    for (const auto& writer : kWriterTexts)
        if (dot && _stricmp(dot, writer.extension) == 0)
            text = std::string(writer.text) + "\n" + FileFailure(file.c_str(), error);
    if (after && *after) text += std::string(" ") + after;
    MessageBox(shellState.mainWindow, text.c_str(), "File Creation Error", MB_OK);
    return false;
}

bool WriteTextFile(const char* fileName, const std::string& text) {
    ZdReplacement file;
    if (!ZdReplacementOpen(&file, fileName)) return false;
    if (!ZdReplacementWrite(&file, text.data(), text.size()) || !ZdReplacementCommit(&file)) {
        // ZdReplacementAbandon may change errno while removing the temporary file. The write's
        // reason is saved and restored for the caller's report.
        const int error = errno;
        ZdReplacementAbandon(&file);
        errno = error;
        return false;
    }
    return true;
}

bool WriteCharacterScript(const char* fileName) {
    // The whole text is formed before the file is opened. Report reads the errno WriteTextFile
    // left.
    if (WriteTextFile(fileName, CharacterScriptText())) return true;
    Report("Error saving script file.", fileName, errno);
    return false;
}

bool WriteMotionScript(const char* fileName, int layer) {
    if (WriteTextFile(fileName, MotionScriptText(layer))) return true;
    Report("Error saving motion file.", fileName, errno);
    return false;
}

bool WriteParticleFile(const char* fileName, int layer) {
    if (WriteTextFile(fileName, ParticleFileText(layer))) return true;
    Report("Error saving particle file.", fileName, errno);
    return false;
}
