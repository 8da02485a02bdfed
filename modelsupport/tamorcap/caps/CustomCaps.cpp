// The custom capabilities of feeding and double feed, tone and
// binarisation, cropping and image quality, and device control with the
// compliance level. Most are a store class with this build's data; the
// ones with rules of their own follow.
#include <cmath>

#include "modelsupport/tamorcap/caps/BuildData.h"
#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

constexpr TW_UINT16 kSplitImage = 0x80FB;
constexpr TW_UINT16 kMultiImageSetting = 0x80F2;
constexpr TW_UINT16 kComplianceLevel = 0x8100;

const ScannerTableEntry& Model() { return *CurrentModel(); }
DWORD ControlWord() { return Model().CapabilityWord2; }
DWORD FeatureWord() { return Model().CapabilityWord3; }

// Gates of the model features.
TW_UINT16 Unless(bool offered) { return offered ? 0 : TWCC_CAPUNSUPPORTED; }
TW_UINT16 PrePickGate(TW_UINT16) { return Unless((Model().ExtraFeatureFlags & 0x01) != 0); }
TW_UINT16 PaperProtectionGate(TW_UINT16) { return Unless((ControlWord() & 0x8000) != 0); }
TW_UINT16 SkewCheckGate(TW_UINT16) { return Unless(Model().SkewCheckSupport != 0); }
TW_UINT16 ModeChangeGate(TW_UINT16) { return Unless(CurrentModelHasFunction(0x80000033)); }
TW_UINT16 HolePunchGate(TW_UINT16) { return Unless((Model().AutoDetectMask & 0x40) == 0); }
TW_UINT16 SplitImageGate(TW_UINT16) { return Unless((FeatureWord() & 0x1000) != 0); }
TW_UINT16 CropPriorityGate(TW_UINT16) { return Unless((FeatureWord() & 0x200000) == 0); }
TW_UINT16 OverUnderGate(TW_UINT16) { return Unless((ControlWord() & 0x40000) != 0); }
TW_UINT16 ImageQualityGate(TW_UINT16) { return Unless(!CurrentModelHasFunction(0x80000003)); }
TW_UINT16 VertLineMaskGate(TW_UINT16) { return Unless(CurrentModelHasFunction(0x80000034)); }
TW_UINT16 OffModeGate(TW_UINT16) { return Unless(g_offModeWord != 0); }
TW_UINT16 MultiImageModeGate(TW_UINT16 msg) {
    return msg == MSG_SET && Model().BufferSizeValue == 0 ? TWCC_BADVALUE : 0;
}
TW_UINT16 PauseScanningGate(TW_UINT16 msg) {
    return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT ? TWCC_CAPUNSUPPORTED : 0;
}
TW_UINT16 PauseStateGate(TW_UINT16 msg) {
    return msg == MSG_SET || msg == MSG_RESET ? TWCC_CAPUNSUPPORTED : 0;
}
DWORD OverUnderCropLimit() { return Model().Field422; }

// CAP_EXT_DUALSIDE: duplex on or off; a model without duplex scanning
// keeps its value.
class CCapExtDualside : public COneValueCapability {
public:
    CCapExtDualside()
        : COneValueCapability(0x8001, {.itemType = TWTY_BOOL, .initial = 1, .appSetFlag = true}) {}

protected:
    int Apply(DWORD value, int boundResult) override {
        if (!ModelChosen()) return 1;
        if (Model().DuplexCapable == 0) return value != 0 ? 2 : 0;
        return COneValueCapability::Apply(value, boundResult);
    }
};

