/*
 * Splits a text area of a 1-bit page into smaller blocks, each with a size. Divide labels the
 * area's components, merges nested ones and projects their black pixels on columns and rows;
 * GroupAxis turns either profile into groups of bands, and the filled cells of the column-by-row
 * grid become candidate blocks. Cells smaller than the area go back through divide_textarea2 with
 * their siblings as neighbours, until an area is judged one block or its cell fills it. Boxes and
 * sizes are collected in parallel lists, and Hand gives the caller tracked copies.
 */
#include "ocr/Ryouiki/TextAreaDivision.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace textarea_division_detail {

// Frees a tracked block when the scope ends (also when a container throws).
struct TrackedGuard {
    // A reference, so the guard frees what the variable holds at the end; code that frees earlier
    // must null the variable, as the lambda done does.
    void*& block;
    ~TrackedGuard() {
        OCR_FREE(block);
        block = nullptr;
    }
};

// Width to height ratios between the two bounds count as roughly square; there the size is a mean
// of both sides, outside it is one of them.
constexpr double kRatioHigh = 1.45;
constexpr double kRatioLow = 0.6896551724137931;  // 1 / 1.45

// One band of a profile (positions inclusive, gaps -1 at the list's ends).
struct ProfileBand {
    int start, end, length;
    int gap_before, gap_after;
    std::vector<int> members;  // component indices
    int mean_size, size_variance;
};

struct BandGroup {
    bool removed = false;
    std::vector<int> bands;  // indices into the axis' bands
    int start = 0, end = 0;
    int mean_length = 0, length_variance = 0;
    int mean_size = 0, size_variance = 0;
    int mean_gap = -1;
};

// One axis of the division: its bands and band groups.
struct AxisGroups {
    std::vector<ProfileBand> bands;
    std::vector<BandGroup> groups;
    int mean_length = 0, mean_gap = -1, tolerance = 10;
    bool all_single = true;  // every band has exactly one member (also: no band)
};

// The gap is the next start minus this end plus 1: bands 10 to 20 and 28 to 40 have gap 9, with 7
// empty positions between them. The limits in MakeBands and GroupAxis are in this measure. It has
// to run again whenever the list changes, since it looks at neighbours.
void SetGaps(std::vector<ProfileBand>* bands) {
    const int n = static_cast<int>(bands->size());
    for (int i = 0; i < n; ++i) {
        ProfileBand& b = (*bands)[i];
        b.length = b.end - b.start + 1;
        b.gap_before = i > 0 ? b.start - (*bands)[i - 1].end + 1 : -1;
        b.gap_after = i + 1 < n ? (*bands)[i + 1].start - b.end + 1 : -1;
    }
}

// Bands of a profile: runs above 5 % of its maximum, short ones dropped,
// those across gaps of 9 or less joined.
std::vector<ProfileBand> MakeBands(const std::vector<uint16_t>& profile, int maximum) {
    // Cut to a whole number and compared strictly: a maximum of 90 gives 4, so 5 pixels count;
    // below 20 it is 0 and a single pixel is enough.
    const int threshold = static_cast<int>(0.05 * maximum);
    std::vector<ProfileBand> bands;
    int open = -1;
    const int n = static_cast<int>(profile.size());
    for (int p = 0; p < n; ++p) {
        const bool in = profile[p] > threshold;
        if (in && open < 0) open = p;
        if (!in && open >= 0) {
            bands.push_back({open, p - 1, 0, -1, -1, {}, 0, 0});
            open = -1;
        }
    }
    if (open >= 0) bands.push_back({open, n - 1, 0, -1, -1, {}, 0, 0});
    SetGaps(&bands);
    // Short bands go before the joining, so that they cannot bridge a gap. With 10 to 20, 27 to 28
    // and 35 to 50 the middle one is dropped, the gap becomes 16 and the outer two stay apart;
    // joined first, the two gaps of 8 would make one band.
    bands.erase(std::remove_if(bands.begin(), bands.end(), [](const ProfileBand& b) { return b.length < 3; }),
                bands.end());
    SetGaps(&bands);
    std::vector<ProfileBand> joined;
    for (size_t i = 0; i < bands.size(); ++i) {
        ProfileBand b = bands[i];
        while (i + 1 < bands.size() && bands[i].gap_after != -1 && bands[i].gap_after <= 9) {
            ++i;
            b.end = bands[i].end;
        }
        joined.push_back(b);
    }
    SetGaps(&joined);
    return joined;
}

