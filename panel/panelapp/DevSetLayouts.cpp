// The field functions of layouts A, B and C: each reads or writes its bytes
// of the image and flags the field's group in its layout's mask.
#include "panel/panelapp/DevSetImage.h"

#include <initializer_list>

namespace {

using devset_bits::Field;
using devset_bits::Img;
using devset_bits::Put;
using devset_bits::SetBit;
void Mark(DevSetPath p, int b, uint8_t bits) { DevSetImage::MarkField(p, b, bits); }

constexpr DevSetPath A = DevSetPath::kLayoutA, B = DevSetPath::kLayoutB, C = DevSetPath::kLayoutC;

// Double feed (bits 3-4: neither 0, bit 3 only 1, bit 4 only 2, both 3).
int GetFeed(int b) { return Field(b, 0x18, 3); }
void SetFeed(DevSetPath p, int b, int v) {
    if (v < 0 || v > 3) return;
    Put(b, 0x18, 3, v);
    Mark(p, b, 0x18);
}
// Double-feed mode (bits 0-1: 1 and 2 as stored, else 0).
int GetMode(int b) {
    const int f = Field(b, 0x03, 0);
    return f == 1 || f == 2 ? f : 0;
}
void SetMode(DevSetPath p, int b, int v) {
    if (v >= 0 && v <= 2) Put(b, 0x03, 0, v);
    Mark(p, b, 0x03);
}

// Dropout colour: a 3-bit code in two or three fields, read from the first.
int ReadColour(int b, int whiteValue) {
    switch (Img()[b] & 0x07) {
    case 2: return 0;
    case 4: return 1;
    case 1: return 2;
    case 7: return whiteValue;
    default: return 0;
    }
}
struct ColourField {
    int byte;
    int shift;
};
void WriteColour(DevSetPath p, int v, int allValue, std::initializer_list<ColourField> fields) {
    const int code = v == 0 ? 2 : v == 1 ? 4 : v == 2 ? 1 : v == allValue ? 7 : -1;
    for (const ColourField& f : fields) {
        const uint8_t bits = static_cast<uint8_t>(0x07 << f.shift);
        if (code >= 0) Put(f.byte, bits, f.shift, code);
        Mark(p, f.byte, bits);
    }
}

// Pre-pick: bit set 2, clear 1; 1 clears, anything else sets.
int GetPrePickBit(int b, uint8_t bit) { return (Img()[b] & bit) ? 2 : 1; }
void SetPrePickBit(DevSetPath p, int b, uint8_t bit, int v) {
    SetBit(b, bit, v != 1);
    Mark(p, b, bit);
}

// Frame erase: four nibbles of two bytes; the second value of the ADF form
// is a sign-magnitude offset -7..7.
void GetFrame(int first, int second, bool signedOffset, int* v) {
    const uint8_t a = Img()[first], b = Img()[second];
    v[0] = a & 0x0F;
    const int high = a >> 4;
    v[1] = signedOffset && high >= 8 ? -(high - 8) : high;
    v[2] = b & 0x0F;
    v[3] = b >> 4;
}
void SetFrame(DevSetPath p, int first, int second, bool signedOffset, const int* v) {
    const int high = signedOffset && v[1] < 0 ? 8 - v[1] : v[1];
    Img()[first] = static_cast<uint8_t>((v[0] & 0x0F) | ((high & 0x0F) << 4));
    Img()[second] = static_cast<uint8_t>((v[2] & 0x0F) | ((v[3] & 0x0F) << 4));
    Mark(p, first, 0xFF);
    Mark(p, second, 0xFF);
}

// Multifeed ignore mode (bits 1-2: 2 -> 1, 3 -> 2, else 0).
int GetIgnore(int b) {
    const int f = Field(b, 0x06, 1);
    return f == 2 ? 1 : f == 3 ? 2 : 0;
}
void SetIgnore(DevSetPath p, int b, int v) {
    if (v >= 0 && v <= 2) Put(b, 0x06, 1, v == 0 ? 0 : v + 1);
    Mark(p, b, 0x06);
}
int GetBit(int b, uint8_t bit) { return (Img()[b] & bit) ? 1 : 0; }
void SetBitMarked(DevSetPath p, int b, uint8_t bit, bool on) {
    SetBit(b, bit, on);
    Mark(p, b, bit);
}

void SetNibble(DevSetPath p, int b, uint8_t mask, int v) {
    Put(b, mask, 0, v);
    Mark(p, b, mask);
}

// Power switch bits 6-7: 0 -> 0, 1 -> 2, 2 -> 3.
void SetPowerField(DevSetPath p, int b, int v, bool threeModes) {
    if (v == 0)
        Put(b, 0xC0, 6, 0);
    else if (v == 1)
        Put(b, 0xC0, 6, 2);
    else if (v == 2 && threeModes)
        Put(b, 0xC0, 6, 3);
    Mark(p, b, 0xC0);
}

}  // namespace

