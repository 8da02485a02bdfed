// Four edges of a scan frame, each a TW_FIX32 held elsewhere (ref0 top,
// ref1 bottom, ref2 left, ref3 right) or in the record's own block of four
// values, as the frame edits of the settings window change them. The record
// hands the result back as a TW_FRAME (frame capability) or as its block
// with the block's item count (four-value array capability).
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/dialogs/GuiFrameValue.h"
#include "platform/twain/TwainTypes.h"

#include <cstdint>

class TWSOURCEGUI_API GuiFrameRef {
public:
    // The edges point into the record's own block (all 0; count 4).
    GuiFrameRef();
    // The edges point to the given values (none may be null); count 4.
    GuiFrameRef(TW_FIX32* ref0, TW_FIX32* ref1, TW_FIX32* ref2, TW_FIX32* ref3);
    GuiFrameRef(const GuiFrameRef&) = delete;
    GuiFrameRef& operator=(const GuiFrameRef&) = delete;

    // Selector 0 left (ref2), 1 top (ref0), 2 bottom (ref1), 3 right (ref3);
    // 4 x: the left edge, the right edge moving by the same difference; 5 y:
    // the top edge likewise with the bottom; 6 width (right = left + value);
    // 7 height (bottom = top + value). Other selectors change nothing.
    void SetFromFloat(FrameSelector selector, double value);
    // As SetFromFloat; with x and y the moved far edge stays within the
    // maximum width or length (1/1200 inch) converted into the unit
    // (ToGuiUnit at the resolution truncated to a whole number).
    void SetFromGuiValue(FrameSelector selector, double value, GuiLengthUnit unit, float resolution, float maxWidth,
                         float maxLength, int32_t pixelScale);
    // Copies the four edges into the record's TW_FRAME and returns it.
    TW_FRAME ToTwFrame();
    // The read operations of the four referenced values.
    GuiFrameValue Value() const { return GuiFrameValue(*ref0, *ref1, *ref2, *ref3); }
    double GetAsFloat(FrameSelector selector) const { return Value().GetAsFloat(selector); }
    float WidthLimitFromLeft(float limit, GuiLengthUnit unit, float resolution, int32_t pixelScale) const {
        return Value().WidthLimitFromLeft(limit, unit, resolution, pixelScale);
    }
    float HeightLimitFromTop(float limit, GuiLengthUnit unit, float resolution, int32_t pixelScale) const {
        return Value().HeightLimitFromTop(limit, unit, resolution, pixelScale);
    }
    // The record's own block of four values and its item count.
    TW_FIX32* GetValues() { return m_Values; }
    int32_t GetValueCount() const { return m_Count; }
    void SetValueCount(int32_t count) { m_Count = count; }

    TW_FIX32* ref0;
    TW_FIX32* ref1;
    TW_FIX32* ref2;
    TW_FIX32* ref3;

private:
    TW_FRAME m_Frame{};
    TW_FIX32 m_Values[4];
    int32_t m_Count = 4;
};
