/*
 * Finds the rows (SEL_mask_new) or columns (SEL_mask_new_tate) of each member label that are dark
 * over a stretch of about L pixels, and copies the matching page pixels into the mask. Each member
 * is first drawn alone into scratch1, and black pixels are counted there window by window, each
 * count being added to the one kept in profile from the step before. Consecutive dark rows form a
 * Band, and BandWalk decides which bands are written, thinning out groups that lie closer together
 * than the gap tolerance. The copied pixels come from the noise-free page and not from the
 * drawing. They are ORed into the mask, so overlapping windows and members add up.
 */
#include "ocr/tableocr/gen1/RuledMasks.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kMaskUnit = "SEL_mask_new";

// First and last index of a run of dark rows or columns, both inclusive and relative to the
// member's box.
struct Band {
    int a = 0, b = 0;
    bool set = false;
};

// x follows y closely: x's first row (column) minus y's last is below r5.
bool Follows(const Band& x, const Band& y, int r5) { return x.set && y.set && x.a - y.b < r5; }

// The band bookkeeping of one window: the previous band B1 and the one before
// it B2; write(a, b, shift) copies a band into the mask.
template <class Write>
struct BandWalk {
    // open is the band still growing; b1 and b2 are closed ones, and b2 is set only when b1 is.
    Band b1, b2, open;
    int r5;
    Write& write;

    void Dark(int i) {
        if (!open.set) open = Band{i, i, true};
        else open.b = i;
    }
    // A light row closes the open band and decides what to write. Example with r5 = 5 and bands
    // 10-12, 15-16, 19-20, 40-41: the first is written at once, the second is held because 15 - 12
    // < 5, and the third continues the chain, so nothing is written. The fourth breaks the chain,
    // so 19-20 is written and 40-41 becomes b1. Band 15-16, inside the chain, is never written.
    void Light() {
        if (!open.set) return;
        const Band c = open;
        open = Band{};
        if (!b2.set && !b1.set) {
            b1 = c;
            write(c, false);
        } else if (!b2.set) {
            // A second band far from the first is written at once; a close one waits to see
            // whether a chain follows.
            const bool close = Follows(c, b1, r5);
            b2 = b1;
            b1 = c;
            if (!close) write(c, false);
        } else if (Follows(c, b1, r5) && Follows(b1, b2, r5)) {
            b2 = b1;
            b1 = c;
        } else if (b1.set && b2.set) {
            const Band old = b1;
            b2 = b1;
            b1 = c;
            // What is written here is the band before c. The new band c is held in b1 until a
            // later band or Finish settles it.
            write(old, false);
        } else {
            write(c, false);
        }
    }
    // The walk's end; returns the last band considered.
    Band Finish() {
        // With no band open at the end, b1 is handed to the caller, which copies it over a wider
        // stretch than write does.
        if (!open.set) return b1;
        const bool chain = Follows(open, b1, r5) && Follows(b1, b2, r5);
        // A band that reaches the last row never meets a light row, so it is settled here. When it
        // breaks the chain, b1 is written and the open band is returned; when it continues the
        // chain, b1 is returned and the open band is dropped.
        if (!chain && b1.set) {
            write(b1, true);
            b1 = open;
            return b1;
        }
        // A band on the member's last rows with no band before it is still
        // the band of this window.
        return b1.set ? b1 : open;
    }
};

// Draws member k into out (origin at its box corner).
void DrawMember(const MemberPixels& src, const LblRect* labels, int k, const uint8_t* page, int pageWidth,
                uint8_t* out, uint8_t* scratch) {
    const LblRect& r = labels[k];
    // The label map, when there is one, takes precedence over the nesting tables.
    if (src.labelMap) {
        label_map_to_bits(src.labelMap, src.mapRowLength, r, out);
        return;
    }
    // The nesting tables name a label by its place in the label array.
    if (!sel_copy_label_image(page, (pageWidth + 7) / 8 * 8, src.info, src.nest, src.solo, 0, src.soloCount,
                              src.nestCount, out, scratch, k)) {
        // A label the tables do not know: its box window stands for it.
        const size_t stride = static_cast<size_t>((r.x2 - r.x1) / 8 + 1), ps = static_cast<size_t>((pageWidth + 7) / 8);
        std::memset(out, 0, stride * static_cast<size_t>(r.y2 - r.y1 + 1));
        for (int y = r.y1; y <= r.y2; ++y)
            tbl_bits_copy(out + stride * (y - r.y1), 0, page + ps * y, r.x1, r.x2 - r.x1 + 1);
    }
}

