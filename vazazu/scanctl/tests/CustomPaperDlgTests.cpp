// The custom paper size and long-page size dialogs: the typed values in
// each unit against the model's limits and overrides, the scroll bars in
// step with the edits, the refusals of OK and what they leave on screen,
// and the main dialog's long-page command storing the accepted size.
#include "vazazu/scanctl/dialogs/CustomPaperDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/HtmlHelp.h"
#include "vazazu/scanctl/core/DsModule.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QImage>
#include <QScrollBar>

namespace {

using dlgtest::Find;
using dlgtest::Press;
using dlgtest::Type;

class CustomSize : public dlgtest::DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        CurrentModelRecord.BufferMode = 0;  // row {1200, 1200, 10200, 16800}
    }
    // Temporarily replaces a row of the paper-limit table.
    void SetRow(WORD index, MaxSizeRow row) {
        saved_.push_back({index, MaxSizeOfType(index)});
        MaxSizeOfType(index) = row;
    }
    void TearDown() override {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) MaxSizeOfType(it->first) = it->second;
        DialogState::TearDown();
    }
    std::vector<std::pair<WORD, MaxSizeRow>> saved_;
};

struct EditCase {
    WORD unit;
    bool isLength;
    const char* text;
    int message;  // 0: accepted
    DWORD size;
};

TEST_F(CustomSize, TypedValuesInEveryUnit) {
    const EditCase cases[] = {
        {0, false, "8.5", 0, 102000},     // 8.5 x 1000 x 12
        {0, false, "8.501", 4002, 0},     // above 10200 x 10
        {0, false, "0.999", 4002, 0},     // below the 1-inch minimum
        {0, true, "14", 0, 168000},
        {1, false, "216", 0, 102000},     // the rounded maximum gives the maximum itself
        {1, false, "215", 0, 101568},     // 215 x 10000 / 254 x 12
        {1, false, "217", 4002, 0},
        {1, false, "26", 0, 12000},       // the rounded-up minimum gives the minimum itself
        {1, false, "25", 4002, 0},
        {1, false, "", 4001, 0},
        {1, false, "2.5", 4001, 0},
        {2, false, "2550", 0, 102000},    // 2550 x 1000 / 300 x 12
        {2, true, "4200", 0, 168000},     // the length in pixels also counts at X
        {2, false, "2551", 4002, 0},
        {2, false, "x", 4001, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " unit " + std::to_string(c.unit));
        WorkingParam.Unit = c.unit;
        CCustomPaperDlg dialog(nullptr);
        dialog.PrepareLimits();
        DWORD size = 0;
        EXPECT_EQ(dialog.ValidateEdit(c.text, c.isLength, &size), c.message);
        if (c.message == 0) { EXPECT_EQ(size, c.size); }
    }
}

// The model overrides of the maxima, by model index and paper source.
TEST_F(CustomSize, ModelOverridesOfTheMaxima) {
    SetRow(15, {1200, 1200, 9000, 15000});
    SetRow(16, {1200, 1200, 9500, 15500});
    SetRow(19, {1200, 1200, 11000, 17000});
    SetRow(20, {1200, 1200, 11500, 17500});
    SetRow(22, {1200, 1200, 12000, 18000});
    SetRow(23, {1200, 1200, 8000, 12000});
    SetRow(26, {1200, 1200, 7000, 11000});
    SetRow(27, {1200, 1200, 12500, 18500});
    struct Case {
        WORD index;
        WORD flatbed;
        BYTE option;
        bool longPage;
        DWORD maxWidth, maxLength, barWidth, barLength;
    } cases[] = {
        {19, 0, 0, false, 90000, 150000, 9000, 15000},
        {19, 0, 0, true, 90000, 170000, 9000, 17000},
        {20, 1, 0x40, false, 80000, 120000, 8000, 12000},
        // Validation keeps the model's row, the bars end at row 26 or 16.
        {20, 1, 0, false, 70000, 110000, 7000, 11000},  // the flatbed row 26 is the effective row itself
        {20, 0, 0, false, 115000, 175000, 9500, 15500},
        {20, 0, 0, true, 95000, 175000, 9500, 17500},
        {22, 1, 0, false, 95000, 120000, 9500, 12000},
        {22, 0, 0, false, 95000, 155000, 9500, 15500},
        {27, 0, 0, false, 90000, 150000, 9000, 15000},
        {27, 0, 0, true, 95000, 185000, 9500, 18500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + (c.longPage ? " long" : "") + (c.flatbed ? " flatbed" : ""));
        CurrentModelRecord.BufferMode = c.index;
        CurrentModelRecord.CapabilityWord3 = c.option;  // its low byte is the option byte
        WorkingParam.PaperSupply = c.flatbed;
        CCustomPaperDlg paper(nullptr);
        CCustomLongPageDlg longPage(nullptr);
        CCustomSizeDlgBase& dialog = c.longPage ? static_cast<CCustomSizeDlgBase&>(longPage) : paper;
        dialog.PrepareLimits();
        EXPECT_EQ(dialog.Limits().maxWidth, c.maxWidth);
        EXPECT_EQ(dialog.Limits().maxLength, c.maxLength);
        EXPECT_EQ(dialog.Limits().barMaxWidth, c.barWidth);
        EXPECT_EQ(dialog.Limits().barMaxLength, c.barLength);
    }
}

