// The calling thread's window messages: a wait that must keep the caller's
// windows alive (the application's thread waiting inside a TWAIN call)
// dispatches what is waiting for that thread between its time slices.
#pragma once

#include "platform/base/Api.h"

namespace plat {

// Removes and dispatches every message waiting for the calling thread (the
// events of the application object when the calling thread owns it).
// Returns at once when the thread owns no application object.
PLAT_API void PumpWaitingMessages();

// True once for each Enter or Escape key pressed in the calling thread's
// windows since the last call (the keys that stop a wait the user watches).
// The presses are noted while messages are pumped; false on a thread that
// owns no application object.
PLAT_API bool TakeStopKeyPress();

// Forgets the Enter and Escape presses noted so far on the calling thread
// (a wait that begins now is stopped only by the keys pressed during it);
// nothing on a thread that owns no application object.
PLAT_API void DiscardStopKeyPresses();

}  // namespace plat
