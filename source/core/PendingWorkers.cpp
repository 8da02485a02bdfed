// Minimal forms of the workers and capability services that the dispatcher
// and openDS call but that are built by their own modules: the transfer and
// layout triplets, the vendor DATs and custom DS data, the validators and
// dependency rules of capability negotiation, the paper-size, frame and
// camera rules, and the installation switches. Each function here is
// replaced (and removed from this file) when its module arrives.
//
// Every worker keeps its module's common pattern for what it can know now:
// a call in a state the worker does not accept fails with TWCC_SEQERROR, a
// null record with TWCC_BADVALUE; a call that would need the missing work
// fails with TWCC_BUMMER. Nothing here reports success for work not done:
// a capability whose validator stores or converts the value, or that has a
// dependency rule not built yet, fails its set with TWCC_BUMMER; ids whose
// rule is built here, or that have none, go on as before.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"
#include "gui/twsourcegui/TwsourceGui.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned StateBit(int s) { return 1u << s; }
constexpr unsigned S4 = StateBit(4), S5 = StateBit(5), S6 = StateBit(6), S7 = StateBit(7);

}  // namespace

// The shared checks of a minimal worker: state, record, then "not available".
static short MinimalWorker(const CTWAINDS_Vondra* self, unsigned states, const void* record) {
    if (!(states & StateBit(self->getState()))) {
        twsource::setConditionCode(TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    if (!record) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return TWRC_FAILURE;
    }
    twsource::setConditionCode(TWCC_BUMMER);
    return TWRC_FAILURE;
}

short CTWAINDS_Vondra::processEvent(TW_EVENT* event) {
    if (m_State < DS_STATE_ENABLED) return refuse(TWCC_SEQERROR);
    if (!event) return refuse(TWCC_BADPROTOCOL);
    const bool ours = m_UI && m_UI->processEvent(event);
    event->TWMessage = MSG_NULL;
    return ours ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

short CTWAINDS_Vondra::getXfer(TW_PENDINGXFERS* p) { return MinimalWorker(this, S4 | S5 | S6 | S7, p); }

short CTWAINDS_Vondra::resetXfer(TW_PENDINGXFERS* p) {
    if (m_State == DS_STATE_ENABLED && p) {
        p->Count = 0;  // nothing pending in state 5; the state is kept
        return TWRC_SUCCESS;
    }
    return MinimalWorker(this, S5 | S6 | S7, p);
}

short CTWAINDS_Vondra::endXfer(TW_PENDINGXFERS* p, int) { return MinimalWorker(this, S6 | S7, p); }
short CTWAINDS_Vondra::stopFeeder(TW_PENDINGXFERS* p) { return MinimalWorker(this, S6, p); }
short CTWAINDS_Vondra::getMemoryXfer(TW_SETUPMEMXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::getFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::getDefaultFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::setFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4 | S5 | S6, p); }
short CTWAINDS_Vondra::resetFileXfer(TW_SETUPFILEXFER* p) { return MinimalWorker(this, S4, p); }
short CTWAINDS_Vondra::disableDS(TW_USERINTERFACE* ui) { return MinimalWorker(this, S5 | S6 | S7, ui); }
short CTWAINDS_Vondra::enableDS(TW_USERINTERFACE* ui) { return MinimalWorker(this, S4, ui); }
short CTWAINDS_Vondra::enableDSOnly(TW_USERINTERFACE* ui) { return MinimalWorker(this, S4, ui); }
short CTWAINDS_Vondra::getXferGroup(TW_UINT32* group) { return MinimalWorker(this, S4 | S5 | S6, group); }
short CTWAINDS_Vondra::GetCustomDSData(TW_CUSTOMDSDATA* d) { return MinimalWorker(this, S4, d); }
short CTWAINDS_Vondra::SetCustomDSData(TW_CUSTOMDSDATA* d) { return MinimalWorker(this, S4, d); }
short CTWAINDS_Vondra::changeDirectory(TW_FILESYSTEM* fs, int) { return MinimalWorker(this, S4, fs); }

short CTWAINDS_Vondra::getVendorData(TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    const bool endorserSet = MSG == MSG_SET && (DAT == DAT_EXT_ENDORSER || DAT == DAT_EXT_ENDORSER32);
    return MinimalWorker(this, endorserSet ? S4 : (S4 | S5 | S6 | S7), pData);
}

short CTWAINDS_Vondra::getImageInfo(TW_IMAGEINFO* info) { return MinimalWorker(this, S6 | S7, info); }
short CTWAINDS_Vondra::getImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4 | S5 | S6 | S7, l); }
short CTWAINDS_Vondra::getDefaultImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4 | S5 | S6, l); }
short CTWAINDS_Vondra::setImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4, l); }
short CTWAINDS_Vondra::resetImageLayout(TW_IMAGELAYOUT* l) { return MinimalWorker(this, S4, l); }
TW_UINT16 CTWAINDS_Vondra::getImageMemoryData(TW_IMAGEMEMXFER* x) {
    return static_cast<TW_UINT16>(MinimalWorker(this, S6 | S7, x));
}
TW_UINT16 CTWAINDS_Vondra::getImageNativeData(TW_HANDLE* h) {
    return static_cast<TW_UINT16>(MinimalWorker(this, S6, h));
}
TW_UINT16 CTWAINDS_Vondra::saveImageFile(int byApp) {
    return static_cast<TW_UINT16>(MinimalWorker(this, S6, byApp ? this : nullptr));
}
short CTWAINDS_Vondra::getExtimageInfo(TW_EXTIMAGEINFO* info) { return MinimalWorker(this, S7, info); }

