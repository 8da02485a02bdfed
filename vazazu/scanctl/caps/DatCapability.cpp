// Capability negotiation through the support library's capability objects.
#include "vazazu/scanctl/caps/DatCapability.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/SlotRecordSets.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/core/ScannerObjectCalls.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/trace/TwainTrace.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Ids from 0x8000 up lie in the range TWAIN leaves to sources for their own capabilities. The ones
// used here serve both as case labels and as keys to the library and the capability store.
constexpr WORD kCapExtDualSide = 0x8001;
constexpr WORD kCapExtVirtualDuplex = 0x8033;
constexpr WORD kCapExtVirtualDuplexSelected = 0x8034;
constexpr WORD kCapExtFrame = 0x80CE;
constexpr WORD kDatCapabilityCapExtPreScan = 0x80D6;
constexpr WORD kCapExtOverUnderCrop = 0x80D7;
constexpr WORD kCapExtOverUnderCropSize = 0x80D8;
constexpr WORD kCapExtRqmxCheck = 0x80D9;
constexpr WORD kCapExtRqmxState = 0x80DA;
constexpr WORD kCapExtFeedAlert = 0x80DB;
constexpr WORD kDatCapabilityCapExtStapleDetection = 0x80DC;
constexpr WORD kCapExtOverscan = 0x80F0;
constexpr WORD kCapExtCarrierSheet = 0x80FA;
constexpr WORD kCapExtPauseScanning = 0x8106;
constexpr WORD kCapExtPauseState = 0x8107;
constexpr WORD kCapExtLengthDetection = 0x8108;
constexpr WORD kCapExtHighQualityPrint = 0x8109;
constexpr WORD kDatCapabilityCapExtOffMode = 0x8112;
constexpr WORD kCapExtAbnormalSkew = 0x8114;
constexpr WORD kCapExtMultifeedLength = 0x8115;
constexpr WORD kCapExtVertLineMask = 0x8116;
constexpr WORD kCapExtJpegControl = 0x8117;
constexpr WORD kDatCapabilityCapExtPanelDisable = 0x8118;

// The two escapes take differently shaped arguments: the paper status wants a block of length and
// data pointer, the firmware version a plain DWORD to fill.
constexpr WORD kEscapePaperStatus = 0x800;
constexpr WORD kEscapeFirmwareVersion = 0x13;
constexpr uint32_t kEventNullContainer = 0x4002012C;
constexpr DWORD kPaperBusyWaitMs = 500;
constexpr int kPaperBusyTries = 20;  // at most 10 s of a busy answer

// Records the condition code that the application fetches later through the status triplet. The
// gates use it in `return rc = DatCapabilityFail(cc), true`, where the comma sets rc first and
// then returns true for "finished".
TW_UINT16 DatCapabilityFail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    return TWRC_FAILURE;
}

// Binding and an open device are separate conditions. The library can hold capability values while
// DeviceHandle is still null, so code that talks to the device tests DeviceOpen as well.
bool LibraryBound() { return IsSupportDllBound(); }
bool DeviceOpen() { return DeviceHandle != nullptr; }
bool IsGetMessage(TW_UINT16 msg) { return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT; }

// The library's current value of a capability, wide enough for every value kind.
union CapValue {
    // All members share one address, so the reader picks the member that fits the capability. On
    // this little-endian platform u16 is the low half of u32.
    DWORD u32;
    WORD u16;
    int16_t i16;
    double real;
    char text[256];
};

// Clearing the union first lets a 16-bit answer be read through u32 without stray upper bits. A
// capability the library does not answer reads as 0, which looks the same as a real 0; the filter
// case in ApplySetEffects fills its own buffer differently for that reason.
CapValue LibraryValue(WORD cap) {
    CapValue v;
    std::memset(&v, 0, sizeof v);
    supportlib::CAP_GetSettingData(cap, &v);
    return v;
}

void SetLibraryValue(WORD cap, DWORD value) {
    if (LibraryBound()) supportlib::CAP_SetUpdatingData(cap, &value);
}

// A locked container; the lock ends with the object.
class LockedContainer {
public:
    // A null handle or a failed lock leaves data_ null, so callers test the object before they use
    // As.
    explicit LockedContainer(TW_HANDLE handle) : handle_(handle), data_(handle ? plat::GlobalLock(handle) : nullptr) {}
    ~LockedContainer() {
        if (data_) plat::GlobalUnlock(handle_);
    }
    // A copy would unlock the same handle a second time when it is destroyed.
    LockedContainer(const LockedContainer&) = delete;
    LockedContainer& operator=(const LockedContainer&) = delete;
    explicit operator bool() const { return data_ != nullptr; }
    // The cast is unchecked. The container type in ConType has to be tested before a layout is
    // chosen, except where the code accepts one layout for all types.
    template <typename T>
    T* As() const {
        return static_cast<T*>(data_);
    }

private:
    TW_HANDLE handle_;
    void* data_;
};

// Only the masked mode code counts, not the other bits of the output mode. The ranges have gaps:
// 21 and 26 are multi-image codes, 22 to 25 are not.
bool IsMultiImageMode() {
    const WORD c = GetImageOutputMode() & kOutputModeCodeMask;
    return (c >= 3 && c <= 21) || (c >= 26 && c <= 28) || (c >= 45 && c <= 50);
}

// The ExecMondrel clearing that follows a pixel type.
void ClearSoftwareBinarisation(bool alsoSides) {
    // With alsoSides false ExecMondrelS keeps its value and only ExecMondrel is cleared, in the
    // three records and in the multi-image slots.
    ForThree([&](ImageSlotParam& r) {
        r.ExecMondrel = 0;
        if (alsoSides) r.ExecMondrelS = 0;
    });
    ClearMultiImageSlotsExecMondrel();
    if (alsoSides) ClearMultiImageSlotsExecMondrelS();
}

// The paper-loaded state of the feeder, measured as the model asks for it.
bool MeasurePaperLoaded() {
    if (!DeviceOpen()) return false;
    // Flag 0x8 is tested first and wins over 0x3. A model with neither is asked through the
    // position check, where 0 means paper is there.
    const DWORD flags = model::ModelFlags252();
    if ((flags & 0x8) != 0) {
        for (int i = 0; i < kPaperBusyTries; ++i) {
            BYTE status = 0;
            struct {
                DWORD length;
                void* data;
            } block{1, &status};
            // A refused escape counts as no paper, not as an error to the application.
            if (supportlib::SC_Escape(kEscapePaperStatus, &block, DeviceHandle) != 0) return false;
            // Status 2 is the busy answer and leads to another try; 1 means loaded, and other
            // values mean not loaded.
            if (status != 2) return status == 1;
            // The wait runs inside DatCapability, so the command mutex stays held for its whole
            // length.
            plat::Sleep(kPaperBusyWaitMs);
        }
        return false;
    }
    if ((flags & 0x3) != 0) return supportlib::SC_HardwareCheck(DeviceHandle, 0) == 0;
    return ObjectPositionWithCheck() == 0;
}

