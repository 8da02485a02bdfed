// The field accessors of the settings image: each picks the current model's
// layout (B, then A, then C, then the base layout), converts between the
// byte coding and the value a page shows, flags the changed field in the
// masks of the write paths that carry it and marks the image modified.
#include "panel/panelapp/DevSetCtrl.h"

#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ModelNames.h"

#include <algorithm>
#include <initializer_list>

namespace {

enum class Layout { kB, kA, kC, kBase };

Layout LayoutOf() {
    if (IsJorvaGroupDevice()) return Layout::kB;
    const RztDeviceGroup g;
    if (IsDulvaDjDevice() || IsGaletDevice() || g.IsEntryGroup()) return Layout::kA;
    if (g.IsRtosGeneration()) return Layout::kC;
    return Layout::kBase;
}

uint8_t* Img() { return DevSetImage::Data(); }
int Field(int b, uint8_t mask, int shift) { return (Img()[b] & mask) >> shift; }
void Put(int b, uint8_t mask, int shift, int v) {
    Img()[b] = static_cast<uint8_t>((Img()[b] & ~mask) | ((v << shift) & mask));
}
int BitOf(int b, uint8_t bit) { return (Img()[b] & bit) ? 1 : 0; }
void SetBit(int b, uint8_t bit, bool on) { Img()[b] = static_cast<uint8_t>(on ? Img()[b] | bit : Img()[b] & ~bit); }

// The masks column: V generation B, X both generation-A masks.
enum MaskSet : unsigned { kNone = 0, kV = 1, kX = 2, kVX = 3 };
void MarkMasks(unsigned masks, int b, uint8_t bits) {
    if (masks & kV) DevSetImage::MarkField(DevSetPath::kGenerationB, b, bits);
    if (masks & kX) {
        DevSetImage::MarkField(DevSetPath::kGenerationA1, b, bits);
        DevSetImage::MarkField(DevSetPath::kGenerationA2, b, bits);
    }
}

bool IsXantuGroup() { return RztDeviceGroup().IsXantuGroup() != 0; }

}  // namespace

// ---- items whose place depends on the layout ----

