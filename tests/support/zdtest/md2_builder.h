// Builds small MD2 models in code: frames of byte vertices with their scale and translation, GL
// command strips and fans, and a header whose fields a test may change to make a damaged file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Md2Builder {
    struct Frame {
        std::array<float, 3> scale{1, 1, 1};
        std::array<float, 3> translate{0, 0, 0};
        std::vector<std::array<uint8_t, 3>> vertices;
    };
    struct Corner {
        float s, t;
        int32_t vertex;
    };
    std::vector<Frame> frames;
    // Each command: its corners, as a strip or (fan) a fan.
    std::vector<std::pair<bool, std::vector<Corner>>> commands;
    int32_t triangleCount = -1; // -1: the faces the commands make
    int32_t skinWidth = 4, skinHeight = 4;

    Md2Builder& AddFrame(const Frame& frame);
    Md2Builder& Strip(const std::vector<Corner>& corners);
    Md2Builder& Fan(const std::vector<Corner>& corners);
    // The file: header, one skin name, triangles (zero), frames, GL commands ending with 0.
    std::vector<uint8_t> Build() const;
};

// A square of four vertices in two frames (the second moved and scaled), one strip and one fan.
Md2Builder Md2TwoFrameSquare();

// Header field n (0 ident ... 16 end offset) of a built file, read and written.
int32_t Md2Field(const std::vector<uint8_t>& file, int n);
void SetMd2Field(std::vector<uint8_t>& file, int n, int32_t value);

// A damaged variant of a model and what is wrong with it.
struct Md2Damage {
    std::string what;
    std::vector<uint8_t> file;
};
// Variants of a good built model (one strip or fan first) that a reader must refuse: every header
// count and offset out of range, the file cut short, GL commands beyond their list, naming a
// vertex the frames lack, giving a texture coordinate that is no number, or without their
// terminating zero.
std::vector<Md2Damage> Md2DamagedModels(const std::vector<uint8_t>& good);
