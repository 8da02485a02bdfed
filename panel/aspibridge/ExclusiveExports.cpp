// The exclusive-access exports of the pass-through, bound by name.
#include "panel/aspibridge/BridgeExclusive.h"

#include "platform/base/Api.h"

extern "C" {

// The scanner's device keeper, or null when another program keeps it
// after 100 tries.
PLAT_API void* LockOrbix(plat::BYTE adapter, plat::BYTE target) { return aspibridge::LockOrbixFor(adapter, target); }

// Destroys a keeper of LockOrbix (null is accepted); 0.
PLAT_API int UnlockOrbix(void* lock) { return aspibridge::UnlockOrbixLock(lock); }

// 1 when the caller may use the scanner (the still-image lock is held, or
// the port is taken but not by a running data source), else 0.
PLAT_API int StartDeviceExclusive() { return aspibridge::StartExclusiveAccess(); }

// Releases the still-image lock; 0.
PLAT_API int EndDeviceExclusive() { return aspibridge::EndExclusiveAccess(); }

}  // extern "C"
