// The library-wide state of the scan in progress: phases and end flags of a
// two-side sheet, the window copies, the transfer kind and resolutions of
// the last window, the read, page and JPEG split buffers, the bytes
// delivered per side and the reader of a colour image. One scan runs at a
// time per process.
#pragma once

#include <cstdint>
#include <vector>

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

class CScanFunc;
class CSCImageReader_Tovren3C;

namespace tamorcap {

// Bytes of one entry of a window record: an 8-byte header and a 130-byte
// window descriptor; a record holds two entries.
inline constexpr size_t kWindowHeaderBytes = 8;
inline constexpr size_t kWindowDescriptorBytes = 130;
inline constexpr size_t kWindowEntryBytes = kWindowHeaderBytes + kWindowDescriptorBytes;
inline constexpr size_t kWindowRecordBytes = 2 * kWindowEntryBytes;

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
    int32_t xResolution = 0;
    uint32_t readBufferSize = 32768;
    // Bytes of an earlier device read not yet handed out (the read buffer
    // of the read-ahead readers).
    std::vector<BYTE> leftover;
    size_t leftoverPos = 0;
    // The line buffer and reader of a colour image that needs assembly.
    std::vector<BYTE> lineBuffer;
    CSCImageReader_Tovren3C* reader = nullptr;

    int32_t backOnly = 0;   // the front window identifier was 0x80
    int32_t twoSide = 0;    // a duplex sheet (window code 1)
    WORD modeCode = 0;      // of the last SC_BeginScan
    DWORD sideBytes[2] = {};  // bytes delivered per side (front, back), for the JFIF header
    // The page buffer of a duplex page (both sides); freed with the scan.
    BYTE* pageBuffer = nullptr;
    size_t pageBufferBytes = 0;
    // The JPEG split buffers (twice the read-buffer size, the read-buffer size).
    std::vector<BYTE> splitIn;
    std::vector<BYTE> splitBack;
    // Colour order in which the device sends finished pixels (1-6).
    int32_t deviceColorOrder = 6;
    // Bits per pixel of the last plain window.
    int32_t bitsPerPixel = 0;
    // Copies of the last windows: the front record's first entry, and for
    // a duplex window the back descriptor and the back record's value at
    // bytes 136-139.
    BYTE windowCopy[kWindowRecordBytes] = {};
    BYTE backDescriptor[kWindowDescriptorBytes] = {};
    DWORD backValue = 0;
};

ScanState& CurrentScan();

// Reads the rest of the sheet's other side into the temporary buffer; 0, 8
// or an ScError.
ScError DrainOtherSide(CScanFunc* scanner);

// Stops and deletes the reader of the current scan (under the transfer
// mutex) and forgets its colour image and line buffer.
void DeleteScanReader();

// Frees the read, page and split buffers of the scan and the reader;
// leaves the phases off. Used at the end of a scan and of a session.
void FreeScanBuffers();

}  // namespace tamorcap