// Carrier-sheet mode 3 checks the custom paper against 8.5 x 11.693 inches
// and ends its length bar at 14031; the long page keeps the model's row.
TEST_F(CustomSize, CarrierSheetModeThreeLimitsTheCustomPaper) {
    CurrentModelRecord.BufferMode = 9;  // an A3-class row
    CurrentModelRecord.CapabilityWord3 = 0x100000;
    WorkingParam.CombineMode = 3;
    CCustomPaperDlg paper(nullptr);
    paper.PrepareLimits();
    EXPECT_EQ(paper.Limits().maxWidth, 102000u);
    EXPECT_EQ(paper.Limits().maxLength, 140316u);
    EXPECT_EQ(paper.Limits().barMaxLength, 14031u);
    CCustomLongPageDlg longPage(nullptr);
    longPage.PrepareLimits();
    EXPECT_EQ(longPage.Limits().maxWidth, MaxSizeOfType(9).width * 10);
    // Without the option bit, with another carrier-sheet word or with the
    // flatbed the custom paper keeps the model's row and bar end.
    const MaxSizeRow& row = MaxSizeOfType(9);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        CurrentModelRecord.CapabilityWord3 = c == 0 ? 0 : 0x100000;
        WorkingParam.CombineMode = c == 1 ? 2 : 3;
        WorkingParam.PaperSupply = c == 2 ? 1 : 0;
        CCustomPaperDlg other(nullptr);
        other.PrepareLimits();
        EXPECT_EQ(other.Limits().maxLength, row.length * 10);
        EXPECT_EQ(other.Limits().barMaxLength, row.length);
    }
}

// A long page's length in inches may lie up to 8 units above the maximum
// (taken as the maximum); further above it is refused.
TEST_F(CustomSize, LongPageLengthJustAboveTheMaximumIsTheMaximum) {
    CurrentModelRecord.BufferMode = 3;
    SetRow(3, {1200, 1200, 10200, 40798});
    CCustomLongPageDlg dialog(nullptr);
    dialog.PrepareLimits();
    DWORD size = 0;
    EXPECT_EQ(dialog.ValidateEdit("33.999", true, &size), 0);  // 407988: 8 above
    EXPECT_EQ(size, 407980u);
    EXPECT_EQ(dialog.ValidateEdit("34.000", true, &size), 4002);  // 408000: 20 above
    CCustomPaperDlg paper(nullptr);
    paper.PrepareLimits();
    EXPECT_EQ(paper.ValidateEdit("33.999", true, &size), 4002);  // not on the custom paper
}

