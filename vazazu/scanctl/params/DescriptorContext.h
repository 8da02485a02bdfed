// Helpers shared by the window-descriptor builders and their vendor blocks:
// byte writers, the model fields under the names the descriptor rules use,
// and the output-mode and dropout conditions they test. Internal to params.
#pragma once

#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/params/WindowDescriptor.h"

#include <cstring>

namespace desc {

inline void Put16(BYTE* d, size_t at, DWORD v) {
    const WORD w = static_cast<WORD>(v);
    std::memcpy(d + at, &w, 2);
}
inline void Put32(BYTE* d, size_t at, DWORD v) { std::memcpy(d + at, &v, 4); }
inline WORD Get16(const BYTE* d, size_t at) {
    WORD v;
    std::memcpy(&v, d + at, 2);
    return v;
}
inline DWORD Get32(const BYTE* d, size_t at) {
    DWORD v;
    std::memcpy(&v, d + at, 4);
    return v;
}

inline bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }
inline const ScannerTableEntry& M() { return CurrentModelRecord; }
inline WORD Kind() { return M().DescriptorFormat; }        // byte 260
inline DWORD W326() { return M().CapabilityWord1; }
inline DWORD W330() { return M().CapabilityWord2; }
inline bool ToneSource() { return (M().MultiImageOption & 1) != 0; }  // byte 366 bit 0
inline bool ImageProcessing() { return M().OptionBoard != 0 || M().SeeCapable != 0; }
inline bool Lists(DWORD id) { return IsModelCapabilityBit(id); }
inline bool DuplexChosen() { return M().DuplexCapable != 0 && WorkingParam.DoubleSide != 0; }

inline WORD Mode() { return GetImageOutputMode(); }
inline WORD Code() { return Mode() & kOutputModeCodeMask; }
inline bool Flag8000() { return (Mode() & kOutputModeFlag8000) != 0; }
inline bool Flag4000() { return (Mode() & kOutputModeFlag4000) != 0; }
inline bool EitherFlag() { return Flag8000() || Flag4000(); }

// A derived multi-image mode: flag 0x8000 with code 3-18 under the model's
// multi-image flag 0x40, or with 19-21, 26-28 or 45-50 under 0x20.
inline bool DerivedMultiImageMode() {
    const DWORD f = M().MultiImageFlags;
    const WORD c = Code();
    return Flag8000() && ((In(c, 3, 18) && (f & 0x40)) ||
                          ((In(c, 19, 21) || In(c, 26, 28) || In(c, 45, 50)) && (f & 0x20)));
}

// The output-mode codes that send neutral tone words; `codes4550With20`
// says whether codes 45-50 need the multi-image flag 0x20 (colour blocks) or
// its absence (standard block); `with2944` whether 29-44 count.
inline bool NeutralToneMode(bool codes4550With20, bool with2944) {
    if (!Flag8000()) return false;
    const DWORD f = M().MultiImageFlags;
    const WORD c = Code();
    const bool has20 = (f & 0x20) != 0;
    if (In(c, 3, 18)) return (f & 0x40) != 0;
    if (In(c, 19, 21)) return has20;
    if (In(c, 26, 28)) return !has20;
    if (In(c, 45, 50)) return codes4550With20 ? has20 : !has20;
    if (In(c, 29, 44)) return with2944 && Flag4000() && has20;
    return false;
}

inline void WriteNeutralTone(BYTE* d) {
    for (int i = 0; i < 3; ++i) {
        Put16(d, wd::ToneBlock + 2 * i, 0);
        Put16(d, wd::ToneBlock + 6 + 2 * i, 255);
    }
    for (int i = 0; i < 6; ++i) Put16(d, wd::ToneBlock + 12 + 2 * i, 128);
    for (int i = 0; i < 3; ++i) Put16(d, wd::ToneBlock + 24 + 2 * i, 10);
}

// Writes one tone word group of three (0 shadows, 1 highlights, 2 contrasts,
// 3 brightnesses, 4 gammas).
inline void PutTone(BYTE* d, int group, DWORD a, DWORD b, DWORD c) {
    Put16(d, wd::ToneBlock + 6 * group, a);
    Put16(d, wd::ToneBlock + 6 * group + 2, b);
    Put16(d, wd::ToneBlock + 6 * group + 4, c);
}
inline void PutTone3(BYTE* d, int group, DWORD v) { PutTone(d, group, v, v, v); }

inline WORD Dropout(const ImageSlotParam& s) { return s.DropOutColor & 0xFF; }
inline bool SoftwareDropout(const ImageSlotParam& s) {
    const DWORD f = M().DropoutFlags;
    return (Dropout(s) == 5 && (f & 0x8) == 0) || (Dropout(s) == 6 && (f & 0x10) == 0);
}
inline bool Dropout7To10(const ImageSlotParam& s) {
    return In(Dropout(s), 7, 10) && (M().DropoutFlags & 0x4000) == 0;
}
inline bool CarrierMode12() { return IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2(); }
inline bool CarrierModeOrState() { return CarrierMode12() || GetCarrierSheetMode3State() != 0; }

// Gamma in tenths of a GammaCorrection factor.
inline WORD GammaTenths(const ImageSlotParamEx& x) { return static_cast<WORD>(static_cast<int>(x.GammaCorrection * 10 + 0.05)); }

// The model's default gamma D and the gamma D6 of pattern 6 (default tone
// record at byte 270: u16 at +12 and +30); 0 without a record.
inline WORD DefaultGammaD() {
    const auto* r = static_cast<const BYTE*>(M().DefaultTables[1]);
    return r ? Get16(r, 12) : 0;
}
inline WORD DefaultGammaD6() {
    const auto* r = static_cast<const BYTE*>(M().DefaultTables[1]);
    return r ? Get16(r, 30) : 0;
}

// The hardware rotation code of a slot's Rotation.
inline BYTE RotationCode(WORD rotation) {
    return static_cast<BYTE>(rotation == 2 ? 3 : rotation == 3 ? 2 : (rotation & 3));
}

inline DWORD Up10(DWORD v) { return (v + 9) / 10; }

// The paper block (bytes 61-69) and the window it may move.
struct PaperBlock {
    BYTE code = 0xC0;
    DWORD width = 0;
    DWORD length = 0;
};
inline void PutPaper(BYTE* d, const PaperBlock& p) {
    d[61] = p.code;
    Put32(d, 62, p.width);
    Put32(d, 66, p.length);
}
inline void PutWindow(BYTE* d, DWORD left, DWORD top, DWORD width, DWORD length) {
    Put32(d, wd::Left, left);
    Put32(d, wd::Top, top);
    Put32(d, wd::Width, width);
    Put32(d, wd::Length, length);
}

// The window width cut to the model's carrier-sheet width when that is set
// and smaller.
inline DWORD CutToCarrierWidth(DWORD width) {
    const DWORD c = M().CarrierSheetWidth;
    return c != 0 && c < width ? c : width;
}

// The current paper entry grown to the window (case (d) of the paper
// block): the slot's paper ending before the window's edge takes that edge;
// past the scanner type's maximum the value becomes the maximum and the
// window moves back inside.
PaperBlock PaperGrownToWindow(BYTE* d, const ImageSlotParam& slot);

}  // namespace desc
