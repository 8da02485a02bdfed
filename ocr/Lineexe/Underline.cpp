/*
 * Finds rules drawn under text lines in a one-bit image, erases them in place and builds the
 * line's character boxes again from what is left. For each line, overlapping windows are scanned
 * for rows that are mostly black, these runs are chained from left to right into groups, and a
 * group counts as an underline only if it lies low in the line, is wide enough and holds one solid
 * stroke. Grouping relies on the scan's left-to-right window order and writes its state into the
 * runs' kind. Image rows are width / 8 bytes, leftmost pixel in the top bit, so the width must be
 * a multiple of 8.
 */
#include "ocr/Lineexe/Underline.h"

#include "ocr/Lineexe/BoxStack.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/RectMerge.h"
#include "ocr/base/BitCount.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxLineHeight = 6615;
// Recording stops here without an error, so a caller's array needs room for 100 boxes; erasing
// goes on past the limit.
constexpr int kRuledLimit = 100;

int Thickness(const UnderlineRun& r) { return r.y2 - r.y1 + 1; }

// Rebuilds the line's boxes from the cleaned image. 0 or a failure code.
int RebuildLine(TextLineNode& line, const uint8_t* image, int width, int height, int x1, int y1, int x2, int y2) {
    uint8_t* window = nullptr;
    int ww = 0, wh = 0;
    if (cut_line_window(image, width, height, x1, y1, x2, y2, &window, &ww, &wh)) return 1;
    // The labelling call takes ww / 8 as its row length, so the width goes up to whole bytes: 83
    // columns become 88, 11 bytes a row.
    ww = (ww + 7) / 8 * 8;
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    const LabelWindow whole{0, 0, static_cast<uint16_t>(ww - 1), static_cast<uint16_t>(wh - 1)};
    const int label = clabel_label_window(&rects, &n, window, ww, wh, ww / 8, nullptr, nullptr, &whole);
    OCR_FREE(window);
    if (label == 8) n = 0;  // nothing left: the line keeps no box
    else if (label) return label;
    LabelRect* merged = nullptr;
    uint16_t m = 0;
    if (n) {
        // Sized for the case where no two rectangles merge.
        merged = static_cast<LabelRect*>(OCR_CALLOC(n, sizeof(LabelRect)));
        if (!merged || merge_touching_rects(rects, n, merged, &m)) {
            OCR_FREE(rects);
            OCR_FREE(merged);
            return 1;
        }
    }
    OCR_FREE(rects);
    CharBoxNode* chars = nullptr;
    if (m) {
        chars = static_cast<CharBoxNode*>(OCR_CALLOC(m, sizeof(CharBoxNode)));
        if (!chars) {
            OCR_FREE(merged);
            return 1;
        }
    }
    // The window's columns count from the byte that holds x1, not from x1 itself: for x1 = 21 the
    // offset is 16, and a box at window column 7 lands at 23.
    const int ox = x1 & ~7;
    int bx1 = 0x7FFF, by1 = 0x7FFF, bx2 = -1, by2 = -1;
    for (uint16_t k = 0; k < m; ++k) {
        CharBoxNode& c = chars[k];
        c.x = static_cast<int16_t>(merged[k].x1 + ox);
        c.y = static_cast<int16_t>(merged[k].y1 + y1);
        c.width = static_cast<int16_t>(merged[k].x2 - merged[k].x1 + 1);
        c.height = static_cast<int16_t>(merged[k].y2 - merged[k].y1 + 1);
        c.next = k + 1 < m ? &chars[k + 1] : nullptr;
        bx1 = std::min<int>(bx1, c.x);
        by1 = std::min<int>(by1, c.y);
        bx2 = std::max(bx2, c.x + c.width - 1);
        by2 = std::max(by2, c.y + c.height - 1);
    }
    OCR_FREE(merged);
    // With no box left the line keeps its former rectangle, as the starting extremes are not a
    // usable one.
    if (m) {
        line.x1 = static_cast<int16_t>(bx1);
        line.y1 = static_cast<int16_t>(by1);
        line.x2 = static_cast<int16_t>(bx2);
        line.y2 = static_cast<int16_t>(by2);
    }
    // The old boxes go only after every step that can fail, so a failure leaves the line with its
    // former list. All nodes lie in one block, and freeing its head frees them all.
    OCR_FREE(line.chars);
    line.chars = chars;
    line.count = static_cast<int16_t>(m);
    line.work = m;
    return 0;
}