// The opening positions and ranges of the bars per unit, and the edits that
// show them.
TEST_F(CustomSize, BarsAtOpeningPerUnit) {
    struct Case {
        WORD unit;
        DWORD width;
        int minimum, maximum, position, line, page;
        const char* text;
    } cases[] = {
        {0, 102000, 1200, 10200, 10200, 12, 600, " 8.500"},  // "%6.3f"
        {0, 99000, 1200, 10200, 9900, 12, 600, " 8.250"},
        {1, 102000, 26, 216, 216, 1, 10, "216"},
        {1, 1000, 26, 216, 26, 1, 10, "26"},                 // at least 26 mm
        {2, 102000, 300, 2550, 2550, 1, 10, "2550"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        WorkingParam.Unit = c.unit;
        CCustomPaperDlg dialog(nullptr);
        dialog.width = c.width;
        dialog.length = 140316;
        const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
            auto* bar = Find<QScrollBar>(&d, kCtlWidthBar);
            EXPECT_EQ(bar->minimum(), c.minimum);
            EXPECT_EQ(bar->maximum(), c.maximum);
            EXPECT_EQ(bar->value(), c.position);
            EXPECT_EQ(bar->singleStep(), c.line);
            EXPECT_EQ(bar->pageStep(), c.page);
            EXPECT_EQ(Find<QLineEdit>(&d, kCtlWidthEdit)->text().toStdString(), c.text);
            EXPECT_EQ(Find<QLabel>(&d, kCtlWidthUnit)->text().toStdString(),
                      c.unit == 0 ? "inch" : c.unit == 1 ? "mm" : "pixel");
            EXPECT_EQ(bar->property("rightArrowEnabled").toBool(), c.position < c.maximum);
            EXPECT_EQ(bar->property("leftArrowEnabled").toBool(), c.position > c.minimum);
        });
        EXPECT_EQ(result, plat::IDCANCEL);
    }
}

// The bar writes the edit; a valid typed value moves the bar, an invalid one
// leaves it; a millimetre edit drops letters.
TEST_F(CustomSize, EditsAndBarsStayInStep) {
    WorkingParam.Unit = 1;
    CCustomPaperDlg dialog(nullptr);
    dialog.width = 102000;
    dialog.length = 168000;
    dlgtest::RunDialog(dialog, [&](QDialog& d) {
        auto* bar = Find<QScrollBar>(&d, kCtlWidthBar);
        auto* edit = Find<QLineEdit>(&d, kCtlWidthEdit);
        bar->triggerAction(QScrollBar::SliderPageStepSub);
        EXPECT_EQ(edit->text(), "206");
        EXPECT_TRUE(bar->property("rightArrowEnabled").toBool());
        bar->triggerAction(QScrollBar::SliderToMinimum);
        EXPECT_EQ(edit->text(), "26");
        EXPECT_FALSE(bar->property("leftArrowEnabled").toBool());
        // The arrow that is off is drawn so: the left end at the minimum
        // differs from the left end once the bar has left it.
        const QImage atMinimum = bar->grab().toImage();
        const int end = bar->height();
        ASSERT_GT(bar->width(), 3 * end);
        Type(edit, "100");
        EXPECT_EQ(bar->value(), 100);
        EXPECT_TRUE(bar->property("leftArrowEnabled").toBool());
        EXPECT_NE(bar->grab().toImage().copy(0, 0, end, end), atMinimum.copy(0, 0, end, end));
        EXPECT_EQ(edit->text(), "100");
        Type(edit, "300");  // refused: the bar stays
        EXPECT_EQ(bar->value(), 100);
        edit->setText("12");
        edit->setCursorPosition(2);
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(edit, &letter);
        EXPECT_EQ(edit->text(), "12");
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
        QApplication::sendEvent(edit, &digit);
        EXPECT_EQ(edit->text(), "123");
    });
}

