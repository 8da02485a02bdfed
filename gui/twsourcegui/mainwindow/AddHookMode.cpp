#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookModeItems.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include <QCheckBox>
#include <QLabel>
#include <QtGlobal>

#include <set>

namespace {

// The page of the window whose restriction messages cover a handler row's
// buttons.
int PageOfHandler(int row) {
    if (row <= 15) return 0;
    if (row <= 53) return 1;
    if (row <= 67) return 5;
    if (row <= 76) return 6;
    if (row <= 86) return 7;
    if (row <= 93) return 8;
    return 1;
}

}  // namespace

AddHookMode::AddHookMode(QT_UI* ui, QWidget* host)
    : SettingsWindowBase(ui, host),
      m_Form(new Ui_AddHookModeClass),
      m_Base(nullptr),
      m_Handlers{},
      m_Lists{},
      m_BarcodeList(nullptr),
      m_PatchCodeList(nullptr),
      m_Registry(nullptr),
      m_Messages(nullptr),
      m_Page(0) {
    m_Form->setupUi(this);
    // The capability access of the window's items; without a source the
    // window has no handlers (nothing to apply a change to).
    if (ui && ui->GetDS()) {
        try {
            m_Base = new GuiBase(ui);
        } catch (const CapException&) {
            m_Base = nullptr;
        }
    }
    CreateItemHandlers();
    if (m_Base) {
        m_Messages = new GuiMessageLabel(m_Base);
        RegisterRestrictions();
    }
    connect(this, SIGNAL(Action_ValueChanged(QtUiUniqueID)), this, SLOT(Lv3_ValueChange_Slot(QtUiUniqueID)));
}

AddHookMode::~AddHookMode() {
    delete m_Messages;
    DeleteItemHandlers();
    delete m_Base;
    delete m_Form;
}

void AddHookMode::CreateItemHandlers() {
    for (auto& h : m_Handlers) h = nullptr;
    for (auto& l : m_Lists) l = nullptr;
    m_BarcodeList = m_PatchCodeList = nullptr;
    m_Registry = nullptr;
    m_MissingHandlers.clear();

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
        const AddHookModeHandlerRow& spec = AddHookModeHandler(row);
        PushButtonList* list = nullptr;
        if (spec.buttonCount > 0) {
            list = new PushButtonList(static_cast<unsigned>(spec.buttonCount));
            if (auto* setting = qobject_cast<Lv2CustomButton*>(named(spec.settingButton)))
                list->SetValueButton(setting);
            else
                list->SetValueButton(nullptr);
            if (auto* label = qobject_cast<QLabel*>(named(spec.captionLabel))) list->SetCaption(label->text());
            for (int32_t i = 0; i < spec.buttonCount; ++i)
                if (auto* b = qobject_cast<Lv3CustomButton*>(named(AddHookModeListButton(spec.firstButton + i))))
                    list->Add(b);
            m_Lists[listIndex++] = list;
        }
        if (row == 82) m_PatchCodeList = makeCheckBoxList(true);
        if (row == 84) m_BarcodeList = makeCheckBoxList(false);
        if (!m_Base) continue;
        QtUiCommonIdInterface* handler = MakeItemHandler(row, m_Base, m_PatchCodeList, m_BarcodeList);
        if (!handler) {
            const QString name = QString::fromLatin1(row == 20 && m_Base->GetDsType() == 1
                                                         ? "QtUiCommonIdFix32ContrastISIS"
                                                         : spec.className);
            if (!m_MissingHandlers.contains(name)) m_MissingHandlers << name;
            qWarning("settings window: no item handler %s (row %d); its items refuse changes", qPrintable(name), row);
            continue;
        }
        if (list) handler->SetButtonList(list);
        m_Handlers[row - 1] = handler;
    }

    m_Registry = new QtUiCommonIdManager(kQtUiItemCount);
    QtUiItemBindings bindings;
    bindings.form = this;
    bindings.handlers = m_Handlers;
    bindings.patchCodeList = m_PatchCodeList;
    bindings.barcodeList = m_BarcodeList;
    m_Registry->RegisterAll(bindings);
    ConnectItems();
}

