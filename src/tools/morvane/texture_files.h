// The texture dialogs' file work: copying a texture's file beside the model and giving a texture
// the image of another file.
#pragma once

#include <string>

// Copies the file of texture `texture` into `folder` under its file name and extension and
// renames the texture to that local name. A file of that name already in the folder is kept:
// when it is the texture's own file or holds the same bytes, only the name changes; when it is
// another picture (or cannot be compared), the texture keeps its name, which still names its
// own picture. The name changes only once the copy is written and reads back equal; otherwise
// the texture keeps its name. 1 when a file was copied, else 0; `why` (when given) is then empty
// when nothing failed, else names the file that could not be read or written with the system's
// reason, or both files when the one already in the folder is another picture.
int CopyTextureToLocal(int texture, const char* folder, std::string* why = nullptr);

// Gives texture `index` the image of `file`, with the texture's stage, format and multitexturing
// flag. The new image is loaded before the old texture is let go, so a file that cannot be read
// leaves the texture and every material as they were; afterwards every material that used the
// old index names the new one. The texture's own file is read again in place of the texture.
// Without a texture at the index the file is simply loaded (stage and format 0). Returns the
// new index or a negative engine code.
int ReplaceTextureImage(int index, const char* file);
