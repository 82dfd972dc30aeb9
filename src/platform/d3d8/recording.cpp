// The recording device: every call logged, then forwarded to the wrapped device.
#include "platform/d3d8/recording.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "platform/d3d8/names.h"
#include "platform/d3d8/primitives.h"
#include "platform/win32/com_object.h"

namespace {

// Builds the text of one call: "Name(arg, arg, ...)".
class CallText {
  public:
    // Keeps the method pointer as given, for ZdRecordedCall::method. Every caller in this file
    // passes a string literal, which lives for the whole run.
    explicit CallText(const char* method) : method_(method), text_(method) { text_ += "("; }
    // Uses count_ to put ", " before every argument but the first: Arg("1").Arg("2") builds
    // "Name(1, 2", and Finish closes it.
    CallText& Arg(const std::string& value) {
        if (count_++) text_ += ", ";
        text_ += value;
        return *this;
    }
    // Num prints unsigned and Int signed. Int(-1) prints "-1", while the same bits through Num
    // print 18446744073709551615.
    CallText& Num(uint64_t value) { return Arg(std::to_string(value)); }
    CallText& Int(int64_t value) { return Arg(std::to_string(value)); }
    // Uses %g, which keeps six significant digits: 0.1f prints "0.1" and 1e10f prints "1e+10".
    CallText& Float(float value) {
        char text[32];
        snprintf(text, sizeof text, "%g", value);
        return Arg(text);
    }
    // Prints exactly eight upper-case hex digits after 0x, so 255 becomes "0x000000FF"; this keeps
    // flag values the same width in every line.
    CallText& Hex(DWORD value) {
        char text[16];
        snprintf(text, sizeof text, "0x%08X", value);
        return Arg(text);
    }
    // Prints only the one rect the pointer addresses, as "{left, top, right, bottom}", or "NULL"
    // for a null pointer.
    CallText& Rect(const RECT* r) {
        if (!r) return Arg("NULL");
        char text[80];
        snprintf(text, sizeof text, "{%d, %d, %d, %d}", r->left, r->top, r->right, r->bottom);
        return Arg(text);
    }
    // Leaves text_ unchanged, so Finish can be called more than once with the same result.
    std::string Finish() const { return text_ + ")"; }
    const char* Method() const { return method_; }

  private:
    const char* method_;
    std::string text_;
    int count_ = 0;
};

// Wraps a device. Every device method overridden here except QueryInterface forwards to inner_ and
// appends exactly one ZdRecordedCall to calls, failed calls included. Records appear in the order
// the inner calls return.
class RecordingDevice final : public ZdComObject<IDirect3DDevice8> {
  public:
    // Takes a reference on the wrapped device, so it stays alive as long as this wrapper; the
    // destructor gives the reference back.
    explicit RecordingDevice(IDirect3DDevice8* inner) : inner_(inner) { inner_->AddRef(); }

    // Keeps calls public so the free functions at the end of the file can read and clear the log.
    std::vector<ZdRecordedCall> calls;
    IDirect3DDevice8* Inner() const { return inner_; }

    HRESULT QueryInterface(REFIID riid, void** ppvObj) override {
        // Lists IID_IDirect3DDevice8 as the one interface it answers to. This method writes no
        // record.
        return QueryThis(riid, ppvObj, {&IID_IDirect3DDevice8});
    }