void AddHookMode::DeleteItemHandlers() {
    delete m_BarcodeList;
    m_BarcodeList = nullptr;
    delete m_PatchCodeList;
    m_PatchCodeList = nullptr;
    for (auto& l : m_Lists) {
        delete l;
        l = nullptr;
    }
    for (auto& h : m_Handlers) {
        delete h;
        h = nullptr;
    }
    delete m_Registry;
    m_Registry = nullptr;
}

void AddHookMode::ConnectItems() {
    using Id = QtUiUniqueID;
    for (Id id = 0; id < kQtUiItemCount; ++id) {
        QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
        if (!item) continue;
        const int kind = item->GetKind();
        switch (kind) {
        case 5:
        case 21:
            if (auto* b = item->GetWidget1())
                connect(b, &Lv3CustomButton::ValueChanged, this, qOverload<Id>(&AddHookMode::Lv3_ValueChange_Slot));
            break;
        case 6:
            if (auto* s = item->GetWidget2())
                connect(s, qOverload<Id, int>(&CustomSlider::ValueChanged), this,
                        qOverload<Id, int>(&AddHookMode::Lv3_ValueChange_Slot));
            break;
        case 7:
            if (auto* s = item->GetWidget2())
                connect(s, qOverload<Id, double>(&CustomSlider::ValueChanged), this,
                        qOverload<Id, double>(&AddHookMode::Lv3_ValueChange_Slot));
            break;
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            if (auto* s = item->GetPrimaryWidget()) {
                if (kind == 15)
                    connect(s, qOverload<Id, QString, bool>(&CustomSpinBox::ValueChanged), this,
                            qOverload<Id, QString, bool>(&AddHookMode::Lv3_ValueChange_Slot));
                else
                    connect(s, qOverload<Id, double, int>(&CustomSpinBox::ValueChanged), this,
                            qOverload<Id, double, int>(&AddHookMode::Lv3_ValueChange_Slot));
                s->SetKind(kind);
            }
            break;
        case 9:
            if (auto* s = item->GetPrimaryWidget()) {
                connect(s, qOverload<Id, int>(&CustomSpinBox::ValueChanged), this,
                        qOverload<Id, int>(&AddHookMode::Lv3_ValueChange_Slot));
                // The unit selector offers the units of the unit capability;
                // a source that cannot tell leaves it as it is.
                if (m_Base) {
                    try {
                        GuiUnitsList units(m_Base->GetDS(), item->GetValue()->capability2);
                        units.BuildValidList();
                        s->SetComboItems(units.GetValidList());
                    } catch (const CapException&) {
                    }
                }
            }
            break;
        case 17:
            if (auto* l = item->GetCheckBoxList())
                connect(l, &CheckBoxList::ValueChanged, this,
                        qOverload<Id, _TW_UINT16_*, _TW_UINT16_>(&AddHookMode::Lv3_ValueChange_Slot));
            break;
        case 18:
            if (auto* g = item->GetGroupBox())
                connect(g, &CustomGroupBox::ValueChanged, this, qOverload<Id, int>(&AddHookMode::Lv3_ValueChange_Slot));
            break;
        default:
            break;
        }
    }
    for (CustomTabBar* bar : {m_Form->IndividualTabBar, m_Form->MultiStreamTabBar, m_Form->PaperLengthDetectionTabBar})
        connect(bar, &CustomTabBar::ValueChanged, this, qOverload<Id>(&AddHookMode::Lv3_ValueChange_Slot),
                Qt::UniqueConnection);
}

QtUiCommonIdInterface* AddHookMode::GetHandler(int row) const {
    return row >= 1 && row <= kQtUiHandlerSlots ? m_Handlers[row - 1] : nullptr;
}

PushButtonList* AddHookMode::GetButtonList(int index) const {
    return index >= 0 && index < kButtonLists ? m_Lists[index] : nullptr;
}

void AddHookMode::SetCurrentPage(int page) {
    m_Page = page;
    if (m_Messages) m_Messages->RefreshPage(page);
}

