// Particle definition files: a whole file into a particle system with sprite and mesh slots,
// particle and emitter types; the setters' rules on a table of lines; and a hostile table of
// files that fail with their file, line and reason, leaving nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "chars/particle_definitions.h"
#include "chars/particle_file.h"
#include "engine/math/matrix.h"
#include "zdtest/image_builders.h"
#include "zdtest/particles_fixture.h"
#include "zdtest/zdo_builder.h"

namespace {

// Opening the stream with std::ios::binary keeps the bytes as written, with no newline
// translation, and the default output mode truncates any earlier file of that name. The unnamed
// stream is destroyed at the end of the statement, so the file is flushed and closed before any
// load reads it.
void WriteFile(const std::string& name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
}

// Copies the bytes into a string so that the built TGA image and ZDO mesh go through the same
// binary write.
void WriteFile(const std::string& name, const std::vector<uint8_t>& data) {
    WriteFile(name, std::string(data.begin(), data.end()));
}

// A mesh of one face drawn with a material of the given name.
std::vector<uint8_t> Mesh(const std::string& material) {
    ZdoObject o;
    ZdoMaterial m;
    m.name = material;
    o.materials = {m};
    ZdoSegment s;
    s.vertices.resize(3);
    s.faces.resize(1);
    o.segments = {s};
    return o.Build();
}

// Character type 0, named FX with a single ZD_MALLOC'd layer, is the layer that
// CHR_LoadParticleFile(0, 0, ...) fills; every test reads the resulting system back through
// Layer(). SetUp also writes the two files that particle files name, FLARE.TGA and ROCK.ZDO, into
// the working directory.
class ParticleFileTest : public CharsTest {
  protected:
    void SetUp() override {
        CharsTest::SetUp();
        CHR_TYPE& type = chrTypes.types[0];
        strcpy(type.name, "FX");
        type.numLayers = 1;
        type.layers = (CHR_LAYER*)ZD_MALLOC(sizeof(CHR_LAYER));
        // The count is raised only after type 0 has its name and layer.
        chrTypes.count = 1;
        // A 4 by 4 image at 32 bits takes 16 pixels, which is why the loop runs 16 times.
        TgaBuilder tga(4, 4, 32);
        for (int i = 0; i < 16; ++i) tga.Pixel({255, 128, 0, 255});
        WriteFile("FLARE.TGA", tga.bytes);
        WriteFile("ROCK.ZDO", Mesh("ROCKMAT"));
    }
    // Both accessors read the fixture's shared global state, so they see whatever the last load
    // left on the layer.
    static CHR_LAYER& Layer() { return chrTypes.types[0].layers[0]; }
    static CHR_PARTICLE_SYSTEM* System() { return Layer().particleSystem; }
    // Reads the text as the layer's particle file.
    static int Read(const std::string& text) {
        WriteFile("FX.ZDT", text);
        CHR_ClearLoadError();
        return CHR_LoadParticleFile(0, 0, "FX.ZDT");
    }
};

TEST_F(ParticleFileTest, AFileBuildsTheLayersSystemWithItsSlotsAndTypes) {
    // The blank lines and the bare "Material/Mesh Definitions" line pass without error, and the
    // file ends with an empty line because a file lacking one fails. Slot 2 names a material that
    // ROCK.ZDO does not hold, particle type 2 sets only its material, and emitter 1 sets only its
    // particle type, so their defaults are checked as well.
    ASSERT_EQ(Read("# Particle Definition File\n"
                   "MAX_PARTICLE_TYPES 3\nMAX_EMITTER_TYPES 2\n\n\nMaterial/Mesh Definitions\n"
                   "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_TYPE SPRITE\n"
                   "PARTICLE_MATERIAL_METHOD 38\nPARTICLE_MATERIAL_NAME FLARE\n"
                   "PARTICLE_MATERIAL_TEXTURE FLARE.TGA\n"
                   "PARTICLE_MATERIAL_ENTITY 1\nPARTICLE_MATERIAL_TYPE MESH\n"
                   "PARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\n"
                   "PARTICLE_MATERIAL_ENTITY 2\nPARTICLE_MATERIAL_MESH ROCK.ZDO NOSUCH\n"
                   "PARTICLE_NUMBER 0\nPARTICLE_MATERIAL 0\nPARTICLE_ALPHA 200 -5\n"
                   "PARTICLE_SCALE 2.5 0.25\nPARTICLE_TIME_LIMIT 40\nPARTICLE_GRAVITY -0.5\n"
                   "PARTICLE_DRAG 0.9\nPARTICLE_ANIMATION 0 3 2 1\nPARTICLE_MOVEMENT 1\n"
                   "PARTICLE_NUMBER 2\nPARTICLE_MATERIAL 1\n"
                   "EMITTER_NUMBER 0\nEMITTER_DELAY 4\nEMITTER_MOVEMENT 1\n"
                   "EMITTER_PARTICLE_TYPE 2\nEMITTER_NUM_PARTICLES 3\nEMITTER_TIME_LIMIT 30\n"
                   "EMITTER_COLLISION_PROC 0\nEMITTER_BASE_ROTATION 0 90 0\n"
                   "EMITTER_SPRAY 10 20 30 1.5 2.5\nEMITTER_ANGULAR_ROTATION 0 0 180\n"
                   "EMITTER_ROTATION_DISTANCE 4 5 6\nEMITTER_RANDOM_DISTANCE 7\n"
                   "EMITTER_RANDOM_VELOCITY 8\nEMITTER_GRAVITY -2\nEMITTER_BOUNCE 0.5 3\n"
                   "EMITTER_NUMBER 1\nEMITTER_PARTICLE_TYPE 0\n\n"),
              1)
        << chrLoadError.message;
    CHR_PARTICLE_SYSTEM* sys = System();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(chrParticleState.system, sys) << "made current";
    EXPECT_EQ(sys->maxParticleTypes, 3);
    EXPECT_EQ(sys->maxEmitterTypes, 2);
    // The damaged-file test expects this same value after every failed load that had a file to
    // read.
    EXPECT_EQ(zdTextures.textureFormatOption, 11) << "the option the file leaves";

    // Slot 0: a sprite of a new material.
    int material = sys->materialId[0];
    ASSERT_GE(material, 0);
    const ZD_MATERIAL& flare = zdMaterials.materials[material];
    EXPECT_STREQ(flare.name, "FLARE");
    // The shading type is the number from PARTICLE_MATERIAL_METHOD, 38.
    EXPECT_EQ(flare.shadingType, 38);
    EXPECT_EQ(flare.colour[0], 255);
    EXPECT_EQ(flare.colour[3], 255);
    EXPECT_EQ(flare.envMap[0], 0);
    // ZD_FindTexture takes a non-const char pointer, hence the writable array. The texture is
    // looked up by the file name the TEXTURE line gave.
    char texture[] = "FLARE.TGA";
    EXPECT_EQ(flare.textures[0], ZD_FindTexture(texture));
    ASSERT_NE(sys->object[0], nullptr);
    EXPECT_TRUE(sys->object[0]->segments[0].flags & ZD_SEGMENT_FACING) << "a sprite";
    ASSERT_NE(sys->entity[0], nullptr);
    // The sprite's entity refers to its material through perSegment[0], the same index stored in
    // materialId[0].
    EXPECT_STREQ(sys->entity[0]->name, "particle");
    EXPECT_EQ(sys->entity[0]->perSegment[0], material);
    // Slots 1 and 2: meshes, carrying their material or none.
    ASSERT_NE(sys->entity[1], nullptr);
    EXPECT_EQ(sys->entity[1]->perSegment[0], ZD_FindMaterial("ROCKMAT"));
    EXPECT_GE(sys->entity[1]->perSegment[0], 0);
    // Slot 2's mesh loaded, but NOSUCH is not a material in it, so its one segment draws with no
    // material.
    EXPECT_EQ(sys->entity[2]->perSegment[0], -1);
    // Slot 3 appears on no line, so nothing was built for it.
    EXPECT_EQ(sys->entity[3], nullptr);

    const CHR_PARTICLE& p = sys->particleTypes[0];
    // PARTICLE_ANIMATION 0 3 2 1 sets both ANIMATION and LOOP, its last argument being the loop
    // switch. PARTICLE_MOVEMENT 1 sets MOVEMENT, and each value line sets its own flag.
    EXPECT_EQ(p.flags,
              (uint32_t)(CHR_PARTICLE_ALPHA | CHR_PARTICLE_SCALE | CHR_PARTICLE_TIME_LIMIT |
                         CHR_PARTICLE_GRAVITY | CHR_PARTICLE_DRAG | CHR_PARTICLE_ANIMATION |
                         CHR_PARTICLE_LOOP | CHR_PARTICLE_MOVEMENT));
    EXPECT_EQ(p.entity, sys->entity[0]);
    EXPECT_EQ(p.drawRoutine, CHR_DrawParticle);
    EXPECT_EQ(p.alphaInitial, 200);
    EXPECT_EQ(p.alphaChange, -5);
    EXPECT_EQ(p.scaleInitial, 2.5f);
    EXPECT_EQ(p.scaleChange, 0.25f);
    EXPECT_EQ(p.timeLimit, 40);
    EXPECT_EQ(p.gravity, -0.5f);
    EXPECT_EQ(p.drag, 0.9f);
    EXPECT_EQ(p.lastFrame, 3);
    EXPECT_EQ(p.frameDelay, 2);
    // A type given only a material keeps no flags and starts with a scale of 1.0; a blank editor
    // record holds 0 there instead.
    EXPECT_EQ(sys->particleTypes[2].flags, 0u);
    EXPECT_EQ(sys->particleTypes[2].scaleInitial, 1.0f);
    EXPECT_EQ(sys->particleTypes[2].entity, sys->entity[1]);
    EXPECT_EQ(sys->particleTypes[1].entity, nullptr) << "never defined";

    const CHR_EMITTER& e = sys->emitterTypes[0];
    // EMITTER_BASE_ROTATION, ANGULAR_ROTATION and ROTATION_DISTANCE together set only ROTATION,
    // and EMITTER_DELAY, PARTICLE_TYPE and NUM_PARTICLES set no flag. COLLISION_PROC 0 sets
    // COLLISION and installs a routine.
    EXPECT_EQ(e.flags,
              (uint32_t)(CHR_EMITTER_MOVEMENT | CHR_EMITTER_TIME_LIMIT | CHR_EMITTER_COLLISION |
                         CHR_EMITTER_SPRAY | CHR_EMITTER_ROTATION | CHR_EMITTER_RANDOM_DISTANCE |
                         CHR_EMITTER_RANDOM_VELOCITY | CHR_EMITTER_GRAVITY | CHR_EMITTER_BOUNCE));
    EXPECT_EQ(e.delay, 4);
    // EMITTER_PARTICLE_TYPE's number becomes a pointer into the system's own particleTypes array.
    EXPECT_EQ(e.particleType, &sys->particleTypes[2]);
    EXPECT_EQ(e.numParticles, 3);
    EXPECT_EQ(e.timeLimit, 30);
    EXPECT_NE(e.collisionRoutine, nullptr);
    // EMITTER_SPRAY 10 20 30 1.5 2.5 gives three angles, then the spread (1.5), then the spray
    // velocity (2.5).
    EXPECT_EQ(e.sprayAngles[1], 20);
    EXPECT_EQ(e.spread, 1.5f);
    EXPECT_EQ(e.sprayVelocity, 2.5f);
    // The rotation lines are stored as matrices that ZD_MatrixRotation builds from the three
    // angles, so an exact byte comparison needs the same call with the same angles.
    ZD_MATRIX base, angular;
    ZD_MatrixRotation(&base, 0, 90, 0);
    ZD_MatrixRotation(&angular, 0, 0, 180);
    EXPECT_EQ(memcmp(&e.baseRotation, &base, sizeof(base)), 0);
    EXPECT_EQ(memcmp(&e.angularRotation, &angular, sizeof(angular)), 0);
    EXPECT_EQ(e.rotationDistance[2], 6);
    EXPECT_EQ(e.randomDistance, 7);
    EXPECT_EQ(e.randomVelocity, 8);
    EXPECT_EQ(e.gravity, -2);
    // EMITTER_BOUNCE 0.5 3 fills bounce[1] and bounceCount, while bounce[0] holds 1.0.
    EXPECT_EQ(e.bounce[0], 1.0f);
    EXPECT_EQ(e.bounce[1], 0.5f);
    EXPECT_EQ(e.bounceCount, 3);
    // An emitter given only its particle type keeps a delay of 1 and one particle.
    EXPECT_EQ(sys->emitterTypes[1].delay, 1);
    EXPECT_EQ(sys->emitterTypes[1].numParticles, 1);
    EXPECT_EQ(sys->emitterTypes[1].particleType, &sys->particleTypes[0]);
}

// One type's lines and what they leave in particle type 0 or emitter type 0.
struct SetterCase {
    const char* lines;
    std::function<void(const CHR_PARTICLE_SYSTEM*)> check;
};

TEST_F(ParticleFileTest, SettersKeepTheirRules) {
    // The head opens particle type 0, so a case's PARTICLE_ lines apply to it without further
    // setup. It also declares two particle types, making index 2 out of range for
    // EMITTER_PARTICLE_TYPE.
    const std::string head = "MAX_PARTICLE_TYPES 2\nMAX_EMITTER_TYPES 1\nPARTICLE_NUMBER 0\n";
    // Both helpers return a copy of the type, which the checks only read.
    auto particle = [](const CHR_PARTICLE_SYSTEM* s) { return s->particleTypes[0]; };
    auto first = [](const CHR_PARTICLE_SYSTEM* s) { return s->emitterTypes[0]; };
    const SetterCase cases[] = {
        {"PARTICLE_TIME_LIMIT 1\n",
         [&](auto s) { EXPECT_EQ(particle(s).flags, (uint32_t)CHR_PARTICLE_ONE_FRAME); }},
        {"PARTICLE_TIME_LIMIT 0\n",
         [&](auto s) { EXPECT_EQ(particle(s).flags, (uint32_t)CHR_PARTICLE_ONE_FRAME); }},
        {"PARTICLE_TIME_LIMIT 2\n",
         [&](auto s) {
             EXPECT_EQ(particle(s).flags, (uint32_t)CHR_PARTICLE_TIME_LIMIT);
             EXPECT_EQ(particle(s).timeLimit, 2);
         }},
        {"PARTICLE_ANIMATION 1 4 0 256\n",
         [&](auto s) {
             EXPECT_EQ(particle(s).flags, (uint32_t)CHR_PARTICLE_ANIMATION) << "loop's low byte";
             EXPECT_EQ(particle(s).frameDelay, 0);
         }},
        {"PARTICLE_MOVEMENT 0\nPARTICLE_MATERIAL -1\n",
         [&](auto s) {
             EXPECT_EQ(particle(s).flags, 0u);
             EXPECT_EQ(particle(s).entity, nullptr) << "the editor's no material";
             EXPECT_EQ(particle(s).drawRoutine, CHR_DrawParticle);
         }},
        {"PARTICLE_ALPHA 90 -3\nPARTICLE_ALPHA 50\nPARTICLE_NUMBER 0\n",
         [&](auto s) {
             EXPECT_EQ(particle(s).alphaInitial, 50);
             EXPECT_EQ(particle(s).alphaChange, -3) << "a missing argument keeps the value";
             EXPECT_EQ(particle(s).flags, 0u) << "PARTICLE_NUMBER starts the type's flags again";
         }},
        {"PARTICLE_GRAVITY\n",
         [&](auto s) {
             EXPECT_EQ(particle(s).flags, (uint32_t)CHR_PARTICLE_GRAVITY);
             EXPECT_EQ(particle(s).gravity, 0);
         }},
        {"EMITTER_NUMBER 0\nEMITTER_DELAY 0\n", [&](auto s) { EXPECT_EQ(first(s).delay, 1); }},
        {"EMITTER_NUMBER 0\nEMITTER_DELAY -3\n", [&](auto s) { EXPECT_EQ(first(s).delay, 1); }},
        {"EMITTER_NUMBER 0\nEMITTER_COLLISION_PROC 1\n",
         [&](auto s) {
             EXPECT_EQ(first(s).flags, 0u);
             EXPECT_EQ(first(s).collisionRoutine, nullptr);
         }},
        {"EMITTER_NUMBER 0\nEMITTER_TIME_LIMIT 1\nEMITTER_PARTICLE_TYPE 2\n",
         [&](auto s) {
             EXPECT_EQ(first(s).flags, (uint32_t)CHR_EMITTER_ONE_FRAME);
             EXPECT_EQ(first(s).particleType, nullptr) << "two particle types";
         }},
        {"EMITTER_NUMBER 0\nEMITTER_PARTICLE_TYPE -1\n",
         [&](auto s) { EXPECT_EQ(first(s).particleType, nullptr); }},
        {"EMITTER_NUMBER 0\nEMITTER_ROTATION_DISTANCE 1 2 3\n",
         [&](auto s) {
             EXPECT_EQ(first(s).flags, (uint32_t)CHR_EMITTER_ROTATION);
             EXPECT_EQ(first(s).baseRotation.m[0], 1) << "no rotation given: none";
             EXPECT_EQ(first(s).angularRotation.m[5], 1);
         }},
        {"EMITTER_NUMBER 0\nEMITTER_BASE_ROTATION 0 0 90\nEMITTER_NUMBER 0\n"
         "EMITTER_ROTATION_DISTANCE 1 0 0\n",
         [&](auto s) {
             EXPECT_NEAR(first(s).baseRotation.m[0], 0, 1e-6)
                 << "the rotation carries over to the next emitter type";
         }},
    };
    // Each case frees the previous system and clears the layer's pointer before loading, so every
    // case starts from a layer with no system. The extra newline supplies the empty last line a
    // load needs.
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.lines);
        CHR_FreeParticleSystem(Layer().particleSystem);
        Layer().particleSystem = nullptr;
        ASSERT_EQ(Read(head + c.lines + "\n"), 1) << chrLoadError.message;
        c.check(System());
    }
}

