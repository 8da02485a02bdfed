#include "ocr/RecognizeDocument/PageConversion.h"

#include "ocr/RecognizeDocument/DocumentFlowSteps.h"

#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// Thin strokes kept in the nearest-sampled copy of a colour page that
// prepare_dib made: row j of the copy (rows from the top) is row j x scale
// of the page, counted from the top, its column i the page's column
// i x scale.
//
// Nearest sampling keeps one row and one column of each scale x scale block.
// A stroke one pixel thick at 300 dpi (the bars of a mincho face's 日 at 10
// and 12 points) lies wholly on a skipped row or column on one phase of the
// sampling and is gone from the reduced page before any binarisation: 日
// reaches the text image as its two stems and reads "11", the date loses its
// last character. This departs from plain sampling where the pixels skipped
// between a sample and the next one down its column are darker than both,
// and so are those of a sample beside it on the row (a bar, not a single
// pixel of an outline's steps): the darkest of them stands for the sample;
// likewise along a row for a stem. The stroke is kept on every phase, while
// a gap between two strokes, which the samples on both sides do not enclose
// as darker, stays as nearest sampling leaves it. (A block mean keeps the
// strokes as well but greys a gap of two pixels into the strokes beside it:
// the "44" of a serif face at 12 points became one character. Taken without
// the sample beside it, single pixels of a sans face's outlines at 12 points
// were darkened and its hyphens no longer read.)
//
// A stroke one pixel thick that runs down aslant (the tail of a comma) leaves
// a single skipped pixel on each sampled row it crosses, with no stroke
// pixel skipped beside the sample above or below, so the stem rule leaves
// it: Sawarabi Mincho's comma at 10 points reached the text image as its dot
// alone and read ".". Such a pixel stands for its sample too where it has
// ink on both sides of it across the sampled row (the stroke goes on through
// it); the tip of a stroke, or a lone pixel of an outline's steps, has ink on
// one side only and is left. (The same along a sampled column, for a stroke
// running across aslant, read the tails of a mincho 9 but changed the
// hairlines of serif Latin faces enough that their labels were misread.)
//
// The crown and the foot of a light face's round stroke (a mincho 0 at 9 or
// 11 points) are one pixel thick, on a skipped row, and the sampled row next
// to them meets the curve's two sides with a pixel of paper between them:
// the reduced ring is open at both ends, and the line recogniser read the 0
// as "(" and ")", or dropped it ("2020年" read "22年"). Where a light sample
// lies between two darker samples on its row, and the row just above or
// below it is dark under the sample and both pixels beside it while the row
// beyond that is light again (a stroke one pixel thick closing the gap), that
// stroke's pixel next to the sample stands for it; likewise down a column.
// The tip of a counter under a thick stroke (a gothic 0, whose crown is three
// pixels thick) has ink beyond the closing row too and stays open: asked
// without that, the gothic faces' zeros filled and read "8" or nothing.
//
// Where such a ring's shoulder steps from one sampled row to the next, the
// stroke runs for a few pixels on the skipped row between them, and the
// samples it joins lie diagonal to each other two columns apart, with light
// samples at the other two corners: the ring was broken there, and the 0 of
// a light mincho at 11 points still read "(" and ")". The skipped pixel under
// the sample between them stands for it when the stroke runs on through it
// on both sides; likewise across a skipped column. A level hairline, whose
// samples beside are both light or both dark, is left as it is (the column
// form of the comma's rule, which took it too, changed serif Latin labels).
// An old-style serif 0 at 12 points has a hairline shoulder that steps a
// column a row from the crown's end to the side, never running along the
// skipped row, and its ring stayed broken ("70995" read "7995"): such a
// pixel stands for the sample too where the stroke goes on level through the
// crown's end (paper beyond it, so not a stem) and on aslant past the next
// sampled row. A handwritten 2 whose stroke meets the stem of the 1 beside
// it, asked without the paper beyond, became one shape with it.
struct PageRows {
    const uint8_t* bits;
    int64_t stride;
    int width, rows, scale;
    bool top_down;
    const uint8_t* row(int y) const { return bits + (top_down ? y : rows - 1 - y) * stride; }
    static int dark(const uint8_t* p) { return p[0] + p[1] + p[2]; }
    // The darkest pixel skipped after the sample at (x, y), y from the top,
    // down the column (down) or along the row, when it is darker than that
    // sample and the next one (if any); else null, as for a sample off the
    // page.
    const uint8_t* skipped(int x, int y, bool down) const {
        if (x < 0 || y < 0 || x >= width || y >= rows) return nullptr;
        const uint8_t* s = row(y) + 3 * x;
        const int64_t step = down ? (top_down ? stride : -stride) : 3;
        const int from = down ? y : x, limit = down ? rows : width;
        const uint8_t* pick = nullptr;
        int pick_dark = dark(s);
        for (int k = 1; k < scale && from + k < limit; ++k)
            if (dark(s + k * step) < pick_dark) pick = s + k * step, pick_dark = dark(pick);
        if (!pick || (from + scale < limit && pick_dark >= dark(s + scale * step))) return nullptr;
        return pick;
    }
    // Whether `pick`, the pixel that `skipped` gave along the row from the
    // sample at (x, y), lies on a stroke that goes on through that row: ink
    // among the three pixels above it and among the three below it, darker
    // than the midpoint between it and the sample.
    bool crossing(int x, int y, const uint8_t* pick) const {
        const uint8_t* s = row(y) + 3 * x;
        const int px = x + static_cast<int>((pick - s) / 3);
        const int mid = (dark(pick) + dark(s)) / 2;
        for (const int qy : {y - 1, y + 1}) {
            bool ink = false;
            for (int qx = px - 1; qx <= px + 1 && !ink; ++qx)
                ink = qx >= 0 && qy >= 0 && qx < width && qy < rows && dark(row(qy) + 3 * qx) < mid;
            if (!ink) return false;
        }
        return true;
    }
    // For a sample lighter than both samples beside it (along the row, or
    // down the column when `down`): the page pixel just above or below it
    // (beside it) when that pixel and its two neighbours along the row
    // (column) are darker than the midpoint between the sample and the
    // lighter of those samples, and the pixel beyond it is not (a stroke one
    // pixel thick joining them); else null.
    const uint8_t* notch(int x, int y, bool down) const {
        const int along = down ? y : x, limit = down ? rows : width;
        if (along - scale < 0 || along + scale >= limit) return nullptr;
        const uint8_t* s = row(y) + 3 * x;
        const int64_t step = down ? (top_down ? stride : -stride) : 3;
        const int near = std::max(dark(s - scale * step), dark(s + scale * step));
        if (near >= dark(s)) return nullptr;
        const int mid = (near + dark(s)) / 2;
        const int across = down ? x : y, across_limit = down ? width : rows;
        const int64_t side = down ? 3 : (top_down ? stride : -stride);
        for (const int d : {-1, 1}) {
            if (across + 2 * d < 0 || across + 2 * d >= across_limit) continue;
            const uint8_t* c = s + d * side;
            if (dark(c - step) < mid && dark(c) < mid && dark(c + step) < mid && dark(c + d * side) >= mid) return c;
        }
        return nullptr;
    }
    // The pixel that `skipped` gives after the sample at (x, y) (down the
    // column when `down`, else along the row) when it lies on a stroke that
    // runs on across on both sides of it and joins two darker samples
    // diagonal to each other: the one beside this sample on one side and the
    // one beside the next sample on the other, while the other two samples
    // of those pairs are light (so nothing else joins them); else null.
    const uint8_t* shoulder(int x, int y, bool down) const {
        const uint8_t* b = skipped(x, y, down);
        if (!b) return nullptr;
        const int along = down ? y : x, limit = down ? rows : width;
        const int across = down ? x : y, across_limit = down ? width : rows;
        if (along + scale >= limit || across - scale < 0 || across + scale >= across_limit) return nullptr;
        const uint8_t* s = row(y) + 3 * x;
        const int64_t step = down ? (top_down ? stride : -stride) : 3;  // towards the next sample
        const int64_t side = down ? 3 : (top_down ? stride : -stride);  // across
        const int mid = (dark(b) + dark(s)) / 2;
        const bool level = dark(b - side) < mid && dark(b + side) < mid;
        const bool first = b == s + step;  // the skipped pixel next to the sample
        for (const int d : {-1, 1}) {
            const uint8_t* here = s + d * scale * side;
            const uint8_t* there = s - d * scale * side + scale * step;
            const uint8_t* here_next = s + d * scale * side + scale * step;
            const uint8_t* there_now = s - d * scale * side;
            if (dark(here) >= mid || dark(here_next) < mid || dark(there_now) < mid) continue;
            if (level && dark(there) < mid) return b;
            // A hairline shoulder one pixel thick steps through the skipped
            // pixel from corner to corner: from the pixel beside the sample
            // towards `here` (the stroke going on level through `here`, the
            // ring's crown or foot, with paper on its outer side) to the one
            // beside it on the next sampled row towards `there` (the stroke
            // going on aslant past that row, which the aslant rule keeps for
            // `there`). A stem through `here` is no crown: the stroke meeting
            // it belongs to another shape.
            const int beyond = across + d * (scale + 1);
            if (first && along - scale >= 0 && beyond >= 0 && beyond < across_limit && dark(here - scale * step) >= mid &&
                dark(s + d * side) < mid && dark(here + d * side) < mid && dark(b - d * side + step) < mid &&
                dark(b - 2 * d * side + 2 * step) < mid)
                return b;
        }
        return nullptr;
    }
};


