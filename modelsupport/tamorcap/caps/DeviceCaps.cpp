// Transfer count, buffers, device state (online, UI, indicators, events,
// serial number) and the lists of capabilities the data source offers.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// CAP_XFERCOUNT: any count but 0.
class CCapXferCount : public COneValueCapability {
public:
    CCapXferCount() : COneValueCapability(CAP_XFERCOUNT, {.itemType = TWTY_INT16, .initial = 0xFFFF}) {}

protected:
    int Apply(DWORD value, int boundResult) override {
        if (value == 0) {
            FailCapability(TWCC_BADVALUE);
            return 1;
        }
        return COneValueCapability::Apply(value, boundResult);
    }
};

// CAP_DEVICEEVENT: the events an application wants reported, out of the
// ones this library reports. scanctl locks SET and RESET while a session
// cannot take them.
class CCapDeviceEvent : public CCapability {
public:
    static constexpr DWORD kMaxEvents = 16;
    struct EventList {
        DWORD count;
        WORD codes[kMaxEvents];
    };

    CCapDeviceEvent() : CCapability(CAP_DEVICEEVENT, TWTY_UINT16) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType != TWON_ARRAY) return 1;
        TW_UINT16 type = 0;
        DWORD count = 0;
        if (!ReadContainerShape(cap, &type, &count)) return 1;
        EventList taken{};
        bool dropped = false;
        for (DWORD i = 0; i < count; ++i) {
            DWORD code = 0;
            GetEnumerationItem(i, &code, sizeof code, cap);
            if (ContainsU16(kSupported, std::size(kSupported), static_cast<WORD>(code), 0, nullptr) &&
                taken.count < kMaxEvents) {
                taken.codes[taken.count++] = static_cast<WORD>(code);
            } else {
                dropped = true;
            }
        }
        if (taken.count == 0) {
            FailCapability(TWCC_BADVALUE);
            return 1;
        }
        current_ = taken;
        return dropped ? 2 : 0;
    }
    void Reset(TW_CAPABILITY* cap) override {
        current_ = default_;
        if (cap != nullptr) CreateArray(cap, TWTY_UINT16, current_.count, current_.codes);
    }
    // {u32 count, u16 codes}.
    void GetSettingData(void* out) override {
        if (out == nullptr) return;
        auto* p = static_cast<BYTE*>(out);
        std::memcpy(p, &current_.count, sizeof current_.count);
        std::memcpy(p + 4, current_.codes, current_.count * sizeof(WORD));
    }
    // The lock word: SET and RESET only while it is 0.
    int SetUpdatingData(const void* in) override {
        if (in != nullptr) setAllowed_ = *static_cast<const WORD*>(in) == 0 ? 1 : 0;
        return 0;
    }
    void InitCapability(const void* in) override { SetUpdatingData(in); }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        const EventList& list = msg == MSG_GETDEFAULT ? default_ : current_;
        CreateArray(cap, TWTY_UINT16, list.count, list.codes);
    }
    TW_UINT16 Gate(TW_UINT16 msg) const override {
        return (msg == MSG_SET || msg == MSG_RESET) && setAllowed_ == 0 ? TWCC_CAPSEQERROR : 0;
    }

private:
    static constexpr WORD kSupported[] = {TWDE_PAPERDOUBLEFEED, TWDE_PAPERJAM};
    EventList current_{};
    EventList default_{};
    DWORD setAllowed_ = 1;
};

// CAP_SERIALNUMBER: the device's serial number as scanctl reports it.
class CCapSerialNumber : public CCapability {
public:
    static constexpr size_t kBytes = 256;
    CCapSerialNumber() : CCapability(CAP_SERIALNUMBER, TWTY_STR255, true) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    void GetSettingData(void* out) override {
        if (out != nullptr) std::memcpy(out, current_, strnlen(current_, kBytes - 1) + 1);
    }
    int SetUpdatingData(const void* in) override {
        if (in == nullptr) return 0;
        const char* text = static_cast<const char*>(in);
        const size_t n = strnlen(text, kBytes - 1);
        std::memset(current_, 0, kBytes);
        std::memcpy(current_, text, n);
        std::memcpy(default_, current_, kBytes);
        return 0;
    }
    void InitCapability(const void* in) override { SetUpdatingData(in); }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        BuildStringOneValue(cap, TWTY_STR255, msg == MSG_GETDEFAULT ? default_ : current_);
    }

private:
    char current_[kBytes] = {};
    char default_[kBytes] = {};
};

