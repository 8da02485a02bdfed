// The detailed settings window's value flow: every registered control's
// ValueChanged reaches the Lv3_ValueChange_Slot of its parameters, whose
// value the item's handler applies to the capability; the control then
// shows the capability's state, a shown preview is re-processed or declared
// out of date, the page is refreshed and the profile selection falls back
// to the working settings. A refused value is reported and the control
// shows the source's value again.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "source/core/CustomVocabulary.h"

#include "platform/twain/TwainCapabilities.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

using Id = QtUiUniqueID;

constexpr uint16_t kCapLengthReferenceAddHookModeValueFlow = 0xA061;     // reference length of the colour detection by length
constexpr uint16_t kCapMultifeedMinLength = 0xA05D;  // minimum paper length of multifeed detection
constexpr int32_t kHandlerResolution = 11;           // the resolution buttons' handler

// What the (value, unit) slot does for an id.
enum class LengthAction : uint8_t {
    Reference,     // 0xA061, when supported
    Resolution,    // the custom resolution
    ShownLength,   // the field shows the value, then a length of the capability
    LengthShown,   // a length of the capability, then the field shows the value
    Handler,       // the item's handler
    Region,        // the barcode region: its source, then the handler
    Float,         // a float of the item's capability
    Int,           // the value truncated, of the item's capability
    Length,        // a length of the capability
};

struct LengthRow {
    Id first;
    Id last;
    LengthAction action;
    uint16_t capability;  // 0: the item's own
    bool updatePreview;
};

const LengthRow kLengthRows[] = {
    {100, 100, LengthAction::Reference, kCapLengthReferenceAddHookModeValueFlow, false},
    {120, 120, LengthAction::Resolution, 0, false},
    {171, 171, LengthAction::LengthShown, ICAP_EXT_PAPERWIDTH_INDUNIT, true},
    {172, 172, LengthAction::LengthShown, ICAP_EXT_PAPERLENGTH_INDUNIT, true},
    {204, 205, LengthAction::LengthShown, 0, true},
    {365, 368, LengthAction::Handler, 0, true},
    {387, 390, LengthAction::Handler, 0, true},
    {370, 370, LengthAction::Float, 0, false},
    {411, 411, LengthAction::Length, kCapMultifeedMinLength, false},
    {440, 440, LengthAction::Int, 0, false},
    {468, 469, LengthAction::Int, 0, false},
    {479, 479, LengthAction::Int, 0, false},
    {444, 447, LengthAction::Region, 0, true},
    {460, 460, LengthAction::ShownLength, CAP_PRINTERVERTICALOFFSET, false},
    {476, 476, LengthAction::ShownLength, ICAP_EXT_DIGITALENDORSERXOFFSET, true},
    {477, 477, LengthAction::ShownLength, ICAP_EXT_DIGITALENDORSERYOFFSET, true},
    {478, 478, LengthAction::Int, 0, true},
};

const LengthRow* FindLengthRow(Id id) {
    for (const LengthRow& row : kLengthRows)
        if (id >= row.first && id <= row.last) return &row;
    return nullptr;
}

// A change record of the item: its capabilities and frame field, the rest
// from the signal.
QtUiCommonIdValue ChangeRecord(QtUiCommonIdItem* item) {
    QtUiCommonIdValue value;
    value.capability = item->GetValue()->capability;
    value.capability2 = item->GetValue()->capability2;
    value.component = item->GetValue()->component;
    return value;
}

// The text the push button got from the form moves into its caption label.
void MoveCaptionToLabel(Lv3CustomButton* button) {
    const QString text = button->text();
    if (text.isEmpty()) return;
    button->SetText(text);
    button->setText(QString());
}

QString Question(const char* text) { return QCoreApplication::translate("QObject", text); }

}  // namespace

