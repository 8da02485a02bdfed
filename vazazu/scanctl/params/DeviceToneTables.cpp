// Device tone tables.
#include "vazazu/scanctl/params/DeviceToneTables.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/ToneRecords.h"

#include "platform/base/GlobalMemory.h"

#include <cstring>

namespace {

constexpr WORD kEscapeBaseLut = 17;
constexpr WORD kOutOfMemory = 265;
// The three 2-byte selectors fill bytes 0 to 5 and bytes 6 to 9 stay zero, so the table starts at
// 10, and 10 + 256 gives the 266 bytes of kBaseLutRequestBytes.
constexpr size_t kTableOffset = 10;

// The form in which the support library takes the request: the three
// selector words, an optional index out and the table out (natural
// alignment). The table points into the request block.
struct PatternRequest {
    WORD composition;
    WORD gammaPattern;
    WORD halftone;
    int32_t* index;
    BYTE* table;
};

}  // namespace

WORD BuildBaseLut(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE (&out)[256]) {
    if (!model::DeviceToneTable()) {
        for (int i = 0; i < 256; ++i) out[i] = static_cast<BYTE>(i);
        return 0;
    }
    BYTE block[kBaseLutRequestBytes] = {};
    std::memcpy(block + 0, &slot.ImageComposition, 2);
    std::memcpy(block + 2, &ext.GammaPattern, 2);
    std::memcpy(block + 4, &slot.HalfTone, 2);
    PatternRequest request{slot.ImageComposition, ext.GammaPattern, slot.HalfTone, nullptr, block + kTableOffset};
    const WORD status = supportlib::SC_Escape(kEscapeBaseLut, &request, DeviceHandle);
    // The block was zeroed before the call, so an escape that fails without writing leaves `out`
    // all zero, not the identity.
    std::memcpy(out, block + kTableOffset, 256);
    return status;
}

WORD BuildSlotLut(WORD* count1, void** handle, WORD* count2, const ImageSlotParam& slot, const ImageSlotParamEx& ext,
                  double gamma) {
    // Brightness runs backwards and contrast forwards: a BrightnessRed of 0 gives 100, 128 gives
    // 50 and 255 gives 0, while a ContrastRed of 255 gives 100.
    const int brightness = (256 - static_cast<int>(ext.BrightnessRed)) * 100 / 255;
    const int contrast = static_cast<int>(ext.ContrastRed) * 100 / 255;
    const int shadow = ext.ShadowRed & 0xFF;
    const int highlight = ext.HighlightRed & 0xFF;
    // Tenths are truncated and cut to 8 bits: 2.25 gives 22, and 30.0 would wrap from 300 to 44.
    const int gammaTenths = static_cast<BYTE>(static_cast<int>(gamma * 10));

    void* block = plat::GlobalAlloc(plat::GHND, 256);
    if (block == nullptr) return kOutOfMemory;
    auto* table = static_cast<BYTE*>(plat::GlobalLock(block));
    if (table == nullptr) {
        plat::GlobalFree(block);
        return kOutOfMemory;
    }
    if ((model::ModelFlags334() & 0x200) != 0 && model::DeviceToneTable()) {
        BYTE base[256];
        BuildBaseLut(slot, ext, base);
        // The curve is applied first and the base table second: if the curve maps 10 to 14, entry
        // 10 is base[14]. The curve must stay within 0 to 255, the bounds of `base`.
        for (int i = 0; i < 256; ++i)
            table[i] = base[ToneCurveValue(i, brightness, shadow, contrast, highlight, gammaTenths)];
    }
    // The caller gets an unlocked handle and must lock it to read the table. The outputs are
    // written only from here on, so a failed allocation or lock leaves them untouched.
    plat::GlobalUnlock(block);
    *count1 = 256;
    *count2 = 256;
    *handle = block;
    return 0;
}
