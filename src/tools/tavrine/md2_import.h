// MD2 models with PCX skins into one-segment morphing objects: the object drawn through the
// two-stream morph shader "TweenShade", and its vertex frames written as an MRP file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/object.h"

#define MD2_HEADER_SIZE 68
#define MD2_FRAME_HEADER_SIZE 40
#define MD2_IDENT 0x32504449 // "IDP2"
#define MD2_VERSION 8

struct MD2_MODEL {
    char skinName[64]; // "%s.pcx" with the project name
    int32_t skinCount;
    int32_t glCommandCount;
    std::vector<int32_t> glCommands;
    int32_t frameCount;
    std::vector<uint8_t> frames; // frame count x frame size bytes, as in the file
    int32_t frameSize;
    int32_t skinWidth;
    int32_t skinHeight;
    int32_t triangleCount;
    int32_t vertexCount;   // (frame size - 40) / 4
    int32_t skinTexture;   // texture-table index of the skin, -1 before it is loaded
    int32_t skinMaterial;  // material index of the skin, -1 before it is loaded
    // Every frame's vertices, frame f's from f x vertex count, until the MRP is written: one
    // block for all frames.
    std::vector<ZD_VERTEX> frameVertices;
};

// Reads a model from bytes in memory; null with the reason in *error for a damaged file.
MD2_MODEL* ReadMd2Model(const uint8_t* data, size_t size, const char* skinName, const char** error);
// Opens "%s.md2" (library entry or file) and names its skin "%s.pcx" after the base name; null
// with the reason in *error.
MD2_MODEL* OpenMd2Model(const char* fileName, const char* baseName, const char** error);
void FreeMd2Model(MD2_MODEL* model);

// Loads the skin into a texture and a material (reused when one of that name exists) and makes
// sure the "TweenShade" shader exists; false with the reason in *error.
bool LoadMd2Skin(MD2_MODEL* model, const char** error);
// The one-segment object of frame 0 with the faces of the GL commands; null with the reason.
ZD_OBJECT* BuildMd2Object(MD2_MODEL* model, const char** error);
// Gives every frame's vertices their own normals; the object is left with frame 0 and its normals.
void ComputeMd2FrameNormals(int32_t frameCount, ZD_OBJECT* obj, MD2_MODEL* model);
// Writes "%s.mrp" and "%s.zdo"; false with the reason.
bool WriteMd2MorphFiles(const char* name, ZD_OBJECT* obj, MD2_MODEL* model, const char** error);
// The MRP bytes of the model's frames.
std::vector<uint8_t> BuildMd2MorphData(const MD2_MODEL* model);
// Appends the "TweenShade" record when none exists and creates its device shader.
void CreateTweenShader();
