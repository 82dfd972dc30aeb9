// Hostile files built in code.
#include "zdtest/hostile_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>

#include "zdtest/bsp_builder.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_builder.h"
#include "zdtest/lwo_builder.h"
#include "zdtest/md2_builder.h"
#include "zdtest/motion_builders.h"
#include "zdtest/tds_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

// Set in the flags of every bare segment except the first, by both hierarchy builders below;
// segment 0 gets flags 0 and parent -1.
constexpr uint32_t kHasParent = 0x002;

// Copies the bytes one char per byte, so a built binary file can be stored as the text of a
// package entry. Bytes below does the reverse, for text files that are handed to a byte reader.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// One segment of the hierarchy files: a name, its flags and its links, nothing else.
void BareSegment(ZdoWriter& w, uint32_t flags, int32_t child, int32_t sibling, int32_t parent) {
    // Three sibling chunks, each closed before the next one opens, so they all land inside
    // whatever chunk the caller has open: the name chunk holding "s", the flags as an unsigned
    // 32-bit value, then child, sibling and parent as signed 32-bit values. The callers pass -1
    // where a segment has no such link.
    w.Begin(0x1010).String("s").End();
    w.Begin(0x1020).U32(flags).End();
    w.Begin(0x1F50).I32(child).I32(sibling).I32(parent).End();
}

// A ZDO file of bare segments: links(i) gives segment i's flags, child, sibling and parent.
std::vector<uint8_t> BareZdo(int segments, const std::function<void(int, int32_t*)>& links) {
    ZdoWriter w;
    // Opens the file chunk and, inside it, the 0x1000 chunk whose first four payload bytes are the
    // segment count. Both stay open while the segments are written, and the two End calls close
    // them inner first. ZdoChildren reads the same layout back, starting 0x1000's children 4 bytes
    // into its payload.
    w.Begin(0x0303).Begin(0x1000).U32((uint32_t)segments);
    for (int i = 0; i < segments; ++i) {
        int32_t l[4];
        // The callback must fill all four slots, in the order flags, child, sibling, parent,
        // because l starts uninitialized on each pass.
        links(i, l);
        BareSegment(w, (uint32_t)l[0], l[1], l[2], l[3]);
    }
    w.End().End();
    return w.bytes;
}

// ---- Chunk offsets, for the count variants

// A chunk of a ZDO or 3DS file: its id and the offset of its payload.
struct ChunkAt {
    uint16_t id;
    // Offset of the first byte after the 6-byte header, which is the 2-byte id followed by the
    // 4-byte length.
    size_t payload;
    // Offset one past the chunk's last byte. The length field counts the header too, so this is
    // the header's offset plus that length.
    size_t end;
};

// The payload offset where a container's children start, or SIZE_MAX when the chunk holds no
// children.
using Container = std::function<size_t(const std::vector<uint8_t>&, uint16_t, size_t)>;

// Walks the chunks from begin to end, reading each 2-byte id and 4-byte length with memcpy in the
// host's byte order. It records each chunk and then recurses into the range that `children`
// reports, so a parent is always listed before its own children. For example, a 20-byte chunk at
// offset 0 is recorded as payload 6 and end 20, and the walk resumes at offset 20.
void ListChunks(const std::vector<uint8_t>& file, size_t begin, size_t end,
                const Container& children, std::vector<ChunkAt>* out) {
    size_t at = begin;
    // A header must fit in what is left, so fewer than 6 trailing bytes end the walk at this
    // level.
    while (at + 6 <= end) {
        uint16_t id;
        uint32_t length;
        memcpy(&id, &file[at], 2);
        memcpy(&length, &file[at + 2], 4);
        // A length under 6 cannot cover its own header and would leave `at` stuck or moving
        // backwards. A length that reaches past `end` would leave the parent. Either case ends the
        // walk at this level and keeps the chunks found so far.
        if (length < 6 || at + length > end) return;
        out->push_back({id, at + 6, at + length});
        // The children range runs from the offset the callback gives to this chunk's own end, so
        // nested chunks are bounded by their parent.
        const size_t first = children(file, id, at + 6);
        if (first != SIZE_MAX) ListChunks(file, first, at + length, children, out);
        at += length;
    }
}

// The file chunk 0x0303 and chunk 0x2100 hold children from their payload's start, and 0x1000
// holds them after its 4-byte segment count. Every other id counts as a leaf, so any count inside
// chunks nested deeper than these is never listed.
size_t ZdoChildren(const std::vector<uint8_t>&, uint16_t id, size_t payload) {
    if (id == 0x0303 || id == 0x2100) return payload;
    if (id == 0x1000) return payload + 4;
    return SIZE_MAX;
}

// Container ids that hold only subchunks start their children at the payload. The two others hold
// some data first, and the walk has to skip that data to reach their children.
size_t TdsChildren(const std::vector<uint8_t>& file, uint16_t id, size_t payload) {
    switch (id) {
    case 0x4D4D:
    case 0x3D3D:
    case 0x4100:
    case 0xAFFF:
    case 0xA200:
    case 0xA220:
    case 0xB000:
    case 0xB002:
    case 0xB003:
    case 0xB004:
        return payload;
    case 0x4000: // after the object's name
        // Skips the object's name and its null byte. The name's length is capped at the bytes left
        // in the file, so a name without a terminator cannot run past the end.
        return payload + strnlen((const char*)&file[payload], file.size() - payload) + 1;
    case 0x4120: // after the faces
        // Skips the 2-byte little-endian face count, assembled byte by byte, and then 8 bytes per
        // face. With one face, as in Sound3ds, the children start at payload + 10.
        return payload + 2 + 8 * (size_t)(file[payload] | file[payload + 1] << 8);
    default:
        return SIZE_MAX;
    }
}

// Where a count sits in a chunk: the chunk's id, where in its payload a name starts whose end
// the count's offset is counted from (-1: from the payload's start), the count's offset and its
// width in bytes.
struct CountField {
    uint16_t id;
    // Either -1 or the payload offset where a null-terminated name starts. When it is set,
    // `offset` is counted from the byte after that name's terminator.
    int nameAt;
    int offset;
    // 2 or 4. HugeValues picks its values by this width, and CountVariants overwrites exactly this
    // many bytes.
    int width;
    // The label that goes into each variant's name, between the format and the value.
    const char* what;
};

// The values a count is replaced with: the largest of its width and a few just past what a
// reader allocates in one block.
std::vector<uint32_t> HugeValues(int width) {
    // Width 2 gets two values, the largest signed and the largest unsigned 16-bit numbers. Any
    // other width gets five, starting with the same pair for 32 bits.
    if (width == 2) return {0x7FFF, 0xFFFF};
    return {0x7FFFFFFF, 0xFFFFFFFF, 0x10000000, 0x00FFFFFF, 0x0001FFFF};
}

// A variant of the file for every value of every count field found in it (the first chunk of
// each id).
void CountVariants(const std::string& format, const std::vector<uint8_t>& seed,
                   const Container& children, std::span<const CountField> fields,
                   HostileReader reader, std::vector<HostileFile>* out) {
    std::vector<ChunkAt> chunks;
    // Lists the seed's chunks once, in file order. The search below then takes the first chunk of
    // each id, which is also the outermost one, because parents come before their children.
    ListChunks(seed, 0, seed.size(), children, &chunks);
    for (const CountField& field : fields) {
        const ChunkAt* chunk = nullptr;
        for (const ChunkAt& c : chunks)
            if (c.id == field.id) {
                chunk = &c;
                break;
            }
        // A field whose chunk is missing from the seed yields no variants. The seed has to contain
        // every chunk whose count should be tried.
        if (!chunk) continue;
        size_t at = chunk->payload + (size_t)field.offset;
        if (field.nameAt >= 0) {
            const size_t name = chunk->payload + (size_t)field.nameAt;
            // Worked for "vertex shader source length" (nameAt 2, offset 4). The name "vs" starts
            // at payload + 2 and its null byte ends at payload + 5. The count therefore sits at
            // payload + 2 + 2 + 1 + 4 = payload + 9.
            at += (size_t)field.nameAt + strnlen((const char*)&seed[name], chunk->end - name) + 1;
        }
        // A field that would reach past its chunk's end is skipped rather than written into the
        // next chunk.
        if (at + (size_t)field.width > chunk->end) continue;
        for (uint32_t value : HugeValues(field.width)) {
            // Each variant copies the whole seed and changes one field, so a failing file points
            // at a single count.
            std::vector<uint8_t> bytes = seed;
            // Writes the first `width` bytes of the value's in-memory form. Width 2 of 0xFFFF
            // writes two 0xFF bytes.
            memcpy(&bytes[at], &value, (size_t)field.width);
            char name[160];
            // %#x prints the value in hex with its 0x prefix, for example "ZDO vertex count
            // 0xffffffff". snprintf cuts a name longer than 159 characters.
            snprintf(name, sizeof(name), "%s %s %#x", format.c_str(), field.what, value);
            // The last member, the package, stays empty for a single-file variant.
            out->push_back({name, reader, bytes, {}});
        }
    }
}

// ---- Sound files of every reader, whose counts the variants change

std::vector<uint8_t> SoundZdo() {
    // Gives a texture, a material, both shader kinds, a segment with extra UVs, collapse data, key
    // tracks and a hardware node, and a camera key. The chunks that hold their counts then exist
    // for CountVariants to find.
    ZdoObject file;
    file.textures = {{"wood.bmp", 0, 0, 255, 0}};
    ZdoMaterial m;
    m.name = "a";
    file.materials = {m};
    file.vertexShaders = {
        {"vs", 1, "vs.1.1\nmov oPos, v0\n", "fmt", "REG 0 FLOAT3\n", {{0, 1, {1, 2, 3, 4}}}}};
    file.pixelShaders = {{"ps", 0, "ps.1.1\nmov r0, v0\n", {{0, 1, {1, 2, 3, 4}}}}};
    ZdoSegment s = ZdoGridSegment("grid", 1, 1);
    s.extraUV = {std::vector<float>(12, 0.25f)};
    s.collapseMap = {0, 0, 1, 2};
    s.collapseOrder = {3, 2, 1, 0};
    // Two rotation keys, the second at frame 10. Below come two position keys, the second at frame
    // 20, and one scale key, so every key-count chunk is written.
    s.rotationKeys.resize(2);
    s.rotationKeys[1].frame = 10;
    s.positionKeys.resize(2);
    s.positionKeys[1].frame = 20;
    s.scaleKeys.resize(1);
    s.hasTnl = true;
    ZdoTnlNode node;
    node.fvf = 0x002;
    node.stride = 12;
    node.vertexCount = 3;
    node.segmentVertex = {0, 1, 2};
    // 36 bytes, matching stride 12 times vertexCount 3.
    node.vertexData.assign(36, 1);
    node.indices = {0, 1, 2};
    // One group, keyed 0, that holds the single hardware node.
    s.tnl.groups = {{0, {node}}};
    file.segments = {s};
    file.hasCamera = true;
    // One default camera key is enough to write the camera chunk, where the camera key count sits
    // at payload offset 105.
    file.camera.keys = {ZdoCameraKey{}};
    return file.Build();
}

// The count tables are constant-initialized: the benchmark of hostile files sizes its list of
// files while the program starts, before other files' tables would be built.
constexpr CountField kZdoCounts[] = {
    {0x2010, -1, 0, 2, "texture count"},
    {0x2011, -1, 0, 2, "colour-key count"},
    {0x2013, -1, 0, 2, "format count"},
    {0x1000, -1, 0, 4, "segment count"},
    {0x1030, -1, 0, 4, "vertex count"},
    {0x1040, -1, 0, 4, "face count"},
    {0x4000, -1, 0, 4, "extra set count"},
    {0x1051, -1, 0, 4, "hardware collapse count"},
    {0x1051, -1, 4, 4, "hardware group count"},
    {0x1051, -1, 12, 4, "hardware node count"},
    {0x1051, -1, 16, 4, "hardware node vertex count"},
    {0x1051, -1, 20, 4, "hardware node index count"},
    {0x1051, -1, 28, 4, "hardware node stride"},
    {0x1F20, -1, 0, 4, "rotation key count"},
    {0x1F30, -1, 0, 4, "position key count"},
    {0x1F40, -1, 0, 4, "scale key count"},
    {0x1060, -1, 0, 4, "detail count"},
    {0x3000, -1, 105, 4, "camera key count"},
    {0x3101, -1, 0, 2, "vertex shader count"},
    {0x3101, 2, 4, 4, "vertex shader source length"},
    // After the flags and the three texts of SoundZdo's vertex shader (21, 4 and 14 bytes).
    {0x3101, 2, 4 + 4 + 21 + 4 + 4 + 4 + 14, 4, "vertex shader constant count"},
    {0x3200, -1, 0, 2, "pixel shader count"},
    {0x3200, 2, 4, 4, "pixel shader source length"},
};

