// The capability objects of this build, the id registry, the supported
// check, the reset order and the base class's message protocol.
#include <cstdio>
#include <iterator>

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/EnumCapability.h"
#include "modelsupport/tamorcap/caps/ModelLists.h"
#include "modelsupport/tamorcap/caps/PixelTypeCaps.h"
#include "modelsupport/tamorcap/caps/ResolutionCaps.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/twain/Twain.h"

namespace tamorcap {

// Shared by the container builders, the objects and Dispatch: a builder deep inside Set reports
// lack of memory here, and Dispatch looks here afterwards to learn of it.
TW_UINT16 g_capResult = TWRC_SUCCESS;
// Means something only beside a result other than success. CCapability::Dispatch does not clear
// it, CAP_DispatchCapability does, so after a successful CAP_CapsOperation it may still hold an
// earlier condition.
TW_UINT16 g_capCondition = TWCC_SUCCESS;
DWORD g_complianceFlags = 0;
DWORD g_compressionFollowsImageType = 1;
WORD g_duplexUnitFlag = 0;
WORD g_autoRotationFlag = 0;
DWORD g_offModeWord = 0;
WORD g_sizeCheckSwitch = 0;
WORD g_gammaModeWord = 0;
WORD g_printerLayoutWord = 0;

void FailCapability(TW_UINT16 condition) {
    g_capResult = TWRC_FAILURE;
    g_capCondition = condition;
}

void TraceCapabilityEvent(DWORD a, DWORD location) {
    // Leaves before any formatting when tracing is off.
    if (g_EvtTrace.level == 0) return;
    // The text takes 36 characters, 10 for the prefix and 26 for three eight-digit hex fields with
    // two dashes, plus the terminator. Location 801 appears as 00000321.
    char text[64];
    std::snprintf(text, sizeof text, "[Trace] : %08x-%08x-%08x", kTraceModuleCapability, a, location);
    ReportTraceEvent(kEventTraceCallAlt, text);
}

// The answer must agree with Dispatch, which refuses MSG_SET and MSG_RESET on a read-only
// capability. The flags add up to 13 (1 + 4 + 8) when read-only and to 31 with set (2) and reset
// (16).
TW_INT32 CCapability::QuerySupport() const {
    return readOnly_ ? TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT
                     : TWQC_GET | TWQC_SET | TWQC_GETDEFAULT | TWQC_GETCURRENT | TWQC_RESET;
}

// The setters' numbers are used directly as TWRC codes: 0 is success, 1 TWRC_FAILURE and 2
// TWRC_CHECKSTATUS. A setter returning 2 for a coerced value thus reports check status with
// TWCC_BADVALUE. For 0 the condition is left alone.
void CCapability::AnswerSetResult(TW_UINT16 result) {
    g_capResult = result;
    if (result == 2) g_capCondition = TWCC_BADVALUE;
    if (result == 1) g_capCondition = TWCC_CAPBADOPERATION;
}

// Runs one message in fixed stages: clear the result, ask Gate, then branch on the message. Gate
// returns a condition code, and anything but 0 ends the call before the container is touched here.
TW_UINT16 CCapability::Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) {
    // Must come before Set runs: the test after Set takes TWRC_FAILURE to mean that Set itself
    // failed, and a result left from an earlier message would look the same.
    g_capResult = TWRC_SUCCESS;
    if (const TW_UINT16 refusal = Gate(msg); refusal != 0) {
        FailCapability(refusal);
        return g_capResult;
    }
    switch (msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
            AnswerGet(msg, cap);
            break;
        case MSG_SET: {
            if (readOnly_) {
                FailCapability(TWCC_CAPBADOPERATION);
                break;
            }
            // Both nonzero answers, a wrong or absent container and one that cannot be locked, end
            // as check status. Set is not reached, so the current value stays.
            if (MatchContainerItemType(cap, itemType_) != 0) {
                g_capResult = TWRC_CHECKSTATUS;
                g_capCondition = TWCC_BADVALUE;
                break;
            }
            const TW_UINT16 result = Set(cap);
            // Without this exit AnswerSetResult would overwrite the failure; a Set that ran out of
            // memory but returned 0 would be reported as success.
            if (g_capResult == TWRC_FAILURE) break;  // Set answered itself (no memory, refusal)
            AnswerSetResult(result);
            break;
        }
        case MSG_RESET:
            if (readOnly_) {
                FailCapability(TWCC_CAPBADOPERATION);
            } else {
                Reset(cap);
            }
            break;
        case MSG_QUERYSUPPORT:
            CreateOneValue(cap, TWTY_INT32, static_cast<DWORD>(QuerySupport()));
            break;
        default:
            FailCapability(TWCC_CAPBADOPERATION);
    }
    return g_capResult;
}

