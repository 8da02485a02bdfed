// The detailed settings window's paper sizes, areas, setting groups,
// profile commands and dependency messages as an application meets them:
// the source enabled with its interface through the data source manager on
// the real scanctl, support library and simulated scanner. Lengths reach
// their capabilities in the unit the fields show and stay within the limits
// the source gives.
#include "source/tests/MainWindowStackFixture.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/SettingDocument.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValueDialog.h"
#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"
#include "gui/twsourcegui/dialogs/SettingFileDlgEx.h"
#include "gui/twsourcegui/dialogs/Ui_SettingFileDlgEx.h"
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/EasyMode.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/preview/CustomGraphicsRectItem.h"
#include "gui/preview/PreviewMode.h"
#include "gui/preview/PreviewUtilClass.h"
#include "gui/twsourcegui/tests/ModalSteps.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "platform/config/Registry.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <filesystem>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

using namespace windowstack;

double Number(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// A box the window opens is answered with its default button and noted, so
// that no test waits on one it did not expect.
class MainWindowSettings : public MainWindowStack {
protected:
    void SetUp() override {
        MainWindowStack::SetUp();
        boxes_.clear();
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !answerBoxes_) return;
            boxes_.push_back(box->text().toStdString());
            if (QPushButton* button = box->defaultButton()) button->click();
            else box->close();
        });
        answer_.start(20);
    }
    void TearDown() override {
        answer_.stop();
        MainWindowStack::TearDown();
    }
    // The paper size the source gives by default (MSG_GETDEFAULT).
    int64_t DefaultPaperSize() {
        TW_CAPABILITY cap{ICAP_SUPPORTEDSIZES, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETDEFAULT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        return b.size() < 4 ? -1 : b[2] | b[3] << 8;
    }
    QTimer answer_;
    bool answerBoxes_ = true;
    std::vector<std::string> boxes_;
};

class MainWindowAreas : public MainWindowSettings {
protected:
    // The application's MSG_GETCURRENT of a TW_FIX32 one value.
    double CurrentNumber(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return -1;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        TW_FIX32 f{};
        if (b.size() < 2 + sizeof f) return -1;
        std::memcpy(&f, &b[2], sizeof f);
        return Number(f);
    }
    // The frame of a one value, or the current frame of an enumeration.
    TW_FRAME CurrentFrame(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        TW_FRAME f{};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return f;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        if (b.size() >= 2 + sizeof f) std::memcpy(&f, &b[2], sizeof f);
        return f;
    }
    static TW_FRAME Frame(float left, float top, float right, float bottom) {
        return TW_FRAME{Fix(left), Fix(top), Fix(right), Fix(bottom)};
    }
    // A field's value and its limits as shown.
    // The user picks a unit (0 mm, 1 inch, 2 pixel) in a length field's selector.
    static void ChooseUnit(CustomSpinBox* field, int unit) {
        auto* combo = field->findChild<QComboBox*>(QStringLiteral("ComboBox"));
        ASSERT_NE(combo, nullptr);
        // The selector holds the offered units with their index, or all three.
        const int found = combo->findData(unit);
        const int row = found >= 0 ? found : unit;
        ASSERT_LT(row, combo->count()) << unit;
        combo->setCurrentIndex(row == combo->currentIndex() ? (row + 1) % combo->count() : row);
        combo->setCurrentIndex(row);
    }
    static void ExpectField(CustomSpinBox* field, double value, double minimum, double maximum) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_NEAR(field->Value(), value, 1e-3);
        EXPECT_NEAR(field->Minimum(), minimum, 1e-3);
        EXPECT_NEAR(field->Maximum(), maximum, 1e-3);
    }
};