// CAP_EXT_FEEDSIDEORDER: the reversed order is refused on a model that
// cannot reverse its feeder, and the order it had stays.
class CCapExtFeedSideOrder : public CListCapability {
public:
    CCapExtFeedSideOrder()
        : CListCapability(0x8032, {kListFeedSideOrder, 2, true, false, false}, {.defaultFromReset = true}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        const EnumHeader kept = active_;
        const DWORD keptAppSet = appSet_;
        const TW_UINT16 result = CListCapability::Set(cap);
        refused_ = !Reversible() && active_.current != 0;
        if (refused_) {
            active_ = kept;
            appSet_ = keptAppSet;
        }
        return result;
    }

protected:
    void AnswerSetResult(TW_UINT16 result) override {
        if (refused_) {
            refused_ = false;
            FailCapability(TWCC_BADVALUE);
        } else {
            CListCapability::AnswerSetResult(result);
        }
    }

private:
    static bool Reversible() { return (Model().SourceFlags & 0x04) != 0 || Model().FamilyCode == 12; }
    bool refused_ = false;
};

// CAP_EXT_SYNCHRONOUSEJECTION: only the first item unless the model
// offers the whole list.
class CCapExtSynchronousEjection : public CListCapability {
public:
    CCapExtSynchronousEjection()
        : CListCapability(0x8103, {kListSynchronousEjection, 8, true, false, false}, {.defaultFromReset = true}) {}

    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        if (msg == MSG_GET || msg == MSG_SET) Limit();
        return CListCapability::Dispatch(msg, cap);
    }
    void Reset(TW_CAPABILITY* cap) override {
        if (ModelList().count == 0) return;  // no list data
        CListCapability::Reset(cap);
        Limit();
    }

private:
    void Limit() {
        if ((Model().Byte460 & 0x04) == 0 && active_.count > 1) active_.count = 1;
    }
};

// ICAP_EXT_MULTIFEEDERRORMODE: changeable only on models that allow it.
class CIcapExtMultifeedErrorMode : public COneValueCapability {
public:
    CIcapExtMultifeedErrorMode() : COneValueCapability(0x8111, {}) {}

protected:
    int Apply(DWORD value, int boundResult) override {
        if ((ControlWord() & 0x4000000) == 0 && value != current_) return 2;
        return COneValueCapability::Apply(value, boundResult);
    }
};

// CAP_EXT_JPEGCOMPRESSION_CONTROL: refusals answer check status without a
// condition.
class CCapExtJpegCompressionControl : public CListCapability {
public:
    CCapExtJpegCompressionControl()
        : CListCapability(0x8117, {kListJpegCompressionControl, 2, false, false, false},
                          {.getOneValue = true, .setEnumeration = false, .refusal = ListTraits::kNoCondition}) {}

    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        if (msg == MSG_SET && MatchContainerItemType(cap, itemType_) != 0) {
            g_capResult = TWRC_CHECKSTATUS;
            g_capCondition = TWCC_SUCCESS;
            return g_capResult;
        }
        return CListCapability::Dispatch(msg, cap);
    }
};

// ICAP_EXT_SPLITIMAGE: refused while a multi-image setting is chosen.
class CIcapExtSplitImage : public CListCapability {
public:
    CIcapExtSplitImage()
        : CListCapability(kSplitImage, {kListSplitImage, 2, false, false, false},
                          {.getOneValue = true, .setEnumeration = false, .gate = SplitImageGate}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        WORD setting = 0;
        if (CCapability* multi = FindCapabilityObject(kMultiImageSetting)) multi->GetSettingData(&setting);
        if (setting != 0) {
            FailCapability(TWCC_BADVALUE);
            return 1;
        }
        return CListCapability::Set(cap);
    }
};

// ICAP_EXT_MULTIIMAGESETTING: choosing a setting switches split images off.
class CIcapExtMultiImageSetting : public CListCapability {
public:
    CIcapExtMultiImageSetting()
        : CListCapability(kMultiImageSetting, {kListMultiImageSetting, 5, true, false, false}, {}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        const TW_UINT16 result = CListCapability::Set(cap);
        if (result == 0 && Current() != 0) {
            const WORD off = 0;
            UpdateCapability(kSplitImage, &off);
        }
        return result;
    }
};

