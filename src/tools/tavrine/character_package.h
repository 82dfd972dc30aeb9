// The character package a build writes, in one pass into a finished file of its own: the entries
// of the package it replaces that nothing added replaces, in their order, then the added files,
// each in place of an entry of the same name (which so moves to the end). The build puts the file
// in place with the rest of its files, all or none.
#pragma once

#include <string>
#include <vector>

// One file added to the package: its bytes made by the build, or a file of the current folder.
struct PACKAGE_ADDITION {
    std::string name;         // the file's name; its entry is the name upper-cased
    const std::string* bytes; // what the build made, or null to read the file `name`
};

// Why a package could not be written: the system's reason when the package's own write failed
// (`error`, an errno value), else a sentence naming the file at fault (`problem`: a source that
// cannot be read or is too large, a previous package that is none).
struct PACKAGE_FAILURE {
    int error = 0;
    std::string problem;
};

// Writes `path`, a new file (never one already there), as the package of the entries of
// `previous` (a package of the current folder, none when it is missing) and then `additions` in
// order; a later addition of a name replaces an earlier one. The entries are scrambled with the
// previous package's seed, as the readers unscramble them. False with *failure filled, and
// nothing left at `path`.
bool WriteCharacterPackage(const char* path, const char* previous,
                           const std::vector<PACKAGE_ADDITION>& additions,
                           PACKAGE_FAILURE* failure);