// A damaged file and the message, file and line its load names.
struct BadFile {
    const char* text;
    std::string error; // "message|file"
    int line;
};

TEST_F(ParticleFileTest, DamagedFilesFailWithTheirFileLineAndReason) {
    const std::string head = "MAX_PARTICLE_TYPES 2\nMAX_EMITTER_TYPES 1\n";
    const BadFile cases[] = {
        {nullptr, "Cannot open particle file|FX.ZDT", 0},
        {"MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n",
         "Particle System file parsed correctly.  Try adding a blank line to the end.|FX.ZDT", 0},
        {"MAX_PARTICLE_TYPES 1\nPARTICLE_NUMBER 0\nMAX_EMITTER_TYPES 1\n\n",
         "Particle keyword before MAX_EMITTER_TYPES|FX.ZDT", 2},
        {"MAX_PARTICLE_TYPES -1\n\n", "Negative particle type count|FX.ZDT", 1},
        {"MAX_EMITTER_TYPES -4\n\n", "Negative emitter type count|FX.ZDT", 1},
        {"MAX_PARTICLE_TYPES 1025\nMAX_EMITTER_TYPES 1\n\n",
         "Particle type count above 1024|FX.ZDT", 1},
        {"MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1025\n\n", "Emitter type count above 1024|FX.ZDT",
         2},
        {"MAX_PARTICLE_TYPES 3900000\nMAX_EMITTER_TYPES 5000000\n\n",
         "Particle type count above 1024|FX.ZDT", 1},
        {"+PARTICLE_NUMBER 2\n", "Particle number outside MAX_PARTICLE_TYPES|FX.ZDT", 3},
        {"+PARTICLE_NUMBER -1\n", "Particle number outside MAX_PARTICLE_TYPES|FX.ZDT", 3},
        {"+EMITTER_NUMBER 1\n", "Emitter number outside MAX_EMITTER_TYPES|FX.ZDT", 3},
        {"+PARTICLE_ALPHA 1 2\n", "Particle keyword before PARTICLE_NUMBER|FX.ZDT", 3},
        {"+EMITTER_DELAY 2\n", "Emitter keyword before EMITTER_NUMBER|FX.ZDT", 3},
        {"+PARTICLE_MATERIAL_ENTITY 100\n", "Material slot outside 0 to 99|FX.ZDT", 3},
        {"+PARTICLE_NUMBER 1\nPARTICLE_ANIMATION 0 3 -1 0\n", "Negative frame delay|FX.ZDT", 4},
        {"+PARTICLE_MATERIAL_NAME ABCDEFGHIJKLMNOPQRSTU\n", "Name longer than its field|FX.ZDT", 3},
        {"+PARTICLE_MATERIAL_TEXTURE NOPE.TGA\n", "Cannot open particle texture|NOPE.TGA", 0},
        {"+PARTICLE_MATERIAL_MESH NOPE.ZDO ROCKMAT\n", "Cannot load zdo file|NOPE.ZDO", 0},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        // The memory block count taken before the load must match the count after the layer's
        // system is freed. A failed load may keep a partial system on the layer, but nothing
        // outside it.
        int blocks = ZD_MemBlockCount();
        if (c.text) {
            std::string text = c.text;
            // The check for '+' is safe here because every case text is non-empty.
            if (text[0] == '+') text = head + text.substr(1) + "\n";
            WriteFile("FX.ZDT", text);
        } else {
            // Removing the file makes the load fail to open it, producing the "Cannot open" case.
            remove("FX.ZDT");
        }
        CHR_ClearLoadError();
        EXPECT_EQ(CHR_LoadParticleFile(0, 0, "FX.ZDT"), 0);
        EXPECT_EQ(std::string(chrLoadError.message) + "|" + chrLoadError.file, c.error);
        EXPECT_EQ(chrLoadError.line, c.line);
        // The texture option is checked only for cases that had a file to read.
        if (c.text) {
            EXPECT_EQ(zdTextures.textureFormatOption, 11) << "whatever the file held";
        }
        CHR_FreeParticleSystem(Layer().particleSystem);
        Layer().particleSystem = nullptr;
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << "the layer frees what the load made";
    }
}

