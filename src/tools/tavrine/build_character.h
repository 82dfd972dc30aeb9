// Build Character: the project turned into the character package "%s.chr" that the engine loads:
// the character script, layer 0's motion data assembled from per-motion sources, the object
// description, each layer's motion and particle files and every file the character needs; then
// the preview shows the built character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chars/character_types.h"

struct ZD_OBJECT;
struct ZD_SEGMENT;

// Most motions an assembly holds.
#define ANM_MAX_MOTIONS 255
#define ANB_MAX_MOTIONS 1024

// Edit > Build Character. A motion source that is missing or damaged, a character that does not
// load or a file that cannot be written is reported and stops the build: every file it writes
// takes its place together with the others, or none does; false then.
bool BuildCharacter();

// Appends one ANM motion to an ANM file's bytes: the name upper-cased, and the key tracks of the
// object's segments.
void AppendAnmMotion(std::vector<uint8_t>& file, const char* name, const ZD_OBJECT* object);
// Starts the bytes of an ANM ("ANM") or ANB ("ANB") file of `count` motions.
void BeginMotionFile(std::vector<uint8_t>& file, const char* magic, int32_t count);

// Motion data of layer 0 as file bytes: an ANB file from the "%s.zdb" of every motion of layer 0,
// or an ANM file from the "%s.3ds" of every motion of every layer in use. False (with `error`
// saying which file and why) when a source is missing or damaged or there are too many motions.
bool BuildAnbMotionData(std::vector<uint8_t>& file, std::string& error);
bool BuildAnmMotionData(std::vector<uint8_t>& file, std::string& error);
// One motion body of a ".zdb" file (track count, frames and the tracks, as an ANB motion holds
// them after its name), checked against the file's size; false with `error` when it does not fit.
bool ReadZdbMotion(const char* motionName, std::vector<uint8_t>& body, std::string& error);

// The object description "%s.fm" of the character, and its writer: a file that cannot be written
// is reported ("Error saving FM file."), except inside a replacement set, whose command tells.
std::string ObjectDescriptionText();
bool WriteObjectDescription(const char* fileName);

// Measures the per-segment boxes of every layer of the character in preview slot 0 over its
// motions; the project then holds them and the script carries them.
void ComputeCharacterBoxes();
// The extents of a segment's transformed vertices (min x, max x, min y, max y, min z, max z); a
// segment without vertices leaves `out` unchanged.
void SegmentBox(CHR_BBOX* out, const ZD_SEGMENT* segment);

// Adds a file to the package being built, in place of an entry of the same name: one the build
// made, or a file of the current folder (one that is missing is told and left out). An empty
// name, or no build under way, adds nothing. False for a name the package cannot hold.
bool AddOrReplaceCharacterEntry(const char* name);
// Adds every file of the current folder that matches the pattern; false as above.
bool AddMatchingFilesToCharacterPackage(const char* pattern);
