// The software device's shader objects: creation from declarations and shader code, handles,
// deletion, the current shaders and their constants.
#include <cstring>

#include "platform/d3d8/device.h"

namespace {

// Copies a stored token list for the Get...Function and Get...Declaration calls.
HRESULT CopyTokens(const std::vector<DWORD>& tokens, void* data, DWORD* size) {
    // Follows the two-call size query: a null data pointer only reports the byte size, a buffer
    // too small gets the needed size with D3DERR_MOREDATA, and otherwise the tokens are copied.
    // For example, 10 tokens are 40 bytes, so a caller offering 32 gets 40 back and copies
    // nothing.
    if (!size) return D3DERR_INVALIDCALL;
    const DWORD bytes = (DWORD)(tokens.size() * sizeof(DWORD));
    if (!data) {
        *size = bytes;
        return D3D_OK;
    }
    if (*size < bytes) {
        *size = bytes;
        return D3DERR_MOREDATA;
    }
    memcpy(data, tokens.data(), bytes);
    *size = bytes;
    return D3D_OK;
}

} // namespace

// ---- Vertex shaders and FVF codes ----

HRESULT SoftDevice::CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction,
                                       DWORD* pHandle, DWORD Usage) {
    // Once the pointer is known, the handle is set to 0 before any other check, so every later
    // failure leaves the caller holding 0 rather than an old value.
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = 0;
    // Declarations without a function (fixed-function vertex processing fed through a
    // declaration) are not carried out by this device.
    if (!pDeclaration || !pFunction || (Usage & ~(DWORD)D3DUSAGE_SOFTWAREPROCESSING))
        return D3DERR_INVALIDCALL;
    auto shader = std::make_unique<ZdVertexShader>();
    if (!ZdParseVertexDeclaration(pDeclaration, &shader->declaration)) return D3DERR_INVALIDCALL;
    // streamMask holds one bit per stream the declaration reads, so any bit at or above MaxStreams
    // survives the shift. With MaxStreams 4 and streams 0 and 4 used, 0b10001 >> 4 is 1 and
    // creation fails.
    if (shader->declaration.streamMask >> caps_.MaxStreams) return D3DERR_INVALIDCALL;
    // Each of the 16 streams' per-vertex byte totals from the declaration must fit the stride cap.
    for (UINT s = 0; s < 16; ++s)
        if (shader->declaration.streamBytes[s] > caps_.MaxStreamStride) return D3DERR_INVALIDCALL;
    // Software vertex processing runs every version we know; hardware processing what the
    // profile's card reports.
    const bool software = (Usage & D3DUSAGE_SOFTWAREPROCESSING) ||
                          (creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    // Hardware processing is limited to the version in caps_; software processing accepts up to
    // 1.1.
    const DWORD maxVersion = software ? D3DVS_VERSION(1, 1) : caps_.VertexShaderVersion;
    // The true argument marks vertex code; CreatePixelShader passes false.
    if (!ZdDecodeShader(pFunction, true, maxVersion, &shader->code)) return D3DERR_INVALIDCALL;
    ZdBuildVsProgram(shader->code, ZdVertexShaderRows(), &shader->program);
    // The counter is shared with pixel shaders; shifting it left and setting bit 0 makes every
    // vertex handle odd. For example, counter 5 gives handle 11 and the counter moves on to 6.
    const DWORD handle = (nextShaderHandle_++ << 1) | 1;
    vertexShaders_[handle] = std::move(shader);
    *pHandle = handle;
    return D3D_OK;
}

HRESULT SoftDevice::SetVertexShader(DWORD Handle) {
    // Shader handles have bit 0 set; flexible-vertex-format codes never do.
    if (Handle & 1) {
        // An odd handle that names no vertex shader fails and leaves the current shader, FVF and
        // constants as they were.
        auto it = vertexShaders_.find(Handle);
        if (it == vertexShaders_.end()) return D3DERR_INVALIDCALL;
        const ZdVertexShader& shader = *it->second;
        // Constants of the declaration and of the shader's def instructions load now.
        for (const auto& [reg, value] : shader.declaration.constants)
            memcpy(vsConstants_[reg], value.data(), sizeof(float) * 4);
        // Def values are written after the declaration's constants, so a def wins when both name
        // the same register.
        for (const auto& [reg, value] : shader.program.defs)
            memcpy(vsConstants_[reg], value.data(), sizeof(float) * 4);
        // Setting the same shader again keeps the cached draw state but still reloads its
        // constants.
        if (vertexShader_ != &shader || fvf_ != Handle) drawState_ = nullptr;
        vertexShader_ = &shader;
        fvf_ = Handle;
        // A shader's inputs come from its declaration, so the FVF layout is cleared.
        memset(&layout_, 0, sizeof layout_);
        return D3D_OK;
    }
    ZdFvfLayout layout;
    // The code is parsed into a local first, so an invalid FVF leaves the current state untouched.
    if (!ZdParseFvf(Handle, &layout)) return D3DERR_INVALIDCALL;
    // A shader handle is odd and an FVF code is not, so switching from a shader to any FVF always
    // clears the draw state.
    if (Handle != fvf_) drawState_ = nullptr;
    vertexShader_ = nullptr;
    fvf_ = Handle;
    layout_ = layout;
    return D3D_OK;
}

HRESULT SoftDevice::GetVertexShader(DWORD* pHandle) {
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = fvf_;
    return D3D_OK;
}

HRESULT SoftDevice::DeleteVertexShader(DWORD Handle) {
    auto it = vertexShaders_.find(Handle);
    if (it == vertexShaders_.end()) return D3DERR_INVALIDCALL;
    // Deleting the bound shader also clears fvf_ and the cached draw state, so no draw goes
    // through the erased object.
    if (vertexShader_ == it->second.get()) {
        vertexShader_ = nullptr;
        fvf_ = 0;
        drawState_ = nullptr;
    }
    vertexShaders_.erase(it);
    return D3D_OK;
}

HRESULT SoftDevice::SetVertexShaderConstant(DWORD Register, const void* pConstantData,
                                            DWORD ConstantCount) {
    // Widening to 64 bits stops the sum from wrapping. In 32 bits, Register 0xffffffff plus 2
    // would wrap to 1 and pass. Each constant is 16 bytes, four floats, and a count of 0 copies
    // nothing but still succeeds.
    if (!pConstantData || (uint64_t)Register + ConstantCount > kVertexShaderConstants)
        return D3DERR_INVALIDCALL;
    memcpy(vsConstants_[Register], pConstantData, 16 * (size_t)ConstantCount);
    return D3D_OK;
}

HRESULT SoftDevice::GetVertexShaderConstant(DWORD Register, void* pConstantData,
                                            DWORD ConstantCount) {
    if (!pConstantData || (uint64_t)Register + ConstantCount > kVertexShaderConstants)
        return D3DERR_INVALIDCALL;
    memcpy(pConstantData, vsConstants_[Register], 16 * (size_t)ConstantCount);
    return D3D_OK;
}

HRESULT SoftDevice::GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) {
    auto it = vertexShaders_.find(Handle);
    if (it == vertexShaders_.end()) return D3DERR_INVALIDCALL;
    return CopyTokens(it->second->declaration.tokens, pData, pSizeOfData);
}

