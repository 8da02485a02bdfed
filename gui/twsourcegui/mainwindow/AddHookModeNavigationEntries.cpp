// The detailed settings window's dependency-message entries: for each
// setting group of a page, the group's level-2 button, its message label,
// the restriction code its buttons are compared with, the label's message
// kind, the frame the code may disable, show or hide, and the group's
// choice buttons. The message object applies them whenever a page is
// selected (see GuiMessageLabel).
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/mainwindow/AddHookModeItems.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include <QFrame>
#include <QtGlobal>

#include <cstring>

namespace {

// page, level-2 button, message label (null: none), code, message kind,
// frame, and the button list named by its setting button or, where it has
// none, by its first button.
struct NavigationEntryRow {
    // The rows are not sorted by page: those of page 7 stand between those of pages 0 and 1. The
    // number in the row decides, not its place.
    int32_t page;
    const char* lv2Button;
    // The one name that may be null. BuildNavigationEntries then leaves the label empty without a
    // warning, while a name that finds no label is reported.
    const char* messageLabel;
    // In this table the rows without a label have code 0x1100 or 0x0D00 and message kind 0; rows
    // with a label have other codes and a kind above 0.
    uint32_t code;
    int32_t messageKind;
    const char* frame;
    // Compared exactly, so it has to match a name in kHandlerRows or kListButtons letter by
    // letter. A renamed setting button or a new first button in a list needs the same change here.
    const char* buttonList;
};

// One setting may need several rows, since a row carries a single code. ScanTypeButton has three:
// two share ScanTypeMessageLabel under 0x2901 and 0x2D01, the third has its own information label.
// Entries are handed on in the order of this table.
constexpr NavigationEntryRow kNavigationEntries[] = {
    {0, "ImageModeButton", "ImageModeMessageLabel", 0x2901, 1, "ImageModeFrame", "ImageModeButton"},
    {0, "ScanTypeButton", "ScanTypeMessageLabel", 0x2901, 1, "ScanTypeFrame", "ScanTypeButton"},
    {0, "ScanTypeButton", "ScanTypeMessageLabel", 0x2D01, 1, "ScanTypeFrame", "ScanTypeButton"},
    {0, "ScanTypeButton", "ScanTypeInformationLabel", 0x0101, 7, "ScanTypeFrame", "ScanTypeButton"},
    {0, "CarrierSheetButton", "CarrierSheetMessageLabel", 0x2D01, 1, "CarrierSheetFrame", "CarrierSheetButton"},
    {0, "ResolutionButton", "ResolutionMessageLabel", 0x2901, 1, "ResolutionFrame", "ResolutionButton"},
    {0, "ResolutionButton", nullptr, 0x1100, 0, "CustomResolutionFrame", "ResolutionButton"},
    {0, "PaperSizeButton", "PaperSizeMessageLabel", 0x2901, 1, "NormalPaperSizeFrame", "LetterButton"},
    {0, "PaperSizeButton", "CustomPaperSizeMessageLabel", 0x0003, 10, "NormalPaperSizeFrame", "LetterButton"},
    {0, "PaperSizeButton", nullptr, 0x1100, 0, "CustomPaperSizeFrame", "LetterButton"},
    {0, "PaperSizeButton", "CS_CustomPaperSizeMessageLabel", 0x0003, 10, "CS_CustomPaperSizeFrame", "CS_LetterButton"},
    {0, "PaperSizeButton", nullptr, 0x1100, 0, "CS_CustomPaperSizeFrame", "CS_LetterButton"},
    {7, "ScanModeButton", "ScanModeMessageLabel", 0x2D01, 1, "ScanModeFrame_2", "ScanModeButton"},
    {7, "ScanModeButton", "ScanModeMessageLabel", 0x2901, 1, "ScanModeFrame_2", "ScanModeButton"},
    {7, "BatchDetectionButton", nullptr, 0x1100, 0, "BatchDetectionEnableFrame", "BatchIncludeAndContinue"},
    {7, "BatchDetectionButton", "BatchDetectionNoEffectLabel", 0x0101, 6, "BatchDetectionFrame", "BatchDetectionButton"},
    {7, "BatchDetectionButton", "BatchDetectionMessageLabel", 0x2901, 1, "BatchDetectionFrame", "BatchDetectionButton"},
    {7, "PatchCodeButton", nullptr, 0x1100, 0, "PatchCodeEnableFrame", "PatchCodeDirectionHorizontalButton"},
    {7, "BarcodeButton", nullptr, 0x1100, 0, "BarcodeEnableFrame", "BarcodeDirectionHorizontalButton"},
    {7, "BarcodeButton", nullptr, 0x1100, 0, "CustomBarcodeRegionFrame", "BarcodeRegionWholeButton"},
    {1, "BToneAdjustmentButton", "BToneAdjustmentMessageLabel", 0x2D01, 1, "BToneAdjustmentFrame", "BToneAdjustmentButton"},
    {1, "CToneAdjustmentButton", "CToneAdjustmentMessageLabel", 0x2D01, 1, "CToneAdjustmentFrame", "CToneAdjustmentButton"},
    {1, "BToneAdjustmentButton", nullptr, 0x1100, 0, "BToneAdjustmentSliderFrame", "BToneAdjustmentButton"},
    {1, "GToneAdjustmentButton", nullptr, 0x1100, 0, "GToneAdjustmentSliderFrame", "GToneAdjustmentButton"},
    {1, "CToneAdjustmentButton", nullptr, 0x1100, 0, "CToneAdjustmentSliderFrame", "CToneAdjustmentButton"},
    {1, "BContentAdjustmentButton", "BBackgroundPatternRemovalMessageLabel", 0x0003, 3, "BBackgroundPatternRemovalFrame", "BackgroundPatternRemovalDisableButton"},
    {1, "GContentAdjustmentButton", nullptr, 0x1100, 0, "GBackgroundSmoothingSliderFrame", "GBackgroundSmoothingNone"},
    {1, "CContentAdjustmentButton", nullptr, 0x1100, 0, "CBackgroundSmoothingSliderFrame", "CBackgroundSmoothingNone"},
    {1, "BVerticalLineReductionButton", "BVerticalLineReductionInformationLabel", 0x0003, 4, "BVerticalLineReductionFrame", "BVerticalLineReductionButton"},
    {1, "BVerticalLineReductionButton", "BVerticalLineReductionMessageLabel", 0x2D01, 1, "BVerticalLineReductionFrame", "BVerticalLineReductionButton"},
    {1, "BVerticalLineReductionButton", "BVerticalLineReductionNoEffectLabel", 0x0101, 6, "BVerticalLineReductionFrame", "BVerticalLineReductionButton"},
    {1, "GVerticalLineReductionButton", "GVerticalLineReductionInformationLabel", 0x0003, 4, "GVerticalLineReductionFrame", "GVerticalLineReductionButton"},
    {1, "GVerticalLineReductionButton", "GVerticalLineReductionMessageLabel", 0x2D01, 1, "GVerticalLineReductionFrame", "GVerticalLineReductionButton"},
    {1, "GVerticalLineReductionButton", "GVerticalLineReductionNoEffectLabel", 0x0101, 6, "GVerticalLineReductionFrame", "GVerticalLineReductionButton"},
    {1, "CVerticalLineReductionButton", "CVerticalLineReductionInformationLabel", 0x0003, 4, "CVerticalLineReductionFrame", "CVerticalLineReductionButton"},
    {1, "CVerticalLineReductionButton", "CVerticalLineReductionMessageLabel", 0x2D01, 1, "CVerticalLineReductionFrame", "CVerticalLineReductionButton"},
    {1, "CVerticalLineReductionButton", "CVerticalLineReductionNoEffectLabel", 0x0101, 6, "CVerticalLineReductionFrame", "CVerticalLineReductionButton"},
    {1, "CsRGBButton", "CsRGBMessageLabel", 0x2D01, 1, "CsRGBFrame", "CsRGBButton"},
    {1, "CsRGBButton", "CsRGBMessageLabel", 0x2901, 1, "CsRGBFrame", "CsRGBButton"},
    {5, "OutputSizeButton", "CroppingMessageLabel", 0x2D01, 1, "OutputSizeFrame", "OutputSizeButton"},
    {5, "OutputSizeButton", "CroppingNoEffectLabel", 0x0101, 7, "OutputSizeFrame", "OutputSizeButton"},
    {5, "OutputSizeButton", nullptr, 0x0D00, 0, "CroppingPriorityFrame", "CroppingPrioritySpeedButton"},
    {5, "OutputSizeButton", "CroppingAccuracyMessageLabel", 0x0D01, 1, "CroppingPriorityFrame", "CroppingPrioritySpeedButton"},
    {5, "OutputSizeButton", nullptr, 0x1100, 0, "CroppingBackgroundFrame", "CroppingBackgroundColorNone"},
    {5, "SplitImageButton", "SplitImageMessageLabel", 0x2901, 1, "SplitImageFrame", "SplitImageButton"},
    {5, "RotateButton", nullptr, 0x1100, 0, "FlipSideRotationFrame", "FlipSideRotationBook"},
    {5, "EdgeCorrectionButton", "EdgeRepairMessageLabel", 0x0101, 1, "EdgeRepairEnableFrame", "EdgeRepairEnabledOff"},
    {5, "EdgeCorrectionButton", nullptr, 0x1100, 0, "PageEdgeFillerEnabledFrame", "PageEdgeFillerColorWhite"},
    {5, "PunchHoleButton", "PunchHoleMessageLabel", 0x2901, 1, "PunchHoleFrame", "PunchHoleButton"},
    {5, "PunchHoleButton", nullptr, 0x1100, 0, "PunchHoleEnabledFrame", "PunchHoleFillWithBackGroundColor"},
    {5, "BlankPageButton", nullptr, 0x1100, 0, "BlankPageDetectionEnableFrame", "BlankPageButton"},
    {5, "BlankPageButton", "BlankPageNoEffectLabel", 0x0101, 6, "BlankPageFrame", "BlankPageButton"},
    {5, "BlankPageButton", "BlankPageMessageLabel", 0x2901, 1, "BlankPageFrame", "BlankPageButton"},
    {6, "MultifeedButton", "MultifeedNoEffectLabel", 0x0101, 6, "MultifeedFrame", "MultifeedButton"},
    {6, "MultifeedButton", "MultifeedMessageLabel", 0x2901, 1, "MultifeedFrame", "MultifeedButton"},
    {6, "MultifeedButton", nullptr, 0x1100, 0, "MultifeedEnableFrame", "MultifeedHardwareSetting"},
    {6, "MultifeedButton", "MultifeedModeChangeMessageLabel", 0x0003, 9, "MultifeedEnableFrame", "MultifeedButton"},
    {6, "PaperProtectionButton", "PaperProtectionMessageLabel", 0x2D01, 5, "PaperProtectionFrame", "PaperProtectionButton"},
    {6, "PaperProtectionButton", "PaperProtectionNoEffectLabel", 0x0101, 6, "PaperProtectionFrame", "PaperProtectionButton"},
    {6, "OverSkewDetectionButton", "OverSkewDetectionMessageLabel", 0x2D01, 5, "OverSkewDetectionFrame", "OverSkewDetectionButton"},
    {6, "OverSkewDetectionButton", "OverSkewDetectionNoEffectLabel", 0x0101, 6, "OverSkewDetectionFrame", "OverSkewDetectionButton"},
    {6, "PrePickButton", "PrePickMessageLabel", 0x2D01, 5, "PrePickFrame", "PrePickButton"},
    {6, "PrePickButton", "PrePickNoEffectLabel", 0x0101, 6, "PrePickFrame", "PrePickButton"},
    {8, "ImprinterButton", "ImprinterMessageLabel", 0x2D01, 1, "ImprinterFrame", "ImprinterButton"},
    {8, "ImprinterButton", nullptr, 0x1100, 0, "ImprinterEnableFrame", "ImprinterButton"},
    {8, "EndorserButton", "EndorserMessageLabel", 0x2901, 1, "ImprinterSynchronizeFrame", "EndorserButton"},
    {8, "EndorserButton", nullptr, 0x1100, 0, "EndorserEnableFrame", "EndorserButton"},
};

}  // namespace