namespace {

// The static objects, one per class. They are constructed in this order
// at library load, from the value lists of this build.
CIcapPixeltype g_pixelType;
// The construction order holds only within this source file. The families' objects live in other
// files, and the language does not fix their order relative to these, so no constructor may rely
// on an object from another file.
CIcapJpegPixeltype g_jpegPixelType;
CIcapBitDepth g_bitDepth;
CEnumCapability g_bitDepthReduction(ICAP_BITDEPTHREDUCTION, {kListBitDepthReduction, 4, true, true, true});
CEnumCapability g_pixelFlavor(ICAP_PIXELFLAVOR, {kListPixelFlavor, 2, false, false, false});
CEnumCapability g_pixelFlavorCodes(ICAP_PIXELFLAVORCODES, {kListPixelFlavorCodes, 2, false, false, false});
CEnumCapability g_bitOrder(ICAP_BITORDER, {kListBitOrder, 2, false, false, false});
CIcapBitOrderCodes g_bitOrderCodes;
CEnumCapability g_planarChunky(ICAP_PLANARCHUNKY, {kListPlanarChunky, 2, true, false, false});
CIcapHalftones g_halftones;
CIcapCustHalftone g_custHalftone;
CEnumCapability g_units(ICAP_UNITS, {kListUnits, 6, true, true, false});
CResolutionCapability g_xResolution(kAxisX);
CResolutionCapability g_yResolution(kAxisY);
CNativeResolutionCapability g_xNativeResolution(kAxisX);
CNativeResolutionCapability g_yNativeResolution(kAxisY);

// The fixed order of CAP_ResetAll.
constexpr WORD kResetOrder[] = {
    0x8100, 0x8103, 0x8006, 0x1005, 0x1006, 0x100F, 0x0103, 0x80F7, 0x1002, 0x1012, 0x1013, 0x8001, 0x8033,
    0x8034, 0x80FA, 0x80FB, 0x102E, 0x8032, 0x102D, 0x1007, 0x1008, 0x1009, 0x100A, 0x1003, 0x100D, 0x80FD,
    0x8031, 0x80FE, 0x110E, 0x1026, 0x1027, 0x1029, 0x102A, 0x1028, 0x102B, 0x0102, 0x1116, 0x1117, 0x80D0,
    0x80D1, 0x80D2, 0x8002, 0x8003, 0x1111, 0x1112, 0x1130, 0x1131, 0x80D5, 0x80F2, 0x0101, 0x112B, 0x1118,
    0x1119, 0x111F, 0x1120, 0x112C, 0x1104, 0x1109, 0x1123, 0x80F4, 0x110C, 0x0100, 0x1126, 0x111D, 0x1127,
    0x112A, 0x1128, 0x1153, 0x80D4, 0x80FF, 0x1124, 0x1125, 0x1101, 0x80F3, 0x1103, 0x80F5, 0x1108, 0x80F6,
    0x110A, 0x1113, 0x1106, 0x1148, 0x112D, 0x1150, 0x80FC, 0x1151, 0x1152, 0x80F1, 0x80CE, 0x1149, 0x1122,
    0x111A, 0x1114, 0x1110, 0x1136, 0x8008, 0x1121, 0x0001, 0x8007, 0x1010, 0x1030, 0x8009, 0x101E, 0x101D,
    0x112F, 0x1016, 0x80F8, 0x1017, 0x800A, 0x8020, 0x8021, 0x8102, 0x8104, 0x8105, 0x1014, 0x1015, 0x8005,
    0x100B, 0x100E, 0x111C, 0x1022, 0x1134, 0x80D6, 0x80D7, 0x80D8, 0x80D9, 0x80DA, 0x80DB, 0x80DC, 0x8106,
    0x8107, 0x8108, 0x8109, 0x8111, 0x8112, 0x8113, 0x8114, 0x8115, 0x9001, 0x8117, 0x8118, 0xFFFF};
// 141 ids plus the 0xFFFF terminator. Adding or removing an id needs this number changed too,
// which catches an entry dropped or doubled by accident.
static_assert(std::size(kResetOrder) == 141 + 1);

// The first word of a list is its count and the ids follow: for {2, 0x0100, 0x0101} the loop reads
// list[1] and list[2]. A count of 0 matches nothing.
bool InList(const WORD* list, TW_UINT16 capId) {
    for (WORD i = 0; i < list[0]; ++i) {
        if (list[1 + i] == capId) return true;
    }
    return false;
}

}  // namespace

