// Exclusive access of the pass-through: the device keeper of a scanner's
// mutex family (LockOrbix / UnlockOrbix), the still-image lock held for a
// caller (StartDeviceExclusive / EndDeviceExclusive) and its fallback to
// the data source's own lock, found through the product id files.
#pragma once

#include "platform/base/Types.h"

#include <string>

namespace aspibridge {

class BridgeDeviceKeeper;

// Builds the keeper of a local name; its state is 4 when it holds the
// scanner. Never null unless memory ran out.
BridgeDeviceKeeper* BuildBridgeKeeper(const std::string& localName);
int BridgeKeeperState(const BridgeDeviceKeeper* keeper);
void DestroyBridgeKeeper(BridgeDeviceKeeper* keeper);

// The exports' bodies.
void* LockOrbixFor(BYTE adapter, BYTE target);
int UnlockOrbixLock(void* lock);
int StartExclusiveAccess();
int EndExclusiveAccess();

// The model number of the scanner's description in the product id files
// under the Windows folder; -1 when no file names it.
int ProductModelOf(const std::string& description);
// The instance of a local name: the number after its first '#' minus 1
// (kept to 16 bits), else 0.
unsigned InstanceOf(const std::string& localName);

// The pause between tries (the platform's Sleep unless a test sets one).
void PauseBetweenTries(DWORD ms);

}  // namespace aspibridge
