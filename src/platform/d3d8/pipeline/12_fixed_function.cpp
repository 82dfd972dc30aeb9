// The fixed-function vertex program: the device state turned into transform, lighting,
// coordinate, fog and clip-distance steps, with every matrix and light prepared once.
#include "platform/d3d8/pipeline/12_fixed_function.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/d3d8/pipeline/13_vertex_steps.h"

namespace {

struct Matrix {
    float m[4][4];
};

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += (double)a.m[i][k] * b.m[k][j];
            r.m[i][j] = (float)sum;
        }
    return r;
}

Matrix Of(const D3DMATRIX& d) {
    Matrix r;
    memcpy(r.m, d.m, sizeof r.m);
    return r;
}

// The matrix that carries normals: the inverse transpose of the upper 3 x 3 (the cofactors
// divided by the determinant; a singular matrix keeps the cofactors, which still give the
// right directions).
void NormalMatrix(const Matrix& a, float out[9]) {
    const float(*m)[4] = a.m;
    double c[3][3];
    c[0][0] = (double)m[1][1] * m[2][2] - (double)m[1][2] * m[2][1];
    c[0][1] = (double)m[1][2] * m[2][0] - (double)m[1][0] * m[2][2];
    c[0][2] = (double)m[1][0] * m[2][1] - (double)m[1][1] * m[2][0];
    c[1][0] = (double)m[0][2] * m[2][1] - (double)m[0][1] * m[2][2];
    c[1][1] = (double)m[0][0] * m[2][2] - (double)m[0][2] * m[2][0];
    c[1][2] = (double)m[0][1] * m[2][0] - (double)m[0][0] * m[2][1];
    c[2][0] = (double)m[0][1] * m[1][2] - (double)m[0][2] * m[1][1];
    c[2][1] = (double)m[0][2] * m[1][0] - (double)m[0][0] * m[1][2];
    c[2][2] = (double)m[0][0] * m[1][1] - (double)m[0][1] * m[1][0];
    double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    double scale = std::fabs(det) > 1e-30 ? 1.0 / det : 1.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i * 3 + j] = (float)(c[i][j] * scale);
}

void Normalize(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}

