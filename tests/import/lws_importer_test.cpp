// The LWS importer on scenes written in code beside LWO2 files built in code: objects with key
// tracks, pivots and a parent, null objects, rotations relative to the key before, the camera
// with its target and loop, object paths, the hardware-path data of the combined object, and
// tables of scenes that are read past or refused with a reason that names the line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "import/lws_importer.h"
#include "import_fixture.h"
#include "zdtest/lwo_builder.h"
#include "zdtest/zdo_builder.h"

namespace {

// A quad of surface "boxskin" (two triangles) and a triangle without tags.
void WriteObjects(const std::string& folder = "") {
    LwoFile box;
    box.tags = {"boxskin"};
    LwoLayer quad = LwoPolygonLayer({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 1, 2, 3}});
    quad.surfaceTags = {{0, 0}};
    box.layers = {quad};
    LwoSurface skin;
    skin.name = "boxskin";
    skin.colour[1] = 0.5f;
    box.surfaces = {skin};
    LwoFile tri;
    tri.layers = {LwoPolygonLayer({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})};
    ZdoSave(folder + "box.lwo", box.Build());
    ZdoSave(folder + "tri.lwo", tri.Build());
}

// One key: position, heading, pitch, bank and scale, then frame, linear flag and tension,
// continuity and bias.
std::string Key(std::array<float, 9> v, int frame, int linear = 0,
                std::array<float, 3> tcb = {0, 0, 0}) {
    char text[400];
    snprintf(text, sizeof text, "  %g %g %g %g %g %g %g %g %g\n  %d %d %g %g %g\n", v[0], v[1],
             v[2], v[3], v[4], v[5], v[6], v[7], v[8], frame, linear, tcb[0], tcb[1], tcb[2]);
    return text;
}

// An object block as LightWave 5 writes it: the load line, the motion with `keys` keys and the
// settings lines, then ShadowOptions.
std::string ObjectBlock(const std::string& load, int keys, const std::string& keyLines,
                        const std::string& settings = "") {
    return load + "\nShowObject 6 7\nObjectMotion (unnamed)\n  9\n  " + std::to_string(keys) +
           "\n" + keyLines + settings + "ShadowOptions 7\n\n";
}

std::string SceneText(const std::string& body) {
    return "LWSC\n1\n\nFirstFrame 1\nLastFrame 60\nFrameStep 1\n\n" + body;
}

int g_tnlBuilds = 0;
ZD_OBJECT* g_tnlObject = nullptr;
void CountTnlBuild(ZD_OBJECT* obj) {
    g_tnlBuilds++;
    g_tnlObject = obj;
}

class LwsTest : public ImportFixture {
  protected:
    void SetUp() override {
        ImportFixture::SetUp();
        WriteObjects();
    }
    ZD_OBJECT* LoadText(const std::string& text, float scale = 1.0f,
                        const std::string& path = "scene.lws") {
        ZD_FreeObject(obj);
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        ZdoSave(path, std::vector<uint8_t>(text.begin(), text.end()));
        obj = ZD_LoadLWS(path.c_str(), scale, 0);
        return obj;
    }
    const ZD_SEGMENT& Seg(int i) const { return obj->segments[i]; }
};

void ExpectQuaternion(const ZD_QUATERNION& q, float x, float y, float z, float w,
                      const std::string& what) {
    EXPECT_NEAR(q.x, x, 1e-4) << what;
    EXPECT_NEAR(q.y, y, 1e-4) << what;
    EXPECT_NEAR(q.z, z, 1e-4) << what;
    EXPECT_NEAR(q.w, w, 1e-4) << what;
}

