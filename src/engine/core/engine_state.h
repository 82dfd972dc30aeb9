// The engine's global records: options (ZD_SETTINGS) and run-time state (ZD_ENGINE_STATE), and
// the folder bookkeeping every program uses to move between its own folder and the user's.
#pragma once

#include "engine/math/math_types.h"
#include "platform/d3d8/d3d8.h"
#include "platform/win32/win_types.h"

// Number of shading types; the renderer keeps one entry per type in each of its tables.
#define ZD_SHADE_TYPE_COUNT 256

// Table sizes of the device records.
#define ZD_MAX_ADAPTERS 10
#define ZD_MAX_DISPLAY_MODES 256
#define ZD_MAX_DEVICES 10

// One adapter: what Direct3D says of it, and the device made on it.
struct ZD_ADAPTER {
    D3DADAPTER_IDENTIFIER8 identifier;
    D3DDISPLAYMODE desktopMode;
    IDirect3D8* d3d;
    IDirect3DDevice8* device;
    D3DVIEWPORT8 deviceViewport;
    D3DPRESENT_PARAMETERS presentParameters;
};

// One usable display mode; the entry after the last mode has modeIndex -1.
struct ZD_DISPLAY_MODE {
    int modeIndex;
    int width;
    int height;
    int bitsPerPixel;
    int format;
};

// One device record ("HAL" or "REF").
struct ZD_DEVICE_INFO {
    char name[30];
    char about[130];
    int deviceType;
    D3DCAPS8 caps;
    int hardware;
    int flag;
    int zBuffer;
};

// A pixel rectangle of the back buffer with the centre and half sizes the software transform uses
// to map camera space to pixels.
struct ZD_VIEWPORT {
    float width;  // right - left + 1
    float height; // bottom - top + 1
    float centreX;
    float centreY;
    int left; // inclusive pixel rectangle
    int top;
    int right;
    int bottom;
    float halfWidth;
    float halfHeight;
    int userValue; // kept for the caller (the tools pass 8); the engine never reads it
};

// Engine options: zero at program load, set by the programs before start-up and by device
// creation, untouched by the start-up clear.
struct ZD_SETTINGS {
    int mipmapLevels;
    uint8_t depthKeyMode;
    uint8_t scaleExtraUVs;
    uint8_t floatLighting;
    float fogEnd;
    float fogStart;
    float fogScale;
    uint8_t fogEnabled;
    uint8_t useImagePalette;
    float texCoordMin;
    float texCoordMax;
    uint8_t mirroredView;
    uint8_t windowed;
    uint8_t use32Bit;
    uint8_t agpTexturesWanted;
    uint8_t trilinear;
    uint8_t tripleBuffer;
    int maxTextureWidth;
    int maxTextureHeight;
    uint8_t squareTextures;
    uint8_t pow2Textures;
    uint8_t maxBlendStages;
    uint8_t maxSimultaneousTextures;
    uint8_t separateTextureMemory;
    uint8_t missingTextureFatal;
    uint8_t singleTexture;
    uint8_t stencil;
    uint8_t textureProjectionMode;
    float projectionCentreU;
    float projectionCentreV;
    float projectionScaleU;
    float projectionScaleV;
    uint8_t renderMethodsBuilt;
    int maxActiveLights;
    int verbose;
    int memoryVerbose;
    // Hardware-path vertex and index buffers are made write-only (off unless a tool sets it).
    uint8_t writeOnlyBuffers;
};

// Run-time state shared by the engine's modules. Modules that own a table of their own (textures,
// materials, cameras, lights, the render state) keep it in their own state block; engine
// start-up resets every one of them, and this record, keeping only windowHandle.
struct ZD_ENGINE_STATE {
    // current device: copies of the current adapter's object, device and viewport
    IDirect3D8* d3d;
    IDirect3DDevice8* device;
    IDirect3DSurface8* backBuffer;
    D3DVIEWPORT8 deviceViewport;
    // adapters
    ZD_ADAPTER adapters[ZD_MAX_ADAPTERS];
    int adapterCount;
    int currentAdapter;
    int adapterChoice;
    int secondAdapterChoice;
    // display
    int renderMode;
    int screenWidth;
    int screenHeight;
    int bitsPerPixel;
    int backBufferFormat;
    // capability flags, filled from the device capabilities
    int bilinearFilter;
    int alphaBlend;
    int alphaStippled;
    int fogTable;
    int hasAGP;
    int agpTextures;
    int fogVertex;
    int trilinearFilter;
    int wBuffer;
    int hardwareTnL;
    int vertexShaderVersion;
    int renderToWindow;
    // modes and devices
    ZD_DISPLAY_MODE modes[ZD_MAX_DISPLAY_MODES];
    ZD_DEVICE_INFO devices[ZD_MAX_DEVICES];
    int deviceCount;
    int deviceChoice;
    // renderer tables: deferred flag, pass count and bump slot per shading type
    int deferredFlag[ZD_SHADE_TYPE_COUNT];
    int passCount[ZD_SHADE_TYPE_COUNT];
    int bumpSlot[ZD_SHADE_TYPE_COUNT];
    // windowed presentation
    RECT presentDestRect;
    RECT presentSourceRect;
    // 2D and pages
    ZD_VIEWPORT currentViewport; // copy of the viewport made current last
    int activePage;
    int pageFlag;
    int drawColour;
    int textColour;
    int textBackColour;
    int textMode;
    int textureFrameStamp;
    float textureRectDepth;
    // engine matrices: worldTransform is the identity except while shadows are baked
    ZD_MATRIX worldTransform;
    ZD_MATRIX workMatrix;
    // deferred list: capacity, count and the arrays start-up allocates (order, keys and the
    // sort's two work lists, indexed by ZD_DEFERRED_ORDER...; the layer-set count per entry)
    int deferredCapacity;
    int deferredCount;
    int32_t* deferredArrays[4];
    uint8_t* deferredFlags;
    // deferred triangle records, allocated when the Direct3D driver is installed
    struct ZD_DEFERRED_TRI* deferredRecords;
    // shared work point: callers fill it, transform it (ZD_TransformWorkPoint) and read it back
    float workPoint[3];
    // the hardware path draws materials with their vertex and pixel shaders only while these are
    // on (1); start-up leaves them off until a program switches them on
    int useVertexShaders;
    int usePixelShaders;
    // logging
    uint8_t logOptions;
    char errorLogName[256];
    // main window: the one field that start-up keeps
    HWND windowHandle;
};

extern ZD_SETTINGS zdSettings;
extern ZD_ENGINE_STATE zdEngine;

// Folder bookkeeping (outside the two records).
extern int startDrive;
extern char startPath[256];
extern int userDrive;
extern char userPath[256];

// Bit of logOptions that writes folder changes into the error log.
#define ZD_LOG_PATHS 2

// Records the program folder (from the program path) and the user's current folder.
void ZD_InitializePaths(const char* programPath);
// Records the current drive and folder as the user folder.
void ZD_SaveUserPath();
// Makes the program folder current.
void ZD_SwitchToStartPath();
// Makes the saved user folder current again.
void ZD_SwitchToUserPath();
// Stores the main window; the shell calls it before engine start-up.
void ZD_SetWindowHandle(HWND window);

// The engine work point (zdEngine.workPoint) becomes workPoint x m, translation added.
void ZD_TransformWorkPoint(const ZD_MATRIX* m);

// Clears ZD_ENGINE_STATE except windowHandle (the first step of engine start-up).
void ZD_ClearEngineState();