// The paper buttons set size and orientation; the custom size is shown and
// bounded in the unit of its unit capability, its range text says so, and
// an edit reaches the source in that unit (a width beyond the limit is
// taken as the largest, which the field then shows).
TEST_F(MainWindowAreas, PaperButtonsAndTheCustomSizeInItsUnit) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    const struct {
        const char* button;
        int64_t size, orientation;
    } papers[] = {{"A5LButton", TWSS_A5, TWOR_LANDSCAPE},
                  {"A4Button", TWSS_A4, TWOR_PORTRAIT},
                  {"CustomButton", TWSS_NONE, TWOR_PORTRAIT}};
    for (const auto& p : papers) {
        SCOPED_TRACE(p.button);
        Press(Control(window, p.button));
        EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), p.size);
        // The window's orientation, which the source keeps for its interface,
        // is also what the application reads.
        EXPECT_EQ(GuiCapValue(window->GetDS(), ICAP_ORIENTATION).GetCurrentItem16(), p.orientation);
        EXPECT_EQ(Current(ICAP_ORIENTATION), p.orientation);
    }
    // The custom size's fields and their range text.
    f.PaperSizeButton->click();
    plat::test::TakeWindowShot(window, "twsource_detailed_window_custom_paper_size");
    // Letter across is wider than the feeder: refused, reported, and the
    // orientation stays upright.
    Press(f.LetterLButton);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("0x1110"), std::string::npos) << boxes_[0];
    EXPECT_EQ(GuiCapValue(window->GetDS(), ICAP_ORIENTATION).GetCurrentItem16(), TWOR_PORTRAIT);

    const GuiPaperSizeRange& range = *window->customPaperRange;
    const double dpi = window->GetCurrentResolution();
    const struct {
        TW_UINT16 unit;
        int index;
        double perThousandth;  // shown units per 1/1200 inch
        double shown;          // a width typed in that unit
        double stored;         // what the source keeps
    } units[] = {{TWUN_INCHES, 1, 1.0 / 1200, 5.5, 5.5},
                 {TWUN_CENTIMETERS, 0, 25.4 / 1200, 150.0, 15.0},
                 {TWUN_PIXELS, 2, dpi / 1200, 1600, 1600}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.index);
        ChooseUnit(f.PaperSizeCustomWidthWidget, u.index);
        EXPECT_EQ(Current(ICAP_EXT_PAPERSIZEUNIT), u.unit);
        EXPECT_NEAR(f.PaperSizeCustomWidthWidget->Maximum(), range.GetMaxWidth() * u.perThousandth, 1e-3);
        EXPECT_NEAR(f.PaperSizeCustomWidthWidget->Minimum(), range.GetMinWidth() * u.perThousandth, 1e-3);
        EXPECT_NEAR(f.PaperSizeCustomHeightWidget->Maximum(), range.GetMaxLength() * u.perThousandth, 1e-3);
        emit f.PaperSizeCustomWidthWidget->ValueChanged(171, u.shown, u.index);
        EXPECT_NEAR(CurrentNumber(ICAP_EXT_PAPERWIDTH_INDUNIT), u.stored, 1e-3);
        EXPECT_NEAR(f.PaperSizeCustomWidthWidget->Value(), u.shown, 1e-3);
    }
    ChooseUnit(f.PaperSizeCustomWidthWidget, 1);
    EXPECT_EQ(f.CustomPaperSizeMessageLabel->Text(),
              QString("Valid range of Paper Size\nWidth: %1 - %2 inch\nHeight: %3 - %4 inch")
                  .arg(range.GetMinWidth() / 1200, 0, 'f', 3)
                  .arg(range.GetMaxWidth() / 1200, 0, 'f', 3)
                  .arg(range.GetMinLength() / 1200, 0, 'f', 3)
                  .arg(range.GetMaxLength() / 1200, 0, 'f', 3));
    emit f.PaperSizeCustomWidthWidget->ValueChanged(171, 100.0, 1);
    EXPECT_NEAR(CurrentNumber(ICAP_EXT_PAPERWIDTH_INDUNIT), range.GetMaxWidth() / 1200, 1e-3);
    EXPECT_NEAR(f.PaperSizeCustomWidthWidget->Value(), range.GetMaxWidth() / 1200, 1e-3);
}

// The scanning area stays at least an inch wide and long and an inch inside
// the settable size; after an edit the field that depends on it follows.
TEST_F(MainWindowAreas, TheScanningAreaStaysInsideTheSettableSize) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.LetterButton);
    f.PageProcessingButton->click();
    ChooseUnit(f.ScanningAreaLeft, 1);
    float w = 0, h = 0;
    ASSERT_TRUE(window->GetDS()->getCurrentSettableFrameSize(&w, &h, false, true, true));
    const double W = w / 1200.0, H = h / 1200.0;
    window->SetCapFrame(ICAP_EXT_FRAMES_INDUNIT, Frame(2, 1, 6, 9));
    window->RefreshScanningArea();
    ExpectField(f.ScanningAreaTop, 1, 0, H - 1);
    ExpectField(f.ScanningAreaLeft, 2, 0, W - 1);
    ExpectField(f.ScanningAreaWidth, 4, 1, W - 2);
    ExpectField(f.ScanningAreaLength, 8, 1, H - 1);

    // The left edge moved keeps the width: the frame moves, the width's room shrinks.
    emit f.ScanningAreaLeft->ValueChanged(366, 3.0, 1);
    const TW_FRAME moved = CurrentFrame(ICAP_EXT_FRAMES_INDUNIT);
    EXPECT_DOUBLE_EQ(Number(moved.Left), 3.0);
    EXPECT_DOUBLE_EQ(Number(moved.Right), 7.0);
    ExpectField(f.ScanningAreaWidth, 4, 1, W - 3);

    // Only the field that follows the one changed last is set again.
    window->SetCapFrame(ICAP_EXT_FRAMES_INDUNIT, Frame(1, 2, 5, 9));
    window->detectionAreaSource = 4;
    window->RefreshScanningAreaField();
    ExpectField(f.ScanningAreaWidth, 4, 1, W - 1);
    EXPECT_NEAR(f.ScanningAreaLeft->Value(), 3, 1e-3);
    EXPECT_NEAR(f.ScanningAreaTop->Value(), 1, 1e-3);
    window->detectionAreaSource = 9;
    window->SetCapFrame(ICAP_EXT_FRAMES_INDUNIT, Frame(1, 2, 3, 9));
    window->RefreshScanningAreaField();
    EXPECT_NEAR(f.ScanningAreaWidth->Value(), 4, 1e-3);
    EXPECT_TRUE(window->lengthSignalsEnabled);

    // The area is offered only while the source's frames are enabled.
    EXPECT_FALSE(f.ScanningAreaFrame->isHidden());
    Press(f.SplitImage2UpTopBottom);
    EXPECT_TRUE(f.ScanningAreaFrame->isHidden());
    Press(f.SplitImageNone);
    EXPECT_FALSE(f.ScanningAreaFrame->isHidden());
}

