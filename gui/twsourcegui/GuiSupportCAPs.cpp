/*
 * Records what the connected source offers, answers questions about its current settings and
 * pushes values from the all-users settings file into it. InitSupportedFlags has to run first:
 * until then the flags are false, and the methods guarded by them return a default or do nothing.
 * The queries read the source afresh through short-lived readers, and a CapException passes to the
 * caller unless the method catches it. ApplyConfigChanges runs the five pushes in turn.
 */
#include "gui/twsourcegui/GuiBase.h"

#include "gui/twsourcegui/ScannerFamily.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"

#include "platform/twain/TwainCapabilities.h"
#include "platform/twain/TwainConstants.h"
#include "source/core/CustomVocabulary.h"


namespace {
// TWAIN leaves capability ids from 0x8000 up to each source, so these numbers have a meaning just
// for a source that defines them.
constexpr uint16_t kCap8114 = 0x8114;
constexpr uint16_t kCapA059 = 0xA059;
constexpr uint16_t kTabCrop = 0xA05A;
constexpr uint16_t kDeskewMode = 0xA05B;
constexpr uint16_t kCapA05C = 0xA05C;
constexpr uint16_t kCapA061 = 0xA061;
constexpr uint16_t kJpegCompressionFormat = 0xA068;
constexpr uint16_t kCapA069 = 0xA069;
constexpr uint16_t kCropRotationOrder = 0xA06A;
constexpr uint16_t kOutputSizeSelection = 0xA06D;
constexpr uint16_t kScanMode = 0xA032;
constexpr uint16_t kPanelFunctions = 0xB00E;    // the panel functions the device has
constexpr uint16_t kStreamKind = 0xB008;        // the multi-image stream edited, 1-3
constexpr uint16_t kStreamImageMode = 0xB009;   // its image mode, 0x9000 none
constexpr uint16_t kModeChange = 0xB014;        // the multifeed mode-change flag
constexpr uint16_t kNoImageMode = 0x9000;

// Keys of the all-users settings file (Config/...).
constexpr int32_t kHWScanBtnEnabled = 23;
constexpr int32_t kHWSendToBtnEnabled = 24;
constexpr int32_t kHWFBCoverEnabled = 25;
constexpr int32_t kTabCropEnabled = 26;
constexpr int32_t kDeskewModeKey = 27;
constexpr int32_t kCropRotationOrderKey = 28;
constexpr int32_t kJpegCompressionFormatKey = 29;

// A negative item type means the source does not offer the capability. Zero is a valid TWAIN type
// (TWTY_INT8), hence >= 0. When the function table has no such entry, every capability counts as
// not offered.
bool Offered(CTWAINDS_Vondra* source, uint16_t cap) {
    const SourceFunctions& s = twsourcegui::Source();
    return s.capabilityItemType && s.capabilityItemType(source, cap) >= 0;
}

// The one key of the all-users settings file as an integer.
int ConfigValue(int32_t key) {
    // Builds a settings object for each call; ApplyOperationPanelConfig, which needs three keys,
    // keeps one of its own instead.
    GuiSystemSettings settings;
    return GuiSettingsKey::Value(settings, key).toInt();
}
}  // namespace