// CAP_EXT_VERTLINEMASK_ENABLED: a list of levels only on models with the
// abnormal-skew value.
class CICapExtVertLineMaskEnabled : public CListCapability {
public:
    CICapExtVertLineMaskEnabled()
        : CListCapability(0x8116, {kListVertLineMask, 3, true, false, false}, {.gate = VertLineMaskGate}) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType == TWON_ENUMERATION && (!ModelChosen() || Model().SkewCheckSupport == 0)) return 1;
        return CListCapability::Set(cap);
    }
};

// ICAP_EXT_RQMX_CHECK: 1 is not a value an application may choose.
class CICapExtAutoImageQuality : public COneValueCapability {
public:
    CICapExtAutoImageQuality()
        : COneValueCapability(0x80D9, {.itemType = TWTY_UINT32, .gate = ImageQualityGate, .nativeBytes = 4}) {}

protected:
    int Apply(DWORD value, int boundResult) override {
        return value == 1 ? 2 : COneValueCapability::Apply(value, boundResult);
    }
};

// ICAP_EXT_SHAMXRESOLUTION / ICAP_EXT_SHAMYRESOLUTION: read-only emulated
// resolutions (a double current, a whole-number default).
class CICapExtShamReso : public CCapability {
public:
    explicit CICapExtShamReso(TW_UINT16 capId) : CCapability(capId, TWTY_FIX32, true) {}
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY*) override { return 1; }
    void GetSettingData(void* out) override {
        if (out != nullptr) *static_cast<double*>(out) = current_;
    }
    int SetUpdatingData(const void* in) override {
        if (in == nullptr) return 0;
        current_ = *static_cast<const double*>(in);
        whole_ = static_cast<int32_t>(current_);
        return 0;
    }
    void InitCapability(const void* in) override {
        SetUpdatingData(in);
        if (in != nullptr) default_ = whole_;
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        BuildFix32OneValue(cap, TWTY_FIX32, msg == MSG_GETDEFAULT ? default_ : current_);
    }

private:
    double current_ = kBuildData.shamResolution;
    int32_t whole_ = static_cast<int32_t>(kBuildData.shamResolution);
    int32_t default_ = static_cast<int32_t>(kBuildData.shamResolution);
};

// CAP_EXT_TWCPLLEVEL: its value is the compliance flags that the other
// classes read at their next message.
class CCapExtTwainComplienceLevel : public COneValueCapability {
public:
    CCapExtTwainComplienceLevel()
        : COneValueCapability(kComplianceLevel, {.itemType = TWTY_UINT32, .initial = 107, .nativeBytes = 4}) {}

    void Reset(TW_CAPABILITY* cap) override {
        COneValueCapability::Reset(cap);
        g_complianceFlags = current_;
    }
    int SetUpdatingData(const void* in) override {
        COneValueCapability::SetUpdatingData(in);
        g_complianceFlags = current_;
        return 0;
    }
    void InitCapability(const void* in) override {
        COneValueCapability::InitCapability(in);
        g_complianceFlags = current_;
    }

protected:
    int Apply(DWORD value, int boundResult) override {
        const int result = COneValueCapability::Apply(value, boundResult);
        g_complianceFlags = current_;
        return result;
    }
};

constexpr ListTraits kFullList{};
constexpr ListTraits kOneValueList{.getOneValue = true, .setEnumeration = false};

// ---- feeding and double feed ----
CCapExtDualside g_dualSide;
CListCapability g_doubleFeedControl(0x8031, {kListDoubleFeedControl, 5, true, false, false},
                                    {.defaultFromReset = true});
CCapExtFeedSideOrder g_feedSideOrder;
// No value data in this build for virtual duplex and staple detection.
COneValueCapability g_virtualDuplex(0x8033, {.hasData = false});
COneValueCapability g_virtualDuplexSelected(0x8034, {.hasData = false});
COneValueCapability g_stapleDetection(0x80DC, {.itemType = TWTY_BOOL, .hasData = false});
CListCapability g_prePick(0x80FD, {kListPrePick, 2, false, false, false},
                          {.getOneValue = true, .setEnumeration = false, .gate = PrePickGate});
