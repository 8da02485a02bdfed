// The rules that keep the scan area consistent: paper width and length in
// both their forms, long-page mode, the supported sizes with their long-page
// entries, the frames of all streams, the barcode area, the frame mode, the
// two paper lengths of multifeed mode change and automatic colour by length,
// and the units and resolutions (with what reaches scanctl).
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlBridge.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace twsource::rules;

namespace {

bool FloatOf(CTWAINDS_Vondra* ds, TW_UINT16 id, float& v) { return CurrentFloat(Find(ds, id), v); }

// Writes the value for all streams, and fails when the capability does not exist.
bool FloatAll(CTWAINDS_Vondra* ds, TW_UINT16 id, float v) {
    CTWAINContainer* c = Find(ds, id);
    return c && ds->MultiStreamFloatCapSetCurrent(c, v);
}

using twsource::caps_helpers::IsLongPageCode;

}  // namespace

// Runs after a paper width or length was set in either form. It brings the other form into line,
// settles long-page mode and, if asked, updates what depends on the size.
TW_INT16 CTWAINDS_Vondra::updatePostPaperwidthlength(TW_UINT16 capId, int callMode, bool updateOthers) {
    TW_UINT16 twin = 0;
    switch (capId) {
    case ICAP_EXT_PAPERWIDTH: twin = ICAP_EXT_PAPERWIDTH_INDUNIT; break;
    case ICAP_EXT_PAPERLENGTH: twin = ICAP_EXT_PAPERLENGTH_INDUNIT; break;
    case ICAP_EXT_PAPERWIDTH_INDUNIT: twin = ICAP_EXT_PAPERWIDTH; break;
    case ICAP_EXT_PAPERLENGTH_INDUNIT: twin = ICAP_EXT_PAPERLENGTH; break;
    default: return Fail();
    }
    float value = 0.0f;
    // The twin is written first, so the reads of w and l below see the new value whichever form
    // was set.
    if (!FloatOf(this, capId, value) || !FloatAll(this, twin, value)) return Fail();
    float w = 0.0f, l = 0.0f;
    TW_UINT32 feeder = 0, lpValue = 0;
    // The values and containers needed further down are checked here, before long-page mode or its
    // sizes are touched.
    if (!FloatOf(this, ICAP_EXT_PAPERWIDTH, w) || !FloatOf(this, ICAP_EXT_PAPERLENGTH, l) ||
        !Find(this, ICAP_EXT_LONGPAGEWIDTH) || !Find(this, ICAP_EXT_LONGPAGELENGTH) ||
        !Read(this, CAP_FEEDERENABLED, feeder) || !Read(this, ICAP_EXT_LONGPAGE, lpValue) || !m_Refdat)
        return Fail();
    uint32_t maxW = 0, maxL = 0;
    m_Refdat->getScanSize(feeder != 0, &maxW, &maxL);
    const bool width = capId == ICAP_EXT_PAPERWIDTH || capId == ICAP_EXT_PAPERWIDTH_INDUNIT;
    bool longPage = lpValue != 0;
    if (width) {
        // A width never switches long-page mode; it goes into the pair that the current mode uses.
        if (!FloatAll(this, longPage ? ICAP_EXT_LONGPAGEWIDTH : ICAP_EXT_PAPERWIDTH, w)) return Fail();
    } else {
        const int type = ScannerType(this);
        // Only a length greater than the scan length is a long page. With a limit of 16800, a
        // length of 16800 is normal and 16801 switches the mode on.
        longPage = static_cast<float>(maxL) < l;
        // These two types have no long-page switching: the capability is left as it is and the
        // normal pair is written.
        if (type == 6 || type == 7) longPage = false;
        else if (!SetAll(this, Find(this, ICAP_EXT_LONGPAGE), longPage ? 1 : 0)) return Fail();
        // Both sides are written because the mode may just have changed, and
        // getCurrentSettableFrameSize takes width and length from the pair of the new mode.
        const bool ok = longPage ? FloatAll(this, ICAP_EXT_LONGPAGEWIDTH, w) && FloatAll(this, ICAP_EXT_LONGPAGELENGTH, l)
                                 : FloatAll(this, ICAP_EXT_PAPERWIDTH, w) && FloatAll(this, ICAP_EXT_PAPERLENGTH, l);
        if (!ok) return Fail();
    }
    // setDeviceMaxToCUNSTOMSIZE stops here, which keeps the selected size code and leaves the
    // frames to its caller.
    if (!updateOthers) return TWRC_SUCCESS;
    // A free width or length matches no named size. This has to precede updateFrames, which would
    // otherwise compute the frame from the old size code.
    if (!SetDirect(Find(this, ICAP_SUPPORTEDSIZES), TWSS_NONE)) return Fail();
    TW_INT16 r = TWRC_SUCCESS;
    // From here on a failure is remembered but does not stop the remaining updates.
    if (!updateFrames()) r = Fail();
    if (callMode == CALLMODE_GUI) {
        if (!updateBarcodearea()) r = Fail();
        if (ScannerType(this) == 8) {
            if (!updateMultifeedModechangeSize()) r = Fail();
            if (!updateAutomaticcolorbylengthSize()) r = Fail();
        }
    }
    return r;
}

