/*
 * Ties the canvas, the two rulers, the magnification box, the tool buttons and the option menu
 * together. Signals of the canvas move the rulers and the box, while the buttons and the box act
 * on the canvas. Display options are read from the settings table, applied to the views and then
 * mirrored in the menu; a choice in the menu goes the other way and is stored. The controller
 * loads a page, places the scanning area and shows notices through the methods at the top, and
 * gets an edited scanning area back by RectChanged. The last window geometry is kept so that the
 * window reopens where it was.
 */
#include "gui/preview/PreviewWindow.h"

#include "gui/preview/CustomColorDialog.h"
#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/MagnificationComboBox.h"
#include "gui/preview/PreviewStatusBar.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/preview/RulerView.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "platform/ui/SystemMetrics.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>

namespace {

// Entries of the settings key table that the display options use.
enum Entry : int32_t {
    // The numbers are indexes into the settings key table, and their order matters:
    // RestoreDefaultSettings walks from kShowRuler to kBarcodeHover, and ChangeOption reaches the
    // fill and hover colours by adding 1 or 2 to kAreaLine.
    kShowRuler = 30,
    kRulerColor = 31,
    kMarkerColor = 32,
    kShowGrid = 33,
    kGridColor = 34,
    kAreaLine = 35,
    kAreaFill = 36,
    kAreaHover = 37,
    kBarcodeLine = 39,
    kBarcodeFill = 40,
    kBarcodeHover = 41,
    kRulerUnits = 44,
};

}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui_PreviewWindow) {
    ui->setupUi(this);
    // An empty geometry makes PlaceBeside work out a first position instead of restoring one.
    savedGeometry = QByteArray();
    // Drawing a rectangle stays refused until the controller calls SetRectEditingDisabled(false).
    rectEditingDisabled = true;
    CustomGraphicsView* canvas = ui->graphicsView;
    connect(ui->MagnificationCombo, &MagnificationComboBox::setValue, this,
            &PreviewWindow::MagnificationCombo_valueChanged);
    connect(canvas, &CustomGraphicsView::ScaleChanged, this, &PreviewWindow::ChangeScaleToMagnificationCombo);
    connect(canvas, &CustomGraphicsView::ScaleChangedByResizeEvent, this,
            &PreviewWindow::ChangeScaleToMagnificationComboByResizeEvent);
    connect(canvas, &CustomGraphicsView::SceneRectChanged, this, &PreviewWindow::ChangeSceneRect);
    connect(canvas, &CustomGraphicsView::ScrollBarChanged, this, &PreviewWindow::ChangeScrollBarValue);
    connect(canvas, &CustomGraphicsView::MouseMoved, this, &PreviewWindow::ChangeMousePosition);
    connect(canvas, &CustomGraphicsView::RectChanged, this, &PreviewWindow::ChangeRect);
    // A mode change that starts in the canvas only moves the check marks; CheckModeButton does not
    // set the mode again.
    connect(canvas, &CustomGraphicsView::OperationModeChanged, this, &PreviewWindow::setUncheckedButtons);
    connect(ui->OptionToolButton, &CustomToolButton::ToolButtonTriggered, this, &PreviewWindow::ChangeOption);
    settingButtons = false;
    CreateNoticeLabel();
    ApplyStyleSheets();
    UncheckFitButtons(true, true, true);
    ApplyLayoutDirection();
}

PreviewWindow::~PreviewWindow() { delete ui; }

// ---- what the controller calls ----

void PreviewWindow::SetAreaRect(const QRectF& rect, RectType type) { ui->graphicsView->SetRect(rect, type); }

void PreviewWindow::HideAreaRect(RectType type) { ui->graphicsView->HideRect(type); }

void PreviewWindow::ShowAreaRect(RectType type) { ui->graphicsView->ShowRect(type); }

void PreviewWindow::SetAreaLimits(const QRectF& minimum, const QRectF& maximum, RectType type) {
    ui->graphicsView->SetAreaLimits(minimum, maximum, type);
    // The box takes the scale read back from the canvas, so both agree after the limits have
    // changed.
    ui->MagnificationCombo->SetScale(ui->graphicsView->GetScale());
}