CListCapability g_paperProtection(0x80FE, {kListPaperProtection, 3, false, false, false},
                                  {.getOneValue = true, .setEnumeration = false, .gate = PaperProtectionGate});
CCapExtSynchronousEjection g_synchronousEjection;
CIcapExtMultifeedErrorMode g_multifeedErrorMode;
COneValueCapability g_modeChangePaperLength(
    0x8115, {.itemType = TWTY_UINT32, .gate = ModeChangeGate, .nativeBytes = 4, .initSetsDefault = false});
CBoolCapability g_feedAlert(0x80DB, {.initial = 0});
CListCapability g_abnormalSkewCheck(0x8114, {kListAbnormalSkewCheck, 8, true, false, false},
                                    {.defaultFromReset = true, .gate = SkewCheckGate, .appSetFlag = true});

// ---- tone, binarisation and compression ----
CFix32RangeCapability g_extBrightness(0x80F3, {-127, 127, 1, 0, 0});
CFix32RangeCapability g_extContrast(0x80F5, {-127, 127, 1, 0, 0});
CFix32RangeCapability g_extThreshold(0x80F4, {0, 255, 1, 128, 128});
CFix32RangeCapability g_atvqThreshold(0x8105, {0, 255, 1, 83, 83});
CListCapability g_colorEmphasis(0x80F6, {kListColorEmphasis, 8, true, false, false}, kFullList);
CListCapability g_qTable(0x80D4, {kListQTable, 4, true, false, false}, kFullList);
CListCapability g_binMode(0x8102, {kListBinMode, 3, false, false, false}, kOneValueList);
CListCapability g_stvqVariance(0x8104, {kListStvqVariance, 3, false, false, false}, kOneValueList);
CListCapability g_hwCompression(0x80FF, {kListHwCompression, 2, false, false, false}, kOneValueList);
CCapExtJpegCompressionControl g_jpegCompressionControl;

// ---- cropping, layout and image quality ----
COneValueCapability g_backSideRotation(0x8008, {.rule = OneValueRule::kBound, .bound = 3});
CListCapability g_holePunchRemoval(0x80F1, {kListHolePunchRemoval, 3, true, false, false}, {.gate = HolePunchGate});
CIcapExtSplitImage g_splitImage;
CListCapability g_cropPriority(0x80FC, {kListCropPriority, 4, false, false, false},
                               {.getOneValue = true, .setEnumeration = false, .gate = CropPriorityGate});
COneValueCapability g_overUnderCrop(0x80D7, {.rule = OneValueRule::kBound, .bound = 2, .gate = OverUnderGate});
COneValueCapability g_overUnderCropSize(
    0x80D8, {.rule = OneValueRule::kBound, .boundOf = OverUnderCropLimit, .gate = OverUnderGate});
CICapExtAutoImageQuality g_imageQualityCheck;
COneValueCapability g_imageQualityState(
    0x80DA, {.itemType = TWTY_UINT32, .gate = ImageQualityGate, .querySupport = TWQC_GET | TWQC_GETCURRENT,
             .nativeBytes = 4});
CBoolCapability g_multiImageMode(0x80D5, {.initial = 0, .gate = MultiImageModeGate});
CIcapExtMultiImageSetting g_multiImageSetting;
CICapExtVertLineMaskEnabled g_vertLineMask;
CICapExtShamReso g_shamXResolution(0x8020);
CICapExtShamReso g_shamYResolution(0x8021);

