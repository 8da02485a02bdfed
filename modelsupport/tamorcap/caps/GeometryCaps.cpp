// Page geometry: physical and minimum sizes, supported sizes, frames, the
// frame count, orientation, rotation and flip rotation; and the scaling
// capabilities, which present the resolutions against the base resolution.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "modelsupport/tamorcap/caps/BuildData.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ResolutionCaps.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

double CurrentXResolution() {
    const CResolutionCapability* x = ResolutionCap(ICAP_XRESOLUTION);
    return x != nullptr ? x->CurrentValue() : 0;
}

// Inches into the application's unit: 0 for a unit without a conversion.
double SizeInUnits(double inches, TW_UINT16 units) {
    switch (units) {
        case TWUN_INCHES: return inches;
        case TWUN_CENTIMETERS: return inches * 2.54;
        // Heights are converted with the X resolution too. At 300 dpi 8.5 inches give 2550 pixels;
        // in centimeters they give 21.59.
        case TWUN_PIXELS: return inches * CurrentXResolution();
        default: return 0;
    }
}

// A frame edge into the application's unit (whole pixels) and back; other
// units pass unconverted.
double EdgeOut(double inches, TW_UINT16 units) {
    switch (units) {
        case TWUN_CENTIMETERS: return inches * 2.54;
        // At 300 dpi an edge of 1.234 inches is 370.2 and goes out as 370; EdgeIn turns that into
        // 1.2333, so a round trip through pixels can shift an edge slightly.
        case TWUN_PIXELS: return std::round(inches * CurrentXResolution());
        default: return inches;
    }
}
double EdgeIn(double value, TW_UINT16 units) {
    const double x = CurrentXResolution();
    switch (units) {
        case TWUN_CENTIMETERS: return value / 2.54;
        // With no known resolution the number is kept as it is instead of being divided by zero.
        case TWUN_PIXELS: return x != 0 ? value / x : value;
        default: return value;
    }
}

// ICAP_PHYSICALWIDTH/HEIGHT, ICAP_MINIMUMWIDTH/HEIGHT: read-only sizes.
class CSizeCapability : public CCapability {
public:
    CSizeCapability(TW_UINT16 capId, double inches) : CCapability(capId, TWTY_FIX32, true), library_(inches) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    void GetSettingData(void* out) override {
        // Native data is an eight-byte double in inches, whatever unit the application has chosen.
        if (out != nullptr) *static_cast<double*>(out) = inches_;
    }
    void InitCapability(const void*) override { inches_ = library_; }

protected:
    void AnswerGet(TW_UINT16, TW_CAPABILITY* cap) override {
        BuildFix32OneValue(cap, TWTY_FIX32, SizeInUnits(inches_, CurrentUnits()));
    }

private:
    // Must stay declared before inches_, which is initialized from it; members are initialized in
    // declaration order.
    double library_;
    double inches_ = library_;
};

WORD CurrentOf(TW_UINT16 capId, WORD fallback) {
    // The buffer is one WORD, so this suits only capabilities whose GetSettingData writes two
    // bytes. The fallback remains when the object is missing.
    WORD value = fallback;
    if (CCapability* object = FindCapabilityObject(capId)) object->GetSettingData(&value);
    return value;
}

// Whether landscape is refused for the current page size on this model.
bool LandscapeForbidden() {
    const WORD size = CurrentOf(ICAP_SUPPORTEDSIZES, TWSS_NONE);
    const WORD cls = CurrentModel()->BufferMode;
    auto in = [size](std::initializer_list<WORD> sizes) {
        return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
    };
    // The model class decides which sizes refuse landscape: A4 is allowed for class 3 but refused
    // by the default branch, and class 25 refuses A6 alone. TWSS_NONE is in no list, so an unset
    // size allows landscape.
    switch (cls) {
        case 3: case 8: case 9: case 11: case 12: case 14: case 17: case 18: case 21: case 24: case 28:
            return in({TWSS_USLEGAL, TWSS_ISOB4, TWSS_USLEDGER, TWSS_A3, TWSS_C4});
        case 25: return size == TWSS_A6;
        default:
            return in({TWSS_A4, TWSS_JISB5, TWSS_USLETTER, TWSS_USLEGAL, TWSS_ISOB4, TWSS_USLEDGER,
                       TWSS_USEXECUTIVE, TWSS_A3, TWSS_C4, TWSS_C5});
    }
}