// CAP_SUPPORTEDCAPS: the library's capability list less what the current
// model lacks.
class CCapSupportedCaps : public CCapability {
public:
    CCapSupportedCaps() : CCapability(CAP_SUPPORTEDCAPS, TWTY_UINT16, true) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    // Request 3 writes the address of the reset-order list.
    int Escape(int request, void* value) override {
        if (request == 3 && value != nullptr) *static_cast<const WORD**>(value) = ResetOrder();
        return 1;
    }

protected:
    void AnswerGet(TW_UINT16, TW_CAPABILITY* cap) override {
        const WORD* list = SupportedCapabilityList();
        WORD kept[128] = {};
        DWORD n = 0;
        for (WORD i = 0; i < list[0] && n < std::size(kept); ++i) {
            if (Offered(list[1 + i])) kept[n++] = list[1 + i];
        }
        CreateArray(cap, TWTY_UINT16, n, kept);
    }

private:
    static bool Offered(WORD capId) {
        const ScannerTableEntry* m = CurrentModel();
        const DWORD feature = m->CapabilityWord3, control = m->CapabilityWord2;
        const BYTE pageMask = static_cast<BYTE>(m->AutoDetectMask);
        switch (capId) {
            case CAP_DUPLEX:
            case CAP_DUPLEXENABLED: return g_duplexUnitFlag != 0 || (m->SourceFlags & 0x08) != 0;
            case CAP_ENDORSER:
            case CAP_PRINTER:
            case CAP_PRINTERENABLED:
            case CAP_PRINTERINDEX:
            case CAP_PRINTERMODE:
            case CAP_PRINTERSTRING:
            case CAP_PRINTERSUFFIX:
                return ModelChosen() && ((m->EndorserFlags & 0x333) != 0 || m->ImprinterSupport != 0);
            case CAP_AUTOMATICSENSEMEDIUM: return (m->SourceFlags & 0x0E) != 0 && (m->SourceFlags & 0x01) != 0;
            case ICAP_AUTOMATICDESKEW: return m->SizeDetectOptionA != 0;
            case ICAP_AUTOMATICROTATE: return g_autoRotationFlag != 0;
            case 0x80F1: return (pageMask & 0x40) == 0;
            case 0x80FB: return (feature & 0x1000) != 0;
            case 0x80FC: return (feature & 0x200000) == 0;
            case 0x80FD: return (static_cast<BYTE>(m->ExtraFeatureFlags) & 0x01) != 0;
            case 0x80FE: return (control & 0x8000) != 0;
            // Over/under cropping: the list follows the classes' own gate,
            // so that a listed id never refuses its query.
            case 0x80D7:
            case 0x80D8: return (control & 0x40000) != 0;
            case 0x8106:
            case 0x8107: return (control & 0x2000000) != 0;
            case 0x8108: return CurrentModelHasFunction(0x80000030);
            case 0x8109: return (control & 0x8000000) != 0;
            case 0x8111: return (control & 0x4000000) != 0;
            case 0x8112: return g_offModeWord != 0;
            case 0x8114: return m->SkewCheckSupport != 0;
            case 0x8115: return CurrentModelHasFunction(0x80000033);
            default: return true;
        }
    }
};

// CAP_EXTENDEDCAPS: the capabilities that can be negotiated while scanning.
class CCapExtendedCaps : public CCapability {
public:
    CCapExtendedCaps() : CCapability(CAP_EXTENDEDCAPS, TWTY_UINT16, true) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }

protected:
    void AnswerGet(TW_UINT16, TW_CAPABILITY* cap) override {
        const WORD* list = ExtraCapabilityList();
        CreateArray(cap, TWTY_UINT16, list[0], list + 1);
    }
};

CCapXferCount g_xferCount;
COneValueCapability g_clearBuffers(CAP_CLEARBUFFERS, {.initial = TWCB_AUTO,
                                                      .getDefault = DefaultAnswer::kCurrent,
                                                      .rule = OneValueRule::kBoundKeep,
                                                      .bound = TWCB_NOCLEAR,
                                                      .resetToInitial = true});
CPackedRangeCapability g_maxBatchBuffers(CAP_MAXBATCHBUFFERS, {1, 99, 1, 5, 5});
CBoolCapability g_autoScan(CAP_AUTOSCAN, {.initial = 0, .nonZeroIsTrue = true});
CBoolCapability g_indicators(CAP_INDICATORS, {.initial = 1, .resetToInitial = true});
CBoolCapability g_uiControllable(CAP_UICONTROLLABLE,
                                 {.initial = 1, .getDefault = DefaultAnswer::kCurrent, .readOnly = true});
CBoolCapability g_enableDsUiOnly(CAP_ENABLEDSUIONLY, {.initial = 1, .readOnly = true});
CBoolCapability g_deviceOnline(CAP_DEVICEONLINE,
                               {.initial = 0, .getDefault = DefaultAnswer::kCurrent, .readOnly = true});
CBoolCapability g_customDsData(CAP_CUSTOMDSDATA, {.initial = 1,
                                                  .getDefault = DefaultAnswer::kCurrent,
                                                  .readOnly = true,
                                                  .libraryValue = true});
CBoolCapability g_extImageInfo(ICAP_EXTIMAGEINFO, {.initial = 1,
                                                   .getDefault = DefaultAnswer::kCurrent,
                                                   .readOnly = true,
                                                   .libraryValue = true});
CCapDeviceEvent g_deviceEvent;
CCapSerialNumber g_serialNumber;
CCapSupportedCaps g_supportedCaps;
CCapExtendedCaps g_extendedCaps;

}  // namespace

CCapability* DeviceCapability(TW_UINT16 capId) {
    switch (capId) {
        case CAP_XFERCOUNT: return &g_xferCount;
        case CAP_CLEARBUFFERS: return &g_clearBuffers;
        case CAP_MAXBATCHBUFFERS: return &g_maxBatchBuffers;
        case CAP_AUTOSCAN: return &g_autoScan;
        case CAP_INDICATORS: return &g_indicators;
        case CAP_UICONTROLLABLE: return &g_uiControllable;
        case CAP_ENABLEDSUIONLY: return &g_enableDsUiOnly;
        case CAP_DEVICEONLINE: return &g_deviceOnline;
        case CAP_CUSTOMDSDATA: return &g_customDsData;
        case ICAP_EXTIMAGEINFO: return &g_extImageInfo;
        case CAP_DEVICEEVENT: return &g_deviceEvent;
        case CAP_SERIALNUMBER: return &g_serialNumber;
        case CAP_SUPPORTEDCAPS: return &g_supportedCaps;
        case CAP_EXTENDEDCAPS: return &g_extendedCaps;
        default: return nullptr;
    }
}

}  // namespace tamorcap
