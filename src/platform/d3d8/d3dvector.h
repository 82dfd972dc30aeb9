// The three-float vector that both the Direct3D-style and the DirectSound-style APIs pass, apart
// so that the sound layer does not include the whole set of Direct3D types.
#pragma once

typedef struct _D3DVECTOR {
    float x;
    float y;
    float z;
} D3DVECTOR;
