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

// A string value of HKEY_LOCAL_MACHINE the set-up writes.
struct InstalledValue {
    const char* key;
    const char* name;
    const char* data;
};

// The string values the set-up writes: the default setting document of each
// scanner model that has one of its own beside the source (its base name,
// under the model key the source derives from its product name).
const InstalledValue* InstalledValues(size_t* count);

// The folders of the common application-data folder the set-up creates
// (paths below it, '/'-separated): the driver's dump folder, where the event
// relay keeps its hardware-error log.
const char* const* InstalledDataFolders(size_t* count);

// Creates every key of InstalledKeys() and writes every value of
// InstalledValues() that the current state root lacks, and creates the
// folders of InstalledDataFolders(). Returns 0 (ERROR_SUCCESS), or the error
// of the first key, value or folder that could not be made (the ones after
// it are still tried).
uint32_t ApplyInstallationState();

}  // namespace kvrsetup