void PreviewWindow::Relayout() {
    // The canvas goes first: the scale shown in the box is read from it afterwards.
    ui->graphicsView->Relayout();
    ui->MagnificationCombo->SetScale(ui->graphicsView->GetScale());
    ui->HorizontalRulerView->Refresh();
    ui->VerticalRulerView->Refresh();
}

void PreviewWindow::SetNoticeVisible(bool visible) { noticeLabel->setVisible(visible); }

void PreviewWindow::ShowNotice(const QString& text) {
    // Sets and places the text only; SetNoticeVisible decides whether it is seen. Placing comes
    // after the text because the label's height depends on it.
    noticeLabel->setText(text);
    PlaceNotice();
}

bool PreviewWindow::LoadPreviewImage(const QString& file, int rotation, double resolution, int unit, bool fitPage) {
    imageFile = file;
    if (!ui->graphicsView->LoadImage(file, rotation, resolution, unit)) return false;
    // A successful load hides an old notice, so a notice for the new page has to be shown after
    // this call. After a failed load the label stays as it was.
    noticeLabel->hide();
    if (fitPage) {
        // The button is checked here because no click did it; the other two fit buttons are
        // cleared below, as after a click.
        ui->FitAreaButton->setChecked(true);
        ui->MagnificationCombo->SetScale(ui->graphicsView->SetFitMode(1));
        UncheckFitButtons(false, true, true);
    }
    ui->MagnificationCombo->SetScale(ui->graphicsView->GetScale());
    return true;
}

void PreviewWindow::SetRectEditingDisabled(bool disabled) {
    ui->CreateRectButton->setEnabled(!disabled);
    ui->EditRectButton->setEnabled(!disabled);
    rectEditingDisabled = disabled;
    // Edit mode cannot stay in force once editing is refused. Going through the hand button's slot
    // changes the canvas mode, the check marks and the focus together.
    if (disabled && ui->graphicsView->GetOperationMode() == EditRectMode) on_HandToolButton_clicked();
}

void PreviewWindow::PlaceBeside(QWidget* normalWindow) {
    // Once a geometry is known it wins, and the normal window is then neither moved nor resized.
    if (!savedGeometry.isEmpty()) {
        restoreGeometry(savedGeometry);
        return;
    }
    // Both side borders of the frame together. Since move() places the frame and resize() sets the
    // inner size, the border is added to one and taken from the other. With border 16, screen
    // width 1920, left 0 and a normal window of 600, this window moves to x 616 and gets width
    // 1920 - 32 - 600 = 1288; with its frame it ends at 616 + 1304 = 1920.
    const int border = frameGeometry().width() - geometry().width();
    const int screenWidth = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    const int screenHeight = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Without a work area both windows start from the screen's origin.
    if (!plat::GetWorkArea(&left, &top, &right, &bottom)) left = top = right = bottom = 0;
    int normalWidth = 0;
    if (normalWindow) {
        normalWindow->move(left, top);
        // The normal window keeps its width and takes the full height, so the two windows stand
        // side by side at equal height.
        normalWindow->resize(normalWindow->width(), screenHeight - border);
        normalWidth = normalWindow->width();
    }
    move(left + normalWidth + border, top);
    resize(screenWidth - 2 * border - normalWidth, screenHeight - border);
}

void PreviewWindow::HideForScan() {
    // The old page is cleared before hiding, so it is not what appears when the window comes back.
    // The rulers keep their items, unlike in Dismiss.
    ui->graphicsView->ClearImage();
    hide();
}

void PreviewWindow::Dismiss() {
    ui->graphicsView->ClearImage();
    ui->HorizontalRulerView->ClearItems();
    ui->VerticalRulerView->ClearItems();
    // The geometry is taken before hiding and only from a visible window, so a second call does
    // not replace the saved one.
    if (isVisible()) {
        savedGeometry = saveGeometry();
        hide();
    }
}

// ---- forwarding between canvas, rulers and magnification ----