// A three-vertex box mesh with one face, a material with a texture, and a keyframer node named
// like the object. Each 3DS count in kTdsCounts then has a chunk to sit in.
std::vector<uint8_t> Sound3ds() {
    TdsFile f;
    f.materials = {{"wood", false, {0.5f, 0.5f, 0.5f}, "wood.gif", ""}};
    TdsObject box;
    box.name = "box";
    TdsMesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 3}};
    m.groups = {{"wood", {0}}};
    m.uv = {{0, 0}, {1, 0}, {0, 1}};
    box.meshes = {m};
    f.objects = {box};
    f.hasKeyframer = true;
    TdsNode node;
    node.id = 0;
    node.name = "box";
    // Each of the three tracks is marked present and gets two keys with value[3] set to 1, the
    // second key at frame 10.
    for (TdsTrack* t : {&node.position, &node.rotation, &node.scale}) {
        t->present = true;
        TdsKey key;
        key.value[3] = 1;
        t->keys = {key, key};
        t->keys[1].frame = 10;
    }
    f.nodes = {node};
    return f.Build();
}

// Constant-initialized like the ZDO table. Group count has nameAt 0, so its count comes right
// after the group's material name: with "wood" that is payload + 5. The three keyframer counts sit
// 10 bytes into their track payloads.
constexpr CountField kTdsCounts[] = {
    {0x4110, -1, 0, 2, "vertex count"},   {0x4120, -1, 0, 2, "face count"},
    {0x4130, 0, 0, 2, "group count"},     {0x4140, -1, 0, 2, "mapping count"},
    {0xB020, -1, 10, 4, "position keys"}, {0xB021, -1, 10, 4, "rotation keys"},
    {0xB022, -1, 10, 4, "scale keys"},
};

// LWO2 chunk sizes set far past the file: top-level chunk i (FORM is -1).
void LwoSizeVariants(std::vector<HostileFile>* out) {
    LwoFile f;
    f.tags = {"wood"};
    // A one-quad layer, one tag, one clip and one surface with one block, so the seed holds
    // several top-level chunks whose sizes can be changed.
    f.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}})};
    f.layers[0].surfaceTags = {{0, 0}};
    f.clips = {{1, "wood.tga"}};
    LwoSurface wood;
    wood.name = "wood";
    LwoBlock b;
    wood.blocks = {b};
    f.surfaces = {wood};
    const std::vector<uint8_t> seed = f.Build();
    // Offset 4 is FORM's own size field, just after the 4-byte "FORM" id.
    std::vector<size_t> sizes = {4};
    // Top-level chunks start at 12, after the FORM id, its size and the 4-byte form type. Each
    // chunk has a 4-byte id and a 4-byte big-endian size, and an odd size is padded by one byte: a
    // chunk of size 5 moves the walk on by 8 + 5 + 1 = 14.
    for (size_t at = 12; at + 8 <= seed.size();) {
        sizes.push_back(at + 4);
        const uint32_t size = (uint32_t)seed[at + 4] << 24 | (uint32_t)seed[at + 5] << 16 |
                              (uint32_t)seed[at + 6] << 8 | seed[at + 7];
        at += 8 + size + (size & 1);
    }
    for (size_t at : sizes)
        for (uint32_t value : {0x7FFFFFFFu, 0xFFFFFFF0u}) {
            std::vector<uint8_t> bytes = seed;
            // Writes the value big-endian, high byte first, to match how the walk above reads
            // sizes.
            for (int k = 0; k < 4; ++k) bytes[at + (size_t)k] = (uint8_t)(value >> (24 - 8 * k));
            char name[120];
            // %.4s prints the 4-byte id that sits just before the size field, so offset 4 gives
            // names like "LWO chunk FORM size 0x7fffffff".
            snprintf(name, sizeof(name), "LWO chunk %.4s size %#x", (const char*)&seed[at - 4],
                     value);
            out->push_back({name, HOSTILE_LWO, bytes, {}});
        }
}

// Variants of a binary file with a little-endian 32-bit count at each offset.
void OffsetVariants(const char* format, HostileReader reader, const std::vector<uint8_t>& seed,
                    const std::vector<std::pair<size_t, const char*>>& offsets,
                    std::vector<HostileFile>* out) {
    // Offsets that would reach past the seed's end are skipped. Every other offset gets the five
    // 32-bit values, written in host order.
    for (const auto& [at, what] : offsets) {
        if (at + 4 > seed.size()) continue;
        for (uint32_t value : HugeValues(4)) {
            std::vector<uint8_t> bytes = seed;
            memcpy(&bytes[at], &value, 4);
            char name[120];
            snprintf(name, sizeof(name), "%s %s %#x", format, what, value);
            out->push_back({name, reader, bytes, {}});
        }
    }
}

void MotionVariants(std::vector<HostileFile>* out) {
    MotionKey key;
    MotionTrack track;
    track.rotations = {key};
    track.positions = {key};
    track.scales = {key};
    // The same three offsets serve both motion files, which BuildMotionFile makes from one motion,
    // with its second argument false for ANM and true for ANB. The rotation key count is taken to
    // be 8 bytes past the first track count.
    const std::vector<std::pair<size_t, const char*>> offsets = {
        {kMotionCountOffset, "motion count"},
        {kFirstTrackCountOffset, "track count"},
        {kFirstTrackCountOffset + 8, "rotation key count"}};
    OffsetVariants("ANM", HOSTILE_ANM, BuildMotionFile({{"Walk", 10, {track}}}, false), offsets,
                   out);
    OffsetVariants("ANB", HOSTILE_ANB, BuildMotionFile({{"Walk", 10, {track}}}, true), offsets,
                   out);
    // A morph file of two one-vertex frames, at frames 0 and 6, with the frame count and vertex
    // count at offsets 3 and 7.
    OffsetVariants("MRP", HOSTILE_MRP, BuildMorphFile({{0, {{1, 2, 3}}}, {6, {{2, 2, 3}}}}, 1),
                   {{3, "frame count"}, {7, "vertex count"}}, out);
    // A weights file with a single entry nested three deep, with its segment, vertex and influence
    // counts at offsets 0, 4 and 8.
    OffsetVariants("weights", HOSTILE_WEIGHTS, BuildWeightsFile({{{{0, 0, 0, 0, 1}}}}),
                   {{0, "segment count"}, {4, "vertex count"}, {8, "influence count"}}, out);
}

// Variants of a keyword file with the first number of each line (from the second word on)
// replaced by huge ones.
void KeywordVariants(const char* format, HostileReader reader, const std::string& seed,
                     std::vector<HostileFile>* out) {
    // Lines without a space, such as the closing blank line, give no variant. Each line that has a
    // number after its first space gives three variants. For "BBOXMIN -1 -2 -3" they read "BBOXMIN
    // 2147483647 -2 -3" and so on, and are named "script BBOXMIN 2147483647".
    size_t line = 0;
    while (line < seed.size()) {
        size_t end = seed.find('\n', line);
        if (end == std::string::npos) end = seed.size();
        const size_t blank = seed.find(' ', line);
        if (blank < end) {
            // The search is not limited to the line, so a line whose first digit lies on a later
            // line is skipped by the check below. "MESH_FILE BODY.ZDO" is one such line.
            const size_t number = seed.find_first_of("-0123456789", blank);
            if (number < end) {
                // The first character is always taken, which keeps a leading '-' inside the
                // replaced span. Only digits follow it, so in "EMITTER_BOUNCE 0.5 3" only the "0"
                // is replaced, giving "2147483647.5 3".
                size_t after = number + 1;
                while (after < end && isdigit((unsigned char)seed[after])) ++after;
                for (const char* value : {"2147483647", "1000000000", "145100"}) {
                    std::string bytes = seed.substr(0, number) + value + seed.substr(after);
                    out->push_back(
                        {std::string(format) + " " + seed.substr(line, blank - line) + " " + value,
                         reader,
                         Bytes(bytes),
                         {}});
                }
            }
        }
        // When the last line has no newline, `end` is the size, so `line` moves past the end and
        // the loop stops.
        line = end + 1;
    }
}

// A well-formed script whose numbered lines are the seeds for KeywordVariants. Every line ends in
// a newline, and the final blank line ends the text.
const char kSoundScript[] = "NUM_LAYERS 2\nMESH_LAYER 0\nMESH_FILE BODY.ZDO\nBBOXLAYER 0\n"
                            "BBOXSEG 1\nBBOXMIN -1 -2 -3\nMESH_LAYER 1\nLAYER_ACTIVE 1\n"
                            "NUM_MOTIONS 2\nMOTION 1\nNUM_EVENTS 2\nEVENT_NUMBER 1\n"
                            "EVENT_FRAME 4\nEMITTER_NUMBER 3\nEVENT_TRAIL 1 2 3 4 5\n\n";
// The particle counterpart of kSoundScript. Lines carrying several numbers change only their first
// one.
const char kSoundParticles[] = "MAX_PARTICLE_TYPES 3\nMAX_EMITTER_TYPES 2\n"
                               "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_NUMBER 1\n"
                               "PARTICLE_FRAMES 0 3 2 1\nEMITTER_NUMBER 1\n"
                               "EMITTER_PARTICLE_TYPE 2\nEMITTER_NUM_PARTICLES 5\n"
                               "EMITTER_BOUNCE 0.5 3\n\n";

// ---- BSP levels

// Entries of a leaf's face and brush lists in the shared-leaf files.
constexpr int kBspLeafList = 65536;

// A BSP.DAT of one node over two leaves, the first listing every face, around `b`'s faces.
std::vector<uint8_t> BspOfFaces(BspBuilder& b) {
    // Indexes 0 to n - 1, so the first leaf lists every face the caller added.
    std::vector<int> all(b.faces.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = (int)i;
    // One node on the plane x = 0, with children -1 and -2, meaning leaves 0 and 1 in the -(k + 1)
    // form that the shared-leaf chain below also uses. Leaf 0 spans x 0 to 512, leaf 1 spans -512
    // to 0, and both cover the full height and depth.
    b.Node(b.Plane(1, 0, 0, 0), -1, -2, {-512, -512, -512}, {512, 512, 512});
    b.Leaf(-1, {0, -512, -512}, {512, 512, 512}, all, {});
    b.Leaf(-1, {-512, -512, -512}, {0, 512, 512}, {}, {});
    return b.Build();
}

// A huge-count variant of every array of the room's BSP.DAT and of its lightmap count.
void BspCountVariants(std::vector<HostileFile>* out) {
    // Display names for the variant names only, in the index order of countOverride.
    static const char* const kArrays[kBspArrayCount] = {
        "planes",  "nodes",        "leaves",      "leaf faces", "shaders",      "vertices",
        "brushes", "leaf brushes", "brush sides", "faces",      "mesh indexes", "visibility"};
    // Runs one pass past the last array, and that extra pass overrides the lightmap count instead.
    // With five values per pass this gives (kBspArrayCount + 1) × 5 variants.
    for (int array = 0; array <= kBspArrayCount; ++array)
        for (uint32_t value : HugeValues(4)) {
            // A fresh room for each variant, so exactly one count differs from the room's own.
            BspBuilder b = BspRoom();
            if (array < kBspArrayCount)
                b.countOverride[(size_t)array] = value;
            else
                b.lightmapCountOverride = value;
            char name[120];
            snprintf(name, sizeof(name), "BSP %s count %#x",
                     array < kBspArrayCount ? kArrays[array] : "lightmap", value);
            out->push_back({name, HOSTILE_BSP, b.Build(), {}});
        }
}

} // namespace

// Three vertices and 65,535 mesh indexes cycling 0, 1, 2, which is 21,845 triangles. Each face has
// its other fields zeroed and claims all 65,535 indexes, so every face names the same range. 100
// faces make 6,553,500 index reads.
std::vector<uint8_t> HostileBspSharedMeshIndexes(int faces) {
    BspBuilder b;
    const int shader = b.Shader("textures/room/floor");
    for (int k = 0; k < 3; ++k) {
        BSP_VERTEX v = {};
        // Vertex 0 at the origin, vertex 1 at x = 64, vertex 2 at y = 64, all with a +z normal.
        v.position[0] = 64.0f * (float)(k == 1);
        v.position[1] = 64.0f * (float)(k == 2);
        v.normal[2] = 1;
        b.vertices.push_back(v);
    }
    for (int k = 0; k < 65535; ++k) b.meshIndexes.push_back(k % 3);
    for (int i = 0; i < faces; ++i) {
        BSP_FACE f = {};
        f.shader = shader;
        f.type = BSP_FACE_POLYGON;
        f.vertexCount = 3;
        f.meshIndexCount = 65535;
        f.lightmap = -1;
        b.faces.push_back(f);
    }
    return BspOfFaces(b);
}

std::vector<uint8_t> HostileBspSharedPatch(int faces) {
    BspBuilder b;
    const int shader = b.Shader("textures/room/wall");
    // A sharp fold: the middle row and column stand 4,000 units above the corners.
    std::vector<BspPoint> grid;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            grid.push_back({64.0f * col, 64.0f * row, row == 1 || col == 1 ? 4000.0f : 0.0f});
    const int patch = b.Patch(shader, 3, 3, grid);
    // Copies the patch face, whose index Patch returns, so `faces` identical faces share one grid.
    for (int i = 1; i < faces; ++i) b.faces.push_back(b.faces[(size_t)patch]);
    return BspOfFaces(b);
}