DWORD FirmwareVersion() {
    // The result stays 0 when no device is open or the escape writes nothing. The off-mode branch
    // takes 0 as a reason not to send a power command.
    DWORD version = 0;
    if (DeviceOpen()) supportlib::SC_Escape(kEscapeFirmwareVersion, &version, DeviceHandle);
    return version;
}

// Step 6: the capabilities the source answers or refreshes itself. Returns
// true when the triplet is finished (rc set).
bool AnswerOwnCapabilities(TripletRecord& t, TW_CAPABILITY& cap, TW_UINT16& rc) {
    // Most cases only refresh the library's stored value and return false, so the normal dispatch
    // further on builds the answer from that fresh value.
    const bool bound = LibraryBound();
    switch (cap.Cap) {
    case CAP_FEEDERLOADED: {
        if (!bound) return rc = DatCapabilityFail(TWCC_SEQERROR), true;
        // A set, or a model with this flag, skips the measurement and goes on with whatever the
        // library holds.
        if (!IsGetMessage(t.MSG) || (model::WidthLimitFlags() & 0x4) != 0) return false;
        if (LibraryValue(CAP_FEEDERENABLED).u32 == 0) return rc = DatCapabilityFail(TWCC_CAPUNSUPPORTED), true;
        const DWORD loaded = MeasurePaperLoaded() ? 1 : 0;
        // The library must receive the measured state before the dispatch, or the application
        // would get the previous answer.
        supportlib::CAP_SetUpdatingData(CAP_FEEDERLOADED, &loaded);
        CapNegotiation().PaperLoaded = static_cast<WORD>(loaded);
        return false;
    }
    case CAP_PAPERDETECTABLE: {
        if (!bound) return rc = DatCapabilityFail(TWCC_SEQERROR), true;
        if (IsGetMessage(t.MSG)) {
            // The mask 0xB joins the 0x8 and 0x3 bits that MeasurePaperLoaded tests. Paper
            // therefore counts as detectable only for models measured by the escape or the
            // hardware check, and only with the device open.
            const DWORD detectable = DeviceOpen() && (model::ModelFlags252() & 0xB) != 0 ? 1 : 0;
            supportlib::CAP_SetUpdatingData(CAP_PAPERDETECTABLE, &detectable);
        }
        return false;
    }
    case CAP_DEVICEONLINE: {
        if (bound) {
            if (DeviceOpen() && IsGetMessage(t.MSG)) {
                // In cache mode 2 above state 5 the left side is already true, so the short
                // circuit keeps the unit from being asked in the middle of a transfer.
                const DWORD online = (GetCacheMode() == 2 && DsState > 5) ||
                                             supportlib::SC_TestUnitReady(DeviceHandle) == 0
                                         ? 1
                                         : 0;
                supportlib::CAP_SetUpdatingData(CAP_DEVICEONLINE, &online);
            }
            return false;
        }
        // Without the library a plain MSG_GET can still be answered, with FALSE in a container
        // built here. By the TWAIN rules the application frees that container, so it is not freed
        // after a successful return.
        if (t.MSG != MSG_GET) return rc = DatCapabilityFail(TWCC_SEQERROR), true;
        plat::HGLOBAL h = plat::GlobalAlloc(plat::GMEM_MOVEABLE, sizeof(TW_ONEVALUE));
        if (!h) return rc = DatCapabilityFail(TWCC_LOWMEMORY), true;
        auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(h));
        one->ItemType = TWTY_BOOL;
        one->Item = 0;
        // The handle is unlocked before it is handed over, since the receiver does its own
        // locking.
        plat::GlobalUnlock(h);
        cap.hContainer = h;
        cap.ConType = TWON_ONEVALUE;
        rc = TWRC_SUCCESS;
        return true;
    }
    default: break;
    }
    // The cases above have dealt with an unbound library themselves. For the remaining
    // capabilities the triplet ends here, so the later steps may call the library.
    if (!bound) {
        TraceFileReport("[Trace] : DAT_CAPABILITY without a support library\n");
        return rc = DatCapabilityFail(TWCC_SEQERROR), true;
    }
    if (cap.Cap == CAP_SUPPORTEDCAPS) {
        FirmwareVersion();
    } else if (cap.Cap == kDatCapabilityCapExtOffMode && t.MSG == MSG_SET && DeviceOpen() && FirmwareVersion() != 0) {
        if (cap.ConType != TWON_ONEVALUE) return rc = DatCapabilityFail(TWCC_CAPBADOPERATION), true;
        LockedContainer c(cap.hContainer);
        if (!c) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        // Only the low byte goes to the device, for example 0x0105 is sent as 0x05. The triplet
        // then continues to the library, which stores the value too.
        const BYTE mode = static_cast<BYTE>(c.As<TW_ONEVALUE>()->Item & 0xFF);
        if (IsModelCapabilityBit(0x80000038))
            supportlib::SC_SendPowerControl(DeviceHandle, mode);
        else
            supportlib::SC_ModeSelectPowerControl(DeviceHandle, mode);
    }
    return false;
}

// The value of a ONEVALUE container, or of the first item of an array.
bool FirstContainerValue(const TW_CAPABILITY& cap, DWORD& value) {
    LockedContainer c(cap.hContainer);
    if (!c) return false;
    if (cap.ConType == TWON_ARRAY) {
        const auto* a = c.As<TW_ARRAY>();
        DWORD item = 0;
        // ItemList is a packed byte array, so the item is copied out, not read through a wider
        // pointer.
        std::memcpy(&item, a->ItemList, sizeof item);
        // The copied four bytes can hold two 16-bit items: 3 followed by 5 arrives as 0x00050003,
        // and the mask keeps the 3.
        value = a->ItemType == TWTY_UINT16 || a->ItemType == TWTY_INT16 ? (item & 0xFFFF) : item;
    } else {
        // Anything that is not an array is read as a one value, so the caller has to exclude
        // enumerations and ranges first, as the ICAP_FILTER gate does.
        value = c.As<TW_ONEVALUE>()->Item;
    }
    return true;
}