// Carries the long-page values over to the normal paper values while the mode is on, and resets
// the normal ones when it is switched off.
TW_INT16 CTWAINDS_Vondra::updatePostLongpagewidthlength(TW_UINT16 capId, int callMode) {
    TW_UINT32 lp = 0;
    if (!Read(this, ICAP_EXT_LONGPAGE, lp)) return Fail();
    // The flag works once. It is cleared as it is used, so only a single call is skipped.
    if (m_SkipLongPageRule) {
        m_SkipLongPageRule = false;
        return TWRC_SUCCESS;
    }
    TW_INT16 r = TWRC_SUCCESS;
    if (lp != 0) {
        float w = 0.0f, l = 0.0f;
        // When the switch itself changed, both comparisons hold and both sides are copied;
        // otherwise only the side that was set.
        const bool widths = capId != ICAP_EXT_LONGPAGELENGTH, lengths = capId != ICAP_EXT_LONGPAGEWIDTH;
        if (!FloatOf(this, ICAP_EXT_LONGPAGEWIDTH, w) || !FloatOf(this, ICAP_EXT_LONGPAGELENGTH, l)) return Fail();
        // Switching the mode on drops the named size, while a new long-page width or length alone
        // keeps it.
        if (capId == ICAP_EXT_LONGPAGE && !SetDirect(Find(this, ICAP_SUPPORTEDSIZES), TWSS_NONE)) return Fail();
        if (widths && !(SetDirectFloat(Find(this, ICAP_EXT_PAPERWIDTH), w) &&
                        SetDirectFloat(Find(this, ICAP_EXT_PAPERWIDTH_INDUNIT), w)))
            return Fail();
        if (lengths && !(SetDirectFloat(Find(this, ICAP_EXT_PAPERLENGTH), l) &&
                         SetDirectFloat(Find(this, ICAP_EXT_PAPERLENGTH_INDUNIT), l)))
            return Fail();
    } else {
        // With the mode off, a changed long-page width or length is only stored and nothing
        // follows from it.
        if (capId != ICAP_EXT_LONGPAGE) return TWRC_SUCCESS;
        CTWAINContainer* pw = Find(this, ICAP_EXT_PAPERWIDTH);
        CTWAINContainer* pl = Find(this, ICAP_EXT_PAPERLENGTH);
        if (!pw || !pl || !MultiStreamCapReset(pw, nullptr, CALLMODE_APPLICATION) ||
            !MultiStreamCapReset(pl, nullptr, CALLMODE_APPLICATION))
            return Fail();
        // Both capabilities are reset before either set of dependent rules runs, because
        // updatePostPaperwidthlength reads width and length together and would otherwise mix a new
        // width with an old length.
        updatePostDependencies(MSG_SET, ICAP_EXT_PAPERWIDTH, nullptr, CALLMODE_APPLICATION);
        updatePostDependencies(MSG_SET, ICAP_EXT_PAPERLENGTH, nullptr, CALLMODE_APPLICATION);
    }
    if (!updateFrames()) r = Fail();
    if (callMode == CALLMODE_GUI) {
        if (!updateBarcodearea()) r = Fail();
        if (ScannerType(this) == 8) {
            if (!updateMultifeedModechangeSize()) r = Fail();
            if (!updateAutomaticcolorbylengthSize()) r = Fail();
        }
    }
    return r;
}