// Black pixels of every column c0..c1 of rows r0..r1 of a drawing into counts[c - c0].
void ColumnCounts(const uint8_t* img, size_t stride, int r0, int r1, int c0, int c1, int* counts) {
    std::fill(counts, counts + (c1 - c0 + 1), 0);
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* row = img + stride * r;
        for (int j = c0 >> 3; j <= c1 >> 3; ++j) {
            unsigned v = row[j];
            while (v) {
                // Jumps straight to the next black pixel: for v = 0x20 the 32-bit count of leading
                // zeros is 26, so pos is 2, and in byte 1 that is column 10.
                const int pos = __builtin_clz(v) - 24;
                const int c = 8 * j + pos;
                // The first and last byte may hold pixels outside c0..c1, and these are not
                // counted.
                if (c >= c0 && c <= c1) ++counts[c - c0];
                v &= ~(0x80u >> pos);
            }
        }
    }
}

}  // namespace

int SEL_mask_new(const int* members, int memberCount, const LblRect* labels, int L, const uint8_t* noiseFree,
                 uint8_t* mask, int pageWidth, const MemberPixels& source, uint8_t* scratch1, uint8_t* scratch2,
                 int pageHeight) {
    // One counter per member row; the longer page side is taken as the size.
    auto* profile = static_cast<int*>(
        tracked_malloc(sizeof(int) * (std::max(pageWidth, pageHeight) + 1), kMaskUnit, __LINE__));
    if (!profile) return 10;
    const size_t ps = static_cast<size_t>((pageWidth + 7) / 8);
    const int h = L / 2, r5 = g_tablePage.gapTol;
    // Copies n page pixels of row y from column sx to the mask from column mx.
    auto copyRow = [&](int y, int sx, int mx, int n) {
        // A start left of the page shortens the run and moves the other start by the same amount,
        // so the pixels stay aligned: sx = -3, mx = 5, n = 10 becomes sx = 0, mx = 8, n = 7.
        if (sx < 0) n += sx, mx -= sx, sx = 0;
        if (mx < 0) n += mx, sx -= mx, mx = 0;
        n = std::min({n, pageWidth - sx, pageWidth - mx});
        if (n > 0 && y >= 0 && y < pageHeight) tbl_bits_or(mask + ps * y, mx, noiseFree + ps * y, sx, n);
    };
    for (int m = 0; m < memberCount; ++m) {
        const LblRect& r = labels[members[m]];
        const int x0 = r.x1, y0 = r.y1, x1 = r.x2, y1 = r.y2, rows = y1 - y0 + 1;
        const size_t ms = static_cast<size_t>((x1 - x0) / 8 + 1);
        DrawMember(source, labels, members[m], noiseFree, pageWidth, scratch1, scratch2);
        // The threshold scales with the member's width when that is below L, so that short members
        // can still have dark rows.
        const float T = static_cast<float>(std::min(x1 - x0, L)) * g_tableTuning.lengthRatio;
        const int first = std::min(h, x1 - x0);
        // Seeds profile with the first half window, so the first pass compares a full L columns
        // with T.
        for (int i = 0; i < rows; ++i) profile[i] = tbl_bits_count(scratch1 + ms * i, 0, first - 1);
        int prevStart = -1;
        for (int n = 0;; ++n) {
            const int k = n / 2;
            // For x0 = 20 and L = 100, k = 0 gives S = 70 and E = 119. L must be positive, as the
            // loop ends only once E has passed x1.
            const int S = x0 + h + L * k, E = x0 + L * (k + 1) - 1;
            const bool last = E > x1;
            int c0 = S - x0, c1 = E - x0;
            if (last) {
                // The last window is moved back to end at the member's right edge. Its columns go
                // into both profile and R, so that the sum of two half windows is again what meets
                // T.
                c0 = std::max(x1 - h, x0) - x0;
                c1 = x1 - x0;
                for (int i = 0; i < rows; ++i) profile[i] = tbl_bits_count(scratch1 + ms * i, c0, c1);
            }
            auto write = [&](const Band& b, bool atEnd) {
                // However thick a band is, just its middle row is copied.
                const int y = y0 + (b.a + b.b) / 2;
                // With an even L both starts are the same column: for x0 = 20, L = 100 and S = 70,
                // columns 20 to 119 are copied. The stretch is clipped to the page, not to the
                // member's box.
                const int maskStart = atEnd ? S - static_cast<int>(L * 0.5) : S - h;
                copyRow(y, std::max(S + h, L) - L, maskStart, L);
            };
            BandWalk<decltype(write)> walk{{}, {}, {}, r5, write};
            for (int i = 0; i < rows; ++i) {
                const int R = tbl_bits_count(scratch1 + ms * i, c0, c1);
                const bool dark = static_cast<float>(R + profile[i]) > T;
                // Must follow the test above, which still needs the count of the previous step.
                profile[i] = R;
                if (dark) walk.Dark(i);
                else walk.Light();
            }
            const Band lastBand = walk.Finish();
            if (lastBand.set) {
                // From the previous window's block start (the member's left edge for
                // the first window) to this window's end.
                const int from = std::max((prevStart < 0 ? S : prevStart) - h, x0), to = std::min(last ? x1 : E, x1);
                if (to >= from) copyRow(y0 + (lastBand.a + lastBand.b) / 2, from, from, to - from + 1);
            }
            prevStart = S;
            if (last) break;
        }
    }
    tracked_free(profile, kMaskUnit, __LINE__);
    return 0;
}