// Step 7: the gates. Returns true when the triplet is finished (rc set).
bool ApplyGates(TripletRecord& t, TW_CAPABILITY& cap, TW_UINT16& rc, TW_UINT16& aliasOf) {
    // Returning false sends the triplet on to the library, possibly with a changed container or,
    // for the Y capabilities, with another id in cap.Cap.
    const bool set = t.MSG == MSG_SET;
    const DWORD features = model::ModelFlags330();
    // The gates that use this without looking at `set` refuse every message for the capability, so
    // a get or a support query fails in the same way as a set.
    auto unsupported = [&] { return rc = DatCapabilityFail(TWCC_CAPUNSUPPORTED), true; };

    switch (cap.Cap) {
    case CAP_FEEDERENABLED: {
        // An enumeration goes to the library without the source checks below, which read a single
        // value.
        if (!set || cap.ConType == TWON_ENUMERATION) break;
        if (cap.ConType != TWON_ONEVALUE) return rc = DatCapabilityFail(TWCC_CAPBADOPERATION), true;
        LockedContainer c(cap.hContainer);
        if (!c) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        auto* one = c.As<TW_ONEVALUE>();
        const DWORD flags = model::SourceFlags();
        // Bit 0x1 permits the value 0 and the bits in 0xE permit a non-zero value. Flags 0x2
        // refuse 0, flags 0x1 refuse 1, and flags 0x3 accept both.
        if ((flags & 0x1) == 0 && one->Item == 0) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        if ((flags & 0x1) != 0 && (flags & 0xE) == 0 && one->Item != 0) {
            one->Item = 0;
            return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        }
        if ((flags & 0x1) != 0 && (flags & 0xE) != 0 && DsCaller().PackageCaller && one->Item != 0)
            WorkingParamEx.ADFPaperCheck = 0;
        break;
    }
    case ICAP_FILTER: {
        if (!set) break;
        // Only with compliance bit 0 set may the filter arrive as an array; otherwise it must be a
        // one value.
        const bool strict = (CapNegotiation().ComplianceLevel & 1) != 0;
        if (cap.ConType != TWON_ONEVALUE && !(strict && cap.ConType == TWON_ARRAY))
            return rc = DatCapabilityFail(TWCC_CAPBADOPERATION), true;
        if (cap.ConType == TWON_ARRAY) {
            LockedContainer c(cap.hContainer);
            if (!c) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
            // An empty array has no first item, so it is refused before FirstContainerValue reads
            // one.
            if (c.As<TW_ARRAY>()->NumItems == 0) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        }
        DWORD value = 0;
        if (!FirstContainerValue(cap, value)) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        // This changes the dropout colour in the records before the library has seen the value.
        // NegotiateCapability saves the colour beforehand so that it can put it back if the
        // library refuses.
        if (!ApplyFilterCap(static_cast<WORD>(value), ICAP_FILTER)) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        break;
    }
    case ICAP_GAMMA: {
        const WORD kind = model::ModelKind();
        // For these two model kinds a package caller with a gamma mode has its value replaced in
        // its own container, and the library then receives the replacement.
        if (set && (kind == 0x14 || kind == 0x1D) && DsCaller().PackageCaller && DsCaller().PackageGammaMode != 0) {
            LockedContainer c(cap.hContainer);
            if (!c) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
            auto* one = c.As<TW_ONEVALUE>();
            one->ItemType = TWTY_FIX32;
            // A FIX32 is a whole part plus a fraction in 65536ths: 1 + 39322/65536, about 1.6.
            const TW_FIX32 gamma{1, 0x999A};
            std::memcpy(&one->Item, &gamma, sizeof gamma);
        }
        break;
    }
    case ICAP_YRESOLUTION:
    case ICAP_YSCALING:
        // On these models the Y value is kept under the X capability. The original id goes to
        // aliasOf, and NegotiateCapability restores it so that the application finds the id it
        // sent.
        if ((model::ResolutionFlags() & 0x3) != 0) {
            aliasOf = cap.Cap;
            cap.Cap = cap.Cap == ICAP_YRESOLUTION ? ICAP_XRESOLUTION : ICAP_XSCALING;
        }
        break;
    case ICAP_UNDEFINEDIMAGESIZE:
        // A set of the undefined size drops an earlier overscan request, whatever value it
        // carries.
        if (set) CapNegotiation().OverscanRequest = 0;
        break;
    case ICAP_AUTOMATICDESKEW:
        if (model::HardwareDeskew() == 0) return unsupported();
        break;
    case kCapExtPauseScanning:
    case kCapExtPauseState:
        if ((features & 0x2000000) == 0) return unsupported();
        break;
    // This capability never gets to the library. A one-value set is answered here in full, and the
    // other messages end with a bad-operation code.
    case kCapExtOverscan: {
        if ((features & 0x10000) == 0) return unsupported();
        if (!set || cap.ConType != TWON_ONEVALUE) return rc = DatCapabilityFail(TWCC_CAPBADOPERATION), true;
        LockedContainer c(cap.hContainer);
        if (!c) return rc = DatCapabilityFail(TWCC_BADVALUE), true;
        const DWORD v = c.As<TW_ONEVALUE>()->Item;
        // Only 1 and 4 raise the request; any other value, such as 0 or 2, clears it and still
        // succeeds.
        CapNegotiation().OverscanRequest = (v == 1 || v == 4) ? 1 : 0;
        DsStatus.ConditionCode = TWCC_SUCCESS;
        rc = TWRC_SUCCESS;
        return true;
    }
    case ICAP_AUTOMATICROTATE:
        // In this carrier sheet mode the set ends here with success, and neither the library
        // value, the records nor the store flag change.
        if (set && IsCarrierSheetMode1(WorkingParam) && (model::ModelFlags334() & 0x100000) == 0) {
            rc = TWRC_SUCCESS;
            return true;
        }
        if (ModuleSettings().AutoRotate == 0) return unsupported();
        break;
    case kCapExtHighQualityPrint:
        if ((features & 0x8000000) == 0) return unsupported();
        break;
    case kCapExtMultifeedLength:
        if (!IsModelCapabilityBit(0x80000033)) return unsupported();
        break;
    case kDatCapabilityCapExtPanelDisable:
        if (!IsModelCapabilityBit(0x8000003D)) return unsupported();
        break;
    default: break;
    }
    return false;
}

