// The preview window offscreen: its magnification control, tools, notice,
// placement and close, its display options with and without a settings
// file, and the notices the controller shows in it.
#include "gui/preview/CustomGraphicsScene.h"
#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/MagnificationComboBox.h"
#include "gui/preview/PreviewMode.h"
#include "gui/preview/CustomGraphicsRectItem.h"
#include "gui/twsourcegui/tests/FakeCapSource.h"
#include "gui/preview/PreviewStatusBar.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/preview/PreviewUtilClass.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/preview/RulerView.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/SystemMetrics.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QPushButton>
#include <QSettings>
#include <QMouseEvent>
#include <QSignalSpy>

#include <deque>
#include <memory>
#include <string>

namespace preview_window_tests {

namespace {

// Works a real preview window through button clicks, sent mouse events and direct calls, then
// reads back the state of its widgets and the signals it sent. The Window fixture makes a new
// AnsweringWindow for each test, and Load gives it a white page, sets up the rulers and shows it.
// Two tests build the controller PreviewMode instead, which brings its own window; one of them
// runs on scripted capabilities. Signals and events are handled within the call, so results are
// checked right after it.
QString PageFile(int width, int height) {
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    const QString file = QString::fromStdString(plat::test::MakeTempDir() + "/page.bmp");
    page.save(file, "BMP");
    return file;
}

// Returns the first checked preset, or null when the current scale matches none of them, as after
// a typed value.
QAction* Checked(MagnificationComboBox& combo) {
    for (QAction* a : combo.GetPresets())
        if (a->isChecked()) return a;
    return nullptr;
}

TEST(MagnificationComboBox, PresetsStepsAndTypedValues) {
    guitest::App();
    MagnificationComboBox combo;
    // In spite of its name, setValue is a signal here; it carries the new factor, not the
    // percentage.
    QSignalSpy reported(&combo, &MagnificationComboBox::setValue);
    ASSERT_EQ(combo.GetPresets().size(), 11);
    EXPECT_EQ(combo.GetPresets().first()->text(), "10%");
    EXPECT_EQ(combo.GetPresets().last()->text(), "1000%");
    combo.SetScale(0.5);
    ASSERT_NE(Checked(combo), nullptr);
    EXPECT_EQ(Checked(combo)->text(), "50%");
    // Between two presets: the box shows 12.30 percent and no preset stays checked.
    combo.SetScale(0.123);
    EXPECT_DOUBLE_EQ(combo.GetSpinBox()->value(), 12.30);
    EXPECT_EQ(Checked(combo), nullptr);
    // Two scales have been set by now. SetScale must stay silent, or a scale coming from the
    // canvas would be reported back to it.
    EXPECT_EQ(reported.count(), 0);
    struct Step {
        double from;
        bool in;
        double to;  // 0: nothing happens
    };
    // A step goes to the nearest preset strictly above or below, also from a value between two:
    // 0.125 goes out to 0.1 and in to 0.25. At the ends, 10 and 0.1, there is no further step.
    const Step steps[] = {{1, true, 1.5}, {1, false, 0.75}, {10, true, 0}, {0.1, false, 0}, {0.125, false, 0.1},
                          {0.125, true, 0.25}, {4, true, 6}, {6, false, 4}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << (s.in ? " in" : " out"));
        combo.SetScale(s.from);
        // Cleared after SetScale, so that the count covers the zoom step alone.
        reported.clear();
        s.in ? combo.ZoomIn() : combo.ZoomOut();
        if (s.to == 0) {
            EXPECT_EQ(reported.count(), 0);
            // The box must keep the starting value too, for example 1000 when zooming in from 10.
            EXPECT_DOUBLE_EQ(combo.GetSpinBox()->value(), s.from * 100);
            continue;
        }
        // Stops the test here if nothing was reported, because the next check reads the first
        // report.
        ASSERT_EQ(reported.count(), 1);
        EXPECT_DOUBLE_EQ(reported[0][0].toDouble(), s.to);
        EXPECT_DOUBLE_EQ(combo.GetSpinBox()->value(), s.to * 100);
        ASSERT_NE(Checked(combo), nullptr);
        EXPECT_DOUBLE_EQ(Checked(combo)->data().toDouble(), s.to);
    }
    // A typed value: no preset, the factor reported.
    reported.clear();
    // Setting the box by code does not finish an edit, so the signal that Qt sends on Return or
    // loss of focus is sent by hand. Just one report for both lines shows that the value is passed
    // on at the end of the edit: 333 percent becomes 3.33.
    combo.GetSpinBox()->setValue(333);
    emit combo.GetSpinBox()->editingFinished();
    ASSERT_EQ(reported.count(), 1);
    EXPECT_DOUBLE_EQ(reported[0][0].toDouble(), 3.33);
    EXPECT_EQ(Checked(combo), nullptr);
    // A preset from the menu.
    combo.GetPresets()[6]->trigger();
    emit combo.GetToolButton()->menu()->triggered(combo.GetPresets()[6]);
    // The last report is read, so it does not matter whether the trigger and the signal sent by
    // hand lead to one report or two.
    EXPECT_DOUBLE_EQ(reported.last()[0].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(combo.GetSpinBox()->value(), 200);
}

TEST(MagnificationComboBox, RightToLeftCaptionsPutThePercentFirst) {
    guitest::App();
    QWidget parent;
    // Set before the control is built, because a child widget takes over the layout direction of
    // its parent.
    parent.setLayoutDirection(Qt::RightToLeft);
    MagnificationComboBox combo(&parent);
    EXPECT_EQ(combo.GetPresets()[0]->text(), "%" + combo.locale().toString(10));
    // The number is formatted by the control's own locale, which may group the digits of 1000, so
    // the expected text is built the same way.
    EXPECT_EQ(combo.GetPresets()[10]->text(), "%" + combo.locale().toString(1000));
    // Only the caption changes with the direction; the factor stored in the action is the same.
    EXPECT_DOUBLE_EQ(combo.GetPresets()[10]->data().toDouble(), 10.0);
    EXPECT_EQ(combo.GetToolButton()->geometry(), QRect(0, 1, 100, 26));
}

// The colour dialog answered from a queue instead of a modal run.
class AnsweringWindow : public PreviewWindow {
public:
    // Taken from the front, one for each dialog. An empty queue counts as Cancel as well.
    std::deque<QColor> answers;  // an invalid colour: Cancel
    // The colour the last dialog was opened with, which shows what the window took as the current
    // one.
    QColor asked;

protected:
    bool RunColorDialog(const QColor& initial, QColor* chosen) override {
        asked = initial;
        const QColor answer = answers.empty() ? QColor() : answers.front();
        if (!answers.empty()) answers.pop_front();
        // The answer has already left the queue, so a Cancel uses up its place too. The chosen
        // colour is not written, as the caller gets false.
        if (!answer.isValid()) return false;
        *chosen = answer;
        return true;
    }
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before the first widget is made.
        guitest::App();
        window = std::make_unique<AnsweringWindow>();
        ui = window->GetUi();
        // This window is used without a controller, so the fixture gives the rulers their
        // directions: 0 for the horizontal and 1 for the vertical one.
        ui->HorizontalRulerView->SetOrientation(0);
        ui->VerticalRulerView->SetOrientation(1);
    }
    void Load() {
        // A failed assertion in this helper leaves only the helper; the test that called it goes
        // on.
        ASSERT_TRUE(window->LoadPreviewImage(PageFile(1000, 800), 0, 300, 1, true));
        for (RulerView* ruler : {ui->HorizontalRulerView, ui->VerticalRulerView})
            ruler->SetUp(QSize(1000, 800), 0, 300, 1);
        window->SetRulersVisible(true);
        window->ShowWindow();
        // Comes after showing, so that the layout is worked out with the size the window really
        // has.
        window->Relayout();
    }

