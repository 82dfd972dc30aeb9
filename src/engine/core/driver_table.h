// The graphics-driver table: engine code and the tools reach the graphics back end only through
// these 32 slots and five further pointers. Every slot traps until a back end is installed.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

struct ZD_VIEWPORT;
struct ZD_FACE;
struct ZD_VERTEX;
struct ZD_SCREEN_VERTEX;

// The slots in their fixed order. Packed colours are 0xRRGGBBAA.
struct ZD_DRIVER_TABLE {
    int (*ZD_SetMode)(int width, int height, int refreshRate);                  // 0
    void* (*ZDGFX_LockPage)();                                                  // 1
    void (*ZDGFX_UnlockPage)();                                                 // 2
    void (*ZD_EndScene)();                                                      // 3
    void (*ZDGFX_SetClipRect)(int left, int top, int right, int bottom);        // 4
    void (*ZDGFX_SetColor)(int colour);                                         // 5
    void (*ZDGFX_FillRect)(int x1, int y1, int x2, int y2);                     // 6
    void (*ZDGFX_Rectangle)(int x1, int y1, int x2, int y2);                    // 7
    void (*ZDGFX_Line)(int x1, int y1, int x2, int y2);                         // 8
    void (*ZDGFX_VLine)(int x, int y1, int y2);                                 // 9
    void (*ZDGFX_HLine)(int x1, int x2, int y);                                 // 10
    void (*ZDGFX_OutText)(int x, int y, const uint8_t* font, const char* text); // 11
    int (*ZDGFX_MakeColor)(int red, int green, int blue);                       // 12
    IDirect3DSurface8* (*ZDGFX_GetBlock)(int x1, int y1, int x2, int y2);       // 13
    void (*ZDGFX_PutBlock)(int x, int y, int, int, IDirect3DSurface8* surface); // 14
    void (*ZDGFX_PutPaletteBlock)(int x, int y, IDirect3DSurface8* surface, const uint8_t* palette,
                                  int transparent); // 15
    int (*ZDGFX_PutBitmap)(int x, int y, const uint8_t* pixels, int width, int height,
                           int transparent);                                      // 16
    void (*ZDGFX_ClearScreen)();                                                  // 17
    void (*ZDGFX_ClearViewport)(const ZD_VIEWPORT* viewport);                     // 18
    void (*ZDGFX_ClearViewportFlags)(const ZD_VIEWPORT* viewport, int flags);     // 19
    void (*ZDGFX_SetActivePage)(int page);                                        // 20
    int (*ZDGFX_Flip)();                                                          // 21
    int (*ZDGFX_AddSurfaceTexture)(const char* name, IDirect3DSurface8* surface); // 22
    int (*ZDGFX_AddAlphaSurfaceTexture)(const char* name, IDirect3DSurface8* colour,
                                        IDirect3DSurface8* alpha);                   // 23
    void (*ZDGFX_InitTextures)(int count);                                           // 24
    void (*ZDGFX_FreeAllTextures)();                                                 // 25
    int (*ZDGFX_LoadTexture)(const char* fileName);                                  // 26
    int (*ZDGFX_LoadAlphaTexture)(const char* colourFile, const char* alphaFile);    // 27
    void (*ZDGFX_DrawTexture)(int x, int y, int texture, int);                       // 28
    void (*ZDGFX_DrawTextureRect)(int x1, int y1, int x2, int y2, int texture, int); // 29
    void (*ZDGFX_SetTexturePalette)(int texture, int flag);                          // 30
    void (*ZD_RenderFaceList)(ZD_FACE* faces, ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work,
                              int count); // 31

    // Further driver pointers, null until a back end is installed.
    void (*ZD_SetFogColor)(uint32_t colour);
    void (*ZD_EnableFog)(int on);
    void (*ZD_SetFogRange)(float start, float end);
    void (*ZDGFX_FreeTexture)(int texture);
    void (*ZDGFX_SelectTexture)(int texture);
};

// The table every caller goes through.
extern ZD_DRIVER_TABLE zdDriver;

// Puts the traps back into every slot and clears the further pointers, as before installation.
void ZD_ResetDriverTable();