std::vector<uint8_t> HostileBspSharedLeaf(int nodes, bool ownLeaves) {
    BspBuilder b = BspRoom();
    // Takes the room's root node and first leaf as templates before the lists are cleared and
    // rebuilt.
    BSP_NODE root = b.nodes[0];
    BSP_LEAF leaf = b.leaves[0];
    b.nodes.clear();
    b.leaves.clear();
    // 65,536 zero entries each, so every listed face is face 0 and every listed brush is brush 0.
    b.leafFaces.assign(kBspLeafList, 0);
    b.leafBrushes.assign(kBspLeafList, 0);
    leaf.firstLeafFace = leaf.firstLeafBrush = 0;
    leaf.leafFaceCount = leaf.leafBrushCount = kBspLeafList;
    // Comma expressions copy the root's bounds, so the one leaf shape covers the whole tree.
    for (int i = 0; i < 3; ++i) leaf.min[i] = root.min[i], leaf.max[i] = root.max[i];
    for (int i = 0; i < nodes; ++i) {
        BSP_NODE n = root;
        if (ownLeaves) {
            // A chain: each node's front is a leaf of its own, its back the next node.
            n.front = -(i + 1);
            // With nodes = 3: node 0 has front leaf 0 and back node 1, node 1 has front leaf 1 and
            // back node 2, and node 2 has front leaf 2 and back leaf 3.
            n.back = i + 1 < nodes ? i + 1 : -(i + 2);
        } else {
            // A balanced tree whose every leaf child is leaf 0.
            n.front = 2 * i + 1 < nodes ? 2 * i + 1 : -1;
            n.back = 2 * i + 2 < nodes ? 2 * i + 2 : -1;
        }
        b.nodes.push_back(n);
    }
    // The chain needs one leaf per node front plus the last back, nodes + 1 in all. The tree only
    // ever names leaf 0.
    const int leaves = ownLeaves ? nodes + 1 : 1;
    for (int i = 0; i < leaves; ++i) b.leaves.push_back(leaf);
    return b.Build();
}

std::vector<uint8_t> HostileBspSharedBrushSides(int brushes) {
    BspBuilder b = BspRoom();
    // Sides that hold every point of the room inside, then one the traces cross: every brush
    // makes a trace test all of them.
    const int inside = b.Plane(0, 0, 1, 100000);
    // The plane x = 0, which the traces cross.
    const int crossed = b.Plane(1, 0, 0, 0);
    // Index of the first new side. The room's own sides come before it and are left alone.
    const int32_t first = (int32_t)b.brushSides.size();
    // 65,535 inside sides plus the crossed one make 65,536 sides, exactly the count each new brush
    // claims below.
    for (int k = 0; k + 1 < kBspLeafList; ++k) b.brushSides.push_back({inside, 0});
    b.brushSides.push_back({crossed, 0});
    for (int i = 0; i < brushes; ++i) {
        // Each new brush's index is appended to leafBrushes after the room's own entries. The last
        // leaf's count grows below to cover them.
        b.leafBrushes.push_back((int32_t)b.brushes.size());
        // Every brush starts at `first` and spans 65,536 sides, so all brushes share one range.
        b.brushes.push_back({first, kBspLeafList, 0});
    }
    // The leaves list the new brushes after their own: the room's last leaf ends the list.
    b.leaves.back().leafBrushCount += brushes;
    return b.Build();
}

std::vector<uint8_t> HostileBspLightmapCount() {
    BspBuilder b = BspRoom();
    // Overrides only the written count. The room's lightmap data is left as BspRoom made it.
    b.lightmapCountOverride = 65535;
    return b.Build();
}

std::vector<uint8_t> HostileBspFullLightmapFaces(int faces) {
    BspBuilder b;
    // One lightmap, which the quad below covers from 0 to BSP_LIGHTMAP_SIZE on both axes. The quad
    // itself is 256 × 256 units on z = 0.
    b.lightmapCount = 1;
    const int shader = b.Shader("textures/room/floor");
    const int floor =
        b.Quad(shader, {{{-128, -128, 0}, {128, -128, 0}, {128, 128, 0}, {-128, 128, 0}}},
               {0, 0, 1}, 0, {0, 0, BSP_LIGHTMAP_SIZE, BSP_LIGHTMAP_SIZE});
    // Copies the floor face until there are `faces` faces, all over the same full lightmap area.
    for (int i = 1; i < faces; ++i) b.faces.push_back(b.faces[(size_t)floor]);
    return BspOfFaces(b);
}

std::vector<uint8_t> HostileSharedSubtreeZdo(int segments) {
    // Segment i's child and sibling both point to i + 1. A walk that follows both links reaches
    // segment k by 2^k paths, so segment 39 of 40 is reached by 2^39 of them.
    return BareZdo(segments, [segments](int i, int32_t* l) {
        const int32_t next = i + 1 < segments ? i + 1 : -1;
        l[0] = i > 0 ? kHasParent : 0;
        l[1] = l[2] = next;
        l[3] = i - 1;
    });
}

std::vector<uint8_t> HostileDeepZdo(int segments, bool siblings) {
    return BareZdo(segments, [segments, siblings](int i, int32_t* l) {
        const int32_t next = i + 1 < segments ? i + 1 : -1;
        l[0] = i > 0 ? kHasParent : 0;
        // Chain: each segment is the child of the one before, giving a depth of `segments`.
        // Sibling mode: segment 0's child is 1, and 1 onward link to the next as siblings under
        // parent 0. That is one root with segments - 1 children.
        if (!siblings) {
            l[1] = next, l[2] = -1, l[3] = i - 1;
        } else if (i == 0) {
            l[1] = next, l[2] = -1, l[3] = -1;
        } else {
            l[1] = -1, l[2] = next, l[3] = 0;
        }
    });
}

std::vector<uint8_t> HostileSegmentCountZdo(size_t bytes) {
    // Headers: the file chunk (6), the segments chunk (6) and its count (4); the rest is filled
    // with empty chunks of an id no reader knows.
    const size_t filler = bytes > 16 ? (bytes - 16) / 6 : 0;
    ZdoWriter w;
    // Announces filler × 6 / 7 segments, which is 1,497,963 in the 10 MB case. None of the chunks
    // that follow is a segment chunk.
    w.Begin(0x0303).Begin(0x1000).U32((uint32_t)(filler * 6 / 7));
    // Each filler chunk is an empty 6-byte chunk, just a header.
    for (size_t i = 0; i < filler; ++i) w.Begin(0x7777).End();
    w.End().End();
    return w.bytes;
}

std::vector<uint8_t> HostileDeep3ds(int nodes, bool siblings) {
    TdsFile f;
    f.hasKeyframer = true;
    for (int i = 0; i < nodes; ++i) {
        TdsNode node;
        node.id = i;
        node.name = "$$$DUMMY";
        // Node 0 keeps the builder's default parent. Sibling mode hangs every other node on node
        // 0, and chain mode hangs each node on the one before. The uint16_t cast holds up to
        // 65,535 nodes.
        if (i > 0) node.parent = (uint16_t)(siblings ? 0 : i - 1);
        f.nodes.push_back(node);
    }
    return f.Build();
}

std::vector<uint8_t> HostileRock3ds() {
    TdsFile f;
    TdsMaterial stone;
    stone.name = "stone";
    stone.textureMap = "stone.tif";
    f.materials = {stone};
    TdsObject rock;
    rock.name = "rock";
    rock.meshes = {TdsGridMesh(24, 16, "stone")};
    // Bends the grid into a saddle. A vertex at x = 10, y = 5 rises to z = 5.
    for (std::array<float, 3>& v : rock.meshes[0].vertices) v[2] = 0.1f * (v[0] * v[1]);
    f.objects = {rock};
    return f.Build();
}

std::vector<uint8_t> HostileDamagedCube3ds() {
    TdsFile f;
    TdsObject cube;
    cube.name = "Cube";
    TdsMesh m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(float)(i & 1), (float)((i >> 1) & 1), (float)((i >> 2) & 1)});
    const uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                  {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        // Splits each quad into (q0, q1, q2) and (q0, q2, q3), both with 7 as their fourth value.
        // That gives 12 faces.
        m.faces.push_back({q[0], q[1], q[2], 7});
        m.faces.push_back({q[0], q[2], q[3], 7});
    }
    m.hasMatrix = true;
    cube.meshes = {m};
    f.objects = {cube};
    f.hasKeyframer = true;
    TdsNode node;
    node.id = 0;
    node.name = "Cube";
    node.hasPivot = true;
    node.position.present = node.rotation.present = node.scale.present = true;
    node.position.keys = {TdsKey{}};
    node.scale.keys = {TdsKey{}};
    // Unit scale, so only the rotation track turns the cube.
    node.scale.keys[0].value[0] = node.scale.keys[0].value[1] = node.scale.keys[0].value[2] = 1;
    // Frames 0, 4, up to 100 make 26 rotation keys.
    for (uint32_t frame = 0; frame <= 100; frame += 4) {
        TdsKey turn;
        turn.frame = frame;
        turn.value[0] = 0.25f;
        turn.value[3] = 1;
        node.rotation.keys.push_back(turn);
    }
    f.nodes = {node};
    std::vector<uint8_t> bytes = f.Build();
    // The damage starts a few keys into the rotation track (its header and its length found)
    // and ends inside it.
    const uint32_t track = 6 + 14 + (uint32_t)node.rotation.keys.size() * 22;
    // Scans for id 0xB021 as bytes 21 B0, followed by the length 592 as 50 02 00 00. Only the
    // rotation track's header matches both.
    for (size_t at = 0; at + 6 <= bytes.size(); ++at)
        if (bytes[at] == 0x21 && bytes[at + 1] == 0xB0 && bytes[at + 2] == (track & 0xFF) &&
            bytes[at + 3] == (track >> 8) && bytes[at + 4] == 0 && bytes[at + 5] == 0) {
            // Skips the 6-byte header, 14 bytes and three 22-byte keys, 86 bytes in all. The 400
            // bytes of damage then end at byte 486 of the chunk, inside its 592.
            const size_t start = at + 6 + 14 + 3 * 22;
            // Bounded by the file size, and the break stops after the first match.
            for (size_t i = start; i < start + 400 && i < bytes.size(); ++i) bytes[i] = 0xFF;
            break;
        }
    return bytes;
}

std::vector<uint8_t> HostileKeyframer3ds(int nodes) {
    TdsFile f;
    // Half the nodes are meshes. For 32,000 nodes there are 16,000 objects, m0 to m15999, each
    // with one empty mesh.
    const int meshes = nodes / 2;
    for (int i = 0; i < meshes; ++i) {
        TdsObject o;
        o.name = "m" + std::to_string(i);
        o.meshes = {TdsMesh{}};
        f.objects.push_back(o);
    }
    f.hasKeyframer = true;
    for (int i = 0; i < nodes; ++i) {
        TdsNode node;
        node.id = i;
        node.name = i < meshes ? "m" + std::to_string(i) : "$$$DUMMY";
        // The mesh nodes chain, each under the one before, and the dummies all hang on node 0. The
        // largest id, 31,999, fits the uint16_t.
        if (i > 0) node.parent = (uint16_t)(i < meshes ? i - 1 : 0);
        f.nodes.push_back(node);
    }
    return f.Build();
}

HostilePackage HostileKeyBufferPackage(int bones, int keys) {
    // The bones object: bare segments named b.
    ZdoWriter w;
    // The bones object writes only a name chunk per segment, "b", with no flags or link chunks,
    // unlike BareSegment.
    w.Begin(0x0303).Begin(0x1000).U32((uint32_t)bones);
    for (int i = 0; i < bones; ++i) w.Begin(0x1010).String("b").End();
    w.End().End();
    ZdoObject body;
    ZdoSegment skin;
    skin.name = "skin";
    skin.vertices.resize(1);
    body.segments = {skin};
    MotionTrack track;
    // One track with `keys` keys of each kind, at frames 0 to keys - 1. For (4,000, 1,070) that is
    // 3,210 keys in one track, in a package with 4,000 bones.
    for (int k = 0; k < keys; ++k) {
        MotionKey key;
        key.frame = k;
        track.rotations.push_back(key);
        track.positions.push_back(key);
        track.scales.push_back(key);
    }
    // Six entries. The script names the body, bones, weights, ANB motion and particle files that
    // follow, and the weights file gets one empty entry.
    return {{"HERO.SCR", "NUM_LAYERS 1\nMESH_LAYER 0\nANIMATION_TYPE ANB\nMESH_FILE BODY.ZDO\n"
                         "BONES_FILE BONES.ZDO\nWEIGHT_FILE BODY.WGT\nANIM_FILE BODY.ANB\n"
                         "PART_FILE BODY.ZDT\n\n"},
            {"BODY.ZDO", Text(body.Build())},
            {"BONES.ZDO", Text(w.bytes)},
            {"BODY.WGT", Text(BuildWeightsFile({{}}))},
            {"BODY.ANB", Text(BuildMotionFile({{"Walk", keys, {track}}}, true))},
            {"BODY.ZDT", "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n\n"}};
}

