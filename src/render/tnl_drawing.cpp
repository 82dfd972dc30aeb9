// Hardware transform-and-lighting drawing and the entities' level-of-detail index sets.
#include "render/tnl_drawing.h"

#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "engine/scene/tnl_data.h"
#include "engine/shaders/shaders.h"
#include "render/object_drawing.h"
#include "render/shading_types.h"
#include "render/tnl_buffers.h"

namespace {

ZD_MATERIAL* TableMaterial(int32_t index) {
    if (index < 0 || index >= zdMaterials.materialCount || !zdMaterials.materials) return nullptr;
    return &zdMaterials.materials[index];
}

// A Direct3D colour of a light: its colour times its intensity, back on the 1024 scale.
D3DCOLORVALUE LightColour(const ZD_LIGHT& light) {
    const float k = light.intensity * 1024.0f;
    return {light.colour[0] * k, light.colour[1] * k, light.colour[2] * k, 0};
}

// Whether a world matrix scales: one of its first three rows is not of unit length.
bool Scaled(const ZD_MATRIX& m) {
    for (int row = 0; row < 3; ++row) {
        const float* r = &m.m[4 * row];
        if (std::fabs(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] - 1.0f) >= 1e-6f) return true;
    }
    return false;
}

// The material's vertex shader when the hardware path may draw with it: vertex shaders are on
// and the record has a device handle.
ZD_VERTEX_SHADER* EnabledVertexShader(const ZD_MATERIAL* material) {
    ZD_VERTEX_SHADER* shader = material ? ZD_MaterialVertexShader(material) : nullptr;
    return shader && zdEngine.useVertexShaders && shader->handle ? shader : nullptr;
}

// A colour channel of a material (0 to 255 as a float) as a byte.
DWORD ColourByte(float value) {
    return value >= 255.0f ? 255u : value > 0.0f ? (DWORD)value : 0u;
}