// 1024 is the largest count accepted for both kinds, so indices up to 1023 are valid, including an
// emitter pointing at particle type 1023.
TEST_F(ParticleFileTest, TheLargestTypeCountsAreTaken) {
    ASSERT_EQ(Read("MAX_PARTICLE_TYPES 1024\nMAX_EMITTER_TYPES 1024\nPARTICLE_NUMBER 1023\n"
                   "EMITTER_NUMBER 1023\nEMITTER_PARTICLE_TYPE 1023\n\n"),
              1)
        << chrLoadError.message;
    EXPECT_EQ(System()->maxParticleTypes, 1024);
    EXPECT_EQ(System()->maxEmitterTypes, 1024);
    EXPECT_EQ(System()->emitterTypes[1023].particleType, &System()->particleTypes[1023]);
}

TEST_F(ParticleFileTest, ASlotOrSystemDefinedAgainReplacesTheOldOne) {
    // Slot 4 is first loaded as a mesh and given to particle 0, then its TEXTURE line makes it a
    // sprite. The type that took the mesh's entity is left with none.
    ASSERT_EQ(Read("MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n"
                   "PARTICLE_MATERIAL_ENTITY 4\nPARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\n"
                   "PARTICLE_NUMBER 0\nPARTICLE_MATERIAL 4\n"
                   "PARTICLE_MATERIAL_TEXTURE FLARE.TGA\n\n"),
              1)
        << chrLoadError.message;
    CHR_PARTICLE_SYSTEM* sys = System();
    ASSERT_NE(sys->object[4], nullptr);
    EXPECT_TRUE(sys->object[4]->segments[0].flags & ZD_SEGMENT_FACING) << "now a sprite";
    EXPECT_EQ(sys->particleTypes[0].entity, nullptr) << "the mesh's entity went";

    // The block count is taken after the first system is freed, so the second load is measured
    // alone.
    CHR_FreeParticleSystem(Layer().particleSystem);
    Layer().particleSystem = nullptr;
    int blocks = ZD_MemBlockCount();
    // The second MAX_EMITTER_TYPES starts a new system in place of the one built so far, together
    // with slot 0's mesh. The matching block count at the end shows the first system was released
    // during the load.
    ASSERT_EQ(Read("MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\nPARTICLE_MATERIAL_ENTITY 0\n"
                   "PARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\nMAX_EMITTER_TYPES 2\n\n"),
              1);
    EXPECT_EQ(System()->maxEmitterTypes, 2);
    EXPECT_EQ(System()->entity[0], nullptr) << "the first system's slots went with it";
    CHR_FreeParticleSystem(Layer().particleSystem);
    Layer().particleSystem = nullptr;
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
}