HostilePackage HostileMorphPackage(int vertices, int frames) {
    ZdoObject body;
    ZdoSegment blob;
    blob.name = "blob";
    blob.vertices.resize(1);
    blob.faces.push_back(ZdoFace{});
    // One face over the segment's single vertex, with corners 1 and 2 set to vertex 0.
    blob.faces[0].corner[1] = blob.faces[0].corner[2] = 0;
    blob.hasTnl = true;
    ZdoTnlNode node;
    // The hardware node claims `vertices` vertices, each mapped to segment vertex 0, with 32 bytes
    // of data apiece. 30,000 vertices make 960,000 bytes.
    node.vertexCount = (uint32_t)vertices;
    node.segmentVertex.assign((size_t)vertices, 0);
    node.vertexData.resize((size_t)vertices * 32);
    node.indices = {0, 0, 0};
    blob.tnl.groups = {{0, {node}}};
    body.segments = {blob};
    // `frames` morph frames at frames 0 onward, each holding a single vertex.
    std::vector<MorphFrame> list((size_t)frames);
    for (int k = 0; k < frames; ++k) {
        list[(size_t)k].frame = k;
        list[(size_t)k].vertices.resize(1);
    }
    return {{"HERO.SCR", "NUM_LAYERS 1\nMESH_LAYER 0\nANIMATION_TYPE MRP\nMESH_FILE BODY.ZDO\n"
                         "ANIM_FILE BODY.MRP\nPART_FILE BODY.ZDT\n\n"},
            {"BODY.ZDO", Text(body.Build())},
            {"BODY.MRP", Text(BuildMorphFile(list, 1))},
            {"BODY.ZDT", "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n\n"}};
}

std::vector<uint8_t> HostileMissingImageLwo() {
    LwoFile f;
    f.tags = {"wood"};
    f.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
    f.layers[0].surfaceTags = {{0, 0}};
    // Only the name missing.tga is stored. No image data is part of the returned bytes.
    f.clips = {{1, "missing.tga"}};
    LwoSurface wood;
    wood.name = "wood";
    wood.blocks = {LwoBlock{}};
    f.surfaces = {wood};
    return f.Build();
}

std::vector<uint8_t> HostileMd2(int frames, int vertices, int triangles) {
    Md2Builder b;
    Md2Builder::Frame f;
    for (int j = 0; j < vertices; ++j)
        f.vertices.push_back({(uint8_t)j, (uint8_t)(j >> 8), (uint8_t)(j * 7)});
    for (int k = 0; k < frames; ++k) b.AddFrame(f);
    std::vector<Md2Builder::Corner> strip;
    // A strip of n + 2 corners forms n triangles. Corner j uses vertex j % vertices, so 3 vertices
    // repeat 0, 1, 2.
    for (int j = 0; j < triangles + 2; ++j) strip.push_back({0.5f, 0.5f, j % vertices});
    b.Strip(strip);
    return b.Build();
}

std::string HostileParticleCounts() {
    // Two counts in the millions with no type entries after them. A blank line ends the text.
    return "MAX_PARTICLE_TYPES 3900000\nMAX_EMITTER_TYPES 5000000\n\n";
}

std::string HostileLayerCount() {
    // One count line and nothing else.
    return "NUM_LAYERS 145100\n\n";
}

std::string HostileEventCount() {
    // One motion announcing 26 million events, with no event lines following.
    return "NUM_MOTIONS 1\nMOTION 0\nNUM_EVENTS 26000000\n\n";
}

// ---- The level side

namespace {

// An instance of a hostile level: its type, number, event name and tag.
LevelFileBuilder& HostileInstance(LevelFileBuilder& level, const char* type, int number,
                                  const std::string& name, const std::string& tag) {
    level.Instance(type, number);
    // The event name and tag chunk is written only when one of them is set. Each text fills a
    // 32-byte field.
    if (!name.empty() || !tag.empty())
        level.Chunk(0x3017, LevelPayload().Text(name, 32).Text(tag, 32));
    return level;
}

// Variants of a file with a little-endian count of `width` bytes at each offset.
void CountAtVariants(const char* format, HostileReader reader, const std::vector<uint8_t>& seed,
                     const std::vector<std::pair<size_t, const char*>>& offsets, int width,
                     std::vector<HostileFile>* out) {
    // Works like OffsetVariants, but writes `width` bytes in host order. Width 2 gives only the
    // two 16-bit values.
    for (const auto& [at, what] : offsets) {
        if (at + (size_t)width > seed.size()) continue;
        for (uint32_t value : HugeValues(width)) {
            std::vector<uint8_t> bytes = seed;
            memcpy(&bytes[at], &value, (size_t)width);
            char name[120];
            snprintf(name, sizeof(name), "%s %s %#x", format, what, value);
            out->push_back({name, reader, bytes, {}});
        }
    }
}

// Every "KEY: value" line with a digit after its first space is a KeywordVariants seed. "SCALE: 2
// 2 2" becomes "SCALE: 2147483647 2 2", named "description SCALE: 2147483647". "[DESCRIPTION]" has
// no space of its own and gives nothing.
const char kSoundDescription[] =
    "[DESCRIPTION]\nNAME: Tree\nLODMESH1: tree.zdo\nICON: tree.tga\nFLAGS: ANIMATE hidden\n"
    "SCALE: 2 2 2\nROTATION: 0 90 0\nLODMODE: LOD_FIXED\nLODBIAS: 3\nPHYSICS: PHYSICS_BOUNCE\n"
    "HOVERHEIGHT: 3\nANIMATESPEED: 2\nCOLLISION_RADIUS: 5\n[USER_VARIABLES]\nINTEGER: a\n"
    "STRING: b\nNODE: c\nFLOAT: d\n\n";

// Level-side files with counts far beyond what they hold.
void LevelCountVariants(std::vector<HostileFile>* out) {
    LevelFileBuilder level;
    // Taken before the next chunk is added, so this is 6 bytes past that chunk's start, where its
    // first U32, the package count 1, lands.
    const size_t packages = level.bytes.size() + 6;
    // One package: the count 1 and the name "a.dat" in a 32-byte field.
    level.Chunk(0x2500, LevelPayload().U32(1).Text("a.dat", 32));
    level.Objects();
    HostileInstance(level, "Sign", 1, "a", "b").End();
    CountAtVariants("level", HOSTILE_LEVEL, level.bytes, {{packages, "package count"}}, 4, out);
    // Bytes 2–3 hold the columns (2) and bytes 4–5 the rows (2). Four 16-bit values, 1 to 4,
    // follow: as many as 2 × 2.
    const std::vector<uint8_t> map = {0x0F, 0x23, 2, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0};
    CountAtVariants("tile map", HOSTILE_TILE_MAP, map, {{2, "columns"}, {4, "rows"}}, 2, out);
    KeywordVariants("description", HOSTILE_DESCRIPTION, kSoundDescription, out);
}

} // namespace

std::vector<std::string> HostileLevelTypes() {
    // Five type texts, each a NAME line followed by typed parameters. Counter declares the `limit`
    // that the counter levels set, and Path declares the `next` node that HostilePathLevel sets.
    return {"NAME: Sign\nINTEGER: a\nSTRING: b\nNODE: c\nFLOAT: d\n\n",
            "NAME: Counter\nINTEGER: count\nINTEGER: limit\nSTRING: note\nINTEGER: once\n"
            "INTEGER: done\n\n",
            "NAME: Path\nNODE: next\n\n", "NAME: Camera\nINTEGER: show\nNODE: target\n\n",
            "NAME: Teleport\nSTRING: to\nINTEGER: active\n\n"};
}

std::vector<uint8_t> HostileCounterLevel(int counters) {
    LevelFileBuilder level;
    level.Objects();
    // Numbered from 1, every counter has the same event name and tag, "loop", and a limit of 1.
    for (int i = 1; i <= counters; ++i)
        HostileInstance(level, "Counter", i, "loop", "loop").IntegerParameter("limit", 1);
    return level.End().bytes;
}

std::vector<uint8_t> HostilePathLevel(int paths) {
    LevelFileBuilder level;
    level.Objects();
    // Path i's `next` names Path i + 1. Its name and tag are empty, so no name-and-tag chunk is
    // written.
    for (int i = 1; i <= paths; ++i)
        HostileInstance(level, "Path", i, "", "")
            .NodeParameter("next", "Path" + std::to_string(i + 1));
    return level.End().bytes;
}

std::vector<uint8_t> HostileEventLinkLevel(int instances) {
    LevelFileBuilder level;
    level.Objects();
    // Instance 7's event name and tag are both "e7", so each instance's tag is its own event.
    for (int i = 1; i <= instances; ++i) {
        const std::string name = "e" + std::to_string(i);
        HostileInstance(level, "Sign", i, name, name);
    }
    return level.End().bytes;
}

std::vector<uint8_t> HostileNumberedLevel(int instances) {
    LevelFileBuilder level;
    level.Objects();
    // Bare instances with no name-and-tag chunk, numbered 1 to n.
    for (int i = 1; i <= instances; ++i) level.Instance("Sign", i);
    return level.End().bytes;
}

std::vector<uint8_t> HostileRemovalMarkLevel(int instances) {
    LevelFileBuilder level;
    level.Objects();
    for (int i = 1; i <= instances; ++i)
        level.Instance("Sign", i).Chunk(0x3012, LevelPayload().U16(i % 2 ? 0 : 0x4000).F32(1));
    return level.End().bytes;
}

std::vector<uint8_t> HostileSharedTagLevel(int instances) {
    LevelFileBuilder level;
    level.Objects();
    // One name and one tag, "all", shared by every instance.
    for (int i = 1; i <= instances; ++i) HostileInstance(level, "Sign", i, "all", "all");
    return level.End().bytes;
}

std::vector<uint8_t> HostileFanOutLevel(int counters, int bells) {
    LevelFileBuilder level;
    level.Objects();
    // Counters 1 to n each have event "hit" and tag "go". The bells follow, numbered on from
    // there, with tag "hit" and a limit of INT32_MAX. 100 of each make 10,000 pairs of a bell's
    // tag matching a counter's event.
    for (int i = 1; i <= counters; ++i)
        HostileInstance(level, "Counter", i, "hit", "go").IntegerParameter("limit", 1);
    for (int i = 1; i <= bells; ++i)
        HostileInstance(level, "Counter", counters + i, "", "hit")
            .IntegerParameter("limit", INT32_MAX);
    return level.End().bytes;
}

std::vector<uint8_t> HostileCounterChainLevel(int steps, int countersPerStep, int loopTo) {
    LevelFileBuilder level;
    level.Objects();
    int number = 0;
    for (int step = 0; step < steps; ++step) {
        // Step s's counters carry tag "e" + s and event "e" + next. Worked for (3,000, 1, 1,500):
        // the last counter's event is e1500, the tag of step 1,500's counter. No counter then has
        // event e3000, the final counter's tag.
        const int next = step == steps - 1 && loopTo >= 0 ? loopTo : step + 1;
        for (int k = 0; k < countersPerStep; ++k)
            HostileInstance(level, "Counter", ++number, "e" + std::to_string(next),
                            "e" + std::to_string(step))
                .IntegerParameter("limit", 1);
    }
    // The closing counter has tag "e" + steps, an empty event name and a limit of INT32_MAX.
    HostileInstance(level, "Counter", ++number, "", "e" + std::to_string(steps))
        .IntegerParameter("limit", INT32_MAX);
    return level.End().bytes;
}

std::vector<uint8_t> HostileSharedMeshPackage(int descriptions, int quads) {
    ZdoObject grid;
    // One grid ZDO entry of quads × quads. Every description names it at all five LOD levels, so
    // 2,000 descriptions make 10,000 references to that one entry.
    grid.segments = {ZdoGridSegment("grid", quads, quads)};
    JmxBuilder package;
    package.Entry("GRID.ZDO", Text(grid.Build()));
    for (int i = 0; i < descriptions; ++i) {
        std::string text = "NAME: T" + std::to_string(i) + "\n";
        for (int lod = 1; lod <= 5; ++lod) text += "LODMESH" + std::to_string(lod) + ": GRID.ZDO\n";
        package.Entry("T" + std::to_string(i) + ".FM", text + "\n");
    }
    return package.bytes;
}

std::vector<uint8_t> HostileEmptyEntryPackage(int entries) {
    JmxBuilder package;
    // Entries E0 onward, each with empty text.
    for (int i = 0; i < entries; ++i) package.Entry("E" + std::to_string(i), "");
    return package.bytes;
}

std::vector<uint8_t> HostileTinyDescriptionPackage(int descriptions) {
    JmxBuilder package;
    for (int i = 0; i < descriptions; ++i)
        package.Entry("T" + std::to_string(i) + ".FM", "NAME: T" + std::to_string(i) + "\n\n");
    return package.bytes;
}

std::vector<uint8_t> HostileRepeatedNamePackage(int bytes, int repeats) {
    std::string text;
    while ((int)text.size() + 64 < bytes) text += "[DESCRIPTION] a line that no keyword starts\n";
    text += "NAME: Big\nSCALE: 2 2 2\n\n";
    JmxBuilder package;
    package.Entry("BIG.FM", text);
    // `repeats` empty entries with the same name, all after the full description.
    for (int i = 0; i < repeats; ++i) package.Entry("BIG.FM", "");
    return package.bytes;
}

