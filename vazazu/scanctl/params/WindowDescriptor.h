// The SET WINDOW descriptor of a side: a 144-byte record (an 8-byte header
// left to the support library, the SCSI scanner window descriptor from byte
// 8, then a vendor block chosen by the vendor identification at byte 48).
// Multi-byte values are in host order; the support library converts them.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;
struct ReadParamRecord;

inline constexpr size_t kWindowDescriptorBytes = 144;
// The bytes the vendor blocks write at most (0-133).
inline constexpr size_t kWindowDescriptorUsedBytes = 134;

// Byte offsets in the descriptor record.
namespace wd {
inline constexpr size_t WindowId = 8;
inline constexpr size_t XResolution = 10;
inline constexpr size_t YResolution = 12;
inline constexpr size_t Left = 14;
inline constexpr size_t Top = 18;
inline constexpr size_t Width = 22;
inline constexpr size_t Length = 26;
inline constexpr size_t Brightness = 30;
inline constexpr size_t Threshold = 31;
inline constexpr size_t Contrast = 32;
inline constexpr size_t Composition = 33;
inline constexpr size_t BitsPerSample = 34;
inline constexpr size_t Halftone = 35;
inline constexpr size_t Padding = 37;
inline constexpr size_t BitOrder = 38;
inline constexpr size_t CompressionType = 40;
inline constexpr size_t CompressionArgument = 41;
inline constexpr size_t VendorId = 48;
inline constexpr size_t ToneBlock = 104;  // 15 u16: shadows, highlights, contrasts, brightnesses, gammas
}  // namespace wd

// The six descriptor buffers: the first side (the front-side record in
// duplex, else the working record), the second side (the back-side record)
// and the multi-image slots (front primary, front secondary, back primary,
// back secondary).
struct WindowDescriptorBuffers {
    BYTE First[kWindowDescriptorBytes];
    BYTE Second[kWindowDescriptorBytes];
    BYTE Slot[4][kWindowDescriptorBytes];
};
WindowDescriptorBuffers& WindowDescriptors();
// The buffer of a side or derived index: 0 and 2 the first side, 1 the
// second, 3-6 the multi-image slots 0-3.
BYTE* WindowDescriptorBuffer(int index);

// The read parameters the last descriptor was built from.
ReadParamRecord& DescriptorReadParams();

// Builds the descriptor of a side into `descriptor`: side 0 the front-side
// record in duplex, 1 the back-side record, 2 the working record alone.
// Returns 1.
int BuildSlotWindowDescriptor(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE* descriptor, int side);
// Builds the descriptor of a multi-image slot or of a side in an image-output
// mode with flag 0x8000 or 0x4000 (index 0-6, as WindowDescriptorBuffer)
// from the given slot alone. Returns 1.
int BuildDerivedWindowDescriptor(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE* descriptor,
                                 int index);

// The vendor blocks (called by the builders).
void FillVendorBlockStandard(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int side);
void FillVendorBlockCompact(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
void FillVendorBlockCompactTable(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
void FillVendorBlockColour(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int side);
void FillVendorBlockPreset(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
void FillDerivedVendorBlockStandard(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int index);
void FillDerivedVendorBlockColour(BYTE* d, const ImageSlotParam& slot, const ImageSlotParamEx& ext, int index);

// Builds the multi-image descriptors of the output mode (the front primary
// and secondary slots, and on a duplex feed the back ones) after re-applying
// the edited slot, and tells models that ask for it the transfer-compression
// state (SC_Escape 13).
void ApplyOutputModeSettings();

// The panel tone preset of the preset block: gamma (tenths), contrast,
// brightness, highlight, shadow and (black and white only, else 0) the
// threshold for a composition group (0 b/w, 0 with `autoBin`, 1 halftone,
// 2 gray, 5 colour), document type 0-3 and level 1-5. False for any other
// combination.
struct PanelTonePreset {
    WORD gamma, contrast, brightness, highlight, shadow, threshold;
};
bool LookupPanelTonePreset(WORD composition, bool autoBin, WORD documentType, WORD level, PanelTonePreset* out);
