// Hashed lookups by name for the engine's tables of named slots (textures, materials, BSP shader
// scripts): each named slot sits in the chain of its name's hash, and the lowest slot that may be
// free is remembered, so that finding a name or the first free slot costs the same whether the
// table holds ten records or ten thousand. The table stays the truth: every answer is read from
// the records themselves, and the index only says where to look. Its owner files a slot again
// whenever it names, renames or frees one; a table put in place of another (growth, a new table,
// a state cleared) is indexed afresh at its next lookup.
#pragma once

#include <cstddef>
#include <cstdint>

// The chains of one table's index. They live outside the engine's tracked memory, for the life of
// the program: an index builds itself at a lookup, and doing so must change no count of blocks
// that the table's users keep.
struct ZD_NAME_CHAINS {
    int32_t* heads;   // per bucket: the first slot of its chain, -1 for none
    int32_t* links;   // per slot: the next slot of its chain, -1 at the end, -2 in no chain
    uint32_t* hashes; // per slot in a chain: the hash it was filed under
    int32_t bucketMask;
    int32_t bucketCapacity, slotCapacity; // what the arrays hold
    uint32_t generation;                  // counts the builds
};

// How an index reads the table it serves.
struct ZD_NAME_TABLE {
    const char* what; // the table's kind, for the check's reports ("texture", "material", ...)
    // The table's records and its slot count (null or no slots: no table).
    const void* (*records)(int32_t* slotCount);
    // The name of a slot, or null when the slot is free.
    const char* (*slotName)(int32_t slot);
    // Characters of a name that count: a name field may fill its size without a terminator.
    size_t nameSize;
    // Each character is compared through it: how case is ignored, or kept.
    int (*fold)(int c);
    ZD_NAME_CHAINS* chains; // the table's own
};

// The index of one table as its state record keeps it: which table and which build of the chains
// it serves. Zero-filled (a cleared state) it serves none, and builds itself at its first use.
struct ZD_NAME_INDEX {
    const void* records;
    int32_t slotCount;
    uint32_t generation;
    int32_t firstFree; // every slot below it is in use
};

// The lowest slot whose name equals `name` (compared through the table's fold), or -1.
int32_t ZD_FindIndexedName(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table, const char* name);
// The lowest free slot, or -1 when every slot is in use.
int32_t ZD_FirstFreeIndexedSlot(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table);
// Files a slot again after its name was given, changed or cleared.
void ZD_IndexNamedSlot(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table, int32_t slot);
// Walks the whole table and its index: the number of slots filed otherwise than their records say
// (a name changed or cleared with the index not told), the first of them reported through the
// check below when one is set.
int32_t ZD_CheckNameIndex(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table);
// Forgets every slot: the records were rewritten wholesale. The next use indexes them afresh.
void ZD_ReindexNames(ZD_NAME_INDEX* index);
// Gives the chains' memory back and forgets every slot (the table's free-all).
void ZD_FreeNameIndex(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table);

// With a report set (the test programs set one), every lookup and free-slot search first checks
// the filing of every slot (ZD_CheckNameIndex) and is also answered by walking the whole table;
// a misfiled slot, and an answer of the index that differs from the walk's, are reported: a
// writer that changes a table's names behind its owner's back shows at the next use of the
// table, whatever name that use looks for. Inline,
// so that a program may set it whether or not it links the tables.
inline void (*zdNameIndexCheck)(const char* message) = nullptr;
