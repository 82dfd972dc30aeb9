// Drawing placed BSP models: the camera's leaf and cluster, a front-to-back walk of the tree with
// view-frustum culling of node and leaf boxes and the clusters' potentially-visible sets, each
// visible face listed once, the list sorted by shader and material, and every face drawn from
// the shared buffers through its material's shading type. Also the method of shading type 249
// (texture, bump map and lightmap).
#pragma once

#include <cstdint>

struct BSP_ENTITY;
struct BSP_MODEL;

// Draws the entity for this frame (inside the scene) and sets its inside and sky-seen flags.
void RenderBspEntity(BSP_ENTITY* entity);
// Shading type 249: stage 0 the texture, stage 1 the bump map, stage 2 the lightmap.
void BspLightmapRenderState();

// Whether the point (model space, Quake axes) lies strictly inside node `node`'s box scaled by s.
bool PointInBspBox(const BSP_MODEL* model, int32_t node, const float p[3], float scale);
// Moves a point outside the model's root box to 0.5 units inside it, along the line to its
// centre.
void PushPointIntoBspBox(const BSP_ENTITY* entity, float p[3]);
// The leaf a point (Quake axes, scaled model space) lies in.
int32_t FindBspLeaf(const BSP_MODEL* model, const float p[3], float scale);
// Whether a box (Quake axes, model units) lies wholly outside the view of the current render.
bool BspBoxOutsideView(const int32_t min[3], const int32_t max[3]);
// The faces of the leaves in view, front to back, into the visible list.
void WalkBspNode(BSP_MODEL* model, int32_t node, const float p[3], float scale);
// Appends a face to the visible list once per frame.
void AddVisibleBspSurface(BSP_MODEL* model, int32_t face);
// Sorts the visible list and draws it.
void DrawVisibleBspSurfaces();
// The key the visible list is sorted by: the file's shader number, shader scripts after plain
// textures.
int64_t BspSurfaceKey(const BSP_MODEL* model, int32_t face);
// Clears every face's listed flag.
void ClearBspSurfaceMarks(BSP_MODEL* model);
