// The dropout colour dialog offscreen: tabs, enabling, typed and picked
// colours, the slider, sample pictures and the preview that follows them.
#include "companions/luttool/DropoutDlg.h"
#include "companions/luttool/LibraryState.h"
#include "companions/luttool/LutRecords.h"
#include "companions/luttool/LutUtil.h"
#include "companions/luttool/tests/LutDialogSupport.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Drives the dialog through its own controls, found by number, and checks what follows in the
// sheets' fields, the two preview images, the recorded message boxes and the colour values handed
// back. Open makes a dialog ready for use, while tests of the start-up order or of the modal run
// build their own. For picking, FindPixel searches the picture preview for a colour and InDialog
// turns that point into one ClickAt can send to the dialog. The library state and the list of
// message boxes outlive a dialog, so the fixture resets them between tests.
class DropoutDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        plat::ClearShownMessageBoxes();
        LutLibraryState() = LibraryState{};
    }
    void TearDown() override { LutLibraryState() = LibraryState{}; }

    // A shown, initialised dialog.
    std::unique_ptr<CDropoutDlg> Open(int count, const LutBlock* block = nullptr) {
        // The stored block goes in before InitDialog, and events are processed after show so that
        // tests meet a dialog already laid out.
        auto dlg = std::make_unique<CDropoutDlg>(count);
        if (block) dlg->ApplyLutParams(block);
        dlg->InitDialog();
        dlg->show();
        QApplication::processEvents();
        return dlg;
    }
    static QLineEdit* Edit(CDropoutSheet* s, int id) { return static_cast<QLineEdit*>(s->Control(id)); }
    static QCheckBox* Box(CDropoutSheet* s, int id) { return static_cast<QCheckBox*>(s->Control(id)); }
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& b : plat::ShownMessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    // Where the preview shows a colour: the first point of the picture
    // preview whose pixel is close to it.
    static QPoint FindPixel(const CDropoutDlg& dlg, QColor c) {
        const QImage& img = dlg.PicturePreview();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                // The three channel differences are summed: 10, 10 and 9 give 29 and match, 10
                // each give 30 and do not. Without a match the result is (-1, -1), which callers
                // can test for.
                if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 30)
                    return {x, y};
            }
        return {-1, -1};
    }
    static QPoint InDialog(const CDropoutDlg& dlg, QPoint previewPoint) {
        // ClickAt delivers the event straight to the dialog, so the point must be in the dialog's
        // coordinates and not in those of the preview widget.
        return dlg.findChild<QWidget*>("ctl1017")->mapTo(&dlg, previewPoint);
    }
    static int WhitePixels(const QImage& img) {
        int n = 0;
        // qGray weighs the channels and rounds down, so 255 comes out for pure white alone; the
        // near-white paper (250, 250, 245) is not counted.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) == 255;
        return n;
    }
};

TEST_F(DropoutDlgTest, OneColourShowsOneTabWithDropoutFixed) {
    auto dlg = Open(1);
    auto* tabs = dlg->findChild<QTabBar*>("ctl1024");
    ASSERT_EQ(1, tabs->count());
    EXPECT_EQ("Color 1", tabs->tabText(0).toStdString());
    EXPECT_TRUE(Box(dlg->Sheet(0), 1022)->isChecked());
    // With a single colour the box is checked and locked, so the user cannot switch off the only
    // dropout.
    EXPECT_FALSE(Box(dlg->Sheet(0), 1022)->isEnabled());
    EXPECT_EQ(CDropoutDlg::kPreviewWidth, dlg->PicturePreview().width());
    EXPECT_EQ(CDropoutDlg::kPreviewHeight, dlg->DropoutPreview().height());
    plat::test::TakeWindowShot(dlg.get(), "luttool_dropout_dialog");
}