// The barcode region bounds its width and length by the larger side of the
// settable size; an edit in the window or a rectangle drawn in the preview
// says which fields follow.
TEST_F(MainWindowAreas, TheBarcodeRegionUsesTheLargerSide) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    if (!window->barcodeSupported) GTEST_SKIP() << "the model detects no barcodes";
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.LetterButton);
    f.BatchProcessingButton->click();
    ChooseUnit(f.BarcodeRegionLeftSpinBox, 1);
    float w = 0, h = 0;
    ASSERT_TRUE(window->GetDS()->getCurrentSettableBarcodeAreaSize(&w, &h));
    const double W = w / 1200.0, H = h / 1200.0, M = std::max(W, H);
    window->SetCapFrame(ICAP_EXT_BARCODEAREA, Frame(1, 2, 4, 5));
    window->RefreshBarcodeArea();
    ExpectField(f.BarcodeRegionLengthSpinBox, 3, 0, M - 2);
    ExpectField(f.BarcodeRegionWidthSpinBox, 3, 0, M - 1);
    ExpectField(f.BarcodeRegionLeftSpinBox, 1, 0, W);
    ExpectField(f.BarcodeRegionTopSpinBox, 2, 0, H);

    emit f.BarcodeRegionLeftSpinBox->ValueChanged(444, 2.0, 1);
    EXPECT_EQ(window->detectionAreaSource, 4);
    EXPECT_DOUBLE_EQ(Number(CurrentFrame(ICAP_EXT_BARCODEAREA).Left), 2.0);
    ExpectField(f.BarcodeRegionWidthSpinBox, 3, 0, M - 2);

    window->ApplyPreviewRect(443, ICAP_EXT_BARCODEAREA, Frame(0.5, 1, 3, 4));
    EXPECT_EQ(window->detectionAreaSource, 8);
    ExpectField(f.BarcodeRegionLeftSpinBox, 0.5, 0, W);
    ExpectField(f.BarcodeRegionTopSpinBox, 1, 0, H);
    ExpectField(f.BarcodeRegionWidthSpinBox, 2.5, 0, M - 0.5);
    ExpectField(f.BarcodeRegionLengthSpinBox, 3, 0, M - 1);
}

// A scanning area drawn on the preview's canvas becomes the frame of the
// source: the area shown first is the frame the application set, the one
// drawn is written into the frames in their own unit, reaches ICAP_FRAMES
// and the image layout as the application reads them before the next scan;
// the canvas then shows it where it was drawn.
TEST_F(MainWindowAreas, AnAreaDrawnInThePreviewIsTheFrameOfTheNextScan) {
    SetUpBatch(1);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
    ASSERT_EQ(SetOne(ICAP_EXT_FRAMESUNIT, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS) << Status();
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    PreviewMode* preview = window->GetOwnerUi()->GetPreviewModeInstance();
    CustomGraphicsView* canvas = PreviewPage(window);
    ASSERT_NE(canvas, nullptr) << (boxes_.empty() ? "" : boxes_[0]);
    ASSERT_EQ(canvas->GetRotation(), 0);
    const float res = preview->GetFetcher()->Info().resolution;
    ASSERT_EQ(res, 100.0f);
    PreviewWindow* shown = preview->GetPreviewWindow();
    shown->resize(900, 800);
    shown->MagnificationCombo_valueChanged(1.0);  // scene pixels are image pixels
    ASSERT_EQ(canvas->GetScale(), 1.0);
    // The letter page's frame, placed and editable.
    CustomGraphicsRectItem* area = canvas->GetRectItem(ScanningArea);
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->GetCurrentRect(), QRectF(0, 0, 850, 1100));
    ASSERT_TRUE(shown->GetUi()->CreateRectButton->isEnabled());

    canvas->ScrollTo(0, 0);
    QWidget* port = canvas->viewport();
    const auto send = [port, canvas](QEvent::Type type, QPointF scene, Qt::MouseButtons held) {
        const QPointF at = canvas->mapFromScene(scene);
        QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    shown->GetUi()->CreateRectButton->click();
    ASSERT_EQ(canvas->GetOperationMode(), CreateRectMode);
    send(QEvent::MouseButtonPress, {100, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {300, 350}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {400, 550}, Qt::NoButton);

    // 1 to 4 inches across, 1.5 to 5.5 down, at the page's 100 dpi.
    const TW_FRAME inUnit = CurrentFrame(ICAP_EXT_FRAMES_INDUNIT);
    EXPECT_NEAR(Number(inUnit.Left), 1.0, 0.01);
    EXPECT_NEAR(Number(inUnit.Top), 1.5, 0.01);
    EXPECT_NEAR(Number(inUnit.Right), 4.0, 0.01);
    EXPECT_NEAR(Number(inUnit.Bottom), 5.5, 0.01);
    TW_FRAME frame{};
    {
        TW_CAPABILITY cap{ICAP_FRAMES, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS) << Status();
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        ASSERT_GE(b.size(), 2u + sizeof frame);
        std::memcpy(&frame, &b[b.size() - sizeof frame], sizeof frame);
    }
    EXPECT_NEAR(Number(frame.Left), 1.0, 0.01);
    EXPECT_NEAR(Number(frame.Top), 1.5, 0.01);
    EXPECT_NEAR(Number(frame.Right), 4.0, 0.01);
    EXPECT_NEAR(Number(frame.Bottom), 5.5, 0.01);
    // The canvas shows the stored frame where it was drawn.
    const QRectF placed = area->GetCurrentRect();
    EXPECT_NEAR(placed.left(), 100, 1);
    EXPECT_NEAR(placed.top(), 150, 1);
    EXPECT_NEAR(placed.right(), 400, 1);
    EXPECT_NEAR(placed.bottom(), 550, 1);

    // The layout the application reads before the next scan.
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DAT_IMAGELAYOUT, MSG_GET, &layout, DG_IMAGE), TWRC_SUCCESS) << Status();
    EXPECT_NEAR(Number(layout.Frame.Left), 1.0, 0.01);
    EXPECT_NEAR(Number(layout.Frame.Bottom), 5.5, 0.01);
    window->GetForm()->ScanButton->click();
    ASSERT_FALSE(g_notices.empty()) << Status();
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    EXPECT_TRUE(boxes_.empty()) << boxes_[0];
}