// Each assignment replaces the earlier answer, so a second call refreshes the flags. They are
// independent of each other: doubleFeedActionSupported stays as the source reports it even when
// the control flag is cleared.
void GuiSupportCAPs::InitSupportedFlags() {
    CTWAINDS_Vondra* ds = m_Source;
    feederSupported = Offered(ds, CAP_FEEDERENABLED);
    virtualDuplexSupported = Offered(ds, CAP_EXT_VIRTUALDUPLEX);
    autoSenseMediumSupported = Offered(ds, CAP_AUTOMATICSENSEMEDIUM);
    supportedA061 = Offered(ds, kCapA061);
    carrierSheetSupported = Offered(ds, ICAP_EXT_CARRIERSHEET);
    autoBrightSupported = Offered(ds, ICAP_AUTOBRIGHT);
    verticalLineReductionSupported = Offered(ds, ICAP_EXT_VERTICALLINEREDUCTION);
    supportedA059 = Offered(ds, kCapA059);
    tabCropSupported = Offered(ds, kTabCrop);
    overUnderCropSupported = Offered(ds, ICAP_EXT_OVER_UNDER_CROP);
    deskewModeSupported = Offered(ds, kDeskewMode);
    outputSizeSelectionSupported = Offered(ds, kOutputSizeSelection);
    edgeCorrectionSupported = Offered(ds, ICAP_EXT_EDGECORRECTIONENABLED);
    holePunchRemovalSupported = Offered(ds, ICAP_EXT_HOLEPUNCHREMOVAL);
    autoDiscardBlankPagesSupported = Offered(ds, ICAP_AUTODISCARDBLANKPAGES);
    doubleFeedControlSupported = Offered(ds, CAP_EXT_DOUBLEFEEDCONTROL);
    if (doubleFeedControlSupported) {
        // A control that offers only "off" is no control.
        try {
            // If reading the list throws a CapException, the flag keeps the true it got from
            // Offered.
            GuiMultifeedEnabled list(ds);
            list.BuildValidList();
            if (list.OffersOnlyOff()) doubleFeedControlSupported = false;
        } catch (const CapException&) {
        }
    }
    doubleFeedActionSupported = Offered(ds, CAP_EXT_DOUBLEFEEDACTION);
    supportedA05C = Offered(ds, kCapA05C);
    paperProtectionSupported = Offered(ds, CAP_EXT_PAPERPROTECTION);
    supported8114 = Offered(ds, kCap8114);
    prePickSupported = Offered(ds, CAP_EXT_PREPICK);
    scanModeSupported = Offered(ds, kScanMode);
    continueReadSupported = Offered(ds, CAP_EXT_CONTINUEREADENABLED);
    jobControlSupported = Offered(ds, CAP_JOBCONTROL);
    patchCodeSupported = Offered(ds, ICAP_PATCHCODEDETECTIONENABLED);
    barcodeSupported = Offered(ds, ICAP_BARCODEDETECTIONENABLED);
    printerSupported = Offered(ds, CAP_PRINTER);
    operationPanelSupported = Offered(ds, CAP_EXT_OPERATIONPANELENABLED);
    supportedA069 = Offered(ds, kCapA069);
    cropRotationOrderSupported = Offered(ds, kCropRotationOrder);
}

int32_t GuiBase::GetScannerFamily() const { return twsourcegui::GetScannerFamily(); }

// ---- setting queries ----

bool GuiBase::IsFeederEnabled() {
    // The flag is tested first because the reader's constructor throws when the source refuses the
    // capability.
    if (!feederSupported) return false;
    return GuiCapBoolEnum(m_Source, CAP_FEEDERENABLED).GetCurrent() == 1;
}

bool GuiBase::IsCarrierSheetSelected() {
    if (!carrierSheetSupported) return false;
    return GuiCapValue(m_Source, ICAP_EXT_CARRIERSHEETTYPE).GetCurrentItem16() != 0;
}

// Answers true without reading the media when no carrier sheet is supported or selected, so false
// means that a sheet is selected and its media value is 0.
bool GuiBase::IsCarrierMediaNonZero() {
    if (!carrierSheetSupported) return true;
    if (!IsCarrierSheetSelected()) return true;
    return GuiCapValue(m_Source, ICAP_EXT_CARRIERSHEETMEDIA).GetItem() != 0;
}

int32_t GuiBase::GetScanModeSetting() {
    if (!scanModeSupported) return 0;
    const uint16_t mode = GuiCapValue(m_Source, kScanMode).GetCurrentItem16();
    // Modes other than 1 and 2 fold to 0, the same answer as without scan mode support, so callers
    // see 0, 1 or 2.
    return mode == 1 || mode == 2 ? mode : 0;
}

bool GuiBase::IsCustomB014On() {
    if (!supportedA05C) return false;
    // The low 16 bits alone decide: 0x00010000 reads as off, 0x00010001 as on.
    return (GuiCapValue(m_Source, kModeChange).GetItem() & 0xFFFF) != 0;
}

bool GuiBase::IsCustomA069On() {
    if (!supportedA069) return false;
    // Unlike the other queries here, a refused read counts as off and does not reach the caller.
    try {
        return GuiCapValue(m_Source, kCapA069).GetItem() == 1;
    } catch (const CapException&) {
        return false;
    }
}

bool GuiBase::GetEdgeCorrectionState() {
    // The on/off lists the edge controls show: corrected edges first, else
    // filled edges.
    if (edgeCorrectionSupported && GuiOnOffList(m_Source, ICAP_EXT_EDGECORRECTIONENABLED).GetCurrentIndex() == 1)
        return true;
    // The page edge filler has no support flag to test, so its list is read whenever edge
    // correction is unsupported or off.
    return GuiOnOffList(m_Source, ICAP_EXT_PAGEEDGEFILLERENABLED).GetCurrentIndex() == 1;
}

