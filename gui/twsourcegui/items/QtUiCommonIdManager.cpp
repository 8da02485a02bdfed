/*
 * Builds and owns the item records that connect an id with its widgets, handler and value record.
 * RegisterAll walks the item table, finds each row's widgets by object name, casts them to the
 * type its kind calls for and passes them to Register. Register claims the slot, stamps the id
 * into the widgets and sets the tool tip. GetItem then leads from an id back to the record.
 * Handlers and widgets are only pointed to, so they must outlive any use made of them through a
 * record.
 */
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"

#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QCoreApplication>
#include <QHash>
#include <QTabBar>
#include <QWidget>

QtUiCommonIdValue::QtUiCommonIdValue()
    : flag(false), value(0), realValue(0.0), capability(0), capability2(0), textRef(nullptr), component(0) {}

// Delegates first so that the remaining fields are zeroed; this-> is needed because the parameters
// hide the members.
QtUiCommonIdValue::QtUiCommonIdValue(const QString& text, int32_t value) : QtUiCommonIdValue() {
    this->text = text;
    this->value = value;
}

// The choice button comes before the setting button here, while Register takes them the other way
// round. The preview class and the kind are both plain integers at the end, so swapping them would
// still compile.
QtUiCommonIdItem::QtUiCommonIdItem(QtUiUniqueID id, QWidget* toolTipWidget, Lv3CustomButton* choiceButton,
                                   Lv2CustomButton* settingButton, CustomSlider* slider,
                                   QtUiCommonIdInterface* handler, const QtUiCommonIdValue& value,
                                   CustomSpinBox* spinBox, CheckBoxList* checkBoxList, CustomGroupBox* groupBox,
                                   CustomTabBar* tabBar, int32_t previewClass, int32_t kind)
    : m_Id(id),
      m_ToolTipWidget(toolTipWidget),
      m_ChoiceButton(choiceButton),
      m_SettingButton(settingButton),
      m_Slider(slider),
      m_Handler(handler),
      m_Value(value),
      m_SpinBox(spinBox),
      m_CheckBoxList(checkBoxList),
      m_GroupBox(groupBox),
      m_TabBar(tabBar),
      m_PreviewClass(previewClass),
      m_Kind(kind) {}

// The trailing parentheses zero the array, which Register, GetItem and the destructor rely on to
// recognise free slots. The size comes from the parameter because m_Capacity is initialised after
// m_Items.
QtUiCommonIdManager::QtUiCommonIdManager(uint32_t capacity)
    : m_Items(new QtUiCommonIdItem*[capacity]()), m_Capacity(capacity) {}

QtUiCommonIdManager::~QtUiCommonIdManager() {
    for (uint32_t i = 0; i < m_Capacity; ++i) {
        delete m_Items[i];
        m_Items[i] = nullptr;
    }
    delete[] m_Items;
}

bool QtUiCommonIdManager::Register(int32_t kind, QtUiUniqueID id, QWidget* toolTipWidget,
                                   Lv2CustomButton* settingButton, Lv3CustomButton* choiceButton,
                                   CustomSlider* slider, CustomSpinBox* spinBox, CheckBoxList* checkBoxList,
                                   CustomGroupBox* groupBox, CustomTabBar* tabBar, QtUiCommonIdInterface* handler,
                                   const QtUiCommonIdValue& value, int32_t previewClass, const QString& toolTip) {
    // The range tests come first, so the slot is read only for a valid index, and nothing has been
    // changed yet when this throws.
    if (id < 0 || static_cast<uint32_t>(id) >= m_Capacity || m_Items[id]) throw QtUiCommonIdException(id, value);
    m_Items[id] = new QtUiCommonIdItem(id, toolTipWidget, choiceButton, settingButton, slider, handler, value, spinBox,
                                       checkBoxList, groupBox, tabBar, previewClass, kind);
    if (choiceButton) choiceButton->id = id;
    // When several items name the same setting button, it keeps the id registered last.
    if (settingButton) settingButton->id = id;
    if (slider) slider->id = id;
    if (checkBoxList) checkBoxList->id = id;
    if (groupBox) groupBox->id = id;
    if (spinBox) {
        // A spin box holds two ids, one for its unit selector and one for its value, so a kind 9
        // item can share the box with a value item without overwriting its id.
        if (kind == 9)
            spinBox->SetUnitId(id);
        else
            spinBox->SetValueId(id);
    }
    // The tab is added before the tool tips are set, because SetToolTips checks the tab's position
    // against the bar's count.
    if (tabBar) tabBar->AddTab(id, value.text);
    m_Widgets.push_back(toolTipWidget);
    SetToolTips(kind, toolTipWidget, spinBox, value, toolTip);
    return true;
}

