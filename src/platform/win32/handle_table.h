// Handles of the window layer: a slot index, a generation count and a kind packed into the
// pointer value. A handle of a destroyed object never reaches a newer object in the same slot,
// and a handle of one kind (a menu) is never taken for another (a window).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

enum ZdHandleKind : uint64_t {
    ZD_HANDLE_WINDOW = 1,
    ZD_HANDLE_MENU = 2,
    ZD_HANDLE_TREE_ITEM = 3,
    ZD_HANDLE_MODULE = 4,
    ZD_HANDLE_IMAGE = 5,
    ZD_HANDLE_PAGE = 6,
};

static_assert(sizeof(void*) == 8, "handles pack kind, generation and slot into 64 bits");

template <class T> class ZdHandleTable {
  public:
    explicit ZdHandleTable(ZdHandleKind kind) : kind_(kind) {}

    // Stores an object and returns its handle.
    void* Add(std::unique_ptr<T> object) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = (uint32_t)slots_.size();
            slots_.push_back({});
        }
        Slot& slot = slots_[index];
        slot.generation = (slot.generation + 1) & kGenerationMask;
        if (slot.generation == 0) slot.generation = 1;
        slot.object = std::move(object);
        return Encode(index, slot.generation);
    }

    // The object a handle names, or null for a stale, foreign or malformed handle.
    T* Find(const void* handle) const {
        uint32_t index;
        if (!Decode(handle, index)) return nullptr;
        return slots_[index].object.get();
    }

    // Takes the object out of the table; its handle goes stale at once.
    std::unique_ptr<T> Remove(const void* handle) {
        uint32_t index;
        if (!Decode(handle, index)) return nullptr;
        std::unique_ptr<T> object = std::move(slots_[index].object);
        free_.push_back(index);
        return object;
    }

    // Every live object, in slot order.
    template <class F> void ForEach(F f) const {
        for (const Slot& slot : slots_)
            if (slot.object) f(slot.object.get());
    }

  private:
    static constexpr uint64_t kIndexBits = 24;
    static constexpr uint64_t kGenerationBits = 32;
    static constexpr uint64_t kGenerationMask = (1ull << kGenerationBits) - 1;
    static constexpr uint64_t kIndexMask = (1ull << kIndexBits) - 1;

    struct Slot {
        std::unique_ptr<T> object;
        uint64_t generation = 0;
    };

    void* Encode(uint32_t index, uint64_t generation) const {
        uint64_t value = (kind_ << 56) | (generation << kIndexBits) | ((uint64_t)index + 1);
        return reinterpret_cast<void*>(value);
    }

    bool Decode(const void* handle, uint32_t& index) const {
        uint64_t value = reinterpret_cast<uint64_t>(handle);
        if ((value >> 56) != kind_) return false;
        uint64_t slot = value & kIndexMask;
        if (slot == 0 || slot > slots_.size()) return false;
        index = (uint32_t)(slot - 1);
        const Slot& s = slots_[index];
        return s.object && s.generation == ((value >> kIndexBits) & kGenerationMask);
    }

    uint64_t kind_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};