// The ICAP_PIXELTYPE answer correction: a gray scan that the software
// option binarises reports black and white.
void CorrectPixelTypeAnswer(const TW_CAPABILITY& cap) {
    // The records hold such a scan as composition 2 with one of the ExecMondrel flags, so the
    // library's own answer would not be black and white. Only the container handed to the
    // application is corrected; the library keeps its value.
    if (!(WorkingParam.ImageComposition == 2 && (WorkingParam.ExecMondrelS != 0 || WorkingParam.ExecMondrel != 0)))
        return;
    LockedContainer c(cap.hContainer);
    if (!c) return;
    if (cap.ConType == TWON_ENUMERATION) {
        auto* e = c.As<TW_ENUMERATION>();
        // The list stays as it is and only the indexes move. With items 1, 0, 2 the
        // black-and-white value 0 is found at position 1, which becomes current and default. A
        // list without it stays unchanged.
        for (TW_UINT32 i = 0; i < e->NumItems; ++i) {
            TW_UINT16 item = 0;
            std::memcpy(&item, e->ItemList + i * sizeof(TW_UINT16), sizeof item);
            if (item == TWPT_BW) {
                e->CurrentIndex = i;
                e->DefaultIndex = i;
                break;
            }
        }
    } else if (cap.ConType == TWON_ONEVALUE) {
        c.As<TW_ONEVALUE>()->Item = TWPT_BW;
    }
}

void CorrectFilterAnswer(const TW_CAPABILITY& cap) {
    // The device's filter is reported only while the application has not set ICAP_FILTER itself,
    // which the store flag tells. The value 0xFFFF means there is no filter to report.
    const WORD reported = GetDeviceDropoutFilter();
    if ((model::DropoutFlags() & 0x8000) == 0 || WorkingParam.DropOutColor != 1 || reported == 0xFFFF ||
        FindCapValue(ICAP_FILTER) != 0)
        return;
    LockedContainer c(cap.hContainer);
    if (!c) return;
    if (cap.ConType == TWON_ONEVALUE)
        c.As<TW_ONEVALUE>()->Item = reported;
    else if (cap.ConType == TWON_ARRAY)
        std::memcpy(c.As<TW_ARRAY>()->ItemList, &reported, sizeof reported);
}

void CorrectGetAnswer(const TW_CAPABILITY& cap, TW_UINT16 msg) {
    switch (cap.Cap) {
    case ICAP_PIXELTYPE:
        if (IsGetMessage(msg)) CorrectPixelTypeAnswer(cap);
        break;
    case CAP_FEEDERLOADED:
        // While images per sheet are being counted, the feeder is reported as loaded whatever was
        // measured.
        if (ImagesPerSheetCount != 0) {
            LockedContainer c(cap.hContainer);
            if (c && cap.ConType == TWON_ONEVALUE) c.As<TW_ONEVALUE>()->Item = 1;
        }
        break;
    case ICAP_FILTER: CorrectFilterAnswer(cap); break;
    default: break;
    }
}

// The Y-resolution range maximum that the model gives.
void CorrectResolutionRange(const TW_CAPABILITY& cap) {
    // Only the upper end of a range answer is replaced; its minimum, step, current and default
    // values remain the library's.
    if ((model::ResolutionRangeFlags() & 0x1) == 0 || cap.ConType != TWON_RANGE) return;
    LockedContainer c(cap.hContainer);
    if (c) c.As<TW_RANGE>()->MaxValue = static_cast<TW_UINT32>(model::MaxYResolution());
}

void ApplyLibraryResolution() {
    const CapValue v = LibraryValue(ICAP_XRESOLUTION);
    // The real value is cut to whole dpi and packed into both halves of the DWORD: 300 becomes
    // 0x012C012C, the same resolution in each direction.
    const WORD dpi = static_cast<WORD>(v.real);
    SetResolutionAllSlots(static_cast<DWORD>(dpi) | (static_cast<DWORD>(dpi) << 16));
}

bool DuplexEffectsApply() { return model::DuplexUnit() != 0 && model::ResolutionFlags() != 4; }

// The duplex capability's effect on the records; `reset` for the reset form.
void ApplyDuplex(DWORD v, bool reset) {
    // The set form is called only for a non-zero value and writes supply 0. The reset form handles
    // both cases: 0 gives supply 1, any other value gives supply 0.
    const WORD supply = reset ? static_cast<WORD>(v == 0 ? 1 : 0) : 0;
    ForThree([&](ImageSlotParam& r) { r.PaperSupply = supply; });
    SetMultiImageSlotsPaperSupply(supply);
    if (WorkingParam.BackSide != 0) ForFive([](ImageSlotParam& r) { r.BackSide = 0; });
    const WORD combine = WorkingParam.CombineMode;
    // A set leaves combine mode 3 in force, while a reset clears every non-zero mode.
    if (reset ? combine != 0 : (combine != 0 && combine != 3)) {
        ForFive([](ImageSlotParam& r) { r.CombineMode = 0; });
        if (reset) CarrierSheetView = 0xFFFF;
        // The paper codes are normalised after CombineMode has been cleared, once with the front
        // and back records and once with the carrier sheet pair.
        NormalizeSpecialPaperCode(&WorkingParam, &FrontSideStore.param, &BackSideStore.param);
        NormalizeSpecialPaperCode(&WorkingParam, &CarrierSheetSetA.param, &CarrierSheetSetB.param);
    }
    // A duplex set turns the feeder on in the library. A reset lets the feeder follow the duplex
    // value, so 0 turns it off.
    SetLibraryValue(CAP_FEEDERENABLED, reset ? v : 1);
}

void ApplyRotation(DWORD v, bool reset) {
    // Any non-zero value becomes rotation 4. The reset form writes three records, the set form
    // five records and the multi-image slots.
    const WORD rotation = v != 0 ? 4 : 0;
    if (reset)
        ForThree([&](ImageSlotParam& r) { r.Rotation = rotation; });
    else {
        ForFive([&](ImageSlotParam& r) { r.Rotation = rotation; });
        SetMultiImageSlotsRotation(rotation);
    }
}

void ApplyPreScan(DWORD v) {
    const WORD on = v != 0 ? 1 : 0;
    ForFive([&](ImageSlotParam& r) { r.PreScan = on; });
    SetMultiImageSlotsPreScan(on);
}

void ApplyVirtualDuplexOff() {
    // The library's selection and the records are cleared together, so that a later read of the
    // capability agrees with what the records do.
    SetLibraryValue(kCapExtVirtualDuplexSelected, 0);
    ForThree([](ImageSlotParam& r) { r.VirtualDuplex = 0; });
}

