// The detailed settings window's item objects: the handler of every
// setting, the push-button lists of its choice buttons, the check-box lists
// of the patch-code and barcode types and the item registry.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookModeItems.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include <QCheckBox>
#include <QLabel>
#include <QtGlobal>


// Builds the objects behind the window's settings and ties them to its widgets by object name. The
// loop walks the rows of AddHookModeHandler, makes the row's button list, then the handler, and
// gives the handler its list. The item registry and the signal connections come last, because they
// take what the loop has filled. DeleteItemHandlers frees it all and has to run before a second
// creation, which overwrites the pointers without deleting them. The two getters reach handlers by
// row from 1 and lists by position from 0.
void AddHookMode::CreateItemHandlers() {
    for (auto& h : m_Handlers) h = nullptr;
    for (auto& l : m_Lists) l = nullptr;
    m_BarcodeList = m_PatchCodeList = nullptr;
    itemManager = nullptr;
    m_MissingHandlers.clear();
    // Without a source the window has no handlers: there is nothing to apply
    // a change to.
    const bool withSource = GetDS() != nullptr;

    // An empty name means the row has no such widget. Searching for it could match a child without
    // an object name.
    const auto named = [this](const char* name) -> QWidget* {
        return *name ? findChild<QWidget*>(QLatin1String(name)) : nullptr;
    };
    const auto makeCheckBoxList = [&named](bool patchCodes) {
        int32_t count = 0;
        const AddHookModeCheckBox* boxes = AddHookModeCheckBoxes(patchCodes, &count);
        auto* list = new CheckBoxList(static_cast<unsigned>(count));
        for (int32_t i = 0; i < count; ++i)
            if (auto* box = qobject_cast<QCheckBox*>(named(boxes[i].objectName))) list->Add(box, boxes[i].value);
        return list;
    };
    int listIndex = 0;
    for (int row = 1; row <= kQtUiHandlerSlots; ++row) {
        const AddHookModeHandlerRow& handlerRow = AddHookModeHandler(row);
        PushButtonList* list = nullptr;
        if (handlerRow.buttonCount > 0) {
            list = new PushButtonList(static_cast<unsigned>(handlerRow.buttonCount));
            if (auto* setting = qobject_cast<Lv2CustomButton*>(named(handlerRow.settingButton)))
                list->SetValueButton(setting);
            else
                list->SetValueButton(nullptr);
            if (auto* label = qobject_cast<QLabel*>(named(handlerRow.captionLabel))) list->SetCaption(label->text());
            for (int32_t i = 0; i < handlerRow.buttonCount; ++i)
                if (auto* b = qobject_cast<Lv3CustomButton*>(named(AddHookModeListButton(handlerRow.firstButton + i))))
                    list->Add(b);
            // The index advances only for rows with buttons: rows 1 to 4 fill lists 0 to 3 and row
            // 9 fills list 4. BuildNavigationEntries repeats this count.
            m_Lists[listIndex++] = list;
        }
        // Both check-box lists have to exist before MakeItemHandler reaches their row, since the
        // handler takes the pointer in its constructor.
        if (row == 82) m_PatchCodeList = makeCheckBoxList(true);
        if (row == 84) m_BarcodeList = makeCheckBoxList(false);
        // The lists above are made even without a source, so BuildNavigationEntries can still find
        // them.
        if (!withSource) continue;
        QtUiCommonIdInterface* handler = MakeItemHandler(row, this, m_PatchCodeList, m_BarcodeList);
        if (!handler) {
            // Row 20 has two classes, so the name is chosen by the same test as in
            // MakeItemHandler.
            const QString name =
                QString::fromLatin1(row == 20 && GetDsType() == 1 ? "QtUiCommonIdFix32ContrastISIS" : handlerRow.className);
            if (!m_MissingHandlers.contains(name)) m_MissingHandlers << name;
            qWarning("settings window: no item handler %s (row %d); its items refuse changes", qPrintable(name), row);
            continue;
        }
        if (list) handler->SetButtonList(list);
        m_Handlers[row - 1] = handler;
    }

    itemManager = new QtUiCommonIdManager(kQtUiItemCount);
    QtUiItemBindings bindings;
    bindings.form = this;
    bindings.handlers = m_Handlers;
    bindings.patchCodeList = m_PatchCodeList;
    bindings.barcodeList = m_BarcodeList;
    itemManager->RegisterAll(bindings);
    ConnectItems();
}

void AddHookMode::DeleteItemHandlers() {
    delete m_BarcodeList;
    m_BarcodeList = nullptr;
    delete m_PatchCodeList;
    m_PatchCodeList = nullptr;
    // Pointers are cleared after deletion, so a second call deletes only nulls and does nothing.
    for (auto& l : m_Lists) {
        delete l;
        l = nullptr;
    }
    for (auto& h : m_Handlers) {
        delete h;
        h = nullptr;
    }
    delete itemManager;
    itemManager = nullptr;
}

QtUiCommonIdInterface* AddHookMode::GetHandler(int row) const {
    return row >= 1 && row <= kQtUiHandlerSlots ? m_Handlers[row - 1] : nullptr;
}

PushButtonList* AddHookMode::GetButtonList(int index) const {
    return index >= 0 && index < kButtonLists ? m_Lists[index] : nullptr;
}
