// Vertex-shader declarations and the fetch of vertex data into input registers.
#include "platform/d3d8/pipeline/16_vertex_shader.h"

#include <cstring>

namespace {

// Bounds the words a declaration may hold, which also stops the scan of a declaration that has no
// end token.
constexpr int kMaxDeclarationTokens = 4096;

DWORD TokenType(DWORD token) {
    // The top bits of a token give its kind.
    return token >> D3DVSD_TOKENTYPESHIFT;
}

// Converts one element of `count` vertices into its four rows.
template <BYTE Type> void FetchElement(const BYTE* p, UINT stride, int count, float* const* out) {
    // The number of components the element supplies. The rest get 0, and w gets 1.
    int present = 4;
    for (int i = 0; i < count; ++i, p += stride) {
        // The float types come first, so Type + 1 is their count of floats.
        if constexpr (Type <= D3DVSDT_FLOAT4) {
            constexpr int n = Type + 1;
            float v[4];
            memcpy(v, p, 4 * n);
            for (int c = 0; c < n; ++c) out[c][i] = v[c];
        } else if constexpr (Type == D3DVSDT_D3DCOLOR) {
            // A packed colour gives red, green, blue, alpha as x, y, z, w.
            DWORD colour;
            memcpy(&colour, p, 4);
            // For example, 0x80FF0000 gives x = 1, y = 0, z = 0 and w = 128/255.
            out[0][i] = (float)((colour >> 16) & 255) * (1.0f / 255.0f);
            out[1][i] = (float)((colour >> 8) & 255) * (1.0f / 255.0f);
            out[2][i] = (float)(colour & 255) * (1.0f / 255.0f);
            out[3][i] = (float)(colour >> 24) * (1.0f / 255.0f);
        } else if constexpr (Type == D3DVSDT_UBYTE4) {
            for (int c = 0; c < 4; ++c) out[c][i] = (float)p[c];
        } else {
            constexpr int n = Type == D3DVSDT_SHORT2 ? 2 : 4;
            int16_t v[4];
            memcpy(v, p, 2 * n);
            for (int c = 0; c < n; ++c) out[c][i] = (float)v[c];
        }
    }
    // Colour, UBYTE4 and SHORT4 supply all four components. FLOAT2 leaves z = 0 and w = 1.
    if constexpr (Type <= D3DVSDT_FLOAT4) present = Type + 1;
    if constexpr (Type == D3DVSDT_SHORT2) present = 2;
    for (int c = present; c < 4; ++c)
        for (int i = 0; i < count; ++i) out[c][i] = c == 3 ? 1.0f : 0.0f;
}

} // namespace

UINT ZdVertexTypeSize(BYTE type) {
    static const UINT kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8};
    // Byte size indexed by type; an unknown type gives 0.
    return type < 8 ? kSizes[type] : 0;
}

