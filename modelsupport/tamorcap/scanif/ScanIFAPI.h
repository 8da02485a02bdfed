// The scan-interface object of the multi-image window codes: it knows which
// image of the sheet is read next, the window identifier and READ qualifier
// that belong to it, and the kind of image (line art, grey, colour), and
// routes SC_BeginScan, SC_ReadImage and SC_EndScan of these codes through
// the right read path, including colour assembly. One instance per library.
#pragma once

#include <cstdint>

#include "modelsupport/tamorcap/command/ScError.h"
#include "platform/base/Types.h"

class CScanFunc;

class CScanIFAPI {
public:
    CScanIFAPI() = default;
    virtual ~CScanIFAPI() = default;
    virtual ScError BeginScan(CScanFunc* scanner, int code) = 0;
    virtual ScError ReadMultiImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) = 0;
    virtual ScError EndPage(CScanFunc* scanner, int final) = 0;
    virtual int32_t SetScanModeCode(int32_t code) { return scanModeCode = code; }
    virtual int32_t GetScanModeCode() const { return scanModeCode; }
    virtual uint16_t SetAuxValue(uint16_t value) { return auxValue = value; }
    virtual uint16_t GetAuxValue() const { return auxValue; }

    int32_t scanModeCode = 0;
    uint16_t auxValue = 0;
};

class CScanIFAPI_Ferrul3 : public CScanIFAPI {
public:
    static constexpr int kCodes = 45;
    static constexpr BYTE kNoWindow = 0xFF;
    static constexpr int16_t kNoImage = -1;

    CScanIFAPI_Ferrul3();

    // 1: SCAN for the code's windows; 269 for codes this object does not start.
    ScError BeginScan(CScanFunc* scanner, int code) override;
    // 2: the next bytes of the current image; 0, 8 at its end, or an ScError.
    ScError ReadMultiImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) override;
    // 3: ends the current image; 269 outside the multi-image groups.
    ScError EndPage(CScanFunc* scanner, int final) override;
    // 8
    virtual ScError NotSupported() { return sc::kIoError; }
    // 9, 10
    virtual ScError StartScanTwoWindows(CScanFunc* scanner, int code);
    virtual ScError StartScanFourWindows(CScanFunc* scanner, int code);
    // 11: the colour image and reader of a colour image; 265 when they
    // cannot be made, the last command's error when the page information
    // cannot be read.
    virtual ScError PrepareColorImage(CScanFunc* scanner);
    // 12, 13
    virtual ScError ReadOneSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count);
    virtual ScError ReadTwoSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count);
    // 14
    virtual ScError FinishImage(CScanFunc* scanner, int final);
    // 15
    virtual ScError ReadBuffered(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count);
    // 16-19
    virtual BOOL IsScanModeGroupA() const;
    virtual BOOL IsScanModeGroupB() const;
    virtual BOOL IsScanModeGroupC() const;
    virtual BOOL IsCode22() const;
    // 20: 0 line art, 1 grey, 2 colour, -1 none.
    virtual int16_t GetImageKind() const;
    // 21: the next image of the sheet; the new index.
    virtual int32_t NextImage();
    virtual int32_t GetNewImage() const { return newImage; }
    virtual int32_t SetNewImage(int32_t value) { return newImage = value; }
    // 24, 25, 26
    virtual BYTE GetCurrentWindowId() const;
    virtual int GetReadQualifier() const;
    virtual int WindowIdToQualifier(BYTE id) const;
    // 27
    virtual BYTE SetCurrentWindowId(BYTE id) { return currentWindowId = id; }
    // 28: the current code's first two image identifiers from bytes 2 and 3.
    virtual void SetWindowIds(const BYTE ids[4]);
    // 29
    virtual void ResetImageIndex() { imageIndex = 0; }

    // The code without its flag bits.
    int Code() const { return scanModeCode & 0x3FFF; }

    uint16_t currentWindowId = 0;
    int32_t imageIndex = 0;
    int32_t newImage = 1;
    int32_t pixelsPerLine = 0;

    // Window identifiers sent with SCAN and those of the images in reading
    // order, four per code; image kinds, four per code. The scan sequence
    // fills the kind rows of codes 19-22 and 26-44 from the windows.
    BYTE scanTable[kCodes][4];
    BYTE imageTable[kCodes][4];
    int16_t kindTable[kCodes * 4];

protected:
    // READ of one image of the sheet under the command mutex; bytes read
    // or -1, with the result code in *status.
    int32_t ReadDevice(CScanFunc* scanner, BYTE id, BYTE* out, DWORD length, BOOL invert, ScError* status);
    // The start of a buffered read: bytes left over from an earlier read
    // first, then, once the front side is done, the other side's image kept
    // in the temporary buffer. True when that answers the read (*result set);
    // false when the device is still to be read for the rest (*count so far).
    bool ReadKeptBytes(DWORD length, BYTE* buffer, DWORD* count, ScError* result);
};

namespace tamorcap {
// The library's scan-interface object: the build's own class (the master's
// or the Orbix builds'); defined with the build's read-path forms.
CScanIFAPI_Ferrul3& ScanInterface();
}  // namespace tamorcap
