// The named locks of the simulation: "DA1980Veduz" guards the node-state map and route setting,
// "VU1980Zaisen" the occupancy table, "VU1980TrainDB" appends to the train table. The start-up creates
// them; each user opens its lock by name, waits without time-out and releases it before it returns.
// Where two nest, "DA1980Veduz" comes before "VU1980Zaisen"; "VU1980TrainDB" is never held with another.
#pragma once

inline constexpr const char* kNodeMapLock = "DA1980Veduz";
inline constexpr const char* kOccupancyLock = "VU1980Zaisen";
inline constexpr const char* kTrainTableLock = "VU1980TrainDB";

// Opens the lock by name and waits for it; the handle to pass to releaseLock (-1 when the lock was
// never created: the caller goes on, it is the only thread that touches the simulation).
int takeLock(const char* name);
// Releases and closes a handle from takeLock (-1 is ignored).
void releaseLock(int handle);

// Holds a named lock from its construction to the end of the scope, so that every way out of a locked
// body releases it.
struct LockScope {
    explicit LockScope(const char* name) : handle(takeLock(name)) {}
    ~LockScope() { releaseLock(handle); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
    int handle;
};
