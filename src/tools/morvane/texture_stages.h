// The texture dialogs' model: replacing a segment's geometry with a camera-facing sprite and
// copying a texture's file beside the model.
#pragma once

#include <cstdint>

struct ZD_OBJECT;

// Gives segment `segment` of the object the geometry of a sprite of the material, its corners
// scaled by `scale` in x and y. The segment keeps its name, hierarchy and keys; the extra
// coordinate sets and collapse data of the old geometry go with it, and the object's hardware
// data are made again (or dropped when the hardware path is off), so the object draws and saves
// as it now is. Entities' hardware index sets of the object are the caller's to free first.
// 0 when the segment is not the object's or the material cannot make a sprite.
int ReplaceSegmentWithSprite(ZD_OBJECT* object, int32_t segment, int32_t material, float scale);

// The object's hardware data made again from its faces, or dropped (with the segments' hardware
// flags) when the hardware path is off. Entities' index sets of the object must be freed first.
void RemakeObjectTnl(ZD_OBJECT* object);
// Frees the index sets of every placed instance of the object: they name the object's hardware
// data, which a change of its geometry or coordinate sets makes again.
void FreeInstanceIndexSets(const ZD_OBJECT* object);
// After a change to an object's faces or extra coordinate sets (multitexturing, the wizards):
// the instances' index sets are freed and the hardware data made again, so that the next frame
// draws what the object now holds in either pipeline.
void RemakeHardwareData(ZD_OBJECT* object);

// Copies the file of texture `texture` into `folder` under its file name and extension and
// renames the texture to that local name. A file of that name already in the folder is kept
// and only the name changes. The name changes only once the copy is written and reads back
// equal; otherwise the texture keeps its name. 1 when a file was copied, else 0.
int CopyTextureToLocal(int texture, const char* folder);

// Gives texture `index` the image of `file`, with the texture's stage, format and multitexturing
// flag. The new image is loaded before the old texture is let go, so a file that cannot be read
// leaves the texture and every material as they were; afterwards every material that used the
// old index names the new one. The texture's own file is read again in place of the texture.
// Without a texture at the index the file is simply loaded (stage and format 0). Returns the
// new index or a negative engine code.
int ReplaceTextureImage(int index, const char* file);