    std::unique_ptr<AnsweringWindow> window;
    // Belongs to the window and is valid only as long as the window is.
    Ui_PreviewWindow* ui = nullptr;
};

TEST_F(Window, LoadingFitsThePageAndTheToolsFollowTheCanvas) {
    EXPECT_TRUE(window->IsRectEditingDisabled());
    EXPECT_FALSE(ui->FitAreaButton->isChecked());
    EXPECT_FALSE(window->GetNoticeLabel()->isVisible());
    EXPECT_FALSE(window->LoadPreviewImage("/nonexistent/prv.tmp", 0, 300, 1, true));
    // A failed load returns false and leaves the canvas without an image.
    EXPECT_FALSE(ui->graphicsView->HasImage());
    Load();
    EXPECT_TRUE(ui->FitAreaButton->isChecked());
    // The box holds percent with two decimals: a scale of 0.61237 gives 6123.7, rounded to 6124,
    // and so 61.24.
    EXPECT_DOUBLE_EQ(ui->MagnificationCombo->GetSpinBox()->value(),
                     std::round(ui->graphicsView->GetScale() * 10000) / 100);
    // Zoom buttons and the magnification control uncheck the fit buttons;
    // a scale changed by a resize leaves them.
    window->on_AmplifyButton_clicked();
    EXPECT_FALSE(ui->FitAreaButton->isChecked());
    // The fit scale need not be a preset, but a zoom step lands on one, and the canvas and the
    // menu must then agree.
    EXPECT_DOUBLE_EQ(ui->graphicsView->GetScale(), Checked(*ui->MagnificationCombo)->data().toDouble());
    ui->FitWidthButton->click();
    EXPECT_TRUE(ui->FitWidthButton->isChecked());
    EXPECT_EQ(ui->graphicsView->GetFitMode(), 2);
    window->resize(window->width() + 50, window->height());
    // The width fit stays in force over the resize, so its button has to stay checked.
    EXPECT_TRUE(ui->FitWidthButton->isChecked());
    ui->MagnificationCombo->GetSpinBox()->setValue(250);
    emit ui->MagnificationCombo->GetSpinBox()->editingFinished();
    EXPECT_DOUBLE_EQ(ui->graphicsView->GetScale(), 2.5);
    EXPECT_FALSE(ui->FitWidthButton->isChecked());
    // The canvas feeds the rulers.
    EXPECT_DOUBLE_EQ(ui->HorizontalRulerView->GetScale(), 2.5);
}

TEST_F(Window, ModeButtonsAndTheRefusedAreaTools) {
    Load();
    // Creating an area is refused while editing is disabled.
    ui->CreateRectButton->click();
    // The click reaches the button although editing is disabled; the refusal shows in the mode,
    // and the button must not be left checked.
    EXPECT_NE(ui->graphicsView->GetOperationMode(), CreateRectMode);
    EXPECT_FALSE(ui->CreateRectButton->isChecked());
    window->SetRectEditingDisabled(false);
    ui->EditRectButton->click();
    EXPECT_EQ(ui->graphicsView->GetOperationMode(), EditRectMode);
    EXPECT_TRUE(ui->EditRectButton->isChecked());
    // Disabling it in edit mode goes to the hand tool.
    window->SetRectEditingDisabled(true);
    // Editing needs an area that may be changed, so this mode cannot stay once editing is
    // disabled.
    EXPECT_EQ(ui->graphicsView->GetOperationMode(), HandMode);
    EXPECT_TRUE(ui->HandToolButton->isChecked());
    EXPECT_FALSE(ui->EditRectButton->isChecked());
    window->SetRectEditingDisabled(false);
    ui->CreateRectButton->click();
    EXPECT_EQ(ui->graphicsView->GetOperationMode(), CreateRectMode);
    window->SetRectEditingDisabled(true);
    EXPECT_EQ(ui->graphicsView->GetOperationMode(), CreateRectMode);  // create mode keeps its mode
    // The canvas's mode change checks its button.
    window->setUncheckedButtons(MarqueeZoomMode);
    // Despite the name, the call checks the button of the given mode as well as unchecking the
    // others.
    EXPECT_TRUE(ui->MarqueeZoomButton->isChecked());
    EXPECT_FALSE(ui->CreateRectButton->isChecked());
    // Only the scanning area goes on to the controller.
    QSignalSpy rects(window.get(), &PreviewWindow::RectChanged);
    window->ChangeRect(QRectF(0, 0, 5, 5), BarcodeRegion);
    EXPECT_EQ(rects.count(), 0);
    window->ChangeRect(QRectF(1, 2, 3, 4), ScanningArea);
    ASSERT_EQ(rects.count(), 1);
    EXPECT_EQ(rects[0][0].toRectF(), QRectF(1, 2, 3, 4));
}

// A mouse on the canvas: a drag in create mode and an edge drag in edit
// mode reach the controller as frame rectangles (the image turned a quarter).
TEST_F(Window, DrawnAndEditedAreasReachTheControllerInFrameCoordinates) {
    // The page is 800 wide and 600 high as displayed. With the quarter turn a frame point (x, y)
    // lies at display (800 - y, x), so the frame space is 600 wide and 800 high, as the limits
    // below say.
    ASSERT_TRUE(window->LoadPreviewImage(PageFile(800, 600), 1, 300, 1, false));
    window->resize(900, 800);
    window->ShowWindow();
    window->Relayout();
    CustomGraphicsView* canvas = ui->graphicsView;
    window->MagnificationCombo_valueChanged(1.0);  // scene pixels are image pixels
    // A precondition for the numbers that follow: at any other scale a drag of 40 scene pixels
    // would not be 40 pixels on the screen.
    ASSERT_EQ(canvas->GetScale(), 1.0);
    window->SetAreaLimits(QRectF(0, 0, 30, 30), QRectF(0, 0, 600, 800), ScanningArea);
    window->SetAreaRect(QRectF(QPointF(100, 100), QPointF(300, 200)), ScanningArea);  // display (600,100)-(700,300)
    window->SetRectEditingDisabled(false);
    canvas->ScrollTo(0, 0);
    QSignalSpy rects(window.get(), &PreviewWindow::RectChanged);
    QWidget* port = canvas->viewport();
    // Sends a mouse event to the viewport, as the window system would, from a point given in scene
    // coordinates. The held buttons are passed in because a release no longer lists the button
    // that went up.
    const auto send = [port, canvas](QEvent::Type type, QPointF scene, Qt::MouseButtons held) {
        const QPointF at = canvas->mapFromScene(scene);
        QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    };
    ui->CreateRectButton->click();
    ASSERT_EQ(canvas->GetOperationMode(), CreateRectMode);
    send(QEvent::MouseButtonPress, {50, 60}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 260}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {150, 260}, Qt::NoButton);
    // The whole drag makes a single report, however many moves it has.
    ASSERT_EQ(rects.count(), 1);
    // Display (50,60)-(150,260) on an image 800 wide turned a quarter.
    EXPECT_EQ(rects[0][0].toRectF(), FromDisplayRect(1, QRectF(QPointF(50, 60), QPointF(150, 260)), 800, 600));
    // Drawing an area ends create mode by itself, so the next drag edits instead of drawing again.
    EXPECT_EQ(canvas->GetOperationMode(), EditRectMode);
    EXPECT_TRUE(ui->EditRectButton->isChecked());
    // The right edge of the placed area dragged 40 pixels further.
    CustomGraphicsRectItem* area = canvas->GetRectItem(ScanningArea);
    // The item finds the edge under the mouse from hover moves, so one must come before the press.
    // It goes straight to the item. Item and scene coordinates are equal here, hence the same
    // point twice.
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setPos(QPointF(700, 200));
    hover.setScenePos(QPointF(700, 200));
    canvas->GetScene()->sendEvent(area, &hover);
    // Display (700,200) is the middle of the right edge of the area set above. The area is still
    // there: the window has only reported the drawn one, and no controller is present to place it.
    ASSERT_EQ(area->GetHitZone(), 8);
    send(QEvent::MouseButtonPress, {700, 200}, Qt::LeftButton);
    send(QEvent::MouseMove, {740, 200}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {740, 200}, Qt::NoButton);
    ASSERT_EQ(rects.count(), 2);
    // The right display edge is the top of the frame: moving it from 700 to 740 takes the top from
    // 100 to 60, and the other three edges stay.
    EXPECT_EQ(rects[1][0].toRectF(), QRectF(QPointF(100, 60), QPointF(300, 200)));
}