std::vector<uint8_t> HostileBspRoomPackage() {
    // The description, the level, its shaders and one grey TGA per room lightmap, named prefix +
    // "lm0.tga" and up.
    const BspBuilder room = BspRoom();
    JmxBuilder package;
    package.Entry("ROOM.FM", "NAME: Room\nLODMESH1: room.zbs\n\n")
        .Entry("BSP.DAT", Text(room.Build()))
        .Entry("SHADERS.DAT", Text(BuildShadersDat(BspRoomShaders())));
    const std::vector<uint8_t> grey = BspLightmapTga(128, 128, 128);
    for (uint32_t i = 0; i < room.lightmapCount; ++i)
        package.Entry(room.prefix + "lm" + std::to_string(i) + ".tga", Text(grey));
    return package.bytes;
}

std::vector<uint8_t> HostileBspLightmapPackage(int lightmaps) {
    BspBuilder room = BspRoom();
    // Writes `lightmaps` as the level's count and adds that many run-length TGAs. 1,000 give lm0
    // to lm999.
    room.lightmapCount = (uint32_t)lightmaps;
    JmxBuilder package;
    package.Entry("ROOM.FM", "NAME: Room\nLODMESH1: room.zbs\n\n")
        .Entry("BSP.DAT", Text(room.Build()))
        .Entry("SHADERS.DAT", Text(BuildShadersDat(BspRoomShaders())));
    const std::vector<uint8_t> grey = BspRunLengthLightmapTga(128, 128, 128);
    for (int i = 0; i < lightmaps; ++i)
        package.Entry(room.prefix + "lm" + std::to_string(i) + ".tga", Text(grey));
    return package.bytes;
}

HostilePackage HostileOtherPackage() {
    // A description whose LODMESH1 names the cube object stored beside it.
    return {{"TREE.FM", "NAME: Tree\nLODMESH1: TREE.ZDO\n\n"},
            {"TREE.ZDO", Text(ZdoCubeObject(4).Build())}};
}

// ---- Character packages holding numbers the character editor's dialogs refuse

namespace {

const char kInRangeScript[] = "# Character Script File\n"
                              "MAX_HEALTH 100\n"
                              "SCALE 1 1 1\n"
                              "ROTATION 0 0 0\n"
                              "NUM_LAYERS 1\n"
                              "MESH_LAYER 0\n"
                              "LAYER_ACTIVE 1\n"
                              "ANIMATION_TYPE MRP\n"
                              "MESH_FILE BODY.ZDO\n"
                              "MOT_FILE BODY.MOT\n"
                              "ANIM_FILE BODY.MRP\n"
                              "PART_FILE BODY.ZDT\n"
                              "\n";
// One motion with six events, numbered 0 to 5, each of a different type. The "50 events announced
// where 6 follow" case relies on exactly these six.
const char kInRangeMotions[] = "# Motion Definition File\n"
                               "NUM_MOTIONS 1\n"
                               "MOTION 0\n"
                               "MOTION_NAME WOBBLE\n"
                               "MOTION_FRAMES 0 6\n"
                               "NUM_EVENTS 6\n"
                               "EVENT_NUMBER 0\n"
                               "EVENT_FRAME 1\n"
                               "EVENT_TYPE SOUND\n"
                               "SOUND_NAME STEP.WAV\n"
                               "SOUND_DISTANCE 100 30000\n"
                               "EVENT_NUMBER 1\n"
                               "EVENT_FRAME 2\n"
                               "EVENT_TYPE EMITTER\n"
                               "EMITTER_NUMBER 0\n"
                               "EMITTER_LOCATION 1 2 3\n"
                               "EMITTER_VELOCITY 0 5 0\n"
                               "EVENT_NUMBER 2\n"
                               "EVENT_FRAME 3\n"
                               "EVENT_TYPE COLLISION\n"
                               "EVENT_HEIGHT MED\n"
                               "EVENT_DAMAGE 25\n"
                               "EVENT_HITDISTANCE 120.5\n"
                               "EVENT_NUMBER 3\n"
                               "EVENT_FRAME 4\n"
                               "EVENT_TYPE SPEED\n"
                               "EVENT_SPEED 0 0 10\n"
                               "EVENT_NUMBER 4\n"
                               "EVENT_FRAME 5\n"
                               "EVENT_TYPE TRAIL_COLOR\n"
                               "EVENT_COLOR 255 128 0\n"
                               "EVENT_NUMBER 5\n"
                               "EVENT_FRAME 6\n"
                               "EVENT_TYPE TRAIL\n"
                               "EVENT_TRAIL 1 0 0 0 2\n"
                               "\n";
// One particle material, one particle type and one emitter, with values inside the ranges the
// cases test.
const char kInRangeParticles[] = "# Particle Definition File\n"
                                 "MAX_PARTICLE_TYPES 1\n"
                                 "MAX_EMITTER_TYPES 1\n"
                                 "PARTICLE_MATERIAL_ENTITY 0\n"
                                 "PARTICLE_MATERIAL_TYPE MESH\n"
                                 "PARTICLE_MATERIAL_MESH BODY.ZDO SPARK\n"
                                 "PARTICLE_MATERIAL_METHOD 5\n"
                                 "PARTICLE_NUMBER 0\n"
                                 "PARTICLE_MATERIAL 0\n"
                                 "PARTICLE_ALPHA 200 -3\n"
                                 "PARTICLE_SCALE 1 0.5\n"
                                 "PARTICLE_TIME_LIMIT 30\n"
                                 "PARTICLE_GRAVITY -9.5\n"
                                 "PARTICLE_DRAG 0.5\n"
                                 "PARTICLE_ANIMATION 0 0 2 1\n"
                                 "PARTICLE_MOVEMENT 1\n"
                                 "EMITTER_NUMBER 0\n"
                                 "EMITTER_DELAY 2\n"
                                 "EMITTER_MOVEMENT 1\n"
                                 "EMITTER_PARTICLE_TYPE 0\n"
                                 "EMITTER_NUM_PARTICLES 5\n"
                                 "EMITTER_TIME_LIMIT 60\n"
                                 "EMITTER_COLLISION_PROC 1\n"
                                 "EMITTER_BASE_ROTATION 0 90 0\n"
                                 "EMITTER_SPRAY 0 45 0 10 2\n"
                                 "EMITTER_ANGULAR_ROTATION 0 5 0\n"
                                 "EMITTER_ROTATION_DISTANCE 10 0 0\n"
                                 "EMITTER_RANDOM_DISTANCE 3\n"
                                 "EMITTER_RANDOM_VELOCITY 4\n"
                                 "EMITTER_GRAVITY -2\n"
                                 "\n";

// Layers 1 to `last` after NUM_LAYERS: key-track layers of the mesh of layer 0 moved by BODY.ANM,
// each with the motions and particles of layer 0.
std::string MoreLayers(int last) {
    // Each layer starts with "\n" and the text ends without one. Only the NUM_LAYERS line is
    // replaced, so its newline follows the last added layer, and layers 1 to `last` come before
    // layer 0's own MESH_LAYER line.
    std::string text;
    for (int l = 1; l <= last; ++l)
        text += "\nMESH_LAYER " + std::to_string(l) +
                "\nMESH_FILE BODY.ZDO\nMOT_FILE BODY.MOT\nANIM_FILE BODY.ANM\nPART_FILE BODY.ZDT";
    return text;
}

// Pieces of the expected texts, joined to literals by adjacent-literal concatenation, for example
// "EVENT_DAMAGE holds nan as Damage in Edit Collision, where a whole number from -16777216 to
// 16777216 belongs". All of them are undefined after the function below.
#define CASE_IN_SETTINGS " in Character Settings, where "
#define CASE_IN_MOTIONS " in Edit Motions, where "
#define CASE_IN_EVENTS " in the event dialogs, where "
#define CASE_IN_SOUND " in Edit Sound Effect, where "
#define CASE_IN_EMITTER_EVENT " in Edit Emitter of an emitter event, where "
#define CASE_IN_COLLISION " in Edit Collision, where "
#define CASE_IN_SPEED " in Edit Speed, where "
#define CASE_IN_TRAIL_COLOR " in Edit Trail Color, where "
#define CASE_IN_TRAIL_STATE " in Edit Trail State, where "
#define CASE_IN_PARTICLE " in Edit Particle Definitions, where "
#define CASE_IN_EMITTER " in Edit Emitter Definitions, where "
// The range phrases. Each completes a sentence started by one of the dialog pieces above.
#define CASE_REALS "a number from -1000000 to 1000000 belongs"
#define CASE_INT32S "a whole number from -2147483648 to 2147483647 belongs"
#define CASE_SHORTS "a whole number from 0 to 32767 belongs"
#define CASE_SPRAYS "a number from -9999 to 9999 belongs"
#define CASE_CHANNELS "a whole number from 0 to 255 belongs"
#define CASE_SCALES "a number from 0.000001 to 1000000 belongs"
#define CASE_HEALTHS "a whole number from -16777216 to 16777216 belongs"
#define CASE_CHECKS "0 (not checked) or 1 (checked) belongs"
#define CASE_ALPHA_CHANGES "a whole number from -32768 to 32767 belongs"

} // namespace