// The panel-disable value to the device; with `storeWhenAccepted` the
// records take it once the device accepted it. False when no device took
// it (none open, or the device refused).
bool ApplyPanelDisable(DWORD v, bool storeWhenAccepted) {
    if (!DeviceOpen()) return false;
    const int accepted = PanelDisableOnDevice(v);
    // The reset path passes false: the value goes to the panel, the extension records are left
    // alone here, and the caller ignores the answer.
    if (storeWhenAccepted && accepted != 0) {
        ForEveryExtension([&](ImageSlotParamEx& x) { x.PanelDisable = v; });
    }
    return accepted != 0;
}

// Effects after a successful MSG_SET (checkStatus: the library answered
// TWRC_CHECKSTATUS) or, with `reset`, the reset form of ResetCapability.
// Returns 1 when the CAP_XFERCOUNT rule refused the value.
int ApplySetEffects(WORD cap, bool checkStatus, bool reset, WORD savedDropOut) {
    // The value is read back from the library and not from the application's container, because
    // the library may have adjusted it, as TWRC_CHECKSTATUS says.
    const CapValue value = LibraryValue(cap);
    const DWORD v = value.u32;
    const bool success = !checkStatus;
    switch (cap) {
    case CAP_XFERCOUNT:
        // The count is judged as signed. 0xFFFF is -1, TWAIN's "all images", and passes; 0xFFFE is
        // -2 and is refused.
        if (value.i16 < -1) {
            SetLibraryValue(ICAP_UNDEFINEDIMAGESIZE, 0);
            DsStatus.ConditionCode = TWCC_BADVALUE;
            return 1;
        }
        break;
    case ICAP_PIXELTYPE:
        // When the library only partly accepted the pixel type, the binarisation flags stay as
        // they were.
        if (!success) break;
        if (IsMultiImageMode()) {
            ClearSoftwareBinarisation(false);
        } else if (reset || (v & 0xFFFF) != TWPT_BW) {
            ClearSoftwareBinarisation(true);
        } else {
            struct Side {
                ImageSlotParam* r;
                ImageSlotParamEx* x;
            } sides[] = {{&WorkingParam, &WorkingParamEx},
                         {&FrontSideStore.param, &FrontSideStore.ex},
                         {&BackSideStore.param, &BackSideStore.ex}};
            // Black and white on a side in AutoMode 2 is scanned as composition 2 and binarised by
            // ExecMondrelS. That is the very state CorrectPixelTypeAnswer later reports as black
            // and white.
            for (Side& s : sides) {
                if (s.x->AutoMode != 2) continue;
                s.r->ImageComposition = 2;
                s.r->AutoBin = 1;
                s.r->ExecMondrelS = 1;
            }
            // Clearing ExecMondrel after the loop leaves ExecMondrelS as the only flag for the
            // switched sides.
            ForThree([](ImageSlotParam& r) { r.ExecMondrel = 0; });
            ClearMultiImageSlotsExecMondrel();
        }
        break;
    case CAP_FEEDERENABLED:
        // Turning the feeder off while a carrier sheet is selected derives the dependent records
        // again as if no sheet were chosen.
        if (v == 0 && LibraryValue(kCapExtCarrierSheet).u16 != 0) ApplyCapabilityEffects(0);
        break;
    case CAP_CLEARPAGE: {
        if (reset || (model::SourceFlags() & 0x2000) != 0) break;
        // The starting 5 only stands for "not zero": with no device call made, the paper state
        // ends as not loaded.
        WORD result = 5;
        if (v != 0 && DeviceOpen()) result = supportlib::SC_ObjectPosition(DeviceHandle, 0);
        // With automatic feeding the next page is positioned at once, and that result replaces the
        // one from clearing the page.
        if (LibraryValue(CAP_AUTOFEED).u32 != 0) result = ObjectPositionWithCheck();
        CapNegotiation().PaperLoaded = result == 0 ? 1 : 0;
        // The capability is a trigger, not a lasting setting, so it goes back to 0 once the action
        // has run.
        SetLibraryValue(CAP_CLEARPAGE, 0);
        break;
    }
    case CAP_FEEDPAGE: {
        if (reset || (model::SourceFlags() & 0x2000) != 0) break;
        WORD loaded = 0;
        if (v != 0 && DeviceOpen()) {
            // The result of this first call is ignored; only the positioning that follows decides
            // whether a page is loaded.
            supportlib::SC_ObjectPosition(DeviceHandle, 0);
            loaded = ObjectPositionWithCheck() == 0 ? 1 : 0;
        }
        CapNegotiation().PaperLoaded = loaded;
        SetLibraryValue(CAP_FEEDPAGE, 0);
        break;
    }
    case CAP_DUPLEXENABLED:
    case kCapExtDualSide:
        // A set of 0 leaves the duplex records alone at this point; a reset runs through
        // ApplyDuplex with either value.
        if (DuplexEffectsApply() && (reset || v != 0)) ApplyDuplex(v, reset);
        break;
    case CAP_CLEARBUFFERS:
        if (model::BufferedRead() != 0 && (reset || v == TWCB_CLEAR)) SetBufferReadMode();
        break;
    case CAP_PRINTER:
        for (int i = 0; i < kEndorserSettingCopies; ++i)
            EndorserSettings()[i].EndorseSurface = static_cast<WORD>(reset ? v : (v != 0 ? 1 : 0));
        break;
    case CAP_PRINTERENABLED:
        for (int i = 0; i < kEndorserSettingCopies; ++i) EndorserSettings()[i].EnableEndorse = static_cast<WORD>(v);
        break;
    case CAP_PRINTERSTRING:
        for (int i = 0; i < kEndorserSettingCopies; ++i) {
            char* out = EndorserSettings()[i].EndorseString;
            // Clearing the whole field first removes the tail of a longer earlier string, since
            // the copy takes only the characters present, 86 at most.
            std::memset(out, 0, sizeof EndorserSettings()[i].EndorseString);
            std::memcpy(out, value.text, strnlen(value.text, 86));
        }
        break;
    case CAP_AUTOMATICSENSEMEDIUM:
        ForEveryExtension([&](ImageSlotParamEx& x) {
            // A non-zero value switches ScannerPanel on, but 0 does not switch it off again; only
            // ADFPaperCheck follows the value both ways.
            if (v != 0) x.ScannerPanel = 1;
            x.ADFPaperCheck = v != 0 ? 1 : 0;
        });
        break;
    case ICAP_FILTER:
    case ICAP_LIGHTSOURCE: {
        if (reset) break;
        // The filter and the light source are two ways to state one dropout colour. A set of
        // either is therefore copied to the other, so that both give the same answer.
        const WORD other = cap == ICAP_FILTER ? ICAP_LIGHTSOURCE : ICAP_FILTER;
        if (checkStatus) {
            // The ICAP_FILTER gate has already changed the records, so a partly accepted value
            // puts the saved colour back. The light source has no such gate and needs no undo.
            if (cap == ICAP_FILTER) ForEveryRecord([&](ImageSlotParam& r) { r.DropOutColor = savedDropOut; });
            break;
        }
        // A library without the capability leaves the marker in place.
        CapValue reported;
        // A zeroed buffer would not do here, because 0 is a valid filter (red). All bits set can
        // be told apart from an answer.
        std::memset(&reported, 0xFF, sizeof reported);
        supportlib::CAP_GetSettingData(cap, &reported);
        WORD w = reported.u32 == 0xFFFFFFFF ? ModuleSettings().DefaultFilter : reported.u16;
        if (w == TWFT_WHITE) {
            if (WorkingParam.DropOutFilter == 1) WorkingParam.DropOutColor = 5;
            if (WorkingParam.DropOutFilter == 2) WorkingParam.DropOutColor = 6;
        }
        if (cap == ICAP_FILTER) {
            SetLibraryValue(other, w);
        } else if (LibraryBound()) {
            // The filter is written as a pair of DWORDs with the value second, while the light
            // source above takes the bare value.
            const DWORD record[2] = {1, w};
            supportlib::CAP_SetUpdatingData(other, record);
        }
        // The counterpart now counts as set by the application, which also stops
        // CorrectFilterAnswer from replacing it.
        SetCapValue(other, 1);
        break;
    }
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        if (reset) ApplyLibraryResolution();
        // An explicit resolution ends any other ResolutionMode in the records, for set and reset
        // alike.
        ForFive([](ImageSlotParam& r) { r.ResolutionMode = 0; });
        break;
    case ICAP_UNDEFINEDIMAGESIZE:
        // An undefined size takes over from automatic border detection; a value of 0 leaves that
        // flag alone.
        if (v != 0) CapNegotiation().AutoBorderDetection = 0;
        break;
    case ICAP_AUTOMATICBORDERDETECTION: CapNegotiation().AutoBorderDetection = static_cast<WORD>(v); break;
    case ICAP_AUTOMATICROTATE:
        // The gate refuses a set when the AutoRotate setting is 0, so the other branch is reached
        // through ResetCapability. It then refreshes the pre-scan records from the library.
        if (ModuleSettings().AutoRotate != 0)
            ApplyRotation(v, reset);
        else
            ApplyPreScan(LibraryValue(kDatCapabilityCapExtPreScan).u32);
        break;
    case ICAP_AUTODISCARDBLANKPAGES:
        // The value -2 is TWBP_DISABLE, so a reset turns blank page removal off.
        if (reset) ApplyAutoDiscardBlankPages(-2);
        break;
    case kCapExtVirtualDuplex:
        if (v == 0) ApplyVirtualDuplexOff();
        break;
    case kCapExtVirtualDuplexSelected:
        // A selection counts only while virtual duplex itself is on. Otherwise it is taken back in
        // both the library and the records.
        if (LibraryValue(kCapExtVirtualDuplex).u32 != 0) {
            ForThree([&](ImageSlotParam& r) {
                r.VirtualDuplex = static_cast<WORD>(v);
                r.PaperSupply = 0;
            });
        } else {
            ApplyVirtualDuplexOff();
        }
        break;
    case kDatCapabilityCapExtPreScan: ApplyPreScan(v); break;
    case kCapExtOverUnderCrop:
        if (reset) break;
        ForFive([&](ImageSlotParam& r) { r.OverUnderCrop = static_cast<WORD>(v); });
        SetMultiImageSlotsOverUnderCrop(static_cast<WORD>(v));
        break;
    case kCapExtOverUnderCropSize:
        if (reset) break;
        // The limit is applied to what goes into the records and slots; the library keeps the size
        // it accepted.
        ForFive([&](ImageSlotParam& r) { r.OverUnderCropSize = LimitOverUnderCropSize(v); });
        SetMultiImageSlotsOverUnderCropSize(LimitOverUnderCropSize(v));
        break;
    case kCapExtRqmxCheck:
        if (reset) break;
        CapNegotiation().ImageQualityCheck = v;
        // A newly accepted check setting clears the state that belonged to the earlier one.
        if (success) SetLibraryValue(kCapExtRqmxState, 0);
        break;
    case kCapExtFeedAlert:
        ForFive([&](ImageSlotParam& r) { r.FeedAlert = static_cast<WORD>(v); });
        SetMultiImageSlotsFeedAlert(static_cast<WORD>(v));
        break;
    case kDatCapabilityCapExtStapleDetection:
        if (reset) break;
        ForFive([&](ImageSlotParam& r) { r.StapleDetection = static_cast<WORD>(v); });
        SetMultiImageSlotsStapleDetection(static_cast<WORD>(v));
        break;
    case kCapExtLengthDetection: ApplyModelOverride(v); break;
    case kCapExtAbnormalSkew:
        if (model::SkewCheckSupport() != 0) {
            ForFive([&](ImageSlotParam& r) { r.CheckOverSkew = static_cast<WORD>(v); });
            SetMultiImageSlotsCheckOverSkew(static_cast<WORD>(v));
        }
        break;
    case kCapExtMultifeedLength:
        if (reset || !IsModelCapabilityBit(0x80000033)) break;
        ForFive([&](ImageSlotParam& r) {
            r.MultifeedLength = v;
            // The length is judged as signed: 100 enables the check, while 0 and 0xFFFFFFFF (-1)
            // are stored but leave it disabled.
            r.MultifeedLengthEnable = static_cast<int32_t>(v) > 0 ? 1 : 0;
        });
        SetMultiImageSlotsMultifeedLength(v);
        SetMultiImageSlotsMultifeedLengthEnable(static_cast<int32_t>(v) > 0 ? 1 : 0);
        break;
    case kCapExtVertLineMask:
        if (reset || !IsModelCapabilityBit(0x80000034)) break;
        // Values above 2 are stored as 0, so 2 stays 2 and 3 becomes 0.
        ForEveryRecord([&](ImageSlotParam& r) { r.VerticalLineDetect = static_cast<WORD>(v > 2 ? 0 : v); });
        break;
    case kCapExtJpegControl:
        if (reset) break;
        ForEveryExtension([&](ImageSlotParamEx& x) { x.JpegCompressionControl = static_cast<WORD>(v); });
        break;
    case kDatCapabilityCapExtPanelDisable:
        // A value that no device took is refused: the set never succeeds
        // without reaching the panel.
        if (!reset && !ApplyPanelDisable(v, true)) {
            DsStatus.ConditionCode = TWCC_BUMMER;
            return 1;
        }
        break;
    default: break;
    }
    return 0;
}

