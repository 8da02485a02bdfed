/*
 * Connects the controls of the feeding and code pages with the scanner capabilities in both
 * directions. Apply writes the user's choice through the owning GuiBase, in some handlers only
 * after a freshly built valid list shows that it differs from the current state. Refresh reads the
 * capability again and sets the widget from it, so the handlers keep no copy of a setting.
 */
#include "gui/twsourcegui/items/FeedingHandlers.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include <QString>

#include <vector>

using namespace twsource;

void QtUiCommonIdMultifeedEnabled::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    GuiMultifeedEnabled list(m_Owner->GetDS());
    list.BuildValidList();
    // The list must be built before this test, which compares the pressed value with the current
    // one.
    if (SameAsCurrent(list, value->value)) return;
    m_Owner->SetCapInt(CAP_EXT_DOUBLEFEEDCONTROL, value->value);
}

void QtUiCommonIdCustomGroupBox::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) ApplyDirect(*value);
}

void QtUiCommonIdCustomGroupBox::Refresh(QtUiCommonIdItem* item) {
    if (!item || !item->GetGroupBox()) return;
    const uint16_t on = GuiCapValue(m_Owner->GetDS(), item->GetValue()->capability).GetCurrentItem16();
    // Only the value 1 checks the box; 0 and every other value show it unchecked.
    item->GetGroupBox()->SetCheckedSilently(on == 1 ? 1 : 0);
}

void QtUiCommonIdJobControlEnabled::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    GuiJobControlEnabled list(m_Owner->GetDS());
    list.BuildValidList();
    if (AlreadyOn(list, value->value)) return;
    ApplyDirect(*value);
}

void QtUiCommonIdCheckBoxList::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value || !m_CheckBoxList) return;
    // The record gives only the capability; the values come from the check boxes themselves.
    m_Owner->SetCapWordArray(value->capability, m_CheckBoxList->CheckedValues(), m_CheckBoxList->CheckedCount());
}

void QtUiCommonIdCheckBoxList::Refresh(QtUiCommonIdItem* item) {
    if (!item || !m_CheckBoxList) return;
    const GuiCapItems array = ReadCapItems(m_Owner->GetDS(), item->GetValue()->capability);
    std::vector<uint16_t> values;
    // ReadCapItems hands the items over as doubles, so each is narrowed back to 16 bits.
    for (double v : array.items) values.push_back(static_cast<uint16_t>(v));
    m_CheckBoxList->SetCheckedValues(values.data(), static_cast<unsigned>(values.size()));
}

void QtUiCommonIdLineEdit::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value && value->textRef) m_Owner->SetCapString255(value->capability, value->textRef);
}

void QtUiCommonIdLineEdit::Refresh(QtUiCommonIdItem* item) {
    // While the text flag is off, the field keeps what it shows.
    if (!m_Owner->refreshFlags[kTextFlag] || !item || !item->GetPrimaryWidget()) return;
    const GuiCapItems text = ReadCapItems(m_Owner->GetDS(), item->GetValue()->capability);
    item->GetPrimaryWidget()->SetText(QString::fromLocal8Bit(text.currentName.c_str()));
}
