// The graphics-driver table with one trap routine per slot.
#include "engine/core/driver_table.h"

#include "engine/math/math_table.h"

namespace {

// Each trap has its slot's own type, so that an early call goes through a pointer of the right
// type before it ends the program.
int TrapSetMode(int, int, int) {
    // Each trap ignores its arguments and only calls ZD_UnsetProcedure. The parameter lists make
    // each function's type match its slot's pointer type exactly, so kUninstalled needs no casts.
    ZD_UnsetProcedure();
}
void* TrapLockPage() {
    ZD_UnsetProcedure();
}
void TrapUnlockPage() {
    ZD_UnsetProcedure();
}
void TrapEndScene() {
    ZD_UnsetProcedure();
}
void TrapSetClipRect(int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapSetColor(int) {
    ZD_UnsetProcedure();
}
void TrapFillRect(int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapRectangle(int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapLine(int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapVLine(int, int, int) {
    ZD_UnsetProcedure();
}
void TrapHLine(int, int, int) {
    ZD_UnsetProcedure();
}
void TrapOutText(int, int, const uint8_t*, const char*) {
    ZD_UnsetProcedure();
}
int TrapMakeColor(int, int, int) {
    ZD_UnsetProcedure();
}
IDirect3DSurface8* TrapGetBlock(int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapPutBlock(int, int, int, int, IDirect3DSurface8*) {
    ZD_UnsetProcedure();
}
void TrapPutPaletteBlock(int, int, IDirect3DSurface8*, const uint8_t*, int) {
    ZD_UnsetProcedure();
}
int TrapPutBitmap(int, int, const uint8_t*, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapClearScreen() {
    ZD_UnsetProcedure();
}
void TrapClearViewport(const ZD_VIEWPORT*) {
    ZD_UnsetProcedure();
}
void TrapClearViewportFlags(const ZD_VIEWPORT*, int) {
    ZD_UnsetProcedure();
}
void TrapSetActivePage(int) {
    ZD_UnsetProcedure();
}
int TrapFlip() {
    ZD_UnsetProcedure();
}
int TrapAddSurfaceTexture(const char*, IDirect3DSurface8*) {
    ZD_UnsetProcedure();
}
int TrapAddAlphaSurfaceTexture(const char*, IDirect3DSurface8*, IDirect3DSurface8*) {
    ZD_UnsetProcedure();
}
void TrapInitTextures(int) {
    ZD_UnsetProcedure();
}
void TrapFreeAllTextures() {
    ZD_UnsetProcedure();
}
int TrapLoadTexture(const char*) {
    ZD_UnsetProcedure();
}
int TrapLoadAlphaTexture(const char*, const char*) {
    ZD_UnsetProcedure();
}
void TrapDrawTexture(int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapDrawTextureRect(int, int, int, int, int, int) {
    ZD_UnsetProcedure();
}
void TrapSetTexturePalette(int, int) {
    ZD_UnsetProcedure();
}
void TrapRenderFaceList(ZD_FACE*, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int) {
    ZD_UnsetProcedure();
}

// The entries follow the slot order of ZD_DRIVER_TABLE: traps for slots 0 to 31, then nullptr for
// the five further pointers. A slot added or moved in the header must be added or moved here at
// the same position. The compiler only catches a misplaced trap where the types differ;
// TrapFillRect, TrapRectangle and TrapLine share one type and could swap unnoticed.
constexpr ZD_DRIVER_TABLE kUninstalled = {
    TrapSetMode,
    TrapLockPage,
    TrapUnlockPage,
    TrapEndScene,
    TrapSetClipRect,
    TrapSetColor,
    TrapFillRect,
    TrapRectangle,
    TrapLine,
    TrapVLine,
    TrapHLine,
    TrapOutText,
    TrapMakeColor,
    TrapGetBlock,
    TrapPutBlock,
    TrapPutPaletteBlock,
    TrapPutBitmap,
    TrapClearScreen,
    TrapClearViewport,
    TrapClearViewportFlags,
    TrapSetActivePage,
    TrapFlip,
    TrapAddSurfaceTexture,
    TrapAddAlphaSurfaceTexture,
    TrapInitTextures,
    TrapFreeAllTextures,
    TrapLoadTexture,
    TrapLoadAlphaTexture,
    TrapDrawTexture,
    TrapDrawTextureRect,
    TrapSetTexturePalette,
    TrapRenderFaceList,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

// This is a copy of a constexpr table, so it is constant-initialized. Code running during static
// initialization therefore already finds traps, not null pointers, in slots 0 to 31.
ZD_DRIVER_TABLE zdDriver = kUninstalled;

void ZD_ResetDriverTable() {
    // Whole-table assignment restores every trap, including slots a back end filled, and sets the
    // five further pointers back to nullptr.
    zdDriver = kUninstalled;
}