// The lengths an application set before it showed the window are what the
// window's fields show and what the current-value report lists: the custom
// paper size, the scanning area, the edge filler and the barcode region,
// each in the unit of its unit capability.
TEST_F(MainWindowAreas, TheReportListsTheLengthsTheSourceHolds) {
    SetUpBatch(1);
    const auto setNumber = [this](TW_UINT16 capId, int16_t whole, uint16_t frac) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(whole, frac));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    };
    ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE), TWRC_SUCCESS) << Status();
    ASSERT_EQ(setNumber(ICAP_EXT_PAPERWIDTH_INDUNIT, 6, 0x8000), TWRC_SUCCESS) << Status();
    ASSERT_EQ(setNumber(ICAP_EXT_PAPERLENGTH_INDUNIT, 9, 0), TWRC_SUCCESS) << Status();
    TW_IMAGELAYOUT layout{};
    layout.Frame = Frame(1, 0.5f, 6, 8.5f);
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 0xFFFFFFFF;
    ASSERT_EQ(Call(DAT_IMAGELAYOUT, MSG_SET, &layout, DG_IMAGE), TWRC_SUCCESS) << Status();
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    if (window->barcodeSupported) window->SetCapFrame(ICAP_EXT_BARCODEAREA, Frame(1, 2, 4, 5));
    window->RefreshAllPages();
    const QStringList lines = window->GetCurrentValues()->CollectGuiValues();
    // The report's lines of a page, from its heading to the next one.
    const auto page = [&lines](const char* name) {
        const qsizetype from = lines.indexOf(QString("--------\t%1\t--------").arg(name));
        QStringList rows;
        for (qsizetype i = from + 1; from >= 0 && i < lines.size() && !lines[i].startsWith("--------"); ++i)
            rows << lines[i];
        return rows;
    };
    // The edge filler's four sizes (top, bottom, left, right) as the
    // application reads them: an array of TW_FIX32.
    TW_CAPABILITY sizes{ICAP_EXT_PAGEEDGEFILLERSIZE, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &sizes), TWRC_SUCCESS) << Status();
    const std::vector<uint8_t> array = capstest::Take(sizes.hContainer);
    ASSERT_EQ(array.size(), 6 + 4 * sizeof(TW_FIX32));
    double filler[4];
    for (int i = 0; i < 4; ++i) {
        TW_FIX32 v{};
        std::memcpy(&v, &array[6 + i * sizeof v], sizeof v);
        filler[i] = Number(v);
    }
    const struct {
        const char* page;
        CustomSpinBox* field;
        double value;  // in inches, the unit of every length here
        const char* caption;
    } rows[] = {{"Basic", f.PaperSizeCustomWidthWidget, 6.5, "Width"},
                {"Basic", f.PaperSizeCustomHeightWidget, 9, "Height"},
                {"Page", f.ScanningAreaTop, 0.5, "Top"},
                {"Page", f.ScanningAreaLeft, 1, "Left"},
                {"Page", f.ScanningAreaWidth, 5, "Width"},
                {"Page", f.ScanningAreaLength, 8, "Length"},
                {"Page", f.PageEdgeFillerSizeTop, filler[0], "Top"},
                {"Page", f.PageEdgeFillerSizeRight, filler[3], "Right"},
                {"Batch", f.BarcodeRegionLeftSpinBox, 1, "Left"},
                {"Batch", f.BarcodeRegionLengthSpinBox, 3, "Length"}};
    for (const auto& r : rows) {
        if (r.field->objectName().startsWith("Barcode") && !window->barcodeSupported) continue;
        SCOPED_TRACE(r.field->objectName().toStdString());
        EXPECT_NEAR(r.field->Value(), r.value, 1e-3);
        EXPECT_EQ(r.field->GetValueText(), QString::asprintf("%.3f [inch]", r.value));
        EXPECT_TRUE(page(r.page).contains(QString("\t%1\t%2").arg(r.caption, r.field->GetValueText())))
            << page(r.page).join(" | ").toStdString();
    }
}