QtUiCommonIdItem* QtUiCommonIdManager::GetItem(QtUiUniqueID id) const {
    if (id < 0 || static_cast<uint32_t>(id) >= m_Capacity) return nullptr;
    return m_Items[id];
}

void QtUiCommonIdManager::SetToolTips(int32_t kind, QWidget* toolTipWidget, CustomSpinBox* spinBox,
                                      const QtUiCommonIdValue& value, const QString& toolTip) {
    if (toolTip.isEmpty()) return;
    // The leading tag makes Qt treat the text as rich text, which it wraps; plain tool tips stay
    // on their own lines.
    const QString rich = QStringLiteral("<qt/>") + toolTip;
    switch (kind) {
    case 8:
    case 9:
        if (spinBox) spinBox->SetPartToolTip(kind, rich);
        return;
    case 19:
        // Positions count from 1 and Qt's tab indexes from 0, so position 3 sets the tip of index
        // 2. A position beyond the last tab is skipped.
        if (auto* bar = qobject_cast<QTabBar*>(toolTipWidget); bar && value.value >= 1 && value.value <= bar->count())
            bar->setTabToolTip(value.value - 1, rich);
        return;
    default:
        if (toolTipWidget) toolTipWidget->setToolTip(rich);
        return;
    }
}

void QtUiCommonIdManager::RegisterAll(const QtUiItemBindings& bindings) {
    QHash<QString, QWidget*> byName;
    if (bindings.form) {
        const auto children = bindings.form->findChildren<QWidget*>();
        // The first widget found under a name wins; later ones with the same name are ignored.
        for (QWidget* w : children)
            if (!w->objectName().isEmpty() && !byName.contains(w->objectName())) byName.insert(w->objectName(), w);
    }
    const auto find = [&byName](const char* name) -> QWidget* {
        // An empty name in a row means no widget. The pointer itself is read, so it must not be
        // null.
        return *name ? byName.value(QLatin1String(name), nullptr) : nullptr;
    };
    for (QtUiUniqueID id = 0; id < kQtUiItemCount; ++id) {
        const QtUiItemRow& row = QtUiItemTableRow(id);
        QWidget* widget = find(row.objectName);
        auto* settingButton = qobject_cast<Lv2CustomButton*>(find(row.settingButton));
        // Slot 0 means no handler; slot 1 is entry 0 of the array.
        QtUiCommonIdInterface* handler =
            row.handlerSlot && bindings.handlers ? bindings.handlers[row.handlerSlot - 1] : nullptr;
        QtUiCommonIdValue value;
        value.value = row.value;
        value.component = row.component;
        value.capability = row.capability;
        value.capability2 = row.capability2;
        if (*row.caption) value.text = QCoreApplication::translate("AddHookMode", row.caption);

        // Stays the found widget even when a cast below yields null for a widget of another type.
        QWidget* toolTipWidget = widget;
        Lv3CustomButton* choiceButton = nullptr;
        CustomSlider* slider = nullptr;
        CustomSpinBox* spinBox = nullptr;
        CheckBoxList* checkBoxList = nullptr;
        CustomGroupBox* groupBox = nullptr;
        CustomTabBar* tabBar = nullptr;
        switch (row.kind) {
        case 4:
            // For this kind the row's own widget is the setting button and replaces the one looked
            // up by name above.
            settingButton = qobject_cast<Lv2CustomButton*>(widget);
            break;
        case 5:
        case 21:
            choiceButton = qobject_cast<Lv3CustomButton*>(widget);
            break;
        case 6:
        case 7:
            slider = qobject_cast<CustomSlider*>(widget);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            spinBox = qobject_cast<CustomSpinBox*>(widget);
            break;
        case 17:
            // The two check-box lists come from the bindings, not from the name lookup; id 430
            // takes the patch-code list and any other item of this kind the barcode list.
            checkBoxList = id == 430 ? bindings.patchCodeList : bindings.barcodeList;
            break;
        case 18:
            groupBox = qobject_cast<CustomGroupBox*>(widget);
            break;
        case 19:
            tabBar = qobject_cast<CustomTabBar*>(widget);
            break;
        default:
            break;
        }
        const char* tip = QtUiToolTipSourceText(id);
        Register(row.kind, id, toolTipWidget, settingButton, choiceButton, slider, spinBox, checkBoxList, groupBox,
                 tabBar, handler, value, row.previewClass,
                 *tip ? QCoreApplication::translate("ToolTipText", tip) : QString());
    }
}