int DevSetImage::GetDoubleFeedModeAt29() { return GetFeed(29); }
void DevSetImage::SetDoubleFeedAt29(int v) { SetFeed(A, 29, v); }
int DevSetImage::GetDoubleFeedAt29() { return GetMode(29); }
void DevSetImage::SetDoubleFeedAt29B(int v) { SetMode(A, 29, v); }
int DevSetImage::GetDoubleFeedAt208() { return GetFeed(208); }
void DevSetImage::SetDoubleFeedAt208(int v) { SetFeed(B, 208, v); }
int DevSetImage::GetDoubleFeedAt208B() { return GetMode(208); }
void DevSetImage::SetDoubleFeedAt208B(int v) { SetMode(B, 208, v); }
int DevSetImage::GetDoubleFeedAt271() { return GetFeed(271); }
void DevSetImage::SetDoubleFeedAt271(int v) { SetFeed(C, 271, v); }
int DevSetImage::GetDoubleFeedAt271B() { return GetMode(271); }
void DevSetImage::SetDoubleFeedAt271B(int v) { SetMode(C, 271, v); }

int DevSetImage::GetDropoutColorAt322() { return ReadColour(322, 4); }
void DevSetImage::SetDropoutColorAt323(int v) { WriteColour(A, v, 4, {{322, 0}, {322, 4}, {323, 0}}); }
int DevSetImage::GetDropoutColorAt211() { return ReadColour(211, 3); }
void DevSetImage::SetDropoutColorAt211(int v) { WriteColour(B, v, 3, {{211, 0}, {211, 4}, {210, 4}}); }
int DevSetImage::GetDropoutColorAt296() { return ReadColour(296, 4); }
void DevSetImage::SetDropoutColorAt297(int v) { WriteColour(C, v, 4, {{296, 0}, {296, 4}, {297, 0}}); }

int DevSetImage::GetPrePickAt52() { return GetPrePickBit(52, 0x10); }
void DevSetImage::SetPrePickAt52(int v) { SetPrePickBit(A, 52, 0x10, v); }
int DevSetImage::GetPrePickAt210() { return GetPrePickBit(210, 0x02); }
void DevSetImage::SetPrePickAt210(int v) { SetPrePickBit(B, 210, 0x02, v); }
int DevSetImage::GetPrePickAt329() { return GetPrePickBit(329, 0x08); }
void DevSetImage::SetPrePickAt329(int v) { SetPrePickBit(C, 329, 0x08, v); }

void DevSetImage::GetDelFrameADFAt43(int* v) { GetFrame(43, 50, true, v); }
void DevSetImage::SetDelFrameADFAt43(const int* v) { SetFrame(A, 43, 50, true, v); }
void DevSetImage::GetDelFrameADFAt216(int* v) { GetFrame(216, 217, true, v); }
void DevSetImage::SetDelFrameADFAt216(const int* v) { SetFrame(B, 216, 217, true, v); }
void DevSetImage::GetDelFrameADFAt264(int* v) { GetFrame(264, 263, true, v); }
void DevSetImage::SetDelFrameADFAt264(const int* v) { SetFrame(C, 264, 263, true, v); }
void DevSetImage::GetDelFrameFBAt27(int* v) { GetFrame(27, 28, false, v); }
void DevSetImage::SetDelFrameFBAt27(const int* v) { SetFrame(A, 27, 28, false, v); }
void DevSetImage::GetDelFrameFBAt214(int* v) { GetFrame(214, 215, false, v); }
void DevSetImage::SetDelFrameFBAt214(const int* v) { SetFrame(B, 214, 215, false, v); }
void DevSetImage::GetDelFrameFBAt266(int* v) { GetFrame(266, 265, false, v); }
void DevSetImage::SetDelFrameFBAt266(const int* v) { SetFrame(C, 266, 265, false, v); }