// Runs after a size was chosen. The list and long-page mode are settled first, then scanctl is
// told, then frames, barcode area and offsets follow.
TW_INT16 CTWAINDS_Vondra::updatePostSupportedsizes(int callMode) {
    TW_UINT32 s = 0;
    if (!Read(this, ICAP_SUPPORTEDSIZES, s)) return Fail();
    // The maximum size is read back from the width and length capabilities, so these must hold the
    // scan size before anything is computed from them.
    if (s == TWSS_MAXSIZE && !setDeviceMaxToCUNSTOMSIZE(true)) return Fail();
    if (!updateSupportedsizes()) return Fail();
    // Read again because updateSupportedsizes can remove entries and reset the list, which may
    // leave a different current size.
    if (!Read(this, ICAP_SUPPORTEDSIZES, s)) return Fail();
    const bool inDevice = m_DeviceSupportedSizes && m_DeviceSupportedSizes->GetContainerKind() == CONTAINER_KIND_INT &&
                          static_cast<CTWAINContainerInt*>(m_DeviceSupportedSizes)->FindIntItem(s) >= 0;
    // Scanctl gets only codes the device itself reported. An entry added by the source, such as a
    // long-page code, is sent as 0.
    if (!m_Bridge || !m_Bridge->SetOneValueCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, inDevice ? s : 0)) return Fail();
    const bool gui = callMode == CALLMODE_GUI;
    if (gui) adjustFdRsPsCaps();
    TW_INT16 r = TWRC_SUCCESS;
    if (m_State <= DS_STATE_OPEN) {
        const auto it = m_InternalCapMap.find(INTERNAL_CAP_B001);
        // Reset only up to the open state; in later states the value is kept.
        if (it == m_InternalCapMap.end() || !it->second || !it->second->Reset()) r = Fail();
    }
    if (!updateFrames()) r = Fail();
    if (gui) {
        if (!updateBarcodearea()) r = Fail();
        auto plain = [this](TW_UINT16 id) { return DeviceContainer(this, id); };
        uint32_t printerMax = 0, xMax = 0, yMax = 0;
        if (CTWAINContainer* pv = plain(CAP_PRINTERVERTICALOFFSET)) {
            float v = 0.0f;
            // An offset beyond the new limit goes back to its default, whereas the digital
            // endorser's below is cut to the limit.
            if (getPrinterVerticalOffsetMax(&printerMax) && CurrentFloat(pv, v) && v > static_cast<float>(printerMax))
                pv->Reset();
        } else {
            // A missing offset capability leaves a condition code but does not make the result a
            // failure.
            twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        }
        if (CTWAINContainer* de = plain(ICAP_EXT_DIGITALENDORSERYOFFSET)) {
            float v = 0.0f;
            // With a limit of 20400, an offset of 30000 becomes 20400 and one of 20000 stays.
            if (getDigitalEndorserOffsetMax(&xMax, &yMax) && CurrentFloat(de, v) && v > static_cast<float>(yMax))
                SetDirectFloat(de, static_cast<float>(yMax));
        } else {
            twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
        }
        if (ScannerType(this) == 8) {
            if (!updateMultifeedModechangeSize()) r = Fail();
            if (!updateAutomaticcolorbylengthSize()) r = Fail();
        }
    }
    return r;
}

