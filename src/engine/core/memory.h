// The tracked allocator: every engine and tool allocation goes through it, zero-filled and
// guarded, and whatever is still live at shutdown is reported as a leak.
#pragma once

#include <cstddef>

// One live block, in allocation order.
struct ZD_MEMORY_NODE {
    char owner[256];   // "file (Lline)" with memoryVerbose, else " "
    void* userPointer; // the address handed to the caller
    int size;          // the size the caller asked for
    ZD_MEMORY_NODE* next;
    ZD_MEMORY_NODE* prev; // lets a release unlink without walking the list
};

// Largest block the tracker hands out; larger (or negative) requests return null.
#define ZD_MEM_MAX_BLOCK (1 << 30)

// Starts (or restarts, reporting what is still live) the tracker.
void ZD_MemInit();
// A new zero-filled block of `size` bytes, or null (tracker off, bad size, out of memory).
void* ZD_MemAlloc(int size, const char* file, int line);
// Releases a tracked block; unknown pointers are only logged.
void ZD_MemFree(void* pointer, const char* file, int line);
// Reports leaks, releases everything still tracked and turns the tracker off.
void ZD_MemShutdown();

// Counters for tests and statistics: bytes in use (size + 8 per block), blocks, peak.
long long ZD_MemBytesInUse();
int ZD_MemBlockCount();
long long ZD_MemPeakBytes();
// Starts the peak again from the bytes in use now, so that the peak of one piece of work can be
// read.
void ZD_MemResetPeak();
bool ZD_MemTrackerOn();
// The blocks the last shutdown found still live (its leak report's count), whether or not it
// wrote the report.
int ZD_MemLeaksAtShutdown();

// The usual way to call the tracker, with the caller's file and line.
#define ZD_MALLOC(size) ZD_MemAlloc((int)(size), __FILE_NAME__, __LINE__)
#define ZD_FREE(pointer) ZD_MemFree((pointer), __FILE_NAME__, __LINE__)
