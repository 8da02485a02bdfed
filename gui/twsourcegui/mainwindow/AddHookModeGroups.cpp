// The detailed settings window's setting-group selection: what a chosen
// section header changes in the current-stream panel and the carrier-sheet
// notice, the image-mode panels and stream tabs of the Basic page, the
// image page of the stream being edited, and the option menu of the top bar.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QScrollArea>
#include <QStackedWidget>

namespace {

constexpr int kHandlerImageModeMulti = 3;

// The option menu's actions and the items they activate.
constexpr struct {
    // Pairs a menu action with the item it activates: action 12, for example, activates item 489.
    // UpdateOptionMenuChecks uses the same four action numbers as literals, so a renumbering has
    // to reach both places.
    ToolButtonID action;
    QtUiUniqueID item;
} kOptionItems[] = {{1, 481}, {2, 482}, {12, 489}, {13, 490}};

// A null pointer or a widget that is not a button counts as unchecked, so callers pass findChild
// results straight in.
bool Checked(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    return button && button->isChecked();
}

}  // namespace

// ---- the section's panels ----

void AddHookMode::CustomButtonSelectChange(bool selected) {
    // This step and the stream reset below run for a header being deselected too; only the panel
    // and notice updates at the end are limited to a selected one.
    SyncPreviewNotice();
    const bool imageModeOpen = Checked(ui->BasicButton) && Checked(ui->ImageModeButton);
    // The reset waits until the image-mode section is no longer the open one. The stream kind is
    // read before SelectMultiStreamTab, which picks the tab from currentStreamKind.
    if (currentStreamUnused && !imageModeOpen) {
        try {
            if (QtUiCommonIdInterface* multi = GetHandler(kHandlerImageModeMulti)) multi->Refresh(nullptr);
            currentStreamKind = GuiMultiImageState(this).GetStreamKind();
        } catch (const CapException&) {
        }
        // Cleared after a failed read as well: the previous stream kind then stays, and the next
        // header change does not try again.
        currentStreamUnused = false;
        SelectMultiStreamTab();
    }
    if (!selected) return;
    ui->MultiStreamSettingScrollArea->setVisible(IsStreamPanelVisible());
    ui->MultiStreamSettingScrollArea->setEnabled(IsStreamPanelEnabled());
    ui->NaviMessageLabel->setVisible(IsCarrierNoticeVisible());
}

// With a single image mode and no individual settings the panel is hidden, except that a selected
// carrier sheet keeps it for connectors other than ISIS. Past that test, the image-mode section
// and the About page still hide it. A capability that cannot be read hides it without a message.
bool AddHookMode::IsStreamPanelVisible() {
    try {
        GuiMultiImageState state(this);
        const bool individual = state.IsIndividualSetting();
        const bool single = state.GetMultiImageMode() == 1;
        if (GetDsType() == 1) {
            if (!individual && single) return false;
        } else if (!individual && single && !IsCarrierSheetSelected()) {
            return false;
        }
    } catch (const CapException&) {
        return false;
    }
    if (Checked(ui->BasicButton) && Checked(ui->ImageModeButton)) return false;
    return !Checked(ui->AboutButton);
}

// Not a pure query: the image-processing branch also enables a frame, and IsCarrierNoticeVisible
// reaches it through its own call.
bool AddHookMode::IsStreamPanelEnabled() {
    if (Checked(ui->BasicButton) && Checked(ui->ResolutionButton)) return true;
    if (Checked(ui->ImageProcessingButton)) {
        const bool streaks = Checked(findChild<QWidget*>(QStringLiteral("BVerticalLineReductionButton"))) ||
                             Checked(findChild<QWidget*>(QStringLiteral("GVerticalLineReductionButton"))) ||
                             Checked(findChild<QWidget*>(QStringLiteral("CVerticalLineReductionButton")));
        if (!streaks) {
            // Qt keeps a child that was disabled explicitly in that state when its parent is
            // enabled, so enabling the scroll area alone would not bring this frame back.
            ui->MultiStreamSettingFrame->setEnabled(true);
            return true;
        }
    }
    return Checked(ui->PageProcessingButton) && Checked(findChild<QWidget*>(QStringLiteral("OutputSizeButton"))) &&
           IsCustomA069On();
}

// The notice needs a selected carrier sheet and source kind 0; a failed read counts as no carrier
// sheet. Beyond that it follows IsStreamPanelEnabled, except in the tone section of the image page
// shown.
bool AddHookMode::IsCarrierNoticeVisible() {
    bool carrier = false;
    try {
        carrier = IsCarrierSheetSelected();
    } catch (const CapException&) {
    }
    if (!carrier || GetDsType() != 0) return false;
    if (Checked(ui->ImageProcessingButton)) {
        // Only the page shown decides which tone button counts: with GrayscalePage in front, a
        // checked CToneAdjustmentButton does not hide the notice.
        QWidget* shown = ui->ImageModeStackedWidget->currentWidget();
        const char* tone = shown == ui->ColorPage           ? "CToneAdjustmentButton"
                           : shown == ui->GrayscalePage     ? "GToneAdjustmentButton"
                           : shown == ui->BlackandWhitePage ? "BToneAdjustmentButton"
                                                            : nullptr;
        if (tone && Checked(findChild<QWidget*>(QLatin1String(tone)))) return false;
    }
    return IsStreamPanelEnabled();
}

