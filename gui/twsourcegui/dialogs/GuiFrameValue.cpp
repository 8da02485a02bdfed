#include "gui/twsourcegui/dialogs/GuiFrameValue.h"

#include "gui/twsourcegui/SourceAccess.h"

namespace {

// TWAIN unit codes of the conversions.
constexpr int kInches = 0;
constexpr int kCentimetres = 1;
constexpr int kPixels = 5;
constexpr int kThousandths = 0x8000;  // 1/1200 inch

float Fix32ToFloat(const TW_FIX32& f) {
    const auto& s = twsourcegui::Source();
    if (s.fix32ToFloat) return s.fix32ToFloat(f);
    return static_cast<float>(f.Whole) + static_cast<float>(f.Frac) / 65536.0f;
}

// The source's unit conversion; without a source (unit tests of the GUI
// alone) the same conversion through inches.
float Convert(float value, int from, int to, float resolution) {
    const auto& s = twsourcegui::Source();
    if (s.convertUnits) return s.convertUnits(value, from, to, resolution);
    if (from == to) return value;
    const auto factor = [resolution](int unit) -> float {
        switch (unit) {
        case kCentimetres: return 2.54f;
        case 2: return 6.0f;
        case 3: return 72.0f;
        case 4: return 1440.0f;
        case kPixels: return resolution != 0.0f ? resolution : 1.0f;
        case kThousandths: return 1200.0f;
        default: return 1.0f;
        }
    };
    return value / factor(from) * factor(to);
}

}  // namespace

float ToGuiUnit(float value, GuiLengthUnit unit, int resolution, int pixelScale) {
    const auto dpi = static_cast<float>(resolution);
    switch (unit) {
    case 0: return Convert(value, kThousandths, kCentimetres, dpi);
    case 1: return Convert(value, kThousandths, kInches, dpi);
    case 2: {
        const float scaled = static_cast<float>(value / (pixelScale > 0 ? pixelScale : 1));
        return Convert(scaled, kThousandths, kPixels, dpi);
    }
    default: return 0.0f;
    }
}

float FromGuiUnit(float value, GuiLengthUnit unit, int resolution, int pixelScale) {
    const auto dpi = static_cast<float>(resolution);
    switch (unit) {
    case 0: return Convert(value, kCentimetres, kThousandths, dpi);
    case 1: return Convert(value, kInches, kThousandths, dpi);
    case 2: {
        // A resolution below one dot per inch gives no length.
        if (resolution < 1) return 0.0f;
        const float scaled = static_cast<float>(value * (pixelScale > 0 ? pixelScale : 1));
        return Convert(scaled, kPixels, kThousandths, dpi);
    }
    default: return 0.0f;
    }
}

GuiFrameValue::GuiFrameValue(const TW_FIX32& top, const TW_FIX32& bottom, const TW_FIX32& left, const TW_FIX32& right)
    : m_Top(top), m_Bottom(bottom), m_Left(left), m_Right(right) {}

GuiFrameValue::GuiFrameValue(const TW_FRAME& frame) : GuiFrameValue(frame.Top, frame.Bottom, frame.Left, frame.Right) {}

double GuiFrameValue::GetAsFloat(FrameSelector selector) const {
    switch (selector) {
    case 0:
    case 4: return Fix32ToFloat(m_Left);
    case 1:
    case 5: return Fix32ToFloat(m_Top);
    case 2: return Fix32ToFloat(m_Bottom);
    case 3: return Fix32ToFloat(m_Right);
    case 6: return static_cast<double>(Fix32ToFloat(m_Right)) - Fix32ToFloat(m_Left);
    case 7: return static_cast<double>(Fix32ToFloat(m_Bottom)) - Fix32ToFloat(m_Top);
    default: return 0.0;
    }
}

float GuiFrameValue::WidthLimitFromLeft(float limit, GuiLengthUnit unit, float resolution, int32_t pixelScale) const {
    return limit - FromGuiUnit(Fix32ToFloat(m_Left), unit, static_cast<int>(resolution), pixelScale);
}

float GuiFrameValue::HeightLimitFromTop(float limit, GuiLengthUnit unit, float resolution, int32_t pixelScale) const {
    return limit - FromGuiUnit(Fix32ToFloat(m_Top), unit, static_cast<int>(resolution), pixelScale);
}
