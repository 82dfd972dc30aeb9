// Object packages: Build Package packs a package folder (one folder per package under the start
// folder's "packages") into the .dat package beside it and writes the C header that declares a
// structure of each object type's user variables; the Package Manager edits the level's list of
// packages.
#pragma once

#include <string>

#include "platform/win32/windows.h"

// Dialog 181, "Build Package".
#define IDD_BUILD_PACKAGE 181
#define IDC_CHOOSE_PACKAGE_FOLDER 1392
#define IDC_PACKAGE_FOLDER 1393
#define IDC_BUILD_PACKAGE 1394
// Dialog 182, "Package Manager".
#define IDD_PACKAGE_MANAGER 182
#define IDC_ADD_PACKAGE 1395
#define IDC_REMOVE_PACKAGE 1396
#define IDC_PACKAGE_LIST 1398

// The templates of dialogs 181 and 182.
extern const ZdDialogTemplate buildPackageDialogTemplate;
extern const ZdDialogTemplate packageManagerDialogTemplate;

// Procedure of dialog 181.
INT_PTR CALLBACK BuildPackageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Procedure of dialog 182.
INT_PTR CALLBACK PackageManagerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Builds the package of the package folder: NAME.dat beside the folder and NAME.h inside it when
// any description declares user variables, both or neither (each written to a temporary file and
// renamed over the old one once both are written). A package of that name (in any case) that
// holds entries the folder does not have is replaced only when the user says so. Tells the user
// the outcome; the current folder is the package folder after. Nothing happens without a package
// folder.
void BuildPackage();
// Adds every file of the current folder whose name matches the wildcard pattern (without regard
// to case) to the package being built; the descriptions ("*.FM") also go into the header.
void AddMatchingFilesToPackage(const char* pattern);

// The header being written: its prologue (with the package name in its guard), one structure per
// object description, and the epilogue, which commits the file when it holds a structure and
// otherwise abandons it (the build removes an old header then). End is false, with errno at the
// reason, when the commit failed.
void BeginUserVariableHeader(const char* path);
void AddUserVariableStruct(const char* path);
bool EndUserVariableHeader();
// The structure of one description's text, as AddUserVariableStruct writes it: empty when the
// description declares no variable or is left out, with the reason in `why` then.
std::string UserVariableStruct(const char* text, size_t size, std::string* why);
