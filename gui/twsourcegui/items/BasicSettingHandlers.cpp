/*
 * Connects the items of the settings windows with the data source's capabilities, one handler
 * class per kind of setting. Apply passes a value from the window to the owner's setters; Refresh
 * reads the capability anew and updates the item's tabs, buttons or spin box. Where a change
 * concerns other settings, the handler does not redraw them itself but raises a refresh flag or
 * calls MarkStreamState. Tabs are selected silently during a refresh, so that it does not count as
 * a change by the user.
 */
#include "gui/twsourcegui/items/BasicSettingHandlers.h"

#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "platform/twain/TwainConstants.h"
#include "platform/twain/TwainTypes.h"
#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>

#include <cstring>

using namespace twsource;

namespace {

// The multi-image modes that show the stream tabs.
constexpr int32_t kMultiImageOutput = 3;
constexpr int32_t kByLength = 4;

// The unit (0 millimetres, 1 inches, 2 pixels) the unit capability is set to.
int32_t UnitIndex(GuiBase* owner, uint16_t unitCap) {
    // Built afresh on each call, so a unit changed a moment ago is already taken into account.
    GuiUnitsList units(owner->GetDS(), unitCap);
    units.BuildValidList();
    return units.GetCurrentIndex();
}

// A one value's item, or a range's current value, as a number.
double OneValueNumber(GuiBase* owner, uint16_t cap) {
    const GuiCapItems items = ReadCapItems(owner->GetDS(), cap);
    if (items.conType == TWON_RANGE) return items.current;
    // An empty container gives 0.0, because front() must not be called on an empty list.
    return items.items.empty() ? 0.0 : items.items.front();
}

// Takes the current value whatever the container type, unlike OneValueNumber; the spin boxes of
// kinds 13 and 14 use it.
double RangeCurrent(GuiBase* owner, uint16_t cap) {
    return ReadCapItems(owner->GetDS(), cap).current;
}

// Selects tab index without a change report, when the item has a tab bar.
void SelectTab(QtUiCommonIdItem* item, int index) {
    if (item && item->GetTabBar()) item->GetTabBar()->SetCurrentIndexSilently(index);
}

}  // namespace

// ---- image mode and streams ----

void QtUiCommonIdImageMode::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    GuiImageMode list(m_Owner->GetDS());
    list.BuildValidList();
    // Choosing the mode already set ends here, before the refresh flag is raised, and so causes no
    // needless update.
    if (SameAsCurrent(list, value->value)) return;
    m_Owner->SetImageModeIndex(value->value);
    m_Owner->refreshFlags[kImageModeFlag] = true;
    m_Owner->currentStreamUnused = false;
}

void QtUiCommonIdImageModeAuto::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    m_Owner->SetAutoColorMode(value->value);
    // Raised on each call, as there is no comparison with the current mode here.
    m_Owner->refreshFlags[kImageModeFlag] = true;
}

void QtUiCommonIdImageModeMulti::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    // The stream the last stream-state update found edited.
    m_Owner->SetStreamKind(m_Owner->currentStreamKind);
    // Must follow SetStreamKind, so that the mode is set while the edited stream is the selected
    // one.
    m_Owner->SetStreamImageMode(value->value);
    MarkStreamState(kMultiImageFlag);
}

void QtUiCommonIdImageModeLengthMode::Refresh(QtUiCommonIdItem* item) {
    GuiMultiImageState state(m_Owner);
    if (state.GetMultiImageMode() != kByLength) return;
    const int32_t kind = state.GetStreamKind();
    // Kinds count from 1 and tabs from 0, so kind 2 selects tab 1. Another kind leaves the tabs as
    // they are.
    if (kind == 1 || kind == 2) SelectTab(item, kind - 1);
}

void QtUiCommonIdImageModeStream::Refresh(QtUiCommonIdItem* item) {
    GuiMultiImageState state(m_Owner);
    if (state.GetMultiImageMode() != kMultiImageOutput) return;
    const int32_t kind = state.GetStreamKind();
    // The same mapping as for the length mode, but with a third stream: kind 3 selects tab 2.
    if (kind >= 1 && kind <= 3) SelectTab(item, kind - 1);
}

void QtUiCommonIdIndividualEnabled::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    m_Owner->SetCameraSideForFeed(static_cast<uint32_t>(value->value));
    // Shares its flag with QtUiCommonIdIndividual, whose tab bar shows the side being edited.
    MarkStreamState(kIndividualFlag);
}

