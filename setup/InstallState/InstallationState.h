// What the Windows set-up leaves on a machine that the modules look up at run
// time and that no module writes itself, kept under the state root. The
// installation's first-run step writes what is missing; the source runs it at
// every open, so that a fresh state root (a new user, a tree just installed
// with `cmake --install` or the Debian package) has it before the first scan.
// What exists is never changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvrsetup {

// The registry keys of HKEY_LOCAL_MACHINE the set-up creates; their presence
// is what their readers check.
const char* const* InstalledKeys(size_t* count);

// Creates every key of InstalledKeys() that the current state root lacks.
// Returns 0 (ERROR_SUCCESS), or the registry error of the first key that
// could not be created (the keys after it are still tried).
uint32_t ApplyInstallationState();

}  // namespace kvrsetup