// ICAP_ORIENTATION: landscape only where the page size allows it.
class CIcapOrientation : public CListCapability {
public:
    CIcapOrientation() : CListCapability(ICAP_ORIENTATION, {kListOrientation, 2, true, true, true}, {}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        // The start value matches no orientation, so a container that cannot be read passes the
        // check below and is judged by the base class.
        DWORD wanted = 0xFFFF;
        if (cap->ConType == TWON_ONEVALUE) {
            GetOneValueItem(cap, &wanted, sizeof wanted);
        } else if (cap->ConType == TWON_ENUMERATION) {
            EnumHeader h{};
            // Only the item marked current is tested; the rest of the enumeration is left to the
            // base class.
            if (ReadEnumerationHeader(cap, &h) && h.current < h.count) GetEnumerationItem(h.current, &wanted, 2, cap);
        }
        wanted &= 0xFFFF;
        if ((wanted == TWOR_ROT90 || wanted == TWOR_LANDSCAPE) && LandscapeForbidden()) return 1;
        return CListCapability::Set(cap);
    }

    void Reset(TW_CAPABILITY* cap) override {
        LoadModelList();
        if (ComplianceBit(0x01)) {
            static const WORD kBoth[] = {TWOR_ROT0, TWOR_LANDSCAPE};
            // Comes after LoadModelList, which would overwrite these items. A count of 1 leaves
            // the upright page alone; in both cases the current and default index are 0, so a
            // reset returns to TWOR_ROT0.
            SetActiveList(kBoth, LandscapeForbidden() ? 1 : 2, 0, 0);
        }
        BuildResetAnswer(cap);
    }
};

// ICAP_SUPPORTEDSIZES: a change of size re-derives the orientations under
// compliance bit 0x01.
class CIcapSupportedSizes : public CListCapability {
public:
    CIcapSupportedSizes() : CListCapability(ICAP_SUPPORTEDSIZES, {kListSupportedSizes, 16, true, true, true}, {}) {}

    void Reset(TW_CAPABILITY* cap) override {
        CListCapability::Reset(cap);
        // The size has to be reset first, because the orientation reset reads the current size in
        // LandscapeForbidden.
        if (ComplianceBit(0x01)) ResetCapability(ICAP_ORIENTATION);
    }
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        const TW_UINT16 result = CListCapability::Set(cap);
        if (result == 0 && ComplianceBit(0x01)) ResetCapability(ICAP_ORIENTATION);
        return result;
    }
    int SetUpdatingData(const void* in) override {
        const int result = CListCapability::SetUpdatingData(in);
        if (ComplianceBit(0x01)) ResetCapability(ICAP_ORIENTATION);
        return result;
    }
};

// ICAP_FRAMES: up to four frames kept in inches and a reset frame. The
// native form is {Left, Top, Right, Bottom} as packed TW_FIX32 inches.
class CIcapFrames : public CCapability {
public:
    static constexpr DWORD kMaxFrames = 4;
    struct Frame {
        double edge[4];
    };

    CIcapFrames() : CCapability(ICAP_FRAMES, TWTY_FRAME) {
        // Assigned in the body because resetFrame_ is declared after frames_ and has no value yet
        // when frames_ is initialized.
        frames_[0] = resetFrame_;
    }

