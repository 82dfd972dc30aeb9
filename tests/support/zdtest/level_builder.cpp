// Level file fixtures.
#include "zdtest/level_builder.h"

#include <cstring>
#include <fstream>
#include <limits>

#include "engine/files/byte_fields.h"

LevelPayload& LevelPayload::U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
}

LevelPayload& LevelPayload::U16(uint16_t value) {
    ZD_PutU16LE(bytes, value);
    return *this;
}

LevelPayload& LevelPayload::U32(uint32_t value) {
    ZD_PutU32LE(bytes, value);
    return *this;
}

LevelPayload& LevelPayload::I32(int32_t value) {
    // The value is stored as its two's-complement bits: -1 writes FF FF FF FF.
    return U32((uint32_t)value);
}

LevelPayload& LevelPayload::F32(float value) {
    ZD_PutF32LE(bytes, value);
    return *this;
}

LevelPayload& LevelPayload::Text(std::string_view text, size_t field) {
    // Exactly field bytes are written: the text is cut to field or padded with zeros. Text("ab",
    // 4) gives a, b, 0, 0, and a text of field length or more has no terminator.
    for (size_t i = 0; i < field; ++i) bytes.push_back(i < text.size() ? (uint8_t)text[i] : 0);
    return *this;
}

LevelPayload& LevelPayload::Fill(size_t count, uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
}

LevelFileBuilder::LevelFileBuilder(std::string_view levelName, uint32_t version) {
    LevelPayload header;
    // The header is a 25-byte signature text, the 4-byte version and the 32-byte name, 61 bytes in
    // all. That is where LevelFileChunks and WithLevelSetting start reading chunks.
    header.Text("Fellmoor Vistrel Project\n", 25).U32(version).Text(levelName, 32);
    bytes = header.bytes;
}

LevelFileBuilder& LevelFileBuilder::Chunk(uint16_t id, const LevelPayload& payload,
                                          uint32_t length) {
    LevelPayload header;
    // Each chunk is a little-endian 2-byte id and 4-byte length followed by the payload. The
    // length is written as given and need not match the payload, so damaged files can state any
    // size.
    header.U16(id).U32(length);
    bytes.insert(bytes.end(), header.bytes.begin(), header.bytes.end());
    bytes.insert(bytes.end(), payload.bytes.begin(), payload.bytes.end());
    return *this;
}

LevelFileBuilder& LevelFileBuilder::Chunk(uint16_t id, const LevelPayload& payload) {
    // This is the usual form, with the length taken from the payload itself.
    return Chunk(id, payload, (uint32_t)payload.bytes.size());
}

LevelFileBuilder& LevelFileBuilder::Objects() {
    // This chunk holds a single 32-bit zero.
    return Chunk(0x2100, LevelPayload().U32(0));
}

LevelFileBuilder& LevelFileBuilder::Instance(std::string_view typeName, int32_t number) {
    // An instance is three chunks in this order: one holding 4, the type name in a 16-byte field,
    // and the number.
    Chunk(0x3110, LevelPayload().U32(4));
    Chunk(0x3011, LevelPayload().Text(typeName, 16));
    return Chunk(0x3016, LevelPayload().I32(number));
}

LevelFileBuilder& LevelFileBuilder::Placement(float x, float y, float z) {
    LevelPayload placement;
    // The placement is twelve floats, or 48 bytes: x, y, z, then three zeros, three ones and three
    // more zeros.
    placement.F32(x).F32(y).F32(z).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1);
    return Chunk(0x3013, placement.F32(0).F32(0).F32(0));
}

LevelFileBuilder& LevelFileBuilder::IntegerParameter(std::string_view name, int32_t value) {
    // Parameter chunks share a 32-byte name field. The value follows as 4 bytes for integers and
    // floats, or as a text field of 128 or 60 bytes.
    return Chunk(0x3020, LevelPayload().Text(name, 32).I32(value));
}

LevelFileBuilder& LevelFileBuilder::FloatParameter(std::string_view name, float value) {
    return Chunk(0x3021, LevelPayload().Text(name, 32).F32(value));
}

LevelFileBuilder& LevelFileBuilder::StringParameter(std::string_view name, std::string_view value) {
    return Chunk(0x3022, LevelPayload().Text(name, 32).Text(value, 128));
}

LevelFileBuilder& LevelFileBuilder::NodeParameter(std::string_view name, std::string_view value) {
    return Chunk(0x3023, LevelPayload().Text(name, 32).Text(value, 60));
}

