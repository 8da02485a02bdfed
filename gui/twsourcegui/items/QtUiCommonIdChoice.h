// The two shapes most choice handlers share: a button press written to one
// capability as it stands, and the buttons refreshed from the setting's
// valid list. QtUiCommonIdDirectChoice takes the capability from the item's
// value record; QtUiCommonIdFixedChoice writes the capability of its class.
#pragma once

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"

#include <cstdint>

template <class List>
class QtUiCommonIdDirectChoice : public QtUiCommonIdInterface {
public:
    using QtUiCommonIdInterface::QtUiCommonIdInterface;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) override {
        if (value) ApplyDirect(*value);
    }
    void Refresh(QtUiCommonIdItem*) override {
        List list(m_Owner->GetDS());
        list.BuildValidList();
        ShowButtons(list);
    }
};

template <class List, uint16_t Cap>
class QtUiCommonIdFixedChoice : public QtUiCommonIdDirectChoice<List> {
public:
    using QtUiCommonIdDirectChoice<List>::QtUiCommonIdDirectChoice;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) override {
        if (value) this->m_Owner->SetCapInt(Cap, value->value);
    }
};
