// Edge points of the document on scan lines of the working image: on rows,
// where the document begins from the left and ends at the right; on
// columns, its top and bottom. A pixel belongs to the document where its 5 x
// 5 mean differs from the background reference of its column by more than 6
// and the profile is steep there.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <cstdint>
#include <vector>

namespace tz4 {

struct EdgePoint {
    int32_t x;    // column
    int32_t row;
};
using EdgePoints = std::vector<EdgePoint>;

// The edge test at position i of a profile against the reference value b.
inline bool IsEdgeAt(const uint8_t* p, int32_t i, int32_t b) {
    const int32_t v = p[i];
    const int32_t slope = static_cast<int32_t>(p[i + 1]) - p[i - 1];
    return (v > b + 6 || v < b - 6) && (slope > 4 || slope < -4);
}

// A scan line: its position and its counter v (1, 2, 3, ...).
struct ScanLine {
    int32_t position;
    int32_t counter;
};
// The scan lines: every s mm (strict: 2 coarse, 1 fine; else 4 and 2) at
// the resolution, positions from 2 to limit - 3.
std::vector<ScanLine> ScanPositions(int32_t resolution, int32_t limit, bool coarse, bool strict);

// Scans rows (the document's left and right ends) into *points. In
// detection mode 1 a row edge counts only where the columns 4 and 8 pixels
// inside it cross a top or bottom edge. 0, or -2 without memory.
int32_t CollectRowEdges(const Tz4ImageInfo& work, const uint8_t* reference, bool coarse, EdgePoints* points,
                        bool strict);
// Scans columns (the document's top and bottom) into *points. 0 or -2.
int32_t CollectColumnEdges(const Tz4ImageInfo& work, const uint8_t* reference, bool coarse, EdgePoints* points,
                           bool strict);

// The first and last edge of a column profile (the last when it differs).
void FindColumnEdgePair(const uint8_t* profile, int32_t reference, int32_t length, std::vector<int32_t>* found);
// The same, except that a top candidate brighter than the reference passes
// only where the profile does not fall.
void FindColumnEdgePairStrict(const uint8_t* profile, int32_t reference, int32_t length,
                              std::vector<int32_t>* found);

}  // namespace tz4