void keep_skipped_strokes(const void* page, int scale, void* reduced) {
    int32_t width = 0, height = 0, rw = 0, rh = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(page) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(page) + 8, 4);
    std::memcpy(&rw, static_cast<const uint8_t*>(reduced) + 4, 4);
    std::memcpy(&rh, static_cast<const uint8_t*>(reduced) + 8, 4);
    if (rh < 0) rh = -rh;
    const bool top_down = height < 0;
    const PageRows p{bmi_bits(page), bmi_stride(page), width, top_down ? -height : height, scale, top_down};
    const int64_t out_stride = bmi_stride(reduced);
    uint8_t* out = bmi_bits(reduced);
    const int64_t down = top_down ? p.stride : -p.stride;
    // Each page row's non-white span, read once (a row serves the samples'
    // rows on either side of it); without memory each is read as asked.
    auto* spans = static_cast<int64_t*>(OCR_MALLOC(sizeof(int64_t) * 2 * static_cast<size_t>(std::max(p.rows, 1))));
    if (spans)
        for (int q = 0; q < p.rows; ++q)
            if (!non_white_span(p.row(q), 3 * static_cast<int64_t>(width), &spans[2 * q], &spans[2 * q + 1]))
                spans[2 * q] = -1;
    for (int j = 0; j < rh; ++j) {
        const int y = j * scale;
        uint8_t* d = out + j * out_stride;
        // Every rule below takes a pixel darker than the sample: one skipped
        // after it along its row or down its column, or both samples beside
        // it on either side. The page rows those lie on (a sample's distance
        // above to one below) bound the columns worth asking about; where
        // they are all white no sample changes.
        int64_t lo = -1, hi = -1;
        for (int q = std::max(0, y - scale); q <= std::min(p.rows - 1, y + scale); ++q) {
            int64_t a = 0, b = 0;
            if (spans) {
                if (spans[2 * q] < 0) continue;
                a = spans[2 * q], b = spans[2 * q + 1];
            } else if (!non_white_span(p.row(q), 3 * static_cast<int64_t>(width), &a, &b)) {
                continue;
            }
            lo = lo < 0 ? a / 3 : std::min(lo, a / 3);
            hi = std::max(hi, (b - 1) / 3);
        }
        if (lo < 0) continue;
        const int i_from = static_cast<int>(std::max<int64_t>(0, (lo - scale) / scale));
        const int i_to = static_cast<int>(std::min<int64_t>(rw - 1, (hi + scale) / scale + 1));
        for (int i = i_from; i <= i_to; ++i) {
            const int x = i * scale;
            {
                const uint8_t* s = p.row(y) + 3 * x;
                const int ds = PageRows::dark(s);
                bool darker = false;
                for (int k = 1; k < scale && x + k < width && !darker; ++k) darker = PageRows::dark(s + 3 * k) < ds;
                for (int k = 1; k < scale && y + k < p.rows && !darker; ++k) darker = PageRows::dark(s + k * down) < ds;
                if (!darker && x - scale >= 0 && x + scale < width)
                    darker = std::max(PageRows::dark(s - 3 * scale), PageRows::dark(s + 3 * scale)) < ds;
                if (!darker && y - scale >= 0 && y + scale < p.rows)
                    darker = std::max(PageRows::dark(s - scale * down), PageRows::dark(s + scale * down)) < ds;
                if (!darker) continue;
            }
            const uint8_t* best = nullptr;
            // A bar: skipped down from this sample and from a sample beside it.
            if (const uint8_t* b = p.skipped(x, y, true); b && (p.skipped(x - scale, y, true) || p.skipped(x + scale, y, true)))
                best = b;
            // A stem: skipped along the row from this sample and from one above or below it.
            const uint8_t* stem = p.skipped(x, y, false);
            if (stem && (p.skipped(x, y - scale, false) || p.skipped(x, y + scale, false)))
                if (!best || PageRows::dark(stem) < PageRows::dark(best)) best = stem;
            // A stroke one pixel thick through the sampled row, aslant.
            if (!best && stem && p.crossing(x, y, stem)) best = stem;
            // A notch one pixel wide in a curve, the stroke joining its sides
            // on a skipped row or column beside the sample.
            if (!best) best = p.notch(x, y, false);
            if (!best) best = p.notch(x, y, true);
            // A stroke one pixel thick stepping across a skipped row or column
            // between two samples diagonal to each other.
            if (!best) best = p.shoulder(x, y, true);
            if (!best) best = p.shoulder(x, y, false);
            if (best) std::memcpy(d + 3 * i, best, 3);
        }
    }
    OCR_FREE(spans);
}

}  // namespace

