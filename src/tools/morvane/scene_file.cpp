/*
 * Converts between scene entries and the bytes of a .scn file, and makes the paths that entries
 * store. EncodeSceneFile and DecodeSceneFile work only on bytes in memory. WriteSceneFile encodes
 * and then writes through a replacement file, which is committed only after a full write.
 * ReadSceneFile reads at most one byte past the largest legal file and hands the bytes to the
 * decoder. MakeRelativePath compares split paths name by name, and when they part, falls back to
 * comparing the real folders on the disk.
 */
#include "tools/morvane/scene_file.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A path split into its drive ("C:" or empty), its folder names and the file name.
struct SPLIT_PATH {
    std::string drive;
    std::vector<std::string> folders;
    std::string file;
    bool rooted = false;
};

// Doubled separators give no empty folder names, and a trailing separator leaves the file name
// empty. For example, "C:\a\\b\f.x" gives drive "C:", rooted true, folders {a, b} and file "f.x".
SPLIT_PATH Split(const char* path) {
    SPLIT_PATH split;
    const char* p = path;
    if (std::isalpha((unsigned char)p[0]) && p[1] == ':') {
        split.drive.assign(p, 2);
        p += 2;
    }
    split.rooted = IsSeparator(*p);
    std::string part;
    for (; *p; ++p) {
        if (IsSeparator(*p)) {
            if (!part.empty()) split.folders.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    split.file = part;
    return split;
}

// Case-insensitive and length-checked, so two empty drives count as the same and "ab" never
// matches "abc".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Text longer than 255 characters is cut and byte 255 always ends it. strncpy pads shorter text
// with zeros up to byte 254, so no old bytes follow the terminator.
void CopyField(char* out, const char* text) {
    strncpy(out, text, SCENE_FILE_PATH_SIZE - 1);
    out[SCENE_FILE_PATH_SIZE - 1] = 0;
}

void Put(std::vector<uint8_t>* bytes, const void* value, size_t size) {
    const auto* b = (const uint8_t*)value;
    bytes->insert(bytes->end(), b, b + size);
}

// memcpy reads a field at any byte offset without needing the buffer to be aligned.
template <typename T> T Get(const uint8_t* bytes) {
    T value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

bool Finite(const float* values, int count) {
    for (int i = 0; i < count; i++)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// The folder of a path as it exists on the disk: resolved like every open, every link on the way
// followed; empty when it is not there.
std::string ExistingFolder(const SPLIT_PATH& path) {
    // A rooted path starts from "/", any other from "." (the current folder). For example, drive
    // "C:", rooted, folders {a, b} gives "C:/a/b" before it is resolved.
    std::string folder = path.rooted ? "/" : ".";
    for (const std::string& name : path.folders) folder += (folder.back() == '/' ? "" : "/") + name;
    std::error_code error;
    const std::filesystem::path real =
        std::filesystem::canonical(ResolvePath((path.drive + folder).c_str()), error);
    // canonical fails when the folder does not exist, and that failure is reported as the empty
    // string.
    return error ? std::string() : real.string();
}

// The object's path from the scene's folder when the object's folder, as it exists, is that
// folder or lies below it, however either was reached (a link to a folder, a link in the way);
// empty otherwise.
std::string RelativeOnDisk(const SPLIT_PATH& scene, const SPLIT_PATH& object) {
    const std::string sceneFolder = ExistingFolder(scene), objectFolder = ExistingFolder(object);
    if (sceneFolder.empty() || objectFolder.empty()) return "";
    if (objectFolder == sceneFolder) return object.file;
    // The trailing slash stops "/data/scenes2" from passing as below "/data/scenes"; the root
    // already ends in one.
    const std::string prefix = sceneFolder == "/" ? sceneFolder : sceneFolder + "/";
    if (objectFolder.compare(0, prefix.size(), prefix) != 0) return "";
    return objectFolder.substr(prefix.size()) + "/" + object.file;
}

} // namespace

void MakeRelativePath(const char* sceneFile, const char* objectPath, char* out) {
    out[0] = 0;
    if (!objectPath) return;
    const SPLIT_PATH scene = Split(sceneFile ? sceneFile : "");
    const SPLIT_PATH object = Split(objectPath);
    // Inside means the same drive, the same rootedness and every scene folder matching the
    // object's folder at the same depth. A null or empty scene file is never inside, and it also
    // skips the disk comparison.
    bool inside = sceneFile && sceneFile[0] && SameName(scene.drive, object.drive) &&
                  scene.rooted == object.rooted && scene.folders.size() <= object.folders.size();
    for (size_t i = 0; inside && i < scene.folders.size(); i++)
        inside = SameName(scene.folders[i], object.folders[i]);
    if (!inside) {
        // Compared as written the paths part; the folders they lead to may still be one.
        const std::string onDisk = sceneFile && sceneFile[0] ? RelativeOnDisk(scene, object) : "";
        CopyField(out, onDisk.empty() ? objectPath : onDisk.c_str());
        return;
    }
    // the object's own separator joins the names it keeps
    char separator = '\\';
    // The last separator in the object path wins, and '\\' is used when it has none. For example,
    // scene "C:\s\x.scn" and object "C:/s/m/o.obj" give "m/o.obj".
    for (const char* p = objectPath; *p; ++p)
        if (IsSeparator(*p)) separator = *p;
    std::string relative;
    for (size_t i = scene.folders.size(); i < object.folders.size(); i++)
        relative += object.folders[i] + separator;
    relative += object.file;
    CopyField(out, relative.c_str());
}

std::vector<uint8_t> EncodeSceneFile(std::span<const SCENE_ENTRY> entries,
                                     const SCENE_CAMERA& camera) {
    std::vector<uint8_t> bytes;
    const uint32_t count = (uint32_t)entries.size();
    // The count is the span's size, so empty slots are written too, each with used 0.
    Put(&bytes, &count, 4);
    for (const SCENE_ENTRY& e : entries) {
        Put(&bytes, &e.used, 4);
        char path[SCENE_FILE_PATH_SIZE] = {};
        // The zeroed buffer and CopyField keep every stored path terminated within its 256 bytes.
        CopyField(path, e.path);
        Put(&bytes, path, sizeof path);
        Put(&bytes, e.position, 12);
        Put(&bytes, e.spin, 12);
        Put(&bytes, e.angle, 12);
        Put(&bytes, &e.motion, 4);
    }
    Put(&bytes, camera.position, 12);
    Put(&bytes, camera.angle, 12);
    return bytes;
}

const char* DecodeSceneFile(std::span<const uint8_t> bytes, std::vector<SCENE_ENTRY>* entries,
                            SCENE_CAMERA* camera) {
    // 28 bytes, the count and the camera, is the smallest legal file, which holds no entries.
    if (bytes.size() < 4 + SCENE_FILE_CAMERA_SIZE) return "the file is too short";
    const uint32_t count = Get<uint32_t>(bytes.data());
    // The count is checked before the multiplication below, so with at most 2048 entries the
    // expected size cannot overflow.
    if (count > SCENE_MAX_INSTANCES) return "the file holds more instances than the editor can";
    // For example, count 2 needs exactly 4 + 600 + 24 = 628 bytes; any trailing or missing byte is
    // refused.
    if (bytes.size() != 4 + (size_t)count * SCENE_FILE_ENTRY_SIZE + SCENE_FILE_CAMERA_SIZE)
        return "the file's size does not match its count";
    entries->assign(count, SCENE_ENTRY{});
    const uint8_t* p = bytes.data() + 4;
    for (uint32_t i = 0; i < count; i++, p += SCENE_FILE_ENTRY_SIZE) {
        SCENE_ENTRY& e = (*entries)[i];
        e.used = Get<int32_t>(p);
        memcpy(e.path, p + 4, SCENE_FILE_PATH_SIZE);
        // The entry offsets follow from its layout: used 0, path 4 (256 bytes), position 260, spin
        // 272, angle 284 and motion 296, which adds up to 300.
        memcpy(e.position, p + 260, 12);
        memcpy(e.spin, p + 272, 12);
        memcpy(e.angle, p + 284, 12);
        e.motion = Get<int32_t>(p + 296);
        if (!e.used) {
            // the reader ignores empty slots whatever they hold
            memset(&e, 0, sizeof e);
            continue;
        }
        // Only 0 and 1 are accepted as values of used. An error return leaves the entries read so
        // far in the vector.
        if (e.used != 1) return "an entry is neither used nor empty";
        if (!memchr(e.path, 0, SCENE_FILE_PATH_SIZE)) return "an entry's path is not terminated";
        if (!e.path[0]) return "an entry names no file";
        if (!Finite(e.position, 3) || !Finite(e.spin, 3) || !Finite(e.angle, 3))
            return "an entry's placement is not a number";
    }
    // After the loop, p stands just past the last entry, where the camera's 24 bytes begin.
    memcpy(camera->position, p, 12);
    memcpy(camera->angle, p + 12, 12);
    if (!Finite(camera->position, 3) || !Finite(camera->angle, 3))
        return "the camera's values are not numbers";
    return nullptr;
}

bool WriteSceneFile(const char* path, std::span<const SCENE_ENTRY> entries,
                    const SCENE_CAMERA& camera) {
    const std::vector<uint8_t> bytes = EncodeSceneFile(entries, camera);
    ZdReplacement replacement;
    // Any failure before the commit leaves an existing file of that name untouched.
    if (!ZdReplacementOpen(&replacement, path)) return false;
    if (!ZdReplacementWrite(&replacement, bytes.data(), bytes.size())) {
        ZdReplacementAbandon(&replacement);
        return false;
    }
    return ZdReplacementCommit(&replacement);
}

const char* ReadSceneFile(const char* path, std::vector<SCENE_ENTRY>* entries,
                          SCENE_CAMERA* camera) {
    FILE* file = ZdFileOpen(path, "rb");
    if (!file) return "the file cannot be opened";
    // one byte more than the largest scene tells a longer file apart
    const size_t largest =
        4 + (size_t)SCENE_MAX_INSTANCES * SCENE_FILE_ENTRY_SIZE + SCENE_FILE_CAMERA_SIZE;
    // With 2048 entries that is 614428 + 1 = 614429 bytes. A longer file fills the whole buffer
    // and then fails the decoder's exact-size check.
    std::vector<uint8_t> bytes(largest + 1);
    const size_t read = fread(bytes.data(), 1, bytes.size(), file);
    // ferror separates a read error from a short file; a short file is left for the decoder to
    // reject.
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) return "the file cannot be read";
    bytes.resize(read);
    return DecodeSceneFile(bytes, entries, camera);
}

int32_t ClampSceneMotion(int32_t motion, int32_t motionCount) {
    // A negative index, or one at or past the count, gives 0. For example, motion 5 with 3 motions
    // gives 0, and a count of 0 always gives 0.
    return motion >= 0 && motion < motionCount ? motion : 0;
}
