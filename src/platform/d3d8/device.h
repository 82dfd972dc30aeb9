// The software device behind IDirect3DDevice8: its state, resources, presentation and drawing.
// The API side is spread over device.cpp (creation, reset, presentation, surfaces),
// device_states.cpp (states, textures, palettes, transforms), device_draw.cpp (drawing),
// device_shaders.cpp and device_vertex_shader.cpp (shader objects, constants, the vertex-shader
// draw path) and validation.cpp (ValidateDevice). A draw runs through the stages in pipeline/, in
// the order of their numbers: vertex input and shading (10-16), clipping (20), triangle set-up
// (30), rasterization (40), pixel programs and shaders (50-53), texture sampling (60), with the
// raster threads (70) running set-up, rasterization and pixels in pieces.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/d3d8/buffers.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/pipeline/10_vertex_input.h"
#include "platform/d3d8/pipeline/12_fixed_function.h"
#include "platform/d3d8/pipeline/16_vertex_shader.h"
#include "platform/d3d8/software_device.h"
#include "platform/d3d8/pipeline/20_clipping.h"
#include "platform/d3d8/pipeline/40_raster.h"
#include "platform/d3d8/pipeline/50_pixel_pipeline.h"
#include "platform/d3d8/pipeline/53_pixel_shader.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/resources.h"
#include "platform/win32/com_object.h"

class SoftDirect3D;

// Everything a draw state is built from, hashed to find a draw state built before.
struct ZdDrawKey {
    DWORD renderStates[256];
    DWORD stageStates[8][29];
    const void* images[8];
    const void* colour;
    const void* depth;
    D3DVIEWPORT8 viewport;
    // A pixel shader's steps hold its constants; handles are never reused.
    float pixelShaderConstants[8][4];
    DWORD pixelShader;
    int texCoordCount;
    int vertexStage; // 1 when the vertex stage feeds the draw
    int wordPadding; // keeps the key a whole number of 64-bit words
};
static_assert(sizeof(ZdDrawKey) % 8 == 0, "the key is hashed in 64-bit words");

constexpr int kRenderStateCount = 256;
constexpr UINT kMaxPalettes = 65536;
constexpr UINT kVertexShaderConstants = 96;
constexpr UINT kPixelShaderConstants = 8;
constexpr UINT kMaxStreams = 16;

