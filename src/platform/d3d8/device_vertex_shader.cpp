// The vertex stage of draws through a vertex shader: the declaration's elements are fetched
// from their streams into the input registers, the shader runs over the batch and writes the
// output record that the post stage reads, and the user clip planes (in clip space) are
// evaluated against the shader's position.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/device.h"

static_assert(kVsBlock == kVertexBatch, "the interpreter runs over the vertex stage's batches");

namespace {

// The shader's registers in the vertex stage's register file.
constexpr bool RowsMatchTheRegisterFile(const ZdVsRowMap& m) {
    constexpr int output = ZD_VREG_OUTPUT;
    return m.input == ZD_VREG_INPUT && m.position == ZD_VREG_POSITION &&
           m.diffuse == output + ZD_VERTEX_DIFFUSE && m.specular == output + ZD_VERTEX_SPECULAR &&
           m.fog == output + ZD_VERTEX_SPECULAR + 3 && m.texCoord == output + ZD_VERTEX_TEX &&
           m.scratch >= ZD_VREG_SCRATCH && m.scratch + kVsScratchRows <= ZD_VREG_COUNT;
}
static_assert(RowsMatchTheRegisterFile(ZdVertexShaderRows()),
              "shaders write the output record the post stage reads");

} // namespace

// Prepares the stage for the current shader and draw state (once per state change).
void SoftDevice::BuildShaderStage(const ZdDrawState& state) {
    if (!vertexProgram_) vertexProgram_ = std::make_unique<ZdVertexProgram>();
    ZdVertexProgram& p = *vertexProgram_;
    p.stepCount = 0;
    p.constantRows = 0;
    p.constantFloats = 0;
    p.failed = false;
    // Every component the draw interpolates is copied: the shader wrote it or binding filled
    // its default.
    p.outputs = 0;
    for (int i = 0; i < state.varyingCount; ++i) p.outputs |= 1ull << state.varyings[i].component;
    p.clipDistances = 0;
    const DWORD enabled = rs_[D3DRS_CLIPPLANEENABLE];
    const int planes = (int)std::min<DWORD>(caps_.MaxUserClipPlanes, kMaxClipDistances);
    for (int i = 0; i < planes; ++i)
        if (enabled & (1u << i))
            memcpy(shaderClipPlanes_[p.clipDistances++], clipPlanes_[i], sizeof(float) * 4);
}

// Loads the shader's constants and the rows it leaves unwritten into a register file (once
// per draw: the constants may change between draws of one state).
void SoftDevice::BindShaderStage(ZdVertexWork& w) {
    const ZdVsProgram& program = vertexShader_->program;
    vsValues_.resize(4 * program.constantSources.size() + 4);
    WORD fetched = 0;
    for (const ZdVertexElement& e : vertexShader_->declaration.elements)
        fetched |= (WORD)(1u << e.reg);
    ZdBindVsProgram(program, vsConstants_, fetched, w.reg,
                    reinterpret_cast<float(*)[4]>(vsValues_.data()));
}

// Runs the shader over the batch of w.n vertices from `first` on.
void SoftDevice::RunShaderBatch(ZdVertexWork& w, const ZdStreamData* streams, UINT first) {
    const ZdVertexShader& shader = *vertexShader_;
    ZdFetchVsInputs(shader.declaration, streams, first, w.n, w.reg, ZD_VREG_INPUT);
    const ZdVsContext context = {w.reg, reinterpret_cast<const float(*)[4]>(vsValues_.data()),
                                 vsConstants_};
    ZdRunVsProgram(shader.program, context);
    const float* x = w.reg[ZD_VREG_POSITION];
    const float* y = w.reg[ZD_VREG_POSITION + 1];
    const float* z = w.reg[ZD_VREG_POSITION + 2];
    const float* h = w.reg[ZD_VREG_POSITION + 3];
    for (int d = 0; d < vertexProgram_->clipDistances; ++d) {
        const float* plane = shaderClipPlanes_[d];
        float* out = w.reg[ZD_VREG_CLIP + d];
        for (int i = 0; i < w.n; ++i)
            out[i] = plane[0] * x[i] + plane[1] * y[i] + plane[2] * z[i] + plane[3] * h[i];
    }
}
