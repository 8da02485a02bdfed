// Units and settable ranges: pixel scaling of FIX32 lengths, the resolution
// back in the current units, the working language, the unit choices kept
// apart for the application and the settings window, the largest settable
// sizes and offsets for the current paper and feed, and the supported-size
// list built from the device's own list.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/caps/classes/ClassSupport.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanEngine.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace twsource::classes;

namespace {

// The position of a capability here is also its slot in m_UnitBackup. backupUnitValue and
// restoreUnitValue walk both by the same index, so a new entry needs a slot in each of the two
// rows. ICAP_UNITS is not among them.
constexpr TW_UINT16 kUnitCaps[12] = {
    ICAP_EXT_TRIMSIZEUNIT,       ICAP_EXT_PAPERSIZEUNIT,         ICAP_EXT_PRINTPOSITIONUNIT,
    ICAP_EXT_FRAMESUNIT,         ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT,
    ICAP_EXT_BARCODEAREAUNIT,    ICAP_EXT_PATCHCODEOFFSETUNIT,   ICAP_EXT_CARRIERSHEETCLIPPINGUNIT,
    ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZEUNIT, ICAP_EXT_OVUDCROPUNIT,
};

// A value the caller may count as neutral when unreadable: the lookup's
// condition code is put back to success.
TW_UINT32 IntOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 fallback) {
    TW_UINT32 v = 0;
    if (CurrentInt(ds, capId, v)) return v;
    twsource::setConditionCode(TWCC_SUCCESS);
    return fallback;
}

bool FloatOf(CTWAINDS_Vondra* ds, TW_UINT16 capId, float& value) { return CurrentFloat(Find(ds, capId), value); }

// Tried in this order by createSupportedsizesContainer, so the order decides where added sizes
// land behind the device's own.
constexpr TW_UINT16 kConventionalSizes[] = {12, 6, 29, 37, 38, 2, 39};

}  // namespace

// Pixel scaling of FIX32 values: pixels are scaled by 1/16 when pixel scaling is on or the caller is not the
// application.
TW_FIX32 CTWAINDS_Vondra::FloatToFIX32_Scaling(float value, int units, int callMode) {
    // The whole part of a FIX32 is a signed 16-bit number, so it ends at 32767. A length of 40000
    // pixels would not fit, but 40000 / 16 = 2500 does.
    if (units == TWUN_PIXELS && (m_PixelScale || callMode != CALLMODE_APPLICATION)) value *= 0.0625f;
    return FloatToFIX32(value);
}

// False only when an application's pixel value does not fit without scaling.
bool CTWAINDS_Vondra::isPixelOverflow(float value, int units, int callMode) {
    // True means the value can be stored. With scaling off, an application's 40000 pixels give
    // false and 32767 give true. Other call modes give true because FloatToFIX32_Scaling divides
    // their pixels by 16 anyway.
    return !(callMode == CALLMODE_APPLICATION && units == TWUN_PIXELS && value > 32767.0f && !m_PixelScale);
}

// Inverse of FloatToFIX32_Scaling. Both directions must see the same units, call mode and
// m_PixelScale, or a pixel length comes back wrong by a factor of 16.
float CTWAINDS_Vondra::FIX32ToFloat_Scaling(const TW_FIX32& value, int units, int callMode) {
    float v = FIX32ToFloat(value);
    if (units == TWUN_PIXELS && (m_PixelScale || callMode != CALLMODE_APPLICATION)) v *= 16.0f;
    return v;
}

float CTWAINDS_Vondra::convertReverseResolution(float resolution) {
    TW_UINT32 units = 0;
    if (!CurrentInt(this, ICAP_UNITS, units)) return resolution;
    if (units == TWUN_CENTIMETERS) return resolution / 2.54f;
    if (units == TWUN_PIXELS) return resolution / 100.0f;
    return resolution;
}

