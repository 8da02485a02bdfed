/*
 * Carries values between the image-processing controls and the TWAIN source's capabilities. Apply
 * takes a change record and writes the setting, shifting, clamping or scaling the position where
 * the capability counts differently; a null record is ignored. Refresh reads the capability back
 * and passes the result to the owner for the item's slider or buttons. A shift made in Apply needs
 * its counterpart in Refresh, or the control would show another position than the one applied.
 */
#include "gui/twsourcegui/items/ProcessingHandlers.h"

#include "gui/twsourcegui/GuiCapAccess.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace twsource;

namespace {

// The capability of the item's own value record; 0 without an item.
uint16_t ItemCap(QtUiCommonIdItem* item) {
    return item ? item->GetValue()->capability : 0;
}

// Null without an item, and also for an item registered without a slider.
CustomSlider* ItemSlider(QtUiCommonIdItem* item) {
    return item ? item->GetWidget2() : nullptr;
}

// Frac counts 65536ths and is unsigned, so -1.5 is held as Whole -2 and Frac 32768.
double Fix32Value(TW_FIX32 v) {
    return static_cast<double>(v.Whole) + static_cast<double>(v.Frac) / 65536.0;
}

}  // namespace

// ---- choices ----

void QtUiCommonIdBackgroundSmoothing::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) ApplyDirect(*value);
}

void QtUiCommonIdBackgroundSmoothing::Refresh(QtUiCommonIdItem*) {
    GuiBackgroundSmoothing list(m_Owner->GetDS());
    list.BuildValidList();
    ShowButtons(list.list);
}

void QtUiCommonIdHolePunchRemovalEnabled::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    GuiHolePunchRemoval list(m_Owner->GetDS());
    list.BuildValidList();
    // AlreadyOn needs the current index of the built list; a request for off passes it and is
    // written.
    if (AlreadyOn(list, value->value)) return;
    ApplyDirect(*value);
}

// ---- sliders ----

void QtUiCommonIdNoiseRemoval::Refresh(QtUiCommonIdItem* item) {
    // The capability is fixed here, as the inherited Apply calls SetNoiseFilterLevel and ignores
    // the record's capability.
    GuiCapValue reader(m_Owner->GetDS(), ICAP_EXT_NOISEFILTERSENSITIVITY);
    m_Owner->ShowRangeCurrent(reader, ItemSlider(item));
}

void QtUiCommonIdEmphasisSlider::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) ApplyDirect(*value);
}

void QtUiCommonIdEmphasisSlider::Refresh(QtUiCommonIdItem* item) {
    const uint16_t level = GuiCapValue(m_Owner->GetDS(), ItemCap(item)).GetCurrentItem16();
    // Any other level, such as a de-screen level, leaves the slider where it was.
    if (level >= 1 && level <= 3) m_Owner->ShowInt(level, ItemSlider(item));
}

void QtUiCommonIdDeScreenSlider::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    // Position 1 becomes level 5 and position 4 level 8; Refresh takes the same 4 off.
    if (value) m_Owner->SetCapInt(value->capability, value->value + 4);
}

void QtUiCommonIdDeScreenSlider::Refresh(QtUiCommonIdItem* item) {
    const uint16_t level = GuiCapValue(m_Owner->GetDS(), ItemCap(item)).GetCurrentItem16();
    if (level >= 5 && level <= 8) m_Owner->ShowInt(level - 4, ItemSlider(item));
}

void QtUiCommonIdIntValue::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) ApplyDirect(*value);
}

void QtUiCommonIdIntValue::Refresh(QtUiCommonIdItem* item) {
    GuiCapValue reader(m_Owner->GetDS(), ItemCap(item));
    m_Owner->ShowRangeCurrent(reader, ItemSlider(item));
}

void QtUiCommonIdIntOneValue::Refresh(QtUiCommonIdItem* item) {
    GuiCapValue reader(m_Owner->GetDS(), ItemCap(item));
    m_Owner->ShowItem(reader, ItemSlider(item));
}