LevelFileBuilder& LevelFileBuilder::End() {
    // The end marker is id 0xEEEE with length 0; LevelFileChunks stops reading there.
    return Chunk(0xEEEE, LevelPayload());
}

LevelFileBuilder& LevelFileBuilder::Raw(std::string_view data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
}

LevelFileBuilder& LevelFileBuilder::Cut(size_t count) {
    // Cutting more than the file holds leaves it empty.
    bytes.resize(count < bytes.size() ? bytes.size() - count : 0);
    return *this;
}

std::string LevelFileBuilder::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The path is returned whether or not the write succeeded.
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

std::vector<std::pair<uint16_t, std::vector<uint8_t>>>
LevelFileChunks(const std::vector<uint8_t>& file) {
    // Each chunk's id is paired with a copy of its payload, in file order.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chunks;
    size_t at = 61;
    while (at + 6 <= file.size()) {
        uint16_t id = (uint16_t)(file[at] | file[at + 1] << 8);
        uint32_t length = 0;
        // The length is assembled byte by byte from little-endian order.
        for (int i = 0; i < 4; ++i) length |= (uint32_t)file[at + 2 + i] << (8 * i);
        // Reading stops at the end marker or at a length that runs past the file, keeping the
        // chunks read so far. In a 70-byte file, a chunk at 61 stating length 10 is dropped, since
        // 10 > 70 - 61 - 6 = 3.
        if (id == 0xEEEE || length > file.size() - at - 6) break;
        chunks.emplace_back(id, std::vector<uint8_t>(file.begin() + (long)at + 6,
                                                     file.begin() + (long)(at + 6 + length)));
        at += 6 + length;
    }
    return chunks;
}

namespace {

// These feed the real-number cases; WithLevelSetting casts them to float, and NaN and infinity
// survive the cast.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// These pieces join with the neighbouring literals into each case's message: value, field name,
// place and allowed range.
#define TERRAIN_PLACE " in Terrain Properties, where "
#define SKY_PLACE " on the Sky page of Environment Properties, where "
#define WATER_PLACE " on the Water page of Environment Properties, where "
#define FLARE_PLACE " in Lens Flare Properties, where "
#define REALS "a number from -1000000000 to 1000000000 belongs"

} // namespace

