// The builder of pixel programs: register allocation, steps, constants and varyings of one draw
// state. The texture cascade (50_pixel_pipeline.cpp) and pixel shaders (53_pixel_shader.cpp) both
// emit through it.
#pragma once

#include <cstring>
#include <initializer_list>

#include "platform/d3d8/pipeline/50_pixel_pipeline.h"
#include "platform/d3d8/pipeline/52_pixel_stages.h"

// A colour value inside the register file: three consecutive colour registers and an alpha one.
struct ZdColourValue {
    BYTE rgb;
    BYTE alpha;
};

// The state of one build: the output, the register allocator and the cascade's current value.
struct ZdPixelBuilder {
    const ZdPipelineInputs& in;
    ZdResolvedDraw& out;
    ZdDrawState& ds;
    int nextRegister = 0;
    bool failed = false;

    ZdPixelBuilder(const ZdPipelineInputs& inputs, ZdResolvedDraw& resolved)
        : in(inputs), out(resolved), ds(resolved.state) {}

    DWORD Rs(D3DRENDERSTATETYPE state) const { return in.renderStates[state]; }
    DWORD Ts(int stage, D3DTEXTURESTAGESTATETYPE state) const {
        return in.stages[stage].states[state];
    }

    BYTE Alloc(int count) {
        if (nextRegister + count > kRegisterCount) {
            failed = true;
            return 0;
        }
        BYTE r = (BYTE)nextRegister;
        nextRegister += count;
        return r;
    }

    ZdPixelStep& Step(ZdPixelOp op, std::initializer_list<int> regs, const void* data = nullptr) {
        static ZdPixelStep spare;
        if (ds.stepCount >= kMaxSteps) {
            failed = true;
            return spare;
        }
        ZdPixelStep& st = ds.steps[ds.stepCount++];
        st.op = op;
        memset(st.r, kNoRegister, sizeof st.r);
        int i = 0;
        for (int r : regs) st.r[i++] = (BYTE)r;
        st.data = data;
        st.k[0] = st.k[1] = st.k[2] = st.k[3] = 0.0f;
        st.bits = 0;
        return st;
    }

    BYTE Constant(std::initializer_list<float> values) {
        BYTE base = Alloc((int)values.size());
        int offset = 0;
        for (float v : values) {
            if (ds.constantCount >= kMaxConstants) {
                failed = true;
                break;
            }
            ds.constants[ds.constantCount++] = {(BYTE)(base + offset++), v};
        }
        return base;
    }

    BYTE Varying(int component, bool perspective, bool flat) {
        if (ds.varyingCount >= kMaxVaryings) {
            failed = true;
            return 0;
        }
        BYTE reg = Alloc(1);
        ds.varyings[ds.varyingCount++] = {(BYTE)component, reg, perspective && !flat, flat};
        return reg;
    }
};

// Registers of one texture lookup.
struct ZdLookupRegisters {
    BYTE u, v;          // the coordinates the lookup reads
    BYTE lodU, lodV;    // the varyings the level is selected from; kNoRegister for a lookup that
                        // takes the first level (projected or missing coordinates)
    BYTE w;             // the pixel's 1/w, for level selection
    BYTE out;           // four registers for the texel; may overlap u and v
    BYTE lod;           // four registers for level selection, kNoRegister to allocate when needed
    BYTE second;        // four registers for a second level's texel, likewise
    bool fixed = false; // the texel as two registers of fixed pairs (52_pixel_stages.h)
};

// Sets up a stage's sampler from its texture-stage states and emits its lookup, with level
// selection and the blend of two levels where filters and levels ask for them. The texture
// cascade and pixel shaders both sample through it.
void ZdEmitTextureLookup(ZdPixelBuilder& b, int stage, const ZdLookupRegisters& r);
