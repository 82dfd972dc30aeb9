// Drawing entities through the device's own transform and lighting: per segment its lights and
// world matrix, per material group the Direct3D material with a pixel shader or the shading
// type's method, then one indexed draw per buffer node; with level of detail, the entity's own
// index buffers rewritten from the progressive-mesh collapse tables.
#pragma once

#include <cstdint>

struct ZD_ENTITY;
struct ZD_SEGMENT;
struct ZD_SEGMENT_TRANSFORM;
struct ZD_TNL_NODE;
struct ZD_TNL_SEGMENT;

// Draws every segment of the entity (nothing when it is hidden, flag 0x10): culling
// counter-clockwise, Direct3D lighting on, vertex colours off; then its camera-facing segments
// through the software pipeline (ZD_DrawFacingSegments); culling is off afterwards.
void ZD_DrawEntityTnl(ZD_ENTITY* e);
// Draws one visible segment of the entity; a camera-facing one is left to ZD_DrawEntityTnl.
void ZD_DrawTnlSegmentEntity(ZD_ENTITY* e, ZD_SEGMENT* seg);
// Sets the device lights for one segment from the active-light table: enabled lights of types 0
// to 2 take device lights 0, 1, 2... in table order up to the device's maximum; the rest are off.
void ZD_SetTnlLights(ZD_ENTITY* e, ZD_SEGMENT* seg, ZD_SEGMENT_TRANSFORM* t);
// Draws a segment's groups with their nodes' own index buffers.
void ZD_DrawTnlSegment(ZD_TNL_SEGMENT* tnl);
// The same with the entity's index sets of the selected table for this segment.
void ZD_DrawTnlSegmentLod(ZD_ENTITY* e, int32_t segment, ZD_TNL_SEGMENT* tnl);
// Stores the current level-of-detail factor in the entity and, in the hardware pipeline,
// rewrites that index-set table (0 or 1) from the nodes' index copies and the collapse tables.
void ZD_UpdateEntityLOD(ZD_ENTITY* e, int32_t table);
// Whether the node of a group of this material is drawn with the material's vertex shader: the
// material names one with a device handle, vertex shaders are on and the device runs it for that
// node. Otherwise the node's own vertex format draws it with the fixed-function pipeline.
bool ZD_TnlNodeDrawsWithVertexShader(int32_t material, const ZD_TNL_NODE* node);
// Chooses which of the entities' two index-set tables the hardware path draws (0 or 1).
void ZD_SelectEntityIndexSet(int32_t table);
