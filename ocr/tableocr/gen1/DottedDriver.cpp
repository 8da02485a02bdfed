/*
 * Finds the dotted ruled lines of a 1-bit page, takes their dots out and hands back what is left,
 * in two separate ways. dotted_line labels a private working image, lets extract_dotted_line chain
 * and test the dots, erases the accepted ones and the specks, then reduces the input page and
 * scales the coordinates to match. make_lbtbl_del_tensen edits the caller's page directly, chains
 * with the base thresholds without further tests, and returns labels rather than lines. Both leave
 * through a local done lambda that settles who owns each buffer, so a new exit has to go through
 * it as well.
 */
#include "ocr/tableocr/gen1/DottedDriver.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/gen1/DottedExtract.h"
#include "ocr/tableocr/gen1/DottedLineSupport.h"
#include "ocr/tableocr/gen1/PageReduce.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Compared after the chained dots have left the table, so a page dense with dots is judged by its
// other labels: 150,000 pass, 150,001 do not.
constexpr int kDriverLabelsLeft = 150000;

// The 2:1 OR reduction of the working image: rows of (width + 1) / 2
// pixels rounded up to whole bytes.
uint8_t* Halve(const uint8_t* page, int width, int height, int* outWidth, int* outHeight) {
    // Width 1001 gives 501 output pixels, rounded up to 504, so 63 bytes a row; the padding pixels
    // stay 0 from the zeroed allocation. An odd height gives its last row an output row of its
    // own.
    const int w = ((width + 1) / 2 + 7) / 8 * 8, h = (height + 1) / 2, bytes = w / 8;
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(bytes) * h + 1, 1));
    if (!out) return nullptr;
    const int src = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = page + static_cast<size_t>(src) * y;
        bool blank = true;
        for (int i = 0; i < src && blank; ++i) blank = row[i] == 0;
        // The output is already zero, so a blank row needs no pixel work.
        if (blank) continue;
        uint8_t* o = out + static_cast<size_t>(bytes) * (y / 2);
        for (int x = 0; x < width; x += 2) {
            const bool a = (row[x >> 3] >> (7 - (x & 7))) & 1;
            // With an odd width the last pixel has no right neighbour; the bound check keeps the
            // padding bits, or a byte past the row, from being read.
            const bool b = x + 1 < width && ((row[(x + 1) >> 3] >> (7 - ((x + 1) & 7))) & 1);
            // Rows y and y + 1 of a pair write to the same output row, so OR-ing the bit in keeps
            // what the first row set.
            if (a || b) o[(x / 2) >> 3] |= static_cast<uint8_t>(0x80 >> ((x / 2) & 7));
        }
    }
    *outWidth = w;
    *outHeight = h;
    return out;
}

// Divides each coordinate by n, rounding down, so a box may shrink to a single pixel but stays
// valid because its ends are inclusive. Labels count from 1, lines and boxes from 0. The boxes of
// both directions lie in one run, hence the summed member counts.
void Scale(DottedLineResult& r, int n) {
    if (n <= 1) return;
    for (int i = 1; i <= r.labelCount; ++i) {
        LblRect& l = r.labels[i];
        l.x1 = static_cast<uint16_t>(l.x1 / n), l.y1 = static_cast<uint16_t>(l.y1 / n);
        l.x2 = static_cast<uint16_t>(l.x2 / n), l.y2 = static_cast<uint16_t>(l.y2 / n);
    }
    for (int i = 0; i < r.tateCount; ++i) {
        TateLine& l = r.tate[i];
        l.left /= n, l.right /= n, l.top /= n, l.bottom /= n, l.topReach /= n, l.bottomReach /= n;
        l.xTop /= n, l.xBottom /= n;
    }
    for (int i = 0; i < r.yokoCount; ++i) {
        YokoLine& l = r.yoko[i];
        l.xs /= n, l.xe /= n, l.top /= n, l.bottom /= n, l.rightReach /= n, l.leftReach /= n;
        l.yEnd /= n, l.yStart /= n;
    }
    for (int k = 0; k < r.tateMembers + r.yokoMembers; ++k) {
        DotBox& d = r.boxes[k];
        d.x1 = static_cast<uint16_t>(d.x1 / n), d.y1 = static_cast<uint16_t>(d.y1 / n);
        d.x2 = static_cast<uint16_t>(d.x2 / n), d.y2 = static_cast<uint16_t>(d.y2 / n);
    }
}

}  // namespace