    void Reset(TW_CAPABILITY* cap) override {
        active_ = reset_;
        // Set after the header, so the reset frame lands in the slot the restored index selects;
        // the other slots keep their frames.
        frames_[std::min(active_.current, kMaxFrames - 1)] = resetFrame_;
        if (cap == nullptr) return;
        if (ComplianceBit(0x20)) {
            AnswerFrame(resetFrame_, cap);
        } else {
            AnswerGet(MSG_GET, cap);
        }
    }

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        const TW_UINT16 units = CurrentUnits();
        if (cap->ConType == TWON_ONEVALUE) {
            DWORD packed[4] = {};
            GetOneValueItem(cap, packed, sizeof packed);
            frames_[std::min(active_.current, kMaxFrames - 1)] = Unpack(packed, units);
            return 0;
        }
        if (cap->ConType != TWON_ENUMERATION) return 1;
        EnumHeader app{};
        if (!ReadEnumerationHeader(cap, &app)) return 1;
        // The list can shrink but not grow past the active count: with the initial count of 1, an
        // enumeration of two frames gives 2. The index tests also reject an empty list. All checks
        // come before the first write, so a refused set changes no frame.
        if (app.count > active_.count || app.count > kMaxFrames || app.current >= app.count || app.def >= app.count) {
            return 2;
        }
        for (DWORD i = 0; i < app.count; ++i) {
            DWORD packed[4] = {};
            GetEnumerationItem(i, packed, sizeof packed, cap);
            frames_[i] = Unpack(packed, units);
        }
        active_ = app;
        return 0;
    }

    void GetSettingData(void* out) override {
        if (out == nullptr) return;
        const Frame& f = frames_[std::min(active_.current, kMaxFrames - 1)];
        DWORD packed[4];
        for (int i = 0; i < 4; ++i) packed[i] = FloatToFix32Signed(f.edge[i]);
        std::memcpy(out, packed, sizeof packed);
    }
    int SetUpdatingData(const void* in) override {
        if (in == nullptr) return 0;
        // The input is twice as long as what GetSettingData returns: the current frame, then the
        // reset frame. The caller must supply all 32 bytes.
        DWORD packed[8];
        std::memcpy(packed, in, sizeof packed);
        frames_[std::min(active_.current, kMaxFrames - 1)] = Unpack(packed, TWUN_INCHES);
        // A second half of zeros means no new reset frame, so the earlier one is kept.
        if (std::any_of(packed + 4, packed + 8, [](DWORD v) { return v != 0; })) {
            resetFrame_ = Unpack(packed + 4, TWUN_INCHES);
        }
        return 0;
    }
    void InitCapability(const void* in) override {
        if (in == nullptr) return;
        DWORD packed[8];
        std::memcpy(packed, in, sizeof packed);
        frames_[0] = Unpack(packed, TWUN_INCHES);
        // Unlike SetUpdatingData, the reset frame is taken even when it is all zeros. Both headers
        // then shrink to one frame.
        resetFrame_ = Unpack(packed + 4, TWUN_INCHES);
        active_ = reset_ = {1, 0, 0};
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        if (msg == MSG_GET) {
            const TW_UINT16 units = CurrentUnits();
            DWORD packed[kMaxFrames][4] = {};
            const DWORD n = std::min(active_.count, kMaxFrames);
            for (DWORD i = 0; i < n; ++i) Pack(frames_[i], units, packed[i]);
            CreateEnumeration(TWTY_FRAME, {n, active_.current, active_.def}, cap, packed);
        } else {
            AnswerFrame(msg == MSG_GETCURRENT ? frames_[std::min(active_.current, kMaxFrames - 1)] : resetFrame_, cap);
        }
    }

private:
    static void Pack(const Frame& f, TW_UINT16 units, DWORD out[4]) {
        // Stored frames stay in inches; the unit is applied only on the way out and in, so
        // changing it needs no conversion of stored data.
        for (int i = 0; i < 4; ++i) out[i] = FloatToFix32Signed(EdgeOut(f.edge[i], units));
    }
    static Frame Unpack(const DWORD packed[4], TW_UINT16 units) {
        Frame f{};
        for (int i = 0; i < 4; ++i) f.edge[i] = EdgeIn(Fix32ToFloat(packed[i]), units);
        return f;
    }
    void AnswerFrame(const Frame& f, TW_CAPABILITY* cap) const {
        DWORD packed[4];
        Pack(f, CurrentUnits(), packed);
        TW_FRAME frame{};
        // Works because TW_FRAME is four TW_FIX32 edges in the same left, top, right, bottom
        // order, 16 bytes in all.
        std::memcpy(&frame, packed, sizeof frame);
        BuildFrameOneValue(TWTY_FRAME, &frame, cap);
    }

    Frame frames_[kMaxFrames] = {};
    Frame resetFrame_{{0, 0, kBuildData.physicalWidth, kBuildData.physicalHeight}};  // the whole physical area
    EnumHeader active_{1, 0, 0};
    EnumHeader reset_{1, 0, 0};
};

