#include "gui/twsourcegui/dialogs/GuiFrameRef.h"

#include "gui/twsourcegui/SourceAccess.h"

#include <cmath>

namespace {

// Stored values are the source's FloatToFIX32 of a float.
TW_FIX32 ToFix(double value) {
    const auto& s = twsourcegui::Source();
    const auto f = static_cast<float>(value);
    if (s.floatToFix32) return s.floatToFix32(f);
    // Rounded half away from zero, as the source converts.
    const auto v = static_cast<int32_t>(std::lround(static_cast<double>(f) * 65536.0));
    return TW_FIX32{static_cast<TW_INT16>(v >> 16), static_cast<TW_UINT16>(v & 0xFFFF)};
}

double ToDouble(const TW_FIX32& f) {
    const auto& s = twsourcegui::Source();
    if (s.fix32ToFloat) return s.fix32ToFloat(f);
    return static_cast<float>(f.Whole) + static_cast<float>(f.Frac) / 65536.0f;
}

}  // namespace

GuiFrameRef::GuiFrameRef() : m_Values{} {
    ref0 = &m_Values[0];
    ref1 = &m_Values[1];
    ref2 = &m_Values[2];
    ref3 = &m_Values[3];
}

GuiFrameRef::GuiFrameRef(TW_FIX32* r0, TW_FIX32* r1, TW_FIX32* r2, TW_FIX32* r3)
    : ref0(r0), ref1(r1), ref2(r2), ref3(r3), m_Values{} {}

void GuiFrameRef::SetFromFloat(FrameSelector kind, double value) {
    switch (kind) {
    case 0: *ref2 = ToFix(value); break;
    case 1: *ref0 = ToFix(value); break;
    case 2: *ref1 = ToFix(value); break;
    case 3: *ref3 = ToFix(value); break;
    case 4: {
        const double diff = value - ToDouble(*ref2);
        *ref2 = ToFix(value);
        *ref3 = ToFix(ToDouble(*ref3) + diff);
        break;
    }
    case 5: {
        const double diff = value - ToDouble(*ref0);
        *ref0 = ToFix(value);
        *ref1 = ToFix(ToDouble(*ref1) + diff);
        break;
    }
    case 6: *ref3 = ToFix(ToDouble(*ref2) + value); break;
    case 7: *ref1 = ToFix(ToDouble(*ref0) + value); break;
    default: break;
    }
}

void GuiFrameRef::SetFromGuiValue(FrameSelector kind, double value, GuiLengthUnit unit, float resolution,
                                  float maxWidth, float maxLength, int32_t pixelScale) {
    const int dpi = static_cast<int>(resolution);
    if (kind == 4) {
        const double right = ToDouble(*ref3) + (value - ToDouble(*ref2));
        const double limit = ToGuiUnit(maxWidth, unit, dpi, pixelScale);
        *ref2 = ToFix(value);
        *ref3 = ToFix(right > limit ? limit : right);
        return;
    }
    if (kind == 5) {
        const double bottom = ToDouble(*ref1) + (value - ToDouble(*ref0));
        const double limit = ToGuiUnit(maxLength, unit, dpi, pixelScale);
        *ref0 = ToFix(value);
        *ref1 = ToFix(bottom > limit ? limit : bottom);
        return;
    }
    SetFromFloat(kind, value);
}

TW_FRAME GuiFrameRef::ToTwFrame() {
    m_Frame = TW_FRAME{*ref2, *ref0, *ref3, *ref1};
    return m_Frame;
}
