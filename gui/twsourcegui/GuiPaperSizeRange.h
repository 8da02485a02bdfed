// Limits of a custom paper size in 1/1200 inch, as the settings windows'
// paper-size and frame controls read them.
#pragma once

struct GuiPaperSizeRange {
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
    double GetMinWidth() const { return minWidth; }
};
