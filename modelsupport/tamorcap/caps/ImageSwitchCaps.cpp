// Image-processing switches: automatic deskew, rotation and border
// detection, blank-page discarding, noise filter, overscan, colour dropout
// filter and light source.
#include <algorithm>
#include <cstring>

#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Answers the image-processing capabilities with one lasting object per setting, which
// ImageSwitchCapability finds by id. A message enters through Dispatch, and the three classes here
// override the steps where the shared list or switch behaviour is not enough. Overscan passes a
// change on to the length detection, light source adapts to one-item model lists, and filter keeps
// its own allowed, current and reset arrays. The allowed filters come from the second value table,
// so Reset and InitCapability set up the tables for the current model before loading them.
constexpr TW_UINT16 kLengthDetection = 0x8108;
constexpr TW_UINT16 kExtFrame = 0x80CE;

// ICAP_OVERSCAN (also reached as 0x80CE): a change returns the custom
// length detection to its default.
class CIcapOverScan : public CListCapability {
public:
    CIcapOverScan() : CListCapability(ICAP_OVERSCAN, {kListOverScan, 5, true, false, false}, {}) {}

    // Runs ahead of the base class so that the list lookup sees a value the list can hold. The
    // rewrite happens in the caller's own container: 128 sent through 0x80CE becomes TWOV_ALL,
    // while 128 sent as ICAP_OVERSCAN goes on unchanged.
    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        // 128 through the custom id means every side.
        if (msg == MSG_SET && cap != nullptr && cap->Cap == kExtFrame && cap->ConType == TWON_ONEVALUE) {
            TW_UINT16 type = 0;
            DWORD count = 0;
            if (ReadContainerShape(cap, &type, &count)) {
                auto* p = static_cast<BYTE*>(plat::GlobalLock(cap->hContainer));
                if (p != nullptr) {
                    WORD value = 0;
                    // In the packed one-value container the item follows the 2-byte item type,
                    // hence offset 2.
                    std::memcpy(&value, p + 2, sizeof value);
                    if (value == 128) {
                        value = TWOV_ALL;
                        std::memcpy(p + 2, &value, sizeof value);
                    }
                    plat::GlobalUnlock(cap->hContainer);
                }
            }
        }
        return CListCapability::Dispatch(msg, cap);
    }
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        const TW_UINT16 result = CListCapability::Set(cap);
        // Result 0 alone counts as a change; after any other result the length detection stays as
        // it is.
        if (result == 0) ResetCapability(kLengthDetection);
        return result;
    }
    void Reset(TW_CAPABILITY* cap) override {
        CListCapability::Reset(cap);
        // A reset without a container leaves the length detection alone.
        if (cap != nullptr) ResetCapability(kLengthDetection);
    }
};

// ICAP_LIGHTSOURCE: a model list of one item takes the published value.
class CIcapLightSource : public CListCapability {
public:
    CIcapLightSource() : CListCapability(ICAP_LIGHTSOURCE, {kListLightSource, 7, true, true, true}, {}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType == TWON_ENUMERATION) {
            // An enumeration replaces the list itself, in items_ and active_. Every result but 1
            // marks it as limited, until Reset or InitCapability clears the mark.
            const int result = SetEnumerationSubset(cap, &active_, items_, traits_.capacity);
            if (result != 1) limited_ = 1;
            return static_cast<TW_UINT16>(result);
        }
        return CListCapability::Set(cap);
    }
    void Reset(TW_CAPABILITY* cap) override {
        const U16ListData& model = ModelList();
        const DWORD n = std::min<DWORD>(model.count, traits_.capacity);
        // A one-item list is not copied, so the value that InitCapability put in items_[0]
        // survives a reset.
        if (n > 1) std::copy(model.items, model.items + n, items_);
        // Just the count is refreshed: the current and default indexes in reset_ stay as
        // InitCapability left them.
        reset_.count = n;
        active_ = reset_;
        limited_ = 0;
        BuildResetAnswer(cap);
    }
    void InitCapability(const void* in) override {
        if (in == nullptr) {
            Reset(nullptr);
            return;
        }
        const WORD value = *static_cast<const WORD*>(in);
        // With a single item the published value replaces it, so the search below can find it at
        // index 0.
        if (active_.count == 1) items_[0] = value;
        // The index found becomes the current, default and reset position. In a list of NONE, RED,
        // GREEN, BLUE a published TWLS_GREEN gives index 2, and a later Reset returns there.
        if (FindListIndex(items_, &active_, value) == 0) {
            active_.def = active_.current;
            reset_.current = reset_.def = active_.current;
        }
        limited_ = 0;
    }
};

