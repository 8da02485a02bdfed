// Tone and colour corrections of the device image: the tone curve of
// brightness, contrast, shadow, highlight and gamma (one level or a whole
// 256-entry table), the per-channel tone records the support library turns
// into the device's gamma tables, the fixed colour-correction matrix and the
// white-level (shading) gains measured on the device.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/Types.h"

// The 12-byte tone record of SC_Escape codes 5 and 22: six u16.
#pragma pack(push, 1)
struct DeviceToneRecord {
    WORD Channel;     // 0 red, 1 green, 2 blue
    WORD Brightness;  // device byte
    WORD Contrast;    // 256 - the device contrast byte
    WORD Highlight;
    WORD Shadow;
    WORD Gamma;       // tenths (code 5) or hundredths (code 22)
};
#pragma pack(pop)
static_assert(sizeof(DeviceToneRecord) == 12);

// Per-channel tone values (red, green, blue) for the per-channel kinds of
// the tone senders.
struct ToneChannelValues {
    WORD Gamma[3];
    WORD Highlight[3];
    WORD Shadow[3];
    WORD Brightness[3];  // device bytes
    WORD Contrast[3];    // device bytes
};

// The output level (0-255) of input level x (0-255) under a brightness and
// contrast percentage (50 neutral), a shadow and highlight input level and a
// gamma in tenths (10 = 1.0).
// Input levels 0 and 255 map to 0 and 255 unless the model's tone end points
// are free (the read settings' model flag).
int ToneCurveValue(int x, int brightnessPercent, int shadow, int contrastPercent, int highlight, int gammaTenths);
// The same curve with the end-point rule given.
int ToneCurveLevel(bool endpointsFree, int x, int brightnessPercent, int shadow, int contrastPercent, int highlight,
                   int gammaTenths);

// Builds the 256-entry tone table of device brightness and contrast bytes in
// a zero-filled moveable global block of 64 KiB that the source keeps (a new
// build frees the block of the previous one). 0 on success with both counts
// 256 and the block's handle in *handle; 1 when the block cannot be had or
// the gamma is 0 (the block then stays kept).
int BuildToneCurve(WORD brightnessByte, WORD* count1, WORD* count2, void** handle, WORD contrastByte, WORD shadow,
                   WORD highlight, WORD gammaTenths);
// Frees the kept tone-table block (closing the source).
void ReleaseToneCurve();

// Sends the tone of the settings to the device. Kind 0: one tone record from
// the arguments for all three channels; 1: a record per channel from
// `channels` (the single values serve each channel when it is null); 2: the
// named gamma pattern for channels 0-2; 3: gamma / 10 for all three channels;
// 4: the three channel gammas / 10. Records go with SC_Escape code 5, one per
// channel; patterns through the scan start's gamma-pattern sender. Returns
// the first non-zero status, else 0.
WORD SendGammaFromSettings(WORD gamma, const char* pattern, WORD shadow, int kind, WORD highlight, WORD brightness,
                           WORD contrast, const ToneChannelValues* channels = nullptr);
// The same with gammas in hundredths (SC_Escape code 22; kinds 3 and 4
// divide by 100).
WORD SendGammaFromSettings2(WORD gamma, WORD contrast, WORD highlight, WORD shadow, int kind, WORD brightness,
                            const ToneChannelValues* channels = nullptr);

// The colour-correction matrix: nine sign-magnitude fixed-point words (sign
// bit 12, integer in bits 10-11, fraction in 1/1024), high byte first.
inline constexpr size_t kColorMatrixBytes = 18;
void EncodeColorMatrix(BYTE (&out)[kColorMatrixBytes]);
// Sends the matrix with SC_Escape 0x2A83; 1 when the device took it.
int BuildColorMatrix();

// The white-level gains of one measurement: `info` the 32-byte information
// block, `data` the samples the device read (line after line), `colour` for
// the colour compositions, `keepBigEndian` when the model lists 0x80000038.
// Non-colour: one block of big-endian u16 gains. Colour: three planes (red,
// green, blue) one after the other. Empty when the data is shorter than the
// information block says.
std::vector<BYTE> ComputeWhiteLevelGains(const BYTE (&info)[32], const BYTE* data, size_t dataBytes, bool colour,
                                         bool keepBigEndian);
// Measures the white level on the device and sends the per-pixel gains
// (SC_Escape 0x2860/0x2861/0x2862 to read, 0x2A82 to send). 1 on success,
// 0 when a read, an allocation or a send fails.
int SendWhiteLevelCorrection(WORD imageComposition);
