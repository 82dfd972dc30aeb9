// COM basics: the IUnknown interface every COM-style object derives from, the task allocator,
// and the library calls. Initialisation succeeds and does nothing; no class is registered, so
// object creation fails and callers take their "not available" path.
#pragma once

#include "platform/win32/win_types.h"

#define STDMETHODCALLTYPE
// STDMETHODCALLTYPE expands to nothing, so these declare plain virtual methods with the default
// calling convention.
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

// Each has its top bit set, so it is negative as an HRESULT.
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)

// CoCreateInstance accepts these context flags but ignores them.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
// CLSCTX_INPROC is 0x3 and CLSCTX_ALL is 0x17.
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL                                                                                 \
    (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
// CoInitializeEx ignores its flags, so both models succeed alike.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The virtual destructor lets an object be deleted through an IUnknown pointer.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID iid, void** object) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// Blocks from Alloc and Realloc carry a size header in front, so only blocks from these calls may
// be passed to GetSize, Realloc or Free.
struct IMalloc : IUnknown {
    STDMETHOD_(void*, Alloc)(SIZE_T size) = 0;
    STDMETHOD_(void*, Realloc)(void* block, SIZE_T size) = 0;
    STDMETHOD_(void, Free)(void* block) = 0;
    STDMETHOD_(SIZE_T, GetSize)(void* block) = 0;
    STDMETHOD_(int, DidAlloc)(void* block) = 0;
    STDMETHOD_(void, HeapMinimize)() = 0;
};
typedef IMalloc* LPMALLOC;

HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid,
                         LPVOID* object);
// Blocks from these functions must go back through CoTaskMemRealloc or CoTaskMemFree, because the
// pointer handed out is not the one malloc returned.
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);
// The context is ignored, and the one shared allocator is returned.
HRESULT CoGetMalloc(DWORD context, LPMALLOC* malloc);
