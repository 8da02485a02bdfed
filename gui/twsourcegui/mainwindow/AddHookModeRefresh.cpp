// The detailed settings window's control refresh: after a change, a page
// switch or a profile load the controls of the page are read again from the
// source through their items' handlers, and the page's restriction
// messages follow the source's state.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainwindow/AddHookModeItems.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"

#include <set>

void AddHookMode::RefreshCurrentPage() {
    if (!refreshEnabled || operationBusy) return;
    refreshEnabled = false;
    RefreshRegisteredItems();
    RefreshMessages();
    SetModifiedFlags(false);
    refreshEnabled = true;
}

void AddHookMode::RefreshAfterProfileChange() {
    // A window without a source has nothing to read.
    if (!GetDS()) return;
    try {
        UpdateCachedState();
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
    RefreshAvailability();
    SetModifiedFlags(true);
    RefreshCurrentPage();
    SetModifiedFlags(false);
}

// Stand-in of the availability refresh (rights and supported sections):
// every section stays as the form made it.
void AddHookMode::RefreshAvailability() {}

// Stand-in of the page refreshers: every item of the page whose handler
// exists shows its capability's state; the handlers of choice buttons,
// stream buttons and tabs refresh their whole list once. A capability
// that cannot be read leaves its control as it is.
void AddHookMode::RefreshRegisteredItems() {
    if (!itemManager) return;
    const int32_t page = pageKind >= 2 && pageKind <= 4 ? 1 : pageKind;
    std::set<QtUiCommonIdInterface*> listsDone;
    for (QtUiUniqueID id = 0; id < kQtUiItemCount; ++id) {
        QtUiCommonIdItem* item = itemManager->GetItem(id);
        QtUiCommonIdInterface* handler = item ? item->GetHandler() : nullptr;
        if (!handler) continue;
        const QtUiItemRow& row = QtUiItemTableRow(id);
        if (AddHookModeHandlerPage(row.handlerSlot) != page) continue;
        const int32_t kind = item->GetKind();
        if ((kind == 5 || kind == 19 || kind == 21) && !listsDone.insert(handler).second) continue;
        RefreshItem(item);
    }
}

void AddHookMode::RefreshMessages() {
    if (!messageLabel) return;
    try {
        messageLabel->GetIndividualSettings().Reset();
    } catch (const CapException&) {
    }
    messageLabel->UpdateConditions();
    messageLabel->RefreshPage(pageKind);
}