// ---- the profile bar ----

class MainWindowProfiles : public MainWindowSettings {
protected:
    void SetUp() override {
        MainWindowSettings::SetUp();
        window_ = EnableWithTheWindow();
        ASSERT_NE(window_, nullptr);
        owner_ = window_->GetOwnerUi();
        f_ = window_->GetForm();
    }
    // Saves the working settings as a new profile through the save dialog:
    // its id, selected afterwards.
    int32_t SaveProfile(const char* name) {
        WhenModal([name](QWidget* modal) {
            auto* dialog = qobject_cast<SettingFileDlgEx*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->GetForm()->DescriptionSaveAsEdit->setText(name);
            dialog->GetForm()->OKButton->click();
        });
        f_->SaveButton->click();
        return owner_->GetCurrentProfileIndex();
    }
    // The entry of the profile list that holds id; -1 for none.
    int Row(int32_t id) const { return f_->ProfileCombo->findData(id); }
    // The user picks an entry of the profile list.
    void Choose(int row) {
        f_->ProfileCombo->setCurrentIndex(row);
        emit f_->ProfileCombo->activated(row);
    }

    AddHookMode* window_ = nullptr;
    QT_UI* owner_ = nullptr;
    Ui_AddHookModeClass* f_ = nullptr;
};

// A chosen profile is loaded by the number before the first separator,
// even when its name carries one too; the working-settings entry loads
// nothing; the entry already chosen is not loaded again; a profile the
// store cannot load is reported and the settings stay.
TEST_F(MainWindowProfiles, ChoosingAProfileLoadsItByItsNumber) {
    Press(f_->A4Button);
    const int32_t id = SaveProfile("12 : A4 sheets");
    ASSERT_GT(id, 0);
    const int row = Row(id);
    ASSERT_GT(row, 0);
    EXPECT_TRUE(f_->ProfileCombo->itemText(row).endsWith(" : 12 : A4 sheets"));

    Press(f_->LetterButton);
    EXPECT_EQ(f_->ProfileCombo->currentIndex(), 0);
    EXPECT_EQ(owner_->GetCurrentProfileIndex(), 0);
    Choose(row);
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A4);
    EXPECT_EQ(owner_->GetCurrentProfileIndex(), id);

    // The same entry again: nothing is loaded over the changed settings.
    window_->SetCapInt(ICAP_SUPPORTEDSIZES, TWSS_USLETTER);
    Choose(row);
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_USLETTER);

    Choose(0);
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_USLETTER);
    EXPECT_EQ(owner_->GetCurrentProfileIndex(), 0);
    EXPECT_TRUE(boxes_.empty());

    // An entry whose profile the store does not hold.
    f_->ProfileCombo->setItemText(row, QStringLiteral("900 : Gone"));
    Choose(row);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("Failed to load the profile.\nDetail code: 0x", 0), 0u) << boxes_[0];
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_USLETTER);
    EXPECT_EQ(owner_->GetCurrentProfileIndex(), 0);
}

// The working settings cannot be deleted and are not asked about; a
// stored profile is deleted after the question, from the store and from
// both windows' lists, and the selection returns to the working settings.
TEST_F(MainWindowProfiles, DeleteRemovesAStoredProfileOnly) {
    Choose(0);
    f_->DeleteButton->click();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Current Setting cannot be deleted."});

    const int before = f_->ProfileCombo->count();
    const int32_t id = SaveProfile("To delete");
    ASSERT_EQ(f_->ProfileCombo->count(), before + 1);
    ASSERT_EQ(f_->ProfileCombo->currentData().toInt(), id);
    boxes_.clear();
    f_->DeleteButton->click();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Delete the selected profile.\nContinue?"});
    EXPECT_EQ(f_->ProfileCombo->count(), before);
    EXPECT_EQ(Row(id), -1);
    EXPECT_EQ(f_->ProfileCombo->currentIndex(), 0);
    EXPECT_EQ(owner_->GetCurrentProfileIndex(), 0);
    EXPECT_EQ(owner_->GetInitialProfileIndex(), 0);
    EXPECT_NE(owner_->LoadProfile(static_cast<uint32_t>(id)), 0u);
    QComboBox* simple = owner_->GetEasyModeInstance()->GetForm()->ProfileCombo;
    EXPECT_EQ(simple->count(), before);
}

