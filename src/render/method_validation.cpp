// Rendering-method validation.
#include "render/method_validation.h"

#include <strings.h>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/images/image_surface.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "render/base_methods.h"
#include "render/specular_methods.h"

namespace {

// A method name of the validation lists, its routine and the passes it draws in.
struct NamedMethod {
    // Compared without regard to case by FindNamed, so the lists' spellings need not match the
    // case written here.
    const char* name;
    // ZD_SetNamedRenderMethod can replace it at run time. A null routine makes
    // ZD_NamedRenderMethod return null, so a direct row of list A skips the name and a validation
    // row's alternative chain stops there.
    ZD_RENDER_METHOD routine;
    // Given back by ZD_MethodPasses, which sets the pass count of list A's directly installed
    // methods; the validation rows carry their own counts.
    int32_t passes;
};

// Every method the lists name. The alternatives serve no type by default; the two-pass ones
// draw their first texture and blend the second onto the frame buffer in a second pass.
NamedMethod namedMethods[] = {
    {"RenderGourtexSpecAdd", RenderGourtexSpecAdd, 1},
    {"RenderRgbtexSpecAdd", RenderRgbtexSpecAdd, 1},
    {"RenderGouraudSpecAdd", RenderGouraudSpecAdd, 1},
    {"RenderGourtexModulate", RenderGourtexModulate, 1},
    {"RenderRgbtexModulate", RenderRgbtexModulate, 1},
    {"RenderTexModulate", RenderTexModulate, 1},
    {"RenderFogGourtexSpecAdd", RenderFogGourtexSpecAdd, 1},
    {"RenderFogRgbtexSpecAdd", RenderFogRgbtexSpecAdd, 1},
    {"RenderFogGouraudSpecAdd", RenderFogGouraudSpecAdd, 1},
    {"RenderFogGourtexModulate", RenderFogGourtexModulate, 1},
    {"RenderFogRgbtexModulate", RenderFogRgbtexModulate, 1},
    {"RenderFogTexModulate", RenderFogTexModulate, 1},
    {"RenderTranslucentTextured", RenderTranslucentTextured, 1},
    {"RenderLightmapAdd", RenderLightmapAdd, 1},
    {"RenderGourtexSpecAddAlt1", RenderGourtexSpecAddAlt1, 2},
    {"RenderRgbtexSpecAddAlt1", RenderRgbtexSpecAddAlt1, 2},
    {"RenderGouraudSpecAddAlt1", RenderGouraudSpecAddAlt1, 1},
    {"RenderGouraudSpecAddAlt2", RenderGouraudSpecAddAlt2, 2},
    {"RenderGourtexModulateAlt1", RenderGourtexModulateAlt1, 1},
    {"RenderGourtexModulateAlt2", RenderGourtexModulateAlt2, 2},
    {"RenderRgbtexModulateAlt1", RenderRgbtexModulateAlt1, 1},
    {"RenderRgbtexModulateAlt2", RenderRgbtexModulateAlt2, 2},
    {"RenderTexModulateAlt1", RenderTexModulateAlt1, 2},
    {"RenderFogGourtexSpecAddAlt1", RenderFogGourtexSpecAddAlt1, 2},
    {"RenderFogRgbtexSpecAddAlt1", RenderFogRgbtexSpecAddAlt1, 2},
    {"RenderFogGouraudSpecAddAlt1", RenderFogGouraudSpecAddAlt1, 1},
    {"RenderFogGouraudSpecAddAlt2", RenderFogGouraudSpecAddAlt2, 2},
    {"RenderFogGourtexModulateAlt1", RenderFogGourtexModulateAlt1, 1},
    {"RenderFogGourtexModulateAlt2", RenderFogGourtexModulateAlt2, 2},
    {"RenderFogRgbtexModulateAlt1", RenderFogRgbtexModulateAlt1, 1},
    {"RenderFogRgbtexModulateAlt2", RenderFogRgbtexModulateAlt2, 2},
    {"RenderFogTexModulateAlt1", RenderFogTexModulateAlt1, 2},
};

// A linear search that returns the first entry whose name matches. The pointer is mutable so
// ZD_SetNamedRenderMethod can swap the routine in place. A null name is tested on each entry and
// so matches none, giving nullptr.
NamedMethod* FindNamed(const char* name) {
    for (NamedMethod& m : namedMethods)
        if (name && strcasecmp(m.name, name) == 0) return &m;
    return nullptr;
}

// One row of a list: the type, its three alternatives with their passes, the bump-slot flag.
struct ValidationRow {
    // Index into zdRenderMethods and the engine's passCount and bumpSlot tables;
    // ZD_ChooseRenderMethod ignores any type outside 0 to 255.
    int32_t type;
    // Looked up through ZD_NamedRenderMethod when the row runs, so an unknown name turns into a
    // null alternative and the chain ends before it.
    const char* methods[3];
    // Pass counts of the three alternatives, in the same order. Each is handed to Install and to
    // TryMethod.
    int32_t passes[3];
    // RunList gives this one value as the bump slot of all three alternatives.
    int32_t bumpSlot;
};

// A directly installed method of list A.
struct DirectRow {
    // The type whose entry in zdRenderMethods is overwritten without any validation.
    int32_t type;
    const char* method;
};

// Devices of exactly 3 blend stages and 2 simultaneous textures. The two-pass alternatives are
// installed with their two passes: with one, their second texture would never be drawn.
constexpr DirectRow kListADirect[] = {
    {T_GOURTEX_SPEC_ADD, "RenderGourtexSpecAddAlt1"},
    {T_RGBTEX_SPEC_ADD, "RenderRgbtexSpecAddAlt1"},
    {T_GOURAUD_SPEC_ADD, "RenderGouraudSpecAddAlt1"},
    {T_GOURTEX_MODULATE, "RenderGourtexModulateAlt1"},
    {T_RGBTEX_MODULATE, "RenderRgbtexModulateAlt1"},
    {T_FOG_GOURTEX_SPEC_ADD, "RenderFogGourtexSpecAddAlt1"},
    {T_FOG_RGBTEX_SPEC_ADD, "RenderFogRgbtexSpecAddAlt1"},
    {T_FOG_GOURAUD_SPEC_ADD, "RenderFogGouraudSpecAddAlt1"},
    {T_FOG_GOURTEX_MODULATE, "RenderFogGourtexModulateAlt1"},
    {T_FOG_RGBTEX_MODULATE, "RenderFogRgbtexModulateAlt1"},
};

// The rows of list A up to the bump types; the rest follow the bump map's arrival in slot 1.
constexpr ValidationRow kListA[] = {
    {T_TEX_MODULATE,
     {"RenderTexModulate", "RenderTexModulate", "RenderTexModulateAlt1"},
     {1, 1, 2},
     0},
    {T_FOG_TEX_MODULATE,
     {"RenderFogTexModulate", "RenderFogTexModulate", "RenderFogTexModulateAlt1"},
     {1, 1, 2},
     0},
    {T_GOURTEX_BUMP_ADD,
     {"RenderGourtexSpecAddAlt1", "RenderGourtexSpecAddAlt1", "RenderGourtexSpecAddAlt1"},
     {2, 2, 2},
     1},
    {T_GOURTEX_BUMP_MOD,
     {"RenderGourtexModulateAlt1", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_GOURTEX_BUMP_MOD2X,
     {"RenderGourtexModulateAlt1", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_GOURTEX_BUMP_MOD4X,
     {"RenderGourtexModulateAlt1", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_RGBTEX_BUMP_ADD,
     {"RenderRgbtexSpecAddAlt1", "RenderRgbtexSpecAddAlt1", "RenderRgbtexSpecAddAlt1"},
     {2, 2, 2},
     1},
    {T_RGBTEX_BUMP_MOD,
     {"RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_RGBTEX_BUMP_MOD2X,
     {"RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_RGBTEX_BUMP_MOD4X,
     {"RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_TEX_BUMP_MOD,
     {"RenderTexModulate", "RenderTexModulate", "RenderTexModulateAlt1"},
     {1, 1, 2},
     1},
    {T_TRANSTEX_BUMP_ADD,
     {"RenderTranslucentTextured", "RenderTranslucentTextured", "RenderTranslucentTextured"},
     {1, 1, 1},
     0},
    {T_LIGHTMAP_ADD_BUMP_ADD,
     {"RenderLightmapAdd", "RenderLightmapAdd", "RenderLightmapAdd"},
     {1, 1, 1},
     0},
    {T_FOG_GOURTEX_BUMP_ADD,
     {"RenderFogGourtexSpecAddAlt1", "RenderFogGourtexSpecAddAlt1", "RenderFogGourtexSpecAddAlt1"},
     {2, 2, 2},
     1},
    {T_FOG_GOURTEX_BUMP_MOD,
     {"RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt1",
      "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_GOURTEX_BUMP_MOD2X,
     {"RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt1",
      "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_GOURTEX_BUMP_MOD4X,
     {"RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt1",
      "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_RGBTEX_BUMP_ADD,
     {"RenderFogRgbtexSpecAddAlt1", "RenderFogRgbtexSpecAddAlt1", "RenderFogRgbtexSpecAddAlt1"},
     {2, 2, 2},
     1},
    {T_FOG_RGBTEX_BUMP_MOD,
     {"RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_RGBTEX_BUMP_MOD2X,
     {"RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_RGBTEX_BUMP_MOD4X,
     {"RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
};
// Rows 0 and 1 are the two tex-modulate types, tried with the three plain textures. From row 2 on,
// starting at T_GOURTEX_BUMP_ADD, slot 1 holds the bump test texture. This includes the
// translucent and light-map rows, whose bump-slot flag is 0.
constexpr int kListABumpStart = 2;

// Every other device.
constexpr ValidationRow kListB[] = {
    {T_GOURTEX_SPEC_ADD,
     {"RenderGourtexSpecAdd", "RenderGourtexSpecAddAlt1", "RenderGourtexSpecAddAlt1"},
     {1, 2, 2},
     0},
    {T_RGBTEX_SPEC_ADD,
     {"RenderRgbtexSpecAdd", "RenderRgbtexSpecAddAlt1", "RenderRgbtexSpecAddAlt1"},
     {1, 2, 2},
     0},
    {T_GOURAUD_SPEC_ADD,
     {"RenderGouraudSpecAdd", "RenderGouraudSpecAddAlt1", "RenderGouraudSpecAddAlt2"},
     {1, 1, 2},
     0},
    {T_GOURTEX_MODULATE,
     {"RenderGourtexModulate", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     0},
    {T_RGBTEX_MODULATE,
     {"RenderRgbtexModulate", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     0},
    {T_TEX_MODULATE,
     {"RenderTexModulate", "RenderTexModulate", "RenderTexModulateAlt1"},
     {1, 1, 2},
     0},
    {T_FOG_GOURTEX_SPEC_ADD,
     {"RenderFogGourtexSpecAdd", "RenderFogGourtexSpecAddAlt1", "RenderFogGourtexSpecAddAlt1"},
     {1, 2, 2},
     0},
    {T_FOG_RGBTEX_SPEC_ADD,
     {"RenderFogRgbtexSpecAdd", "RenderFogRgbtexSpecAddAlt1", "RenderFogRgbtexSpecAddAlt1"},
     {1, 2, 2},
     0},
    {T_FOG_GOURAUD_SPEC_ADD,
     {"RenderFogGouraudSpecAdd", "RenderFogGouraudSpecAddAlt1", "RenderFogGouraudSpecAddAlt2"},
     {1, 1, 2},
     0},
    {T_FOG_GOURTEX_MODULATE,
     {"RenderFogGourtexModulate", "RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     0},
    {T_FOG_RGBTEX_MODULATE,
     {"RenderFogRgbtexModulate", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     0},
    {T_FOG_TEX_MODULATE,
     {"RenderFogTexModulate", "RenderFogTexModulate", "RenderFogTexModulateAlt1"},
     {1, 1, 2},
     0},
    {T_GOURTEX_BUMP_ADD,
     {"RenderGourtexSpecAdd", "RenderGourtexSpecAddAlt1", "RenderGourtexSpecAddAlt1"},
     {1, 2, 2},
     1},
    {T_GOURTEX_BUMP_MOD,
     {"RenderGourtexModulate", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_GOURTEX_BUMP_MOD2X,
     {"RenderGourtexModulate", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_GOURTEX_BUMP_MOD4X,
     {"RenderGourtexModulate", "RenderGourtexModulateAlt1", "RenderGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_RGBTEX_BUMP_ADD,
     {"RenderRgbtexSpecAdd", "RenderRgbtexSpecAddAlt1", "RenderRgbtexSpecAddAlt1"},
     {1, 2, 2},
     1},
    {T_RGBTEX_BUMP_MOD,
     {"RenderRgbtexModulate", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_RGBTEX_BUMP_MOD2X,
     {"RenderRgbtexModulate", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_RGBTEX_BUMP_MOD4X,
     {"RenderRgbtexModulate", "RenderRgbtexModulateAlt1", "RenderRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_TEX_BUMP_MOD,
     {"RenderTexModulate", "RenderTexModulate", "RenderTexModulateAlt1"},
     {1, 1, 2},
     1},
    {T_FOG_GOURTEX_BUMP_ADD,
     {"RenderFogGourtexSpecAdd", "RenderFogGourtexSpecAddAlt1", "RenderFogGourtexSpecAddAlt1"},
     {1, 2, 2},
     1},
    {T_FOG_GOURTEX_BUMP_MOD,
     {"RenderFogGourtexModulate", "RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_GOURTEX_BUMP_MOD2X,
     {"RenderFogGourtexModulate", "RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_GOURTEX_BUMP_MOD4X,
     {"RenderFogGourtexModulate", "RenderFogGourtexModulateAlt1", "RenderFogGourtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_RGBTEX_BUMP_ADD,
     {"RenderFogRgbtexSpecAdd", "RenderFogRgbtexSpecAddAlt1", "RenderFogRgbtexSpecAddAlt1"},
     {1, 2, 2},
     1},
    {T_FOG_RGBTEX_BUMP_MOD,
     {"RenderFogRgbtexModulate", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_RGBTEX_BUMP_MOD2X,
     {"RenderFogRgbtexModulate", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
    {T_FOG_RGBTEX_BUMP_MOD4X,
     {"RenderFogRgbtexModulate", "RenderFogRgbtexModulateAlt1", "RenderFogRgbtexModulateAlt2"},
     {1, 1, 2},
     1},
};
// Rows 0 to 11 are the twelve non-bump types. Row 12, T_GOURTEX_BUMP_ADD, is the first one
// validated with the bump texture in slot 1.
constexpr int kListBBumpStart = 12;

// The name of a ValidateDevice result for the log.
const char* ResultName(HRESULT hr) {
    // Only the D3D8 validation codes listed here have names. D3D_INVALIDCALL from a missing
    // device, kForcedFailure and any other code are all logged as "Unknown Error Code".
    switch (hr) {
    case D3D_OK:
        return "D3D_OK";
    case D3DERR_UNSUPPORTEDCOLOROPERATION:
        return "Unsupported color op";
    case D3DERR_UNSUPPORTEDCOLORARG:
        return "Unsupported color arg";
    case D3DERR_UNSUPPORTEDALPHAOPERATION:
        return "Unsupported alpha op";
    case D3DERR_UNSUPPORTEDALPHAARG:
        return "Unsupported alpha arg";
    case D3DERR_TOOMANYOPERATIONS:
        return "Too many texture ops";
    case D3DERR_WRONGTEXTUREFORMAT:
        return "Incompatible texture formats";
    case D3DERR_CONFLICTINGRENDERSTATE:
        return "Conflicting render state";
    default:
        return "Unknown Error Code";
    }
}

// A result that stands for a try counted as failed whatever the device says.
constexpr HRESULT kForcedFailure = (HRESULT)0x88760BADu;

// One try of a method: each of its passes sets its states on the test triangle (textures bound
// anew for the pass) and must validate. Returns whether every pass did.
bool TryMethod(ZD_MATERIAL* material, ZD_RENDER_METHOD method, int32_t passes, int32_t bumpSlot,
               bool forceFailure) {
    // Validates a single method; ZD_ChooseRenderMethod is what walks the alternatives. The pass
    // count and bump slot are stored before the loop because texture selection and the method read
    // them from the render state.
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* device = zdEngine.device;
    rs.passCount = passes;
    rs.bumpSlot = bumpSlot;
    bool valid = true;
    for (int32_t pass = 1; pass <= passes; ++pass) {
        rs.pass = pass;
        // Textures are selected again on every pass so that a two-pass method's pass 2 finds its
        // own texture bound before its states are set.
        ZD_SelectMaterialTextures(material);
        method();
        // Clearing the cached id means a later call whose state id is not 0 sends its cached block
        // again instead of counting it as already set.
        rs.cachedState = 0;
        DWORD devicePasses = 0;
        // Without a device, every pass fails.
        HRESULT hr = device ? device->ValidateDevice(&devicePasses) : D3DERR_INVALIDCALL;
        // The forced code is applied after the device call, so the real validation still runs and
        // the log still shows the device's pass count.
        if (forceFailure) hr = kForcedFailure;
        if (zdSettings.verbose) ZD_Log("res = %s, passes = %i", ResultName(hr), (int)devicePasses);
        // A failed pass does not end the loop. The later passes still run and are logged, but the
        // try stays failed.
        if (FAILED(hr)) valid = false;
    }
    return valid;
}

// Installs an alternative for a type.
void Install(int32_t type, ZD_RENDER_METHOD method, int32_t passes, int32_t bumpSlot) {
    // Installs the method before it is tried. A failed try therefore leaves it in place until the
    // next alternative overwrites it.
    ZD_SetRenderMethod(type, method, 0);
    zdEngine.passCount[type] = passes;
    zdEngine.bumpSlot[type] = bumpSlot;
}

// Adds an 8 x 8 palettised test texture with a stage and a format option.
int AddTestTexture(const char* name, int stage, int format) {
    // Returns -1 when the surface cannot be made. The caller then puts -1 into a material slot and
    // skips deleting that index.
    IDirect3DSurface8* surface = ZD_CreateSurface(8, 8, D3DFMT_P8);
    if (!surface) return -1;
    // The stage and format options are global settings read by the add. ZD_ValidateRenderMethods
    // saves them before its adds and restores them when it finishes.
    ZD_SetTextureStage(stage);
    ZD_SetTextureFormat(format);
    return zdDriver.ZDGFX_AddSurfaceTexture(name, surface);
}

// Runs the rows of a list with the test material; the bump map comes into slot 1 before the row
// `bumpStart`.
template <size_t N>
void RunList(const ValidationRow (&rows)[N], int bumpStart, ZD_MATERIAL* material,
             int bumpTexture) {
    // Rows run in table order, so every row at or after bumpStart is validated with the bump
    // texture in slot 1.
    for (int r = 0; r < (int)N; ++r) {
        // Once the bump texture is in slot 1, the material's textures are selected again as a
        // single pass with no bump slot. This matches the state ZD_ChooseRenderMethod sets before
        // it tries the installed method.
        if (r == bumpStart) {
            material->textures[1] = bumpTexture;
            zdRenderState.bumpSlot = 0;
            zdRenderState.passCount = 1;
            zdRenderState.pass = 1;
            ZD_SelectMaterialTextures(material);
        }
        const ValidationRow& row = rows[r];
        // A type whose method is not built yet keeps its empty entry: nothing to validate.
        if (!zdRenderMethods[row.type]) continue;
        // The three names are resolved right here, so a routine replaced through
        // ZD_SetNamedRenderMethod beforehand takes part in the validation.
        ZD_ChooseRenderMethod(material, row.type, ZD_NamedRenderMethod(row.methods[0]),
                              ZD_NamedRenderMethod(row.methods[1]),
                              ZD_NamedRenderMethod(row.methods[2]), row.passes[0], row.passes[1],
                              row.passes[2], row.bumpSlot, row.bumpSlot, row.bumpSlot);
    }
}

} // namespace

// Null both for an unknown name and for an entry whose routine was set to null.
ZD_RENDER_METHOD ZD_NamedRenderMethod(const char* name) {
    const NamedMethod* m = FindNamed(name);
    return m ? m->routine : nullptr;
}

// False for an unknown name, in which case nothing changes. A change is seen by every later
// lookup, including the validation lists.
bool ZD_SetNamedRenderMethod(const char* name, ZD_RENDER_METHOD routine) {
    NamedMethod* m = FindNamed(name);
    if (m) m->routine = routine;
    return m != nullptr;
}

// An unknown name counts as one pass.
int32_t ZD_MethodPasses(const char* name) {
    const NamedMethod* m = FindNamed(name);
    return m ? m->passes : 1;
}

void ZD_ChooseRenderMethod(ZD_MATERIAL* material, int32_t type, ZD_RENDER_METHOD method1,
                           ZD_RENDER_METHOD method2, ZD_RENDER_METHOD method3, int32_t passes1,
                           int32_t passes2, int32_t passes3, int32_t bumpSlot1, int32_t bumpSlot2,
                           int32_t bumpSlot3) {
    // An out-of-range type returns before any render state is touched.
    if (type < 0 || type > 255) return;
    ZD_RENDER_STATE& rs = zdRenderState;
    // The installed method is always tried as one pass with no bump slot, whatever count its type
    // had before.
    rs.passCount = 1;
    rs.pass = 1;
    rs.bumpSlot = 0;
    ZD_SelectMaterialTextures(material);
    ZD_RENDER_METHOD current = zdRenderMethods[type];
    // RunList skips empty entries, so this is reached only through a direct call for a type that
    // has no method.
    if (!current) ZD_FatalError("Rendering Method function not set", " ");
    // With the single-texture setting on, the installed method's try and every one-pass
    // alternative are forced to fail, and two-pass alternatives are validated normally. Example:
    // the first row of list B forces RenderGourtexSpecAdd to fail, installs
    // RenderGourtexSpecAddAlt1 with 2 passes, and keeps it if the device validates both passes.
    const bool single = zdSettings.singleTexture != 0;
    bool valid = TryMethod(material, current, 1, 0, single);
    // Clears the bound material so the next set-up call binds the material's textures again
    // instead of relying on the test binding.
    rs.boundMaterial = nullptr;
    // The type is reset to one pass and no bump slot even when its method stays, because that is
    // how the method was just validated.
    zdEngine.passCount[type] = 1;
    zdEngine.bumpSlot[type] = 0;
    // A null alternative ends the chain and leaves what is installed as it is.
    if (valid || !method1) return;
    Install(type, method1, passes1, bumpSlot1);
    // Every pass of a multi-pass alternative must validate. A one-pass alternative under the
    // single-texture setting is counted as failed.
    if (TryMethod(material, method1, passes1, bumpSlot1, single && passes1 == 1) || !method2)
        return;
    Install(type, method2, passes2, bumpSlot2);
    if (TryMethod(material, method2, passes2, bumpSlot2, single && passes2 == 1) || !method3)
        return;
    // The third alternative is installed without a try, so it stays whatever the device would say
    // about it.
    Install(type, method3, passes3, bumpSlot3);
}

// The material and vertices are locals that the render state points at for the whole run. That is
// why the end of the function clears every one of those pointers.
void ZD_ValidateRenderMethods() {
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_TEXTURE_STATE& textures = zdTextures;
    // With no texture table yet, a temporary one is made and then freed as a whole at the end. An
    // existing table only loses the four test textures.
    const bool ownTable = !textures.textureTable;
    if (ownTable) zdDriver.ZDGFX_InitTextures(5);
    // These settings are saved here and restored once the lists have run.
    const int stageOption = textures.textureStageOption;
    const int formatOption = textures.textureFormatOption;
    const int32_t layerSets = rs.layerSetCount;

    ZD_MATERIAL material = {};
    ZD_SCREEN_VERTEX vertices[3] = {};
    rs.material = &material;
    rs.boundMaterial = &material;
    // -1 matches no method's state id, so the first method called sends its full cached block.
    rs.cachedState = -1;
    // Only the set-up part of each method runs: states are set and validated, and no vertices are
    // filled.
    rs.setStates = 1;
    rs.computeVertexData = 0;

    // The bump texture takes the U8V8 bump format only when that format exists (formatU8V8 not
    // negative). Otherwise it is added with format option 0, like the other three.
    const int bumpFormat = zdTextureFormats.formatU8V8 >= 0 ? ZD_TEXFMT_BUMPMAP_U8V8 : 0;
    int index[4];
    index[0] = AddTestTexture("valid1", 0, 0);
    index[1] = AddTestTexture("valid2", 1, 0);
    index[2] = AddTestTexture("valid3", 2, 0);
    // Added now but kept out of the material until RunList reaches the list's bump rows.
    index[3] = AddTestTexture("valid4", 1, bumpFormat);
    rs.layerSetCount = 2;
    for (int slot = 0; slot < 3; ++slot) material.textures[slot] = index[slot];
    // Slots from 3 upward are set to -1, which leaves only stages 0 to 2 textured.
    for (int slot = 3; slot < ZD_MATERIAL_STAGES; ++slot) material.textures[slot] = -1;
    rs.passCount = 1;
    rs.pass = 1;
    rs.bumpSlot = 0;
    ZD_SelectMaterialTextures(&material);
    // Each corner gets stamp 1, which is not the 0xFFFF mark, and the render state's three corners
    // point at these vertices.
    for (int k = 0; k < 3; ++k) {
        vertices[k].lightStamp = 1;
        rs.sv[k] = &vertices[k];
    }
    // Clears the format option left by the bump texture's add before the methods run.
    ZD_SetTextureFormat(0);

    // Exactly 3 blend stages and 2 simultaneous textures selects list A. Its direct rows are
    // installed before the list and are not validated themselves.
    if (zdSettings.maxBlendStages == 3 && zdSettings.maxSimultaneousTextures == 2) {
        for (const DirectRow& row : kListADirect) {
            ZD_RENDER_METHOD method = ZD_NamedRenderMethod(row.method);
            if (!method) continue;
            ZD_SetRenderMethod(row.type, method, 0);
            zdEngine.passCount[row.type] = ZD_MethodPasses(row.method);
        }
        RunList(kListA, kListABumpStart, &material, index[3]);
    } else {
        RunList(kListB, kListBBumpStart, &material, index[3]);
    }

    // The test textures' records own their device textures and palettes (their surfaces went
    // when they were added); anything else in the table stays.
    for (int n : index)
        if (n >= 0) ZD_DeleteTextureIndex(n);
    // This frees the table only when this function created it.
    if (ownTable) zdDriver.ZDGFX_FreeAllTextures();
    ZD_SetTextureStage(stageOption);
    ZD_SetTextureFormat(formatOption);
    // Cleared because the vertices go out of scope when the function returns.
    for (int k = 0; k < 3; ++k) rs.sv[k] = nullptr;
    // Nothing of the run stays for the first faces: not its material, its layer count nor the
    // state id of the method it called last.
    rs.material = nullptr;
    rs.boundMaterial = nullptr;
    rs.cachedState = -1;
    rs.layerSetCount = layerSets;
    rs.passCount = 1;
    rs.pass = 1;
    rs.bumpSlot = 0;
}