// ICAP_FILTER: an array of dropout filters out of the list the model
// allows (built by SetupCapabilityTables).
class CIcapFilter : public CCapability {
public:
    static constexpr DWORD kMaxFilters = 4;
    // BuildFilterList makes at most 4 + 1 + 3 = 8 items, which leaves one place for a published
    // filter that the model's list lacks.
    static constexpr DWORD kMaxAllowed = 9;

    CIcapFilter() : CCapability(ICAP_FILTER, TWTY_UINT16) { LoadAllowed(); }

    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        // AnswerSetResult fills in a condition only while this is still TWCC_SUCCESS, so one left
        // from an earlier call would hide the new outcome.
        g_capCondition = TWCC_SUCCESS;
        return CCapability::Dispatch(msg, cap);
    }

    // Returns 0 for accepted, 1 for refused and 2 for accepted in part. The current filter is not
    // touched until the input has passed, so a refusal keeps the old one.
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType == TWON_ONEVALUE) {
            DWORD value = 0;
            GetOneValueItem(cap, &value, sizeof value);
            if (!Allowed(static_cast<WORD>(value))) {
                FailCapability(TWCC_BADVALUE);
                return 1;
            }
            current_[0] = static_cast<WORD>(value);
            count_ = 1;
            return 0;
        }
        if (cap->ConType != TWON_ARRAY) return 1;
        TW_UINT16 type = 0;
        DWORD count = 0;
        if (!ReadContainerShape(cap, &type, &count)) return 1;
        WORD kept[kMaxFilters] = {};
        DWORD n = 0;
        bool dropped = false;
        for (DWORD i = 0; i < count; ++i) {
            DWORD value = 0;
            GetEnumerationItem(i, &value, sizeof value, cap);
            // A fifth allowed filter counts as dropped, just like one that is not allowed, which
            // keeps the index inside kept.
            if (Allowed(static_cast<WORD>(value)) && n < kMaxFilters) {
                kept[n++] = static_cast<WORD>(value);
            } else {
                dropped = true;
            }
        }
        // Covers an empty array as well as one without an allowed filter.
        if (n == 0) {
            FailCapability(TWCC_BADVALUE);
            return 1;
        }
        // One filter at a time: the first one stays.
        current_[0] = kept[0];
        count_ = 1;
        // TWFT_RED alone answers 0; TWFT_RED with TWFT_BLUE keeps red and answers 2, because n is
        // 2. A repeated filter also counts twice.
        return dropped || n > 1 ? 2 : 0;
    }

    void Reset(TW_CAPABILITY* cap) override {
        // Must come before LoadAllowed, which reads whatever list the table's filter entry points
        // at.
        SetupCapabilityTables();
        LoadAllowed();
        std::copy(reset_, reset_ + kMaxFilters, current_);
        count_ = resetCount_;
        if (cap == nullptr) return;
        if (ComplianceBit(0x20)) {
            CreateOneValue(cap, TWTY_UINT16, First());
        } else {
            CreateArray(cap, TWTY_UINT16, count_, current_);
        }
    }

    // {u32 count, u16 filters...}
    void GetSettingData(void* out) override {
        if (out == nullptr) return;
        auto* p = static_cast<BYTE*>(out);
        std::memcpy(p, &count_, sizeof count_);
        // The caller's buffer needs 4 bytes plus 2 per filter, so 12 bytes at the limit of four.
        std::memcpy(p + 4, current_, count_ * sizeof(WORD));
    }
    int SetUpdatingData(const void* in) override {
        if (in == nullptr) return 0;
        // Replaces the current filters without checking them against allowed_; the reset state
        // stays.
        Take(in, current_, &count_);
        return 0;
    }
    void InitCapability(const void* in) override {
        SetupCapabilityTables();
        LoadAllowed();
        if (in == nullptr) {
            Reset(nullptr);
            return;
        }
        Take(in, current_, &count_);
        // The same record also becomes the reset state, so a later Reset returns to the published
        // filters.
        Take(in, reset_, &resetCount_);
        for (DWORD i = 0; i < count_; ++i) {
            // Published filters missing from the model's list are added to it while there is room,
            // so that the application can set them again.
            if (!Allowed(current_[i]) && allowedCount_ < kMaxAllowed) allowed_[allowedCount_++] = current_[i];
        }
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        // With compliance bit 0x40 set, MSG_GET falls through to the single value, as
        // MSG_GETCURRENT does.
        if (msg == MSG_GET && !ComplianceBit(0x40)) {
            CreateArray(cap, TWTY_UINT16, count_, current_);
        } else if (msg == MSG_GETDEFAULT) {
            CreateOneValue(cap, TWTY_UINT16, resetCount_ != 0 ? reset_[0] : TWFT_NONE);
        } else {
            CreateOneValue(cap, TWTY_UINT16, First());
        }
    }
    void AnswerSetResult(TW_UINT16 result) override {
        g_capResult = result;
        if (g_capCondition == TWCC_SUCCESS && result != 0) {
            // A condition already recorded is kept. Otherwise result 1 reads as a bad operation,
            // for example a container of the wrong type, and result 2 as a bad value.
            g_capCondition = result == 1 ? TWCC_CAPBADOPERATION : TWCC_BADVALUE;
        }
    }