// The initial settings come from the default settings document installed
// beside the source, after the question; a document that cannot be applied
// (here one the model's registry entry names) is reported and the settings
// stay. Reset returns to the profile the window opened with.
TEST_F(MainWindowProfiles, InitialSettingsAndResetReturnToTheirSettings) {
    const std::string file = owner_->InitialSettingsFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file << " is not installed";
    const int64_t paper = DefaultPaperSize();
    Press(f_->A5Button);
    ASSERT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A5);
    ASSERT_NE(paper, TWSS_A5);
    f_->InitialButton->click();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Return to the initial scan setting.\nContinue?"});
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), paper);
    EXPECT_EQ(f_->ProfileCombo->currentIndex(), 0);

    // The model key: the name up to the instance suffix and the personality.
    std::string key = CTWAINDS_Vondra::m_VdIdentity.ProductName;
    key = key.substr(0, std::min(key.find(" #"), key.find(" + ")));
    const std::string broken = (std::filesystem::path(file).parent_path() / "BrokenDefaults").string();
    const std::string suffix = file.ends_with("_0409.xml") ? "_0409.xml" : ".xml";
    ASSERT_TRUE(plat::test::WriteFile(broken + suffix, "<Capabilities>"));
    plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Vondra\\ScanSetting\\DefaultFiles", key,
                         "BrokenDefaults");
    owner_->GetDefaultSettingPath();
    Press(f_->A4Button);
    boxes_.clear();
    f_->InitialButton->click();
    std::remove((broken + suffix).c_str());
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_.back(), "Failed to initilize.");
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A4);

    // Reset loads the profile the window opened with: here the working
    // settings, which the initial settings were stored as.
    owner_->SetInitialProfileIndex(0);
    boxes_.clear();
    f_->ResetButton->click();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Reset the changed setting.\nContinue?"});
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), paper);
}

// The simple-window command asks for the switching password where the
// rights want it; then it hides the detailed window and shows the simple
// one with the same profile list.
TEST_F(MainWindowProfiles, TheSimpleWindowCommandSwitchesWindows) {
    GuiSystemSettings().setValue("Config/DialogSwitchSetting", 1);
    guitest::RunSteps({{"PasswordDialog", [](QWidget* d) { d->findChild<QPushButton*>("CancelButton")->click(); }}});
    f_->EasyModeButton->click();
    GuiSystemSettings().remove("Config/DialogSwitchSetting");
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(owner_->GetDialogKind(), 2);
    owner_->SetSwitchPasswordEntered();
    f_->EasyModeButton->click();
    EasyMode* simple = owner_->GetEasyModeInstance();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(simple->isVisible());
    EXPECT_EQ(owner_->GetDialogKind(), 1);
    EXPECT_EQ(simple->GetForm()->ProfileCombo->count(), f_->ProfileCombo->count());
}

// Help opens the driver's help file for the language; without one installed
// the window says so.
TEST_F(MainWindowProfiles, HelpSaysWhenTheHelpFileIsMissing) {
    f_->HelpButton->click();
    EXPECT_EQ(boxes_, std::vector<std::string>{"Failed to open the help file."});
}

// The list of current values reads every page and leaves the settings and
// the profile choice as they were; with Shift held it keeps one list for
// the process.
TEST_F(MainWindowProfiles, TheCurrentValueListKeepsOneModelessList) {
    Press(f_->A4Button);
    const auto lists = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<GuiCurrentValueDialog*>(w) != nullptr;
        return n;
    };
    const int before = lists();
    // A plain click: the modal list with the merged table, Save(Table) and
    // Close only; Close ends it.
    bool shown = false;
    guitest::RunSteps({{"GuiCurrentValueDialog", [&shown](QWidget* d) {
                            auto* dialog = static_cast<GuiCurrentValueDialog*>(d);
                            shown = true;
                            EXPECT_TRUE(dialog->findChild<QFrame*>("DevFrame")->isHidden());
                            EXPECT_TRUE(dialog->findChild<QPushButton*>("SaveTextButton")->isHidden());
                            EXPECT_TRUE(dialog->findChild<QPushButton*>("CopyToClipboardButton")->isHidden());
                            EXPECT_TRUE(dialog->findChild<QPushButton*>("SaveTableButton")->isVisible());
                            auto* merged = dialog->findChild<QTableView*>("tableView_Modified");
                            EXPECT_TRUE(merged->isVisible());
                            ASSERT_NE(merged->model(), nullptr);
                            EXPECT_GT(merged->model()->rowCount(), 10);
                            EXPECT_EQ(merged->model()->headerData(0, Qt::Horizontal).toString(), "[1st]");
                            dialog->findChild<QPushButton*>("CloseButton")->click();
                        }}});
    f_->CurrentValueListButton->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(lists(), before);
    QTest::keyPress(window_->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::keyboardModifiers(), Qt::ShiftModifier);
    f_->CurrentValueListButton->click();
    f_->CurrentValueListButton->click();
    QTest::keyRelease(window_->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(lists(), 1);
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A4);
    EXPECT_EQ(f_->ProfileCombo->currentIndex(), 0);
    EXPECT_TRUE(boxes_.empty());
}