// These accessors give the concrete class, where FindCapabilityObject gives only a CCapability
// pointer.
CIcapPixeltype& PixelTypeCap() { return g_pixelType; }
CIcapJpegPixeltype& JpegPixelTypeCap() { return g_jpegPixelType; }
CIcapBitDepth& BitDepthCap() { return g_bitDepth; }

CResolutionCapability* ResolutionCap(TW_UINT16 capId) {
    if (capId == ICAP_XRESOLUTION) return &g_xResolution;
    if (capId == ICAP_YRESOLUTION) return &g_yResolution;
    return nullptr;
}

// Ids kept in this file are settled by the switch and never reach a family. For the others the
// families are asked in table order and the first non-null answer wins, so an id should belong to
// one family only. Null means that no object exists, and callers must test for it.
CCapability* FindCapabilityObject(TW_UINT16 capId) {
    switch (capId) {
        case ICAP_PIXELTYPE: return &g_pixelType;
        case ICAP_UNITS: return &g_units;
        case ICAP_CUSTHALFTONE: return &g_custHalftone;
        case ICAP_HALFTONES: return &g_halftones;
        case ICAP_XNATIVERESOLUTION: return &g_xNativeResolution;
        case ICAP_YNATIVERESOLUTION: return &g_yNativeResolution;
        case ICAP_XRESOLUTION: return &g_xResolution;
        case ICAP_YRESOLUTION: return &g_yResolution;
        case ICAP_BITORDER: return &g_bitOrder;
        case ICAP_PIXELFLAVOR: return &g_pixelFlavor;
        case ICAP_PLANARCHUNKY: return &g_planarChunky;
        case ICAP_BITORDERCODES: return &g_bitOrderCodes;
        case ICAP_PIXELFLAVORCODES: return &g_pixelFlavorCodes;
        case ICAP_JPEGPIXELTYPE: return &g_jpegPixelType;
        case ICAP_BITDEPTH: return &g_bitDepth;
        case ICAP_BITDEPTHREDUCTION: return &g_bitDepthReduction;
        default: break;
    }
    using Group = CCapability* (*)(TW_UINT16);
    static constexpr Group kGroups[] = {TransferCapability, ToneCapability,     GeometryCapability,
                                        ImageSwitchCapability, FeederCapability, DeviceCapability,
                                        PrinterCapability,  PaperSizeCapability, CustomCapability};
    for (Group group : kGroups) {
        if (CCapability* object = group(capId)) return object;
    }
    return nullptr;
}

// Model id 0 in the current-model record stands for no model chosen.
bool ModelChosen() { return CurrentModel()->ModelId != 0; }

void ResetCapability(TW_UINT16 capId) {
    if (CCapability* object = FindCapabilityObject(capId)) object->Reset(nullptr);
}

void UpdateCapability(TW_UINT16 capId, const void* value) {
    if (CCapability* object = FindCapabilityObject(capId)) object->SetUpdatingData(value);
}

// Ids from 0x8000 up, the custom range, pass without a lookup, so true does not promise that an
// object exists. Lower ids must be in one of the two lists: 0x8118 passes at once, while 0x1100 is
// searched for in both.
bool IsCapabilitySupported(TW_UINT16 capId) {
    return capId >= 0x8000 || InList(SupportedCapabilityList(), capId) || InList(ExtraCapabilityList(), capId);
}

const WORD* ResetOrder() { return kResetOrder; }

TW_UINT16 CurrentUnits() {
    // GetSettingData writes through an untyped pointer, so this variable must keep the WORD width
    // of the units value. Inches is the answer if nothing is written.
    WORD units = TWUN_INCHES;
    if (CCapability* object = FindCapabilityObject(ICAP_UNITS)) object->GetSettingData(&units);
    return units;
}

}  // namespace tamorcap