int CDevSetCtrl::GetDoubleFeed() {
    switch (LayoutOf()) {
    case Layout::kB: return DevSetImage::GetDoubleFeedAt208();
    case Layout::kA: return DevSetImage::GetDoubleFeedModeAt29();
    case Layout::kC: return DevSetImage::GetDoubleFeedAt271();
    default: return Field(208, 0x18, 3);
    }
}
int CDevSetCtrl::SetDoubleFeed(int v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::SetDoubleFeedAt208(v); break;
    case Layout::kA: DevSetImage::SetDoubleFeedAt29(v); break;
    case Layout::kC: DevSetImage::SetDoubleFeedAt271(v); break;
    default:
        if (v < 0 || v > 3) return -1;
        Put(208, 0x18, 3, v);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetDoubleFeedMode() {
    switch (LayoutOf()) {
    case Layout::kB: return DevSetImage::GetDoubleFeedAt208B();
    case Layout::kA: return DevSetImage::GetDoubleFeedAt29();
    case Layout::kC: return DevSetImage::GetDoubleFeedAt271B();
    default: {
        const int f = Field(208, 0x03, 0);
        return f == 1 || f == 2 ? f : 0;
    }
    }
}
int CDevSetCtrl::SetDoubleFeedMode(int v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::SetDoubleFeedAt208B(v); break;
    case Layout::kA: DevSetImage::SetDoubleFeedAt29B(v); break;
    case Layout::kC: DevSetImage::SetDoubleFeedAt271B(v); break;
    default:
        if (v < 0 || v > 2) return -1;
        if (Field(208, 0x03, 0) == v) return 0;
        Put(208, 0x03, 0, v);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetPrePick() {
    switch (LayoutOf()) {
    case Layout::kB: return DevSetImage::GetPrePickAt210();
    case Layout::kA:
        if (!IsGaletDevice()) return DevSetImage::GetPrePickAt52();
        break;
    case Layout::kC: return DevSetImage::GetPrePickAt329();
    default: break;
    }
    return BitOf(210, 0x02) ? 2 : 1;
}
int CDevSetCtrl::SetPrePick(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetPrePickAt210(v);
    } else if (l == Layout::kA && !IsGaletDevice()) {
        DevSetImage::SetPrePickAt52(v);
    } else if (l == Layout::kC) {
        DevSetImage::SetPrePickAt329(v);
    } else {
        if (v != 1 && v != 2) return -1;
        SetBit(210, 0x02, v == 2);
        MarkMasks(kVX, 210, 0x02);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetDelFrameADF(int* v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::GetDelFrameADFAt216(v); break;
    case Layout::kA: DevSetImage::GetDelFrameADFAt43(v); break;
    case Layout::kC: DevSetImage::GetDelFrameADFAt264(v); break;
    default: DevSetImage::GetDelFrameADFAt216(v); break;  // same bytes on the base layout
    }
    return 0;
}
int CDevSetCtrl::SetDelFrameADF(const int* v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::SetDelFrameADFAt216(v); break;
    case Layout::kA: DevSetImage::SetDelFrameADFAt43(v); break;
    case Layout::kC: DevSetImage::SetDelFrameADFAt264(v); break;
    default: {
        const int high = v[1] < 0 ? 8 - v[1] : v[1];
        const uint8_t a = static_cast<uint8_t>((v[0] & 0xFF) | ((high & 0x0F) << 4));
        const uint8_t b = static_cast<uint8_t>((v[2] & 0x0F) | ((v[3] & 0x0F) << 4));
        bool changed = false;
        if (Img()[216] != a) Img()[216] = a, MarkMasks(kVX, 216, 0xFF), changed = true;
        if (Img()[217] != b) Img()[217] = b, MarkMasks(kVX, 217, 0xFF), changed = true;
        if (changed) MarkModified();
        return 0;
    }
    }
    MarkModified();
    return 1;
}

int CDevSetCtrl::GetDelFrameFB(int* v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB)
        DevSetImage::GetDelFrameFBAt214(v);
    else if (l == Layout::kA && !IsGaletDevice())
        DevSetImage::GetDelFrameFBAt27(v);
    else if (l == Layout::kC)
        DevSetImage::GetDelFrameFBAt266(v);
    else
        DevSetImage::GetDelFrameFBAt214(v);
    return 0;
}
int CDevSetCtrl::SetDelFrameFB(const int* v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetDelFrameFBAt214(v);
    } else if (l == Layout::kA && !IsGaletDevice()) {
        DevSetImage::SetDelFrameFBAt27(v);
    } else if (l == Layout::kC) {
        DevSetImage::SetDelFrameFBAt266(v);
    } else {
        const uint8_t a = static_cast<uint8_t>((v[0] & 0x0F) | ((v[1] & 0x0F) << 4));
        const uint8_t b = static_cast<uint8_t>((v[2] & 0x0F) | ((v[3] & 0x0F) << 4));
        bool changed = false;
        if (Img()[214] != a) Img()[214] = a, changed = true;
        if (Img()[215] != b) Img()[215] = b, changed = true;
        if (changed) MarkModified();
        return 0;
    }
    MarkModified();
    return 1;
}

int CDevSetCtrl::GetMFIgnoreMode() {
    const Layout l = LayoutOf();
    if (l == Layout::kB) return DevSetImage::GetMFIgnoreAt203();
    if (l == Layout::kA && !RztDeviceGroup().IsEntryGroup()) return DevSetImage::GetMFIgnoreAt328();
    if (l == Layout::kC) return DevSetImage::GetMFIgnoreAt299();
    const int f = Field(203, 0x06, 1);
    return f == 2 ? 1 : f == 3 ? 2 : 0;
}
int CDevSetCtrl::SetMFIgnoreMode(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetMFIgnoreAt203(v);
    } else if (l == Layout::kA && !RztDeviceGroup().IsEntryGroup()) {
        DevSetImage::SetMFIgnoreAt328(v);
    } else if (l == Layout::kC) {
        DevSetImage::SetMFIgnoreAt299(v);
    } else {
        if (v < 0 || v > 2) return -1;
        Put(203, 0x06, 1, v == 0 ? 0 : v + 1);
        MarkMasks(kV, 203, 0x06);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetMFPatternClear() {
    const Layout l = LayoutOf();
    if (l == Layout::kB) return DevSetImage::GetMFIgnoreAt203C();
    if (l == Layout::kA && !RztDeviceGroup().IsEntryGroup()) return DevSetImage::GetMFIgnoreAt328B();
    if (l == Layout::kC) return DevSetImage::GetMFIgnoreAt299B();
    return BitOf(203, 0x40);
}
// `keepUnmarked` non-zero changes the field without marking the image.
int CDevSetCtrl::SetMFPatternClear(int v, int keepUnmarked) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetMFIgnoreAt203C(v);
    } else if (l == Layout::kA && !RztDeviceGroup().IsEntryGroup()) {
        DevSetImage::SetMFIgnoreAt328B(v);
    } else if (l == Layout::kC) {
        DevSetImage::SetMFIgnoreAt299B(v);
    } else {
        if (v != 0 && v != 1) return -1;
        SetBit(203, 0x40, v == 1);
        MarkMasks(kV, 203, 0x40);
    }
    if (keepUnmarked == 0) MarkModified();
    return 0;
}

