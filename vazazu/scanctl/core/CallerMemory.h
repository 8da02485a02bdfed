// The memory of the blocks scanctl hands to its caller and of those the
// caller hands in. A caller that gave its memory functions with
// DAT_ENTRYPOINT (a TWAIN 2 application) frees and locks what it gets with
// them, so such blocks are allocated with them; without them, blocks are
// global memory. Inside the module every block stays global memory: the
// dispatcher gives the handlers global copies of the caller's blocks and
// moves the global blocks they hand out into the caller's memory.
#pragma once

#include "platform/twain/Twain.h"

struct TripletRecord;

// Whether the caller gave all four memory functions.
bool CallerGaveMemory();

// The caller's functions when it gave them, else global memory (a movable,
// zero-filled block). Alloc gives null when no memory can be had, Lock null
// for a block it cannot lock.
TW_HANDLE CallerAlloc(TW_UINT32 size);
void CallerFree(TW_HANDLE handle);
TW_MEMREF CallerLock(TW_HANDLE handle);
void CallerUnlock(TW_HANDLE handle);

// The blocks of one triplet, from before its handler runs until after: the
// capability container of MSG_SET and MSG_SETCONSTRAINT and the block of
// DAT_CUSTOMDSDATA/MSG_SET become global copies, a memory transfer into a
// handle of the caller's writes through its locked address; afterwards the
// caller's blocks are back in the record (a container with what the handler
// left in it) and a container, custom-data block or native image the handler
// made is in the caller's memory. Does nothing while the caller gave no
// memory functions.
class CallerBlocks {
public:
    explicit CallerBlocks(TripletRecord& triplet);
    ~CallerBlocks();
    CallerBlocks(const CallerBlocks&) = delete;
    CallerBlocks& operator=(const CallerBlocks&) = delete;

    // False when a block of the caller's could not be read (its lock failed
    // or memory ran out): the triplet then fails with Condition() and its
    // handler is not run.
    bool Ready() const { return ready_; }
    TW_UINT16 Condition() const { return condition_; }

    // Ends the triplet whose handler returned rc: the blocks as said above.
    // Returns rc, or TWRC_FAILURE (with TWCC_LOWMEMORY as the condition
    // code) when a block could not be moved into the caller's memory; the
    // block is then freed and the record holds none.
    TW_UINT16 Finish(TW_UINT16 rc);

private:
    void Restore();

    TripletRecord& t_;
    bool active_ = false;
    bool ready_ = true;
    bool finished_ = false;
    TW_UINT16 condition_ = 0;
    TW_HANDLE callerBlock_ = nullptr;   // the caller's block the record held on entry
    TW_HANDLE globalCopy_ = nullptr;    // its global copy given to the handler
    size_t copyBytes_ = 0;
    TW_UINT32 memFlags_ = 0;            // a memory transfer's flags on entry
};