// Members of each band: components overlapping it along the axis; their
// size is the larger side.
void SetMembers(std::vector<ProfileBand>* bands, const LabelRect* boxes, int count, bool columns) {
    for (ProfileBand& b : *bands) {
        long long sum = 0, squares = 0;
        for (int k = 0; k < count; ++k) {
            const int s = columns ? boxes[k].x1 : boxes[k].y1;
            const int e = columns ? boxes[k].x2 : boxes[k].y2;
            // Both ranges are inclusive, so sharing one position is enough. A component on
            // positions below the threshold can end in no band at all, and one that crosses
            // several bands is a member of each.
            if (e < b.start || b.end < s) continue;
            b.members.push_back(k);
            const int size = std::max(boxes[k].x2 - boxes[k].x1 + 1, boxes[k].y2 - boxes[k].y1 + 1);
            sum += size;
            squares += static_cast<long long>(size) * size;
        }
        const int m = static_cast<int>(b.members.size());
        if (m) {
            b.mean_size = static_cast<int>(sum / m);
            b.size_variance = static_cast<int>(squares / m - static_cast<long long>(b.mean_size) * b.mean_size);
        }
    }
}

// Sets the extent and means that the merges in GroupAxis compare. Mean size is weighted by
// members: a band of mean 20 with 3 members and one of mean 40 with 1 give 100 / 4 = 25. A group
// without bands returns at once, as there is no band count to divide by.
void GroupStats(BandGroup* g, const std::vector<ProfileBand>& bands) {
    if (g->bands.empty()) return;
    g->start = bands[g->bands.front()].start;
    g->end = bands[g->bands.front()].end;
    long long len = 0, len2 = 0, size = 0, size2 = 0, members = 0, gaps = 0;
    int gap_count = 0;
    for (int bi : g->bands) {
        const ProfileBand& b = bands[bi];
        g->start = std::min(g->start, b.start);
        g->end = std::max(g->end, b.end);
        len += b.length;
        len2 += static_cast<long long>(b.length) * b.length;
        const int m = static_cast<int>(b.members.size());
        size += static_cast<long long>(b.mean_size) * m;
        size2 += static_cast<long long>(b.mean_size) * b.mean_size * m;
        members += m;
        if (b.gap_after > 0) {
            gaps += b.gap_after;
            ++gap_count;
        }
    }
    const int n = static_cast<int>(g->bands.size());
    g->mean_length = static_cast<int>(len / n);
    g->length_variance = static_cast<int>(len2 / n - static_cast<long long>(g->mean_length) * g->mean_length);
    if (members) {
        g->mean_size = static_cast<int>(size / members);
        g->size_variance = static_cast<int>(size2 / members - static_cast<long long>(g->mean_size) * g->mean_size);
    }
    g->mean_gap = gap_count ? static_cast<int>(gaps / gap_count) : -1;
}

void Compact(std::vector<BandGroup>* groups) {
    groups->erase(std::remove_if(groups->begin(), groups->end(), [](const BandGroup& g) { return g.removed; }),
                  groups->end());
}

