// The print of a carrier sheet as the carrier-sheet engine looks for it:
// across the top edge a band of 4 mm black and white rectangles, below it a
// black line, and a mark near one side edge that tells the sheet's front
// (the mark at the left) from its back (seen from behind, the mark is at the
// right). Lengths are millimetres from the top-left corner of the print
// (kPrintTop below the sheet's leading edge) of the side as it is seen. The simulated scanner draws its carrier sheets from this, and the
// engine's tests draw theirs from it too.
#pragma once

#include <algorithm>
#include <vector>

namespace simscanner::carrier {

inline constexpr double kBandInset = 15;   // the band starts and ends this far in from the side edges
inline constexpr double kBandHeight = 3.2;
inline constexpr double kBandRect = 4;     // each black and each white rectangle
inline constexpr double kLineTop = 14.5, kLineBottom = 18;
inline constexpr double kMarkInset = 5, kMarkWidth = 5, kMarkTop = 5, kMarkBottom = 16;

// How far below the sheet's leading edge the print starts.
inline constexpr double kPrintTop = 3;

// The simulated scanner's carrier sheet.
inline constexpr double kSheetWidth = 216, kSheetLength = 340;

struct MmBox {
    double left, top, right, bottom;
};

// The mark's left edge on a sheet side widthMm wide.
inline double MarkLeft(double widthMm, bool markLeft) {
    return markLeft ? kMarkInset : widthMm - kMarkInset - kMarkWidth;
}

// Whether the point (x, y) of a sheet side is black print.
inline bool PrintAt(double widthMm, bool markLeft, double x, double y) {
    const double bandEnd = widthMm - kBandInset;
    if (y >= 0 && y < kBandHeight && x >= kBandInset && x < bandEnd &&
        static_cast<int>((x - kBandInset) / kBandRect) % 2 == 0)
        return true;
    if (y >= kLineTop && y < kLineBottom && x >= kBandInset && x < bandEnd) return true;
    const double mark = MarkLeft(widthMm, markLeft);
    return y >= kMarkTop && y < kMarkBottom && x >= mark && x < mark + kMarkWidth;
}

// Every black rectangle of the print: the band's, the line and the mark.
inline std::vector<MmBox> PrintBoxes(double widthMm, bool markLeft) {
    std::vector<MmBox> boxes;
    const double bandEnd = widthMm - kBandInset;
    for (double x = kBandInset; x < bandEnd; x += 2 * kBandRect)
        boxes.push_back({x, 0, std::min(x + kBandRect, bandEnd), kBandHeight});
    boxes.push_back({kBandInset, kLineTop, bandEnd, kLineBottom});
    const double mark = MarkLeft(widthMm, markLeft);
    boxes.push_back({mark, kMarkTop, mark + kMarkWidth, kMarkBottom});
    return boxes;
}

}  // namespace simscanner::carrier
