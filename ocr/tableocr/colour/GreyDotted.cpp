/*
 * Finds dotted lines by binarising the whole grey page with one threshold, labelling the connected
 * components and chaining the labels into lines. Vertical chains are built first, their labels are
 * taken out, and horizontal chains are built from what remains. The chains are then copied into
 * newly allocated colour line records for the caller. The work buffers are released through a
 * single exit, which also withdraws the results when a step fails.
 */
#include "ocr/tableocr/colour/GreyDotted.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/DottedChain.h"
#include "ocr/tableocr/gen1/NoiseRemoval.h"

#include <cstring>

int grey_otsu_threshold(const uint8_t* grey, int width, int height) {
    uint32_t hist[256] = {};
    // Widened before the multiplication, so that a large page does not overflow int.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) ++hist[grey[i]];
    return grey_otsu_threshold(hist, n);
}

void threshold_to_bits(const uint8_t* grey, int width, int height, int threshold, uint8_t* bits) {
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        const uint8_t* g = grey + static_cast<size_t>(width) * y;
        uint8_t* row = bits + rowBytes * y;
        // Bytes are written whole, so the bitmap needs no clearing first and the padding bits past
        // the width come out 0; at width 10, two dark last pixels give 0xC0 in the second byte.
        for (size_t b = 0; b < rowBytes; ++b) {
            unsigned v = 0;
            for (int i = 0; i < 8; ++i) {
                const int x = static_cast<int>(8 * b) + i;
                if (x < width && g[x] <= threshold) v |= 0x80u >> i;
            }
            row[b] = static_cast<uint8_t>(v);
        }
    }
}

void otsu_binarize(const uint8_t* grey, int width, int height, uint8_t* bits) {
    threshold_to_bits(grey, width, height, grey_otsu_threshold(grey, width, height), bits);
}

