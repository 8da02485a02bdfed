#include "ocr/KeyWord/KeywordPage.h"

#include "ocr/Color/FigureText.h"
#include "ocr/Color/TextImage.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/TrackedList.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/EngineDrivers.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Nest2d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Resolution(const OcrBitImage& im) { return static_cast<int16_t>(im.resolution_rowbytes & 0xFFFF); }
int RowBytes(const OcrBitImage& im) { return static_cast<int>(im.resolution_rowbytes >> 16); }
int Rows(const OcrBitImage& im) { return static_cast<int16_t>(im.rows & 0xFFFF); }
uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

int DibDepth(const void* dib) {
    uint16_t depth = 0;
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    return depth;
}

// The labelled, size-filtered, un-nested component boxes of an image's
// window, in image coordinates. 0, 8 nothing to label, or a code.
int LabelBoxes(const OcrBitImage& image, LabelRect** boxes, uint16_t* count) {
    *boxes = nullptr;
    *count = 0;
    const OcrImageWindow w = bitimage_window(image);
    if (!w.first || w.width <= 0 || w.rows <= 0) return 8;
    const LabelWindow lw{static_cast<uint16_t>(image.region_start & 0xFFFF), 0,
                         static_cast<uint16_t>(image.region_end & 0xFFFF), 0};
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    int rc = clabel_label_window(&rects, &n, w.first, w.width, w.rows, w.row_bytes, nullptr, nullptr, &lw);
    if (rc) {
        OCR_FREE(rects);
        return rc;
    }
    const int r = Resolution(image);
    n = filter_label_sizes(rects, n, r * 5 / 400, r * 300 / 400);
    if (n > 0) {
        auto* merged = static_cast<LabelRect*>(OCR_CALLOC(n, sizeof(LabelRect)));
        uint16_t m = 0;
        if (!merged || nest2d_merge_nested(rects, n, &merged, &m)) {
            OCR_FREE(merged);
            OCR_FREE(rects);
            return 1;
        }
        OCR_FREE(rects);
        rects = merged;
        n = m;
    }
    for (uint16_t i = 0; i < n; ++i) {
        rects[i].id = static_cast<uint16_t>(i + 1);
        rects[i].x1 = static_cast<uint16_t>(rects[i].x1 + w.origin_x);
        rects[i].x2 = static_cast<uint16_t>(rects[i].x2 + w.origin_x);
        rects[i].y1 = static_cast<uint16_t>(rects[i].y1 + w.origin_y);
        rects[i].y2 = static_cast<uint16_t>(rects[i].y2 + w.origin_y);
    }
    *boxes = rects;
    *count = n;
    return 0;
}

// A 24-bit page and its reduced page as the letter-gap steps read them: the
// sizes from their bitmap headers (the reduced page's rows unsigned), the
// page's rows from the top whichever way it is stored, and a pixel's paper.
struct HalvedPages {
    int32_t width = 0, height = 0, rw = 0, rh = 0;
    int rows = 0;
    bool top_down = false;
    const uint8_t* bits;
    int64_t stride;
    uint8_t* out;
    int64_t out_stride;
    HalvedPages(const void* page, void* reduced)
        : bits(bmi_bits(page)), stride(bmi_stride(page)), out(bmi_bits(reduced)), out_stride(bmi_stride(reduced)) {
        std::memcpy(&width, static_cast<const uint8_t*>(page) + 4, 4);
        std::memcpy(&height, static_cast<const uint8_t*>(page) + 8, 4);
        std::memcpy(&rw, static_cast<const uint8_t*>(reduced) + 4, 4);
        std::memcpy(&rh, static_cast<const uint8_t*>(reduced) + 8, 4);
        if (rh < 0) rh = -rh;
        top_down = height < 0;
        rows = top_down ? -height : height;
    }
    // The page's row y counted from the top.
    const uint8_t* row(int y) const { return bits + (top_down ? y : rows - 1 - y) * stride; }
    // A pixel is paper when the sum of its three channels is above the
    // middle of the range.
    static bool paper(const uint8_t* px) { return px[0] + px[1] + px[2] >= 383; }
};

// The non-white span of every row of a page, read once for both letter-gap
// steps (the page does not change between them): row y's is at 2y, 2y + 1,
// the first < 0 for a white row. Null without memory: each row is then
// read as it is asked for.
int64_t* page_row_spans(const HalvedPages& v) {
    auto* spans = static_cast<int64_t*>(OCR_MALLOC(sizeof(int64_t) * 2 * static_cast<size_t>(std::max(v.rows, 1))));
    if (!spans) return nullptr;
    for (int y = 0; y < v.rows; ++y)
        if (!non_white_span(v.row(y), 3 * static_cast<int64_t>(v.width), &spans[2 * y], &spans[2 * y + 1])) spans[2 * y] = -1;
    return spans;
}

// Row y's non-white span, from `spans` when there are.
bool row_span(const HalvedPages& v, const int64_t* spans, int y, int64_t* first, int64_t* end) {
    if (!spans) return non_white_span(v.row(y), 3 * static_cast<int64_t>(v.width), first, end);
    if (spans[2 * y] < 0) return false;
    *first = spans[2 * y];
    *end = spans[2 * y + 1];
    return true;
}

// Two letters with a column of paper between them a pixel wide, one letter
// reaching it on some rows and the other on other rows (the bar of a 4 and
// the foot of the 2 after it, a 0's side and the next 2's foot in a narrow
// serif face at 10 points), touch on no row; but where the column is one the
// halving skips, the samples on either side of it are both ink, the reduced
// page has no column of paper between the two, and the recogniser read the
// pair as one character. This departs from the reduced page as the
// reduction gives it: where a skipped column is paper on the page all along
// the ink of both sample columns beside it (from a sampled row with no ink
// beside to eight such rows after the last ink, as between two characters),
// the samples of one side there take the paper's colour, so a column of
// paper stays between the two. The side is the one with fewer ink samples
// there, each the end of a stroke that goes on in the sample beyond it (a
// bar's tip or a foot's end, never a stem a sample wide); where neither
// side's are, or the two sides' samples meet on a row, they are left. Ink on
// one side stays in one run with ink on the other side that follows within a
// letter's height (24 samples), past any number of quiet rows: in a narrow
// sans face the T's bar at the top and the next A's foot at the bottom stand
// on either side of such a column, and the recogniser read "TA" as a kanji
// (TAX not found); ink on the same side after eight quiet rows starts a run
// of its own, as before.
void keep_letter_gap_columns(const void* page, int scale, void* reduced, const int64_t* spans) {
    const HalvedPages v(page, reduced);
    const int32_t width = v.width, rw = v.rw, rh = v.rh;
    const int rows = v.rows;
    if (width <= 0 || rw < 4 || rh <= 0) return;
    const int64_t out_stride = v.out_stride;
    uint8_t* out = v.out;
    const auto paper = &HalvedPages::paper;
    auto row = [&v](int y) { return v.row(y); };
    // The skipped columns after the samples 1 to `pairs` (so that both
    // sides have a sample beyond them), scale - 1 after each.
    const int pairs = std::min<int>(rw - 3, (width - 1) / scale - 1);
    if (pairs < 1) return;
    constexpr int kQuietRows = 8;
    constexpr int kLetterRows = 24;  // a letter's height, in samples
    struct Column {
        int32_t paper_from;    // first sampled row of the column's paper since its last ink
        int32_t from, to;      // the sampled rows of the ink beside it, from < 0 when none
        int32_t left, right;   // its ink samples on the left and on the right
        uint8_t left_tips, right_tips, spoilt;
    };
    const size_t n = static_cast<size_t>(pairs) * static_cast<size_t>(scale - 1);
    // The columns' state, then one reduced row's ink (a byte a sample).
    auto* cols = static_cast<Column*>(OCR_MALLOC(n * sizeof(Column) + static_cast<size_t>(rw)));
    if (!cols) return;
    auto* ink = reinterpret_cast<uint8_t*>(cols + n);
    for (size_t k = 0; k < n; ++k) cols[k] = Column{0, -1, -1, 0, 0, 1, 1, 0};
    auto finish = [&](Column& c, int i, int g) {
        if (!c.spoilt && c.left > 0 && c.right > 0) {
            int side = -1;
            if (c.left_tips && (!c.right_tips || c.left <= c.right)) side = i;
            else if (c.right_tips) side = i + 1;
            for (int j = c.from; side >= 0 && j <= c.to; ++j) {
                uint8_t* px = out + j * out_stride + 3 * side;
                if (!paper(px)) std::memcpy(px, row(j * scale) + 3 * g, 3);
            }
        }
        c.from = -1;
    };
    for (int y = 0; y < rows; ++y) {
        const uint8_t* here = row(y);
        const int j = y / scale;
        const bool sampled = y % scale == 0 && j < rh;
        // Only the pairs of samples where the page row or the reduced row
        // has anything but white are looked at: elsewhere the columns stay
        // paper with no ink beside them.
        int lo = pairs + 1, hi = 0;
        int64_t a = 0, b = 0;
        if (row_span(v, spans, y, &a, &b)) {
            lo = std::max(1, static_cast<int>(a / 3) / scale - 1);
            hi = std::min(pairs, static_cast<int>((b - 1) / 3) / scale);
        }
        if (sampled) {
            const uint8_t* r = out + j * out_stride;
            if (non_white_span(r, 3 * static_cast<int64_t>(rw), &a, &b)) {
                const int ia = static_cast<int>(a / 3), ib = static_cast<int>((b - 1) / 3);
                std::memset(ink, 0, static_cast<size_t>(rw));
                for (int i = ia; i <= ib; ++i) ink[i] = !paper(r + 3 * i);
                lo = std::min(lo, std::max(1, ia - 1));
                hi = std::max(hi, std::min(pairs, ib));
            } else {
                std::memset(ink, 0, static_cast<size_t>(rw));
            }
        }
        for (int i = lo; i <= hi; ++i) {
            Column* c = cols + static_cast<size_t>(i - 1) * static_cast<size_t>(scale - 1);
            for (int g = i * scale + 1; g < (i + 1) * scale; ++g, ++c) {
                if (!paper(here + 3 * g)) {
                    // Ink on the column itself: what stood beside it since
                    // the paper began was no letter apart from the next,
                    // unless the paper went on quietly long enough after it.
                    if (c->from >= 0 && j - c->to > kQuietRows) finish(*c, i, g);
                    c->from = -1;
                    c->paper_from = j + 1;
                    continue;
                }
                if (!sampled || !(ink[i] | ink[i + 1])) continue;
                const bool l = ink[i] != 0, r = ink[i + 1] != 0;
                // Ink on one side only so far (a T's bar at the letters'
                // top) stays one run with ink on the other side (the next
                // A's foot at their feet) within a letter's height, however
                // many quiet rows lie between.
                const bool other_side = c->from >= 0 && (c->left == 0 || c->right == 0) && l != (c->left > 0);
                if (c->from >= 0 && j - c->to > kQuietRows && !(other_side && j - c->from < kLetterRows))
                    finish(*c, i, g);
                if (c->from < 0) {
                    c->from = j;
                    c->left = c->right = 0;
                    c->left_tips = c->right_tips = 1;
                    // The ink must begin after the paper did.
                    c->spoilt = j <= c->paper_from;
                }
                c->to = j;
                if (l && r) c->spoilt = 1;
                if (l) ++c->left, c->left_tips &= ink[i - 1];
                if (r) ++c->right, c->right_tips &= ink[i + 2];
            }
        }
    }
    Column* c = cols;
    for (int i = 1; i <= pairs; ++i)
        for (int g = i * scale + 1; g < (i + 1) * scale; ++g, ++c)
            if (c->from >= 0 && rh - 1 - c->to >= kQuietRows) finish(*c, i, g);
    OCR_FREE(cols);
}

}  // namespace

