// Character motion data files built in code.
#include "zdtest/motion_builders.h"

#include <cstring>

#include "zdtest/zdo_builder.h"

namespace {

void WriteKeys(ZdoWriter& w, const std::vector<MotionKey>& keys, int values, bool bones) {
    w.U32((uint32_t)keys.size());
    for (const MotionKey& k : keys) {
        w.I32(k.frame);
        // An ANM key adds a u16 of flags and five spline floats between the frame and the values.
        // An ANB key has neither.
        if (!bones) w.U16(k.flags).Floats(k.spline, 5);
        // Writes the first `values` entries, so position and scale keys leave out value[3].
        w.Floats(k.value, values);
    }
}

} // namespace

std::vector<uint8_t> BuildMotionFile(const std::vector<MotionRecord>& motions, bool bones) {
    ZdoWriter w;
    // The three magic bytes have no terminator, so the motion count starts at offset 3.
    w.Raw({'A', 'N', bones ? (uint8_t)'B' : (uint8_t)'M'});
    w.U32((uint32_t)motions.size());
    for (const MotionRecord& m : motions) {
        // The name field is zero-filled, 25 bytes. A name of 25 or more characters fills it with
        // no NUL left.
        std::vector<uint8_t> name(25, 0);
        memcpy(name.data(), m.name.data(), m.name.size() < 25 ? m.name.size() : 25);
        w.Raw(name);
        // The track count comes at 3 + 4 + 25, ahead of the frame count.
        w.U32((uint32_t)m.tracks.size()).I32(m.frames);
        for (const MotionTrack& t : m.tracks) {
            // Each track writes its rotations first, then positions, then scales.
            WriteKeys(w, t.rotations, 4, bones);
            WriteKeys(w, t.positions, 3, bones);
            WriteKeys(w, t.scales, 3, bones);
        }
    }
    return w.bytes;
}

std::vector<uint8_t> BuildMorphFile(const std::vector<MorphFrame>& frames, int32_t vertexCount) {
    ZdoWriter w;
    w.Raw({'M', 'R', 'P'});
    // The vertexCount written in the header is never checked against the vertices each frame
    // holds.
    w.U32((uint32_t)frames.size()).I32(vertexCount);
    for (const MorphFrame& f : frames) {
        w.I32(f.frame);
        for (const MorphVertex& v : f.vertices)
            w.I16(v.x).I16(v.y).I16(v.z).U8((uint8_t)v.nx).U8((uint8_t)v.ny).U8((uint8_t)v.nz);
    }
    return w.bytes;
}

std::vector<uint8_t>
BuildWeightsFile(const std::vector<std::vector<std::vector<WeightInfluence>>>& records) {
    ZdoWriter w;
    w.U32((uint32_t)records.size());
    for (const auto& record : records) {
        w.U32((uint32_t)record.size());
        for (const auto& vertex : record) {
            w.U32((uint32_t)vertex.size());
            // Each influence takes 20 bytes: the bone, then three coordinates and the weight.
            for (const WeightInfluence& i : vertex)
                w.I32(i.bone).F32(i.x).F32(i.y).F32(i.z).F32(i.weight);
        }
    }
    return w.bytes;
}