TEST_F(Window, NoticePlacementAndClose) {
    Load();
    window->ShowNotice("This page is blank.");
    // Setting the text and showing the label are separate steps.
    window->SetNoticeVisible(true);
    QLabel* notice = window->GetNoticeLabel();
    EXPECT_TRUE(notice->isVisible());
    // The label leaves 6 pixels free on each side, and the width of the scroll bar on top of that.
    EXPECT_EQ(notice->width(), ui->graphicsView->width() - ui->graphicsView->verticalScrollBar()->width() - 12);
    EXPECT_EQ(notice->x(), 6);
    // Four tenths of the height left over by 24 pixels, cut to a whole number: a canvas 624 high
    // gives 240.
    EXPECT_EQ(notice->y(), static_cast<int>((ui->graphicsView->height() - 24) * 0.4f));
    // No context menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5), Qt::NoModifier);
    QApplication::sendEvent(window.get(), &menu);
    // A plain widget ignores this event, so an accepted one shows that the window takes it and
    // passes it no further.
    EXPECT_TRUE(menu.isAccepted());
    // Closing keeps the geometry, clears image and rulers and reports it.
    QSignalSpy closed(window.get(), &PreviewWindow::PreviewClosed);
    // Makes sure there are ticks now; otherwise finding none after closing would prove nothing.
    EXPECT_FALSE(ui->HorizontalRulerView->GetTicks().isEmpty());
    window->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ui->graphicsView->HasImage());
    EXPECT_TRUE(ui->HorizontalRulerView->GetTicks().isEmpty());
    EXPECT_FALSE(window->GetSavedGeometry().isEmpty());
}