std::vector<LevelSettingCase> OutOfLimitLevelSettings() {
    // Each case gives a name, a chunk id, the byte offset of a 4-byte value in its payload,
    // whether the value is whole or real, the value itself and its message. Offsets in repeated
    // records are start plus stride times index: range 3 lower is at 65 + 81 * 2 = 227, and flare
    // 7 scale at 12 + 40 * 7 + 36 = 328.
    return {
        {"height scale 100,000,000", 0x1002, 0, true, 1e8,
         "holds 100000000 as the level's Height Scale" TERRAIN_PLACE
         "a whole number from 0 to 65536 belongs"},
        {"NaN water height", 0x1007, 4, false, kNan,
         "holds nan as the level's Height" WATER_PLACE REALS},
        {"NaN fog near", 0x1005, 4, false, kNan,
         "holds nan as the level's Fog Near" TERRAIN_PLACE "a number from 0 to 1000000000 belongs"},
        {"infinite fog far", 0x1005, 8, false, kInf,
         "holds inf as the level's Fog Far" TERRAIN_PLACE "a number from 0 to 1000000000 belongs"},
        {"sky cube scale 3.4e38", 0x1008, 8, false, 3.4e38,
         "holds 3.4e+38 as the level's Sky Cube Scale" SKY_PLACE REALS},
        {"NaN wave period", 0x1014, 4, false, kNan,
         "holds nan as the level's X Period" WATER_PLACE REALS},
        {"NaN lens-flare sun", 0x1013, 0, false, kNan,
         "holds nan as the level's Location X" FLARE_PLACE REALS},
        {"tile scale 2147483647", 0x1001, 0, true, 2147483647.0,
         "holds 2147483647 as the level's Tile Scale" TERRAIN_PLACE
         "a whole number from 1 to 65536 belongs"},
        {"tile scale 0", 0x1001, 0, true, 0,
         "holds 0 as the level's Tile Scale" TERRAIN_PLACE
         "a whole number from 1 to 65536 belongs"},
        {"negative height scale", 0x1002, 0, true, -1,
         "holds -1 as the level's Height Scale" TERRAIN_PLACE
         "a whole number from 0 to 65536 belongs"},
        {"visibility radius 1025", 0x1003, 0, true, 1025,
         "holds 1025 as the level's Visibility Radius" TERRAIN_PLACE
         "a whole number from 0 to 1024 belongs"},
        {"negative fog near", 0x1005, 4, false, -4,
         "holds -4 as the level's Fog Near" TERRAIN_PLACE "a number from 0 to 1000000000 belongs"},
        {"fog far 2e9", 0x1005, 8, false, 2e9,
         "holds 2000000000 as the level's Fog Far" TERRAIN_PLACE
         "a number from 0 to 1000000000 belongs"},
        {"infinite water scale", 0x1007, 8, false, -kInf,
         "holds -inf as the level's Scale" WATER_PLACE REALS},
        {"NaN water U scroll", 0x1007, 20, false, kNan,
         "holds nan as the level's U Scroll Speed" WATER_PLACE REALS},
        {"water V scroll 2e9", 0x1007, 24, false, 2e9,
         "holds 2000000000 as the level's V Scroll Speed" WATER_PLACE REALS},
        {"water alpha 256", 0x1007, 28, false, 256,
         "holds 256 as the level's Alpha" WATER_PLACE "a number from 0 to 255 belongs"},
        {"NaN sky plane height", 0x1008, 0, false, kNan,
         "holds nan as the level's Sky Plane Height" SKY_PLACE REALS},
        {"sky plane scale -2e9", 0x1008, 4, false, -2e9,
         "holds -2000000000 as the level's Sky Plane Scale" SKY_PLACE REALS},
        {"infinite cloud U scroll", 0x1008, 20, false, kInf,
         "holds inf as the level's U Scroll Speed" SKY_PLACE REALS},
        {"NaN cloud V scroll", 0x1008, 24, false, kNan,
         "holds nan as the level's V Scroll Speed" SKY_PLACE REALS},
        {"negative sky plane alpha", 0x1008, 28, false, -0.5,
         "holds -0.5 as the level's Alpha" SKY_PLACE "a number from 0 to 255 belongs"},
        {"NaN sky texture scale", 0x1012, 0, false, kNan,
         "holds nan as the level's Texture Scale" SKY_PLACE REALS},
        {"range 3 lower below 0", 0x1009, 65 + 81 * 2, false, -256,
         "holds -256 as the level's Range 3 Lower in the Terrain Texture Generator, where a "
         "number from 0 to 65535 belongs"},
        {"range 8 upper past the heights", 0x1009, 69 + 81 * 7, false, 65536,
         "holds 65536 as the level's Range 8 Upper in the Terrain Texture Generator, where a "
         "number from 0 to 65535 belongs"},
        {"fractal multiplier 0", 0x1009, 648, true, 0,
         "holds 0 as the level's Fractal Expansion Multiplier in the Terrain Texture Generator, "
         "where a whole number from 1 to 2048 belongs"},
        {"fractal multiplier 2049", 0x1009, 648, true, 2049,
         "holds 2049 as the level's Fractal Expansion Multiplier in the Terrain Texture "
         "Generator, where a whole number from 1 to 2048 belongs"},
        {"infinite sun Y", 0x1013, 4, false, kInf,
         "holds inf as the level's Location Y" FLARE_PLACE REALS},
        {"sun Z -1e10", 0x1013, 8, false, -1e10,
         "holds -10000000000 as the level's Location Z" FLARE_PLACE REALS},
        {"NaN distance of flare 3", 0x1013, 12 + 40 * 3 + 32, false, kNan,
         "holds nan as the level's Flare 3 Distance" FLARE_PLACE REALS},
        {"scale of flare 7 1e10", 0x1013, 12 + 40 * 7 + 36, false, 1e10,
         "holds 10000000000 as the level's Flare 7 Scale" FLARE_PLACE REALS},
        {"NaN X amplitude", 0x1014, 0, false, kNan,
         "holds nan as the level's X Amplitude" WATER_PLACE REALS},
        {"infinite X speed", 0x1014, 8, false, kInf,
         "holds inf as the level's X Speed" WATER_PLACE REALS},
        {"Z amplitude -inf", 0x1014, 12, false, -kInf,
         "holds -inf as the level's Z Amplitude" WATER_PLACE REALS},
        {"Z period 3.4e38", 0x1014, 16, false, 3.4e38,
         "holds 3.4e+38 as the level's Z Period" WATER_PLACE REALS},
        {"NaN Z speed", 0x1014, 20, false, kNan,
         "holds nan as the level's Z Speed" WATER_PLACE REALS},
        {"CD track 100", 0x2600, 4, true, 100,
         "holds 100 as the level's CD Track # in Level Properties, where a whole number from 0 to "
         "99 belongs"},
        {"CD track -1", 0x2600, 4, true, -1,
         "holds -1 as the level's CD Track # in Level Properties, where a whole number from 0 to "
         "99 belongs"},
        {"NaN detail scale", 0x2600, 12, false, kNan,
         "holds nan as the level's Detail Scale in Level Properties, where " REALS},
    };
}

