// Four edges of a scan frame, each a TW_FIX32 held elsewhere (ref0 top,
// ref1 bottom, ref2 left, ref3 right) or in the record itself, as the
// frame edits of the settings window change them.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/twain/TwainTypes.h"

#include <cstdint>

class TWSOURCEGUI_API GuiFrameRef {
public:
    // The edges point to the record's own storage (all 0).
    GuiFrameRef();
    // The edges point to the given values (none may be null).
    GuiFrameRef(TW_FIX32* ref0, TW_FIX32* ref1, TW_FIX32* ref2, TW_FIX32* ref3);
    GuiFrameRef(const GuiFrameRef&) = delete;
    GuiFrameRef& operator=(const GuiFrameRef&) = delete;

    // Edit kind: 0 left (ref2), 1 top (ref0), 2 bottom (ref1), 3 right
    // (ref3); 4 left moving the right edge by the same difference; 5 top
    // moving the bottom edge likewise; 6 width (right = left + value); 7
    // length (bottom = top + value). Other kinds change nothing.
    void SetFromFloat(int32_t kind, double value);
    // As SetFromFloat; kinds 4 and 5 keep the moved far edge within the
    // maximum width or height (1/1200 inch) in the unit of the values:
    // unit 0 centimetres, 1 inches, 2 pixels at resolution / pixelScale.
    void SetFromGuiValue(int32_t kind, double value, int32_t unit, float resolution, float maxWidth, float maxHeight,
                         int32_t pixelScale);
    TW_FRAME ToTwFrame() const;

    TW_FIX32* ref0;
    TW_FIX32* ref1;
    TW_FIX32* ref2;
    TW_FIX32* ref3;

private:
    TW_FIX32 m_Storage[4];
};