// Bands of one axis grouped by like length and spacing, then merged by
// spacing, containment and shared boundaries.
AxisGroups GroupAxis(const std::vector<uint16_t>& profile, int maximum, const LabelRect* boxes, int count,
                     bool columns, int size) {
    AxisGroups axis;
    axis.bands = MakeBands(profile, maximum);
    SetMembers(&axis.bands, boxes, count, columns);
    for (const ProfileBand& b : axis.bands)
        if (b.members.size() != 1) axis.all_single = false;
    // Without a split to offer there are no groups; Divide must test all_single before it uses
    // them.
    if (axis.bands.empty() || axis.all_single) return axis;
    const std::vector<ProfileBand>& bands = axis.bands;
    long long len = 0, gaps = 0;
    int gap_count = 0;
    for (const ProfileBand& b : bands) {
        len += b.length;
        if (b.gap_after > 0) {
            gaps += b.gap_after;
            ++gap_count;
        }
    }
    const int n = static_cast<int>(bands.size());
    axis.mean_length = static_cast<int>(len / n);
    axis.mean_gap = gap_count ? static_cast<int>(gaps / gap_count) : -1;
    // The tolerance follows the first band: length 36 gives 18, length 16 gives 8 and is raised to
    // 10. It serves for lengths and gaps alike.
    int u = static_cast<int>(0.5 * bands[0].length);
    if (u <= 10) u = 10;
    axis.tolerance = u;
    const int mean_l = axis.mean_length, mean_g = axis.mean_gap;
    int ref_len = bands[0].length, ref_gap = mean_g;
    axis.groups.push_back({});
    axis.groups.back().bands.push_back(0);
    for (int i = 1; i < n; ++i) {
        const ProfileBand& b = bands[i];
        // A band joins the current run when its length is near the reference, one of its gaps is
        // near the reference gap, and its length is within 50 of its members' mean size. With
        // tolerance 18, reference length 36 and reference gap 15, a band 40 long with a gap of 12
        // before it and members of mean size 30 joins.
        const bool joins = std::abs(b.length - ref_len) < u &&
                           ((b.gap_before != -1 && std::abs(b.gap_before - ref_gap) < u) ||
                            (b.gap_after != -1 && std::abs(b.gap_after - ref_gap) < u)) &&
                           std::abs(b.length - b.mean_size) < 50;
        if (joins) {
            axis.groups.back().bands.push_back(i);
            continue;
        }
        axis.groups.push_back({});
        axis.groups.back().bands.push_back(i);
        // An ordinary band puts the references back to the axis means, so one odd band does not
        // shift the measure for those after it; an odd one becomes its own measure, with gaps 12
        // and 19 giving reference gap 15.
        if (std::abs(b.length - mean_l) < u) {
            ref_len = mean_l;
            ref_gap = mean_g;
        } else {
            ref_len = b.length;
            if (b.gap_before != -1 && b.gap_after != -1)
                ref_gap = (b.gap_before + b.gap_after) / 2;
            else if (b.gap_before != -1)
                ref_gap = b.gap_before;
            else if (b.gap_after != -1)
                ref_gap = b.gap_after;
            else
                ref_gap = b.length;
        }
    }
    for (BandGroup& g : axis.groups) GroupStats(&g, bands);
    std::vector<BandGroup>& groups = axis.groups;
    // Moves the band indices and just marks b, so that the loops' indices stay valid; Compact
    // erases the marked groups after the pass.
    const auto take = [&](BandGroup& a, BandGroup& b) {
        a.bands.insert(a.bands.end(), b.bands.begin(), b.bands.end());
        b.bands.clear();
        b.removed = true;
    };
    // Spacing: a group two or more places on, at the usual spacing.
    for (size_t a = 0; a < groups.size(); ++a) {
        if (groups[a].removed) continue;
        for (size_t b = a + 2; b < groups.size(); ++b) {
            if (groups[b].removed) continue;
            const int gap = groups[b].start - groups[a].end + 1;
            // With mean length 40, mean gap 20 and tolerance 10, a group ending at 100 takes one
            // starting at 125 if their mean lengths differ by less than 10: the gap is 26, below
            // 80 and 6 off the mean.
            if (gap < 2 * mean_l && std::abs(groups[a].mean_length - groups[b].mean_length) < u &&
                std::abs(gap - mean_g) < u)
                take(groups[a], groups[b]);
        }
    }
    Compact(&groups);
    // Containment.
    for (size_t a = 0; a < groups.size(); ++a) {
        if (groups[a].removed) continue;
        for (size_t b = a + 1; b < groups.size(); ++b) {
            if (groups[b].removed) continue;
            if (groups[b].start >= groups[a].start && groups[b].end <= groups[a].end) take(groups[a], groups[b]);
        }
    }
    Compact(&groups);
    // Shared boundary.
    const int f = static_cast<int>(0.6 * size);
    for (size_t a = 0; a < groups.size(); ++a) {
        if (groups[a].removed) continue;
        for (size_t b = a + 1; b < groups.size(); ++b) {
            if (groups[b].removed) continue;
            // With size 32 the limit f is 19: a group ending at 100 takes one starting at 115.
            if (std::abs(groups[a].end - groups[b].start) < f) {
                // The extent has to grow here, as the next group is compared with the new end; a
                // chain of near groups thus becomes one.
                groups[a].start = std::min(groups[a].start, groups[b].start);
                groups[a].end = std::max(groups[a].end, groups[b].end);
                take(groups[a], groups[b]);
            }
        }
    }
    Compact(&groups);
    return axis;
}

