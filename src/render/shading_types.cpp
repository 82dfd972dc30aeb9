// The shading-type table and its registration.
#include "render/shading_types.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "render/base_methods.h"
#include "render/bump_methods.h"
#include "render/fog_methods.h"
#include "render/method_validation.h"
#include "render/specular_methods.h"

// Indexed directly by shading type, 0 to 255. As a global it starts all null, and
// ZD_InitRenderMethods clears it again before copying the built-in rows into 1 to 131. Types 132
// to 255, and any type whose row has a null routine, stay null until ZD_SetRenderMethod fills
// them. Entry 0 is never consulted by ZD_TypeHasMethod, which turns type 0 away first.
ZD_RENDER_METHOD zdRenderMethods[256];

namespace {

// Every built-in type with its default method and deferral. A method that is not built yet has
// a null routine: its type draws nothing until it lands.
constexpr ZD_SHADING_TYPE_INFO kShadingTypes[ZD_BUILTIN_TYPE_COUNT] = {
    {"NULL_TYPE", nullptr, nullptr, 0},
    {"T_WIREFRAME", "RenderWireframe", RenderWireframe, 0},
    {"T_CFLAT", "RenderCflat", RenderCflat, 0},
    {"T_FLAT", "RenderFlat", RenderFlat, 0},
    {"T_CGOURAUD", "RenderCgouraud", RenderCgouraud, 0},
    {"T_GOURAUD", "RenderGouraud", RenderGouraud, 0},
    {"T_LTEXTURED", "RenderTextured", RenderTextured, 0},
    {"T_LXTEXTURED", "RenderXtextured", RenderXtextured, 1},
    {"T_TEXTURED", "RenderTextured", RenderTextured, 0},
    {"T_WTEXTURED", "RenderTextured", RenderTextured, 0},
    {"T_XTEXTURED", "RenderXtextured", RenderXtextured, 1},
    {"T_XWTEXTURED", "RenderXtextured", RenderXtextured, 1},
    {"T_LCFLAT_TEXTURED", "RenderCflatTextured", RenderCflatTextured, 0},
    {"T_LXCFLAT_TEXTURED", "RenderXcflatTextured", RenderXcflatTextured, 1},
    {"T_CFLAT_TEXTURED", "RenderCflatTextured", RenderCflatTextured, 0},
    {"T_WCFLAT_TEXTURED", "RenderCflatTextured", RenderCflatTextured, 0},
    {"T_XCFLAT_TEXTURED", "RenderXcflatTextured", RenderXcflatTextured, 1},
    {"T_XWCFLAT_TEXTURED", "RenderXcflatTextured", RenderXcflatTextured, 1},
    {"T_FLAT_TEXTURED", "RenderFlatTextured", RenderFlatTextured, 0},
    {"T_WFLAT_TEXTURED", "RenderFlatTextured", RenderFlatTextured, 0},
    {"T_XFLAT_TEXTURED", "RenderXflatTextured", RenderXflatTextured, 1},
    {"T_XWFLAT_TEXTURED", "RenderXflatTextured", RenderXflatTextured, 1},
    {"T_LFLAT_TEXTURED", "RenderFlatTextured", RenderFlatTextured, 0},
    {"T_LXFLAT_TEXTURED", "RenderXflatTextured", RenderXflatTextured, 1},
    {"T_LCGOURAUD_TEXTURED", "RenderCgouraudTextured8", RenderCgouraudTextured8, 0},
    {"T_LXCGOURAUD_TEXTURED", "RenderXcgouraudTextured8", RenderXcgouraudTextured8, 1},
    {"T_CGOURAUD_TEXTURED8", "RenderCgouraudTextured8", RenderCgouraudTextured8, 0},
    {"T_WCGOURAUD_TEXTURED8", "RenderCgouraudTextured8", RenderCgouraudTextured8, 0},
    {"T_XCGOURAUD_TEXTURED8", "RenderXcgouraudTextured8", RenderXcgouraudTextured8, 1},
    {"T_XWCGOURAUD_TEXTURED8", "RenderXcgouraudTextured8", RenderXcgouraudTextured8, 1},
    {"T_LGOURAUD_TEXTURED", "RenderGouraudTextured8", RenderGouraudTextured8, 0},
    {"T_LXGOURAUD_TEXTURED", "RenderXgouraudTextured8", RenderXgouraudTextured8, 1},
    {"T_GOURAUD_TEXTURED8", "RenderGouraudTextured8", RenderGouraudTextured8, 0},
    {"T_WGOURAUD_TEXTURED8", "RenderGouraudTextured8", RenderGouraudTextured8, 0},
    {"T_XGOURAUD_TEXTURED8", "RenderXgouraudTextured8", RenderXgouraudTextured8, 1},
    {"T_XWGOURAUD_TEXTURED8", "RenderXgouraudTextured8", RenderXgouraudTextured8, 1},
    {"T_LTRANSLUCENT_TEXTURED", "RenderTranslucentTextured", RenderTranslucentTextured, 1},
    {"T_LXTRANSLUCENT_TEXTURED", "RenderXtranslucentTextured", RenderXtranslucentTextured, 1},
    {"T_TRANSLUCENT_TEXTURED", "RenderTranslucentTextured", RenderTranslucentTextured, 1},
    {"T_WTRANSLUCENT_TEXTURED", "RenderTranslucentTextured", RenderTranslucentTextured, 1},
    {"T_XTRANSLUCENT_TEXTURED", "RenderXtranslucentTextured", RenderXtranslucentTextured, 1},
    {"T_XWTRANSLUCENT_TEXTURED", "RenderXtranslucentTextured", RenderXtranslucentTextured, 1},
    {"T_PCGOURAUD", "RenderCgouraud", RenderCgouraud, 0},
    {"T_PGOURAUD", "RenderGouraud", RenderGouraud, 0},
    {"T_PTEXTURED", "RenderTextured", RenderTextured, 0},
    {"T_PWTEXTURED", "RenderTextured", RenderTextured, 0},
    {"T_PXTEXTURED", "RenderXtextured", RenderXtextured, 1},
    {"T_PXWTEXTURED", "RenderXtextured", RenderXtextured, 1},
    {"T_PCFLAT_TEXTURED", "RenderCflatTextured", RenderCflatTextured, 0},
    {"T_PWCFLAT_TEXTURED", "RenderCflatTextured", RenderCflatTextured, 0},
    {"T_PXCFLAT_TEXTURED", "RenderXcflatTextured", RenderXcflatTextured, 1},
    {"T_PXWCFLAT_TEXTURED", "RenderXcflatTextured", RenderXcflatTextured, 1},
    {"T_PFLAT_TEXTURED", "RenderFlatTextured", RenderFlatTextured, 0},
    {"T_PWFLAT_TEXTURED", "RenderFlatTextured", RenderFlatTextured, 0},
    {"T_PXFLAT_TEXTURED", "RenderXflatTextured", RenderXflatTextured, 1},
    {"T_PXWFLAT_TEXTURED", "RenderXflatTextured", RenderXflatTextured, 1},
    {"T_PCGOURAUD_TEXTURED", "RenderCgouraudTextured8", RenderCgouraudTextured8, 0},
    {"T_PWCGOURAUD_TEXTURED", "RenderCgouraudTextured8", RenderCgouraudTextured8, 0},
    {"T_PXCGOURAUD_TEXTURED", "RenderXcgouraudTextured8", RenderXcgouraudTextured8, 1},
    {"T_PXWCGOURAUD_TEXTURED", "RenderXcgouraudTextured8", RenderXcgouraudTextured8, 1},
    {"T_PGOURAUD_TEXTURED", "RenderGouraudTextured8", RenderGouraudTextured8, 0},
    {"T_PWGOURAUD_TEXTURED", "RenderGouraudTextured8", RenderGouraudTextured8, 0},
    {"T_PXGOURAUD_TEXTURED", "RenderXgouraudTextured8", RenderXgouraudTextured8, 1},
    {"T_PXWGOURAUD_TEXTURED", "RenderXgouraudTextured8", RenderXgouraudTextured8, 1},
    {"T_PTRANSLUCENT_TEXTURED", "RenderTranslucentTextured", RenderTranslucentTextured, 1},
    {"T_PWTRANSLUCENT_TEXTURED", "RenderTranslucentTextured", RenderTranslucentTextured, 1},
    {"T_PXTRANSLUCENT_TEXTURED", "RenderXtranslucentTextured", RenderXtranslucentTextured, 1},
    {"T_PXWTRANSLUCENT_TEXTURED", "RenderXtranslucentTextured", RenderXtranslucentTextured, 1},
    {"T_SOURCETRANSFORM", "RenderFlat", RenderFlat, 1},
    {"T_LIGHTMAP_ADD", "RenderLightmapAdd", RenderLightmapAdd, 1},
    {"T_LIGHTMAP_TIMES", "RenderLightmapTimes", RenderLightmapTimes, 1},
    {"T_TRANSLUCENT_GOURAUD", "RenderTranslucentGouraud", RenderTranslucentGouraud, 1},
    {"T_TRANSGOUR_TEXTURED", "RenderTransgourTextured", RenderTransgourTextured, 1},
    {"T_RGB_GOURAUD", "RenderRgbGouraud", RenderRgbGouraud, 0},
    {"T_RGB_TEXTURED", "RenderRgbTextured", RenderRgbTextured, 0},
    {"T_RGB_GOURAUD_DYN", "RenderRgbGouraudDyn", RenderRgbGouraudDyn, 0},
    {"T_RGB_TEXTURED_DYN", "RenderRgbTexturedDyn", RenderRgbTexturedDyn, 0},
    {"T_FOG_GOURAUD", "RenderFogGouraud", RenderFogGouraud, 0},
    {"T_FOG_TEXTURED", "RenderFogTextured", RenderFogTextured, 0},
    {"T_FOG_XTEXTURED", "RenderFogXtextured", RenderFogXtextured, 1},
    {"T_FOG_FLAT_TEXTURED", "RenderFogFlatTextured", RenderFogFlatTextured, 0},
    {"T_FOG_XFLAT_TEXTURED", "RenderFogXflatTextured", RenderFogXflatTextured, 1},
    {"T_FOG_GOURAUD_TEXTURED", "RenderFogGouraudTextured", RenderFogGouraudTextured, 0},
    {"T_FOG_XGOURAUD_TEXTURED", "RenderFogXgouraudTextured", RenderFogXgouraudTextured, 1},
    {"T_FOG_TRANSLUCENT_TEXTURED", "RenderFogTranslucentTextured", RenderFogTranslucentTextured, 0},
    {"T_FOG_XTRANSLUCENT_TEXTURED", "RenderFogXtranslucentTextured", RenderFogXtranslucentTextured,
     1},
    {"T_FOG_LIGHTMAP_ADD", "RenderFogLightmapAdd", RenderFogLightmapAdd, 1},
    {"T_FOG_TRANSLUCENT_GOURAUD", "RenderFogTranslucentGouraud", RenderFogTranslucentGouraud, 1},
    {"T_FOG_TRANSGOUR_TEXTURED", "RenderFogTransgourTextured", RenderFogTransgourTextured, 1},
    {"T_FOG_RGB_GOURAUD", "RenderFogRgbGouraud", RenderFogRgbGouraud, 0},
    {"T_FOG_RGB_TEXTURED", "RenderFogRgbTextured", RenderFogRgbTextured, 0},
    {"T_FOG_RGB_GOURAUD_DYN", "RenderFogRgbGouraudDyn", RenderFogRgbGouraudDyn, 0},
    {"T_FOG_RGB_TEXTURED_DYN", "RenderFogRgbTexturedDyn", RenderFogRgbTexturedDyn, 0},
    {"T_WATER_SPECIAL", "RenderWaterSpecial", RenderWaterSpecial, 1},
    {"T_FOG_WATER_SPECIAL", "RenderFogWaterSpecial", RenderFogWaterSpecial, 1},
    {"T_FOG_LIGHTMAP_TIMES", "RenderFogLightmapTimes", RenderFogLightmapTimes, 1},
    {"T_GOURTEX_BUMP_ADD", "RenderGourtexBumpAdd", RenderGourtexBumpAdd, 0},
    {"T_GOURTEX_BUMP_MOD", "RenderGourtexBumpMod", RenderGourtexBumpMod, 0},
    {"T_GOURTEX_BUMP_MOD2X", "RenderGourtexBumpMod2x", RenderGourtexBumpMod2x, 0},
    {"T_GOURTEX_BUMP_MOD4X", "RenderGourtexBumpMod4x", RenderGourtexBumpMod4x, 0},
    {"T_RGBTEX_BUMP_ADD", "RenderRgbtexBumpAdd", RenderRgbtexBumpAdd, 0},
    {"T_RGBTEX_BUMP_MOD", "RenderRgbtexBumpMod", RenderRgbtexBumpMod, 0},
    {"T_RGBTEX_BUMP_MOD2X", "RenderRgbtexBumpMod2x", RenderRgbtexBumpMod2x, 0},
    {"T_RGBTEX_BUMP_MOD4X", "RenderRgbtexBumpMod4x", RenderRgbtexBumpMod4x, 0},
    {"T_TRANSTEX_BUMP_ADD", "RenderTranstexBumpAdd", RenderTranstexBumpAdd, 0},
    {"T_LIGHTMAP_ADD_BUMP_ADD", "RenderLightmapAddBumpAdd", RenderLightmapAddBumpAdd, 0},
    {"T_RIPPLE_BUMP", "RenderRippleBump", RenderRippleBump, 0},
    {"T_GOURTEX_SPEC_ADD", "RenderGourtexSpecAdd", RenderGourtexSpecAdd, 0},
    {"T_RGBTEX_SPEC_ADD", "RenderRgbtexSpecAdd", RenderRgbtexSpecAdd, 0},
    {"T_GOURAUD_SPEC_ADD", "RenderGouraudSpecAdd", RenderGouraudSpecAdd, 0},
    {"T_GOURTEX_MODULATE", "RenderGourtexModulate", RenderGourtexModulate, 0},
    {"T_RGBTEX_MODULATE", "RenderRgbtexModulate", RenderRgbtexModulate, 0},
    {"T_TEX_MODULATE", "RenderTexModulate", RenderTexModulate, 0},
    {"T_FOG_GOURTEX_BUMP_ADD", "RenderFogGourtexBumpAdd", RenderFogGourtexBumpAdd, 0},
    {"T_FOG_GOURTEX_BUMP_MOD", "RenderFogGourtexBumpMod", RenderFogGourtexBumpMod, 0},
    {"T_FOG_GOURTEX_BUMP_MOD2X", "RenderFogGourtexBumpMod2x", RenderFogGourtexBumpMod2x, 0},
    {"T_FOG_GOURTEX_BUMP_MOD4X", "RenderFogGourtexBumpMod4x", RenderFogGourtexBumpMod4x, 0},
    {"T_FOG_RGBTEX_BUMP_ADD", "RenderFogRgbtexBumpAdd", RenderFogRgbtexBumpAdd, 0},
    {"T_FOG_RGBTEX_BUMP_MOD", "RenderFogRgbtexBumpMod", RenderFogRgbtexBumpMod, 0},
    {"T_FOG_RGBTEX_BUMP_MOD2X", "RenderFogRgbtexBumpMod2x", RenderFogRgbtexBumpMod2x, 0},
    {"T_FOG_RGBTEX_BUMP_MOD4X", "RenderFogRgbtexBumpMod4x", RenderFogRgbtexBumpMod4x, 0},
    {"T_FOG_TRANSTEX_BUMP_ADD", "RenderFogTranstexBumpAdd", RenderFogTranstexBumpAdd, 0},
    {"T_FOG_LIGHTMAP_ADD_BUMP_ADD", "RenderFogLightmapAddBumpAdd", RenderFogLightmapAddBumpAdd, 0},
    {"T_FOG_RIPPLE_BUMP", "RenderFogRippleBump", RenderFogRippleBump, 0},
    {"T_FOG_GOURTEX_SPEC_ADD", "RenderFogGourtexSpecAdd", RenderFogGourtexSpecAdd, 0},
    {"T_FOG_RGBTEX_SPEC_ADD", "RenderFogRgbtexSpecAdd", RenderFogRgbtexSpecAdd, 0},
    {"T_FOG_GOURAUD_SPEC_ADD", "RenderFogGouraudSpecAdd", RenderFogGouraudSpecAdd, 0},
    {"T_FOG_GOURTEX_MODULATE", "RenderFogGourtexModulate", RenderFogGourtexModulate, 0},
    {"T_FOG_RGBTEX_MODULATE", "RenderFogRgbtexModulate", RenderFogRgbtexModulate, 0},
    {"T_FOG_TEX_MODULATE", "RenderFogTexModulate", RenderFogTexModulate, 0},
    {"T_TEX_BUMP_MOD", "RenderTexBumpMod", RenderTexBumpMod, 0},
    {"T_TEX_BUMP_DOT3_MOD", "RenderTexBumpDot3Mod", RenderTexBumpDot3Mod, 0},

};

// Types whose missing method was already reported.
bool reportedMissing[256];

} // namespace