std::vector<LevelSettingCase> AtLimitLevelSettings() {
    // Each value sits on an end of the range named by the matching out-of-limit message; tile
    // scale 1 and 65536, for instance, against 1 to 65536. These cases carry no message.
    return {
        {"tile scale 1", 0x1001, 0, true, 1},
        {"tile scale 65536", 0x1001, 0, true, 65536},
        {"height scale 0", 0x1002, 0, true, 0},
        {"height scale 65536", 0x1002, 0, true, 65536},
        {"visibility radius 0", 0x1003, 0, true, 0},
        {"visibility radius 1024", 0x1003, 0, true, 1024},
        {"fog near 0", 0x1005, 4, false, 0},
        {"fog far 1e9", 0x1005, 8, false, 1e9},
        {"water height -1e9", 0x1007, 4, false, -1e9},
        {"water scale 1e9", 0x1007, 8, false, 1e9},
        {"water alpha 255", 0x1007, 28, false, 255},
        {"sky cube scale 1e9", 0x1008, 8, false, 1e9},
        {"sky plane alpha 255", 0x1008, 28, false, 255},
        {"sky texture scale -1e9", 0x1012, 0, false, -1e9},
        {"range 8 upper 65535", 0x1009, 69 + 81 * 7, false, 65535},
        {"fractal multiplier 1", 0x1009, 648, true, 1},
        {"fractal multiplier 2048", 0x1009, 648, true, 2048},
        {"sun X -1e9", 0x1013, 0, false, -1e9},
        {"scale of flare 7 1e9", 0x1013, 12 + 40 * 7 + 36, false, 1e9},
        // A period of 0 holds the floating objects still, as the editor's own BSP levels store.
        {"X period 0", 0x1014, 4, false, 0},
        {"Z speed -1e9", 0x1014, 20, false, -1e9},
        {"CD track 99", 0x2600, 4, true, 99},
        {"detail scale 1e9", 0x2600, 12, false, 1e9},
    };
}

std::vector<uint8_t> InRangeLevelFile() {
    LevelFileBuilder file;
    // Every chunk the cases touch is here, with room for every offset. Flare 7 scale at 328 ends
    // at 332 within 333 bytes, range 8 upper at 636 ends at 640 within 652, and Z speed at 20
    // exactly fills 24 bytes.
    file.Chunk(0x1001, LevelPayload().I32(1024)).Chunk(0x1002, LevelPayload().I32(24));
    file.Chunk(0x1003, LevelPayload().I32(32)).Chunk(0x1005, LevelPayload().Fill(23));
    file.Chunk(0x1007, LevelPayload().Fill(288)).Chunk(0x1008, LevelPayload().Fill(288));
    file.Chunk(0x1012, LevelPayload().F32(1));
    // 648 filler bytes come first, so the 16 lands at offset 648, where the fractal multiplier
    // cases write.
    file.Chunk(0x1009, LevelPayload().Fill(648).I32(16));
    file.Chunk(0x1013, LevelPayload().Fill(333)).Chunk(0x1014, LevelPayload().Fill(24));
    file.Chunk(0x2600, LevelPayload().Fill(1552));
    return file.Objects().End().bytes;
}

std::vector<uint8_t> WithLevelSetting(std::vector<uint8_t> file, const LevelSettingCase& setting) {
    size_t at = 61;
    // The chunks are walked from the end of the 61-byte header, as LevelFileChunks does.
    while (at + 6 <= file.size()) {
        uint16_t id;
        uint32_t length;
        memcpy(&id, &file[at], 2);
        memcpy(&length, &file[at + 2], 4);
        // Only the first chunk with the id is changed, and only if the 4-byte value fits inside
        // its stated length; an offset of 20 needs a length of at least 24.
        if (id == setting.chunk && setting.at + 4u <= length) {
            uint8_t* value = &file[at + 6 + setting.at];
            // Whole values are converted to int32 and real ones to float before their 4 bytes are
            // copied. 2147483647.0 converts exactly, and 3.4e38 is still a finite float.
            if (setting.whole) {
                const int32_t whole = (int32_t)setting.value;
                memcpy(value, &whole, 4);
            } else {
                const float real = (float)setting.value;
                memcpy(value, &real, 4);
            }
            return file;
        }
        at += 6 + (size_t)length;
    }
    // When no chunk of the id has room for the value, the result is an empty file, not the
    // unchanged one.
    return {};
}