// Every list's buttons restricted under one pattern of the restriction
// table make one entry of the list's page, guarded by its setting button.
void AddHookMode::RegisterRestrictions() {
    int listIndex = 0;
    for (int row = 1; row <= kQtUiHandlerSlots; ++row) {
        const AddHookModeHandlerRow& spec = AddHookModeHandler(row);
        if (spec.buttonCount <= 0) continue;
        PushButtonList* list = m_Lists[listIndex++];
        std::set<uint32_t> patterns;
        for (unsigned i = 0; i < list->Count(); ++i)
            for (int32_t c = 0; c < kRestrictionConditions; ++c)
                if (const uint32_t p = GuiMessageLabel::RestrictionCell(list->Button(i)->id, c)) patterns.insert(p);
        QWidget* guard = *spec.settingButton ? findChild<QWidget*>(QLatin1String(spec.settingButton)) : nullptr;
        if (!guard && list->Count() > 0 && m_Registry)
            if (QtUiCommonIdItem* item = m_Registry->GetItem(list->Button(0)->id)) guard = item->GetLv2Button();
        for (uint32_t pattern : patterns) {
            auto* entry = new RestrictionEntry;
            entry->page = PageOfHandler(row);
            entry->guard = guard;
            entry->flags = pattern;
            entry->messageKind = 1;
            entry->group = list;
            if (row == 1) {
                entry->label = findChild<CustomMessageLabel*>(QStringLiteral("ImageModeMessageLabel"));
                entry->companion = findChild<QWidget*>(QStringLiteral("ImageModeFrame"));
            }
            m_Messages->AddEntry(entry);
        }
    }
}

void AddHookMode::ApplyChange(QtUiCommonIdItem* item, QtUiCommonIdValue* value, bool withItem, bool refresh) {
    QtUiCommonIdInterface* handler = item->GetHandler();
    try {
        // An item whose handler this build lacks refuses every change.
        if (!handler) throw CapException(CapException::kRefused, value->capability);
        handler->Apply(value, withItem ? item : nullptr);
        if (refresh) handler->Refresh(item);
    } catch (const CapException& error) {
        if (m_Base) m_Base->ShowCapErrorMessage(error);
        if (handler) {
            try {
                handler->Refresh(item);
            } catch (const CapException&) {
            }
        }
    }
    if (m_Messages) {
        try {
            m_Messages->GetIndividualSettings().Reset();
        } catch (const CapException&) {
        }
        m_Messages->UpdateConditions();
        m_Messages->RefreshPage(m_Page);
    }
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id) {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (item) ApplyChange(item, item->GetValue(), false, true);
}

namespace {
QtUiCommonIdValue ChangeRecord(QtUiCommonIdItem* item) {
    QtUiCommonIdValue value;
    value.capability = item->GetValue()->capability;
    value.capability2 = item->GetValue()->capability2;
    value.component = item->GetValue()->component;
    return value;
}
}  // namespace

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, int reported) {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (!item) return;
    QtUiCommonIdValue value = ChangeRecord(item);
    value.value = reported;
    ApplyChange(item, &value, true, true);
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, double reported) {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (!item) return;
    QtUiCommonIdValue value = ChangeRecord(item);
    value.realValue = reported;
    ApplyChange(item, &value, true, true);
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, double reported, int unitIndex) {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (!item) return;
    QtUiCommonIdValue value = ChangeRecord(item);
    value.realValue = reported;
    value.value = unitIndex;
    ApplyChange(item, &value, true, true);
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, QString text, bool) {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (!item) return;
    const QByteArray local = text.toLocal8Bit();
    QtUiCommonIdValue value = ChangeRecord(item);
    value.textRef = local.constData();
    ApplyChange(item, &value, false, false);
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, _TW_UINT16_*, _TW_UINT16_) {
    QtUiCommonIdItem* item = m_Registry ? m_Registry->GetItem(id) : nullptr;
    if (item) ApplyChange(item, item->GetValue(), false, false);
}
