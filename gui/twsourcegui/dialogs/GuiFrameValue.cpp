#include "gui/twsourcegui/dialogs/GuiFrameValue.h"

namespace {

double ToDouble(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

// An edge in the unit index as 1/1200 inch.
double ToThousandths(double value, int32_t unit, float resolution, int32_t pixelScale) {
    switch (unit) {
    case 0: return value / 2.54 * 1200.0;
    case 1: return value * 1200.0;
    case 2: {
        const int32_t dpi = static_cast<int32_t>(resolution);
        if (dpi < 1) return 0.0;
        return value * (pixelScale > 0 ? pixelScale : 1) * 1200.0 / dpi;
    }
    default: return 0.0;
    }
}

}  // namespace

GuiFrameValue::GuiFrameValue(const TW_FIX32& top, const TW_FIX32& bottom, const TW_FIX32& left, const TW_FIX32& right)
    : m_Top(top), m_Bottom(bottom), m_Left(left), m_Right(right) {}

GuiFrameValue::GuiFrameValue(const TW_FRAME& frame) : GuiFrameValue(frame.Top, frame.Bottom, frame.Left, frame.Right) {}

double GuiFrameValue::GetAsFloat(int32_t selector) const {
    switch (selector) {
    case 0: return ToDouble(m_Left);
    case 1: return ToDouble(m_Top);
    case 2: return ToDouble(m_Bottom);
    case 3: return ToDouble(m_Right);
    case 6: return ToDouble(m_Right) - ToDouble(m_Left);
    case 7: return ToDouble(m_Bottom) - ToDouble(m_Top);
    default: return 0.0;
    }
}

double GuiFrameValue::WidthLimitFromLeft(double limit, int32_t unit, float resolution, int32_t pixelScale) const {
    return limit - ToThousandths(ToDouble(m_Left), unit, resolution, pixelScale);
}

double GuiFrameValue::HeightLimitFromTop(double limit, int32_t unit, float resolution, int32_t pixelScale) const {
    return limit - ToThousandths(ToDouble(m_Top), unit, resolution, pixelScale);
}