// OK of the custom paper: a refused edit keeps the dialog with the edit
// selected; a size over 11 x 16.535 inches needs the large-size variant;
// the accepted size and name go back to the caller.
TEST_F(CustomSize, OkRefusesTooLargeAPaperAndKeepsTheDialog) {
    CurrentModelRecord.BufferMode = 9;  // A3-class: 14034 x 20400
    CCustomPaperDlg dialog(nullptr);
    dialog.width = 102000;
    dialog.length = 132000;
    dialog.name = "Invoice";
    bool open = false, lengthFocused = false, selected = false;
    const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
        Type(Find<QLineEdit>(&d, kCtlWidthEdit), "11.5");
        Type(Find<QLineEdit>(&d, kCtlLengthEdit), "17");
        Press(&d, kCtlSizeOk);
        auto* length = Find<QLineEdit>(&d, kCtlLengthEdit);
        open = d.isVisible();
        lengthFocused = d.focusWidget() == length;
        selected = length->selectedText() == length->text();
        plat::test::TakeWindowShot(&d, "scanctl_custom_paper_size");
        Type(length, "16");
        Find<QLineEdit>(&d, kCtlPaperName)->setText("Invoice A");
        Press(&d, kCtlSizeOk);
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(lengthFocused);
    EXPECT_TRUE(selected);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Shown("The maximum scanning size is 11.000 x 16.535 inch."));
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(dialog.width, 138000u);
    EXPECT_EQ(dialog.length, 192000u);
    EXPECT_EQ(dialog.name, "Invoice A");
}

TEST_F(CustomSize, RefusedWidthInPixelsNamesTheLimitsAndSelectsTheWidth) {
    WorkingParam.Unit = 2;
    CCustomPaperDlg dialog(nullptr);
    dialog.width = 102000;
    dialog.length = 132000;
    bool widthFocused = false;
    const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
        Type(Find<QLineEdit>(&d, kCtlWidthEdit), "9999");
        Press(&d, kCtlSizeOk);
        widthFocused = d.focusWidget() == Find<QLineEdit>(&d, kCtlWidthEdit);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_TRUE(widthFocused);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Shown("Input value is not acceptable."));
    EXPECT_EQ(dialog.width, 102000u);  // unchanged
    // The pixel form of the size limit carries X x 11 and X x 16.53.
    CurrentModelRecord.BufferMode = 9;
    plat::ClearShownMessageBoxes();
    CCustomPaperDlg large(nullptr);
    large.width = 102000;
    large.length = 132000;
    dlgtest::RunDialog(large, [&](QDialog& d) {
        Type(Find<QLineEdit>(&d, kCtlWidthEdit), "3450");
        Type(Find<QLineEdit>(&d, kCtlLengthEdit), "5100");
        Press(&d, kCtlSizeOk);
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Shown("The maximum scanning size is 3300 x 495"));  // X x 11, trunc(X x 16.53)
}

// The long page above the model's threshold resolution: a length over the
// variant's limit is refused (4069 on models with feature bit 0x4000); in
// millimetres a length within the rounding of the limit is the limit.
TEST_F(CustomSize, LongPageAboveTheThresholdResolution) {
    // The length variant 0x80000 limits long pages to 40800; the extra-long
    // length lets the edit take more.
    CurrentModelRecord.BufferMode = 3;
    CurrentModelRecord.BufferSizeValue = 0x80000;
    WorkingParam.LongLongPageLength = 72000;
    CurrentModelRecord.MemoryTable[2] = 1;
    CurrentModelRecord.MemoryTable[3] = 200;
    struct Case {
        WORD unit;
        DWORD flags;
        const char* length;
        int result;
        const char* message;
        DWORD stored;
    } cases[] = {
        {0, 0, "30", plat::IDOK, nullptr, 360000},
        {0, 0, "35", plat::IDCANCEL, "The document length is too long for this resolution.", 0},
        {0, 0x4000, "35", plat::IDCANCEL, "Lower the resolution", 0},
        {1, 0, "864", plat::IDOK, nullptr, 408000},  // the rounded maximum in mm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        plat::ClearShownMessageBoxes();
        WorkingParam.Unit = c.unit;
        CurrentModelRecord.MaintenanceFlags = c.flags;
        CCustomLongPageDlg dialog(nullptr);
        dialog.width = 102000;
        dialog.length = 200000;
        const int result = dlgtest::RunDialog(dialog, [&](QDialog& d) {
            Type(Find<QLineEdit>(&d, kCtlLengthEdit), c.length);
            Press(&d, kCtlSizeOk);
        });
        EXPECT_EQ(result, c.result);
        if (c.message) { EXPECT_TRUE(Shown(c.message)); }
        if (c.result == plat::IDOK) { EXPECT_EQ(dialog.length, c.stored); }
    }
}