// An explicit CAP_LANGUAGE wins. The value -1 asks for the user's own language, which is looked up
// from the Windows language id.
TW_INT16 CTWAINDS_Vondra::getLanguage(TW_UINT16* language) {
    TW_UINT32 v = 0;
    if (!language || !CurrentInt(this, CAP_LANGUAGE, v)) return TWRC_FAILURE;
    // The container yields an unsigned number, so 0xFFFF has to be narrowed to a signed 16-bit
    // value before it can compare equal to -1.
    const auto lang = static_cast<TW_INT16>(v & 0xFFFF);
    if (lang != -1) {
        *language = static_cast<TW_UINT16>(lang);
        return TWRC_SUCCESS;
    }
    uint32_t windows = 0;
    getLanguageID(&windows);
    // Keys are compared for equality with the whole id. The two hexadecimal keys share their low
    // byte and differ only above it, so an id cut to eight bits could not tell them apart.
    static constexpr std::pair<uint32_t, TW_UINT16> kMap[] = {
        {1, 16}, {7, 6},   {10, 11}, {12, 5},  {16, 8},       {17, 68},
        {18, 69}, {22, 10}, {25, 78}, {31, 85}, {0x0404, 43}, {0x0804, 41},
    };
    // An id without an entry falls through to the IsUSA choice below, so once CAP_LANGUAGE is
    // readable the call succeeds with a language set.
    for (auto [w, t] : kMap)
        if (w == windows) {
            *language = t;
            return TWRC_SUCCESS;
        }
    *language = IsUSA() ? 13 : 2;
    return TWRC_SUCCESS;
}

// Saves the unit choices in row 0 for the application and in row 1 for the other call modes, so
// neither side overwrites what the other saved.
bool CTWAINDS_Vondra::backupUnitValue(int callMode, bool setInches) {
    TW_UINT16* slots = m_UnitBackup[callMode == CALLMODE_APPLICATION ? 0 : 1];
    for (size_t i = 0; i < std::size(kUnitCaps); ++i) {
        TW_UINT32 v = 0;
        // A unit that cannot be read leaves its slot at the value saved before.
        if (CurrentInt(this, kUnitCaps[i], v)) slots[i] = static_cast<TW_UINT16>(v);
    }
    // This must come after the loop above. A change of ICAP_UNITS is copied into many of the same
    // unit capabilities by updatePostResolutionScalingUnit, and the slots would then hold inches
    // instead of the earlier choices.
    if (setInches && isSetInchToAllUnitCapabilities()) {
        if (CTWAINContainerInt* units = FindInt(this, ICAP_UNITS); units && units->SetCurrent(TWUN_INCHES))
            updatePostDependencies(MSG_SET, ICAP_UNITS, nullptr, CALLMODE_APPLICATION);
    }
    // Failed lookups in the loop may have left a condition code, and a missing unit capability is
    // no error here.
    twsource::setConditionCode(TWCC_SUCCESS);
    return true;
}

// Writes back the row that backupUnitValue filled for the same kind of call mode, so a backup has
// to come first. When units are not kept apart this way, nothing is touched and the call still
// succeeds.
bool CTWAINDS_Vondra::restoreUnitValue(int callMode) {
    if (!isUseUnitAtOpenDS_AtShowUI()) return true;
    const TW_UINT16* slots = m_UnitBackup[callMode == CALLMODE_APPLICATION ? 0 : 1];
    for (size_t i = 0; i < std::size(kUnitCaps); ++i)
        if (CTWAINContainerInt* c = FindInt(this, kUnitCaps[i])) c->SetCurrent(slots[i]);
    twsource::setConditionCode(TWCC_SUCCESS);
    return true;
}

// Both values are read before either output is written, so a refused call leaves the caller's
// variables alone. A null output is skipped.
TW_INT16 CTWAINDS_Vondra::getUnitAndMaxResolution(TW_UINT16 unitCapId, int* units, float* maxResolution) {
    float r = 0.0f;
    TW_UINT32 u = 0;
    if (getMaxResolution(&r) != TWRC_SUCCESS || !CurrentInt(this, unitCapId, u)) return refuse(TWCC_BUMMER);
    if (units) *units = static_cast<int>(u);
    if (maxResolution) *maxResolution = r;
    return TWRC_SUCCESS;
}

