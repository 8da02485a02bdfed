// The shapes most handlers share: the buttons refreshed from the setting's
// valid list, and a press or change written to one capability as it stands
// or through one of GuiBase's composite setters. QtUiCommonIdDirectChoice
// takes the capability from the item's value record; QtUiCommonIdFixedChoice
// writes the capability of its class; QtUiCommonIdSetter hands the value to
// a setter and then, for a refresh flag given, marks it and updates the
// stream state; QtUiCommonIdSetterChoice does so with the buttons' refresh.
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

template <void (GuiBase::*Setter)(int32_t), int32_t Flag = -1, class Base = QtUiCommonIdInterface>
class QtUiCommonIdSetter : public Base {
public:
    using Base::Base;
    void Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) override {
        if (!value) return;
        (this->m_Owner->*Setter)(value->value);
        if constexpr (Flag >= 0) this->MarkStreamState(Flag);
    }
};

template <class List, void (GuiBase::*Setter)(int32_t), int32_t Flag = -1>
using QtUiCommonIdSetterChoice = QtUiCommonIdSetter<Setter, Flag, QtUiCommonIdDirectChoice<List>>;