// Two letters whose serifs stand one pixel apart at 300 dpi (the foot
// serifs of "AL" in DejaVu Serif Condensed at 10 points) lose that pixel of
// paper wherever it lies on a column the halving skips: the reduced page
// has the two as one shape, and the recogniser cut "TOTAL" into "TO" and two
// kanji. This departs from the reduced page as the reduction gives it: a
// paper pixel between two ink samples of a row, paper too on the rows just
// above and below it (so it parts two strokes rather than being a pinhole
// in one) and on up or down its column for eight samples' height (so it lies
// between two characters), stands for the sample on the side whose stroke
// runs in ink on the page back to the sample before it (so that stroke
// keeps a sample); where neither side's stroke does, the samples are left.
// Rows are read from the page as the reduction reads them, and where a
// sample took a skipped row's bar (keep_skipped_strokes) so is that row. The
// columns of paper between two characters close on no row are kept after it
// (keep_letter_gap_columns).
void keep_letter_gaps(const void* page, int scale, void* reduced) {
    if (!page || !reduced || scale < 2) return;
    uint16_t depth = 0;
    std::memcpy(&depth, static_cast<const uint8_t*>(page) + 14, 2);
    if (depth != 24) return;
    const HalvedPages v(page, reduced);
    const int32_t width = v.width, rw = v.rw, rh = v.rh;
    const int rows = v.rows;
    const int64_t out_stride = v.out_stride;
    uint8_t* out = v.out;
    const auto paper = &HalvedPages::paper;
    auto row = [&v](int y) { return v.row(y); };
    // The paper between two letters runs on above or below the place where
    // they come close (over the letters' tops, under their feet); a gap
    // inside a character (between a ring and a stroke within it) meets ink
    // again within about half a letter's height at 10 points.
    const int reach = 8 * scale;
    int64_t* spans = page_row_spans(v);
    auto clear_column = [&](int x, int from, int to) {
        if (from < 0 || to >= rows) return false;
        for (int y = from; y <= to; ++y)
            if (!paper(row(y) + 3 * x)) return false;
        return true;
    };
    // A sample lighter on the page than on the reduced page took a stroke
    // of a skipped row (the reduction keeps a bar one pixel thick there).
    auto taken = [&](const uint8_t* d, int i, int y) {
        return paper(row(y) + 3 * i * scale) && !paper(d + 3 * i);
    };
    for (int j = 0; j < rh; ++j) {
        const int y0 = j * scale;
        uint8_t* d = out + j * out_stride;
        // The sampled row, then the rows skipped after it: where the two
        // samples took their ink from a skipped row (two letters' foot serifs
        // a pixel apart on a row the halving skips, as "AX" in an old-style
        // serif face at 12 points, read as one kanji and TAX lost), the paper
        // between them is looked for on that row.
        for (int y = y0; y < y0 + scale; ++y) {
            if (y < 1 || y + 1 >= rows) continue;
            const uint8_t* above = row(y - 1);
            const uint8_t* here = row(y);
            const uint8_t* below = row(y + 1);
            // Both samples of a pair are ink on this row: only the pairs
            // within its span of non-white pixels are looked at.
            int64_t a = 0, b = 0;
            if (!row_span(v, spans, y, &a, &b)) continue;
            const int i_to = static_cast<int>((b - 1) / 3) / scale;
            for (int i = std::max(1, static_cast<int>(a / 3) / scale); i + 2 < rw && i <= i_to; ++i) {
                const int x = i * scale;
                if (x + 2 * scale >= width) break;
                if (paper(here + 3 * x) || paper(here + 3 * (x + scale))) continue;
                if (y != y0 && !(taken(d, i, y0) && !paper(d + 3 * (i + 1))) &&
                    !(taken(d, i + 1, y0) && !paper(d + 3 * i)))
                    continue;
                int gap = -1;
                for (int g = x + 1; g < x + scale && gap < 0; ++g)
                    if (paper(above + 3 * g) && paper(here + 3 * g) && paper(below + 3 * g) &&
                        (clear_column(g, y - reach, y - 2) || clear_column(g, y + 2, y + reach)))
                        gap = g;
                if (gap < 0) continue;
                auto ink_from = [&](int from, int to) {
                    for (int k = from; k <= to; ++k)
                        if (paper(here + 3 * k)) return false;
                    return true;
                };
                if (ink_from(x - scale, x))
                    std::memcpy(d + 3 * i, here + 3 * gap, 3);
                else if (ink_from(x + scale, x + 2 * scale))
                    std::memcpy(d + 3 * (i + 1), here + 3 * gap, 3);
            }
        }
    }
    keep_letter_gap_columns(page, scale, reduced, spans);
    OCR_FREE(spans);
}

