// Builds files made to exhaust a reader, or a walk over what it loaded, of stack, memory or time:
// hierarchies that share their subtrees or run thousands of segments deep or wide, counts that
// the file does not back, keyframers of many nodes, character packages whose key buffers
// multiply, counts in text files, and a huge-count variant of every count of every format. The
// fuzz replays run them (each harness the files of its reader) and check what they cost; the
// benchmark of hostile files loads the whole table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The reader a hostile file is meant for.
enum HostileReader {
    HOSTILE_ZDO,
    HOSTILE_3DS,
    HOSTILE_LWO,
    HOSTILE_LWS,
    HOSTILE_PACKAGE,   // a character package: its files by name
    HOSTILE_SCRIPT,    // a character script (.scr), also read as a motion script
    HOSTILE_PARTICLES, // a particle definition file (.zdt)
    HOSTILE_ANM,
    HOSTILE_ANB,
    HOSTILE_MRP,
    HOSTILE_WEIGHTS,
    HOSTILE_MD2,     // an MD2 model imported by the character editor
    HOSTILE_PROJECT, // a character project file (.cpj), read by the character editor alone
    // BSP levels: BSP.DAT in a package beside the room's SHADERS.DAT and one lightmap.
    HOSTILE_BSP,
    // The level side.
    HOSTILE_LEVEL,          // terrain.lvl, its objects of the types of HostileLevelTypes
    HOSTILE_OBJECT_PACKAGE, // an object package, read as a level listing it twice reads it
    HOSTILE_DESCRIPTION,    // an object description (.FM)
    HOSTILE_TILE_MAP,       // map1.jmm
};

// The files of a character package, by entry name.
using HostilePackage = std::vector<std::pair<std::string, std::string>>;

struct HostileFile {
    std::string name; // what the file does
    HostileReader reader;
    std::vector<uint8_t> bytes; // the file (empty for a package)
    HostilePackage package;     // a package's files
};

// A ZDO object whose segment i names segment i + 1 both as its child and as its sibling: a walk
// that follows both links takes 2^segments steps.
std::vector<uint8_t> HostileSharedSubtreeZdo(int segments);
// A ZDO object of `segments` segments hanging one below the other (a child chain), or one root
// with all the others in one sibling list below it.
std::vector<uint8_t> HostileDeepZdo(int segments, bool siblings);
// A ZDO object that announces one segment per 7 bytes of its segments chunk (the size of the
// smallest segment record) and has none, `bytes` long.
std::vector<uint8_t> HostileSegmentCountZdo(size_t bytes);
// A 3DS file whose keyframer makes `nodes` dummy segments, each the child of the one before or
// all of them children of the first.
std::vector<uint8_t> HostileDeep3ds(int nodes, bool siblings);
// A 3DS file with half as many meshes as keyframer nodes: the first half of the nodes select the
// meshes by name in one chain, each below the one before; the second half are dummies that all
// hang below the first node. Name lookups, ancestor checks and the walk to the end of a child
// list each take n squared steps when done naively.
std::vector<uint8_t> HostileKeyframer3ds(int nodes);
// A textured rock of 768 faces: a sound file that a caller may import at a scale that is no
// number, or one that makes its coordinates infinite.
std::vector<uint8_t> HostileRock3ds();
// A cube turning about its axis in 26 rotation keys, 400 bytes of them overwritten with 0xFF (a
// float of all ones is no number), the chunk headers around them intact.
std::vector<uint8_t> HostileDamagedCube3ds();
// A package HERO.chr of one skinned layer whose bones object has `bones` bones and whose one
// motion has one track of `keys` rotation, position and scale keys each.
HostilePackage HostileKeyBufferPackage(int bones, int keys);
// A package HERO.chr of one morphing layer: its mesh's first buffer chunk has `vertices`
// vertices of 32 bytes over a segment of one vertex, and its morph file `frames` frames of that
// one vertex, so that every frame's copy of the chunk costs `vertices` x 32 bytes.
HostilePackage HostileMorphPackage(int vertices, int frames);
// An LWO2 object whose surface maps an image that does not exist ("missing.tga").
std::vector<uint8_t> HostileMissingImageLwo();
// An MD2 model of `frames` frames of `vertices` vertices whose one strip makes `triangles`
// faces: at the format's limits every frame's normals cost the most work.
std::vector<uint8_t> HostileMd2(int frames, int vertices, int triangles);
// Text files with counts far beyond what they describe.
std::string HostileParticleCounts(); // MAX_PARTICLE_TYPES and MAX_EMITTER_TYPES
std::string HostileLayerCount();     // NUM_LAYERS
std::string HostileEventCount();     // NUM_EVENTS, read as a motion script

// ---- BSP levels: BSP.DAT files whose records name one another's ranges many times over.
// `faces` polygon faces that all copy one range of 65,535 mesh indexes over three vertices.
std::vector<uint8_t> HostileBspSharedMeshIndexes(int faces);
// `faces` patch faces that all share one strongly bent 3 x 3 control grid.
std::vector<uint8_t> HostileBspSharedPatch(int faces);
// The room under a tree of `nodes` nodes whose every child is one leaf listing 65,536 faces and
// 65,536 brushes; with `ownLeaves`, a chain of nodes each naming a leaf of its own, all the
// leaves listing those same two ranges.
std::vector<uint8_t> HostileBspSharedLeaf(int nodes, bool ownLeaves);
// The room with `brushes` brushes more that all name one range of 65,536 sides.
std::vector<uint8_t> HostileBspSharedBrushSides(int brushes);
// The room announcing 65,535 lightmaps.
std::vector<uint8_t> HostileBspLightmapCount();
// `faces` copies of one floor face whose lightmap rectangle is the whole of lightmap 0, all
// within reach of a light at the middle of the level.
std::vector<uint8_t> HostileBspFullLightmapFaces(int faces);

