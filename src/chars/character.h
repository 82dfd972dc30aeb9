// Character instances: one placed, animated copy of a loaded character type. Each layer is an
// entity of the layer's mesh (skinned layers also have an entity of their bones object); an
// instance plays one motion at a time, fires the motion's events, and poses its layers by segment
// keys, vertex morphing, bone skinning or attachment to a bone. The meshes and bones objects are
// the type's and shared: an instance writes its pose into them just before it is drawn.
#pragma once

#include <cstdint>

#include "chars/character_types.h"
#include "chars/motion_data.h"
#include "engine/scene/entity.h"

// Motion number of an instance whose motion has ended.
#define CHR_MOTION_ENDED -2
// Skinned motions blend from the pose last shown over this many frames.
#define CHR_BLEND_FRAMES 20

struct CHR_CHARACTER {
    CHR_TYPE* type;
    ZD_ENTITY** layerEntities; // per layer, named "character"
    // Per layer: the bones entity of an ANB layer (the array exists only when layer 0 is ANB).
    ZD_ENTITY** bonesEntities;
    int32_t* layerActive; // per layer: 1 = animated and drawn
    // Per ANB layer, per bone of its bones object: the pose the next motion blends from.
    ZD_QUATERNION** capturedRotations;
    ZD_VECTOR** capturedPositions;
    ZD_VECTOR** capturedScales;
    int32_t trailColor; // r + 256 g + 65536 b
    int32_t trailActive;
    int32_t trailSegment1, trailVertex1, trailSegment2, trailVertex2;
    float trailPoint1[3], trailPoint2[3]; // last transformed trail points
    int32_t trailLayer;
    int32_t motion; // index into the layers' motion tables; CHR_MOTION_ENDED when it ended
    int32_t previousMotion;
    int32_t frame;
    int32_t blockHold;  // 1 = blocking motions stop at their block frame
    float speed[3];     // set by SPEED events
    int32_t updatePose; // 0 = animating advances and fires events without posing
    // Per ANB layer, per bone: an extra matrix applied in the bone chain (identity at creation).
    ZD_MATRIX** boneMatrices;
    int32_t useBoneMatrices;
    int32_t held; // 1 while the frame is held at a block frame whose events have fired
};

// A new instance of the loaded type of that name (upper-cased in place), started on motion 0 and
// posed; null when no such type is loaded or memory runs out.
CHR_CHARACTER* CHR_CreateCharacter(char* typeName);
// Fills a new instance of the type: its entities, active flags and per-bone arrays. 0 when memory
// runs out (what was made stays in c for CHR_DestroyCharacter).
int CHR_InitializeCharacterData(CHR_CHARACTER* c, CHR_TYPE* type);
// Frees the instance with its entities; null ignored. Sounds attached to its entities stay where
// they are.
void CHR_DestroyCharacter(CHR_CHARACTER* c);
// Starts motion m from its first frame and returns m; a negative m does nothing (and is
// returned), and a motion outside layer 0's motion table is refused with -1.
int CHR_SetMotion(CHR_CHARACTER* c, int motion);
// Fires the events of the frames the motion passes, advances the frame by ticks and poses the
// layers; 0 ticks re-poses at the current frame and fires nothing.
void CHR_AnimateCharacter(CHR_CHARACTER* c, int ticks);
// Transforms and draws every active layer; skinned characters are drawn in the software pipeline
// whatever the transform mode, which is left as it was.
void CHR_DrawCharacter(CHR_CHARACTER* c);
// Transforms every active layer without drawing it: in the software pipeline the segments' vertex
// records then hold what CHR_DrawCharacter would draw from.
void CHR_TransformCharacter(CHR_CHARACTER* c);
// Placement of every layer entity (bones entities are not moved); angles in degrees.
void CHR_SetCharacterPosition(CHR_CHARACTER* c, float x, float y, float z);
void CHR_MoveCharacter(CHR_CHARACTER* c, float dx, float dy, float dz);
void CHR_RotateCharacter(CHR_CHARACTER* c, float ax, float ay, float az);
void CHR_SetCharacterRotation(CHR_CHARACTER* c, float ax, float ay, float az);
// The position of layer 0's entity.
void CHR_GetCharacterPosition(CHR_CHARACTER* c, float out[3]);

// Gives the mesh (ANM) or bones object (ANB) of a layer the keys of motion data motionData,
// unless the layer's key cache already holds them.
void CHR_SetSegmentMotion(int typeIndex, int layer, ZD_OBJECT* mesh, int motionData);
void CHR_SetBoneMotion(int typeIndex, int layer, ZD_OBJECT* bones, int motionData);
// Resolves each motion of the layer's table to its motion data by name (CHR_MOTION.dataIndex;
// -1 when the data has no motion of that name). Called once the layer's data is loaded.
void CHR_ResolveMotionData(int typeIndex, int layer);

// The morph frame k at or before the frame, and the fraction of the way to frame k + 1 (above 1
// beyond the last frame).
int CHR_FindMorphKey(int frame, const CHR_MORPH_DATA* data);
float CHR_MorphKeyFactor(int k, int frame, const CHR_MORPH_DATA* data);

// The world matrix of every bone of the bones entity, from its pose, down the hierarchy from the
// roots; with useBoneMatrices the bone's extra matrix comes first.
void CHR_BuildBoneMatrices(ZD_ENTITY* bones, const ZD_MATRIX* boneMatrices, int useBoneMatrices);
// Writes every weighted vertex of the mesh as the weighted sum of its bone-space points
// transformed by their bones' world matrices. Normals stay as they are.
void CHR_SkinVertices(ZD_OBJECT* mesh, ZD_ENTITY* bones, const CHR_WEIGHTS* weights);
