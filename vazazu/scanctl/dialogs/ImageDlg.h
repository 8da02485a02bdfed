// The advanced image dialog (CImageDlg, dialog 132 "Advance"), opened by
// the main dialog for the slot being edited: an image-mode combo and a tab
// control over the image pages (Gray, Image Filter, TVQ, Color, Quality).
// It decides which tabs a mode shows, checks and applies image-mode changes
// (also to the stored front and back records), commits the pages on OK in a
// fixed order, restores the working records on Cancel, resets the pages to
// the defaults on request and maps F1 to help topics.
#pragma once

#include "platform/base/Types.h"

#include <array>
#include <memory>
#include <string>

class CIComboBoxEx;
class CITabCtrl;
class CImageDensityDlg;
class CImageEmpDlg;
class CImageOpt1Dlg;
class CImagePage;
class CImageProcDlg;
class CImageTvq;
class CImageTvq3;
class QDialog;
class QLabel;
class QWidget;
struct ImageSlotParam;
struct ImageSlotParamEx;

enum ImageDlgControl : int {
    kCtlImageDlgHelp = 506,
    kCtlImageDlgDefault = 147,
    kCtlImageDlgTabs = 296,
    kCtlImageDlgMode = 1217,
    kCtlImageDlgBinaryLabel = 1158,
    kCtlImageDlgHiddenCombo = 231,
};

// Page indexes (item parameters of the tabs).
enum ImagePageIndex : int { kPageGray = 0, kPageFilter = 1, kPageTvq = 2, kPageColor = 3, kPageQuality = 4 };

// The image-mode codes of the combo.
enum ImageModeCode : int {
    kModeBlackWhite = 0,
    kModeHalftone = 1,
    kModeGrayscale = 2,
    kModeSee = 3,
    kModeAutoSeparation = 4,
    kModeColor24 = 5,
    kModeColor256 = 6,
    kModeColor8 = 7,
    kModeGray4 = 8,
};

// The main dialog's record that the application limited ICAP_PIXELTYPE,
// ICAP_BITDEPTHREDUCTION or ICAP_BITDEPTH; refreshed from the support library.
extern int CapLimitFlag;
void RefreshCapLimitFlag();

class CImageDlg {
public:
    // parent: the main dialog's window (or null); resolutionFlag: 0 when the
    // main dialog's resolution is the custom one.
    CImageDlg(void* parent, int resolutionFlag);
    ~CImageDlg();
    CImageDlg(const CImageDlg&) = delete;
    CImageDlg& operator=(const CImageDlg&) = delete;

    // Runs the dialog modally: IDOK after the pages were committed, IDCANCEL
    // after the working records were restored (at once when no window can
    // be made on this thread).
    int DoModal();
    QDialog* Window() const { return window_; }

    // The handlers of the dialog's controls.
    void OnImageModeChange();
    void OnOK();
    void OnCancel();
    void OnDefault();
    // TCN_SELCHANGING: false when the change is refused (with message 4002).
    bool OnTabChanging();
    void OnTabChanged();
    // F1 or the Help button on a control: the topic the help entry is asked for.
    void OnHelp(int controlId);
    // A page's notification (code 1: a refused change).
    void OnNotify(int code);

    // The warning box of the dialog (message and code suffix, the driver's
    // caption); nothing while the message switch is off.
    void ShowWarning(uint32_t messageId);

    // What the dialog shows.
    int SelectedMode() const { return selectedMode_; }
    std::string Title() const;
    std::string BinaryLabel() const;
    // The help topic of a control (the Color page's tab decides for its rows).
    DWORD HelpTopicFor(int controlId) const;
    CImageDensityDlg* GrayPage() const { return gray_.get(); }
    CImageProcDlg* FilterPage() const { return filter_.get(); }
    CImageTvq* TvqPage() const { return tvq_.get(); }
    CImageTvq3* Tvq3Page() const { return tvq3_.get(); }
    CImageOpt1Dlg* ColorPage() const { return color_.get(); }
    CImageEmpDlg* QualityPage() const { return quality_.get(); }
    // The page of a page index (the model kind picks the threshold page).
    CImagePage* Page(int index) const;

private:
    void OnInitDialog();
    // The six pages (null entries before they are made).
    std::array<CImagePage*, 6> AllPages() const;
    void CreatePages();
    void DestroyPages();
    void FillImageModeCombo();
    void RefreshBinaryLabel();
    void BuildTabs();
    void ShowPage(int index);
    void CommitPages();
    // The check of a new mode: the message id that refuses it, else 0.
    uint32_t CheckImageMode(int mode) const;
    void ApplyImageMode(int mode);
    bool GrayPageRefuses();
    bool PageVisible(const CImagePage* page) const;
    bool ThresholdPageIsReduced() const;

    void* parent_;
    int resolutionFlag_;
    QDialog* window_ = nullptr;
    std::unique_ptr<CIComboBoxEx> modeCombo_;
    std::unique_ptr<CITabCtrl> tabs_;
    QLabel* binaryLabel_ = nullptr;
    QWidget* pageArea_ = nullptr;
    // The values kept across image-mode changes.
    struct Stash {
        int emphasis = 0;
        DWORD filter = 0;  // the Image Filter page's packed value
    } stash_;
    DWORD filterBytesAtFill_ = 0;
    int srgbStash_ = 0;
    WORD previousImageMode_ = 0;
    int selectedMode_ = 0;
    std::unique_ptr<CImageDensityDlg> gray_;
    std::unique_ptr<CImageProcDlg> filter_;
    std::unique_ptr<CImageTvq> tvq_;
    std::unique_ptr<CImageTvq3> tvq3_;
    std::unique_ptr<CImageOpt1Dlg> color_;
    std::unique_ptr<CImageEmpDlg> quality_;
    WORD editedSlot_ = 0;
    std::unique_ptr<ImageSlotParam> snapshot_;
    std::unique_ptr<ImageSlotParamEx> snapshotEx_;
    bool changingTabs_ = false;
    int shownTab_ = -1;
};
