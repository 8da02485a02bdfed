// The main settings dialog of the source (CSourceDlg, dialog 103) and the
// services around it: refreshing the controls from the working records,
// copying the controls back into the records, the paper-size combo, the scan
// area in the current unit, the front image information and the
// settings-template file object. The dialog is a Qt widget made on the
// application's thread; its controls carry their ids as object names
// ("ctl236" the Scan button, "ctl238" Close/OK, ...).
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

#include <memory>
#include <string>
#include <vector>

class CSourceDlgImpl;
class PreviewPane;

// Control ids of the main dialog.
enum SourceDlgControl : int {
    kCtlPaperLabel = 8629,
    kCtlCustomPaper = 147,      // the custom-paper button
    kCtlScanType = 153,
    kCtlHalftone = 159,
    kCtlResolution = 161,       // listed resolutions; item data 0 is the custom one
    kCtlCustomResolution = 162, // the custom resolution edit
    kCtlCustomScroll = 164,     // its scroll bar
    kCtlPredefineKind = 165,
    kCtlImageMode = 166,
    kCtlPaperCombo = 169,
    kCtlIndividual = 193,
    kCtlPredefine = 1250,
    kCtlPresetResolutions = 148,  // "..." beside "Predefi&ne": the preset dialog
    kCtlMultiImage = 1298,
    kCtlBrightness = 152,       // the sliders beside the value edits
    kCtlThreshold = 154,
    kCtlDuplex = 155,
    kCtlContrast = 156,
    kCtlLeft = 174,             // the scanning-area edits
    kCtlTop = 177,
    kCtlWidth = 180,
    kCtlLength = 181,
    kCtlUnit = 1296,
    kCtlTemplate = 175,
    kCtlBlackWhite = 176,       // the "Bl&ack/White:" combo
    kCtlAdvance = 1294,         // the "Ad&vance..." button
    kCtlOption = 1295,          // the "&Option..." button: the Option dialog
    kCtlPreviewFrame = 217,
    kCtlPreviewText = 226,
    kCtlScan = 236,
    kCtlClose = 238,
};

class CSourceDlg {
public:
    static CSourceDlg& Instance();

    // Creates the dialog hidden when it does not exist; false when no window
    // can be made on this thread.
    bool Create();
    bool Exists() const;
    // The dialog's window (a QWidget), null when none exists.
    void* Window() const;
    void Show();
    void Hide();
    // Hides and destroys the dialog; a dialog that was shown leaves its
    // position in "SrcDialogXPos" and "SrcDialogYPos".
    void Destroy();
    // Moves the dialog to its remembered position (see DialogPlacement.h).
    void RestorePosition();
    // Set-up only: the Scan button is disabled and Close reads "OK".
    void SetSetupOnly(bool setupOnly);

    // Refreshes every control from the working records.
    void RefreshAfterChange(int all, int keepFocus);
    // Recomputes the values that depend on the image mode.
    void OnImageModeChange();
    // Copies the controls into the records of the selector (0xFFFF: all).
    void ApplyControlsToSlots(WORD selector);

    // "Ad&vance...": the advanced image dialog for the edited slot (with the
    // custom-resolution flag of the resolution choice); after OK the edited
    // slot takes the working records and the controls are refreshed.
    void OnAdvancedImage();

    // The value edits: each reads and checks its edit, writes the working
    // records and ends in the change hub. 0, or the message id of a
    // refusal (shown, the edit selected, the records kept).
    int OnBrightnessEdit();
    int OnContrastEdit();
    int OnThresholdEdit();
    int OnLeftEdit();
    int OnTopEdit();
    int OnWidthEdit();
    int OnLengthEdit();
    // The resolution edit and its spin arrows.
    int OnResolutionChange();
    // The change hub: publishes the working record to the capabilities and
    // refreshes the controls and the size estimate. Returns 0.
    int OnSettingChanged(int flag);

    // The paper label and combo for kind 0 (standard paper), 1 (carrier-sheet
    // sizes; also taken on the carrier-sheet label model) or 2 (the label
    // only), and the "Ad&vance..." button and "Individ&ual Setting" box that
    // go with them.
    void UpdatePaperSizeControls(int kind);
    // The model's whole paper list in the paper combo, the custom size chosen.
    void FillPaperSizeComboAll();
    // The paper, "Ad&vance...", "Enable &Multi Image" and "Individ&ual
    // Setting" controls of the front-back combined scan.
    void UpdateDuplexControls();

private:
    CSourceDlg() = default;
    CSourceDlgImpl* impl_ = nullptr;
    bool shown_ = false;  // shown since it was made
};

// Creates the main dialog; non-zero on success.
int CreateModelessDialog(CSourceDlg& dialog);
// The main dialog's preview picture; null while no dialog exists.
PreviewPane* SourceDlgPreview();
// After the application set a new image layout: while the main dialog is
// visible its outline is erased, laid out from the working record, drawn,
// and the region written back from it; the picture is then repainted.
void RelayPreviewForNewLayout();
// Enables the paper label, the paper combo and the custom-paper button for
// the long-page flag and the carrier-sheet modes, then the scanning area.
void EnablePaperSizeControls(bool longPage);
// Enables the scanning-area edits only while the area can be chosen: no long
// page, no automatic size (kinds 4 and 6), no overscan, no carrier-sheet mode
// and not the carrier-sheet label model.
void UpdateScanAreaControls();
// Widens a combo's drop-down list to its widest item + the average
// character width + 70 pixels (the combo is a QComboBox).
void FitComboDropWidth(void* combo);

// Fills the paper combo with the carrier-sheet sizes the model offers (34-36
// and, with automatic carrier-sheet detection, 37) and makes the working
// paper code one of them in the working record, the side stores and both
// carrier-sheet sets.
void FillCarrierSheetSizeCombo();
// Fills the paper-size combo of the dialog; writes the working custom sizes
// into the custom paper entries 0, 32 and 33 first.
void FillPaperSizeCombo();
// Loads the region of the current paper size into the working and side
// records and the multi-image slots.
void LoadScanAreaFromPaper();
// The four region values of the working record in the current unit, as text.
std::vector<std::string> ScanAreaValueTexts();
// Shows them in the dialog's edits.
void ShowScanAreaValues(CSourceDlg& dialog);
// The front slot's image information from the working settings.
void FillFrontImageInfo(TW_IMAGEINFO* info);
// The support library's version; 267 with 0.1 when none is bound.
WORD CheckSupportDllVersion(WORD* major, WORD* minor);

// The settings-template file object: the list of stored templates (1-99).
// Where and how templates are stored is not part of this build, so the list
// is empty and only template 0 (the current settings) can be chosen.
class CRztsFile {
public:
    // Prepares the (empty) template list; true.
    bool PrepareTemplateList();
    const std::vector<WORD>& Templates() const { return templates_; }

private:
    std::vector<WORD> templates_;
};
CRztsFile& SettingsTemplateFile();
// Prepares the template list; 0 when that fails.
int CallAppMemberHelper();
// The template choice: 0 the current settings, 1-99 a stored template;
// the number goes into every multi-image slot. False for a number not listed.
bool ChooseSettingsTemplate(WORD number);