// ICAP_ROTATION: multiples of 90 degrees between -360 and 360.
class CIcapRotation : public CFix32RangeCapability {
public:
    CIcapRotation() : CFix32RangeCapability(ICAP_ROTATION, {-360, 360, 90, 0, 0}) {}

protected:
    int SetOne(double value) override {
        // Brings the angle to whole degrees first: 89.5 becomes 90.055 and then 90, while 89.4
        // becomes 89.955 and then 89.
        const double r = std::trunc(value >= 0 ? value + 0.555 : value - 0.555);
        double stored = std::round(r / 90.0) * 90.0;  // halves away from zero
        stored = std::clamp(stored, -360.0, 360.0);
        range_.cur = stored;
        // The nearest multiple is stored even when 2 is returned: 45 stores 90 and gives 2, 540 is
        // held at 360 and gives 2, and 89.5 stores 90 with 0.
        return stored == r ? 0 : 2;
    }
};

CSizeCapability g_physicalWidth(ICAP_PHYSICALWIDTH, kBuildData.physicalWidth);
CSizeCapability g_physicalHeight(ICAP_PHYSICALHEIGHT, kBuildData.physicalHeight);
CSizeCapability g_minimumWidth(ICAP_MINIMUMWIDTH, 1.0);
CSizeCapability g_minimumHeight(ICAP_MINIMUMHEIGHT, 1.0);
CIcapSupportedSizes g_supportedSizes;
CIcapFrames g_frames;
COneValueCapability g_maxFrames(ICAP_MAXFRAMES, {.initial = 1, .readOnly = true, .resetToInitial = true});
CIcapOrientation g_orientation;
CIcapRotation g_rotation;
COneValueCapability g_flipRotation(ICAP_FLIPROTATION,
                                   {.initial = TWFR_BOOK, .rule = OneValueRule::kBoundKeep, .bound = 1});

}  // namespace

// ---- scaling ----

// ICAP_XSCALING / ICAP_YSCALING: the resolution of the axis over the base
// resolution; a scaling set by an application becomes a resolution.
class CIcapScaling : public CCapability {
public:
    explicit CIcapScaling(Axis axis)
        : CCapability(axis == kAxisX ? ICAP_XSCALING : ICAP_YSCALING, TWTY_FIX32), axis_(axis) {
        LoadModelList();
    }

    void Reset(TW_CAPABILITY* cap) override;
    TW_UINT16 Set(TW_CAPABILITY* cap) override;
    // Native data is the resolution itself in its own form, not a ratio.
    void GetSettingData(void* out) override { Res().GetSettingData(out); }
    int SetUpdatingData(const void* in) override { return Res().SetUpdatingData(in); }
    void InitCapability(const void* in) override { Res().InitCapability(in); }
    void RecomputeScalingRange(TW_CAPABILITY* cap);

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override;

private:
    // The resolution object holds the setting for both capabilities, so a scaling is derived from
    // it on reading and stored in it on setting. The lookup must succeed, as the result is
    // dereferenced untested.
    CResolutionCapability& Res() const {
        return *ResolutionCap(axis_ == kAxisX ? ICAP_XRESOLUTION : ICAP_YRESOLUTION);
    }
    // The model's base resolution (600 before a model is chosen).
    static double Base() {
        const WORD base = CurrentModel()->BaseResolution;
        return base != 0 ? base : 600;
    }
    // The 0.009 is added to each figure of a range, the step included; 300 dpi over 600 gives
    // 0.509. The single values of list mode go without it.
    static double Scaled(double dpi) { return dpi / Base() + 0.009; }
    // Removes the grain of TW_FIX32: 0.6 arrives as 0.600006 and becomes 0.6 again, so a base of
    // 600 yields 360 dpi and not 360.004.
    static double Round4(double v) { return std::trunc((v + 0.00005) * 10000.0) / 10000.0; }
    // The resolution range as scalings {min, max, step, default, `current`}.
    DoubleRange ScaledRange(double current) const {
        const DoubleRange& r = Res().range_;
        return {Scaled(r.min), Scaled(r.max), Scaled(r.step), Scaled(r.def), Scaled(current)};
    }
    void LoadModelList() {
        static constexpr DoubleListData kModel = {
            10, {0.25, 0.375, 0.5, 0.6, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0}, {10, 3, 3}};
        const DoubleListData& list = kBuildData.scaling != nullptr ? *kBuildData.scaling : kModel;
        list_ = list;
        active_ = list.initial;
    }
    void AnswerList(TW_CAPABILITY* cap) const {
        const CResolutionCapability& r = Res();
        BuildFix32EnumerationScaled(r.ListItems(), TWTY_FIX32, r.active_, cap, static_cast<WORD>(Base()));
    }
    int FindInList(double dpi) {
        CResolutionCapability& r = Res();
        return FindDoubleIndex(r.ListItems(), &r.active_, dpi);
    }
    // Keeps the resolution inside its range.
    void StoreResolution(double dpi) {
        DoubleRange& range = Res().range_;
        // Needs min to be no greater than max. The integer copy is updated together with cur and
        // drops the fraction: 303.3 is kept as 303.3 in cur and as 303 in the copy.
        range.cur = std::clamp(dpi, range.min, range.max);
        Res().intResolution_ = static_cast<int32_t>(range.cur);
    }

