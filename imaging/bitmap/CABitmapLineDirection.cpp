/*
 * Decides which way text lines run by shrinking the page, laying a 3 by 3 grid of windows over the
 * region and letting the gaps in the component projections of a window cast its vote.
 * TestLineDirection owns the reduced bitmap and two profile buffers, which VoteWindows clears and
 * refills for one window after another. A second pass, with the windows nearer the borders, runs
 * when the first ends in a tie and found few components. TestLineDirectionInfo wraps described
 * pixels in a view and forwards to the same test.
 */
#include "imaging/bitmap/CABitmapLineDirection.h"

#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kLabelTotalCap = 10000;
constexpr int32_t kLittleInk = 50;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Profile = std::unique_ptr<uint16_t[], FreeDeleter>;

struct Votes {
    int32_t horizontal = 0;
    int32_t vertical = 0;
};

// One pass over the nine windows whose left and top edges sit at the given
// fractions (near, 50 %, far) of the reduced region. 0, or -1 when
// labelling runs out of memory.
int VoteWindows(const CABitmap& reduced, const int32_t region[4], int32_t side, int32_t unit, double nearFraction,
                double farFraction, uint16_t* columns, uint16_t* rows, Votes* votes, int32_t* labelTotal) {
    const int32_t rx = region[0], ry = region[1], rw = region[2], rh = region[3];
    // With rx 0, rw 1000, side 300 and fractions 0.15 and 0.85 the left edges are 150, 350 and
    // 550, so neighbouring windows may overlap and share components.
    const int32_t lefts[3] = {static_cast<int32_t>(rx + nearFraction * rw), rx + rw / 2 - side / 2,
                              static_cast<int32_t>(rx + farFraction * rw) - side};
    const int32_t tops[3] = {static_cast<int32_t>(ry + nearFraction * rh), ry + rh / 2 - side / 2,
                             static_cast<int32_t>(ry + farFraction * rh) - side};
    for (int32_t wy = 0; wy < 3; ++wy) {
        for (int32_t wx = 0; wx < 3; ++wx) {
            int32_t rect[4] = {lefts[wx], tops[wy], side, side};
            reduced.ClipXYWH(rect);
            ABRect window;
            window.Set(rect[0], rect[1], rect[0] + rect[2] - 1, rect[1] + rect[3] - 1);
            LabelResult labels{};
            // A window clipped to nothing is not labelled; its zeroed result then leaves both
            // profiles empty.
            if (rect[2] > 0 && rect[3] > 0 && LabelBoxes(reduced, &labels, window) != 0) return -1;
            if (labelTotal && *labelTotal < kLabelTotalCap) *labelTotal += labels.count;
            if (labels.components) FilterTextBoxes(unit, labels.components, labels.count);
            std::memset(columns, 0, sizeof(uint16_t) * static_cast<size_t>(reduced.width));
            std::memset(rows, 0, sizeof(uint16_t) * static_cast<size_t>(reduced.height));
            if (labels.components) {
                AddColumnCoverage(labels.count, labels.components, columns);
                AddRowCoverage(labels.count, labels.components, rows);
            }
            const int vote = CompareProfileGaps(rect, columns, rows, unit);
            if (vote == 1) ++votes->horizontal;
            if (vote == 2) ++votes->vertical;
            FreeLabelResult(&labels);
        }
    }
    return 0;
}

}  // namespace

int TestLineDirection(const int32_t region[4], const CABitmap& bitmap, int32_t resolution) {
    // At 300 dpi this gives r 150, side 300 and unit 22; at 400 dpi it gives r 100, side 200 and
    // unit 15. The window stays two inches wide in reduced pixels.
    const int32_t f = resolution <= 300 ? 2 : 4;
    const int32_t r = resolution / f;
    const int32_t side = 800 * r / 400, unit = 60 * r / 400;
    // Below about 14 dpi no character size is left to measure by.
    if (unit < 1) return kLinesUndecided;
    CABitmap reduced;
    if (const int rc = reduced.Reduce(bitmap, f, 1); rc != 0) return rc;
    // The extra element keeps the request above zero bytes, for which malloc may return null and
    // look like exhausted memory.
    Profile columns(static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (static_cast<size_t>(reduced.width) + 1))));
    Profile rows(static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (static_cast<size_t>(reduced.height) + 1))));
    if (!columns || !rows) return -1;
    const int32_t scaled[4] = {region[0] / f, region[1] / f, region[2] / f, region[3] / f};

    Votes votes;
    int32_t labelTotal = 0;
    if (VoteWindows(reduced, scaled, side, unit, 0.15, 0.85, columns.get(), rows.get(), &votes, &labelTotal) != 0)
        return -1;
    if (votes.horizontal > votes.vertical) return kLinesHorizontal;
    if (votes.horizontal < votes.vertical) return kLinesVertical;
    // A tie with 50 or more components is a real draw and ends here; fewer mean the windows mostly
    // missed the text.
    if (labelTotal >= kLittleInk) return kLinesUndecided;

    // Little ink in the central parts: the windows move out to the borders.
    votes = Votes{};
    if (VoteWindows(reduced, scaled, side, unit, 0.02, 0.98, columns.get(), rows.get(), &votes, nullptr) != 0)
        return -1;
    if (votes.horizontal > votes.vertical) return kLinesHorizontal;
    if (votes.horizontal < votes.vertical) return kLinesVertical;
    return kLinesUndecided;
}

int TestLineDirectionInfo(const CABitmapInfo& info, const int32_t region[4], int32_t resolution) {
    CABitmap view;
    view.AttachInfo(info);
    return TestLineDirection(region, view, resolution);
}
