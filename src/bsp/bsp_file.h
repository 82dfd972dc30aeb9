// Reading BSP.DAT and SHADERS.DAT: every count is checked against the bytes that remain and
// every index against the array it names before a model is built, so that a damaged file is
// refused with a message and nothing of it is kept.
#pragma once

#include <cstdint>

struct BSP_MODEL;
struct ZD_MEMFILE;

// Why the last load of a BSP model was refused; empty when it was not.
struct BSP_LOAD_ERROR {
    char message[160];
    char file[64];
};

// Empties bspEngine.loadError.
void ClearBspLoadError();
// Records why a load is refused (the first report of a load wins), logs it and returns 0.
int ReportBspLoadError(const char* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Reads the named BSP.DAT entry of the current library (or file) into the model's arrays and
// checks them. 1 on success; 0 when it is missing or damaged (bspEngine.loadError says why, the
// model's arrays are freed).
int ReadBspData(BSP_MODEL* model, const char* name);
// The same from an open memory file (the file is not closed).
int ReadBspDataFile(BSP_MODEL* model, ZD_MEMFILE* file, const char* name);
// Frees the arrays ReadBspData made and zeroes their counts.
void FreeBspData(BSP_MODEL* model);

// Reads the named SHADERS.DAT into the shared shader table: records whose name is in use already
// are skipped. 1 when it was read or is missing (no shaders then); 0 when it is damaged
// (bspEngine.loadError says why, and nothing of it is stored).
int ReadBspShaders(const char* name);
int ReadBspShadersFile(ZD_MEMFILE* file, const char* name);
