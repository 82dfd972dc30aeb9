// Shader code for tests: assembly text through our assembler.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3dx8/d3dx8.h"
#include "zdtest/tween_shade.h"

// The code of a shader text; empty (and a test failure with the errors) when it does not
// assemble.
inline std::vector<DWORD> ShaderCode(const std::string& text) {
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.data(), (UINT)text.size(), 0, nullptr, &code, &errors);
    std::vector<DWORD> words;
    if (errors) {
        ADD_FAILURE() << text << "\n" << static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    if (SUCCEEDED(hr) && code) {
        const DWORD* p = static_cast<const DWORD*>(code->GetBufferPointer());
        words.assign(p, p + code->GetBufferSize() / sizeof(DWORD));
        code->Release();
    }
    return words;
}
