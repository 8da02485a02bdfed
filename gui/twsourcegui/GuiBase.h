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

class CustomSlider;
class CustomSpinBox;
class GuiValidListBase;
class PushButtonList;
class QString;
class QT_UI;

class TWSOURCEGUI_API GuiBase : public GuiSupportCAPs {
public:
    // Reads the supported flags and the pixel scale; a CapException from
    // the pixel-scale read leaves the constructor.
    explicit GuiBase(QT_UI* owner);
    // The base of a settings window, which opens whatever the source
    // answers: a pixel scale that cannot be read counts as 1.
    struct WindowPart {};
    GuiBase(QT_UI* owner, WindowPart);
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

    // ---- valid lists on the buttons of their setting ----
    // The list's selectable entries enable the buttons, its offered ones are
    // shown and its current one selected.
    void ShowValidList(const GuiValidListBase& list, PushButtonList* buttons);
    // The paper sizes for the current feeder state, laid out in two columns;
    // a CapException on the way is shown and ends the refresh.
    void ShowPaperSizeList(PushButtonList* buttons);

    // ---- resolution, ranges and length units ----
    // Sets ICAP_XRESOLUTION to preset 0-8 (8 the stream's custom resolution)
    // and refreshes both paper-size ranges.
    void SetResolutionIndex(int32_t index);
    // Clears the unused-stream state and takes the current resolution from
    // the source.
    void UpdateCachedState();
    float GetCurrentResolution() const;
    void UpdateCustomPaperRange();
    void UpdateCarrierSheetRange();
    // In the capability's unit; CapException when the source cannot tell.
    double GetPaperWidthInUnit();
    double GetPaperLengthInUnit();
    double GetClippingWidth();
    double GetClippingLength();
    // In 1/1200 inch; 16800 (vertical) or 10200 (horizontal) when the
    // source cannot tell.
    double GetPrinterVerticalOffsetMax();
    double GetDigitalEndorserXOffsetMax();
    double GetDigitalEndorserYOffsetMax();
    double GetMaxPageEdgeFillerSize();
    // Unit index 0 millimetres, 1 inches, 2 pixels.
    double ToCapLength(double shown, int32_t unit) const;
    void SetCapLength(double shown, uint16_t cap, int32_t unit);
    float ToDisplayLength(double value, int32_t unit) const;
    float ToDisplayPixels(double value, int32_t unit) const;
    // value in the capability's unit; maximum and minimum in 1/1200 inch.
    void SetupLengthSpinBox(CustomSpinBox* spinBox, double value, double maximum, double minimum, int32_t unit);
    // One edge (edit kind 0-7) of a four-value array, a one-value frame or
    // the first frame of an enumeration (moved edges kept within the
    // settable frame size) set from a shown value.
    void SetFix32ArrayEdge(uint16_t cap, int32_t kind, double shown, int32_t unit);
    void SetFrameEdge(uint16_t cap, int32_t kind, double shown, int32_t unit);
    void SetFrameEdgeLimited(uint16_t cap, int32_t kind, double shown, int32_t unit);
    // A capability value on a slider.
    void ShowRangeCurrent(GuiCapValue& reader, CustomSlider* slider);
    void ShowRangeCurrentFix32(GuiCapValue& reader, CustomSlider* slider, int32_t offset);
    void ShowInt(int32_t value, CustomSlider* slider);
    void ShowItemFix32(GuiCapValue& reader, CustomSlider* slider);
    void ShowItem(GuiCapValue& reader, CustomSlider* slider);

    // ---- composite setters: one choice written as several capabilities,
    // in order; the first refusal throws, the writes before it stay ----
    void SetImageModeIndex(int32_t index);   // 0-5
    void SetPixelType(int32_t mode);         // 1-3
    void SetColorGroup(int32_t group);       // 1-4
    void SetAutoColorMode(int32_t mode);     // 1-4
    void SetAutoColorStream(int32_t stream); // 1-3
    void SetStreamKind(int32_t kind);        // 1-3
    void SetStreamImageMode(int32_t mode);   // 1-4
    void SetCameraSide(uint32_t side);
    void SetCameraSideForFeed(uint32_t side);
    void SetCarrierSheetMedia(uint32_t media);
    void SetScanType(int32_t type);          // 0-5
    void SetFeederSide(int32_t side);        // 0-2
    void SetCarrierSheetType(int32_t type);  // 0-3
    void SetPaperSizeByIndex(int32_t row);
    void SetUnits(uint16_t cap, int32_t unit);
    void SetBinarization(int32_t method);    // 0-5
    void SetDropoutColor(int32_t colour);    // 0-10
    void SetNoiseFilterLevel(int32_t level);
    void SetRotation(int32_t angle);         // 999 automatic
    void SetHalftone(int32_t choice);        // 0-5
    void SetSeeHalftone(int32_t choice);     // 0-5
    void SetImprinter(int32_t choice);       // 0-5
    void SetEndorserFont(int32_t choice);    // 0-4

    // Set while a profile is loaded into the window (and while the window
    // reloads every control); the window's reactions to its own changes
    // wait meanwhile.
    bool loadingProfile;
    // A control refresh may start; cleared while one runs.
    bool refreshEnabled;
    // The length fields report their values; cleared while the program
    // rewrites them.
    bool lengthSignalsEnabled;
    // Where the barcode region was last set from (8: drawn in the preview).
    int32_t detectionAreaSource;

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
