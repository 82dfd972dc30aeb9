// Default declarations, the declaration-text parser and the vertex-format parser.
#include "engine/shaders/shader_declaration.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The whitespace-separated words of each line of a text, line by line.
std::vector<std::vector<std::string>> Lines(const char* text) {
    std::vector<std::vector<std::string>> lines(1);
    for (const char* c = text; c && *c; c++) {
        if (*c == '\n') {
            lines.emplace_back();
        } else if (!isspace((unsigned char)*c)) {
            std::string word;
            while (*c && !isspace((unsigned char)*c)) word += *c++;
            lines.back().push_back(word);
            c--;
        }
    }
    return lines;
}

std::string Upper(std::string word) {
    for (char& c : word) c = (char)toupper((unsigned char)c);
    return word;
}

// A number in decimal, hexadecimal with 0x or octal with a leading 0; a missing word reads 0.
DWORD Number(const std::vector<std::string>& words, size_t i) {
    return i < words.size() ? (DWORD)strtoul(words[i].c_str(), nullptr, 0) : 0;
}

// The default declarations for 1 to 8 coordinate sets, built once.
struct DefaultDeclarations {
    DWORD tokens[8][5 + 8] = {};
    DefaultDeclarations() {
        for (int n = 1; n <= 8; n++) {
            DWORD* t = tokens[n - 1];
            int k = 0;
            t[k++] = D3DVSD_STREAM(0);
            t[k++] = D3DVSD_REG(0, D3DVSDT_FLOAT3);
            t[k++] = D3DVSD_REG(1, D3DVSDT_FLOAT3);
            t[k++] = D3DVSD_REG(2, D3DVSDT_D3DCOLOR);
            for (int i = 0; i < n; i++) t[k++] = D3DVSD_REG(3 + i, D3DVSDT_FLOAT2);
            t[k++] = D3DVSD_END();
        }
    }
};

// Data types of REG statements.
struct RegisterType {
    const char* word;
    DWORD type;
};
constexpr RegisterType kRegisterTypes[] = {{"FLOAT1", 0}, {"FLOAT2", 1},   {"FLOAT3", 2},
                                           {"FLOAT4", 3}, {"D3DCOLOR", 4}, {"UBYTE4", 5}};

// Words of the vertex-format text.
struct FormatWord {
    const char* word;
    DWORD bits;
};
constexpr FormatWord kFormatWords[] = {
    {"D3DFVF_XYZ", D3DFVF_XYZ},
    {"D3DFVF_XYZB1", D3DFVF_XYZB1},
    {"D3DFVF_XYZB2", D3DFVF_XYZB2},
    {"D3DFVF_XYZB3", D3DFVF_XYZB3},
    {"D3DFVF_XYZB4", D3DFVF_XYZB4},
    {"D3DFVF_XYZB5", D3DFVF_XYZB5},
    {"D3DFVF_NORMAL", D3DFVF_NORMAL},
    {"D3DFVF_PSIZE", D3DFVF_PSIZE},
    {"D3DFVF_DIFFUSE", D3DFVF_DIFFUSE},
    {"D3DFVF_SPECULAR", D3DFVF_SPECULAR},
    {"D3DFVF_TEX1", 1 << 8},
    {"D3DFVF_TEX2", 2 << 8},
    {"D3DFVF_TEX3", 3 << 8},
    {"D3DFVF_TEX4", 4 << 8},
    {"D3DFVF_TEX5", 5 << 8},
    {"D3DFVF_TEX6", 6 << 8},
    {"D3DFVF_TEX7", 7 << 8},
    {"D3DFVF_TEX8", 8 << 8},
};