void PreviewWindow::ChangeRect(QRectF rect, RectType type) {
    // Changes of the barcode region end here; only the scanning area reaches the controller.
    if (type == ScanningArea) emit RectChanged(rect, ScanningArea);
}

void PreviewWindow::UncheckFitButtons(bool area, bool width, bool height) {
    // The arguments come in the order area, width, height; true clears a button and false leaves
    // it alone. A fit slot passes false for its own button.
    if (area) ui->FitAreaButton->setChecked(false);
    if (height) ui->FitHeightButton->setChecked(false);
    if (width) ui->FitWidthButton->setChecked(false);
}

void PreviewWindow::on_AbridgeButton_clicked() {
    ui->MagnificationCombo->ZoomOut();
    // A zoom step gives a scale of its own, so no fit button may stay checked.
    UncheckFitButtons(true, true, true);
}

void PreviewWindow::on_AmplifyButton_clicked() {
    ui->MagnificationCombo->ZoomIn();
    UncheckFitButtons(true, true, true);
}

void PreviewWindow::on_FitAreaButton_clicked(bool) {
    // SetFitMode returns the scale the canvas chose, which the box then shows. The modes are 1
    // whole area, 2 width and 3 height.
    ui->MagnificationCombo->SetScale(ui->graphicsView->SetFitMode(1));
    UncheckFitButtons(false, true, true);
}

void PreviewWindow::on_FitWidthButton_clicked(bool) {
    ui->MagnificationCombo->SetScale(ui->graphicsView->SetFitMode(2));
    UncheckFitButtons(true, false, true);
}

void PreviewWindow::on_FitHeightButton_clicked(bool) {
    ui->MagnificationCombo->SetScale(ui->graphicsView->SetFitMode(3));
    UncheckFitButtons(true, true, false);
}

void PreviewWindow::CheckModeButton(PreviewOperationMode mode) {
    // While this flag is set, the slots of the four tool buttons do nothing, so setting check
    // marks here cannot start another mode change.
    settingButtons = true;
    // The hand button also stands for NoOperationMode, which has no button of its own.
    QPushButton* own = ui->HandToolButton;
    switch (mode) {
    case EditRectMode: own = ui->EditRectButton; break;
    case CreateRectMode: own = ui->CreateRectButton; break;
    case MarqueeZoomMode: own = ui->MarqueeZoomButton; break;
    default: break;
    }
    own->setChecked(true);
    for (QPushButton* other : {ui->HandToolButton, ui->CreateRectButton, ui->EditRectButton, ui->MarqueeZoomButton})
        if (other != own) other->setChecked(false);
    settingButtons = false;
}

void PreviewWindow::SelectMode(PreviewOperationMode mode) {
    // The canvas gets the mode first, then the buttons follow and the focus moves to the button of
    // the mode, also when the mode was set from code.
    ui->graphicsView->SetOperationMode(mode);
    CheckModeButton(mode);
    switch (mode) {
    case EditRectMode: ui->EditRectButton->setFocus(); break;
    case CreateRectMode: ui->CreateRectButton->setFocus(); break;
    case MarqueeZoomMode: ui->MarqueeZoomButton->setFocus(); break;
    default: ui->HandToolButton->setFocus(); break;
    }
}

void PreviewWindow::on_HandToolButton_clicked() {
    if (!settingButtons) SelectMode(HandMode);
}

void PreviewWindow::on_MarqueeZoomButton_clicked() {
    if (!settingButtons) SelectMode(MarqueeZoomMode);
}

void PreviewWindow::on_CreateRectButton_clicked() {
    if (settingButtons) return;
    if (rectEditingDisabled) {
        // Refused: the button keeps showing whether create mode is on.
        ui->CreateRectButton->setChecked(ui->graphicsView->GetOperationMode() == CreateRectMode);
        return;
    }
    SelectMode(CreateRectMode);
}

void PreviewWindow::on_EditRectButton_clicked() {
    if (!settingButtons) SelectMode(EditRectMode);
}

void PreviewWindow::setUncheckedButtons(PreviewOperationMode mode) { CheckModeButton(mode); }