// The largest size depends on border detection, the paper source and the maximum resolution. With
// assumeFeeder set, CAP_FEEDERENABLED is not read and the feeder's limits are used even while the
// feeder is off.
bool CTWAINDS_Vondra::getScannerMaximumSize(uint32_t* width, uint32_t* length, bool assumeFeeder) {
    if (!m_Refdat) return false;
    bool feeder = true;
    if (!assumeFeeder) {
        TW_UINT32 f = 0;
        if (!CurrentOf(findCapability(CAP_FEEDERENABLED, false, CALLMODE_APPLICATION), f)) return false;
        feeder = f != 0;
    }
    const bool border = IntOr(this, ICAP_AUTOMATICBORDERDETECTION, 0) != 0;
    const bool borderLp = IntOr(this, ICAP_EXT_AUTOMATICBORDERDETECTIONLP, 0) != 0;
    // The long-page variant counts only while border detection itself is on. An unreadable setting
    // was turned into 0 above and so counts as off.
    const int kind = !border ? REFDAT_BORDER_OFF : borderLp ? REFDAT_BORDER_ON_LONGPAGE : REFDAT_BORDER_ON;
    float r = 0.0f;
    if (getMaxResolution(&r) != TWRC_SUCCESS) return false;
    m_Refdat->getScannerMaximumSize(kind, feeder, r, width, length);
    return true;
}

