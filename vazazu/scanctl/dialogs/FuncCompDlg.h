// The compression page of the Option dialog (CFuncCompDlg, dialog 221, tab
// "Compression"): the scanner's hardware JPEG transfer and its quality
// level, available for the multi-level reads the model compresses.
#pragma once

#include "vazazu/scanctl/dialogs/FuncPage.h"

enum FuncCompControl : int {
    kCtlJpegTransfer = 1264,
    kCtlJpegQuality = 1265,
    kCtlJpegQualityText = 1266,
    kCtlJpegColorNote = 1268,
    kCtlJpegHighCompression = 1269,
    kCtlJpegHighQuality = 1270,
    kCtlJpegIcon = 1271,
    kCtlJpegQualityLabel = 1272,
};

// The quality the page committed last (percent; 75 at first).
extern WORD lastJpegQuality;

class CFuncCompDlg : public CFuncPage {
public:
    CFuncCompDlg() : CFuncPage(221) {}

    BOOL OnInitDialog() override;
    void Commit();
    // A tab change: the rotation page's choices in a copy of the working
    // records decide whether the JPEG controls are available.
    void RefreshFromRotation(const ImageSlotParam& slot, const ImageSlotParamEx& ext, int detection, int priority);

    // The handlers.
    void OnJpegClicked();
    void OnQualityMoved();

    // The multi-level tests of the compression: the job and cache page's
    // test with this page's priority, and its variant that knows the
    // detection kind of the rotation page.
    bool ReadsMultiLevelImageForJpeg(const ImageSlotParamEx& ext, const ImageSlotParam& slot) const;
    bool ReadsMultiLevelImageForJpegWithDetection(const ImageSlotParamEx& ext, const ImageSlotParam& slot) const;

protected:
    void BuildControls(QWidget& page) override;

private:
    void EnableAll(bool enabled);
    void ApplyJpegClickRule();

    int detection_ = 0, priority_ = 0;
};