// A layer's definitions as an editor holds them, with a sprite and a mesh slot, a particle type
// and an emitter type that carry every flag the editor writes.
struct EditorLayer {
    int32_t materialCount = 2, particleCount = 2, emitterCount = 1;
    CHR_DEFINED_PARTICLE_MATERIAL materials[CHR_DEFINED_PARTICLE_MATERIALS] = {};
    CHR_DEFINED_PARTICLE particles[CHR_DEFINED_PARTICLES] = {};
    CHR_DEFINED_EMITTER emitters[CHR_DEFINED_EMITTERS] = {};

    EditorLayer() {
        // Fields one by one, so that the records' padding stays zero for comparing them whole.
        strcpy(materials[0].name, "FLARE");
        materials[0].method = 38;
        strcpy(materials[0].textureFile, "FLARE.TGA");
        strcpy(materials[1].name, "ROCKMAT");
        strcpy(materials[1].meshFile, "ROCK.ZDO");
        materials[1].isMesh = 1;
        const int32_t allParticleFlags = CHR_PARTICLE_MOVEMENT | CHR_PARTICLE_GRAVITY |
                                         CHR_PARTICLE_ALPHA | CHR_PARTICLE_TIME_LIMIT |
                                         CHR_PARTICLE_ANIMATION | CHR_PARTICLE_LOOP |
                                         CHR_PARTICLE_SCALE | CHR_PARTICLE_DRAG;
        particles[0] = {0, allParticleFlags, 40, -0.5f, 0.875f, 200, -5, 2.5f, 0.25f, 0, 1, 3};
        // The first field selects slot 1, the mesh; the load test checks that this type's entity
        // is entity[1].
        particles[1] = {1, CHR_PARTICLE_ANIMATION, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1};
        const int32_t allEmitterFlags = CHR_EMITTER_MOVEMENT | CHR_EMITTER_ROTATION |
                                        CHR_EMITTER_GRAVITY | CHR_EMITTER_COLLISION |
                                        CHR_EMITTER_RANDOM_DISTANCE | CHR_EMITTER_RANDOM_VELOCITY |
                                        CHR_EMITTER_TIME_LIMIT | CHR_EMITTER_SPRAY;
        emitters[0] = {
            1,           allEmitterFlags,         3, -2, 4, 30, 0, 7, 8, {4, 5, 6}, {0, 90, 0},
            {0, 0, 180}, {10, 20, 30, 1.5f, 2.5f}};
    }
    // Returns pointers into this object, so the definitions are valid only while this EditorLayer
    // lives, and writing through them changes its fields.
    CHR_PARTICLE_DEFINITIONS Definitions() {
        return {&materialCount, &particleCount, &emitterCount, materials, particles, emitters};
    }
};