// The bounds are those of the built-in table, not of the 256-entry method table. A type an
// application registered in 132 to 255 has a method but no row, so type 140 gives null while type
// 131 gives the T_TEX_BUMP_DOT3_MOD row. Type 0 returns the NULL_TYPE row, whose method and method
// name are null.
const ZD_SHADING_TYPE_INFO* ZD_ShadingTypeInfo(int type) {
    // Negative values are refused as well as 132 and above.
    if (type < 0 || type >= ZD_BUILTIN_TYPE_COUNT) return nullptr;
    // The pointer is into a constant table that lives for the whole run, so callers may keep it.
    // The row shows the built-in default, not the routine currently installed.
    return &kShadingTypes[type];
}

// Writes both per-type entries and leaves passCount and the missing-method report flag as they
// are, so a type already reported stays silent even if its new routine is null. Registrations made
// before the first ZD_InitRenderMethods are wiped by its reset loop. Later ones persist, since
// later init calls return at once.
int ZD_SetRenderMethod(int type, ZD_RENDER_METHOD method, int deferred) {
    // An out-of-range type returns the same value as an accepted one, so the result cannot tell
    // them apart. Type 0 is stored but ZD_TypeHasMethod still refuses it, and a null method leaves
    // the type undrawn.
    if (type < 0 || type > 255) return type;
    zdRenderMethods[type] = method;
    // Written for the same index as the routine, so a type's routine and its deferred flag change
    // together.
    zdEngine.deferredFlag[type] = deferred;
    return type;
}

