// The field accessors of the settings image: each picks the current model's
// layout (B, then A, then C, then the base layout), converts between the
// byte coding and the value a page shows, flags the changed field in the
// masks of the write paths that carry it and marks the image modified.
#include "panel/panelapp/DevSetCtrl.h"

#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Every accessor below branches on one of these four byte arrangements. The same setting can sit
// at another byte, use other codes or be flagged on another write path in each of them.
enum class Layout { kB, kA, kC, kBase };

// The order of the tests decides the result: a model that passes the Jorva test is kB even if a
// later test would also match, and kBase is what remains when none does. The layout is worked out
// again on each call, so no accessor keeps a choice made for a previously selected scanner.
Layout LayoutOf() {
    if (IsJorvaGroupDevice()) return Layout::kB;
    const RztDeviceGroup g;
    if (IsDulvaDjDevice() || IsGaletDevice() || g.IsEntryGroup()) return Layout::kA;
    if (g.IsRtosGeneration()) return Layout::kC;
    return Layout::kBase;
}

using devset_bits::Field;
using devset_bits::Img;
using devset_bits::Put;
using devset_bits::SetBit;
// Reduces a masked bit to exactly 0 or 1 whatever its position. Items stored with the opposite
// sense rely on this, because they are read as 1 - BitOf(...).
int BitOf(int b, uint8_t bit) { return (Img()[b] & bit) ? 1 : 0; }

// The masks column: V generation B, X both generation-A masks.
enum MaskSet : unsigned { kNone = 0, kV = 1, kX = 2, kVX = 3 };
// Records which bits of byte b a setter touched, one call per write path. The argument is a bit
// set: kVX (3) marks all three generation masks, kX both generation-A masks, and kNone marks
// nothing. The bits passed should match the bits just changed.
void MarkMasks(unsigned masks, int b, uint8_t bits) {
    if (masks & kV) DevSetImage::MarkField(DevSetPath::kGenerationB, b, bits);
    if (masks & kX) {
        DevSetImage::MarkField(DevSetPath::kGenerationA1, b, bits);
        DevSetImage::MarkField(DevSetPath::kGenerationA2, b, bits);
    }
}

bool IsXantuGroup() { return RztDeviceGroup().IsXantuGroup() != 0; }

