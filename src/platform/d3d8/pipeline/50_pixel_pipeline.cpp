// The pixel pipeline: building the pixel program from the device state and running it.
#include "platform/d3d8/pipeline/50_pixel_pipeline.h"

#include <cstring>

#include "platform/d3d8/pipeline/51_pixel_builder.h"
#include "platform/d3d8/pipeline/52_pixel_stages.h"
#include "platform/d3d8/pipeline/53_pixel_shader.h"

namespace {

bool fixedPointColour = true;
bool specialisedSpans = true;
int specialisedStates = 0;

using Value = ZdColourValue;
using Builder = ZdPixelBuilder;

// The float a state holds in its bits.
float FloatOf(DWORD bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// True for operations that read their arguments.
bool IsArgumentOp(DWORD op) {
    return op != D3DTOP_DISABLE && op != D3DTOP_BUMPENVMAP;
}
// True when the operation reads argument 1.
bool UsesArg1(DWORD op) {
    return IsArgumentOp(op) && op != D3DTOP_SELECTARG2;
}
// True when the operation reads argument 2.
bool UsesArg2(DWORD op) {
    return IsArgumentOp(op) && op != D3DTOP_SELECTARG1;
}

// The combining step of a texture operation.
ZdCombine CombineOf(DWORD op) {
    switch (op) {
    case D3DTOP_SELECTARG1:
        return ZD_COMBINE_SELECT1;
    case D3DTOP_SELECTARG2:
        return ZD_COMBINE_SELECT2;
    case D3DTOP_MODULATE:
        return ZD_COMBINE_MODULATE;
    case D3DTOP_MODULATE2X:
        return ZD_COMBINE_MODULATE2X;
    case D3DTOP_MODULATE4X:
        return ZD_COMBINE_MODULATE4X;
    case D3DTOP_ADD:
        return ZD_COMBINE_ADD;
    default:
        return ZD_COMBINE_DOT3;
    }
}

// The colour operation a stage carries out: unknown operations draw as DISABLE.
DWORD EffectiveColourOp(const Builder& b, int stage) {
    DWORD op = b.Ts(stage, D3DTSS_COLOROP);
    return ZdIsImplementedOp(op) ? op : (DWORD)D3DTOP_DISABLE;
}

// The alpha operation a stage carries out: unknown ones (and bump mapping) as DISABLE.
DWORD EffectiveAlphaOp(const Builder& b, int stage) {
    DWORD op = b.Ts(stage, D3DTSS_ALPHAOP);
    return ZdIsImplementedOp(op) && op != D3DTOP_BUMPENVMAP ? op : (DWORD)D3DTOP_DISABLE;
}

// True when a stage samples its texture: a bump stage or an argument naming TEXTURE.
bool ReadsTexture(const Builder& b, int stage) {
    DWORD colourOp = EffectiveColourOp(b, stage), alphaOp = EffectiveAlphaOp(b, stage);
    if (colourOp == D3DTOP_BUMPENVMAP) return true;
    auto isTexture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    return (UsesArg1(colourOp) && isTexture(b.Ts(stage, D3DTSS_COLORARG1))) ||
           (UsesArg2(colourOp) && isTexture(b.Ts(stage, D3DTSS_COLORARG2))) ||
           (UsesArg1(alphaOp) && isTexture(b.Ts(stage, D3DTSS_ALPHAARG1))) ||
           (UsesArg2(alphaOp) && isTexture(b.Ts(stage, D3DTSS_ALPHAARG2)));
}

// Everything the cascade reads: the interpolated colours, coordinates and constants.
struct CascadeInputs {
    Value diffuse, specular, tfactor, black;
    BYTE zero;
    BYTE w;
    BYTE texU[8], texV[8], texQ[8];
    bool hasSet[8];
    Value texel[8];
    BYTE bumpU, bumpV;    // perturbed coordinates for the stage after a bump stage
    int bumpedStage = -1; // the stage that reads them
};

// The value an argument names before its modifiers, from the cascade's inputs (floats or
// fixed pairs alike).
template <typename V, typename Inputs>
V SourceOf(const Inputs& in, DWORD arg, int stage, V current) {
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        return in.diffuse;
    case D3DTA_TEXTURE:
        return in.texel[stage];
    case D3DTA_TFACTOR:
        return in.tfactor;
    case D3DTA_SPECULAR:
        return in.specular;
    default:
        return current;
    }
}

// Resolves an argument to registers, emitting the modifier steps it needs.
Value Argument(Builder& b, CascadeInputs& c, DWORD arg, int stage, Value current) {
    Value v = SourceOf(c, arg, stage, current);
    if (arg & D3DTA_ALPHAREPLICATE) {
        BYTE t = b.Alloc(4);
        b.Step(ZdReplicateAlphaOp(), {t, v.alpha});
        v = {t, (BYTE)(t + 3)};
    }
    if (arg & D3DTA_COMPLEMENT) {
        BYTE t = b.Alloc(4);
        b.Step(ZdComplementOp(), {t, v.rgb, v.alpha});
        v = {t, (BYTE)(t + 3)};
    }
    return v;
}

// Emits the sampling of a stage's texture (level selection and filter) into c.texel[stage].
void EmitSampling(Builder& b, CascadeInputs& c, int stage) {
    const ZdSampleImage* image = b.in.stages[stage].image;
    if (!image) {
        c.texel[stage] = c.black;
        return;
    }
    int set = b.in.coordSet[stage];
    const bool hasSet = set >= 0 && set < 8 && c.hasSet[set];
    BYTE u = c.zero, v = c.zero;
    if (hasSet) {
        u = c.texU[set];
        v = c.texV[set];
    }
    // Level selection follows the unperturbed coordinates; the lookup takes the bumped ones.
    const BYTE lodU = u, lodV = v;
    if (stage == c.bumpedStage) {
        u = c.bumpU;
        v = c.bumpV;
    }
    // Projected lookups sample the first level: their coordinates are no plane over the screen.
    const bool levels = hasSet && b.in.projectDivisor[set] < 0;
    BYTE texel = b.Alloc(4);
    c.texel[stage] = {texel, (BYTE)(texel + 3)};
    ZdEmitTextureLookup(b, stage,
                        {u, v, levels ? lodU : kNoRegister, levels ? lodV : kNoRegister, c.w, texel,
                         kNoRegister, kNoRegister});
}

// A bump stage: the perturbed coordinates that the stage after it samples with, from this
// stage's texel and the next stage's coordinate set.
void EmitBumpOffset(Builder& b, CascadeInputs& c, int stage, int stageCount) {
    if (stage + 1 >= stageCount || !b.in.stages[stage].image) return;
    int next = b.in.coordSet[stage + 1];
    BYTE u = c.zero, v = c.zero;
    if (next >= 0 && next < 8 && c.hasSet[next]) {
        u = c.texU[next];
        v = c.texV[next];
    }
    c.bumpU = b.Alloc(1);
    c.bumpV = b.Alloc(1);
    c.bumpedStage = stage + 1;
    ZdPixelStep& st = b.Step(ZdBumpOffsetOp(), {c.texel[stage].rgb, u, v, c.bumpU, c.bumpV});
    st.k[0] = FloatOf(b.Ts(stage, D3DTSS_BUMPENVMAT00));
    st.k[1] = FloatOf(b.Ts(stage, D3DTSS_BUMPENVMAT01));
    st.k[2] = FloatOf(b.Ts(stage, D3DTSS_BUMPENVMAT10));
    st.k[3] = FloatOf(b.Ts(stage, D3DTSS_BUMPENVMAT11));
    float scale = b.in.stages[stage].image->bumpScale;
    memcpy(&st.bits, &scale, sizeof scale);
}

// The two arguments of a stage's colour or alpha operation, named by its two argument states;
// an argument the operation does not read stays the colour before the stage.
void StageArguments(Builder& b, CascadeInputs& c, int stage, DWORD op,
                    D3DTEXTURESTAGESTATETYPE arg1, D3DTEXTURESTAGESTATETYPE arg2, Value before,
                    Value* a1, Value* a2) {
    *a1 = UsesArg1(op) ? Argument(b, c, b.Ts(stage, arg1), stage, before) : before;
    *a2 = UsesArg2(op) ? Argument(b, c, b.Ts(stage, arg2), stage, before) : before;
}

// A stage's colour operation; the register of the colour that results (a selection takes no
// step).
BYTE EmitColourOperation(Builder& b, CascadeInputs& c, int stage, DWORD op, Value before,
                         BYTE out) {
    Value a1, a2;
    StageArguments(b, c, stage, op, D3DTSS_COLORARG1, D3DTSS_COLORARG2, before, &a1, &a2);
    if (op == D3DTOP_SELECTARG1) return a1.rgb;
    if (op == D3DTOP_SELECTARG2) return a2.rgb;
    b.Step(ZdColourOp(CombineOf(op)), {out, a1.rgb, a2.rgb});
    return out;
}

// A stage's alpha operation; the register of the alpha that results.
BYTE EmitAlphaOperation(Builder& b, CascadeInputs& c, int stage, DWORD op, Value before, BYTE out) {
    Value a1, a2;
    StageArguments(b, c, stage, op, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, before, &a1, &a2);
    if (op == D3DTOP_SELECTARG1) return a1.alpha;
    if (op == D3DTOP_SELECTARG2) return a2.alpha;
    if (op == D3DTOP_DOTPRODUCT3) {
        BYTE t = b.Alloc(4);
        b.Step(ZdColourOp(ZD_COMBINE_DOT3), {t, a1.rgb, a2.rgb});
        b.Step(ZdCopyOp(), {out + 3, t});
    } else {
        b.Step(ZdAlphaOp(CombineOf(op)), {out + 3, a1.alpha, a2.alpha});
    }
    return out + 3;
}

// Emits the texture cascade; returns the value it leaves as the pixel's colour.
Value EmitCascade(Builder& b, CascadeInputs& c, int stageCount) {
    Value current = c.diffuse;
    BYTE out = b.Alloc(4);
    for (int stage = 0; stage < stageCount; ++stage) {
        DWORD colourOp = EffectiveColourOp(b, stage), alphaOp = EffectiveAlphaOp(b, stage);
        if (ReadsTexture(b, stage)) EmitSampling(b, c, stage);
        Value before = current;
        if (colourOp == D3DTOP_BUMPENVMAP)
            EmitBumpOffset(b, c, stage, stageCount);
        else
            current.rgb = EmitColourOperation(b, c, stage, colourOp, before, out);
        if (alphaOp != D3DTOP_DISABLE)
            current.alpha = EmitAlphaOperation(b, c, stage, alphaOp, before, out);
        // DOTPRODUCT3 as the colour operation replicates its result into alpha as well.
        if (colourOp == D3DTOP_DOTPRODUCT3) {
            b.Step(ZdCopyOp(), {out + 3, out});
            current.alpha = out + 3;
        }
    }
    return current;
}

// The bits of a channel in a packed pixel.
DWORD ChannelMask(ZdChannel c) {
    if (c.bits == 0) return 0;
    return (c.bits >= 32 ? 0xffffffffu : ((1u << c.bits) - 1)) << c.shift;
}

// The switches of the device state that decide which sections the pixel program has.
struct DrawPlan {
    int stageCount;  // texture stages that run: up to the first colour DISABLE
    bool depthOn;    // depth test against a bound depth buffer
    bool lateDepth;  // the test follows a pixel shader that replaces the depth
    bool depthWrite; // the depth is written
    bool fogOn;      // fog of either kind
    bool vertexFog;  // the factor interpolated from the vertices
    bool tableFog;   // the factor computed per pixel from its depth
    bool specularOn; // the specular colour is added
    DWORD fogTable;  // D3DRS_FOGTABLEMODE
};

DrawPlan PlanOf(const Builder& b) {
    const ZdPipelineInputs& in = b.in;
    DrawPlan plan{};
    while (plan.stageCount < 8 && EffectiveColourOp(b, plan.stageCount) != D3DTOP_DISABLE)
        ++plan.stageCount;
    plan.depthOn = b.Rs(D3DRS_ZENABLE) != D3DZB_FALSE && in.depthBits != nullptr;
    plan.lateDepth = plan.depthOn && in.pixelShader && in.pixelShader->replacesDepth;
    plan.depthWrite = plan.depthOn && b.Rs(D3DRS_ZWRITEENABLE) != FALSE;
    plan.fogOn = b.Rs(D3DRS_FOGENABLE) != FALSE;
    plan.fogTable = b.Rs(D3DRS_FOGTABLEMODE);
    plan.vertexFog = plan.fogOn && plan.fogTable == D3DFOG_NONE;
    plan.tableFog = plan.fogOn && plan.fogTable != D3DFOG_NONE;
    plan.specularOn = b.Rs(D3DRS_SPECULARENABLE) != FALSE;
    return plan;
}

// The target, depth buffer, scissor and primitive set-up states of the draw.
void CopyTargetStates(Builder& b) {
    ZdDrawState& ds = b.ds;
    const ZdPipelineInputs& in = b.in;
    ds.colourBits = in.colourBits;
    ds.colourPitch = in.colourPitch;
    ds.colourFormat = in.colourFormat;
    ds.depthBits = in.depthBits;
    ds.depthPitch = in.depthPitch;
    ds.depthFormat = in.depthFormat;
    ds.scissor = in.scissor;
    ds.cull = (D3DCULL)b.Rs(D3DRS_CULLMODE);
    ds.fill = (D3DFILLMODE)b.Rs(D3DRS_FILLMODE);
    ds.flat = b.Rs(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
    ds.lastPixel = b.Rs(D3DRS_LASTPIXEL) != FALSE;
}

// True when a texture stage that runs names the specular colour as an argument.
bool StageReadsSpecular(const Builder& b, int stageCount) {
    for (int stage = 0; stage < stageCount; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE arg :
             {D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2})
            if ((b.Ts(stage, arg) & D3DTA_SELECTMASK) == D3DTA_SPECULAR) return true;
    }
    return false;
}

// Declares the varyings: colours always, specular and coordinate sets when something reads
// them; a pixel shader declares the coordinates it reads itself.
void DeclareVaryings(Builder& b, const DrawPlan& plan, CascadeInputs& c,
                     ZdPixelShaderContext& shading) {
    ZdDrawState& ds = b.ds;
    const ZdPipelineInputs& in = b.in;
    BYTE diffuse = (BYTE)b.nextRegister;
    for (int i = 0; i < 4; ++i) b.Varying(ZD_VERTEX_DIFFUSE + i, true, ds.flat);
    c.diffuse = {diffuse, (BYTE)(diffuse + 3)};
    const ZdPixelShaderProgram* shader = in.pixelShader;
    const bool stageReadsSpecular = StageReadsSpecular(b, plan.stageCount);
    const bool readsSpecular = plan.specularOn || plan.vertexFog ||
                               (shader && shader->readsSpecular) || stageReadsSpecular;
    c.zero = b.Constant({0.0f});
    if (readsSpecular) {
        BYTE specular = (BYTE)b.nextRegister;
        for (int i = 0; i < 3; ++i) b.Varying(ZD_VERTEX_SPECULAR + i, true, ds.flat);
        c.specular = {specular, c.zero};
        // The fog factor in the specular alpha is interpolated even with flat shading; only
        // vertex fog, a pixel shader or a stage argument reads it.
        if (plan.vertexFog || shader || stageReadsSpecular)
            c.specular.alpha = b.Varying(ZD_VERTEX_SPECULAR + 3, true, false);
    } else {
        c.specular = {c.zero, c.zero};
    }
    if (shader) {
        ZdDeclarePixelShaderVaryings(b, *shader, &shading);
        return;
    }
    for (int stage = 0; stage < plan.stageCount; ++stage) {
        if (!ReadsTexture(b, stage) || !in.stages[stage].image) continue;
        // A bump stage also needs the coordinates of the stage it perturbs.
        for (int s : {stage, stage + 1}) {
            if (s >= 8 || (s != stage && EffectiveColourOp(b, stage) != D3DTOP_BUMPENVMAP))
                continue;
            int set = in.coordSet[s];
            if (set < 0 || set >= 8 || set >= in.texCoordCount || c.hasSet[set]) continue;
            c.hasSet[set] = true;
            c.texU[set] = b.Varying(ZD_VERTEX_TEX + 4 * set, true, false);
            c.texV[set] = b.Varying(ZD_VERTEX_TEX + 4 * set + 1, true, false);
            if (in.projectDivisor[set] >= 0)
                c.texQ[set] =
                    b.Varying(ZD_VERTEX_TEX + 4 * set + in.projectDivisor[set], true, false);
        }
    }
}

// Interpolates the varyings, divides projected coordinates, and sets the cascade's constants.
void EmitInterpolation(Builder& b, CascadeInputs& c, BYTE fx) {
    b.Step(ZdInterpolateOp(), {c.w, fx}, &b.ds);
    for (int set = 0; set < 8; ++set) {
        if (!c.hasSet[set] || b.in.projectDivisor[set] < 0) continue;
        BYTE u = b.Alloc(1), v = b.Alloc(1);
        b.Step(ZdProjectOp(), {c.texU[set], c.texV[set], c.texQ[set], u, v});
        c.texU[set] = u;
        c.texV[set] = v;
    }
    DWORD tf = b.Rs(D3DRS_TEXTUREFACTOR);
    BYTE tfactor =
        b.Constant({(float)((tf >> 16) & 255) / 255.0f, (float)((tf >> 8) & 255) / 255.0f,
                    (float)(tf & 255) / 255.0f, (float)(tf >> 24) / 255.0f});
    c.tfactor = {tfactor, (BYTE)(tfactor + 3)};
    BYTE black = b.Constant({0.0f, 0.0f, 0.0f, 1.0f});
    c.black = {black, (BYTE)(black + 3)};
}

// The fog factor of the pixels: the vertices' own (in the specular alpha), or with table fog
// computed from each pixel's depth by the fog mode.
BYTE EmitFogFactor(Builder& b, const DrawPlan& plan, const CascadeInputs& c, BYTE zf) {
    if (!plan.tableFog) return c.specular.alpha;
    const BYTE factor = b.Alloc(1);
    ZdPixelStep& st = b.Step(ZdFogFactorOp((D3DFOGMODE)plan.fogTable), {factor, zf});
    st.k[0] = FloatOf(b.Rs(D3DRS_FOGSTART));
    st.k[1] = FloatOf(b.Rs(D3DRS_FOGEND));
    st.k[2] = FloatOf(b.Rs(D3DRS_FOGDENSITY));
    return factor;
}

// Gives a fog blend step the fog colour, each channel from 0 to 1.
void SetFogColour(const Builder& b, ZdPixelStep& st) {
    const DWORD fc = b.Rs(D3DRS_FOGCOLOR);
    st.k[0] = (float)((fc >> 16) & 255) / 255.0f;
    st.k[1] = (float)((fc >> 8) & 255) / 255.0f;
    st.k[2] = (float)(fc & 255) / 255.0f;
}

// Adds the specular colour (pixel shaders add it themselves) and blends towards the fog colour;
// the colour that results.
Value EmitSpecularAndFog(Builder& b, const DrawPlan& plan, const CascadeInputs& c, BYTE zf,
                         Value colour) {
    BYTE result = b.Alloc(4);
    if (plan.specularOn && !b.in.pixelShader) {
        b.Step(ZdSpecularAddOp(), {result, colour.rgb, c.specular.rgb});
        colour.rgb = result;
    }
    if (!plan.fogOn) return colour;
    const BYTE factor = EmitFogFactor(b, plan, c, zf);
    SetFogColour(b, b.Step(ZdFogBlendOp(), {result, colour.rgb, factor}));
    colour.rgb = result;
    return colour;
}

// The alpha test, which compacts the colour and the depth still to be written with the live
// pixels.
void EmitAlphaTest(Builder& b, Value colour, BYTE zq) {
    const DWORD alphaFunc = b.Rs(D3DRS_ALPHAFUNC);
    if (b.Rs(D3DRS_ALPHATESTENABLE) == FALSE || alphaFunc == D3DCMP_ALWAYS) return;
    int regs[5] = {colour.rgb, colour.rgb + 1, colour.rgb + 2, colour.alpha, zq};
    ZdPixelStep& st = b.Step(ZdAlphaTestOp((D3DCMPFUNC)alphaFunc), {colour.alpha});
    int n = 1;
    for (int r : regs) {
        bool seen = r == kNoRegister;
        for (int j = 1; j < n; ++j) seen = seen || st.r[j] == r;
        if (!seen) st.r[n++] = (BYTE)r;
    }
    st.k[0] = (float)(b.Rs(D3DRS_ALPHAREF) & 255);
}

// The blend factors of the draw (ONE and ZERO without blending), the BOTH factors split.
void BlendFactors(const Builder& b, D3DBLEND* src, D3DBLEND* dst) {
    *src = D3DBLEND_ONE;
    *dst = D3DBLEND_ZERO;
    if (b.Rs(D3DRS_ALPHABLENDENABLE) == FALSE) return;
    *src = (D3DBLEND)b.Rs(D3DRS_SRCBLEND);
    *dst = (D3DBLEND)b.Rs(D3DRS_DESTBLEND);
    if (*src == D3DBLEND_BOTHSRCALPHA) *src = D3DBLEND_SRCALPHA, *dst = D3DBLEND_INVSRCALPHA;
    if (*src == D3DBLEND_BOTHINVSRCALPHA) *src = D3DBLEND_INVSRCALPHA, *dst = D3DBLEND_SRCALPHA;
}

// ---- Fixed-point colours: the cascade and what follows it on pairs of 8.8 channels ----

// A colour as fixed pairs: blue and red, green and alpha.
struct Pair {
    BYTE br, ga;
    bool operator==(const Pair&) const = default;
};

// The fixed-point counterparts of the cascade's inputs.
struct FixedInputs {
    Pair diffuse, specular, tfactor, black;
    Pair texel[8];
};

// A register holding a fixed pair for every pixel.
BYTE PairConstant(Builder& b, DWORD pair) {
    float f;
    memcpy(&f, &pair, sizeof f);
    return b.Constant({f});
}

// The fixed pairs of a D3DCOLOR (ARGB) constant.
Pair ColourConstant(Builder& b, DWORD argb) {
    const DWORD br = (argb & 0x00ff00ffu) << 8, ga = argb & 0xff00ff00u;
    return {PairConstant(b, br), PairConstant(b, ga)};
}

// Float colour registers (r, g, b from `rgb`, alpha at `alpha`) turned into a fixed pair.
Pair FixedColour(Builder& b, Value v) {
    const BYTE out = b.Alloc(2);
    b.Step(ZdFixedColourOp(), {out, out + 1, v.rgb, v.alpha});
    return {out, (BYTE)(out + 1)};
}

// Resolves a stage argument to fixed pairs, emitting its modifiers.
Pair FixedArgument(Builder& b, const FixedInputs& f, DWORD arg, int stage, Pair current) {
    Pair v = SourceOf(f, arg, stage, current);
    if (arg & D3DTA_ALPHAREPLICATE) {
        const BYTE t = b.Alloc(2);
        b.Step(ZdFixedReplicateAlphaOp(), {t, t + 1, v.ga});
        v = {t, (BYTE)(t + 1)};
    }
    if (arg & D3DTA_COMPLEMENT) {
        const BYTE t = b.Alloc(2);
        b.Step(ZdFixedComplementOp(), {t, t + 1, v.br, v.ga});
        v = {t, (BYTE)(t + 1)};
    }
    return v;
}

// Emits the sampling of a stage's texture as fixed pairs into f.texel[stage].
void EmitFixedSampling(Builder& b, const CascadeInputs& c, FixedInputs& f, int stage) {
    if (!b.in.stages[stage].image) {
        f.texel[stage] = f.black;
        return;
    }
    const int set = b.in.coordSet[stage];
    const bool hasSet = set >= 0 && set < 8 && c.hasSet[set];
    const BYTE u = hasSet ? c.texU[set] : c.zero, v = hasSet ? c.texV[set] : c.zero;
    // Projected lookups sample the first level: their coordinates are no plane over the screen.
    const bool levels = hasSet && b.in.projectDivisor[set] < 0;
    const BYTE texel = b.Alloc(2);
    f.texel[stage] = {texel, (BYTE)(texel + 1)};
    ZdLookupRegisters r{
        u,           v,          levels ? u : kNoRegister, levels ? v : kNoRegister, c.w, texel,
        kNoRegister, kNoRegister};
    r.fixed = true;
    ZdEmitTextureLookup(b, stage, r);
}

// Emits the texture cascade on fixed pairs; returns the colour it leaves.
Pair EmitFixedCascade(Builder& b, const CascadeInputs& c, FixedInputs& f, int stageCount) {
    Pair current = f.diffuse;
    const BYTE out = b.Alloc(2);
    for (int stage = 0; stage < stageCount; ++stage) {
        const DWORD colourOp = EffectiveColourOp(b, stage), alphaOp = EffectiveAlphaOp(b, stage);
        if (ReadsTexture(b, stage)) EmitFixedSampling(b, c, f, stage);
        const Pair before = current;
        auto argument = [&](D3DTEXTURESTAGESTATETYPE arg) {
            return FixedArgument(b, f, b.Ts(stage, arg), stage, before);
        };
        const Pair a1 = UsesArg1(colourOp) ? argument(D3DTSS_COLORARG1) : before;
        const Pair a2 = UsesArg2(colourOp) ? argument(D3DTSS_COLORARG2) : before;
        // A disabled alpha operation keeps the alpha: the first argument's, selected.
        const DWORD alphaUsed = alphaOp == D3DTOP_DISABLE ? (DWORD)D3DTOP_SELECTARG1 : alphaOp;
        const Pair b1 =
            alphaOp != D3DTOP_DISABLE && UsesArg1(alphaOp) ? argument(D3DTSS_ALPHAARG1) : before;
        const Pair b2 =
            alphaOp != D3DTOP_DISABLE && UsesArg2(alphaOp) ? argument(D3DTSS_ALPHAARG2) : before;
        // Selections of one value for both colour and alpha take no step.
        const Pair colourPick = colourOp == D3DTOP_SELECTARG1 ? a1 : a2;
        const Pair alphaPick = alphaUsed == D3DTOP_SELECTARG1 ? b1 : b2;
        const bool selections = (colourOp == D3DTOP_SELECTARG1 || colourOp == D3DTOP_SELECTARG2) &&
                                (alphaUsed == D3DTOP_SELECTARG1 || alphaUsed == D3DTOP_SELECTARG2);
        if (selections && colourPick.br == alphaPick.br && colourPick.ga == alphaPick.ga) {
            current = colourPick;
            continue;
        }
        b.Step(ZdFixedStageOp(CombineOf(colourOp), CombineOf(alphaUsed)),
               {out, out + 1, a1.br, a1.ga, a2.br, a2.ga, b1.ga, b2.ga});
        current = {out, (BYTE)(out + 1)};
    }
    return current;
}

// True for stage operations the fixed steps carry out.
bool FixedStageOperation(DWORD op) {
    return op != D3DTOP_BUMPENVMAP && op != D3DTOP_DOTPRODUCT3;
}

// Whether a draw without a pixel shader runs on fixed-point colours: a stage samples a texture,
// every stage's operations have fixed steps, and the target is a 32-bit ARGB one written whole,
// blended (if at all) by a pair of factors the fixed write has.
bool FixedPointDraw(const Builder& b, const DrawPlan& plan) {
    if (b.in.pixelShader || !fixedPointColour) return false;
    // Interpolated colours alone cost more to turn into fixed pairs than the float write does:
    // textures, which the sampler hands over as pairs, make the pairs pay.
    bool textured = false;
    for (int stage = 0; stage < plan.stageCount; ++stage) {
        if (!FixedStageOperation(EffectiveColourOp(b, stage)) ||
            !FixedStageOperation(EffectiveAlphaOp(b, stage)))
            return false;
        textured = textured || (ReadsTexture(b, stage) && b.in.stages[stage].image);
    }
    if (!textured) return false;
    const DWORD all = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                      D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA;
    if ((b.Rs(D3DRS_COLORWRITEENABLE) & all) != all) return false;
    if (b.Rs(D3DRS_ALPHABLENDENABLE) != FALSE && b.Rs(D3DRS_BLENDOP) != D3DBLENDOP_ADD)
        return false;
    D3DBLEND src, dst;
    BlendFactors(b, &src, &dst);
    return ZdFixedWriteOp(*b.in.colourFormat, src, dst) != nullptr;
}

// The cascade, specular, fog, alpha test, depth write and the write on fixed pairs.
void EmitFixedColour(Builder& b, const DrawPlan& plan, const CascadeInputs& c, BYTE zq, BYTE zf) {
    FixedInputs f{};
    f.diffuse = FixedColour(b, c.diffuse);
    if (c.specular.rgb != c.zero)
        f.specular = FixedColour(b, c.specular);
    else
        f.specular = ColourConstant(b, 0);
    const DWORD tf = b.Rs(D3DRS_TEXTUREFACTOR);
    f.tfactor = ColourConstant(b, tf);
    f.black = ColourConstant(b, 0xff000000u);
    Pair colour = EmitFixedCascade(b, c, f, plan.stageCount);
    const BYTE result = b.Alloc(2);
    if (plan.specularOn) {
        b.Step(ZdFixedSpecularAddOp(),
               {result, result + 1, colour.br, colour.ga, f.specular.br, f.specular.ga});
        colour = {result, (BYTE)(result + 1)};
    }
    if (plan.fogOn) {
        const BYTE factor = EmitFogFactor(b, plan, c, zf);
        SetFogColour(
            b, b.Step(ZdFixedFogBlendOp(), {result, result + 1, colour.br, colour.ga, factor}));
        colour = {result, (BYTE)(result + 1)};
    }
    const DWORD alphaFunc = b.Rs(D3DRS_ALPHAFUNC);
    if (b.Rs(D3DRS_ALPHATESTENABLE) != FALSE && alphaFunc != D3DCMP_ALWAYS) {
        ZdPixelStep& st =
            b.Step(ZdFixedAlphaTestOp((D3DCMPFUNC)alphaFunc),
                   {colour.ga, colour.br, colour.ga, plan.depthWrite ? zq : kNoRegister});
        st.k[0] = (float)(b.Rs(D3DRS_ALPHAREF) & 255);
    }
    if (plan.depthWrite) b.Step(ZdDepthWriteOp(*b.in.depthFormat), {zq}, &b.ds);
    D3DBLEND src, dst;
    BlendFactors(b, &src, &dst);
    b.Step(ZdFixedWriteOp(*b.in.colourFormat, src, dst), {colour.br, colour.ga}, &b.ds);
}

// Blends with the target where blending is on, and writes the channels COLORWRITEENABLE keeps.
void EmitOutput(Builder& b, Value colour) {
    const ZdFormatInfo& target = *b.in.colourFormat;
    DWORD writeMask = 0, enabled = b.Rs(D3DRS_COLORWRITEENABLE);
    if (enabled & D3DCOLORWRITEENABLE_RED) writeMask |= ChannelMask(target.r);
    if (enabled & D3DCOLORWRITEENABLE_GREEN) writeMask |= ChannelMask(target.g);
    if (enabled & D3DCOLORWRITEENABLE_BLUE) writeMask |= ChannelMask(target.b);
    if (enabled & D3DCOLORWRITEENABLE_ALPHA) writeMask |= ChannelMask(target.a);
    DWORD fullMask = ChannelMask(target.r) | ChannelMask(target.g) | ChannelMask(target.b) |
                     ChannelMask(target.a);
    if (writeMask == 0) return;

    if (b.Rs(D3DRS_ALPHABLENDENABLE) != FALSE) {
        D3DBLEND src, dst;
        BlendFactors(b, &src, &dst);
        D3DBLENDOP op = (D3DBLENDOP)b.Rs(D3DRS_BLENDOP);
        bool plain = src == D3DBLEND_ONE && dst == D3DBLEND_ZERO &&
                     (op == D3DBLENDOP_ADD || op == D3DBLENDOP_SUBTRACT);
        ZdPixelOp fused = op == D3DBLENDOP_ADD && writeMask == fullMask
                              ? ZdBlendWriteOp(target, src, dst)
                              : nullptr;
        if (!plain && fused) {
            b.Step(fused, {colour.rgb, colour.alpha}, &b.ds);
            return;
        }
        if (!plain) {
            BYTE dest = b.Alloc(4), sf = b.Alloc(4), df = b.Alloc(4), blended = b.Alloc(4);
            b.Step(ZdReadDestOp(target), {dest}, &b.ds);
            b.Step(ZdBlendFactorOp(src), {sf, colour.rgb, colour.alpha, dest});
            b.Step(ZdBlendFactorOp(dst), {df, colour.rgb, colour.alpha, dest});
            b.Step(ZdBlendCombineOp(op), {blended, colour.rgb, colour.alpha, sf, dest, df});
            colour = {blended, (BYTE)(blended + 3)};
        }
    }
    ZdPixelStep& write =
        b.Step(ZdWriteOp(target, writeMask != fullMask), {colour.rgb, colour.alpha}, &b.ds);
    write.bits = writeMask;
}

// How a stage's texture is sampled: level selection, filter and addressing.
struct SamplerPlan {
    ZdMipMode mip;
    bool needLod; // a level is selected per pixel
    ZdFilter filter;
    ZdAddress addressU, addressV;
};

// Sets up a stage's sampler state from its texture-stage states; lodU and lodV are the
// varyings of the coordinates levels are selected from, kNoRegister for the first level alone.
SamplerPlan SetUpSampler(Builder& b, int stage, BYTE lodU, BYTE lodV) {
    const ZdSampleImage* image = b.in.stages[stage].image;
    ZdSamplerState& ss = b.out.samplers[stage];
    ss.image = image;
    ss.lastLevel = image->levelCount - 1;
    DWORD maxMip = b.Ts(stage, D3DTSS_MAXMIPLEVEL);
    ss.firstLevel = (int)(maxMip < (DWORD)ss.lastLevel ? maxMip : (DWORD)ss.lastLevel);
    ss.lodBias = FloatOf(b.Ts(stage, D3DTSS_MIPMAPLODBIAS));
    ss.border = b.Ts(stage, D3DTSS_BORDERCOLOR);
    ss.magLinear = b.Ts(stage, D3DTSS_MAGFILTER) >= D3DTEXF_LINEAR;
    ss.minLinear = b.Ts(stage, D3DTSS_MINFILTER) >= D3DTEXF_LINEAR;
    const bool hasLod = lodU != kNoRegister;
    ss.uVarying = ss.vVarying = 0;
    for (int i = 0; hasLod && i < b.ds.varyingCount; ++i) {
        if (b.ds.varyings[i].reg == lodU) ss.uVarying = i;
        if (b.ds.varyings[i].reg == lodV) ss.vVarying = i;
    }
    SamplerPlan sp;
    DWORD mipFilter = b.Ts(stage, D3DTSS_MIPFILTER);
    sp.mip = mipFilter == D3DTEXF_NONE    ? ZD_MIP_NONE
             : mipFilter == D3DTEXF_POINT ? ZD_MIP_POINT
                                          : ZD_MIP_LINEAR;
    if (ss.firstLevel == ss.lastLevel) sp.mip = ZD_MIP_NONE;
    sp.needLod = hasLod && (sp.mip != ZD_MIP_NONE || ss.magLinear != ss.minLinear);
    sp.filter =
        ss.magLinear == ss.minLinear
            ? (ss.magLinear ? ZD_FILTER_LINEAR : ZD_FILTER_POINT)
            : (sp.needLod ? ZD_FILTER_SELECT : (ss.minLinear ? ZD_FILTER_LINEAR : ZD_FILTER_POINT));
    sp.addressU = ZdAddressOf(b.Ts(stage, D3DTSS_ADDRESSU));
    sp.addressV = ZdAddressOf(b.Ts(stage, D3DTSS_ADDRESSV));
    return sp;
}

// The commonest textured draw in one step (ZdTexturedSpanOp): one stage modulating its texture,
// sampled from one level, by the interpolated diffuse colour, depth-tested by LESS or LESSEQUAL
// and written whole and unblended into a 32-bit target. False, with nothing emitted, for other
// draws.
bool EmitTexturedSpan(Builder& b, const DrawPlan& plan, const CascadeInputs& c) {
    const ZdPipelineInputs& in = b.in;
    if (!specialisedSpans || !FixedPointDraw(b, plan)) return false;
    if (plan.stageCount != 1 || !plan.depthOn || plan.fogOn || plan.specularOn || b.ds.flat ||
        b.Rs(D3DRS_ALPHABLENDENABLE) != FALSE)
        return false;
    if (b.Rs(D3DRS_ALPHATESTENABLE) != FALSE && b.Rs(D3DRS_ALPHAFUNC) != D3DCMP_ALWAYS)
        return false;
    const DWORD a1 = b.Ts(0, D3DTSS_COLORARG1), a2 = b.Ts(0, D3DTSS_COLORARG2);
    if (!in.stages[0].image || EffectiveColourOp(b, 0) != D3DTOP_MODULATE ||
        !((a1 == D3DTA_TEXTURE && a2 == D3DTA_DIFFUSE) ||
          (a1 == D3DTA_DIFFUSE && a2 == D3DTA_TEXTURE)))
        return false;
    // The alpha the stage leaves; the current value of the first stage is the diffuse colour.
    enum { kOther = -1 };
    auto alphaSource = [&](D3DTEXTURESTAGESTATETYPE arg) -> int {
        const DWORD value = b.Ts(0, arg);
        if (value == D3DTA_TEXTURE) return ZD_TEXTURED_SPAN_ALPHA_TEXEL;
        if (value == D3DTA_DIFFUSE || value == D3DTA_CURRENT) return ZD_TEXTURED_SPAN_ALPHA_DIFFUSE;
        return kOther;
    };
    int alpha = kOther;
    switch (EffectiveAlphaOp(b, 0)) {
    case D3DTOP_DISABLE:
        alpha = ZD_TEXTURED_SPAN_ALPHA_DIFFUSE;
        break;
    case D3DTOP_SELECTARG1:
        alpha = alphaSource(D3DTSS_ALPHAARG1);
        break;
    case D3DTOP_SELECTARG2:
        alpha = alphaSource(D3DTSS_ALPHAARG2);
        break;
    case D3DTOP_MODULATE: {
        const int first = alphaSource(D3DTSS_ALPHAARG1), second = alphaSource(D3DTSS_ALPHAARG2);
        if (first != kOther && second != kOther && first != second)
            alpha = ZD_TEXTURED_SPAN_ALPHA_PRODUCT;
        break;
    }
    }
    const int set = in.coordSet[0];
    if (alpha == kOther || set < 0 || set >= 8 || !c.hasSet[set] || in.projectDivisor[set] >= 0)
        return false;
    // A draw that does not take the step sets the sampler up again as its lookup needs it.
    const SamplerPlan sp = SetUpSampler(b, 0, c.texU[set], c.texV[set]);
    const ZdPixelOp op = sp.needLod || sp.addressU != sp.addressV
                             ? nullptr
                             : ZdTexturedSpanOp(*in.depthFormat, (D3DCMPFUNC)b.Rs(D3DRS_ZFUNC),
                                                sp.filter, sp.addressU);
    if (!op) return false;
    // The varyings' places among the primitive's planes: diffuse r, g, b, a, then u and v.
    const BYTE regs[6] = {c.diffuse.rgb,
                          (BYTE)(c.diffuse.rgb + 1),
                          (BYTE)(c.diffuse.rgb + 2),
                          c.diffuse.alpha,
                          c.texU[set],
                          c.texV[set]};
    ZdPixelStep& st = b.Step(op, {}, &b.out.samplers[0]);
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < b.ds.varyingCount; ++i)
            if (b.ds.varyings[i].reg == regs[k]) st.r[k] = (BYTE)i;
    st.bits = (DWORD)alpha;
    if (plan.depthWrite) st.bits |= ZD_TEXTURED_SPAN_DEPTH_WRITE;
    if (in.colourFormat->format == D3DFMT_X8R8G8B8) st.bits |= ZD_TEXTURED_SPAN_NO_ALPHA;
    ++specialisedStates;
    return true;
}