void QtUiCommonIdIndividual::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    m_Owner->SetCameraSide(static_cast<uint32_t>(value->value));
    MarkStreamState(kIndividualFlag);
}

void QtUiCommonIdIndividual::Refresh(QtUiCommonIdItem* item) {
    CustomTabBar* bar = item ? item->GetTabBar() : nullptr;
    if (!bar) return;
    GuiMultiImageState state(m_Owner);
    // Without individual settings there is no side to choose, so the bar is hidden and its text
    // and selection stay untouched.
    if (!state.IsIndividualSetting()) {
        bar->hide();
        return;
    }
    GuiScanType scanType(m_Owner->GetDS());
    scanType.BuildValidList();
    // The label is set again on each refresh because it depends on the scan type: index 5 gives
    // "Front/Flatbed", the rest "Front". The context "AddHookMode" is part of the lookup in the
    // catalogue; with another context the texts would appear untranslated.
    bar->setTabText(0, scanType.GetCurrentIndex() == 5 ? QCoreApplication::translate("AddHookMode", "Front/Flatbed")
                                                       : QCoreApplication::translate("AddHookMode", "Front"));
    bar->show();
    // Tab 0 is the front side and tab 1 the other one.
    bar->SetCurrentIndexSilently(state.IsFrontSideEdited() ? 0 : 1);
}

void QtUiCommonIdImageModeNavigation::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    GuiMultiImageState(m_Owner).ApplyStreamLayout(value->value);
    MarkStreamState(kNavigationFlag);
}

// ---- scan type, carrier sheet and resolution ----

void QtUiCommonIdScanTypeAutomatic::Refresh(QtUiCommonIdItem*) {
    GuiScanType list(m_Owner->GetDS());
    list.BuildValidList();
    list.BuildAutomaticValidList();
    ShowButtons(list);
}

void QtUiCommonIdResolution::Refresh(QtUiCommonIdItem*) {
    GuiResolution list(m_Owner->GetDS());
    list.BuildValidList();
    ShowButtons(list);
    // Turns the list's index into a resolution: index 3 gives 300. An index outside the presets
    // gives 0, as does the custom entry before it is set. The list must be built first for its
    // current index to mean anything.
    m_Owner->currentResolution = static_cast<float>(GetPresetResolution(list.GetCurrentIndex()));
}

// ---- paper ----

void QtUiCommonIdPaperSize::Refresh(QtUiCommonIdItem*) {
    // The owner's method copes with a missing button list and reports a CapException itself, so
    // neither is handled here.
    m_Owner->ShowPaperSizeList(m_ButtonList);
}

// ---- spin boxes ----

void QtUiCommonIdCustomSpinBox::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) {
    if (!value || !item) return;
    // The value is the chosen unit, not the number in the box, so it goes to capability2, where
    // the record keeps its unit capability.
    m_Owner->SetUnits(item->GetValue()->capability2, value->value);
}

void QtUiCommonIdCustomSpinBox::Refresh(QtUiCommonIdItem* item) {
    CustomSpinBox* spin = item ? item->GetPrimaryWidget() : nullptr;
    if (!spin) return;
    const QtUiCommonIdValue& record = *item->GetValue();
    // The item's kind decides how the record is read: capability holds the number or choice, and
    // capability2 the unit it is measured in. Kind 9 fills the unit choice itself and therefore
    // uses capability2 alone.
    switch (item->GetKind()) {
    case 9: {
        GuiUnitsList units(m_Owner->GetDS(), record.capability2);
        units.BuildValidList();
        spin->SetComboItems(units.GetValidList());
        spin->SetComboIndex(units.GetCurrentIndex());
        break;
    }
    case 11: spin->SetValue(OneValueNumber(m_Owner, record.capability)); break;
    // Here the current value serves directly as the index of the combo entry.
    case 12: spin->SetComboIndex(static_cast<int>(ReadCapItems(m_Owner->GetDS(), record.capability).current)); break;
    case 13:
        // The stored number goes with its unit index to the owner, which converts it to pixels for
        // display.
        spin->SetValue(m_Owner->ToDisplayPixels(RangeCurrent(m_Owner, record.capability),
                                                UnitIndex(m_Owner, record.capability2)));
        break;
    case 14: spin->SetValue(RangeCurrent(m_Owner, record.capability)); break;
    // Kinds without a case of their own are treated as lengths and converted according to their
    // unit.
    default:
        spin->SetValue(m_Owner->ToDisplayLength(OneValueNumber(m_Owner, record.capability),
                                                UnitIndex(m_Owner, record.capability2)));
        break;
    }
}