// Tests the frame pointer before asking it for its locker, so this is false rather than a crash
// while no panel frame exists.
bool ThePanelFrameHasLocker() { return ThePanelFrame() && ThePanelFrame()->Locker(); }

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
// The range check belongs to the base layout, which has two bits and so the codes 0 to 3; v = 2
// stores 0x10 in byte 208. On the other layouts the value goes straight to the image helper and
// the method returns 0.
int CDevSetCtrl::SetDoubleFeed(int v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::SetDoubleFeedAt208(v); break;
    case Layout::kA: DevSetImage::SetDoubleFeedAt29(v); break;
    case Layout::kC: DevSetImage::SetDoubleFeedAt271(v); break;
    default:
        if (v < 0 || v > 3) return -1;
        Put(208, 0x18, 3, v);
    }
    // The flag is raised after the image is written, so observers notified by the change from 0 to
    // 1 already find the new value. Further setters find the flag at 1 and cause no second
    // notification.
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetDoubleFeedMode() {
    switch (LayoutOf()) {
    case Layout::kB: return DevSetImage::GetDoubleFeedAt208B();
    case Layout::kA: return DevSetImage::GetDoubleFeedAt29();
    case Layout::kC: return DevSetImage::GetDoubleFeedAt271B();
    default: {
        // Two bits can hold 3, but the base layout has just the modes 0 to 2, so a stored 3 is
        // reported as 0.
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
        // Compares with the raw code, not with GetDoubleFeedMode(). An unchanged value leaves the
        // modified flag alone, while setting 0 over a stored 3 still rewrites the field, although
        // both read as 0.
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
        // Galet counts as layout A but keeps this item at the base place, so it leaves the switch
        // here and is read from byte 210 below.
        if (!IsGaletDevice()) return DevSetImage::GetPrePickAt52();
        break;
    case Layout::kC: return DevSetImage::GetPrePickAt329();
    default: break;
    }
    // The value is 1 or 2, never 0: a clear bit reads as 1 and a set bit as 2.
    return BitOf(210, 0x02) ? 2 : 1;
}
int CDevSetCtrl::SetPrePick(int v) {
    const Layout l = LayoutOf();
    // Follows the same choice of place as GetPrePick, including the Galet exception. Both methods
    // must change together, or a written value would be read from another byte.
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

// The caller supplies the array. SetDelFrameADF takes the same four-value form, and its base
// branch reads v[0] to v[3], so both need room for four ints.
int CDevSetCtrl::GetDelFrameADF(int* v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::GetDelFrameADFAt216(v); break;
    case Layout::kA: DevSetImage::GetDelFrameADFAt43(v); break;
    case Layout::kC: DevSetImage::GetDelFrameADFAt264(v); break;
    default: DevSetImage::GetDelFrameADFAt216(v); break;  // same bytes on the base layout
    }
    return 0;
}
// The base branch returns 0 whether or not a byte changed, and the other layouts return 1 after
// handing the values to their helper. The result therefore does not say whether the image was
// modified.
int CDevSetCtrl::SetDelFrameADF(const int* v) {
    switch (LayoutOf()) {
    case Layout::kB: DevSetImage::SetDelFrameADFAt216(v); break;
    case Layout::kA: DevSetImage::SetDelFrameADFAt43(v); break;
    case Layout::kC: DevSetImage::SetDelFrameADFAt264(v); break;
    default: {
        // Turns a negative value into a nibble whose bit 3 is the sign and whose low three bits
        // are the size: -3 becomes 8 + 3 = 11, stored as 0xB, while +3 stays 0x3. This holds for
        // -7 to 7, since -8 would give 16 and lose its sign in the 0x0F mask.
        const int high = v[1] < 0 ? 8 - v[1] : v[1];
        const uint8_t a = static_cast<uint8_t>((v[0] & 0xFF) | ((high & 0x0F) << 4));
        const uint8_t b = static_cast<uint8_t>((v[2] & 0x0F) | ((v[3] & 0x0F) << 4));
        bool changed = false;
        // The comma expressions keep the write, the mask and the note of the change together. An
        // unchanged byte is not flagged for writing, and if neither byte differs the image stays
        // unmodified.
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
    // Galet is again the exception in layout A: it uses bytes 214 and 215 like the base layout,
    // and SetDelFrameFB makes the same choice.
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
        // Packs four values into two bytes, the first of each pair in the low nibble: {1, 2, 3, 4}
        // gives 0x21 in byte 214 and 0x43 in byte 215. Only the low four bits of each value
        // survive.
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
    // LayoutOf() puts the entry group in layout A, yet for this item it uses the base place in
    // byte 203. The test here sends it past the layout-A helper, and the setter and the
    // pattern-clear pair do the same.
    if (l == Layout::kA && !RztDeviceGroup().IsEntryGroup()) return DevSetImage::GetMFIgnoreAt328();
    if (l == Layout::kC) return DevSetImage::GetMFIgnoreAt299();
    const int f = Field(203, 0x06, 1);
    // The codes skip 1: codes 0 and 1 both read as mode 0, code 2 as mode 1 and code 3 as mode 2.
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
        // Only the three modes have a code: another value changes nothing.
        if (v < 0 || v > 2) return 0;
        // The inverse of the getter's mapping: mode 1 is stored as code 2 (bits 0x04) and mode 2
        // as code 3 (bits 0x06), while mode 0 clears both bits.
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
        if (v != 0 && v != 1) return 0;  // no coding: nothing changes
        SetBit(203, 0x40, v == 1);
        // The write-path mask is marked even when keepUnmarked is set. The change is then ready to
        // be written, but does not by itself make IsModified() report anything.
        MarkMasks(kV, 203, 0x40);
    }
    if (keepUnmarked == 0) MarkModified();
    return 0;
}

int CDevSetCtrl::GetScanButtonVRS() {
    const Layout l = LayoutOf();
    if (l == Layout::kB) return DevSetImage::GetMFIgnoreAt203B();
    // These models have no stored bit for the item in this code: it reads as 1 here, and
    // SetScanButtonVRS returns without touching the image or the flag.
    if (l == Layout::kC || (l == Layout::kA && IsDulvaDjDevice())) return 1;
    // The bit has the opposite sense to the value: a set bit 0x10 means 0, so the setter sets it
    // for v == 0.
    return 1 - BitOf(203, 0x10);
}
int CDevSetCtrl::SetScanButtonVRS(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        DevSetImage::SetMFIgnoreAt203B(v);
    } else if (l == Layout::kC || (l == Layout::kA && IsDulvaDjDevice())) {
        return 0;
    } else {
        if (v != 0 && v != 1) return 0;  // no coding: nothing changes
        SetBit(203, 0x10, v == 0);
        MarkMasks(kV, 203, 0x10);
    }
    MarkModified();
    return 0;
}

// Turns a stored retry count into a zero-based index for a list of n entries. A stored 0 stands
// for the model's default count, which differs by layout and model. The layouts also differ in how
// they treat a count beyond the list, so the branches are not interchangeable.
int CDevSetCtrl::GetPickRetry(int n) {
    switch (LayoutOf()) {
    case Layout::kA: {
        int c = Field(329, 0x0F, 0);
        if (c == 0) c = IsGaletDevice() ? 3 : 7;
        // Takes the smallest of the count, the list length and 12, then steps down to an index. A
        // stored 0 outside Galet becomes 7, giving index 6 in a list of 12 but index 4 in a list
        // of 5. With n = 0 the result is -1.
        return std::min(c, std::min(n, 12)) - 1;
    }
    case Layout::kB: {
        int c = Field(197, 0x0F, 0);
        if (c == 0) c = 6;
        return std::min(c, std::min(n, 8)) - 1;
    }
    case Layout::kC: {
        int c = Field(270, 0x0F, 0);
        // Unlike layouts A and B, a count beyond the list is not cut to the last entry but
        // replaced by the default 3, which is index 2 when the list has at least three entries.
        if (c == 0 || c > n) c = 3;
        return std::min(c, std::min(n, 12)) - 1;
    }
    default: {
        int c = Field(197, 0x0F, 0);
        // Must come before the default is filled in: a stored count above n selects the last
        // entry, while a stored 0 passes on to the model default of 3 (index 2) on Vemor or 12
        // (index 11) elsewhere.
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
    // Adds 1 so that code 0 stays reserved for the default: index 0 is stored as 1 and index 11 as
    // 12, which GetPickRetry turns back into the same index.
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
    // On the base place the five-bit code is one more than the list index. Code 0 means the
    // default code 2, so it reads as index 1, and a code beyond the list gives the last entry.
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
        // Stores the index plus one, so a chosen first entry (code 1) stays distinct from the
        // default (code 0).
        Put(207, 0x1F, 0, v + 1);
        MarkMasks(kVX, 207, 0x1F);
    }
    MarkModified();
    return 0;
}

// Works on the same bytes as GetManualTimeout but without the step between code and index on the
// base place. The value is the code itself, capped at n.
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

// Sorts the models into three kinds and so decides what colour code 7 means in GetDropoutColor.
// The Trivo test comes first and settles on kind 0 even if a later test would match, and models
// that match nothing are kind 0 as well.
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
        // The stored codes are not in the order of the returned values: 2 gives 0, 4 gives 1 and 1
        // gives 2. Code 7 gives 4 on kind 1 models and 3 on the others, and any remaining code
        // falls back to 0.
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
        // Layout C uses the second helper for byte 220, while the models that reach the last
        // branch use the first one.
        DevSetImage::SetPowerSWAt220B(v);
    } else if (RztDeviceGroup().IsKemlo()) {
        // Kemlo keeps the switch as a whole byte of its own, and a value other than 0 or 1 leaves
        // that byte as it was.
        if (v == 0 || v == 1) Img()[72] = static_cast<uint8_t>(v);
    } else {
        DevSetImage::SetPowerSWAt220(v);
    }
    MarkModified();
}

int CDevSetCtrl::GetFeedMode() {
    // Layout C is the single exception here: layouts A and B share byte 336 with the base layout.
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
// The place and the write path are chosen together: byte 178 travels on the layout-B path, byte
// 162 on the generation masks. Layouts A and C take the byte 162 branch too.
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
    // Indexed by the three-bit code, so eight entries cover every possible value. Base codes 2 to
    // 6 are the levels 1 to 5; the unused codes 0, 1 and 7 read as the middle level 3.
    static constexpr int kBase[] = {3, 3, 1, 2, 3, 4, 5, 3};
    // Vemor codes sit one higher: 3 to 7 are the levels 1 to 5, so code 4 is level 2 here but
    // level 3 in the base table.
    static constexpr int kVemor[] = {3, 3, 3, 1, 2, 3, 4, 5};
    const bool b = LayoutOf() == Layout::kB;
    const int code = Field(b ? 178 : 162, 0x07, 0);
    return (!b && IsVemorDevice() ? kVemor : kBase)[code];
}
void CDevSetCtrl::SetDenseBackgroundLevel(int v) {
    // The inverse of the getter's tables: level 3 is stored as code 4, or as 5 on Vemor. Level 0
    // stores code 0, which GetDenseBackgroundLevel reports as 3, so 0 does not read back as 0.
    static constexpr int kBase[] = {0, 2, 3, 4, 5, 6};
    static constexpr int kVemor[] = {0, 3, 4, 5, 6, 7};
    // Together with the test for v < 1 below, this keeps the table index within 1 to 5, so
    // negative values never reach the arrays.
    if (v > 5) return;  // beyond the levels a page offers
    const bool b = LayoutOf() == Layout::kB;
    const bool vemor = !b && IsVemorDevice();
    // A level below 1 stores code 0.
    Put(b ? 178 : 162, 0x07, 0, v < 1 ? 0 : (vemor ? kVemor : kBase)[v]);
    if (b)
        DevSetImage::MarkField(DevSetPath::kLayoutB, 178, 0x07);
    else
        MarkMasks(vemor ? kV : kX, 162, 0x07);
    MarkModified();
}