// The text image of the reduced page interpolates between the samples,
// and the binarisation's local threshold decides the pixels between an ink
// and a paper sample: beside a thick stroke (a bold face's stems, a window
// mostly ink) it falls below the interpolated value and they stay paper,
// beside a thin one (a crown or foot one sample thick) it rises above it and
// they turn ink. Where a stroke's edge lies on a skipped column, the page's
// ink there is lost: a bold roman zero at 10 points whose sides begin and
// end on skipped columns came two pixels narrower than on the page and a
// row taller, its crown notched, and read "U", "I" or "1" with no 0 among
// its candidates ("940020" read "940121", "2023" read "2123"), while one
// begun on a sampled column kept its width and read "0". With the page at
// the text image's resolution, this departs from the text image as the
// conversion gives it: each pixel between the samples of an edge (on a
// sample row between its two samples, on a sample column between its two,
// inside a cell among its four corners) whose samples are not all ink or
// all paper takes the page's own pixel, as ink where that pixel's colour is
// nearer the mean of the ink samples' colours than of the paper samples'
// (either polarity), as paper where nearer the paper's; an equal distance
// leaves it. Strokes and gaps that lie wholly between the samples (all of a
// cell's corners alike) stay as the reduced page's own rules give them.
// Restored on one axis only, or as ink only, the recogniser read less
// (the edges' widths then disagree between the axes). The last sample row
// and column of the page keep their pixels between samples.
void keep_stroke_edges(const void* page, const void* reduced, int scale, int text_scale, const OcrBitImage& text) {
    if (scale < 2 || text_scale != scale || DibDepth(page) != 24 || DibDepth(reduced) != 24 || !text.pixels) return;
    int32_t width = 0, height = 0, rw = 0, rh = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(page) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(page) + 8, 4);
    std::memcpy(&rw, static_cast<const uint8_t*>(reduced) + 4, 4);
    std::memcpy(&rh, static_cast<const uint8_t*>(reduced) + 8, 4);
    if (rh < 0) rh = -rh;
    const bool top_down = height < 0;
    const int rows = top_down ? -height : height;
    const int rb = RowBytes(text), text_rows = Rows(text);
    const int s = scale;
    // Cells whose four corners lie on the text image and the page.
    const int cw = std::min({rw - 1, (rb * 8 - 1) / s, (width - 1) / s});
    const int ch = std::min({rh - 1, (text_rows - 1) / s, (rows - 1) / s});
    if (cw <= 0 || ch <= 0) return;
    const uint8_t* bits = bmi_bits(page);
    const int64_t stride = bmi_stride(page);
    const uint8_t* rbits = bmi_bits(reduced);
    const int64_t rstride = bmi_stride(reduced);
    auto* px = const_cast<uint8_t*>(text.pixels);
    // A cell whose four samples are ink loses the paper between them: a
    // heavy face's strokes a pixel apart on a row or column the halving
    // skips (the bars of 言 in a black gothic at 10 points) came back as one
    // block, and 計 read 叶. A page row of paper across the whole cell,
    // corner column to corner column, or a page column down it, is such a
    // gap (a pinhole in a stroke crosses no cell) and stays paper. Paper is
    // a pixel on the other side of the middle of the range from the mean of
    // the four ink samples (either polarity).
    bool light_ink = false;
    auto page_paper = [&](int x, int y) {
        const uint8_t* p = bits + (top_down ? y : rows - 1 - y) * stride + 3 * x;
        return (p[0] + p[1] + p[2] >= 383) != light_ink;
    };
    auto clear_thin_gaps = [&](const uint8_t* r0, const uint8_t* r1, int j, int i) {
        const int x0 = i * s, y0 = j * s;
        int sum = 0;
        for (const uint8_t* q : {r0 + 3 * i, r0 + 3 * i + 3, r1 + 3 * i, r1 + 3 * i + 3}) sum += q[0] + q[1] + q[2];
        light_ink = sum >= 4 * 383;
        for (int v = 1; v < s; ++v) {
            bool across = true;
            for (int x = x0; x <= x0 + s && across; ++x) across = page_paper(x, y0 + v);
            if (!across) continue;
            uint8_t* trow = px + static_cast<int64_t>(y0 + v) * rb;
            for (int x = x0; x < x0 + s; ++x) trow[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
        }
        for (int u = 1; u < s; ++u) {
            bool down = true;
            for (int y = y0; y <= y0 + s && down; ++y) down = page_paper(x0 + u, y);
            if (!down) continue;
            const int x = x0 + u;
            for (int y = y0; y < y0 + s; ++y)
                px[static_cast<int64_t>(y) * rb + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
        }
    };
    for (int j = 0; j < ch; ++j) {
        const int y0 = j * s;
        const uint8_t* t0 = px + static_cast<int64_t>(y0) * rb;
        const uint8_t* t1 = t0 + static_cast<int64_t>(s) * rb;
        const uint8_t* r0 = rbits + static_cast<int64_t>(j) * rstride;
        const uint8_t* r1 = r0 + rstride;
        for (int i = 0; i < cw; ++i) {
            const int x0 = i * s, x1 = x0 + s;
            // Most cells lie in paper, their corners' bytes clear.
            if (!(t0[x0 >> 3] | t0[x1 >> 3] | t1[x0 >> 3] | t1[x1 >> 3])) continue;
            const int a = (t0[x0 >> 3] >> (7 - (x0 & 7))) & 1, b = (t0[x1 >> 3] >> (7 - (x1 & 7))) & 1;
            const int c = (t1[x0 >> 3] >> (7 - (x0 & 7))) & 1, d = (t1[x1 >> 3] >> (7 - (x1 & 7))) & 1;
            const int corners = a + b + c + d;
            if (corners == 0) continue;
            if (corners == 4) {
                clear_thin_gaps(r0, r1, j, i);
                continue;
            }
            const uint8_t* ca = r0 + 3 * i;
            const uint8_t* cb = ca + 3;
            const uint8_t* cc = r1 + 3 * i;
            const uint8_t* cd = cc + 3;
            // The pixels of the cell's top edge, left edge and inside; the
            // right and bottom edges are the next cells'.
            for (int v = 0; v < s; ++v) {
                const int y = y0 + v;
                const uint8_t* prow = bits + (top_down ? y : rows - 1 - y) * stride;
                uint8_t* trow = px + static_cast<int64_t>(y) * rb;
                for (int u = v ? 0 : 1; u < s; ++u) {
                    // The samples deciding the pixel, and which of them are ink.
                    const uint8_t* sample[4];
                    int ink[4], n = 0;
                    if (v == 0) {
                        if (a == b) continue;
                        sample[0] = ca, ink[0] = a, sample[1] = cb, ink[1] = b, n = 2;
                    } else if (u == 0) {
                        if (a == c) continue;
                        sample[0] = ca, ink[0] = a, sample[1] = cc, ink[1] = c, n = 2;
                    } else {
                        sample[0] = ca, ink[0] = a, sample[1] = cb, ink[1] = b;
                        sample[2] = cc, ink[2] = c, sample[3] = cd, ink[3] = d, n = 4;
                    }
                    int sum[2][3] = {}, count[2] = {};
                    for (int k = 0; k < n; ++k) {
                        for (int q = 0; q < 3; ++q) sum[ink[k]][q] += sample[k][q];
                        ++count[ink[k]];
                    }
                    const int x = x0 + u;
                    const uint8_t* p = prow + 3 * x;
                    int far[2] = {0, 0};
                    for (int side = 0; side < 2; ++side)
                        for (int q = 0; q < 3; ++q)
                            far[side] += std::abs(p[q] * count[side] - sum[side][q]) * count[1 - side];
                    // Both distances scaled by both counts, so they compare.
                    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                    if (far[1] < far[0])
                        trow[x >> 3] |= bit;
                    else if (far[0] < far[1])
                        trow[x >> 3] &= static_cast<uint8_t>(~bit);
                }
            }
        }
    }
}

int convert_to_text_image(const DocumentImage& input, const void* dib, OcrBitImage* text, TextImgPara* para) {
    *text = OcrBitImage{};
    *para = TextImgPara{};
    if (bmi_palette_count(dib) == 2 && DibDepth(dib) == 1) {
        para->scale = 1;
        if (!bitmap_to_text_image_record(dib, input.resolution, text)) return 1;
        if (!scale_input_to_text_image(input, 1, text)) return 1;
        return 0;
    }
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(dib) + 8, 4);
    uint32_t tw = 0, th = 0, size = 0;
    if (const uint32_t rc = yobl_ocr_ExtractTextPara(static_cast<uint32_t>(input.resolution), static_cast<uint32_t>(width),
                                                     static_cast<uint32_t>(height < 0 ? -height : height), para, &tw,
                                                     &th, &size))
        return static_cast<int>(rc);
    if (th == 0 || size / th > 0xFFFF || th > 0xFFFF) return 1;
    auto* pixels = static_cast<uint8_t*>(OCR_CALLOC(size ? size : 1, 1));
    if (!pixels) return 1;
    if (const uint32_t rc = yobl_ocr_BitmapToTextImg(dib, bmi_bits(dib), 0, *para, pixels)) {
        OCR_FREE(pixels);
        return static_cast<int>(rc);
    }
    const int t = para->scale > 0 ? para->scale : 1;
    text->resolution_rowbytes = static_cast<uint32_t>((input.resolution * t) & 0xFFFF) | (size / th) << 16;
    text->rows = th;
    text->pixels = pixels;
    if (!scale_input_to_text_image(input, t, text)) {
        *text = OcrBitImage{};
        return 1;
    }
    return 0;
}

int read_pattern_properties(const char* path, PatternProperties* out) {
    *out = PatternProperties{};
    FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    char line[301];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '\n' || line[0] == '\r' || line[0] == '#' || line[0] == 0) continue;
        char* eq = std::strchr(line, '=');
        if (!eq) continue;
        const char* value = eq + 1;
        *eq = 0;
        struct Key {
            const char* name;
            int32_t* field;
        };
        const Key keys[] = {{"x1", &out->x1},
                            {"x2", &out->x2},
                            {"y1", &out->y1},
                            {"y2", &out->y2},
                            {"dx1", &out->dx1},
                            {"dx2", &out->dx2},
                            {"dy1", &out->dy1},
                            {"dy2", &out->dy2},
                            {"niblack_area", &out->options.niblack_area},
                            {"niblack_k", nullptr},
                            {"ext_char_likelyhood_th", &out->options.ext_char_likelyhood_th},
                            {"rm_line_likelyhood_th", &out->options.rm_line_likelyhood_th},
                            {"edge_th_for_line_extract", &out->options.edge_th_for_line_extract},
                            {"smoothing_filter", &out->options.smoothing_filter}};
        for (const Key& k : keys) {
            if (std::strncmp(line, k.name, std::strlen(k.name)) != 0) continue;
            if (k.field) *k.field = kwtext::Decimal(value);
            else out->options.niblack_k = std::strtof(value, nullptr);
            break;
        }
    }
    std::fclose(f);
    return 1;
}