// The first byte of p[0, n) that is not 0xFF (a channel of a white pixel)
// in *first and one past the last in *end; false when all are.
bool non_white_span(const uint8_t* p, int64_t n, int64_t* first, int64_t* end) {
    // Whole blocks of 32 bytes first, then words, then bytes.
    const auto block = [p](int64_t at) {
        uint64_t w[4];
        std::memcpy(w, p + at, 32);
        return (w[0] & w[1] & w[2] & w[3]) == ~uint64_t{0};
    };
    int64_t a = 0;
    while (a + 32 <= n && block(a)) a += 32;
    for (uint64_t w = 0; a + 8 <= n; a += 8) {
        std::memcpy(&w, p + a, 8);
        if (w != ~uint64_t{0}) break;
    }
    while (a < n && p[a] == 0xFF) ++a;
    if (a == n) return false;
    int64_t b = n;
    while (b - 32 >= a && block(b - 32)) b -= 32;
    for (uint64_t w = 0; b - 8 >= a; b -= 8) {
        std::memcpy(&w, p + b - 8, 8);
        if (w != ~uint64_t{0}) break;
    }
    while (b > a && p[b - 1] == 0xFF) --b;
    *first = a;
    *end = b;
    return true;
}

void* recognize_document_convert_dib(const void* dib, int scale) {
    if (!dib) return nullptr;
    void* reduced = document_flow_impl::prepare_dib(dib, scale);
    uint16_t depth = 0;
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    if (reduced && scale >= 2 && depth == 24) keep_skipped_strokes(dib, scale, reduced);
    return reduced;
}

