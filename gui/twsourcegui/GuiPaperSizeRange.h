// Limits of a custom paper size in 1/1200 inch, as the settings windows'
// paper-size and frame controls read them, and the fixed table that turns a
// button of the paper-size column (its GUI paper-size index) into a TWAIN
// size and orientation.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

struct TWSOURCEGUI_API GuiPaperSizeRange {
    // The rows of the paper-size table: 0 to 48 the buttons, 49 the row of
    // no button (no size, landscape).
    static constexpr int32_t kRows = 50;

    // 8.5 in by 14 in at most, 1 in by 1 in at least.
    double maxWidth = 10200;
    double minWidth = 1200;
    double maxLength = 16800;
    double minLength = 1200;

    void Set(double minimumWidth, double minimumLength, double maximumWidth, double maximumLength) {
        minWidth = minimumWidth;
        minLength = minimumLength;
        maxWidth = maximumWidth;
        maxLength = maximumLength;
    }
    double GetMaxWidth() const { return maxWidth; }
    double GetMinWidth() const { return minWidth; }
    double GetMaxLength() const { return maxLength; }
    double GetMinLength() const { return minLength; }

    // The size id (an ICAP_SUPPORTEDSIZES value) and the portrait flag (1
    // portrait, 0 landscape) of a row 0 to 49; 0 for any other index.
    static uint16_t GetSizeId(int32_t index);
    static uint8_t GetPortraitFlag(int32_t index);
};