// Effects after a MSG_RESET that the library did not refuse.
void ApplyResetEffects(TW_CAPABILITY& cap) {
    const CapValue value = LibraryValue(cap.Cap);
    switch (cap.Cap) {
    case ICAP_IMAGEFILEFORMAT: CapNegotiation().FileFormat = value.u16; break;
    case ICAP_FILTER:
        // The paired capability returns to its default too, and its store flag is cleared. A reset
        // of one would otherwise leave the other holding the old colour.
        if (LibraryBound()) supportlib::CAP_InitCapability(ICAP_LIGHTSOURCE, nullptr);
        SetCapValue(ICAP_LIGHTSOURCE, 0);
        CorrectFilterAnswer(cap);
        break;
    case ICAP_LIGHTSOURCE:
        if (LibraryBound()) supportlib::CAP_InitCapability(ICAP_FILTER, nullptr);
        SetCapValue(ICAP_FILTER, 0);
        break;
    case ICAP_PIXELTYPE: CorrectPixelTypeAnswer(cap); break;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        ApplyLibraryResolution();
        // The container now holds the library's answer to the reset, so a range in it needs the
        // same upper limit as a get.
        CorrectResolutionRange(cap);
        break;
    case ICAP_SUPPORTEDSIZES:
    case kCapExtCarrierSheet:
        if ((model::ModelFlags334() & 0x8000) != 0) {
            ForFive([](ImageSlotParam& r) { r.CombineMode = 0; });
            if (IsModelFlag2000000()) SetMultiImageSlotsCombineMode(0);
        }
        break;
    case ICAP_AUTODISCARDBLANKPAGES: ApplyAutoDiscardBlankPages(-2); break;
    case kCapExtLengthDetection: ApplyModelOverride(value.u32); break;
    case kCapExtAbnormalSkew:
        if (model::SkewCheckSupport() != 0) {
            ForFive([&](ImageSlotParam& r) { r.CheckOverSkew = value.u16; });
            SetMultiImageSlotsCheckOverSkew(value.u16);
        }
        break;
    case kCapExtMultifeedLength:
        if (IsModelCapabilityBit(0x80000033)) {
            ForFive([](ImageSlotParam& r) {
                r.MultifeedLengthEnable = 0;
                r.MultifeedLength = 0;
            });
            SetMultiImageSlotsMultifeedLengthEnable(0);
            SetMultiImageSlotsMultifeedLength(0);
        }
        break;
    case kDatCapabilityCapExtPanelDisable: ApplyPanelDisable(value.u32, false); break;
    default: break;
    }
}

