// The files of a character project: those Build Character writes and the sources it reads. A
// field whose file Build writes takes only a name of its own kind (a layer's motion script .mot,
// its particle definitions .zdt, the motion data the build assembles) that no other field or
// source of the project names, so that Build never writes over a file it does not own.
#pragma once

#include <string>
#include <vector>

// One file the project names or Build writes.
struct PROJECT_FILE_USE {
    // How a message names it: "the Motion File of layer 0 (Edit Layer)".
    std::string label;
    // The file's name in the project folder as the field holds it.
    std::string name;
    // The extension of a file Build writes (".mot"); null for a source Build only reads.
    const char* kind;
    // What Build writes into the file ("the layer's motion script"); null for a source.
    const char* content;
    // The one name the file may have (the motion data Build assembles), empty when any of its
    // kind will do.
    std::string onlyName;
    // Where the name comes from: the layer (or -1 for the character's own files), the particle
    // material of the layer (or -1) and the dialog's edit (0 for a file named after the character).
    int layer;
    int material;
    int control;
};

// Every file of the project in use: the character's own files Build writes, each layer's file
// fields and the files its particle materials name.
std::vector<PROJECT_FILE_USE> ProjectFileUses();

// Why the name of `uses[index]` cannot be taken: a file Build writes whose name is not of its
// kind, names another folder, or is also another field's or source's file (unless Build writes the
// same into it for both); a source that is a file Build writes. Empty when it can.
std::string FileUseRefusal(const std::vector<PROJECT_FILE_USE>& uses, size_t index);

// Why Build would write a file it does not own: the first refusal among the project's files;
// empty when there is none. Build checks this before it writes anything.
std::string BuildTargetRefusal();

// A name typed into a file edit of a dialog.
struct FILE_FIELD_EDIT {
    int control;
    std::string name;
};

// Why names typed into file edits of layer `layer` (of its particle material `material`, or -1
// for the layer's own fields) cannot be taken together, the edit at fault in `refused`; empty
// when they can. Only names that changed are given.
std::string EditedFilesRefusal(int layer, int material, const std::vector<FILE_FIELD_EDIT>& edits,
                               int* refused);