// What an editor writes, the engine loads as the types the editor shows.
TEST_F(ParticleFileTest, WhatAnEditorWritesLoadsAsItsDefinitions) {
    EditorLayer layer;
    // The text the editor writes lacks the empty last line a load needs, so one is added here.
    ASSERT_EQ(Read(CHR_ParticleDefinitionsText(layer.Definitions(), 0) + "\n"), 1)
        << chrLoadError.message;
    CHR_PARTICLE_SYSTEM* sys = System();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->maxParticleTypes, 2);
    EXPECT_EQ(sys->maxEmitterTypes, 1);
    EXPECT_STREQ(zdMaterials.materials[sys->materialId[0]].name, "FLARE");
    EXPECT_EQ(zdMaterials.materials[sys->materialId[0]].shadingType, 38);
    EXPECT_EQ(sys->entity[1]->perSegment[0], ZD_FindMaterial("ROCKMAT"));

    const CHR_DEFINED_PARTICLE& defined = layer.particles[0];
    const CHR_PARTICLE& p = sys->particleTypes[0];
    EXPECT_EQ(p.flags, (uint32_t)defined.flags);
    EXPECT_EQ(p.entity, sys->entity[0]);
    EXPECT_EQ(p.timeLimit, defined.timeLimit);
    EXPECT_EQ(p.gravity, defined.gravity);
    EXPECT_EQ(p.drag, defined.drag);
    EXPECT_EQ(p.alphaInitial, defined.initialAlpha);
    EXPECT_EQ(p.alphaChange, defined.alphaChange);
    EXPECT_EQ(p.scaleInitial, defined.initialScale);
    EXPECT_EQ(p.scaleChange, defined.scaleChange);
    EXPECT_EQ(p.firstFrame, defined.firstAnimationMaterial);
    EXPECT_EQ(p.lastFrame, defined.lastAnimationMaterial);
    EXPECT_EQ(p.frameDelay, defined.animationDelay);
    EXPECT_EQ(sys->particleTypes[1].entity, sys->entity[1]);

    const CHR_DEFINED_EMITTER& de = layer.emitters[0];
    const CHR_EMITTER& e = sys->emitterTypes[0];
    EXPECT_EQ(e.flags, (uint32_t)de.flags);
    // The emitter's particle type number becomes a pointer to that entry in the loaded system.
    EXPECT_EQ(e.particleType, &sys->particleTypes[de.particleType]);
    EXPECT_EQ(e.numParticles, de.numberOfParticles);
    EXPECT_EQ(e.delay, de.delay);
    EXPECT_EQ(e.timeLimit, de.timeLimit);
    EXPECT_EQ(e.gravity, de.gravity);
    EXPECT_EQ(e.randomDistance, de.randomDistance);
    EXPECT_EQ(e.randomVelocity, de.randomVelocity);
    // The byte comparisons hold only if the engine stores these arrays with the same element type
    // and order as the editor's records.
    EXPECT_EQ(memcmp(e.rotationDistance, de.rotationDistance, sizeof e.rotationDistance), 0);
    // Only the first sizeof(sprayAngles) bytes of spray are compared as angles; spray[3] and
    // spray[4] are checked separately as spread and velocity.
    EXPECT_EQ(memcmp(e.sprayAngles, de.spray, sizeof e.sprayAngles), 0);
    EXPECT_EQ(e.spread, de.spray[3]);
    EXPECT_EQ(e.sprayVelocity, de.spray[4]);
    ZD_MATRIX base, angular;
    ZD_MatrixRotation(&base, 0, 90, 0);
    ZD_MatrixRotation(&angular, 0, 0, 180);
    EXPECT_EQ(memcmp(&e.baseRotation, &base, sizeof(base)), 0);
    EXPECT_EQ(memcmp(&e.angularRotation, &angular, sizeof(angular)), 0);
}