void AddHookMode::ConnectItems() {
    for (Id id = 0; id < kQtUiItemCount; ++id) {
        QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
        if (!item) continue;
        const int kind = item->GetKind();
        switch (kind) {
        case 5:
        case 21:
            if (Lv3CustomButton* b = item->GetWidget1()) {
                connect(b, &Lv3CustomButton::ValueChanged, this, qOverload<Id>(&AddHookMode::Lv3_ValueChange_Slot),
                        Qt::UniqueConnection);
                MoveCaptionToLabel(b);
            }
            break;
        case 6:
            if (CustomSlider* s = item->GetWidget2())
                connect(s, qOverload<Id, int>(&CustomSlider::ValueChanged), this,
                        qOverload<Id, int>(&AddHookMode::Lv3_ValueChange_Slot), Qt::UniqueConnection);
            break;
        case 7:
            if (CustomSlider* s = item->GetWidget2())
                connect(s, qOverload<Id, double>(&CustomSlider::ValueChanged), this,
                        qOverload<Id, double>(&AddHookMode::Lv3_ValueChange_Slot), Qt::UniqueConnection);
            break;
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
            if (CustomSpinBox* s = item->GetPrimaryWidget()) {
                connect(s, qOverload<Id, double, int>(&CustomSpinBox::ValueChanged), this,
                        qOverload<Id, double, int>(&AddHookMode::Lv3_ValueChange_Slot), Qt::UniqueConnection);
                s->SetKind(kind);
            }
            break;
        case 9:
            if (CustomSpinBox* s = item->GetPrimaryWidget()) {
                connect(s, qOverload<Id, int>(&CustomSpinBox::ValueChanged), this,
                        qOverload<Id, int>(&AddHookMode::Lv3_ValueChange_Slot), Qt::UniqueConnection);
                // The unit selector offers the units of the unit capability;
                // a source that cannot tell leaves it as the form made it.
                if (GetDS()) {
                    try {
                        GuiUnitsList units(GetDS(), item->GetValue()->capability2);
                        units.BuildValidList();
                        s->SetComboItems(units.GetValidList());
                    } catch (const CapException&) {
                    }
                }
            }
            break;
        case 15:
            if (CustomSpinBox* s = item->GetPrimaryWidget()) {
                connect(s, qOverload<Id, QString, bool>(&CustomSpinBox::ValueChanged), this,
                        qOverload<Id, QString, bool>(&AddHookMode::Lv3_ValueChange_Slot), Qt::UniqueConnection);
                s->SetKind(15);
            }
            break;
        case 17:
            if (CheckBoxList* l = item->GetCheckBoxList())
                connect(l, &CheckBoxList::ValueChanged, this,
                        qOverload<Id, _TW_UINT16_*, _TW_UINT16_>(&AddHookMode::Lv3_ValueChange_Slot),
                        Qt::UniqueConnection);
            break;
        case 18:
            if (CustomGroupBox* g = item->GetGroupBox())
                connect(g, &CustomGroupBox::ValueChanged, this, qOverload<Id, int>(&AddHookMode::Lv3_ValueChange_Slot),
                        Qt::UniqueConnection);
            break;
        default: break;
        }
    }
}

// ---- the common course ----

void AddHookMode::RefreshItem(QtUiCommonIdItem* item) {
    QtUiCommonIdInterface* handler = item->GetHandler();
    if (!handler) return;
    try {
        handler->Refresh(item);
    } catch (const CapException&) {
        // The control keeps what it shows; the page refresh reports nothing more.
    }
}

void AddHookMode::ApplyChange(QtUiCommonIdItem* item, QtUiCommonIdValue* value, bool withItem, bool refreshItem,
                              bool updatePreview, int32_t impact) {
    if (!ConfirmPreviewRescan(impact)) return;
    QtUiCommonIdInterface* handler = item->GetHandler();
    try {
        // An item whose handler this build lacks refuses every change.
        if (!handler) throw CapException(CapException::kRefused, value->capability);
        handler->Apply(value, withItem ? item : nullptr);
        if (refreshItem) handler->Refresh(item);
        if (updatePreview) UpdatePreviewAfterChange(impact);
        RefreshCurrentPage();
        MarkProfileModified(item->GetId());
    } catch (const CapException& error) {
        ShowCapErrorMessage(error);
        RefreshItem(item);
    }
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id) {
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (!item) return;
    if (item->GetPreviewClass() == 5) imageModeNeedsRescan = ImageModeNeedsRescan(*item->GetValue());
    ApplyChange(item, item->GetValue(), false, true, true, item->GetPreviewClass());
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, int reported) {
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (!item) return;
    QtUiCommonIdValue value = ChangeRecord(item);
    value.value = reported;
    ApplyChange(item, &value, true, true, true, item->GetPreviewClass());
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, double reported) {
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (!item) return;
    QtUiCommonIdValue value = ChangeRecord(item);
    value.realValue = reported;
    ApplyChange(item, &value, true, true, true, item->GetPreviewClass());
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, QString text, bool finished) {
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (!item) return;
    // The text handlers read whether the edit is finished from this flag.
    refreshFlags[6] = finished;
    const QByteArray local = text.toLocal8Bit();
    QtUiCommonIdValue value = ChangeRecord(item);
    value.textRef = local.constData();
    ApplyChange(item, &value, false, false, finished, item->GetPreviewClass());
}

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, _TW_UINT16_*, _TW_UINT16_) {
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (item) ApplyChange(item, item->GetValue(), false, true, true, item->GetPreviewClass());
}

// ---- lengths and numbers with their unit ----

void AddHookMode::Lv3_ValueChange_Slot(QtUiUniqueID id, double reported, int unitIndex) {
    if (!lengthSignalsEnabled) return;
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (!item) return;
    try {
        if (!ConfirmPreviewRescan(item->GetPreviewClass())) {
            if (item->GetHandler()) item->GetHandler()->Refresh(item);
            return;
        }
        ApplyLength(item, reported, unitIndex);
        RefreshCurrentPage();
        MarkProfileModified(id);
    } catch (const CapException&) {
        // The field shows the source's value again; no box for a length.
        RefreshItem(item);
    }
}