// Whether a row of the group's rows holds a stretch of black pixels across
// at least `least` of its columns. The density of a window's row alone
// took the feet of a bold rounded face's letters for a rule: in a word
// standing alone on its line (Eurofurence Bold at 10 pt, "added.") one row
// through the flat feet of a, d and e is black over 65 of the window's 81
// columns, the gaps between the letters 4-5 pixels wide, and erasing it cut
// the a and e in two ("n_dd@_d."). A rule is drawn in one stroke.
bool SolidStretch(const uint8_t* image, int width, const UnderlineGroup& g, int least) {
    const int stride = width / 8;
    for (int y = g.y1; y <= g.y2; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * stride;
        int run = 0;
        // The run starts afresh in each row, so a sloping rule passes only if one single row holds
        // a long enough piece of it.
        for (int x = g.x1; x <= g.x2; ++x) {
            run = (row[x >> 3] >> (7 - (x & 7))) & 1 ? run + 1 : 0;
            if (run >= least) return true;
        }
    }
    return false;
}

int DetectRemove(TextLineNode* lines, int32_t count, uint8_t* image, int width, int height, int size, int scale,
                 OcrBox* ruled, uint16_t* ruled_count) {
    auto* runs = static_cast<UnderlineRun*>(OCR_CALLOC(kUnderlineMaxRuns, sizeof(UnderlineRun)));
    auto* groups = static_cast<UnderlineGroup*>(OCR_CALLOC(kUnderlineMaxGroups, sizeof(UnderlineGroup)));
    if (!runs || !groups) {
        underline_free_buffers(runs, groups);
        return 1;
    }
    // The window is three character sizes wide, in image pixels: size 30 at scale 1 gives 90. A
    // size of 0 gives an empty window, for which the scan reports no runs.
    const int L = static_cast<uint16_t>(size * scale);
    const int W = 3 * L;
    int result = 0;
    for (int32_t l = 0; l < count && result == 0; ++l) {
        TextLineNode& line = lines[l];
        int x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
        if (scale != 1) {
            x1 *= scale;
            y1 *= scale;
            x2 = (x2 + 1) * scale;
            y2 = (y2 + 1) * scale;
        }
        x2 = std::min(x2, width - 1);
        y2 = std::min(y2, height - 1);
        // Set before the tests below, so lines without an underline get it too, in the image's
        // pixels.
        line.bottom = static_cast<uint32_t>(y2);
        // The cast wraps a negative height to a large number, so a line whose bottom lies well
        // above its top also ends the whole pass with 8.
        const int H = static_cast<uint16_t>(y2 - y1 + 1);
        if (H > kMaxLineHeight) {
            result = 8;
            break;
        }
        const int w = x2 - x1 + 1;
        if (w <= 1 || x1 < 0 || y1 < 0) continue;
        std::memset(runs, 0, sizeof(UnderlineRun) * kUnderlineMaxRuns);
        std::memset(groups, 0, sizeof(UnderlineGroup) * kUnderlineMaxGroups);
        const int nruns = underline_scan_runs(image, x1, y1, w, H, width, W, 0, runs);
        // A full table of runs or groups is not a failure of the pass: this line stays as it is
        // and the next one is tried.
        if (nruns < 0) continue;
        const int ngroups = underline_group_runs(nruns, runs, x1, y1, x2, y2, groups);
        if (ngroups < 0) continue;
        bool accepted = false;
        for (int g = 0; g < ngroups; ++g) {
            const UnderlineGroup& gr = groups[g];
            // The group must end within 3 rows of the line's bottom, lie nearer to it than to the
            // top, start more than 5 rows down and span a full window. In a line of rows 100..140,
            // a group at 137..139 passes: 1 row from the bottom, 37 from the top. A line narrower
            // than the window can't pass.
            if (!(y2 - gr.y2 <= 3 && std::abs(gr.y2 - y2) < std::abs(gr.y1 - y1) && std::abs(gr.y1 - y1) > 5 &&
                  gr.x2 - gr.x1 + 1 >= W))
                continue;
            if (!SolidStretch(image, width, gr, W / 2)) continue;
            accepted = true;
            // Runs within the group's columns and not above its top are erased with one more row
            // on each side, which takes the ragged edge rows too sparse for the scan. The line's
            // other runs are recorded as well, with their own rows and their pixels untouched.
            for (int s = 0; s < nruns; ++s) {
                const UnderlineRun& r = runs[s];
                const bool erased = gr.x1 <= r.x1 && r.x2 <= gr.x2 && gr.y1 <= r.y1;
                const int top = erased ? std::max(r.y1 - 1, 0) : r.y1;
                const int bottom = erased ? std::min(r.y2 + 1, height - 1) : r.y2;
                if (erased) underline_clear_rect(image, width, r.x1, top, r.x2, bottom);
                if (ruled && *ruled_count < kRuledLimit)
                    ruled[(*ruled_count)++] = {static_cast<uint16_t>(r.x1), static_cast<uint16_t>(top),
                                               static_cast<uint16_t>(r.x2), static_cast<uint16_t>(bottom)};
            }
        }
        if (!accepted) continue;
        line.underlined = 1;
        // Must follow the erasing of all accepted groups, since the boxes are read from the
        // cleaned image.
        result = RebuildLine(line, image, width, height, x1, y1, x2, y2);
    }
    underline_free_buffers(runs, groups);
    return result;
}

}  // namespace

