// Hashed lookups by name for the engine's tables of named slots.
#include "engine/core/name_index.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kChainEnd = -1;
constexpr int32_t kNotFiled = -2;
constexpr int64_t kFewestBuckets = 16;

// FNV-1a over the folded characters that count.
uint32_t NameHash(const ZD_NAME_TABLE& table, const char* name) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < table.nameSize && name[i]; ++i) {
        hash ^= (uint32_t)table.fold((unsigned char)name[i]) & 0xFFu;
        hash *= 16777619u;
    }
    return hash;
}

// Whether a slot's name equals the name looked up. The slot's name counts up to its terminator
// or its size; the name looked up must end there too.
bool NamesEqual(const ZD_NAME_TABLE& table, const char* slotName, const char* name) {
    for (size_t i = 0; i < table.nameSize; ++i) {
        const int a = table.fold((unsigned char)slotName[i]);
        const int b = table.fold((unsigned char)name[i]);
        if (a != b) return false;
        if (a == 0) return true;
    }
    return name[table.nameSize] == 0;
}

// The answers of a walk over the whole table, as every lookup was answered before the index.
int32_t WalkForName(const ZD_NAME_TABLE& table, int32_t slotCount, const char* name) {
    for (int32_t s = 0; s < slotCount; ++s) {
        const char* slotName = table.slotName(s);
        if (slotName && NamesEqual(table, slotName, name)) return s;
    }
    return -1;
}

int32_t WalkForFree(const ZD_NAME_TABLE& table, int32_t slotCount) {
    for (int32_t s = 0; s < slotCount; ++s)
        if (!table.slotName(s)) return s;
    return -1;
}

void Report(const ZD_NAME_TABLE& table, const char* name, int32_t indexed, int32_t walked) {
    char message[200];
    snprintf(message, sizeof message,
             "%s index out of step with its table: %s%.40s%s at %d, the table's walk finds %d",
             table.what, name ? "\"" : "", name ? name : "the first free slot", name ? "\"" : "",
             (int)indexed, (int)walked);
    zdNameIndexCheck(message);
}

// What is wrong with the filing of a slot, or null when it is filed as its record says.
const char* Misfiling(const ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table, int32_t slot) {
    const ZD_NAME_CHAINS& c = *table.chains;
    const char* name = table.slotName(slot);
    if (!name)
        return c.links[slot] != kNotFiled ? "is free but still filed under a name"
               : slot < index->firstFree  ? "is free below the first free slot"
                                          : nullptr;
    if (c.links[slot] == kNotFiled) return "is not filed under its name";
    if (c.hashes[slot] != NameHash(table, name)) return "is filed under another name than its own";
    return nullptr;
}

void ReportMisfiled(const ZD_NAME_TABLE& table, int32_t slot, const char* what) {
    const char* name = table.slotName(slot);
    char message[200];
    snprintf(message, sizeof message, "%s index out of step with its table: slot %d%s%.40s%s %s",
             table.what, (int)slot, name ? " \"" : "", name ? name : "", name ? "\"" : "", what);
    zdNameIndexCheck(message);
}

// Makes an array hold at least `count` elements, doubling it (or more) so that a table growing a
// step at a time costs a constant time per slot; false when memory runs out (the array is then as
// it was).
template <typename T> bool Reserve(T*& array, int32_t* capacity, int64_t count) {
    if (count <= *capacity) return true;
    int64_t grown = std::min<int64_t>(std::max<int64_t>(count, (int64_t)*capacity * 2), INT32_MAX);
    T* larger = (T*)realloc(array, (size_t)grown * sizeof(T));
    if (!larger && grown > count) larger = (T*)realloc(array, (size_t)(grown = count) * sizeof(T));
    if (!larger) return false;
    array = larger;
    *capacity = (int32_t)grown;
    return true;
}

// Makes the per-slot arrays hold at least `count` slots; false when memory runs out.
bool ReserveSlots(ZD_NAME_CHAINS& c, int64_t count) {
    int32_t links = c.slotCapacity, hashes = c.slotCapacity;
    const bool reserved = Reserve(c.links, &links, count) && Reserve(c.hashes, &hashes, count);
    // Either array may have had less than doubling; the smaller is what both hold.
    if (reserved) c.slotCapacity = std::min(links, hashes);
    return reserved;
}

void File(ZD_NAME_CHAINS& c, const ZD_NAME_TABLE& table, int32_t slot, const char* name) {
    const uint32_t hash = NameHash(table, name);
    int32_t& head = c.heads[hash & (uint32_t)c.bucketMask];
    c.links[slot] = head;
    c.hashes[slot] = hash;
    head = slot;
}

void Unfile(ZD_NAME_CHAINS& c, int32_t slot) {
    if (c.links[slot] == kNotFiled) return;
    int32_t* at = &c.heads[c.hashes[slot] & (uint32_t)c.bucketMask];
    while (*at != slot && *at != kChainEnd) at = &c.links[*at];
    if (*at == slot) *at = c.links[slot];
    c.links[slot] = kNotFiled;
}

