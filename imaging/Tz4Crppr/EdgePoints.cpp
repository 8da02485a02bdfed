/*
 * Finds where scan lines across the working image enter and leave the document. ScanPositions
 * turns millimetres into pixel positions; for each one a smoothed profile is taken per channel and
 * searched from both ends with IsEdgeAt. The hits of all channels gather in one list, which
 * AppendFound turns into points before it is cleared for the next line. The row scan can also call
 * the column search, to confirm a side edge by the top or bottom edge just inside it.
 */
#include "imaging/Tz4Crppr/EdgePoints.h"

#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/WorkImage.h"

#include <algorithm>
#include <cstddef>

namespace tz4 {

namespace {

using Positions = std::vector<int32_t>;

// What the search of one row in one channel works with. It only borrows: the lists and the column
// buffer belong to CollectRowEdges, and the reject lists are shared by all its rows and channels.
struct RowScan {
    const Tz4ImageInfo& image;
    const uint8_t* reference;  // the channel's reference profile
    int32_t channel;
    Positions* found;
    Positions* rejects[2];  // left, right
    // The ScanLine counter, not the row number; it decides which rows run the costly column check.
    int32_t rowCounter;
    std::vector<uint8_t>* columnProfile;
};

bool Contains(const Positions& list, int32_t x) { return std::find(list.begin(), list.end(), x) != list.end(); }

// 1 accept, 2 reject: on one row in three the columns 4 and 8 pixels inside
// the edge must show a top or bottom edge; a rejected x stays rejected for
// the scan.
int32_t ConfirmRowEdge(RowScan& scan, int32_t x, int32_t side) {
    Positions& rejects = *scan.rejects[side];
    // Asked before the row counter, so that a rejection made on a checked row also holds on the
    // unchecked rows after it.
    if (Contains(rejects, x)) return 2;
    // Counters 1, 4, 7 and so on are checked; on the other rows an x not yet rejected is accepted
    // as it is.
    if (scan.rowCounter % 3 != 1) return 1;
    uint8_t* profile = scan.columnProfile->data();
    Positions found;
    for (int32_t k = 1; k <= 2; ++k) {
        // Steps toward the inside: a left edge at 50 tests columns 54 and 58, a right edge at 50
        // tests 46 and 42.
        const int32_t column = side == 0 ? x + 4 * k : x - 4 * k;
        // Outside the image there is nothing to test, so x fails here without entering the reject
        // list.
        if (column < 0 || column >= scan.image.width) return 2;
        ColumnMeanProfile(scan.image, column, scan.channel, profile);
        found.clear();
        FindColumnEdgePair(profile, scan.reference[column], scan.image.height, &found);
        if (found.empty()) {
            rejects.push_back(x);
            return 2;
        }
    }
    return 1;
}

// The left and right edge of one row profile of one channel, appended to
// scan.found.
void FindRowEdgePair(RowScan& scan, const uint8_t* p, int32_t n) {
    const bool confirm = State().confirmRowEdges;
    const uint8_t* r = scan.reference;
    int32_t left = -1;
    // The first and last pixel are left out because IsEdgeAt reads both neighbours.
    for (int32_t x = 1; x <= n - 2; ++x) {
        if (!IsEdgeAt(p, x, r[x])) continue;
        if (!confirm || ConfirmRowEdge(scan, x, 0) == 1) {
            left = x;
            break;
        }
    }
    // Without confirmation a row without a left edge gives nothing; with
    // it, the right edge is still searched.
    if (left < 0 && !confirm) return;
    if (left >= 0) scan.found->push_back(left);
    for (int32_t x = n - 2; x >= 1; --x) {
        if (!IsEdgeAt(p, x, r[x])) continue;
        if (!confirm || ConfirmRowEdge(scan, x, 1) == 1) {
            // When both searches stop at the same pixel it is stored once.
            if (x != left) scan.found->push_back(x);
            return;
        }
    }
}

// Appends the found positions of one scan line: for 24-bit images the
// outermost two of all channels, else every one in order.
template <typename MakePoint>
void AppendFound(const Positions& found, bool colour, EdgePoints* points, MakePoint make) {
    if (found.empty()) return;
    if (colour) {
        // With channel hits 40, 200, 42, 198, 39 and 201 the points are made from 39 and 201.
        const auto [lo, hi] = std::minmax_element(found.begin(), found.end());
        points->push_back(make(*lo));
        if (*hi != *lo) points->push_back(make(*hi));
    } else {
        for (int32_t v : found) points->push_back(make(v));
    }
}

}  // namespace

std::vector<ScanLine> ScanPositions(int32_t resolution, int32_t limit, bool coarse, bool strict) {
    std::vector<ScanLine> lines;
    // At resolution 0 the position would stay 0 and the loop below might never end.
    if (resolution < 1) return lines;
    const int64_t step = strict ? (coarse ? 2 : 1) : (coarse ? 4 : 2);
    for (int64_t v = 1;; ++v) {
        // Each position is computed from v afresh, so truncation errors do not add up: at 200 dpi
        // and 4 mm the lines fall on 31, 62 and 94.
        const int64_t position = static_cast<int64_t>(static_cast<double>(step * resolution * v) / 25.4);
        if (position >= limit - 2) break;
        // A position below 2 is skipped but still uses up its counter.
        if (position >= 2) lines.push_back({static_cast<int32_t>(position), static_cast<int32_t>(v)});
    }
    return lines;
}

int32_t CollectRowEdges(const Tz4ImageInfo& work, const uint8_t* reference, bool coarse, EdgePoints* points,
                        bool strict) {
    const int32_t channels = Channels(work);
    std::vector<uint8_t> profile(static_cast<size_t>(work.width));
    std::vector<uint8_t> columnProfile(static_cast<size_t>(work.height));
    // The reject lists live for the whole call, while found is emptied after each row.
    Positions found, leftRejects, rightRejects;
    for (const ScanLine& line : ScanPositions(work.resY, work.height, coarse, strict)) {
        const int32_t y = line.position;
        for (int32_t c = 0; c < channels; ++c) {
            RowMeanProfile(work, y, c, profile.data());
            // The reference holds one run of width values per channel.
            RowScan scan{work,   reference + static_cast<std::ptrdiff_t>(c) * work.width,
                         c,      &found,
                         {&leftRejects, &rightRejects},
                         line.counter, &columnProfile};
            FindRowEdgePair(scan, profile.data(), work.width);
        }
        AppendFound(found, channels == 3, points, [y](int32_t x) { return EdgePoint{x, y}; });
        found.clear();
    }
    return 0;
}

void FindColumnEdgePair(const uint8_t* p, int32_t b, int32_t n, std::vector<int32_t>* found) {
    int32_t top = -1;
    for (int32_t y = 1; y <= n - 2 && top < 0; ++y)
        if (IsEdgeAt(p, y, b)) top = y;
    // Every edge the backward search could meet would have been met above, so there is no bottom
    // either.
    if (top < 0) return;
    found->push_back(top);
    // Stops at top at the latest, since that pixel passes the same test.
    for (int32_t y = n - 2; y >= 1; --y) {
        if (IsEdgeAt(p, y, b)) {
            if (y != top) found->push_back(y);
            return;
        }
    }
}

void FindColumnEdgePairStrict(const uint8_t* p, int32_t b, int32_t n, std::vector<int32_t>* found) {
    int32_t top = -1;
    for (int32_t y = 1; y <= n - 2 && top < 0; ++y) {
        if (!IsEdgeAt(p, y, b)) continue;
        // A brighter top must not be where the profile falls.
        if (p[y] > b + 6 && p[y - 1] > p[y + 1]) continue;
        top = y;
    }
    if (top < 0) return;
    found->push_back(top);
    for (int32_t y = n - 2; y >= 1; --y) {
        if (IsEdgeAt(p, y, b)) {
            if (y != top) found->push_back(y);
            return;
        }
    }
}

int32_t CollectColumnEdges(const Tz4ImageInfo& work, const uint8_t* reference, bool coarse, EdgePoints* points,
                           bool strict) {
    const int32_t channels = Channels(work);
    std::vector<uint8_t> profile(static_cast<size_t>(work.height));
    Positions found;
    for (const ScanLine& line : ScanPositions(work.resX, work.width, coarse, strict)) {
        const int32_t x = line.position;
        for (int32_t c = 0; c < channels; ++c) {
            ColumnMeanProfile(work, x, c, profile.data());
            // The reference depends on the column only, so one value serves the whole column
            // profile.
            const int32_t b = reference[static_cast<std::ptrdiff_t>(c) * work.width + x];
            if (strict)
                FindColumnEdgePairStrict(profile.data(), b, work.height, &found);
            else
                FindColumnEdgePair(profile.data(), b, work.height, &found);
        }
        AppendFound(found, channels == 3, points, [x](int32_t y) { return EdgePoint{x, y}; });
        found.clear();
    }
    return 0;
}

}  // namespace tz4
