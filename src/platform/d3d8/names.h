// Printable names of Direct3D values, for logs of device calls and test messages.
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

// "D3D_OK", "D3DERR_INVALIDCALL", "E_FAIL", ...; other values as hexadecimal.
std::string ZdResultName(HRESULT result);
// The name of one of Direct3D 8's own failures ("D3DERR_INVALIDCALL"), or null for any other
// value, success and the general results included.
const char* ZdDirect3DErrorName(HRESULT result);
// "D3DRS_ZENABLE"; unknown states as numbers.
std::string ZdRenderStateName(D3DRENDERSTATETYPE state);
// "D3DTSS_COLOROP"; unknown states as numbers.
std::string ZdStageStateName(D3DTEXTURESTAGESTATETYPE state);
// A render-state value in the state's own terms ("D3DBLEND_SRCALPHA", "0.5", "0xFF102030").
std::string ZdRenderStateValue(D3DRENDERSTATETYPE state, DWORD value);
// A texture-stage-state value in the state's own terms ("D3DTOP_MODULATE", "D3DTA_TEXTURE").
std::string ZdStageStateValue(D3DTEXTURESTAGESTATETYPE state, DWORD value);
// "D3DPT_TRIANGLELIST", "D3DTS_WORLD", "D3DFMT_R5G6B5", "D3DPOOL_MANAGED".
std::string ZdPrimitiveTypeName(D3DPRIMITIVETYPE type);
std::string ZdTransformName(D3DTRANSFORMSTATETYPE state);
std::string ZdFormatText(D3DFORMAT format);
std::string ZdPoolName(D3DPOOL pool);