// Fits the long-page entries to scanner type, feeder and maximum resolution, then derives
// long-page mode from the size that is current afterwards.
bool CTWAINDS_Vondra::updateSupportedsizes() {
    CTWAINContainer* c = Find(this, ICAP_SUPPORTEDSIZES);
    TW_UINT32 feederValue = 0;
    if (!c || c->GetContainerKind() != CONTAINER_KIND_INT || !Read(this, CAP_FEEDERENABLED, feederValue)) return false;
    auto* sizes = static_cast<CTWAINContainerInt*>(c);
    int units = 0;
    float r = 0.0f;
    // Without a unit and a maximum resolution the entries cannot be judged, so the list and the
    // mode stay as they are and the caller carries on.
    if (getUnitAndMaxResolution(ICAP_EXT_PAPERSIZEUNIT, &units, &r) != TWRC_SUCCESS) {
        twsource::setConditionCode(TWCC_SUCCESS);
        return true;
    }
    const int type = ScannerType(this);
    const bool groupA = type == 1 || type == 2 || type == 5;
    const bool feeder = feederValue != 0;
    // Brings one code into the wanted state. A code that is already right is left alone, so
    // repeated runs add no duplicates, and false means that an append failed.
    auto need = [&](TW_UINT32 code, bool present) {
        const bool has = sizes->FindIntItem(code) >= 0;
        if (present && !has) return sizes->AppendCurrent(code);
        if (!present && has) sizes->RemoveItem(code);
        return true;
    };
    auto below = [r](uint32_t limit) { return r <= static_cast<float>(limit); };
    // The codes and limits match the long-page table in createSupportedsizesContainer and have to
    // stay in step with it.
    std::vector<std::pair<TW_UINT32, bool>> entries;
    if (type == 3) entries = {{0x8007, true}, {0x8008, true}};
    else if (type == 6) entries = {{0x8009, true}};
    else if (type == 8)
        entries = {{0x8001, true},
                   {0x8002, true},
                   {0x800A, below(CRefdat::MaxELPResolution1)},
                   {0x8021, below(CRefdat::MaxELPResolution4)},
                   {0x8022, below(CRefdat::MaxELPResolution3)},
                   {0x8023, below(CRefdat::MaxELPResolution2)}};
    else if (groupA)
        entries = {{0x8004, true}, {0x8005, below(CRefdat::MaxLPResolution)}, {0x8006, below(CRefdat::MaxLLPResolution)}};
    else entries = {{0x8001, true}, {0x8002, true}, {0x8003, below(CRefdat::MaxLLPResolution)}};
    for (auto [code, present] : entries) {
        // With the feeder off, present is false for each entry, which removes all long-page codes
        // of this scanner type.
        if (!need(code, feeder && present)) {
            twsource::setConditionCode(TWCC_LOWMEMORY);
            return true;
        }
    }
    // Removing the last entry would leave no size to select, so the list goes back to its reset
    // state before the current size is read.
    if (sizes->GetValueList().empty()) {
        sizes->Reset();
        updatePostDependencies(MSG_RESET, ICAP_SUPPORTEDSIZES, nullptr, CALLMODE_APPLICATION);
    }
    TW_UINT32 current = 0;
    if (!sizes->GetCurrent(current)) return false;
    bool longPage = false;
    if (current == TWSS_NONE) {
        if (type != 6 && type != 7 && feeder && m_Refdat) {
            float l = 0.0f;
            if (!FloatOf(this, ICAP_EXT_PAPERLENGTH, l)) return false;
            uint32_t mw = 0, ml = 0;
            m_Refdat->getScanSize(true, &mw, &ml);
            // The same strict comparison as in updatePostPaperwidthlength, so both rules agree
            // that a length equal to the scan length is not a long page.
            longPage = l > static_cast<float>(ml);
        }
    } else if (IsLongPageCode(current)) {
        longPage = true;
    } else if (current == 0x8100 && feeder && m_Refdat) {
        uint32_t dw = 0, dl = 0, mw = 0, ml = 0;
        if (!getScannerMaximumSize(&dw, &dl, false)) {
            twsource::setConditionCode(TWCC_BUMMER);
            return true;
        }
        m_Refdat->getScanSize(true, &mw, &ml);
        // This size depends on border detection and resolution, so it can be longer than the plain
        // scan length, and only then is it a long page.
        longPage = dl > ml;
    }
    // Sizes that match none of the cases above switch the mode off, even if it was on before.
    return SetAll(this, Find(this, ICAP_EXT_LONGPAGE), longPage ? 1 : 0);
}

