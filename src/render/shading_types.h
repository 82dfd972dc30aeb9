// Shading types: the numbers that select how a material's triangles are set up and drawn, and
// the renderer's per-type tables (method here; deferred flag, pass count and bump slot in the
// engine state).
#pragma once

// Built-in shading types. 0 is no type; 132 to 255 are free for applications.
#define NULL_TYPE 0
#define T_WIREFRAME 1
#define T_CFLAT 2
#define T_FLAT 3
#define T_CGOURAUD 4
#define T_GOURAUD 5
#define T_LTEXTURED 6
#define T_LXTEXTURED 7
#define T_TEXTURED 8
#define T_WTEXTURED 9
#define T_XTEXTURED 10
#define T_XWTEXTURED 11
#define T_LCFLAT_TEXTURED 12
#define T_LXCFLAT_TEXTURED 13
#define T_CFLAT_TEXTURED 14
#define T_WCFLAT_TEXTURED 15
#define T_XCFLAT_TEXTURED 16
#define T_XWCFLAT_TEXTURED 17
#define T_FLAT_TEXTURED 18
#define T_WFLAT_TEXTURED 19
#define T_XFLAT_TEXTURED 20
#define T_XWFLAT_TEXTURED 21
#define T_LFLAT_TEXTURED 22
#define T_LXFLAT_TEXTURED 23
#define T_LCGOURAUD_TEXTURED 24
#define T_LXCGOURAUD_TEXTURED 25
#define T_CGOURAUD_TEXTURED8 26
#define T_WCGOURAUD_TEXTURED8 27
#define T_XCGOURAUD_TEXTURED8 28
#define T_XWCGOURAUD_TEXTURED8 29
#define T_LGOURAUD_TEXTURED 30
#define T_LXGOURAUD_TEXTURED 31
#define T_GOURAUD_TEXTURED8 32
#define T_WGOURAUD_TEXTURED8 33
#define T_XGOURAUD_TEXTURED8 34
#define T_XWGOURAUD_TEXTURED8 35
#define T_LTRANSLUCENT_TEXTURED 36
#define T_LXTRANSLUCENT_TEXTURED 37
#define T_TRANSLUCENT_TEXTURED 38
#define T_WTRANSLUCENT_TEXTURED 39
#define T_XTRANSLUCENT_TEXTURED 40
#define T_XWTRANSLUCENT_TEXTURED 41
#define T_PCGOURAUD 42
#define T_PGOURAUD 43
#define T_PTEXTURED 44
#define T_PWTEXTURED 45
#define T_PXTEXTURED 46
#define T_PXWTEXTURED 47
#define T_PCFLAT_TEXTURED 48
#define T_PWCFLAT_TEXTURED 49
#define T_PXCFLAT_TEXTURED 50
#define T_PXWCFLAT_TEXTURED 51
#define T_PFLAT_TEXTURED 52
#define T_PWFLAT_TEXTURED 53
#define T_PXFLAT_TEXTURED 54
#define T_PXWFLAT_TEXTURED 55
#define T_PCGOURAUD_TEXTURED 56
#define T_PWCGOURAUD_TEXTURED 57
#define T_PXCGOURAUD_TEXTURED 58
#define T_PXWCGOURAUD_TEXTURED 59
#define T_PGOURAUD_TEXTURED 60
#define T_PWGOURAUD_TEXTURED 61
#define T_PXGOURAUD_TEXTURED 62
#define T_PXWGOURAUD_TEXTURED 63
#define T_PTRANSLUCENT_TEXTURED 64
#define T_PWTRANSLUCENT_TEXTURED 65
#define T_PXTRANSLUCENT_TEXTURED 66
#define T_PXWTRANSLUCENT_TEXTURED 67
#define T_SOURCETRANSFORM 68
#define T_LIGHTMAP_ADD 69
#define T_LIGHTMAP_TIMES 70
#define T_TRANSLUCENT_GOURAUD 71
#define T_TRANSGOUR_TEXTURED 72
#define T_RGB_GOURAUD 73
#define T_RGB_TEXTURED 74
#define T_RGB_GOURAUD_DYN 75
#define T_RGB_TEXTURED_DYN 76
#define T_FOG_GOURAUD 77
#define T_FOG_TEXTURED 78
#define T_FOG_XTEXTURED 79
#define T_FOG_FLAT_TEXTURED 80
#define T_FOG_XFLAT_TEXTURED 81
#define T_FOG_GOURAUD_TEXTURED 82
#define T_FOG_XGOURAUD_TEXTURED 83
#define T_FOG_TRANSLUCENT_TEXTURED 84
#define T_FOG_XTRANSLUCENT_TEXTURED 85
#define T_FOG_LIGHTMAP_ADD 86
#define T_FOG_TRANSLUCENT_GOURAUD 87
#define T_FOG_TRANSGOUR_TEXTURED 88
#define T_FOG_RGB_GOURAUD 89
#define T_FOG_RGB_TEXTURED 90
#define T_FOG_RGB_GOURAUD_DYN 91
#define T_FOG_RGB_TEXTURED_DYN 92
#define T_WATER_SPECIAL 93
#define T_FOG_WATER_SPECIAL 94
#define T_FOG_LIGHTMAP_TIMES 95
#define T_GOURTEX_BUMP_ADD 96
#define T_GOURTEX_BUMP_MOD 97
#define T_GOURTEX_BUMP_MOD2X 98
#define T_GOURTEX_BUMP_MOD4X 99
#define T_RGBTEX_BUMP_ADD 100
#define T_RGBTEX_BUMP_MOD 101
#define T_RGBTEX_BUMP_MOD2X 102
#define T_RGBTEX_BUMP_MOD4X 103
#define T_TRANSTEX_BUMP_ADD 104
#define T_LIGHTMAP_ADD_BUMP_ADD 105
#define T_RIPPLE_BUMP 106
#define T_GOURTEX_SPEC_ADD 107
#define T_RGBTEX_SPEC_ADD 108
#define T_GOURAUD_SPEC_ADD 109
#define T_GOURTEX_MODULATE 110
#define T_RGBTEX_MODULATE 111
#define T_TEX_MODULATE 112
#define T_FOG_GOURTEX_BUMP_ADD 113
#define T_FOG_GOURTEX_BUMP_MOD 114
#define T_FOG_GOURTEX_BUMP_MOD2X 115
#define T_FOG_GOURTEX_BUMP_MOD4X 116
#define T_FOG_RGBTEX_BUMP_ADD 117
#define T_FOG_RGBTEX_BUMP_MOD 118
#define T_FOG_RGBTEX_BUMP_MOD2X 119
#define T_FOG_RGBTEX_BUMP_MOD4X 120
#define T_FOG_TRANSTEX_BUMP_ADD 121
#define T_FOG_LIGHTMAP_ADD_BUMP_ADD 122
#define T_FOG_RIPPLE_BUMP 123
#define T_FOG_GOURTEX_SPEC_ADD 124
#define T_FOG_RGBTEX_SPEC_ADD 125
#define T_FOG_GOURAUD_SPEC_ADD 126
#define T_FOG_GOURTEX_MODULATE 127
#define T_FOG_RGBTEX_MODULATE 128
#define T_FOG_TEX_MODULATE 129
#define T_TEX_BUMP_MOD 130
#define T_TEX_BUMP_DOT3_MOD 131