// The text an editor writes reads back into the definitions it was written from, and the same
// definitions write the same text again.
TEST_F(ParticleFileTest, DefinitionsReadBackFromTheirTextAsWritten) {
    EditorLayer written;
    // The second argument appears in the written text, as the check on the ROCKMAT line shows.
    const std::string text = CHR_ParticleDefinitionsText(written.Definitions(), 3);
    EXPECT_NE(text.find("# ROCKMAT material 3 2\n"), std::string::npos) << "the layer is named";
    WriteFile("FX.ZDT", text + "\n");
    ZD_MEMFILE* file = ZD_MemFileOpen("FX.ZDT");
    ASSERT_NE(file, nullptr);
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, file->size);
    EditorLayer read;
    // The counts and arrays of the read copy are zeroed, padding included, so the byte comparisons
    // below see only what the reader wrote.
    read.materialCount = read.particleCount = read.emitterCount = 0;
    memset(read.materials, 0, sizeof read.materials);
    memset(read.particles, 0, sizeof read.particles);
    memset(read.emitters, 0, sizeof read.emitters);
    CHR_ReadParticleDefinitions(&reader, read.Definitions());
    ZD_MemFileClose(file);

    EXPECT_EQ(read.materialCount, written.materialCount);
    EXPECT_EQ(read.particleCount, written.particleCount);
    EXPECT_EQ(read.emitterCount, written.emitterCount);
    EXPECT_EQ(memcmp(read.materials, written.materials, sizeof read.materials), 0);
    EXPECT_EQ(memcmp(read.particles, written.particles, sizeof read.particles), 0);
    EXPECT_EQ(memcmp(read.emitters, written.emitters, sizeof read.emitters), 0);
    // Writing the read definitions must reproduce the original text exactly, byte for byte.
    EXPECT_EQ(CHR_ParticleDefinitionsText(read.Definitions(), 3), text);
}

// Reads the text into blank definitions, as an editor reads a layer's particle file.
void ReadDefinitions(const std::string& text, EditorLayer& layer) {
    // ASSERT_NE in a void helper returns only from the helper, so a failure here leaves the
    // caller's checks to run on a blank layer. Everything is zeroed before reading, as in the
    // round-trip test.
    WriteFile("FX.ZDT", text);
    ZD_MEMFILE* file = ZD_MemFileOpen("FX.ZDT");
    ASSERT_NE(file, nullptr);
    ZD_SCRIPT_READER reader;
    ZD_BeginScript(&reader, file, file->size);
    layer.materialCount = layer.particleCount = layer.emitterCount = 0;
    memset(layer.materials, 0, sizeof layer.materials);
    memset(layer.particles, 0, sizeof layer.particles);
    memset(layer.emitters, 0, sizeof layer.emitters);
    CHR_ReadParticleDefinitions(&reader, layer.Definitions());
    ZD_MemFileClose(file);
}