// Puts the scan size of the current paper source into the paper width and length. Without force it
// acts only in image layout mode 2, or when a custom size was requested, the application set no
// paper size and the current size is TWSS_NONE.
bool CTWAINDS_Vondra::setDeviceMaxToCUNSTOMSIZE(bool force) {
    if (!force) {
        if (m_ImageLayoutMode == 1) return true;
        if (m_ImageLayoutMode == 2) {
            if (!SetDirect(Find(this, ICAP_SUPPORTEDSIZES), TWSS_NONE)) return false;
        } else {
            if (!m_CustomSizeRequested || m_PaperSizeSetByApp) return true;
            TW_UINT32 s = 0;
            if (!Read(this, ICAP_SUPPORTEDSIZES, s)) return false;
            if (s != TWSS_NONE) return true;
        }
    }
    TW_UINT32 feeder = 0;
    if (!Read(this, CAP_FEEDERENABLED, feeder) || !m_Refdat) return false;
    uint32_t w = 0, l = 0;
    m_Refdat->getScanSize(feeder != 0, &w, &l);
    // Both values are stored before either rule runs, because each rule reads width and length
    // together.
    if (!SetDirectFloat(Find(this, ICAP_EXT_PAPERWIDTH), static_cast<float>(w)) ||
        !SetDirectFloat(Find(this, ICAP_EXT_PAPERLENGTH), static_cast<float>(l)))
        return false;
    // The width goes first, while the old mode may still be on. The length call then finds a
    // length equal to the limit, switches long-page mode off where the type allows it, and writes
    // both normal values. Passing false keeps these calls from replacing the size code or updating
    // frames.
    updatePostPaperwidthlength(ICAP_EXT_PAPERWIDTH, CALLMODE_APPLICATION, false);
    updatePostPaperwidthlength(ICAP_EXT_PAPERLENGTH, CALLMODE_APPLICATION, false);
    return true;
}

// Gives the frame of each stream the full settable size from the origin, with rotation and
// over/under cropping applied. It stops at the first stream that fails, so earlier streams may
// already have the new frame.
bool CTWAINDS_Vondra::updateFrames() {
    float w = 0.0f, h = 0.0f;
    if (!getCurrentSettableFrameSize(&w, &h, false, true, true)) return false;
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        CTWAINContainer* c = findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(s), FEEDMEDIA_CURRENT);
        if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME ||
            !static_cast<CTWAINContainerFrame*>(c)->SetFrame(0.0f, 0.0f, w, h))
            return false;
    }
    return true;
}

// Stretches a barcode area that is in use to the full size now settable. The new frame goes
// through the container's Set, as a value from the settings window would.
bool CTWAINDS_Vondra::updateBarcodearea() {
    float w = 0.0f, h = 0.0f;
    if (!getCurrentSettableBarcodeAreaSize(&w, &h)) return false;
    CTWAINContainer* area = Find(this, ICAP_EXT_BARCODEAREA);
    FrameValue f{};
    if (!area || area->GetContainerKind() != CONTAINER_KIND_FRAME ||
        !static_cast<CTWAINContainerFrame*>(area)->GetCurrent(f))
        return false;
    // An all-zero frame means that no area is set, and it must stay that way.
    if (f.left == 0.0f && f.top == 0.0f && f.right == 0.0f && f.bottom == 0.0f) return true;
    int units = 0;
    float xr = 0.0f, yr = 0.0f;
    if (getCurrentUnits(ICAP_EXT_BARCODEAREAUNIT, &units, &xr, &yr) != TWRC_SUCCESS) return false;
    float right = ConvertUnits(w, UNITS_1200DPI, units, xr), bottom = ConvertUnits(h, UNITS_1200DPI, units, yr);
    // The record is passed in GUI mode, where FIX32ToFloat_Scaling multiplies pixels by 16, so
    // they are divided beforehand: 5100 pixels are passed as 318.75.
    if (units == TWUN_PIXELS) right /= 16.0f, bottom /= 16.0f;
    // Two bytes of item type and four FIX32 edges of four bytes each make 18.
    TW_HANDLE hc = _DSM_Alloc(18);
    if (!hc) return false;
    auto* p = static_cast<uint8_t*>(_DSM_LockMemory(hc));
    if (!p) {
        _DSM_Free(hc);
        return false;
    }
    twsource::caps::Put16(p, TWTY_FRAME);
    const TW_FIX32 edges[4] = {FloatToFIX32(0.0f), FloatToFIX32(0.0f), FloatToFIX32(right), FloatToFIX32(bottom)};
    std::memcpy(p + 2, edges, 16);
    _DSM_UnlockMemory(hc);
    TW_CAPABILITY record{ICAP_EXT_BARCODEAREA, TWON_ONEVALUE, hc};
    TW_UINT16 cc = TWCC_SUCCESS;
    const TW_UINT16 rc = area->Set(&record, &cc, CALLMODE_GUI);
    // The handle is still owned here after Set, so it is freed whatever the result.
    _DSM_Free(hc);
    // A result such as TWRC_CHECKSTATUS, where the value was accepted with a change, counts as
    // success.
    return rc != TWRC_FAILURE;
}

