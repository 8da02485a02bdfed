// Which of the settings the data source offers, recorded once when a
// settings window's capability access is built: a settings window shows
// only the controls of settings the connected scanner supports.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

class TWSOURCEGUI_API GuiSupportCAPs {
public:
    explicit GuiSupportCAPs(CTWAINDS_Vondra* source) : m_Source(source) {}
    virtual ~GuiSupportCAPs() = default;
    GuiSupportCAPs(const GuiSupportCAPs&) = delete;
    GuiSupportCAPs& operator=(const GuiSupportCAPs&) = delete;

    // Asks the source for each capability below once; the double-feed
    // control counts as unsupported when it offers only "off".
    void InitSupportedFlags();

    // True when the source keeps a container for the capability.
    bool feederSupported = false;                  // CAP_FEEDERENABLED
    bool virtualDuplexSupported = false;           // CAP_EXT_VIRTUALDUPLEX
    bool autoSenseMediumSupported = false;         // CAP_AUTOMATICSENSEMEDIUM
    bool supportedA061 = false;                    // 0xA061
    bool carrierSheetSupported = false;            // ICAP_EXT_CARRIERSHEET
    bool autoBrightSupported = false;              // ICAP_AUTOBRIGHT
    bool verticalLineReductionSupported = false;   // ICAP_EXT_VERTICALLINEREDUCTION
    bool supportedA059 = false;                    // 0xA059
    bool tabCropSupported = false;                 // 0xA05A
    bool overUnderCropSupported = false;           // ICAP_EXT_OVER_UNDER_CROP
    bool deskewModeSupported = false;              // 0xA05B
    bool outputSizeSelectionSupported = false;     // 0xA06D
    bool edgeCorrectionSupported = false;          // ICAP_EXT_EDGECORRECTIONENABLED
    bool holePunchRemovalSupported = false;        // ICAP_EXT_HOLEPUNCHREMOVAL
    bool autoDiscardBlankPagesSupported = false;   // ICAP_AUTODISCARDBLANKPAGES
    bool doubleFeedControlSupported = false;       // CAP_EXT_DOUBLEFEEDCONTROL, not only {0}
    bool doubleFeedActionSupported = false;        // CAP_EXT_DOUBLEFEEDACTION
    bool supportedA05C = false;                    // 0xA05C
    bool paperProtectionSupported = false;         // CAP_EXT_PAPERPROTECTION
    bool supported8114 = false;                    // 0x8114
    bool prePickSupported = false;                 // CAP_EXT_PREPICK
    bool scanModeSupported = false;                // 0xA032
    bool continueReadSupported = false;            // CAP_EXT_CONTINUEREADENABLED
    bool jobControlSupported = false;              // CAP_JOBCONTROL
    bool patchCodeSupported = false;               // ICAP_PATCHCODEDETECTIONENABLED
    bool barcodeSupported = false;                 // ICAP_BARCODEDETECTIONENABLED
    bool printerSupported = false;                 // CAP_PRINTER
    bool operationPanelSupported = false;          // CAP_EXT_OPERATIONPANELENABLED
    bool supportedA069 = false;                    // 0xA069
    bool cropRotationOrderSupported = false;       // 0xA06A

protected:
    CTWAINDS_Vondra* m_Source;
};
