// The two-stream morph shader of the character importer, as the importer writes it, and its
// declaration: for tests and benchmarks.
#pragma once

#include <vector>

#include "platform/d3d8/d3d8.h"

// The morph shader of the character importer and its two-stream declaration.
inline const char* TweenShadeText() {
    return "vs.1.0\r\n"
           "mul r1, v0, c[9].y\r\n"
           "mad r1, v4, c[9].x, r1\r\n"
           "mul r2, v1, c[9].y\r\n"
           "mad r2, v5, c[9].x, r2\r\n"
           "dp4 oPos.x, r1, c[0]\r\n"
           "dp4 oPos.y, r1, c[1]\r\n"
           "dp4 oPos.z, r1, c[2]\r\n"
           "dp4 oPos.w, r1, c[3]\r\n"
           "dp3 r0.x, r2, c[4]\r\n"
           "dp3 r0.y, r2, c[5]\r\n"
           "dp3 r0.z, r2, c[6]\r\n"
           "dp3 oD0, r0, -c[8]\r\n"
           "mov oT0.xy, v3\r\n";
}

inline std::vector<DWORD> TweenShadeDeclaration() {
    return {D3DVSD_STREAM(0),
            D3DVSD_REG(0, D3DVSDT_FLOAT3),
            D3DVSD_REG(1, D3DVSDT_FLOAT3),
            D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
            D3DVSD_REG(3, D3DVSDT_FLOAT2),
            D3DVSD_STREAM(1),
            D3DVSD_REG(4, D3DVSDT_FLOAT3),
            D3DVSD_REG(5, D3DVSDT_FLOAT3),
            D3DVSD_REG(6, D3DVSDT_D3DCOLOR),
            D3DVSD_REG(7, D3DVSDT_FLOAT2),
            D3DVSD_END()};
}