    Axis axis_;
    DoubleListData list_{};
    EnumHeader active_{};
    DoubleRange range_{};
    // Filled by RecomputeScalingRange, and zero until then. Under compliance bit 0x01 the answers
    // and range checks of a resolution without a list rely on it, so it must be refreshed when the
    // resolution range changes.
    DWORD packed_[5] = {};  // min, max, step, default, current as TW_FIX32
};

namespace {
CIcapScaling g_xScaling(kAxisX);
CIcapScaling g_yScaling(kAxisY);
}  // namespace

void CIcapScaling::AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) {
    const CResolutionCapability& r = Res();
    if (r.HasList()) {
        if (msg == MSG_GET) {
            AnswerList(cap);
        } else {
            const DWORD index = msg == MSG_GETCURRENT ? r.active_.current : r.active_.def;
            // The empty case is split off first because count - 1 would wrap to a huge unsigned
            // number; otherwise an index too high takes the last item.
            const double dpi = r.active_.count == 0 ? 0 : r.ListItems()[std::min(index, r.active_.count - 1)];
            BuildFix32OneValue(cap, TWTY_FIX32, dpi / Base());
        }
        return;
    }
    if (ComplianceBit(0x01)) {
        if (msg == MSG_GET) {
            CreateRange(cap, TWTY_FIX32, packed_);
        } else {
            CreateOneValue(cap, TWTY_FIX32, msg == MSG_GETCURRENT ? packed_[4] : packed_[3]);
        }
        return;
    }
    if (msg == MSG_GET) {
        BuildFix32Range(ScaledRange(r.range_.cur), TWTY_FIX32, cap);
    } else {
        BuildFix32OneValue(cap, TWTY_FIX32, Scaled(msg == MSG_GETCURRENT ? r.range_.cur : r.range_.def));
    }
}

TW_UINT16 CIcapScaling::Set(TW_CAPABILITY* cap) {
    CResolutionCapability& r = Res();
    const bool packedMode = ComplianceBit(0x01);
    if (cap->ConType == TWON_ONEVALUE) {
        DWORD raw = 0;
        GetOneValueItem(cap, &raw, sizeof raw);
        const double scaling = Round4(Fix32ToFloat(raw));
        const double dpi = scaling * Base();
        if (r.HasList()) return static_cast<TW_UINT16>(FindInList(dpi));
        if (packedMode) {
            if (scaling < Fix32ToFloat(packed_[0]) || scaling > Fix32ToFloat(packed_[1])) return 2;
            // The unrounded number is kept, so MSG_GETCURRENT returns exactly what was set, while
            // the resolution gets whole dpi: 0.5055 times 600 is 303.3 and stores 303.
            packed_[4] = raw;
            StoreResolution(std::trunc(dpi));
            return 0;
        }
        if (dpi < r.range_.min || dpi > r.range_.max) return 2;
        StoreResolution(dpi);
        return 0;
    }
    if (cap->ConType != TWON_RANGE || !r.rangeMode_) return 1;
    const DoubleRange model = ScaledRange(r.range_.def);
    if (packedMode) {
        const int result = SetPackedFix32Range(cap, model, packed_, capId_);
        // Result 1 is the one outcome that leaves the resolution alone; other results store the
        // current value of the range, rounded to four decimals and cut to whole dpi.
        if (result != 1) StoreResolution(std::trunc(Round4(Fix32ToFloat(packed_[4])) * Base()));
        return static_cast<TW_UINT16>(result);
    }
    range_ = model;
    const int result = SetFix32Range(cap, model, &range_, capId_);
    if (result != 1) StoreResolution(std::trunc(Round4(range_.cur) * Base()));
    return static_cast<TW_UINT16>(result);
}