// Builds the draw state: coverage and depth test, varyings, cascade or pixel shader, specular,
// fog, alpha test, depth write, blending and the write.
void Build(Builder& b) {
    const ZdPipelineInputs& in = b.in;
    CopyTargetStates(b);
    const DrawPlan plan = PlanOf(b);

    BYTE zq = b.Alloc(1);
    BYTE fx = b.Alloc(1);
    BYTE zf = plan.tableFog ? b.Alloc(1) : kNoRegister;
    CascadeInputs c{};
    c.w = b.Alloc(1);

    ZdPixelShaderContext shading{};
    DeclareVaryings(b, plan, c, shading);
    if (EmitTexturedSpan(b, plan, c)) return;

    // Coverage and depth test come first, so the rest shades only the visible pixels.
    // A pixel shader that replaces the depth is depth-tested after it ran.
    b.Step(ZdCoverageOp(plan.depthOn && !plan.lateDepth ? in.depthFormat : nullptr,
                        (D3DCMPFUNC)b.Rs(D3DRS_ZFUNC)),
           {zq, zf}, &b.ds);
    EmitInterpolation(b, c, fx);

    if (FixedPointDraw(b, plan)) {
        EmitFixedColour(b, plan, c, zq, zf);
        return;
    }
    Value colour;
    if (const ZdPixelShaderProgram* shader = in.pixelShader) {
        shading.diffuse = c.diffuse;
        shading.specular = c.specular;
        shading.w = c.w;
        shading.zero = c.zero;
        shading.keep[0] = plan.depthWrite ? zq : kNoRegister;
        shading.keep[1] = zf;
        shading.keep[2] = plan.vertexFog ? c.specular.alpha : kNoRegister;
        if (plan.lateDepth) {
            shading.lateDepthTest =
                ZdLateDepthTestOp(*in.depthFormat, (D3DCMPFUNC)b.Rs(D3DRS_ZFUNC));
            shading.lateDepthData = &b.ds;
            shading.zq = zq;
        }
        colour = ZdEmitPixelShader(b, *shader, shading);
    } else {
        colour = EmitCascade(b, c, plan.stageCount);
    }
    colour = EmitSpecularAndFog(b, plan, c, zf, colour);
    EmitAlphaTest(b, colour, plan.depthWrite ? zq : kNoRegister);
    if (plan.depthWrite) b.Step(ZdDepthWriteOp(*in.depthFormat), {zq}, &b.ds);
    EmitOutput(b, colour);
}

} // namespace

