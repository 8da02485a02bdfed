// GuiBase's showing of a valid list on the buttons of its setting.
#include "gui/twsourcegui/GuiBase.h"

#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

// The list arrives const, so the caller must have built it already.
void GuiBase::ShowValidList(const GuiValidListBase& list, PushButtonList* buttons) {
    if (!buttons) return;
    buttons->SetEnabledList(list.GetSelectableList());
    buttons->SetValidList(list.GetValidList(), list.GetCurrentIndex());
}

void GuiBase::ShowPaperSizeList(PushButtonList* buttons) {
    if (!buttons) return;
    // A CapException thrown while the list is built skips both button calls, so the buttons keep
    // their earlier state and the error becomes a message instead of leaving the method.
    try {
        GuiPaperSize list(GetDS(), IsFeederEnabled());
        list.BuildValidList();
        buttons->SetEnabledList(list.GetSelectableList());
        buttons->SetValidListAndLayout(list.GetValidList(), list.GetCurrentIndex());
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}