TEST_F(DropoutDlgTest, ClearingDropoutDisablesTheTabAndDropsItsColourFromThePreview) {
    LutBlock block{};
    // The values are red, green, blue, priority black, sensitivity and dropout. The first colour
    // must leave the sample alone, or the white pixels counted below could not be put down to the
    // second.
    block.params[0] = {250, 250, 250, 1, 15, 1};  // a near-white first colour drops nothing of the sample
    block.params[1] = {40, 200, 70, 0, 30, 1};    // blue (the stamp)
    auto dlg = Open(3, &block);
    auto* tabs = dlg->findChild<QTabBar*>("ctl1024");
    EXPECT_EQ("Color 3", tabs->tabText(2).toStdString());
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(dlg->Sheet(1), dlg->VisibleSheet());
    // Counted while blue still drops out, as the base for the comparison after the click.
    const int whiteWithBlue = WhitePixels(dlg->DropoutPreview());
    Box(dlg->Sheet(1), 1022)->click();
    QApplication::processEvents();
    // Counts the disabled controls among the 19 listed, so one left enabled fails the test. The
    // dropout box 1022 is not in the list.
    int disabled = 0;
    for (int id : {1026, 1027, 1003, 1006, 1028, 1004, 1007, 1029, 1005, 1008, 1030, 1031, 1014, 1032, 1011, 1033,
                   1012, 1034, 1023})
        disabled += !dlg->Sheet(1)->Control(id)->isEnabled();
    EXPECT_EQ(19, disabled);
    // The stamp is visible again once its colour no longer drops out, so more than 100 pixels must
    // have stopped being white.
    EXPECT_LT(WhitePixels(dlg->DropoutPreview()), whiteWithBlue - 100);
    LUT_PARAM params[3];
    dlg->CollectLutParams(params);
    EXPECT_EQ(0u, uint32_t(params[1].dropout));
    EXPECT_EQ(1u, uint32_t(params[0].dropout));
}

TEST_F(DropoutDlgTest, OperationPanelKeepsPriorityBlackDisabled) {
    for (bool panel : {true, false}) {
        // Set before the dialog is opened, so that it is built under this state.
        LutLibraryState().operationPanel = panel;
        LutBlock block{};
        // Dropout is on for all three colours; a tab with dropout off disables 1014 anyway, which
        // would hide the effect of the panel.
        for (auto& p : block.params) p = {10, 20, 30, 1, 20, 1};
        auto dlg = Open(3, &block);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(!panel, Box(dlg->Sheet(i), 1014)->isEnabled()) << panel << " tab " << i;
            EXPECT_TRUE(dlg->Sheet(i)->Control(1003)->isEnabled());
        }
    }
}

TEST_F(DropoutDlgTest, TypingAndTheSliderUpdateSwatchTextAndPreview) {
    auto dlg = Open(1);
    CDropoutSheet* s = dlg->Sheet(0);
    const QImage before = dlg->DropoutPreview();
    // Each setText signals a change as typing does, so the swatch and preview must follow without
    // a button being pressed.
    Edit(s, 1003)->setText("40");
    Edit(s, 1004)->setText("70");
    Edit(s, 1005)->setText("200");
    EXPECT_EQ(QColor(40, 70, 200), static_cast<CColorBox*>(s->Control(1023))->Color());
    EXPECT_NE(before, dlg->DropoutPreview());  // the blue stamp turns white
    auto* slider = static_cast<QSlider*>(s->Control(1011));
    const QImage narrow = dlg->DropoutPreview();
    // Moving the slider must reach three places: the edit 1012, the sheet's sensitivity and the
    // dropout preview.
    slider->setValue(90);
    EXPECT_EQ("90", Edit(s, 1012)->text().toStdString());
    EXPECT_EQ(90, s->sensitivity);
    EXPECT_NE(narrow, dlg->DropoutPreview());
    // The up-down control steps the edit.
    s->Control(1007)->findChild<QToolButton*>("up")->click();
    EXPECT_EQ(71, s->green);
    // A value out of range is refused in the class library's words.
    Edit(s, 1003)->setText("300");
    // The refused 300 leaves the field at the 40 typed earlier.
    EXPECT_EQ(40, s->red);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ("Please enter an integer between 0 and 255.", BoxTexts().back());
}

