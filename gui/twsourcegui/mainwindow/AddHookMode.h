// The detailed settings window as the GUI core meets it: its form, the
// objects that serve its GUI items (one handler per setting, the push-button
// lists of the choice buttons, the check-box lists of the patch-code and
// barcode types, the item registry) and the receiver of every control's
// ValueChanged report, through the Lv3_ValueChange_Slot overload of the
// same parameters: the report is applied through the item's handler and
// the item refreshed, then the restriction messages of the page shown.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/mainwindow/SettingsWindowBase.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class CheckBoxList;
class GuiBase;
class GuiMessageLabel;
class PushButtonList;
class QT_UI;
class QtUiCommonIdInterface;
class QtUiCommonIdItem;
class QtUiCommonIdManager;
class QtUiCommonIdValue;
class Ui_AddHookModeClass;

class TWSOURCEGUI_API AddHookMode : public SettingsWindowBase {
    Q_OBJECT
public:
    static constexpr int kButtonLists = 71;

    AddHookMode(QT_UI* ui, QWidget* host);
    ~AddHookMode() override;

    // Creates the handlers, lists and registry of the items, registers the
    // item table and connects the items. A handler class this build lacks
    // leaves its slot empty and is named in GetMissingHandlers (and in the
    // log); a change of one of its items is refused with an error.
    void CreateItemHandlers();
    // Deletes the check-box lists, push-button lists, handlers and registry.
    void DeleteItemHandlers();
    // Connects each registered item's control to the slot of its kind.
    void ConnectItems();

    Ui_AddHookModeClass* GetForm() const { return m_Form; }
    GuiBase* GetGuiBase() const { return m_Base; }
    QtUiCommonIdManager* GetRegistry() const { return m_Registry; }
    // Handler row 1 to kQtUiHandlerSlots; null where none was made.
    QtUiCommonIdInterface* GetHandler(int row) const;
    // Push-button list 0 to kButtonLists - 1, in creation order.
    PushButtonList* GetButtonList(int index) const;
    CheckBoxList* GetPatchCodeList() const { return m_PatchCodeList; }
    CheckBoxList* GetBarcodeList() const { return m_BarcodeList; }
    const QStringList& GetMissingHandlers() const { return m_MissingHandlers; }
    GuiMessageLabel* GetMessageLabel() const { return m_Messages; }
    // The page on display (0 basic, 1-4 image, 5 page, 6 feeding, 7 batch,
    // 8 endorser): the restriction messages of this page are refreshed.
    void SetCurrentPage(int page);
    int CurrentPage() const { return m_Page; }

signals:
    // The option-menu entries 481, 482, 489 and 490 change like choice buttons.
    void Action_ValueChanged(QtUiUniqueID id);

public slots:
    void Lv3_ValueChange_Slot(QtUiUniqueID id);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, int value);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, double value);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, double value, int unitIndex);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, QString text, bool finished);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, _TW_UINT16_* values, _TW_UINT16_ count);

private:
    // Applies value through the item's handler (handing it the item when
    // withItem), refreshes the item when refresh, reports a refusal and
    // refreshes the restriction messages.
    void ApplyChange(QtUiCommonIdItem* item, QtUiCommonIdValue* value, bool withItem, bool refresh);
    void RegisterRestrictions();

    Ui_AddHookModeClass* m_Form;
    GuiBase* m_Base;
    QtUiCommonIdInterface* m_Handlers[kQtUiHandlerSlots];
    PushButtonList* m_Lists[kButtonLists];
    CheckBoxList* m_BarcodeList;
    CheckBoxList* m_PatchCodeList;
    QtUiCommonIdManager* m_Registry;
    QStringList m_MissingHandlers;
    GuiMessageLabel* m_Messages;
    int m_Page;
};