std::vector<CharacterLimitCase> OutOfLimitCharacterCases() {
    // Each case holds what it tests, the package file to edit, the line or lines that replace the
    // first line starting with their keyword, and the full sentence expected for it. Where a float
    // overflows, the expected text holds inf: 1e39 exceeds a float's range.
    return {
        {"trail colour 300 -5 99999", "BODY.MOT", "EVENT_COLOR 300 -5 99999",
         "EVENT_COLOR holds 300 as R (red)" CASE_IN_TRAIL_COLOR CASE_CHANNELS},
        {"particle alpha 99999", "BODY.ZDT", "PARTICLE_ALPHA 99999 -3",
         "PARTICLE_ALPHA holds 99999 as Initial Alpha" CASE_IN_PARTICLE CASE_CHANNELS},
        {"2147483647 particles an emission", "BODY.ZDT", "EMITTER_NUM_PARTICLES 2147483647",
         "EMITTER_NUM_PARTICLES holds 2147483647 as Number of Particles" CASE_IN_EMITTER
             CASE_SHORTS},
        {"NaN sound distance", "BODY.MOT", "SOUND_DISTANCE nan 30000",
         "SOUND_DISTANCE holds nan as Min Distance" CASE_IN_SOUND CASE_REALS},
        {"NaN hit distance", "BODY.MOT", "EVENT_HITDISTANCE nan",
         "EVENT_HITDISTANCE holds nan as Hit Distance" CASE_IN_COLLISION CASE_REALS},
        {"50 events announced where 6 follow", "BODY.MOT", "NUM_EVENTS 50",
         "NUM_EVENTS announces 50 events of motion 0, but only 6 follow"},

        {"max health 20000000", "HERO.SCR", "MAX_HEALTH 20000000",
         "MAX_HEALTH holds 20000000 as Max Health" CASE_IN_SETTINGS CASE_HEALTHS},
        {"NaN max health", "HERO.SCR", "MAX_HEALTH nan",
         "MAX_HEALTH holds nan as Max Health" CASE_IN_SETTINGS CASE_HEALTHS},
        {"scale x -1", "HERO.SCR", "SCALE -1 1 1",
         "SCALE holds -1 as Scale x" CASE_IN_SETTINGS CASE_SCALES},
        {"scale y 0", "HERO.SCR", "SCALE 1 0 1",
         "SCALE holds 0 as Scale y" CASE_IN_SETTINGS CASE_SCALES},
        {"scale z too small for the script's decimals", "HERO.SCR", "SCALE 1 1 0.0000004",
         "SCALE holds 4e-07 as Scale z" CASE_IN_SETTINGS CASE_SCALES},
        {"scale z 10000000", "HERO.SCR", "SCALE 1 1 1e7",
         "SCALE holds 10000000 as Scale z" CASE_IN_SETTINGS CASE_SCALES},
        {"NaN rotation x", "HERO.SCR", "ROTATION nan 0 0",
         "ROTATION holds nan as Rotation x" CASE_IN_SETTINGS CASE_REALS},
        {"rotation y 2000000", "HERO.SCR", "ROTATION 0 2000000 0",
         "ROTATION holds 2000000 as Rotation y" CASE_IN_SETTINGS CASE_REALS},
        {"infinite rotation z", "HERO.SCR", "ROTATION 0 0 -inf",
         "ROTATION holds -inf as Rotation z" CASE_IN_SETTINGS CASE_REALS},
        {"11 layers", "HERO.SCR", "NUM_LAYERS 11" + MoreLayers(10),
         "NUM_LAYERS holds 11 as the number of layers of a character, where a whole number from "
         "0 to 10 belongs"},

        {"3 motions announced where 1 follows", "BODY.MOT", "NUM_MOTIONS 3",
         "NUM_MOTIONS announces 3 motions, but only 1 follows"},
        {"65 events", "BODY.MOT", "NUM_EVENTS 65",
         "NUM_EVENTS holds 65 as the number of events of a motion, where a whole number from 0 to "
         "64 belongs"},
        {"start frame -1", "BODY.MOT", "MOTION_FRAMES -1 6",
         "MOTION_FRAMES holds -1 as Start Frame" CASE_IN_MOTIONS
         "a whole number from 0 to 2147483647 belongs"},
        {"end frame 3000000000", "BODY.MOT", "MOTION_FRAMES 0 3000000000",
         "MOTION_FRAMES holds 3000000000 as End Frame" CASE_IN_MOTIONS
         "a whole number from 0 to 2147483647 belongs"},
        {"event frame 3000000000", "BODY.MOT", "EVENT_FRAME 3000000000",
         "EVENT_FRAME holds 3000000000 as Frame Number" CASE_IN_EVENTS CASE_INT32S},
        {"infinite max distance", "BODY.MOT", "SOUND_DISTANCE 100 inf",
         "SOUND_DISTANCE holds inf as Max Distance" CASE_IN_SOUND CASE_REALS},
        {"NaN emitter location x", "BODY.MOT", "EMITTER_LOCATION nan 2 3",
         "EMITTER_LOCATION holds nan as Emitter Location x" CASE_IN_EMITTER_EVENT CASE_REALS},
        {"emitter location y 10000000", "BODY.MOT", "EMITTER_LOCATION 1 1e7 3",
         "EMITTER_LOCATION holds 10000000 as Emitter Location y" CASE_IN_EMITTER_EVENT CASE_REALS},
        {"emitter location z -inf", "BODY.MOT", "EMITTER_LOCATION 1 2 -inf",
         "EMITTER_LOCATION holds -inf as Emitter Location z" CASE_IN_EMITTER_EVENT CASE_REALS},
        {"emitter velocity x 2000000", "BODY.MOT", "EMITTER_VELOCITY 2e6 5 0",
         "EMITTER_VELOCITY holds 2000000 as Emitter Velocity x" CASE_IN_EMITTER_EVENT CASE_REALS},
        {"NaN emitter velocity y", "BODY.MOT", "EMITTER_VELOCITY 0 nan 0",
         "EMITTER_VELOCITY holds nan as Emitter Velocity y" CASE_IN_EMITTER_EVENT CASE_REALS},
        {"emitter velocity z 1e39", "BODY.MOT", "EMITTER_VELOCITY 0 5 1e39",
         "EMITTER_VELOCITY holds inf as Emitter Velocity z" CASE_IN_EMITTER_EVENT CASE_REALS},
        {"damage 16777300", "BODY.MOT", "EVENT_DAMAGE 16777300",
         "EVENT_DAMAGE holds 16777300 as Damage" CASE_IN_COLLISION CASE_HEALTHS},
        {"NaN damage", "BODY.MOT", "EVENT_DAMAGE nan",
         "EVENT_DAMAGE holds nan as Damage" CASE_IN_COLLISION CASE_HEALTHS},
        {"NaN speed x", "BODY.MOT", "EVENT_SPEED nan 0 10",
         "EVENT_SPEED holds nan as Speed X" CASE_IN_SPEED CASE_REALS},
        {"speed y -2000000", "BODY.MOT", "EVENT_SPEED 0 -2e6 10",
         "EVENT_SPEED holds -2000000 as Speed Y" CASE_IN_SPEED CASE_REALS},
        {"infinite speed z", "BODY.MOT", "EVENT_SPEED 0 0 inf",
         "EVENT_SPEED holds inf as Speed Z" CASE_IN_SPEED CASE_REALS},
        {"trail green -5", "BODY.MOT", "EVENT_COLOR 255 -5 0",
         "EVENT_COLOR holds -5 as G (green)" CASE_IN_TRAIL_COLOR CASE_CHANNELS},
        {"trail blue 99999", "BODY.MOT", "EVENT_COLOR 255 128 99999",
         "EVENT_COLOR holds 99999 as B (blue)" CASE_IN_TRAIL_COLOR CASE_CHANNELS},
        {"trail segment 1 3000000000", "BODY.MOT", "EVENT_TRAIL 0 3000000000 0 0 2",
         "EVENT_TRAIL holds 3000000000 as Segment 1" CASE_IN_TRAIL_STATE CASE_INT32S},
        {"trail vertex 1 -3000000000", "BODY.MOT", "EVENT_TRAIL 0 0 -3000000000 0 2",
         "EVENT_TRAIL holds -3000000000 as Vertex 1" CASE_IN_TRAIL_STATE CASE_INT32S},
        {"trail segment 2 3000000000", "BODY.MOT", "EVENT_TRAIL 0 0 0 3000000000 2",
         "EVENT_TRAIL holds 3000000000 as Segment 2" CASE_IN_TRAIL_STATE CASE_INT32S},
        {"trail vertex 2 9999999999", "BODY.MOT", "EVENT_TRAIL 0 0 0 0 9999999999",
         "EVENT_TRAIL holds 9999999999 as Vertex 2" CASE_IN_TRAIL_STATE CASE_INT32S},

        {"17 particle types", "BODY.ZDT", "MAX_PARTICLE_TYPES 17",
         "MAX_PARTICLE_TYPES holds 17 as the number of particle types of a layer, where a whole "
         "number from 0 to 16 belongs"},
        {"3 particle types announced where 1 follows", "BODY.ZDT", "MAX_PARTICLE_TYPES 3",
         "MAX_PARTICLE_TYPES announces 3 particle types, but only 1 follows"},
        {"17 emitter types", "BODY.ZDT", "MAX_EMITTER_TYPES 17",
         "MAX_EMITTER_TYPES holds 17 as the number of emitter types of a layer, where a whole "
         "number from 0 to 16 belongs"},
        {"2 emitter types announced where 1 follows", "BODY.ZDT", "MAX_EMITTER_TYPES 2",
         "MAX_EMITTER_TYPES announces 2 emitter types, but only 1 follows"},
        {"material 64", "BODY.ZDT", "PARTICLE_MATERIAL_ENTITY 64",
         "PARTICLE_MATERIAL_ENTITY holds 64 as Material Number in Edit Particle Materials, where "
         "a whole number from 0 to 63 belongs"},
        {"particle time limit 32768", "BODY.ZDT", "PARTICLE_TIME_LIMIT 32768",
         "PARTICLE_TIME_LIMIT holds 32768 as Time Limit" CASE_IN_PARTICLE CASE_SHORTS},
        {"particle time limit -1", "BODY.ZDT", "PARTICLE_TIME_LIMIT -1",
         "PARTICLE_TIME_LIMIT holds -1 as Time Limit" CASE_IN_PARTICLE CASE_SHORTS},
        {"NaN particle gravity", "BODY.ZDT", "PARTICLE_GRAVITY nan",
         "PARTICLE_GRAVITY holds nan as Gravity" CASE_IN_PARTICLE CASE_REALS},
        {"particle drag 10000000", "BODY.ZDT", "PARTICLE_DRAG 1e7",
         "PARTICLE_DRAG holds 10000000 as Drag Factor" CASE_IN_PARTICLE CASE_REALS},
        {"particle alpha -1", "BODY.ZDT", "PARTICLE_ALPHA -1 -3",
         "PARTICLE_ALPHA holds -1 as Initial Alpha" CASE_IN_PARTICLE CASE_CHANNELS},
        {"alpha change 32768", "BODY.ZDT", "PARTICLE_ALPHA 200 32768",
         "PARTICLE_ALPHA holds 32768 as Alpha Change" CASE_IN_PARTICLE
         "a whole number from -32768 to 32767 belongs"},
        {"alpha change -32769", "BODY.ZDT", "PARTICLE_ALPHA 200 -32769",
         "PARTICLE_ALPHA holds -32769 as Alpha Change" CASE_IN_PARTICLE
         "a whole number from -32768 to 32767 belongs"},
        {"infinite initial scale", "BODY.ZDT", "PARTICLE_SCALE inf 0.5",
         "PARTICLE_SCALE holds inf as Initial Scale" CASE_IN_PARTICLE CASE_REALS},
        {"NaN scale change", "BODY.ZDT", "PARTICLE_SCALE 1 nan",
         "PARTICLE_SCALE holds nan as Scale Change" CASE_IN_PARTICLE CASE_REALS},
        {"first animation material 64", "BODY.ZDT", "PARTICLE_ANIMATION 64 0 2 1",
         "PARTICLE_ANIMATION holds 64 as First Material" CASE_IN_PARTICLE
         "a whole number from 0 to 63 belongs"},
        {"last animation material -1", "BODY.ZDT", "PARTICLE_ANIMATION 0 -1 2 1",
         "PARTICLE_ANIMATION holds -1 as Last Material" CASE_IN_PARTICLE
         "a whole number from 0 to 63 belongs"},
        {"animation delay 32768", "BODY.ZDT", "PARTICLE_ANIMATION 0 0 32768 1",
         "PARTICLE_ANIMATION holds 32768 as Delay" CASE_IN_PARTICLE CASE_SHORTS},
        {"-1 particles an emission", "BODY.ZDT", "EMITTER_NUM_PARTICLES -1",
         "EMITTER_NUM_PARTICLES holds -1 as Number of Particles" CASE_IN_EMITTER CASE_SHORTS},
        {"emitter delay 32768", "BODY.ZDT", "EMITTER_DELAY 32768",
         "EMITTER_DELAY holds 32768 as Delay" CASE_IN_EMITTER CASE_SHORTS},
        {"infinite emitter gravity", "BODY.ZDT", "EMITTER_GRAVITY -inf",
         "EMITTER_GRAVITY holds -inf as Gravity" CASE_IN_EMITTER CASE_REALS},
        {"emitter time limit 40000", "BODY.ZDT", "EMITTER_TIME_LIMIT 40000",
         "EMITTER_TIME_LIMIT holds 40000 as Time Limit" CASE_IN_EMITTER CASE_SHORTS},
        {"collision routine 3000000000", "BODY.ZDT", "EMITTER_COLLISION_PROC 3000000000",
         "EMITTER_COLLISION_PROC holds 3000000000 as Collision Routine" CASE_IN_EMITTER
             CASE_INT32S},
        {"random distance -3000000000", "BODY.ZDT", "EMITTER_RANDOM_DISTANCE -3000000000",
         "EMITTER_RANDOM_DISTANCE holds -3000000000 as Random Distance" CASE_IN_EMITTER
             CASE_INT32S},
        {"random velocity 3000000000", "BODY.ZDT", "EMITTER_RANDOM_VELOCITY 3000000000",
         "EMITTER_RANDOM_VELOCITY holds 3000000000 as Random Velocity" CASE_IN_EMITTER CASE_INT32S},
        {"NaN origin distance x", "BODY.ZDT", "EMITTER_ROTATION_DISTANCE nan 0 0",
         "EMITTER_ROTATION_DISTANCE holds nan as Origin Distance x" CASE_IN_EMITTER CASE_REALS},
        {"origin distance y 2000000", "BODY.ZDT", "EMITTER_ROTATION_DISTANCE 10 2e6 0",
         "EMITTER_ROTATION_DISTANCE holds 2000000 as Origin Distance y" CASE_IN_EMITTER CASE_REALS},
        {"origin distance z -inf", "BODY.ZDT", "EMITTER_ROTATION_DISTANCE 10 0 -inf",
         "EMITTER_ROTATION_DISTANCE holds -inf as Origin Distance z" CASE_IN_EMITTER CASE_REALS},
        {"base rotation x 2000000", "BODY.ZDT", "EMITTER_BASE_ROTATION 2e6 90 0",
         "EMITTER_BASE_ROTATION holds 2000000 as Base Rotation x" CASE_IN_EMITTER CASE_REALS},
        {"NaN base rotation y", "BODY.ZDT", "EMITTER_BASE_ROTATION 0 nan 0",
         "EMITTER_BASE_ROTATION holds nan as Base Rotation y" CASE_IN_EMITTER CASE_REALS},
        {"infinite base rotation z", "BODY.ZDT", "EMITTER_BASE_ROTATION 0 90 inf",
         "EMITTER_BASE_ROTATION holds inf as Base Rotation z" CASE_IN_EMITTER CASE_REALS},
        {"NaN change in rotation x", "BODY.ZDT", "EMITTER_ANGULAR_ROTATION nan 5 0",
         "EMITTER_ANGULAR_ROTATION holds nan as Change in Rotation x" CASE_IN_EMITTER CASE_REALS},
        {"change in rotation y -2000000", "BODY.ZDT", "EMITTER_ANGULAR_ROTATION 0 -2e6 0",
         "EMITTER_ANGULAR_ROTATION holds -2000000 as Change in Rotation y" CASE_IN_EMITTER
             CASE_REALS},
        {"change in rotation z 1e39", "BODY.ZDT", "EMITTER_ANGULAR_ROTATION 0 5 1e39",
         "EMITTER_ANGULAR_ROTATION holds inf as Change in Rotation z" CASE_IN_EMITTER CASE_REALS},
        {"spray rotation x 10000", "BODY.ZDT", "EMITTER_SPRAY 10000 45 0 10 2",
         "EMITTER_SPRAY holds 10000 as Rotation (0-360) x" CASE_IN_EMITTER CASE_SPRAYS},
        {"NaN spray rotation y", "BODY.ZDT", "EMITTER_SPRAY 0 nan 0 10 2",
         "EMITTER_SPRAY holds nan as Rotation (0-360) y" CASE_IN_EMITTER CASE_SPRAYS},
        {"spray rotation z -10000", "BODY.ZDT", "EMITTER_SPRAY 0 45 -10000 10 2",
         "EMITTER_SPRAY holds -10000 as Rotation (0-360) z" CASE_IN_EMITTER CASE_SPRAYS},
        {"infinite spread", "BODY.ZDT", "EMITTER_SPRAY 0 45 0 inf 2",
         "EMITTER_SPRAY holds inf as Spread" CASE_IN_EMITTER CASE_SPRAYS},
        {"spray velocity 12345.5", "BODY.ZDT", "EMITTER_SPRAY 0 45 0 10 12345.5",
         "EMITTER_SPRAY holds 12345.5 as Velocity" CASE_IN_EMITTER CASE_SPRAYS},

        // Fractions where whole numbers belong, which the readers would cut (12 of 12.7), and
        // words that are more than a whole number.
        {"max health 12.7", "HERO.SCR", "MAX_HEALTH 12.7",
         "MAX_HEALTH holds 12.7 as Max Health" CASE_IN_SETTINGS CASE_HEALTHS},
        {"layer number 0.5", "HERO.SCR", "MESH_LAYER 0.5",
         "MESH_LAYER holds 0.5 as Layer Number in Edit Layer, where a whole number from 0 to 9 "
         "belongs"},
        {"1.5 layers", "HERO.SCR", "NUM_LAYERS 1.5",
         "NUM_LAYERS holds 1.5 as the number of layers of a character, where a whole number from "
         "0 to 10 belongs"},
        {"motion number 0.5", "BODY.MOT", "MOTION 0.5",
         "MOTION holds 0.5 as Motion" CASE_IN_MOTIONS "a whole number from 0 to 127 belongs"},
        {"start frame 0.5, which leaves the end frame unread", "BODY.MOT", "MOTION_FRAMES 0.5 6",
         "MOTION_FRAMES holds 0.5 as Start Frame" CASE_IN_MOTIONS
         "a whole number from 0 to 2147483647 belongs"},
        {"end frame 6.5", "BODY.MOT", "MOTION_FRAMES 0 6.5",
         "MOTION_FRAMES holds 6.5 as End Frame" CASE_IN_MOTIONS
         "a whole number from 0 to 2147483647 belongs"},
        {"6.5 events", "BODY.MOT", "NUM_EVENTS 6.5",
         "NUM_EVENTS holds 6.5 as the number of events of a motion, where a whole number from 0 "
         "to 64 belongs"},
        {"event number 0.5", "BODY.MOT", "EVENT_NUMBER 0.5",
         "EVENT_NUMBER holds 0.5 as the number of an event of a motion, where a whole number "
         "from 0 to 63 belongs"},
        {"event frame 1.5", "BODY.MOT", "EVENT_FRAME 1.5",
         "EVENT_FRAME holds 1.5 as Frame Number" CASE_IN_EVENTS CASE_INT32S},
        {"emitter of an emitter event 0.5", "BODY.MOT", "EMITTER_NUMBER 0.5",
         "EMITTER_NUMBER holds 0.5 as Emitter Name" CASE_IN_EMITTER_EVENT
         "a whole number from 0 to 15 belongs"},
        {"damage 25.5", "BODY.MOT", "EVENT_DAMAGE 25.5",
         "EVENT_DAMAGE holds 25.5 as Damage" CASE_IN_COLLISION CASE_HEALTHS},
        {"trail green 128.5", "BODY.MOT", "EVENT_COLOR 255 128.5 0",
         "EVENT_COLOR holds 128.5 as G (green)" CASE_IN_TRAIL_COLOR CASE_CHANNELS},
        {"trail vertex 2 of 2.5", "BODY.MOT", "EVENT_TRAIL 1 0 0 0 2.5",
         "EVENT_TRAIL holds 2.5 as Vertex 2" CASE_IN_TRAIL_STATE CASE_INT32S},
        {"1.5 particle types", "BODY.ZDT", "MAX_PARTICLE_TYPES 1.5",
         "MAX_PARTICLE_TYPES holds 1.5 as the number of particle types of a layer, where a whole "
         "number from 0 to 16 belongs"},
        {"material number 0.5", "BODY.ZDT", "PARTICLE_MATERIAL_ENTITY 0.5",
         "PARTICLE_MATERIAL_ENTITY holds 0.5 as Material Number in Edit Particle Materials, "
         "where a whole number from 0 to 63 belongs"},
        {"particle number 0.5", "BODY.ZDT", "PARTICLE_NUMBER 0.5",
         "PARTICLE_NUMBER holds 0.5 as Particle Number" CASE_IN_PARTICLE
         "a whole number from 0 to 15 belongs"},
        {"particle time limit 30.5", "BODY.ZDT", "PARTICLE_TIME_LIMIT 30.5",
         "PARTICLE_TIME_LIMIT holds 30.5 as Time Limit" CASE_IN_PARTICLE CASE_SHORTS},
        {"alpha change -3e1", "BODY.ZDT", "PARTICLE_ALPHA 200 -3e1",
         "PARTICLE_ALPHA holds -3e1 as Alpha Change" CASE_IN_PARTICLE CASE_ALPHA_CHANGES},
        {"animation delay 2.5", "BODY.ZDT", "PARTICLE_ANIMATION 0 0 2.5 1",
         "PARTICLE_ANIMATION holds 2.5 as Delay" CASE_IN_PARTICLE CASE_SHORTS},
        {"emitter number 0.5", "BODY.ZDT", "EMITTER_NUMBER 0.5",
         "EMITTER_NUMBER holds 0.5 as Emitter Number" CASE_IN_EMITTER
         "a whole number from 0 to 15 belongs"},
        {"emitter delay 2.5", "BODY.ZDT", "EMITTER_DELAY 2.5",
         "EMITTER_DELAY holds 2.5 as Delay" CASE_IN_EMITTER CASE_SHORTS},
        {"5.5 particles an emission", "BODY.ZDT", "EMITTER_NUM_PARTICLES 5.5",
         "EMITTER_NUM_PARTICLES holds 5.5 as Number of Particles" CASE_IN_EMITTER CASE_SHORTS},
        {"random distance 0x10", "BODY.ZDT", "EMITTER_RANDOM_DISTANCE 0x10",
         "EMITTER_RANDOM_DISTANCE holds 0x10 as Random Distance" CASE_IN_EMITTER CASE_INT32S},

        // Check boxes holding other than 0 and 1.
        {"layer shown 5", "HERO.SCR", "LAYER_ACTIVE 5",
         "LAYER_ACTIVE holds 5 as Visible in Edit Layer, where " CASE_CHECKS},
        {"trails active 7", "BODY.MOT", "EVENT_TRAIL 7 0 0 0 2",
         "EVENT_TRAIL holds 7 as Trails Active" CASE_IN_TRAIL_STATE CASE_CHECKS},
        {"particle movement 5", "BODY.ZDT", "PARTICLE_MOVEMENT 5",
         "PARTICLE_MOVEMENT holds 5 as Enable Movement" CASE_IN_PARTICLE CASE_CHECKS},
        {"looping animation 7", "BODY.ZDT", "PARTICLE_ANIMATION 0 0 2 7",
         "PARTICLE_ANIMATION holds 7 as Looping Animation" CASE_IN_PARTICLE CASE_CHECKS},
        {"emitter movement -1", "BODY.ZDT", "EMITTER_MOVEMENT -1",
         "EMITTER_MOVEMENT holds -1 as Enable Movement" CASE_IN_EMITTER CASE_CHECKS},

        // Choices past the lists they choose from: the layer has one material and one particle
        // type, and the Method list its shading types.
        {"particle material 999 of 1", "BODY.ZDT", "PARTICLE_MATERIAL 999",
         "PARTICLE_MATERIAL holds 999 as Material" CASE_IN_PARTICLE
         "-1 (none) or 0, the layer's only particle material belongs"},
        {"particle material 1 of 1", "BODY.ZDT", "PARTICLE_MATERIAL 1",
         "PARTICLE_MATERIAL holds 1 as Material" CASE_IN_PARTICLE
         "-1 (none) or 0, the layer's only particle material belongs"},
        {"particle material -2", "BODY.ZDT", "PARTICLE_MATERIAL -2",
         "PARTICLE_MATERIAL holds -2 as Material" CASE_IN_PARTICLE
         "-1 (none) or 0, the layer's only particle material belongs"},
        {"emitted particle type 77 of 1", "BODY.ZDT", "EMITTER_PARTICLE_TYPE 77",
         "EMITTER_PARTICLE_TYPE holds 77 as Particle Type" CASE_IN_EMITTER
         "-1 (none) or 0, the layer's only particle type belongs"},
        {"method 99999 of 74", "BODY.ZDT", "PARTICLE_MATERIAL_METHOD 99999",
         "PARTICLE_MATERIAL_METHOD holds 99999 as Method in Edit Particle Materials, where one of "
         "the shading types its list offers (74 methods) belongs"},
        {"method 68, which the list neither offers nor shows as another", "BODY.ZDT",
         "PARTICLE_MATERIAL_METHOD 68",
         "PARTICLE_MATERIAL_METHOD holds 68 as Method in Edit Particle Materials, where one of "
         "the shading types its list offers (74 methods) belongs"},
        {"method 131, past the list's end", "BODY.ZDT", "PARTICLE_MATERIAL_METHOD 131",
         "PARTICLE_MATERIAL_METHOD holds 131 as Method in Edit Particle Materials, where one of "
         "the shading types its list offers (74 methods) belongs"},
    };
}