namespace {

// The set bits of row bytes first..last, the first masked by head and the
// last by tail; the bytes between them eight at a time.
template <bool kInstruction>
[[gnu::always_inline]] inline int RowPixels(const uint8_t* row, int first, int last, uint8_t head, uint8_t tail) {
    // Both masks apply to the one byte; the sum below would count it twice.
    if (first == last) return bitcount::Count<kInstruction>(row[first] & head & tail);
    int n = bitcount::Count<kInstruction>(row[first] & head) + bitcount::Count<kInstruction>(row[last] & tail);
    int b = first + 1;
    for (; b + 8 <= last; b += 8) {
        uint64_t word;
        // The copy allows a word to start at any address, and byte order doesn't matter to a bit
        // count.
        std::memcpy(&word, row + b, sizeof word);
        n += bitcount::Count<kInstruction>(word);
    }
    for (; b < last; ++b) n += bitcount::Count<kInstruction>(row[b]);
    return n;
}

// Reached only when HasInstruction has reported the instruction; the plain variant serves
// otherwise.
KORVANE_POPCOUNT_TARGET int RowPixelsCounting(const uint8_t* row, int first, int last, uint8_t head, uint8_t tail) {
    return RowPixels<true>(row, first, last, head, tail);
}

}  // namespace

int underline_count_row_pixels(const uint8_t* image, int width, int y, int xa, int xb) {
    if (xa > xb) return 0;
    const uint8_t* row = image + static_cast<size_t>(y) * (width / 8);
    const int first = xa / 8, last = xb / 8;
    // For columns 10..21 the head is 0x3F (byte 1 from its third pixel on) and the tail 0xFC (byte
    // 2 up to its sixth).
    const uint8_t head = static_cast<uint8_t>(0xFF >> (xa % 8)), tail = static_cast<uint8_t>(0xFF << (7 - xb % 8));
    return bitcount::HasInstruction() ? RowPixelsCounting(row, first, last, head, tail)
                                      : RowPixels<false>(row, first, last, head, tail);
}

// Bounds are inclusive and not clipped here: the caller keeps them inside the image, with x1 <=
// x2.
void underline_clear_rect(uint8_t* image, int width, int x1, int y1, int x2, int y2) {
    const int stride = width / 8;
    const int first = x1 / 8, last = x2 / 8;
    const uint8_t head = static_cast<uint8_t>(0xFF >> (x1 % 8)), tail = static_cast<uint8_t>(0xFF << (7 - x2 % 8));
    for (int y = y1; y <= y2; ++y) {
        uint8_t* row = image + static_cast<size_t>(y) * stride;
        if (first == last) {
            row[first] &= static_cast<uint8_t>(~(head & tail));
            continue;
        }
        row[first] &= static_cast<uint8_t>(~head);
        row[last] &= static_cast<uint8_t>(~tail);
        if (last > first + 1) std::memset(row + first + 1, 0, static_cast<size_t>(last - first - 1));
    }
}

// Windows advance by half their width and the last is moved back to end at the line's edge: for w
// = 200 and window = 90 they start at 0, 45, 90 and 110. A row is dense with more than 72 black
// pixels of the 90. In a line narrower than the window that threshold stays the same. Returns the
// number of runs, or -9 when the table is full.
int underline_scan_runs(const uint8_t* image, int x0, int y0, int w, int h, int width, int window, int,
                        UnderlineRun* runs) {
    if (w <= 1 || window <= 0) return 0;
    const int dense = static_cast<int>(0.8f * static_cast<float>(window));
    const int step = std::max(window / 2, 1);
    int n = 0;
    for (int start = 0;; start += step) {
        bool last = false;
        int s = start;
        if (s + window > w) {
            s = window > w ? 0 : w - window;
            last = true;
        }
        const int xa = x0 + s, xb = x0 + std::min(s + window, w) - 1;
        int run_start = -1;
        uint16_t first_count = 0;
        // The extra pass at r == h counts as an empty row and closes a run that reaches the last
        // row.
        for (int r = 0; r <= h; ++r) {
            const int c = r < h ? underline_count_row_pixels(image, width, y0 + r, xa, xb) : 0;
            if (r < h && c > dense) {
                if (run_start < 0) {
                    run_start = r;
                    first_count = static_cast<uint16_t>(c);
                }
                continue;
            }
            if (run_start < 0) continue;
            if (n >= kUnderlineMaxRuns) return -9;
            runs[n++] = {static_cast<int16_t>(xa), static_cast<int16_t>(xb), static_cast<int16_t>(y0 + run_start),
                         static_cast<int16_t>(y0 + r - 1), first_count, 0, 0};
            run_start = -1;
        }
        if (last || s + window == w) break;
    }
    return n;
}