// Types below this one draw one texture layer; this and later ones one layer plus one per
// extra texture-coordinate set of the segment.
#define ZD_FIRST_LAYERED_TYPE T_GOURTEX_BUMP_ADD
// Number of built-in types, type 0 included.
#define ZD_BUILTIN_TYPE_COUNT 132

// A rendering method: sets the current type's device states and fills the current triangle's
// vertices, as the render state's setStates and computeVertexData ask.
typedef void (*ZD_RENDER_METHOD)();

// One row of the built-in table.
struct ZD_SHADING_TYPE_INFO {
    const char* name;        // "T_FOG_GOURAUD"
    const char* methodName;  // "RenderFogGouraud"; null for type 0
    ZD_RENDER_METHOD method; // null until the method is built
    int deferred;
};

// The method of each type; null for none.
extern ZD_RENDER_METHOD zdRenderMethods[256];

// The built-in row of a type; null outside 0 to 131.
const ZD_SHADING_TYPE_INFO* ZD_ShadingTypeInfo(int type);
// Installs an application's method and deferred flag for a type from 0 to 255 (passes and bump
// slot stay); other types change nothing. Returns the type.
int ZD_SetRenderMethod(int type, ZD_RENDER_METHOD method, int deferred);
// Builds the tables, once per run (later calls return at once): no method, not deferred, one
// pass for every type, then the built-in rows.
void ZD_InitRenderMethods();
// Whether faces of the type are drawn: it has a method and is not type 0, which is never drawn
// whatever is registered for it. A type without a method is drawn by nobody; the first meeting
// with it after the tables were built is reported in the log.
bool ZD_TypeHasMethod(int type);