int TensenMain(const uint8_t* grey, int width, int height, ColorTateLine** tateOut, ColorYokoLine** yokoOut,
               int* tateCount, int* yokoCount) {
    *tateCount = *yokoCount = 0;
    *tateOut = nullptr;
    *yokoOut = nullptr;
    select_tuning_set(1);
    const int rowBytes = (width + 7) / 8;
    auto* bits = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(rowBytes) * height + 1, 1));
    void* work = OCR_MALLOC(kLabelWorkBytes);  // the labeller's, not cleared
    auto* labels = static_cast<LblRect*>(OCR_CALLOC(kPageLabelCapacity, sizeof(LblRect)));
    auto* runs = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(64) * rowBytes + 64, 1));
    int* index = nullptr;
    int* scratch = nullptr;
    uint8_t* marks = nullptr;
    uint8_t* sides = nullptr;
    DotBox* boxes = nullptr;
    int32_t* ranges = nullptr;
    TateLine* tate = nullptr;
    YokoLine* yoko = nullptr;
    // Holds the pointers by reference and frees whatever they point to at the time of the exit, so
    // a buffer released earlier must be set to null or replaced first. On failure the output
    // arrays go too, including a horizontal one already filled when the vertical allocation fails.
    const auto done = [&](int rc) {
        for (void* b : {static_cast<void*>(bits), work, static_cast<void*>(labels), static_cast<void*>(runs),
                        static_cast<void*>(index), static_cast<void*>(scratch), static_cast<void*>(marks),
                        static_cast<void*>(sides), static_cast<void*>(boxes), static_cast<void*>(ranges),
                        static_cast<void*>(tate), static_cast<void*>(yoko)})
            OCR_FREE(b);
        if (!rc) {
            OCR_FREE(*tateOut);
            OCR_FREE(*yokoOut);
            *tateOut = nullptr;
            *yokoOut = nullptr;
            *tateCount = *yokoCount = 0;
        }
        return rc;
    };
    if (!bits || !work || !labels || !runs) return done(0);
    otsu_binarize(grey, width, height, bits);
    // rowBytes * 8 is the width with its padding bits, the true row pitch of the bitmap; the
    // labelling below takes the same pitch but is limited to width - 1.
    tbl_clear_border(bits, rowBytes * 8, height);
    int count = 0;
    LblRect* out = labels;
    if (lbefs_xy_label(bits, runs, work, rowBytes * 8, 0, 0, width - 1, height - 1, &count, &out) < 0) return done(0);
    // The label area at its used size; the map and the run buffer are no longer needed.
    auto* fitted = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * (static_cast<size_t>(count) + 1)));
    if (!fitted) return done(0);
    std::memcpy(fitted, labels, sizeof(LblRect) * (static_cast<size_t>(count) + 1));
    OCR_FREE(labels);
    labels = fitted;
    OCR_FREE(work);
    work = nullptr;
    OCR_FREE(runs);
    runs = nullptr;
    // The line arrays get room for one line per five labels, plus one: 23 labels give 5. sides and
    // ranges are split into halves, the first for the vertical pass and the second for the
    // horizontal one.
    const size_t n = static_cast<size_t>(count) + 1, lines = static_cast<size_t>(count) / 5 + 1;
    index = static_cast<int*>(OCR_MALLOC(sizeof(int) * n));
    scratch = static_cast<int*>(OCR_MALLOC(sizeof(int) * n));
    marks = static_cast<uint8_t*>(OCR_MALLOC(n));
    sides = static_cast<uint8_t*>(OCR_MALLOC(2 * lines));
    boxes = static_cast<DotBox*>(OCR_MALLOC(sizeof(DotBox) * 2 * n));
    ranges = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 4 * lines));
    tate = static_cast<TateLine*>(OCR_CALLOC(lines, sizeof(TateLine)));
    yoko = static_cast<YokoLine*>(OCR_CALLOC(lines, sizeof(YokoLine)));
    if (!index || !scratch || !marks || !sides || !boxes || !ranges || !tate || !yoko) return done(0);
    int used = 0;
    // index comes back with the labels this pass used, and they must be removed before the next
    // call reuses index; the horizontal pass then starts from the reduced count.
    const int tn = chain_vertical_dots(labels, count, index, scratch, marks, tate, 0, sides, &used, boxes, ranges);
    count = lbl_remove_labels(labels, count, index, used);
    int used2 = 0;
    const int yn = chain_horizontal_dots(labels, count, index, scratch, marks, yoko, used, sides + lines, &used2, boxes,
                                         ranges + 2 * lines);
    if (yn > 0) {
        *yokoOut = static_cast<ColorYokoLine*>(OCR_CALLOC(static_cast<size_t>(yn), sizeof(ColorYokoLine)));
        if (!*yokoOut) return done(0);
        for (int i = 0; i < yn; ++i) {
            ColorYokoLine& l = (*yokoOut)[i];
            l.x0 = yoko[i].leftReach, l.y0 = yoko[i].top, l.x1 = yoko[i].rightReach, l.y1 = yoko[i].bottom;
            l.order = i;
            // Only the box is known, so the ends are placed on its diagonal from lower left to
            // upper right: the right end gets the top edge and the left end the bottom edge.
            l.endRight = l.x1, l.endLeft = l.x0, l.yRight = l.y0, l.yLeft = l.y1;
            l.state = 1;
            l.kind = 1;
        }
    }
    if (tn > 0) {
        *tateOut = static_cast<ColorTateLine*>(OCR_CALLOC(static_cast<size_t>(tn), sizeof(ColorTateLine)));
        if (!*tateOut) return done(0);
        for (int i = 0; i < tn; ++i) {
            ColorTateLine& l = (*tateOut)[i];
            l.x0 = tate[i].left, l.x1 = tate[i].right, l.y0 = tate[i].topReach, l.y1 = tate[i].bottomReach;
            l.order = i;
            l.state = 1;
            // The same diagonal as for the horizontal lines: the top end lies at the right edge,
            // the bottom end at the left.
            l.endTop = l.y0, l.endBottom = l.y1, l.xTop = l.x1, l.xBottom = l.x0;
        }
    }
    *tateCount = tn;
    *yokoCount = yn;
    return done(1);
}