TEST_F(Window, TheFirstShowingStandsBesideTheNormalWindow) {
    QWidget normal;
    normal.resize(300, 200);
    normal.show();
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(plat::GetWorkArea(&left, &top, &right, &bottom));
    window->PlaceBeside(&normal);
    // The frame on both sides together, read from the window itself because it depends on the
    // platform and may be 0.
    const int border = window->frameGeometry().width() - window->geometry().width();
    const int height = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    EXPECT_EQ(normal.pos(), QPoint(left, top));
    EXPECT_EQ(normal.height(), height - border);
    EXPECT_EQ(window->pos(), QPoint(left + 300 + border, top));
    // The two windows share the screen width. With a width of 1920 and a border of 2, the preview
    // starts 302 pixels from the left and is 1920 - 4 - 300 = 1616 wide.
    EXPECT_EQ(window->width(), plat::GetSystemMetrics(plat::SM_CXFULLSCREEN) - 2 * border - 300);
    // Later showings restore where the user left it.
    window->show();
    window->move(40, 50);
    window->resize(600, 520);
    // Hiding the window this way must keep its geometry, which the next placement uses instead of
    // the computed one.
    window->Dismiss();
    EXPECT_FALSE(window->isVisible());
    window->PlaceBeside(&normal);
    window->show();
    EXPECT_EQ(window->size(), QSize(600, 520));
    // The second placement leaves the normal window where the first one put it.
    EXPECT_EQ(normal.pos(), QPoint(left, top));
}