// The Shift-click list: every view, the merged table of all streams or of
// one, saved as a table or the listing saved as text, and copied.
TEST_F(MainWindowProfiles, TheShiftClickListSavesAndCopiesItsViews) {
    Press(f_->GrayScaleButton);
    QTest::keyPress(window_->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    f_->CurrentValueListButton->click();
    QTest::keyRelease(window_->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    GuiCurrentValueDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<GuiCurrentValueDialog*>(w)) dialog = d;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->findChild<QFrame*>("DevFrame")->isHidden());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("checkBox_Modified")->isChecked());
    EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("textEdit")->isHidden());
    const QStringList headers = dialog->GetHeaders();
    ASSERT_EQ(headers.size(), 4);  // one stream: grayscale
    EXPECT_EQ(headers.mid(0, 3), (QStringList{"[1st]", "[2nd]", "[3rd]"}));

    // All capabilities: a row per entry, markers as they stand; the merged
    // table never shows a marker.
    const QAbstractItemModel* cap = dialog->findChild<QTableView*>("tableView_CAP")->model();
    ASSERT_EQ(cap->rowCount(), window_->GetReportRows().size());
    ASSERT_EQ(cap->columnCount(), 4);
    int markers = 0;
    for (int i = 0; i < cap->rowCount(); ++i) markers += cap->index(i, 3).data().toString() == QString(QChar(7));
    EXPECT_GT(markers, 0);
    const QAbstractItemModel* merged = dialog->findChild<QTableView*>("tableView_Modified")->model();
    ASSERT_GT(merged->rowCount(), 10);
    for (int i = 0; i < merged->rowCount(); ++i)
        for (int j = 0; j < merged->columnCount(); ++j) {
            const QString cell = merged->index(i, j).data().toString();
            EXPECT_FALSE(cell.contains(QChar(7)) || cell.contains(QChar(8))) << i << "," << j;
        }
    EXPECT_EQ(merged->headerData(3, Qt::Horizontal).toString(), "");

    const std::string folder = plat::test::MakeTempDir("gui_current_values");
    const auto saveTo = [dialog](const char* button, const QString& file) {
        guitest::RunSteps({{"QFileDialog", [file](QWidget* w) {
                                w->findChild<QLineEdit*>("fileNameEdit")->setText(file);
                                QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
                            }}});
        dialog->findChild<QPushButton*>(button)->click();
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(saved.readAll()) : QString("not saved");
    };
    const QString table = saveTo("SaveTableButton", QString::fromStdString(folder + "/table.txt"));
    QStringList lines = table.split('\n');
    ASSERT_EQ(lines.takeLast(), "");  // every line ended
    EXPECT_EQ(lines.front(), headers.join('\t'));
    EXPECT_EQ(lines.size(), merged->rowCount() + 1);
    const QString text = saveTo("SaveTextButton", QString::fromStdString(folder + "/text.txt"));
    EXPECT_EQ(text, dialog->findChild<QPlainTextEdit*>("textEdit")->toPlainText());
    EXPECT_TRUE(text.startsWith(window_->GetOwnerUi()->GetWindowTitle() + "\n\nProfile :\t"));
    EXPECT_FALSE(text.endsWith('\n'));

    // One stream chosen: the merged view alone changes.
    auto* combo = dialog->findChild<QComboBox*>("comboBox");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "<all>");
    EXPECT_EQ(combo->itemText(1), headers[3]);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(dialog->findChild<QTableView*>("tableView_Modified")->model()->columnCount(), 4);
    EXPECT_EQ(saveTo("SaveTableButton", QString::fromStdString(folder + "/again.txt")), table);

    dialog->findChild<QPushButton*>("CopyToClipboardButton")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), table);
    dialog->findChild<QCheckBox*>("checkBox_Modified")->setChecked(false);
    EXPECT_TRUE(dialog->findChild<QTableView*>("tableView_Modified")->isHidden());
    dialog->findChild<QPushButton*>("CopyToClipboardButton")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    dialog->findChild<QCheckBox*>("checkBox_Modified")->setChecked(true);
    dialog->findChild<QPushButton*>("CloseButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_GRAY);
}