// Lines that an editor never writes but a person may: an editor reads each line's values as the
// engine does (decimal numbers; a value the line lacks is the one the engine keeps in its place),
// so the definitions it shows, and builds again, are the types the engine loaded.
TEST_F(ParticleFileTest, AnEditorReadsEachLinesValuesAsTheEngineLoadsThem) {
    // The head loads slot 0 as a sprite, so PARTICLE_MATERIAL 0 in a case refers to a slot that
    // really has an entity.
    const std::string head = "MAX_PARTICLE_TYPES 2\nMAX_EMITTER_TYPES 1\n"
                             "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_TEXTURE FLARE.TGA\n"
                             "PARTICLE_NUMBER 0\n";
    struct Case {
        const char* lines;
        std::function<void(const CHR_DEFINED_PARTICLE&, const CHR_DEFINED_EMITTER&)> expect;
    } cases[] = {
        {"PARTICLE_ALPHA 010 0x10\n",
         [](auto& p, auto&) {
             EXPECT_EQ(p.initialAlpha, 10) << "decimal, not octal";
             EXPECT_EQ(p.alphaChange, 0) << "the number stops at the x";
         }},
        {"PARTICLE_ALPHA 90 -3\nPARTICLE_ALPHA 50\n",
         [](auto& p, auto&) {
             EXPECT_EQ(p.initialAlpha, 50);
             EXPECT_EQ(p.alphaChange, -3) << "a value the line lacks keeps the one before";
         }},
        {"PARTICLE_SCALE 2.5\nPARTICLE_GRAVITY\nPARTICLE_DRAG 0.5x\n",
         [](auto& p, auto&) {
             EXPECT_EQ(p.initialScale, 2.5f);
             EXPECT_EQ(p.flags & CHR_PARTICLE_GRAVITY, CHR_PARTICLE_GRAVITY);
             EXPECT_EQ(p.drag, 0.5f);
         }},
        {"PARTICLE_ANIMATION 2 4 3 1\nPARTICLE_ANIMATION 010\n",
         [](auto& p, auto&) {
             EXPECT_EQ(p.firstAnimationMaterial, 10);
             EXPECT_EQ(p.lastAnimationMaterial, 4);
             EXPECT_EQ(p.flags & CHR_PARTICLE_LOOP, CHR_PARTICLE_LOOP);
         }},
        {"PARTICLE_MATERIAL\nPARTICLE_MOVEMENT 1\nPARTICLE_MOVEMENT\n",
         [](auto& p, auto&) {
             EXPECT_EQ(p.material, -1) << "no slot: no material, as the engine draws it";
             EXPECT_EQ(p.flags & CHR_PARTICLE_MOVEMENT, CHR_PARTICLE_MOVEMENT);
         }},
        {"PARTICLE_MATERIAL 00\nEMITTER_NUMBER 0\nEMITTER_SPRAY 1 2\n"
         "EMITTER_NUM_PARTICLES 012\nEMITTER_PARTICLE_TYPE 0x1\n",
         [](auto& p, auto& e) {
             EXPECT_EQ(p.material, 0);
             EXPECT_EQ(e.spray[1], 2.0f);
             EXPECT_EQ(e.numberOfParticles, 12);
             EXPECT_EQ(e.particleType, 0);
         }},
        {"EMITTER_NUMBER 0\nEMITTER_RANDOM_DISTANCE 08\nEMITTER_RANDOM_VELOCITY\n"
         "EMITTER_GRAVITY -1e1\nEMITTER_ROTATION_DISTANCE 1 2\nEMITTER_MOVEMENT 0x1\n",
         [](auto&, auto& e) {
             EXPECT_EQ(e.randomDistance, 8);
             EXPECT_EQ(e.flags & CHR_EMITTER_RANDOM_VELOCITY, CHR_EMITTER_RANDOM_VELOCITY);
             EXPECT_EQ(e.gravity, -10.0f);
             EXPECT_EQ(e.rotationDistance[1], 2.0f);
             EXPECT_EQ(e.flags & CHR_EMITTER_MOVEMENT, 0);
         }},
    };
    // Flags are compared only within these masks; the particle time-limit flags, and the emitter
    // rotation, collision and time-limit flags, are left out of the comparison.
    const int32_t shown = CHR_PARTICLE_ALPHA | CHR_PARTICLE_SCALE | CHR_PARTICLE_GRAVITY |
                          CHR_PARTICLE_DRAG | CHR_PARTICLE_ANIMATION | CHR_PARTICLE_LOOP |
                          CHR_PARTICLE_MOVEMENT;
    const int32_t shownByEmitters = CHR_EMITTER_MOVEMENT | CHR_EMITTER_GRAVITY |
                                    CHR_EMITTER_RANDOM_DISTANCE | CHR_EMITTER_RANDOM_VELOCITY |
                                    CHR_EMITTER_SPRAY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string text = head + c.lines + "\n";
        // Freed and cleared before each case, so the engine and the editor both read this case's
        // text from a fresh start.
        CHR_FreeParticleSystem(Layer().particleSystem);
        Layer().particleSystem = nullptr;
        ASSERT_EQ(Read(text), 1) << chrLoadError.message;
        EditorLayer layer;
        ReadDefinitions(text, layer);
        const CHR_DEFINED_PARTICLE& defined = layer.particles[0];
        const CHR_DEFINED_EMITTER& emitter = layer.emitters[0];
        c.expect(defined, emitter);

        // Every value the editor keeps is the one the engine loaded. (A blank record of the
        // editor and a type the engine has just started differ where no line said anything.)
        auto says = [&](const char* keyword) { return strstr(c.lines, keyword) != nullptr; };
        const CHR_PARTICLE_SYSTEM* sys = System();
        const CHR_PARTICLE& p = sys->particleTypes[0];
        EXPECT_EQ(p.flags & shown, (uint32_t)(defined.flags & shown));
        // The editor's alpha is narrowed to int16_t before being compared with the engine's.
        EXPECT_EQ(p.alphaInitial, (int16_t)defined.initialAlpha);
        EXPECT_EQ(p.alphaChange, defined.alphaChange);
        // Scale is compared only when the flag is set: a fresh engine type starts at 1.0 while a
        // blank editor record holds 0.
        if (p.flags & CHR_PARTICLE_SCALE) {
            EXPECT_EQ(p.scaleInitial, defined.initialScale);
            EXPECT_EQ(p.scaleChange, defined.scaleChange);
        }
        EXPECT_EQ(p.gravity, defined.gravity);
        EXPECT_EQ(p.drag, defined.drag);
        EXPECT_EQ(p.firstFrame, defined.firstAnimationMaterial);
        EXPECT_EQ(p.lastFrame, defined.lastAnimationMaterial);
        EXPECT_EQ(p.frameDelay, defined.animationDelay);
        // A material number counts as a slot only within 0 to CHR_MATERIAL_SLOTS - 1; any other
        // number means no entity.
        const bool slot = defined.material >= 0 && defined.material < CHR_MATERIAL_SLOTS;
        // The entity is compared only when a line sets it, because a blank editor record's
        // material of 0 would otherwise be expected to match the engine's untouched type.
        if (says("PARTICLE_MATERIAL")) {
            EXPECT_EQ(p.entity, slot ? sys->entity[defined.material] : nullptr);
        }
        // Emitter fields are compared only for cases that open emitter 0.
        if (!says("EMITTER_NUMBER")) continue;
        const CHR_EMITTER& e = sys->emitterTypes[0];
        EXPECT_EQ(e.flags & shownByEmitters, (uint32_t)(emitter.flags & shownByEmitters));
        // A fresh engine emitter has one particle while a blank editor record has none, so the
        // count is compared only when a line sets it.
        if (says("EMITTER_NUM_PARTICLES")) {
            EXPECT_EQ(e.numParticles, emitter.numberOfParticles);
        }
        EXPECT_EQ(e.randomDistance, emitter.randomDistance);
        EXPECT_EQ(e.randomVelocity, emitter.randomVelocity);
        EXPECT_EQ(e.gravity, emitter.gravity);
        EXPECT_EQ(memcmp(e.sprayAngles, emitter.spray, sizeof e.sprayAngles), 0);
        EXPECT_EQ(e.spread, emitter.spray[3]);
        EXPECT_EQ(e.sprayVelocity, emitter.spray[4]);
        EXPECT_EQ(memcmp(e.rotationDistance, emitter.rotationDistance, sizeof e.rotationDistance),
                  0);
        // Only 0 and 1 are valid particle types here, as the head declares two; any other number
        // should leave the engine's emitter with no particle type.
        const bool type = emitter.particleType >= 0 && emitter.particleType < 2;
        if (says("EMITTER_PARTICLE_TYPE")) {
            EXPECT_EQ(e.particleType, type ? &sys->particleTypes[emitter.particleType] : nullptr);
        }
    }
}