// Two objects where the second and third name the first as parent: the children in file order
// under it with flag 0x02; keys, pivots, local matrices and end behaviours per segment.
TEST_F(LwsTest, ObjectsKeysPivotsAndParents) {
    const std::string text =
        SceneText(ObjectBlock("LoadObject box.lwo", 2,
                              Key({1, 2, 3, 0, 0, 0, 1, 1, 1}, 0) +
                                  Key({4, 5, 6, 0, 0, 0, 2, 3, 4}, 30, 1, {0.5f, -0.25f, 1})) +
                  ObjectBlock("LoadObject tri.lwo", 1, Key({10, 0, 0, 0, 0, 0, 1, 1, 1}, 0),
                              "EndBehavior 2\nParentObject 1\nPivotPoint 1 2 3\n") +
                  ObjectBlock("AddNullObject Hook", 1, Key({0, 0, 0, 0, 0, 0, 1, 1, 1}, 5),
                              "ParentObject 1\n"));
    ASSERT_NE(LoadText(text, 2.0f), nullptr) << ZD_ImportError();
    EXPECT_STREQ(ZD_ImportError(), "");
    EXPECT_STREQ(obj->name, "scene.lws");
    EXPECT_EQ(obj->lastKeyFrame, 60);
    ASSERT_EQ(obj->segmentCount, 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(Seg(i).index, i);
    EXPECT_STREQ(Seg(0).name, "box.lwo");
    EXPECT_STREQ(Seg(1).name, "tri.lwo");
    EXPECT_STREQ(Seg(2).name, "Hook");

    // The box with its faces, scaled, its material from its surface.
    const ZD_SEGMENT& box = Seg(0);
    ASSERT_EQ(box.faceCount, 2);
    EXPECT_EQ(box.vertices[2].x, 2.0f);
    EXPECT_EQ(box.faces[0].corner[0], &box.vertices[box.faces[0].cornerIndex[0]]);
    EXPECT_EQ(box.faces[0].normal[2], -1024);
    const int32_t skin = ZD_FindMaterial("boxskin");
    ASSERT_GE(skin, 0);
    EXPECT_EQ(box.faces[1].material, skin);
    EXPECT_FLOAT_EQ(zdMaterials.materials[skin].colour[1], 127.5f);

    ASSERT_EQ(box.positionKeyCount, 2);
    ASSERT_EQ(box.rotationKeyCount, 2);
    ASSERT_EQ(box.scaleKeyCount, 2);
    const ZD_VECTOR_KEY& p = box.positionKeys[1];
    EXPECT_EQ(p.frame, 30);
    EXPECT_EQ(p.flags, 0x80);
    EXPECT_EQ(p.tension, 0.5f);
    EXPECT_EQ(p.continuity, -0.25f);
    EXPECT_EQ(p.bias, 1.0f);
    EXPECT_EQ(p.value[0], 8.0f);
    EXPECT_EQ(p.value[2], 12.0f);
    EXPECT_EQ(box.positionKeys[0].flags, 0);
    EXPECT_EQ(box.scaleKeys[1].value[2], 4.0f) << "scales are not scaled";
    EXPECT_EQ(box.rotationKeys[1].frame, 30);
    EXPECT_EQ(box.rotationKeys[1].flags, 0x80);
    EXPECT_EQ(box.local.m[12], 2.0f);
    EXPECT_EQ(box.local.m[14], 6.0f);
    EXPECT_EQ(box.flags & 0x200, 0u);

    const ZD_SEGMENT& tri = Seg(1);
    EXPECT_EQ(tri.flags & 0x200, 0x200u);
    EXPECT_EQ(tri.pivot[1], 4.0f);
    EXPECT_EQ(tri.local.m[12], 20.0f - 2.0f);
    EXPECT_EQ(tri.local.m[13], -4.0f);

    EXPECT_EQ(box.child, &Seg(1));
    EXPECT_EQ(Seg(1).sibling, &Seg(2));
    EXPECT_EQ(Seg(2).sibling, nullptr);
    for (int i : {1, 2}) {
        EXPECT_EQ(Seg(i).parent, &Seg(0));
        EXPECT_EQ(Seg(i).flags & 0x02, 0x02u);
    }
    EXPECT_EQ(box.parent, nullptr);
    EXPECT_EQ(box.flags & 0x02, 0u);
    EXPECT_EQ(ZD_GetCameraList(), nullptr);
}

// Each rotation key is relative to the key before: heading about y, pitch about x turned by the
// heading, bank about z turned by both (angles negated, as LightWave's turn the other way).
TEST_F(LwsTest, RotationKeysAreRelative) {
    const float h = 0.70710678f;
    const float s15 = 0.25881905f, c15 = 0.96592583f;
    const std::string keys =
        Key({0, 0, 0, 0, 0, 0, 1, 1, 1}, 0) + Key({0, 0, 0, 90, 0, 0, 1, 1, 1}, 10) +
        Key({0, 0, 0, 90, 0, 0, 1, 1, 1}, 20) + Key({0, 0, 0, 90, 30, 0, 1, 1, 1}, 30);
    ASSERT_NE(LoadText(SceneText(ObjectBlock("AddNullObject Turner", 4, keys))), nullptr)
        << ZD_ImportError();
    const ZD_ROTATION_KEY* r = Seg(0).rotationKeys;
    ASSERT_EQ(Seg(0).rotationKeyCount, 4);
    ExpectQuaternion(r[0].delta, 0, 0, 0, 1, "heading 0");
    ExpectQuaternion(r[1].delta, 0, -h, 0, h, "heading 0 to 90");
    ExpectQuaternion(r[2].delta, 0, 0, 0, 1, "heading 90 to 90");
    // The pitch axis turned by the heading of 90 degrees is (0, 0, -1).
    ExpectQuaternion(r[3].delta, 0, 0, s15, c15, "pitch 30 after heading 90");
}

// A null object: one vertex at the origin with its work record, no faces, its own keys.
TEST_F(LwsTest, NullObject) {
    const std::string text = SceneText(
        ObjectBlock("AddNullObject Null (1)", 2,
                    Key({1, 0, 0, 0, 0, 0, 1, 1, 1}, 0) + Key({2, 0, 0, 0, 0, 0, 1, 1, 1}, 10)) +
        ObjectBlock("AddNullObject", 0, ""));
    ASSERT_NE(LoadText(text), nullptr) << ZD_ImportError();
    ASSERT_EQ(obj->segmentCount, 2);
    const ZD_SEGMENT& n = Seg(0);
    EXPECT_STREQ(n.name, "Null");
    ASSERT_EQ(n.vertexCount, 1);
    EXPECT_EQ(n.vertices[0].x, 0.0f);
    EXPECT_EQ(n.vertices[0].work, &n.work[0]);
    EXPECT_EQ(n.faceCount, 0);
    EXPECT_EQ(n.flags, 0u);
    ASSERT_EQ(n.positionKeyCount, 2);
    EXPECT_EQ(n.positionKeys[1].value[0], 2.0f);
    EXPECT_EQ(n.local.m[12], 1.0f);
    // A motion without keys: no tracks, the local matrix the identity.
    EXPECT_STREQ(Seg(1).name, "");
    EXPECT_EQ(Seg(1).positionKeyCount, 0);
    EXPECT_EQ(Seg(1).rotationKeys, nullptr);
    EXPECT_EQ(Seg(1).local.m[0], 1.0f);
    EXPECT_EQ(Seg(1).local.m[12], 0.0f);
}

// The camera: position keys scaled, the fixed field of view, target 0; TargetObject 2 aims at
// segment 1 with flag bits 0 and 2, EndBehavior 2 loops its track. It replaces the engine's
// cameras, which are freed.
TEST_F(LwsTest, CameraWithTarget) {
    ZD_CAMERA* old = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(old);
    ZD_AddCamera(ZD_InitCamera(ZD_AllocCamera()));
    const std::string camera = "ShowCamera 1 2\nCameraMotion (unnamed)\n  9\n  2\n" +
                               Key({0, 1, -10, 0, 0, 0, 1, 1, 1}, 0, 0, {0.5f, 0, 0}) +
                               Key({0, 2, -20, 5, 0, 0, 1, 1, 1}, 60, 1) +
                               "LockedChannels 0\nEndBehavior 2\nTargetObject 2\nZoomFactor 3.2\n";
    const std::string text = SceneText(ObjectBlock("LoadObject box.lwo", 0, "") +
                                       ObjectBlock("AddNullObject Aim", 0, "") + camera);
    ASSERT_NE(LoadText(text, 10.0f), nullptr) << ZD_ImportError();
    ZD_CAMERA* cam = ZD_GetCameraList();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->next, nullptr) << "the cameras before are dropped";
    EXPECT_EQ(cam->name, nullptr);
    EXPECT_EQ(cam->flags & 0x0F, 0x01 | 0x04 | 0x08);
    EXPECT_EQ(cam->reserved[1], 1) << "the target segment";
    EXPECT_EQ(cam->lastKeyFrame, 60);
    ASSERT_EQ(cam->keyCount, 2);
    const ZD_CAMERA_KEY& k0 = cam->keys[0];
    EXPECT_EQ(k0.frame, 0);
    EXPECT_EQ(k0.flags, 0);
    EXPECT_EQ(k0.tension, 0.5f);
    EXPECT_EQ(k0.position[1], 10.0f);
    EXPECT_EQ(k0.position[2], -100.0f);
    EXPECT_EQ(k0.target[0], 0.0f);
    EXPECT_EQ(k0.roll, 0.0f);
    EXPECT_FLOAT_EQ(k0.fov, 1.0471667f);
    EXPECT_EQ(cam->keys[1].flags, 0x80);
    EXPECT_EQ(cam->keys[1].position[2], -200.0f);
}