#undef CASE_IN_SETTINGS
#undef CASE_IN_MOTIONS
#undef CASE_IN_EVENTS
#undef CASE_IN_SOUND
#undef CASE_IN_EMITTER_EVENT
#undef CASE_IN_COLLISION
#undef CASE_IN_SPEED
#undef CASE_IN_TRAIL_COLOR
#undef CASE_IN_TRAIL_STATE
#undef CASE_IN_PARTICLE
#undef CASE_IN_EMITTER
#undef CASE_REALS
#undef CASE_INT32S
#undef CASE_SHORTS
#undef CASE_SPRAYS
#undef CASE_CHANNELS
#undef CASE_SCALES
#undef CASE_HEALTHS
#undef CASE_CHECKS
#undef CASE_ALPHA_CHANGES

std::vector<CharacterLimitCase> AtLimitCharacterCases() {
    // The same edits at their exact bounds, each with an empty expected text. A multi-line edit
    // replaces only its first keyword's line: "EVENT_HITDISTANCE 1000000\nEVENT_DAMAGE -16777216"
    // leaves EVENT_DAMAGE 25 above it, so the file then holds two EVENT_DAMAGE lines.
    return {
        {"max health 16777216", "HERO.SCR", "MAX_HEALTH 16777216", ""},
        {"max health -16777216", "HERO.SCR", "MAX_HEALTH -16777216", ""},
        {"scale 0.000001 and 1000000", "HERO.SCR", "SCALE 0.000001 1000000 1", ""},
        {"rotation -1000000 and 1000000", "HERO.SCR", "ROTATION -1000000 1000000 0", ""},
        {"10 layers", "HERO.SCR", "NUM_LAYERS 10" + MoreLayers(9), ""},
        {"frames 0 to 2147483647", "BODY.MOT", "MOTION_FRAMES 0 2147483647", ""},
        {"event frame -2147483648", "BODY.MOT", "EVENT_FRAME -2147483648", ""},
        {"sound distances -1000000 and 1000000", "BODY.MOT", "SOUND_DISTANCE -1000000 1000000", ""},
        {"emitter location and velocity at the bounds", "BODY.MOT",
         "EMITTER_VELOCITY 1000000 0 -1000000\nEMITTER_LOCATION -1000000 1000000 0", ""},
        {"damage -16777216 at hit distance 1000000", "BODY.MOT",
         "EVENT_HITDISTANCE 1000000\nEVENT_DAMAGE -16777216", ""},
        {"speed at the bounds", "BODY.MOT", "EVENT_SPEED -1000000 0 1000000", ""},
        {"trail colour 255 0 255", "BODY.MOT", "EVENT_COLOR 255 0 255", ""},
        {"inactive trail at the ends of the whole numbers", "BODY.MOT",
         "EVENT_TRAIL 0 2147483647 -2147483648 -2147483648 2147483647", ""},
        {"particle time limit 32767 and alpha 255 -32768", "BODY.ZDT",
         "PARTICLE_TIME_LIMIT 32767\nPARTICLE_ALPHA 255 -32768", ""},
        {"alpha 0 32767", "BODY.ZDT", "PARTICLE_ALPHA 0 32767", ""},
        {"particle reals at the bounds", "BODY.ZDT",
         "PARTICLE_DRAG 1000000\nPARTICLE_SCALE 1000000 -1000000\nPARTICLE_GRAVITY -1000000", ""},
        {"animation through materials 0 to 63 at delay 32767", "BODY.ZDT",
         "PARTICLE_ANIMATION 0 63 32767 1", ""},
        {"32767 particles an emission", "BODY.ZDT", "EMITTER_NUM_PARTICLES 32767", ""},
        {"emitter delay and time limit 32767", "BODY.ZDT",
         "EMITTER_TIME_LIMIT 32767\nEMITTER_DELAY 32767", ""},
        {"emitter whole numbers at the ends", "BODY.ZDT",
         "EMITTER_RANDOM_VELOCITY -2147483648\nEMITTER_COLLISION_PROC -2147483648\n"
         "EMITTER_RANDOM_DISTANCE 2147483647",
         ""},
        {"emitter rotations at the bounds", "BODY.ZDT",
         "EMITTER_GRAVITY 1000000\nEMITTER_BASE_ROTATION -1000000 1000000 0\n"
         "EMITTER_ANGULAR_ROTATION 1000000 0 -1000000\nEMITTER_ROTATION_DISTANCE 0 -1000000 "
         "1000000",
         ""},
        {"spray at the bounds", "BODY.ZDT", "EMITTER_SPRAY -9999 9999 0 9999 -9999", ""},
        {"hidden layer", "HERO.SCR", "LAYER_ACTIVE 0", ""},
        {"animation without looping", "BODY.ZDT", "PARTICLE_ANIMATION 0 0 2 0", ""},
        {"particle without material", "BODY.ZDT", "PARTICLE_MATERIAL -1", ""},
        {"emitter without particle type", "BODY.ZDT", "EMITTER_PARTICLE_TYPE -1", ""},
    };
}