// Gives the current paper size in 1/1200 inch. With adjust set, rotation before cropping is
// applied as well, and overUnder further allows the over/under crop margin to change the result.
bool CTWAINDS_Vondra::getCurrentSettableFrameSize(float* width, float* height, bool assumeFeeder, bool adjust,
                                                  bool overUnder) {
    TW_UINT32 size = 0;
    if (!width || !height || !CurrentInt(this, ICAP_SUPPORTEDSIZES, size)) return false;
    float w = 0.0f, h = 0.0f;
    // These two codes have no table entry; their size is whatever the width and length
    // capabilities hold. Long-page mode keeps its own pair, and an unreadable ICAP_EXT_LONGPAGE
    // counts as off.
    if (size == TWSS_NONE || size == TWSS_MAXSIZE) {
        TW_UINT32 lp = 0;
        const bool longPage = CurrentInt(this, ICAP_EXT_LONGPAGE, lp) && lp != 0;
        if (!FloatOf(this, longPage ? ICAP_EXT_LONGPAGEWIDTH : ICAP_EXT_PAPERWIDTH, w) ||
            !FloatOf(this, longPage ? ICAP_EXT_LONGPAGELENGTH : ICAP_EXT_PAPERLENGTH, h))
            return false;
    } else if (size == 0x8100) {
        // For this code the size is computed from the scanner's limits, and this is the one branch
        // where assumeFeeder matters.
        uint32_t mw = 0, ml = 0;
        if (!getScannerMaximumSize(&mw, &ml, assumeFeeder)) return false;
        w = static_cast<float>(mw), h = static_cast<float>(ml);
    } else {
        uint32_t pw = 0, pl = 0;
        CRefdat::getPaperSize(size, &pw, &pl);
        // The paper table counts in tenths of the unit used here: a width of 8.5 inches is 102000
        // in the table and 10200 after the division.
        w = pw / 10.0f, h = pl / 10.0f;
        TW_UINT32 orientation = 0;
        // Table sizes are upright, so any orientation other than portrait swaps the sides. An
        // unreadable orientation counts as portrait.
        if (CurrentOf(findCapability(ICAP_ORIENTATION, false, CALLMODE_APPLICATION), orientation) &&
            orientation != TWOR_PORTRAIT)
            std::swap(w, h);
    }
    *width = w, *height = h;
    // LengthRange stops here because it needs the length of the paper itself, not of the rotated
    // or cropped image.
    if (!adjust) return true;
    twsource::setConditionCode(TWCC_SUCCESS);
    if (IntOr(this, ICAP_EXT_CROPROTATIONORDER, 0) == 1) {
        TW_UINT32 autoRotate = 0;
        // With automatic rotation the final direction of the page is not known in advance, so the
        // frame becomes a square of the longer side: 10200 by 13200 gives 13200 by 13200.
        if (CurrentInt(this, ICAP_AUTOMATICROTATE, autoRotate) && autoRotate != 0) {
            *width = *height = std::max(w, h);
        } else {
            // Only quarter turns exchange the sides. A rotation of 0, 180 or any other angle keeps
            // the size.
            float rotation = 0.0f;
            if (FloatOf(this, ICAP_ROTATION, rotation) &&
                (rotation == 90 || rotation == 270 || rotation == -90 || rotation == -270))
                std::swap(*width, *height);
        }
        twsource::setConditionCode(TWCC_SUCCESS);
    }
    TW_UINT32 cropping = 0;
    // The outputs already hold the rotated size at this point, so a false return does not mean
    // they are untouched. Callers have to go by the result.
    if (!GuiCurrentItem(this, INTERNAL_ICAP_CROPPING, cropping)) return false;
    if (cropping != 0 && cropping != 99) return true;
    // A running preview changes the split image; the value it saved counts.
    const int32_t saved = m_ScanEngine ? m_ScanEngine->previewCapture : -1;
    // A saved value of -1 means that no preview has put a split setting aside, and the capability
    // itself is read.
    const TW_UINT32 split = saved != -1 ? static_cast<TW_UINT32>(saved) : IntOr(this, ICAP_EXT_SPLITIMAGE, 0);
    // The fallback of 1 means that an unreadable setting blocks the change of size.
    const TW_UINT32 noEnlarge = IntOr(this, ICAP_EXT_A06D, 1);
    if (!overUnder || noEnlarge != 0 || split != 0) return true;
    const TW_UINT32 mode = IntOr(this, ICAP_EXT_OVER_UNDER_CROP, 0);
    if (mode == 0) return true;
    TW_UINT32 cropSize = 0;
    if (!CurrentInt(this, ICAP_EXT_OVER_UNDER_CROPSIZE, cropSize)) return false;
    // The crop size is in millimetres and counts twice in each direction. A size of 5 gives 10 mm,
    // or 1 cm, which is about 472 units, so a width of 10200 grows to about 10672. In mode 2 it
    // shrinks to about 9728. Neither side ends below 1200 units, one inch.
    float change = 2.0f * static_cast<float>(cropSize);
    if (mode == 2) change = -change;
    change = ConvertUnits(change / 10.0f, TWUN_CENTIMETERS, UNITS_1200DPI, 0.0f);
    *width = std::max(*width + change, 1200.0f);
    *height = std::max(*height + change, 1200.0f);
    return true;
}

// A carrier sheet decides the area by its own size tables. Without one, or when the type is
// unreadable, the area is the frame after rotation but without the over/under change.
bool CTWAINDS_Vondra::getCurrentSettableBarcodeAreaSize(float* width, float* height) {
    if (!width || !height) return false;
    const TW_UINT32 type = IntOr(this, ICAP_EXT_CARRIERSHEETTYPE, 0);
    uint32_t w = 0, l = 0;
    if (type == 1) {
        TW_UINT32 code = 0;
        if (!CurrentInt(this, ICAP_EXT_CARRIERSHEETSPREADLIST, code)) return false;
        CRefdat::getSpreadsheetPaperSize(code, &w, &l);
    } else if (type == 2 || type == 3) {
        TW_UINT32 code = 0;
        if (!CurrentInt(this, ICAP_EXT_CARRIERSHEETCLIPPINGLIST, code)) return false;
        // This code takes its size from two capabilities already in 1/1200 inch, so it returns
        // before the division by ten that the table sizes need.
        if (code == 0x1100)
            return FloatOf(this, ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH, *width) &&
                   FloatOf(this, ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH, *height);
        CRefdat::getCarriersheetPaperSize(code, &w, &l);
    } else {
        return getCurrentSettableFrameSize(width, height, false, true, false);
    }
    *width = w / 10.0f, *height = l / 10.0f;
    return true;
}