HRESULT SoftDevice::GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) {
    auto it = vertexShaders_.find(Handle);
    if (it == vertexShaders_.end()) return D3DERR_INVALIDCALL;
    return CopyTokens(it->second->code.tokens, pData, pSizeOfData);
}

// ---- Pixel shaders ----

HRESULT SoftDevice::CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) {
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = 0;
    ZdDecodedShader code;
    if (!pFunction || !ZdDecodeShader(pFunction, false, caps_.PixelShaderVersion, &code))
        return D3DERR_INVALIDCALL;
    // Pixel handles keep bit 0 clear. Because they come from the same counter, they never equal a
    // vertex handle; for example, counter 6 gives 12.
    const DWORD handle = nextShaderHandle_++ << 1;
    pixelShaders_[handle] = ZdMakePixelShader(std::move(code));
    *pHandle = handle;
    return D3D_OK;
}

HRESULT SoftDevice::SetPixelShader(DWORD Handle) {
    const ZdPixelShaderProgram* program = nullptr;
    // Handle 0 unbinds the pixel shader: the program stays null and no constants load.
    if (Handle != 0) {
        auto it = pixelShaders_.find(Handle);
        if (it == pixelShaders_.end()) return D3DERR_INVALIDCALL;
        program = it->second.get();
        // The shader's def instructions load their constants now.
        for (const ZdShaderOp& op : program->code.ops)
            if (op.opcode == D3DSIO_DEF)
                memcpy(psConstants_[op.dest.number], op.def, sizeof op.def);
    }
    pixelShader_ = Handle;
    pixelShaderProgram_ = program;
    // The draw state is dropped on every call, even when the same handle is set again.
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetPixelShader(DWORD* pHandle) {
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = pixelShader_;
    return D3D_OK;
}

HRESULT SoftDevice::DeletePixelShader(DWORD Handle) {
    auto it = pixelShaders_.find(Handle);
    if (it == pixelShaders_.end()) return D3DERR_INVALIDCALL;
    // Deleting the bound pixel shader unbinds it first, so neither pixelShader_ nor
    // pixelShaderProgram_ points at the erased entry.
    if (pixelShader_ == Handle) {
        pixelShader_ = 0;
        pixelShaderProgram_ = nullptr;
        drawState_ = nullptr;
    }
    pixelShaders_.erase(it);
    return D3D_OK;
}

HRESULT SoftDevice::SetPixelShaderConstant(DWORD Register, const void* pConstantData,
                                           DWORD ConstantCount) {
    if (!pConstantData || (uint64_t)Register + ConstantCount > kPixelShaderConstants)
        return D3DERR_INVALIDCALL;
    memcpy(psConstants_[Register], pConstantData, 16 * (size_t)ConstantCount);
    // The draw state folds the constants into the shader's steps.
    if (pixelShaderProgram_) drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetPixelShaderConstant(DWORD Register, void* pConstantData,
                                           DWORD ConstantCount) {
    if (!pConstantData || (uint64_t)Register + ConstantCount > kPixelShaderConstants)
        return D3DERR_INVALIDCALL;
    memcpy(pConstantData, psConstants_[Register], 16 * (size_t)ConstantCount);
    return D3D_OK;
}

HRESULT SoftDevice::GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) {
    auto it = pixelShaders_.find(Handle);
    if (it == pixelShaders_.end()) return D3DERR_INVALIDCALL;
    return CopyTokens(it->second->code.tokens, pData, pSizeOfData);
}