int sub_pixel_binary_image(const OcrBitImage& image, int n, OcrBitImage* out) {
    *out = OcrBitImage{};
    const int rb = RowBytes(image), rows = Rows(image);
    const int nrb = rb * n, nrows = rows * n;
    if (n < 1 || nrb > 0xFFFF || nrows > 0xFFFF) return 0x10000;
    auto* pixels = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(nrb) * (nrows > 0 ? nrows : 1), 1));
    if (!pixels) return 0x10001;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = image.pixels + static_cast<size_t>(y) * rb;
        for (int x = 0; x < rb * 8; ++x) {
            if (!(src[x >> 3] & (0x80 >> (x & 7)))) continue;
            for (int dy = 0; dy < n; ++dy) {
                uint8_t* row = pixels + static_cast<size_t>(y * n + dy) * nrb;
                for (int dx = 0; dx < n; ++dx) {
                    const int X = x * n + dx;
                    row[X >> 3] |= static_cast<uint8_t>(0x80 >> (X & 7));
                }
            }
        }
    }
    if (image.exclusion_count & 0xFFFF) {
        const int c = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
        auto* ex = static_cast<OcrBox*>(OCR_MALLOC(static_cast<size_t>(c > 0 ? c : 1) * sizeof(OcrBox)));
        if (!ex) {
            OCR_FREE(pixels);
            return 0x10001;
        }
        for (int i = 0; i < c; ++i) {
            const OcrBox& e = image.exclusions[i];
            ex[i] = OcrBox{static_cast<uint16_t>(e.x1 * n), static_cast<uint16_t>(e.y1 * n),
                           static_cast<uint16_t>(e.x2 * n), static_cast<uint16_t>(e.y2 * n)};
        }
        out->exclusions = ex;
        out->exclusion_count = static_cast<uint32_t>(c);
    }
    out->resolution_rowbytes = static_cast<uint32_t>((Resolution(image) * n) & 0xFFFF) | static_cast<uint32_t>(nrb) << 16;
    out->rows = static_cast<uint32_t>(nrows);
    out->pixels = pixels;
    out->region_start = Pack((image.region_start & 0xFFFF) * n, (image.region_start >> 16) * n);
    out->region_end = Pack((image.region_end & 0xFFFF) * n, (image.region_end >> 16) * n);
    return 0;
}

void paste_pattern_bits(const OcrBitImage& pattern, const OcrBox& box, OcrBitImage* target) {
    const int prb = RowBytes(pattern), prows = Rows(pattern);
    const int trb = RowBytes(*target), trows = Rows(*target);
    auto* dst = const_cast<uint8_t*>(target->pixels);
    for (int y = box.y1; y <= box.y2; ++y) {
        const int py = y - box.y1;
        if (py >= prows || y >= trows) break;
        for (int x = box.x1; x <= box.x2; ++x) {
            const int px = x - box.x1;
            if (px >= prb * 8 || x >= trb * 8) break;
            const bool on = pattern.pixels[static_cast<size_t>(py) * prb + (px >> 3)] & (0x80 >> (px & 7));
            uint8_t& b = dst[static_cast<size_t>(y) * trb + (x >> 3)];
            const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
            b = on ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
        }
    }
}

namespace {

// The request and the estimated output of the form-recognition library.
struct PatternRequest {
    void* dib;
    int32_t resolution;
    int32_t box[4];
    int32_t zero32;
    int16_t zero16;
    int32_t two;
};
struct PatternBoxRecord {
    int32_t corners[8];
};
struct PatternEntry {
    PatternBoxRecord* box;
    void* dib;  // the extracted pattern: a packed 1-bit DIB
    int32_t resolution;
};
struct EstimatedOutput {
    int32_t count;
    PatternEntry* entries;
};

// 1, or 0 out of memory.
int make_pattern_request(PatternRequest* request, const void* dib, uint32_t corner1, uint32_t corner2,
                         int resolution) {
    const int64_t size = bmi_packed_size(dib);
    request->dib = size > 0 ? OCR_MALLOC(static_cast<size_t>(size)) : nullptr;
    if (!request->dib) return 0;
    std::memcpy(request->dib, dib, static_cast<size_t>(size));
    request->resolution = resolution;
    request->box[0] = static_cast<int32_t>(corner1 & 0xFFFF), request->box[1] = static_cast<int32_t>(corner1 >> 16);
    request->box[2] = static_cast<int32_t>(corner2 & 0xFFFF), request->box[3] = static_cast<int32_t>(corner2 >> 16);
    request->zero32 = 0;
    request->zero16 = 0;
    request->two = 2;
    return 1;
}

}  // namespace

int extract_text_pattern_image(const void* dib, int resolution, const OcrBitImage& text, const TextImgPara& para,
                               OcrBitImage* pattern) {
    *pattern = OcrBitImage{};
    const size_t bytes = static_cast<size_t>(RowBytes(text)) * Rows(text);
    auto* pixels = static_cast<uint8_t*>(OCR_MALLOC(bytes ? bytes : 1));
    if (!pixels) return 0x10001;
    if (bytes) std::memcpy(pixels, text.pixels, bytes);
    *pattern = text;
    pattern->pixels = pixels;
    pattern->exclusions = nullptr;
    const int nex = static_cast<int16_t>(text.exclusion_count & 0xFFFF);
    if (nex > 0 && text.exclusions) {
        auto* ex = static_cast<OcrBox*>(OCR_MALLOC(static_cast<size_t>(nex) * sizeof(OcrBox)));
        if (!ex) {
            free_image_records(pattern, nullptr);
            return 0x10001;
        }
        std::memcpy(ex, text.exclusions, static_cast<size_t>(nex) * sizeof(OcrBox));
        pattern->exclusions = ex;
    }
    // Nothing is redrawn without the settings file, so the page is labelled
    // only when it is there.
    PatternProperties props{};
    if (!read_pattern_properties("form_demo.properties2", &props)) return 0;
    LabelRect* boxes = nullptr;
    uint16_t count = 0;
    int rc = LabelBoxes(text, &boxes, &count);
    if (rc == 8) return 0;
    if (rc) {
        uint32_t status = static_cast<uint32_t>(rc);
        free_image_records(pattern, nullptr);
        return static_cast<int>(merge_error_code(&status, 0x20000));
    }
    kwtext::Held hold(boxes);
    const int t = para.scale > 0 ? para.scale : 1;
    for (uint16_t i = 0; i < count; ++i) {
        const int x1 = boxes[i].x1 / t, y1 = boxes[i].y1 / t, x2 = boxes[i].x2 / t, y2 = boxes[i].y2 / t;
        const int w = x2 - x1, h = y2 - y1, cx = x1 + w / 2, cy = y1 + h / 2;
        if (!(props.dx1 <= w && w <= props.dx2 && props.dy1 <= h && h <= props.dy2 && props.x1 <= cx &&
              cx <= props.x2 && props.y1 <= cy && cy <= props.y2))
            continue;
        PatternRequest request{};
        if (!make_pattern_request(&request, dib, Pack(x1, y1), Pack(x2, y2), resolution)) {
            free_image_records(pattern, nullptr);
            return 0x10001;
        }
        PatternBoxRecord box_record{{x2, y1, x1, y1, x2, y2, x1, y2}};
        PatternEntry entry{&box_record, nullptr, 0};
        EstimatedOutput output{1, &entry};
        const int called = call_ExtractTextPattern(reinterpret_cast<uintptr_t>(&request), 0,
                                                   reinterpret_cast<uintptr_t>(&props.options),
                                                   reinterpret_cast<uintptr_t>(&output));
        OCR_FREE(request.dib);
        rc = 0;
        if (called == 0 && entry.dib && DibDepth(entry.dib) == 1) {
            int32_t pw = 0, ph = 0;
            std::memcpy(&pw, static_cast<const uint8_t*>(entry.dib) + 4, 4);
            std::memcpy(&ph, static_cast<const uint8_t*>(entry.dib) + 8, 4);
            const int64_t stride = bmi_stride(entry.dib);
            const OcrBitImage got{static_cast<uint32_t>(entry.resolution & 0xFFFF) | static_cast<uint32_t>(stride) << 16,
                                  static_cast<uint32_t>(ph < 0 ? -ph : ph), bmi_bits(entry.dib), 0, 0, nullptr, 0};
            OcrBitImage big{};
            rc = sub_pixel_binary_image(got, t, &big);
            if (!rc) {
                paste_pattern_bits(big, OcrBox{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2}, pattern);
                free_image_records(&big, nullptr);
            }
        }
        call_FreeEstimatedOutput(&output);
        if (rc) {
            free_image_records(pattern, nullptr);
            return rc;
        }
    }
    return 0;
}

uint16_t filter_label_sizes(LabelRect* boxes, uint16_t count, int minimum, int maximum) {
    uint16_t n = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const int w = boxes[i].x2 - boxes[i].x1 + 1, h = boxes[i].y2 - boxes[i].y1 + 1;
        if (w >= maximum || h >= maximum || (w <= minimum && h <= minimum)) continue;
        boxes[n] = boxes[i];
        boxes[n].id = static_cast<uint16_t>(n + 1);
        ++n;
    }
    return n;
}

uint16_t merge_close_labels(LabelRect* boxes, uint16_t count, int dx, int dy) {
    for (uint16_t i = 0; i < count; ++i) boxes[i].spare32 = 0;
    for (bool merged = true; merged;) {
        merged = false;
        for (uint16_t i = 0; i < count; ++i) {
            if (boxes[i].spare32) continue;
            for (uint16_t j = static_cast<uint16_t>(i + 1); j < count; ++j) {
                if (boxes[j].spare32) continue;
                LabelRect& a = boxes[i];
                const LabelRect& b = boxes[j];
                if (b.x1 <= a.x2 + dx && a.x1 <= b.x2 + dx && b.y1 <= a.y2 + dy && a.y1 <= b.y2 + dy) {
                    a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1);
                    a.x2 = std::max(a.x2, b.x2), a.y2 = std::max(a.y2, b.y2);
                    boxes[j].spare32 = 1;
                    merged = true;
                }
            }
        }
    }
    uint16_t n = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (boxes[i].spare32) continue;
        boxes[n] = boxes[i];
        boxes[n].id = static_cast<uint16_t>(n + 1);
        ++n;
    }
    return n;
}