// The way back from the box to the canvas: a value chosen there becomes the magnification.
void PreviewWindow::MagnificationCombo_valueChanged(double value) { ui->graphicsView->SetMagnification(value); }

void PreviewWindow::ChangeScaleToMagnificationCombo(double value) {
    ui->MagnificationCombo->SetScale(value);
    // A scale changed in the canvas itself ends any fit, so all three buttons are cleared.
    UncheckFitButtons(true, true, true);
}

void PreviewWindow::ChangeScaleToMagnificationComboByResizeEvent(double value) {
    // The fit buttons stay as they are here: resizing the window changes the scale without ending
    // the chosen fit.
    ui->MagnificationCombo->SetScale(value);
}

void PreviewWindow::ChangeSceneRect(QRectF rectf, double scale) {
    // Both rulers get the whole rectangle, and likewise both scroll values and the full pointer
    // position below, so the canvas need not know which ruler uses which axis.
    ui->HorizontalRulerView->SetSceneRect(rectf, scale);
    ui->VerticalRulerView->SetSceneRect(rectf, scale);
}

void PreviewWindow::ChangeScrollBarValue(double x, double y) {
    ui->HorizontalRulerView->SetScrollPosition(x, y);
    ui->VerticalRulerView->SetScrollPosition(x, y);
}

void PreviewWindow::ChangeMousePosition(QPointF position) {
    ui->HorizontalRulerView->SetMarkerPosition(position);
    ui->VerticalRulerView->SetMarkerPosition(position);
}

// ---- events ----

void PreviewWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Saved on each move and resize, so PlaceBeside can restore the last place even when the
    // window was hidden by HideForScan, which saves nothing itself.
    savedGeometry = saveGeometry();
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The notice is as wide as the canvas, so it has to be measured and placed again after each
    // resize.
    PlaceNotice();
    savedGeometry = saveGeometry();
    ui->HorizontalRulerView->Refresh();
    ui->VerticalRulerView->Refresh();
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    // The window is cleared and hidden before the signal goes out, so a receiver already finds it
    // dismissed.
    Dismiss();
    emit PreviewClosed();
    event->accept();
}

// Accepting the event keeps QMainWindow's own menu for tool bars and docks from opening and stops
// the event from going on to the parent.
void PreviewWindow::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// ---- notice, style and direction ----

void PreviewWindow::CreateNoticeLabel() {
    // As a child of the canvas the label lies over the page and is deleted with it.
    noticeLabel = new QLabel(ui->graphicsView);
    noticeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    noticeLabel->setStyleSheet(StyleSheet(StyleSheetId::BoxedLabelStyleSheet));
    noticeLabel->setWordWrap(true);
    noticeLabel->setMargin(6);
    QFont font("Meiryo", 12);
    font.setWeight(QFont::Light);
    noticeLabel->setFont(font);
    noticeLabel->hide();
}

void PreviewWindow::PlaceNotice() {
    // Resize events can call this, so it has to cope with a label that does not exist yet.
    if (!noticeLabel) return;
    const QSize canvas = ui->graphicsView->size();
    const double width = canvas.width() - ui->graphicsView->verticalScrollBar()->width();
    const double height = canvas.height();
    // The width is fixed before adjustSize so that the wrapped text sets the height. A canvas of
    // 800 x 600 with a scroll bar 17 wide gives a label 771 wide, placed at x 6 and y 576 * 0.4 =
    // 230.
    noticeLabel->setFixedWidth(static_cast<int>(width - 12));
    noticeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    noticeLabel->setWordWrap(true);
    noticeLabel->adjustSize();
    noticeLabel->move(6, static_cast<int>((height - 24) * 0.4f));
}

