// The Image Filter page and the batch-detection dialog: the enabling of the
// edge-processing buttons by model and image kind, the STVQ controls, what
// Commit writes, and the answers of the batch-detection dialog that the
// sheet wait takes.
#include "ImagePageFixture.h"

#include "vazazu/scanctl/dialogs/ImageProcDlg.h"
#include "vazazu/scanctl/dialogs/JobControlDlg.h"
#include "vazazu/scanctl/scan/JobControl.h"

#include "platform/testsupport/WindowShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <functional>
#include <tuple>

using scanctltest::ImagePageTest;

namespace {

// Every test in this suite starts from the capability record set here. Tests that need another
// model change the record first and then open a new page, because the checks look at what a page
// shows once it has been created.
class ImageFilterPage : public ImagePageTest {
protected:
    void SetUp() override {
        ImagePageTest::SetUp();
        // Edge extraction, mirror, emphasis levels and smoothing.
        CurrentModelRecord.ImageFlags = 0x2 | 0x8 | 0x10 | 0x20;
        CurrentModelRecord.OptionBoard = 1;  // STVQ capable
    }
    // The caller owns the page. EXPECT is used because ASSERT returns void and would not compile
    // in a function with a return value, so a failed Create is recorded and the page is still
    // handed back.
    std::unique_ptr<CImageProcDlg> Open() {
        auto page = std::make_unique<CImageProcDlg>();
        EXPECT_TRUE(page->Create(host_.get()));
        return page;
    }
    static QRadioButton* Radio(CImagePage& p, int id) { return Ctl<QRadioButton>(p.Window(), id); }
    static bool Enabled(CImagePage& p, int id) { return Ctl<QWidget>(p.Window(), id)->isEnabled(); }
};

TEST_F(ImageFilterPage, ButtonsFollowTheModelAndTheImageKind) {
    auto page = Open();
    EXPECT_EQ(page->ImageKind(), 0);
    for (int id : {kCtlProcNone, kCtlProcHigh, kCtlProcSmoothing, kCtlProcEdgeExtract, kCtlProcMirror})
        EXPECT_TRUE(Enabled(*page, id)) << id;
    // isHidden reads the widget's own hide flag. isVisible would also depend on whether the parent
    // window is on screen.
    EXPECT_TRUE(Ctl<QLabel>(page->Window(), kCtlProcWarning)->isHidden());
    // Grayscale: every edge-processing button disabled.
    page->OnModeChanged(2);
    for (int id : {kCtlProcNone, kCtlProcHigh, kCtlProcMid, kCtlProcLow, kCtlProcSmoothing, kCtlProcEdgeExtract})
        EXPECT_FALSE(Enabled(*page, id)) << id;
    // Halftone: no edge extraction.
    page->OnModeChanged(1);
    EXPECT_TRUE(Enabled(*page, kCtlProcHigh));
    EXPECT_FALSE(Enabled(*page, kCtlProcEdgeExtract));
    page.reset();

    // Without the emphasis bit the emphasis buttons stay disabled for any image type.
    CurrentModelRecord.ImageFlags = 0x2 | 0x20;
    // Dropping 0x8 and 0x10 from the fixture's flags takes away the mirror button along with the
    // emphasis levels; the check after the loop covers it.
    CurrentModelRecord.OptionBoard = 0;
    page = Open();
    for (WORD kind : {0, 1, 3, 4}) {
        page->OnModeChanged(kind);
        for (int id : {kCtlProcNone, kCtlProcHigh, kCtlProcMid, kCtlProcLow}) EXPECT_FALSE(Enabled(*page, id)) << kind;
    }
    EXPECT_FALSE(Enabled(*page, kCtlProcMirror));
    // No STVQ capability: the warning icon instead of the variance.
    EXPECT_FALSE(Ctl<QLabel>(page->Window(), kCtlProcWarning)->isHidden());
    EXPECT_FALSE(Enabled(*page, kCtlProcVariance));
}

// The stored edge extraction of 1 loses to AutoBin and AutoMode both being 1: the page opens on
// None with that button disabled and the variance slider enabled.
TEST_F(ImageFilterPage, StvqReplacesEdgeExtractionAndHasItsRange) {
    WorkingParamEx.EdgeExtract = 1;
    WorkingParam.AutoBin = 1;
    WorkingParamEx.AutoMode = 1;
    WorkingParamEx.AutoBinVariance = 6;
    auto page = Open();
    EXPECT_TRUE(Radio(*page, kCtlProcNone)->isChecked());
    EXPECT_FALSE(Enabled(*page, kCtlProcEdgeExtract));
    EXPECT_TRUE(Enabled(*page, kCtlProcVariance));
    auto* slider = Ctl<QSlider>(page->Window(), kCtlProcVariance);
    EXPECT_EQ(slider->maximum(), 7);
    EXPECT_EQ(slider->value(), 6);
    // The edit must follow the slider at once, since no Commit runs in between.
    slider->setValue(2);
    EXPECT_EQ(Ctl<QLineEdit>(page->Window(), kCtlProcVarianceEdit)->text(), "2");
    page.reset();

    // The short range of the second filter word 1, and the floating slice.
    CurrentModelRecord.SeeCapable = 1;
    CurrentModelRecord.Reserved30 = 1;
    // The 6 used above would exceed the shorter maximum of 3, so the stored value is brought into
    // range before the page opens.
    WorkingParamEx.AutoBinVariance = 2;
    page = Open();
    EXPECT_EQ(Ctl<QSlider>(page->Window(), kCtlProcVariance)->maximum(), 3);
    EXPECT_EQ(Ctl<QLabel>(page->Window(), kCtlProcTitle)->text(), "Floating Slice");
    // QLabel::text() returns the mnemonic's ampersand too, so it belongs in the expected string.
    EXPECT_EQ(Ctl<QLabel>(page->Window(), kCtlProcVarianceLabel)->text(), "&Floating Slice Level:");
}

TEST_F(ImageFilterPage, CommitSplitsTheValueIntoItsBytes) {
    WorkingParamEx.OutlineEmphasis = 2;
    auto page = Open();
    EXPECT_TRUE(Radio(*page, kCtlProcMid)->isChecked());
    EXPECT_EQ(page->PackedValue(), 2u);
    // The rows run on one page and one record, so the zeros matter as much as the set values.
    // Smoothing must clear the emphasis of 2 stored at the start, edge extraction must clear the
    // smoothing of 1, and None must clear the 3 left by High.
    const struct {
        int id;
        WORD edge, smooth, emphasis;
    } cases[] = {{kCtlProcSmoothing, 0, 1, 0}, {kCtlProcEdgeExtract, 1, 0, 0}, {kCtlProcHigh, 0, 0, 3}, {kCtlProcNone, 0, 0, 0}};
    for (const auto& c : cases) {
        Radio(*page, c.id)->click();
        // Mirror is on for the High row only, so None also proves that Commit writes it back to 0.
        Ctl<QCheckBox>(page->Window(), kCtlProcMirror)->setChecked(c.id == kCtlProcHigh);
        page->Commit();
        // Unary plus passes a promoted copy instead of a reference to the field, so a failure
        // prints as a number.
        EXPECT_EQ(+WorkingParamEx.EdgeExtract, c.edge) << c.id;
        EXPECT_EQ(+WorkingParamEx.OutlineSmooth, c.smooth) << c.id;
        EXPECT_EQ(+WorkingParamEx.OutlineEmphasis, c.emphasis) << c.id;
        EXPECT_EQ(WorkingParamEx.Mirror, c.id == kCtlProcHigh ? 1 : 0);
    }
}

class BatchDetection : public ImagePageTest {};

TEST_F(BatchDetection, DialogAnswers) {
    // Clear and Ignore both end the dialog with IDOK; only the result member, 135 or 5, tells them
    // apart.
    for (const auto& [button, result, end] : {std::tuple{kCtlJobClear, 135u, plat::IDOK},
                                              std::tuple{kCtlJobIgnore, 5u, plat::IDOK},
                                              std::tuple{kCtlJobCancel, 2u, plat::IDCANCEL}}) {
        CJobControlDlg dialog(nullptr, button == kCtlJobClear);
        QString text, title;
        bool clearDefault = false;
        // Title, text and default button are read before the click, which ends the dialog, and are
        // compared after it returns.
        const int answer = dlgtest::RunDialog(dialog, [&](QDialog& d) {
            title = d.windowTitle();
            text = d.findChild<QLabel*>()->text();
            clearDefault = d.findChild<QPushButton*>("ctl135")->isDefault();
            if (button == kCtlJobClear) plat::test::TakeWindowShot(&d, "scanctl_batch_detection");
            d.findChild<QPushButton*>(QString("ctl%1").arg(button))->click();
        });
        EXPECT_EQ(answer, end);
        EXPECT_EQ(dialog.result, result);
        EXPECT_EQ(title, "Batch Detection");
        EXPECT_EQ(text, "Detect JobSeparation Sheet.");
        EXPECT_EQ(clearDefault, button == kCtlJobClear);
    }
}

// The separator sheet's outcome: fixed by the setting, or the user's choice.
TEST_F(BatchDetection, SeparatorSheetOutcomeBySetting) {
    // The answers use the dialog's own codes: 5 for Ignore, 135 for Clear and 2 for Cancel.
    EXPECT_EQ(ChooseJobSeparationOutcome(1, false, true), 5);    // A only
    EXPECT_EQ(ChooseJobSeparationOutcome(3, false, true), 135);  // both
    EXPECT_EQ(ChooseJobSeparationOutcome(4, true, true), 135);   // B with a restart pending
    EXPECT_EQ(ChooseJobSeparationOutcome(2, false, false), 5);   // no dialogs: by B
    EXPECT_EQ(ChooseJobSeparationOutcome(4, false, false), 135);
    // Setting 2 leaves it to the user: "&Ignore" is the default there.
    bool ignoreDefault = false;
    // Cancel is pressed rather than the default Ignore, so an outcome of 2 can't be mistaken for
    // the 5 that setting 2 gives without dialogs.
    const int outcome = dlgtest::WhileShown([] { return dlgtest::ShownDialog(QStringLiteral("dlg133")); },
                                            [&](QDialog& d) {
                                                ignoreDefault = d.findChild<QPushButton*>("ctl5")->isDefault();
                                                d.findChild<QPushButton*>("ctl2")->click();
                                            },
                                            [] { return ChooseJobSeparationOutcome(2, false, true); });
    EXPECT_EQ(outcome, 2);
    EXPECT_TRUE(ignoreDefault);
}

}  // namespace
