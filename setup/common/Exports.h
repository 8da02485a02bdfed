// The export form of the set-up helpers' entry points: plain C functions
// under their undecorated names (the standard calling convention of the
// platform), visible outside their library.
#pragma once

#define KVR_SETUP_EXPORT extern "C" __attribute__((visibility("default")))
