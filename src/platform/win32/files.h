// Files and paths: names in the data come from Windows (backslashes, drive letters, names in any
// case). Every open, existence test, folder change and wildcard listing goes through one resolver.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/win_types.h"

// Turns a Windows- or Linux-style path into a Linux path: '\' becomes '/', a drive letter is
// dropped, and each part that does not exist under its exact name is matched without regard to
// case (an exact match is always preferred). Parts that match nothing are kept as written.
std::string ResolvePath(const char* path);

// A folder's listing held while a load resolves many names in it: resolving a name of that
// folder without regard to case, and listing it by wildcard, then use the names read when the hold
// began instead of reading the folder again. Names that come or go while it is held are not seen,
// so a hold lasts no longer than the load that made it. Null when the folder cannot be read.
struct ZdFolderListing;
ZdFolderListing* ZdHoldFolderListing(const char* folder);
// Gives a held listing back (null is allowed); the folder is read again by the next lookup.
void ZdReleaseFolderListing(ZdFolderListing* listing);
// Holds a folder's listing for the length of a scope.
struct ZdHeldFolder {
    explicit ZdHeldFolder(const char* folder) : listing(ZdHoldFolderListing(folder)) {}
    ~ZdHeldFolder() { ZdReleaseFolderListing(listing); }
    ZdHeldFolder(const ZdHeldFolder&) = delete;
    ZdHeldFolder& operator=(const ZdHeldFolder&) = delete;
    ZdFolderListing* listing;
};

// The path resolved as ResolvePath does, its last part as the folder lists it: the name the
// file has on the disk. A drive that ignores case (FAT) finds a name typed in any case as it is
// written, so that the resolver keeps it as typed; the folder's entry for the same file (the
// same inode, else the one entry that differs only in case) gives its name. A path that names
// nothing is resolved only.
std::string StoredPath(const char* path);

// True when the resolved path names an existing file or folder.
bool PathExists(const char* path);

// fopen through the resolver; every reader and writer of the engine and the tools opens with it.
FILE* ZdFileOpen(const char* path, const char* mode);

// The folder of the running executable (no trailing slash), from /proc/self/exe.
std::string ZdExecutableFolder();

// The process's current folder; when it was removed meanwhile, the path it had. Empty when
// neither is known.
std::string CurrentFolderPath();
// The folder to start in for `folder` (relative to the current folder when not absolute): the
// folder itself when it is there, else its nearest parent that is; the user's home when only the
// root is left of it. Never a folder that is gone.
std::string NearestExistingFolder(const char* folder);
// Makes `folder` current, or when it is gone the folder NearestExistingFolder gives for it: for
// a chooser that starts in a document's folder. False when no folder could be entered.
bool EnterNearestFolder(const char* folder);

// C runtime path helpers, Windows style.
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
char* _getcwd(char* buffer, int maxlen);
int _chdir(const char* dirname);
int _getdrive();
int _chdrive(int drive);
char* _getdcwd(int drive, char* buffer, int maxlen);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
char* _strupr(char* s);
char* _strlwr(char* s);
#define stricmp _stricmp
#define strnicmp _strnicmp
#define strupr _strupr
#define strlwr _strlwr

// Find-file listing: case-insensitive wildcards ('*', '?'), results sorted by name.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

typedef struct _WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *LPWIN32_FIND_DATA, WIN32_FIND_DATAA;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data);
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
BOOL FindClose(HANDLE find);

// Sorted names (files and folders) in a folder that match a wildcard pattern, case-insensitively.
std::vector<std::string> ListMatchingNames(const char* pattern);

// True when name matches a '*'/'?' pattern without regard to case.
bool WildcardMatch(const char* pattern, const char* name);

BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
BOOL RemoveDirectory(LPCSTR path);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL DeleteFile(LPCSTR path);
BOOL MoveFile(LPCSTR from, LPCSTR to);
DWORD GetFileAttributes(LPCSTR path);
// Sets or clears a file's read-only mark (FILE_ATTRIBUTE_READONLY): clearing it lets the owner
// write the file; other attributes are not kept.
BOOL SetFileAttributes(LPCSTR path, DWORD attributes);
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectory(LPCSTR path);
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