namespace {

// Both limits start at 1200, one inch, so a failure after the null check leaves a range of a
// single value. Letter paper in portrait gives 1200 to 13200.
bool LengthRange(CTWAINDS_Vondra* ds, bool assumeFeeder, uint32_t* minimum, uint32_t* maximum) {
    if (!minimum || !maximum) return false;
    *minimum = *maximum = 1200;
    TW_UINT32 type = 0;
    // With a carrier sheet the paper size says nothing about the length that runs through, so the
    // feeder's scan length is the limit. The width is fetched only because the call returns both.
    if (CurrentInt(ds, ICAP_EXT_CARRIERSHEETTYPE, type) && type != 0 && ds->m_Refdat) {
        uint32_t w = 0;
        ds->m_Refdat->getScanSize(true, &w, maximum);
        return true;
    }
    // A carrier sheet type that cannot be read counts as no sheet, so its condition code must not
    // remain.
    twsource::setConditionCode(TWCC_SUCCESS);
    float w = 0.0f, h = 0.0f;
    if (!ds->getCurrentSettableFrameSize(&w, &h, assumeFeeder, false, false)) return false;
    *maximum = static_cast<uint32_t>(h);
    return true;
}

}  // namespace

// The feeder is assumed here, which makes a difference only for size code 0x8100.
bool CTWAINDS_Vondra::getMultifeedModechangeSizeRange(uint32_t* minimum, uint32_t* maximum) {
    return LengthRange(this, true, minimum, maximum);
}

// Here CAP_FEEDERENABLED decides for size code 0x8100; otherwise the range follows the same path
// as the multifeed one.
bool CTWAINDS_Vondra::getAutomaticcolorbylengthSizeRange(uint32_t* minimum, uint32_t* maximum) {
    return LengthRange(this, false, minimum, maximum);
}

namespace {

// The length maximum of the printer (printer true) or the digital endorser's
// Y offset for the current size and feed; false when a value is unreadable.
bool OffsetMaxima(CTWAINDS_Vondra* ds, bool printer, uint32_t* xMax, uint32_t* yMax) {
    TW_UINT32 size = 0, feeder = 0;
    if (!ds->m_Refdat || !CurrentInt(ds, ICAP_SUPPORTEDSIZES, size) || !CurrentInt(ds, CAP_FEEDERENABLED, feeder))
        return false;
    uint32_t w = 0, l = 0;
    ds->m_Refdat->getScanSize(feeder != 0, &w, &l);
    // Sizes not listed below keep the scan length of the current paper source as their limit.
    uint32_t y = l;
    switch (size) {
    case TWSS_NONE:
    // The condition groups as (printer || feeder) ? 40800 : l, so only the digital endorser with
    // the feeder off is held to the scan length.
    case 0x8100: y = printer || feeder ? 40800 : l; break;
    case 0x8002: case 0x8003: case 0x8005: case 0x8006: case 0x8008:
    case 0x800A: case 0x8021: case 0x8022: case 0x8023: y = 40800; break;
    case 0x8001: case 0x8004: case 0x8007: y = 20400; break;
    default: break;
    }
    // The printer has no X limit and passes null for it.
    if (xMax) *xMax = w;
    if (yMax) *yMax = y;
    return true;
}

}  // namespace

bool CTWAINDS_Vondra::getPrinterVerticalOffsetMax(uint32_t* maximum) { return OffsetMaxima(this, true, nullptr, maximum); }

bool CTWAINDS_Vondra::getDigitalEndorserOffsetMax(uint32_t* xMaximum, uint32_t* yMaximum) {
    return OffsetMaxima(this, false, xMaximum, yMaximum);
}