void PreviewWindow::ApplyStyleSheets() {
    const QString buttons = StyleSheet(StyleSheetId::ToggleButtonStyleSheet);
    for (QPushButton* b : {ui->AbridgeButton, ui->AmplifyButton, ui->FitAreaButton, ui->FitHeightButton,
                           ui->FitWidthButton, ui->HandToolButton, ui->MarqueeZoomButton, ui->CreateRectButton,
                           ui->EditRectButton, ui->EditBarcodeButton})
        b->setStyleSheet(buttons);
    ui->PreviewTopFrame->setStyleSheet(StyleSheet(StyleSheetId::PreviewPanelStyleSheet));
    ui->centralwidget->setStyleSheet(StyleSheet(StyleSheetId::GreyFrameStyleSheet));
    ui->PreviewArea->setStyleSheet(StyleSheet(StyleSheetId::PreviewBackgroundStyleSheet));
    ui->OptionToolButton->ApplyStyleSheet();
    ui->statusbar->setStyleSheet(StyleSheet(StyleSheetId::StatusBarStyleSheet));
}

void PreviewWindow::ApplyLayoutDirection() {
    // The page and its rulers run from left to right in every language. For a right-to-left window
    // only the scroll bars are turned, and the inverted appearance undoes the mirroring of the
    // horizontal one, so its minimum stays on the left.
    ui->PreviewArea->setLayoutDirection(Qt::LeftToRight);
    if (layoutDirection() != Qt::RightToLeft) return;
    ui->graphicsView->horizontalScrollBar()->setLayoutDirection(Qt::RightToLeft);
    ui->graphicsView->verticalScrollBar()->setLayoutDirection(Qt::RightToLeft);
    ui->graphicsView->horizontalScrollBar()->setInvertedAppearance(true);
}

// ---- display options ----

QColor PreviewWindow::ColorSetting(int entry) const {
    // Without settings the default of the key table is used. A stored value may be a colour or
    // something Qt can convert to one, such as the text "#ff0000"; anything else gives an invalid
    // QColor.
    const QVariant v = settings ? GuiSettingsKey::Value(*settings, entry) : GuiSettingsKey::Entry(entry).defaultValue;
    if (v.typeId() == QMetaType::QColor) return v.value<QColor>();
    if (v.canConvert<QColor>()) return v.value<QColor>();
    return QColor();
}

void PreviewWindow::SetSettings(QSettings* s) {
    settings = s;
    // The pointer is kept and read again on later changes, so the settings must outlive their use
    // here; null means defaults.
    ApplySettings();
}

void PreviewWindow::ApplySettings() {
    const auto flag = [this](int entry) {
        return (settings ? GuiSettingsKey::Value(*settings, entry) : GuiSettingsKey::Entry(entry).defaultValue)
            .toBool();
    };
    for (RulerView* ruler : {ui->HorizontalRulerView, ui->VerticalRulerView}) {
        ruler->SetRulerVisible(flag(kShowRuler));
        ruler->SetRulerColor(ColorSetting(kRulerColor));
        ruler->SetMarkerColor(ColorSetting(kMarkerColor));
    }
    ui->graphicsView->SetGridVisible(flag(kShowGrid));
    ui->graphicsView->SetGridColor(ColorSetting(kGridColor));
    CustomGraphicsRectItem* area = ui->graphicsView->GetRectItem(ScanningArea);
    area->SetLineColor(ColorSetting(kAreaLine));
    area->SetFillColor(ColorSetting(kAreaFill));
    area->SetHoverColor(ColorSetting(kAreaHover));
    // Called once the three colours are set, so the rectangle is restyled with all of them.
    area->RefreshStyle();
    // The barcode region stays hidden, though its colours are still applied below.
    ui->graphicsView->SetBarcodeRegionVisible(false);
    CustomGraphicsRectItem* barcode = ui->graphicsView->GetRectItem(BarcodeRegion);
    barcode->SetLineColor(ColorSetting(kBarcodeLine));
    barcode->SetFillColor(ColorSetting(kBarcodeFill));
    barcode->SetHoverColor(ColorSetting(kBarcodeHover));
    barcode->RefreshStyle();
    // Writes the value just read back unchanged; the call is there to hand the unit to the rulers
    // and the grid.
    SetRulerUnits(GetRulerUnits());
    // Reads the colours back from the views, so it has to come after they were set above.
    UpdateOptionMenu();
    SetRulersVisible(flag(kShowRuler));
    // This also sets the check mark of the grid entry, which UpdateOptionMenu leaves out.
    SetGridVisible(flag(kShowGrid));
}