TEST_F(Window, OptionsWithoutASettingsFileHaveTheirDefaults) {
    // No settings object has been given to the window, so each option falls back to its built-in
    // value.
    window->ApplySettings();
    EXPECT_EQ(ui->HorizontalRulerView->GetRulerColor(), QColor(0, 0, 0, 255));
    EXPECT_EQ(ui->VerticalRulerView->GetMarkerColor(), QColor(255, 0, 0, 180));
    EXPECT_FALSE(ui->graphicsView->GetGridItem()->isVisible());
    EXPECT_EQ(ui->graphicsView->GetGridColor(), QColor(120, 120, 120, 128));
    CustomGraphicsRectItem* area = ui->graphicsView->GetRectItem(ScanningArea);
    EXPECT_EQ(area->GetLineColor(), QColor(255, 0, 0, 255));
    // The fill is fully transparent by default, so the page shows through the area.
    EXPECT_EQ(area->GetFillColor().alpha(), 0);
    EXPECT_EQ(window->GetRulerUnits(), 1);
    EXPECT_EQ(ui->HorizontalRulerView->unit, 1);
    QList<QString> checked;
    // Only checked entries are listed, so the menu can be compared with the units and switches
    // applied above.
    for (const auto& a : ui->OptionToolButton->GetCheckedActionTexts()) checked << a.text;
    EXPECT_TRUE(checked.contains("inch"));
    EXPECT_TRUE(checked.contains("Show Ruler"));
    EXPECT_FALSE(checked.contains("Show Grid"));
}