// Bit 0 of the mode means that each stream has its own frame. When it goes from set to clear, the
// current stream's frame is copied to the others; a change from 1 to 0 copies, one from 0 to 1
// does not.
TW_INT16 CTWAINDS_Vondra::updatePostFramemode() {
    TW_UINT32 mode = 0;
    if (!Read(this, ICAP_EXT_FRAMEMODE, mode)) return Fail();
    const bool wasPerStream = (m_FrameMode & 1u) != 0;
    // Stored before the early return, so the next call compares with the mode that was really last
    // in force.
    m_FrameMode = mode;
    if (!wasPerStream || (mode & 1u) != 0) return TWRC_SUCCESS;
    CTWAINContainer* current = Find(this, ICAP_FRAMES);
    FrameValue f{};
    if (!current || current->GetContainerKind() != CONTAINER_KIND_FRAME ||
        !static_cast<CTWAINContainerFrame*>(current)->GetCurrent(f))
        return Fail();
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        // The source of the copy already holds this frame.
        if (s == current->GetStream()) continue;
        CTWAINContainer* c = findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(s), FEEDMEDIA_CURRENT);
        if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME ||
            !static_cast<CTWAINContainerFrame*>(c)->ReplaceWithFrame(f))
            return Fail();
    }
    return TWRC_SUCCESS;
}

namespace {

// Brings a length into the range from 1200 to maximum; with ok false the capability is not
// touched.
bool ClampLength(CTWAINDS_Vondra* ds, TW_UINT16 id, bool ok, uint32_t maximum) {
    if (!ok) return false;
    float v = 0.0f;
    CTWAINContainer* c = Find(ds, id);
    if (!CurrentFloat(c, v)) return false;
    // The maximum is applied last and so wins if it lies below 1200. With a maximum of 13200, a
    // value of 500 becomes 1200 and 20000 becomes 13200.
    v = std::min(std::max(v, 1200.0f), static_cast<float>(maximum));
    return SetDirectFloat(c, v);
}

}  // namespace

bool CTWAINDS_Vondra::updateMultifeedModechangeSize() {
    uint32_t lo = 0, hi = 0;
    return ClampLength(this, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE, getMultifeedModechangeSizeRange(&lo, &hi), hi);
}

bool CTWAINDS_Vondra::updateAutomaticcolorbylengthSize() {
    uint32_t lo = 0, hi = 0;
    return ClampLength(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE, getAutomaticcolorbylengthSizeRange(&lo, &hi), hi);
}

