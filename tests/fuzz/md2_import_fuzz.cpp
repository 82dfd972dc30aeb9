// Fuzz harness of the MD2 import: any bytes as an MD2 model with a good skin are refused with a
// reason, or become a one-segment object whose faces name the model's vertices, a morph file of
// every frame and an object file that reads back with the same counts; nothing is left
// allocated.
#include "chars_fuzz.h"
#include "engine/scene/object.h"
#include "engine/shaders/shaders.h"
#include "engine/zdo_reader.h"
#include "fuzz_support.h"
#include "tools/tavrine/md2_import.h"
#include "zdtest/hostile_files.h"
#include "zdtest/image_builders.h"
#include "zdtest/md2_builder.h"

namespace {

// The skin every input is imported with, written once into the harness's folder.
void WriteSkin() {
    static bool written = false;
    if (written) return;
    written = true;
    std::vector<uint8_t> palette(768, 0);
    palette[3] = palette[4] = palette[5] = 255;
    const std::vector<uint8_t> skin =
        PcxBuilder(2, 2, 2).Rows({1, 0, 0, 1}, 2, 2, 2, 1).Palette(palette).bytes;
    FuzzWriteFile("SKIN.pcx", skin.data(), skin.size());
}

// The object and the model agree: one segment of the model's vertices, faces within the header's
// count naming vertices of the segment.
void CheckObject(const ZD_OBJECT* obj, const MD2_MODEL* model) {
    FUZZ_CHECK(obj->segmentCount == 1);
    const ZD_SEGMENT& seg = obj->segments[0];
    FUZZ_CHECK(seg.vertexCount == model->vertexCount);
    FUZZ_CHECK(seg.faceCount >= 1 && seg.faceCount <= model->triangleCount);
    for (int32_t f = 0; f < seg.faceCount; ++f)
        for (int k = 0; k < 3; ++k) {
            const int32_t corner = seg.faces[f].cornerIndex[k];
            FUZZ_CHECK(corner >= 0 && corner < seg.vertexCount);
            FUZZ_CHECK(seg.faces[f].corner[k] == &seg.vertices[corner]);
        }
}

// The written files: the morph file holds every frame, the object file reads back with the
// object's counts.
void CheckWrittenFiles(const ZD_OBJECT* obj, const MD2_MODEL* model) {
    FILE* mrp = fopen("INPUT.mrp", "rb");
    FUZZ_CHECK(mrp != nullptr);
    fseek(mrp, 0, SEEK_END);
    FUZZ_CHECK(ftell(mrp) == 11 + (long)model->frameCount * (4 + 9 * (long)model->vertexCount));
    fclose(mrp);
    ZD_OBJECT* back = LoadZDO("INPUT.zdo", 0);
    FUZZ_CHECK(back != nullptr);
    FUZZ_CHECK(back->segmentCount == 1);
    FUZZ_CHECK(back->segments[0].vertexCount == obj->segments[0].vertexCount);
    FUZZ_CHECK(back->segments[0].faceCount == obj->segments[0].faceCount);
    ZD_FreeObject(back);
}

} // namespace

std::string FuzzSeedsMissed() {
    return FuzzNotReached({"an object built and written"});
}

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    Md2Builder five;
    Md2Builder::Frame f;
    for (uint8_t i = 0; i < 5; ++i) f.vertices.push_back({i, (uint8_t)(i * i), (uint8_t)(3 * i)});
    five.AddFrame(f);
    std::vector<Md2Builder::Corner> corners;
    for (int i = 0; i < 5; ++i) corners.push_back({0.25f * i, 1 - 0.25f * i, i});
    five.Strip(corners).Fan(corners);
    five.triangleCount = 4;
    return {Md2TwoFrameSquare().Build(), five.Build()};
}

std::vector<std::vector<uint8_t>> FuzzHostileInputs() {
    std::vector<std::vector<uint8_t>> inputs = HostileInputs(HOSTILE_MD2);
    for (Md2Damage& damaged : Md2DamagedModels(Md2TwoFrameSquare().Build()))
        inputs.push_back(std::move(damaged.file));
    return inputs;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharsFuzzBegin();
    WriteSkin();
    const char* error = nullptr;
    MD2_MODEL* model = ReadMd2Model(data, size, "SKIN.pcx", &error);
    FUZZ_CHECK((model == nullptr) == (error != nullptr));
    if (model) {
        FUZZ_CHECK(model->vertexCount == (model->frameSize - MD2_FRAME_HEADER_SIZE) / 4);
        FUZZ_CHECK(model->frameVertices.size() == (size_t)model->frameCount * model->vertexCount);
        ZD_OBJECT* obj = BuildMd2Object(model, &error);
        // The skin is good: only GL commands that make no face refuse the model here.
        FUZZ_CHECK(obj != nullptr || error != nullptr);
        if (obj) {
            FuzzReached("an object built and written");
            CheckObject(obj, model);
            ComputeMd2FrameNormals(model->frameCount, obj, model);
            FUZZ_CHECK(WriteMd2MorphFiles("INPUT", obj, model, &error));
            CheckWrittenFiles(obj, model);
            ZD_FreeObject(obj);
        }
        FreeMd2Model(model);
    }
    ZD_DeleteVertexShader(ZD_FindVertexShader("TweenShade"));
    CharsFuzzEnd(size);
    return 0;
}
