// The installed DirectX version, as a platform query: this layer is DirectX 8.
#pragma once

// 0x0100 x major + minor; 0x0800 unless a test set another answer.
int ZdInstalledDirectXVersion();
// Lets tests answer another version (0 restores the real answer).
void ZdSetInstalledDirectXVersion(int version);