// ---- device control ----
COneValueCapability g_outErrorMsg(0x8005, {.initial = 1, .appSetFlag = true});
COneValueCapability g_outErrorMsg2(0x8113, {.initial = 0, .appSetFlag = true});
COneValueCapability g_selScanner(0x8006, {.itemType = TWTY_BOOL, .initial = 1, .appSetFlag = true});
COneValueCapability g_readAhead(0x8007, {.itemType = TWTY_BOOL, .initial = 0, .appSetFlag = true});
CPackedRangeCapability g_maxBufferSize(0x8009, {1, 200, 1, 10, 10});
CListCapability g_cacheMode(0x80F7, {kListCacheMode, 5, true, false, false}, kFullList);
// No value data in this build for pre-scan and the operation panel.
CBoolCapability g_preScan(0x80D6, {.initial = 0, .gate = NoValueData});
CCapExtTwainComplienceLevel g_complianceLevel;
COneValueCapability g_pauseScanning(
    0x8106, {.itemType = TWTY_BOOL, .gate = PauseScanningGate, .querySupport = TWQC_SET, .resetToInitial = true});
COneValueCapability g_pauseState(0x8107, {.itemType = TWTY_UINT32,
                                          .gate = PauseStateGate,
                                          .querySupport = TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT,
                                          .nativeBytes = 4});
CListCapability g_offMode(0x8112, {kListOffMode, 2, false, false, false},
                          {.getOneValue = true, .setEnumeration = false, .gate = OffModeGate});
COneValueCapability g_operationPanelControl(0x8118, {.itemType = TWTY_UINT32, .nativeBytes = 4, .hasData = false});
COneValueCapability g_pollingScanButtonError(0x9001, {.rule = OneValueRule::kBoundKeep, .bound = 2});

}  // namespace

CCapability* CustomCapability(TW_UINT16 capId) {
    switch (capId) {
        case 0x8001: return &g_dualSide;
        case 0x8031: return &g_doubleFeedControl;
        case 0x8032: return &g_feedSideOrder;
        case 0x8033: return &g_virtualDuplex;
        case 0x8034: return &g_virtualDuplexSelected;
        case 0x80DC: return &g_stapleDetection;
        case 0x80FD: return &g_prePick;
        case 0x80FE: return &g_paperProtection;
        case 0x8103: return &g_synchronousEjection;
        case 0x8111: return &g_multifeedErrorMode;
        case 0x8115: return &g_modeChangePaperLength;
        case 0x80DB: return &g_feedAlert;
        case 0x8114: return &g_abnormalSkewCheck;
        case 0x80F3: return &g_extBrightness;
        case 0x80F5: return &g_extContrast;
        case 0x80F4: return &g_extThreshold;
        case 0x8105: return &g_atvqThreshold;
        case 0x80F6: return &g_colorEmphasis;
        case 0x80D4: return &g_qTable;
        case 0x8102: return &g_binMode;
        case 0x8104: return &g_stvqVariance;
        case 0x80FF: return &g_hwCompression;
        case 0x8117: return &g_jpegCompressionControl;
        case 0x8008: return &g_backSideRotation;
        case 0x80F1: return &g_holePunchRemoval;
        case kSplitImage: return &g_splitImage;
        case 0x80FC: return &g_cropPriority;
        case 0x80D7: return &g_overUnderCrop;
        case 0x80D8: return &g_overUnderCropSize;
        case 0x80D9: return &g_imageQualityCheck;
        case 0x80DA: return &g_imageQualityState;
        case 0x80D5: return &g_multiImageMode;
        case kMultiImageSetting: return &g_multiImageSetting;
        case 0x8116: return &g_vertLineMask;
        case 0x8020: return &g_shamXResolution;
        case 0x8021: return &g_shamYResolution;
        case 0x8005: return &g_outErrorMsg;
        case 0x8113: return &g_outErrorMsg2;
        case 0x8006: return &g_selScanner;
        case 0x8007: return &g_readAhead;
        case 0x8009: return &g_maxBufferSize;
        case 0x80F7: return &g_cacheMode;
        case 0x80D6: return &g_preScan;
        case kComplianceLevel: return &g_complianceLevel;
        case 0x8106: return &g_pauseScanning;
        case 0x8107: return &g_pauseState;
        case 0x8112: return &g_offMode;
        case 0x8118: return &g_operationPanelControl;
        case 0x9001: return &g_pollingScanButtonError;
        default: return nullptr;
    }
}

}  // namespace tamorcap