namespace {

// One phase of merge_near_labels on the working list; false without memory.
bool NearPhase(kwtext::TrackedList<LabelRect>& w, int d, bool vertical) {
    for (;;) {
        const size_t before = w.size();
        if (before < 2) return true;
        kwtext::TrackedList<int32_t> nearest, dist;
        if (!nearest.Reserve(before) || !dist.Reserve(before)) return false;
        for (size_t i = 0; i < before; ++i) nearest.Push(-1), dist.Push(0);
        for (size_t i = 0; i < before; ++i)
            for (size_t j = i + 1; j < before; ++j) {
                const LabelRect& a = w[i];
                const LabelRect& b = w[j];
                const bool across = vertical ? (a.x1 <= b.x2 && b.x1 <= a.x2) : (a.y1 <= b.y2 && b.y1 <= a.y2);
                if (!across) continue;
                if (a.x2 > b.x1 + d || b.x2 > a.x1 + d || a.y2 > b.y1 + d || b.y2 > a.y1 + d) continue;
                int32_t gap = vertical ? std::max(static_cast<int>(b.y1) - a.y2, static_cast<int>(a.y1) - b.y2)
                                       : std::max(static_cast<int>(b.x1) - a.x2, static_cast<int>(a.x1) - b.x2);
                if (gap < 0) gap = 0;
                if (nearest[i] < 0 || gap < dist[i]) nearest[i] = static_cast<int32_t>(j), dist[i] = gap;
                if (nearest[j] < 0 || gap < dist[j]) nearest[j] = static_cast<int32_t>(i), dist[j] = gap;
            }
        for (size_t i = 0; i < before; ++i) w[i].spare32 = 0;
        for (size_t i = 0; i < before; ++i) {
            const int32_t j = nearest[i];
            if (j < 0 || static_cast<size_t>(j) < i || nearest[j] != static_cast<int32_t>(i) || w[i].spare32 ||
                w[j].spare32)
                continue;
            LabelRect& a = w[i];
            const LabelRect& b = w[j];
            a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1);
            a.x2 = std::max(a.x2, b.x2), a.y2 = std::max(a.y2, b.y2);
            w[j].spare32 = 1;
        }
        size_t n = 0;
        for (size_t i = 0; i < before; ++i)
            if (!w[i].spare32) w[n++] = w[i];
        // Nested boxes are united as well.
        auto* merged = static_cast<LabelRect*>(OCR_CALLOC(n ? n : 1, sizeof(LabelRect)));
        uint16_t m = 0;
        if (!merged || nest2d_merge_nested(w.data(), static_cast<uint16_t>(n), &merged, &m)) {
            OCR_FREE(merged);
            return false;
        }
        w.Clear();
        for (uint16_t i = 0; i < m; ++i) w.Push(merged[i]);
        OCR_FREE(merged);
        if (w.size() >= before) return true;
    }
}

}  // namespace

int merge_near_labels(LabelRect** boxes, uint16_t* count, int d) {
    kwtext::TrackedList<LabelRect> w;
    if (!w.Reserve(*count ? *count : 1)) return 0x10001;
    for (uint16_t i = 0; i < *count; ++i) w.Push((*boxes)[i]);
    if (!NearPhase(w, d, true) || !NearPhase(w, d, false)) return 0x10001;
    kwtext::TrackedList<LabelRect> extra;
    for (size_t i = 0; i < w.size(); ++i) {
        bool same = false;
        for (uint16_t j = 0; j < *count && !same; ++j) {
            const LabelRect& b = (*boxes)[j];
            same = b.x1 == w[i].x1 && b.y1 == w[i].y1 && b.x2 == w[i].x2 && b.y2 == w[i].y2;
        }
        if (!same && !extra.Push(w[i])) return 0x10001;
    }
    if (extra.size() == 0) return 0;
    const size_t total = *count + extra.size();
    if (total > 0xFFFF) return 0;
    auto* grown = static_cast<LabelRect*>(OCR_REALLOC(*boxes, total * sizeof(LabelRect)));
    if (!grown) return 0x10001;
    for (size_t i = 0; i < extra.size(); ++i) {
        grown[*count + i] = extra[i];
        grown[*count + i].id = static_cast<uint16_t>(*count + i + 1);
    }
    *boxes = grown;
    *count = static_cast<uint16_t>(total);
    return 0;
}

namespace {

// Whether a box read first as a mark of a small letter's shape has that
// letter next among its later candidates, past marks of the same shape only
// and within twice the first distance: a condensed grotesque's r, its arm a
// short square stub, reads as the corner brackets ("｢", "『", "「" before
// "r"), and its n, two stems under a flat shoulder, as the parallel lines
// ("∥" before "n").
bool SmallLetterReadAsMark(const OcrCharResult& r) {
    const auto corner = [](uint16_t w) { return w == 0xA2 || w == 0x8175 || w == 0x8177; };
    const uint16_t first = r.candidates[0].code;
    const bool bracket = corner(first), parallel = first == 0x8161;
    if ((!bracket && !parallel) || r.candidates[0].distance == 0) return false;
    const uint32_t limit = 2u * r.candidates[0].distance;
    for (int q = 1; q < 10 && r.candidates[q].code; ++q) {
        if (r.candidates[q].distance > limit) return false;
        const uint16_t v = r.candidates[q].code;
        if (bracket ? corner(v) : v == first) continue;
        return to_fullwidth_char(v) == (bracket ? 0x8292 : 0x828E);
    }
    return false;
}

bool NumberPunctuation(uint16_t code) {
    const uint16_t w = to_fullwidth_char(code);
    // A hyphen is often read first as a long bar or a dash (ー, ｰ, ―, ‐),
    // the hyphen itself a later candidate, which the number segmentation
    // reads: in a gothic face at 12 points "03-4755-3650" gave its hyphens
    // as ｰ and ー, one 23 and one 21 pixels wide, and the narrower was lost.
    // Or as a low line (_, ＿): a mincho face's hyphen at 12 points, 19 by 3
    // pixels at the middle of its digits, read "_" first and "-" second.
    return w == 0x8143 || w == ',' || w == 0x8144 || w == '.' || w == 0x817C || w == '-' || w == 0x815B ||
           w == 0x00B0 || w == 0x815C || w == 0x815D || w == 0x8151 || w == '_';
}

// A zero read first as a round letter or ring (O, o, either width, or ○),
// the zero among its later readings.
bool ZeroReadRound(const OcrCharResult& r) {
    const uint16_t w = to_fullwidth_char(r.candidates[0].code);
    if (w != 0x826E && w != 0x828F && w != 0x819B) return false;
    for (int k = 1; k < 10; ++k)
        if (to_fullwidth_char(r.candidates[k].code) == 0x824F) return true;
    return false;
}

// A character with ink: a character code with a box (spaces and line ends
// have none).
bool is_inked_char(const OcrCharResult& c) {
    return char_code_kind(c.candidates[0].code) == 1 && c.box.x2 > c.box.x1;
}

// The nearest inked characters on either side of chars[i] (*before, *after);
// false where the line's start or end comes first.
bool inked_neighbours(const OcrCharResult* chars, uint32_t count, uint32_t i, uint32_t* before, uint32_t* after) {
    uint32_t b = i, a = i + 1;
    while (b > 0 && !is_inked_char(chars[b - 1])) --b;
    while (a < count && !is_inked_char(chars[a])) ++a;
    if (b == 0 || a >= count) return false;
    *before = b - 1;
    *after = a;
    return true;
}

// A narrow face's hyphen is short: on the keyword page of a condensed sans
// face at 10 points it comes to 7 or 8 by 5 pixels of the text image where
// the halving takes three or four of its columns (9 by 5 where it takes
// five), and the line recogniser reads it first as a middle dot ("･", then
// ".", "．", "・"), the hyphen fifth; in a bold narrow face at 12 points, a
// bar 10 by 7 pixels with a pixel jutting out at each corner of the text
// image, it reads as a kanji or a middle dot, the hyphen nowhere among the
// candidates. It was dropped as a small mark that is no number's, and the
// date or phone number read without it ("2023-12-09" read "2023-1209"). A
// middle dot is as high as it is wide, and a point sits on its neighbours'
// feet. A mark of a line that is wider than high and stands above the feet
// of the characters on both sides of it by its own height at least is taken
// as a hyphen when it is read first as a middle dot with a hyphen among its
// candidates (the hyphen goes first, the others keep their order after it),
// or else, not read first as a hyphen, when it is a bar of ink (three
// quarters of its box, inside its top and bottom rows) no higher than a
// third of the digits on both sides of it (read so through one of their
// first four readings) and clear of their tops by its own height as well
// (the hyphen goes first, before the recogniser's readings: a bar between
// digits, off their feet, is no point or comma). This departs from the
// character records, which keep the recogniser's reading.
void hyphen_misread(const OcrBitImage& image, OcrCharResult* chars, uint32_t count, uint32_t i) {
    OcrCharResult& m = chars[i];
    if (char_code_kind(m.candidates[0].code) != 1) return;
    const int w = m.box.x2 - m.box.x1 + 1, h = m.box.y2 - m.box.y1 + 1;
    if (w <= h) return;
    // The characters on either side (spaces and line ends have no box).
    uint32_t before = 0, after = 0;
    if (!inked_neighbours(chars, count, i, &before, &after)) return;
    const OcrBox& a = chars[before].box;
    const OcrBox& b = chars[after].box;
    if (m.box.y2 + h > std::min(a.y2, b.y2)) return;
    if (to_fullwidth_char(m.candidates[0].code) == 0x8145) {
        for (int k = 1; k < 10 && m.candidates[k].code; ++k) {
            if (to_fullwidth_char(m.candidates[k].code) != 0x817C) continue;
            const OcrCandidate hyphen = m.candidates[k];
            std::memmove(m.candidates + 1, m.candidates, static_cast<size_t>(k) * sizeof(OcrCandidate));
            m.candidates[0] = hyphen;
            return;
        }
    }
    if (to_fullwidth_char(m.candidates[0].code) == 0x817C) return;
    // A digit through one of its first four readings, as the number
    // segmentation admits it (a zero read "O", "o", then "0").
    auto digit = [](const OcrCharResult& c) {
        for (int k = 0; k < 4; ++k)
            if (is_digit_code(to_fullwidth_char(c.candidates[k].code))) return true;
        return false;
    };
    if (!digit(chars[before]) || !digit(chars[after])) return;
    const int digits = std::min(a.y2 - a.y1 + 1, b.y2 - b.y1 + 1);
    if (3 * h > digits || m.box.y1 < std::max(a.y1, b.y1) + h) return;
    const int rows = Rows(image), row_bytes = RowBytes(image);
    if (m.box.y2 >= rows || m.box.x2 >= 8 * row_bytes) return;
    // The bar's ink is counted inside its top and bottom rows where it has
    // three rows or more: the text image juts a pixel out above and below
    // each end of a bar (a monospaced slab face's hyphen at 12 points, three
    // rows of 27 pixels, comes to 27 by 5 with four-pixel knobs at its ends,
    // 97 of 135 pixels ink), and the whole box missed three quarters; that
    // hyphen read "ｰ", "ー", "一", "_", the hyphen fifth, and every date and
    // phone number of the face lost its hyphens ("2026-07-03" read
    // "20260703").
    const int top = h >= 3 ? m.box.y1 + 1 : m.box.y1, bottom = h >= 3 ? m.box.y2 - 1 : m.box.y2;
    int ink = 0;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* r = image.pixels + static_cast<size_t>(y) * static_cast<size_t>(row_bytes);
        for (int x = m.box.x1; x <= m.box.x2; ++x) ink += (r[x >> 3] >> (7 - (x & 7))) & 1;
    }
    if (4 * ink < 3 * w * (bottom - top + 1)) return;
    std::memmove(m.candidates + 1, m.candidates, 9 * sizeof(OcrCandidate));
    m.candidates[0] = OcrCandidate{'-', m.candidates[1].distance};
}