int CDevSetCtrl::GetOverUnderCropLength() {
    static constexpr int kB[] = {4, 5, 6, 7, 4, 3, 2, 1, 4, 5, 6, 7, 4, 3, 2, 1};
    static constexpr int kBase[] = {4, 5, 6, 7, 4, 3, 2, 1, 6, 7, 8, 9, 10, 11, 6, 5};
    // The mask 0x07 drops the top bit of the nibble, so codes 8 to 15 read like 0 to 7 on this
    // layout; the base layout gives those codes lengths of their own.
    if (LayoutOf() == Layout::kB) return kB[Field(129, 0xF0, 4) & 0x07];
    if (IsVemorDevice()) {
        const int b = Img()[161], high = b >> 4, low = b & 0x0F;
        // On Vemor the low nibble counts only when the high nibble is 8: 0x8A is 1, 0x89 is 2,
        // 0x81 is 10 and 0x82 is 11. Otherwise the high nibble alone decides, and unknown codes
        // read as the middle value 6.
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
    // Codes for the lengths 0 to 7. Length 1 is stored as 7 and length 5 as 1, and the getter's
    // tables turn both back. Length 0 stores code 0, which reads as 4.
    static constexpr int kCode[] = {0, 7, 6, 5, 4, 1, 2, 3};
    // Whole-byte codes for the lengths 1 to 11; entry 0 is a filler that the range check keeps out
    // of use. Because the low nibble carries meaning in codes such as 0x8A, the entire byte is
    // replaced and marked with 0xFF.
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
        // The range 0x80 to 0x9F means that the top three bits are 100, whatever the low five bits
        // hold. Those five bits do not belong to this item, and the setter preserves them on this
        // layout.
        return Img()[128] >= 0x80 && Img()[128] <= 0x9F ? 1 : 0;
    }
    const uint8_t b = Img()[160];
    // Vemor has its flag for position 2 in bit 0 of the same byte. It is tested before the range,
    // so it wins if both patterns are present.
    if (IsVemorDevice() && (b & 0x01)) return 2;
    return b >= 0x80 && b <= 0x9F ? 1 : 0;
}
void CDevSetCtrl::SetTabCropPosition(int v) {
    uint8_t* i = Img();
    if (LayoutOf() == Layout::kB) {
        SetBit(177, 0x01, v == 2);
        // Position 2 is held by the flag in byte 177, so the top three bits here are cleared for
        // it just as for 0. From 0x45, v = 1 gives 0x85 and the other values give 0x05.
        i[128] = static_cast<uint8_t>(v == 1 ? (i[128] & 0x1F) | 0x80 : i[128] & 0x1F);
        DevSetImage::MarkField(DevSetPath::kLayoutB, 177, 0x01);
        DevSetImage::MarkField(DevSetPath::kLayoutB, 128, 0xE0);
    } else if (IsVemorDevice()) {
        // Bit 0 is part of the item on Vemor, so positions 0 and 1 clear it with 0x1E: from 0x05,
        // v = 1 gives 0x84 and v = 2 gives 0x05. The mask 0xE1 covers exactly the top three bits
        // and bit 0.
        i[160] = static_cast<uint8_t>(v == 1 ? (i[160] & 0x1E) | 0x80 : v == 2 ? (i[160] & 0x1F) | 0x01 : i[160] & 0x1E);
        MarkMasks(kV, 160, 0xE1);
    } else {
        // There is no position 2 in this coding, so any value but 1 just clears the top three
        // bits.
        i[160] = static_cast<uint8_t>(v == 1 ? (i[160] & 0x1F) | 0x80 : i[160] & 0x1F);
        MarkMasks(kX, 160, 0xE0);
    }
    MarkModified();
}

// Each model family has its own set of modes: 1 to 3 on Vemor and layout C, 4 on the Xantu group
// and 11 on layout B, with 0 for off or an unknown code. SetOverscanControl tests the families in
// the same order.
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
// Takes a mode as GetOverscanMode returns it, not the 0 or 1 of GetOverscanControl. Passing the
// latter back would turn mode 3 (code 0x88) into mode 1 (code 0x80) on Vemor and layout C.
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
        // Models with no overscan coding leave here, before the modified flag is raised.
        return;
    }
    MarkModified();
}

// ---- items at the same place on every model ----

namespace {

// A 0/1 bit whose setter takes 0 or 1 and refuses the rest.
int SetStrictBit(CDevSetCtrl& c, int b, uint8_t bit, int v, unsigned masks = kNone) {
    // The check comes first, so a refused value leaves the image, the write masks and the modified
    // flag as they were.
    if (v != 0 && v != 1) return -1;
    SetBit(b, bit, v == 1);
    MarkMasks(masks, b, bit);
    c.MarkModified();
    return 0;
}
// On/off 1/2: 1 = bit set. The strict form refuses the other values with
// -1; the plain one changes nothing for them.
int GetOnOff(int b, uint8_t bit) { return BitOf(b, bit) ? 1 : 2; }
int SetOnOff(CDevSetCtrl& c, int b, uint8_t bit, int v, bool strict = false) {
    // Values are 1 for on and 2 for off, so 0 is not a way to say off here: it is refused like any
    // other value.
    if (v != 1 && v != 2) return strict ? -1 : 0;
    SetBit(b, bit, v == 1);
    c.MarkModified();
    return 0;
}
int32_t Be32(int b) {
    const uint8_t* i = Img() + b;
    // Each byte is widened to uint32_t before the shift, because shifting an int left by 24 could
    // run into its sign bit. A first byte of 0x80 or more gives a negative result, which
    // GetEndorserInitialCounter reports as 0.
    return static_cast<int32_t>((uint32_t(i[0]) << 24) | (uint32_t(i[1]) << 16) | (uint32_t(i[2]) << 8) | i[3]);
}

}  // namespace

int CDevSetCtrl::GetEndorserOnOff() { return BitOf(33, 0x20); }
int CDevSetCtrl::SetEndorserOnOff(int v) { return SetStrictBit(*this, 33, 0x20, v); }
int CDevSetCtrl::GetEndorserDigitMode() { return BitOf(35, 0x40); }
int CDevSetCtrl::SetEndorserDigitMode(int v) { return SetStrictBit(*this, 35, 0x40, v); }
int CDevSetCtrl::GetEndorserEmptyReset() { return GetOnOff(34, 0x20); }
int CDevSetCtrl::SetEndorserEmptyReset(int v) { return SetOnOff(*this, 34, 0x20, v, true); }

