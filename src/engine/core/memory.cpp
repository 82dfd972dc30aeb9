// Tracked allocator. Each block is one raw allocation: 16 bytes whose last 4 hold the leading
// guard word (so the caller's bytes keep 16-byte alignment), the caller's bytes, and the trailing
// guard word. Reports count size + 8 per block, the two guard words.
#include "engine/core/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "platform/win32/process.h"

namespace {

// Raw layout for a request of size bytes: bytes 0 to 11 unused and zeroed, 12 to 15 the leading
// guard, then the caller's bytes, then the trailing guard. For size 10, malloc gets 16 + 10 + 4 =
// 30 bytes, the caller gets raw + 16, and the trailing guard sits at raw + 26 to 29.
constexpr size_t kLead = 16;
// All four bytes are 0xEE, so ZD_MemFree can test the guards byte by byte without regard to byte
// order.
constexpr uint32_t kGuard = 0xEEEEEEEEu;

// The list keeps allocation order for the leak report; the index maps a caller's pointer to its
// node, so a release finds it without walking the list.
struct Tracker {
    ZD_MEMORY_NODE* head = nullptr;
    ZD_MEMORY_NODE* tail = nullptr;
    bool on = false;
    long long peak = 0;
    long long inUse = 0;
    int blocks = 0;
    int leaksAtShutdown = 0;
    // Made by the first ZD_MemInit and kept for later ones. on is only set once it exists, which
    // ZD_MemFree relies on when it uses it without a null test.
    std::unordered_map<void*, ZD_MEMORY_NODE*>* index = nullptr;
} g_mem;

// Addresses are logged in full; taking the value keeps the compiler from assuming a read.
template <typename T> unsigned long long Address(T* p) {
    return (unsigned long long)reinterpret_cast<uintptr_t>(p);
}

unsigned char* RawOf(void* user) {
    return (unsigned char*)user - kLead;
}

// Releases every tracked block and node, logging each as a leak when asked to.
void ReleaseAll(bool report) {
    if (report && zdSettings.memoryVerbose)
        ZD_Log("\n\n%d memory leak(s) detected using %lld bytes", g_mem.blocks, g_mem.inUse);
    for (ZD_MEMORY_NODE* node = g_mem.head; node;) {
        ZD_MEMORY_NODE* next = node->next;
        if (report && zdSettings.memoryVerbose)
            ZD_Log("Memory leak At:0x%08llX Size:%d Owner:%s", Address(node->userPointer),
                   node->size, node->owner);
        free(RawOf(node->userPointer));
        free(node);
        node = next;
    }
    g_mem.head = g_mem.tail = nullptr;
    if (g_mem.index) g_mem.index->clear();
    g_mem.inUse = 0;
    g_mem.blocks = 0;
}

} // namespace

void ZD_MemInit() {
    // Restarting with live blocks reports and frees them, so every pointer handed out before the
    // restart is released.
    if (g_mem.on && (g_mem.inUse != 0 || g_mem.blocks != 0)) ReleaseAll(true);
    g_mem.head = g_mem.tail = nullptr;
    g_mem.inUse = 0;
    g_mem.blocks = 0;
    if (!g_mem.index) {
        g_mem.index = new (std::nothrow) std::unordered_map<void*, ZD_MEMORY_NODE*>;
        if (!g_mem.index) ExitProcess(1);
    }
    g_mem.on = true;
    if (zdSettings.memoryVerbose) {
        ZD_Log("Memory Log file initialized.....");
        ZD_Log("-------------------------");
    }
}