// The group of the first band (in group order) that holds the component;
// -1 when none does.
std::vector<int> GroupOfComponents(const AxisGroups& axis, int count) {
    std::vector<int> of(count, -1);
    // From the last group to the first, so that the earliest one writes last: a component in
    // groups 0 and 2 ends with 0.
    for (int g = static_cast<int>(axis.groups.size()) - 1; g >= 0; --g)
        for (int bi : axis.groups[g].bands)
            for (int k : axis.bands[bi].members) of[k] = g;
    return of;
}

// The results of one call: the block boxes and sizes collected so far.
struct Blocks {
    std::vector<OcrBox> boxes;
    std::vector<int32_t> sizes;
};

// Outputs are set after both allocations succeeded, so a failure leaves them as divide_textarea2
// cleared them. The arrays become the caller's; Divide frees those of its inner calls after
// copying them.
int Hand(const Blocks& blocks, const TextAreaDivision& d) {
    const int n = static_cast<int>(blocks.boxes.size());
    auto* boxes = static_cast<OcrBox*>(OCR_MALLOC(std::max<size_t>(n, 1) * sizeof(OcrBox)));
    auto* sizes = static_cast<int32_t*>(OCR_MALLOC(std::max<size_t>(n, 1) * sizeof(int32_t)));
    if (!boxes || !sizes) {
        OCR_FREE(boxes);
        OCR_FREE(sizes);
        return 1;
    }
    std::memcpy(boxes, blocks.boxes.data(), n * sizeof(OcrBox));
    std::memcpy(sizes, blocks.sizes.data(), n * sizeof(int32_t));
    *d.out_count = n;
    *d.out_boxes = boxes;
    *d.out_sizes = sizes;
    return 0;
}

int OneBlock(const TextAreaRecord& area, int size, const TextAreaDivision& d) {
    Blocks b;
    b.boxes.push_back({area.x0, area.y0, area.x1, area.y1});
    b.sizes.push_back(size);
    return Hand(b, d);
}