// A sum's comma whose tail the halving thinned: in a humanist serif face at
// 9 points it comes to 7 by 10 pixels of the text image, its head on the
// digits' feet and its tail 5 pixels below them, and the line recogniser
// reads it ".", with no comma among its candidates, so the sum read with a
// point ("25,338" read "25.338"). A mark read first as a point, with no
// comma among its candidates, that is higher than wide, stands between two
// digits of its line (read so through one of their first four readings, as
// the number segmentation admits them), reaches below the feet of both by a
// third of its height at least and begins below their middles, is read
// first as a comma (the comma goes first, the recogniser's readings after
// it); a point sits on its digits' line. This departs from the character
// records, which keep the recogniser's reading.
void comma_misread(OcrCharResult* chars, uint32_t count, uint32_t i) {
    OcrCharResult& m = chars[i];
    const uint16_t first = to_fullwidth_char(m.candidates[0].code);
    if (first != 0x8144 && first != '.') return;
    const int w = m.box.x2 - m.box.x1 + 1, h = m.box.y2 - m.box.y1 + 1;
    if (w >= h) return;
    for (int k = 1; k < 10 && m.candidates[k].code; ++k) {
        const uint16_t c = to_fullwidth_char(m.candidates[k].code);
        if (c == 0x8143 || c == ',') return;
    }
    uint32_t before = 0, after = 0;
    if (!inked_neighbours(chars, count, i, &before, &after)) return;
    auto digit = [](const OcrCharResult& c) {
        for (int k = 0; k < 4; ++k)
            if (is_digit_code(to_fullwidth_char(c.candidates[k].code))) return true;
        return false;
    };
    if (!digit(chars[before]) || !digit(chars[after])) return;
    const OcrBox& a = chars[before].box;
    const OcrBox& b = chars[after].box;
    if (3 * (m.box.y2 - std::max(a.y2, b.y2)) < h) return;
    if (2 * m.box.y1 <= std::max(a.y1 + a.y2, b.y1 + b.y2)) return;
    std::memmove(m.candidates + 1, m.candidates, 9 * sizeof(OcrCandidate));
    m.candidates[0] = OcrCandidate{',', m.candidates[1].distance};
}

// The column of the middle half of a mark's box with the least ink (the
// nearest the middle among equals), where two characters read as one mark
// part; -1 where the box leaves the image.
int least_ink_column(const OcrBitImage& image, const OcrBox& box) {
    const int rows = Rows(image), row_bytes = RowBytes(image);
    if (box.y2 >= rows || box.x2 >= 8 * row_bytes) return -1;
    const int w = box.x2 - box.x1 + 1, centre = box.x1 + w / 2;
    int best = -1, best_ink = 0;
    for (int x = box.x1 + w / 4; x <= box.x2 - w / 4; ++x) {
        int ink = 0;
        for (int y = box.y1; y <= box.y2; ++y)
            ink += (image.pixels[static_cast<size_t>(y) * static_cast<size_t>(row_bytes) + (x >> 3)] >> (7 - (x & 7))) & 1;
        if (best < 0 || ink < best_ink || (ink == best_ink && std::abs(x - centre) < std::abs(best - centre)))
            best = x, best_ink = ink;
    }
    return best;
}

// Two zeros of a mincho face at 11 and 12 points stand a few pixels apart on
// the page but touch on the half-resolution text image, and the line
// recogniser reads the pair as one mark, "∞" first with no digit among its
// candidates: the number lost both ("15890098" read "158998", "78,005" read
// "78,5"). A mark read first as "∞" that is as tall as a digit beside it
// (within a quarter; a digit through one of its first four readings, as the
// number segmentation admits it), no narrower than high and no wider than
// twice its height, with a digit, a comma, point or hyphen, a space or the
// line's end on its other side, is two zeros; a letter "m" read so has
// letters on both sides. The column of the middle half of its box with the
// least ink (the paper between the two rings) is returned, where the mark
// is cut in two, or -1. This departs from the character records, which keep
// the recogniser's segmentation.
int double_zero_cut(const OcrBitImage& image, const OcrCharResult* chars, uint32_t count, uint32_t i) {
    const OcrCharResult& m = chars[i];
    if (to_fullwidth_char(m.candidates[0].code) != 0x8187) return -1;
    const int w = m.box.x2 - m.box.x1 + 1, h = m.box.y2 - m.box.y1 + 1;
    if (w < h || w > 2 * h) return -1;
    auto inked = [&](uint32_t k) { return is_inked_char(chars[k]); };
    auto digit = [&](const OcrCharResult& c) {
        const int dh = c.box.y2 - c.box.y1 + 1;
        if (4 * dh < 3 * h || 4 * h < 3 * dh) return false;
        for (int k = 0; k < 4; ++k)
            if (is_digit_code(to_fullwidth_char(c.candidates[k].code))) return true;
        return false;
    };
    // The nearest inked character on one side, or null where a space or the
    // line's end comes first.
    auto side = [&](bool right) -> const OcrCharResult* {
        if (right) return i + 1 < count && inked(i + 1) ? &chars[i + 1] : nullptr;
        return i > 0 && inked(i - 1) ? &chars[i - 1] : nullptr;
    };
    const OcrCharResult* l = side(false);
    const OcrCharResult* r = side(true);
    if (!(l && digit(*l)) && !(r && digit(*r))) return -1;
    for (const OcrCharResult* n : {l, r})
        if (n && !digit(*n) && !NumberPunctuation(n->candidates[0].code)) return -1;
    return least_ink_column(image, m.box);
}