// A wireframe material draws its triangles' edges in its own colour, unlit, as the face-list
// renderer draws its faces' marked edges: its method leaves the device filling triangles in the
// colours of the buffer's vertices, which hold the faces' corner words. `on` false puts back the
// solid fill and the diffuse argument of the method's stage.
void SetWireframeFill(const ZD_MATERIAL* material, bool colour, bool on) {
    IDirect3DDevice8* device = zdEngine.device;
    device->SetRenderState(D3DRS_FILLMODE, on ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    if (!colour) return;
    if (on)
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u |
                                                        ColourByte(material->colour[0]) << 16 |
                                                        ColourByte(material->colour[1]) << 8 |
                                                        ColourByte(material->colour[2]));
    device->SetTextureStageState(0, D3DTSS_COLORARG1, on ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
}

// Whether the streams a shader reads besides stream 0, which the draw binds itself, are bound.
// A morph shader reads its second frame from stream 1, which only the character system binds
// (for the draw of its own character); any other draw of such an object gets the node's format
// and shows the vertices of its buffer.
bool OtherStreamsBound(const ZD_VERTEX_SHADER* shader) {
    for (int32_t n = 1; n < ZD_MAX_STREAMS; ++n)
        if ((shader->streams >> n & 1) && !zdStreamSources[n].buffer) return false;
    return true;
}

// Sets the vertex shader of a node, or its format when there is none or the device cannot run
// it, and tells the render state which format the device holds.
void SetNodeShader(const ZD_TNL_NODE* node, ZD_VERTEX_SHADER* shader) {
    IDirect3DDevice8* device = zdEngine.device;
    if (shader && ZD_SelectVertexProcessing(1, node->softwareProcessing) == 1) {
        for (int32_t n = 0; n < shader->constantCount; ++n) ZD_ApplyVertexShaderConstant(shader, n);
        device->SetVertexShader(shader->handle);
        zdRenderState.vertexFormat = 0;
        return;
    }
    if (!shader) ZD_SelectVertexProcessing(0, node->softwareProcessing);
    device->SetVertexShader(node->fvf);
    zdRenderState.vertexFormat = node->fvf;
}

// Draws a segment's groups: with `sets` (per group, the head of an index-set chain parallel to
// its nodes) the sets' index buffers and live counts, else the nodes' own.
void DrawGroups(ZD_TNL_SEGMENT* tnl, ZD_TNL_INDEX_SET** sets) {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device || !tnl || !tnl->groups) return;
    for (int32_t g = 0; g < tnl->groupCount; ++g) {
        const ZD_TNL_GROUP& group = tnl->groups[g];
        ZD_MATERIAL* material = TableMaterial(group.material);
        if (!material) continue;
        const int32_t type = material->shadingType;
        if (type <= 0 || type > 255) continue;
        ZD_SetUpTnlMaterial(material, (uint16_t)group.material);
        ZD_VERTEX_SHADER* vertexShader = EnabledVertexShader(material);
        if (vertexShader && !OtherStreamsBound(vertexShader)) vertexShader = nullptr;
        ZD_PIXEL_SHADER* pixelShader = ZD_MaterialPixelShader(material);
        const bool shaded = pixelShader && zdEngine.usePixelShaders && pixelShader->handle;
        if (shaded) {
            ZD_SetupPixelShaderMaterial(vertexShader ? 0 : 1);
            for (int32_t n = 0; n < pixelShader->constantCount; ++n)
                ZD_ApplyPixelShaderConstant(pixelShader, n);
            device->SetPixelShader(pixelShader->handle);
        } else {
            device->SetPixelShader(0);
            if (zdRenderMethods[type]) zdRenderMethods[type]();
        }
        // A pixel shader gives the colours of its own.
        const bool wireframe = type == T_WIREFRAME;
        if (wireframe) SetWireframeFill(material, !shaded && zdRenderMethods[type], true);
        const ZD_TNL_INDEX_SET* set = sets ? sets[g] : nullptr;
        for (const ZD_TNL_NODE* node = group.nodes; node; node = node->next) {
            IDirect3DIndexBuffer8* indices = node->indexBuffer;
            int32_t indexCount = node->indexCount;
            if (sets) {
                // Each node draws with the next set of the chain; a node without one draws
                // nothing.
                indices = set ? set->indexBuffer : nullptr;
                indexCount = set ? set->liveCount : 0;
                if (set) set = set->next;
            }
            if (!node->vertexBuffer || !indices || indexCount < 3) continue;
            SetNodeShader(node, vertexShader);
            ZD_SetStreamSource(0, node->vertexBuffer, node->stride);
            device->SetIndices(indices, 0);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, (UINT)node->vertexCount, 0,
                                         (UINT)(indexCount / 3));
        }
        if (wireframe) SetWireframeFill(material, !shaded && zdRenderMethods[type], false);
        if (type == T_LIGHTMAP_ADD) {
            device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            if (zdSettings.fogEnabled && (zdEngine.fogTable || zdEngine.fogVertex))
                device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        }
    }
}

// One corner of a triangle through the collapse tables down to the vertex limit d, as a local
// index of the node that starts at `base`.
uint16_t CollapseCorner(const ZD_TNL_SEGMENT& tnl, uint32_t index, int32_t base, int32_t d) {
    if (d <= 0) return (uint16_t)(0 - base);
    int32_t x = (int32_t)index + base;
    const int32_t total = tnl.vertexCount;
    const int32_t* map = tnl.collapseMap;
    const int32_t* order = tnl.collapseOrder;
    // Without tables, or for a corner outside them, the vertex stays.
    if (!map || !order || x < 0 || x >= total) return (uint16_t)(x - base);
    auto inside = [&](int32_t y) { return y >= 0 && y < total; };
    if (tnl.collapseOrdered & 0xFF) {
        for (int32_t steps = 0; x >= d && steps < total; ++steps) {
            const int32_t y = map[x];
            if (y == x || !inside(y)) break;
            x = y;
        }
    } else if (order[x] >= d) {
        for (int32_t steps = 0; steps < total; ++steps) {
            const int32_t y = map[x];
            if (y == x || !inside(y)) break;
            x = y;
            if (order[y] < d) break;
        }
    }
    return (uint16_t)(x - base);
}

