// The carrier-sheet, scan-mode and cropping-priority rules: the carrier-sheet
// size lists rebuilt for the language, the carrier-sheet value, type, medium,
// lists and clipping size kept consistent with each other, and the image
// functions a carrier sheet or an assisted scan cannot combine with turned off.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityRecords.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"

#include <initializer_list>

using namespace twsource::rules;

namespace {

constexpr TW_UINT32 kCustomClipping = 0x1100;

// Spread (two-page) carrier-sheet sizes; any other non-zero value is a clipping size.
bool IsSpread(TW_UINT32 v) { return v == 1 || v == 2 || v == 3 || v == 0x10 || v == 0xFF; }

// An internal cropping value that leaves the cropping priority to the user.
bool CroppingOpen(TW_UINT32 k) { return k == 0 || k == 99; }

// The value read, or fallback when the capability is absent or unreadable.
TW_UINT32 ReadOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 fallback) {
    TW_UINT32 v = 0;
    return Read(ds, capId, v) ? v : fallback;
}

// One-value set of a capability; false when it fails.
bool OneValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 value) {
    return SetOneValueCapability(ds, capId, value) == TWRC_SUCCESS;
}

// One-value set when the capability is present; false only when a present one fails.
bool OneValueIfPresent(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 value) {
    return !Find(ds, capId) || OneValue(ds, capId, value);
}

// The internal cropping selection as the settings window reads it (its
// value follows the page-edge functions); 0 when it cannot be read.
TW_UINT32 InternalCropping(CTWAINDS_Vondra* ds) {
    TW_UINT32 k = 0;
    if (!twsource::classes::GuiCurrentItem(ds, INTERNAL_ICAP_CROPPING, k)) k = 0;
    return k;
}

// Rebuilds an integer list by direct changes: the items in order, `current`
// made the current and default item.
void RebuildList(CTWAINContainer* c, std::initializer_list<TW_UINT32> items, TW_UINT32 current) {
    if (!c || c->GetContainerKind() != CONTAINER_KIND_INT) return;
    auto* list = static_cast<CTWAINContainerInt*>(c);
    list->Clear();
    bool placed = false;  // a repeated item does not move the selection again
    for (TW_UINT32 item : items) {
        list->AddItem(item, item == current && !placed);
        placed = placed || item == current;
    }
}

}  // namespace

TW_INT16 CTWAINDS_Vondra::updatePostLanguage() {
    uint32_t language = 0;
    getLanguageID(&language);
    const bool english = language == 9, japanese = language == 0x11;
    const bool isis = getDsType() == DS_TYPE_ISIS;
    if (CTWAINContainer* spread = Find(this, ICAP_EXT_CARRIERSHEETSPREADLIST)) {
        const TW_UINT32 current = english ? 2 : 1;
        if (isis) RebuildList(spread, {1, 2, 3, 0xFF, 0x10, 0xFF}, current);
        else RebuildList(spread, {1, 2, 3, 0xFF}, current);
    }
    CTWAINContainer* clipping = Find(this, ICAP_EXT_CARRIERSHEETCLIPPINGLIST);
    if (clipping) {
        const TW_UINT32 current = english ? 0x1008 : 0x1002;
        if (isis)
            RebuildList(clipping,
                        {0x1001, 0x1002, 0x1003, 0x2001, 0x1004, 0x2002, 0x1006, 0x2003, 0x1007, 0x2004, 0x2005,
                         0x2006, 0x1008, 0x2007, 0x10FF, 0x1100},
                        current);
        else if (japanese)
            RebuildList(clipping,
                        {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x1010,
                         0x1011, 0x1012, 0x1013, 0x1014, 0x1015, 0x10FF, 0x1100},
                        current);
        else
            RebuildList(clipping, {0x1001, 0x1002, 0x1003, 0x1004, 0x1006, 0x1007, 0x1008, 0x10FF, 0x1100}, current);
    }
    twsource::setConditionCode(TWCC_SUCCESS);  // a missing list is no failure
    return TWRC_SUCCESS;
}

