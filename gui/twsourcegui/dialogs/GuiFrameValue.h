// The four edges of an area (a scanning area or a barcode region) read as
// TW_FIX32 values in the unit of its capability, with the widths and
// lengths the area's fields show and the room an edge leaves within a
// limit.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/twain/TwainTypes.h"

#include <cstdint>

// The length unit of the settings window's spin boxes, the rulers and the
// grid: 0 millimetres (frame values held in centimetres), 1 inches, 2 pixels.
typedef int32_t GuiLengthUnit;
// Which value of a frame an edit reads or writes: 0 left, 1 top, 2 bottom,
// 3 right, 4 x (the left edge, moving the frame), 5 y (the top edge, moving
// the frame), 6 width, 7 height.
typedef int32_t FrameSelector;

// A length in 1/1200 inch in the unit (millimetres give centimetres, pixels
// are divided by the pixel scale); 0 for another unit. Built on the source's
// ConvertUnits.
TWSOURCEGUI_API float ToGuiUnit(float value, GuiLengthUnit unit, int resolution, int pixelScale);
// The reverse: a length in the unit as 1/1200 inch; 0 for another unit.
TWSOURCEGUI_API float FromGuiUnit(float value, GuiLengthUnit unit, int resolution, int pixelScale);

class TWSOURCEGUI_API GuiFrameValue {
public:
    // The edges stay where they are; the record reads them when asked.
    GuiFrameValue(const TW_FIX32& top, const TW_FIX32& bottom, const TW_FIX32& left, const TW_FIX32& right);
    explicit GuiFrameValue(const TW_FRAME& frame);
    // The record only refers to the frame: a temporary one would be gone.
    explicit GuiFrameValue(TW_FRAME&&) = delete;

    // Selector 0 left, 1 top, 2 bottom, 3 right, 4 x (left), 5 y (top), 6
    // width (right minus left), 7 length (bottom minus top), each edge as
    // the source's FIX32ToFloat gives it; 0 for any other selector.
    double GetAsFloat(FrameSelector selector) const;
    // The limit (1/1200 inch) minus the left or the top edge converted to
    // 1/1200 inch (FromGuiUnit at the resolution truncated to a whole
    // number). An edge that cannot be converted (an unknown unit, pixels at
    // a resolution below 1) counts as 0.
    float WidthLimitFromLeft(float limit, GuiLengthUnit unit, float resolution, int32_t pixelScale) const;
    float HeightLimitFromTop(float limit, GuiLengthUnit unit, float resolution, int32_t pixelScale) const;

private:
    const TW_FIX32& m_Top;
    const TW_FIX32& m_Bottom;
    const TW_FIX32& m_Left;
    const TW_FIX32& m_Right;
};