TEST_F(CustomSize, LabelsShowTheirMnemonics) {
    CCustomPaperDlg paper(nullptr);
    dlgtest::RunDialog(paper, [](QDialog& d) {
        EXPECT_EQ(dlgtest::LabelsShowingAmpersands(&d), std::vector<std::string>{});
        EXPECT_EQ(d.findChildren<QLabel*>().front()->buddy(), Find<QLineEdit>(&d, kCtlWidthEdit));
    });
    CCustomLongPageDlg longPage(nullptr);
    dlgtest::RunDialog(longPage, [](QDialog& d) { EXPECT_EQ(dlgtest::LabelsShowingAmpersands(&d), std::vector<std::string>{}); });
}

TEST_F(CustomSize, HelpOpensTheDialogsTopic) {
    const std::string help = plat::test::MakeTempDir("sizehelp") + "/kvrtw32.chm";
    plat::test::WriteFile(help, "help");
    const std::string savedHelp = ScanctlModule().helpPath;
    ScanctlModule().helpPath = help;
    plat::ClearOpenedHelpFiles();
    CCustomLongPageDlg dialog(nullptr);
    dlgtest::RunDialog(dialog, [&](QDialog& d) { Press(&d, kCtlSizeHelp); });
    ScanctlModule().helpPath = savedHelp;
    const auto requests = plat::OpenedHelpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, plat::HH_HELP_CONTEXT);
    EXPECT_EQ(requests[0].data, 67646u);
}

// Choosing a long-page scan type in the main dialog opens the long-page
// dialog: OK stores its size in the working and side records and the long
// page is chosen; Cancel puts the previous scan type back.
TEST_F(CustomSize, LongPageScanTypeAsksForTheLongPageSize) {
    WorkingParam.LongPageWidth = 0;
    WorkingParam.CustomWidth = 102000;  // the width shown when no long-page width is set
    WorkingParam.LongPageLength = 200000;
    CurrentModelRecord.BufferMode = 3;
    SetRow(3, {1200, 1200, 10200, 40800});
    ASSERT_TRUE(CSourceDlg::Instance().Create());
    CSourceDlg::Instance().RefreshAfterChange(1, 0);
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    auto* scanType = Find<QComboBox>(window, kCtlScanType);
    ASSERT_NE(scanType, nullptr);
    QString widthShown;
    auto choose = [&](int type, const std::function<void(QDialog&)>& drive) {
        dlgtest::WhileShown([] { return dlgtest::ShownDialog("dlg151"); }, drive, [&] {
            scanType->setCurrentIndex(scanType->findData(type));
            return 0;
        });
    };
    choose(3, [&](QDialog& d) { Press(&d, kCtlSizeCancel); });
    EXPECT_EQ(scanType->currentData().toUInt(), 0u);
    EXPECT_EQ(+WorkingParam.LongPage, 0);
    EXPECT_EQ(+WorkingParam.LongPageLength, 200000u);

    choose(3, [&](QDialog& d) {
        widthShown = Find<QLineEdit>(&d, kCtlWidthEdit)->text();
        plat::test::TakeWindowShot(&d, "scanctl_long_page_size");
        Type(Find<QLineEdit>(&d, kCtlLengthEdit), "25");
        Press(&d, kCtlSizeOk);
    });
    EXPECT_EQ(widthShown, " 8.500");
    EXPECT_EQ(scanType->currentData().toUInt(), 3u);
    EXPECT_EQ(+WorkingParam.LongPage, 1);
    EXPECT_EQ(+WorkingParam.LongPageWidth, 102000u);
    EXPECT_EQ(+WorkingParam.LongPageLength, 300000u);
    EXPECT_EQ(+FrontSideStore.param.LongPageLength, 300000u);
    EXPECT_EQ(+BackSideStore.param.LongPageLength, 300000u);
    CSourceDlg::Instance().Destroy();
}

}  // namespace