TEST_F(DropoutDlgTest, PickingTakesColoursAndRefusesGrey) {
    auto dlg = Open(1);
    CDropoutSheet* s = dlg->Sheet(0);
    const QPoint green = FindPixel(*dlg, QColor(60, 200, 90));
    const QPoint paper = FindPixel(*dlg, QColor(250, 250, 245));
    // FindPixel gives -1 when the sample lacks the colour; stopping here keeps the clicks from
    // landing at a meaningless point.
    ASSERT_GE(green.x(), 0);
    ASSERT_GE(paper.x(), 0);
    ClickAt(dlg.get(), InDialog(*dlg, green));
    // Hue 138: red is cleared.
    EXPECT_EQ(0, s->red);
    EXPECT_EQ(200, s->green);
    EXPECT_EQ(90, s->blue);
    EXPECT_EQ("200", Edit(s, 1004)->text().toStdString());
    ClickAt(dlg.get(), InDialog(*dlg, paper));
    // One box after two clicks shows that the green pick raised none and the paper pick raised
    // one.
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ("This color cannot be selected.\n Please choose again.", BoxTexts()[0]);
    EXPECT_EQ("Error", plat::ShownMessageBoxes()[0].caption);
    EXPECT_EQ(plat::OwnerHandleOfWidget(s), plat::ShownMessageBoxes()[0].owner);  // owned by the tab
    // A refused pick keeps the colour taken before it.
    EXPECT_EQ(200, s->green);
}

TEST_F(DropoutDlgTest, PickingOnATabWithDropoutOffDoesNothing) {
    auto dlg = Open(2);
    dlg->ShowSheet(1);
    CDropoutSheet* s = dlg->Sheet(1);
    // Without a stored block the second colour starts with dropout off, which this test relies on.
    ASSERT_FALSE(Box(s, 1022)->isChecked());
    ClickAt(dlg.get(), InDialog(*dlg, FindPixel(*dlg, QColor(60, 200, 90))));
    // 0 is the starting value; a pick that was taken would have left 200 here, as in the test
    // above.
    EXPECT_EQ(0, s->green);
    EXPECT_TRUE(BoxTexts().empty());
}

// A 24-bit (or 8-bit) bitmap file of one colour.
std::string Bitmap(int bits, uint8_t r, uint8_t g, uint8_t b, int w = 8, int h = 6) {
    // Rows are rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes with one of padding.
    const int step = ((w * bits + 31) / 32) * 4;
    // An 8-bit bitmap carries 256 palette entries of 4 bytes between the headers and the pixels,
    // which also moves the pixel offset written at 10.
    const int palette = bits == 8 ? 1024 : 0;
    std::string s(54 + palette + step * h, '\0');
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    s[0] = 'B', s[1] = 'M';
    put(2, s.size());
    put(10, 54 + palette);
    put(14, 40);
    put(18, w);
    // A positive height means that the rows are stored bottom-up.
    put(22, h);
    s[26] = 1;
    s[28] = static_cast<char>(bits);
    // Only 24-bit files get pixels. The 8-bit one stays zero, which is enough for a file refused
    // for its depth.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w && bits == 24; ++x) {
            char* p = &s[54 + y * step + 3 * x];
            p[0] = static_cast<char>(b), p[1] = static_cast<char>(g), p[2] = static_cast<char>(r);
        }
    return s;
}

TEST_F(DropoutDlgTest, SamplePicturesReplaceTheWorkingPictureOrAreReported) {
    const std::string dir = plat::test::MakeTempDir("pics");
    plat::test::WriteFile(dir + "/red.bmp", Bitmap(24, 255, 0, 0));
    plat::test::WriteFile(dir + "/blue.bmp", Bitmap(24, 0, 0, 255, 5, 5));
    plat::test::WriteFile(dir + "/palette.bmp", Bitmap(8, 0, 0, 0));
    auto dlg = std::make_unique<CDropoutDlg>(1);
    // The path has to be set before InitDialog, which loads the first picture.
    dlg->SetPicturePath(dir + "/red.bmp");
    dlg->InitDialog();
    // The picture path replaced the built-in sample.
    EXPECT_EQ(QColor(255, 0, 0), dlg->PicturePreview().pixelColor(10, 10));
    EXPECT_EQ(1, dlg->LoadSamplePicture(dir + "/blue.bmp"));
    // The file is only 5 by 5 pixels, so a blue point at (100, 100) also shows that the picture is
    // enlarged to the preview.
    EXPECT_EQ(QColor(0, 0, 255), dlg->PicturePreview().pixelColor(100, 100));
    EXPECT_EQ(0, dlg->LoadSamplePicture(dir + "/palette.bmp"));
    EXPECT_EQ(0, dlg->LoadSamplePicture(dir + "/missing.bmp"));
    // Neither failed load may disturb the picture already shown. Only the palette file is
    // reported; the missing one is passed over silently, hence a single box.
    EXPECT_EQ(QColor(0, 0, 255), dlg->PicturePreview().pixelColor(100, 100));
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ("A file in unsupported format has been specified.", BoxTexts()[0]);
}

