// Software lighting against hand-computed colours, and the space of the turned normals that the
// specular term reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/matrix.h"
#include "render/lighting.h"
#include "zdtest/render_fixture.h"

namespace {

// Fixture for the lighting tests. SetUp gives each test its own light set, a material and the
// ambient colour, and TearDown frees that set. OnlyLight then narrows the set to a single light
// that a case can fill in.
class Lighting : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZD_InitLightSet(&zdLightState.activeLights, 4);
        // In the expected colours, the last three values act as the colour a lit surface adds to
        // the ambient. A white light of intensity 1 facing the surface gives 10 + 200, 20 + 100,
        // 30 + 50 = (210, 120, 80).
        const int index = AddMaterial("lit", 5, 200, 100, 50);
        material = &zdMaterials.materials[index];
        // The specular rows add this colour to the ambient. At power 1, head on, the result is
        // (50, 100, 150).
        material->specular[0] = 40;
        material->specular[1] = 80;
        material->specular[2] = 120;
        // The lighting calls read the material through the render state, so it must be bound here
        // as well as created.
        zdRenderState.material = material;
        // Every expected colour is at least this ambient (10, 20, 30), whenever no light reaches
        // the surface.
        ZD_SetAmbientLight(10, 20, 30);
    }
    void TearDown() override {
        // The set is freed before the base fixture tears down, the reverse of the order in SetUp.
        ZD_FreeLightSet(&zdLightState.activeLights);
        RenderFixture::TearDown();
    }
    // One active light of a type, enabled, white, intensity 1 (stored as 1/1024).
    ZD_LIGHT& OnlyLight(int type) {
        ZD_LIGHT_SET& set = zdLightState.activeLights;
        // With a count of 1, only lights[0] is read, however many lights the set was built for.
        set.count = 1;
        ZD_LIGHT& light = set.lights[0];
        // Resetting the whole light keeps fields that one case set out of the next case. A case
        // that gives no direction, position or spot direction gets zeros.
        light = ZD_LIGHT{};
        light.type = type;
        light.enabled = 1;
        // The comments in the cases multiply intensity by 1024, so 1/1024 works out to a factor of
        // 1.
        light.intensity = 1.0f / 1024.0f;
        for (float& c : light.colour) c = 1;
        return light;
    }
    ZD_MATERIAL* material = nullptr;
};

struct Colour {
    float r, g, b;
};

// Wrapping in do-while(0) makes the macro act as one statement. The expected colour is evaluated
// once into e_. The 0.05 tolerance covers rounding in the fixed-point dot products.
#define EXPECT_COLOUR(expected)                                                                    \
    do {                                                                                           \
        const Colour e_ = (expected);                                                              \
        EXPECT_NEAR(zdRenderState.colour[0], e_.r, 0.05f);                                         \
        EXPECT_NEAR(zdRenderState.colour[1], e_.g, 0.05f);                                         \
        EXPECT_NEAR(zdRenderState.colour[2], e_.b, 0.05f);                                         \
    } while (0)

} // namespace