// The configuration dialog from the window's Configuration button: the
// choices are written as Config keys of the all-users settings file and
// reach the open source's capabilities once the dialog is accepted; a
// second run shows them and Cancel changes nothing.
TEST_F(MainWindowSettings, TheConfigurationIsWrittenAndReachesTheSource) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    const auto choose = [](QWidget* dialog, const char* name, int index) {
        auto* combo = dialog->findChild<QComboBox*>(name);
        ASSERT_NE(combo, nullptr) << name;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    const bool tabCrop = Current(ICAP_EXT_TABCROPENABLED) >= 0, deskew = Current(ICAP_EXT_DESKEWMODE) >= 0;
    answerBoxes_ = false;
    bool ran = false;
    WhenModal([&](QWidget* dialog) {
        ran = dialog->inherits("ConfigDialog");
        if (!ran) {
            dialog->close();
            return;
        }
        choose(dialog, "DefaultDialogSettingCombo", 1);
        choose(dialog, "ShowErrorMsgUIComboBox", 0);
        if (tabCrop) choose(dialog, "TabCropEnabledComboBox", 0);
        if (deskew) choose(dialog, "DeskewModeComboBox", 1);
        choose(dialog, "JpegCompressionFormatComboBox", 0);
        dialog->findChild<QPushButton*>("OKButton")->click();
    });
    window->GetForm()->ConfigButton->click();
    ASSERT_TRUE(ran);
    QSettings file(CurrentGuiSettingsPaths().common, QSettings::IniFormat);
    EXPECT_EQ(file.value("Config/DefaultDialog").toInt(), 2);
    EXPECT_EQ(file.value("Config/ShowErrorMsgUI").toInt(), 0);
    EXPECT_EQ(file.value("Config/ShowErrorMsgNoUI").toInt(), 1);
    EXPECT_EQ(file.value("Config/JpegCompressionFormat").toInt(), 0);
    EXPECT_EQ(Current(ICAP_EXT_JPEGCOMPRESSIONFORMAT), 0);
    if (tabCrop) {
        EXPECT_EQ(file.value("Config/TabCropEnabled").toInt(), 0);
        EXPECT_EQ(Current(ICAP_EXT_TABCROPENABLED), 0);
    }
    if (deskew) {
        EXPECT_EQ(file.value("Config/DeskewMode").toInt(), 1);
        EXPECT_EQ(Current(ICAP_EXT_DESKEWMODE), 1);
    }

    ran = false;
    std::string shown;
    WhenModal([&](QWidget* dialog) {
        ran = dialog->inherits("ConfigDialog");
        if (!ran) {
            dialog->close();
            return;
        }
        shown = dialog->findChild<QComboBox*>("DefaultDialogSettingCombo")->currentText().toStdString();
        choose(dialog, "DefaultDialogSettingCombo", 0);
        dialog->findChild<QPushButton*>("CancelButton")->click();
    });
    window->GetForm()->ConfigButton->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(shown, "Normal dialog");
    file.sync();
    EXPECT_EQ(file.value("Config/DefaultDialog").toInt(), 2);
    EXPECT_FALSE(window->IsMessageBoxOpen());
}

// With the preview shown, the initial-settings and reset commands ask only
// the preview's question, in their own wording, and then go on.
TEST_F(MainWindowSettings, WithThePreviewShownInitialAndResetAskOnce) {
    SetUpBatch(2);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    QT_UI* owner = window->GetOwnerUi();
    // Reset returns to the working settings stored now; the initial
    // settings then to the installed defaults (which need a new preview).
    const int64_t opened = Current(ICAP_SUPPORTEDSIZES), paper = DefaultPaperSize();
    ASSERT_NE(opened, TWSS_A5);
    ASSERT_NE(paper, TWSS_A5);
    owner->SaveCurrentSetting();
    owner->SetInitialProfileIndex(0);
    const struct {
        QPushButton* command;
        const char* question;
        int64_t paper;
    } commands[] = {{f.ResetButton, "Reset the changed setting.\nTo reflect", opened},
                    {f.InitialButton, "Return to the initial scan setting.\nTo reflect", paper}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.question);
        Press(f.A5Button);
        ASSERT_NE(PreviewPage(window), nullptr);
        boxes_.clear();
        c.command->click();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].rfind(c.question, 0), 0u) << boxes_[0];
        EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), c.paper);
    }
}

// The configuration command with the preview shown asks first, in its own
// wording: Cancel leaves the previewed page as it is; OK clears it before
// the configuration dialog runs, and the window takes commands again after.
TEST_F(MainWindowSettings, WithThePreviewShownTheConfigurationAsksFirst) {
    SetUpBatch(2);
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    CustomGraphicsView* image = PreviewPage(window);
    ASSERT_NE(image, nullptr);
    const std::string question =
        "To set the configurations, you need to rescan the document. Do you want to set the configuration ?";
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        answerBoxes_ = false;
        std::string asked, title;
        bool configShown = false;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            asked = box->text().toStdString();
            title = box->windowTitle().toStdString();
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
            // The configuration dialog that follows OK is closed unchanged.
            if (ok)
                WhenModal([&configShown](QWidget* next) {
                    configShown = next->inherits("ConfigDialog");
                    next->close();
                });
        });
        f.ConfigButton->click();
        EXPECT_EQ(asked, question);
        EXPECT_EQ(title, "Configuration");
        EXPECT_EQ(image->HasImage(), !ok);
        EXPECT_EQ(configShown, ok);
        EXPECT_FALSE(window->IsMessageBoxOpen());
        EXPECT_FALSE(window->IsBusy());
    }
}

}  // namespace