int CDevSetCtrl::GetScanButtonVRS() {
    const Layout l = LayoutOf();
    if (l == Layout::kB) return DevSetImage::GetMFIgnoreAt203B();
    if (l == Layout::kC || (l == Layout::kA && IsDulvaDjDevice())) return 1;
    return 1 - BitOf(203, 0x10);
}
int CDevSetCtrl::SetScanButtonVRS(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetMFIgnoreAt203B(v);
    } else if (l == Layout::kC || (l == Layout::kA && IsDulvaDjDevice())) {
        return 0;
    } else {
        if (v != 0 && v != 1) return -1;
        SetBit(203, 0x10, v == 0);
        MarkMasks(kV, 203, 0x10);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetPickRetry(int n) {
    switch (LayoutOf()) {
    case Layout::kA: {
        int c = Field(329, 0x0F, 0);
        if (c == 0) c = IsGaletDevice() ? 3 : 7;
        return std::min(c, std::min(n, 12)) - 1;
    }
    case Layout::kB: {
        int c = Field(197, 0x0F, 0);
        if (c == 0) c = 6;
        return std::min(c, std::min(n, 8)) - 1;
    }
    case Layout::kC: {
        int c = Field(270, 0x0F, 0);
        if (c == 0 || c > n) c = 3;
        return std::min(c, std::min(n, 12)) - 1;
    }
    default: {
        int c = Field(197, 0x0F, 0);
        if (c > n) return n - 1;
        if (c == 0) c = IsVemorDevice() ? 3 : 12;
        return std::min(c, 12) - 1;
    }
    }
}
int CDevSetCtrl::SetPickRetry(int index) {
    switch (LayoutOf()) {
    case Layout::kA: DevSetImage::SetPickRetryAt329(index); break;
    case Layout::kB: DevSetImage::SetPickRetryAt197(index); break;
    case Layout::kC: DevSetImage::SetPickRetryAt270(index); break;
    default: Put(197, 0x0F, 0, index + 1); break;
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetManualTimeout(int n) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) return std::min(n, DevSetImage::GetManualTimeoutTovrenAt207());
    if (l == Layout::kA && (IsDulvaDjDevice() || RztDeviceGroup().IsEntryGroup()))
        return std::min(n, DevSetImage::GetManualTimeoutTovrenAt344());
    if (l == Layout::kC) return std::min(n, DevSetImage::GetManualTimeoutTovrenAt295());
    int c = Field(207, 0x1F, 0);
    if (n < c) return n - 1;
    if (c == 0) c = 2;
    return std::min(c, 26) - 1;
}
int CDevSetCtrl::SetManualTimeout(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetManualTimeoutTovrenAt207(v);
    } else if (l == Layout::kA && (IsDulvaDjDevice() || RztDeviceGroup().IsEntryGroup())) {
        DevSetImage::SetManualTimeoutTovrenAt344(v);
    } else if (l == Layout::kC) {
        DevSetImage::SetManualTimeoutTovrenAt295(v);
    } else {
        Put(207, 0x1F, 0, v + 1);
        MarkMasks(kVX, 207, 0x1F);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetManualTimeoutTovren(int n) {
    const Layout l = LayoutOf();
    if (l == Layout::kA && (IsDulvaDjDevice() || RztDeviceGroup().IsEntryGroup()))
        return std::min(n, DevSetImage::GetManualTimeoutTovrenAt344());
    if (l == Layout::kC) return std::min(n, DevSetImage::GetManualTimeoutTovrenAt295());
    return std::min(n, DevSetImage::GetManualTimeoutTovrenAt207());
}
int CDevSetCtrl::SetManualTimeoutTovren(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB)
        DevSetImage::SetManualTimeoutTovrenAt207(v);
    else if (l == Layout::kA && (IsDulvaDjDevice() || RztDeviceGroup().IsEntryGroup()))
        DevSetImage::SetManualTimeoutTovrenAt344(v);
    else if (l == Layout::kC)
        DevSetImage::SetManualTimeoutTovrenAt295(v);
    else
        Put(207, 0x1F, 0, v);
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetDropoutColorKind() {
    const RztDeviceGroup g;
    if (g.IsTrivoGroup()) return 0;
    if (RztDeviceID(CurrentProductName().c_str()).IsModel(model::Xantu) || g.IsVemor() ||
        RztDeviceID(CurrentProductName().c_str()).IsModel(model::Rasko))
        return 1;
    if (IsDulvaDjDevice() || IsGaletDevice() || g.IsTamorGroup() || g.IsEntryGroup()) return 2;
    return 0;
}

int CDevSetCtrl::GetDropoutColor() {
    switch (LayoutOf()) {
    case Layout::kB: return DevSetImage::GetDropoutColorAt211();
    case Layout::kA: return DevSetImage::GetDropoutColorAt322();
    case Layout::kC: return DevSetImage::GetDropoutColorAt296();
    default: {
        const int code = Img()[211] & 0x07;
        if (code == 7) return GetDropoutColorKind() == 1 ? 4 : 3;
        return code == 2 ? 0 : code == 4 ? 1 : code == 1 ? 2 : 0;
    }
    }
}

void CDevSetCtrl::SetPowerSW(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetPowerSWAt180(v);
    } else if (l == Layout::kC) {
        DevSetImage::SetPowerSWAt220B(v);
    } else if (RztDeviceGroup().IsKemlo()) {
        if (v == 0 || v == 1) Img()[72] = static_cast<uint8_t>(v);
    } else {
        DevSetImage::SetPowerSWAt220(v);
    }
    MarkModified();
}

int CDevSetCtrl::GetFeedMode() {
    return LayoutOf() == Layout::kC ? DevSetImage::GetFeedModeAt341() : DevSetImage::GetFeedModeAt336();
}
void CDevSetCtrl::SetFeedMode(int v) {
    if (LayoutOf() == Layout::kC)
        DevSetImage::SetFeedModeAt341(v);
    else
        DevSetImage::SetFeedModeAt336(v);
    MarkModified();
}

// Dense background and over/under-crop: layout B has its own bytes, the
// others the base ones; Vemor codes differ.
int CDevSetCtrl::GetDenseBackgroundEnabled() { return BitOf(LayoutOf() == Layout::kB ? 178 : 162, 0x80); }
void CDevSetCtrl::SetDenseBackgroundEnabled(int v) {
    const bool b = LayoutOf() == Layout::kB;
    SetBit(b ? 178 : 162, 0x80, v != 0);
    if (b)
        DevSetImage::MarkField(DevSetPath::kLayoutB, 178, 0x80);
    else
        MarkMasks(kVX, 162, 0x80);
    MarkModified();
}

int CDevSetCtrl::GetDenseBackgroundLevel() {
    static constexpr int kBase[] = {3, 3, 1, 2, 3, 4, 5, 3};
    static constexpr int kVemor[] = {3, 3, 3, 1, 2, 3, 4, 5};
    const bool b = LayoutOf() == Layout::kB;
    const int code = Field(b ? 178 : 162, 0x07, 0);
    return (!b && IsVemorDevice() ? kVemor : kBase)[code];
}
void CDevSetCtrl::SetDenseBackgroundLevel(int v) {
    static constexpr int kBase[] = {0, 2, 3, 4, 5, 6};
    static constexpr int kVemor[] = {0, 3, 4, 5, 6, 7};
    if (v < 0 || v > 5) return;  // outside the levels a page offers
    const bool b = LayoutOf() == Layout::kB;
    const bool vemor = !b && IsVemorDevice();
    Put(b ? 178 : 162, 0x07, 0, (vemor ? kVemor : kBase)[v]);
    if (b)
        DevSetImage::MarkField(DevSetPath::kLayoutB, 178, 0x07);
    else
        MarkMasks(vemor ? kV : kX, 162, 0x07);
    MarkModified();
}

int CDevSetCtrl::GetOverUnderCropLength() {
    static constexpr int kB[] = {4, 5, 6, 7, 4, 3, 2, 1, 4, 5, 6, 7, 4, 3, 2, 1};
    static constexpr int kBase[] = {4, 5, 6, 7, 4, 3, 2, 1, 6, 7, 8, 9, 10, 11, 6, 5};
    if (LayoutOf() == Layout::kB) return kB[Field(129, 0xF0, 4) & 0x07];
    if (IsVemorDevice()) {
        const int b = Img()[161], high = b >> 4, low = b & 0x0F;
        if (high == 8) return low == 1 ? 10 : low == 2 ? 11 : low == 9 ? 2 : low == 10 ? 1 : 6;
        switch (high) {
        case 1: return 7;
        case 2: return 8;
        case 3: return 9;
        case 5: return 5;
        case 6: return 4;
        case 7: return 3;
        default: return 6;
        }
    }
    return kBase[Field(161, 0xF0, 4)];
}
void CDevSetCtrl::SetOverUnderCropLength(int v) {
    static constexpr int kCode[] = {0, 7, 6, 5, 4, 1, 2, 3};
    static constexpr uint8_t kVemor[] = {0, 0x8A, 0x89, 0x70, 0x60, 0x50, 0x00, 0x10, 0x20, 0x30, 0x81, 0x82};
    if (LayoutOf() == Layout::kB) {
        if (v < 0 || v > 7) return;
        Put(129, 0xF0, 4, kCode[v]);
        DevSetImage::MarkField(DevSetPath::kLayoutB, 129, 0xF0);
    } else if (IsVemorDevice()) {
        if (v < 1 || v > 11) return;
        Img()[161] = kVemor[v];
        MarkMasks(kV, 161, 0xFF);
    } else {
        if (v < 0 || v > 7) return;
        Put(161, 0xF0, 4, kCode[v]);
        MarkMasks(kX, 161, 0xF0);
    }
    MarkModified();
}

int CDevSetCtrl::GetTabCropPosition() {
    if (LayoutOf() == Layout::kB) {
        if (BitOf(177, 0x01)) return 2;
        return Img()[128] >= 0x80 && Img()[128] <= 0x9F ? 1 : 0;
    }
    const uint8_t b = Img()[160];
    if (IsVemorDevice() && (b & 0x01)) return 2;
    return b >= 0x80 && b <= 0x9F ? 1 : 0;
}
void CDevSetCtrl::SetTabCropPosition(int v) {
    uint8_t* i = Img();
    if (LayoutOf() == Layout::kB) {
        SetBit(177, 0x01, v == 2);
        i[128] = static_cast<uint8_t>(v == 1 ? (i[128] & 0x1F) | 0x80 : i[128] & 0x1F);
        DevSetImage::MarkField(DevSetPath::kLayoutB, 177, 0x01);
        DevSetImage::MarkField(DevSetPath::kLayoutB, 128, 0xE0);
    } else if (IsVemorDevice()) {
        i[160] = static_cast<uint8_t>(v == 1 ? (i[160] & 0x1E) | 0x80 : v == 2 ? (i[160] & 0x1F) | 0x01 : i[160] & 0x1E);
        MarkMasks(kV, 160, 0xE1);
    } else {
        i[160] = static_cast<uint8_t>(v == 1 ? (i[160] & 0x1F) | 0x80 : i[160] & 0x1F);
        MarkMasks(kX, 160, 0xE0);
    }
    MarkModified();
}

int CDevSetCtrl::GetOverscanMode() {
    const Layout l = LayoutOf();
    if (IsVemorDevice() || l == Layout::kC) {
        const uint8_t b = Img()[IsVemorDevice() ? 118 : 342];
        return b == 0x80 ? 1 : b == 0x84 ? 2 : b == 0x88 ? 3 : 0;
    }
    if (IsXantuGroup()) return Img()[79] == 0xFF ? 4 : 0;
    if (l == Layout::kB) return Img()[118] == 0x8B ? 11 : 0;
    return 0;
}
int CDevSetCtrl::GetOverscanControl() { return GetOverscanMode() != 0 ? 1 : 0; }
void CDevSetCtrl::SetOverscanControl(int mode) {
    const Layout l = LayoutOf();
    if (IsVemorDevice() || l == Layout::kC) {
        const int b = IsVemorDevice() ? 118 : 342;
        static constexpr uint8_t kCodes[] = {0x00, 0x80, 0x84, 0x88};
        if (mode >= 0 && mode <= 3) Img()[b] = kCodes[mode];
        if (IsVemorDevice())
            MarkMasks(kV, 118, 0xFF);
        else
            DevSetImage::MarkField(DevSetPath::kLayoutC, 342, 0xFF);
    } else if (IsXantuGroup()) {
        if (mode == 0 || mode == 4) Img()[79] = mode == 4 ? 0xFF : 0x00;
        MarkMasks(kX, 79, 0xFF);
    } else if (l == Layout::kB) {
        if (mode == 0 || mode == 11) Img()[118] = mode == 11 ? 0x8B : 0x00;
        DevSetImage::MarkField(DevSetPath::kLayoutB, 118, 0xFF);
    } else {
        return;
    }
    MarkModified();
}

// ---- items at the same place on every model ----

namespace {

// A 0/1 bit whose setter takes 0 or 1 and refuses the rest.
int SetStrictBit(CDevSetCtrl& c, int b, uint8_t bit, int v, unsigned masks = kNone) {
    if (v != 0 && v != 1) return -1;
    SetBit(b, bit, v == 1);
    MarkMasks(masks, b, bit);
    c.MarkModified();
    return 0;
}
// On/off 1/2: 1 = bit set.
int GetOnOff(int b, uint8_t bit) { return BitOf(b, bit) ? 1 : 2; }
int SetOnOff(CDevSetCtrl& c, int b, uint8_t bit, int v) {
    if (v != 1 && v != 2) return -1;
    SetBit(b, bit, v == 1);
    c.MarkModified();
    return 0;
}
int32_t Be32(int b) {
    const uint8_t* i = Img() + b;
    return static_cast<int32_t>((uint32_t(i[0]) << 24) | (uint32_t(i[1]) << 16) | (uint32_t(i[2]) << 8) | i[3]);
}

}  // namespace

int CDevSetCtrl::GetEndorserOnOff() { return BitOf(33, 0x20); }
int CDevSetCtrl::SetEndorserOnOff(int v) { return SetStrictBit(*this, 33, 0x20, v); }
int CDevSetCtrl::GetEndorserDigitMode() { return BitOf(35, 0x40); }
int CDevSetCtrl::SetEndorserDigitMode(int v) { return SetStrictBit(*this, 35, 0x40, v); }
int CDevSetCtrl::GetEndorserEmptyReset() { return GetOnOff(34, 0x20); }
int CDevSetCtrl::SetEndorserEmptyReset(int v) { return SetOnOff(*this, 34, 0x20, v); }

int CDevSetCtrl::GetEndorserInitialCounter() {
    const int32_t v = Be32(198);
    if (v < 0) return 0;
    return GetEndorserDigitMode() ? std::min<int32_t>(v, 0xFFFFFF) : std::min<int32_t>(v, 99999);
}
int CDevSetCtrl::SetEndorserInitialCounter(int a) {
    if (a == Be32(198)) return 0;
    const int32_t top = GetEndorserDigitMode() ? 0xFFFFFF : 99999;
    const int32_t v = std::clamp<int32_t>(a, 0, top);
    uint8_t* i = Img() + 198;
    i[0] = uint8_t(v >> 24), i[1] = uint8_t(v >> 16), i[2] = uint8_t(v >> 8), i[3] = uint8_t(v);
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetFBFine() { return GetOnOff(210, 0x01); }
int CDevSetCtrl::SetFBFine(int v) { return SetOnOff(*this, 210, 0x01, v); }
int CDevSetCtrl::GetThinPaper() { return GetOnOff(212, 0x01); }
int CDevSetCtrl::SetThinPaper(int v) { return SetOnOff(*this, 212, 0x01, v); }
int CDevSetCtrl::GetAutoCrop() { return GetOnOff(209, 0x01); }
int CDevSetCtrl::SetAutoCrop(int v) { return SetOnOff(*this, 209, 0x01, v); }

int CDevSetCtrl::GetAutoCropFrame(int* a, int* b, int* c, int* d) {
    *a = Img()[184] & 0x0F, *b = Img()[184] >> 4, *c = Img()[185] & 0x0F, *d = Img()[185] >> 4;
    return 0;
}
int CDevSetCtrl::SetAutoCropFrame(int a, int b, int c, int d) {
    const uint8_t x = static_cast<uint8_t>((a & 0x0F) | ((b & 0x0F) << 4));
    const uint8_t y = static_cast<uint8_t>((c & 0x0F) | ((d & 0x0F) << 4));
    bool changed = false;
    if (Img()[184] != x) Img()[184] = x, changed = true;
    if (Img()[185] != y) Img()[185] = y, changed = true;
    if (changed) MarkModified();
    return 0;
}

int CDevSetCtrl::GetTatesujijokyo() { return GetOnOff(192, 0x80); }
int CDevSetCtrl::SetTatesujijokyo(int v) { return SetOnOff(*this, 192, 0x80, v); }
int CDevSetCtrl::GetSmallPaperMode() { return GetOnOff(192, 0x08); }
int CDevSetCtrl::SetSmallPaperMode(int v) { return SetOnOff(*this, 192, 0x08, v); }
int CDevSetCtrl::GetInterface() { return BitOf(192, 0x01); }
int CDevSetCtrl::SetInterface(int v) { return SetStrictBit(*this, 192, 0x01, v); }

int CDevSetCtrl::GetJpegCompression() {
    const int32_t b = GetModelTableValue(8);
    return BitOf(b < 0 ? 202 : b, 0x08);
}
int CDevSetCtrl::SetJpegCompression(int v) {
    const int32_t b = GetModelTableValue(8);
    return SetStrictBit(*this, b < 0 ? 202 : b, 0x08, v);
}

int CDevSetCtrl::GetPickSpeed() {
    const int f = Field(193, 0x30, 4);
    return f == 1 || f == 2 ? f : 0;
}
int CDevSetCtrl::SetPickSpeed(int v) {
    if (v < 0 || v > 2) return -1;
    Img()[193] = static_cast<uint8_t>(v << 4);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetThinPaper2() {
    const int f = Field(193, 0x30, 4);
    return f == 2 ? 1 : f == 3 ? 2 : 0;
}
int CDevSetCtrl::SetThinPaper2(int v) {
    Put(193, 0x30, 4, v == 1 ? 2 : v == 2 ? 3 : 0);
    MarkMasks(kVX, 193, 0x30);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetJamDetection() { return BitOf(193, 0x02); }
int CDevSetCtrl::SetJamDetection(int v) {
    SetBit(193, 0x02, v == 1);
    MarkMasks(kVX, 193, 0x02);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetSkewDetection() { return BitOf(193, 0x40); }
int CDevSetCtrl::SetSkewDetection(int v) { return SetStrictBit(*this, 193, 0x40, v); }
int CDevSetCtrl::GetSkewJamDetection() { return BitOf(193, 0x80); }
int CDevSetCtrl::SetSkewJamDetection(int v) {
    SetBit(193, 0x80, v == 1);
    MarkMasks(kVX, 193, 0x80);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetColorDetection() { return Img()[194] == 0 ? 5 : Img()[194]; }
int CDevSetCtrl::SetColorDetection(int v) {
    const uint8_t b = static_cast<uint8_t>(v & 0xFF);
    if (Img()[194] == b) return 0;
    Img()[194] = b;
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetPanelSetting() { return BitOf(195, 0x08); }
int CDevSetCtrl::SetPanelSetting(int v) { return SetStrictBit(*this, 195, 0x08, v); }
int CDevSetCtrl::GetManualFeedMF() { return BitOf(212, 0x04); }
int CDevSetCtrl::SetManualFeedMF(int v) { return SetStrictBit(*this, 212, 0x04, v); }
int CDevSetCtrl::GetRollerCycleA() { return Img()[200] == 0 ? 60 : Img()[200]; }
int CDevSetCtrl::SetRollerCycleA(int v) {
    Img()[200] = static_cast<uint8_t>(v & 0xFF);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetRollerCycleB() { return Img()[201] == 0 ? 60 : Img()[201]; }
int CDevSetCtrl::SetRollerCycleB(int v) {
    Img()[201] = static_cast<uint8_t>(v & 0xFF);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetOverscanPlus() {
    const int f = Img()[117] & 0x07;
    return f >= 2 && f <= 4 ? f - 1 : 0;
}
int CDevSetCtrl::SetOverscanPlus(int v) {
    if (v < 0 || v > 3) return -1;
    Img()[117] = static_cast<uint8_t>(v == 0 ? 0 : v + 1);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetAlarm() { return BitOf(182, 0x04); }
int CDevSetCtrl::SetAlarm(int v) {
    SetBit(182, 0x04, v != 0);
    MarkMasks(kV, 182, 0x04);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetSelectInprinter() {
    const int f = Img()[182] & 0x60;
    return f == 0x20 ? 1 : f == 0x40 ? 2 : 0;
}
int CDevSetCtrl::SetSelectInprinter(int v) {
    if (v < 0 || v > 2) return -1;
    Put(182, 0x60, 5, v);
    MarkMasks(kVX, 182, 0x60);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetPickSolenoid() { return BitOf(180, 0x01); }
void CDevSetCtrl::SetPickSolenoid(int v) {
    SetBit(180, 0x01, v == 1);
    MarkMasks(kVX, 180, 0x01);
    MarkModified();
}
int CDevSetCtrl::GetPause() { return BitOf(180, 0x02); }
void CDevSetCtrl::SetPause(int v) {
    if (v == 0 || v == 1) SetBit(180, 0x02, v == 1);
    MarkMasks(kX, 180, 0x02);
    MarkModified();
}
int CDevSetCtrl::GetMFMemory() { return BitOf(203, 0x80); }
void CDevSetCtrl::SetMFMemory(int v) {
    SetBit(203, 0x80, v == 1);
    MarkMasks(kV, 203, 0x80);
    MarkModified();
}
int CDevSetCtrl::GetMultiFeedStop() { return BitOf(203, 0x20); }
int CDevSetCtrl::SetMultiFeedStop(int v) {
    if (v != 0 && v != 1) return 0;
    SetBit(203, 0x20, v == 1);
    MarkModified();
    return 1;
}
int CDevSetCtrl::GetMFRetries() {
    const int f = Img()[355] & 0x0F;
    return f == 2 || f == 3 || f == 8 ? f : 1;
}
void CDevSetCtrl::SetMFRetries(int v) {
    if (v == 1 || v == 2 || v == 3 || v == 8) Put(355, 0x0F, 0, v);
    MarkMasks(kV, 355, 0x0F);
    MarkModified();
}
int CDevSetCtrl::GetStaple() { return BitOf(354, 0x08); }
void CDevSetCtrl::SetStaple(int v) {
    SetBit(354, 0x08, v == 1);
    MarkMasks(kV, 354, 0x08);
    MarkModified();
}
int CDevSetCtrl::GetMultiDropout() { return BitOf(166, 0x80); }
int CDevSetCtrl::SetMultiDropout(int v) {
    SetBit(166, 0x80, v != 0);
    MarkMasks(kV, 166, 0x80);
    MarkModified();
    return 0;
}

namespace {
int MultiDropoutByte(int k) { return k >= 1 && k <= 9 ? 368 + (k - 1) / 3 * 4 + (k - 1) % 3 : -1; }
}  // namespace

int CDevSetCtrl::GetMultiDropoutValue(int k) {
    const int b = MultiDropoutByte(k);
    return b < 0 ? 0 : Img()[b];
}
int CDevSetCtrl::SetMultiDropoutValue(int k, int v) {
    const int b = MultiDropoutByte(k);
    if (b >= 0) {
        Img()[b] = static_cast<uint8_t>(v & 0xFF);
        MarkMasks(kV, b, 0xFF);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::IsPanelButtonEnabled(int button) {
    if (button == 0) return BitOf(177, 0x01) ? 0 : 1;
    if (button == 5) return BitOf(177, 0x20) ? 0 : 1;
    return 1;
}
int CDevSetCtrl::SetPanelButtonEnabled(int button, int enabled) {
    if (button != 0 && button != 5) return 1;
    const uint8_t bit = button == 0 ? 0x01 : 0x20;
    SetBit(177, bit, enabled == 0);
    MarkMasks(kV, 177, bit);
    MarkModified();
    return 1;
}

int CDevSetCtrl::IsImprinterPresent() {
    const RztDeviceID id(CurrentProductName().c_str());
    int bits = m_vpd[92];
    if (id.IsModel(model::Xantu) || id.IsModel(model::Rasko) || id.IsModel(model::Vemor) ||
        id.IsModel(model::VemorLower))
        bits |= m_vpd[93];
    return (bits & 0xE0) ? 1 : 0;
}