TEST_F(Lighting, FacesAgainstHandComputedColours) {
    ZD_FACE face = {};
    // With 1024 = 1.0, this normal is a unit vector along +z, facing the directional lights of the
    // first cases.
    face.normal[2] = 1024;
    ZD_SCREEN_VERTEX corner = CameraPoint(0, 0, 10);
    // Face lighting takes its position from the first screen vertex, at depth 10. A point light at
    // (0, 0, 13) is therefore at distance 3.
    zdRenderState.sv[0] = &corner;

    // No light: the ambient colour, at least 1.
    zdLightState.activeLights.count = 0;
    ZD_LightFace(&face);
    EXPECT_COLOUR((Colour{10, 20, 30}));
    ZD_SetAmbientLight(0, 0, 0);
    ZD_LightFace(&face);
    EXPECT_COLOUR((Colour{1, 1, 1}));
    // The ambient is restored so that every case below adds to (10, 20, 30).
    ZD_SetAmbientLight(10, 20, 30);

    // Worked rows: at distance 3, I = 0.2 gives 10 + 40, 20 + 20, 30 + 10. At (0, 3, 14), the
    // distance sqrt(9 + 16) = 5 equals the range, so I = 0. At distance 0, I = 0.5 gives (110, 70,
    // 55). A light colour of 4 gives 10 + 800 and 20 + 400, both clamped to 255, but 30 + 200 =
    // 230 stays below the clamp.
    const struct {
        const char* what;
        int type;
        int32_t direction[3]; // directional: towards the light, 1024 = 1.0
        float position[3];    // others: camera space
        float range, falloff;
        float colour[3];
        uint8_t faceFlags;
        int16_t normalZ;
        Colour expected;
    } cases[] = {
        // d = 1024 x 1024 >> 10 = 1024, I = 1024 / 1024: the material colour.
        {"directional, facing", 0, {0, 0, 1024}, {}, 0, 0, {1, 1, 1}, 0, 1024, {210, 120, 80}},
        {"directional, coloured light",
         0,
         {0, 0, 1024},
         {},
         0,
         0,
         {0.5f, 1, 2},
         0,
         1024,
         {110, 120, 130}},
        // Half-way round (724 = 1024 x cos 45): d = 724 x 1024 >> 10 = 724.
        {"directional, at 45 degrees",
         0,
         {0, 724, 724},
         {},
         0,
         0,
         {1, 1, 1},
         0,
         1024,
         {10 + 200 * 724 / 1024.0f, 20 + 100 * 724 / 1024.0f, 30 + 50 * 724 / 1024.0f}},
        {"directional, facing away", 0, {0, 0, 1024}, {}, 0, 0, {1, 1, 1}, 0, -1024, {10, 20, 30}},
        {"directional, facing away, two-sided",
         0,
         {0, 0, 1024},
         {},
         0,
         0,
         {1, 1, 1},
         ZD_FACE_TWO_SIDED,
         -1024,
         {210, 120, 80}},
        // I = (5 - 3) x 0.1 = 0.2.
        {"point at distance 3", 1, {}, {0, 0, 13}, 5, 0.1f, {1, 1, 1}, 0, 1024, {50, 40, 40}},
        {"point at its range", 1, {}, {0, 3, 14}, 5, 0.1f, {1, 1, 1}, 0, 1024, {10, 20, 30}},
        {"point beyond its range", 1, {}, {0, 0, 16}, 5, 0.1f, {1, 1, 1}, 0, 1024, {10, 20, 30}},
        {"point at distance 0", 1, {}, {0, 0, 10}, 5, 0.1f, {1, 1, 1}, 0, 1024, {110, 70, 55}},
        {"spot: no cone for faces", 2, {}, {0, 0, 13}, 5, 0.1f, {1, 1, 1}, 0, 1024, {50, 40, 40}},
        {"clamped to 255", 0, {0, 0, 1024}, {}, 0, 0, {4, 4, 4}, 0, 1024, {255, 255, 230}},
        {"a channel that is not a number is dark",
         0,
         {0, 0, 1024},
         {},
         0,
         0,
         {kNaN, 1, 1},
         0,
         1024,
         {1, 120, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh light, and the face's flags and normal are overwritten
        // too, so no case depends on the one before it.
        ZD_LIGHT& light = OnlyLight(c.type);
        for (int i = 0; i < 3; ++i) {
            light.direction[i] = c.direction[i];
            light.viewPosition[i] = c.position[i];
            light.colour[i] = c.colour[i];
        }
        light.range = c.range;
        light.falloff = c.falloff;
        face.flags = c.faceFlags;
        face.normal[2] = c.normalZ;
        // The result lands in zdRenderState.colour, which is what EXPECT_COLOUR reads.
        ZD_LightFace(&face);
        EXPECT_COLOUR(c.expected);
    }
    // A disabled light adds nothing.
    OnlyLight(0).direction[2] = 1024;
    // The light is otherwise a facing white light, so only the disabled flag keeps the colour at
    // the ambient.
    zdLightState.activeLights.lights[0].enabled = 0;
    face.normal[2] = 1024;
    ZD_LightFace(&face);
    EXPECT_COLOUR((Colour{10, 20, 30}));
}

TEST_F(Lighting, VerticesAgainstHandComputedColours) {
    ZD_VERTEX vertex = {};
    ZD_SCREEN_VERTEX screen = CameraPoint(0, 0, 10);
    const float kRoot2 = std::sqrt(2.0f);
    const float cosHalfOne = std::cos(0.5f), cosOne = std::cos(1.0f);
    // A spot light at the origin shining along +z onto a vertex 45 degrees off its axis:
    // c = cos 45; between the cones (full angles 1 and 2) the factor is
    // (c - cos 1) / (cos 0.5 - cos 1).
    const float factor45 = (1 / kRoot2 - cosOne) / (cosHalfOne - cosOne);
    // The square of the fixed-point cos 45 (724 / 1024), about 0.4999. At power 2 it gives roughly
    // 10 + 20, 20 + 40, 30 + 60.
    const float kSquare45 = (724.0f / 1024) * (724.0f / 1024);
    // Diffuse rows fill in only normal and specular rows only turned, so the diffuse term reads
    // vertex.normal and the specular term reads turnedNormal. oneSided 1 leaves a vertex lit from
    // behind at the ambient, while 0 lights it. Spot rows: on the axis, I = 0.1 gives (30, 30,
    // 35). Between the cones, the distance 10 x sqrt 2 = 14.14 gives I = 0.0586, times 0.494. A
    // light at z = 20 shining along +z is ahead of the vertex and adds nothing.
    const struct {
        const char* what;
        int type;
        int16_t normal[3];
        int16_t turned[3];
        int32_t direction[3];
        float position[3];
        float viewDirection[3];
        float range, falloff;
        float inner, outer;
        float power;
        int oneSided;
        float vertex[3];
        Colour expected;
    } cases[] = {
        {"directional",
         0,
         {0, 0, 1024},
         {},
         {0, 0, 1024},
         {},
         {},
         0,
         0,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {210, 120, 80}},
        {"directional from behind, one-sided",
         0,
         {0, 0, -1024},
         {},
         {0, 0, 1024},
         {},
         {},
         0,
         0,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        {"directional from behind, two-sided",
         0,
         {0, 0, -1024},
         {},
         {0, 0, 1024},
         {},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         {0, 0, 10},
         {210, 120, 80}},
        // s = (0, 0, 1024) . (0, 0, 1) / 1024 = 1: the full specular colour, no light colour.
        {"specular, power 1, head on",
         0,
         {},
         {0, 0, 1024},
         {},
         {},
         {0, 0, 0},
         0,
         0,
         0,
         0,
         1,
         1,
         {0, 0, 10},
         {50, 100, 150}},
        // s = cos 45 = 0.7071; s^2 = 0.5.
        {"specular, power 2, at 45 degrees",
         0,
         {},
         {0, 724, 724},
         {},
         {},
         {0, 0, 0},
         0,
         0,
         0,
         0,
         2,
         1,
         {0, 0, 10},
         {10 + 40 * kSquare45, 20 + 80 * kSquare45, 30 + 120 * kSquare45}},
        {"specular power 0: none",
         0,
         {},
         {0, 0, 1024},
         {},
         {},
         {0, 0, 0},
         0,
         0,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        {"zero half vector: no specular",
         0,
         {},
         {0, 0, 1024},
         {},
         {},
         {0, 0, 1},
         0,
         0,
         0,
         0,
         1,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        {"specular behind the normal",
         0,
         {},
         {0, 0, -1024},
         {},
         {},
         {0, 0, 0},
         0,
         0,
         0,
         0,
         1,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        // I = (2 - sqrt 2) x 0.5.
        {"point inside its range",
         1,
         {},
         {},
         {},
         {1, 1, 10},
         {},
         2,
         0.5f,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {10 + 200 * (2 - kRoot2) * 0.5f, 20 + 100 * (2 - kRoot2) * 0.5f,
          30 + 50 * (2 - kRoot2) * 0.5f}},
        {"point two units along x, range 2",
         1,
         {},
         {},
         {},
         {2, 0, 10},
         {},
         2,
         0.5f,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        {"point at distance 0",
         1,
         {},
         {},
         {},
         {0, 0, 10},
         {},
         2,
         0.5f,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {210, 120, 80}},
        // I0 = (20 - 10) x 0.01 = 0.1, x intensity x 1024 = 0.1.
        {"spot on its axis",
         2,
         {},
         {},
         {},
         {0, 0, 0},
         {0, 0, 1},
         20,
         0.01f,
         0.5f,
         1,
         0,
         1,
         {0, 0, 10},
         {30, 30, 35}},
        {"spot on the edge of a zero cone",
         2,
         {},
         {},
         {},
         {0, 0, 0},
         {0, 0, 1},
         20,
         0.01f,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        {"spot between its cones",
         2,
         {},
         {},
         {},
         {0, 0, 0},
         {0, 0, 1},
         20,
         0.01f,
         1,
         2,
         0,
         1,
         {10, 0, 10},
         {10 + 200 * (20 - 10 * kRoot2) * 0.01f * factor45,
          20 + 100 * (20 - 10 * kRoot2) * 0.01f * factor45,
          30 + 50 * (20 - 10 * kRoot2) * 0.01f * factor45}},
        {"spot behind the vertex",
         2,
         {},
         {},
         {},
         {0, 0, 20},
         {0, 0, 1},
         20,
         0.01f,
         1,
         2,
         0,
         1,
         {0, 0, 10},
         {10, 20, 30}},
        // The light sits on the vertex: no direction to it, the full cone.
        {"spot at distance 0",
         2,
         {},
         {},
         {},
         {0, 0, 10},
         {0, 0, 1},
         20,
         0.01f,
         0.1f,
         0.2f,
         0,
         1,
         {0, 0, 10},
         {50, 40, 40}},
        {"a light of no known type",
         3,
         {},
         {},
         {},
         {0, 0, 10},
         {},
         20,
         1,
         0,
         0,
         0,
         1,
         {0, 0, 10},
         {10, 20, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZD_LIGHT& light = OnlyLight(c.type);
        for (int i = 0; i < 3; ++i) {
            vertex.normal[i] = c.normal[i];
            vertex.turnedNormal[i] = c.turned[i];
            light.direction[i] = c.direction[i];
            light.viewPosition[i] = c.position[i];
            // The viewDirection column goes into spotDirection. In the specular rows, (0, 0, 0)
            // goes with the half vector (0, 0, 1) noted in the last test, and (0, 0, 1) is the row
            // named for a zero half vector.
            light.spotDirection[i] = c.viewDirection[i];
        }
        light.range = c.range;
        light.falloff = c.falloff;
        light.innerCone = c.inner;
        light.outerCone = c.outer;
        material->specularPower = c.power;
        zdRenderState.oneSided = c.oneSided;
        // The vertex is rebuilt for each case, and light positions are in camera space, so
        // distances are taken between the two directly. For example, (1, 1, 10) to (0, 0, 10) is
        // sqrt 2.
        screen = CameraPoint(c.vertex[0], c.vertex[1], c.vertex[2]);
        // ZD_LightVertex returns 0 in every case here, and its colour also goes to
        // zdRenderState.colour.
        EXPECT_EQ(ZD_LightVertex(&vertex, &screen), 0);
        EXPECT_COLOUR(c.expected);
    }
}

// The specular half vector is built from the lights' camera-space directions, so the turned
// normal must be in camera space too: an object turned a quarter round under a camera that looks
// along world +x shows its highlight where its camera-space normal meets the half vector, not
// where its world normal would.
TEST_F(Lighting, TurnedNormalsAreInCameraSpace) {
    // A camera at the origin looking along world +x is registered and made current, so
    // ZD_TurnNormals turns normals into its view.
    ZD_CAMERA* side = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraPosition(side, 0, 0, 0);
    ZD_SetCameraTarget(side, 10, 0, 0);
    ZD_AddCamera(side);
    ZD_SetCamera(side);
    ZD_MATRIX quarter;
    ZD_MatrixRotation(&quarter, 0, 90, 0); // object z turns to world x, object x to world -z

    ZD_VERTEX vertices[2] = {};
    vertices[0].normal[2] = 1024;  // world +x: faces along the camera's axis
    vertices[1].normal[0] = -1024; // world +z: to the camera's left
    // The assertions show the results in camera space. World +x, the camera's forward axis, comes
    // out as camera +z, and world +z comes out as camera -x.
    ZD_TurnNormals(vertices, 2, &quarter);
    EXPECT_EQ(vertices[0].turnedNormal[0], 0);
    EXPECT_EQ(vertices[0].turnedNormal[1], 0);
    EXPECT_EQ(vertices[0].turnedNormal[2], 1024);
    EXPECT_EQ(vertices[1].turnedNormal[0], -1024);
    EXPECT_EQ(vertices[1].turnedNormal[2], 0);

    ZD_LIGHT& light = OnlyLight(0); // no diffuse (direction 0), view direction 0: h = (0, 0, 1)
    (void)light;
    // At power 8, only a normal meeting h head on keeps a visible highlight. Vertex 0 gives s = 1,
    // so 10 + 40, 20 + 80, 30 + 120. Vertex 1 gives s = 0, so it stays at the ambient. Had world
    // normals been used, the two results would be swapped.
    material->specularPower = 8;
    ZD_SCREEN_VERTEX screen = CameraPoint(0, 0, 10);
    // One-sided, so vertex 1's normal, at right angles to h, is not lit from its back side.
    zdRenderState.oneSided = 1;
    ZD_LightVertex(&vertices[0], &screen);
    EXPECT_COLOUR((Colour{50, 100, 150}));
    ZD_LightVertex(&vertices[1], &screen);
    EXPECT_COLOUR((Colour{10, 20, 30}));
}