int CDevSetCtrl::GetEndorserInitialCounter() {
    const int32_t v = Be32(198);
    if (v < 0) return 0;
    // The limit follows the digit mode: 0xFFFFFF when its bit is set, 99999 when it is clear. It
    // is applied on reading because changing the mode does not rewrite the counter already stored
    // in bytes 198 to 201.
    return GetEndorserDigitMode() ? std::min<int32_t>(v, 0xFFFFFF) : std::min<int32_t>(v, 99999);
}
int CDevSetCtrl::SetEndorserInitialCounter(int a) {
    // Compares the request with the raw stored number, before any limit is applied, so setting the
    // same number again does not mark the image.
    if (a == Be32(198)) return 0;
    // The limit comes from the digit mode now in the image, so the mode has to be set before the
    // counter. With the bit clear, 120000 is stored as 99999; negative requests become 0.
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
    // Each byte holds two values, the first in the low nibble: a = 1 and b = 2 give 0x21 in byte
    // 184, while c and d share byte 185 in the same way. Bits above the low four are dropped.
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
    // Column 8 of the model table gives the byte that holds this bit. A negative entry means the
    // model names none, and byte 202 is used; the setter has to resolve it the same way.
    const int32_t b = GetModelTableValue(8);
    return BitOf(b < 0 ? 202 : b, 0x08);
}
int CDevSetCtrl::SetJpegCompression(int v) {
    // Filters bad values before SetStrictBit sees them, so this setter answers them with 0 where
    // the other strict ones return -1.
    if (v != 0 && v != 1) return 0;  // no coding: nothing changes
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
// Reads the same two bits as GetPickSpeed under another coding: code 2 is 1 here but 2 there, and
// code 3 is 2 here but 0 there. Writing one item therefore changes what the other reports.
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
// A stored 0 means nothing was chosen and reads as the default 5.
int CDevSetCtrl::GetColorDetection() { return Img()[194] == 0 ? 5 : Img()[194]; }
int CDevSetCtrl::SetColorDetection(int v) {
    const uint8_t b = static_cast<uint8_t>(v & 0xFF);
    // Compares stored bytes, not reported values. Setting 5 over a stored 0 writes the byte and
    // marks the image, although the getter gives 5 both before and after.
    if (Img()[194] == b) return 0;
    Img()[194] = b;
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetPanelSetting() { return BitOf(195, 0x08); }
int CDevSetCtrl::SetPanelSetting(int v) { return SetStrictBit(*this, 195, 0x08, v); }
int CDevSetCtrl::GetManualFeedMF() { return BitOf(212, 0x04); }
int CDevSetCtrl::SetManualFeedMF(int v) { return SetStrictBit(*this, 212, 0x04, v); }
// A stored 0 stands for the default of 60. The setter keeps the low byte of v, so 0 and 256 both
// store 0 and read back as 60.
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
    // Codes 2 to 4 are the values 1 to 3, and every other code reads as 0. The setter adds 1 in
    // the same way, so code 1 is never written.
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
    // Compares the masked bits in place: 0x20 is 1 and 0x40 is 2. Both bits together have no
    // meaning here and read as 0; the setter cannot produce them, since it accepts 0 to 2.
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
// The return value runs the other way from most setters here: 1 means the bit was stored, 0 that v
// was neither 0 nor 1 and nothing changed.
int CDevSetCtrl::SetMultiFeedStop(int v) {
    if (v != 0 && v != 1) return 0;
    SetBit(203, 0x20, v == 1);
    MarkModified();
    return 1;
}
int CDevSetCtrl::GetMFRetries() {
    const int f = Img()[355] & 0x0F;
    // The counts 1, 2, 3 and 8 are the ones the item knows. Any other stored code, 0 included,
    // reads as 1, and the setter leaves the field alone for any other value.
    return f == 2 || f == 3 || f == 8 ? f : 1;
}
void CDevSetCtrl::SetMFRetries(int v) {
    if (v == 1 || v == 2 || v == 3 || v == 8) Put(355, 0x0F, 0, v);
    MarkMasks(kV, 355, 0x0F);
    MarkModified();
}
int CDevSetCtrl::GetStaple() { return BitOf(354, 0x08); }
void CDevSetCtrl::SetStaple(int v) {
    SetBit(354, 0x08, v != 0);  // any value but 0 switches the detection off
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
// Maps the items 1 to 9 onto three groups of three bytes, with the groups four bytes apart: k = 4
// gives 368 + 4 + 0 = 372 and k = 9 gives 368 + 8 + 2 = 378. The skipped fourth bytes 371, 375 and
// 379 hold the levels read by GetMultiDropoutLevel. An item outside the range gives -1, which
// callers must test before indexing.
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

// The bits say disabled, so a set bit reads as 0. Buttons other than 0 and 5 have no bit and count
// as enabled.
int CDevSetCtrl::IsPanelButtonEnabled(int button) {
    if (button == 0) return BitOf(177, 0x01) ? 0 : 1;
    if (button == 5) return BitOf(177, 0x20) ? 0 : 1;
    return 1;
}
int CDevSetCtrl::SetPanelButtonEnabled(int button, int enabled) {
    // Answers 1 for a button without a bit, the same as for a stored change, and leaves the image
    // unmarked.
    if (button != 0 && button != 5) return 1;
    const uint8_t bit = button == 0 ? 0x01 : 0x20;
    SetBit(177, bit, enabled == 0);
    MarkMasks(kV, 177, bit);
    MarkModified();
    return 1;
}

int CDevSetCtrl::IsImprinterPresent() {
    const RztDeviceID id(CurrentProductName().c_str());
    // Presence is shown by any of the top three bits of VPD byte 92. The four models named below
    // may show it in byte 93 instead, so the two bytes are combined before the 0xE0 test; on other
    // models byte 93 is not consulted.
    int bits = m_vpd[92];
    if (id.IsModel(model::Xantu) || id.IsModel(model::Rasko) || id.IsModel(model::Vemor) ||
        id.IsModel(model::VemorLower))
        bits |= m_vpd[93];
    return (bits & 0xE0) ? 1 : 0;
}

// ---- sensors, cycles, protection and the remaining layout items ----

namespace {

// Marks the field on the write path that belongs to the given layout. kBase matches none of the
// tests, so passing it marks nothing; base items are marked through MarkMasks instead.
void MarkLayout(Layout l, int b, uint8_t bits) {
    if (l == Layout::kA) DevSetImage::MarkField(DevSetPath::kLayoutA, b, bits);
    if (l == Layout::kB) DevSetImage::MarkField(DevSetPath::kLayoutB, b, bits);
    if (l == Layout::kC) DevSetImage::MarkField(DevSetPath::kLayoutC, b, bits);
}

// Layout A for the sensor items: the layout-A models and Hesko.
Layout SensorLayout() {
    const Layout l = LayoutOf();
    if (l == Layout::kBase && RztDeviceGroup().IsHesko()) return Layout::kA;
    return l;
}

int Be16(int b) { return (Img()[b] << 8) | Img()[b + 1]; }
void PutBe16(int b, int v) {
    Img()[b] = static_cast<uint8_t>(v >> 8);
    Img()[b + 1] = static_cast<uint8_t>(v);
}
// Writes the highest byte first, the order in which CycleC puts the number together again.
void PutBe32(int b, uint32_t v) {
    uint8_t* i = Img() + b;
    i[0] = uint8_t(v >> 24), i[1] = uint8_t(v >> 16), i[2] = uint8_t(v >> 8), i[3] = uint8_t(v);
}

// The Xantu model with the capital prefix before firmware 0Q30.
bool IsEarlyXantu() {
    const RztDeviceID id(CurrentProductName().c_str());
    if (!id.IsModel(model::Xantu)) return false;
    ICurrentDeviceInfo* cur = PanelDeviceCollection() ? PanelDeviceCollection()->GetCurrent() : nullptr;
    // Without a current device or a panel locker the revision counts as "0000", which sorts before
    // "0Q30", so an unidentified Xantu is treated as early.
    const char* fw = cur && ThePanelFrameHasLocker() ? cur->GetFirmwareVersion() : "0000";
    // A plain character comparison, enough for revision texts of equal form: "0M99" is early,
    // while "0Q30" itself is not.
    return std::string(fw).compare("0Q30") < 0;
}

}  // namespace

int CDevSetCtrl::GetSensorPosiEnabled(int sensor) {
    switch (SensorLayout()) {
    case Layout::kB: return BitOf(192, 0x20);
    case Layout::kA: return BitOf(224, 0x80);
    case Layout::kC: return BitOf(284, 0x20);
    // On the base layout the three sensors have neighbouring bits, 0x40, 0x20 and 0x10 for sensors
    // 0, 1 and 2. The other layouts have one sensor and ignore the argument.
    default: return sensor >= 0 && sensor <= 2 ? BitOf(192, static_cast<uint8_t>(0x40 >> sensor)) : 0;
    }
}
int CDevSetCtrl::SetSensorPosiEnabled(int sensor, int v) {
    const Layout l = SensorLayout();
    if (l == Layout::kBase) {
        if (sensor < 0 || sensor > 2 || (v != 0 && v != 1)) return -1;
        SetBit(192, static_cast<uint8_t>(0x40 >> sensor), v == 1);
    } else {
        const int b = l == Layout::kB ? 192 : l == Layout::kA ? 224 : 284;
        const uint8_t bit = l == Layout::kA ? 0x80 : 0x20;
        SetBit(b, bit, v == 1);
        MarkLayout(l, b, bit);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetSensorPosiStart(int sensor) {
    switch (SensorLayout()) {
    // Positions are stored in steps of two, so an odd value loses its last unit: 51 is stored as
    // 25 and reads back as 50. Byte 187 is also the base layout's place for sensor 1.
    case Layout::kB: return Img()[187] * 2;
    case Layout::kA: return Img()[225] * 2;
    case Layout::kC: return Be16(274) * 2;
    // An unknown sensor number is read as sensor 0 here, whereas the setter refuses it with -1.
    default: return Img()[186 + (sensor >= 0 && sensor <= 2 ? sensor : 0)] * 2;
    }
}
int CDevSetCtrl::SetSensorPosiStart(int sensor, int v) {
    const Layout l = SensorLayout();
    switch (l) {
    case Layout::kB: Img()[187] = static_cast<uint8_t>(v / 2), MarkLayout(l, 187, 0xFF); break;
    case Layout::kA: Img()[225] = static_cast<uint8_t>(v / 2), MarkLayout(l, 225, 0xFF); break;
    case Layout::kC: PutBe16(274, v / 2), MarkLayout(l, 274, 0xFF); break;
    default: {
        if (sensor < 0 || sensor > 2) return -1;
        const uint8_t b = static_cast<uint8_t>(v / 2);
        if (Img()[186 + sensor] == b) return 0;
        Img()[186 + sensor] = b;
    }
    }
    MarkModified();
    return 0;
}

// The image holds a start and a length, not an end. A start of 25 and a length of 10 give an end
// of 70, and moving the start alone to 30 shifts the end to 80.
int CDevSetCtrl::GetSensorPosiEnd(int sensor) {
    switch (SensorLayout()) {
    case Layout::kB: return (Img()[187] + Img()[190]) * 2;
    case Layout::kA: return (Img()[225] + Img()[227]) * 2;
    case Layout::kC: return (Be16(274) + Be16(280)) * 2;
    default: {
        const int s = sensor >= 0 && sensor <= 2 ? sensor : 0;
        return (Img()[186 + s] + Img()[189 + s]) * 2;
    }
    }
}
// Stores the distance from the start already in the image, so the start has to be set first: with
// a start of 50 (stored 25), an end of 70 is stored as 35 - 25 = 10. The end must not lie before
// the start, since the unsigned field would wrap.
int CDevSetCtrl::SetSensorPosiEnd(int sensor, int v) {
    const Layout l = SensorLayout();
    switch (l) {
    case Layout::kB: Img()[190] = static_cast<uint8_t>(v / 2 - Img()[187]), MarkLayout(l, 190, 0xFF); break;
    case Layout::kA: Img()[227] = static_cast<uint8_t>(v / 2 - Img()[225]), MarkLayout(l, 227, 0xFF); break;
    case Layout::kC: PutBe16(280, v / 2 - Be16(274)), MarkLayout(l, 280, 0xFF); break;
    default: {
        if (sensor < 0 || sensor > 2) return -1;
        const uint8_t b = static_cast<uint8_t>(v / 2 - Img()[186 + sensor]);
        if (Img()[189 + sensor] == b) return 0;
        Img()[189 + sensor] = b;
    }
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetMFIgnoreRemember() {
    const Layout l = LayoutOf();
    // Dulva Dj and Galet are tested by model, because the entry group shares layout A but does not
    // have this item at byte 328.
    if (IsDulvaDjDevice() || IsGaletDevice()) return DevSetImage::GetMFIgnoreAt328C();
    if (l == Layout::kB) return DevSetImage::GetMFIgnoreAt203D();
    // The same bit as GetMFMemory with the opposite sense: a set bit means that nothing is
    // remembered.
    if (IsVemorDevice()) return 1 - BitOf(203, 0x80);
    if (IsXantuGroup()) {
        const RztDeviceID id(CurrentProductName().c_str());
        // Within the Xantu group the item exists on Rasko and on Xantu from firmware 0Q30 on. The
        // others report 0, and the setter leaves their image untouched.
        if (IsEarlyXantu() || !(id.IsModel(model::Xantu) || id.IsModel(model::Rasko))) return 0;
        return 1 - BitOf(203, 0x80);
    }
    if (l == Layout::kC) return DevSetImage::GetMFIgnoreAt299C();
    return 0;
}
int CDevSetCtrl::SetMFIgnoreRemember(int v) {
    const Layout l = LayoutOf();
    if (IsDulvaDjDevice() || IsGaletDevice()) {
        DevSetImage::SetMFIgnoreAt328C(v);
    } else if (l == Layout::kB) {
        DevSetImage::SetMFIgnoreAt203D(v);
    } else if (IsVemorDevice()) {
        SetBit(203, 0x80, v == 0);
        MarkMasks(kV, 203, 0x80);
    } else if (IsXantuGroup()) {
        const RztDeviceID id(CurrentProductName().c_str());
        if (IsEarlyXantu() || !(id.IsModel(model::Xantu) || id.IsModel(model::Rasko))) return 0;
        if (v != 0 && v != 1) return -1;
        SetBit(203, 0x80, v == 0);
    } else if (l == Layout::kC) {
        DevSetImage::SetMFIgnoreAt299C(v);
    } else {
        return 0;
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetMFIgnore() {
    if (LayoutOf() == Layout::kC) return BitOf(299, 0x20);
    // On Vemor this is the same bit that GetMultiFeedStop reads, so the two items always agree
    // there. Models outside Vemor and layout C have no place for it and read as 0.
    return IsVemorDevice() ? BitOf(203, 0x20) : 0;
}
int CDevSetCtrl::SetMFIgnore(int v) {
    if (LayoutOf() == Layout::kC) {
        SetBit(299, 0x20, v == 1);
        MarkLayout(Layout::kC, 299, 0x20);
    } else if (IsVemorDevice()) {
        SetBit(203, 0x20, v == 1);
        MarkMasks(kV, 203, 0x20);
    }
    MarkModified();
    return 1;
}

namespace {
// A layout-C cycle stored as a sheet count (the bits of `topMask` in its
// first byte): count / unit when it lies within [unit, high], else the model
// table's column.
int CycleC(int b, uint32_t unit, uint32_t high, uint32_t topMask, int column) {
    const uint32_t v = ((uint32_t(Img()[b]) << 24) & topMask) | (uint32_t(Img()[b + 1]) << 16) |
                       (uint32_t(Img()[b + 2]) << 8) | Img()[b + 3];
    // Converts a sheet count into the units a page shows: with a unit of 10000, 50000 gives 5 and
    // 25000 is rounded down to 2. A count below one unit or above the limit is not trusted, and
    // the model table supplies the value.
    if (v != 0 && v >= unit && v <= high) return static_cast<int>(v / unit);
    return GetModelTableValue(column);
}
}  // namespace

int CDevSetCtrl::GetRollerCycleC() {
    switch (LayoutOf()) {
    case Layout::kB: return Img()[198] == 0 ? 25 : Img()[198];
    case Layout::kA: return Img()[41] == 0 ? (IsGaletDevice() ? 10 : 20) : Img()[41];
    case Layout::kC: return CycleC(468, 10000, 2550000, 0xFF000000u, 1);
    default: {
        // On the base layout the model table comes before the image: byte 198 is consulted only
        // when the table has -1 for this model, and a 0 there means the default of 60.
        const int32_t t = GetModelTableValue(1);
        if (t != -1) return t;
        return Img()[198] == 0 ? 60 : Img()[198];
    }
    }
}
int CDevSetCtrl::SetRollerCycleC(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kC) {
        // Layout C stores sheets instead of units: v = 25 becomes 250000, the bytes 00 03 D0 90.
        // MarkField works on one byte at a time, so each of the four is marked on its own.
        PutBe32(468, static_cast<uint32_t>(v) * 10000u);
        MarkLayout(l, 468, 0xFF), MarkLayout(l, 469, 0xFF), MarkLayout(l, 470, 0xFF), MarkLayout(l, 471, 0xFF);
    } else {
        const int b = l == Layout::kA ? 41 : 198;
        Img()[b] = static_cast<uint8_t>(v);
        MarkLayout(l, b, 0xFF);
    }
    MarkModified();
    return 0;
}
// Works like GetRollerCycleC one item further on, with its own bytes, column 0 of the model table
// and a Galet default of 5 instead of 10.
int CDevSetCtrl::GetRollerCycleD() {
    switch (LayoutOf()) {
    case Layout::kB: return Img()[199] == 0 ? 25 : Img()[199];
    case Layout::kA: return Img()[42] == 0 ? (IsGaletDevice() ? 5 : 20) : Img()[42];
    case Layout::kC: return CycleC(464, 10000, 2550000, 0xFF000000u, 0);
    default: {
        const int32_t t = GetModelTableValue(0);
        if (t != -1) return t;
        return Img()[199] == 0 ? 60 : Img()[199];
    }
    }
}
int CDevSetCtrl::SetRollerCycleD(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kC) {
        PutBe32(464, static_cast<uint32_t>(v) * 10000u);
        MarkLayout(l, 464, 0xFF), MarkLayout(l, 465, 0xFF), MarkLayout(l, 466, 0xFF), MarkLayout(l, 467, 0xFF);
    } else {
        const int b = l == Layout::kA ? 42 : 199;
        Img()[b] = static_cast<uint8_t>(v);
        MarkLayout(l, b, 0xFF);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetCleaningTerm() {
    // The mask 0x0F000000 leaves the upper four bits of byte 472 out of the count. The unit is
    // 1000 sheets, so 12000 reads as 12, and counts above 255000 fall back to column 7 of the
    // table.
    if (LayoutOf() == Layout::kC) return CycleC(472, 1000, 255000, 0x0F000000u, 7);
    return Img()[183] == 0 ? 10 : Img()[183];
}
void CDevSetCtrl::SetCleaningTerm(int v) {
    if (LayoutOf() == Layout::kC) {
        PutBe32(472, static_cast<uint32_t>(v) * 1000u);
        for (int b = 472; b < 476; ++b) MarkLayout(Layout::kC, b, 0xFF);
    } else {
        Img()[183] = static_cast<uint8_t>(v);  // always taken on the write paths
    }
    MarkModified();
}
int CDevSetCtrl::GetCleaningTermEnabled() { return BitOf(LayoutOf() == Layout::kC ? 424 : 49, 0x80); }
void CDevSetCtrl::SetCleaningTermEnabled(int v) {
    const Layout l = LayoutOf();
    const int b = l == Layout::kC ? 424 : 49;
    SetBit(b, 0x80, v != 0);
    // Layouts B and C have a write path of their own for this bit, while layout A and the base
    // layout use the generation masks. The literal 49 is right in that branch, since b differs
    // from it only on layout C.
    if (l == Layout::kB || l == Layout::kC)
        MarkLayout(l, b, 0x80);
    else
        MarkMasks(kVX, 49, 0x80);
    MarkModified();
}

int CDevSetCtrl::GetAutoCropBoundary() {
    const Layout l = LayoutOf();
    if (l == Layout::kB) return BitOf(182, 0x80);
    // Vemor and Dulva Dj store the opposite of the value, the other models the value itself. The
    // setter repeats each inversion, so the two methods must be changed together.
    if (IsVemorDevice()) return 1 - BitOf(182, 0x80);
    if (IsDulvaZDevice()) return BitOf(338, 0x80);
    if (IsDulvaDjDevice()) return 1 - BitOf(338, 0x80);
    if (IsXantuGroup()) {
        const RztDeviceID id(CurrentProductName().c_str());
        if (IsEarlyXantu()) return BitOf(182, 0x80);
        if (id.IsModel(model::Xantu) || id.IsModel(model::Rasko))
            return BitOf(182, 0x02) ? 3 : BitOf(182, 0x80) ? 1 : 0;
        return 0;
    }
    if (l == Layout::kC) return BitOf(292, 0x80);
    return BitOf(182, 0x80);
}
int CDevSetCtrl::SetAutoCropBoundary(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kB) {
        SetBit(182, 0x80, v == 1);
        MarkLayout(l, 182, 0x80);
        MarkModified();
        // On layout B the result is the value passed in, not 0, so a return of 1 there is not an
        // error.
        return v;
    }
    if (IsVemorDevice()) {
        if (v != 0 && v != 1) return -1;
        SetBit(182, 0x80, v == 0);
        MarkMasks(kV, 182, 0x80);
    } else if (IsDulvaZDevice() || IsDulvaDjDevice()) {
        SetBit(338, 0x80, IsDulvaZDevice() ? v == 1 : v == 0);
        MarkLayout(Layout::kA, 338, 0x80);
    } else if (IsXantuGroup()) {
        const RztDeviceID id(CurrentProductName().c_str());
        // Marks the one generation-A path that fits the model, A2 for Rasko and A1 for the rest,
        // where MarkMasks(kX, ...) would mark both.
        const DevSetPath mask = id.IsModel(model::Rasko) ? DevSetPath::kGenerationA2 : DevSetPath::kGenerationA1;
        if (IsEarlyXantu()) {
            if (v != 0 && v != 1) return -1;
            SetBit(182, 0x80, v == 1);
            DevSetImage::MarkField(DevSetPath::kGenerationA1, 182, 0x80);
        } else if (id.IsModel(model::Xantu) || id.IsModel(model::Rasko)) {
            // The two bits exclude each other: 1 sets 0x80 alone, 3 sets 0x02 alone, and any other
            // value clears both. The mask 0x82 covers the pair, so a cleared bit is written as
            // well.
            SetBit(182, 0x80, v == 1);
            SetBit(182, 0x02, v == 3);
            DevSetImage::MarkField(mask, 182, 0x82);
        }
    } else if (l == Layout::kC) {
        SetBit(292, 0x80, v == 1);
        MarkLayout(l, 292, 0x80);
    } else {
        if (v != 0 && v != 1) return -1;
        SetBit(182, 0x80, v == 1);
        MarkMasks(kX, 182, 0x80);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetPaperProtection() {
    const Layout l = LayoutOf();
    if (l == Layout::kA && IsDulvaDjDevice()) return BitOf(337, 0x02);
    if (l == Layout::kC) {
        const int p = BitOf(289, 0x02), q = BitOf(334, 0x02);
        // Two bits in separate bytes form the value, and their coding is not binary: p alone is 0,
        // neither is 1, both are 2 and q alone is 3. Cleared bytes therefore read as 1, not 0.
        return p && !q ? 0 : !p && !q ? 1 : p && q ? 2 : 3;
    }
    return BitOf(353, 0x08);
}
void CDevSetCtrl::SetPaperProtection(int v) {
    const Layout l = LayoutOf();
    if (l == Layout::kA && IsDulvaDjDevice()) {
        SetBit(337, 0x02, v == 1);
        MarkLayout(l, 337, 0x02);
    } else if (l == Layout::kC) {
        // The inverse of the getter's decoding, indexed by the value: 0 sets p alone, 1 clears
        // both, 2 sets both and 3 sets q alone. The range check keeps other values away from the
        // arrays.
        static constexpr bool kP[] = {true, false, true, false}, kQ[] = {false, false, true, true};
        if (v >= 0 && v <= 3) SetBit(289, 0x02, kP[v]), SetBit(334, 0x02, kQ[v]);
        MarkLayout(l, 289, 0x02);
        MarkLayout(l, 334, 0x02);
    } else {
        SetBit(353, 0x08, v == 1);
        MarkMasks(kV, 353, 0x08);
    }
    MarkModified();
}

int CDevSetCtrl::GetPPDetection() {
    // Dulva Dj alone uses byte 345; the other models, layout C included, use byte 353. Layout C
    // also has the separate pair of items handled by GetPPDetectionEx.
    const int b = LayoutOf() == Layout::kA && IsDulvaDjDevice() ? 345 : 353;
    const int f = Img()[b] & 0x03;
    return f == 1 || f == 2 ? f : 0;
}
void CDevSetCtrl::SetPPDetection(int v) {
    const bool a = LayoutOf() == Layout::kA && IsDulvaDjDevice();
    const int b = a ? 345 : 353;
    if (v >= 0 && v <= 2) Put(b, 0x03, 0, v);
    if (a)
        MarkLayout(Layout::kA, 345, 0x03);
    else
        MarkMasks(kV, 353, 0x03);
    MarkModified();
}
int CDevSetCtrl::GetPPDetectionEx(int which) {
    if (LayoutOf() != Layout::kC) return 0;
    const int f = Img()[which == 0 ? 290 : 335] & 0x03;
    // The coding differs from GetPPDetection: value 2 is stored as 3 here, and a stored 2 reads as
    // 0. Any non-zero `which` selects the second byte, 335.
    return f == 1 ? 1 : f == 3 ? 2 : 0;
}
void CDevSetCtrl::SetPPDetectionEx(int v, int which) {
    if (LayoutOf() == Layout::kC) {
        const int b = which == 0 ? 290 : 335;
        if (v >= 0 && v <= 2) Put(b, 0x03, 0, v == 2 ? 3 : v);
        MarkLayout(Layout::kC, b, 0x03);
    }
    MarkModified();
}

int CDevSetCtrl::GetMaintenanceTermEnabled() { return BitOf(LayoutOf() == Layout::kC ? 307 : 360, 0x80); }
void CDevSetCtrl::SetMaintenanceTermEnabled(int v) {
    const bool c = LayoutOf() == Layout::kC;
    SetBit(c ? 307 : 360, 0x80, v == 1);
    if (c)
        MarkLayout(Layout::kC, 307, 0x80);
    else
        MarkMasks(kV, 360, 0x80);
    MarkModified();
}
int CDevSetCtrl::GetMaintenanceTerm() {
    // The term shares its byte with the enable bit 0x80, so it is masked to its own six bits. A
    // stored 0 means the default of 12. The setters mark 0x80 and 0x3F separately, so each item
    // can be changed without the other.
    const int f = Img()[LayoutOf() == Layout::kC ? 307 : 360] & 0x3F;
    return f == 0 ? 12 : f;
}
void CDevSetCtrl::SetMaintenanceTerm(int v) {
    const bool c = LayoutOf() == Layout::kC;
    Put(c ? 307 : 360, 0x3F, 0, v);
    if (c)
        MarkLayout(Layout::kC, 307, 0x3F);
    else
        MarkMasks(kV, 360, 0x3F);
    MarkModified();
}

int CDevSetCtrl::GetPickSpeed2() {
    // Layout C knows two speeds, so just code 2 counts and a request for 2 is stored as 0 by the
    // setter. The other layouts use the bits and coding of GetThinPaper2.
    if (LayoutOf() == Layout::kC) return Field(269, 0x30, 4) == 2 ? 1 : 0;
    const int f = Field(193, 0x30, 4);
    return f == 2 ? 1 : f == 3 ? 2 : 0;
}
int CDevSetCtrl::SetPickSpeed2(int v) {
    if (LayoutOf() == Layout::kC) {
        Put(269, 0x30, 4, v == 1 ? 2 : 0);
        MarkLayout(Layout::kC, 269, 0x30);
    } else {
        Put(193, 0x30, 4, v == 1 ? 2 : v == 2 ? 3 : 0);
        MarkMasks(kVX, 193, 0x30);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetKouchiMode() {
    const Layout l = LayoutOf();
    // Stored with the opposite sense, so a set bit reads as 0. Models outside the entry group and
    // layout C have no bit and always report 1.
    if (l == Layout::kA && RztDeviceGroup().IsEntryGroup()) return 1 - BitOf(335, 0x80);
    if (l == Layout::kC) return 1 - BitOf(338, 0x80);
    return 1;
}
int CDevSetCtrl::SetKouchiMode(int v) {
    const Layout l = LayoutOf();
    // The value is checked before the model, so a bad value gives -1 even on models that lack the
    // item; a good value gives 0 there and changes nothing.
    if (v != 0 && v != 1) return -1;
    if (l == Layout::kA && RztDeviceGroup().IsEntryGroup())
        SetBit(335, 0x80, v == 0);
    else if (l == Layout::kC)
        SetBit(338, 0x88, v == 0);
    else
        return 0;
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetScsiBusWidth() { return BitOf(182, 0x08); }
int CDevSetCtrl::SetScsiBusWidth(int v) {
    if (v != 0 && v != 1) return -1;
    SetBit(182, 0x08, v == 1);
    if (LayoutOf() == Layout::kB)
        MarkLayout(Layout::kB, 182, 0x08);
    else
        MarkMasks(kVX, 182, 0x08);
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetTatesujiDetection() { return 1 - BitOf(339, 0x80); }
int CDevSetCtrl::SetTatesujiDetection(int v) {
    if (v == 0 || v == 1) SetBit(339, 0x80, v == 0);  // another value leaves the bit
    MarkLayout(LayoutOf() == Layout::kC ? Layout::kC : Layout::kBase, 339, 0x80);
    MarkModified();
    return 0;
}
int CDevSetCtrl::GetTatesujiLevel() {
    const int b = Img()[340];
    // Reduces the byte to the three levels SetTatesujiLevel can store. 1 to 64 count as 64 and 192
    // upward as 192, while 0 and the gap from 65 to 191 read as 0.
    return b >= 1 && b <= 64 ? 64 : b >= 192 ? 192 : 0;
}
int CDevSetCtrl::SetTatesujiLevel(int v) {
    if (v == 0 || v == 64 || v == 192) Img()[340] = static_cast<uint8_t>(v);
    MarkLayout(LayoutOf() == Layout::kC ? Layout::kC : Layout::kBase, 340, 0xFF);
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetPickPressure() {
    const int f = Img()[41] & 0x03;
    // Codes 1 and 3 both read as 1. The setter in turn stores 1 for any value other than 0 and 2,
    // so code 3 is not written back.
    return f == 0 ? 0 : f == 2 ? 2 : 1;
}
void CDevSetCtrl::SetPickPressure(int v) {
    Put(41, 0x03, 0, v == 0 ? 0 : v == 2 ? 2 : 1);
    MarkLayout(Layout::kB, 41, 0x03);
    MarkModified();
}

int CDevSetCtrl::GetAlarmB() { return BitOf(182, 0x10); }
int CDevSetCtrl::SetAlarmB(int v) {
    // Vemor takes any non-zero value as on, while the other models accept just 0 and 1 and return
    // -1 for the rest. The write path differs too: V for Vemor, X for the others.
    if (IsVemorDevice()) {
        SetBit(182, 0x10, v != 0);
        MarkMasks(kV, 182, 0x10);
    } else {
        if (v != 0 && v != 1) return -1;
        SetBit(182, 0x10, v == 1);
        MarkMasks(kX, 182, 0x10);
    }
    MarkModified();
    return 0;
}

int CDevSetCtrl::GetStaplePosition() {
    const int f = Img()[354] & 0x03;
    return f == 1 || f == 2 ? f : 0;
}
void CDevSetCtrl::SetStaplePosition(int v) {
    if (v >= 0 && v <= 2) Put(354, 0x03, 0, v);
    MarkMasks(kV, 354, 0x03);
    MarkModified();
}
int CDevSetCtrl::GetStaplePosition2() {
    // The second position sits in bits 4 and 5 of the byte whose low two bits hold the first one.
    // The separate masks 0x03 and 0x30 keep the two items, and the bit 0x08 of GetStaple,
    // independent.
    const int f = Field(354, 0x30, 4);
    return f == 1 || f == 2 ? f : 0;
}
void CDevSetCtrl::SetStaplePosition2(int v) {
    if (v >= 0 && v <= 2) Put(354, 0x30, 4, v);
    MarkMasks(kV, 354, 0x30);
    MarkModified();
}

// Byte 166 serves several items: bit 0x80 is the overall switch, 0x10, 0x20 and 0x40 are the
// colours 1 to 3 read here, and 0x01, 0x02 and 0x04 are the flags set by SetMultiDropoutColorFlag.
int CDevSetCtrl::GetMultiDropoutColor(int k) { return k >= 1 && k <= 3 ? BitOf(166, static_cast<uint8_t>(1 << (3 + k))) : 0; }
int CDevSetCtrl::SetMultiDropoutColor(int k, int v) {
    if (k < 1 || k > 3) return 0;
    const uint8_t bit = static_cast<uint8_t>(1 << (3 + k));
    SetBit(166, bit, v != 0);
    MarkMasks(kV, 166, bit);
    MarkModified();
    return 0;
}
// Takes no value because it can only set the flag: k = 1, 2 and 3 set the bits 0x01, 0x02 and
// 0x04. A k outside the range changes nothing.
int CDevSetCtrl::SetMultiDropoutColorFlag(int k) {
    if (k < 1 || k > 3) return 0;
    const uint8_t bit = static_cast<uint8_t>(1 << (k - 1));
    SetBit(166, bit, true);
    MarkMasks(kV, 166, bit);
    MarkModified();
    return 0;
}
// Reads the fourth byte of each group laid out by MultiDropoutByte: 371, 375 and 379 for k = 1, 2
// and 3. Another k gives 0, and the setter then stores no level.
int CDevSetCtrl::GetMultiDropoutLevel(int k) { return k >= 1 && k <= 3 ? Img()[371 + (k - 1) * 4] : 0; }
int CDevSetCtrl::SetMultiDropoutLevel(int k, int v) {
    if (k >= 1 && k <= 3) {
        Img()[371 + (k - 1) * 4] = static_cast<uint8_t>(v);
        MarkMasks(kV, 371 + (k - 1) * 4, 0xFF);
    }
    MarkModified();
    return 0;
}