// Serves two cases. A change of ICAP_UNITS is copied to the separate unit capabilities. Any other
// capability leads to the resolution part, where X and Y are kept equal and the value is sent to
// scanctl.
TW_INT16 CTWAINDS_Vondra::updatePostResolutionScalingUnit(TW_UINT16 msg, TW_UINT16 capId, TW_CAPABILITY* cap,
                                                          int callMode) {
    TW_INT16 r = TWRC_SUCCESS;
    if (capId == ICAP_UNITS) {
        TW_UINT32 u = 0;
        if (!Read(this, ICAP_UNITS, u)) r = Fail(), u = 0;
        const bool printer = isScanctlSupportedCap(CAP_PRINTER);
        for (TW_UINT16 id : {ICAP_EXT_DIGITALENDORSERPOSITIONUNIT, ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, ICAP_EXT_TRIMSIZEUNIT,
                             ICAP_EXT_PAPERSIZEUNIT, ICAP_EXT_PRINTPOSITIONUNIT, ICAP_EXT_FRAMESUNIT,
                             ICAP_EXT_BARCODEAREAUNIT, ICAP_EXT_PATCHCODEOFFSETUNIT}) {
            // Without a printer in scanctl the print position unit is not needed, so its absence
            // must not count as a failure.
            if (id == ICAP_EXT_PRINTPOSITIONUNIT && !printer) continue;
            if (!SetAll(this, Find(this, id), u)) r = Fail();
        }
        // These capabilities are optional: a missing one is skipped and a failed set does not
        // change the result.
        for (TW_UINT16 id : {ICAP_EXT_CARRIERSHEETCLIPPINGUNIT, ICAP_EXT_OVUDCROPUNIT,
                             ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZEUNIT}) {
            CTWAINContainer* c = Find(this, id);
            if (c) SetAll(this, c, u);
        }
        // The optional lookups may have left a condition code behind. It is cleared only if
        // nothing required failed.
        if (r == TWRC_SUCCESS) twsource::setConditionCode(TWCC_SUCCESS);
    } else {
        // For a capability that is neither X nor Y resolution the partner is X, and it is only
        // read for the push to scanctl.
        const TW_UINT16 partnerId = capId == ICAP_XRESOLUTION ? ICAP_YRESOLUTION : ICAP_XRESOLUTION;
        CTWAINContainer* partner = Find(this, partnerId);
        if (!partner) return Fail();
        if (capId == ICAP_XRESOLUTION || capId == ICAP_YRESOLUTION) {
            if (msg == MSG_RESET) {
                if (!MultiStreamCapReset(partner, nullptr, CALLMODE_APPLICATION)) return Fail();
            } else if (cap) {
                // The caller's record is lent to the partner under the partner's id. The id is put
                // back before the result is examined, so the caller sees its own record on each
                // path.
                const TW_UINT16 saved = cap->Cap;
                cap->Cap = partnerId;
                short cc = TWCC_SUCCESS;
                const TW_UINT16 rc = MultiStreamCapSet(partner, cap, cc, callMode);
                cap->Cap = saved;
                if (rc != TWRC_SUCCESS) {
                    twsource::setConditionCode(cc);
                    // TWRC_CHECKSTATUS means that the partner took an adjusted value, so the work
                    // goes on and only its condition code is kept.
                    if (rc != TWRC_CHECKSTATUS) return static_cast<TW_INT16>(rc);
                }
            }
            if (callMode != CALLMODE_SOURCE) {
                bool designated = false;
                // Only a single value from outside the application can mark the resolution as
                // custom, and it does so by being 0. An application call always clears the mark,
                // and source calls leave it alone.
                if (callMode != CALLMODE_APPLICATION && cap && cap->hContainer && cap->ConType == TWON_ONEVALUE) {
                    if (const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(cap->hContainer))) {
                        TW_FIX32 f{};
                        std::memcpy(&f, p + 2, 4);
                        designated = FIX32ToFloat(f) == 0.0f;
                        _DSM_UnlockMemory(cap->hContainer);
                    }
                }
                if (!SetCustomResolutionDesignatedState(designated)) return Fail();
            }
        }
        float res = 0.0f;
        if (!CurrentFloat(partner, res)) return Fail();
        // The limits apply only to what scanctl receives: 1200 is sent as 600 while the container
        // keeps 1200.
        res = std::min(res, 600.0f);
        if (m_ScannerID == 28 && res < 75.0f) res = 75.0f;
        TW_UINT32 u = 0;
        if (!Read(this, ICAP_UNITS, u)) r = Fail(), u = 0;
        if (!m_Bridge) return Fail();
        // Scanctl takes the resolution in inches, so its unit is switched for the push and put
        // back afterwards. That happens before pushed is tested, so a failed push does not leave
        // it in inches.
        if (u != TWUN_INCHES) m_Bridge->SetOneValueCap(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
        // The item as a TW_FIX32 lays it out (Whole first), not as a scaled integer.
        const TW_FIX32 fix = FloatToFIX32(res);
        // A resolution of 300 has Whole 300 and Frac 0, which on a little-endian machine gives the
        // item 300. A scaled integer would be 300 * 65536.
        uint32_t item = 0;
        std::memcpy(&item, &fix, sizeof item);
        const bool pushed = m_Bridge->SetOneValueCap(ICAP_YRESOLUTION, TWTY_FIX32, item);
        if (u != TWUN_INCHES) m_Bridge->SetOneValueCap(ICAP_UNITS, TWTY_UINT16, u);
        if (!pushed) return Fail();
        // Some long-page entries depend on the maximum resolution, so the size list is checked
        // again after a change.
        if (!updateSupportedsizes()) return Fail(TWCC_LOWMEMORY);
        if (callMode == CALLMODE_GUI && ScannerType(this) == 8) {
            if (!updateMultifeedModechangeSize()) r = Fail();
            if (!updateAutomaticcolorbylengthSize()) r = Fail();
        }
    }
    // Comes last for both cases, because the frames have to follow units that are already in
    // place.
    if (!MultiStreamFrameCapSetCurrentUnits()) return Fail();
    return r;
}