void* ZD_MemAlloc(int size, const char* file, int line) {
    if (!g_mem.on) return nullptr;
    if (!file) file = "?";
    // Size 0 is accepted and yields a block holding only the two guards. The 2^30 bound also keeps
    // the total below from overflowing.
    if (size < 0 || size > ZD_MEM_MAX_BLOCK) {
        if (zdSettings.verbose || zdSettings.memoryVerbose)
            ZD_Log("%s (L%d) refused to allocate %d bytes", file, line, size);
        return nullptr;
    }
    size_t total = kLead + (size_t)size + sizeof(kGuard);
    unsigned char* raw = (unsigned char*)malloc(total);
    // Logged before the null test, so a failed malloc first logs address 0 and then the failure
    // line.
    if (zdSettings.memoryVerbose)
        ZD_Log("%s (L%d) allocated %d bytes at 0x%08llX", file, line, size, Address(raw));
    if (!raw) {
        if (zdSettings.memoryVerbose)
            ZD_Log("%s (L%d) failed to allocate RAM for %d bytes", file, line, size);
        return nullptr;
    }
    memset(raw, 0, total);

    ZD_MEMORY_NODE* node = (ZD_MEMORY_NODE*)calloc(1, sizeof(ZD_MEMORY_NODE));
    if (!node) {
        ZD_Log("Unable to add member to mem list");
        ExitProcess(1);
    }
    if (zdSettings.memoryVerbose)
        snprintf(node->owner, sizeof(node->owner), "%s (L%d)", file, line);
    else
        strcpy(node->owner, " ");
    unsigned char* user = raw + kLead;
    node->userPointer = user;
    node->size = size;
    node->prev = g_mem.tail;
    if (g_mem.tail)
        g_mem.tail->next = node;
    else
        g_mem.head = node;
    g_mem.tail = node;
    (*g_mem.index)[user] = node;
    ++g_mem.blocks;

    // Counts include the two guard words: blocks of 10 and 100 bytes give inUse 10 + 8 + 100 + 8 =
    // 126.
    g_mem.inUse += (long long)size + 8;
    if (g_mem.inUse > g_mem.peak) g_mem.peak = g_mem.inUse;

    // The guards are written after the zero fill, which would otherwise wipe them.
    memcpy(user - sizeof(kGuard), &kGuard, sizeof(kGuard));
    memcpy(user + size, &kGuard, sizeof(kGuard));
    return user;
}

void ZD_MemFree(void* pointer, const char* file, int line) {
    if (!g_mem.on) return;
    if (!file) file = "?";
    if (zdSettings.memoryVerbose)
        ZD_Log("%s (L%d) called deallocated memory at 0x%08llX", file, line, Address(pointer));
    auto found = g_mem.index->find(pointer);
    // An unknown pointer, including one already released, changes nothing and is at most logged.
    if (found == g_mem.index->end()) {
        if (zdSettings.memoryVerbose)
            ZD_Log("%s (L%d) Unable to find free address in mem list at 0x%08llX", file, line,
                   Address(pointer));
        return;
    }
    ZD_MEMORY_NODE* node = found->second;
    unsigned char* user = (unsigned char*)pointer;
    unsigned char* lead = user - sizeof(kGuard);
    unsigned char* trail = user + node->size;
    // Compares the guards one byte at a time and stops at the first damaged byte, so each block
    // yields at most one overrun message. The block is released either way.
    for (int i = 0; i < 4; ++i) {
        const char* which = nullptr;
        if (lead[i] != 0xEE)
            which = "Memory Overrun (< 0) at address 0x%08llX, Owner is %s";
        else if (trail[i] != 0xEE)
            which = "Memory Overrun (> Size) at address 0x%08llX, Owner is %s";
        if (which) {
            if (zdSettings.memoryVerbose) ZD_Log(which, Address(RawOf(user)), node->owner);
            break;
        }
    }
    free(RawOf(user));
    g_mem.inUse -= (long long)node->size + 8;
    --g_mem.blocks;

    if (node->prev)
        node->prev->next = node->next;
    else
        g_mem.head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        g_mem.tail = node->prev;
    g_mem.index->erase(found);
    free(node);
}

void ZD_MemShutdown() {
    if (!g_mem.on) return;
    bool leaks = g_mem.inUse != 0 || g_mem.blocks != 0;
    // Taken before ReleaseAll zeroes the block count.
    g_mem.leaksAtShutdown = g_mem.blocks;
    ReleaseAll(leaks);
    // Once off, ZD_MemAlloc returns null and ZD_MemFree ignores every pointer until ZD_MemInit
    // runs again.
    g_mem.on = false;
}

long long ZD_MemBytesInUse() {
    return g_mem.inUse;
}
int ZD_MemBlockCount() {
    return g_mem.blocks;
}
long long ZD_MemPeakBytes() {
    return g_mem.peak;
}
void ZD_MemResetPeak() {
    g_mem.peak = g_mem.inUse;
}
bool ZD_MemTrackerOn() {
    return g_mem.on;
}
int ZD_MemLeaksAtShutdown() {
    return g_mem.leaksAtShutdown;
}