// Near means overlapping on one axis with a positive gap below the limit on the other: with mw 20,
// an area ending at x 200 is near one starting at 215 on shared rows. Entries with index -1 are
// passed over.
bool NearAnother(const TextAreaDivision& d, const TextAreaRecord& a, int mw, int mh) {
    for (int k = 0; k < d.count; ++k) {
        if (k == d.index) continue;
        const TextAreaRecord& o = d.areas[k];
        if (o.index == -1) continue;
        if (o.y0 < a.y1 && a.y0 < o.y1) {
            const int right = o.x0 - a.x1, left = a.x0 - o.x1;
            if ((right > 0 && right < mw) || (left > 0 && left < mw)) return true;
        }
        if (o.x0 < a.x1 && a.x0 < o.x1) {
            const int below = o.y0 - a.y1, above = a.y0 - o.y1;
            if ((below > 0 && below < mh) || (above > 0 && above < mh)) return true;
        }
    }
    return false;
}

// Column and row profiles: black window pixels inside component boxes, a
// pixel counted once per box holding it; positions relative to the union
// box (ux0, uy0).
void Profiles(const OcrImageWindow& w, const LabelRect* boxes, int count, int ux0, int uy0,
              std::vector<uint16_t>* columns, std::vector<uint16_t>* rows) {
    for (int k = 0; k < count; ++k) {
        const LabelRect& b = boxes[k];
        for (int y = b.y1; y <= b.y2; ++y) {
            const uint8_t* row = w.first + static_cast<size_t>(y) * w.row_bytes;
            uint16_t& rc = (*rows)[y - uy0];
            for (int x = b.x1; x <= b.x2;) {
                const uint8_t v = row[x >> 3];
                if (v == 0) {
                    // Skips the rest of an empty byte: from x 10 this gives 16, the first pixel of
                    // the next byte.
                    x = (x | 7) + 1;
                    continue;
                }
                if ((v >> (7 - (x & 7))) & 1) {
                    ++(*columns)[x - ux0];
                    ++rc;
                }
                ++x;
            }
        }
    }
}

// Divide and divide_textarea2 call each other; going through the latter also clears the outputs
// and catches bad_alloc at each level.
int Divide(const TextAreaDivision& d);

}  // namespace textarea_division_detail