// Mode 3 refreshes both cached stream members from the source. Modes 1, 2 and 4 clear the unused
// flag and leave currentStreamKind as it was. With any other mode the source's stream capabilities
// are not read and the last cached answer is returned.
bool GuiBase::IsCurrentStreamUnused() {
    const int32_t mode = GuiMultiImageState(this).GetMultiImageMode();
    if (mode == 3) {
        currentStreamUnused = GuiCapValue(m_Source, kStreamImageMode).GetCurrentItem16() == kNoImageMode;
        currentStreamKind = GuiCapValue(m_Source, kStreamKind).GetCurrentItem16();
        return currentStreamUnused;
    }
    if (mode >= 1 && mode <= 4) {
        currentStreamUnused = false;
        return false;
    }
    return currentStreamUnused;
}

// ---- configuration pushes ----

void GuiBase::ApplyOperationPanelConfig() {
    if (!operationPanelSupported) return;
    // The panel functions the device has, as the panel's bit list reads them.
    GuiOneValueList functions(m_Source, kPanelFunctions);
    functions.BuildValidList();
    // The list's index serves as a bit mask here, not as a position.
    const auto mask = static_cast<uint32_t>(functions.GetCurrentIndex());
    GuiSystemSettings settings;
    const uint32_t scan = static_cast<uint32_t>(GuiSettingsKey::Value(settings, kHWScanBtnEnabled).toInt());
    const uint32_t sendTo = static_cast<uint32_t>(GuiSettingsKey::Value(settings, kHWSendToBtnEnabled).toInt());
    const uint32_t cover = static_cast<uint32_t>(GuiSettingsKey::Value(settings, kHWFBCoverEnabled).toInt());
    // Packs scan into bit 1, send-to into bit 2 and cover into bit 4, the bits
    // SetOperationPanelBit uses. With scan 1, send-to 0 and cover 1 this gives 1 | ((0 | 2) * 2) =
    // 5; a mask of 3 then drops the cover and leaves 1. The settings must be 0 or 1, since a
    // larger value would spill into a neighbour's bit.
    SetCapInt(CAP_EXT_OPERATIONPANELENABLED, static_cast<int32_t>((scan | ((sendTo | (cover * 2)) * 2)) & mask));
}

void GuiBase::ApplyTabCropConfig() {
    if (!tabCropSupported) return;
    SetCapInt(kTabCrop, ConfigValue(kTabCropEnabled) != 0 ? 1 : 0);
}

void GuiBase::ApplyDeskewModeConfig() {
    if (!deskewModeSupported) return;
    SetCapInt(kDeskewMode, ConfigValue(kDeskewModeKey) != 0 ? 1 : 0);
}

void GuiBase::ApplyCropRotationOrderConfig() {
    if (!cropRotationOrderSupported) return;
    // Just a stored 1 counts here, while the tab crop and deskew settings take any non-zero value:
    // a stored 2 pushes 0 here and 1 there.
    SetCapInt(kCropRotationOrder, ConfigValue(kCropRotationOrderKey) == 1 ? 1 : 0);
}

void GuiBase::ApplyJpegCompressionFormatConfig() {
    // Guarded by the data source type, not by a support flag; the stored number then goes to the
    // source without being folded to 0 or 1.
    if (GetDsType() != 0) return;
    SetCapInt(kJpegCompressionFormat, ConfigValue(kJpegCompressionFormatKey));
}

// None of the pushes catches an exception, so one that throws also skips those after it.
void GuiBase::ApplyConfigChanges() {
    ApplyOperationPanelConfig();
    ApplyTabCropConfig();
    ApplyDeskewModeConfig();
    ApplyCropRotationOrderConfig();
    ApplyJpegCompressionFormatConfig();
}

// Changes one bit and keeps the others by reading the current value first. Kinds 7, 4 and 10 set
// bits 1, 2 and 4; kinds 8, 5 and 11 clear them. From a value of 5, kind 4 gives 7 and kind 8
// gives 4. Another kind returns before the source is touched. A refused read reaches the caller as
// a CapException, as operationPanelSupported is not tested here.
void GuiBase::SetOperationPanelBit(int32_t kind) {
    uint32_t bit = 0;
    bool on = false;
    switch (kind) {
    case 7: bit = 1, on = true; break;
    case 8: bit = 1; break;
    case 4: bit = 2, on = true; break;
    case 5: bit = 2; break;
    case 10: bit = 4, on = true; break;
    case 11: bit = 4; break;
    default: return;
    }
    uint32_t bits = GuiCapValue(m_Source, CAP_EXT_OPERATIONPANELENABLED).GetItem();
    bits = on ? bits | bit : bits & ~bit;
    SetCapInt(CAP_EXT_OPERATIONPANELENABLED, static_cast<int32_t>(bits));
}
