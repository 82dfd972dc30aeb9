// Shader suites: builders of shader records from text on a started engine.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/shaders/shaders.h"
#include "zdtest/recording_engine_fixture.h"

class ShaderTest : public RecordingEngineFixture {
  protected:
    // A tracked copy of a text with its terminator.
    static char* Text(const std::string& text, int32_t* size) {
        char* copy = (char*)ZD_MALLOC(text.size() + 1);
        memcpy(copy, text.c_str(), text.size() + 1);
        *size = (int32_t)text.size() + 1;
        return copy;
    }
    static ZD_SHADER_CONSTANT* Constants(const std::vector<ZD_SHADER_CONSTANT>& constants,
                                         int32_t* count) {
        *count = (int32_t)constants.size();
        if (constants.empty()) return nullptr;
        auto* copy = (ZD_SHADER_CONSTANT*)ZD_MALLOC(sizeof(ZD_SHADER_CONSTANT) * constants.size());
        memcpy(copy, constants.data(), sizeof(ZD_SHADER_CONSTANT) * constants.size());
        return copy;
    }
    // A new vertex-shader record as the object reader fills one.
    static ZD_VERTEX_SHADER* VertexShader(const char* name, const std::string& source,
                                          uint32_t flags = 1, const std::string& declaration = "",
                                          const std::vector<ZD_SHADER_CONSTANT>& constants = {}) {
        ZD_VERTEX_SHADER* s = ZD_NewVertexShader();
        strncpy(s->name, name, sizeof(s->name) - 1);
        s->source = Text(source, &s->sourceSize);
        s->flags = flags;
        s->vertexFormatText = Text("", &s->vertexFormatSize);
        s->declarationText = Text(declaration, &s->declarationSize);
        s->constants = Constants(constants, &s->constantCount);
        return s;
    }
    static ZD_PIXEL_SHADER* PixelShader(const char* name, const std::string& source,
                                        const std::vector<ZD_SHADER_CONSTANT>& constants = {}) {
        ZD_PIXEL_SHADER* s = ZD_NewPixelShader();
        strncpy(s->name, name, sizeof(s->name) - 1);
        s->source = Text(source, &s->sourceSize);
        s->constants = Constants(constants, &s->constantCount);
        return s;
    }
};

// A constant of a shader's list: its register, type and four values.
inline ZD_SHADER_CONSTANT Constant(int32_t reg, int32_t type, float a, float b = 0, float c = 0,
                                   float d = 0) {
    return ZD_SHADER_CONSTANT{reg, type, {a, b, c, d}};
}

// A vertex shader that transforms by c0..c3 and passes colour and coordinates on.
inline const char* PassThroughVertexShader() {
    return "vs.1.1\n"
           "dp4 oPos.x, v0, c0\n"
           "dp4 oPos.y, v0, c1\n"
           "dp4 oPos.z, v0, c2\n"
           "dp4 oPos.w, v0, c3\n"
           "mov oD0, v2\n"
           "mov oT0.xy, v3\n";
}

// A pixel shader that multiplies the colour by constant c1.
inline const char* TintPixelShader() {
    return "ps.1.1\n"
           "mul r0, v0, c1\n";
}