// Resetting the struct clears the pointers and counts together, so no stale count survives next to
// a released array.
void free_dotted_line(DottedLineResult* r) {
    OCR_FREE(r->page);
    OCR_FREE(r->labels);
    OCR_FREE(r->tate);
    OCR_FREE(r->yoko);
    OCR_FREE(r->tateSides);
    OCR_FREE(r->yokoSides);
    OCR_FREE(r->boxes);
    OCR_FREE(r->tateRanges);
    OCR_FREE(r->yokoRanges);
    *r = DottedLineResult{};
}

int dotted_line(const uint8_t* page, int width, int height, int resolution, int t, DottedLineResult* out) {
    *out = DottedLineResult{};
    DottedLineResult r;
    uint8_t* working = nullptr;
    void* work = nullptr;
    int32_t* runs = nullptr;
    // Releases the three temporaries on each exit, which is why they start out null. A nonzero
    // code also releases the partly built result and leaves *out empty; with 0 the arrays pass to
    // the caller by plain struct copy, and r must not be freed afterwards.
    const auto done = [&](int rc) {
        OCR_FREE(working);
        OCR_FREE(work);
        OCR_FREE(runs);
        if (rc) free_dotted_line(&r);
        else *out = r;
        return rc;
    };
    // ww, wh and wr describe the working image and rate is its reduction against the input.
    // Rounding ww to whole bytes lets the row size be taken as ww / 8 further down.
    int ww = (width + 7) / 8 * 8, wh = height, wr = resolution, rate = 1;
    // The dots are erased in the image later and the input is const, so even an unreduced page
    // needs its own copy.
    if (resolution <= 600) {
        const size_t bytes = static_cast<size_t>((width + 7) / 8) * height;
        working = static_cast<uint8_t*>(OCR_MALLOC(bytes + 1));
        if (!working) return done(10);
        std::memcpy(working, page, bytes);
    } else {
        working = Halve(page, width, height, &ww, &wh);
        if (!working) return done(10);
        // An 800 dpi page is worked on as 400 dpi; the coordinates stay in those halved pixels
        // until Scale.
        wr = resolution / 2;
        rate = 2;
    }
    work = OCR_MALLOC(kLabelWorkBytes);
    runs = static_cast<int32_t*>(OCR_MALLOC(0x40000));
    r.labels = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * kPageLabelCapacity));
    if (!work || !runs || !r.labels) return done(10);
    LblRect* array = r.labels;
    if (lbefs_xy2(working, runs, work, ww, 0, 0, ww - 1, wh - 1, &r.labelCount, &array) < 0) return done(20);
    for (int i = 1; i <= r.labelCount; ++i) r.labels[i].attr = 0;
    // Label 0 is not used, so the tables get one entry more than there are labels. Ranges hold a
    // first and a last position per line, hence twice the size.
    const size_t n = static_cast<size_t>(r.labelCount) + 1;
    r.tate = static_cast<TateLine*>(OCR_CALLOC(n, sizeof(TateLine)));
    r.yoko = static_cast<YokoLine*>(OCR_CALLOC(n, sizeof(YokoLine)));
    r.tateSides = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    r.yokoSides = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    r.tateRanges = static_cast<int32_t*>(OCR_CALLOC(2 * n, sizeof(int32_t)));
    r.yokoRanges = static_cast<int32_t*>(OCR_CALLOC(2 * n, sizeof(int32_t)));
    r.boxes = static_cast<DotBox*>(OCR_CALLOC(2 * n, sizeof(DotBox)));
    if (!r.tate || !r.yoko || !r.tateSides || !r.yokoSides || !r.tateRanges || !r.yokoRanges || !r.boxes)
        return done(10);
    // Has to run before the extraction, which reads the working thresholds, and takes wr because
    // the label sizes are in working pixels.
    dotted_line_scale_thresholds(wr);
    int tateStart = 0, yokoStart = 0;
    // The set points into r, so the extraction updates the counts in place and the erasing and
    // scaling below see the final values.
    const DottedLineSet set{r.tate,       r.yoko,       &r.tateCount,  &r.yokoCount,  r.tateSides, r.yokoSides,
                            &tateStart,   &yokoStart,   &r.tateMembers, &r.yokoMembers, r.tateRanges, r.yokoRanges};
    if (int rc = extract_dotted_line(working, ww, wh, wr, r.labels, &r.labelCount, r.boxes, set)) return done(rc);
    // The dots of the accepted lines and the specks leave the working image and the labels.
    const size_t rowBytes = static_cast<size_t>(ww / 8);
    // Goes by the ranges instead of running through all the boxes, because lines dissolved during
    // the extraction leave their boxes in the array. Both ends of a range are inclusive.
    const auto eraseRanges = [&](const int32_t* ranges, int count) {
        for (int i = 0; i < count; ++i)
            for (int k = ranges[2 * i]; k <= ranges[2 * i + 1]; ++k)
                for (int y = r.boxes[k].y1; y <= r.boxes[k].y2; ++y)
                    tbl_bits_clear(working + rowBytes * y, r.boxes[k].x1, r.boxes[k].x2);
    };
    eraseRanges(r.tateRanges, r.tateCount);
    eraseRanges(r.yokoRanges, r.yokoCount);
    auto* list = static_cast<int*>(OCR_MALLOC(sizeof(int) * (static_cast<size_t>(r.labelCount) + 1)));
    if (!list) return done(10);
    const int specks = list_speck_labels(r.labels, r.labelCount, list);
    // The erase finds the boxes through the label numbers in list, so it must come before the
    // removal changes the table.
    erase_labels(r.labels, 0, list, specks, working, static_cast<int>(rowBytes));
    r.labelCount = lbl_remove_labels(r.labels, r.labelCount, list, specks);
    OCR_FREE(list);
    // The input page at the table scale.
    int R = t < resolution && t > 0 ? resolution / t : 1;
    if (t > 100) R *= 2;
    TablePageDesc desc{};
    // The descriptor's fields are 16-bit, so width, height and row bytes must each fit in 32767.
    desc.width = static_cast<int16_t>(width);
    desc.height = static_cast<int16_t>(height);
    desc.rowBytes = static_cast<int16_t>((width + 7) / 8);
    desc.resolution = static_cast<int16_t>(resolution);
    desc.pixels = page;
    // The reduction gets the address of a copy, which keeps R unchanged for the scaling below.
    int factor = R;
    if (int rc = S_MakeReduceImage(&desc, &r.width, &r.height, &r.page, &r.resolution, &factor)) return done(rc);
    // The coordinates may already be halved. At 800 dpi with t = 200, R is 8 and rate 2, so they
    // are divided by 4: input x 800 is working x 400 and ends up as 100, the same as 800 / 8.
    Scale(r, R / rate);
    return done(0);
}