void QtUiCommonIdDoubleValue::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) m_Owner->SetCapFloat(value->capability, static_cast<float>(value->realValue));
}

void QtUiCommonIdDoubleValue::Refresh(QtUiCommonIdItem* item) {
    GuiCapValue reader(m_Owner->GetDS(), ItemCap(item));
    m_Owner->ShowItemFix32(reader, ItemSlider(item));
}

void QtUiCommonIdFix32Value::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    // Position 0 is written as 1.
    if (value) m_Owner->SetCapFloat(value->capability, static_cast<float>(std::max(value->value, 1)));
}

void QtUiCommonIdFix32Value::Refresh(QtUiCommonIdItem* item) {
    GuiCapValue reader(m_Owner->GetDS(), ItemCap(item));
    m_Owner->ShowRangeCurrentFix32(reader, ItemSlider(item), 0);
}

void QtUiCommonIdFix32Brightness::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    // Position 0 gives -128, 128 gives 0 and 255 gives 127; Refresh passes the same 128.
    if (value) m_Owner->SetCapFloat(value->capability, static_cast<float>(value->value - 128));
}

void QtUiCommonIdFix32Brightness::Refresh(QtUiCommonIdItem* item) {
    GuiCapValue reader(m_Owner->GetDS(), ItemCap(item));
    m_Owner->ShowRangeCurrentFix32(reader, ItemSlider(item), 128);
}

int32_t QtUiCommonIdFix32ContrastISIS::ContrastOfPosition(int32_t position) {
    // Built once from the scale's rule; position 50 is the scale's middle.
    static const auto table = [] {
        std::array<int32_t, 101> t{};
        // One step is 254/99, about 2.57: position 2 gives -124 and position 100 gives 127.
        for (int32_t p = 1; p <= 100; ++p) t[p] = static_cast<int32_t>(std::lround(-127.0 + (p - 1) * 254.0 / 99.0));
        t[0] = 0;
        // The formula alone would give -1 here.
        t[50] = 0;
        return t;
    }();
    return table[std::clamp(position, 0, 100)];
}

int32_t QtUiCommonIdFix32ContrastISIS::PositionOfContrast(int32_t contrast) {
    static const auto table = [] {
        std::array<int32_t, 255> t{};
        // Index 0 holds contrast -127. Results run from 1 to 100, so position 0 is never returned.
        for (int32_t c = -127; c <= 127; ++c) t[c + 127] = static_cast<int32_t>(std::lround((c + 127) * 99.0 / 254.0)) + 1;
        // The formula rounds 49.5 up and would give 51 for contrast 0.
        t[127] = 50;
        return t;
    }();
    return table[std::clamp(contrast, -127, 127) + 127];
}

void QtUiCommonIdFix32ContrastISIS::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (value) m_Owner->SetCapFloat(value->capability, static_cast<float>(ContrastOfPosition(value->value)));
}

void QtUiCommonIdFix32ContrastISIS::Refresh(QtUiCommonIdItem* item) {
    GuiCapValue reader(m_Owner->GetDS(), ItemCap(item));
    // The cast cuts toward zero, so -3.5 is looked up as -3.
    const auto contrast = static_cast<int32_t>(Fix32Value(reader.GetRangeCurrentFix32()));
    m_Owner->ShowInt(PositionOfContrast(contrast), ItemSlider(item));
}

// Clamps against the stored opposite limit: with a highlight of 180, a shadow of 200 becomes 179.
// The inherited Refresh does not load the two fields; they change only here and in SetValues.
void QtUiCommonIdFix32ShadowHighlightValue::Apply(QtUiCommonIdValue* value, QtUiCommonIdItem*) {
    if (!value) return;
    int32_t v = value->value;
    if (value->capability == ICAP_SHADOW) {
        if (v >= m_Highlight) v = m_Highlight - 1;
        m_Shadow = v;
    } else if (value->capability == ICAP_HIGHLIGHT) {
        if (v <= m_Shadow) v = m_Shadow + 1;
        m_Highlight = v;
    }
    m_Owner->SetCapFloat(value->capability, static_cast<float>(v));
}