int DevSetImage::GetMFIgnoreAt328() { return GetIgnore(328); }
void DevSetImage::SetMFIgnoreAt328(int v) { SetIgnore(A, 328, v); }
int DevSetImage::GetMFIgnoreAt203() { return GetIgnore(203); }
void DevSetImage::SetMFIgnoreAt203(int v) { SetIgnore(B, 203, v); }
int DevSetImage::GetMFIgnoreAt299() { return GetIgnore(299); }
void DevSetImage::SetMFIgnoreAt299(int v) { SetIgnore(C, 299, v); }
int DevSetImage::GetMFIgnoreAt328B() { return GetBit(328, 0x40); }
void DevSetImage::SetMFIgnoreAt328B(int v) { SetBitMarked(A, 328, 0x40, v == 1); }
int DevSetImage::GetMFIgnoreAt203C() { return GetBit(203, 0x40); }
void DevSetImage::SetMFIgnoreAt203C(int v) { SetBitMarked(B, 203, 0x40, v == 1); }
int DevSetImage::GetMFIgnoreAt299B() { return GetBit(299, 0x40); }
void DevSetImage::SetMFIgnoreAt299B(int v) { SetBitMarked(C, 299, 0x40, v == 1); }
int DevSetImage::GetMFIgnoreAt328C() { return 1 - GetBit(328, 0x80); }
void DevSetImage::SetMFIgnoreAt328C(int v) { SetBitMarked(A, 328, 0x80, v == 0); }
int DevSetImage::GetMFIgnoreAt203D() { return 1 - GetBit(203, 0x80); }
void DevSetImage::SetMFIgnoreAt203D(int v) { SetBitMarked(B, 203, 0x80, v == 0); }
int DevSetImage::GetMFIgnoreAt299C() { return 1 - GetBit(299, 0x80); }
void DevSetImage::SetMFIgnoreAt299C(int v) { SetBitMarked(C, 299, 0x80, v == 0); }
int DevSetImage::GetMFIgnoreAt203B() { return 1 - GetBit(203, 0x10); }
void DevSetImage::SetMFIgnoreAt203B(int v) { SetBitMarked(B, 203, 0x10, v == 0); }

int DevSetImage::GetManualTimeoutTovrenAt344() { return Field(344, 0x0F, 0); }
void DevSetImage::SetManualTimeoutTovrenAt344(int v) { SetNibble(A, 344, 0x0F, v); }
int DevSetImage::GetManualTimeoutTovrenAt207() { return Field(207, 0x1F, 0); }
void DevSetImage::SetManualTimeoutTovrenAt207(int v) { SetNibble(B, 207, 0x1F, v); }
int DevSetImage::GetManualTimeoutTovrenAt295() { return Field(295, 0x0F, 0); }
void DevSetImage::SetManualTimeoutTovrenAt295(int v) { SetNibble(C, 295, 0x0F, v); }
void DevSetImage::SetPickRetryAt329(int index) { SetNibble(A, 329, 0x0F, index + 1); }
void DevSetImage::SetPickRetryAt197(int index) { SetNibble(B, 197, 0x0F, index + 1); }
void DevSetImage::SetPickRetryAt270(int index) { SetNibble(C, 270, 0x0F, index + 1); }

void DevSetImage::SetPowerSWAt220(int v) { SetPowerField(A, 220, v, true); }
int DevSetImage::GetPowerSWAt180() { return Field(180, 0xC0, 6) == 2 ? 1 : 0; }
void DevSetImage::SetPowerSWAt180(int v) { SetPowerField(B, 180, v, false); }
int DevSetImage::GetPowerSWAt220() {
    const int f = Field(220, 0xC0, 6);
    return f == 2 ? 1 : f == 3 ? 2 : 0;
}
void DevSetImage::SetPowerSWAt220B(int v) { SetPowerField(C, 220, v, true); }
int DevSetImage::GetFeedModeAt336() { return GetBit(336, 0x80); }
void DevSetImage::SetFeedModeAt336(int v) { SetBitMarked(A, 336, 0x80, v == 1); }
int DevSetImage::GetFeedModeAt341() { return GetBit(341, 0x80); }
void DevSetImage::SetFeedModeAt341(int v) { SetBitMarked(C, 341, 0x80, v == 1); }