int SEL_mask_new_tate(const int* members, int memberCount, const LblRect* labels, int L, const uint8_t* noiseFree,
                      uint8_t* mask, int pageWidth, const MemberPixels& source, uint8_t* scratch1, uint8_t* scratch2,
                      int pageHeight) {
    const int longest = std::max(pageWidth, pageHeight) + 1;
    auto* profile = static_cast<int*>(tracked_malloc(sizeof(int) * 2 * longest, kMaskUnit, __LINE__));
    if (!profile) return 10;
    // The second half of the allocation holds the current window's counts. ColumnCounts fills all
    // columns at once, so it cannot write over profile before the sums are taken.
    int* counts = profile + longest;
    const size_t ps = static_cast<size_t>((pageWidth + 7) / 8);
    const int h = L / 2, r5 = g_tablePage.gapTol;
    // Copies n page pixels of column x from row sy to the mask from row my.
    auto copyColumn = [&](int x, int sy, int my, int n) {
        if (x < 0 || x >= pageWidth) return;
        // Source and mask column are the same, so one bit mask serves both.
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        for (int i = 0; i < n; ++i) {
            const int s = sy + i, d = my + i;
            // Pixels outside the page are skipped one at a time, which keeps source and mask rows
            // in step without adjusting the starts.
            if (s < 0 || d < 0 || s >= pageHeight || d >= pageHeight) continue;
            if (noiseFree[ps * s + (x >> 3)] & bit) mask[ps * d + (x >> 3)] |= bit;
        }
    };
    for (int m = 0; m < memberCount; ++m) {
        const LblRect& r = labels[members[m]];
        const int x0 = r.x1, y0 = r.y1, x1 = r.x2, y1 = r.y2, cols = x1 - x0 + 1;
        const size_t ms = static_cast<size_t>((x1 - x0) / 8 + 1);
        DrawMember(source, labels, members[m], noiseFree, pageWidth, scratch1, scratch2);
        const float T = static_cast<float>(std::min(y1 - y0, L)) * g_tableTuning.lengthRatio;
        const int first = std::min(h, y1 - y0);
        if (first > 0) ColumnCounts(scratch1, ms, 0, first - 1, 0, cols - 1, profile);
        else std::fill(profile, profile + cols, 0);
        // Negative means that no window has been done yet; the last band's copy then starts from S
        // itself.
        int prevStart = -1;
        for (int n = 0;; ++n) {
            const int k = n / 2;
            const int S = y0 + h + L * k, E = y0 + L * (k + 1) - 1;
            const bool last = E > y1;
            int r0 = S - y0, r1 = E - y0;
            if (last) {
                r0 = std::max(y1 - h, y0) - y0;
                r1 = y1 - y0;
                ColumnCounts(scratch1, ms, r0, r1, 0, cols - 1, profile);
            }
            auto write = [&](const Band& b, bool atEnd) {
                const int x = x0 + (b.a + b.b) / 2;
                const int maskStart = atEnd ? S - static_cast<int>(L * 0.5) : S - h;
                copyColumn(x, std::max(S + h, L) - L, maskStart, L);
            };
            BandWalk<decltype(write)> walk{{}, {}, {}, r5, write};
            // The counts of all columns are needed before the walk, since the bands here run from
            // column to column.
            ColumnCounts(scratch1, ms, r0, r1, 0, cols - 1, counts);
            for (int c = 0; c < cols; ++c) {
                const bool dark = static_cast<float>(counts[c] + profile[c]) > T;
                profile[c] = counts[c];
                if (dark) walk.Dark(c);
                else walk.Light();
            }
            const Band lastBand = walk.Finish();
            if (lastBand.set) {
                const int from = std::max((prevStart < 0 ? S : prevStart) - h, y0), to = std::min(last ? y1 : E, y1);
                if (to >= from) copyColumn(x0 + (lastBand.a + lastBand.b) / 2, from, from, to - from + 1);
            }
            prevStart = S;
            if (last) break;
        }
    }
    tracked_free(profile, kMaskUnit, __LINE__);
    return 0;
}