TEST_F(Window, OptionsAreAppliedAndStored) {
    const QString file = QString::fromStdString(plat::test::MakeTempDir() + "/twsourceGui.ini");
    QSettings settings(file, QSettings::IniFormat);
    // This entry and the next are ones the window does not use. They are planted here to see
    // whether restoring the defaults spares them.
    settings.setValue("Preview/ShowLupeDialog", true);
    settings.setValue("Preview/CrossCursorColor", QColor(1, 2, 3, 4));
    settings.setValue("Preview/ShowGrid", true);
    window->SetSettings(&settings);
    // Handing over the settings applies them at once; no separate call to ApplySettings is made.
    EXPECT_TRUE(ui->graphicsView->GetGridItem()->isVisible());
    Load();
    // Pixels: both rulers and the grid; the setting written.
    window->ChangeOption(PreviewToolButton::UnitPixels, true);
    EXPECT_EQ(settings.value("Preview/RulerUnits").toInt(), 2);
    EXPECT_EQ(ui->HorizontalRulerView->unit, 2);
    EXPECT_EQ(ui->VerticalRulerView->unit, 2);
    EXPECT_EQ(ui->graphicsView->GetGridItem()->unit, 2);
    // A colour dialog: open and closed are reported whatever the answer.
    QSignalSpy dialog(window.get(), &PreviewWindow::ColorDialogOpenSignal);
    window->answers = {QColor()};  // Cancel
    window->ChangeOption(PreviewToolButton::RulerColor, false);
    // The dialog starts at the colour in use, here the default, as the file has no ruler colour
    // yet.
    EXPECT_EQ(window->asked, QColor(0, 0, 0, 255));
    // One dialog makes two reports, true before it runs and false after it, even when it is
    // cancelled.
    ASSERT_EQ(dialog.count(), 2);
    EXPECT_TRUE(dialog[0][0].toBool());
    EXPECT_FALSE(dialog[1][0].toBool());
    EXPECT_EQ(ui->HorizontalRulerView->GetRulerColor(), QColor(0, 0, 0, 255));
    // A cancelled dialog must not write the entry, not even with the unchanged colour.
    EXPECT_FALSE(settings.contains("Preview/RulerColor"));
    // Used up in this order: the first answer goes to the ruler colour, the second to the area
    // fill.
    window->answers = {QColor(0, 0, 255), QColor(10, 20, 30, 40)};
    window->ChangeOption(PreviewToolButton::RulerColor, false);
    window->ChangeOption(PreviewToolButton::AreaFillColor, false);
    // One choice colours both rulers; the vertical one is checked here, the horizontal one after
    // the Cancel above.
    EXPECT_EQ(ui->VerticalRulerView->GetRulerColor(), QColor(0, 0, 255));
    EXPECT_EQ(settings.value("Preview/RulerColor").value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(ui->graphicsView->GetRectItem(ScanningArea)->GetFillColor(), QColor(10, 20, 30, 40));
    EXPECT_EQ(settings.value("Preview/ScanningAreaFillColor").value<QColor>(), QColor(10, 20, 30, 40));
    window->ChangeOption(PreviewToolButton::ShowRuler, false);
    EXPECT_FALSE(ui->HorizontalRulerView->isVisible());
    EXPECT_FALSE(settings.value("Preview/ShowRuler").toBool());
    // Restoring the defaults leaves the entries the window does not use.
    window->ChangeOption(PreviewToolButton::RestoreDefaults, false);
    // The default is written to the file as well as applied, so the 2 stored earlier is replaced.
    EXPECT_EQ(settings.value("Preview/RulerUnits").toInt(), 1);
    EXPECT_EQ(ui->HorizontalRulerView->GetRulerColor(), QColor(0, 0, 0, 255));
    EXPECT_TRUE(ui->HorizontalRulerView->isVisible());
    EXPECT_FALSE(ui->graphicsView->GetGridItem()->isVisible());
    EXPECT_TRUE(settings.value("Preview/ShowLupeDialog").toBool());
    EXPECT_EQ(settings.value("Preview/CrossCursorColor").value<QColor>(), QColor(1, 2, 3, 4));
}

TEST_F(Window, TheStatusBarDescribesThePage) {
    PreviewImageInfo info;
    info.resolution = 200.7f;
    info.width = 1700;
    info.length = 2200;
    PreviewInfoSource source{&info, nullptr};
    ui->statusbar->SetInfoSource(&source);
    ui->statusbar->UpdateTexts();
    // The fraction is cut off, not rounded: 200.7 is shown as 200.
    EXPECT_EQ(ui->statusbar->GetResolutionLabel()->text(), "200 dpi");
    EXPECT_EQ(ui->statusbar->GetSizeLabel()->text(), "1700 x 2200 pixel");
    EXPECT_EQ(ui->statusbar->GetModeLabel()->text(), "Unknown");
}

// The controller's notices in the window, without a data source.
TEST(PreviewModeNotices, NoticesHideTheAreaAndRefuseItsTools) {
    guitest::App();
    // Built with null arguments, so whatever depends on a source or a normal window has to cope
    // with neither being there.
    PreviewMode preview(nullptr, nullptr);
    PreviewWindow* window = preview.GetPreviewWindow();
    Ui_PreviewWindow* ui = window->GetUi();
    EXPECT_FALSE(ui->EditBarcodeButton->isVisibleTo(window));
    // The leading qt tag makes Qt treat the tip as rich text, which it can wrap over several
    // lines.
    EXPECT_EQ(ui->AmplifyButton->toolTip(), "<qt/>Click to zoom in on the image.");
    EXPECT_EQ(ui->HorizontalRulerView->GetOrientation(), 0);
    EXPECT_EQ(ui->VerticalRulerView->GetOrientation(), 1);
    // Editing is allowed first, so that the refusal checked below can come only from the notice.
    window->SetRectEditingDisabled(false);
    preview.ShowPageNotice(0);
    EXPECT_EQ(window->GetNoticeLabel()->text(), "This page is blank.");
    EXPECT_TRUE(window->IsRectEditingDisabled());
    EXPECT_FALSE(ui->graphicsView->GetRectItem(ScanningArea)->isVisible());
    preview.ShowPageNotice(2);
    EXPECT_EQ(window->GetNoticeLabel()->text(), "This page will not be output when scanning.");
    // Without a fetched image the page has no image-mode sentence, and an
    // unknown layout no stream sentence: an empty line each.
    preview.ShowPageNotice(1);
    EXPECT_EQ(window->GetNoticeLabel()->text(), "\n");
    preview.ShowPageNotice(7);  // no such notice
    // An unknown kind leaves the text of the notice before it.
    EXPECT_EQ(window->GetNoticeLabel()->text(), "\n");
    preview.ForwardToWindow(true);
    // The window itself has not been shown, so plain visibility would be false; this asks whether
    // the label would appear along with the window.
    EXPECT_TRUE(window->GetNoticeLabel()->isVisibleTo(window));
    preview.SetNoticeVisible(false);
    EXPECT_FALSE(window->GetNoticeLabel()->isVisibleTo(window));
    // Without a source no scanning area can be set.
    window->SetRectEditingDisabled(false);
    preview.CheckStreamNotice(false);
    EXPECT_TRUE(window->IsRectEditingDisabled());
    EXPECT_EQ(PreviewMode::CurrentStreamText(27), "The setting of current stream is Grayscale.");
    EXPECT_EQ(PreviewMode::CurrentStreamText(33), "The setting of current stream is Long.");
    // A value without a known text gives an empty string, not a sentence with a gap in it.
    EXPECT_EQ(PreviewMode::CurrentStreamText(18), "");
    // Without a normal window a drawn area has nowhere to go; without a
    // source no area is placed.
    EXPECT_FALSE(preview.ChangeRect(QRectF(0, 0, 10, 10), ScanningArea));
    EXPECT_FALSE(preview.UpdateScanningAreaRect());
}

// The controller on a source that keeps its frames in pixels with a pixel
// scale of 2: a frame edge at 100 lies at 200 in the preview and an edge
// drawn at 200 goes back as 100; the area is placed only while frames are
// enabled; a hidden window or an update of kind 2 runs no pass; the barcode
// region is never written back.
TEST(PreviewModeFrames, PixelFramesScaleAndTheAreaFollowsTheSwitch) {
    guitest::App();
    using namespace fakecaps;
    // The scripted source has to be in place before the controller is built, since the controller
    // reads the capabilities through it.
    Install();
    S().caps[0xA058] = One(TWTY_UINT16, 2);
    S().caps[0xA01F] = Enum(TWTY_UINT16, {TWUN_CENTIMETERS, TWUN_INCHES, TWUN_PIXELS}, 2);
    // The list starts empty, because a frame is four numbers; the loop appends their bytes to make
    // one frame of 16 bytes.
    Container frames = Enum(TWTY_FRAME, {}, 0);
    // The order is that of the fields of TW_FRAME and must be kept, as the bytes are read back as
    // one.
    for (float edge : {100.0f, 50.0f, 300.0f, 400.0f}) {  // left, top, right, bottom
        const uint32_t w = Fix(edge);
        const auto* p = reinterpret_cast<const uint8_t*>(&w);
        frames.raw.insert(frames.raw.end(), p, p + 4);
    }
    S().caps[0xA020] = frames;
    S().caps[0xB00B] = One(TWTY_BOOL, 1);
    PreviewMode preview(nullptr, nullptr);
    // Each edge is doubled: 100, 50, 300 and 400 become 200, 100, 600 and 800.
    EXPECT_EQ(preview.GetFrameSceneRect(), QRectF(QPointF(200, 100), QPointF(600, 800)));
    const TW_FRAME back = preview.SceneRectToFrame(QRectF(QPointF(200, 100), QPointF(600, 800)));
    for (const auto& [edge, value] : {std::pair{back.Left, 100}, {back.Top, 50}, {back.Right, 300}, {back.Bottom, 400}}) {
        EXPECT_EQ(edge.Whole, value);
        // Halving the even scene values leaves no fraction, so the way there and back is exact.
        EXPECT_EQ(edge.Frac, 0);
    }
    CustomGraphicsRectItem* area = preview.GetPreviewWindow()->GetUi()->graphicsView->GetRectItem(ScanningArea);
    EXPECT_TRUE(preview.UpdateScanningAreaRect());
    EXPECT_TRUE(area->isVisible());
    S().caps[0xB00B] = One(TWTY_BOOL, 0);
    // The switch was changed after the controller was built, so this shows that it is read again
    // on each update and not remembered.
    EXPECT_FALSE(preview.UpdateScanningAreaRect());
    EXPECT_FALSE(area->isVisible());
    preview.GetPreviewWindow()->SetRectEditingDisabled(false);
    preview.UpdateScanningAreaAccess(false);
    // With frames switched off, the access update has to withdraw the editing allowed just before.
    EXPECT_TRUE(preview.GetPreviewWindow()->IsRectEditingDisabled());

    QSignalSpy labels(&preview, &PreviewMode::StateChanged);
    // The window is still hidden here, so this call does nothing; after showing it, kind 2 is the
    // reason that nothing happens.
    preview.UpdatePreview(0);
    preview.GetPreviewWindow()->show();
    preview.UpdatePreview(2);
    EXPECT_EQ(labels.count(), 0);
    EXPECT_FALSE(preview.ChangeRect(QRectF(0, 0, 10, 10), BarcodeRegion));
    // Stands last so that the count covers the calls above; it must be 0, with no container left
    // over.
    EXPECT_EQ(S().outstanding, 0);
}

TEST_F(Window, ScreenshotPreviewWindow) {
    // Comes before loading, so that the picture shows the default colours and unit.
    window->ApplySettings();
    Load();
    window->ShowNotice("This page is blank.");
    window->SetNoticeVisible(true);
    // The picture is the purpose here: apart from the assertion inside Load, this body checks
    // nothing itself.
    plat::test::TakeWindowShot(window.get(), "preview_window");
}

}  // namespace

}  // namespace preview_window_tests