// Rewrites one index set from its node for the vertex limit d.
void RewriteSet(const ZD_TNL_SEGMENT& tnl, const ZD_TNL_NODE& node, ZD_TNL_INDEX_SET* set,
                int32_t d) {
    set->liveCount = 0;
    if (!set->indexBuffer || !node.indexCopy) return;
    uint16_t* out = (uint16_t*)ZD_LockIndexBuffer(set->indexBuffer, node.indexCount * 2);
    if (!out) return;
    const uint32_t vertices = (uint32_t)node.vertexCount;
    for (int32_t t = 0; t + 2 < node.indexCount; t += 3) {
        uint16_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = CollapseCorner(tnl, node.indexCopy[t + k], node.baseVertex, d);
        if (c[0] >= vertices || c[1] >= vertices || c[2] >= vertices) continue;
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        memcpy(out + set->liveCount, c, sizeof(c));
        set->liveCount += 3;
    }
    ZD_UnlockBuffer(set->indexBuffer);
}

} // namespace

bool ZD_TnlNodeDrawsWithVertexShader(int32_t material, const ZD_TNL_NODE* node) {
    return node && EnabledVertexShader(TableMaterial(material)) &&
           ZD_VertexShaderRuns(node->softwareProcessing);
}

void ZD_SelectEntityIndexSet(int32_t table) {
    zdRenderState.entityIndexSet = table == 1 ? 1 : 0;
}

void ZD_SetTnlLights(ZD_ENTITY* e, ZD_SEGMENT* seg, ZD_SEGMENT_TRANSFORM* t) {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device || !e || !seg || !t) return;
    ZD_ComputeLightDirections(e, seg, t);
    const float position[3] = {e->position[0] + t->position[0], e->position[1] + t->position[1],
                               e->position[2] + t->position[2]};
    const int32_t maximum = zdSettings.maxActiveLights;
    for (int32_t i = 0; i < maximum; ++i) device->LightEnable((DWORD)i, FALSE);
    const ZD_LIGHT_SET& active = zdLightState.activeLights;
    int32_t set = 0;
    for (int32_t i = 0; i < active.count && set < maximum; ++i) {
        ZD_LIGHT& light = active.lights[i];
        if (!light.enabled) continue;
        D3DLIGHT8 d = {};
        switch (light.type) {
        case ZD_LIGHT_DIRECTIONAL: {
            const float dx = position[0] - light.position[0], dy = position[1] - light.position[1],
                        dz = position[2] - light.position[2];
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (!(length > 0.0f)) continue;
            d.Type = D3DLIGHT_DIRECTIONAL;
            d.Diffuse = LightColour(light);
            d.Specular = {1, 1, 1, 0};
            d.Direction = {dx / length, dy / length, dz / length};
            light.distance = length;
            break;
        }
        case ZD_LIGHT_POINT:
            d.Type = D3DLIGHT_POINT;
            d.Diffuse = LightColour(light);
            d.Position = {light.position[0], light.position[1], light.position[2]};
            d.Range = light.range;
            d.Attenuation0 = light.attenuation[0];
            d.Attenuation1 = light.attenuation[1];
            d.Attenuation2 = light.attenuation[2];
            break;
        case ZD_LIGHT_SPOT: {
            d.Type = D3DLIGHT_SPOT;
            d.Diffuse = LightColour(light);
            d.Specular = {1, 1, 1, 0};
            d.Position = {light.position[0], light.position[1], light.position[2]};
            float dx = light.target[0] - light.position[0],
                  dy = light.target[1] - light.position[1],
                  dz = light.target[2] - light.position[2];
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (length > 0.0f) {
                dx /= length;
                dy /= length;
                dz /= length;
            }
            // The light's own spot direction stays in camera space for the software lighting.
            d.Direction = {dx, dy, dz};
            d.Theta = light.innerCone;
            d.Phi = light.outerCone;
            d.Falloff = 1.0f;
            d.Range = light.range;
            d.Attenuation0 = light.attenuation[0];
            d.Attenuation1 = light.attenuation[1];
            d.Attenuation2 = light.attenuation[2];
            break;
        }
        default:
            continue;
        }
        device->SetLight((DWORD)set, &d);
        device->LightEnable((DWORD)set, TRUE);
        ++set;
    }
}