int bitmap_to_text_image_record(const void* dib, int resolution, OcrBitImage* text) {
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(dib) + 8, 4);
    const int rows = height < 0 ? -height : height;
    const int row_bytes = (width + 31) / 32 * 4;
    if (width <= 0 || rows <= 0 || row_bytes > 0xFFFF || rows > 0xFFFF) return 0;
    auto* pixels = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * rows, 1));
    if (!pixels) return 0;
    // Black is the darker palette entry.
    const auto* pal = static_cast<const uint8_t*>(dib) + 40;
    const bool one_black = pal[4] + pal[5] + pal[6] < pal[0] + pal[1] + pal[2];
    const int64_t stride = bmi_stride(dib);
    const int copy = static_cast<int>(stride < row_bytes ? stride : row_bytes);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = bmi_bits(dib) + static_cast<size_t>(y) * stride;
        uint8_t* dst = pixels + static_cast<size_t>(y) * row_bytes;
        for (int x = 0; x < copy; ++x) dst[x] = one_black ? src[x] : static_cast<uint8_t>(~src[x]);
        if (width % 8) dst[(width - 1) / 8] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
        for (int x = (width + 7) / 8; x < row_bytes; ++x) dst[x] = 0;
    }
    text->resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
    text->rows = static_cast<uint32_t>(rows);
    text->pixels = pixels;
    return 1;
}

int scale_input_to_text_image(const DocumentImage& input, int scale, OcrBitImage* text) {
    const uint16_t* r = input.region;
    auto pack = [](int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; };
    text->region_start = pack(r[0] * scale, r[1] * scale);
    text->region_end = pack(r[2] * scale, r[3] * scale);
    text->exclusions = nullptr;
    text->exclusion_count = 0;
    if (input.exclusion_count <= 0 || !input.exclusions) return 1;
    auto* ex = static_cast<OcrBox*>(OCR_MALLOC(static_cast<size_t>(input.exclusion_count) * sizeof(OcrBox)));
    if (!ex) {
        OCR_FREE(const_cast<uint8_t*>(text->pixels));
        text->pixels = nullptr;
        return 0;
    }
    for (int i = 0; i < input.exclusion_count; ++i) {
        const OcrBox& e = input.exclusions[i];
        ex[i] = OcrBox{static_cast<uint16_t>(e.x1 * scale), static_cast<uint16_t>(e.y1 * scale),
                       static_cast<uint16_t>(e.x2 * scale), static_cast<uint16_t>(e.y2 * scale)};
    }
    text->exclusions = ex;
    text->exclusion_count = static_cast<uint32_t>(input.exclusion_count);
    return 1;
}

void free_image_records(OcrBitImage* first, OcrBitImage* second) {
    for (OcrBitImage* r : {first, second}) {
        if (!r) continue;
        OCR_FREE(const_cast<uint8_t*>(r->pixels));
        OCR_FREE(const_cast<OcrBox*>(r->exclusions));
        *r = OcrBitImage{};
    }
}