namespace {

// Every id with a dependency rule after a set, constraint or reset. Rules
// marked GUI only do nothing in the other call modes.
struct RuleRow {
    TW_UINT16 capId;
    bool guiOnly;
};
constexpr RuleRow kRules[] = {
    {0x0101, false}, {0x0102, false}, {0x1002, false}, {0x1013, false}, {0x8001, false}, {0x8032, false},
    {0x1010, false}, {0x1016, false}, {0x1027, false}, {0x102A, false}, {0x80F8, false}, {0xA030, false},
    {0xA031, false}, {0xB010, false}, {0xB011, false}, {0x1017, false}, {0x102C, false}, {0x1034, false},
    {0x1036, false}, {0x103B, false}, {0x103F, false}, {0x8031, false}, {0x1042, false}, {0xA046, false},
    {0x1045, true},  {0x1101, false}, {0x1103, false}, {0x1108, false}, {0x110A, false}, {0x1113, false},
    {0x80F3, false}, {0x80F5, false}, {0x1106, false}, {0x110E, false}, {0x110C, false}, {0x1110, false},
    {0x1114, true},  {0xA020, true},  {0x1118, false}, {0x1119, false}, {0x1124, false}, {0x1125, false},
    {0xC400, false}, {0xC500, false}, {0x1121, false}, {0x1122, false}, {0x1128, false}, {0x112C, false},
    {0x112D, false}, {0x1149, false}, {0x1150, false}, {0x1151, false}, {0x800A, false}, {0x80F1, false},
    {0x1134, false}, {0x1136, false}, {0x1148, false}, {0xA004, false}, {0x1152, false}, {0x1159, false},
    {0x115A, false}, {0x1161, false}, {0x80D4, false}, {0x8002, false}, {0x8003, false}, {0xA017, false},
    {0xA018, false}, {0x8005, false}, {0x8007, false}, {0x8008, false}, {0x8033, false}, {0x8034, false},
    {0x80D0, false}, {0x80D1, false}, {0x80D2, false}, {0x80D3, false}, {0x80D7, false}, {0x80D8, false},
    {0xA028, false}, {0x80D9, false}, {0x80DB, false}, {0x80F0, false}, {0x80F2, false}, {0x80F7, false},
    {0x80FA, false}, {0x80FB, false}, {0x80FC, false}, {0x8102, false}, {0x8103, false}, {0x8108, false},
    {0x8111, false}, {0x8112, false}, {0xA01B, false}, {0xA021, false}, {0xA026, true},  {0xA02B, true},
    {0xA02C, true},  {0xA032, false}, {0xA033, true},  {0xA038, false}, {0xA03D, false}, {0xA03E, false},
    {0xA03F, false}, {0xA040, false}, {0xA047, false}, {0xA048, false}, {0xA049, false}, {0xA04A, false},
    {0xA04C, false}, {0xA04D, false}, {0xA056, false}, {0xA057, false}, {0xA059, false}, {0xA05D, true},
    {0xA05F, false}, {0xA061, true},  {0xA069, false}, {0xA06A, false}, {0xB007, false},
};

const RuleRow* RuleOf(TW_UINT16 capId) {
    for (const RuleRow& r : kRules)
        if (r.capId == capId) return &r;
    return nullptr;
}

// The current value of an integer, range or boolean container.
bool ReadCurrent(CTWAINContainer* c, TW_UINT32& value) {
    if (!c) return false;
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_INT: return static_cast<CTWAINContainerInt*>(c)->GetCurrent(value);
    case CONTAINER_KIND_INTRANGE: {
        TW_INT32 v = 0;
        if (!static_cast<CTWAINContainerIntRange*>(c)->GetCurrent(v)) return false;
        value = static_cast<TW_UINT32>(v);
        return true;
    }
    case CONTAINER_KIND_BOOL: {
        bool b = false;
        if (!static_cast<CTWAINContainerBool*>(c)->GetCurrent(b)) return false;
        value = b ? 1u : 0u;
        return true;
    }
    default: return false;
    }
}

