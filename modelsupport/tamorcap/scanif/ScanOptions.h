// Library-wide switches of the scan path that SC_Escape stores.
#pragma once

#include <cstdint>

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

class CScanFunc;
class CSCPixelInfo_Tovren3C;

namespace tamorcap {

struct ScanOptions {
    int32_t bufferedRead = 0;      // nonzero: JPEG pages through the interleaved reader
    int32_t fixedWidth = 0;        // image geometry uses the model's fixed maximum width
    uint32_t firmwareFeature = 0;  // the last firmware-feature answer
    WORD capsValue18 = 0;          // values the capability classes read
    WORD capsValue21 = 0;
    BYTE compressionFlag = 0;
    WORD capsValue4001 = 0;
};
ScanOptions& Options();

// Creates the raw colour image and reader of a colour page that needs
// assembly, reads the page information into *info and starts the reader
// thread (the two-side body for a duplex page); 0, 265 or the error of the
// page-information read.
ScError StartColourReader(CScanFunc* scanner, bool duplex, CSCPixelInfo_Tovren3C* info);

}  // namespace tamorcap