    HRESULT TestCooperativeLevel() override {
        // Calls the inner method as an argument to Log, so the record is written after the inner
        // device has run and holds its HRESULT.
        return Log(CallText("TestCooperativeLevel"), inner_->TestCooperativeLevel());
    }
    // Has no HRESULT to log. The inner value is kept and returned unchanged, and the record holds
    // D3D_OK; the void and BOOL methods below follow the same pattern.
    UINT GetAvailableTextureMem() override {
        UINT r = inner_->GetAvailableTextureMem();
        Log(CallText("GetAvailableTextureMem"), D3D_OK);
        return r;
    }
    HRESULT ResourceManagerDiscardBytes(DWORD Bytes) override {
        return Log(CallText("ResourceManagerDiscardBytes").Num(Bytes),
                   inner_->ResourceManagerDiscardBytes(Bytes));
    }
    HRESULT GetDirect3D(IDirect3D8** ppD3D8) override {
        return Log(CallText("GetDirect3D"), inner_->GetDirect3D(ppD3D8));
    }
    HRESULT GetDeviceCaps(D3DCAPS8* pCaps) override {
        return Log(CallText("GetDeviceCaps"), inner_->GetDeviceCaps(pCaps));
    }
    HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) override {
        return Log(CallText("GetDisplayMode"), inner_->GetDisplayMode(pMode));
    }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override {
        return Log(CallText("GetCreationParameters"), inner_->GetCreationParameters(pParameters));
    }
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                IDirect3DSurface8* pCursorBitmap) override {
        // Logs the cursor bitmap by its #n number, not by its address.
        return Log(
            CallText("SetCursorProperties").Num(XHotSpot).Num(YHotSpot).Arg(Id(pCursorBitmap)),
            inner_->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap));
    }
    void SetCursorPosition(int X, int Y, DWORD Flags) override {
        inner_->SetCursorPosition(X, Y, Flags);
        // Forwards first and logs afterwards, because nothing is returned; Flags is printed in
        // decimal.
        Log(CallText("SetCursorPosition").Int(X).Int(Y).Num(Flags), D3D_OK);
    }
    BOOL ShowCursor(BOOL bShow) override {
        BOOL r = inner_->ShowCursor(bShow);
        Log(CallText("ShowCursor").Int(bShow), D3D_OK);
        return r;
    }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DSwapChain8** pSwapChain) override {
        // Logs only the method name; neither the presentation parameters nor the new swap chain
        // appear in the record.
        return Log(CallText("CreateAdditionalSwapChain"),
                   inner_->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain));
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* p) override {
        // Logs width, height, back-buffer format and Windowed, or a single "NULL" for null
        // parameters. The other fields of the struct are not recorded.
        CallText call("Reset");
        if (p)
            call.Num(p->BackBufferWidth)
                .Num(p->BackBufferHeight)
                .Arg(ZdFormatText(p->BackBufferFormat))
                .Int(p->Windowed);
        else
            call.Arg("NULL");
        return Log(call, inner_->Reset(p));
    }
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override {
        // Passes the dirty region through without logging it. The override window is printed as
        // its address, or "NULL".
        return Log(
            CallText("Present").Rect(pSourceRect).Rect(pDestRect).Arg(Handle(hDestWindowOverride)),
            inner_->Present(pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion));
    }
    HRESULT GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface8** ppBackBuffer) override {
        // Calls the inner method before building the record, so the surface it returns exists. On
        // success the surface's number is appended as " -> #n"; a failure or a null out-pointer
        // appends nothing. The other Create and Get methods that return an object work the same
        // way.
        HRESULT r = inner_->GetBackBuffer(BackBuffer, Type, ppBackBuffer);
        return Log(CallText("GetBackBuffer").Num(BackBuffer).Num(Type), r,
                   ppBackBuffer && SUCCEEDED(r) ? *ppBackBuffer : nullptr);
    }
    HRESULT GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override {
        return Log(CallText("GetRasterStatus"), inner_->GetRasterStatus(pRasterStatus));
    }
    void SetGammaRamp(DWORD Flags, const D3DGAMMARAMP* pRamp) override {
        inner_->SetGammaRamp(Flags, pRamp);
        Log(CallText("SetGammaRamp").Num(Flags), D3D_OK);
    }
    void GetGammaRamp(D3DGAMMARAMP* pRamp) override {
        inner_->GetGammaRamp(pRamp);
        Log(CallText("GetGammaRamp"), D3D_OK);
    }
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                          D3DPOOL Pool, IDirect3DTexture8** ppTexture) override {
        HRESULT r = inner_->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture);
        return Log(CallText("CreateTexture")
                       .Num(Width)
                       .Num(Height)
                       .Num(Levels)
                       .Hex(Usage)
                       .Arg(ZdFormatText(Format))
                       .Arg(ZdPoolName(Pool)),
                   r, ppTexture && SUCCEEDED(r) ? *ppTexture : nullptr);
    }
    HRESULT CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DVolumeTexture8** ppVolumeTexture) override {
        // Logs only the sizes and the level count, with no " -> #n". A volume texture gets a
        // number only once it appears as an argument to a later call.
        return Log(CallText("CreateVolumeTexture").Num(Width).Num(Height).Num(Depth).Num(Levels),
                   inner_->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool,
                                               ppVolumeTexture));
    }
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                              D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture) override {
        // Logs only edge length and levels, and appends no created id, as for volume textures.
        return Log(
            CallText("CreateCubeTexture").Num(EdgeLength).Num(Levels),
            inner_->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture));
    }
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer8** ppVertexBuffer) override {
        HRESULT r = inner_->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer);
        // Prints usage and FVF in hex, so their flag bits can be read directly.
        return Log(
            CallText("CreateVertexBuffer").Num(Length).Hex(Usage).Hex(FVF).Arg(ZdPoolName(Pool)), r,
            ppVertexBuffer && SUCCEEDED(r) ? *ppVertexBuffer : nullptr);
    }
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer8** ppIndexBuffer) override {
        HRESULT r = inner_->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer);
        return Log(CallText("CreateIndexBuffer")
                       .Num(Length)
                       .Hex(Usage)
                       .Arg(ZdFormatText(Format))
                       .Arg(ZdPoolName(Pool)),
                   r, ppIndexBuffer && SUCCEEDED(r) ? *ppIndexBuffer : nullptr);
    }
    HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                               D3DMULTISAMPLE_TYPE MultiSample, BOOL Lockable,
                               IDirect3DSurface8** ppSurface) override {
        HRESULT r =
            inner_->CreateRenderTarget(Width, Height, Format, MultiSample, Lockable, ppSurface);
        // Prints the multisample type as its number and Lockable as 0 or 1.
        return Log(CallText("CreateRenderTarget")
                       .Num(Width)
                       .Num(Height)
                       .Arg(ZdFormatText(Format))
                       .Num(MultiSample)
                       .Int(Lockable),
                   r, ppSurface && SUCCEEDED(r) ? *ppSurface : nullptr);
    }
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      D3DMULTISAMPLE_TYPE MultiSample,
                                      IDirect3DSurface8** ppSurface) override {
        HRESULT r =
            inner_->CreateDepthStencilSurface(Width, Height, Format, MultiSample, ppSurface);
        return Log(CallText("CreateDepthStencilSurface")
                       .Num(Width)
                       .Num(Height)
                       .Arg(ZdFormatText(Format))
                       .Num(MultiSample),
                   r, ppSurface && SUCCEEDED(r) ? *ppSurface : nullptr);
    }
    HRESULT CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                               IDirect3DSurface8** ppSurface) override {
        HRESULT r = inner_->CreateImageSurface(Width, Height, Format, ppSurface);
        return Log(CallText("CreateImageSurface").Num(Width).Num(Height).Arg(ZdFormatText(Format)),
                   r, ppSurface && SUCCEEDED(r) ? *ppSurface : nullptr);
    }
    HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                      IDirect3DSurface8* pDestinationSurface,
                      const POINT* pDestPointsArray) override {
        CallText call("CopyRects");
        // Logs only the first source rect and the first destination point, even when cRects counts
        // more.
        call.Arg(Id(pSourceSurface))
            .Rect(pSourceRectsArray)
            .Num(cRects)
            .Arg(Id(pDestinationSurface));
        if (pDestPointsArray)
            call.Arg("{" + std::to_string(pDestPointsArray[0].x) + ", " +
                     std::to_string(pDestPointsArray[0].y) + "}");
        else
            call.Arg("NULL");
        return Log(call, inner_->CopyRects(pSourceSurface, pSourceRectsArray, cRects,
                                           pDestinationSurface, pDestPointsArray));
    }
    HRESULT UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                          IDirect3DBaseTexture8* pDestinationTexture) override {
        return Log(CallText("UpdateTexture").Arg(Id(pSourceTexture)).Arg(Id(pDestinationTexture)),
                   inner_->UpdateTexture(pSourceTexture, pDestinationTexture));
    }
    HRESULT GetFrontBuffer(IDirect3DSurface8* pDestSurface) override {
        return Log(CallText("GetFrontBuffer").Arg(Id(pDestSurface)),
                   inner_->GetFrontBuffer(pDestSurface));
    }
    HRESULT SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                            IDirect3DSurface8* pNewZStencil) override {
        return Log(CallText("SetRenderTarget").Arg(Id(pRenderTarget)).Arg(Id(pNewZStencil)),
                   inner_->SetRenderTarget(pRenderTarget, pNewZStencil));
    }
    HRESULT GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override {
        HRESULT r = inner_->GetRenderTarget(ppRenderTarget);
        return Log(CallText("GetRenderTarget"), r,
                   ppRenderTarget && SUCCEEDED(r) ? *ppRenderTarget : nullptr);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override {
        HRESULT r = inner_->GetDepthStencilSurface(ppZStencilSurface);
        return Log(CallText("GetDepthStencilSurface"), r,
                   ppZStencilSurface && SUCCEEDED(r) ? *ppZStencilSurface : nullptr);
    }
    HRESULT BeginScene() override { return Log(CallText("BeginScene"), inner_->BeginScene()); }
    HRESULT EndScene() override { return Log(CallText("EndScene"), inner_->EndScene()); }
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                  DWORD Stencil) override {
        CallText call("Clear");
        call.Num(Count);
        // Logs every rect; two rects give "{{0, 0, 64, 64}, {64, 0, 128, 64}}". A null pRects or a
        // Count of 0 logs "NULL".
        if (pRects && Count) {
            std::string rects = "{";
            for (DWORD i = 0; i < Count; ++i) {
                char text[80];
                snprintf(text, sizeof text, "%s{%d, %d, %d, %d}", i ? ", " : "", pRects[i].x1,
                         pRects[i].y1, pRects[i].x2, pRects[i].y2);
                rects += text;
            }
            call.Arg(rects + "}");
        } else {
            call.Arg("NULL");
        }
        // Prints flags in decimal, colour in hex, Z with %g and stencil in decimal.
        call.Num(Flags).Hex(Color).Float(Z).Num(Stencil);
        return Log(call, inner_->Clear(Count, pRects, Flags, Color, Z, Stencil));
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override {
        CallText call("SetTransform");
        call.Arg(ZdTransformName(State)).Arg(Matrix(pMatrix));
        // Logs the matrix as text and also copies its 64 bytes into record.data, so a reader can
        // compare exact floats.
        return Log(call, inner_->SetTransform(State, pMatrix), nullptr, pMatrix,
                   pMatrix ? sizeof(D3DMATRIX) : 0);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override {
        // Logs only the state asked for, as the other getters do; the values returned through the
        // pointer are not recorded.
        return Log(CallText("GetTransform").Arg(ZdTransformName(State)),
                   inner_->GetTransform(State, pMatrix));
    }
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override {
        // Logs the matrix as text only and copies no bytes, unlike SetTransform.
        return Log(CallText("MultiplyTransform").Arg(ZdTransformName(State)).Arg(Matrix(pMatrix)),
                   inner_->MultiplyTransform(State, pMatrix));
    }
    HRESULT SetViewport(const D3DVIEWPORT8* v) override {
        CallText call("SetViewport");
        // Prints X, Y, Width and Height as numbers and MinZ and MaxZ with %g.
        if (v)
            call.Num(v->X).Num(v->Y).Num(v->Width).Num(v->Height).Float(v->MinZ).Float(v->MaxZ);
        else
            call.Arg("NULL");
        return Log(call, inner_->SetViewport(v));
    }
    HRESULT GetViewport(D3DVIEWPORT8* pViewport) override {
        return Log(CallText("GetViewport"), inner_->GetViewport(pViewport));
    }
    HRESULT SetMaterial(const D3DMATERIAL8* pMaterial) override {
        // Copies the whole material into record.data; nothing of it goes into the text.
        return Log(CallText("SetMaterial"), inner_->SetMaterial(pMaterial), nullptr, pMaterial,
                   pMaterial ? sizeof(D3DMATERIAL8) : 0);
    }
    HRESULT GetMaterial(D3DMATERIAL8* pMaterial) override {
        return Log(CallText("GetMaterial"), inner_->GetMaterial(pMaterial));
    }
    HRESULT SetLight(DWORD Index, const D3DLIGHT8* pLight) override {
        CallText call("SetLight");
        call.Num(Index);
        // Prints the light type only when a light is given, and copies the whole struct as data.
        if (pLight) call.Num(pLight->Type);
        return Log(call, inner_->SetLight(Index, pLight), nullptr, pLight,
                   pLight ? sizeof(D3DLIGHT8) : 0);
    }
    HRESULT GetLight(DWORD Index, D3DLIGHT8* pLight) override {
        return Log(CallText("GetLight").Num(Index), inner_->GetLight(Index, pLight));
    }
    HRESULT LightEnable(DWORD Index, BOOL Enable) override {
        return Log(CallText("LightEnable").Num(Index).Int(Enable),
                   inner_->LightEnable(Index, Enable));
    }
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override {
        return Log(CallText("GetLightEnable").Num(Index), inner_->GetLightEnable(Index, pEnable));
    }
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override {
        CallText call("SetClipPlane");
        call.Num(Index);
        // Prints the four plane coefficients only when the pointer is non-null.
        if (pPlane) call.Float(pPlane[0]).Float(pPlane[1]).Float(pPlane[2]).Float(pPlane[3]);
        return Log(call, inner_->SetClipPlane(Index, pPlane));
    }
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override {
        return Log(CallText("GetClipPlane").Num(Index), inner_->GetClipPlane(Index, pPlane));
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override {
        // Prints both the state and its value as names through the names helpers, rather than as
        // raw numbers.
        return Log(CallText("SetRenderState")
                       .Arg(ZdRenderStateName(State))
                       .Arg(ZdRenderStateValue(State, Value)),
                   inner_->SetRenderState(State, Value));
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override {
        return Log(CallText("GetRenderState").Arg(ZdRenderStateName(State)),
                   inner_->GetRenderState(State, pValue));
    }
    HRESULT BeginStateBlock() override {
        return Log(CallText("BeginStateBlock"), inner_->BeginStateBlock());
    }
    HRESULT EndStateBlock(DWORD* pToken) override {
        return Log(CallText("EndStateBlock"), inner_->EndStateBlock(pToken));
    }
    HRESULT ApplyStateBlock(DWORD Token) override {
        return Log(CallText("ApplyStateBlock").Num(Token), inner_->ApplyStateBlock(Token));
    }
    HRESULT CaptureStateBlock(DWORD Token) override {
        return Log(CallText("CaptureStateBlock").Num(Token), inner_->CaptureStateBlock(Token));
    }
    HRESULT DeleteStateBlock(DWORD Token) override {
        return Log(CallText("DeleteStateBlock").Num(Token), inner_->DeleteStateBlock(Token));
    }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override {
        return Log(CallText("CreateStateBlock").Num(Type), inner_->CreateStateBlock(Type, pToken));
    }
    HRESULT SetClipStatus(const D3DCLIPSTATUS8* pClipStatus) override {
        return Log(CallText("SetClipStatus"), inner_->SetClipStatus(pClipStatus));
    }
    HRESULT GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override {
        return Log(CallText("GetClipStatus"), inner_->GetClipStatus(pClipStatus));
    }
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override {
        HRESULT r = inner_->GetTexture(Stage, ppTexture);
        return Log(CallText("GetTexture").Num(Stage), r,
                   ppTexture && SUCCEEDED(r) ? *ppTexture : nullptr);
    }
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override {
        return Log(CallText("SetTexture").Num(Stage).Arg(Id(pTexture)),
                   inner_->SetTexture(Stage, pTexture));
    }
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                 DWORD* pValue) override {
        return Log(CallText("GetTextureStageState").Num(Stage).Arg(ZdStageStateName(Type)),
                   inner_->GetTextureStageState(Stage, Type, pValue));
    }
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override {
        // Logs stage, state name and value text, as SetRenderState does.
        return Log(CallText("SetTextureStageState")
                       .Num(Stage)
                       .Arg(ZdStageStateName(Type))
                       .Arg(ZdStageStateValue(Type, Value)),
                   inner_->SetTextureStageState(Stage, Type, Value));
    }
    HRESULT ValidateDevice(DWORD* pNumPasses) override {
        return Log(CallText("ValidateDevice"), inner_->ValidateDevice(pNumPasses));
    }
    HRESULT GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override {
        return Log(CallText("GetInfo").Num(DevInfoID),
                   inner_->GetInfo(DevInfoID, pDevInfoStruct, DevInfoStructSize));
    }
    HRESULT SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) override {
        // Copies a fixed 256 entries, the full size of a palette.
        return Log(CallText("SetPaletteEntries").Num(PaletteNumber),
                   inner_->SetPaletteEntries(PaletteNumber, pEntries), nullptr, pEntries,
                   pEntries ? 256 * sizeof(PALETTEENTRY) : 0);
    }
    HRESULT GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override {
        return Log(CallText("GetPaletteEntries").Num(PaletteNumber),
                   inner_->GetPaletteEntries(PaletteNumber, pEntries));
    }
    HRESULT SetCurrentTexturePalette(UINT PaletteNumber) override {
        return Log(CallText("SetCurrentTexturePalette").Num(PaletteNumber),
                   inner_->SetCurrentTexturePalette(PaletteNumber));
    }
    HRESULT GetCurrentTexturePalette(UINT* PaletteNumber) override {
        return Log(CallText("GetCurrentTexturePalette"),
                   inner_->GetCurrentTexturePalette(PaletteNumber));
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                          UINT PrimitiveCount) override {
        return Log(CallText("DrawPrimitive")
                       .Arg(ZdPrimitiveTypeName(PrimitiveType))
                       .Num(StartVertex)
                       .Num(PrimitiveCount),
                   inner_->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount));
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                 UINT startIndex, UINT primCount) override {
        return Log(CallText("DrawIndexedPrimitive")
                       .Arg(ZdPrimitiveTypeName(PrimitiveType))
                       .Num(minIndex)
                       .Num(NumVertices)
                       .Num(startIndex)
                       .Num(primCount),
                   inner_->DrawIndexedPrimitive(PrimitiveType, minIndex, NumVertices, startIndex,
                                                primCount));
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                            const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override {
        // Sizes the copied vertex data as vertices × stride: a TRIANGLESTRIP of 10 primitives at
        // stride 32 takes 12 × 32 = 384 bytes. An unknown type or a count of 0 gives 0, so no data
        // is stored.
        size_t bytes = pVertexStreamZeroData
                           ? (size_t)ZdPrimitiveVertexCount(PrimitiveType, PrimitiveCount) *
                                 VertexStreamZeroStride
                           : 0;
        return Log(CallText("DrawPrimitiveUP")
                       .Arg(ZdPrimitiveTypeName(PrimitiveType))
                       .Num(PrimitiveCount)
                       .Num(VertexStreamZeroStride),
                   inner_->DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData,
                                           VertexStreamZeroStride),
                   nullptr, pVertexStreamZeroData, bytes);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                   UINT NumVertexIndices, UINT PrimitiveCount,
                                   const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData,
                                   UINT VertexStreamZeroStride) override {
        // Copies from vertex 0 through the last one used: MinVertexIndex 10, NumVertexIndices 20
        // and stride 32 give 30 × 32 = 960 bytes. The index data itself is not copied.
        size_t bytes = pVertexStreamZeroData
                           ? (size_t)(MinVertexIndex + NumVertexIndices) * VertexStreamZeroStride
                           : 0;
        return Log(CallText("DrawIndexedPrimitiveUP")
                       .Arg(ZdPrimitiveTypeName(PrimitiveType))
                       .Num(MinVertexIndex)
                       .Num(NumVertexIndices)
                       .Num(PrimitiveCount)
                       .Arg(ZdFormatText(IndexDataFormat))
                       .Num(VertexStreamZeroStride),
                   inner_->DrawIndexedPrimitiveUP(PrimitiveType, MinVertexIndex, NumVertexIndices,
                                                  PrimitiveCount, pIndexData, IndexDataFormat,
                                                  pVertexStreamZeroData, VertexStreamZeroStride),
                   nullptr, pVertexStreamZeroData, bytes);
    }
    HRESULT ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                            IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override {
        return Log(
            CallText("ProcessVertices")
                .Num(SrcStartIndex)
                .Num(DestIndex)
                .Num(VertexCount)
                .Arg(Id(pDestBuffer))
                .Num(Flags),
            inner_->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, Flags));
    }
    HRESULT CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                               DWORD Usage) override {
        // Logs only Usage. The declaration and function tokens are not copied, and the handle
        // written through pHandle is not logged.
        return Log(CallText("CreateVertexShader").Num(Usage),
                   inner_->CreateVertexShader(pDeclaration, pFunction, pHandle, Usage));
    }
    HRESULT SetVertexShader(DWORD Handle) override {
        return Log(CallText("SetVertexShader").Hex(Handle), inner_->SetVertexShader(Handle));
    }
    HRESULT GetVertexShader(DWORD* pHandle) override {
        return Log(CallText("GetVertexShader"), inner_->GetVertexShader(pHandle));
    }
    HRESULT DeleteVertexShader(DWORD Handle) override {
        return Log(CallText("DeleteVertexShader").Hex(Handle), inner_->DeleteVertexShader(Handle));
    }
    HRESULT SetVertexShaderConstant(DWORD Register, const void* pConstantData,
                                    DWORD ConstantCount) override {
        // Copies 16 bytes per constant, which is four floats, so 3 constants store 48 bytes.
        return Log(CallText("SetVertexShaderConstant").Num(Register).Num(ConstantCount),
                   inner_->SetVertexShaderConstant(Register, pConstantData, ConstantCount), nullptr,
                   pConstantData, pConstantData ? 16 * (size_t)ConstantCount : 0);
    }
    HRESULT GetVertexShaderConstant(DWORD Register, void* pConstantData,
                                    DWORD ConstantCount) override {
        return Log(CallText("GetVertexShaderConstant").Num(Register).Num(ConstantCount),
                   inner_->GetVertexShaderConstant(Register, pConstantData, ConstantCount));
    }
    HRESULT GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
        return Log(CallText("GetVertexShaderDeclaration").Hex(Handle),
                   inner_->GetVertexShaderDeclaration(Handle, pData, pSizeOfData));
    }
    HRESULT GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
        return Log(CallText("GetVertexShaderFunction").Hex(Handle),
                   inner_->GetVertexShaderFunction(Handle, pData, pSizeOfData));
    }
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                            UINT Stride) override {
        // Logs the vertex buffer by its #n number and the stride in decimal.
        return Log(CallText("SetStreamSource").Num(StreamNumber).Arg(Id(pStreamData)).Num(Stride),
                   inner_->SetStreamSource(StreamNumber, pStreamData, Stride));
    }
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                            UINT* pStride) override {
        return Log(CallText("GetStreamSource").Num(StreamNumber),
                   inner_->GetStreamSource(StreamNumber, ppStreamData, pStride));
    }
    HRESULT SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override {
        return Log(CallText("SetIndices").Arg(Id(pIndexData)).Num(BaseVertexIndex),
                   inner_->SetIndices(pIndexData, BaseVertexIndex));
    }
    HRESULT GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override {
        return Log(CallText("GetIndices"), inner_->GetIndices(ppIndexData, pBaseVertexIndex));
    }
    HRESULT CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) override {
        return Log(CallText("CreatePixelShader"), inner_->CreatePixelShader(pFunction, pHandle));
    }
    HRESULT SetPixelShader(DWORD Handle) override {
        return Log(CallText("SetPixelShader").Hex(Handle), inner_->SetPixelShader(Handle));
    }
    HRESULT GetPixelShader(DWORD* pHandle) override {
        return Log(CallText("GetPixelShader"), inner_->GetPixelShader(pHandle));
    }
    HRESULT DeletePixelShader(DWORD Handle) override {
        return Log(CallText("DeletePixelShader").Hex(Handle), inner_->DeletePixelShader(Handle));
    }
    HRESULT SetPixelShaderConstant(DWORD Register, const void* pConstantData,
                                   DWORD ConstantCount) override {
        // Copies 16 bytes per constant, as for vertex shader constants.
        return Log(CallText("SetPixelShaderConstant").Num(Register).Num(ConstantCount),
                   inner_->SetPixelShaderConstant(Register, pConstantData, ConstantCount), nullptr,
                   pConstantData, pConstantData ? 16 * (size_t)ConstantCount : 0);
    }
    HRESULT GetPixelShaderConstant(DWORD Register, void* pConstantData,
                                   DWORD ConstantCount) override {
        return Log(CallText("GetPixelShaderConstant").Num(Register).Num(ConstantCount),
                   inner_->GetPixelShaderConstant(Register, pConstantData, ConstantCount));
    }
    HRESULT GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override {
        return Log(CallText("GetPixelShaderFunction").Hex(Handle),
                   inner_->GetPixelShaderFunction(Handle, pData, pSizeOfData));
    }
    HRESULT DrawRectPatch(UINT Handle, const float* pNumSegs,
                          const D3DRECTPATCH_INFO* pRectPatchInfo) override {
        // Logs only the patch handle; segment counts and patch info are not recorded.
        return Log(CallText("DrawRectPatch").Num(Handle),
                   inner_->DrawRectPatch(Handle, pNumSegs, pRectPatchInfo));
    }
    HRESULT DrawTriPatch(UINT Handle, const float* pNumSegs,
                         const D3DTRIPATCH_INFO* pTriPatchInfo) override {
        return Log(CallText("DrawTriPatch").Num(Handle),
                   inner_->DrawTriPatch(Handle, pNumSegs, pTriPatchInfo));
    }
    HRESULT DeletePatch(UINT Handle) override {
        return Log(CallText("DeletePatch").Num(Handle), inner_->DeletePatch(Handle));
    }

    // Holds the numbering that Id assigns. Arguments and created objects share it, so an object
    // gets the same #n wherever it appears.
    std::map<const void*, int> ids;

  private:
    // Is private, so code outside the class cannot delete a wrapper directly. It drops the
    // reference taken in the constructor.
    ~RecordingDevice() { inner_->Release(); }

    // Numbers addresses in the order they are first seen, starting at #1; a repeated address gets
    // its old number. The map is keyed by address, so a new object placed at a freed object's
    // address reuses that number.
    std::string Id(const void* object) {
        if (!object) return "NULL";
        auto it = ids.find(object);
        if (it == ids.end()) it = ids.emplace(object, (int)ids.size() + 1).first;
        return "#" + std::to_string(it->second);
    }

    static std::string Handle(HWND window) {
        if (!window) return "NULL";
        char text[32];
        // Uses %p, whose text depends on the platform's C library.
        snprintf(text, sizeof text, "%p", (void*)window);
        return text;
    }

    // Prints the 16 values row by row, with rows separated by " / ": the identity gives "[1 0 0 0
    // / 0 1 0 0 / 0 0 1 0 / 0 0 0 1]".
    static std::string Matrix(const D3DMATRIX* m) {
        if (!m) return "NULL";
        std::string text = "[";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                char item[32];
                // Puts no separator before the first value, " / " before the first value of each
                // later row, and a space before all others.
                snprintf(item, sizeof item, "%s%g", (r || c) ? (c ? " " : " / ") : "", m->m[r][c]);
                text += item;
            }
        return text + "]";
    }

    // Appends one record and returns result untouched, so each wrapper hands back the inner
    // device's HRESULT. Data is copied only when the pointer is non-null and bytes is nonzero.
    HRESULT Log(const CallText& call, HRESULT result, const void* created = nullptr,
                const void* data = nullptr, size_t bytes = 0) {
        ZdRecordedCall record;
        record.method = call.Method();
        record.text = call.Finish();
        // Calls Id on the created object, which gives it a number the first time it appears. Later
        // calls that take it as an argument then show the same #n.
        if (created) record.text += " -> " + Id(created);
        record.result = result;
        if (data && bytes) {
            const BYTE* p = static_cast<const BYTE*>(data);
            record.data.assign(p, p + bytes);
        }
        calls.push_back(std::move(record));
        return result;
    }

    IDirect3DDevice8* inner_;
};