TEST_F(DropoutDlgTest, FileButtonLoadsTheChosenPicture) {
    const std::string dir = plat::test::MakeTempDir("pics");
    plat::test::WriteFile(dir + "/green.bmp", Bitmap(24, 0, 255, 0));
    auto dlg = Open(1);
    // Queued before the click, because click() does not return until the chooser closes; the timer
    // fires inside the chooser's own event loop.
    QTimer::singleShot(0, [&] {
        auto* chooser = dlg->findChild<QFileDialog*>("fileDialog");
        ASSERT_NE(nullptr, chooser);
        EXPECT_EQ("Select Picture File", chooser->windowTitle().toStdString());
        chooser->selectFile(QString::fromStdString(dir + "/green.bmp"));
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    dlg->findChild<QPushButton*>("ctl1013")->click();
    EXPECT_EQ(dir + "/green.bmp", dlg->PicturePath());
    EXPECT_EQ(QColor(0, 255, 0), dlg->PicturePreview().pixelColor(5, 5));
}

TEST_F(DropoutDlgTest, ApplyAndCancelEndTheModalRun) {
    for (int id : {1, 2}) {
        auto dlg = std::make_unique<CDropoutDlg>(1);
        // The click is queued first since DoModal blocks. Capturing by reference is fine here
        // because dlg and id outlive the DoModal call in which the lambda runs.
        QTimer::singleShot(0, [&] { dlg->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id))->click(); });
        // DoModal returns the number of the button that ended it, 1 or 2.
        EXPECT_EQ(id, dlg->DoModal());
    }
}

TEST_F(DropoutDlgTest, BuildLutFromDialogWritesTheTabsColoursAndTable) {
    LutBlock block{};
    block.params[0] = {200, 0, 10, 1, 200, 0};  // sensitivity above 180 is clamped
    block.params[1] = {1, 2, 3, 0, 5, 7};
    auto dlg = std::make_unique<CDropoutDlg>(2);
    // InitDialog is not called in this test: the values pass through the sheets without the dialog
    // being shown.
    dlg->ApplyLutParams(&block);
    LutBlock built;
    std::memset(&built, 0, sizeof built);
    dlg->BuildLutFromDialog(&built);
    EXPECT_EQ(180, built.params[0].sensitivity);
    // The block had dropout 0 for the first colour, yet it comes back as 1, as the first colour is
    // kept on.
    EXPECT_EQ(1u, uint32_t(built.params[0].dropout));
    // The sensitivity is held to 15 to 180, so 5 is raised to 15; the dropout value 7 becomes 1.
    EXPECT_EQ(15, built.params[1].sensitivity);
    EXPECT_EQ(1u, uint32_t(built.params[1].dropout));
    uint8_t want[kLutTableSize];
    // The expected table is made from the colours the dialog wrote, after clamping, so the table
    // and colours of one block must agree.
    CLUTUtil().BuildLut(want, built.params, 2);
    EXPECT_EQ(0, std::memcmp(want, built.table, kLutTableSize));
    // Defaults after a failed read.
    dlg->ApplyLutParams(nullptr);
    dlg->CollectLutParams(built.params);
    EXPECT_EQ(1, built.params[0].priorityBlack);
    EXPECT_EQ(0u, uint32_t(built.params[1].dropout));
}

}  // namespace
