// Vertex input: flexible vertex formats and the fetch of pre-transformed vertices.
#include "platform/d3d8/pipeline/10_vertex_input.h"

#include <cstring>

namespace {

// Unpacks a packed ARGB colour (alpha in the top byte, then red, green, blue) into R, G, B, A
// floats from 0 to 1; for example 0xFF102030 gives 16/255, 32/255, 48/255 and 1.
void ColourToFloats(DWORD c, float* out) {
    out[0] = (float)((c >> 16) & 255) * (1.0f / 255.0f);
    out[1] = (float)((c >> 8) & 255) * (1.0f / 255.0f);
    out[2] = (float)(c & 255) * (1.0f / 255.0f);
    out[3] = (float)(c >> 24) * (1.0f / 255.0f);
}

} // namespace

// Builds the layout in a local copy, so on any false return the caller's layout is left untouched.
// Offsets grow in the fixed element order: position, weights, normal, point size, diffuse,
// specular, then the coordinate sets.
bool ZdParseFvf(DWORD fvf, ZdFvfLayout* layout) {
    ZdFvfLayout l;
    memset(&l, 0, sizeof l);
    l.normal = l.pointSize = l.diffuse = l.specular = -1;
    if (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) return false;
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    UINT offset = 0;
    switch (position) {
    case D3DFVF_XYZ:
        offset = 12;
        break;
    case D3DFVF_XYZRHW:
        l.transformed = true;
        offset = 16;
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        l.weights = (int)(position - D3DFVF_XYZ) / 2;
        offset = 12 + 4 * l.weights;
        break;
    default:
        return false;
    }
    // A UBYTE4 last blend weight needs a weight to apply to.
    if ((fvf & D3DFVF_LASTBETA_UBYTE4) && l.weights == 0) return false;
    if (fvf & D3DFVF_NORMAL) {
        // A normal is refused when the position is already transformed.
        if (l.transformed) return false;
        l.normal = (int)offset;
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        l.pointSize = (int)offset;
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        l.diffuse = (int)offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        l.specular = (int)offset;
        offset += 4;
    }
    l.texCount = (int)((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // The count field can go above 8, but tex and texSize hold only 8 sets.
    if (l.texCount > 8) return false;
    for (int i = 0; i < l.texCount; ++i) {
        static const int kSizes[4] = {2, 3, 4, 1};
        l.tex[i] = (int)offset;
        // Set i's two-bit size code sits at bit 16 + 2i: codes 0, 1, 2 and 3 mean 2, 3, 4 and 1
        // floats, so code 3 moves the offset on by 4 bytes.
        l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * l.texSize[i];
    }
    l.size = offset;
    *layout = l;
    return true;
}

// Each part owns four component bits: diffuse 0-3, specular 4-7, coordinate set k 8 + 4k. Any set
// bit in a group marks its part, so components 0x100 give ZD_PART_TEX0.
uint32_t ZdPartsOfComponents(uint64_t components) {
    uint32_t parts = 0;
    for (int part = 0; part < 10; ++part)
        if ((components >> (4 * part)) & 15) parts |= 1u << part;
    return parts;
}

void ZdFetchTransformed(const ZdFvfLayout& layout, const BYTE* data, UINT stride, UINT count,
                        ZdVertex* out, uint32_t parts) {
    for (UINT i = 0; i < count; ++i, data += stride) {
        ZdVertex& v = out[i];
        float position[4];
        // Copied through memcpy because the caller's vertices need not be aligned.
        memcpy(position, data, sizeof position);
        v.x = position[0];
        v.y = position[1];
        v.z = position[2];
        v.rhw = position[3];
        if (parts & ZD_PART_DIFFUSE) {
            DWORD colour = 0xffffffff;
            if (layout.diffuse >= 0) memcpy(&colour, data + layout.diffuse, 4);
            ColourToFloats(colour, v.attr + ZD_VERTEX_DIFFUSE);
        }
        if (parts & ZD_PART_SPECULAR) {
            DWORD colour = 0;
            if (layout.specular >= 0) memcpy(&colour, data + layout.specular, 4);
            ColourToFloats(colour, v.attr + ZD_VERTEX_SPECULAR);
        }
        // The coordinate-set bits are shifted down to bit 0, and each turn clears the lowest one.
        // Parts 0x14 give sets 0b101, so sets 0 and 2 are visited.
        for (uint32_t sets = (parts & ZD_PART_ALL) / ZD_PART_TEX0; sets != 0; sets &= sets - 1) {
            const int set = __builtin_ctz(sets);
            float* t = v.attr + ZD_VERTEX_TEX + 4 * set;
            // Defaults are (0, 0, 0, 1). Only texSize floats are copied over them, so a two-float
            // set keeps 0 and 1 in z and w.
            t[0] = t[1] = t[2] = 0.0f;
            t[3] = 1.0f;
            if (set >= layout.texCount) continue;
            // Copies of a fixed size stay inline.
            const BYTE* from = data + layout.tex[set];
            switch (layout.texSize[set]) {
            case 1:
                memcpy(t, from, 4);
                break;
            case 2:
                memcpy(t, from, 8);
                break;
            case 3:
                memcpy(t, from, 12);
                break;
            default:
                memcpy(t, from, 16);
                break;
            }
        }
    }
}

// Offset 0 reads 0.0f and offset sizeof(float) reads 1.0f.
const float kFetchConstants[2] = {0.0f, 1.0f};

void ZdPlanTransformedFetch(const ZdFvfLayout& layout, const ZdDrawState& state, uint32_t parts,
                            ZdTransformedFetch* fetch) {
    fetch->layout = &layout;
    fetch->parts = parts;
    fetch->diffuse = layout.diffuse;
    fetch->specular = layout.specular;
    fetch->colours = false;
    fetch->valueCount = 2 + state.varyingCount;
    fetch->flatCount = 0;
    memset(fetch->perspective, 0, sizeof fetch->perspective);
    // Spare entries past valueCount also read constant 0, so an odd count can be padded to a pair.
    for (auto& value : fetch->values) value = {ZD_FETCH_CONSTANTS, 0};
    // z and rhw sit 8 and 12 bytes into the XYZRHW position.
    fetch->values[0] = {ZD_FETCH_VERTEX, 8};
    fetch->values[1] = {ZD_FETCH_VERTEX, 12};
    // The float a missing element stands for: 1 or 0 (see ZdFetchTransformed).
    auto constant = [](bool one) { return (int)(one ? sizeof(float) : 0); };
    for (int i = 0; i < state.varyingCount; ++i) {
        const ZdVarying& v = state.varyings[i];
        ZdTransformedFetch::Source& s = fetch->values[2 + i];
        if (v.perspective) fetch->perspective[2 + i] = ~0ull;
        if (v.flat) fetch->flat[fetch->flatCount++] = (BYTE)(2 + i);
        const int c = v.component;
        // Components 0-7 index the converted colours as floats. A missing diffuse reads 1,
        // matching opaque white, and a missing specular reads 0.
        if (c < ZD_VERTEX_TEX) {
            const bool diffuse = c < ZD_VERTEX_SPECULAR;
            if ((diffuse ? layout.diffuse : layout.specular) < 0) {
                s = {ZD_FETCH_CONSTANTS, constant(diffuse)};
            } else {
                s = {ZD_FETCH_COLOURS, (int)sizeof(float) * c};
                fetch->colours = true;
            }
            continue;
        }
        // For c = 13, set = 1 and k = 1, which reads tex[1] + 4. A missing w reads 1 and any other
        // missing coordinate reads 0.
        const int set = (c - ZD_VERTEX_TEX) / 4, k = (c - ZD_VERTEX_TEX) % 4;
        if (set < layout.texCount && k < layout.texSize[set])
            s = {ZD_FETCH_VERTEX, layout.tex[set] + 4 * k};
        else
            s = {ZD_FETCH_CONSTANTS, constant(k == 3)};
    }
    fetch->pairs = true;
    for (int j = 0; j + 1 < fetch->valueCount; j += 2) {
        const ZdTransformedFetch::Source &a = fetch->values[j], &b = fetch->values[j + 1];
        // Pairs hold only when every pair shares a base and its second offset follows the first by
        // 4. z and rhw at 8 and 12 pass this test.
        if (a.base != b.base || b.offset != a.offset + 4) fetch->pairs = false;
    }
    if (fetch->valueCount % 2 != 0) fetch->pairs = false;
}