// ---- The level side

// The descriptions of the types the hostile levels place: Sign (a parameter of each kind),
// Counter, Path, Camera and Teleport (the layouts of their entity classes).
std::vector<std::string> HostileLevelTypes();
// A level of `counters` Counters of limit 1 whose event name is their own tag, so each firing
// reaches all of them again.
std::vector<uint8_t> HostileCounterLevel(int counters);
// A level of `paths` Paths, each naming the next as its next point.
std::vector<uint8_t> HostilePathLevel(int paths);
// A level of `instances` Signs, each of whose event name is its own tag.
std::vector<uint8_t> HostileEventLinkLevel(int instances);
// A level of `instances` Signs numbered from 1, as the editor saves a level it placed them in.
std::vector<uint8_t> HostileNumberedLevel(int instances);
// A level of `instances` Signs numbered from 1, every other one stored with the mark of an object
// removed at the next update (0x4000), which only a running level sets.
std::vector<uint8_t> HostileRemovalMarkLevel(int instances);
// A level of `instances` Signs whose event names and tags are all one name: a link line for each
// pair.
std::vector<uint8_t> HostileSharedTagLevel(int instances);
// A level of `counters` Counters of limit 1 on the tag "go" that fire "hit", and `bells` Counters
// of a limit never reached on "hit" that count their rings: counters x bells deliveries that
// loop nowhere.
std::vector<uint8_t> HostileFanOutLevel(int counters, int bells);
// A level of `steps` steps of `countersPerStep` Counters of limit 1: those of step s on "e<s>" fire
// "e<s + 1>" (the last step's "e<loopTo>" instead, when it is not negative), and a Counter of a
// limit never reached on the name after the last step counts the rings. The first tag is "e0".
std::vector<uint8_t> HostileCounterChainLevel(int steps, int countersPerStep, int loopTo);
// An object package of `descriptions` descriptions that each name one ZDO (a grid of
// `quads` x `quads`) for all five LOD meshes.
std::vector<uint8_t> HostileSharedMeshPackage(int descriptions, int quads);
// An object package of `entries` empty entries.
std::vector<uint8_t> HostileEmptyEntryPackage(int entries);
// An object package of `descriptions` descriptions of one line each.
std::vector<uint8_t> HostileTinyDescriptionPackage(int descriptions);
// An object package of one description of `bytes` bytes whose name comes last, followed by
// `repeats` empty entries of the same entry name.
std::vector<uint8_t> HostileRepeatedNamePackage(int bytes, int repeats);
// An object package of a BSP room and its description, which a level lists again after another
// package.
std::vector<uint8_t> HostileBspRoomPackage();
// An object package of the BSP room with `lightmaps` lightmaps of 128 x 128 texels, each stored
// in run-length packets (530 bytes).
std::vector<uint8_t> HostileBspLightmapPackage(int lightmaps);
// How the level runtime takes a hostile object package: as a level listing it, another package
// (OTHER.DAT, of the type Tree) and it again would. The other package's files, by entry name.
HostilePackage HostileOtherPackage();

// ---- Character packages holding numbers the character editor's dialogs refuse

// A line for a file of InRangeCharacterPackage: it takes the place of the file's first line of
// the same keyword, followed by any further lines it holds (which the file does not give again
// after it). Its number is outside the range the
// character editor's dialog of it takes (or its count is one the lines that follow do not back),
// and `says` is the end of the editor's refusal after "FILE line N: "; or, with `says` null, its
// numbers lie at the bounds of their ranges and the editor takes them.
struct CharacterLimitCase {
    const char* what;
    const char* file; // the entry's name
    std::string lines;
    std::string says;
};
// A case for every limited number of the character's script, motion script and particle file
// (the first: a trail colour of 300 -5 99999, a particle alpha of 99999, 2147483647
// particles an emission, NaN distances, 50 events announced where 6 follow).
std::vector<CharacterLimitCase> OutOfLimitCharacterCases();
std::vector<CharacterLimitCase> AtLimitCharacterCases();
// The package of the character HERO: one morphing layer whose script HERO.SCR, motion script
// BODY.MOT (one motion WOBBLE of frames 0 to 6 with an event of each type) and particle file
// BODY.ZDT (a material, a particle type and an emitter type) hold every limited number inside
// its range, beside BODY.ZDO, BODY.MRP and the key tracks BODY.ANM that further layers of the
// mesh take.
HostilePackage InRangeCharacterPackage();
// The package with the case's lines in place; `line` gets the number of the case's first line
// in its file. Empty when the file lacks the keyword.
HostilePackage WithCharacterCase(HostilePackage package, const CharacterLimitCase& c,
                                 int* line = nullptr);
// Character project files whose type is outside the range New Character Project gives.
std::vector<std::string> OutOfLimitProjectFiles();

// Every hostile file: the ones above at the sizes that show their fault, and a huge-count
// variant of every count field of every chunk and keyword of sound files of each reader.
std::vector<HostileFile> HostileTable();
// The files of the table for one reader.
std::vector<HostileFile> HostileFiles(HostileReader reader);
// The bytes of the table's files for one reader (not a package's).
std::vector<std::vector<uint8_t>> HostileInputs(HostileReader reader);
