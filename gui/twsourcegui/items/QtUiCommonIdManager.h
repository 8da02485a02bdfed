// The registry of the detailed settings window's GUI items: one record per
// item id binding the id to the item's widgets, the handler that applies and
// refreshes it, its value record (capability and fixed value), its kind and
// its preview class. The widgets only carry their id; the window looks the id
// up here when a control reports a change.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QString>

#include <cstdint>
#include <vector>

class CheckBoxList;
class CustomGroupBox;
class CustomSlider;
class CustomSpinBox;
class CustomTabBar;
class Lv2CustomButton;
class Lv3CustomButton;
class QWidget;
class QtUiCommonIdInterface;

// The value record of an item, and the record the window builds for one
// value change and hands to the item's handler.
class TWSOURCEGUI_API QtUiCommonIdValue {
public:
    // Every number zero, the flag false, no text reference, an empty text.
    QtUiCommonIdValue();
    // A tab item's record: its caption and its position counted from 1.
    QtUiCommonIdValue(const QString& text, int32_t value);

    QString GetText() const { return text; }

    bool flag;
    // The control's fixed value in a registration (choice value, tab
    // position from 1, navigation index, menu entry value); the reported
    // integer in a change record.
    int32_t value;
    double realValue;      // the reported real number of a change
    uint16_t capability;   // the capability the item sets; 0 when the handler knows it
    uint16_t capability2;  // spin boxes: the capability of the unit selector
    const char* textRef;   // a text change: the text in the local 8-bit code page
    int32_t component;     // frame spin boxes: the frame field the item edits
    QString text;          // a tab item's caption
};

// One registered item. Every widget field is null unless the registration
// gave it; the registry owns the record, not the widgets nor the handler.
class TWSOURCEGUI_API QtUiCommonIdItem {
public:
    QtUiCommonIdItem(QtUiUniqueID id, QWidget* toolTipWidget, Lv3CustomButton* choiceButton,
                     Lv2CustomButton* settingButton, CustomSlider* slider, QtUiCommonIdInterface* handler,
                     const QtUiCommonIdValue& value, CustomSpinBox* spinBox, CheckBoxList* checkBoxList,
                     CustomGroupBox* groupBox, CustomTabBar* tabBar, int32_t previewClass, int32_t kind);

    QtUiUniqueID GetId() const { return m_Id; }
    QWidget* GetToolTipWidget() const { return m_ToolTipWidget; }
    QtUiCommonIdInterface* GetHandler() const { return m_Handler; }
    QtUiCommonIdValue* GetValue() { return &m_Value; }
    Lv3CustomButton* GetWidget1() const { return m_ChoiceButton; }
    Lv2CustomButton* GetLv2Button() const { return m_SettingButton; }
    CustomSlider* GetWidget2() const { return m_Slider; }
    CustomSpinBox* GetPrimaryWidget() const { return m_SpinBox; }
    CheckBoxList* GetCheckBoxList() const { return m_CheckBoxList; }
    CustomGroupBox* GetGroupBox() const { return m_GroupBox; }
    CustomTabBar* GetTabBar() const { return m_TabBar; }
    int32_t GetPreviewClass() const { return m_PreviewClass; }
    int32_t GetKind() const { return m_Kind; }

private:
    QtUiUniqueID m_Id;
    QWidget* m_ToolTipWidget;
    Lv3CustomButton* m_ChoiceButton;
    Lv2CustomButton* m_SettingButton;
    CustomSlider* m_Slider;
    QtUiCommonIdInterface* m_Handler;
    QtUiCommonIdValue m_Value;
    CustomSpinBox* m_SpinBox;
    CheckBoxList* m_CheckBoxList;
    CustomGroupBox* m_GroupBox;
    CustomTabBar* m_TabBar;
    int32_t m_PreviewClass;
    int32_t m_Kind;
};

// Thrown by a registration whose id is taken or out of range.
class TWSOURCEGUI_API QtUiCommonIdException {
public:
    QtUiCommonIdException(QtUiUniqueID id, const QtUiCommonIdValue& value) : id(id), value(value) {}
    QtUiUniqueID id;
    QtUiCommonIdValue value;
};

// What the item table is bound to: the widget whose descendants carry the
// table's object names, the window's handler objects by number (entry n - 1
// holds handler n, null where none exists) and the two check-box lists.
struct QtUiItemBindings {
    QWidget* form = nullptr;
    QtUiCommonIdInterface* const* handlers = nullptr;
    CheckBoxList* patchCodeList = nullptr;
    CheckBoxList* barcodeList = nullptr;
};

class TWSOURCEGUI_API QtUiCommonIdManager {
public:
    // An empty registry for the ids 0 to capacity - 1.
    explicit QtUiCommonIdManager(uint32_t capacity);
    // Deletes the item records; widgets, handlers and lists are left alone.
    virtual ~QtUiCommonIdManager();
    QtUiCommonIdManager(const QtUiCommonIdManager&) = delete;
    QtUiCommonIdManager& operator=(const QtUiCommonIdManager&) = delete;

    // Registers one item, writes its id into the given widgets, adds the
    // tab of a tab item and sets the tool tip ("<qt/>" + text; an empty text
    // sets none). Throws QtUiCommonIdException, changing nothing, when the id
    // is at or above the capacity or already registered; else true.
    bool Register(int32_t kind, QtUiUniqueID id, QWidget* toolTipWidget, Lv2CustomButton* settingButton,
                  Lv3CustomButton* choiceButton, CustomSlider* slider, CustomSpinBox* spinBox,
                  CheckBoxList* checkBoxList, CustomGroupBox* groupBox, CustomTabBar* tabBar,
                  QtUiCommonIdInterface* handler, const QtUiCommonIdValue& value, int32_t previewClass,
                  const QString& toolTip);
    // Registers the window's item table, ids 0 to 523 in ascending order:
    // each row's widgets found by object name, its handler by number, its
    // tab caption translated ("AddHookMode") and its tool tip translated
    // ("ToolTipText"). A widget the form lacks is registered as null.
    void RegisterAll(const QtUiItemBindings& bindings);
    // The item registered under id; null for an unregistered or out-of-range id.
    QtUiCommonIdItem* GetItem(QtUiUniqueID id) const;
    // The tool-tip widget of every registration in registration order, null
    // entries included.
    const std::vector<QWidget*>& GetWidgetList() const { return m_Widgets; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    void SetToolTips(int32_t kind, QWidget* toolTipWidget, CustomSpinBox* spinBox, const QtUiCommonIdValue& value,
                     const QString& toolTip);

    std::vector<QWidget*> m_Widgets;
    QtUiCommonIdItem** m_Items;
    uint32_t m_Capacity;
};
