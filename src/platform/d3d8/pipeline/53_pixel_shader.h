// Pixel shaders in the pixel pipeline: a shader is decoded once when it is created; each draw
// state emits it as steps of the pixel program in place of the texture cascade, with its
// constants folded into the steps.
#pragma once

#include <memory>

#include "platform/d3d8/pipeline/14_shader_decode.h"
#include "platform/d3d8/pipeline/51_pixel_builder.h"

// A pixel shader as the device keeps it.
struct ZdPixelShaderProgram {
    ZdDecodedShader code;
    bool readsSpecular = false; // reads v1
    bool kills = false;         // has texkill
    bool replacesDepth = false; // has texdepth or texm3x2depth
    BYTE coordinateStages = 0;  // bit per texture stage whose coordinates the shader reads
    BYTE sampledStages = 0;     // bit per texture stage the shader samples
};

// Builds a program from decoded pixel-shader code.
std::shared_ptr<const ZdPixelShaderProgram> ZdMakePixelShader(ZdDecodedShader code);

// Memory the emission of a shader takes for its step operands (the caller keeps it alive as
// long as the draw state).
size_t ZdPixelShaderStorageBytes(const ZdPixelShaderProgram& shader);

// What a shader reads from and leaves to the rest of the pixel program.
struct ZdPixelShaderContext {
    ZdColourValue diffuse, specular; // v0, v1
    BYTE w;                          // 1 / rhw
    BYTE zero;                       // a register that holds 0
    BYTE texCoord[8];                // first of four varyings per texture stage, or kNoRegister
    BYTE keep[3]; // registers the pipeline reads after the shader, or kNoRegister
    // A shader that replaces the depth is depth-tested after it ran (when the draw tests
    // depth): the test step, its data and the quantized-depth register it fills.
    ZdPixelOp lateDepthTest;
    const void* lateDepthData;
    BYTE zq;
};

// Declares the varyings of the texture coordinates the shader reads (before the interpolation
// step); fills `ctx->texCoord`.
void ZdDeclarePixelShaderVaryings(ZdPixelBuilder& b, const ZdPixelShaderProgram& shader,
                                  ZdPixelShaderContext* ctx);

// Emits the shader; returns where its result (r0, saturated) is. Pixels it kills are removed,
// together with the `keep` registers.
ZdColourValue ZdEmitPixelShader(ZdPixelBuilder& b, const ZdPixelShaderProgram& shader,
                                const ZdPixelShaderContext& ctx);