void ZdEmitTextureLookup(ZdPixelBuilder& b, int stage, const ZdLookupRegisters& r) {
    const SamplerPlan sp = SetUpSampler(b, stage, r.lodU, r.lodV);
    const ZdSamplerState& ss = b.out.samplers[stage];
    const ZdMipMode mip = sp.mip;
    const bool needLod = sp.needLod;
    const ZdFilter filter = sp.filter;
    const ZdAddress addressU = sp.addressU, addressV = sp.addressV;
    ZdPixelOp sample = r.fixed ? ZdSampleFixedOp(filter, addressU, addressV)
                               : ZdSampleOp(filter, addressU, addressV);
    const BYTE u = r.u, v = r.v, out = r.out;
    if (!needLod) {
        b.Step(sample, {u, v, out, kNoRegister, kNoRegister}, &ss);
        return;
    }
    // level, next level, fraction, linear flag
    const BYTE lod = r.lod != kNoRegister ? r.lod : b.Alloc(4);
    b.Step(ZdLodOp(mip), {r.lodU, r.lodV, r.w, lod, lod + 1, lod + 2, lod + 3}, &ss);
    if (mip == ZD_MIP_LINEAR) {
        // The second level first: the texel may overwrite the coordinates.
        const BYTE second = r.second != kNoRegister ? r.second : b.Alloc(r.fixed ? 2 : 4);
        b.Step(sample, {u, v, second, lod + 1, lod + 3}, &ss);
        b.Step(sample, {u, v, out, lod, lod + 3}, &ss);
        if (r.fixed)
            b.Step(ZdFixedLerpOp(), {out, out + 1, out, out + 1, second, second + 1, lod + 2});
        else
            b.Step(ZdLerpOp(), {out, out, second, lod + 2});
    } else {
        b.Step(sample, {u, v, out, mip == ZD_MIP_POINT ? lod : kNoRegister, lod + 3}, &ss);
    }
}