float FloatOf(DWORD bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

bool Live(uint64_t outputs, int component) {
    return (outputs >> component) & 1;
}

// The state of one build: the output program and its register allocator.
struct Builder {
    const ZdTransformInputs& in;
    ZdVertexProgram& p;
    int nextRegister = ZD_VREG_SCRATCH;

    Builder(const ZdTransformInputs& inputs, ZdVertexProgram& program) : in(inputs), p(program) {}

    DWORD Rs(D3DRENDERSTATETYPE state) const { return in.renderStates[state]; }
    DWORD Ts(int stage, D3DTEXTURESTAGESTATETYPE state) const {
        return in.stageStates[stage][state];
    }

    BYTE Alloc(int count) {
        // Row 255 stands for "no register".
        if (nextRegister + count > kNoVertexRegister) {
            p.failed = true;
            return ZD_VREG_SCRATCH;
        }
        BYTE r = (BYTE)nextRegister;
        nextRegister += count;
        return r;
    }

    // Room for `count` floats of constants, 16-byte aligned.
    float* Reserve(int count) {
        int at = (p.constantFloats + 3) & ~3;
        if (at + count > kVertexConstantFloats) {
            p.failed = true;
            static float spare[64];
            return spare;
        }
        p.constantFloats = at + count;
        return p.constants + at;
    }

    const float* Data(const float* values, int count) {
        float* d = Reserve(count);
        memcpy(d, values, sizeof(float) * (size_t)count);
        return d;
    }

    // Rows that hold the same values for every vertex.
    BYTE Constant(std::initializer_list<float> values) {
        BYTE base = Alloc((int)values.size());
        int offset = 0;
        for (float v : values) {
            if (p.constantRows >= kMaxVertexConstantRows) {
                p.failed = true;
                break;
            }
            p.rows[p.constantRows++] = {(BYTE)(base + offset++), v};
        }
        return base;
    }

    BYTE Colour(const D3DCOLORVALUE& c) { return Constant({c.r, c.g, c.b, c.a}); }

    ZdVertexStep& Step(ZdVertexOp op, std::initializer_list<int> regs, const float* k = nullptr) {
        static ZdVertexStep spare;
        if (p.stepCount >= kMaxVertexSteps) {
            p.failed = true;
            return spare;
        }
        ZdVertexStep& st = p.steps[p.stepCount++];
        st.op = op;
        memset(st.r, kNoVertexRegister, sizeof st.r);
        int i = 0;
        for (int r : regs) st.r[i++] = (BYTE)r;
        st.k = k;
        return st;
    }

    void Copy(int from, int to, int rows) {
        if (rows > 0) Step(ZdCopyRowsOp(), {from, to, rows});
    }
};

int InputRow(int reg) {
    return ZD_VREG_INPUT + 4 * reg;
}

// The colour a material source names: a vertex colour when the vertices carry it and vertex
// colours are on, otherwise the material's own.
BYTE ColourSource(Builder& b, DWORD source, const D3DCOLORVALUE& material) {
    const ZdFvfLayout& l = *b.in.layout;
    if (b.Rs(D3DRS_COLORVERTEX) != FALSE) {
        if (source == D3DMCS_COLOR1 && l.diffuse >= 0) return (BYTE)InputRow(ZD_INPUT_DIFFUSE);
        if (source == D3DMCS_COLOR2 && l.specular >= 0) return (BYTE)InputRow(ZD_INPUT_SPECULAR);
    }
    return b.Colour(material);
}

void EmitLight(Builder& b, const D3DLIGHT8& light, const Matrix& view, int position, int normal,
               int accumulators, int viewVector, bool specular, bool localViewer) {
    auto* l = new (b.Reserve(sizeof(ZdLightConstants) / sizeof(float))) ZdLightConstants{};
    const float(*v)[4] = view.m;
    const D3DVECTOR& p = light.Position;
    const D3DVECTOR& d = light.Direction;
    for (int j = 0; j < 3; ++j) {
        l->position[j] = p.x * v[0][j] + p.y * v[1][j] + p.z * v[2][j] + v[3][j];
        l->direction[j] = d.x * v[0][j] + d.y * v[1][j] + d.z * v[2][j];
    }
    Normalize(l->direction);
    if (light.Type == D3DLIGHT_DIRECTIONAL)
        for (float& c : l->direction) c = -c;
    const D3DCOLORVALUE* colours[3] = {&light.Diffuse, &light.Specular, &light.Ambient};
    float* targets[3] = {l->diffuse, l->specular, l->ambient};
    for (int i = 0; i < 3; ++i) {
        targets[i][0] = colours[i]->r;
        targets[i][1] = colours[i]->g;
        targets[i][2] = colours[i]->b;
    }
    l->range = light.Range;
    l->attenuation0 = light.Attenuation0;
    l->attenuation1 = light.Attenuation1;
    l->attenuation2 = light.Attenuation2;
    l->cosHalfTheta = std::cos(light.Theta * 0.5f);
    l->cosHalfPhi = std::cos(light.Phi * 0.5f);
    l->falloff = light.Falloff;
    l->power = b.in.material->Power;
    l->integerPower = -1;
    if (l->power >= 0.0f && l->power <= 256.0f && l->power == std::floor(l->power))
        l->integerPower = (int)l->power;
    b.Step(ZdLightOp(light.Type, specular, localViewer),
           {position, normal, accumulators, viewVector}, reinterpret_cast<const float*>(l));
}

// What the program computes: decided from the components the draw reads before any step.
struct TransformPlan {
    bool lighting, localViewer;
    int lightCount;      // lights taken into account
    bool specularLive;   // the draw reads the specular colour
    bool fogLive;        // the draw reads the fog factor
    bool vertexFog;      // the fog factor is computed here
    DWORD fogMode;       // D3DRS_FOGVERTEXMODE
    bool stageLive[8];   // the draw reads the stage's coordinates
    DWORD generation[8]; // the stage's coordinate generation (TEXCOORDINDEX high word)
    bool needPosition;   // the camera-space position
    bool needNormal;     // the camera-space normal
};

TransformPlan PlanOf(const Builder& b) {
    const ZdTransformInputs& in = b.in;
    const uint64_t outputs = in.outputs;
    TransformPlan plan{};
    plan.lighting = b.Rs(D3DRS_LIGHTING) != FALSE;
    plan.localViewer = b.Rs(D3DRS_LOCALVIEWER) != FALSE;
    plan.lightCount = plan.lighting ? in.lightCount : 0;
    plan.specularLive = Live(outputs, ZD_VERTEX_SPECULAR) ||
                        Live(outputs, ZD_VERTEX_SPECULAR + 1) ||
                        Live(outputs, ZD_VERTEX_SPECULAR + 2);
    plan.fogLive = Live(outputs, ZD_VERTEX_SPECULAR + 3);
    plan.fogMode = b.Rs(D3DRS_FOGVERTEXMODE);
    plan.vertexFog = plan.fogLive && b.Rs(D3DRS_FOGENABLE) != FALSE &&
                     b.Rs(D3DRS_FOGTABLEMODE) == D3DFOG_NONE && plan.fogMode != D3DFOG_NONE;
    plan.needPosition = plan.vertexFog;
    plan.needNormal = plan.lightCount > 0;
    for (int s = 0; s < 8; ++s) {
        for (int c = 0; c < 4; ++c)
            plan.stageLive[s] = plan.stageLive[s] || Live(outputs, ZD_VERTEX_TEX + 4 * s + c);
        if (!plan.stageLive[s]) continue;
        plan.generation[s] = b.Ts(s, D3DTSS_TEXCOORDINDEX) & 0xffff0000u;
        if (plan.generation[s] == D3DTSS_TCI_CAMERASPACEPOSITION) plan.needPosition = true;
        if (plan.generation[s] == D3DTSS_TCI_CAMERASPACENORMAL) plan.needNormal = true;
        if (plan.generation[s] == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) {
            plan.needNormal = true;
            plan.needPosition = plan.needPosition || plan.localViewer;
        }
    }
    for (int i = 0; i < plan.lightCount; ++i)
        if (in.lights[i]->Type != D3DLIGHT_DIRECTIONAL || (plan.specularLive && plan.localViewer))
            plan.needPosition = true;
    return plan;
}

// Registers the transforms fill: the camera-space position and normal, or kNoVertexRegister.
struct CameraSpace {
    int position = kNoVertexRegister, normal = kNoVertexRegister;
};

// The clip-space position, and the camera-space position and normal where the plan needs them.
CameraSpace EmitTransforms(Builder& b, const TransformPlan& plan, const Matrix& worldView) {
    const int source = InputRow(ZD_INPUT_POSITION);
    const Matrix clip = Multiply(worldView, Of(*b.in.projection));
    b.Step(ZdTransformPointOp(4), {source, ZD_VREG_POSITION}, b.Data(&clip.m[0][0], 16));
    CameraSpace camera;
    if (plan.needPosition) {
        camera.position = b.Alloc(3);
        b.Step(ZdTransformPointOp(3), {source, camera.position}, b.Data(&worldView.m[0][0], 16));
    }
    if (plan.needNormal) {
        camera.normal = b.Alloc(3);
        float carry[9];
        NormalMatrix(worldView, carry);
        int from =
            b.in.layout->normal >= 0 ? InputRow(ZD_INPUT_NORMAL) : b.Constant({0.0f, 0.0f, 0.0f});
        b.Step(ZdTransformVectorOp(b.Rs(D3DRS_NORMALIZENORMALS) != FALSE), {from, camera.normal},
               b.Data(carry, 9));
    }
    return camera;
}

// The diffuse and specular colours: lit from the material and lights, or the vertices' own.
void EmitColours(Builder& b, const TransformPlan& plan, const CameraSpace& camera,
                 const Matrix& view) {
    const ZdFvfLayout& l = *b.in.layout;
    const int diffuseOut = (int)ZD_VREG_OUTPUT + ZD_VERTEX_DIFFUSE;
    const int specularOut = (int)ZD_VREG_OUTPUT + ZD_VERTEX_SPECULAR;
    if (!plan.lighting) {
        // Unlit vertices keep their colours: white and black where they carry none.
        b.Copy(l.diffuse >= 0 ? InputRow(ZD_INPUT_DIFFUSE) : b.Constant({1.0f, 1.0f, 1.0f, 1.0f}),
               diffuseOut, 4);
        if (plan.specularLive)
            b.Copy(l.specular >= 0 ? InputRow(ZD_INPUT_SPECULAR) : b.Constant({0.0f, 0.0f, 0.0f}),
                   specularOut, 3);
        return;
    }
    const D3DMATERIAL8& m = *b.in.material;
    int accumulators = b.Alloc(9);
    DWORD a = b.Rs(D3DRS_AMBIENT);
    const float ambient[3] = {(float)((a >> 16) & 255) / 255.0f, (float)((a >> 8) & 255) / 255.0f,
                              (float)(a & 255) / 255.0f};
    b.Step(ZdLightBeginOp(), {accumulators}, b.Data(ambient, 3));
    // Every light's specular term of a local viewer looks along the same view vectors.
    int viewVector = kNoVertexRegister;
    if (plan.lightCount > 0 && plan.specularLive && plan.localViewer) {
        viewVector = b.Alloc(3);
        b.Step(ZdViewVectorOp(), {camera.position, viewVector});
    }
    for (int i = 0; i < plan.lightCount; ++i)
        EmitLight(b, *b.in.lights[i], view, camera.position, camera.normal, accumulators,
                  viewVector, plan.specularLive, plan.localViewer);
    int ca = ColourSource(b, b.Rs(D3DRS_AMBIENTMATERIALSOURCE), m.Ambient);
    int cd = ColourSource(b, b.Rs(D3DRS_DIFFUSEMATERIALSOURCE), m.Diffuse);
    int cs =
        plan.specularLive ? ColourSource(b, b.Rs(D3DRS_SPECULARMATERIALSOURCE), m.Specular) : ca;
    int ce = ColourSource(b, b.Rs(D3DRS_EMISSIVEMATERIALSOURCE), m.Emissive);
    b.Step(ZdLightEndOp(), {accumulators, ca, cd, cs, ce, diffuseOut,
                            plan.specularLive ? specularOut : kNoVertexRegister});
}

// The fog factor in the specular alpha: computed, or the vertices' own.
void EmitFogFactor(Builder& b, const TransformPlan& plan, const CameraSpace& camera) {
    if (!plan.fogLive) return;
    const int fogOut = (int)ZD_VREG_OUTPUT + ZD_VERTEX_SPECULAR + 3;
    if (plan.vertexFog) {
        const float k[3] = {FloatOf(b.Rs(D3DRS_FOGSTART)), FloatOf(b.Rs(D3DRS_FOGEND)),
                            FloatOf(b.Rs(D3DRS_FOGDENSITY))};
        b.Step(ZdVertexFogOp((D3DFOGMODE)plan.fogMode, b.Rs(D3DRS_RANGEFOGENABLE) != FALSE),
               {camera.position, fogOut}, b.Data(k, 3));
    } else {
        b.Copy(b.in.layout->specular >= 0 ? InputRow(ZD_INPUT_SPECULAR) + 3 : b.Constant({0.0f}),
               fogOut, 1);
    }
}

// Where a stage's coordinates come from before any transform: a register row and how many of
// its components are there (-1 and 0 for none). The reflection vector is computed by the first
// stage that generates it and kept in `reflection` for the others.
struct CoordSource {
    int from = -1, present = 0;
};
CoordSource CoordSourceOf(Builder& b, const TransformPlan& plan, const CameraSpace& camera,
                          int stage, int* reflection) {
    switch (plan.generation[stage]) {
    case D3DTSS_TCI_CAMERASPACENORMAL:
        return {camera.normal, 3};
    case D3DTSS_TCI_CAMERASPACEPOSITION:
        return {camera.position, 3};
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
        if (*reflection < 0) {
            *reflection = b.Alloc(3);
            b.Step(ZdReflectionOp(plan.localViewer), {camera.position, camera.normal, *reflection});
        }
        return {*reflection, 3};
    case D3DTSS_TCI_PASSTHRU: {
        const ZdFvfLayout& l = *b.in.layout;
        int set = (int)(b.Ts(stage, D3DTSS_TEXCOORDINDEX) & 0xffff);
        if (set < l.texCount) return {InputRow(ZD_INPUT_TEXCOORD0 + set), l.texSize[set]};
        return {};
    }
    default:
        return {};
    }
}

// The one and zero constants of the coordinates, made when first asked for.
struct CoordConstants {
    Builder& b;
    int one = -1, zero = -1;
    int One() { return one >= 0 ? one : (one = b.Constant({1.0f})); }
    int Zero() { return zero >= 0 ? zero : (zero = b.Constant({0.0f})); }
};

// Texture coordinates, one set per stage: generated or passed through, then transformed.
void EmitTexCoords(Builder& b, const TransformPlan& plan, const CameraSpace& camera) {
    const uint64_t outputs = b.in.outputs;
    CoordConstants k{b};
    int reflection = -1;
    for (int s = 0; s < 8; ++s) {
        if (!plan.stageLive[s]) continue;
        const int out = (int)ZD_VREG_OUTPUT + ZD_VERTEX_TEX + 4 * s;
        const DWORD flags = b.Ts(s, D3DTSS_TEXTURETRANSFORMFLAGS);
        const int count = (int)(flags & 0xff);
        const bool transformed = count >= 1 && count <= 4;
        const int target = transformed ? b.Alloc(4) : out;
        // The source vector: the present components, then 1, then zeros.
        const CoordSource source = CoordSourceOf(b, plan, camera, s, &reflection);
        // Untransformed sets fill only the components the draw reads.
        auto wanted = [&](int c) {
            return transformed || Live(outputs, ZD_VERTEX_TEX + 4 * s + c);
        };
        for (int c = 0; c < source.present;) {
            int run = 0;
            while (c + run < source.present && wanted(c + run)) ++run;
            b.Copy(source.from + c, target + c, run);
            c += run > 0 ? run : 1;
        }
        for (int c = source.present; c < 4; ++c)
            if (wanted(c)) b.Copy(c == source.present ? k.One() : k.Zero(), target + c, 1);
        if (transformed) {
            Matrix t = Of(b.in.textureMatrices[s]);
            b.Step(ZdTransform4Op(), {target, out}, b.Data(&t.m[0][0], 16));
            for (int c = count; c < 4; ++c) b.Copy(k.Zero(), out + c, 1);
        }
    }
}

// User clip planes, carried from world space into the vertices' own.
void EmitClipPlanes(Builder& b, const Matrix& world) {
    ZdVertexProgram& p = b.p;
    const DWORD enabled = b.Rs(D3DRS_CLIPPLANEENABLE);
    for (int i = 0; i < b.in.clipPlaneCount && p.clipDistances < kMaxClipDistances; ++i) {
        if (!(enabled & (1u << i))) continue;
        const float* plane = b.in.clipPlanes[i];
        float model[4];
        for (int r = 0; r < 4; ++r)
            model[r] = world.m[r][0] * plane[0] + world.m[r][1] * plane[1] +
                       world.m[r][2] * plane[2] + world.m[r][3] * plane[3];
        b.Step(ZdPlaneDistanceOp(), {InputRow(ZD_INPUT_POSITION), ZD_VREG_CLIP + p.clipDistances},
               b.Data(model, 4));
        ++p.clipDistances;
    }
}

// The components the program leaves in the processed vertices: those it computes that the
// draw reads.
uint64_t OutputsOf(const TransformPlan& plan, uint64_t reads) {
    uint64_t outputs = 0xfull << ZD_VERTEX_DIFFUSE;
    if (plan.specularLive) outputs |= 0x7ull << ZD_VERTEX_SPECULAR;
    if (plan.fogLive) outputs |= 1ull << (ZD_VERTEX_SPECULAR + 3);
    for (int s = 0; s < 8; ++s)
        if (plan.stageLive[s]) outputs |= 0xfull << (ZD_VERTEX_TEX + 4 * s);
    return outputs & reads;
}

void Build(Builder& b) {
    const TransformPlan plan = PlanOf(b);
    const Matrix world = Of(*b.in.world), view = Of(*b.in.view);
    const Matrix worldView = Multiply(world, view);
    const CameraSpace camera = EmitTransforms(b, plan, worldView);
    EmitColours(b, plan, camera, view);
    EmitFogFactor(b, plan, camera);
    EmitTexCoords(b, plan, camera);
    EmitClipPlanes(b, world);
    b.p.outputs = OutputsOf(plan, b.in.outputs);
}

} // namespace

void ZdBuildFixedFunction(const ZdTransformInputs& in, ZdVertexProgram* out) {
    out->stepCount = 0;
    out->constantRows = 0;
    out->constantFloats = 0;
    out->outputs = 0;
    out->clipDistances = 0;
    out->failed = false;
    Builder b(in, *out);
    Build(b);
}