constexpr TW_UINT16 kPresetCustom = 5;

}  // namespace

// The dependency rules after a set: the dispatcher's own short rules built
// so far run here; an id whose rule is not built yet fails with TWCC_BUMMER
// (the value the set stored stays); an id without a rule succeeds.
TW_INT16 CTWAINDS_Vondra::updatePostDependencies(TW_UINT16, TW_UINT16 capId, TW_CAPABILITY*, int callMode) {
    const RuleRow* rule = RuleOf(capId);
    if (!rule) return TWRC_SUCCESS;
    if (rule->guiOnly && callMode != CALLMODE_GUI) return TWRC_SUCCESS;
    auto find = [this](TW_UINT16 id) { return findCapability(id, false, CALLMODE_GUI); };
    switch (capId) {
    case ICAP_BRIGHTNESS:
    case ICAP_CONTRAST:
    case ICAP_GAMMA:
    case ICAP_HIGHLIGHT:
    case ICAP_SHADOW:
    case ICAP_EXT_BRIGHTNESS:
    case ICAP_EXT_CONTRAST: {
        // A tone change selects the custom preset and clears automatic brightness.
        CTWAINContainer* preset = find(ICAP_EXT_PRESET);
        TW_UINT32 current = 0;
        if (!ReadCurrent(preset, current)) return refuse(TWCC_BUMMER);
        if (current != kPresetCustom) MultiStreamIntCapSetCurrent(preset, kPresetCustom, CALLMODE_APPLICATION);
        [[fallthrough]];
    }
    case ICAP_EXT_PRESET: {
        CTWAINContainer* autoBright = find(ICAP_AUTOBRIGHT);
        if (!autoBright) return refuse(TWCC_BUMMER);
        MultiStreamIntCapSetCurrent(autoBright, 0, CALLMODE_APPLICATION);
        return TWRC_SUCCESS;
    }
    case ICAP_IMAGEFILEFORMAT: {
        TW_UINT32 v = 0;
        return ReadCurrent(find(capId), v) ? TWRC_SUCCESS : refuse(TWCC_BUMMER);
    }
    case ICAP_EXT_CACHEMODE: m_CacheModeExplicit = true; return TWRC_SUCCESS;
    case ICAP_EXT_MULTIFEEDERRORMODE: m_MultifeedErrorModeExplicit = true; return TWRC_SUCCESS;
    case ICAP_EXT_PIXELSCALEMODE: {
        TW_UINT32 v = 0;
        if (!ReadCurrent(find(capId), v)) return refuse(TWCC_BUMMER);
        m_PixelScale = v == 1;
        return TWRC_SUCCESS;
    }
    default: return refuse(TWCC_BUMMER);
    }
}

