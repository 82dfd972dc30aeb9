// Object drawing in the software pipeline: each visible segment of a transformed entity hands
// its faces to the face-list renderer.
#pragma once

struct ZD_ENTITY;
struct ZD_SEGMENT;

// The hardware pipeline's entity drawing; null until that pipeline registers it. ZD_DrawEntity
// hands it entities whose object has hardware-path data while the hardware pipeline is on.
extern void (*zdDrawEntityTnl)(ZD_ENTITY* e);

// Draws one segment of a transformed entity when its last transform found it visible: its lights'
// directions, its extra coordinate sets and level-of-detail tables into the render state, then
// its faces through driver slot 31.
void ZD_DrawSegment(ZD_ENTITY* e, ZD_SEGMENT* seg);
// Draws an entity that ZD_TransformEntity transformed this frame: through the hardware pipeline
// when it is on and the object has its data, else every segment in the software pipeline (the
// transform mode in force on entry is restored afterwards). A hidden entity is not drawn.
void ZD_DrawEntity(ZD_ENTITY* e);
// Draws the entity's visible camera-facing segments through the software pipeline, from the
// corners their transform turned to the camera, in either pipeline: the hardware path draws a
// segment's buffers in the segment's own plane and cannot face it to the camera.
void ZD_DrawFacingSegments(ZD_ENTITY* e);
