// Per-capability classes of paper sizes and cropping: the supported-size
// list with the sizes the device really offers, and the settings GUI's
// cropping, cropping-mode and background choices, each computed from the
// size-detection capabilities on every read and written back as the
// combination the choice stands for.
#include "source/caps/classes/CapabilityClasses.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/classes/ClassSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/Refdat.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include <algorithm>
#include <initializer_list>

using namespace twsource::classes;

namespace {

using twsource::caps_helpers::IdIn;

using twsource::caps_helpers::ScannerType;

}  // namespace

// ---- ICAP_SUPPORTEDSIZES ----

CTWAIN_ICAP_SUPPORTEDSIZES::CTWAIN_ICAP_SUPPORTEDSIZES(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType,
                                                       TW_UINT16 conType, TARGET_STREAM stream,
                                                       TW_UINT16 pixelTypeMask, TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Keeps m_DeviceSizes in step with the base list while it is being built. A value the base class
// refuses is not recorded, so each entry added here is also known to the container.
bool CTWAIN_ICAP_SUPPORTEDSIZES::AddItem(TW_UINT32 value, bool makeDefault) {
    if (!CTWAINContainerInt::AddItem(value, makeDefault)) return false;
    m_DeviceSizes.push_back(value);
    return true;
}

// Puts a size into the current list only if m_DeviceSizes has it. The result is true even when the
// size is skipped, so a caller cannot tell from it whether the list grew.
bool CTWAIN_ICAP_SUPPORTEDSIZES::AppendCurrent(TW_UINT32 value) {
    if (std::find(m_DeviceSizes.begin(), m_DeviceSizes.end(), value) != m_DeviceSizes.end())
        CTWAINContainerInt::AppendCurrent(value);
    return true;
}

// Starts again from the full list and then lets updateSupportedsizes narrow it.
bool CTWAIN_ICAP_SUPPORTEDSIZES::Reset() {
    if (!CTWAINContainerInt::Reset()) return false;
    // Must come before updateSupportedsizes: AppendCurrent measures sizes against m_DeviceSizes,
    // and a list narrowed by an earlier enumeration would keep dropping sizes after the reset.
    m_DeviceSizes = m_FullList;
    return updateSupportedsizes(m_pDS);
}

// Builds the ordinary reply from m_CurrentList. GetContainer passes its call mode as dropMaxSize,
// so any nonzero mode leaves TWSS_MAXSIZE out of the enumeration, while call mode 0 keeps it.
// One-value replies are not filtered and can still name TWSS_MAXSIZE.
TW_HANDLE CTWAIN_ICAP_SUPPORTEDSIZES::BuildSizeContainer(TW_UINT16 msg, int dropMaxSize) {
    TW_UINT32 current = 0, deflt = 0;
    GetCurrent(current);
    GetDefault(deflt);
    if (m_ConType == TWON_ONEVALUE) return ReplyOneValue(m_ItemType, msg == MSG_GETDEFAULT ? deflt : current);
    if (msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT)
        return ReplyOneValue(m_ItemType, msg == MSG_GETDEFAULT ? deflt : current);
    if (msg != MSG_GET) return nullptr;
    std::vector<TW_UINT32> items;
    for (TW_UINT32 v : m_CurrentList)
        if (!(dropMaxSize && v == TWSS_MAXSIZE)) items.push_back(v);
    // Indexes are looked up in the filtered list, not taken from the container, because dropping
    // an item shifts those behind it. A current or default size that was filtered out gets index
    // 0, the first remaining size.
    return ReplyList(TWON_ENUMERATION, m_ItemType, items, IndexIn(items, current), IndexIn(items, deflt));
}

TW_HANDLE CTWAIN_ICAP_SUPPORTEDSIZES::GetContainer(TW_UINT16 msg, int callMode) {
    // The settings GUI of a TWAIN source with the feeder on is offered m_DeviceSizes instead of
    // m_CurrentList. The two can differ, since m_CurrentList may hold fewer sizes than the device
    // list it was filled from.
    if (callMode == CALLMODE_GUI && msg == MSG_GET && getFeedType(m_pDS) && m_pDS->getDsType() == DS_TYPE_TWAIN) {
        std::vector<TW_UINT32> items;
        for (TW_UINT32 v : m_DeviceSizes)
            if (v != TWSS_MAXSIZE) items.push_back(v);
        TW_UINT32 current = 0, deflt = 0;
        GetCurrent(current);
        GetDefault(deflt);
        // The default names the model's default size when the list has it.
        return ReplyList(TWON_ENUMERATION, TWTY_UINT16, items, IndexIn(items, current), IndexIn(items, deflt));
    }
    return BuildSizeContainer(msg, callMode);
}

// Tells whether this scanner type takes a size code as a named paper size. Set turns the refused
// codes into a custom width and length. Types without a case of their own fall under default.
bool CTWAIN_ICAP_SUPPORTEDSIZES::TakesAsSize(TW_UINT32 code) {
    // A resolution that cannot be read counts as not above the limit, so code 0x8006 on type 5 and
    // 0x8003 on the default types stay accepted in that case.
    float maxResolution = 0;
    const bool aboveLlp = m_pDS->getMaxResolution(&maxResolution) == TWRC_SUCCESS &&
                          maxResolution > static_cast<float>(CRefdat::MaxLLPResolution);
    const auto c = static_cast<TW_UINT16>(code);
    switch (ScannerType(m_pDS)) {
    case 1:
    case 2: return IdIn(c, {0x8004, 0x8005, 0x8006});
    case 3: return IdIn(c, {0x8007, 0x8008});
    case 5: return IdIn(c, {0x8004, 0x8005}) || (c == 0x8006 && !aboveLlp);
    case 6: return c == 0x8009;
    case 7: return true;
    case 8: return IdIn(c, {0x8001, 0x8002, 0x800A, 0x8021, 0x8022, 0x8023});
    default: return IdIn(c, {0x8001, 0x8002}) || (c == 0x8003 && !aboveLlp);
    }
}

// A profile being loaded with the feeder on may carry a size this scanner lacks, and that case is
// converted here. Everything else goes to the base class.
TW_UINT16 CTWAIN_ICAP_SUPPORTEDSIZES::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int callMode) {
    if (callMode == CALLMODE_PROFILE && getFeedType(m_pDS)) {
        TW_UINT32 v = 0;
        if (!GetCapabilityCurrentValue(capability, &v)) return Refuse(cc, TWCC_BUMMER);
        // Only these two code ranges are candidates for conversion. For example, 0x8007 on a type
        // 1 scanner is in range but not taken, so its dimensions are written instead. On type 3 it
        // is taken and goes through the base Set.
        const bool vendor = (v >= 0x8001 && v <= 0x800A) || (v >= 0x8021 && v <= 0x8023);
        if (vendor && !TakesAsSize(v)) {
            // A size the model cannot take becomes a custom paper size.
            uint32_t width = 0, length = 0;
            CRefdat::getPaperSize(v, &width, &length);
            // The table value is divided by ten for the paper capabilities: 2100 is stored as
            // 210.0. Width goes first, and its dependencies are updated before the length is
            // written.
            for (auto [id, value] : {std::pair{ICAP_EXT_PAPERWIDTH_INDUNIT, width}, std::pair{ICAP_EXT_PAPERLENGTH_INDUNIT, length}}) {
                CTWAINContainer* c = Find(m_pDS, id);
                if (!c || !m_pDS->MultiStreamFloatCapSetCurrent(c, static_cast<float>(value) / 10.0f) ||
                    m_pDS->updatePostDependencies(MSG_SET, id, nullptr, CALLMODE_APPLICATION) != TWRC_SUCCESS)
                    return Refuse(cc, TWCC_BUMMER);
            }
            if (cc) *cc = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
    }
    const TW_UINT16 rc = CTWAINContainerInt::Set(capability, cc, callMode);
    // An application's enumeration narrows the current list, and m_DeviceSizes has to follow.
    // Otherwise the GUI list and AppendCurrent would still work with sizes the application
    // removed. A one-value set changes only the selection, so it leaves the device list alone.
    if (capability && capability->ConType == TWON_ENUMERATION && (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS))
        m_DeviceSizes = m_CurrentList;
    return rc;
}

// ---- cropping and cropping-mode choices ----

namespace {

// The size-detection capabilities a choice is computed from.
struct CropState {
    // The defaults matter: a switch that cannot be read stays false, and background stays 0 when
    // the caller did not ask for it. Code that uses BackgroundA or BackgroundB therefore has to
    // read the state with the background.
    bool abd = false, undefined = false, deskew = false, asm_ = false, feeder = false, lp = false;
    TW_UINT32 overscan = 0, background = 0;
    bool FlatbedAsmOff() const { return !feeder && !asm_; }
    // BackgroundA tests bits and also takes 0, so 0, 16 and 64 belong to it. BackgroundB compares
    // whole values and takes 32 and 128 only. A value such as 1 belongs to neither, so users of
    // both need a fallback.
    bool BackgroundA() const { return (background & 0x10) || (background & 0x40) || background == 0; }
    bool BackgroundB() const { return background == 32 || background == 128; }
};

// Reads the state; false (condition code 1) when overscan or, if wanted, the
// background is missing.
bool ReadCropState(CTWAINDS_Vondra* ds, bool withBackground, CropState& s) {
    // These switches are optional. A failed read keeps the false default and resets the condition
    // code, so that a capability the model lacks does not surface later as an error of the whole
    // request.
    auto flag = [ds](TW_UINT16 id, bool& out) {
        TW_UINT32 v = 0;
        if (CurrentInt(ds, id, v)) out = v != 0;
        else twsource::setConditionCode(TWCC_SUCCESS);
    };
    flag(ICAP_AUTOMATICBORDERDETECTION, s.abd);
    flag(ICAP_UNDEFINEDIMAGESIZE, s.undefined);
    flag(ICAP_AUTOMATICDESKEW, s.deskew);
    if (!CurrentInt(ds, ICAP_OVERSCAN, s.overscan) ||
        (withBackground && !CurrentInt(ds, ICAP_EXT_BACKGROUNDCOLOR, s.background))) {
        twsource::setConditionCode(TWCC_BUMMER);
        return false;
    }
    flag(CAP_AUTOMATICSENSEMEDIUM, s.asm_);
    s.feeder = getFeedType(ds);
    if (ds->getDsType() == DS_TYPE_ISIS) flag(ICAP_EXT_AUTOMATICBORDERDETECTIONLP, s.lp);
    return true;
}

// Turns the state into one cropping choice. The order of the tests is the priority: undefined size
// wins over border detection, which wins over deskew, then overscan, then the background alone.
// Example for id 2: undefined off, border detection and deskew off, overscan 4 and background 32
// give 6. With overscan 0 the same state gives 3.
TW_UINT32 CroppingChoice(const CropState& s, TW_UINT16 id) {
    if (s.FlatbedAsmOff()) return s.deskew ? 4 : s.abd ? 0 : 1;
    const bool group19 = IdIn(id, {19, 21, 22, 23});
    const bool group19or28 = group19 || id == 28;
    // Checked before border detection because choices 7 to 10 leave that capability as it is when
    // written. Testing s.abd first would read such a choice back as 0 whenever border detection
    // was still on.
    if (s.undefined) {
        if (s.overscan != 0 && (s.BackgroundA() || s.BackgroundB())) return group19 ? 9 : 10;
        if (s.BackgroundA()) return 7;
        if (s.BackgroundB()) return group19 ? 7 : 8;
    }
    if (s.abd) return 0;
    if (s.deskew) return 4;
    if (s.overscan != 0 && IdIn(static_cast<TW_UINT16>(s.background), {0, 16, 32, 64, 128}))
        return group19or28 ? 5 : 6;
    if (s.BackgroundA()) return 2;
    if (s.BackgroundB()) return group19or28 ? 2 : 3;
    return 0;
}

// The choices offered per scanner id. For some ids the list shrinks when the flatbed is used
// without medium sensing, where CroppingChoice can only return 0, 1 or 4. The values are the ones
// Set uses as indexes into kCroppingWrites.
std::vector<TW_UINT32> CroppingChoices(const CropState& s, TW_UINT16 id) {
    const bool fb = s.FlatbedAsmOff();
    if (IdIn(id, {2, 4, 6, 8, 14, 15, 17, 18, 20, 36, 38, 46})) return {0, 2, 3, 4, 6, 7, 8, 10};
    if (IdIn(id, {3, 5, 7, 9, 12, 13, 16, 37, 39, 47}))
        return fb ? std::vector<TW_UINT32>{0, 1, 4} : std::vector<TW_UINT32>{0, 2, 3, 4, 6, 7, 8, 10};
    if (IdIn(id, {19, 21, 22})) return {0, 2, 4, 5, 7, 9};
    if (id == 23) return fb ? std::vector<TW_UINT32>{1} : std::vector<TW_UINT32>{0, 2, 4, 5, 7, 9};
    if (id == 28) return fb ? std::vector<TW_UINT32>{1} : std::vector<TW_UINT32>{2, 5};
    if (id == 64 || id == 65) return {0, 1, 4};
    return {0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

// The same priority as CroppingChoice without the background, which has a setting of its own in
// this view. Undefined size with overscan 4 gives 5, and with overscan 0 it gives 4.
TW_UINT32 CroppingMode(const CropState& s) {
    if (s.FlatbedAsmOff()) return s.deskew ? 2 : s.abd ? 0 : 1;
    if (s.undefined) return s.overscan != 0 ? 5 : 4;
    if (s.abd) return 0;
    if (s.deskew) return 2;
    return s.overscan != 0 ? 3 : 1;
}

std::vector<TW_UINT32> CroppingModes(const CropState& s, TW_UINT16 id) {
    const bool fb = s.FlatbedAsmOff();
    if (fb && IdIn(id, {3, 5, 7, 9, 12, 13, 16, 37, 39, 47})) return {0, 1, 2};
    if (id == 64 || id == 65) return {0, 1, 2};
    if (id == 23 && fb) return {1};
    if (id == 28) return fb ? std::vector<TW_UINT32>{1} : std::vector<TW_UINT32>{1, 3};
    return {0, 1, 2, 3, 4, 5};
}

// What a choice writes; -1 leaves a capability alone.
struct CropWrite {
    // The int fields hold the value to write, so 0 is a real write that switches something off and
    // must not be confused with -1.
    int abd, undefined, deskew, overscan, background;
    bool deskewFirst;
};
// The row number is the choice, so the rows must stay in the order CroppingChoice counts in. Row
// 6, for instance, clears the three switches and writes overscan 4 and background 32, which reads
// back as 6 on ids outside the 19, 21, 22, 23 and 28 group.
constexpr CropWrite kCroppingWrites[11] = {
    {1, -1, -1, -1, -1, false},  // 0 (handled apart)
    {0, 0, 0, 0, -1, false},     {0, 0, 0, 0, 16, false}, {0, 0, 0, 0, 32, false}, {0, 0, 1, 0, 32, true},
    {0, 0, 0, 4, 16, false},     {0, 0, 0, 4, 32, false}, {-1, 1, -1, 0, 16, false}, {-1, 1, -1, 0, 32, false},
    {-1, 1, -1, 4, 16, false},   {-1, 1, -1, 4, 32, false},
};
constexpr CropWrite kModeWrites[6] = {
    {1, -1, -1, -1, -1, false},  // 0 (handled apart)
    {0, 0, 0, 0, -1, false},     {0, 0, 1, 0, -1, true}, {0, 0, 0, 4, -1, false},
    {-1, 1, -1, 0, -1, false},   {-1, 1, -1, 4, -1, false},
};

// Applies one row in a fixed order: background first, overscan last. Deskew is switched on before
// the other two switches are cleared in rows marked deskewFirst, and cleared after them in the
// rest. Those marked rows all hold deskew 1, which is why the constant is used.
void Write(CTWAINDS_Vondra* ds, const CropWrite& w) {
    auto put = [ds](TW_UINT16 id, int v) {
        if (v >= 0) SetOneValueCapability(ds, id, static_cast<TW_UINT32>(v));
    };
    put(ICAP_EXT_BACKGROUNDCOLOR, w.background);
    if (w.deskewFirst) put(ICAP_AUTOMATICDESKEW, 1);
    put(ICAP_AUTOMATICBORDERDETECTION, w.abd);
    put(ICAP_UNDEFINEDIMAGESIZE, w.undefined);
    if (!w.deskewFirst) put(ICAP_AUTOMATICDESKEW, w.deskew);
    put(ICAP_OVERSCAN, w.overscan);
}

}  // namespace

CTWAIN_INTERNAL_ICAP_CROPCHOICE::CTWAIN_INTERNAL_ICAP_CROPCHOICE(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                 TW_UINT16 itemType, TW_UINT16 conType,
                                                                 TARGET_STREAM stream, TW_UINT16 pixelTypeMask,
                                                                 TW_UINT16 flags, TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// Serves both the cropping and the cropping-mode capability, told apart by m_CapId. Nothing is
// stored in the container: list and selection are computed from the other capabilities on each
// read, so only MSG_GET has an answer.
TW_HANDLE CTWAIN_INTERNAL_ICAP_CROPCHOICE::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    const bool cropping = m_CapId == INTERNAL_ICAP_CROPPING;
    CropState s;
    if (!ReadCropState(m_pDS, cropping, s)) return nullptr;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    TW_UINT32 choice = cropping ? CroppingChoice(s, id) : CroppingMode(s);
    const bool isis = m_pDS->getDsType() == DS_TYPE_ISIS;
    // Choice 99 is border detection with the ISIS-only LP switch on. It replaces 0 only after the
    // normal computation, so undefined size and the other higher-ranking states still win.
    if (isis && choice == 0 && s.lp) choice = 99;
    std::vector<TW_UINT32> items = cropping ? CroppingChoices(s, id) : CroppingModes(s, id);
    const int type = ScannerType(m_pDS);
    // Offers 99 right behind 0, but only with the feeder on and not for types 6 and 7. Lists
    // without a 0, such as {2, 5}, stay as they are.
    if (isis && type != 6 && type != 7 && s.feeder) {
        const auto zero = std::find(items.begin(), items.end(), 0u);
        if (zero != items.end()) items.insert(zero + 1, 99);
    }
    return ReplyList(TWON_ENUMERATION, TWTY_UINT16, items, IndexIn(items, choice), 0);
}

// Writes a choice back in stages: clear the LP switch, leave border detection if it was on, then
// either turn border detection on or write the row of the table. The container itself stores
// nothing.
TW_UINT16 CTWAIN_INTERNAL_ICAP_CROPCHOICE::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 c = 0;
    {
        // The block ends the life of the AppContainer before other capabilities are written. A
        // one-value container is a 16-bit item type followed by a 32-bit item, hence at least 6
        // bytes with the value at offset 2.
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
        c = Get32(app.data + 2);
    }
    CTWAINDS_Vondra* ds = m_pDS;
    auto setCurrent = [ds](TW_UINT16 id, TW_UINT32 v) {
        CTWAINContainer* target = Find(ds, id);
        return target && ds->MultiStreamIntCapSetCurrent(target, v, CALLMODE_APPLICATION);
    };
    // On an ISIS source any choice but 99 clears the LP switch, or the next read would turn a 0
    // into 99 again. Failure is tolerated, and only the condition code is reset.
    if (ds->getDsType() == DS_TYPE_ISIS && c != 99 && !setCurrent(ICAP_EXT_AUTOMATICBORDERDETECTIONLP, 0))
        twsource::setConditionCode(TWCC_SUCCESS);
    if (c != 0 && c != 99) {
        TW_UINT32 abd = 0;
        if (!CurrentInt(ds, ICAP_AUTOMATICBORDERDETECTION, abd)) {
            twsource::setConditionCode(TWCC_SUCCESS);
        } else if (abd != 0) {
            // Leaving automatic border detection: back to the model's default size.
            TW_UINT32 size = 0;
            CTWAINContainer* orientationFlag = FindInternal(ds, INTERNAL_CAP_B001);
            CScanctlBridge* bridge = ds->getBridge();
            // The chain stops at the first failure. Orientation goes to 0 on the bridge and the
            // internal flag is cleared before the size is set, and the dependencies are updated
            // last, when the new size is in place.
            if (!CurrentInt(ds, ICAP_EXT_DEFAULTSUPPORTEDSIZE, size) || !bridge ||
                !bridge->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, 0) || !orientationFlag ||
                !ds->MultiStreamIntCapSetCurrent(orientationFlag, 0, CALLMODE_APPLICATION) ||
                !setCurrent(ICAP_SUPPORTEDSIZES, size) ||
                ds->updatePostDependencies(MSG_SET, ICAP_SUPPORTEDSIZES, nullptr, CALLMODE_GUI) != TWRC_SUCCESS)
                return Refuse(cc, TWCC_BUMMER);
        }
    }
    if (c >= 100) {
        SetOneValueCapability(ds, ICAP_AUTOMATICBORDERDETECTION, 1);
        return TWRC_SUCCESS;
    }
    // For 99 the LP switch is set before border detection, so the dependency update below already
    // sees both. For 0 on an ISIS source the LP switch was cleared further up.
    if (c == 0 || c == 99) {
        if ((c == 99 && !setCurrent(ICAP_EXT_AUTOMATICBORDERDETECTIONLP, 1)) ||
            !setCurrent(ICAP_AUTOMATICBORDERDETECTION, 1))
            return Refuse(cc, TWCC_BUMMER);
        ds->updatePostDependencies(MSG_SET, ICAP_AUTOMATICBORDERDETECTION, nullptr, CALLMODE_GUI);
        if (cc) *cc = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    const bool cropping = m_CapId == INTERNAL_ICAP_CROPPING;
    const TW_UINT32 last = cropping ? 10 : 5;
    // Here c is at least 1, so row 0 is not used, and the bound keeps the index inside the table:
    // 10 for cropping, 5 for modes. A number between the bound and 99 turns border detection on
    // instead.
    if (c <= last) Write(ds, cropping ? kCroppingWrites[c] : kModeWrites[c]);
    else SetOneValueCapability(ds, ICAP_AUTOMATICBORDERDETECTION, 1);
    return TWRC_SUCCESS;
}

// ---- background choice ----

CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR::CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR(CTWAINDS_Vondra* ds, TW_UINT16 capId,
                                                                           TW_UINT16 itemType, TW_UINT16 conType,
                                                                           TARGET_STREAM stream,
                                                                           TW_UINT16 pixelTypeMask, TW_UINT16 flags,
                                                                           TW_UINT32 twqcMask)
    : CTWAINContainerInt(capId, itemType, conType, stream, pixelTypeMask, flags, twqcMask), m_pDS(ds) {}

// The offered backgrounds depend on the cropping mode, which is taken from the GUI view so that
// both lists agree on the same computed mode. Item 1 stands for the BackgroundA values, 2 for the
// others, and 0 means there is nothing to choose.
TW_HANDLE CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR::GetContainer(TW_UINT16 msg, int) {
    if (msg != MSG_GET) return nullptr;
    TW_UINT32 mode = 0;
    if (!GuiCurrentItem(m_pDS, INTERNAL_ICAP_CROPPINGMODE, mode)) return nullptr;
    CropState s;
    if (!ReadCropState(m_pDS, true, s)) return nullptr;
    const TW_UINT16 id = CTWAINDS_Vondra::m_ScannerID;
    TW_UINT32 d = s.BackgroundA() ? 1 : 2;
    std::vector<TW_UINT32> items;
    const bool group19 = IdIn(id, {19, 21, 22, 23});
    const bool group19or28 = group19 || id == 28;
    // Where only one background is possible, d is forced to it, whatever the capability holds. In
    // mode 3 on id 2 a stored 16 would give d = 1, but the list is {2} and d becomes 2. Where both
    // are offered, d keeps the value computed from the state.
    if (mode == 1 && !s.FlatbedAsmOff()) {
        if (group19or28) items = {1}, d = 1;
        else items = {1, 2};
    } else if (mode == 3) {
        if (group19or28) items = {1}, d = 1;
        else items = {2}, d = 2;
    } else if (mode == 4) {
        if (group19) items = {1}, d = 1;
        else items = {1, 2};
    } else if (mode == 5) {
        if (group19) items = {1}, d = 1;
        else items = {2}, d = 2;
    } else {  // modes 0, 2, 99 and mode 1 on the flatbed without sensing
        items = {0};
        d = 0;
    }
    return ReplyList(TWON_ENUMERATION, TWTY_UINT16, items, IndexIn(items, d), 0);
}

TW_UINT16 CTWAIN_INTERNAL_ICAP_CROPPINGBGCOLOR::Set(TW_CAPABILITY* capability, TW_UINT16* cc, int) {
    if (cc) *cc = TWCC_SUCCESS;
    if (!capability) return Refuse(cc, TWCC_BADVALUE);
    if (capability->ConType != TWON_ONEVALUE) return Refuse(cc, TWCC_CAPBADOPERATION);
    TW_UINT32 v = 0;
    {
        const AppContainer app(*capability);
        if (!app.data) return Refuse(cc, TWCC_BUMMER);
        if (app.size < 6) return Refuse(cc, TWCC_BADVALUE);
        v = Get32(app.data + 2);
    }
    // Writes 16 for item 1 and 32 for item 2, which GetContainer reads back as 1 and 2. Item 0 and
    // other numbers write nothing and still succeed, so the GUI can send back the single 0 it was
    // offered.
    if (v == 1) SetOneValueCapability(m_pDS, ICAP_EXT_BACKGROUNDCOLOR, 16);
    else if (v == 2) SetOneValueCapability(m_pDS, ICAP_EXT_BACKGROUNDCOLOR, 32);
    if (cc) *cc = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}