// The validation dispatcher's least form: the plain value checks are not
// built and let the value pass; where the validator itself stores the value
// in the internal unit, swaps containers or changes the camera state, that
// work is not built and the set fails with TWCC_BUMMER, storing nothing.
TW_INT16 CTWAINDS_Vondra::validateCapabilitySet(TW_UINT16 capId, TW_UINT16 conType, void* data, int callMode) {
    using namespace twsource::caps;
    if (IsStoredByValidation(capId)) return refuse(TWCC_BUMMER);
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (capId) {
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: {
        // A one-value needs no container swap, nor a range while the stream
        // answers with a range already.
        if (conType == TWON_ONEVALUE) return TWRC_SUCCESS;
        CTWAINContainer* x = findCapability(ICAP_XRESOLUTION, true, callMode);
        if (!x) return refuse(TWCC_CAPUNSUPPORTED);
        if (conType == TWON_RANGE && x->GetConType(MSG_GET) == TWON_RANGE) return TWRC_SUCCESS;
        return refuse(TWCC_BUMMER);
    }
    case CAP_CAMERAENABLED: {
        // The first enable from the application or a profile switches every
        // camera of the side; the others are checks only.
        if (callMode != CALLMODE_APPLICATION && callMode != CALLMODE_PROFILE) return TWRC_SUCCESS;
        if (getCameraFirstEnabledState() != CAMERAFIRST_NONE || !bytes) return TWRC_SUCCESS;
        TW_UINT32 value = 0;
        if (conType == TWON_ONEVALUE) {
            value = static_cast<TW_UINT32>(OneValueItemToInt(TW_ONEVALUE{Get16(bytes), Get32(bytes + 2)}));
        } else if (conType == TWON_ENUMERATION) {
            const TW_UINT32 n = Get32(bytes + 2), at = Get32(bytes + 6);
            if (at >= n) return TWRC_SUCCESS;
            value = Get16(bytes + 14 + at * 2);
        }
        return value != 0 ? refuse(TWCC_BUMMER) : TWRC_SUCCESS;
    }
    case ICAP_SUPPORTEDSIZES: {
        // The application asking for TWSS_NONE from the list asks for a custom size.
        if (callMode != CALLMODE_APPLICATION || conType == TWON_ENUMERATION || !bytes) return TWRC_SUCCESS;
        const TW_UINT32 value = Get32(bytes + 2) & 0xFFFF;
        CTWAINContainer* sizes = findCapability(ICAP_SUPPORTEDSIZES, true, callMode);
        if (value == TWSS_NONE && sizes && sizes->GetContainerKind() == CONTAINER_KIND_INT) {
            const std::vector<TW_UINT32> list = static_cast<CTWAINContainerInt*>(sizes)->GetValueList();
            if (std::find(list.begin(), list.end(), TW_UINT32{TWSS_NONE}) != list.end()) m_CustomSizeRequested = true;
        }
        return TWRC_SUCCESS;
    }
    case ICAP_PATCHCODESEARCHPRIORITIES:
    case CAP_EXT_PATCHCODESEARCHPRIORITIESFORJOBCONTROL:
    case ICAP_BARCODESEARCHPRIORITIES:
        // These validators rewrite the caller's list (repeats removed).
        return refuse(TWCC_BUMMER);
    default: return TWRC_SUCCESS;
    }
}