void ZD_DrawTnlSegment(ZD_TNL_SEGMENT* tnl) {
    DrawGroups(tnl, nullptr);
}

void ZD_DrawTnlSegmentLod(ZD_ENTITY* e, int32_t segment, ZD_TNL_SEGMENT* tnl) {
    ZD_TNL_INDEX_SET*** table = e ? e->indexSets[zdRenderState.entityIndexSet] : nullptr;
    if (!table || !table[segment]) return;
    DrawGroups(tnl, table[segment]);
}

void ZD_DrawTnlSegmentEntity(ZD_ENTITY* e, ZD_SEGMENT* seg) {
    // A camera-facing segment's buffers hold its quad in its own plane: ZD_DrawEntityTnl draws
    // it from the corners the transform turned to the camera instead.
    if (!(seg->flags & ZD_SEGMENT_VISIBLE) || (seg->flags & ZD_SEGMENT_FACING)) return;
    const ZD_OBJECT* obj = e->object;
    const int32_t index = seg->index;
    if (!obj->tnl || index < 0 || index >= obj->segmentCount) return;
    ZD_RENDER_STATE& rs = zdRenderState;
    rs.layerSetCount = seg->extraUVCount;
    rs.layerSets = seg->extraUVCount > 0 ? seg->extraUV : nullptr;
    ZD_SetTnlLights(e, seg, &e->transforms[index]);
    D3DMATRIX world;
    ZD_CopyMatrix(&seg->world, &world);
    ZD_SetWorldMatrix(&world);
    const bool scaled = Scaled(seg->world);
    if (scaled) zdEngine.device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    if (e->indexSets[rs.entityIndexSet] && rs.lodEnabled)
        ZD_DrawTnlSegmentLod(e, index, &obj->tnl[index]);
    else
        ZD_DrawTnlSegment(&obj->tnl[index]);
    if (scaled) zdEngine.device->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
}

void ZD_DrawEntityTnl(ZD_ENTITY* e) {
    IDirect3DDevice8* device = zdEngine.device;
    if (!device || !e || (e->flags & ZD_ENTITY_HIDDEN) || !e->object || !e->object->segments)
        return;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    for (int32_t s = 0; s < e->object->segmentCount; ++s)
        ZD_DrawTnlSegmentEntity(e, &e->object->segments[s]);
    ZD_DrawFacingSegments(e);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void ZD_UpdateEntityLOD(ZD_ENTITY* e, int32_t table) {
    if (!e) return;
    const ZD_RENDER_STATE& rs = zdRenderState;
    e->lodFactor = rs.lodFactor;
    if (rs.transformMode != 1 || table < 0 || table > 1 || !e->indexSets[table]) return;
    const ZD_OBJECT* obj = e->object;
    if (!obj || !obj->tnl) return;
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        const ZD_TNL_SEGMENT& tnl = obj->tnl[s];
        ZD_TNL_INDEX_SET** groups = e->indexSets[table][s];
        if (!groups || !tnl.groups) continue;
        const int32_t d = (int32_t)((float)tnl.vertexCount * rs.lodFactor);
        for (int32_t g = 0; g < tnl.groupCount; ++g) {
            ZD_TNL_INDEX_SET* set = groups[g];
            for (const ZD_TNL_NODE* node = tnl.groups[g].nodes; node && set; node = node->next) {
                RewriteSet(tnl, *node, set, d);
                set = set->next;
            }
        }
    }
}
