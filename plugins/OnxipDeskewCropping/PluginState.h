// Process-wide state of the deskew-and-cropping plug-in: the module it was
// loaded from, the five locks its units share and the identity LUT set that
// the units hand to the GorbCrop engine with every request.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {
struct CRITICAL_SECTION;
}

namespace onxdc {

// A lock slot: the address of a heap-allocated critical section, or null
// when the lock could not be made (its users then run unlocked).
using LockSlot = plat::CRITICAL_SECTION*;

// The five locks. SinCosTableLock is innermost (taken briefly while
// GorbCropLock or ContentsDeskewLock may be held); CarrierJobLock and
// CarrierEngineLock are never held together.
extern LockSlot CarrierEngineLock;   // loading of carrierip and every call into it
extern LockSlot CarrierJobLock;      // the carrier-sheet job callback
extern LockSlot SinCosTableLock;     // the advanced engine's one-time table build
extern LockSlot GorbCropLock;        // every call into the GorbCrop engine
extern LockSlot ContentsDeskewLock;  // the advanced engine's contents deskew

// Takes or releases the lock held in a slot: 35 for a null slot address or
// an empty slot, else 0.
int32_t EnterUnitLock(LockSlot* slot);
int32_t LeaveUnitLock(LockSlot* slot);

// Holds a unit lock for its lifetime; an empty slot is not locked.
class ScopedUnitLock {
public:
    explicit ScopedUnitLock(LockSlot* slot) : slot_(slot), held_(EnterUnitLock(slot) == 0) {}
    ~ScopedUnitLock() {
        if (held_) LeaveUnitLock(slot_);
    }
    ScopedUnitLock(const ScopedUnitLock&) = delete;
    ScopedUnitLock& operator=(const ScopedUnitLock&) = delete;

private:
    LockSlot* slot_;
    bool held_;
};

// Makes each lock that does not exist yet (a failed allocation leaves its
// slot empty) and resets DefaultLutSet. Returns 0.
int32_t PluginStartup();
// Last detach: frees the cropping library, the sine/cosine tables and the
// GorbCrop engine's state, deletes the locks, unregisters the trace
// provider.
void PluginTeardown();

// DefaultLutSet: a 10-byte header (entry count 256 at bytes 4-5 and output
// range 256 at bytes 6-7, both big-endian) and four 256-entry identity
// tables at bytes 10, 266, 522 and 778.
inline constexpr size_t kDefaultLutSetSize = 1034;
extern uint8_t DefaultLutSet[kDefaultLutSetSize];
void ResetDefaultLutSet();

// The module handle and full file name, kept at the first DllMain call.
void* PluginModuleHandle();
const char* PluginModuleFileName();
void KeepPluginModule(void* module);

}  // namespace onxdc