// The part of the carrier-sheet cascade both the value and the type rules
// run first: the feed medium from the sheet medium, the busy flag, and the
// internal cropping selection.
TW_INT16 CTWAINDS_Vondra::beginCarrierSheetCascade() {
    TW_UINT32 medium = 0;
    if (!Read(this, ICAP_EXT_CARRIERSHEETMEDIA, medium)) return Fail();
    m_FeedmediaType = medium == 0 ? FEEDMEDIA_CARRIERSHEET : FEEDMEDIA_NORMAL;
    m_CarrierSheetRuleBusy = true;
    const TW_UINT16 id = m_ScannerID;
    const TW_UINT16 cropping = (id == 19 || id == 21 || id == 22 || id == 23) ? 9 : 10;
    TW_INT16 ignored = TWRC_SUCCESS;  // the set's own result does not matter
    if (!SendOneValueUint16(this, INTERNAL_ICAP_CROPPING, cropping, CALLMODE_GUI, ignored)) {
        m_CarrierSheetRuleBusy = false;
        return Fail(TWCC_LOWMEMORY);
    }
    return TWRC_SUCCESS;
}

// The end of the cascade: sRGB off while the multi-image modes are off (its
// failure is tolerated), then the busy flag cleared.
TW_INT16 CTWAINDS_Vondra::endCarrierSheetCascade() {
    if (Find(this, ICAP_EXT_SRGB)) {
        const int32_t saved[2] = {m_MultiImageMode[0], m_MultiImageMode[1]};
        m_MultiImageMode[0] = m_MultiImageMode[1] = MULTIIMAGE_OFF;
        const bool ok = OneValue(this, ICAP_EXT_SRGB, 0);
        m_MultiImageMode[0] = saved[0];
        m_MultiImageMode[1] = saved[1];
        if (!ok) twsource::setConditionCode(TWCC_SUCCESS);
    }
    m_CarrierSheetRuleBusy = false;
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostCarriersheet() {
    CTWAINContainer* sheet = Find(this, ICAP_EXT_CARRIERSHEET);
    TW_UINT32 v = 0;
    if (!CurrentOf(sheet, v)) {
        twsource::setConditionCode(TWCC_SUCCESS);
        return TWRC_SUCCESS;
    }
    const bool spread = IsSpread(v);
    if (CTWAINContainer* type = Find(this, ICAP_EXT_CARRIERSHEETTYPE)) {
        if (v == 0) {
            SetDirect(type, 0);
        } else if (spread) {
            SetDirect(type, 1);
            SetDirect(Find(this, ICAP_EXT_CARRIERSHEETSPREADLIST), v);
        } else {
            SetDirect(type, ReadOr(this, CAP_DUPLEXENABLED, 0) ? 3 : 2);
            SetDirect(Find(this, ICAP_EXT_CARRIERSHEETCLIPPINGLIST), v);
        }
    }
    if (v == 0) {
        m_FeedmediaType = 0;
        twsource::setConditionCode(TWCC_SUCCESS);
        return TWRC_SUCCESS;
    }
    if (const TW_INT16 r = beginCarrierSheetCascade(); r != TWRC_SUCCESS) return r;
    auto failed = [this] {
        m_CarrierSheetRuleBusy = false;
        return Fail();
    };
    if (!OneValueIfPresent(this, CAP_FEEDERENABLED, 1) || !OneValueIfPresent(this, CAP_AUTOMATICSENSEMEDIUM, 0))
        return failed();
    if (spread) {
        if (!OneValue(this, CAP_DUPLEXENABLED, 1)) return failed();
    } else if (ReadOr(this, CAP_DUPLEXENABLED, 0) == 0 && !OneValue(this, CAP_EXT_FEEDSIDEORDER, 0)) {
        return failed();
    }
    if (!OneValue(this, CAP_CAMERASIDE, 0) || !OneValue(this, ICAP_EXT_SPLITIMAGE, 0)) return failed();
    for (TW_UINT16 id : {ICAP_EXT_HOLEPUNCHREMOVAL, ICAP_EXT_EDGECORRECTIONENABLED, ICAP_EXT_A032, CAP_PRINTERENABLED,
                         ICAP_EXT_A059})
        if (!OneValueIfPresent(this, id, 0)) return failed();
    return endCarrierSheetCascade();
}

// GUI call mode: the sizes that depend on the carrier sheet follow it.
TW_INT16 CTWAINDS_Vondra::updateCarrierSheetSizes(int callMode, TW_INT16 result) {
    if (callMode != CALLMODE_GUI) return result;
    if (!updateBarcodearea()) result = Fail();
    if (ScannerType(this) == 8) {
        if (!updateMultifeedModechangeSize()) result = Fail();
        if (!updateAutomaticcolorbylengthSize()) result = Fail();
    }
    return result;
}

TW_INT16 CTWAINDS_Vondra::updatePostCarriersheetType(int callMode) {
    TW_UINT32 t = 0;
    if (!Read(this, ICAP_EXT_CARRIERSHEETTYPE, t)) {
        twsource::setConditionCode(TWCC_SUCCESS);
        return updateCarrierSheetSizes(callMode, TWRC_SUCCESS);
    }
    if (CTWAINContainer* sheet = Find(this, ICAP_EXT_CARRIERSHEET)) {
        TW_UINT32 listValue = 0;
        if (t == 0) SetDirect(sheet, 0);
        else if (t == 1 && Read(this, ICAP_EXT_CARRIERSHEETSPREADLIST, listValue)) SetDirect(sheet, listValue);
        else if ((t == 2 || t == 3) && Read(this, ICAP_EXT_CARRIERSHEETCLIPPINGLIST, listValue))
            SetDirect(sheet, listValue);
    }
    if (t == 0) {
        m_FeedmediaType = 0;
        twsource::setConditionCode(TWCC_SUCCESS);
        return updateCarrierSheetSizes(callMode, TWRC_SUCCESS);
    }
    if (const TW_INT16 r = beginCarrierSheetCascade(); r != TWRC_SUCCESS) return r;
    auto failed = [this] {
        m_CarrierSheetRuleBusy = false;
        return Fail();
    };
    if (!OneValueIfPresent(this, CAP_FEEDERENABLED, 1) || !OneValueIfPresent(this, CAP_AUTOMATICSENSEMEDIUM, 0))
        return failed();
    if ((t == 1 || t == 3) && !OneValue(this, CAP_DUPLEXENABLED, 1)) return failed();
    if (t == 2 && (!OneValue(this, CAP_DUPLEXENABLED, 0) || !OneValue(this, CAP_EXT_FEEDSIDEORDER, 0))) return failed();
    if (!OneValue(this, CAP_CAMERASIDE, 0) || !OneValue(this, ICAP_EXT_SPLITIMAGE, 0)) return failed();
    for (TW_UINT16 id : {ICAP_EXT_HOLEPUNCHREMOVAL, ICAP_EXT_EDGECORRECTIONENABLED, CAP_PRINTERENABLED, ICAP_EXT_A059})
        if (!OneValueIfPresent(this, id, 0)) return failed();
    return updateCarrierSheetSizes(callMode, endCarrierSheetCascade());
}

TW_INT16 CTWAINDS_Vondra::updatePostCarriersheetMedia() {
    TW_UINT32 medium = 0;
    if (!Read(this, ICAP_EXT_CARRIERSHEETMEDIA, medium)) return Fail();
    if (m_FeedmediaType != 0) m_FeedmediaType = medium == 0 ? FEEDMEDIA_CARRIERSHEET : FEEDMEDIA_NORMAL;
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostCarriersheetList(TW_UINT16 capId, int callMode) {
    TW_UINT32 t = 0, listValue = 0;
    const bool typeRead = Read(this, ICAP_EXT_CARRIERSHEETTYPE, t);
    const bool matches = typeRead && (capId == ICAP_EXT_CARRIERSHEETSPREADLIST ? t == 1 : (t == 2 || t == 3));
    if (matches && Read(this, capId, listValue)) SetDirect(Find(this, ICAP_EXT_CARRIERSHEET), listValue);
    twsource::setConditionCode(TWCC_SUCCESS);
    return updateCarrierSheetSizes(callMode, TWRC_SUCCESS);
}

TW_INT16 CTWAINDS_Vondra::updatePostCarriersheetClippingSize(int callMode) {
    TW_INT16 result = TWRC_SUCCESS;
    if (callMode == CALLMODE_GUI) result = adjustCarriersheetClippingSize();
    if (!SetDirect(Find(this, ICAP_EXT_CARRIERSHEETCLIPPINGLIST), kCustomClipping)) return Fail();
    return updateCarrierSheetSizes(callMode, result);
}

TW_INT16 CTWAINDS_Vondra::updatePostCarriersheetExclusion(TW_UINT16 capId) {
    TW_UINT32 v = 0;
    if (!Read(this, capId, v)) return Fail();
    if (v == 0) return TWRC_SUCCESS;
    if (ReadOr(this, ICAP_EXT_CARRIERSHEET, 0) != 0 && !OneValue(this, ICAP_EXT_CARRIERSHEET, 0)) return Fail();
    // Edge correction excludes only the carrier sheet; sRGB and split image
    // also exclude the assisted scan modes.
    if (capId != ICAP_EXT_EDGECORRECTIONENABLED && ReadOr(this, ICAP_EXT_A032, 0) != 0 &&
        !OneValue(this, ICAP_EXT_A032, 0))
        return Fail();
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostScanmode() {
    TW_UINT32 mode = 0;
    if (!Read(this, ICAP_EXT_A032, mode)) return Fail();
    if (mode != 1 && mode != 2) return TWRC_SUCCESS;
    const TW_UINT32 k = InternalCropping(this);
    if (!OneValueIfPresent(this, ICAP_EXT_MULTIIMAGESETTING, 0) ||
        !OneValueIfPresent(this, ICAP_AUTOMATICCOLORENABLED, 0))
        return Fail();
    if (ScannerType(this) == 8 && !OneValueIfPresent(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, 0)) return Fail();
    for (TW_UINT16 id : {ICAP_EXT_CARRIERSHEET, ICAP_EXT_SRGB, ICAP_EXT_SPLITIMAGE})
        if (!OneValueIfPresent(this, id, 0)) return Fail();
    if (CroppingOpen(k) && !OneValueIfPresent(this, ICAP_EXT_A059, 0)) return Fail();
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostCroppingPriority() {
    const TW_UINT32 priority = ReadOr(this, ICAP_EXT_A059, 0), sheet = ReadOr(this, ICAP_EXT_CARRIERSHEET, 0);
    const TW_UINT32 feeder = ReadOr(this, CAP_FEEDERENABLED, 0), mode = ReadOr(this, ICAP_EXT_A032, 0);
    const TW_UINT32 k = InternalCropping(this);
    if (priority == 1) {
        if (feeder == 0 && !OneValue(this, CAP_FEEDERENABLED, 1)) return Fail();
        if (sheet != 0 && !OneValue(this, ICAP_EXT_CARRIERSHEET, 0)) return Fail();
        if (mode != 0 && CroppingOpen(k) && !OneValue(this, ICAP_EXT_A032, 0)) return Fail();
    }
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostCroppriority() {
    TW_UINT32 v = 0;
    if (!Read(this, ICAP_EXT_CROPPRIORITY, v)) return Fail();
    CTWAINContainer* companion = Find(this, ICAP_EXT_TABCROPENABLED);
    if (!companion) return Fail();
    if (v > 3) return TWRC_SUCCESS;
    if (!SetDirect(companion, v >= 2 ? 1 : 0)) return Fail();
    if (m_ScannerID != 16 && !OneValue(this, ICAP_EXT_A059, v == 3 ? 1 : 0)) return Fail();
    return TWRC_SUCCESS;
}