// Whether an application's one value names no item of the list the library
// offers for the capability. The library answers such a set with
// TWRC_CHECKSTATUS and TWCC_BADVALUE and stores nothing; to an application that
// answer says the value was taken in part, so the set is refused instead.
// False when the library offers no list (a range coerces the value) or the
// value cannot be read.
bool OneValueOutsideLibraryList(const TW_CAPABILITY& cap) {
    // Only a one value can be compared with a list item by item; for other containers the
    // library's answer stands.
    if (cap.ConType != TWON_ONEVALUE) return false;
    TW_UINT16 type = 0;
    TW_UINT32 wanted = 0;
    {
        LockedContainer c(cap.hContainer);
        if (!c) return false;
        const auto* one = c.As<TW_ONEVALUE>();
        type = one->ItemType;
        wanted = one->Item;
    }
    size_t width = 0;
    // The type tells how many low bits of Item count. Types that are not plain numbers of up to 32
    // bits are not judged.
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8: width = 1; break;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: width = 2; break;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: width = 4; break;
    default: return false;
    }
    // The library is asked for its own list in a fresh container, so the application's container
    // stays untouched. This function owns the new handle and frees it below.
    TW_CAPABILITY list{cap.Cap, TWON_DONTCARE16, nullptr};
    supportlib::CAP_CapsOperation(MSG_GET, &list);
    if (!list.hContainer) return false;
    bool outside = false;
    if (list.ConType == TWON_ENUMERATION) {
        if (const auto* e = static_cast<const TW_ENUMERATION*>(plat::GlobalLock(list.hContainer))) {
            // Items of the narrower integer types compare by their bits as the
            // library holds them (an 8-bit value fits a 16-bit capability).
            const size_t itemWidth = e->ItemType == TWTY_FIX32 || e->ItemType == TWTY_INT32 || e->ItemType == TWTY_UINT32 ? 4
                                     : e->ItemType == TWTY_INT8 || e->ItemType == TWTY_UINT8                           ? 1
                                                                                                                       : 2;
            // Four-byte types are compared only with four-byte types. An 8-bit value may be
            // compared with a 16-bit list, but a 16-bit value never with a FIX32 list.
            const bool comparable = (itemWidth == 4) == (width == 4);
            // The answer starts as "outside" and one match revokes it, so an empty list of a
            // comparable type rejects every value.
            outside = comparable;
            for (TW_UINT32 i = 0; comparable && i < e->NumItems; ++i) {
                TW_UINT32 item = 0;
                std::memcpy(&item, reinterpret_cast<const BYTE*>(e->ItemList) + i * itemWidth, itemWidth);
                // The mask follows the application's type and drops bits it did not mean: for an
                // 8-bit 2, both sides are cut to 0x02 before the comparison.
                const TW_UINT32 mask = width == 4 ? 0xFFFFFFFFu : width == 2 ? 0xFFFFu : 0xFFu;
                if ((item & mask) == (wanted & mask)) {
                    outside = false;
                    break;
                }
            }
            plat::GlobalUnlock(list.hContainer);
        }
    }
    plat::GlobalFree(list.hContainer);
    return outside;
}

void ExchangeWhenCarrierSheetModel() {
    // Called only after the records have their final values, so that the exchange works on the
    // finished state.
    if ((model::ModelFlags334() & 0x100000) != 0) ExchangeSlotBackup(CarrierSheetView);
}

