// The one table behind every handle the kit hands out: graphics, soft images, fonts, sounds, asset
// files and searches, named locks and critical sections.
//
// A handle is kind << 24 | (generation & 0xFF) << 16 | slot. It is never 0 (the game reads 0 as "not
// loaded") nor -1; a handle of another kind is never found in a table; and a handle whose slot was
// freed, and perhaps given to a new entry since, is stale: the slot's generation moved on. Freed slots
// are reused first, lowest first. The table takes no lock of its own: a table that several threads use
// sits behind its owner's mutex.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// One kind per table.
constexpr int kHandleGraph = 1;
constexpr int kHandleSoftImage = 2;
constexpr int kHandleFont = 3;
constexpr int kHandleSound = 4;
constexpr int kHandleFile = 5;
constexpr int kHandleSearch = 6;
constexpr int kHandleNamedLock = 7;
constexpr int kHandleCriticalSection = 8;

constexpr int kHandleMaxSlots = 0x10000;  // the slot field's 16 bits

template <typename T>
struct HandleTable {
    struct Slot {
        int live = 0;
        int generation = 0;
        T value{};
    };
    int kind;
    int maxSlots;  // 1 .. kHandleMaxSlots
    std::vector<Slot> slots;
};

inline int handleOf(int kind, int generation, size_t slot) { return kind << 24 | (generation & 0xFF) << 16 | (int)slot; }

template <typename T>
HandleTable<T> makeHandleTable(int kind, int maxSlots = kHandleMaxSlots) {
    return HandleTable<T>{kind, maxSlots > kHandleMaxSlots ? kHandleMaxSlots : maxSlots, {}};
}

// Puts value in the first free slot and returns its handle; -1 when every slot is taken.
template <typename T>
int handleAdd(HandleTable<T>& table, T value) {
    size_t slot = 0;
    while (slot < table.slots.size() && table.slots[slot].live) ++slot;
    if (slot == table.slots.size()) {
        if (table.slots.size() >= (size_t)table.maxSlots) return -1;
        table.slots.emplace_back();
    }
    auto& s = table.slots[slot];
    s.live = 1;
    s.generation += 1;
    s.value = std::move(value);
    return handleOf(table.kind, s.generation, slot);
}

// The live entry of a handle; nullptr for -1, another kind's handle, a slot the table never had, or a
// freed or reused slot. The pointer holds until the next handleAdd on the table.
template <typename T>
T* handleFind(HandleTable<T>& table, int handle) {
    if (handle < 0 || (handle >> 24) != table.kind) return nullptr;
    size_t slot = (size_t)(handle & 0xFFFF);
    if (slot >= table.slots.size()) return nullptr;
    auto& s = table.slots[slot];
    if (!s.live || (s.generation & 0xFF) != ((handle >> 16) & 0xFF)) return nullptr;
    return &s.value;
}

// Frees the handle's slot; what it held goes at once (the value becomes T{}). 0, or -1 when the handle
// is not live.
template <typename T>
int handleRemove(HandleTable<T>& table, int handle) {
    if (!handleFind(table, handle)) return -1;
    auto& s = table.slots[(size_t)(handle & 0xFFFF)];
    s.live = 0;
    s.value = T{};
    return 0;
}

// Calls visit(handle, value) for every live entry, in slot order.
template <typename T, typename Visit>
void handleEach(HandleTable<T>& table, Visit visit) {
    for (size_t slot = 0; slot < table.slots.size(); ++slot) {
        auto& s = table.slots[slot];
        if (s.live) visit(handleOf(table.kind, s.generation, slot), s.value);
    }
}

// Frees every slot. The generations go on, so every handle given out before stays stale.
template <typename T>
void handleClear(HandleTable<T>& table) {
    for (auto& s : table.slots) {
        s.live = 0;
        s.value = T{};
    }
}