class SoftDevice final : public ZdComObject<IDirect3DDevice8> {
  public:
    // Checks the parameters, creates the device and fills in the back-buffer size and count.
    static HRESULT Create(SoftDirect3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                          D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out);

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override;
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT ResourceManagerDiscardBytes(DWORD Bytes) override;
    HRESULT GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                IDirect3DSurface8* pCursorBitmap) override;
    void SetCursorPosition(int X, int Y, DWORD Flags) override;
    BOOL ShowCursor(BOOL bShow) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DSwapChain8** pSwapChain) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface8** ppBackBuffer) override;
    HRESULT GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override;
    void SetGammaRamp(DWORD Flags, const D3DGAMMARAMP* pRamp) override;
    void GetGammaRamp(D3DGAMMARAMP* pRamp) override;
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                          D3DPOOL Pool, IDirect3DTexture8** ppTexture) override;
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DVolumeTexture8** ppVolumeTexture) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer8** ppIndexBuffer) override;
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                               D3DMULTISAMPLE_TYPE MultiSample, BOOL Lockable,
                               IDirect3DSurface8** ppSurface) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample,
                                      IDirect3DSurface8** ppSurface) override;
    HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                               IDirect3DSurface8** ppSurface) override;
    HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                      IDirect3DSurface8* pDestinationSurface,
                      const POINT* pDestPointsArray) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                          IDirect3DBaseTexture8* pDestinationTexture) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* pDestSurface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                            IDirect3DSurface8* pNewZStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL8* pMaterial) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT8* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT8* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(DWORD* pToken) override;
    HRESULT ApplyStateBlock(DWORD Token) override;
    HRESULT CaptureStateBlock(DWORD Token) override;
    HRESULT DeleteStateBlock(DWORD Token) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override;
    HRESULT SetClipStatus(const D3DCLIPSTATUS8* pClipStatus) override;
    HRESULT GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                 DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT ValidateDevice(DWORD* pNumPasses) override;
    HRESULT GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override;
    HRESULT SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) override;
    HRESULT GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
    HRESULT SetCurrentTexturePalette(UINT PaletteNumber) override;
    HRESULT GetCurrentTexturePalette(UINT* PaletteNumber) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                          UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                 UINT startIndex, UINT primCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                   UINT NumVertexIndices, UINT PrimitiveCount,
                                   const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData,
                                   UINT VertexStreamZeroStride) override;
    HRESULT ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                            IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override;
    HRESULT CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                               DWORD Usage) override;
    HRESULT SetVertexShader(DWORD Handle) override;
    HRESULT GetVertexShader(DWORD* pHandle) override;
    HRESULT DeleteVertexShader(DWORD Handle) override;
    HRESULT SetVertexShaderConstant(DWORD Register, const void* pConstantData,
                                    DWORD ConstantCount) override;
    HRESULT GetVertexShaderConstant(DWORD Register, void* pConstantData,
                                    DWORD ConstantCount) override;
    HRESULT GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
    HRESULT GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                            UINT* pStride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override;
    HRESULT CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) override;
    HRESULT SetPixelShader(DWORD Handle) override;
    HRESULT GetPixelShader(DWORD* pHandle) override;
    HRESULT DeletePixelShader(DWORD Handle) override;
    HRESULT SetPixelShaderConstant(DWORD Register, const void* pConstantData,
                                   DWORD ConstantCount) override;
    HRESULT GetPixelShaderConstant(DWORD Register, void* pConstantData,
                                   DWORD ConstantCount) override;
    HRESULT GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
    HRESULT DrawRectPatch(UINT Handle, const float* pNumSegs,
                          const D3DRECTPATCH_INFO* pRectPatchInfo) override;
    HRESULT DrawTriPatch(UINT Handle, const float* pNumSegs,
                         const D3DTRIPATCH_INFO* pTriPatchInfo) override;
    HRESULT DeletePatch(UINT Handle) override;

    // Bookkeeping of the resources created on this device.
    void ResourceBorn(D3DPOOL pool);
    void ResourceDied(D3DPOOL pool);
    // Finishes queued drawing before a surface that drawing writes is read or written.
    void FlushIfRendering(const SoftSurface* surface);
    // Finishes all queued drawing.
    void Flush();
    // Makes the device lost; TestCooperativeLevel answers "lost" `lostChecks` times, then
    // "not reset".
    void Lose(int lostChecks);
    // Stops the raster threads once they have drawn what is queued, so that a parallel loop of
    // the caller's has them; queued drawing goes on when the next draws are handed out.
    void FreeRasterThreads() { queue_.StopWorkers(); }
    // See ZdDrawFilledTriangles.
    bool DrawFilledTriangles(int pieces, const ZdTriangleFill& fill);
    const ZdDeviceProfile& Profile() const { return profile_; }

  private:
    SoftDevice(SoftDirect3D* d3d, const ZdDeviceProfile& profile, UINT adapter, D3DDEVTYPE type,
               HWND focus, DWORD flags);
    ~SoftDevice();
    void LastRelease() override;

    enum class Health { Operational, Lost, NotReset };

    // device.cpp
    HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS* params) const;
    void CreateSwapChain(const D3DPRESENT_PARAMETERS& params);
    void DestroySwapChain();
    void ResetState();
    void DropBindings();
    void SetTargets(SoftSurface* target, SoftSurface* depth);
    RECT ViewportRect() const;
    bool CheckTextureFormat(D3DFORMAT format, DWORD usage) const;
    // device_states.cpp
    // The matrix a transform state names (view, projection, a texture or a world matrix), or
    // null for any other value.
    D3DMATRIX* TransformSlot(D3DTRANSFORMSTATETYPE State);
    // device_draw.cpp
    const ZdDrawState* CurrentDrawState();
    const ZdDrawState* FindDrawState();
    bool TexturesChanged() const;
    void QueuePrimitives(D3DPRIMITIVETYPE type, UINT count, const ZdVertexSource& source);
    bool DrawOneTriangle(const BYTE* vertices, UINT stride);
    bool BuildVertexProgram(const ZdDrawState& state);
    bool HasVertexFormat() const;
    HRESULT CheckStreams(UINT first, UINT count, ZdStreamData* views) const;
    bool FitsStreamZero(UINT stride) const;
    void DrawVertices(D3DPRIMITIVETYPE type, UINT count, const ZdVertexSource& source, UINT lowest,
                      UINT highest, const ZdStreamData* streams);
    void TransformVertices(const ZdStreamData* streams, UINT from, UINT slot, UINT count,
                           ZdAssembly* assembly);
    // device_vertex_shader.cpp
    void BuildShaderStage(const ZdDrawState& state);
    void BindShaderStage(ZdVertexWork& w);
    void RunShaderBatch(ZdVertexWork& w, const ZdStreamData* streams, UINT first);
    // After queueing: rasterizes a long queue now, else lets the workers take what is ready.
    void FlushIfLong();
    void CopyToFront(SoftSurface& back, const RECT& src, int dw, int dh);
    void SqueezeToFront(SoftSurface& back, const RECT& src, int dw, int dh);

    SoftDirect3D* d3d_;
    ZdDeviceProfile profile_;
    D3DCAPS8 caps_;
    D3DDEVICE_CREATION_PARAMETERS creation_;
    D3DPRESENT_PARAMETERS params_;
    D3DDISPLAYMODE displayMode_;
    int children_ = 0;
    int defaultPoolResources_ = 0;
    bool releasing_ = false;
    Health health_ = Health::Operational;
    int lostChecks_ = 0;
    bool inScene_ = false;
    BOOL cursorShown_ = FALSE;

    std::vector<SoftSurface*> backBuffers_;
    SoftSurface* autoDepth_ = nullptr;
    SoftSurface* renderTarget_ = nullptr;
    SoftSurface* depthStencil_ = nullptr;
    std::vector<DWORD> frontBuffer_;
    UINT frontWidth_ = 0, frontHeight_ = 0;

    // Device states.
    DWORD rs_[kRenderStateCount];
    DWORD ts_[8][kStageStateCount];
    SoftTexture* textures_[8] = {};
    DWORD fvf_ = 0;
    ZdFvfLayout layout_{};
    DWORD pixelShader_ = 0;
    // Shader objects (device_shaders.cpp); handles count up, vertex-shader handles are odd.
    std::map<DWORD, std::unique_ptr<ZdVertexShader>> vertexShaders_;
    std::map<DWORD, std::shared_ptr<const ZdPixelShaderProgram>> pixelShaders_;
    DWORD nextShaderHandle_ = 1;
    const ZdVertexShader* vertexShader_ = nullptr; // set when SetVertexShader took a shader
    const ZdPixelShaderProgram* pixelShaderProgram_ = nullptr;
    D3DVIEWPORT8 viewport_{};
    D3DMATRIX world_[256];
    D3DMATRIX view_, projection_, textureMatrices_[8];
    D3DMATERIAL8 material_{};
    struct Light {
        D3DLIGHT8 light;
        BOOL enabled;
    };
    std::vector<Light> lights_;
    float clipPlanes_[D3DMAXUSERCLIPPLANES][4] = {};
    D3DCLIPSTATUS8 clipStatus_{};
    D3DGAMMARAMP gamma_{};
    float vsConstants_[kVertexShaderConstants][4] = {};
    float psConstants_[kPixelShaderConstants][4] = {};
    UINT currentPalette_ = 0;
    std::vector<std::array<PALETTEENTRY, 256>> palettes_;
    std::vector<uint64_t> paletteVersions_;
    uint64_t paletteCounter_ = 0;

    // Vertex and index buffers bound for drawing.
    struct Stream {
        SoftVertexBuffer* buffer;
        UINT stride;
    };
    Stream streams_[kMaxStreams] = {};
    SoftIndexBuffer* indices_ = nullptr;
    UINT baseVertexIndex_ = 0;

    // Drawing.
    ZdFrameQueue queue_;
    const ZdDrawState* drawState_ = nullptr; // null when the state changed since it was built
    uint32_t drawParts_ = ZD_PART_ALL;       // the vertex parts drawState_ reads
    uint32_t drawTextures_ = 0;              // a bit per stage that had a texture for it
    // Where drawState_ finds its values in pre-transformed vertices of layout_.
    ZdTransformedFetch drawFetch_{};
    uint64_t drawGeneration_ = 0; // counts the times drawState_ and drawFetch_ were chosen
    // Draw states built since the last flush, by the hash of their key.
    std::unordered_map<uint64_t, std::vector<std::pair<const ZdDrawKey*, const ZdDrawState*>>>
        stateCache_;
    uint64_t drawTextureVersions_[8] = {};
    // The vertex stage of untransformed vertices, built with the draw state.
    std::unique_ptr<ZdVertexProgram> vertexProgram_;
    bool vertexProgramReady_ = false;
    ZdVertexFetch vertexFetch_{};
    // A register file per raster thread.
    std::vector<std::unique_ptr<ZdVertexWork>> vertexWork_;
    // The processed vertices: rows of vertexCapacity_ values, one per field the vertex stage
    // writes; a row of zeros stands for the components it does not write.
    std::vector<float> vertexFields_;
    size_t vertexCapacity_ = 0, vertexRows_ = 0;
    std::vector<float> zeroRow_;
    std::vector<ZdScreenPoint> screenPoints_;
    std::vector<DWORD> clipCodes_;
    // The vertex stage of a draw through a vertex shader: the shader's constant values of the
    // draw and the user clip planes, which are in clip space.
    std::vector<float> vsValues_;
    float shaderClipPlanes_[kMaxClipDistances][4] = {};

    friend class SoftDirect3D;
};

// The software device behind an interface, looking through a recording wrapper (or null).
SoftDevice* ZdSoftDevice(IDirect3DDevice8* device);