bool ZdIsImplementedOp(DWORD op) {
    switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_DOTPRODUCT3:
        return true;
    default:
        return false;
    }
}

void ZdSetFixedPointColour(bool on) {
    fixedPointColour = on;
}

void ZdSetSpecialisedSpans(bool on) {
    specialisedSpans = on;
}

int ZdSpecialisedSpanStates() {
    return specialisedStates;
}

void ZdBuildDrawState(const ZdPipelineInputs& in, ZdResolvedDraw* out) {
    memset(out, 0, sizeof *out);
    Builder b(in, *out);
    Build(b);
    if (b.failed) out->state.stepCount = 0;
}

namespace {

bool gatherRuns = true;

// Runs the pixel program of the span's draw state over its runs.
void ShadeRuns(ZdSpan& s) {
    const ZdRasterPrimitive& first = *s.runs[0].prim;
    const ZdDrawState& ds = *first.state;
    if (s.constantsOf != &ds) {
        for (int i = 0; i < ds.constantCount; ++i) {
            float* r = s.reg[ds.constants[i].reg];
            const float v = ds.constants[i].value;
            for (int k = 0; k < kSpanMax; ++k) r[k] = v;
        }
        s.constantsOf = &ds;
    }
    s.prim = &first;
    s.y = s.runs[0].y;
    s.x0 = s.runs[0].x0;
    s.x1 = s.runs[0].x1;
    s.n = 0;
    for (int i = 0; i < ds.stepCount; ++i) {
        const ZdPixelStep& st = ds.steps[i];
        st.op(s, st);
        if (s.n == 0) return;
    }
}

} // namespace