void PreviewWindow::RestoreDefaultSettings() {
    if (settings) {
        // Covers the entries 30 to 41 by number, so any key placed in that range is reset too. The
        // ruler unit, 44, lies outside and needs its own call.
        for (int entry = kShowRuler; entry <= kBarcodeHover; ++entry) GuiSettingsKey::ResetValue(*settings, entry);
        GuiSettingsKey::ResetValue(*settings, kRulerUnits);
    }
    // Needed without settings as well: the views then take the table's defaults.
    ApplySettings();
}

void PreviewWindow::UpdateOptionMenu() {
    PreviewToolButton* b = ui->OptionToolButton;
    b->SetActionColorIcon(PreviewToolButton::RulerColor, ui->HorizontalRulerView->GetRulerColor());
    b->SetActionColorIcon(PreviewToolButton::MarkerColor, ui->HorizontalRulerView->GetMarkerColor());
    b->SetActionColorIcon(PreviewToolButton::GridColor, ui->graphicsView->GetGridColor());
    const CustomGraphicsRectItem* area = ui->graphicsView->GetRectItem(ScanningArea);
    b->SetActionColorIcon(PreviewToolButton::AreaLineColor, area->GetLineColor());
    b->SetActionColorIcon(PreviewToolButton::AreaFillColor, area->GetFillColor());
    b->SetActionColorIcon(PreviewToolButton::AreaHoverColor, area->GetHoverColor());
    const CustomGraphicsRectItem* barcode = ui->graphicsView->GetRectItem(BarcodeRegion);
    b->SetActionColorIcon(PreviewToolButton::BarcodeLineColor, barcode->GetLineColor());
    b->SetActionColorIcon(PreviewToolButton::BarcodeFillColor, barcode->GetFillColor());
    b->SetActionColorIcon(PreviewToolButton::BarcodeHoverColor, barcode->GetHoverColor());
    // The unit is the offset from the first unit id: 2 (pixel) gives 14 + 2 = 16, UnitPixels. The
    // stored unit therefore has to lie between 0 and 2.
    b->SetActionChecked(PreviewToolButton::UnitMillimetres + GetRulerUnits(), true);
    const QVariant shown =
        settings ? GuiSettingsKey::Value(*settings, kShowRuler) : GuiSettingsKey::Entry(kShowRuler).defaultValue;
    b->SetActionChecked(PreviewToolButton::ShowRuler, shown.toBool());
}

void PreviewWindow::SetRulersVisible(bool visible) {
    // Changes the views and the check mark without storing anything; ChangeOption is what writes
    // the setting.
    ui->HorizontalRulerView->SetRulerVisible(visible);
    ui->VerticalRulerView->SetRulerVisible(visible);
    ui->OptionToolButton->SetActionChecked(PreviewToolButton::ShowRuler, visible);
}

void PreviewWindow::SetGridVisible(bool visible) {
    ui->graphicsView->SetGridVisible(visible);
    ui->OptionToolButton->SetActionChecked(PreviewToolButton::ShowGrid, visible);
}

void PreviewWindow::HideBarcodeRegion() { ui->graphicsView->SetBarcodeRegionVisible(false); }

int PreviewWindow::GetRulerUnits() const {
    return (settings ? GuiSettingsKey::Value(*settings, kRulerUnits) : GuiSettingsKey::Entry(kRulerUnits).defaultValue)
        .toInt();
}

void PreviewWindow::SetRulerUnits(int unit) {
    // Stored first, then passed on; rulers and grid always get the same unit here.
    if (settings) GuiSettingsKey::SetValue(*settings, kRulerUnits, unit);
    ui->HorizontalRulerView->SetUnit(unit);
    ui->VerticalRulerView->SetUnit(unit);
    ui->graphicsView->SetGridUnit(unit);
}

bool PreviewWindow::RunColorDialog(const QColor& initial, QColor* chosen) {
    CustomColorDialog dialog(initial, windowIcon());
    // exec() runs its own event loop until the dialog closes. On cancel the caller's colour is
    // left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    *chosen = dialog.currentColor();
    return true;
}

