// The pieces of the read path that each device generation brings in its own
// form: how SC_BeginScan starts a window code, which way SC_ReadImage reads
// a duplex page, the READ qualifier of an image read, how short and failed
// image reads end, the read length of the colour reader and the drains, the
// layout of colour blocks and page information, and the interlace state.
// The forms are chosen when a build is made (builds/ReadPathForms.cpp).
#pragma once

#include <cstdint>

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

namespace tamorcap {

// Library-wide state of the read path that device settings change.
struct ReadPathState {
    // 1 while interlace read is on (SC_ModeSelectInterlaceRead).
    int16_t interlace = 0;
    // 1 when colour blocks arrive pixel-interleaved (R, G, B per pixel), 0
    // when every line comes as three single-colour runs; set by
    // SC_ModeSelectAutoSizeDetect.
    int32_t colourFormat = 0;
    // 1 once a duplex page is read straight from the device: the device
    // keeps the back side, so the end of the front reads nothing ahead.
    int32_t directDuplex = 0;
};
ReadPathState& ReadPath();

// Sets the colour-format flag from the arguments of the size-detection
// page: 1 when its first, second and fourth are all non-zero, otherwise 1
// exactly when the model reads both sides interlaced (0x80000019).
void NoteAutoSizeDetect(const int b[12]);

// True when the current model can read both sides interlaced (its extended
// function list names 0x80000019).
bool InterlaceModel();

// ---- Forms of the build

// Sets the interlace flag after the interlace page was sent with
// `modeByte`; `ok` tells whether the MODE SELECT succeeded.
void NoteInterlaceRead(BYTE modeByte, bool ok);

// How SC_BeginScan starts a window code.
enum class BeginKind {
    Simplex,        // SCAN of the front (or back-only) window
    Duplex,         // SCAN of both sides
    ScanInterface,  // the scan interface's start
    TwoSideOnly,    // marks the scan as two-sided, starts nothing
    Nothing,        // starts nothing
};
BeginKind BeginScanKind(int code);

// Which way SC_ReadImage reads a page of a duplex scan.
enum class DuplexRoute {
    Reader,      // the colour reader's assembled pixels
    JpegReader,  // the JPEG splitter of an interleaved stream
    Buffered,    // the interleaved reader with the read-ahead store
    Direct,      // straight from the device for the current side
};
// `readerRunning`: a colour reader exists; `kind` the transfer kind;
// `masterJpegReader` the master's choice of its JPEG reader. *jfifHeader
// tells whether the JFIF header goes in front of a JPEG page.
DuplexRoute ChooseDuplexRoute(bool readerRunning, uint32_t kind, bool masterJpegReader, bool* jfifHeader);

// True when a duplex SC_BeginScan reads the page information of both sides
// and sizes the page from the larger one (else from the front).
bool DuplexSizesFromLargerSide();

// The READ qualifier of an image read of read type `type` (1 front, 0
// back, 2 and 3 the second images of the multi-image codes), and the
// transport slot it reads into.
WORD ImageReadQualifier(int type, int* slot);

// True when an image read that ended `missing` bytes short of a block goes
// on reading; and when a failed read returns the bytes read before it
// (else -1 on a medium error).
bool ContinueAfterShortBlock(DWORD missing);
bool FailedReadKeepsBytes();

// Bytes of each read of the colour reader and of the drains, for the read
// length the device was given.
DWORD ScanReadLength(DWORD deviceLength);

// True when a short read with status 0 ends the drain of the front side
// (else the drain goes on until the end of the page).
bool DrainEndsOnShortRead();

// True when the buffered reader returns at once after a busy back-side
// read-ahead once a JPEG request is filled.
bool BufferedReturnsWhenFilledOnBusy();

// True when the page-information reply carries the colour arrangement
// (byte 8) and three 16-bit values (bytes 9-14); else those read as 0.
bool PageInfoReadInFull();

// True when colour blocks are always pixel-interleaved (else the
// colour-format flag decides).
bool ColourBlocksAlwaysInterleaved();

// True when the colour reader of a duplex page reads front and back blocks
// in turn; else it reads the whole front, then the back.
bool ReaderAlternatesSides();

// Bytes of each of the two data-transfer buffers of the WIA transport.
DWORD WiaImageSlotBytes();

}  // namespace tamorcap