int divide_textarea2(TextAreaDivision division) {
    *division.out_count = 0;
    *division.out_boxes = nullptr;
    *division.out_sizes = nullptr;
    // The working lists are standard containers: memory running out there
    // is the same failure as in the tracked blocks.
    try {
        return textarea_division_detail::Divide(division);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

namespace textarea_division_detail {

int Divide(const TextAreaDivision& d) {
    const TextAreaRecord& area = d.areas[d.index];
    OcrBitImage page = d.page;
    page.region_start = area.x0 | static_cast<uint32_t>(area.y0) << 16;
    page.region_end = area.x1 | static_cast<uint32_t>(area.y1) << 16;
    const OcrImageWindow w = bitimage_window(page);
    // Components, nested boxes merged.
    LabelRect* labels = nullptr;
    uint16_t label_count = 0;
    int32_t groups = 0;
    int32_t* starts = nullptr;
    const LabelWindow lw{area.x0, area.y0, area.x1, area.y1};
    int rc = clabel_label_window(&labels, &label_count, w.first, w.width, w.rows, w.row_bytes, &groups, &starts, &lw);
    OCR_FREE(starts);
    if (rc) {
        OCR_FREE(labels);
        uint32_t status = static_cast<uint32_t>(rc);
        return static_cast<int>(merge_error_code(&status, 0x20000));
    }
    auto* merged = static_cast<LabelRect*>(OCR_CALLOC(std::max<int>(label_count, 1), sizeof(LabelRect)));
    uint16_t count = 0;
    if (!merged) {
        OCR_FREE(labels);
        return 1;
    }
    rc = nest2d_merge_nested(labels, label_count, &merged, &count);
    OCR_FREE(labels);
    void* merged_block = merged;
    const TrackedGuard merged_guard{merged_block};
    // Frees the block early and passes the code through; the nulled variable keeps merged_guard
    // from freeing it again.
    const auto done = [&](int code) {
        OCR_FREE(merged_block);
        merged_block = nullptr;
        merged = nullptr;
        return code;
    };
    if (rc) return done(rc);
    if (count == 0) return done(OneBlock(area, 0, d));
    // Size statistics.
    int dominant[2] = {0, 0};
    for (int mode : {1, 2}) {
        uint16_t* histogram = nullptr;
        uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
        if ((rc = size_histogram_rects_min8(merged, count, &histogram, &largest, &peak, mode))) return done(rc);
        int error = 0;
        dominant[mode - 1] = histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error);
        OCR_FREE(histogram);
        if (error) return done(error);
    }
    long long sum_w = 0, sum_h = 0;
    int ux0 = 0xFFFF, uy0 = 0xFFFF, ux1 = 0, uy1 = 0;
    for (int k = 0; k < count; ++k) {
        sum_w += merged[k].x2 - merged[k].x1 + 1;
        sum_h += merged[k].y2 - merged[k].y1 + 1;
        ux0 = std::min<int>(ux0, merged[k].x1);
        uy0 = std::min<int>(uy0, merged[k].y1);
        ux1 = std::max<int>(ux1, merged[k].x2);
        uy1 = std::max<int>(uy1, merged[k].y2);
    }
    const int mw = std::max(static_cast<int>(sum_w / count), dominant[1]);
    const int mh = std::max(static_cast<int>(sum_h / count), dominant[0]);
    int size;
    if (area.dir == 0) {
        size = mh;
    } else if (area.dir == 1) {
        size = mw;
    } else {
        // With mw 30 and mh 20 the ratio 1.5 is outside the bounds and size is 20; with 24 and 20
        // it is 1.2 and size is 22.
        const double r = static_cast<double>(mw) / mh;
        size = (r > kRatioHigh || r < kRatioLow) ? std::min(mw, mh) : (mw + mh) / 2;
    }
    // Plainly one block: far from every other area and one line (or column) high.
    const int area_h = area.y1 - area.y0 + 1, area_w = area.x1 - area.x0 + 1;
    if (!NearAnother(d, area, mw, mh) && (std::abs(area_h - mh) <= 9 || std::abs(area_w - mw) <= 9))
        return done(OneBlock(area, size, d));
    // Profiles and their band groups, columns then rows.
    std::vector<uint16_t> columns(ux1 - ux0 + 1, 0), rows(uy1 - uy0 + 1, 0);
    Profiles(w, merged, count, ux0, uy0, &columns, &rows);
    // Band positions are window coordinates.
    std::vector<uint16_t> column_profile(ux1 + 1, 0), row_profile(uy1 + 1, 0);
    // The leading ux0 and uy0 positions stay 0, so that a band position can be compared directly
    // with the boxes' coordinates in SetMembers.
    std::copy(columns.begin(), columns.end(), column_profile.begin() + ux0);
    std::copy(rows.begin(), rows.end(), row_profile.begin() + uy0);
    const int column_max = *std::max_element(columns.begin(), columns.end());
    const int row_max = *std::max_element(rows.begin(), rows.end());
    const AxisGroups by_column = GroupAxis(column_profile, column_max, merged, count, true, size);
    // Bands with one component each offer nothing to divide; this test also covers an axis without
    // bands, and comes before groups is read.
    if (by_column.all_single) return done(OneBlock(area, size, d));
    const AxisGroups by_row = GroupAxis(row_profile, row_max, merged, count, false, size);
    if (by_row.all_single) return done(OneBlock(area, size, d));
    const int c_groups = static_cast<int>(by_column.groups.size()), r_groups = static_cast<int>(by_row.groups.size());
    if (c_groups * r_groups <= 1) return done(OneBlock(area, size, d));
    // Cells of the grid: the components of each (column group, row group).
    const std::vector<int> col_of = GroupOfComponents(by_column, count);
    const std::vector<int> row_of = GroupOfComponents(by_row, count);
    struct Cell {
        int x0 = 0xFFFF, y0 = 0xFFFF, x1 = 0, y1 = 0, n = 0;
        long long w = 0, h = 0;
    };
    std::vector<Cell> cells(static_cast<size_t>(c_groups) * r_groups);
    for (int k = 0; k < count; ++k) {
        // Components outside the bands of either axis take no part, and the cell boxes may leave
        // them out.
        if (col_of[k] < 0 || row_of[k] < 0) continue;
        // Cells run down one column group before the next: with 3 row groups, column 1 and row 2
        // is cell 5. The blocks come out in this order.
        Cell& c = cells[static_cast<size_t>(col_of[k]) * r_groups + row_of[k]];
        c.x0 = std::min<int>(c.x0, merged[k].x1);
        c.y0 = std::min<int>(c.y0, merged[k].y1);
        c.x1 = std::max<int>(c.x1, merged[k].x2);
        c.y1 = std::max<int>(c.y1, merged[k].y2);
        c.w += merged[k].x2 - merged[k].x1 + 1;
        c.h += merged[k].y2 - merged[k].y1 + 1;
        ++c.n;
    }
    std::vector<TextAreaRecord> cell_list;
    std::vector<int32_t> cell_sizes;
    for (const Cell& c : cells) {
        if (c.n == 0) continue;
        const double cw = static_cast<double>(c.w) / c.n, ch = static_cast<double>(c.h) / c.n;
        const double r = cw / ch;
        int cell_size;
        // The side is chosen by the area's mw and mh, not by the cell's own means: cw 12 and ch 20
        // give 12 when mw is below mh, else 20.
        if (r > kRatioHigh || r < kRatioLow)
            cell_size = static_cast<int>(mw < mh ? cw : ch);
        else
            cell_size = static_cast<int>((cw + ch) / 2);  // as the area-level rule does
        TextAreaRecord rec{};
        rec.index = static_cast<int32_t>(cell_list.size());
        rec.dir = 0;
        rec.x0 = static_cast<uint16_t>(c.x0 + w.origin_x);
        rec.y0 = static_cast<uint16_t>(c.y0 + w.origin_y);
        rec.x1 = static_cast<uint16_t>(c.x1 + w.origin_x);
        rec.y1 = static_cast<uint16_t>(c.y1 + w.origin_y);
        cell_list.push_back(rec);
        cell_sizes.push_back(cell_size);
    }
    // Released before the recursion, so that waiting levels do not hold their components; merged
    // is null from here on.
    done(0);
    Blocks result;
    for (size_t k = 0; k < cell_list.size(); ++k) {
        const TextAreaRecord& c = cell_list[k];
        // Dividing a cell as large as the area would start on the same rectangle again and might
        // not end. A cell that is passed on lies inside the area and is smaller, which bounds the
        // depth.
        if (c.x0 == area.x0 && c.y0 == area.y0 && c.x1 == area.x1 && c.y1 == area.y1) {
            result.boxes.push_back({c.x0, c.y0, c.x1, c.y1});
            result.sizes.push_back(cell_sizes[k]);
            continue;
        }
        int n = 0;
        OcrBox* boxes = nullptr;
        int32_t* sizes = nullptr;
        TextAreaDivision inner{d.page, cell_list.data(), static_cast<int>(cell_list.size()), static_cast<int>(k),
                               &n, &boxes, &sizes};
        if ((rc = divide_textarea2(inner))) return rc;
        void* inner_boxes = boxes;
        void* inner_sizes = sizes;
        // The insertions below may throw, and the guards then free the inner arrays as well.
        const TrackedGuard boxes_guard{inner_boxes}, sizes_guard{inner_sizes};
        result.boxes.insert(result.boxes.end(), boxes, boxes + n);
        result.sizes.insert(result.sizes.end(), sizes, sizes + n);
    }
    if (result.boxes.empty()) return OneBlock(area, size, d);
    return Hand(result, d);
}

}  // namespace textarea_division_detail
