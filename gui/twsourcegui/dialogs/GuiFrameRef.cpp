#include "gui/twsourcegui/dialogs/GuiFrameRef.h"

#include "gui/twsourcegui/SourceAccess.h"

#include <cmath>

namespace {

TW_FIX32 ToFix(double value) {
    const auto& s = twsourcegui::Source();
    if (s.floatToFix32) return s.floatToFix32(static_cast<float>(value));
    // Rounded half away from zero, as the source converts.
    const int32_t v = static_cast<int32_t>(std::lround(value * 65536.0));
    return TW_FIX32{static_cast<TW_INT16>(v >> 16), static_cast<TW_UINT16>(v & 0xFFFF)};
}

double ToDouble(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

// A length in 1/1200 inch in the unit of the frame's values.
double FromSourceUnit(float value, int32_t unit, float resolution, int32_t pixelScale) {
    const double inches = value / 1200.0;
    switch (unit) {
    case 0: return inches * 2.54;
    case 1: return inches;
    case 2: return pixelScale > 0 ? inches * resolution / pixelScale : inches * resolution;
    default: return value;
    }
}

}  // namespace

GuiFrameRef::GuiFrameRef() : m_Storage{} {
    ref0 = &m_Storage[0];
    ref1 = &m_Storage[1];
    ref2 = &m_Storage[2];
    ref3 = &m_Storage[3];
}

GuiFrameRef::GuiFrameRef(TW_FIX32* r0, TW_FIX32* r1, TW_FIX32* r2, TW_FIX32* r3)
    : ref0(r0), ref1(r1), ref2(r2), ref3(r3), m_Storage{} {}

void GuiFrameRef::SetFromFloat(int32_t kind, double value) {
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

void GuiFrameRef::SetFromGuiValue(int32_t kind, double value, int32_t unit, float resolution, float maxWidth,
                                  float maxHeight, int32_t pixelScale) {
    if (kind == 4) {
        const double right = ToDouble(*ref3) + (value - ToDouble(*ref2));
        const double limit = FromSourceUnit(maxWidth, unit, resolution, pixelScale);
        *ref2 = ToFix(value);
        *ref3 = ToFix(right > limit ? limit : right);
        return;
    }
    if (kind == 5) {
        const double bottom = ToDouble(*ref1) + (value - ToDouble(*ref0));
        const double limit = FromSourceUnit(maxHeight, unit, resolution, pixelScale);
        *ref0 = ToFix(value);
        *ref1 = ToFix(bottom > limit ? limit : bottom);
        return;
    }
    SetFromFloat(kind, value);
}

TW_FRAME GuiFrameRef::ToTwFrame() const { return TW_FRAME{*ref2, *ref0, *ref3, *ref1}; }