void ZD_InitRenderMethods() {
    // The flag is raised before any table is written. A call made while
    // zdSettings.renderMethodsBuilt is clear redoes the whole reset, dropping application
    // registrations.
    if (zdSettings.renderMethodsBuilt) return;
    zdSettings.renderMethodsBuilt = 1;
    // Every one of the 256 types is reset first, the application range included: no routine,
    // deferred flag 0, one pass, and no report yet. A rebuild therefore lets each missing type be
    // logged once more.
    for (int type = 0; type < 256; ++type) {
        reportedMissing[type] = false;
        zdRenderMethods[type] = nullptr;
        zdEngine.deferredFlag[type] = 0;
        zdEngine.passCount[type] = 1;
    }
    // Starts at 1 so type 0 keeps the null routine and zero flag from the reset, matching its row.
    // A row with a null routine leaves its type null, which ZD_TypeHasMethod then reports.
    // passCount is not taken from the table and stays 1 for every built-in type.
    for (int type = 1; type < ZD_BUILTIN_TYPE_COUNT; ++type) {
        zdRenderMethods[type] = kShadingTypes[type].method;
        zdEngine.deferredFlag[type] = kShadingTypes[type].deferred;
    }
    // Runs only on the building call, after every built-in row is in place, so it sees the
    // defaults and none of the application's later registrations.
    ZD_ValidateRenderMethods();
}

bool ZD_TypeHasMethod(int type) {
    // Type 0 marks faces nobody draws, as the hardware path skips them: a routine an
    // application registers for it must not bring them back.
    if (type <= NULL_TYPE || type > 255) return false;
    // Any non-null routine counts, including one an application installed over a built-in type. No
    // log is written on this path.
    if (zdRenderMethods[type]) return true;
    // The report flag is set only while verbose logging is on. A type met while verbose was off is
    // therefore still reported the first time it is met after verbose is switched on. Once set,
    // the flag stays set until ZD_InitRenderMethods resets it.
    if (type != NULL_TYPE && zdSettings.verbose && !reportedMissing[type]) {
        reportedMissing[type] = true;
        // Types 132 to 255 have no built-in row, so they are logged as "unregistered": type 140
        // with no routine logs "Shading type 140 (unregistered)". A built-in type with a null
        // routine logs its row name instead.
        const ZD_SHADING_TYPE_INFO* info = ZD_ShadingTypeInfo(type);
        ZD_Log("Shading type %d (%s) has no rendering method: its faces are not drawn", type,
               info ? info->name : "unregistered");
    }
    // Both a first meeting and a repeat end here with false, so the caller skips those faces with
    // no further message.
    return false;
}