RecordingDevice* AsRecorder(IDirect3DDevice8* device) {
    // Uses dynamic_cast, which yields null for any device that is not a RecordingDevice; the free
    // functions below rely on that to ignore other devices.
    return dynamic_cast<RecordingDevice*>(device);
}

} // namespace

IDirect3DDevice8* ZdCreateRecordingDevice(IDirect3DDevice8* device) {
    // Returns null for a null device, with nothing wrapped.
    if (!device) return nullptr;
    return new RecordingDevice(device);
}

const std::vector<ZdRecordedCall>* ZdRecordedCalls(IDirect3DDevice8* recorder) {
    // Returns a pointer to the live vector, or null for a device that is not a recorder. The
    // pointer stays valid while the recorder exists, and later calls keep growing that vector.
    RecordingDevice* r = AsRecorder(recorder);
    return r ? &r->calls : nullptr;
}

void ZdClearRecordedCalls(IDirect3DDevice8* recorder) {
    // Does nothing for a device that is not a recorder.
    if (RecordingDevice* r = AsRecorder(recorder)) r->calls.clear();
}

IDirect3DDevice8* ZdRecordedDevice(IDirect3DDevice8* recorder) {
    RecordingDevice* r = AsRecorder(recorder);
    // Returns the wrapped device without adding a reference, or null for a device that is not a
    // recorder.
    return r ? r->Inner() : nullptr;
}
