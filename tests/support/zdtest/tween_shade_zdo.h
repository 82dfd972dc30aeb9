// The character importer's morph shader as an object file's vertex shader record.
#pragma once

#include "engine/shaders/shaders.h"
#include "zdtest/tween_shade.h"
#include "zdtest/zdo_builder.h"

// "TweenShade" with its two-stream declaration text, as the importer stores it.
inline ZdoVertexShader TweenShadeZdoShader() {
    ZdoVertexShader tween;
    tween.name = "TweenShade";
    tween.flags = 1;
    tween.source = TweenShadeText();
    tween.format = "D3DFVF_XYZ\r\nD3DFVF_NORMAL\r\nD3DFVF_DIFFUSE\r\nD3DFVF_TEX1\r\n";
    tween.declaration = "STREAM 0\r\nREG 0 FLOAT3\r\nREG 1 FLOAT3\r\nREG 2 D3DCOLOR\r\n"
                        "REG 3 FLOAT2\r\nSTREAM 1\r\nREG 4 FLOAT3\r\nREG 5 FLOAT3\r\n"
                        "REG 6 D3DCOLOR\r\nREG 7 FLOAT2\r\nEND\r\n";
    tween.constants = {{0, ZD_VS_CONSTANT_TRANSFORMATION},
                       {4, ZD_VS_CONSTANT_INVERSE_WORLD},
                       {8, ZD_VS_CONSTANT_LIGHT_NORMAL}};
    return tween;
}
