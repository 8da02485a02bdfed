/*
 * Supplies the common steps from which handlers are built: a direct capability write, the display
 * of a valid list on the buttons, and the marking of stream state. The on/off and emphasis
 * handlers combine them, reading through the capability they were constructed with but writing the
 * one named in the change record, so both must name the same capability.
 */
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

QtUiCommonIdInterface::QtUiCommonIdInterface(GuiBase* owner) : m_Owner(owner), m_ButtonList(nullptr) {}

QtUiCommonIdInterface::~QtUiCommonIdInterface() = default;

void QtUiCommonIdInterface::Apply(QtUiCommonIdValue*, QtUiCommonIdItem*) {}

void QtUiCommonIdInterface::Refresh(QtUiCommonIdItem*) {}

void QtUiCommonIdInterface::ApplyDirect(const QtUiCommonIdValue& value) {
    m_Owner->SetCapInt(value.capability, value.value);
}

void QtUiCommonIdInterface::ShowButtons(const GuiValidListBase& list) {
    m_Owner->ShowValidList(list, m_ButtonList);
}

void QtUiCommonIdInterface::MarkStreamState(int32_t flag) {
    // The range matches the seven RefreshFlag values; another flag marks nothing, yet the stream
    // state is still updated.
    if (flag >= 0 && flag < 7) m_Owner->refreshFlags[flag] = true;
    m_Owner->IsCurrentStreamUnused();
}

bool QtUiCommonIdInterface::SameAsCurrent(const GuiValidListBase& list, int32_t requested) {
    return list.GetCurrentIndex() == requested;
}

bool QtUiCommonIdInterface::AlreadyOn(const GuiValidListBase& list, int32_t requested) {
    // Any nonzero request counts as on, so 2 also matches a current index of 1.
    return list.GetCurrentIndex() == 1 && requested != 0;
}

QtUiCommonIdEnumBool::QtUiCommonIdEnumBool(GuiBase* owner, uint16_t cap) : QtUiCommonIdInterface(owner), m_Cap(cap) {}

void QtUiCommonIdEnumBool::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) ApplyDirect(*value);
}

void QtUiCommonIdEnumBool::Refresh(QtUiCommonIdItem*) {
    GuiOnOffList list(m_Owner->GetDS(), m_Cap, false);
    list.BuildValidList();
    ShowButtons(list);
}

void QtUiCommonIdEnumBoolAndSettable::Refresh(QtUiCommonIdItem*) {
    // Unlike the base class, this uses the list as constructed, without a BuildValidList call.
    const GuiOnOffList list(m_Owner->GetDS(), m_Cap);
    ShowButtons(list);
}

QtUiCommonIdEmphasis::QtUiCommonIdEmphasis(GuiBase* owner, uint16_t cap) : QtUiCommonIdInterface(owner), m_Cap(cap) {}

void QtUiCommonIdEmphasis::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) ApplyDirect(*value);
}

void QtUiCommonIdEmphasis::Refresh(QtUiCommonIdItem*) {
    GuiGroupedList list(m_Owner->GetDS(), m_Cap);
    list.BuildValidList();
    ShowButtons(list);
}

void QtUiCommonIdFrame::ShowFrameEdge(QtUiCommonIdItem* item, double top, double bottom, double left, double right,
                                      int32_t unit) {
    // Does nothing for an item without a spin box; an unknown component likewise leaves the box
    // unchanged.
    if (!item || !item->GetPrimaryWidget()) return;
    double field = 0.0;
    switch (item->GetValue()->component) {
    case 0: case 4: field = left; break;
    case 1: case 5: field = top; break;
    case 2: field = bottom; break;
    case 3: field = right; break;
    // Sizes are differences taken in the capability's unit and converted afterwards: left 1 and
    // right 8.5 give 7.5.
    case 6: field = right - left; break;
    case 7: field = bottom - top; break;
    default: return;
    }
    item->GetPrimaryWidget()->SetValue(m_Owner->ToDisplayLength(field, unit));
}