bool PreviewWindow::ChooseColor(const QColor& initial, QColor* chosen) {
    // The two signals enclose the dialog, and the second is sent after a cancel too, so a receiver
    // that holds something back meanwhile is released.
    emit ColorDialogOpenSignal(true);
    const bool accepted = RunColorDialog(initial, chosen);
    emit ColorDialogOpenSignal(false);
    return accepted;
}

void PreviewWindow::ChooseAreaColor(CustomGraphicsRectItem* item, int role, ToolButtonID id, int entry) {
    if (!item) return;
    QColor colour;
    // A cancelled dialog ends here, before the rectangle, the menu icon or the settings change.
    if (!ChooseColor(item->GetColor(role), &colour)) return;
    item->SetColor(role, colour);
    item->RefreshStyle();
    ui->OptionToolButton->SetActionColorIcon(id, colour);
    if (settings) GuiSettingsKey::SetValue(*settings, entry, colour);
}

void PreviewWindow::ChangeOption(ToolButtonID id, bool checked) {
    QColor colour;
    RulerView* rulers[] = {ui->HorizontalRulerView, ui->VerticalRulerView};
    // The checked argument matters only for the ruler and grid entries. The colour entries ask
    // first and leave on cancel; otherwise they update the views, the icon in the menu and the
    // stored value in turn.
    switch (id) {
    case PreviewToolButton::ShowRuler:
        for (RulerView* r : rulers) r->SetRulerVisible(checked);
        if (settings) GuiSettingsKey::SetValue(*settings, kShowRuler, checked);
        break;
    case PreviewToolButton::RulerColor:
        // Both rulers are given the same colour, so the horizontal one can supply the starting
        // value for both.
        if (!ChooseColor(ui->HorizontalRulerView->GetRulerColor(), &colour)) break;
        for (RulerView* r : rulers) r->SetRulerColor(colour);
        ui->OptionToolButton->SetActionColorIcon(id, colour);
        if (settings) GuiSettingsKey::SetValue(*settings, kRulerColor, colour);
        break;
    case PreviewToolButton::MarkerColor:
        if (!ChooseColor(ui->HorizontalRulerView->GetMarkerColor(), &colour)) break;
        for (RulerView* r : rulers) r->SetMarkerColor(colour);
        ui->OptionToolButton->SetActionColorIcon(id, colour);
        if (settings) GuiSettingsKey::SetValue(*settings, kMarkerColor, colour);
        break;
    case PreviewToolButton::ShowGrid:
        ui->graphicsView->SetGridVisible(checked);
        if (settings) GuiSettingsKey::SetValue(*settings, kShowGrid, checked);
        break;
    case PreviewToolButton::GridColor:
        if (!ChooseColor(ui->graphicsView->GetGridColor(), &colour)) break;
        ui->graphicsView->SetGridColor(colour);
        ui->OptionToolButton->SetActionColorIcon(id, colour);
        if (settings) GuiSettingsKey::SetValue(*settings, kGridColor, colour);
        break;
    case PreviewToolButton::AreaLineColor:
    case PreviewToolButton::AreaFillColor:
    case PreviewToolButton::AreaHoverColor:
        // Role and settings entry both come from the id's distance to AreaLineColor: the fill
        // colour, id 8, gives role 1 and entry 35 + 1 = 36. The three ids, roles and entries must
        // keep the same order.
        ChooseAreaColor(ui->graphicsView->GetRectItem(ScanningArea), id - PreviewToolButton::AreaLineColor, id,
                        kAreaLine + (id - PreviewToolButton::AreaLineColor));
        break;
    case PreviewToolButton::UnitMillimetres:
    case PreviewToolButton::UnitInches:
    case PreviewToolButton::UnitPixels: SetRulerUnits(id - PreviewToolButton::UnitMillimetres); break;
    case PreviewToolButton::RestoreDefaults:
        RestoreDefaultSettings();
        // Restoring can change the ruler unit, so the canvas is laid out and the rulers are
        // refreshed afterwards.
        Relayout();
        break;
    default: break;
    }
}
