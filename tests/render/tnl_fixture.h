// The render fixture with objects made from object files built in code, for the suites of the
// hardware transform-and-lighting path.
#pragma once

#include <cstring>
#include <vector>

#include "engine/core/memory.h"
#include "engine/scene/entity.h"
#include "engine/scene/tnl_data.h"
#include "engine/zdo_reader.h"
#include "render/fog.h"
#include "render/tnl_buffers.h"
#include "render/tnl_drawing.h"
#include "render/tnl_object.h"
#include "zdtest/render_fixture.h"
#include "zdtest/buffer_readback.h"
#include "zdtest/zdo_builder.h"

class TnlFixture : public RenderFixture {
  protected:
    void TearDown() override {
        for (ZD_ENTITY* e : entities) ZD_FreeEntity(e);
        for (ZD_OBJECT* o : objects) ZD_FreeObject(o);
        entities.clear();
        objects.clear();
        ZD_SetTransformMode(0);
        RenderFixture::TearDown();
    }
    // Loads an object file built in code, in the hardware pipeline (which builds its hardware-
    // path data unless the file brings some) or in the software pipeline.
    ZD_OBJECT* Load(const ZdoObject& description, bool hardware = true) {
        ZD_SetTransformMode(hardware ? 1 : 0);
        ZdoSave("tnl.zdo", description.Build());
        ZD_OBJECT* obj = LoadZDO("tnl.zdo", 0);
        if (obj) objects.push_back(obj);
        return obj;
    }
    ZD_ENTITY* Entity(ZD_OBJECT* obj) {
        ZD_ENTITY* e = ZD_CreateEntity(obj, "e");
        if (e) entities.push_back(e);
        return e;
    }
    // The nodes of group g of segment s, in chain order.
    static std::vector<ZD_TNL_NODE*> Nodes(ZD_OBJECT* obj, int s = 0, int g = 0) {
        std::vector<ZD_TNL_NODE*> nodes;
        for (ZD_TNL_NODE* n = obj->tnl[s].groups[g].nodes; n; n = n->next) nodes.push_back(n);
        return nodes;
    }
    static std::vector<uint8_t> Bytes(IDirect3DVertexBuffer8* buffer) {
        return VertexBufferBytes(buffer);
    }
    static std::vector<uint16_t> Indices(IDirect3DIndexBuffer8* buffer, int count) {
        return IndexBufferIndices(buffer, count);
    }

    std::vector<ZD_OBJECT*> objects;
    std::vector<ZD_ENTITY*> entities;
};

// A material of a type, untextured and white.
inline ZdoMaterial TnlMaterial(const char* name, uint32_t type) {
    ZdoMaterial m;
    m.name = name;
    m.type = type;
    return m;
}

// A face of three corners and a material, with per-corner coordinates.
inline ZdoFace TnlFace(uint32_t a, uint32_t b, uint32_t c, uint16_t material,
                       std::initializer_list<float> uv = {0, 0, 1, 0, 0, 1}) {
    ZdoFace f;
    f.material = f.material2 = material;
    f.corner[0] = a;
    f.corner[1] = b;
    f.corner[2] = c;
    const float* t = uv.begin();
    for (int k = 0; k < 3; ++k) {
        f.u[k] = t[2 * k];
        f.v[k] = t[2 * k + 1];
    }
    return f;
}