// Least form of the camera check of the validation module: not built, so it
// refuses with TWCC_BUMMER (a camera reset is then skipped).
bool CTWAINDS_Vondra::validateCameraEnabledCore(int, int, bool) {
    refuse(TWCC_BUMMER);
    return false;
}

// Least forms of the paper-size and frame rules: nothing is recomputed yet,
// so they fail with TWCC_BUMMER.
bool CTWAINDS_Vondra::setDeviceMaxToCUNSTOMSIZE(bool) {
    refuse(TWCC_BUMMER);
    return false;
}
bool CTWAINDS_Vondra::updateFrames() {
    refuse(TWCC_BUMMER);
    return false;
}

// Least form of the error-message rule: not built, TWCC_BUMMER.
TW_INT16 CTWAINDS_Vondra::updatePostOuterrormsg(bool) { return refuse(TWCC_BUMMER); }

// Least form of the expand-resolution update of the camera module: the
// resolution ranges are not rebuilt yet, so it fails with TWCC_BUMMER.
bool CTWAINDS_Vondra::updateExpandresolution(bool) {
    refuse(TWCC_BUMMER);
    return false;
}

// Pixel scaling of FIX32 values (complete; moves with the units module):
// pixels are scaled by 1/16 when pixel scaling is on or the caller is not the
// application.
TW_FIX32 CTWAINDS_Vondra::FloatToFIX32_Scaling(float value, int units, int callMode) {
    if (units == TWUN_PIXELS && (m_PixelScale || callMode != CALLMODE_APPLICATION)) value *= 0.0625f;
    return FloatToFIX32(value);
}

// False only when an application's pixel value does not fit without scaling.
bool CTWAINDS_Vondra::isPixelOverflow(float value, int units, int callMode) {
    return !(callMode == CALLMODE_APPLICATION && units == TWUN_PIXELS && value > 32767.0f && !m_PixelScale);
}

// The current value of the container that serves capId now (integer,
// range or boolean). False when there is none (the lookup's condition code
// stays) or it holds another kind of value (TWCC_BUMMER).
bool CTWAINDS_Vondra::getCurrentCapValue(TW_UINT16 capId, int callMode, uint32_t* value) {
    if (!value) return false;
    CTWAINContainer* c = findCapability(capId, false, callMode);
    if (!c) return false;
    TW_UINT32 v = 0;
    if (!ReadCurrent(c, v)) {
        refuse(TWCC_BUMMER);
        return false;
    }
    *value = v;
    return true;
}

// Minimal form of the profile-id setter of the profile capability class:
// the id becomes the current CAP_EXT_SETTINGFILES value when the list holds
// it; otherwise false with TWCC_BADVALUE (TWCC_CAPUNSUPPORTED without the
// capability).
bool CTWAINDS_Vondra::setProfileIdCapability(uint32_t profileId) {
    CTWAINContainer* c = findCapfromMultimap(CAP_EXT_SETTINGFILES, TARGET_DEVICE, FEEDMEDIA_NORMAL);
    if (!c) return false;
    if (c->GetContainerKind() != CONTAINER_KIND_INT || !static_cast<CTWAINContainerInt*>(c)->SetCurrent(profileId)) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return false;
    }
    return true;
}

// Minimal form of the supported-size list of the settable-range module: the
// one size scanctl gives as its default; TWCC_BUMMER when it gives none.
short CTWAINDS_Vondra::createSupportedsizesContainer(CTWAINContainerInt* target) {
    TW_UINT16 code = 0;
    if (!target || !m_Bridge || !m_Bridge->GetDefaultCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, &code)) {
        twsource::setConditionCode(TWCC_BUMMER);
        return TWRC_FAILURE;
    }
    target->Clear();
    if (!target->AddItem(code, false)) {
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return TWRC_FAILURE;
    }
    return TWRC_SUCCESS;
}