// Two digits of a light gothic at 10 points stand a pixel or two apart on
// the page but touch on the half-resolution text image (a 4's bar reaching
// the next 4's slant in M+ 1 ExtraLight), and the line recogniser reads the
// pair as one kanji with no digit among its first candidates: the number
// lost both ("487449" read "4879", "72448" read "728"). A mark read first
// as no digit, letter or mark of a number, no taller than a digit beside it
// by an eighth nor shorter by a quarter (a digit through one of its first
// four readings; a kanji stands taller), one and a half to three times that
// digit's width, with a digit, a comma, point or hyphen, a space or the
// line's end on its other side, may be two digits: the column where the
// mark is cut and each half read on its own is returned, or -1. This
// departs from the character records, which keep the recogniser's
// segmentation; the halves are taken only where both read a digit first.
int digit_pair_cut(const OcrBitImage& image, const OcrCharResult* chars, uint32_t count, uint32_t i) {
    const OcrCharResult& m = chars[i];
    const uint16_t first = to_fullwidth_char(m.candidates[0].code);
    if (is_digit_code(first) || is_latin_code(first) || NumberPunctuation(m.candidates[0].code) || !is_inked_char(m))
        return -1;
    const int w = m.box.x2 - m.box.x1 + 1, h = m.box.y2 - m.box.y1 + 1;
    auto digit = [](const OcrCharResult& c) {
        for (int k = 0; k < 4; ++k)
            if (is_digit_code(to_fullwidth_char(c.candidates[k].code))) return true;
        return false;
    };
    // A digit of the mark's height that two of would make its width.
    auto pair_of = [&](const OcrCharResult& c) {
        const int dh = c.box.y2 - c.box.y1 + 1, dw = c.box.x2 - c.box.x1 + 1;
        return digit(c) && 8 * h <= 9 * dh && 4 * h >= 3 * dh && 2 * w >= 3 * dw && w <= 3 * dw;
    };
    const OcrCharResult* l = i > 0 && is_inked_char(chars[i - 1]) ? &chars[i - 1] : nullptr;
    const OcrCharResult* r = i + 1 < count && is_inked_char(chars[i + 1]) ? &chars[i + 1] : nullptr;
    if (!(l && pair_of(*l)) && !(r && pair_of(*r))) return -1;
    for (const OcrCharResult* n : {l, r})
        if (n && !digit(*n) && !NumberPunctuation(n->candidates[0].code)) return -1;
    return least_ink_column(image, m.box);
}

struct Recogniser {
    const OcrBitImage& image;
    uint32_t mode;
    uint32_t category;
    const uint16_t* words;
    uint32_t word_count;
    int min_size;
    kwtext::TrackedList<DocChar*>& made;
    // The characters of `made` kept only as short figures (see Line).
    kwtext::TrackedList<uint32_t>& short_figures;

    bool Big(const OcrBox& b) const { return b.x2 - b.x1 + 1 > min_size || b.y2 - b.y1 + 1 > min_size; }

    // digit_height: the shortest digit of the line taller than the size
    // limit; latin_height: the tallest letter or digit of the line taller
    // than the size limit (both 0 when there is none, or out of a line).
    bool Add(const OcrCharResult& r, bool in_line, int digit_height = 0, int latin_height = 0, bool short_line = false) {
        if (char_code_kind(r.candidates[0].code) != 1) return true;
        // A hyphen, comma or point of a line is kept whatever its size: the
        // number segmentation admits these without a size limit, and the
        // size limit would drop every one of them (a hyphen is far lower
        // and narrower than a character).
        // A digit of a line within two pixels of the shortest digit of the
        // line taller than the size limit is kept too: at 9 points an old-style
        // face's figures stand 22 and 23 pixels high on the text image (a 9
        // with its tail 25), against a limit of more than 22, so the 1s, 7s
        // and 9s dropped out of their numbers ("6918201" read "69820",
        // "9,023,014" read ",023,04", "479,574" read "479,54"). A
        // departure from the size limit; a small letter read as a digit
        // (an o read "0") is shorter by far and is not kept by this rule.
        const uint16_t first = to_fullwidth_char(r.candidates[0].code);
        const int height = r.box.y2 - r.box.y1 + 1;
        // On a line of short figures (see Line) a zero read first as a round
        // letter counts as a digit here: in a humanist sans whose figures
        // stand a fifth above its x-height, the zero after a hyphen or at a
        // group's start reads "Ｏ", "O", "0", and alone under the limit it
        // was dropped ("2020-01-08" read "2020-1-8"). The number
        // segmentation then reads it as the zero beside its digits only.
        const bool digit = in_line && digit_height > 0 && (is_digit_code(first) || (short_line && ZeroReadRound(r))) &&
                           height + 2 >= digit_height;
        // A letter or digit of a line at least half as high as the line's
        // tallest letter or digit past the size limit is kept too: the limit
        // (30/400 inch, 22 pixels on the text image of a 300 dpi page) is
        // above the x-height of a Latin face at 10 and 11 points (19 pixels
        // in a Times-like face), so a, e, n, r, s, u, an old-style face's 0,
        // 1 and 2, never reached the page's characters and its company names
        // and figures were read as their tall letters ("KigbidgPpMill"). A
        // departure from the size limit; Japanese characters stand far above
        // it, and a line without a tall letter or digit keeps none of them.
        // So is a small letter read first as a mark of its shape
        // (SmallLetterReadAsMark): a condensed face's r and n at 10 points stood
        // under the limit, and its company names lost them.
        const bool small_latin = in_line && latin_height > 0 &&
                                 (is_latin_code(first) || is_digit_code(first) || SmallLetterReadAsMark(r)) &&
                                 2 * height >= latin_height;
        if (!Big(r.box) && !digit && !small_latin && !(in_line && NumberPunctuation(r.candidates[0].code)))
            return true;
        auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        if (!c) return false;
        std::memcpy(c->result, r.candidates, sizeof c->result);
        c->result_word = static_cast<uint32_t>(r.confidence);
        c->box = r.box;
        c->extent_box = r.second_box;
        if (!made.Push(c)) {
            OCR_FREE(c);
            return false;
        }
        if (short_line && !Big(r.box) && !small_latin && !NumberPunctuation(r.candidates[0].code) &&
            !short_figures.Push(static_cast<uint32_t>(made.size() - 1)))
            return false;
        return true;
    }

    OcrBitImage Window(const LabelRect& b) const {
        OcrBitImage w = image;
        w.region_start = Pack(b.x1, b.y1);
        w.region_end = Pack(b.x2, b.y2);
        w.exclusions = nullptr;
        w.exclusion_count = 0;
        return w;
    }

    // A box read as a line: 0, or the result fetch's code (a failed
    // recognition skips the box).
    uint32_t Line(const LabelRect& b) {
        OcrTextCounts counts{};
        if (run_text_request(text_request_args(Window(b), mode, category, 0, nullptr, &counts, words, word_count)))
            return 0;
        OcrResultSet set{};
        if (alloc_result_arrays(counts, &set) != 1) return 0x10001;
        const uint32_t rc = take_pending_result(&set);
        if (rc) {
            free_result_buffers(&set, nullptr);
            return rc;
        }
        for (uint32_t i = 0; i < set.char_count; ++i) hyphen_misread(image, set.chars, set.char_count, i);
        for (uint32_t i = 0; i < set.char_count; ++i) comma_misread(set.chars, set.char_count, i);
        // The shortest digit of the line that passes the size limit by its
        // height, and the tallest letter or digit that passes it by its
        // height (see Add).
        int digit_height = 0, latin_height = 0;
        for (uint32_t i = 0; i < set.char_count; ++i) {
            const OcrCharResult& q = set.chars[i];
            const uint16_t first = to_fullwidth_char(q.candidates[0].code);
            const int h = q.box.y2 - q.box.y1 + 1;
            if (h > min_size && is_digit_code(first) && (digit_height == 0 || h < digit_height)) digit_height = h;
            if (h > min_size && (is_latin_code(first) || is_digit_code(first)))
                latin_height = std::max(latin_height, h);
        }
        // A line whose figures all stand under the size limit, with no letter
        // or digit past it: a face whose figures are short (a little over its
        // x-height) at 10 points sets them 20-22 pixels high on the text image
        // against a limit of 22, and a number or date of them alone on its
        // line lost every figure, its commas and hyphens kept ("2,121" read
        // ",", "2020-01-10" read "--"). Where the line holds two digits or
        // more at least two thirds of the limit high, the tallest of them
        // stands for the line's shortest digit past the limit, so that the
        // digit rule of Add keeps them. A speck is shorter, and a lone digit
        // (a small letter read as one) is not kept. Such figures stay only
        // beside a label the page keeps (see KeepShortFigures).
        bool short_line = false;
        if (digit_height == 0 && latin_height == 0) {
            int figures = 0, tallest = 0;
            for (uint32_t i = 0; i < set.char_count; ++i) {
                const OcrCharResult& q = set.chars[i];
                const int h = q.box.y2 - q.box.y1 + 1;
                if (3 * h < 2 * min_size || !is_digit_code(to_fullwidth_char(q.candidates[0].code))) continue;
                ++figures;
                tallest = std::max(tallest, h);
            }
            if (figures >= 2) digit_height = tallest, short_line = true;
        }
        for (uint32_t i = 0; i < set.char_count; ++i) {
            bool ok = true;
            const int cut = double_zero_cut(image, set.chars, set.char_count, i);
            const int pair = cut < 0 ? digit_pair_cut(image, set.chars, set.char_count, i) : -1;
            OcrCharResult halves[2]{};
            const bool split = pair >= 0 && ReadHalves(b, set.chars[i], pair, halves);
            if (split) {
                ok = Add(halves[0], true, digit_height, latin_height, short_line) &&
                     Add(halves[1], true, digit_height, latin_height, short_line);
            } else if (cut < 0) {
                ok = Add(set.chars[i], true, digit_height, latin_height, short_line);
            } else {
                // Each half reads "0" first, the recogniser's readings after it.
                OcrCharResult zero = set.chars[i];
                std::memmove(zero.candidates + 1, zero.candidates, 9 * sizeof(OcrCandidate));
                zero.candidates[0] = OcrCandidate{'0', zero.candidates[1].distance};
                OcrCharResult left = zero, right = zero;
                left.box.x2 = static_cast<uint16_t>(cut - 1);
                right.box.x1 = static_cast<uint16_t>(cut + 1);
                left.second_box = left.box;
                right.second_box = right.box;
                ok = Add(left, true) && Add(right, true);
            }
            if (!ok) {
                free_result_buffers(&set, nullptr);
                return 0x10001;
            }
        }
        free_result_buffers(&set, nullptr);
        return 0;
    }