// ---- the stream being edited ----

void AddHookMode::on_CurrentStreamButton_clicked() {
    int32_t type = 0;
    try {
        type = GuiMultiImageState(this).GetStreamImageMode();
    } catch (const CapException&) {
        return;
    }
    // Image modes 1, 2 and 3 have a page; any other value leaves the current page in front.
    QWidget* page = type == 1 ? ui->BlackandWhitePage : type == 2 ? ui->GrayscalePage : type == 3 ? ui->ColorPage : nullptr;
    if (page) ui->ImageModeStackedWidget->setCurrentWidget(page);
}

void AddHookMode::ShowImageModeFrames() {
    int32_t kind = 0;
    try {
        kind = GuiMultiImageState(this).GetMultiImageMode();
    } catch (const CapException&) {
        return;
    }
    // A mode outside 1 to 4 leaves the frames as they are. Mode 3, for instance, shows the
    // multi-image frame, its tab bar and the line, and hides the other three widgets.
    if (kind < 1 || kind > 4) return;
    ui->AutoColorDetectionFrame->setVisible(kind == 2);
    ui->MultiImageFrame->setVisible(kind == 3);
    ui->MultiStreamTabBar->setVisible(kind == 3);
    ui->ImageModeLine->setVisible(kind != 1);
    ui->PaperLengthDetectionTabBar->setVisible(kind == 4);
    ui->AutoLengthDetectionFrame->setVisible(kind == 4);
}

// The refresh stays held as it was: a tab set while a refresh runs must not
// let a nested refresh start.
void AddHookMode::SelectMultiStreamTab() {
    const bool enabled = refreshEnabled;
    refreshEnabled = false;
    // Stream kinds count from 1 and tabs from 0, so kind 3 selects tab 2; a kind outside 1 to 3
    // keeps the present tab.
    if (currentStreamKind >= 1 && currentStreamKind <= 3)
        ui->MultiStreamTabBar->SetCurrentIndexSilently(currentStreamKind - 1);
    refreshEnabled = enabled;
}

void AddHookMode::SelectPaperLengthTab() {
    try {
        GuiMultiImageState state(this);
        // The paper-length tabs belong to image mode 4 alone; there, streams 1 and 2 select tabs 0
        // and 1.
        if (state.GetMultiImageMode() != 4) return;
        const int32_t stream = state.GetStreamKind();
        if (stream == 1 || stream == 2) ui->PaperLengthDetectionTabBar->SetCurrentIndexSilently(stream - 1);
    } catch (const CapException&) {
    }
}

void AddHookMode::ResetIndividualSettings() {
    // The settings collection is reached through the message label, so without a label nothing is
    // reset.
    if (!messageLabel) return;
    try {
        messageLabel->GetIndividualSettings().Reset();
    } catch (const CapException&) {
    }
}

// ---- the option menu ----

void AddHookMode::ConnectOptionToolButton() {
    // Starts as true so that a missing source or a failed read sets the menu up without duplex.
    bool noDuplex = true;
    if (GetDS()) {
        try {
            GuiScanType scan(GetDS());
            scan.BuildValidList();
            noDuplex = scan.noDuplex;
        } catch (const CapException&) {
        }
    }
    ui->OptionToolButton->SetupOptionMenu(!noDuplex, supportedA069);
    // The unique connections let this routine run again without a second connection, which would
    // activate the item twice for one click.
    connect(ui->OptionToolButton, &CustomToolButton::ToolButtonTriggered, this, &AddHookMode::on_Action_triggered,
            Qt::UniqueConnection);
    connect(this, &AddHookMode::Action_ValueChanged, this, qOverload<QtUiUniqueID>(&AddHookMode::Lv3_ValueChange_Slot),
            Qt::UniqueConnection);
}

// Turns the menu action into its item and passes it on through Action_ValueChanged, which
// ConnectOptionToolButton ties to this window's own Lv3_ValueChange_Slot. The checked flag is
// ignored, and an action outside the table does nothing.
void AddHookMode::on_Action_triggered(ToolButtonID id, bool) {
    for (const auto& o : kOptionItems)
        if (o.action == id) {
            emit Action_ValueChanged(o.item);
            return;
        }
}

void AddHookMode::UpdateOptionMenuChecks() {
    AddHookModeToolButton* menu = ui->OptionToolButton;
    // A failed read counts as no carrier sheet, which leaves actions 1 and 2 enabled.
    bool carrier = false;
    try {
        carrier = IsCarrierSheetSelected();
    } catch (const CapException&) {
    }
    menu->SetActionEnabled(1, !carrier);
    menu->SetActionEnabled(2, !carrier);
    try {
        // Side 0 checks action 1, sides 1 and 2 both check action 2; another value or a failed
        // read leaves the checks unchanged.
        const uint32_t side = GuiMultiImageState(this).GetCameraSide();
        if (side == 0) menu->SetActionChecked(1, true);
        else if (side == 1 || side == 2) menu->SetActionChecked(2, true);
    } catch (const CapException&) {
    }
    if (supportedA069) menu->SetActionChecked(IsCustomA069On() ? 13 : 12, true);
}