// ---- frames ----

namespace {

// The first frame of a one value or an enumeration as top, bottom, left, right.
void ReadFrameEdges(GuiBase* owner, uint16_t cap, double edges[4]) {
    const TW_FRAME f = ReadCapFrame(owner->GetDS(), cap);
    // TW_FIX32 has a signed whole part and an unsigned fraction in 65536ths, so the sum also holds
    // below zero: Whole -2 with Frac 49152 is -2 + 0.75 = -1.25.
    auto number = [](TW_FIX32 v) { return static_cast<double>(v.Whole) + static_cast<double>(v.Frac) / 65536.0; };
    edges[0] = number(f.Top);
    edges[1] = number(f.Bottom);
    edges[2] = number(f.Left);
    edges[3] = number(f.Right);
}

}  // namespace

void QtUiCommonIdEnumFrame::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) {
    if (!value || !item) return;
    const QtUiCommonIdValue& record = *item->GetValue();
    // The record's component tells which edge is meant, and the new length comes from realValue,
    // not from the integer value.
    m_Owner->SetFrameEdgeLimited(ICAP_EXT_FRAMES_INDUNIT, record.component, value->realValue,
                                 UnitIndex(m_Owner, record.capability2));
    // Remembers the edge edited last; the other two frame handlers write the same field.
    m_Owner->frameKind = record.component;
}

void QtUiCommonIdEnumFrame::Refresh(QtUiCommonIdItem* item) {
    if (!item) return;
    double e[4];
    ReadFrameEdges(m_Owner, ICAP_EXT_FRAMES_INDUNIT, e);
    ShowFrameEdge(item, e[0], e[1], e[2], e[3], UnitIndex(m_Owner, item->GetValue()->capability2));
}

void QtUiCommonIdFrameRect::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) {
    if (!value || !item) return;
    const QtUiCommonIdValue& record = *item->GetValue();
    // This setting is an array of numbers instead of a frame, hence the different setter; the
    // component again selects the edge.
    m_Owner->SetFix32ArrayEdge(ICAP_EXT_PAGEEDGEFILLERSIZE, record.component, value->realValue,
                               UnitIndex(m_Owner, record.capability2));
    m_Owner->frameKind = record.component;
}

void QtUiCommonIdFrameRect::Refresh(QtUiCommonIdItem* item) {
    if (!item) return;
    const GuiCapItems array = ReadCapItems(m_Owner->GetDS(), ICAP_EXT_PAGEEDGEFILLERSIZE);
    // Four edges are read below, so a shorter array, including an empty one, leaves the display as
    // it was.
    if (array.items.size() < 4) return;
    const std::vector<double>& v = array.items;
    // The array's elements are passed in the order top, bottom, left, right, the one
    // ReadFrameEdges produces for the other two handlers.
    ShowFrameEdge(item, v[0], v[1], v[2], v[3], UnitIndex(m_Owner, item->GetValue()->capability2));
}

void QtUiCommonIdOneValueFrame::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem* item) {
    if (!value || !item) return;
    const QtUiCommonIdValue& record = *item->GetValue();
    // Uses the plain edge setter, where QtUiCommonIdEnumFrame calls the limited one.
    m_Owner->SetFrameEdge(ICAP_EXT_BARCODEAREA, record.component, value->realValue,
                          UnitIndex(m_Owner, record.capability2));
    m_Owner->frameKind = record.component;
}

void QtUiCommonIdOneValueFrame::Refresh(QtUiCommonIdItem* item) {
    if (!item) return;
    double e[4];
    ReadFrameEdges(m_Owner, ICAP_EXT_BARCODEAREA, e);
    // The unit is read at the time of the refresh, so the edges follow a change of unit without
    // being edited.
    ShowFrameEdge(item, e[0], e[1], e[2], e[3], UnitIndex(m_Owner, item->GetValue()->capability2));
}

// ---- option menus ----

void QtUiCommonIdFrameMode::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    // The value goes on by reference, so a null pointer has to be stopped here.
    if (value) ApplyDirect(*value);
}

