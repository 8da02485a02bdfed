// Per-capability classes with simple behaviour: the image-control aliases,
// the computed read-only booleans, the supported-capability and supported
// extended-image-information lists, the ISIS version, the printer offset
// maximum, the physical size, and the pattern capabilities.
#include "source/caps/classes/CapabilityClasses.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/classes/ClassSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlBridge.h"

#include <algorithm>
#include <cstring>

using namespace twsource::classes;

namespace {

using twsource::caps_helpers::ScannerType;

}  // namespace

// ---- image-control aliases ----

CTWAIN_ICAP_EXT_IMAGECONTROL::CTWAIN_ICAP_EXT_IMAGECONTROL(CTWAINDS_Vondra* ds, TW_UINT16 capId, float minValue,
                                                           float maxValue, float step, float defaultValue,
                                                           TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                           TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerFix32Range(capId, minValue, maxValue, step, defaultValue, stream, pixelTypeMask, flags, twqcMask),
      m_pDS(ds) {}

// Maps the extended id in m_CapId to the standard capability that the other methods look up. Any
// id other than threshold or contrast falls through to brightness, so a further alias needs its
// own case here or it would read and change brightness.
TW_UINT16 CTWAIN_ICAP_EXT_IMAGECONTROL::StandardId() const {
    switch (m_CapId) {
    case ICAP_EXT_THRESHOLD: return ICAP_THRESHOLD;
    case ICAP_EXT_CONTRAST: return ICAP_CONTRAST;
    default: return ICAP_BRIGHTNESS;
    }
}

// Answers by forwarding the same message to the container of the standard capability, so the range
// values given to this object's constructor play no part in the reply. Returns null when the
// standard capability can't be found.
TW_HANDLE CTWAIN_ICAP_EXT_IMAGECONTROL::GetContainer(TW_UINT16 msg, int callMode) {
    // The threshold of a multi-image side is the bitonal stream's.
    const bool bitonal = m_CapId == ICAP_EXT_THRESHOLD && m_pDS->getMultiImageMode() != 0 && m_pDS->getColorMode() != 0;
    // The raw array is saved so that both entries can be put back exactly as they were, whatever
    // setColorMode does to them. The copy has to be taken before the switch on the next line.
    int32_t saved[2] = {m_pDS->m_ColorMode[0], m_pDS->m_ColorMode[1]};
    if (bitonal) m_pDS->setColorMode(static_cast<COLOR_MODE>(0));
    // The lookup and the read both run while the temporary colour mode is in force. Don't add an
    // early return before the restore below, or the data source would stay in mode 0.
    CTWAINContainer* c = m_pDS->findCapability(StandardId(), false, CALLMODE_GUI);
    TW_HANDLE h = c ? c->GetContainer(msg, callMode) : nullptr;
    if (bitonal) std::copy(saved, saved + 2, m_pDS->m_ColorMode);
    return h;
}

namespace {

// Runs body with both multi-image modes, the individual mode and the feed
// medium at 0, and puts them back afterwards.
template <class Body>
auto AsPlainStream(CTWAINDS_Vondra* ds, Body body) {
    // The restore is done by plain statements after body, not by a destructor, so body has to
    // leave by returning. State that body changes in these four members is overwritten by the
    // saved values.
    const int32_t multi[2] = {ds->m_MultiImageMode[0], ds->m_MultiImageMode[1]};
    const int32_t individual = ds->m_IndividualMode, medium = ds->m_FeedmediaType;
    ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = 0;
    ds->m_IndividualMode = 0;
    ds->m_FeedmediaType = 0;
    // The result is held in a local so that the modes are back in place before the caller sees it.
    // This also means body must return a value.
    auto result = body();
    ds->m_MultiImageMode[0] = multi[0];
    ds->m_MultiImageMode[1] = multi[1];
    ds->m_IndividualMode = individual;
    ds->m_FeedmediaType = medium;
    return result;
}

}  // namespace

// Changes the standard capability through MultiStreamCapSet rather than calling the container's
// own Set. The return code and the condition code travel separately: the latter arrives in a short
// and is copied out only when the caller passed cc.
TW_UINT16 CTWAIN_ICAP_EXT_IMAGECONTROL::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    return AsPlainStream(m_pDS, [&]() -> TW_UINT16 {
        CTWAINContainer* c = m_pDS->findCapability(StandardId(), false, CALLMODE_GUI);
        if (!c) return Refuse(cc, TWCC_BUMMER);
        short code = TWCC_SUCCESS;
        const TW_UINT16 rc = m_pDS->MultiStreamCapSet(c, capability, code, callMode);
        if (cc) *cc = static_cast<TW_UINT16>(code);
        return rc;
    });
}

