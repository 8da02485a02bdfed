// The resolution preset dialog (CResoDlg, dialog 212, "Resolution
// Setting"): the nine predefined resolutions (Best, Better, Normal for
// colour, grayscale and black and white) chosen from the resolutions of the
// model, opened from the main dialog's "..." beside "Predefi&ne"
// (command 148).
#pragma once

#include "platform/base/Types.h"

#include <vector>

class QDialog;
class QWidget;

enum ResoDlgControl : int {
    kCtlResoOk = 1,
    kCtlResoCancel = 2,
    kCtlResoDefault = 3,
    kCtlResoBestCaption = 1273,
    kCtlResoBetterCaption = 1274,
    kCtlResoNormalCaption = 1275,
    // Combos: Best colour, grayscale, black and white, then Better, Normal.
    kCtlResoBestColor = 1255,
};

// The flag of the main dialog's resolution combo that swaps 150 dpi for a
// remembered resolution; the preset dialog clears it on the models of
// scanner kinds other than 13 to 16.
extern WORD SubstituteResolutionFlag;

// The resolutions the dialog offers on the open model, in list order (no
// zero), for the current image-output mode.
std::vector<WORD> PresetResolutionList();

class CResoDlg {
public:
    // parent: the owner window (a QWidget), or null.
    explicit CResoDlg(void* parent);
    CResoDlg(const CResoDlg&) = delete;
    CResoDlg& operator=(const CResoDlg&) = delete;

    // Runs the dialog modally: IDOK (the presets stored into the working
    // record) or IDCANCEL (nothing stored).
    int DoModal();
    QDialog* Window() const { return window_; }

private:
    void FillCombos();
    // Selects the presets, each at most 400 in a multi-image combination;
    // `bestRow`: the Best row's presets also at most 600 otherwise (the
    // stored presets; the model's defaults are taken as they are).
    void SelectPresets(const WORD presets[9], bool bestRow);
    void OnDefault();
    void OnOK();

    void* parent_;
    QDialog* window_ = nullptr;
};

// The main dialog's command 148: the dialog, then the resolution controls
// refreshed after OK.
int RunResolutionPresetDialog(QWidget* owner);