// A mesh line's two words are the mesh's file and its material, each cut to its field: a mesh
// whose material has no name keeps its file, and a file name too long for its field does not run
// on into the material's.
TEST_F(ParticleFileTest, AnEditorReadsAMeshLinesWordsAsTheEngineDoes) {
    const std::string head = "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\n"
                             "PARTICLE_MATERIAL_ENTITY 0\nPARTICLE_MATERIAL_TYPE MESH\n";
    // Forty characters is longer than the mesh file field, which keeps the first 31 of them.
    const std::string longName(40, 'M');
    struct Case {
        std::string line;
        std::string meshFile, name;
    } cases[] = {
        {"PARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT", "ROCK.ZDO", "ROCKMAT"},
        {"PARTICLE_MATERIAL_MESH ROCK.ZDO", "ROCK.ZDO", ""},
        {"PARTICLE_MATERIAL_MESH " + longName + " ROCKMAT", longName.substr(0, 31), "ROCKMAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EditorLayer layer;
        // The second newline supplies the empty last line.
        ReadDefinitions(head + c.line + "\n\n", layer);
        EXPECT_EQ(layer.materialCount, 1);
        EXPECT_EQ(layer.materials[0].isMesh, 1);
        EXPECT_EQ(std::string(layer.materials[0].meshFile), c.meshFile);
        EXPECT_EQ(std::string(layer.materials[0].name), c.name);
    }
    // The engine loads the mesh of a line without a material, drawn with none.
    ASSERT_EQ(Read(head + "PARTICLE_MATERIAL_MESH ROCK.ZDO\n\n"), 1) << chrLoadError.message;
    ASSERT_NE(System()->entity[0], nullptr);
    EXPECT_EQ(System()->entity[0]->perSegment[0], -1);
}

// A slot is what its MESH or TEXTURE line loads, whatever its TYPE line says or whether it has
// one: the editor writes it back as the kind the engine loaded, so that what it writes loads
// again.
TEST_F(ParticleFileTest, AnEditorTakesASlotsKindFromTheLineThatLoadsIt) {
    // The head selects slot 0 with no TYPE line, so each case alone decides the slot's kind.
    const std::string head =
        "MAX_PARTICLE_TYPES 1\nMAX_EMITTER_TYPES 1\nPARTICLE_MATERIAL_ENTITY 0\n";
    const struct {
        const char* lines;
        uint8_t isMesh;
    } cases[] = {
        {"PARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\n", 1},
        {"PARTICLE_MATERIAL_TYPE SPRITE\nPARTICLE_MATERIAL_MESH ROCK.ZDO ROCKMAT\n", 1},
        {"PARTICLE_MATERIAL_TYPE MESH\nPARTICLE_MATERIAL_TEXTURE FLARE.TGA\n", 0},
        {"PARTICLE_MATERIAL_TEXTURE FLARE.TGA\nPARTICLE_MATERIAL_MESH ROCK.ZDO\n", 1},
        {"PARTICLE_MATERIAL_TYPE SPRITE\n", 0},
        {"PARTICLE_MATERIAL_TYPE MESH\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EditorLayer layer;
        ReadDefinitions(head + c.lines + "\n", layer);
        EXPECT_EQ(layer.materials[0].isMesh, c.isMesh);
    }
}

} // namespace
