// What a device reset takes away: the render textures and the device shaders live in the
// default pool or on the device itself, so they are released before a reset and made again
// after it. Managed textures and buffers survive on their own.
#pragma once

// Releases every render texture's texture and depth surface (the entries stay in use) and
// deletes every device shader (the records keep their handles until they are made again).
void ZD_ReleaseDeviceResources();
// Creates the render textures in use again (the stage load option as it was before) and every
// shader from its record, and forgets the renderer's state cache.
void ZD_RestoreDeviceResources();