// Pre-scan refresh of the pass-through capabilities (complete as the pre-scan
// module states it; moves there): for every supported id but ICAP_FRAMES and
// ICAP_EXT_FRAMES_INDUNIT, the first container of the id is refreshed from
// scanctl when it is pass-through and answers MSG_GET. An id without a
// container, or no supported-capability list, gives false.
bool CTWAINDS_Vondra::GetCapsFromScanctlPreScan() {
    const auto list = m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (list == m_InternalCapMap.end() || !list->second || list->second->GetContainerKind() != CONTAINER_KIND_INT)
        return false;
    const std::vector<TW_UINT32> ids = static_cast<CTWAINContainerInt*>(list->second)->GetValueList();
    for (TW_UINT32 id : ids) {
        if (id == ICAP_FRAMES || id == ICAP_EXT_FRAMES_INDUNIT) continue;
        const auto it = m_CapMap.find(static_cast<TW_UINT16>(id));
        if (it == m_CapMap.end() || !it->second) return false;
        if (isKvrtwainPassThruCaps(it->second) && it->second->IsMsgSupported(MSG_GET))
            findCapability(static_cast<TW_UINT16>(id), false, CALLMODE_GUI);
    }
    return true;
}

// The largest current Y resolution of the streams the next scan reads: the
// sides by the setting mode, the streams of a side by its multi-image mode.
// A missing container or value gives TWCC_BUMMER and leaves out alone.
short CTWAINDS_Vondra::getMaxResolution(float* out) {
    if (!out) return refuse(TWCC_BADVALUE);
    std::vector<int> streams;
    for (int side = 0; side < 2; ++side) {
        if ((m_SettingMode == SETTING_FRONT && side == 1) || (m_SettingMode == SETTING_BACK && side == 0)) continue;
        const int e = side * 3;
        const auto enabled = [&](int capset, int pixel) { return m_CameraEnabled[capset * 6 + e + pixel] != 0; };
        switch (m_MultiImageMode[side]) {
        case 2:
            for (int capset = 0; capset < 3; ++capset)
                for (int pixel = 0; pixel < 3; ++pixel)
                    if (enabled(capset, pixel)) streams.push_back(3 + 6 * capset + e + pixel);
            break;
        case 3: streams.insert(streams.end(), {3 + e, 5 + e}); break;
        case 4: streams.insert(streams.end(), {4 + e, 5 + e}); break;
        case 5: streams.insert(streams.end(), {3 + e, 4 + e}); break;
        case 6: streams.insert(streams.end(), {3 + e, 4 + e, 5 + e}); break;
        case 7:
            streams.push_back(3 + e + m_ColorByLengthStreams[side][0]);
            streams.push_back(9 + e + m_ColorByLengthStreams[side][1]);
            break;
        default: streams.push_back(enabled(0, 0) ? 3 + e : enabled(0, 1) ? 4 + e : 5 + e); break;
        }
    }
    float best = 0.0f;
    for (int stream : streams) {
        CTWAINContainer* c = findCapfromMultimap(ICAP_YRESOLUTION, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
        float value = 0.0f;
        bool read = false;
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
            read = static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(value);
        else if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32)
            read = static_cast<CTWAINContainerFix32*>(c)->GetCurrent(value);
        if (!read) return refuse(TWCC_BUMMER);
        best = std::max(best, value);
    }
    *out = best;
    return TWRC_SUCCESS;
}

// Least form of the restore after automatic sense medium: with no snapshot
// taken there is nothing to put back; putting a snapshot back is not built
// yet and fails with TWCC_BUMMER, the snapshot left as it is.
bool CTWAINDS_Vondra::restoreAutomaticsensemediumInfo() {
    if (!m_AutoSenseSnapshot.valid) return true;
    refuse(TWCC_BUMMER);
    return false;
}

void CTWAINDS_Vondra::backupUnitValue(int, bool) {}
void CTWAINDS_Vondra::ResetOffMode() {}
