// Name tables of Direct3D values.
#include "platform/d3d8/names.h"

#include <cstdio>
#include <cstring>

#include "platform/d3d8/formats.h"

namespace {

// Pairs a value with the name of the constant it came from.
struct Name {
    DWORD value;
    const char* name;
};

// Stringizing the token makes each name exactly the constant's own identifier.
#define ZD_NAME(x)                                                                                 \
    { (DWORD)(x), #x }

// Direct3D 8's own failures, in the order of its published list.
constexpr Name kDirect3DErrors[] = {
    ZD_NAME(D3DERR_WRONGTEXTUREFORMAT),
    ZD_NAME(D3DERR_UNSUPPORTEDCOLOROPERATION),
    ZD_NAME(D3DERR_UNSUPPORTEDCOLORARG),
    ZD_NAME(D3DERR_UNSUPPORTEDALPHAOPERATION),
    ZD_NAME(D3DERR_UNSUPPORTEDALPHAARG),
    ZD_NAME(D3DERR_TOOMANYOPERATIONS),
    ZD_NAME(D3DERR_CONFLICTINGTEXTUREFILTER),
    ZD_NAME(D3DERR_UNSUPPORTEDFACTORVALUE),
    ZD_NAME(D3DERR_CONFLICTINGRENDERSTATE),
    ZD_NAME(D3DERR_UNSUPPORTEDTEXTUREFILTER),
    ZD_NAME(D3DERR_CONFLICTINGTEXTUREPALETTE),
    ZD_NAME(D3DERR_DRIVERINTERNALERROR),
    ZD_NAME(D3DERR_NOTFOUND),
    ZD_NAME(D3DERR_MOREDATA),
    ZD_NAME(D3DERR_DEVICELOST),
    ZD_NAME(D3DERR_DEVICENOTRESET),
    ZD_NAME(D3DERR_NOTAVAILABLE),
    ZD_NAME(D3DERR_OUTOFVIDEOMEMORY),
    ZD_NAME(D3DERR_INVALIDDEVICE),
    ZD_NAME(D3DERR_INVALIDCALL),
    ZD_NAME(D3DERR_DRIVERINVALIDCALL),
};

// Success and the general results the device also returns.
constexpr Name kGeneralResults[] = {
    ZD_NAME(D3D_OK),
    ZD_NAME(E_OUTOFMEMORY),
    ZD_NAME(E_FAIL),
};

// Lookups scan each table linearly, so only value equality matters, not order. With duplicate
// values, the first entry wins.
constexpr Name kRenderStates[] = {
    ZD_NAME(D3DRS_ZENABLE),
    ZD_NAME(D3DRS_FILLMODE),
    ZD_NAME(D3DRS_SHADEMODE),
    ZD_NAME(D3DRS_LINEPATTERN),
    ZD_NAME(D3DRS_ZWRITEENABLE),
    ZD_NAME(D3DRS_ALPHATESTENABLE),
    ZD_NAME(D3DRS_LASTPIXEL),
    ZD_NAME(D3DRS_SRCBLEND),
    ZD_NAME(D3DRS_DESTBLEND),
    ZD_NAME(D3DRS_CULLMODE),
    ZD_NAME(D3DRS_ZFUNC),
    ZD_NAME(D3DRS_ALPHAREF),
    ZD_NAME(D3DRS_ALPHAFUNC),
    ZD_NAME(D3DRS_DITHERENABLE),
    ZD_NAME(D3DRS_ALPHABLENDENABLE),
    ZD_NAME(D3DRS_FOGENABLE),
    ZD_NAME(D3DRS_SPECULARENABLE),
    ZD_NAME(D3DRS_ZVISIBLE),
    ZD_NAME(D3DRS_FOGCOLOR),
    ZD_NAME(D3DRS_FOGTABLEMODE),
    ZD_NAME(D3DRS_FOGSTART),
    ZD_NAME(D3DRS_FOGEND),
    ZD_NAME(D3DRS_FOGDENSITY),
    ZD_NAME(D3DRS_EDGEANTIALIAS),
    ZD_NAME(D3DRS_ZBIAS),
    ZD_NAME(D3DRS_RANGEFOGENABLE),
    ZD_NAME(D3DRS_STENCILENABLE),
    ZD_NAME(D3DRS_STENCILFAIL),
    ZD_NAME(D3DRS_STENCILZFAIL),
    ZD_NAME(D3DRS_STENCILPASS),
    ZD_NAME(D3DRS_STENCILFUNC),
    ZD_NAME(D3DRS_STENCILREF),
    ZD_NAME(D3DRS_STENCILMASK),
    ZD_NAME(D3DRS_STENCILWRITEMASK),
    ZD_NAME(D3DRS_TEXTUREFACTOR),
    ZD_NAME(D3DRS_WRAP0),
    ZD_NAME(D3DRS_WRAP1),
    ZD_NAME(D3DRS_WRAP2),
    ZD_NAME(D3DRS_WRAP3),
    ZD_NAME(D3DRS_WRAP4),
    ZD_NAME(D3DRS_WRAP5),
    ZD_NAME(D3DRS_WRAP6),
    ZD_NAME(D3DRS_WRAP7),
    ZD_NAME(D3DRS_CLIPPING),
    ZD_NAME(D3DRS_LIGHTING),
    ZD_NAME(D3DRS_AMBIENT),
    ZD_NAME(D3DRS_FOGVERTEXMODE),
    ZD_NAME(D3DRS_COLORVERTEX),
    ZD_NAME(D3DRS_LOCALVIEWER),
    ZD_NAME(D3DRS_NORMALIZENORMALS),
    ZD_NAME(D3DRS_DIFFUSEMATERIALSOURCE),
    ZD_NAME(D3DRS_SPECULARMATERIALSOURCE),
    ZD_NAME(D3DRS_AMBIENTMATERIALSOURCE),
    ZD_NAME(D3DRS_EMISSIVEMATERIALSOURCE),
    ZD_NAME(D3DRS_VERTEXBLEND),
    ZD_NAME(D3DRS_CLIPPLANEENABLE),
    ZD_NAME(D3DRS_SOFTWAREVERTEXPROCESSING),
    ZD_NAME(D3DRS_POINTSIZE),
    ZD_NAME(D3DRS_POINTSIZE_MIN),
    ZD_NAME(D3DRS_POINTSPRITEENABLE),
    ZD_NAME(D3DRS_POINTSCALEENABLE),
    ZD_NAME(D3DRS_POINTSCALE_A),
    ZD_NAME(D3DRS_POINTSCALE_B),
    ZD_NAME(D3DRS_POINTSCALE_C),
    ZD_NAME(D3DRS_MULTISAMPLEANTIALIAS),
    ZD_NAME(D3DRS_MULTISAMPLEMASK),
    ZD_NAME(D3DRS_PATCHEDGESTYLE),
    ZD_NAME(D3DRS_PATCHSEGMENTS),
    ZD_NAME(D3DRS_DEBUGMONITORTOKEN),
    ZD_NAME(D3DRS_POINTSIZE_MAX),
    ZD_NAME(D3DRS_INDEXEDVERTEXBLENDENABLE),
    ZD_NAME(D3DRS_COLORWRITEENABLE),
    ZD_NAME(D3DRS_TWEENFACTOR),
    ZD_NAME(D3DRS_BLENDOP),
    ZD_NAME(D3DRS_POSITIONORDER),
    ZD_NAME(D3DRS_NORMALORDER),
};

constexpr Name kStageStates[] = {
    ZD_NAME(D3DTSS_COLOROP),
    ZD_NAME(D3DTSS_COLORARG1),
    ZD_NAME(D3DTSS_COLORARG2),
    ZD_NAME(D3DTSS_ALPHAOP),
    ZD_NAME(D3DTSS_ALPHAARG1),
    ZD_NAME(D3DTSS_ALPHAARG2),
    ZD_NAME(D3DTSS_BUMPENVMAT00),
    ZD_NAME(D3DTSS_BUMPENVMAT01),
    ZD_NAME(D3DTSS_BUMPENVMAT10),
    ZD_NAME(D3DTSS_BUMPENVMAT11),
    ZD_NAME(D3DTSS_TEXCOORDINDEX),
    ZD_NAME(D3DTSS_ADDRESSU),
    ZD_NAME(D3DTSS_ADDRESSV),
    ZD_NAME(D3DTSS_BORDERCOLOR),
    ZD_NAME(D3DTSS_MAGFILTER),
    ZD_NAME(D3DTSS_MINFILTER),
    ZD_NAME(D3DTSS_MIPFILTER),
    ZD_NAME(D3DTSS_MIPMAPLODBIAS),
    ZD_NAME(D3DTSS_MAXMIPLEVEL),
    ZD_NAME(D3DTSS_MAXANISOTROPY),
    ZD_NAME(D3DTSS_BUMPENVLSCALE),
    ZD_NAME(D3DTSS_BUMPENVLOFFSET),
    ZD_NAME(D3DTSS_TEXTURETRANSFORMFLAGS),
    ZD_NAME(D3DTSS_ADDRESSW),
    ZD_NAME(D3DTSS_COLORARG0),
    ZD_NAME(D3DTSS_ALPHAARG0),
    ZD_NAME(D3DTSS_RESULTARG),
};

constexpr Name kTextureOps[] = {
    ZD_NAME(D3DTOP_DISABLE),
    ZD_NAME(D3DTOP_SELECTARG1),
    ZD_NAME(D3DTOP_SELECTARG2),
    ZD_NAME(D3DTOP_MODULATE),
    ZD_NAME(D3DTOP_MODULATE2X),
    ZD_NAME(D3DTOP_MODULATE4X),
    ZD_NAME(D3DTOP_ADD),
    ZD_NAME(D3DTOP_ADDSIGNED),
    ZD_NAME(D3DTOP_ADDSIGNED2X),
    ZD_NAME(D3DTOP_SUBTRACT),
    ZD_NAME(D3DTOP_ADDSMOOTH),
    ZD_NAME(D3DTOP_BLENDDIFFUSEALPHA),
    ZD_NAME(D3DTOP_BLENDTEXTUREALPHA),
    ZD_NAME(D3DTOP_BLENDFACTORALPHA),
    ZD_NAME(D3DTOP_BLENDTEXTUREALPHAPM),
    ZD_NAME(D3DTOP_BLENDCURRENTALPHA),
    ZD_NAME(D3DTOP_PREMODULATE),
    ZD_NAME(D3DTOP_MODULATEALPHA_ADDCOLOR),
    ZD_NAME(D3DTOP_MODULATECOLOR_ADDALPHA),
    ZD_NAME(D3DTOP_MODULATEINVALPHA_ADDCOLOR),
    ZD_NAME(D3DTOP_MODULATEINVCOLOR_ADDALPHA),
    ZD_NAME(D3DTOP_BUMPENVMAP),
    ZD_NAME(D3DTOP_BUMPENVMAPLUMINANCE),
    ZD_NAME(D3DTOP_DOTPRODUCT3),
    ZD_NAME(D3DTOP_MULTIPLYADD),
    ZD_NAME(D3DTOP_LERP),
};

// Matched against the select bits only; ArgumentText strips the modifier flags first.
constexpr Name kArguments[] = {
    ZD_NAME(D3DTA_DIFFUSE), ZD_NAME(D3DTA_CURRENT),  ZD_NAME(D3DTA_TEXTURE),
    ZD_NAME(D3DTA_TFACTOR), ZD_NAME(D3DTA_SPECULAR), ZD_NAME(D3DTA_TEMP),
};

constexpr Name kBlends[] = {
    ZD_NAME(D3DBLEND_ZERO),
    ZD_NAME(D3DBLEND_ONE),
    ZD_NAME(D3DBLEND_SRCCOLOR),
    ZD_NAME(D3DBLEND_INVSRCCOLOR),
    ZD_NAME(D3DBLEND_SRCALPHA),
    ZD_NAME(D3DBLEND_INVSRCALPHA),
    ZD_NAME(D3DBLEND_DESTALPHA),
    ZD_NAME(D3DBLEND_INVDESTALPHA),
    ZD_NAME(D3DBLEND_DESTCOLOR),
    ZD_NAME(D3DBLEND_INVDESTCOLOR),
    ZD_NAME(D3DBLEND_SRCALPHASAT),
    ZD_NAME(D3DBLEND_BOTHSRCALPHA),
    ZD_NAME(D3DBLEND_BOTHINVSRCALPHA),
};

constexpr Name kCompares[] = {
    ZD_NAME(D3DCMP_NEVER),        ZD_NAME(D3DCMP_LESS),    ZD_NAME(D3DCMP_EQUAL),
    ZD_NAME(D3DCMP_LESSEQUAL),    ZD_NAME(D3DCMP_GREATER), ZD_NAME(D3DCMP_NOTEQUAL),
    ZD_NAME(D3DCMP_GREATEREQUAL), ZD_NAME(D3DCMP_ALWAYS),
};

constexpr Name kCulls[] = {ZD_NAME(D3DCULL_NONE), ZD_NAME(D3DCULL_CW), ZD_NAME(D3DCULL_CCW)};
constexpr Name kShades[] = {ZD_NAME(D3DSHADE_FLAT), ZD_NAME(D3DSHADE_GOURAUD),
                            ZD_NAME(D3DSHADE_PHONG)};
constexpr Name kFills[] = {ZD_NAME(D3DFILL_POINT), ZD_NAME(D3DFILL_WIREFRAME),
                           ZD_NAME(D3DFILL_SOLID)};
constexpr Name kFogs[] = {ZD_NAME(D3DFOG_NONE), ZD_NAME(D3DFOG_EXP), ZD_NAME(D3DFOG_EXP2),
                          ZD_NAME(D3DFOG_LINEAR)};
constexpr Name kBlendOps[] = {ZD_NAME(D3DBLENDOP_ADD), ZD_NAME(D3DBLENDOP_SUBTRACT),
                              ZD_NAME(D3DBLENDOP_REVSUBTRACT), ZD_NAME(D3DBLENDOP_MIN),
                              ZD_NAME(D3DBLENDOP_MAX)};
constexpr Name kAddresses[] = {ZD_NAME(D3DTADDRESS_WRAP), ZD_NAME(D3DTADDRESS_MIRROR),
                               ZD_NAME(D3DTADDRESS_CLAMP), ZD_NAME(D3DTADDRESS_BORDER),
                               ZD_NAME(D3DTADDRESS_MIRRORONCE)};
constexpr Name kFilters[] = {ZD_NAME(D3DTEXF_NONE),      ZD_NAME(D3DTEXF_POINT),
                             ZD_NAME(D3DTEXF_LINEAR),    ZD_NAME(D3DTEXF_ANISOTROPIC),
                             ZD_NAME(D3DTEXF_FLATCUBIC), ZD_NAME(D3DTEXF_GAUSSIANCUBIC)};
constexpr Name kZBuffers[] = {ZD_NAME(D3DZB_FALSE), ZD_NAME(D3DZB_TRUE), ZD_NAME(D3DZB_USEW)};
constexpr Name kPrimitives[] = {ZD_NAME(D3DPT_POINTLIST),     ZD_NAME(D3DPT_LINELIST),
                                ZD_NAME(D3DPT_LINESTRIP),     ZD_NAME(D3DPT_TRIANGLELIST),
                                ZD_NAME(D3DPT_TRIANGLESTRIP), ZD_NAME(D3DPT_TRIANGLEFAN)};
// ZdTransformName sends values 257 to 511 to D3DTS_WORLDMATRIX(n) before it consults this table.
constexpr Name kTransforms[] = {
    ZD_NAME(D3DTS_VIEW),     ZD_NAME(D3DTS_PROJECTION), ZD_NAME(D3DTS_TEXTURE0),
    ZD_NAME(D3DTS_TEXTURE1), ZD_NAME(D3DTS_TEXTURE2),   ZD_NAME(D3DTS_TEXTURE3),
    ZD_NAME(D3DTS_TEXTURE4), ZD_NAME(D3DTS_TEXTURE5),   ZD_NAME(D3DTS_TEXTURE6),
    ZD_NAME(D3DTS_TEXTURE7), ZD_NAME(D3DTS_WORLD),
};
constexpr Name kPools[] = {ZD_NAME(D3DPOOL_DEFAULT), ZD_NAME(D3DPOOL_MANAGED),
                           ZD_NAME(D3DPOOL_SYSTEMMEM)};

#undef ZD_NAME

// The name of a value in a table, or null.
template <size_t N> const char* Find(const Name (&table)[N], DWORD value) {
    // Null when the value is absent, so callers can try another table or fall back to a number.
    for (const Name& n : table)
        if (n.value == value) return n.name;
    return nullptr;
}

// The name of a value, or the value as a number.
template <size_t N> std::string NameOr(const Name (&table)[N], DWORD value) {
    const char* name = Find(table, value);
    // An unnamed value prints in decimal, so an unknown render state 300 gives "300".
    return name ? name : std::to_string(value);
}

// A float state value as text.
std::string FloatText(DWORD bits) {
    float f;
    // The state holds the float's bit pattern, so the bits are reinterpreted rather than
    // converted: 0x3f800000 prints as "1".
    memcpy(&f, &bits, sizeof f);
    char text[32];
    snprintf(text, sizeof text, "%g", f);
    return text;
}

// A colour or mask as 0x........ text.
std::string HexText(DWORD value) {
    char text[16];
    // Always eight uppercase hex digits: 255 gives "0x000000FF". The buffer fits these 10
    // characters and the terminator.
    snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A texture-stage argument with its modifiers.
std::string ArgumentText(DWORD value) {
    // Only the select bits choose the name; the modifier bits are named after it.
    std::string text = NameOr(kArguments, value & D3DTA_SELECTMASK);
    if (value & D3DTA_COMPLEMENT) text += "|D3DTA_COMPLEMENT";
    if (value & D3DTA_ALPHAREPLICATE) text += "|D3DTA_ALPHAREPLICATE";
    // Any bit outside the select field and the two modifiers is appended as hex rather than
    // dropped.
    if (value & ~(DWORD)0x3f) {
        text += "|";
        text += HexText(value & ~(DWORD)0x3f);
    }
    return text;
}

} // namespace

const char* ZdDirect3DErrorName(HRESULT result) {
    // Null for success and for any result that is not a Direct3D 8 error.
    return Find(kDirect3DErrors, (DWORD)result);
}

std::string ZdResultName(HRESULT result) {
    const char* name = Find(kGeneralResults, (DWORD)result);
    // General results are tried first, then Direct3D errors; a result in neither table prints as
    // 0x-prefixed hex.
    if (!name) name = ZdDirect3DErrorName(result);
    return name ? name : HexText((DWORD)result);
}

std::string ZdRenderStateName(D3DRENDERSTATETYPE state) {
    return NameOr(kRenderStates, state);
}

std::string ZdStageStateName(D3DTEXTURESTAGESTATETYPE state) {
    return NameOr(kStageStates, state);
}

// Enumerated states print as names, float states as their reinterpreted value and colours or masks
// as hex; the rest print in decimal.
std::string ZdRenderStateValue(D3DRENDERSTATETYPE state, DWORD value) {
    switch (state) {
    case D3DRS_ZENABLE:
        return NameOr(kZBuffers, value);
    case D3DRS_FILLMODE:
        return NameOr(kFills, value);
    case D3DRS_SHADEMODE:
        return NameOr(kShades, value);
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        return NameOr(kBlends, value);
    case D3DRS_CULLMODE:
        return NameOr(kCulls, value);
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
    case D3DRS_STENCILFUNC:
        return NameOr(kCompares, value);
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
        return NameOr(kFogs, value);
    case D3DRS_BLENDOP:
        return NameOr(kBlendOps, value);
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
    case D3DRS_PATCHSEGMENTS:
    case D3DRS_TWEENFACTOR:
        return FloatText(value);
    case D3DRS_FOGCOLOR:
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_AMBIENT:
    case D3DRS_MULTISAMPLEMASK:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
        return HexText(value);
    // Booleans and plain counts, such as D3DRS_LIGHTING or D3DRS_ALPHAREF, print as decimal
    // numbers.
    default:
        return std::to_string(value);
    }
}

std::string ZdStageStateValue(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    switch (state) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        return NameOr(kTextureOps, value);
    case D3DTSS_COLORARG0:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_RESULTARG:
        return ArgumentText(value);
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_ADDRESSW:
        return NameOr(kAddresses, value);
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
        return NameOr(kFilters, value);
    case D3DTSS_BUMPENVMAT00:
    case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10:
    case D3DTSS_BUMPENVMAT11:
    case D3DTSS_BUMPENVLSCALE:
    case D3DTSS_BUMPENVLOFFSET:
    case D3DTSS_MIPMAPLODBIAS:
        return FloatText(value);
    case D3DTSS_BORDERCOLOR:
        return HexText(value);
    case D3DTSS_TEXCOORDINDEX: {
        // The low 16 bits are the coordinate index and the high bits the generation mode.
        // D3DTSS_TCI_CAMERASPACENORMAL with index 1 prints "D3DTSS_TCI_CAMERASPACENORMAL|1".
        std::string text = std::to_string(value & 0xffff);
        switch (value & 0xffff0000) {
        case D3DTSS_TCI_CAMERASPACENORMAL:
            return "D3DTSS_TCI_CAMERASPACENORMAL|" + text;
        case D3DTSS_TCI_CAMERASPACEPOSITION:
            return "D3DTSS_TCI_CAMERASPACEPOSITION|" + text;
        case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
            return "D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR|" + text;
        default:
            // An unrecognised mode prints the whole value in hex; with no mode, only the index is
            // printed.
            return (value & 0xffff0000) ? HexText(value) : text;
        }
    }
    case D3DTSS_TEXTURETRANSFORMFLAGS: {
        if (value == D3DTTFF_DISABLE) return "D3DTTFF_DISABLE";
        // The low byte is the coordinate count: 3 with the projected flag gives
        // "D3DTTFF_COUNT3|D3DTTFF_PROJECTED", and the flag alone gives "D3DTTFF_PROJECTED".
        std::string text = (value & 0xff) ? "D3DTTFF_COUNT" + std::to_string(value & 0xff) : "";
        if (value & D3DTTFF_PROJECTED)
            text += text.empty() ? "D3DTTFF_PROJECTED" : "|D3DTTFF_PROJECTED";
        return text;
    }
    default:
        return std::to_string(value);
    }
}

std::string ZdPrimitiveTypeName(D3DPRIMITIVETYPE type) {
    return NameOr(kPrimitives, type);
}

std::string ZdTransformName(D3DTRANSFORMSTATETYPE state) {
    // Values 257 to 511 name world matrices by index: 258 prints "D3DTS_WORLDMATRIX(2)". Every
    // other value, including 256, goes through the table.
    if ((DWORD)state > 256 && (DWORD)state < 512)
        return "D3DTS_WORLDMATRIX(" + std::to_string((DWORD)state - 256) + ")";
    return NameOr(kTransforms, state);
}

std::string ZdFormatText(D3DFORMAT format) {
    // These three are not in the format table, so they are spelled here. Any other value the table
    // lacks prints in decimal.
    if (format == D3DFMT_UNKNOWN) return "D3DFMT_UNKNOWN";
    if (format == D3DFMT_INDEX16) return "D3DFMT_INDEX16";
    if (format == D3DFMT_INDEX32) return "D3DFMT_INDEX32";
    const char* name = ZdFormatName(format);
    return name ? name : std::to_string((DWORD)format);
}

std::string ZdPoolName(D3DPOOL pool) {
    return NameOr(kPools, pool);
}