    // The two halves of a mark cut at column `cut` (digit_pair_cut), each
    // read on its own within the line's box; true where both read a digit
    // first, the halves then in out[0] and out[1].
    bool ReadHalves(const LabelRect& line, const OcrCharResult& m, int cut, OcrCharResult out[2]) {
        const OcrBox parts[2] = {{m.box.x1, m.box.y1, static_cast<uint16_t>(cut - 1), m.box.y2},
                                 {static_cast<uint16_t>(cut + 1), m.box.y1, m.box.x2, m.box.y2}};
        for (int k = 0; k < 2; ++k) {
            OcrCandidate candidates[10]{};
            OcrCharRequest request{10, candidates, 0, {}, {}};
            if (run_char_driver(CharDriverArgs{Window(line), mode, category, &parts[k], &request, words, word_count, 1,
                                               nullptr}))
                return false;
            if (!is_digit_code(to_fullwidth_char(candidates[0].code))) return false;
            out[k] = m;
            std::memcpy(out[k].candidates, candidates, sizeof candidates);
            out[k].confidence = request.confidence;
            out[k].box = parts[k];
            out[k].second_box = parts[k];
        }
        return true;
    }

    uint32_t Char(const LabelRect& b) {
        OcrCandidate candidates[10]{};
        OcrCharRequest request{10, candidates, 0, {}, {}};
        const OcrBox box{b.x1, b.y1, b.x2, b.y2};
        if (const uint32_t rc =
                run_char_driver(CharDriverArgs{Window(b), mode, category, &box, &request, words, word_count, 1, nullptr}))
            return rc;
        OcrCharResult r{};
        std::memcpy(r.candidates, candidates, sizeof candidates);
        r.confidence = request.confidence;
        r.box = request.char_box;
        r.second_box = request.char_box;
        return Add(r, false) ? 0 : 0x10001;
    }
};

// Whether a short figure (kept by the short-figure rule of Recogniser::Line)
// stands beside a label the page keeps: a letter, kana or kanji past the
// size limit on its row to its left, or above it within `reach` (a quarter
// inch), begun no more than a reach right of the figure (a label's first
// letter may read as a mark: Eurofurence's O of "ORDER" reads as a ring) and
// ended within four reaches of it. A page drawn so small that its labels fall under the limit
// as well (a sans at 7 points, its capitals as high as its figures) keeps
// no label for the figures, and a title's word then took them (the English
// order form's "PURCHASE ORDER" filled its left-out ORDER with a date).
bool BesideAKeptLabel(const kwtext::TrackedList<DocChar*>& made, const kwtext::TrackedList<uint8_t>& flags, size_t f,
                      int min_size, int reach) {
    const OcrBox& b = made[f]->box;
    for (size_t k = 0; k < made.size(); ++k) {
        if (flags[k]) continue;
        const OcrBox& c = made[k]->box;
        if (c.y2 - c.y1 + 1 <= min_size) continue;
        const uint16_t w = to_fullwidth_char(made[k]->result[0]);
        if (!is_latin_code(w) && !is_hiragana_code(w) && !is_katakana_code(w) && !is_kanji_code(w)) continue;
        const bool row = c.y1 <= b.y2 && b.y1 <= c.y2 && c.x2 < b.x1;
        const bool above = c.y2 < b.y1 && b.y1 - c.y2 <= reach && c.x1 <= b.x2 + reach && b.x1 <= c.x2 + 4 * reach;
        if (row || above) return true;
    }
    return false;
}

// Drops the short figures that stand beside no kept label from `made`,
// releasing them, with the boxes' ends in `line_ends` moved to match. False
// without memory (nothing dropped).
bool KeepShortFigures(kwtext::TrackedList<DocChar*>& made, const kwtext::TrackedList<uint32_t>& short_figures,
                      kwtext::TrackedList<uint32_t>& line_ends, int min_size, int reach) {
    // Per character: 1 a short figure, 3 a short figure to drop.
    kwtext::TrackedList<uint8_t> flags;
    if (!flags.Reserve(made.size())) return false;
    for (size_t k = 0; k < made.size(); ++k) flags.Push(0);
    for (size_t i = 0; i < short_figures.size(); ++i) flags[short_figures[i]] = 1;
    for (size_t i = 0; i < short_figures.size(); ++i) {
        const size_t f = short_figures[i];
        if (!BesideAKeptLabel(made, flags, f, min_size, reach)) flags[f] = 3;
    }
    size_t n = 0, e = 0;
    for (size_t k = 0; k <= made.size(); ++k) {
        while (e < line_ends.size() && line_ends[e] == k) line_ends[e++] = static_cast<uint32_t>(n);
        if (k == made.size()) break;
        if (flags[k] == 3) OCR_FREE(made[k]);
        else made[n++] = made[k];
    }
    made.Truncate(n);
    return true;
}

}  // namespace

int ocr_character(const OcrBitImage& pattern, const DocumentOptions& options, int text_scale, DocumentStructure* doc,
                  int page_scale, const uint16_t* words, uint32_t word_count, int candidate_mode) {
    LabelRect* boxes = nullptr;
    uint16_t count = 0;
    int rc = LabelBoxes(pattern, &boxes, &count);
    if (rc == 8) return 0;
    if (rc) {
        uint32_t status = static_cast<uint32_t>(rc);
        return static_cast<int>(merge_error_code(&status, 0x20000));
    }
    // Lengths in 1/400 inch at the image's resolution.
    const int r = Resolution(pattern);
    if (candidate_mode) {
        for (int d : {50, 100, 150})
            if (merge_near_labels(&boxes, &count, d)) {
                OCR_FREE(boxes);
                return 0x10001;
            }
    } else {
        count = merge_close_labels(boxes, count, r * 100 / 400, 0);
    }
    kwtext::Held hold(boxes);
    // The mode byte of the options (its second byte of the third word).
    const uint32_t mode = options.direction <= 1 ? options.direction : 2;
    kwtext::TrackedList<DocChar*> made;
    kwtext::TrackedList<uint32_t> line_ends;  // per box, the characters made up to its end
    kwtext::TrackedList<uint32_t> short_figures;
    Recogniser rec{pattern, mode, options.categories, words, word_count, (words ? 15 : 30) * r / 400, made,
                   short_figures};
    auto fail = [&](uint32_t code) {
        for (size_t i = 0; i < made.size(); ++i) OCR_FREE(made[i]);
        return static_cast<int>(code);
    };
    for (uint16_t i = 0; i < count; ++i) {
        const LabelRect& b = boxes[i];
        const OcrBox box{b.x1, b.y1, b.x2, b.y2};
        if (rec.Big(box)) {
            uint32_t code = 0;
            if (candidate_mode && b.x2 - b.x1 < 2 * (b.y2 - b.y1)) code = rec.Char(b);
            else code = rec.Line(b);
            if (code) return fail(code);
        }
        if (!line_ends.Push(static_cast<uint32_t>(made.size()))) return fail(0x10001);
    }
    if (short_figures.size() && !KeepShortFigures(made, short_figures, line_ends, rec.min_size, r * 100 / 400))
        return fail(0x10001);
    // Page coordinates.
    const int t = text_scale > 0 ? text_scale : 1, s = page_scale > 0 ? page_scale : 1;
    auto down = [t, s](uint16_t v) { return static_cast<uint16_t>(v / t * s); };
    auto up = [t, s](uint16_t v) { return static_cast<uint16_t>((v + t - 1) / t * s); };
    for (size_t i = 0; i < made.size(); ++i) {
        for (OcrBox* b : {&made[i]->box, &made[i]->extent_box})
            *b = OcrBox{down(b->x1), down(b->y1), up(b->x2), up(b->y2)};
    }
    if (made.size()) {
        doc->chars = static_cast<DocChar**>(OCR_MALLOC(made.size() * sizeof(DocChar*)));
        if (!doc->chars) return fail(0x10001);
        std::memcpy(doc->chars, made.data(), made.size() * sizeof(DocChar*));
        doc->char_count = static_cast<uint32_t>(made.size());
    }
    if (candidate_mode || count == 0) return 0;
    auto** lines = static_cast<DocLine**>(OCR_REALLOC(doc->lines, (doc->line_count + count) * sizeof(DocLine*)));
    if (!lines) return 0x10001;
    doc->lines = lines;
    uint32_t from = 0;
    for (uint16_t i = 0; i < count; ++i) {
        auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
        if (!line) return 0x10001;
        const LabelRect& b = boxes[i];
        line->box = OcrBox{down(b.x1), down(b.y1), up(b.x2), up(b.y2)};
        const uint32_t n = line_ends[i] - from;
        if (n) {
            line->chars = static_cast<DocChar**>(OCR_MALLOC(n * sizeof(DocChar*)));
            if (!line->chars) {
                OCR_FREE(line);
                return 0x10001;
            }
            for (uint32_t k = 0; k < n; ++k) {
                line->chars[k] = doc->chars[from + k];
                line->chars[k]->line = line;
            }
            line->char_count = n;
        }
        doc->lines[doc->line_count++] = line;
        from = line_ends[i];
    }
    return 0;
}
