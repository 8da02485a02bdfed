// The four edges of an area (a scanning area or a barcode region) read as
// TW_FIX32 values in the unit of its capability, with the widths and
// lengths the area's fields show and the room an edge leaves within a
// limit.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/twain/TwainTypes.h"

#include <cstdint>

class TWSOURCEGUI_API GuiFrameValue {
public:
    // The edges stay where they are; the record reads them when asked.
    GuiFrameValue(const TW_FIX32& top, const TW_FIX32& bottom, const TW_FIX32& left, const TW_FIX32& right);
    explicit GuiFrameValue(const TW_FRAME& frame);

    // Selector 0 left, 1 top, 2 bottom, 3 right, 6 width (right minus left),
    // 7 length (bottom minus top); 0 for any other selector.
    double GetAsFloat(int32_t selector) const;
    // The limit (1/1200 inch) minus the left or the top edge converted to
    // 1/1200 inch from the unit index (0 centimetres, 1 inches, 2 pixels
    // times the pixel scale at the resolution truncated to a whole number).
    // An edge that cannot be converted (an unknown unit, pixels at a
    // resolution below 1) counts as 0.
    double WidthLimitFromLeft(double limit, int32_t unit, float resolution, int32_t pixelScale) const;
    double HeightLimitFromTop(double limit, int32_t unit, float resolution, int32_t pixelScale) const;

private:
    const TW_FIX32& m_Top;
    const TW_FIX32& m_Bottom;
    const TW_FIX32& m_Left;
    const TW_FIX32& m_Right;
};