TW_UINT16 NegotiateCapability(TripletRecord& t) {
    auto* cap = static_cast<TW_CAPABILITY*>(t.data);
    if (!cap) return DatCapabilityFail(TWCC_BADVALUE);

    // Device presence for the capabilities that ask the device.
    const WORD id = cap->Cap;
    // From state 6 on a transfer is under way and the device is not reopened. Up to state 5 it may
    // have to be, as these capabilities read or move something on it.
    if (DsState <= 5 && (id == CAP_FEEDERLOADED || id == CAP_CLEARPAGE || id == CAP_FEEDPAGE ||
                         id == CAP_DEVICEONLINE || id == CAP_CLEARBUFFERS)) {
        if (LibraryBound() && !ReopenScannerDevice()) {
            NotifyCloseDSRequest();
            // A device that cannot be reached is a valid answer for CAP_DEVICEONLINE, so that one
            // carries on and reports offline.
            if (id != CAP_DEVICEONLINE) return DatCapabilityFail(TWCC_BUMMER);
        }
    }

    if (t.MSG == MSG_SET) {
        bool locked = false;
        if (cap->hContainer) {
            // The lock is only a test and ends with this block. Each later step locks the
            // container again for itself, so none of them holds it across the library call.
            LockedContainer c(cap->hContainer);
            locked = static_cast<bool>(c);
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "[Trace] : %08x-%08x-%08x", static_cast<unsigned>(t.DG),
                          (static_cast<unsigned>(t.DAT) << 16) | t.MSG, static_cast<unsigned>(cap->Cap));
            TraceFileReport(std::string(text) + "\n");
            if (EventTraceLevel() != 0) ReportTraceEvent(kEventNullContainer, text);
        }
        if (!locked) return DatCapabilityFail(TWCC_BADVALUE);
    }

    // With compliance bit 0 set, a reset of a single capability is accepted in state 4 only.
    if ((CapNegotiation().ComplianceLevel & 1) != 0 && t.MSG == MSG_RESET && DsState != 4)
        return DatCapabilityFail(TWCC_SEQERROR);

    if (t.MSG == MSG_RESETALL) {
        ResetAllCapabilities();
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }

    TW_UINT16 rc = TWRC_FAILURE;
    if (AnswerOwnCapabilities(t, *cap, rc)) return rc;

    TW_UINT16 aliasOf = 0;
    // Saved before the gates run, because the ICAP_FILTER gate already overwrites the colour.
    const WORD savedDropOut = WorkingParam.DropOutColor;
    if (ApplyGates(t, *cap, rc, aliasOf)) {
        // The application must find the id it sent in its structure even when the triplet ends
        // early.
        if (aliasOf) cap->Cap = aliasOf;
        return rc;
    }

    CapTripletRecord record{t.origin, t.DG, t.DAT, t.MSG, cap};
    TW_UINT16 cc = TWCC_SUCCESS;
    rc = supportlib::CAP_DispatchCapability(&record, &cc);
    // The library reports its condition code through the pointer, and the source's status has to
    // take it over for the application's next status query.
    DsStatus.ConditionCode = cc;

    // Both ids lead to the same overscan value, so records and store flag are kept under
    // ICAP_OVERSCAN only. The structure itself keeps the application's id.
    const WORD effective = cap->Cap == kCapExtFrame ? ICAP_OVERSCAN : cap->Cap;
    switch (t.MSG) {
    case MSG_QUERYSUPPORT: break;
    case MSG_RESET:
        if (rc == TWRC_FAILURE) break;
        ApplyResetEffects(*cap);
        // ApplyCapabilityValue acts only on capabilities whose store flag is 1, so the flag is
        // cleared after it and not before.
        ApplyCapabilityValue(MSG_RESET, effective);
        ExchangeWhenCarrierSheetModel();
        SetCapValue(effective, 0);
        break;
    case MSG_SET:
        if (rc == TWRC_CHECKSTATUS && cc == TWCC_BADVALUE && OneValueOutsideLibraryList(*cap)) {
            rc = TWRC_FAILURE;
            DsStatus.ConditionCode = TWCC_BADVALUE;
        }
        if (rc == TWRC_FAILURE) {
            TraceFileReport("[Trace] : MSG_SET refused by the capability\n");
            // Takes back the colour that the gate wrote ahead of the library's decision.
            if (effective == ICAP_FILTER) ForEveryRecord([&](ImageSlotParam& r) { r.DropOutColor = savedDropOut; });
            break;
        }
        // The flag has to be up before ApplyCapabilityValue runs, or that call would skip the
        // capability.
        SetCapValue(effective, 1);
        // A refusal here turns the set into a failure and skips the record update; the condition
        // code was stored at the point of refusal.
        if (ApplySetEffects(effective, rc == TWRC_CHECKSTATUS, false, savedDropOut) != 0) {
            rc = TWRC_FAILURE;
            break;
        }
        ApplyCapabilityValue(MSG_SET, effective);
        ExchangeWhenCarrierSheetModel();
        break;
    default: CorrectGetAnswer(*cap, t.MSG); break;
    }

    if (aliasOf) {
        // The Y id is restored before the range is corrected, so the Y limit is applied to an
        // answer that came from the X capability.
        cap->Cap = aliasOf;
        if (aliasOf == ICAP_YRESOLUTION) CorrectResolutionRange(*cap);
    } else if (cap->Cap == ICAP_YRESOLUTION) {
        CorrectResolutionRange(*cap);
    }
    return rc;
}

}  // namespace

CapabilityNegotiationState& CapNegotiation() {
    // One state serves the whole module and keeps its values between triplets.
    static CapabilityNegotiationState state;
    return state;
}

WORD DatCapability(TripletRecord& t) {
    // The negotiation has many early returns, so it sits in a function of its own: the mutex is
    // released at one place whichever way it ends.
    if (!AcquireCommandMutex(1, 1)) return DatCapabilityFail(TWCC_BUMMER);
    const TW_UINT16 rc = NegotiateCapability(t);
    ReleaseCommandMutexHold();
    return rc;
}

void ResetAllCapabilities() {
    if (!LibraryBound()) return;
    const WORD* list = nullptr;
    // The list of supported ids is fetched before the library is reset. It ends with 0xFFFF, and
    // without a list only the library itself is reset.
    supportlib::CAP_Escape(CAP_SUPPORTEDCAPS, 3, &list);
    supportlib::CAP_ResetAll();
    if (list)
        for (const WORD* id = list; *id != 0xFFFF; ++id) ResetCapability(*id);
    ExchangeWhenCarrierSheetModel();
}

int ResetCapability(WORD cap) {
    // The same mapping as in NegotiateCapability, so that the store flag and the records are found
    // under one id.
    if (cap == kCapExtFrame) cap = ICAP_OVERSCAN;
    const int refused = ApplySetEffects(cap, false, true, WorkingParam.DropOutColor);
    // The flag is raised just for the next call, which ignores capabilities not marked as set, and
    // is then dropped because a reset value is no choice of the application.
    SetCapValue(cap, 1);
    ApplyCapabilityValue(MSG_SET, cap);
    SetCapValue(cap, 0);
    return refused;
}
