// A second module linked against OnxipCommon, as a plug-in is: blocks it
// allocates may be freed by any other module, and the other way round.
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#define PEER_API extern "C" __attribute__((visibility("default")))

// Allocates a block through OnxipCommon; null on failure.
PEER_API void* PeerAlloc(unsigned size) {
    void* p = nullptr;
    return OnxipCommonAllocMem(&p, size) == ONXIP_OK ? p : nullptr;
}

// Frees a block through OnxipCommon.
PEER_API int PeerFree(void* block) { return OnxipCommonFreeMem(block); }

// Writes count lines of growing length, tagged with the caller's number.
PEER_API void PeerLogLines(unsigned level, int count, int threadTag) {
    for (int i = 0; i < count; ++i) OnxLog(level, "peer t=%d i=%d %.*s", threadTag, i, i % 97, "................................................................................................................");
}
