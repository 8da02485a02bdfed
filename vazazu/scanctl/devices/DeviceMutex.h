// The named mutexes that keep the programs of the package out of each
// other's way on one scanner: the per-device mutex names, the check whether
// another process holds a device, and the per-device command mutex that this
// process holds with a hold count.
#pragma once

#include "platform/base/Types.h"

// Room of the module-wide command mutex name, with its terminating zero.
inline constexpr size_t kCommandMutexNameSize = 39;

// The command mutex name ("Global\KvrtwCommandMutex" + the device's friendly
// name), rebuilt by GetDeviceMutexName; empty when no imaging device matched.
extern char g_CommandMutexName[kCommandMutexNameSize];

// Returns the format text of mutex `kind` (0 the one-source-per-system name,
// 1 the device name, 2 the still-image device name, -1 the default kind 2).
// For a kind other than 0 and a non-null nameOut (room for 32 characters)
// writes the name formatted with the selected device's model-table index and
// instance number minus 1. Always rebuilds g_CommandMutexName. An unknown
// kind gives the kind-0 text and writes nothing.
const char* GetDeviceMutexName(int kind, char* nameOut);

// 1 when a still-image device mutex (kind 2) of any model row and any
// instance 1 to 28 exists, that is another program holds a device; else 0.
int IsDeviceMutexHeld();

// Takes the per-device command mutex named by g_CommandMutexName. When this
// process holds it already, wait 1 adds one hold and answers 1, wait 0
// answers 0. Otherwise it opens or creates the mutex and tries up to 26
// times (200 ms per try with wait 1, 0 ms with wait 0), dispatching window
// messages between tries when pump is 1; a cancel request of the read
// ends the tries at once. Returns 1 when held, else 0.
int AcquireCommandMutex(int wait, int pump);

// Drops one hold of the command mutex; at 0 the mutex is released and closed.
void ReleaseCommandMutexHold();

// Drops one hold (all 0) or every hold (all 1) of the command mutex.
void ReleaseCommandMutex(int all);

// Drops every hold of the command mutex at once (release and close the
// handle, count 0), whatever the count; nothing when none is held.
void ReleaseCommandMutexCompletely();

// The current hold count of the command mutex in this process.
int CommandMutexHoldCount();

// Before a scan: asks the open device (SC_Escape 0x13, under the command
// mutex) whether it wants power control; when it does, CAP_EXT_OFFMODE is
// not 1 and none was sent since the source was opened, sends it under the
// command mutex (SC_SendPowerControl on models listing extra capability
// 0x80000038, else SC_ModeSelectPowerControl). Nothing without an open device.
void SendPowerControlIfNeeded();

// Forgets the power control sent; opening the source calls it.
void ResetPowerControlCount();

// How often power control was sent since the source was opened.
int PowerControlSentCount();