// ICAP_SUPPORTEDSIZES from the device's list, the conventional sizes that
// fit, the maximum size and the model's long-page entries.
short CTWAINDS_Vondra::createSupportedsizesContainer(CTWAINContainerInt* target) {
    // Fills two lists: m_DeviceSupportedSizes with only what the device reports, and target with
    // those plus the added entries. updatePostSupportedsizes later uses the first to decide
    // whether a code may go to scanctl.
    if (!target) return refuse(TWCC_BUMMER);
    // Allocated before the old list is deleted, so running out of memory leaves
    // m_DeviceSupportedSizes valid.
    auto* device = new (std::nothrow)
        CTWAINContainerInt(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, 31);
    if (!device) return refuse(TWCC_LOWMEMORY);
    delete m_DeviceSupportedSizes;
    m_DeviceSupportedSizes = device;

    TW_CAPABILITY answer{};
    short cc = TWCC_SUCCESS;
    const TW_INT16 rc = KvrtwainGetCap(ICAP_SUPPORTEDSIZES, &answer, cc);
    if (rc != TWRC_SUCCESS) {
        // The answer may carry a handle even when the call fails, and freeing it falls to this
        // method.
        if (answer.hContainer) _DSM_Free(answer.hContainer);
        twsource::setConditionCode(cc);
        return rc;
    }
    std::vector<TW_UINT32> sizes;
    TW_UINT32 defaultIndex = 0;
    {
        const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(answer.hContainer));
        if (!p) {
            _DSM_Free(answer.hContainer);
            return refuse(TWCC_BUMMER);
        }
        const TW_UINT16 type = Get16(p);
        if (answer.ConType == TWON_ENUMERATION) {
            // An enumeration starts with a 2-byte item type, then the item count at offset 2, the
            // current index at 6 and the default index at 10. The items follow at 14.
            const TW_UINT32 n = Get32(p + 2);
            defaultIndex = Get32(p + 10);
            for (TW_UINT32 i = 0; i < n; ++i) sizes.push_back(ArrayItemToInt(type, p + 14, i) & 0xFFFF);
        } else if (answer.ConType == TWON_ONEVALUE) {
            // A single value leaves defaultIndex at 0, which is the index of this only item.
            sizes.push_back(Get32(p + 2) & 0xFFFF);
        }
        _DSM_UnlockMemory(answer.hContainer);
        _DSM_Free(answer.hContainer);
    }
    TW_UINT16 language = 0;
    getLanguage(&language);
    // A language that could not be read stays 0, which is simply not the USA, so the failure is
    // dropped.
    twsource::setConditionCode(TWCC_SUCCESS);

    const bool isis = getDsType() == DS_TYPE_ISIS;
    target->Clear();
    for (size_t i = 0; i < sizes.size(); ++i) {
        const TW_UINT32 s = sizes[i];
        // The loop index still counts skipped sizes, so it keeps matching defaultIndex, which
        // refers to the device's full list.
        if (isis && (s == 10 || s == 14 || s == 15 || s == 16 || s == 53)) continue;
        // For US English the letter size is marked whatever default the device names; otherwise
        // the device's default is.
        const bool mark = language == TWLG_USA ? s == TWSS_USLETTER : i == defaultIndex;
        if (!device->AddItem(s, false) || !target->AddItem(s, mark)) return refuse(TWCC_LOWMEMORY);
    }

    bool hasFeeder = false;
    {
        TW_CAPABILITY feed{};
        short fcc = TWCC_SUCCESS;
        const TW_INT16 frc = KvrtwainGetCap(CAP_FEEDERENABLED, &feed, fcc);
        // A device without this capability simply has no feeder. Any other failure ends the build
        // with the device's own code.
        if (frc != TWRC_SUCCESS && fcc != TWCC_CAPUNSUPPORTED) {
            if (feed.hContainer) _DSM_Free(feed.hContainer);
            twsource::setConditionCode(fcc);
            return frc;
        }
        if (frc == TWRC_SUCCESS && feed.hContainer) {
            if (const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(feed.hContainer))) {
                const TW_UINT16 type = Get16(p);
                if (feed.ConType == TWON_ONEVALUE) hasFeeder = OneValueItemToInt(TW_ONEVALUE{type, Get32(p + 2)}) != 0;
                else if (feed.ConType == TWON_ENUMERATION) {
                    const TW_UINT32 n = Get32(p + 2);
                    // One non-zero item is enough, because the question is whether the feeder can
                    // be enabled, not whether it is now.
                    for (TW_UINT32 i = 0; i < n; ++i) hasFeeder |= ArrayItemToInt(type, p + 14, i) != 0;
                }
                _DSM_UnlockMemory(feed.hContainer);
            }
        }
        if (feed.hContainer) _DSM_Free(feed.hContainer);
    }

    auto inDevice = [&](TW_UINT32 s) { return device->FindIntItem(s) >= 0; };
    // A size already in the list counts as success, so false means that AddItem itself failed.
    auto add = [&](TW_UINT32 s) { return target->FindIntItem(s) >= 0 || target->AddItem(s, false); };
    if ((isis || !IsUseConventionalSupportedsizes()) && m_Refdat) {
        uint32_t sw = 0, sl = 0;
        m_Refdat->getScanSize(hasFeeder, &sw, &sl);
        for (TW_UINT16 s : kConventionalSizes) {
            uint32_t pw = 0, pl = 0;
            CRefdat::getPaperSize(s, &pw, &pl);
            // Table sizes are in tenths, so the scan size is multiplied by ten: a scan width of
            // 10200 admits table widths up to 102000. A width of 0 means the table has no size for
            // the code.
            if (inDevice(s) || pw == 0 || pw > sw * 10 || pl > sl * 10) continue;
            if (!add(s)) return refuse(TWCC_LOWMEMORY);
        }
    }
    if (!add(TWSS_MAXSIZE)) return refuse(TWCC_LOWMEMORY);

    // Long-page entries need paper that runs through the feeder, so a device without one gets
    // none.
    if (!isis && hasFeeder && m_Refdat) {
        float r = 0.0f;
        TW_UINT32 unit = 0;
        if (getMaxResolution(&r) != TWRC_SUCCESS || !CurrentInt(this, ICAP_EXT_PAPERSIZEUNIT, unit))
            return refuse(TWCC_LOWMEMORY);
        std::vector<std::pair<TW_UINT32, uint32_t>> entries;  // code, largest resolution (0: any)
        // updateSupportedsizes holds the same codes and limits per scanner type and adds or
        // removes them later. Change both tables together, or entries appear here and vanish at
        // the next update.
        switch (m_Refdat->getScannerType()) {
        case SCANNER_TYPE_1:
        case SCANNER_TYPE_2:
        case SCANNER_TYPE_5:
            entries = {{0x8004, 0}, {0x8005, CRefdat::MaxLPResolution}, {0x8006, CRefdat::MaxLLPResolution}};
            break;
        case SCANNER_TYPE_3: entries = {{0x8007, 0}, {0x8008, 0}}; break;
        case SCANNER_TYPE_6: entries = {{0x8009, 0}}; break;
        case SCANNER_TYPE_8:
            entries = {{0x8001, 0},
                       {0x8002, 0},
                       {0x800A, CRefdat::MaxELPResolution1},
                       {0x8021, CRefdat::MaxELPResolution4},
                       {0x8022, CRefdat::MaxELPResolution3},
                       {0x8023, CRefdat::MaxELPResolution2}};
            break;
        default: entries = {{0x8001, 0}, {0x8002, 0}, {0x8003, CRefdat::MaxLLPResolution}}; break;
        }
        // With a limit of 300, a maximum resolution of 300 still gets the entry and 400 does not.
        // A limit of 0 applies at any resolution.
        for (auto [code, limit] : entries)
            if ((limit == 0 || r <= static_cast<float>(limit)) && !add(code)) return refuse(TWCC_LOWMEMORY);
    }
    if (isis && (!add(0x8100) || !add(0x8101))) return refuse(TWCC_LOWMEMORY);
    return TWRC_SUCCESS;
}
