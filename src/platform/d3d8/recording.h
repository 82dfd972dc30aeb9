// The recording device for tests: wraps a device, logs every call with its arguments in
// readable form (state names, value names, object numbers) and forwards it.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

struct ZdRecordedCall {
    std::string method; // "SetRenderState"
    std::string text;   // "SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE)"
    HRESULT result;
    std::vector<BYTE> data; // vertices, indices, palette entries or matrices the call passed
};

// Wraps `device` (taking a reference on it). Objects the calls pass or return are numbered in
// the order the recorder first sees them: "#1", "#2", ...
IDirect3DDevice8* ZdCreateRecordingDevice(IDirect3DDevice8* device);
// The calls logged so far, or null when `recorder` is not a recording device.
const std::vector<ZdRecordedCall>* ZdRecordedCalls(IDirect3DDevice8* recorder);
// Forgets the logged calls (object numbers stay).
void ZdClearRecordedCalls(IDirect3DDevice8* recorder);
// The wrapped device, or null when `recorder` is not a recording device.
IDirect3DDevice8* ZdRecordedDevice(IDirect3DDevice8* recorder);
