// Pixel type, JPEG pixel type, bit depth, halftones and the custom halftone.
// Pixel type drives the others: a change rebuilds the bit-depth list, the
// JPEG pixel-type list and, while the compression list follows the image
// type, the compression list.
#pragma once

#include "modelsupport/tamorcap/caps/EnumCapability.h"

namespace tamorcap {

class CIcapPixeltype : public CEnumCapability {
public:
    CIcapPixeltype();
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    int SetUpdatingData(const void* in) override;
};

class CIcapJpegPixeltype : public CEnumCapability {
public:
    CIcapJpegPixeltype();
    // Keeps the model items that the pixel type allows now.
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
};

class CIcapBitDepth : public CEnumCapability {
public:
    CIcapBitDepth();
    // Rebuilds the list from the current pixel type.
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

private:
    DWORD rgb8_ = 0;  // an application chose 8-bit colour while 24 is offered
};

// ICAP_HALFTONES: names of dither patterns (STR32); scanctl handles them by
// index.
class CIcapHalftones : public CCapability {
public:
    CIcapHalftones();
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // u16 current index.
    void GetSettingData(void* out) override;
    // u16* index; ignored at or beyond the list count.
    int SetUpdatingData(const void* in) override;
    // u16* index of both headers' current and default.
    void InitCapability(const void* in) override;
    // u16* index into the model list: is that name in the active list?
    int CheckItemExist(const void* value, int* isCurrent) override;
    int GetLimitationMode() override { return static_cast<int>(limited_); }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

private:
    void LoadModelList();
    Str32 items_[kMaxHalftones] = {};
    EnumHeader active_{};
    EnumHeader reset_{};
    DWORD limited_ = 0;
};

// ICAP_CUSTHALFTONE: a byte pattern (UINT8 array), empty at load.
class CIcapCustHalftone : public CCapability {
public:
    static constexpr size_t kPatternBuffer = 262;  // pattern and its terminating zero

    CIcapCustHalftone();
    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // Copies the pattern and a terminating zero byte (at most 262 bytes).
    void GetSettingData(void* out) override;
    // Zero-terminated byte string.
    int SetUpdatingData(const void* in) override;
    void InitCapability(const void* in) override;

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

private:
    void Store(const char* text);
    BYTE pattern_[kPatternBuffer] = {};
    DWORD length_ = 0;
};

// The static objects of the family, for the cascades between them.
CIcapPixeltype& PixelTypeCap();
CIcapJpegPixeltype& JpegPixelTypeCap();
CIcapBitDepth& BitDepthCap();

}  // namespace tamorcap