// The page is changed in place, and *count is updated along the way, so it has a meaning only when
// 0 is returned.
int make_lbtbl_del_tensen(uint8_t* page, int width, int height, LblRect** labels, int* count, int method,
                          int32_t** map) {
    *labels = nullptr;
    *count = 0;
    if (map) *map = nullptr;
    const int rowBytes = width / 8;
    int32_t* labelMap = nullptr;
    int32_t* runs = nullptr;
    void* work = nullptr;
    LblRect* array = nullptr;
    int* index = nullptr;
    int* scratch = nullptr;
    uint8_t* mark = nullptr;
    uint8_t* sides = nullptr;
    TateLine* tate = nullptr;
    YokoLine* yoko = nullptr;
    DotBox* boxes = nullptr;
    int32_t *tateRanges = nullptr, *yokoRanges = nullptr;
    // The working buffers go on each exit. The label array and the map reach the caller only on
    // success, and a map made for method 2 is released when no map was asked for.
    const auto done = [&](int rc) {
        for (void* b : {static_cast<void*>(runs), work, static_cast<void*>(index), static_cast<void*>(scratch),
                        static_cast<void*>(mark), static_cast<void*>(sides), static_cast<void*>(tate),
                        static_cast<void*>(yoko), static_cast<void*>(boxes), static_cast<void*>(tateRanges),
                        static_cast<void*>(yokoRanges)})
            OCR_FREE(b);
        if (rc) {
            OCR_FREE(array);
            OCR_FREE(labelMap);
        } else {
            *labels = array;
            if (map) *map = labelMap;
            else OCR_FREE(labelMap);
        }
        return rc;
    };
    // Method 2 needs one int32 per pixel for the map; the other labelling gets by with a fixed run
    // buffer.
    if (method == 2) {
        labelMap = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(height) * rowBytes * 8, sizeof(int32_t)));
        if (!labelMap) return done(1);
    } else {
        runs = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 0x10000));
        if (!runs) return done(1);
    }
    work = OCR_MALLOC(kLabelWorkBytes);
    array = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * kPageLabelCapacity));
    if (!work || !array) return done(1);
    LblRect* out = array;
    const int rc = method == 2 ? newlb3_xy2(page, labelMap, work, width, 0, 0, width - 1, height - 1, count, &out)
                               : lbefs_xy2(page, runs, work, width, 0, 0, width - 1, height - 1, count, &out);
    if (rc < 0) return done(8);
    const size_t n = static_cast<size_t>(*count) + 1;
    index = static_cast<int*>(OCR_MALLOC(sizeof(int) * n));
    scratch = static_cast<int*>(OCR_MALLOC(sizeof(int) * n));
    mark = static_cast<uint8_t*>(OCR_MALLOC(n));
    // One buffer serves both directions: vertical flags from 0, horizontal flags from n.
    sides = static_cast<uint8_t*>(OCR_MALLOC(2 * n));
    tate = static_cast<TateLine*>(OCR_CALLOC(n, sizeof(TateLine)));
    yoko = static_cast<YokoLine*>(OCR_CALLOC(n, sizeof(YokoLine)));
    boxes = static_cast<DotBox*>(OCR_MALLOC(sizeof(DotBox) * 2 * n));
    tateRanges = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 2 * n));
    yokoRanges = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 2 * n));
    if (!index || !scratch || !mark || !sides || !tate || !yoko || !boxes || !tateRanges || !yokoRanges) return done(10);
    int used = 0;
    int tateCount = chain_vertical_dots(array, *count, index, scratch, mark, tate, 0, sides, &used, boxes, tateRanges);
    // Erase first, then remove, since index refers to the table as it was chained. Doing both
    // before the horizontal pass keeps a dot from being used in both directions.
    erase_labels(array, 0, index, used, page, rowBytes);
    *count = lbl_remove_labels(array, *count, index, used);
    // Saved because the next call overwrites used; the horizontal boxes follow the vertical ones
    // from here.
    const int first = used;
    int yokoCount = chain_horizontal_dots(array, *count, index, scratch, mark, yoko, first, sides + n, &used, boxes,
                                          yokoRanges);
    erase_labels(array, 0, index, used, page, rowBytes);
    *count = lbl_remove_labels(array, *count, index, used);
    drop_overlapping_vlines(&tateCount, tate, sides, tateRanges, 0);
    drop_overlapping_hlines(&yokoCount, yoko, sides + n, yokoRanges, 0);
    if (*count > kDriverLabelsLeft) return done(20);
    const int specks = list_speck_labels(array, *count, index);
    erase_labels(array, 0, index, specks, page, rowBytes);
    *count = lbl_remove_labels(array, *count, index, specks);
    return done(0);
}

// Uses the reach ends along each line and the plain box across it. An existing file is replaced.
int dotted_line_dump(const TateLine* tate, const YokoLine* yoko, int tateCount, int yokoCount) {
    FILE* f = std::fopen("dotted_line.txt", "w");
    if (!f) return 10;
    for (int i = 0; i < tateCount; ++i)
        std::fprintf(f, "t (%d, %d)-(%d, %d) \n", tate[i].left, tate[i].topReach, tate[i].right, tate[i].bottomReach);
    for (int i = 0; i < yokoCount; ++i)
        std::fprintf(f, "t (%d, %d)-(%d, %d) \n", yoko[i].leftReach, yoko[i].top, yoko[i].rightReach, yoko[i].bottom);
    std::fclose(f);
    return 0;
}