// Uses the same lookup and the same neutral modes as Set. When the standard capability is missing
// the result is false and no reset is attempted.
bool CTWAIN_ICAP_EXT_IMAGECONTROL::Reset() {
    return AsPlainStream(m_pDS, [&]() -> bool {
        CTWAINContainer* c = m_pDS->findCapability(StandardId(), false, CALLMODE_GUI);
        return c && m_pDS->MultiStreamCapReset(c, nullptr, CALLMODE_APPLICATION);
    });
}

// ---- computed read-only booleans ----

CTWAIN_INTERNAL_COMPUTEDBOOL::CTWAIN_INTERNAL_COMPUTEDBOOL(CTWAINDS_Vondra* ds, TW_UINT16 capId, bool enumerated,
                                                           TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                           TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerBool(capId, enumerated, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// The reply is a single value whatever the message, and the enumerated flag passed to the
// constructor doesn't alter that.
TW_UINT16 CTWAIN_INTERNAL_COMPUTEDBOOL::GetConType(TW_UINT16) { return TWON_ONEVALUE; }

// The value is worked out anew on each MSG_GET and not stored, so it follows the current settings.
// Other messages, and a failed Compute, give null.
TW_HANDLE CTWAIN_INTERNAL_COMPUTEDBOOL::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    bool value = false;
    if (!Compute(value)) return nullptr;
    return ReplyOneValue(TWTY_BOOL, value ? 1 : 0);
}

// Returns whether an answer could be worked out; the answer itself is in value, which is
// meaningful only when the result is true. The helper missing records a condition code and returns
// false, so a branch can fail in one statement.
bool CTWAIN_INTERNAL_COMPUTEDBOOL::Compute(bool& value) {
    CTWAINDS_Vondra* ds = m_pDS;
    auto missing = [](TW_UINT16 code) {
        twsource::setConditionCode(static_cast<short>(code));
        return false;
    };
    switch (m_CapId) {
    case INTERNAL_ICAP_FRAMESENABLED: {
        TW_UINT32 carrier = 0, longPage = 0, crop = 0, split = 0, a06d = 1;
        // The result is ignored on purpose of flow: an unreadable carrier sheet doesn't stop the
        // computation, whereas long page and cropping below are required and end it.
        CurrentInt(ds, ICAP_EXT_CARRIERSHEET, carrier);
        if (!CurrentInt(ds, ICAP_EXT_LONGPAGE, longPage)) return missing(TWCC_BUMMER);
        if (!GuiCurrentItem(ds, INTERNAL_ICAP_CROPPING, crop)) return false;
        // Split image is optional. On failure the value is forced to 0 and the condition code set
        // back to success, so the failed lookup doesn't show beside a valid answer.
        if (!CurrentInt(ds, ICAP_EXT_SPLITIMAGE, split)) {
            split = 0;
            twsource::setConditionCode(TWCC_SUCCESS);
        }
        const bool noRawCrop = crop == 0 || crop == 99;
        // This setting is consulted only for crop 0 or 99. For other crops a06d stays 1 and can't
        // affect the result; if the read fails it is also taken as 1.
        if (noRawCrop && !CurrentInt(ds, ICAP_EXT_A06D, a06d)) {
            a06d = 1;
            twsource::setConditionCode(TWCC_SUCCESS);
        }
        const int type = ScannerType(ds);
        static constexpr TW_UINT32 kCrops[] = {0, 1, 2, 3, 4, 7, 8, 99};
        // All the conditions must hold together. With crop 2, carrier 0, split 0 and long page 1,
        // scanner type 5 gives false while type 3 gives true. Crop 5 gives false on any scanner
        // because it isn't in kCrops.
        value = std::find(std::begin(kCrops), std::end(kCrops), crop) != std::end(kCrops) && carrier == 0 &&
                !((type == 1 || type == 5) && longPage != 0) && split != 1 && (!noRawCrop || a06d != 0);
        return true;
    }
    case INTERNAL_ICAP_PRESETENABLED: {
        TW_UINT32 pixel = 0;
        if (!CurrentInt(ds, ICAP_PIXELTYPE, pixel)) return missing(TWCC_BUMMER);
        // Each pixel type has its own test: colour depends on sRGB being off, grey is always
        // enabled, black and white depends on the bit depth reduction, and any other type is
        // disabled. Only the setting that matters for the type is read, so the others can't cause
        // a failure.
        if (pixel == TWPT_RGB) {
            TW_UINT32 srgb = 0;
            if (!CurrentInt(ds, ICAP_EXT_SRGB, srgb)) return missing(TWCC_BUMMER);
            value = srgb == 0;
        } else if (pixel == TWPT_GRAY) {
            value = true;
        } else if (pixel == TWPT_BW) {
            TW_UINT32 reduction = 0;
            if (!CurrentInt(ds, ICAP_BITDEPTHREDUCTION, reduction)) return missing(TWCC_BUMMER);
            value = reduction != 4 && reduction != 0x8002;
        } else {
            value = false;
        }
        return true;
    }
    case INTERNAL_ICAP_CARRIERSHEETENABLED: {
        TW_UINT32 carrier = 0, type = 0;
        // Neither read is checked and this case always returns true. A non-zero value in either
        // setting is enough to enable.
        CurrentInt(ds, ICAP_EXT_CARRIERSHEET, carrier);
        CurrentInt(ds, ICAP_EXT_CARRIERSHEETTYPE, type);
        value = carrier != 0 || type != 0;
        return true;
    }
    default: {  // INTERNAL_ICAP_MULTIFEED_MODECHANGE_ENABLED
        TW_UINT32 v = 0;
        // The setting is read only on scanner type 8; on other types v stays 0 and the answer is
        // false. On type 8, a value of 1 gives true, while 0 and 3 give false.
        if (ScannerType(ds) == 8 && !CurrentInt(ds, CAP_EXT_DOUBLEFEEDCONTROL, v)) return false;
        value = v != 0 && v != 3;
        return true;
    }
    }
}

// ---- CAP_SUPPORTEDCAPS ----

CTWAIN_CAP_SUPPORTEDCAPS::CTWAIN_CAP_SUPPORTEDCAPS(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                                   TW_UINT16 conType, TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                   TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Returns how many list entries were visited, not how many were written. For five entries
// including CAP_AUTOFEED with the feeder off, it writes four and returns 5. The destination needs
// two bytes for each entry written.
TW_UINT32 CTWAIN_CAP_SUPPORTEDCAPS::CopyReportedCaps(uint8_t* destination, const std::vector<TW_UINT32>& list,
                                                     TW_UINT32 count, TW_UINT16, bool feederEnabled) {
    TW_UINT32 written = 0, i = 0;
    for (; i < count && i < list.size(); ++i) {
        if (!feederEnabled && list[i] == CAP_AUTOFEED) continue;
        Put16(destination + 2 * written++, static_cast<TW_UINT16>(list[i]));
    }
    return i;
}

TW_HANDLE CTWAIN_CAP_SUPPORTEDCAPS::GetContainer(TW_UINT16 msg, int) {
    // Only MSG_GETDEFAULT reports the full list; every other message gets the current one.
    const std::vector<TW_UINT32>& list = msg == MSG_GETDEFAULT ? m_FullList : m_CurrentList;
    TW_UINT32 feeder = 0;
    // A feeder state that can't be read counts as disabled, which hides CAP_AUTOFEED.
    const bool feederEnabled = CurrentInt(m_pDS, CAP_FEEDERENABLED, feeder) && feeder != 0;
    // The count in the header must agree with what CopyReportedCaps writes, so the same condition
    // is tested here first. Only one entry is subtracted, which relies on the list holding
    // CAP_AUTOFEED at most once.
    const bool dropAutofeed =
        !feederEnabled && std::find(list.begin(), list.end(), TW_UINT32{CAP_AUTOFEED}) != list.end();
    const TW_UINT32 n = static_cast<TW_UINT32>(list.size()) - (dropAutofeed ? 1 : 0);
    NewReply r;
    // The array layout is a two-byte item type, a four-byte count, then two bytes per id. Ten ids
    // take 26 bytes.
    uint8_t* p = r.Open(6 + 2 * static_cast<size_t>(n));
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    Put16(p, m_ItemType);
    Put32(p + 2, n);
    CopyReportedCaps(p + 6, list, static_cast<TW_UINT32>(list.size()), m_ItemType, feederEnabled);
    return r.Close();
}

// ---- ICAP_SUPPORTEDEXTIMAGEINFO ----

CTWAIN_ICAP_SUPPORTEDEXTIMAGEINFO::CTWAIN_ICAP_SUPPORTEDEXTIMAGEINFO(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                     TW_UINT16 itemType, TW_UINT16 conType,
                                                                     TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                                     TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Rebuilds the item list on every call from the device's answer plus the ids the driver adds
// itself, then lets the base class build the reply from it.
TW_HANDLE CTWAIN_ICAP_SUPPORTEDEXTIMAGEINFO::GetContainer(TW_UINT16 msg, int callMode) {
    CScanctlBridge* bridge = m_pDS->getBridge();
    if (!bridge) return nullptr;
    OwnedCapability device(ICAP_SUPPORTEDEXTIMAGEINFO, TWON_DONTCARE16, nullptr);
    // The device is asked with MSG_GETDEFAULT whatever message came in; msg matters only for the
    // check below and for the final reply.
    const TW_UINT16 rc =
        bridge->Entry(&CTWAINDS_Vondra::m_VdIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, &device.cap);
    bridge->GetLastConditionCode(nullptr);
    // Returning here leaves the list from an earlier call untouched, because Clear comes only
    // after this check.
    if (rc != TWRC_SUCCESS || (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT)) return nullptr;

    Clear();
    {
        const AppContainer answer(device.cap);
        TW_UINT16 type = 0;
        std::vector<TW_UINT32> items;
        // An answer that isn't an array, or can't be read, is skipped without failing, and the
        // list then holds just the ids added below. The mask keeps the low 16 bits of each id.
        if (device.cap.ConType == TWON_ARRAY && ReadItems(answer, TWON_ARRAY, type, items))
            for (TW_UINT32 id : items) AddItem(id & 0xFFFF, false);
    }
    for (TW_UINT32 id : {TWEI_BARCODEX, TWEI_BARCODEY, TWEI_BARCODETEXT, TWEI_PATCHCODE, TWEI_BARCODETYPE,
                         TWEI_BARCODECOUNT, TWEI_BARCODEROTATION, TWEI_BARCODETEXTLENGTH})
        AddItem(id, false);
    CTWAINContainer* printer = m_pDS->findCapability(CAP_PRINTER, false, CALLMODE_GUI);
    // The endorsed text id is offered only when the printer capability exists as an integer
    // container. Otherwise the condition code is set back to success, since having no printer
    // isn't an error for this query.
    if (printer && printer->GetContainerKind() == CONTAINER_KIND_INT) AddItem(TWEI_ENDORSEDTEXT, false);
    else twsource::setConditionCode(TWCC_SUCCESS);
    AddItem(TWEI_PAPERCOUNT, false);
    AddItem(0x8801, false);
    return CTWAINContainerInt::GetContainer(msg, callMode);
}

// ---- CAP_EXT_ISISVERINFO ----

CTWAIN_CAP_EXT_ISISVERINFO::CTWAIN_CAP_EXT_ISISVERINFO(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 conType,
                                                       TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                       TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask) {}

TW_HANDLE CTWAIN_CAP_EXT_ISISVERINFO::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    NewReply r;
    uint8_t* p = r.Open(8);
    if (!p) return NoContainer(TWCC_LOWMEMORY);
    // The version sits at offset 4, after the two-byte type and two further bytes, and Set reads
    // it from the same offset. Change both together.
    Put16(p, 0xFFFF);
    Put32(p + 4, m_Version);
    return r.Close();
}

TW_UINT16 CTWAIN_CAP_EXT_ISISVERINFO::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    return twsource::caps::SetThroughApp(capability, cc, true, [&](TW_UINT16 conType, const AppContainer& app) {
        if (conType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
        // Checks that four bytes are present at offset 4 before they are read. The item type isn't
        // examined, and a refusal leaves m_Version as it was.
        if (!app.Holds(4, 1, 4)) return Refuse(cc, TWCC_BADVALUE);
        m_Version = Get32(app.data + 4);
        return static_cast<TW_UINT16>(TWRC_SUCCESS);
    });
}

// ---- INTERNAL_CAP_PRINTERVOFFSETMAX ----

CTWAIN_INTERNAL_CAP_PRINTERVOFFSETMAX::CTWAIN_INTERNAL_CAP_PRINTERVOFFSETMAX(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                             TW_UINT16 conType, TARGET_STREAM stream,
                                                                             TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                             TW_UINT32 twqcMask)
    : CTWAINContainerFix32(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

TW_HANDLE CTWAIN_INTERNAL_CAP_PRINTERVOFFSETMAX::GetContainer(TW_UINT16 msg, int) {
    TW_UINT32 maximum = 0;
    // The maximum is queried only for MSG_GET, as the message test comes first. It is reported as
    // it comes, with no conversion to the current units.
    if (msg != MSG_GET || !getPrinterVerticalOffsetMax(m_pDS, maximum)) return nullptr;
    return ReplyOneFix32(FloatToFIX32(static_cast<float>(maximum)));
}

// ---- ICAP_PHYSICALWIDTH / ICAP_PHYSICALHEIGHT ----

CTWAIN_ICAP_PHYSICAL_SIZE::CTWAIN_ICAP_PHYSICAL_SIZE(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType,
                                                     TARGET_STREAM stream, TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                     TW_UINT32 twqcMask)
    : CTWAINContainerFix32(capId, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// The message isn't looked at, so each one gets the same current value. Without a feeder state or
// reference data there is no answer.
TW_HANDLE CTWAIN_ICAP_PHYSICAL_SIZE::GetContainer(TW_UINT16, int) {
    TW_UINT32 feeder = 0;
    if (!CurrentInt(m_pDS, CAP_FEEDERENABLED, feeder) || !m_pDS->m_Refdat) return nullptr;
    uint32_t width = 0, length = 0;
    // The feeder state selects which scan size is reported, so the result can change when the
    // feeder is switched on or off.
    m_pDS->m_Refdat->getScanSize(feeder != 0, &width, &length);
    int units = TWUN_PIXELS;
    float x = 100, y = 100;
    if (m_pDS->getCurrentUnits(ICAP_UNITS, &units, &x, &y) != TWRC_SUCCESS) return nullptr;
    const float value = static_cast<float>(m_CapId == ICAP_PHYSICALWIDTH ? width : length);
    // The size is held in 1/1200 inch and converted to the application's units: a width of 10200
    // is reported as 8.5 when the units are inches.
    return ReplyOneFix32(FloatToFIX32(ConvertUnits(value, UNITS_1200DPI, units, x)));
}

// ---- pattern capabilities ----

TW_UINT16 CTWAIN_ICAP_HALFTONES::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    // Success is written first and Refuse replaces it on failure. The members are changed only
    // after all checks have passed, so a refused call leaves the earlier selection in place.
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT16 conType = capability->ConType;
    if (conType != TWON_ONEVALUE && conType != TWON_ENUMERATION) return Refuse(cc, TWCC_CAPBADOPERATION);
    const AppContainer app(*capability);
    if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
    const size_t width = m_ItemSize;
    // Items are fixed-width text fields of m_ItemSize bytes, so each caller must first check with
    // Holds that the whole field lies inside the container.
    auto textAt = [&](size_t offset) { return MakeString(reinterpret_cast<const char*>(app.data + offset), width); };
    if (conType == TWON_ONEVALUE) {
        if (!app.Holds(2, 1, width)) return Refuse(cc, TWCC_BADVALUE);
        // A single value only moves the current index to a known item; the list of offered items
        // stays the same.
        const int32_t at = FindItem(textAt(2));
        if (at < 0) return Refuse(cc, TWCC_BADVALUE);
        m_CurrentIndex = at;
        return TWRC_SUCCESS;
    }
    // The enumeration header is a two-byte type followed by three four-byte numbers, so the items
    // begin at offset 14. The third number, the default index, is not read.
    if (!app.Holds(2, 3, 4)) return Refuse(cc, TWCC_BADVALUE);
    const TW_UINT32 n = Get32(app.data + 2), at = Get32(app.data + 6);
    // Requiring at < n also refuses an empty enumeration. That guarantees at least one kept item,
    // without which size() - 1 below would wrap around.
    if (at >= n || !app.Holds(14, n, width)) return Refuse(cc, TWCC_BADVALUE);
    std::vector<std::string> items;
    for (TW_UINT32 i = 0; i < n; ++i) {
        items.push_back(textAt(14 + i * width));
        // An application can narrow the choice to a subset of m_FullList but can't add to it; one
        // unknown item refuses the whole request.
        if (std::find(m_FullList.begin(), m_FullList.end(), items.back()) == m_FullList.end())
            return Refuse(cc, TWCC_BADVALUE);
    }
    std::vector<std::string> kept;
    // Counts the repeats removed ahead of the current item, so that its index can be shifted by as
    // many. For A, B, A, C with index 3, the list becomes A, B, C and the index 2, still C.
    TW_UINT32 droppedBefore = 0;
    for (TW_UINT32 i = 0; i < n; ++i) {
        if (std::find(kept.begin(), kept.end(), items[i]) != kept.end()) {
            if (i < at) ++droppedBefore;
            continue;
        }
        kept.push_back(items[i]);
    }
    m_CurrentList = std::move(kept);
    m_CurrentIndex = static_cast<int32_t>(std::min<TW_UINT32>(at - droppedBefore, m_CurrentList.size() - 1));
    return TWRC_SUCCESS;
}

// Handles an empty array itself, as a request to clear the table, and passes any other array to
// the base class.
TW_UINT16 CTWAIN_ICAP_EXT_CUSTGAMMA::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ARRAY) return Refuse(cc, TWCC_CAPBADOPERATION);
    bool empty = false;
    {
        // The inner scope ends this view of the container before the capability is handed to the
        // base class. The check for six bytes covers the item type and count, so the count can be
        // read.
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
        if (!app.Holds(0, 1, 6)) return Refuse(cc, TWCC_BADVALUE);
        empty = Get32(app.data + 2) == 0;
    }
    if (!empty) return CTWAINContainerInt::Set(capability, cc, callMode);
    m_CurrentList.clear();
    m_CurrentIndex = 0;
    return TWRC_SUCCESS;
}

// Treats an empty file name as a request to clear the setting and leaves other names to the base
// class.
TW_UINT16 CTWAIN_ICAP_EXT_PATTERNFILE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    bool empty = false;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_LOWMEMORY);
        // The text starts at offset 2, after the item type. The size is tested first so that
        // data[2] is read only if it exists.
        empty = app.size <= 2 || app.data[2] == '\0';
    }
    if (!empty) return CTWAINContainerString::Set(capability, cc, callMode);
    // The cleared state is a list with one empty string, not an empty list, so index 0 still
    // refers to an item.
    m_CurrentList.assign(1, std::string());
    m_CurrentIndex = 0;
    return TWRC_SUCCESS;
}