bool ZdParseVertexDeclaration(const DWORD* tokens, ZdVertexDeclaration* out) {
    if (!tokens || !out) return false;
    ZdVertexDeclaration d;
    // stream stays -1 until a stream token arrives, and data tokens before one are refused.
    int stream = -1;
    UINT offset = 0;
    WORD fed = 0;
    int i = 0;
    for (;;) {
        if (i >= kMaxDeclarationTokens) return false;
        const DWORD t = tokens[i++];
        if (t == D3DVSD_END()) break;
        switch (TokenType(t)) {
        case D3DVSD_TOKEN_NOP:
            if (t != 0) return false;
            break;
        case D3DVSD_TOKEN_STREAM:
            // Tessellator streams (bit 28) are refused.
            if (t & 0x1FFFFFF0u) return false;
            stream = (int)(t & 15);
            offset = 0;
            // Each stream token starts its elements at offset 0.
            d.streamMask |= (WORD)(1u << stream);
            break;
        case D3DVSD_TOKEN_STREAMDATA: {
            if (stream < 0) return false;
            if (t & 0x10000000u) { // skip
                // A skip moves the offset by its count in bits 16 to 19, in DWORDs: a count of 3
                // skips 12 bytes.
                if (t & 0x0FF0FFFFu) return false;
                offset += 4 * ((t >> 16) & 15);
            } else {
                const BYTE type = (BYTE)((t >> 16) & 0xFF);
                const BYTE reg = (BYTE)(t & 0xFFFF);
                // Refused: reserved bits, types above SHORT4, registers 16 and up, and any
                // register fed twice.
                if ((t & 0x0F000000u) || type > D3DVSDT_SHORT4 || reg >= 16 || (fed & (1u << reg)))
                    return false;
                fed |= (WORD)(1u << reg);
                d.elements.push_back({(BYTE)stream, type, reg, (WORD)offset});
                offset += ZdVertexTypeSize(type);
            }
            // Offsets must fit the WORD offset of an element.
            if (offset > 0xFFFF) return false;
            // streamBytes keeps the furthest end of any element or skip in each stream.
            if (offset > d.streamBytes[stream]) d.streamBytes[stream] = offset;
            break;
        }
        case D3DVSD_TOKEN_CONSTMEM: {
            // The count is in bits 25 to 28 and the address in the low 7 bits. Each constant takes
            // the four following tokens as floats.
            const UINT count = (t >> 25) & 15, address = t & 0x7F;
            if ((t & 0x01FFFF80u) || address + count > 96) return false;
            for (UINT k = 0; k < count; ++k) {
                if (i + 4 > kMaxDeclarationTokens) return false;
                std::array<float, 4> v;
                memcpy(v.data(), &tokens[i], sizeof(float) * 4);
                i += 4;
                d.constants.push_back({(WORD)(address + k), v});
            }
            break;
        }
        case D3DVSD_TOKEN_EXT:
            // An extension token skips its count of data words; the check at the top of the loop
            // refuses a skip that reaches the limit.
            i += (int)((t >> 24) & 0x1F);
            break;
        default: // tessellator tokens and unknown types
            return false;
        }
    }
    // i has passed the end token, so the stored tokens include it.
    d.tokens.assign(tokens, tokens + i);
    *out = std::move(d);
    return true;
}

void ZdFetchVsInputs(const ZdVertexDeclaration& declaration, const ZdStreamData* streams,
                     UINT first, int count, float (*reg)[kVsBlock], int inputRow) {
    for (const ZdVertexElement& e : declaration.elements) {
        const ZdStreamData& s = streams[e.stream];
        // The element's bytes for vertex `first`; later vertices follow at `stride` bytes each.
        const BYTE* p = s.data + (size_t)first * s.stride + e.offset;
        float* out[4];
        // The four rows of input register e.reg.
        for (int c = 0; c < 4; ++c) out[c] = reg[inputRow + 4 * e.reg + c];
        switch (e.type) {
        case D3DVSDT_FLOAT1:
            FetchElement<D3DVSDT_FLOAT1>(p, s.stride, count, out);
            break;
        case D3DVSDT_FLOAT2:
            FetchElement<D3DVSDT_FLOAT2>(p, s.stride, count, out);
            break;
        case D3DVSDT_FLOAT3:
            FetchElement<D3DVSDT_FLOAT3>(p, s.stride, count, out);
            break;
        case D3DVSDT_FLOAT4:
            FetchElement<D3DVSDT_FLOAT4>(p, s.stride, count, out);
            break;
        case D3DVSDT_D3DCOLOR:
            FetchElement<D3DVSDT_D3DCOLOR>(p, s.stride, count, out);
            break;
        case D3DVSDT_UBYTE4:
            FetchElement<D3DVSDT_UBYTE4>(p, s.stride, count, out);
            break;
        case D3DVSDT_SHORT2:
            FetchElement<D3DVSDT_SHORT2>(p, s.stride, count, out);
            break;
        default:
            FetchElement<D3DVSDT_SHORT4>(p, s.stride, count, out);
            break;
        }
    }
}