void ZdQueueSpan(ZdSpan& s, const ZdRasterPrimitive& prim, int y, int x0, int x1) {
    static_assert(kTileWidth == 64, "a tile row of taken pixels is one 64-bit word");
    const int length = x1 - x0 + 1;
    if (length > kBatchedRun || !gatherRuns) {
        ZdFlushSpans(s);
        s.runs[0] = {&prim, y, x0, x1};
        s.runCount = 1;
        ShadeRuns(s);
        s.runCount = 0;
        return;
    }
    const uint64_t bits = (((uint64_t)1 << length) - 1) << (x0 % kTileWidth);
    uint64_t& taken = s.taken[y % kTileHeight];
    if (s.runCount != 0 && (s.runs[0].prim->state != prim.state ||
                            s.queuedPixels + length > kSpanMax || (taken & bits) != 0)) {
        ZdFlushSpans(s);
    }
    s.runs[s.runCount++] = {&prim, y, x0, x1};
    s.queuedPixels += length;
    taken |= bits;
}

void ZdQueueRows(ZdSpan& s, const ZdRasterPrimitive& prim, int x, int y, const BYTE* rows,
                 int count) {
    const int shift = x % kTileWidth, top = y % kTileHeight;
    // Each row's pixels are one run, first .. last.
    BYTE first[kTileHeight], last[kTileHeight];
    int pixels = 0;
    uint64_t clash = 0;
    for (int r = 0; r < count; ++r) {
        const unsigned bits = rows[r];
        clash |= s.taken[top + r] & ((uint64_t)bits << shift);
        if (bits == 0) continue;
        first[r] = (BYTE)__builtin_ctz(bits);
        last[r] = (BYTE)(31 - __builtin_clz(bits));
        pixels += last[r] - first[r] + 1;
    }
    if (pixels > kSpanMax || !gatherRuns) {
        for (int r = 0; r < count; ++r)
            if (rows[r] != 0) ZdQueueSpan(s, prim, y + r, x + first[r], x + last[r]);
        return;
    }
    // The rows go in together or after a flush: shading them in either pass gives the same.
    if (s.runCount != 0 &&
        (s.runs[0].prim->state != prim.state || s.queuedPixels + pixels > kSpanMax || clash != 0))
        ZdFlushSpans(s);
    ZdSpanRun* run = s.runs + s.runCount;
    for (int r = 0; r < count; ++r) {
        const unsigned bits = rows[r];
        if (bits == 0) continue;
        *run++ = {&prim, y + r, x + first[r], x + last[r]};
        s.taken[top + r] |= (uint64_t)bits << shift;
    }
    s.runCount = (int)(run - s.runs);
    s.queuedPixels += pixels;
}

void ZdFlushSpans(ZdSpan& s) {
    if (s.runCount == 0) return;
    ShadeRuns(s);
    // Only the rows of the gathered runs were taken.
    for (int k = 0; k < s.runCount; ++k) s.taken[s.runs[k].y % kTileHeight] = 0;
    s.runCount = 0;
    s.queuedPixels = 0;
}

void ZdSetRunGathering(bool on) {
    gatherRuns = on;
}