// Makes the index serve the table as it is now, building the chains afresh for a table (or a
// build) the index does not know; false when there is no table, or no memory for the chains (the
// callers then walk).
bool Ready(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table, int32_t* slotCount) {
    ZD_NAME_CHAINS& c = *table.chains;
    const void* records = table.records(slotCount);
    if (!records || *slotCount <= 0) return false;
    if (index->records == records && c.heads && index->generation == c.generation) {
        if (index->slotCount == *slotCount) return true;
        // The table grew in place (its block had room): the new slots are filed on their own,
        // while the chains' heads still number at least the slots.
        if (*slotCount > index->slotCount && *slotCount <= (int64_t)c.bucketMask + 1 &&
            ReserveSlots(c, *slotCount)) {
            for (int32_t s = index->slotCount; s < *slotCount; ++s) {
                c.links[s] = kNotFiled;
                if (const char* name = table.slotName(s)) File(c, table, s, name);
            }
            index->slotCount = *slotCount;
            return true;
        }
    }
    index->records = nullptr;
    int64_t buckets = kFewestBuckets;
    while (buckets < *slotCount) buckets *= 2;
    if (!Reserve(c.heads, &c.bucketCapacity, buckets) || !ReserveSlots(c, *slotCount))
        return false;
    c.bucketMask = (int32_t)(buckets - 1);
    for (int64_t b = 0; b < buckets; ++b) c.heads[b] = kChainEnd;
    index->firstFree = *slotCount;
    for (int32_t s = 0; s < *slotCount; ++s) {
        c.links[s] = kNotFiled;
        if (const char* name = table.slotName(s))
            File(c, table, s, name);
        else if (s < index->firstFree)
            index->firstFree = s;
    }
    // A zero-filled index never matches a build.
    if (++c.generation == 0) ++c.generation;
    index->records = records;
    index->slotCount = *slotCount;
    index->generation = c.generation;
    return true;
}

} // namespace

int32_t ZD_CheckNameIndex(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table) {
    int32_t slotCount = 0;
    if (!Ready(index, table, &slotCount)) return 0;
    int32_t misfiled = 0;
    for (int32_t s = 0; s < slotCount; ++s) {
        const char* what = Misfiling(index, table, s);
        if (!what) continue;
        // One report names the first: a table that went wrong once goes on being wrong.
        if (misfiled++ == 0 && zdNameIndexCheck) ReportMisfiled(table, s, what);
    }
    return misfiled;
}

int32_t ZD_FindIndexedName(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table, const char* name) {
    if (!name) return -1;
    int32_t slotCount = 0;
    if (zdNameIndexCheck) ZD_CheckNameIndex(index, table);
    if (!Ready(index, table, &slotCount))
        return slotCount > 0 ? WalkForName(table, slotCount, name) : -1;
    const ZD_NAME_CHAINS& c = *table.chains;
    // A chain is short but in no order: of several slots of the name, the lowest is the answer.
    int32_t found = -1;
    for (int32_t s = c.heads[NameHash(table, name) & (uint32_t)c.bucketMask]; s != kChainEnd;
         s = c.links[s]) {
        if (found >= 0 && s > found) continue;
        const char* slotName = table.slotName(s);
        if (slotName && NamesEqual(table, slotName, name)) found = s;
    }
    if (zdNameIndexCheck) {
        const int32_t walked = WalkForName(table, slotCount, name);
        if (walked != found) Report(table, name, found, walked);
    }
    return found;
}

int32_t ZD_FirstFreeIndexedSlot(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table) {
    int32_t slotCount = 0;
    if (zdNameIndexCheck) ZD_CheckNameIndex(index, table);
    if (!Ready(index, table, &slotCount)) return slotCount > 0 ? WalkForFree(table, slotCount) : -1;
    int32_t s = index->firstFree;
    while (s < slotCount && table.slotName(s)) ++s;
    index->firstFree = s;
    const int32_t found = s < slotCount ? s : -1;
    if (zdNameIndexCheck) {
        const int32_t walked = WalkForFree(table, slotCount);
        if (walked != found) Report(table, nullptr, found, walked);
    }
    return found;
}

void ZD_IndexNamedSlot(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table, int32_t slot) {
    int32_t slotCount = 0;
    if (!Ready(index, table, &slotCount) || slot < 0 || slot >= slotCount) return;
    ZD_NAME_CHAINS& c = *table.chains;
    Unfile(c, slot);
    if (const char* name = table.slotName(slot))
        File(c, table, slot, name);
    else if (slot < index->firstFree)
        index->firstFree = slot;
}

void ZD_ReindexNames(ZD_NAME_INDEX* index) {
    index->records = nullptr;
}

void ZD_FreeNameIndex(ZD_NAME_INDEX* index, const ZD_NAME_TABLE& table) {
    ZD_NAME_CHAINS& c = *table.chains;
    free(c.heads);
    free(c.links);
    free(c.hashes);
    const uint32_t generation = c.generation;
    c = ZD_NAME_CHAINS{};
    c.generation = generation;
    *index = ZD_NAME_INDEX{};
}
