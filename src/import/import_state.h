// The importers' shared state: the file being read, the caller's scale and options, the object
// being built, the materials an import made with their palette colours and maps, and the typed
// reads and name helpers every importer uses. Also the palette step that turns an import's
// materials into shaded materials.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/files/byte_cursor.h"
#include "engine/files/memfile.h"
#include "engine/scene/camera.h"
#include "engine/scene/object.h"

// Option bits of the importers.
#define ZD_IMPORT_NO_MATERIAL_NAMES 1 // materials take no name from the file (3DS)
#define ZD_IMPORT_NO_TEXTURE_MAPS 4   // texture and reflection maps are not loaded

// Longest string an importer reads, terminator included.
#define ZD_IMPORT_NAME_SIZE 80
// Materials one import keeps track of (palette entries, maps and table slots).
#define ZD_IMPORT_MATERIALS 256
// Most segments one 3DS import makes.
#define ZD_IMPORT_MAX_SEGMENTS 32000
// Image clips one LightWave object import keeps.
#define ZD_IMPORT_CLIPS 256

// A LightWave image clip: its index and the image's file name (folders dropped).
struct ZD_LWO_CLIP {
    int32_t index;
    char name[ZD_IMPORT_NAME_SIZE + 1];
};

// The texture projection of LightWave image blocks. It is kept from block to block and from one
// import to the next: a block changes only what it gives.
struct ZD_LWO_PROJECTION {
    float centre[3];
    float size[3];
    int32_t projection; // 0 planar, 1 cylindrical, 2 spherical
    int32_t axis;       // 0 x, 1 y, 2 z
    float widthRepeat;  // 0 until a size is read, then 1
    float heightRepeat;
};

struct ZD_IMPORT_STATE {
    ZD_MEMFILE* file;  // the file being read; null between imports
    float scale;       // multiplies every imported position
    int32_t options;   // ZD_IMPORT_* bits
    ZD_OBJECT* object; // the object being built
    ZD_SEGMENT* currentSegment;
    char nameBuffer[ZD_IMPORT_NAME_SIZE]; // the last string read
    char objectName[ZD_IMPORT_NAME_SIZE]; // the current 3DS named object
    // Where ZD_MakePaletteMaterial puts an import material that has no table slot of its own
    // (base + import index); the object editor sets it to 0 when it clears its scene.
    int32_t materialBase;
    int32_t importMaterialCount; // materials of the last import, counted as they are read
    int32_t paletteStart;        // first palette entry of the imported colours
    uint8_t palette[256][3];     // 6-bit RGB: entry paletteStart + n is import material n's colour
    int32_t textureMap[ZD_IMPORT_MATERIALS];    // per import material, texture index or -1
    int32_t reflectionMap[ZD_IMPORT_MATERIALS]; // per import material, texture index or -1
    // Per import material, the material-table slot the import filled, or -1 when it made none
    // (an unnamed material). The palette step works through this list only, so it never
    // touches another object's materials.
    int32_t materialSlot[ZD_IMPORT_MATERIALS];
    char textureExtension[4]; // replaces the extension of 3DS map names ("JPG", "PCX", ...)
    ZD_CAMERA* currentCamera; // the 3DS camera that camera tracks go to
    int32_t maxKeyFrame;      // largest key frame read, -1 none
    int32_t readLimit;        // strings are not read past this offset (the current chunk's end)
    char error[400];          // why the last import returned null, for the caller's message
    // LightWave objects: the material of each tag (-1 none), the image clips, the projection.
    int32_t tagMaterial[ZD_IMPORT_MATERIALS];
    int32_t tagCount;
    ZD_LWO_CLIP clips[ZD_IMPORT_CLIPS];
    int32_t clipCount;
    ZD_LWO_PROJECTION projection;
};

extern ZD_IMPORT_STATE zdImport;

// Clears the per-import fields (maps to -1, no materials, tags or clips, no camera, no key frame,
// no error) and takes the file, scale and options; the palette, material base, extension and
// projection are kept.
void ZD_BeginImport(ZD_MEMFILE* file, float scale, int32_t options);
// Records why the import fails (printf-style); the importer then returns null.
void ZD_SetImportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Records why the import fails unless `*failed` says an earlier reason of the same load stands,
// so that a file damaged in several places is refused with the first damage found; sets `*failed`.
void ZD_SetFirstImportError(bool* failed, const char* format, va_list args);
// The reason the last import returned null ("" after a successful one).
const char* ZD_ImportError();

// Whether the caller's scale is a finite number; else the import's error says so.
bool ZD_ImportScaleUsable(float scale);
// Whether an imported object and the cameras the import made can be saved as a ZDO file that
// LoadZDO reads: the values that cannot (positions, mappings, keys, boxes, cameras that the file
// or the scale made infinite or no number) refuse the import, the error naming what holds them.
bool ZD_ImportedObjectFits(ZD_OBJECT* obj, ZD_CAMERA* const* cameras, size_t cameraCount);

// An importer's entry for a file already in memory: read from its start, left open.
typedef ZD_OBJECT* (*ZD_MEMFILE_IMPORTER)(ZD_MEMFILE* file, float scale, int32_t options);
// Reads the named file (or library entry) and imports it; null with the reason "Cannot open the
// file NAME." when it cannot be read.
ZD_OBJECT* ZD_ImportFile(const char* name, float scale, int32_t options,
                         ZD_MEMFILE_IMPORTER importer);

// Typed little-endian reads from the import file; past its end they give 0.
uint16_t ZD_ImportReadWord();
uint32_t ZD_ImportReadDword();
float ZD_ImportReadFloat();
// Reads a NUL-terminated string into the name buffer: 79 characters are kept, the rest up to
// and including the NUL is consumed (never past the read limit). Returns the buffer.
char* ZD_ImportReadString();
// The same from a cursor over a chunk's bytes, never read past their end.
char* ZD_ImportTakeString(ZD_BYTE_CURSOR* bytes);

// Turns a name in place into an identifier: blanks and double quotes trimmed at the start,
// white space, double quotes and unprintable characters at the end, 'N' before a leading digit,
// '_' for anything but letters and digits. The buffer must hold one character more than the name.
void ZD_CleanImportName(char* name);
// Replaces the three characters after the first '.' with the texture extension and ends the name
// there; a name without '.', or an empty texture extension, leaves the name alone. The name is in
// a buffer of ZD_IMPORT_NAME_SIZE bytes (the extension is cut to fit it).
void ZD_ReplaceImportExtension(char* name);

// Makes import material `index` a palette material: shading type and stage-0 texture from its
// maps (reflection map: textured with environment mapping; texture map: perspective textured;
// else Gouraud), the ramp's start and length, the 6-bit colour x 4 and a unit bump matrix.
// The material is the table slot the import made for it, or, when it made none, slot
// material base + index if that slot is free (the table grows until the slot fits). Returns 0
// when the table cannot grow, else 1.
int32_t ZD_MakePaletteMaterial(int32_t index, int32_t ramp, uint8_t r, uint8_t g, uint8_t b);
// Shade ramps for the last import's materials: one white material when it made none, then each
// material's colour spread over (255 - palette start) / count palette entries.
void ZD_MakePaletteMaterials();