// Bytes of one vertex of a format code (position, normal, point size, colours, 2-float sets).
int FormatSize(DWORD code) {
    DWORD position = code & D3DFVF_POSITION_MASK;
    int size = 0;
    if (position == D3DFVF_XYZ)
        size = 12;
    else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5)
        size = 12 + 4 * (int)((position - D3DFVF_XYZRHW) / 2); // weights 1 to 5
    if (code & D3DFVF_NORMAL) size += 12;
    if (code & D3DFVF_PSIZE) size += 4;
    if (code & D3DFVF_DIFFUSE) size += 4;
    if (code & D3DFVF_SPECULAR) size += 4;
    return size + 8 * (int)((code & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

} // namespace

const DWORD* ZD_DefaultShaderDeclaration(uint32_t flags) {
    static const DefaultDeclarations declarations;
    const uint32_t n = flags & 15;
    return n >= 1 && n <= 8 ? declarations.tokens[n - 1] : nullptr;
}

int ZD_ParseShaderDeclaration(const char* text, DWORD* tokens) {
    int count = 0;
    for (const std::vector<std::string>& words : Lines(text)) {
        // The last place is kept for the end token, so the device always finds one.
        if (words.empty() || count >= ZD_MAX_DECLARATION_TOKENS - 1) continue;
        const std::string statement = Upper(words[0]);
        if (statement == "END") break;
        if (statement == "STREAM") {
            tokens[count++] = 0x20000000 + Number(words, 1);
        } else if (statement == "SKIP") {
            tokens[count++] = 0x50000000 + Number(words, 1) * 65536;
        } else if (statement == "TESSUV") {
            tokens[count++] = 0x70010000 + Number(words, 1);
        } else if (statement == "TESSNORMAL") {
            tokens[count++] = 0x60020000 + Number(words, 1) * (1u << 20) + Number(words, 2);
        } else if (statement == "STREAMTESS") {
            tokens[count++] = 0x30000000;
        } else if (statement == "REG" && words.size() > 2) {
            const std::string type = Upper(words[2]);
            for (const RegisterType& t : kRegisterTypes)
                if (type == t.word)
                    tokens[count++] = 0x40000000 + t.type * 65536 + Number(words, 1);
        }
    }
    tokens[count++] = D3DVSD_END();
    return count;
}

DWORD ZD_ParseFVF(const char* text, int* size) {
    DWORD code = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
    if (text && text[0]) {
        // Position and coordinate-set count are one field each: a later blend-weight position
        // replaces a plain one and the largest set count wins, so that the size always matches
        // the code (ORing the words would turn XYZ with XYZB2 into XYZB3).
        code = 0;
        DWORD position = 0, sets = 0;
        for (const std::vector<std::string>& words : Lines(text)) {
            if (words.empty()) continue;
            const std::string word = Upper(words[0]);
            for (const FormatWord& f : kFormatWords) {
                if (word != f.word) continue;
                if (f.bits & D3DFVF_TEXCOUNT_MASK) {
                    if (f.bits > sets) sets = f.bits;
                } else if (f.bits & D3DFVF_POSITION_MASK) {
                    if (f.bits != D3DFVF_XYZ || !position) position = f.bits;
                } else {
                    code |= f.bits;
                }
            }
        }
        code |= position | sets;
    }
    if (size) *size = FormatSize(code);
    return code;
}

uint32_t ZD_DeclarationStreams(const DWORD* tokens) {
    uint32_t streams = 0;
    if (!tokens) return 0;
    int stream = -1;
    for (int i = 0; i < ZD_MAX_DECLARATION_TOKENS; ++i) {
        const DWORD t = tokens[i];
        if (t == D3DVSD_END()) break;
        switch (t >> D3DVSD_TOKENTYPESHIFT) {
        case D3DVSD_TOKEN_STREAM:
            stream = (int)(t & 15);
            break;
        case D3DVSD_TOKEN_STREAMDATA:
            // Registers and skipped bytes alike need the stream bound.
            if (stream >= 0) streams |= 1u << stream;
            break;
        case D3DVSD_TOKEN_CONSTMEM:
            i += 4 * (int)((t >> 25) & 15);
            break;
        case D3DVSD_TOKEN_EXT:
            i += (int)((t >> 24) & 0x1F);
            break;
        default:
            break;
        }
    }
    return streams;
}
