// Package writer: builds object packages (JMX library files) entry by entry. The character
// editor writes its character packages with the same routines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct JMX_LIBRARY_HEADER;

// The package that AddOrReplacePackageEntry adds to; Build Package sets it.
extern char packageFilePath[260];
// The package as the messages of AddOrReplacePackageEntry name it: the file the user knows when
// packageFilePath is a copy being built in its place; empty to name packageFilePath.
extern char packageShownPath[260];

// Creates (or replaces) path with an empty package: the 21-byte header alone. Returns 1, or 0
// after telling the user that it could not be written.
int CreatePackageFile(const char* path);
// The names of a package's entries, upper-cased, in file order; the walk ends where the library
// reader's ends. Empty for a file that cannot be read or holds no entry. *whole, when given, says
// whether the file is a package from end to end: the header the writer makes, then entries that
// fill the rest of the file exactly (not so for a file cut short or any other file).
std::vector<std::string> PackageEntryNames(const char* path, bool* whole = nullptr);
// Fills the 21-byte header of a new package (no password).
void MakePackageHeader(JMX_LIBRARY_HEADER* header);
// Appends the file name (opened from the current folder) as one entry to library, which the
// caller holds open for writing at its end. Returns 1 when appended; 0 when nothing was written
// (name over 12 characters, missing file: the user is told); -1 when a write failed.
int AddFileToPackage(const char* name, FILE* library);
// AddFileToPackage for a file stored under another entry name (the file's name upper-cased, for
// one).
int AddFileToPackageAs(const char* fileName, const char* entryName, FILE* library);
// Adds the file name to the current package under its upper-cased name, in place of an entry of
// the same name, which moves to the end. The package is rewritten into a temporary file beside
// it and replaced only when everything was written. Returns 1, or 0 (the user is told, with the
// system's reason when the package could not be written; the package is unchanged).
int AddOrReplacePackageEntry(const char* name);