void AddHookMode::ApplyLength(QtUiCommonIdItem* item, double reported, int unitIndex) {
    const LengthRow* row = FindLengthRow(item->GetId());
    if (!row) return;
    QtUiCommonIdValue value = ChangeRecord(item);
    value.realValue = reported;
    const uint16_t cap = row->capability ? row->capability : item->GetValue()->capability;
    CustomSpinBox* field = item->GetPrimaryWidget();
    switch (row->action) {
    case LengthAction::Reference:
        if (supportedA061) SetCapLength(reported, cap, unitIndex);
        break;
    case LengthAction::Resolution:
        SetCapFloat(cap, static_cast<float>(reported));
        SetCustomResolution(8, static_cast<int32_t>(reported));
        if (QtUiCommonIdInterface* resolution = GetHandler(kHandlerResolution)) resolution->Refresh(nullptr);
        break;
    case LengthAction::LengthShown:
        SetCapLength(reported, cap, unitIndex);
        if (field) field->SetValue(reported);
        break;
    case LengthAction::ShownLength:
        if (field) field->SetValue(reported);
        SetCapLength(reported, cap, unitIndex);
        break;
    case LengthAction::Region:
        detectionAreaSource = item->GetValue()->component;
        [[fallthrough]];
    case LengthAction::Handler:
        if (!item->GetHandler()) throw CapException(CapException::kRefused, cap);
        item->GetHandler()->Apply(&value, item);
        break;
    case LengthAction::Float: SetCapFloat(cap, static_cast<float>(reported)); break;
    case LengthAction::Int: SetCapInt(cap, static_cast<int32_t>(reported)); break;
    case LengthAction::Length: SetCapLength(reported, cap, unitIndex); break;
    }
    if (row->updatePreview) UpdatePreviewAfterChange(item->GetPreviewClass());
}

// ---- the preview and the profile selection ----

void AddHookMode::MarkProfileModified(QtUiUniqueID id) {
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (item && (item->GetKind() == 19 || item->GetKind() == 21)) return;
    if (m_Owner) m_Owner->ProfileChanged();
}

bool AddHookMode::ConfirmPreviewRescan(int32_t impact) {
    PreviewMode* preview = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr;
    if (!preview || !preview->IsPreviewWindowVisible()) return true;
    if (impact == 5) impact = imageModeNeedsRescan ? 0 : 3;
    if (impact != 0 && !(impact == 4 && GetScannerFamily() == 4)) {
        preview->SetState(0);
        return true;
    }
    QString text, title;
    if (initializing) {
        text = Question("Return to the initial scan setting.\nTo reflect the changes in settings on the preview image, "
                        "you need to rescan the document.\nDo you want to initialize the scan setting?");
        title = Question("Initialization");
    } else if (resetting) {
        text = Question("Reset the changed setting.\nTo reflect the changes in settings on the preview image, you need "
                        "to rescan the document.\nDo you want to reset?");
        title = Question("Reset");
    } else {
        text = Question("To reflect the changes in settings on the preview image, you need to rescan the "
                        "document.\nDo you want to change the current settings?");
        title = m_Owner->GetMessageTitle();
    }
    constexpr uint32_t kOkCancel = 0x400400, kOk = 0x400;
    if (m_Owner->MessageBoxA(this, 2, title, text, kOkCancel) != kOk) return false;
    preview->SetState(1);
    DiscardPreview();
    activateWindow();
    return true;
}

bool AddHookMode::ImageModeNeedsRescan(const QtUiCommonIdValue& value) {
    int32_t kind = 0;
    try {
        kind = GuiMultiImageState(this).GetMultiImageMode();
    } catch (const CapException&) {
        return false;
    }
    if (kind == 1) return false;
    if (kind >= 2 && kind <= 4) return value.value < 0 || value.value > 2;
    return true;
}

void AddHookMode::UpdatePreviewAfterChange(int32_t impact) {
    PreviewMode* preview = m_Owner ? m_Owner->GetPreviewModeInstance() : nullptr;
    operationBusy = true;
    const bool unused = currentStreamUnused;
    try {
        if (unused) SetStreamKind(1);
        if (preview) preview->UpdatePreview(impact);
        if (unused) SetStreamKind(currentStreamKind);
    } catch (...) {
        operationBusy = false;
        throw;
    }
    operationBusy = false;
    if (preview && preview->GetPreviewFlag()) on_CancelButton_clicked();
}

void AddHookMode::ApplyPreviewRect(QtUiUniqueID id, uint16_t capability, TW_FRAME frame) {
    try {
        if (id == 364 || id == 443) {
            SetCapFrame(capability, frame);
            detectionAreaSource = 8;
        }
        RefreshCurrentPage();
        MarkProfileModified(id);
    } catch (const CapException& error) {
        ShowCapErrorMessage(error);
    }
}
