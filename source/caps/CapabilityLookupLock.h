// The lock that keeps the refresh of pass-through capabilities from scanctl
// (which rebuilds their containers) away from other threads' lookups and
// reads: the scan engine's read thread and pipeline workers look
// capabilities up while the application's or settings window's thread may
// do the same. Recursive: a lookup may run rules that look up others.
#pragma once

#include <mutex>

std::recursive_mutex& CapabilityLookupLock();