// Has to run after CreateItemHandlers, which fills m_Lists; before that the lookup finds nothing
// to put into the entries. The entries keep the list pointers, which are valid until
// DeleteItemHandlers deletes the lists.
void AddHookMode::BuildNavigationEntries() {
    // The push-button lists by their setting button and by their first
    // button, in creation order.
    const auto listNamed = [this](const char* name) -> PushButtonList* {
        // The table does not store a list's position, so it is counted again here. For
        // ResolutionButton, rows 1 to 4, 9 and 10 take lists 0 to 5, and row 11 gets list 6.
        int listIndex = 0;
        PushButtonList* byFirst = nullptr;
        for (int row = 1; row <= kQtUiHandlerSlots; ++row) {
            const AddHookModeHandlerRow& handlerRow = AddHookModeHandler(row);
            // Rows without buttons have no entry in m_Lists. Counting them would shift every later
            // row to a wrong list.
            if (handlerRow.buttonCount <= 0) continue;
            PushButtonList* list = m_Lists[listIndex++];
            // A setting button wins at once, even over a first-button match found earlier. Rows
            // without one hold an empty string, which equals none of the names in the table above.
            if (std::strcmp(handlerRow.settingButton, name) == 0) return list;
            // Remembers the first match and goes on, since a later row might still have the name
            // as its setting button. LetterButton is found this way: row 12 has no setting button,
            // and its first button, index 35, has that name. BatchIncludeAndContinue likewise
            // leads to row 79, whereas BatchDetectionButton leads to row 77 by its setting button.
            if (!byFirst && std::strcmp(AddHookModeListButton(handlerRow.firstButton), name) == 0) byFirst = list;
        }
        // Null when neither comparison matched; the caller reports it as an incomplete entry.
        return byFirst;
    };
    for (const NavigationEntryRow& row : kNavigationEntries) {
        auto* entry = new RestrictionEntry;
        entry->page = row.page;
        // The search also checks the type, so a widget of the right name but another class gives
        // null, as a missing one does.
        entry->guard = findChild<Lv2CustomButton*>(QLatin1String(row.lv2Button));
        entry->label = row.messageLabel ? findChild<CustomMessageLabel*>(QLatin1String(row.messageLabel)) : nullptr;
        entry->flags = row.code;
        entry->messageKind = row.messageKind;
        entry->companion = findChild<QFrame*>(QLatin1String(row.frame));
        entry->group = listNamed(row.buttonList);
        // A label counts as missing only if the row names one. The warning gives the level-2
        // button, which several rows can share, so it narrows the search to a group and not to one
        // row. The entry is added all the same, with null in place of whatever was not found.
        if (!entry->guard || !entry->companion || !entry->group || (row.messageLabel && !entry->label))
            qWarning("settings window: dependency entry of %s incomplete", row.lv2Button);
        // The entry is not kept or deleted here; after this call the message object is the one
        // that holds it. messageLabel must therefore exist before this method runs.
        messageLabel->AddEntry(entry);
    }
}