void CIcapScaling::Reset(TW_CAPABILITY* cap) {
    if (ComplianceBit(0x01)) {
        RecomputeScalingRange(cap);
        return;
    }
    LoadModelList();
    CResolutionCapability& r = Res();
    if (!r.rangeMode_) {
        // The list's own default: a list-mode resolution has no range.
        if (r.active_.count != 0) r.active_.current = std::min(r.active_.def, r.active_.count - 1);
    } else if (r.restricted_ != nullptr) {
        // A range cut down to a list selects by item, so the default is searched there and not
        // written to cur.
        FindInList(r.range_.def);
    } else {
        StoreResolution(r.range_.def);
    }
    if (cap == nullptr) return;
    if (r.HasList()) {
        AnswerList(cap);
    } else {
        BuildFix32Range(ScaledRange(r.range_.def), TWTY_FIX32, cap);
    }
}

void CIcapScaling::RecomputeScalingRange(TW_CAPABILITY* cap) {
    LoadModelList();
    CResolutionCapability& r = Res();
    if (!r.rangeMode_) {
        // A null cap is a refresh, which looks up the current value again; with a cap the default
        // item is chosen for a reset. An empty list falls back to the current value.
        const double dpi = cap != nullptr && r.active_.count != 0
                               ? r.ListItems()[std::min(r.active_.def, r.active_.count - 1)]
                               : r.CurrentValue();
        FindInList(dpi);
        if (cap == nullptr) return;
        if (ComplianceBit(0x20)) {
            BuildFix32OneValue(cap, TWTY_FIX32, r.CurrentValue() / Base());
        } else {
            AnswerList(cap);
        }
        return;
    }
    // A refresh keeps the current resolution and a reset puts the default in its place. packed_ is
    // written before the null return below because a refresh has to update it too.
    range_ = ScaledRange(cap != nullptr ? r.range_.def : r.range_.cur);
    const double values[5] = {range_.min, range_.max, range_.step, range_.def, range_.cur};
    // The order has to match the indexes used elsewhere: 0 and 1 bound a set, 3 is the default and
    // 4 the current value.
    for (int i = 0; i < 5; ++i) packed_[i] = FloatToFix32Signed(values[i]);
    if (cap == nullptr) return;
    if (r.restricted_ != nullptr) {
        FindInList(r.range_.def);
    } else {
        StoreResolution(r.range_.def);
    }
    if (ComplianceBit(0x20)) {
        // The current entry equals the default here, since range_ was built from the default for a
        // non-null cap.
        CreateOneValue(cap, TWTY_FIX32, packed_[4]);
    } else {
        CreateRange(cap, TWTY_FIX32, packed_);
    }
}

// Passes null, so no answer is built and the axis keeps its resolution; call it after changing a
// resolution so that the packed scalings follow.
void RecomputeScalingRange(Axis axis) { (axis == kAxisX ? g_xScaling : g_yScaling).RecomputeScalingRange(nullptr); }

CCapability* GeometryCapability(TW_UINT16 capId) {
    switch (capId) {
        case ICAP_PHYSICALWIDTH: return &g_physicalWidth;
        case ICAP_PHYSICALHEIGHT: return &g_physicalHeight;
        case ICAP_MINIMUMWIDTH: return &g_minimumWidth;
        case ICAP_MINIMUMHEIGHT: return &g_minimumHeight;
        case ICAP_SUPPORTEDSIZES: return &g_supportedSizes;
        case ICAP_FRAMES: return &g_frames;
        case ICAP_MAXFRAMES: return &g_maxFrames;
        case ICAP_ORIENTATION: return &g_orientation;
        case ICAP_ROTATION: return &g_rotation;
        case ICAP_FLIPROTATION: return &g_flipRotation;
        case ICAP_XSCALING: return &g_xScaling;
        case ICAP_YSCALING: return &g_yScaling;
        default: return nullptr;
    }
}

}  // namespace tamorcap
