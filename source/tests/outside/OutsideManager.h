// An application of someone else's with the data source manager it ships
// with, as they use a source on Linux: the source is loaded with dlopen from
// the folder the manager searches (lib/twain/<vendor>/*.ds), its DS_Entry is
// called directly, and the manager's memory functions are calloc, free and a
// lock that gives back the handle itself. Nothing of the driver is linked
// here: only the TWAIN records (2-byte packed) are shared.
#pragma once

#include "platform/twain/Twain.h"

#include <cstddef>
#include <string>

namespace outside {

// The manager's memory functions, as DAT_ENTRYPOINT hands them to the source
// and as the application uses them for its own containers.
TW_HANDLE AppAlloc(TW_UINT32 size);
void AppFree(TW_HANDLE handle);
TW_MEMREF AppLock(TW_HANDLE handle);
void AppUnlock(TW_HANDLE handle);

// Counting mode registers every block: freeing, locking or unlocking a handle
// that the functions did not allocate (or already freed) is refused (a null
// lock) and counted as a call from the wrong side.
void UseCountingMemory(bool counting);
// The lock fails (gives null) for every block while this is set.
void UseFailingLock(bool failing);
struct MemoryCounts {
    size_t live = 0;       // blocks allocated and not freed
    size_t allocated = 0;  // blocks allocated in all
    size_t wrongSide = 0;  // free, lock or unlock of a handle not of these functions
};
MemoryCounts CountedMemory();

// One source, loaded and driven as the manager does for one application.
class Manager {
public:
    Manager();
    // Closes the source when it is open and unloads it.
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Loads the source module and asks it for its identity; false with the
    // reason.
    bool Load(const std::string& path, std::string& error);
    // Gives the source an Id, its entry points (when it speaks TWAIN 2) and
    // opens it (MSG_OPENDS).
    TW_UINT16 Open();
    TW_UINT16 Close();
    void Unload();

    // A triplet from the application to the open source.
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // The source's condition code (DAT_STATUS); 0xFFFF when that fails.
    TW_UINT16 ConditionCode();
    // Waits for a message the source sent through DSM_Entry (DAT_NULL);
    // false when none came within the time.
    bool WaitMessage(TW_UINT16* msg, int timeoutMs);

    const TW_IDENTITY& Source() const { return source_; }
    const TW_IDENTITY& App() const { return app_; }

private:
    void* module_ = nullptr;
    DSENTRYPROC entry_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    bool open_ = false;
};

}  // namespace outside
