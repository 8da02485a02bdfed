// The read-ahead readers of two-side scans: the interleaved reader serves
// the side being read and keeps the other side's data in the temporary
// buffer; the JPEG reader splits the device's interleaved JPEG stream into
// a front and a back stream. Also the shaping of the bytes SC_ReadImage
// returns: the JFIF header of JPEG pages and the colour reordering.
#pragma once

#include <cstdint>

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/SharedWord.h"
#include "platform/base/Types.h"

class CScanFunc;

namespace tamorcap {

// Per-bit-depth read chunks (escape 2) and their 64 KB override (escape 13).
// Set by escapes and asked for by the reads, which the source makes on its
// application's thread and on its read-ahead's reading thread: atomic words.
struct ReadChunkSettings {
    SharedWord<DWORD> chunk1 = 0x80000;
    SharedWord<DWORD> chunk8 = 0x80000;
    SharedWord<DWORD> chunk24 = 0x80000;
    SharedWord<int32_t> override64k = 0;
    SharedWord<WORD> lastDepth = 1;
};
ReadChunkSettings& ReadChunks();
// The chunk for a depth; depth 0 is the last depth asked, other depths
// than 1, 8 and 24 use the chunk of depth 1.
DWORD ReadChunkForDepth(WORD depth);

// The JPEG splitter of an interleaved stream whose restart intervals
// alternate front, back, front ...
class JpegSplitter {
public:
    void Reset();
    // Splits `length` bytes of `block` (changed in place: frame width and
    // marker numbers) into `front` and `back`, each able to hold `length`
    // + 2 bytes.
    void Split(BYTE* block, DWORD length, BYTE* front, DWORD* frontCount, BYTE* back, DWORD* backCount);

private:
    BYTE nextFront_ = 0;  // 0-7: next restart number of each stream
    BYTE nextBack_ = 0;
    bool pendingFF_ = false;
    bool lastWasEven_ = false;  // the last cut was at an even restart marker
    bool inScan_ = false;       // past the start of scan
};
JpegSplitter& Splitter();

// The temporary buffer of the other side: 0, or 265 when it cannot grow.
ScError AppendToTempBuffer(DWORD length, const BYTE* data);
// 0, or 8 when fewer bytes than asked were left.
ScError ReadFromTempBuffer(BYTE* buffer, DWORD length, DWORD* count);

// Rewrites whole pixels from the device colour order to the transfer order.
void ReorderColorComponents(BYTE* pixels, DWORD byteCount, int deviceOrder, int transferOrder);
// True when the device sends finished colour pixels that are reordered:
// the model delivers them, plain data, and read pixel type 2 or 3.
bool ColorReorderApplies();

// The JFIF header of a JPEG page: Prepare moves the caller's buffer by 18
// bytes while the side's first bytes are read; Finish writes the header and
// corrects the count.
struct JfifRead {
    BYTE* buffer;
    DWORD size;
    bool header;
};
JfifRead PrepareJfifHeader(BYTE* buffer, DWORD size);
void FinishJfifHeader(const JfifRead& read, BYTE* buffer, DWORD* delivered);

// The readers (under the command mutex); 0, 8 or an ScError.
ScError ReadImageBuffered(DWORD* delivered, DWORD size, CScanFunc* scanner, BYTE* buffer);
ScError ReadImageBuffered2(CScanFunc* scanner, DWORD size, BYTE* buffer, DWORD* delivered);

// The side index (0 front, 1 back) of the current read.
int CurrentSide();

}  // namespace tamorcap