// Object paths: blanks kept, double quotes and trailing blanks dropped; a path from LightWave's
// content folder is found from the scene's folder above, a path elsewhere by its file name
// beside the scene.
TEST_F(LwsTest, ObjectPaths) {
    char trimmed[] = "  \"my box.lwo\" \t\r";
    ZD_TrimLWSPath(trimmed);
    EXPECT_STREQ(trimmed, "my box.lwo");
    std::filesystem::copy_file("box.lwo", "my box.lwo",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(LoadText(SceneText(ObjectBlock("LoadObject \"my box.lwo\"", 0, "") +
                                 ObjectBlock("LoadObject my box.lwo  ", 0, ""))),
              nullptr)
        << ZD_ImportError();
    EXPECT_STREQ(Seg(0).name, "my box.lwo");
    EXPECT_EQ(Seg(1).faceCount, 2);

    std::filesystem::create_directories("content/Objects");
    std::filesystem::create_directories("content/Scenes");
    WriteObjects("content/Objects/");
    std::filesystem::copy_file("tri.lwo", "content/Scenes/stray.lwo",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(LoadText(SceneText(ObjectBlock("LoadObject Objects\\box.lwo", 0, "") +
                                 ObjectBlock("LoadObject C:\\LightWave\\stray.lwo", 0, "")),
                       1.0f, "content/Scenes/scene.lws"),
              nullptr)
        << ZD_ImportError();
    EXPECT_EQ(Seg(0).faceCount, 2);
    EXPECT_STREQ(Seg(0).name, "Objects\\box.lwo");
    EXPECT_EQ(Seg(1).faceCount, 1);
}

// The scene's objects get no hardware-path data; the combined object does when the transform
// pipeline is on, and the mode is as it was afterwards.
TEST_F(LwsTest, HardwarePathDataOfTheCombinedObject) {
    zdRenderLinks.buildObjectTnl = CountTnlBuild;
    zdRenderState.transformMode = 1;
    g_tnlBuilds = 0;
    ASSERT_NE(LoadText(SceneText(ObjectBlock("LoadObject box.lwo", 0, "") +
                                 ObjectBlock("LoadObject tri.lwo", 0, ""))),
              nullptr)
        << ZD_ImportError();
    EXPECT_EQ(g_tnlBuilds, 1);
    EXPECT_EQ(g_tnlObject, obj);
    EXPECT_EQ(zdRenderState.transformMode, 1);
}

// Scenes read past: keys past the end of the file, a motion missing, ParentObject 0, lines of
// more than 126 characters (their rest is no line of its own), CR LF line ends, no LastFrame.
TEST_F(LwsTest, OddScenesAreRead) {
    const std::string longLine = "Comment " + std::string(130, 'x') + "AddNullObject Ghost\n";
    const struct {
        const char* name;
        std::string text;
        int segments;
        int keys; // of segment 0
        int32_t lastFrame;
    } cases[] = {
        {"keys past the end",
         SceneText("AddNullObject A\nObjectMotion\n  9\n  5\n" +
                   Key({1, 2, 3, 0, 0, 0, 1, 1, 1}, 0) + "  1 2 3 0 0 0 1 1 1\n"),
         1, 1, 60},
        {"no motion", SceneText("AddNullObject A\nShowObject 6 7\nAddNullObject B\n"), 2, 0, 60},
        {"parent 0", SceneText(ObjectBlock("AddNullObject A", 0, "", "ParentObject 0\n")), 1, 0,
         60},
        {"long line", SceneText(longLine + ObjectBlock("AddNullObject A", 0, "")), 1, 0, 60},
        {"CR LF",
         "LWSC\r\n1\r\nLastFrame 9\r\nAddNullObject A\r\nObjectMotion\r\n  9\r\n  1\r\n"
         "  0 0 0 0 0 0 1 1 1\r\n  4 0 0 0 0\r\n",
         1, 1, 9},
        {"no LastFrame",
         "LWSC\n1\nAddNullObject A\nObjectMotion\n  9\n  1\n" +
             Key({0, 0, 0, 0, 0, 0, 1, 1, 1}, 42),
         1, 1, 42},
        {"no objects", "LWSC\n1\n", 0, 0, -1},
    };
    for (const auto& c : cases) {
        ASSERT_NE(LoadText(c.text), nullptr) << c.name << ": " << ZD_ImportError();
        ASSERT_EQ(obj->segmentCount, c.segments) << c.name;
        if (c.segments) {
            EXPECT_EQ(Seg(0).positionKeyCount, c.keys) << c.name;
            EXPECT_EQ(Seg(0).parent, nullptr) << c.name;
        }
        EXPECT_EQ(obj->lastKeyFrame, c.lastFrame) << c.name;
    }
}

// Scenes refused with a reason that names the line (read at scale 2); the engine's cameras and
// materials are left as they were, and nothing stays allocated.
TEST_F(LwsTest, DamagedScenesAreRefused) {
    LwoFile wrong;
    wrong.formType = "LWOB";
    ZdoSave("old.lwo", wrong.Build());
    const std::string box = ObjectBlock("LoadObject box.lwo", 0, "");
    const std::string aim = "ShowCamera\nCameraMotion\n  9\n  0\n";
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not a scene", "FORM", "Line 1 of the scene: this is not a LightWave scene"},
        {"empty", "", "The scene: this is not a LightWave scene"},
        {"LightWave 6", "LWSC\n3\n\nLoadObjectLayer 1 box.lwo\n",
         "Line 2 of the scene: the scene is in a format of LightWave 5.6 or later (version 3)"},
        {"LightWave 5.6", "LWSC\n2\n", "LightWave 5.6 or later (version 2)"},
        {"missing object", SceneText(box + "LoadObject gone.lwo\n"),
         "Line 15 of the scene: Cannot find gone.lwo."},
        {"old object format", SceneText(box + "LoadObject old.lwo\n"),
         "cannot load old.lwo: Invalid file format!"},
        {"empty object path", SceneText("LoadObject \"\"\n"), "LoadObject names no file"},
        {"parent beyond",
         SceneText(box + ObjectBlock("AddNullObject A", 0, "", "ParentObject 5\n")),
         "Line 20 of the scene: ParentObject names object 5; the scene has 2."},
        {"negative parent", SceneText(ObjectBlock("AddNullObject A", 0, "", "ParentObject -1\n")),
         "ParentObject names object -1"},
        {"own parent", SceneText(box + ObjectBlock("AddNullObject A", 0, "", "ParentObject 2\n")),
         "object 2 is named as its own parent"},
        {"forward parent beyond",
         SceneText(ObjectBlock("AddNullObject A", 0, "", "ParentObject 2\n") +
                   ObjectBlock("AddNullObject B", 0, "", "ParentObject 9\n")),
         "ParentObject names object 9; the scene has 2."},
        {"cycle",
         SceneText(ObjectBlock("AddNullObject A", 0, "", "ParentObject 3\n") +
                   ObjectBlock("AddNullObject B", 0, "", "ParentObject 1\n") +
                   ObjectBlock("AddNullObject C", 0, "", "ParentObject 2\n")),
         "ParentObject makes object 1 its own ancestor"},
        {"target beyond", SceneText(box + aim + "TargetObject 2\n"),
         "TargetObject names object 2; the scene has 1."},
        {"target 0", SceneText(box + aim + "TargetObject 0\n"), "TargetObject names object 0"},
        {"short key", SceneText("AddNullObject A\nObjectMotion\n  9\n  1\n  1 2 3\n  0 0 0 0 0\n"),
         "Line 12 of the scene: a key needs 9 numbers."},
        {"short frame line",
         SceneText("AddNullObject A\nObjectMotion\n  9\n  1\n  1 2 3 4 5 6 7 8 9\n  0 0\n"),
         "a key needs its frame, linear flag"},
        {"word in a key",
         SceneText("AddNullObject A\nObjectMotion\n  9\n  1\n  1 2 3 4 5 six 7 8 9\n  0 0 0 0 0\n"),
         "a key needs 9 numbers"},
        {"infinite key",
         SceneText(
             "AddNullObject A\nObjectMotion\n  9\n  1\n  1 2 3 4 5 6 7 8 1e99\n  0 0 0 0 0\n"),
         "a key needs 9 numbers"},
        {"camera key", SceneText(aim.substr(0, aim.size() - 4) + "  1\n  1 2\n  0 0 0 0 0\n"),
         "a key needs 3 numbers"},
        {"key beyond the scale",
         SceneText(
             "AddNullObject A\nObjectMotion\n  9\n  1\n  3e38 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n"),
         "a key's position is too large for the scale"},
        {"angle step too large",
         SceneText("AddNullObject A\nObjectMotion\n  9\n  2\n  0 0 0 3e38 0 0 1 1 1\n  0 0 0 0 0\n"
                   "  0 0 0 -3e38 0 0 1 1 1\n  9 0 0 0 0\n"),
         "a key's angle is too large"},
        {"pivot beyond the scale",
         SceneText(ObjectBlock("AddNullObject A", 0, "", "PivotPoint 1 2 3e38\n")),
         "the pivot is too large for the scale"},
        {"key count", SceneText("AddNullObject A\nObjectMotion\n  9\n  many\n"),
         "the key count of a motion is not a count"},
        {"negative key count", SceneText("AddNullObject A\nObjectMotion\n  9\n  -2\n"),
         "the key count of a motion is not a count"},
        {"pivot", SceneText(ObjectBlock("AddNullObject A", 0, "", "PivotPoint 1 2\n")),
         "PivotPoint needs three numbers"},
        {"parent word", SceneText(ObjectBlock("AddNullObject A", 0, "", "ParentObject one\n")),
         "ParentObject needs an object number"},
        {"huge frame", "LWSC\n1\nLastFrame 99999999999\n", "LastFrame needs a frame number"},
    };
    ZD_CAMERA* kept = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(kept);
    ZD_MATERIAL m = {};
    strcpy(m.name, "boxskin");
    m.shadingType = 77;
    ZD_AddMaterial(&m);
    for (const auto& c : cases) {
        EXPECT_EQ(LoadText(c.text, 2.0f), nullptr) << c.name;
        EXPECT_NE(strstr(ZD_ImportError(), c.reason), nullptr)
            << c.name << ": " << ZD_ImportError();
        EXPECT_EQ(ZD_GetCameraList(), kept) << c.name;
        EXPECT_EQ(kept->next, nullptr) << c.name;
        EXPECT_EQ(NamedMaterials(), 1) << c.name;
        EXPECT_EQ(zdMaterials.materials[ZD_FindMaterial("boxskin")].shadingType, 77) << c.name;
    }
    EXPECT_EQ(ZD_LoadLWS("no such scene.lws", 1, 0), nullptr);
    EXPECT_STREQ(ZD_ImportError(), "Cannot open the file no such scene.lws.");
    // A scale that is no finite number makes no model of a sound scene.
    const std::string sound = SceneText(box + aim);
    for (float scale : {NAN, INFINITY}) {
        EXPECT_EQ(LoadText(sound, scale), nullptr) << scale;
        EXPECT_NE(strstr(ZD_ImportError(), "is not a finite number"), nullptr) << ZD_ImportError();
        EXPECT_EQ(ZD_GetCameraList(), kept);
    }
    ASSERT_NE(LoadText(sound, 2.0f), nullptr) << ZD_ImportError();
}

} // namespace