// Kinds: 0 a thin run not yet used, 1 a thin run that began a group, 2 a thin run taken into one,
// 9 a thick run. Thick runs keep their 9, so one may extend several groups and also begin its own.
// Returns the number of groups or -10 when they don't fit.
int underline_group_runs(int count, UnderlineRun* runs, int, int y1, int, int y2, UnderlineGroup* groups) {
    // Thick means over three tenths of the line's height: at height 45 the limit is 13, so 14 rows
    // are thick.
    const int T = static_cast<int>(0.3 * static_cast<uint16_t>(y2 - y1 + 1));
    for (int i = 0; i < count; ++i) runs[i].kind = Thickness(runs[i]) > T ? 9 : 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        UnderlineRun& r = runs[i];
        if (r.kind != 0 && r.kind != 9) continue;
        bool thin = r.kind == 0;
        int gx1 = r.x1, gx2 = r.x2, gy1 = r.y1, gy2 = r.y2, cy1 = r.y1, cy2 = r.y2;
        int current = Thickness(r), largest = thin ? current : 0, thick_output = Thickness(r);
        uint32_t sum = r.count;
        if (thin) r.kind = 1;
        for (int k = 0; k < count; ++k) {
            UnderlineRun& s = runs[k];
            if (&s == &r) continue;
            // The candidate must touch or overlap the group's right end and reach beyond it. After
            // columns 0..89 a run at 45..134 qualifies, while another run of the same window
            // doesn't.
            const bool next = s.x1 <= gx2 + 1 && s.x2 > gx2;
            if (!next) continue;
            const bool adjacent = s.y1 <= cy2 + 1 && s.y2 >= cy1 - 1;
            const bool s_thick = s.kind == 9;
            const bool s_thin = s.kind == 0;
            if (thin && s_thick) {
                // Thick ink, such as letters standing on the rule, carries the group on in width
                // only; its rows stay those of the thin runs.
                if (adjacent) gx2 = s.x2, sum += s.count;
            } else if (thin && s_thin) {
                if (adjacent && std::abs(Thickness(s) - current) <= 4) {
                    gx2 = s.x2;
                    sum += s.count;
                    s.kind = 2;
                    // The next run is compared with this one, not with the whole group, so a
                    // slightly sloping rule can be followed step by step.
                    cy1 = s.y1, cy2 = s.y2;
                    current = Thickness(s);
                    gy1 = std::min(gy1, static_cast<int>(s.y1));
                    gy2 = std::max(gy2, static_cast<int>(s.y2));
                    largest = std::max(largest, current);
                }
            } else if (!thin && s_thick) {
                gx2 = s.x2, sum += s.count;
            } else if (!thin && s_thin) {
                // The first thin run gives a group begun by a thick one its rows, replacing the
                // thick run's.
                thin = true;
                gx2 = s.x2;
                sum += s.count;
                s.kind = 2;
                gy1 = cy1 = s.y1;
                gy2 = cy2 = s.y2;
                current = largest = Thickness(s);
            }
        }
        if (n >= kUnderlineMaxGroups) return -10;
        const int thickness = std::min(thin ? largest : thick_output, 255);
        groups[n++] = {static_cast<int16_t>(gx1), static_cast<int16_t>(gx2), static_cast<int16_t>(gy1),
                       static_cast<int16_t>(gy2), static_cast<uint16_t>(std::min<uint32_t>(sum, 0xFFFF)),
                       static_cast<uint8_t>(thickness), 0};
    }
    return n;
}

void underline_free_buffers(UnderlineRun* runs, UnderlineGroup* groups) {
    if (runs) OCR_FREE(runs);
    if (groups) OCR_FREE(groups);
}

int underline_detect_remove_text(TextLineNode* lines, int32_t count, uint8_t* image, int width, int height, int size,
                                 OcrBox* ruled, uint16_t* ruled_count) {
    return DetectRemove(lines, count, image, width, height, size, 1, ruled, ruled_count);
}

// Line coordinates are multiplied by scale to reach the image's pixels, and a rebuilt line's boxes
// and bounds are left in those pixels. Erased runs are not reported.
int underline_detect_remove(TextLineNode* lines, int32_t count, uint8_t* image, int width, int height, int size,
                            int scale) {
    return DetectRemove(lines, count, image, width, height, size, scale, nullptr, nullptr);
}
