// The capability access of one settings window (the detailed window, the
// simple window, the preview): typed sets through the GUI object that turn
// a refusal into a CapException, the warning box that reports one, the
// supported flags and the queries and configuration pushes many controls
// share. The window keeps no copy of a setting: every value is read from
// the source when needed.
#pragma once

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/GuiPaperSizeRange.h"
#include "gui/twsourcegui/GuiSupportCAPs.h"

#include <cstdint>

class QString;
class QT_UI;

class TWSOURCEGUI_API GuiBase : public GuiSupportCAPs {
public:
    // Reads the supported flags and the pixel scale; a CapException from
    // the pixel-scale read leaves the constructor.
    explicit GuiBase(QT_UI* owner);
    ~GuiBase() override;

    CTWAINDS_Vondra* GetDS() const;
    QT_UI* GetOwner() const { return m_Owner; }
    uint32_t GetLanguageID() const;
    int32_t GetSettingMode() const;  // 0 front, 1 back, 2 each side on its own
    int32_t GetDsType() const;       // 0 TWAIN application, 1 ISIS
    int32_t GetScannerFamily() const;
    void SetMessageBoxOpen(bool open);
    bool IsMessageBoxOpen() const;
    // Marks all seven refresh flags.
    void SetModifiedFlags(bool modified);

    // Each sets one capability through the GUI object: true when the
    // source took it; a refusal throws CapException with the capability.
    bool SetCapInt(uint16_t cap, int32_t value);
    bool SetCapFloat(uint16_t cap, float value);
    bool SetCapString255(uint16_t cap, const char* text);
    bool SetCapString32(uint16_t cap, const char* text);
    bool SetCapByteArray(uint16_t cap, const uint8_t* items, int32_t count);
    bool SetCapWordArray(uint16_t cap, const uint16_t* items, int32_t count);
    bool SetCapFrame(uint16_t cap, TW_FRAME frame);

    // Tells the user about a refused capability in a modal warning box.
    void ShowCapErrorMessage(const CapException& error);
    // The box's text for the exception.
    static QString CapErrorText(const CapException& error);

    // ---- setting queries (a CapException from a read passes) ----
    bool IsFeederEnabled();
    bool IsCarrierSheetSelected();
    // False only with a carrier sheet selected whose media is 0.
    bool IsCarrierMediaNonZero();
    int32_t GetScanModeSetting();  // 1 or 2, else 0
    bool IsCustomB014On();
    bool IsCustomA069On();  // false also when it cannot be read
    // Whether the edges of the image are corrected or filled.
    bool GetEdgeCorrectionState();
    // Whether the stream being edited has no image mode (multi-image output).
    bool IsCurrentStreamUnused();

    // ---- the configuration's switches pushed into the source ----
    void ApplyOperationPanelConfig();
    void ApplyTabCropConfig();
    void ApplyDeskewModeConfig();
    void ApplyCropRotationOrderConfig();
    void ApplyJpegCompressionFormatConfig();
    void ApplyConfigChanges();  // all five, in that order
    // Sets or clears one button of the operation panel: kinds 7/8 the Scan
    // button, 4/5 the Send-to button, 10/11 the flatbed cover.
    void SetOperationPanelBit(int32_t kind);

    // Window flags and refresh flags, owned by the main window.
    uint8_t windowFlags[3];
    int32_t frameKind;
    // Image mode, scan type, individual setting, navigation, multi-image,
    // stream, text.
    bool refreshFlags[7];

protected:
    QT_UI* m_Owner;

public:
    GuiPaperSizeRange* customPaperRange;
    GuiPaperSizeRange* carrierSheetRange;
    float currentResolution;
    int32_t currentStreamKind;
    bool currentStreamUnused;
    int32_t pixelScale;  // the source keeps pixel lengths divided by it
};
