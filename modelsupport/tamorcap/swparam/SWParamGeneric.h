// Software window parameters: CSWParam_Generic keeps the standard SCSI
// window values and writes the first 40 bytes of a window descriptor;
// CSWParam_KVR_Generic adds the vendor bytes 40-63 and a linked second set
// (back side or second image) that shares the SET WINDOW buffer.
//
// A window record is a window descriptor of the caller's window parameter
// record: bytes 0-63 in the SET WINDOW descriptor layout in host order,
// bytes 96-125 the fifteen tone settings.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

class CScanFunc;
class CSWParam_LUT;

namespace tamorcap {
// The library's both-sides flag: the two sides (or images) carry tone
// tables of their own.
int32_t& BothSidesFlag();
}  // namespace tamorcap

class CSWParam_Generic {
public:
    // A top-level set with a zeroed buffer of `kind` + 8 bytes (kind 64, 128
    // or 256); on allocation failure `windowBuffer` stays null.
    explicit CSWParam_Generic(uint32_t kind);
    // A set whose descriptor lies `offset` bytes after the parent's in the
    // parent's buffer.
    explicit CSWParam_Generic(CSWParam_Generic* parentSet, uint32_t offset = 64);
    // 0: frees the buffer of a top-level set.
    virtual ~CSWParam_Generic();
    CSWParam_Generic(const CSWParam_Generic&) = delete;
    CSWParam_Generic& operator=(const CSWParam_Generic&) = delete;

    // 1
    virtual void SetScanner(CScanFunc* s) { scanner = s; }
    // 2: clears the window values.
    virtual void Reset();
    // 3: the SET WINDOW data and its length (area + 8).
    virtual BYTE* GetWindowBuffer(uint32_t* length);
    // 4: no tables here: 1.
    virtual BOOL BuildTables() { return 1; }
    // 5: header and descriptor bytes 0-39; 1.
    virtual BOOL BuildWindow();
    // 6: the window values from record bytes 2-33; 1.
    virtual BOOL Init(const BYTE* window);
    // 7: nothing to send: 1.
    virtual BOOL SendTables() { return 1; }
    // 8
    virtual uint32_t GetOwnsBuffer() const { return ownsBuffer; }

    CScanFunc* scanner = nullptr;
    uint32_t areaLength = 0;
    BYTE* windowBuffer = nullptr;
    BYTE* descriptor = nullptr;
    uint32_t ownsBuffer = 0;
    CSWParam_Generic* parent = nullptr;
    uint16_t xResolution = 0;
    int32_t yResolution = 0;
    int32_t upperLeftX = 0, upperLeftY = 0, width = 0, length = 0;
    uint16_t brightness = 0, threshold = 0, contrast = 0;
    uint16_t composition = 0;
    uint16_t bitsPerPixel = 0;
    uint16_t halftone = 0;
    uint8_t paddingType = 0;
    uint16_t bitOrdering = 0;
    uint16_t compressionType = 0, compressionArgument = 0;
};

class CSWParam_KVR_Generic : public CSWParam_Generic {
public:
    explicit CSWParam_KVR_Generic(uint32_t kind) : CSWParam_Generic(kind) {}
    explicit CSWParam_KVR_Generic(CSWParam_Generic* parentSet, uint32_t offset = 64)
        : CSWParam_Generic(parentSet, offset) {}
    // Deletes the linked set.
    ~CSWParam_KVR_Generic() override;

    // 1: also the linked set's scanner, which downloads its tables.
    void SetScanner(CScanFunc* s) override;
    // 2: also the vendor fields.
    void Reset() override;
    // 5: the generic bytes, then the vendor bytes 40-63, the waste-read
    // bytes and the model's byte 63.
    BOOL BuildWindow() override;
    // 6: also the vendor fields.
    BOOL Init(const BYTE* window) override;
    // 41: Init (first) with the both-sides flag cleared, then set again when
    // separate sides were asked for; the linked set's Init (second) when
    // there is one (its result).
    virtual BOOL InitFrontBack(const BYTE* first, const BYTE* second);
    // 68
    virtual int32_t SetDuplexFlag(int32_t flag) { return duplexFlag = flag; }
    virtual int32_t GetDuplexFlag() const { return duplexFlag; }
    // The tone part of a set that has one (null here).
    virtual CSWParam_LUT* Tone() { return nullptr; }

    CSWParam_KVR_Generic* linkedSet = nullptr;
    uint16_t vendorByte41 = 0, vendorByte42 = 0, vendorByte43 = 0, vendorByte44 = 0, vendorByte45 = 0,
             vendorByte46 = 0;
    uint16_t vendorWord47 = 0;
    uint16_t vendorByte50 = 0;
    uint16_t vendorWord51 = 0;
    uint16_t vendorByte53 = 0;
    uint32_t vendorLong54 = 0, vendorLong58 = 0;
    uint16_t vendorByte62 = 0;
    int32_t duplexFlag = 0;
    uint8_t vendorByte63 = 0;

protected:
    // Byte 63 is carried only by models with the extended descriptor format
    // and the dropout-index flag.
    static bool ModelCarriesByte63();
};

namespace tamorcap::bytes {
inline void PutBe16(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}
inline void PutBe32(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}
// Host-order values of a window record.
uint16_t Le16(const BYTE* p);
uint32_t Le32(const BYTE* p);
}  // namespace tamorcap::bytes
