// The library-wide state of the scan in progress that the multi-image read
// paths share with the scan sequence: phases and end flags of a two-side
// sheet, the document source and Y resolution of the front window, the
// read-buffer size, the transfer kind and the reader of a colour image.
// One scan runs at a time per process.
#pragma once

#include <cstdint>
#include <vector>

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

class CScanFunc;
class CSCImageReader_Tovren3C;

namespace tamorcap {

struct ScanState {
    int32_t frontPhase = 0;
    int32_t backPhase = 0;
    int32_t endReached = 0;
    int32_t errorFlag = 0;
    int32_t drainDone = 0;
    int32_t invert = 0;                 // read-reverse setting of the scan
    uint32_t transferKind = 0;          // 0 plain data, 128-132 JPEG kinds
    uint32_t documentSource = 0;        // 1: the automatic feeder
    int32_t yResolution = 0;            // of the front window
    uint32_t readBufferSize = 32768;
    // Bytes of an earlier device read not yet handed out.
    std::vector<BYTE> leftover;
    size_t leftoverPos = 0;
    // The line buffer and reader of a colour image that needs assembly.
    std::vector<BYTE> lineBuffer;
    CSCImageReader_Tovren3C* reader = nullptr;
};

ScanState& CurrentScan();

// Reads the rest of the sheet's other side into the temporary buffer; 0, 8
// or an ScError. The read-ahead readers provide it; until then it reports
// sc::kNotSupported and reads nothing.
ScError DrainOtherSide(CScanFunc* scanner);

// Stops and deletes the reader of the current scan (under the transfer
// mutex) and forgets its colour image and line buffer.
void DeleteScanReader();

}  // namespace tamorcap