HostilePackage InRangeCharacterPackage() {
    ZdoObject body;
    ZdoSegment blob;
    blob.name = "blob";
    blob.vertices.resize(3);
    // Vertices at (0, 0), (10, 0) and (20, 10), with one face.
    for (int i = 0; i < 3; ++i) blob.vertices[(size_t)i].x = (float)(10 * i);
    blob.vertices[2].y = 10;
    blob.faces.resize(1);
    body.segments = {blob};
    // Two morph frames over the three vertices, at frames 0 and 6. The second raises each vertex's
    // y by 2.
    std::vector<MorphFrame> frames = {{0, {{0, 0, 0}, {10, 0, 0}, {20, 10, 0}}},
                                      {6, {{0, 2, 0}, {10, 2, 0}, {20, 12, 0}}}};
    // The key tracks of the layers beyond the first: the motion turns the blob.
    MotionTrack track;
    MotionKey key;
    track.rotations = {key};
    key.frame = 6;
    // The second rotation key, at frame 6, sets value[1] to 0.6 and value[3] to 0.8. The first key
    // keeps its defaults.
    key.value[1] = 0.6f, key.value[3] = 0.8f;
    track.rotations.push_back(key);
    track.positions = {MotionKey{}};
    // BODY.MRP animates layer 0. BODY.ANM is only named by the layers that MoreLayers adds.
    return {{"HERO.SCR", kInRangeScript},
            {"BODY.MOT", kInRangeMotions},
            {"BODY.ZDO", Text(body.Build())},
            {"BODY.MRP", Text(BuildMorphFile(frames, 3))},
            {"BODY.ANM", Text(BuildMotionFile({{"WOBBLE", 6, {track}}}, false))},
            {"BODY.ZDT", kInRangeParticles}};
}

HostilePackage WithCharacterCase(HostilePackage package, const CharacterLimitCase& c, int* line) {
    // The keyword is the text up to the first space or newline: "PARTICLE_ALPHA 200 32768" gives
    // "PARTICLE_ALPHA".
    const std::string keyword = c.lines.substr(0, c.lines.find_first_of(" \n"));
    for (auto& [name, text] : package) {
        if (name != c.file) continue;
        size_t at = 0;
        int number = 1;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string current = text.substr(at, end - at);
            // Requires the space after the keyword, so "PARTICLE_MATERIAL 999" replaces the
            // "PARTICLE_MATERIAL 0" line and not "PARTICLE_MATERIAL_ENTITY 0".
            if (current.compare(0, keyword.size() + 1, keyword + " ") == 0) {
                // Replaces only the line's text and keeps its newline, so the case's lines sit
                // where the old line was.
                text.replace(at, current.size(), c.lines);
                // The line number is 1-based: the MAX_HEALTH cases report 2.
                if (line) *line = number;
                return package;
            }
            if (end == std::string::npos) break;
            at = end + 1;
            ++number;
        }
    }
    // A case whose file or keyword is not found gives an empty package with no entries, and `line`
    // is left unchanged.
    return {};
}

std::vector<std::string> OutOfLimitProjectFiles() {
    // Three project texts that differ only in their third line: 5, -1, and 2147483648, one past
    // the largest 32-bit signed number.
    return {"HERO\n/data/hero\n5\n", "HERO\n/data/hero\n-1\n", "HERO\n/data/hero\n2147483648\n"};
}

std::vector<HostileFile> HostileTable() {
    std::vector<HostileFile> t;
    // Wraps single-file entries, leaving the package member empty.
    auto add = [&](const std::string& name, HostileReader reader, std::vector<uint8_t> bytes) {
        t.push_back({name, reader, std::move(bytes), {}});
    };
    add("ZDO 40 segments sharing their subtrees", HOSTILE_ZDO, HostileSharedSubtreeZdo(40));
    add("ZDO child chain of 10,000 segments", HOSTILE_ZDO, HostileDeepZdo(10000, false));
    add("ZDO sibling list of 10,000 segments", HOSTILE_ZDO, HostileDeepZdo(10000, true));
    add("ZDO 10 MB announcing a segment per 7 bytes", HOSTILE_ZDO,
        HostileSegmentCountZdo(10 << 20));
    add("3DS keyframer chain of 10,000 dummies", HOSTILE_3DS, HostileDeep3ds(10000, false));
    add("3DS keyframer list of 10,000 dummies", HOSTILE_3DS, HostileDeep3ds(10000, true));
    add("3DS keyframer of 32,000 nodes", HOSTILE_3DS, HostileKeyframer3ds(32000));
    add("3DS rock of 768 faces, imported at a scale that is no number", HOSTILE_3DS,
        HostileRock3ds());
    add("3DS turning cube with 400 bytes of 0xFF in its rotation keys", HOSTILE_3DS,
        HostileDamagedCube3ds());
    // Package entries carry their files in the last member and leave the bytes empty.
    t.push_back({"package of 4,000 bones and 1,070 keys a kind",
                 HOSTILE_PACKAGE,
                 {},
                 HostileKeyBufferPackage(4000, 1070)});
    t.push_back({"package of 10,000 morph frames over a 30,000-vertex chunk",
                 HOSTILE_PACKAGE,
                 {},
                 HostileMorphPackage(30000, 10000)});
    add("LWO naming a missing image", HOSTILE_LWO, HostileMissingImageLwo());
    add("particle file of millions of types", HOSTILE_PARTICLES, Bytes(HostileParticleCounts()));
    add("character script of 145,100 layers", HOSTILE_SCRIPT, Bytes(HostileLayerCount()));
    add("motion script of 26 million events", HOSTILE_SCRIPT, Bytes(HostileEventCount()));
    add("MD2 of 512 frames of 3 vertices and 4,096 triangles", HOSTILE_MD2,
        HostileMd2(512, 3, 4096));
    add("MD2 of 512 frames of 2,048 vertices and 4,096 triangles", HOSTILE_MD2,
        HostileMd2(512, 2048, 4096));

    // Each count field found in the two seeds gets two or five variants, one per value of its
    // width.
    CountVariants("ZDO", SoundZdo(), ZdoChildren, kZdoCounts, HOSTILE_ZDO, &t);
    CountVariants("3DS", Sound3ds(), TdsChildren, kTdsCounts, HOSTILE_3DS, &t);
    LwoSizeVariants(&t);
    MotionVariants(&t);
    // The seed has 2 frames, 3 vertices and one triangle. Seven header offsets × five values give
    // 35 variants.
    OffsetVariants("MD2", HOSTILE_MD2, HostileMd2(2, 3, 1),
                   {{16, "frame size"},
                    {24, "vertex count"},
                    {32, "triangle count"},
                    {36, "GL command count"},
                    {40, "frame count"},
                    {56, "frame offset"},
                    {60, "GL command offset"}},
                   &t);
    KeywordVariants("script", HOSTILE_SCRIPT, kSoundScript, &t);
    KeywordVariants("particles", HOSTILE_PARTICLES, kSoundParticles, &t);

    // BSP levels.
    add("BSP 100 polygon faces copying one range of 65,535 mesh indexes", HOSTILE_BSP,
        HostileBspSharedMeshIndexes(100));
    add("BSP 10,000 patch faces sharing one bent 3 x 3 grid", HOSTILE_BSP,
        HostileBspSharedPatch(10000));
    add("BSP 511 nodes naming one leaf of 65,536 faces and brushes", HOSTILE_BSP,
        HostileBspSharedLeaf(511, false));
    add("BSP 300 leaves listing one range of 65,536 faces and brushes", HOSTILE_BSP,
        HostileBspSharedLeaf(300, true));
    add("BSP 2,000 brushes naming one range of 65,536 sides", HOSTILE_BSP,
        HostileBspSharedBrushSides(2000));
    add("BSP announcing 65,535 lightmaps", HOSTILE_BSP, HostileBspLightmapCount());
    add("BSP 10,000 faces each lit over the whole of lightmap 0", HOSTILE_BSP,
        HostileBspFullLightmapFaces(10000));
    BspCountVariants(&t);

    // The level side.
    add("level of 3 counters firing each other", HOSTILE_LEVEL, HostileCounterLevel(3));
    add("level of 4 counters firing each other", HOSTILE_LEVEL, HostileCounterLevel(4));
    add("level of 5,000 paths", HOSTILE_LEVEL, HostilePathLevel(5000));
    add("level of 3,000 instances answering their own event", HOSTILE_LEVEL,
        HostileEventLinkLevel(3000));
    add("level of 6 counters firing each other", HOSTILE_LEVEL, HostileCounterLevel(6));
    add("level of 50 counters firing each other", HOSTILE_LEVEL, HostileCounterLevel(50));
    add("level of 20,000 instances of one type, then placed and duplicated", HOSTILE_LEVEL,
        HostileNumberedLevel(20000));
    add("level of 20,000 instances, every other stored marked for removal", HOSTILE_LEVEL,
        HostileRemovalMarkLevel(20000));
    add("level of 3,000 instances sharing one event tag", HOSTILE_LEVEL,
        HostileSharedTagLevel(3000));
    add("level of 100 counters firing an event 100 counters answer", HOSTILE_LEVEL,
        HostileFanOutLevel(100, 100));
    add("level of 5,000 counters in a row, each firing the next", HOSTILE_LEVEL,
        HostileCounterChainLevel(5000, 1, -1));
    add("level of 17 steps of 2 counters, each firing the next step", HOSTILE_LEVEL,
        HostileCounterChainLevel(17, 2, -1));
    add("level of 3,000 counters in a row, the last firing the 1,500th again", HOSTILE_LEVEL,
        HostileCounterChainLevel(3000, 1, 1500));
    add("package of a 160 KB description and 16,000 empty entries of its name",
        HOSTILE_OBJECT_PACKAGE, HostileRepeatedNamePackage(160 << 10, 16000));
    add("package of 2,000 descriptions naming one ZDO five times", HOSTILE_OBJECT_PACKAGE,
        HostileSharedMeshPackage(2000, 12));
    add("package of 50,000 empty entries", HOSTILE_OBJECT_PACKAGE, HostileEmptyEntryPackage(50000));
    add("package of 20,000 tiny descriptions", HOSTILE_OBJECT_PACKAGE,
        HostileTinyDescriptionPackage(20000));
    add("BSP package listed again after another package", HOSTILE_OBJECT_PACKAGE,
        HostileBspRoomPackage());
    add("BSP package of 1,000 run-length lightmaps", HOSTILE_OBJECT_PACKAGE,
        HostileBspLightmapPackage(1000));
    LevelCountVariants(&t);
    // The level setting cases each edit one setting of the in-range level file.
    for (const LevelSettingCase& c : OutOfLimitLevelSettings())
        add(std::string("level whose ") + c.what + " is out of its dialog's range", HOSTILE_LEVEL,
            WithLevelSetting(InRangeLevelFile(), c));

    // The character editor's files.
    for (const CharacterLimitCase& c : OutOfLimitCharacterCases())
        t.push_back({std::string("package whose ") + c.what + " is out of its dialog's range",
                     HOSTILE_PACKAGE,
                     {},
                     WithCharacterCase(InRangeCharacterPackage(), c)});
    // All three project texts share one name, so they differ only by position in the table.
    for (const std::string& text : OutOfLimitProjectFiles())
        add("project file of a type New Character Project does not give", HOSTILE_PROJECT,
            Bytes(text));
    // The table is rebuilt in full on every call, which includes generating every large file.
    return t;
}

std::vector<HostileFile> HostileFiles(HostileReader reader) {
    std::vector<HostileFile> files;
    // Builds the whole table and moves out the entries for `reader`, in table order.
    for (HostileFile& f : HostileTable())
        if (f.reader == reader) files.push_back(std::move(f));
    return files;
}

std::vector<std::vector<uint8_t>> HostileInputs(HostileReader reader) {
    std::vector<std::vector<uint8_t>> inputs;
    // Only the bytes are kept. A package entry contributes an empty vector, because its files live
    // in its package member.
    for (HostileFile& f : HostileFiles(reader)) inputs.push_back(std::move(f.bytes));
    return inputs;
}