private:
    // Take can store a count of 0, so the first reset filter and then TWFT_NONE stand in.
    WORD First() const { return count_ != 0 ? current_[0] : (resetCount_ != 0 ? reset_[0] : TWFT_NONE); }
    bool Allowed(WORD filter) const { return ContainsU16(allowed_, allowedCount_, filter, 0, nullptr) != 0; }
    void LoadAllowed() {
        const U16ListData& list = *ValueTables(1).lists[kListFilter];
        allowedCount_ = std::min<DWORD>(list.count, kMaxAllowed);
        std::copy(list.items, list.items + allowedCount_, allowed_);
    }
    static void Take(const void* in, WORD* filters, DWORD* count) {
        DWORD n = 0;
        std::memcpy(&n, in, sizeof n);
        // Limits the count to the array size before copying: a record that says 6 yields 4
        // filters. Entries beyond the new count keep their old contents.
        n = std::min(n, kMaxFilters);
        std::memcpy(filters, static_cast<const BYTE*>(in) + 4, n * sizeof(WORD));
        *count = n;
    }

    WORD allowed_[kMaxAllowed] = {};
    DWORD allowedCount_ = 0;
    WORD current_[kMaxFilters] = {TWFT_NONE};
    DWORD count_ = 1;
    WORD reset_[kMaxFilters] = {TWFT_NONE};
    DWORD resetCount_ = 1;
};

CBoolCapability g_automaticDeskew(ICAP_AUTOMATICDESKEW, {.initial = 0, .getDefault = DefaultAnswer::kFalse});
CBoolCapability g_automaticRotate(ICAP_AUTOMATICROTATE, {.initial = 0});
CBoolCapability g_automaticBorderDetection(ICAP_AUTOMATICBORDERDETECTION,
                                           {.initial = 0, .getDefault = DefaultAnswer::kFalse});
// TWBP_DISABLE and TWBP_AUTO are negative, so the range needs the signed item type.
constexpr int32_t kBlankPages[5] = {TWBP_DISABLE, TWBP_AUTO, 1, TWBP_DISABLE, TWBP_DISABLE};
CIntRangeCapability g_autoDiscardBlankPages(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, kBlankPages);
CListCapability g_noiseFilter(ICAP_NOISEFILTER, {kListNoiseFilter, 3, true, false, false}, {});
CIcapOverScan g_overScan;
CIcapFilter g_filter;
CIcapLightSource g_lightSource;

}  // namespace

// The returned object stays owned here and keeps its state between calls; an id that is not
// handled gives nullptr. Both overscan ids share one object, which is why its Dispatch looks at
// cap->Cap.
CCapability* ImageSwitchCapability(TW_UINT16 capId) {
    switch (capId) {
        case ICAP_AUTOMATICDESKEW: return &g_automaticDeskew;
        case ICAP_AUTOMATICROTATE: return &g_automaticRotate;
        case ICAP_AUTOMATICBORDERDETECTION: return &g_automaticBorderDetection;
        case ICAP_AUTODISCARDBLANKPAGES: return &g_autoDiscardBlankPages;
        case ICAP_NOISEFILTER: return &g_noiseFilter;
        case ICAP_OVERSCAN:
        case kExtFrame: return &g_overScan;
        case ICAP_FILTER: return &g_filter;
        case ICAP_LIGHTSOURCE: return &g_lightSource;
        default: return nullptr;
    }
}

}  // namespace tamorcap
