#include "ocr/base/TextRecognize.h"

#include "ocr/GrayText/GrayClassify.h"
#include "ocr/Lineexe/ClassifierCascade.h"

#include "ocr/GrayText/GrayTextStages.h"
#include "ocr/Lineexe/BigramTable.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/Lineexe/BigramUtils.h"
#include "ocr/base/CharCategories.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BoxNeighbours.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/RectMerge.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/tools/TextLines.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kOptNoSecondFilter = 0x00100000;
constexpr uint32_t kOptSingleLine = 0x00200000;
constexpr uint32_t kOptLattice = 0x00800000;
constexpr uint32_t kOptInvertedToRecognisers = 0x01000000;
constexpr uint32_t kOptNoUnderline = 0x02000000;
constexpr uint32_t kOptEqualPitchCallback = 0x04000000;
constexpr uint32_t kOptEqualPitch = 0x08000000;
constexpr uint32_t kTextRecognizeOptNoStageB = 0x10000000;
constexpr uint32_t kTextRecognizeOptNoStageA = 0x20000000;
constexpr uint32_t kOptRejectCode = 0x40000000;
constexpr uint32_t kTextRecognizeOptNoCheckcharMask = 0x80000000;
constexpr int kRuledLineLimit = 100;

uint32_t TextRecognizeFold(uint32_t code, uint32_t category) { return merge_error_code(&code, category); }

void FreeLines(TextLineNode* lines, int32_t count) {
    for (int32_t i = 0; lines && i < count; ++i) {
        OCR_FREE(lines[i].chars);
        OCR_FREE(line_candidates(lines[i]));
        OCR_FREE(line_char_attr1(lines[i]));
        OCR_FREE(line_char_attr2(lines[i]));
    }
    OCR_FREE(lines);
}

// A copy of the region's window in the page's stride (for exclusions and the
// line-preparation passes that write into it); at the page's last row it is
// shorter by the window's byte offset so that it never reads past the page.
bool CopyWindow(const OcrImageWindow& window, int x1, int y2, int page_rows, uint8_t** copy) {
    const size_t bytes = static_cast<size_t>(window.rows) * window.row_bytes;
    *copy = static_cast<uint8_t*>(OCR_CALLOC(bytes, 1));
    if (!*copy) return false;
    std::memcpy(*copy, window.first, bytes - (y2 == page_rows - 1 ? static_cast<size_t>(x1 / 8) : 0));
    return true;
}

// What one call holds; released on every path.
struct TextRecognizeCall {
    RecognitionWork* work = nullptr;
    uint8_t* copy = nullptr;
    LabelRect* rects = nullptr;
    uint16_t rect_count = 0;
    int32_t* band_index = nullptr;
    int32_t band_count = 0;
    LabelRect* ruled_rects = nullptr;
    uint16_t ruled_rect_count = 0;
    LabelRect* boxes = nullptr;
    uint16_t box_count = 0;
    BoxNeighbours* neighbours = nullptr;
    uint16_t* line_numbers = nullptr;
    TextLineNode* lines = nullptr;
    int32_t line_count = 0;
    uint16_t* work_buffer = nullptr;
    AllowedClassBitmap* allowed = nullptr;
    CodeFilter* filter = nullptr;  // what the line recognisers read of `allowed`
    SpaceRecordSet records{};
    OcrBox ruled[kRuledLineLimit]{};
    uint16_t ruled_count = 0;

    ~TextRecognizeCall() {
        OCR_FREE(copy);
        OCR_FREE(rects);
        OCR_FREE(band_index);
        OCR_FREE(ruled_rects);
        OCR_FREE(boxes);
        OCR_FREE(neighbours);
        OCR_FREE(line_numbers);
        FreeLines(lines, line_count);
        OCR_FREE(work_buffer);
        free_allowed_class_bitmap(allowed);
        OCR_FREE(filter);
        OCR_FREE(records.records);
        global_data_free_work(work);
    }
};

// Nested components into a new box list (its room: one box per component);
// `rows` > 0 bounds the unions' height (nest2d_merge_nested_bounded).
int MergeNested(TextRecognizeCall& call, int grouping, int rows) {
    call.boxes = static_cast<LabelRect*>(OCR_CALLOC(call.rect_count ? call.rect_count : 1, sizeof(LabelRect)));
    if (!call.boxes) return 1;
    if (grouping >= 2)
        return nest2d_merge_nested2({call.rects, call.rect_count, &call.boxes, &call.box_count, &call.band_count,
                                     call.band_index, rows});
    return nest2d_merge_nested_bounded(call.rects, call.rect_count, rows, &call.boxes, &call.box_count);
}

// Marks the pixels of a box's own components in `mask` (the box's rows and
// columns, one byte a pixel; 1 its own ink, else 0). A box holds whole
// components (those nested in another are in their outer one's box), so its
// own are the 8-connected pieces of ink within it that do not run on past its
// sides: ink beside a piece's pixel on a side, outside the box, is a letter of
// another box crossing this one's. `queue` holds a position for each pixel.
void OwnComponents(const uint8_t* pixels, int row_bytes, int window_width, int window_rows, const LabelRect& box,
                   uint8_t* mask, int32_t* queue) {
    const int w = box.x2 - box.x1 + 1, h = box.y2 - box.y1 + 1;
    std::memset(mask, 0, static_cast<size_t>(w) * h);
    const auto ink = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= window_width || py >= window_rows) return false;
        return (pixels[static_cast<size_t>(py) * row_bytes + (px >> 3)] & (0x80u >> (px & 7))) != 0;
    };
    for (int start = 0; start < w * h; ++start) {
        if (mask[start] || !ink(box.x1 + start % w, box.y1 + start / w)) continue;
        int head = 0, tail = 0;
        bool crosses = false;
        mask[start] = 2;
        queue[tail++] = start;
        while (head < tail) {
            const int at = queue[head++], x = at % w, y = at / w;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        crosses = crosses || ink(box.x1 + nx, box.y1 + ny);
                        continue;
                    }
                    if (mask[ny * w + nx] || !ink(box.x1 + nx, box.y1 + ny)) continue;
                    mask[ny * w + nx] = 2;
                    queue[tail++] = ny * w + nx;
                }
            }
        }
        // Foreign pieces keep a mark of 3 so that they are not filled again.
        for (int i = 0; i < tail; ++i) mask[queue[i]] = crosses ? 3 : 1;
    }
    for (int i = 0; i < w * h; ++i) mask[i] = mask[i] == 1 ? 1 : 0;
}

// The page box of the component's pixels (`mask` over `box`) within rows
// y1..y2; false when it has none there.
bool MaskBox(const uint8_t* mask, const LabelRect& box, int y1, int y2, LabelRect* part) {
    const int w = box.x2 - box.x1 + 1;
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = mask + static_cast<size_t>(y - box.y1) * w;
        bool any = false;
        for (int x = 0; x < w; ++x) {
            if (!row[x]) continue;
            any = true;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (!any) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return false;
    *part = box;
    part->x1 = static_cast<uint16_t>(box.x1 + left);
    part->x2 = static_cast<uint16_t>(box.x1 + right);
    part->y1 = static_cast<uint16_t>(top);
    part->y2 = static_cast<uint16_t>(bottom);
    return true;
}

// A box that may hold letters of two lines: one and a half times the
// dominant height or more.
bool TallerThanALine(const LabelRect& box, int dominant) { return 2 * (box.y2 - box.y1 + 1) >= 3 * dominant; }

// The row at which a box joined across two text lines is cut, or -1. A
// handwriting face's descenders and ascenders pass the line spacing and
// touch, so one component holds letters of two lines. The ink of a band of
// the page around the box (four dominant heights each side) is counted by
// row; a row at least half a dominant height from either end may be the cut
// when both its sides hold a line's body (their fullest rows within a factor
// of two of each other) and it holds under a sixth of the lesser of them, and
// the cut is the one of least ink. A tall letter of one line (an f or a j of a script face) has its
// ascender's or descender's rows on one side, far emptier than the body.
int RowBetweenLines(const uint8_t* pixels, int row_bytes, int window_width, const LabelRect& box, int dominant,
                    uint32_t* counts) {
    const int y1 = box.y1, y2 = box.y2;
    if (!TallerThanALine(box, dominant)) return -1;
    const int first_byte = std::max(0, box.x1 - 4 * dominant) >> 3;
    const int last_byte = std::min(window_width - 1, box.x2 + 4 * dominant) >> 3;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * row_bytes;
        uint32_t n = 0;
        for (int b = first_byte; b <= last_byte; ++b) n += static_cast<uint32_t>(__builtin_popcount(row[b]));
        counts[y - y1] = n;
    }
    // The fullest row below each row, for the sides of each row looked at.
    uint32_t* below = counts + (y2 - y1 + 1);
    below[y2 - y1] = 0;
    for (int y = y2 - 1; y >= y1; --y) below[y - y1] = std::max(below[y - y1 + 1], counts[y - y1 + 1]);
    uint32_t above = 0;
    int best = -1;
    for (int y = y1; y <= y2 - dominant / 2; ++y) {
        if (y > y1) above = std::max(above, counts[y - y1 - 1]);
        if (y < y1 + dominant / 2) continue;
        const uint32_t lesser = std::min(above, below[y - y1]), greater = std::max(above, below[y - y1]);
        if (lesser * 2 < greater || counts[y - y1] * 6 >= lesser) continue;
        if (best < 0 || counts[y - y1] < counts[best - y1]) best = y;
    }
    return best;
}

// Calls `take` with the page box of each 8-connected piece of the
// component's pixels (`mask` over `box`, 1) within rows y1..y2, those pixels
// marked 4 as they are taken; false as soon as `take` fails.
template <typename Take>
bool PiecesWithin(uint8_t* mask, const LabelRect& box, int y1, int y2, int32_t* queue, Take take) {
    const int w = box.x2 - box.x1 + 1, r1 = y1 - box.y1, r2 = y2 - box.y1;
    for (int start = r1 * w; start < (r2 + 1) * w; ++start) {
        if (mask[start] != 1) continue;
        int head = 0, tail = 0;
        int left = w, right = -1, top = r2, bottom = r1;
        mask[start] = 4;
        queue[tail++] = start;
        while (head < tail) {
            const int at = queue[head++], x = at % w, y = at / w;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (int dy = -1; dy <= 1; ++dy) {
                const int ny = y + dy;
                if (ny < r1 || ny > r2) continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    if (nx < 0 || nx >= w || mask[ny * w + nx] != 1) continue;
                    mask[ny * w + nx] = 4;
                    queue[tail++] = ny * w + nx;
                }
            }
        }
        LabelRect piece = box;
        piece.x1 = static_cast<uint16_t>(box.x1 + left);
        piece.x2 = static_cast<uint16_t>(box.x1 + right);
        piece.y1 = static_cast<uint16_t>(box.y1 + top);
        piece.y2 = static_cast<uint16_t>(box.y1 + bottom);
        if (!take(piece)) return false;
    }
    return true;
}

// Cuts the boxes joined across two lines (`RowBetweenLines`) into a box for
// each line, the component's own pixels on each side (the box's other ink
// belongs to letters of their own boxes), each connected piece of them a box;
// the parts are looked at again, for a box joined across three lines. Boxes keep their
// order, a cut box's parts in its place, and the groups' first boxes
// (grouping 2 or more) move with them. *cut tells whether any was cut. 0, or
// 1 (memory).
int SplitBoxesAcrossLines(TextRecognizeCall& call, int grouping, const uint8_t* pixels, int row_bytes,
                          int window_width, int window_rows, int dominant, bool* cut) {
    *cut = false;
    if (dominant <= 0) return 0;
    int tallest = 0;
    for (uint16_t i = 0; i < call.box_count; ++i)
        if (TallerThanALine(call.boxes[i], dominant))
            tallest = std::max(tallest, call.boxes[i].y2 - call.boxes[i].y1 + 1);
    if (!tallest) return 0;
    auto* counts = static_cast<uint32_t*>(OCR_MALLOC(sizeof(uint32_t) * 2 * static_cast<size_t>(tallest)));
    // The groups' first boxes in the new list, kept apart until a cut is
    // known.
    const int groups = grouping >= 2 && call.band_index ? call.band_count : 0;
    auto* starts =
        groups ? static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(groups + 1))) : nullptr;
    // Made at the first box to cut: the component's mask and the fill's
    // queue (grown to each such box), and the new list, which takes the
    // boxes before it as they were.
    uint8_t* mask = nullptr;
    int32_t* queue = nullptr;
    int area = 0;
    LabelRect* out = nullptr;
    int capacity = 0;
    const auto release = [&] {
        OCR_FREE(counts);
        OCR_FREE(mask);
        OCR_FREE(queue);
        OCR_FREE(starts);
    };
    if (!counts || (groups && !starts)) {
        release();
        return 1;
    }
    int count = 0;
    const auto push = [&](const LabelRect& r) {
        if (!out) {
            ++count;
            return true;
        }
        if (count == capacity) {
            capacity *= 2;
            auto* grown = static_cast<LabelRect*>(OCR_MALLOC(sizeof(LabelRect) * static_cast<size_t>(capacity)));
            if (!grown) return false;
            std::memcpy(grown, out, sizeof(LabelRect) * static_cast<size_t>(count));
            OCR_FREE(out);
            out = grown;
        }
        out[count++] = r;
        return true;
    };
    const auto make_room = [&](const LabelRect& box) {
        if (!out) {
            capacity = call.box_count + 16;
            out = static_cast<LabelRect*>(OCR_MALLOC(sizeof(LabelRect) * static_cast<size_t>(capacity)));
            if (!out) return false;
            std::memcpy(out, call.boxes, sizeof(LabelRect) * static_cast<size_t>(count));
        }
        const int need = (box.y2 - box.y1 + 1) * (box.x2 - box.x1 + 1);
        if (need <= area) return true;
        OCR_FREE(mask);
        OCR_FREE(queue);
        mask = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(need)));
        queue = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(need)));
        area = mask && queue ? need : 0;
        return area > 0;
    };
    bool any = false;
    int group = 0;
    for (uint16_t i = 0; i < call.box_count; ++i) {
        while (group < groups && call.band_index[group] <= i) starts[group++] = count;
        const LabelRect& box = call.boxes[i];
        // The row ranges still to look at, the topmost last.
        int ranges[16][2];
        int depth = 0;
        if (TallerThanALine(box, dominant) &&
            RowBetweenLines(pixels, row_bytes, window_width, box, dominant, counts) >= 0) {
            if (!make_room(box)) {
                release();
                OCR_FREE(out);
                return 1;
            }
            OwnComponents(pixels, row_bytes, window_width, window_rows, box, mask, queue);
            ranges[depth][0] = box.y1;
            ranges[depth++][1] = box.y2;
        }
        // A box that is not cut after all is kept as it was.
        const int first = count;
        bool split = false;
        while (depth > 0) {
            --depth;
            const int y1 = ranges[depth][0], y2 = ranges[depth][1];
            LabelRect part{};
            if (!MaskBox(mask, box, y1, y2, &part)) continue;
            const int row =
                depth + 2 <= 16 ? RowBetweenLines(pixels, row_bytes, window_width, part, dominant, counts) : -1;
            LabelRect upper{}, lower{};
            if (row >= 0 && MaskBox(mask, box, part.y1, row, &upper) && MaskBox(mask, box, row + 1, part.y2, &lower)) {
                split = true;
                ranges[depth][0] = row + 1;
                ranges[depth++][1] = part.y2;
                ranges[depth][0] = part.y1;
                ranges[depth++][1] = row;
                continue;
            }
            // Letters joined only through the other line stand apart once
            // cut: each piece of the part is a box of its own (a single
            // pixel left by the cut is dropped, as the labelling drops one).
            const auto take = [&](const LabelRect& piece) {
                return (piece.x1 == piece.x2 && piece.y1 == piece.y2) || push(piece);
            };
            if (!PiecesWithin(mask, box, part.y1, part.y2, queue, take)) {
                release();
                OCR_FREE(out);
                return 1;
            }
        }
        if (!split) count = first;
        any = any || split;
        if (!split && !push(box)) {
            release();
            OCR_FREE(out);
            return 1;
        }
    }
    while (group <= groups && starts) starts[group++] = count;
    // A list past the box count's range is left as it was.
    if (any && count < 0xFFFF) {
        OCR_FREE(call.boxes);
        call.boxes = out;
        call.box_count = static_cast<uint16_t>(count);
        if (starts) std::memcpy(call.band_index, starts, sizeof(int32_t) * static_cast<size_t>(groups + 1));
        *cut = true;
    } else {
        OCR_FREE(out);
    }
    release();
    return 0;
}

// Drops the side links between a box taller than a line (`TallerThanALine`)
// and a box that lies less than half within its rows: on a page whose lines
// touch, an ascender or descender reaching into the next line takes a box of
// that line as its neighbour and the two lines' chains run into one.
// A full stop or a comma on the baseline of the box beside it keeps its link
// (`on_baseline`): in a face whose x-height is small beside its capitals,
// ascenders and figures, these pass one and a half dominant heights and a
// comma is over half the dominant height, sharing under half its rows with
// the letter before it, so the links of the stops and commas were dropped
// and each sentence, clause or amount went on as a line of its own ("It
// covers" read above its line's first words, "$1" and "284.50" apart, then
// lost).
void DropLinksAcrossLines(BoxNeighbours* records, const LabelRect* boxes, uint16_t count, int dominant) {
    // A letter of the line (half a dominant height or more) whose foot is
    // the row `foot`: the rows of a baseline.
    const auto stands_on = [&](uint16_t k, uint16_t other, uint16_t mark, int foot) {
        if (k == kNoBox || k >= count || k == other || k == mark) return false;
        const LabelRect& c = boxes[k];
        return 2 * (c.y2 - c.y1 + 1) >= dominant && 8 * std::abs(c.y2 - foot) <= dominant;
    };
    // The mark (the shorter box, no taller than three quarters of the
    // dominant height) meets the box's last row with a third of its own rows
    // or more and ends at most half a dominant height below it, and a letter
    // beside either of them (the graph's links as first found) stands on that
    // row: a stop or comma after its word. The foot of a descender reaching
    // into the next line has no letter of its line standing on its last row.
    const auto on_baseline = [&](uint16_t m, uint16_t t) {
        const LabelRect &mark = boxes[m], &box = boxes[t];
        const int rows = mark.y2 - mark.y1 + 1, shared = box.y2 - mark.y1 + 1;
        if (4 * rows > 3 * dominant || 3 * shared < rows || 4 * (mark.y2 - box.y2) < -dominant ||
            2 * (mark.y2 - box.y2) > dominant)
            return false;
        const BoxNeighbours &rm = records[m], &rt = records[t];
        for (uint16_t k : {rt.leftSaved, rt.rightSaved, rm.leftSaved, rm.rightSaved})
            if (stands_on(k, t, m, box.y2)) return true;
        return false;
    };
    const auto across = [&](uint16_t i, uint16_t n) {
        const LabelRect &a = boxes[i], &b = boxes[n];
        const int overlap = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
        const int shorter = std::min(a.y2 - a.y1 + 1, b.y2 - b.y1 + 1);
        // The shorter box and the taller one (the first of two of one height).
        const bool a_short = a.y2 - a.y1 < b.y2 - b.y1;
        const LabelRect& tall = a_short ? b : a;
        const LabelRect& mark = a_short ? a : b;
        if (a_short ? on_baseline(i, n) : on_baseline(n, i)) return false;
        if (2 * shorter >= dominant) return 2 * overlap < shorter;
        // A mark (an i's dot, a comma) beside a box taller than a line
        // belongs to the line whose body it meets: not to the tall box's
        // when it lies in that box's top or bottom quarter.
        if (!TallerThanALine(tall, dominant)) return false;
        const int centre = mark.y1 + mark.y2, height = tall.y2 - tall.y1 + 1;
        return 2 * (centre - 2 * tall.y1) < height || 2 * (2 * tall.y2 - centre) < height;
    };
    for (uint16_t i = 0; i < count; ++i) {
        BoxNeighbours& box = records[i];
        if (const uint16_t n = box.right; n != kNoBox && n < count && across(i, n)) {
            box.right = kNoBox;
            if (box.backLeft == n) box.backLeft = kNoBox;
            if (records[n].backRight == i) records[n].backRight = kNoBox;
            if (records[n].left == i) records[n].left = kNoBox;
        }
        if (const uint16_t n = box.left; n != kNoBox && n < count && across(i, n)) {
            box.left = kNoBox;
            if (box.backRight == n) box.backRight = kNoBox;
            if (records[n].backLeft == i) records[n].backLeft = kNoBox;
            if (records[n].right == i) records[n].right = kNoBox;
        }
    }
}

// The lines from the box links: the line-number list and the count.
int BuildLines(TextRecognizeCall& call, int direction) {
    call.line_numbers = static_cast<uint16_t*>(OCR_CALLOC(kLineNumberCapacity, sizeof(uint16_t)));
    if (!call.line_numbers) return 1;
    return search_line_build_lines(call.neighbours, call.box_count, direction, call.line_numbers, &call.line_count);
}

bool Polled(const TextDriverArgs& a) { return a.callback && a.callback(0, nullptr) == 0; }

// The dominant extent of the boxes (mode 1 heights, else widths), raised to
// three quarters of the largest one (of those no longer than cap, when cap
// is given); 0 when there is none. *failed on a memory failure.
int DominantSize(const LabelRect* rects, uint16_t count, int mode, bool min8, bool* failed, int cap = 0,
                 int* unraised = nullptr) {
    uint16_t* histogram = nullptr;
    uint16_t largest = 0, peak = 0;
    const int r = min8 ? size_histogram_rects_min8(rects, count, &histogram, &largest, &peak, mode)
                       : size_histogram_rects(rects, count, &histogram, &largest, &peak, mode);
    if (r != 0) {
        OCR_FREE(histogram);
        *failed = r == 1;
        return 0;
    }
    uint16_t lower = 0, upper = 0;
    int error = 0;
    int size = count ? histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error) : 0;
    OCR_FREE(histogram);
    if (error) {
        *failed = true;
        return 0;
    }
    if (unraised) *unraised = size;
    int longest = largest;
    if (cap > 0) {
        longest = 0;
        for (uint16_t i = 0; i < count; ++i) {
            const int e = mode == 1 ? rects[i].y2 - rects[i].y1 + 1 : rects[i].x2 - rects[i].x1 + 1;
            if (e <= cap) longest = std::max(longest, e);
        }
    }
    if (size > 0 && size < longest * 3 / 4) size = longest * 3 / 4;
    return size;
}

bool HalfWidthOnly(uint32_t category) {
    constexpr uint32_t kCategories = 0x8FFFF & ~0x70000u;
    return (category & kCategories) != 0 && (category & kCategories & ~0x1F80u) == 0;
}

void ClearCounts(OcrTextCounts* counts) {
    if (counts) *counts = {};
}

void ReleasePending(GlobalData* g) {
    if (g->pending_kind != kOcrPendingNone) free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
}

uint32_t Recognise(const TextDriverArgs& in, bool orientation);

// The extended driver's grey stage: every pending character below
// confidence 800 whose code is a kanji (0x889F-0xEAA1) is recognised again
// from the grey image. 0, or the grey recogniser's failure folded as a
// recognition code.
uint32_t GreyStage(const TextDriverArgs& a, uint32_t category, GlobalData* g, const uint8_t* copy, int width, int rows,
                   RecognitionWork* work) {
    if (!a.grey_image) return 0;
    auto* source = static_cast<GreySourceRecord*>(const_cast<void*>(a.grey_image));
    const MqdfParams* mqdf = work && work->dictionaries ? &work->dictionaries->mqdf : nullptr;
    float first_word = 0;
    if (mqdf) std::memcpy(&first_word, mqdf, sizeof first_word);
    call_set_range_JP(category);
    const int x1 = a.image.region_start & 0xFFFF, y1 = a.image.region_start >> 16;
    for (uint32_t i = 0; i < g->pending_results.char_count; ++i) {
        OcrCharResult& c = g->pending_results.chars[i];
        const uint16_t code = c.candidates[0].code;
        if (c.confidence >= 800 || code < 0x889F || code > 0xEAA1) continue;
        int candidates = 0;
        while (candidates < 10 && c.candidates[candidates].code != 0) ++candidates;
        // The box in the grey image, ends + 1.
        uint16_t box[4] = {c.box.x1, c.box.y1, c.box.x2, c.box.y2};
        char_box_downscale(box, a.grey_scale);
        int32_t status = 0;
        // A character whose grey window cannot be cut keeps its candidates.
        ocr_gray_text_recognize(copy, static_cast<uint16_t>(width), static_cast<uint16_t>(rows), c.box.x1 - x1,
                                c.box.y1 - y1, c.box.x2 - x1 + 1, c.box.y2 - y1 + 1, source,
                                static_cast<uint16_t>(a.grey_scale), box[0], box[1], box[2] + 1, box[3] + 1, &c,
                                candidates, &status, mqdf, first_word, work);
    }
    return 0;
}

// Moves the side links of horizontal Latin lines off the boxes of the line
// above or below: where two boxes of at least the dominant height share
// under half the shorter one's rows (a descender and the next line's
// ascender or capital, a row or two over each other in print set close),
// the link goes to the nearest box on that side that shares half of them
// or more, or to none. The graph's search takes any box whose rows meet,
// and such a link joined the chains of two lines into one line read as
// marks (Cardo at 12 points, lines 1.1 em apart).
// With groups (`groups` of 2 or more, their first boxes in `starts`) a box's
// links stay within its group, as the graph's search keeps them.
void RelinkAcrossLines(BoxNeighbours* records, const LabelRect* boxes, uint16_t count, int dominant, int groups,
                       const int32_t* starts) {
    const auto height = [&](const LabelRect& r) { return r.y2 - r.y1 + 1; };
    const auto shares = [&](const LabelRect& a, const LabelRect& b) {
        const int overlap = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
        return 2 * overlap >= std::min(height(a), height(b));
    };
    const bool grouped = groups >= 2 && starts;
    int group = 0;
    for (uint16_t i = 0; i < count; ++i) {
        int first = 0, end = count;
        if (grouped) {
            while (group < groups && starts[group + 1] <= i) ++group;
            if (group >= groups) break;
            first = std::max<int32_t>(starts[group], 0);
            end = std::min<int32_t>(starts[group + 1], count);
        }
        const LabelRect& a = boxes[i];
        if (a.spare32 != 0 || height(a) < dominant) continue;
        for (const bool right : {true, false}) {
            uint16_t& link = right ? records[i].right : records[i].left;
            uint16_t& gap = right ? records[i].rightGap : records[i].leftGap;
            const uint16_t n = link;
            if (n == kNoBox || n >= count || height(boxes[n]) < dominant || shares(a, boxes[n])) continue;
            uint16_t best = kNoBox;
            int best_gap = kNoBox;
            for (int k = first; k < end; ++k) {
                const LabelRect& b = boxes[k];
                if (k == i || b.spare32 != 0 || !shares(a, b)) continue;
                const int d = right ? b.x1 - a.x2 : a.x1 - b.x2;
                if (d > 0 && d < best_gap) best = static_cast<uint16_t>(k), best_gap = d;
            }
            uint16_t& old_back = right ? records[n].backRight : records[n].backLeft;
            if (old_back == i) old_back = kNoBox;
            link = best;
            gap = best == kNoBox ? kNoBox : static_cast<uint16_t>(best_gap);
            if (best != kNoBox) (right ? records[best].backRight : records[best].backLeft) = i;
        }
    }
}

// The neighbour graph of the call's boxes, its links saved and pruned along
// the lines' slant: over a grid of the window, or within the bands' groups
// when the boxes were labelled in groups. A graph made before is freed.
uint32_t BuildNeighbourGraph(TextRecognizeCall& call, int grouping, int text_mode, const OcrImageWindow& window,
                             int height, int latin_dominant = 0) {
    if (call.neighbours) OCR_FREE(call.neighbours);
    call.neighbours =
        static_cast<BoxNeighbours*>(OCR_CALLOC(call.box_count ? call.box_count : 1, sizeof(BoxNeighbours)));
    if (!call.neighbours) return kOcrStatusNoMemory;
    if (grouping < 2 || text_mode != 0) {
        if (const int r = neighbours_build_grid(call.boxes, call.box_count, call.neighbours, 0, window.width,
                                                window.rows))
            return static_cast<uint32_t>(r) | kOcrCatMemory;
    } else {
        neighbours_build_in_groups(call.boxes, call.box_count, call.neighbours, call.band_count, call.band_index, 0);
    }
    if (latin_dominant > 0)
        RelinkAcrossLines(call.neighbours, call.boxes, call.box_count, latin_dominant,
                          grouping >= 2 && text_mode == 0 ? call.band_count : 0, call.band_index);
    neighbour_save_links(call.neighbours, call.box_count);
    if (const int r = slant_prune_neighbour_links(call.neighbours, call.boxes, call.box_count, height))
        return TextRecognizeFold(static_cast<uint32_t>(r), kOcrCatRecognition);
    return 0;
}

// The horizontal-in-vertical pass over the pending result: 0 or 1 (memory).
uint32_t HorizontalInVertical(const TextDriverArgs& a, uint32_t working_category, GlobalData* g);

// The two-way bigram decision of step 13: the status of the scorer.
uint32_t TwoWayBigram(const TextDriverArgs& a, uint32_t working_category, GlobalData* g, RecognitionWork* work);

}  // namespace

uint32_t text_result_from_records(const SpaceRecordSet& records, int origin_x, int origin_y, int direction,
                                  const OcrBox* ruled, int ruled_count, GlobalData* g, OcrTextCounts* counts) {
    uint32_t chars = 0, line_ends = 0;
    for (uint32_t i = 0; i < records.record_count; ++i) {
        ++chars;
        const uint16_t code = records.records[i].r.candidates[0].code;
        if (code == kOcrCodeLineEnd) ++line_ends;
        if (code == kOcrCodeEnd) break;
    }
    g->pending_counts.line_ends_direction = (line_ends & 0xFFFF) | static_cast<uint32_t>(direction - 1) << 16;
    g->pending_counts.chars_lines = chars & 0xFFFF;
    g->pending_counts.marks_blocks = 0;
    auto* out = static_cast<OcrCharResult*>(OCR_CALLOC(chars ? chars : 1, sizeof(OcrCharResult)));
    if (!out) {
        ClearCounts(counts);
        g->pending_counts = {};
        return kOcrStatusNoMemory;
    }
    const bool euc_kr = (code_page_bits & kCodePageEucKr) != 0;
    for (uint32_t i = 0; i < chars; ++i) {
        OcrCharResult& r = out[i];
        r = records.records[i].r;
        if (i + 1 == chars) r.candidates[0].code = kOcrCodeEnd;
        const uint16_t code = r.candidates[0].code;
        if (code == kOcrCodeLineEnd || code == kOcrCodeEnd) {
            r.box = {};
            r.second_box = {};
        } else if (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) {
            r.box = {};
            if (euc_kr) rect_offset_nonempty(&r.second_box, origin_x, origin_y);
            else r.second_box = {};
        } else {
            rect_offset_nonempty(&r.box, origin_x, origin_y);
            rect_offset_nonempty(&r.second_box, origin_x, origin_y);
        }
    }
    OcrTextMark* marks = nullptr;
    uint32_t mark_count = 0;
    if (ruled_count > 0) {
        mark_count = ruled_count + 2;
        marks = static_cast<OcrTextMark*>(OCR_CALLOC(mark_count, sizeof(OcrTextMark)));
        if (!marks) {
            OCR_FREE(out);
            ClearCounts(counts);
            g->pending_counts = {};
            return kOcrStatusNoMemory;
        }
        for (int i = 0; i < ruled_count; ++i) {
            marks[i].box = ruled[i];
            rect_offset(&marks[i].box, origin_x, origin_y);
            marks[i].kind = kOcrMarkRuledLine;
        }
        marks[ruled_count].kind = kOcrMarkBreak;
        marks[ruled_count + 1].kind = kOcrMarkEnd;
        g->pending_counts.marks_blocks = mark_count;
    }
    g->pending_results = {};
    g->pending_results.chars = out;
    g->pending_results.char_count = chars;
    g->pending_results.marks = marks;
    g->pending_results.mark_count = mark_count;
    if (counts) *counts = g->pending_counts;
    return 0;
}

// After the outside cutter's recogniser: each character keeps only the
// candidates the caller's list holds, the later ones moving up and the freed
// last place left empty (code 0, distance 0xFFFF). A character's scan stops
// at a code that ends its candidates or marks a space, a break or a reject.
void filter_candidates_by_list(TextLineNode* lines, const uint16_t* list, uint32_t list_count) {
    const auto ends_scan = [](uint16_t code) {
        return code == 0 || (code >= 0x000A && code <= 0x000C) || code == 0x0020 || code == 0x8140 || code >= 0xFFFD;
    };
    const uint16_t* const list_end = list + list_count;
    for (TextLineNode* line = lines; line; line = line->next) {
        CandidateNode* cands = line_candidates(*line);
        if (!cands) continue;
        for (int16_t c = 0; c < line->count; ++c) {
            CandidatePair* pairs = cands[c].pairs;
            for (int k = 0; k < kLineCandidates && !ends_scan(pairs[k].code);) {
                if (std::find(list, list_end, pairs[k].code) != list_end) {
                    ++k;
                    continue;
                }
                std::memmove(pairs + k, pairs + k + 1, sizeof(CandidatePair) * (kLineCandidates - 1 - k));
                pairs[kLineCandidates - 1] = {0, 0xFFFF};
            }
        }
    }
}

namespace {

// Marks the thread's recognition as the orientation entry's for the length
// of one call, and puts back the mark of the call around it (a nested call
// of the driver is not the orientation entry's, its caller still is).
class OrientationReadingScope {
public:
    OrientationReadingScope(GlobalData* g, bool orientation) : g_(g), saved_(g->orientation_reading) {
        g_->orientation_reading = orientation ? 1 : 0;
    }
    ~OrientationReadingScope() { g_->orientation_reading = saved_; }
    OrientationReadingScope(const OrientationReadingScope&) = delete;
    OrientationReadingScope& operator=(const OrientationReadingScope&) = delete;

private:
    GlobalData* g_;
    uint8_t saved_;
};

uint32_t Recognise(const TextDriverArgs& in, bool orientation) {
    TextDriverArgs a = in;
    TextRecognizeCall call;
    // 1. The work record; the thread's previous results go.
    call.work = global_data_create_work();
    if (!call.work) return kOcrStatusNoMemory;
    GlobalData* g = call.work->global;
    const OrientationReadingScope reading(g, orientation);
    g->twin_categories = 0;
    OCR_FREE(g->search_text);
    g->search_text = nullptr;
    g->search_text_length = 0;
    ReleasePending(g);

    // 2-3. ASCII reads one way only; then the arguments.
    uint8_t text_mode = a.mode & 0xFF;
    if (code_page_bits & kCodePageAscii) {
        a.category &= ~kOptLattice;
        text_mode = 0;
        a.language &= ~0xFFu;
    }
    if (const uint32_t code = check_text_args(a.image, text_mode, a.category, a.language,
                                              reinterpret_cast<const void*>(a.callback), a.counts, a.list,
                                              a.list_count))
        return TextRecognizeFold(code, kOcrCatArgs);
    ClearCounts(a.counts);

    // 4. Working words and the dictionary parts they need.
    const uint32_t category = a.category ^ kOptInvertedToRecognisers;
    g->dictionary_flags = static_cast<int16_t>(category >> 16);
    g->category_word = category & 0x8FFFF;
    g->stage_a_on = (category & kTextRecognizeOptNoStageA) ? 0 : 1;
    g->stage_b_on = (category & kTextRecognizeOptNoStageB) ? 0 : 1;
    g->stages_off = !g->stage_a_on && !g->stage_b_on;
    const DictionarySet& dict = engine_dictionary_set();
    const bool has_chars = dict.code_list && dict.code_count > 0;
    if ((g->stage_a_on && (!has_chars || !dict.reduction_loaded)) || (g->stage_b_on && !dict.reduction_loaded))
        return kOcrCatArgs | kOcrDictionaryMissing;

    // 5. The region's window, copied when boxes are to be erased.
    const OcrImageWindow window = bitimage_window(a.image);
    const int x1 = a.image.region_start & 0xFFFF, y1 = a.image.region_start >> 16;
    const int x2 = a.image.region_end & 0xFFFF, y2 = a.image.region_end >> 16;
    const int page_rows = static_cast<int16_t>(a.image.rows & 0xFFFF);
    const int origin_x = x1 & ~7;
    const int image_width = window.row_bytes * 8;
    auto make_copy = [&] { return CopyWindow(window, x1, y2, page_rows, &call.copy); };
    const int16_t exclusions = static_cast<int16_t>(a.image.exclusion_count & 0xFFFF);
    if (exclusions > 0) {
        if (!make_copy()) return kOcrStatusNoMemory;
        erase_rects_in_bitimage(a.image.region_start, a.image.region_end, a.image.exclusions, exclusions, call.copy,
                                window.row_bytes);
    }
    const uint8_t* pixels = call.copy ? call.copy : window.first;

    // 6. Components.
    const LabelWindow label_window{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                   static_cast<uint16_t>(y2)};
    const int label = clabel_label_window(&call.rects, &call.rect_count, pixels, window.width, window.rows,
                                          window.row_bytes, &call.band_count, &call.band_index, &label_window);
    // Nothing found is a blank region: the size step below reports it.
    if (label != 0 && label != kOcrNothingFound) return TextRecognizeFold(label, kOcrCatArgs);

    // 7. First poll.
    if (Polled(a)) return 0;

    // 8. Size for the ruled-line step.
    bool failed = false;
    int size = a.height_hint > 0 ? a.height_hint : DominantSize(call.rects, call.rect_count, 1, false, &failed);
    if (failed) return kOcrStatusNoMemory;
    if (size == 0) return kOcrCatRecognition | kOcrNothingFound;

    // 9. Ruled lines apart.
    if (const int r = split_off_ruled_lines_per_line(&call.rects, &call.rect_count, size, &call.ruled_rects,
                                                     &call.ruled_rect_count, &call.band_count, call.band_index))
        return TextRecognizeFold(r, kOcrCatRecognition);
    const int grouping = call.band_index ? call.band_count : 0;
    for (int i = 0; i < call.ruled_rect_count && call.ruled_count < kRuledLineLimit; ++i) {
        const LabelRect& r = call.ruled_rects[i];
        call.ruled[call.ruled_count++] = {r.x1, r.y1, r.x2, r.y2};
    }

    // 10. Nested components. For horizontal Latin text a union of two boxes
    // that share less than half the shorter one's rows may not reach three
    // of the components' dominant heights unless one of them already does:
    // where a face's descenders and the next line's capitals meet, unions
    // grown across the lines took in line after line and left one box for
    // the page. A union of two lines is still made; it is cut between the
    // lines after the direction step, as boxes joined by their ink are.
    int union_rows = 0;
    if (HalfWidthOnly(g->category_word) && text_mode != 1 && a.height_hint <= 0) {
        int unraised = 0;
        DominantSize(call.rects, call.rect_count, 1, true, &failed, 0, &unraised);
        if (failed) return kOcrStatusNoMemory;
        union_rows = 3 * unraised;
    }
    const int nested = MergeNested(call, grouping, union_rows);
    if (nested == 1) return kOcrStatusNoMemory;
    if (nested) return TextRecognizeFold(nested, kOcrCatRecognition);
    if (Polled(a)) return 0;

    // 11. Character height.
    int dominant = 0;
    int height = a.height_hint > 0 ? a.height_hint
                                   : DominantSize(call.boxes, call.box_count, 1, true, &failed, 0, &dominant);
    if (failed) return kOcrStatusNoMemory;
    if (height == 0) return kOcrCatRecognition | kOcrNothingFound;
    int width = 0;
    int direction = 1;

    if (!(category & kOptSingleLine)) {
        // 12. Neighbour graph, saved and pruned. On horizontal Latin pages
        // the side links are kept off the lines above and below
        // (`RelinkAcrossLines`); a graph built again from boxes cut between
        // lines drops such links instead (`DropLinksAcrossLines`).
        const int relink = HalfWidthOnly(g->category_word) && text_mode != 1 && a.height_hint <= 0 ? dominant : 0;
        const auto build_graph = [&](int relink_dominant) {
            return BuildNeighbourGraph(call, grouping, text_mode, window, height, relink_dominant);
        };
        if (const uint32_t r = build_graph(relink)) return r;

        // 13. Direction.
        if (HalfWidthOnly(g->category_word)) {
            if (text_mode == 2) text_mode = 0;
            direction = text_mode + 1;
        } else if (text_mode < 2) {
            direction = text_mode + 1;
        } else {
            int status = 0;
            if (bigram_table_info(nullptr)) {
                ReleasePending(g);
                direction = detect_o_text_direction2(call.neighbours, call.boxes, call.box_count, height, &status);
                if (status) return TextRecognizeFold(status, kOcrCatRecognition);
                if (direction == -1) return TwoWayBigram(a, category, g, call.work);
            } else {
                direction = detect_o_text_direction(call.neighbours, call.boxes, call.box_count, height, &status);
                if (status) return TextRecognizeFold(status, kOcrCatRecognition);
            }
            if (direction != 1 && direction != 2) return kOcrCatRecognition | kOcrNothingFound;
        }
        g->line_direction = static_cast<uint8_t>(direction - 1);

        // Boxes joined across two lines of horizontal Latin text are cut
        // between the lines (`SplitBoxesAcrossLines`): left whole, they link
        // the two lines into one and raise H past the line pitch. Then H and
        // the graph again, from the cut boxes. Only for the half-width
        // categories: a kanji's parts stacked over each other (合, 品) stand
        // apart as the lines' bodies do in a word of two kanji.
        if (direction == 1 && a.height_hint <= 0 && HalfWidthOnly(g->category_word)) {
            bool cut = false;
            if (SplitBoxesAcrossLines(call, grouping, pixels, window.row_bytes, window.width, window.rows, dominant, &cut))
                return kOcrStatusNoMemory;
            if (cut) {
                height = DominantSize(call.boxes, call.box_count, 1, true, &failed);
                if (failed) return kOcrStatusNoMemory;
                if (const uint32_t r = build_graph(0)) return r;
                DropLinksAcrossLines(call.neighbours, call.boxes, call.box_count, dominant);
            }
        }

        // 14. Categories for the direction.
        // A stage code like the others (0x3000C), not an argument code.
        if (const uint32_t r = category_availability_check(direction, a.list, a.list_count, g))
            return TextRecognizeFold(r, kOcrCatRecognition);
        if ((code_page_bits & kCodePageShiftJis) && !(category & kTextRecognizeOptNoCheckcharMask)) {
            g->second_category_word = g->category_word;
            checkchar_set_category_mask(direction);
        }

        // 15. Lines from the graph.
        if (const int r = BuildLines(call, direction))
            return TextRecognizeFold(r, kOcrCatRecognition);
        if (call.line_count <= 0) return kOcrCatRecognition | kOcrNothingFound;
        call.lines = static_cast<TextLineNode*>(OCR_CALLOC(call.line_count, sizeof(TextLineNode)));
        if (!call.lines) return kOcrStatusNoMemory;
        if (tools_fill_line_chars(call.neighbours, call.boxes, call.box_count, call.line_numbers, call.line_count,
                                  call.lines, static_cast<int16_t>(direction)))
            return kOcrStatusNoMemory;

        // 16. Character width and height again; then the third poll.
        width = a.width_hint > 0 ? a.width_hint : DominantSize(call.boxes, call.box_count, 0, true, &failed);
        // In a column, characters whose ink touches along it (heavy faces,
        // ink spread) make one box of two or three, and the height raised to
        // three quarters of such a box read the whole page against a size of
        // one and a half characters or more: the touching characters were cut
        // that far apart and every box measured against it. Boxes more than
        // one and a half times as long as a character is wide are left out
        // of the raise there.
        if (!failed && a.height_hint <= 0)
            height = DominantSize(call.boxes, call.box_count, 1, true, &failed, direction == 2 ? width * 3 / 2 : 0);
        if (failed) return kOcrStatusNoMemory;
        if (width == 0 || height == 0) return kOcrCatRecognition | kOcrNothingFound;
        if (Polled(a)) return 0;
        const int line_size = direction == 2 ? width : height;

        // 17. Window copy and underlines.
        if (!call.copy && !make_copy()) return kOcrStatusNoMemory;
        if (direction == 1 && !(category & kOptNoUnderline)) {
            if (const int r = underline_detect_remove_text(call.lines, call.line_count, call.copy, image_width,
                                                           window.rows, height, call.ruled, &call.ruled_count))
                return TextRecognizeFold(r, kOcrCatRecognition);
        }

        // 18. Line filters and merging.
        // Latin lines keep the dots of i and j through the first filter
        // (TextLines.h) for the small strings' step, which puts them back on
        // their stems; the dots it leaves apart are dropped after it as the
        // filter drops them.
        const bool dots = direction == 1 && overhang_split_applies(g->category_word);
        if (direction == 2 && attach_column_mark_pieces(call.lines, call.line_count, line_size))
            return kOcrStatusNoMemory;
        int r = filter_lines_either_extent(&call.lines, &call.line_count, line_size, dots);
        if (r) return TextRecognizeFold(r, kOcrCatRecognition);
        if ((r = tools_merge_lines(&call.lines, call.line_count, direction))) return TextRecognizeFold(r, kOcrCatRecognition);
        for (int32_t i = 0; i < call.line_count; ++i)
            if ((r = merge_overlapping_rects(&call.lines[i]))) return TextRecognizeFold(r, kOcrCatRecognition);
        if ((r = integ_small_strings(&call.lines, &call.line_count, height, width, direction, a.image, a.mode,
                                     a.category, a.language, a.callback, dots)))
            return TextRecognizeFold(r, kOcrCatRecognition);
        if (dots && (r = filter_lines_either_extent(&call.lines, &call.line_count, line_size)))
            return TextRecognizeFold(r, kOcrCatRecognition);
        if (!(category & kOptNoSecondFilter) && call.line_count >= 4 &&
            (r = filter_lines_both_extents(&call.lines, &call.line_count, line_size)))
            return TextRecognizeFold(r, kOcrCatRecognition);

        // 19. Slant.
        int status = 0;
        const float angle = slant_estimate_angle(call.lines, call.line_count, height, direction, &status);
        if (status) return TextRecognizeFold(status, kOcrCatRecognition);
        if ((r = slant_join_lines(&call.lines, &call.line_count, angle, height, direction)) ||
            (r = slant_merge_stacked_lines(&call.lines, &call.line_count, angle, height, direction)) ||
            (r = tools_merge_lines(&call.lines, call.line_count, direction)))
            return TextRecognizeFold(r, kOcrCatRecognition);
    } else {
        // Single-line mode in place of steps 12-19; the extended driver's
        // line is always horizontal, without the category and mask steps.
        if (a.extended) {
            direction = 1;
            g->line_direction = 0;
        } else {
            if (text_mode == 2) return kOcrCatRecognition | kOcrBadMode;
            direction = text_mode + 1;
            g->line_direction = static_cast<uint8_t>(direction - 1);
            // A stage code like the others (0x3000C), not an argument code.
            if (const uint32_t r = category_availability_check(direction, a.list, a.list_count, g))
                return TextRecognizeFold(r, kOcrCatRecognition);
            if ((code_page_bits & kCodePageShiftJis) && !(category & kTextRecognizeOptNoCheckcharMask)) {
                g->second_category_word = g->category_word;
                checkchar_set_category_mask(direction);
            }
        }
        if (const int r = make_oneline(call.boxes, call.box_count, &call.lines, direction))
            return TextRecognizeFold(r, kOcrCatRecognition);
        call.line_count = 1;
        width = a.width_hint > 0 ? a.width_hint : DominantSize(call.boxes, call.box_count, 0, false, &failed);
        if (failed) return kOcrStatusNoMemory;
        if (width == 0) return kOcrCatRecognition | kOcrNothingFound;
        if (!call.copy && !make_copy()) return kOcrStatusNoMemory;
        if (direction == 1 && !(category & kOptNoUnderline)) {
            if (const int r = underline_detect_remove_text(call.lines, call.line_count, call.copy, image_width,
                                                           window.rows, height, call.ruled, &call.ruled_count))
                return TextRecognizeFold(r, kOcrCatRecognition);
        }
    }

    // 20. Recognition.
    g->text_mode = static_cast<uint8_t>(direction - 1);
    for (int32_t i = 0; i < call.line_count; ++i)
        if (const int r = merge_overlapping_rects(&call.lines[i])) return TextRecognizeFold(r, kOcrCatRecognition);

    // 21. The outside cutter segments horizontal lines when its blocks are given.
    int cutter_status = 0;
    const bool cut = a.cutter_request && a.cutter_result && direction == 1 &&
                     lcut_recognize_line(a.image, a.mode, category, a.language, reinterpret_cast<void*>(a.callback),
                                         call.lines, direction, call.copy, image_width, window.rows,
                                         window.row_bytes, a.cutter_request, a.cutter_result, &cutter_status) != 0;
    // A cutter that did not cut (not available, not horizontal, failed) leaves
    // the lines to the driver's own recognisers.
    (void)cutter_status;

    // 22. Work buffer; the equal-pitch single-character test.
    call.work_buffer = static_cast<uint16_t*>(
        OCR_CALLOC(2 * static_cast<size_t>(std::max(image_width, window.rows)), sizeof(uint16_t)));
    if (!call.work_buffer) return kOcrStatusNoMemory;
    TextLineNode* held_back = nullptr;
    if ((category & kOptNoUnderline) && call.line_count > 1 && eqpitch_single_char_lines(call.lines) == 0) {
        held_back = call.lines[0].next;
        call.lines[0].next = nullptr;
    }
    if (a.list && a.list_count) {
        call.allowed = build_allowed_class_bitmap(a.list, a.list_count, dict.code_list, dict.code_count, g);
        if (!call.allowed) return kOcrStatusNoMemory;
        call.filter = static_cast<CodeFilter*>(OCR_MALLOC(sizeof(CodeFilter)));
        if (!call.filter) return kOcrStatusNoMemory;
        std::memcpy(call.filter->allowed, call.allowed->code_allowed, sizeof(call.filter->allowed));
        call.filter->category_bits = call.allowed->bits;
    }

    // 23. One recogniser.
    int status = 0;
    LineRecogniserArgs rec{call.lines,
                           direction,
                           call.copy,
                           image_width,
                           window.rows,
                           10,
                           call.work_buffer,
                           &status,
                           reinterpret_cast<void*>(a.callback),
                           // the window's origin (x1 & ~7, y1): the callback hears page coordinates
                           static_cast<uint32_t>(origin_x) | static_cast<uint32_t>(y1) << 16,
                           static_cast<uint32_t>(x2 - (x1 & 7)),
                           height,
                           width,
                           call.filter,
                           call.work};
    // The alphanumeric engine is optional and not part of the package: an
    // ASCII page goes to it only when it is bound, as the ANKS engine does,
    // or every ASCII recognition would end with nothing found.
    // The extended driver offers neither outside engine.
    if (!a.extended && (code_page_bits & kCodePageAscii) && engine_param_UseCenparmiEngine() && alnum_bound()) {
        kdrec2_recognize_lines_cenparmi(rec);
    } else if (!a.extended && engine_param_UseANKSEngine() && anks_available()) {
        kdrec2_recognize_lines_anks(rec);
    } else if ((category & kOptEqualPitch) && direction == 1) {
        rec.callback = nullptr;
        if (category & kOptEqualPitchCallback) {
            LineRecogniserArgs first = rec;
            first.callback = reinterpret_cast<void*>(a.callback);
            if (eqpitch_recognize_line(first) == 0) {
                // The lines the strict form did not finish are read again from all their boxes.
                for (TextLineNode* l = call.lines; l; l = l->next) {
                    int16_t n = 0;
                    for (const CharBoxNode* b = l->chars; b; b = b->next) ++n;
                    l->count = n;
                }
                eqpitch_recognize_line2(rec);
            }
        } else {
            eqpitch_recognize_line2(rec);
        }
    } else if (cut) {
        kdrec2_recognize_lines_ext(rec);
        if (status == 0 && a.list && a.list_count) filter_candidates_by_list(call.lines, a.list, a.list_count);
    } else if ((a.language & 0x80) && lang_model_enabled && lang_model_bound()) {
        LangPathParams params{};
        params.region[0] = a.image.resolution_rowbytes;
        params.region[1] = a.image.rows;
        params.region[3] = a.image.region_start;
        params.region[4] = a.image.region_end;
        params.region[6] = a.image.exclusion_count;
        params.direction_word = a.mode;
        params.option_word = category;
        params.second_option_word = a.language;
        params.callback = reinterpret_cast<LineProgressFn>(a.callback);
        params.char_height = static_cast<uint16_t>(height);
        params.char_width = static_cast<uint16_t>(width);
        params.image = call.copy;
        params.image_width = static_cast<uint16_t>(image_width);
        params.image_height = static_cast<uint16_t>(window.rows);
        params.lang_model_flag = lang_model_enabled ? 1 : 0;
        kdrec2_recognize_lines_lang_path(rec, params);
    } else {
        const int cells = kdrec2_recognize_lines(rec);
        if (orientation && status == 0 && static_cast<int16_t>(cells & 0xFFFF) < 0) return static_cast<uint32_t>(-100);
    }
    if (status) return TextRecognizeFold(static_cast<uint32_t>(status), kOcrCatRecognition);

    // 24. Lattice mode: the hypotheses the recogniser collected, in page coordinates.
    if (category & kOptLattice) lang_seg_offset(origin_x, y1);

    // 25. Spaces; on an equal-pitch grid they are measured on the ink boxes.
    const int half = (code_page_bits & kCodePageShiftJis) && !(category & kTextRecognizeOptNoCheckcharMask) ? 0 : 1;
    int16_t* saved_frames = nullptr;
    const bool grid_frames = (category & kOptEqualPitch) && (category & kOptEqualPitchCallback);
    if (grid_frames) {
        size_t chars = 0;
        for (const TextLineNode* l = call.lines; l; l = l->next) chars += static_cast<size_t>(std::max<int>(l->count, 0));
        saved_frames = static_cast<int16_t*>(OCR_CALLOC(std::max<size_t>(chars, 1), 4 * sizeof(int16_t)));
        if (!saved_frames) return kOcrStatusNoMemory;
        eqpitch_save_frames(call.lines, saved_frames);
    }
    // The window's ink, where the recognisers read it, lets the gap beside
    // an f be measured from what the f covers at the other letter's height.
    const SpaceInk ink{call.copy, image_width, window.rows};
    const int spaced = spaceins_insert_spaces_ink(call.lines, &call.records, 0,
                                                  static_cast<uint32_t>((x2 - x1) | (y2 - y1) << 16), direction,
                                                  height, width, (category & kOptRejectCode) ? 1 : 0, half,
                                                  g->category_word, &ink);
    if (grid_frames) {
        eqpitch_restore_frames(call.lines, saved_frames);
        OCR_FREE(saved_frames);
    }
    if (held_back) call.lines[0].next = held_back;
    if (spaced) return TextRecognizeFold(static_cast<uint32_t>(spaced), kOcrCatArgs);

    // 26-27. The pending result.
    if (const uint32_t r = text_result_from_records(call.records, origin_x, y1, direction, call.ruled,
                                                    call.ruled_count, g, a.counts))
        return r;
    if (a.extended) {
        // Spaces keep no box on any code page.
        for (uint32_t i = 0; i < g->pending_results.char_count; ++i) {
            OcrCharResult& r = g->pending_results.chars[i];
            const uint16_t code = r.candidates[0].code;
            if (code == kOcrCodeSpaceHalf || code == kOcrCodeSpaceFull) r.box = r.second_box = {};
        }
        // The grey recogniser reads the window copy, made here when no earlier step needed one.
        if (a.grey_image && !call.copy && !make_copy()) {
            ReleasePending(g);
            ClearCounts(a.counts);
            return kOcrStatusNoMemory;
        }
        if (const uint32_t r = GreyStage(a, category, g, call.copy, image_width, window.rows, call.work)) {
            ReleasePending(g);
            ClearCounts(a.counts);
            return r;
        }
    }

    // 28. The search text of lattice mode.
    if (category & kOptLattice) {
        const uint32_t capacity = std::min<uint32_t>(g->pending_results.char_count * 100u, 65535u);
        g->search_text = static_cast<char*>(OCR_CALLOC(capacity + 1, 1));
        if (!g->search_text) {
            free_result_buffers(&g->pending_results, &g->pending_counts);
            ClearCounts(a.counts);
            return kOcrStatusNoMemory;
        }
        g->search_text_length = static_cast<uint16_t>(capacity);
    }

    // 29. Language steps under the language lock.
    if (const int r = global_lock_lang()) {
        free_result_buffers(&g->pending_results, &g->pending_counts);
        ClearCounts(a.counts);
        return static_cast<uint32_t>(r) | kOcrCatMemory;
    }
    const uint8_t language_mode = a.language & 3;
    if (code_page_bits & kCodePageEucKr) {
        bigram_rescore_line(&g->pending_results);
    } else if ((a.extended || (code_page_bits & kCodePageShiftJis)) && language_mode && lang_model_bound()) {
        const LangLine line{g->text_mode, static_cast<uint16_t>(category & 0xFFFF), language_mode};
        const auto direction_byte = static_cast<uint8_t>(g->pending_counts.line_ends_direction >> 16);
        uint32_t r = 0;
        if (category & kOptLattice) {
            r = text_lattice_language_step(g, line, direction_byte);
        } else {
            LangLattice lattice{g->pending_results.chars, static_cast<uint16_t>(g->pending_results.char_count)};
            r = lang_path_process(line, &lattice, nullptr, nullptr, nullptr, direction_byte);
            // On success the library's characters replace the driver's (the
            // call has released the old array); on failure the array stays.
            if (!r) {
                g->pending_results.chars = lattice.chars;
                g->pending_results.char_count = lattice.count;
            }
        }
        if (r) {
            global_unlock_lang();
            free_result_buffers(&g->pending_results, &g->pending_counts);
            ClearCounts(a.counts);
            return r == 1 ? kOcrStatusNoMemory : r;
        }
        g->pending_counts.chars_lines =
            (g->pending_counts.chars_lines & 0xFFFF0000u) | (g->pending_results.char_count & 0xFFFF);
        if (a.counts) a.counts->chars_lines = g->pending_counts.chars_lines;
    }

    // 30. Pending; the missed-character recovery.
    g->pending_kind = kOcrPendingText;
    if (!a.extended && engine_param_RecoveryLangMiss() && (code_page_bits & kCodePageShiftJis) && language_mode &&
        lang_model_bound())
        recover_missed_chars(static_cast<int>(g->pending_results.char_count), g->pending_results.chars, direction, 10,
                             call.copy, image_width, origin_x, y1, call.work);
    OCR_FREE(call.copy);
    call.copy = nullptr;
    if (const int r = global_unlock_lang()) {
        ReleasePending(g);
        ClearCounts(a.counts);
        return static_cast<uint32_t>(r) | kOcrCatMemory;
    }

    // 31-32. Horizontal runs in vertical text; symbol and category filters.
    if (!a.extended && engine_param_RecognizeHorzStrInVertStr() && a.allow_horizontal_in_vertical) {
        if (HorizontalInVertical(a, category, g)) {
            ReleasePending(g);
            ClearCounts(a.counts);
            return kOcrStatusNoMemory;
        }
        if (a.counts) a.counts->chars_lines = g->pending_counts.chars_lines;
    }
    if (!a.extended) remove_half_symbols(static_cast<int>(g->pending_results.char_count), g->pending_results.chars);
    if (!orientation && (code_page_bits & kCodePageShiftJis))
        code_number_sevens(g->pending_results.chars, static_cast<int>(g->pending_results.char_count), category);
    if (direction == 2 && !orientation && (code_page_bits & kCodePageShiftJis)) {
        column_latin_words(g->pending_results.chars, static_cast<int>(g->pending_results.char_count), category);
        column_word_widths(g->pending_results.chars, static_cast<int>(g->pending_results.char_count), category);
    }
    filter_char_results(g->pending_results.chars, static_cast<int>(g->pending_results.char_count), category, a.list,
                        a.list_count);
    return 0;
}

uint32_t HorizontalInVertical(const TextDriverArgs& a, uint32_t working_category, GlobalData* g) {
    if ((working_category & kOptLattice) || ((g->pending_counts.line_ends_direction >> 16) & 0xFF) != 1 ||
        OcrCountLines(g->pending_counts) || OcrCountBlocks(g->pending_counts) || !g->pending_results.char_count)
        return 0;
    OcrResultSet copy{};
    OcrTextCounts counts{};
    if (!copy_char_result(&copy, &counts, g->pending_results.chars, static_cast<int>(g->pending_results.char_count),
                          g->pending_results.marks, static_cast<int>(g->pending_results.mark_count),
                          g->pending_counts.line_ends_direction, g->pending_counts.chars_lines,
                          g->pending_counts.marks_blocks))
        return 1;
    const int width = static_cast<int16_t>(a.image.resolution_rowbytes >> 16) * 8;
    const int rows = static_cast<int16_t>(a.image.rows & 0xFFFF);
    const uint8_t saved_direction = g->line_direction;
    for (int i = 0; i < static_cast<int>(copy.char_count); ++i) {
        const OcrCharResult c = copy.chars[i];
        const uint16_t code = c.candidates[0].code;
        if (!is_horizontal_in_vertical_candidate(code) || is_structural_code(code)) continue;
        const OcrBox& b = c.second_box;
        if (b.x1 > b.x2 || b.y1 > b.y2 || b.x2 >= width || b.y2 >= rows) continue;
        TextDriverArgs nested = a;
        nested.image.region_start = b.x1 | static_cast<uint32_t>(b.y1) << 16;
        nested.image.region_end = b.x2 | static_cast<uint32_t>(b.y2) << 16;
        nested.image.exclusions = nullptr;
        nested.image.exclusion_count = 0;
        nested.mode = a.mode & ~0xFFu;
        nested.category = working_category;
        nested.allow_horizontal_in_vertical = 0;
        OcrTextCounts nested_counts{};
        nested.counts = &nested_counts;
        // The nested run replaces the pending result: keep ours aside.
        OcrResultSet ours = g->pending_results;
        const OcrTextCounts ours_counts = g->pending_counts;
        const int32_t ours_kind = g->pending_kind;
        g->pending_results = {};
        g->pending_kind = kOcrPendingNone;
        const uint32_t r = Recognise(nested, false);
        OcrResultSet fresh = g->pending_results;
        const bool got = r == 0 && g->pending_kind == kOcrPendingText && fresh.char_count > 0;
        g->pending_results = ours;
        g->pending_counts = ours_counts;
        g->pending_kind = ours_kind;
        g->line_direction = saved_direction;
        bool usable = got;
        for (uint32_t k = 0; usable && k + 1 < fresh.char_count; ++k) {
            const uint16_t n = fresh.chars[k].candidates[0].code;
            usable = is_structural_code(n) || (n >= 0x30 && n <= 0x39) || (n >= 0x824F && n <= 0x8258);
        }
        int index = i;
        const bool ok = !usable || insert_char_records(&copy, &index, fresh.chars, static_cast<int>(fresh.char_count) - 1);
        OCR_FREE(fresh.chars);
        OCR_FREE(fresh.marks);
        if (!ok) {
            OCR_FREE(copy.chars);
            OCR_FREE(copy.marks);
            return 1;
        }
        i = index;
    }
    OCR_FREE(g->pending_results.chars);
    OCR_FREE(g->pending_results.marks);
    g->pending_results.chars = copy.chars;
    g->pending_results.char_count = copy.char_count;
    g->pending_results.marks = copy.marks;
    g->pending_results.mark_count = copy.mark_count;
    g->pending_counts.chars_lines = (g->pending_counts.chars_lines & 0xFFFF0000u) | (copy.char_count & 0xFFFF);
    return 0;
}

uint32_t TwoWayBigram(const TextDriverArgs& a, uint32_t working_category, GlobalData* g, RecognitionWork* work) {
    OcrResultSet vertical{}, horizontal{};
    OcrTextCounts vertical_counts{}, horizontal_counts{};
    uint32_t error = 0;
    const int chosen = bigram_choose_direction(a, &horizontal, &horizontal_counts, &vertical, &vertical_counts,
                                               &error, work);
    OcrResultSet* keep = chosen == 1 ? &horizontal : chosen == 2 ? &vertical : nullptr;
    OcrResultSet* drop = chosen == 1 ? &vertical : &horizontal;
    if (!keep) {
        free_result_buffers(&vertical, nullptr);
        free_result_buffers(&horizontal, nullptr);
        return error;
    }
    free_result_buffers(drop, nullptr);
    g->pending_results = *keep;
    g->pending_counts = chosen == 1 ? horizontal_counts : vertical_counts;
    g->pending_kind = kOcrPendingText;
    if (a.counts) *a.counts = g->pending_counts;
    if (!a.extended && engine_param_RecognizeHorzStrInVertStr() && a.allow_horizontal_in_vertical) {
        if (HorizontalInVertical(a, working_category, g)) {
            ReleasePending(g);
            ClearCounts(a.counts);
            return kOcrStatusNoMemory;
        }
        if (a.counts) a.counts->chars_lines = g->pending_counts.chars_lines;
    }
    g->line_direction = static_cast<uint8_t>(chosen - 1);
    if (error == 0)
        filter_char_results(g->pending_results.chars, static_cast<int>(g->pending_results.char_count),
                            working_category, a.list, a.list_count);
    return error;
}

// The text exports: the outside cutter's request first when it is loaded and
// the words allow it.
uint32_t TextExport(const TextDriverArgs& args, bool orientation) {
    if (cutter_available && lcut_mode_allowed(args.mode, args.category)) {
        CutterImageDesc desc{};
        CutterRequest request{};
        CharCutList list{};
        lcut_prepare_request(args.image, args.mode, args.category, args.language,
                             reinterpret_cast<const void*>(args.callback), args.list, args.list_count, &desc,
                             &request);
        TextDriverArgs with_cutter = args;
        with_cutter.cutter_request = &request;
        with_cutter.cutter_result = &list;
        const uint32_t r =
            orientation ? ocr_text_recognize_auto_orientation(with_cutter) : ocr_text_recognize(with_cutter);
        lcut_free_result(&list);
        return r;
    }
    return orientation ? ocr_text_recognize_auto_orientation(args) : ocr_text_recognize(args);
}

}  // namespace

uint32_t text_lattice_language_step(GlobalData* g, const LangLine& line, uint8_t direction) {
    OcrResultSet& pending = g->pending_results;
    const auto count = static_cast<uint16_t>(pending.char_count);
    // The correction runs on a scratch copy of the characters.
    LangLattice scratch{nullptr, count};
    if (count) {
        scratch.chars = static_cast<OcrCharResult*>(OCR_MALLOC(sizeof(OcrCharResult) * count));
        if (!scratch.chars) return 1;
        std::memcpy(scratch.chars, pending.chars, sizeof(OcrCharResult) * count);
    }
    // A confident reading lets the library build the search text from the
    // lattice and the pending characters: the selection record holds the
    // lattice's record count and the text's capacity, and gets the length
    // of the text the library wrote into the buffer.
    uint64_t confidence = 0;
    uint64_t counted = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t code = pending.chars[i].candidates[0].code;
        if ((code >= 0x000A && code <= 0x000C) || code >= 0xFFFD) continue;
        confidence += static_cast<uint64_t>(std::max(pending.chars[i].confidence, int32_t{0}));
        ++counted;
    }
    if (confidence > 543 * counted && g->search_text) {
        const auto records = static_cast<uint32_t>(lang_seg_count());
        uint16_t selection[4] = {static_cast<uint16_t>(records & 0xFFFF), static_cast<uint16_t>(records >> 16),
                                 g->search_text_length, 0};
        LangLattice text{pending.chars, count};
        const uint32_t r = lang_path_run(line, &text, selection, g->search_text, lang_seg_record.hyps,
                                         lang_seg_record.cands, nullptr, direction);
        // A successful call gives the library's characters in a new array.
        pending.chars = text.chars;
        if (!r) pending.char_count = text.count;
        if (r) {
            OCR_FREE(scratch.chars);
            return r;
        }
        g->search_text_length = selection[2];
    }
    lang_seg_release();
    const uint32_t r = lang_path_process(line, &scratch, nullptr, nullptr, nullptr, direction);
    if (r) {
        OCR_FREE(scratch.chars);
        return r;
    }
    OCR_FREE(pending.chars);
    pending.chars = scratch.chars;
    pending.char_count = scratch.count;
    return 0;
}

uint32_t ocr_text_recognize(const TextDriverArgs& args) { return Recognise(args, false); }
uint32_t ocr_text_recognize_ex(const TextDriverArgs& args) {
    TextDriverArgs a = args;
    a.extended = 1;
    return Recognise(a, false);
}
uint32_t ocr_text_recognize_auto_orientation(const TextDriverArgs& args) { return Recognise(args, true); }
uint32_t ocr_text_request(const TextDriverArgs& args) { return TextExport(args, false); }

OCR_EXPORT uint32_t yobl_ocr_text3(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                   OcrProgressFn callback, OcrTextCounts* counts, const uint16_t* list,
                                   uint32_t list_count) {
    return TextExport(text_request_args(image, mode, category, language, callback, counts, list, list_count), false);
}

OCR_EXPORT uint32_t yobl_ocr_text3_auto_orientation(OcrBitImage image, uint32_t mode, uint32_t category,
                                                    uint32_t language, OcrProgressFn callback, OcrTextCounts* counts,
                                                    const uint16_t* list, uint32_t list_count) {
    return TextExport(text_request_args(image, mode, category, language, callback, counts, list, list_count), true);
}

OCR_EXPORT uint32_t yobl_ocr_text_ex(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                     OcrProgressFn callback, const void* greyImage, uint32_t greyScale,
                                     OcrTextCounts* counts) {
    TextDriverArgs a = text_request_args(image, mode, category, language, callback, counts, nullptr, 0);
    a.extended = 1;
    a.grey_image = greyImage;
    a.grey_scale = greyScale;
    return TextExport(a, false);
}

OCR_EXPORT uint32_t yobl_ocr_text(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                  OcrProgressFn callback, OcrTextCounts* counts) {
    return yobl_ocr_text3(image, mode, category, language, callback, counts, nullptr, 0);
}

OCR_EXPORT uint32_t yobl_ocr_eval_text(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t /*ignored*/,
                                       OcrProgressFn callback, OcrTextEvaluation* evaluation) {
    // The image and region are checked as the text exports check theirs: a
    // region past the page's rows or row bytes would be read beyond the
    // caller's pixels. No category or dictionary check is made.
    if (const uint32_t code = check_image_args(image, evaluation)) return code | kOcrCatArgs;
    TextRecognizeCall call;
    // 1. Work record and the recognition words.
    call.work = global_data_create_work();
    if (!call.work) return kOcrStatusNoMemory;
    GlobalData* g = call.work->global;
    g->twin_categories = 0;
    g->dictionary_flags = static_cast<int16_t>(category >> 16);
    g->category_word = category & 0x8FFFF;
    uint8_t text_mode = mode & 0xFF;
    TextDriverArgs a{image, mode, category, 0, callback, nullptr, 0, 0, nullptr, 0, nullptr, nullptr, 0};

    // 2. Window, exclusion copy, components.
    const OcrImageWindow window = bitimage_window(image);
    const int x1 = image.region_start & 0xFFFF, y1 = image.region_start >> 16;
    const int x2 = image.region_end & 0xFFFF, y2 = image.region_end >> 16;
    const int page_rows = static_cast<int16_t>(image.rows & 0xFFFF);
    const int image_width = window.row_bytes * 8;
    auto make_copy = [&] { return CopyWindow(window, x1, y2, page_rows, &call.copy); };
    const int16_t exclusions = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    if (exclusions > 0) {
        if (!make_copy()) return kOcrStatusNoMemory;
        erase_rects_in_bitimage(image.region_start, image.region_end, image.exclusions, exclusions, call.copy,
                                window.row_bytes);
    }
    const LabelWindow label_window{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                   static_cast<uint16_t>(y2)};
    const int label = clabel_label_window(&call.rects, &call.rect_count, call.copy ? call.copy : window.first,
                                          window.width, window.rows, window.row_bytes, &call.band_count,
                                          &call.band_index, &label_window);
    if (label != 0 && label != kOcrNothingFound) return TextRecognizeFold(static_cast<uint32_t>(label), kOcrCatArgs);
    if (Polled(a)) return 0;

    // 3. Sizes (not raised), ruled lines, nested components.
    auto dominant = [&](const LabelRect* rects, uint16_t count, bool min8, bool* failed) {
        uint16_t* histogram = nullptr;
        uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
        int error = 0;
        const int r = min8 ? size_histogram_rects_min8(rects, count, &histogram, &largest, &peak, 1)
                           : size_histogram_rects(rects, count, &histogram, &largest, &peak, 1);
        const int size = r == 0 && count ? histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error) : 0;
        OCR_FREE(histogram);
        *failed = r == 1 || error;
        return size;
    };
    bool failed = false;
    const int h0 = dominant(call.rects, call.rect_count, false, &failed);
    if (failed) return kOcrStatusNoMemory;
    if (h0 == 0) return kOcrCatRecognition | kOcrNothingFound;
    if (const int r = split_off_ruled_lines(&call.rects, &call.rect_count, h0, &call.ruled_rects,
                                            &call.ruled_rect_count))
        return TextRecognizeFold(static_cast<uint32_t>(r), kOcrCatRecognition);
    OCR_FREE(call.ruled_rects);
    call.ruled_rects = nullptr;
    const int grouping = call.band_count;
    const int nested = MergeNested(call, grouping, 0);
    if (nested) return TextRecognizeFold(static_cast<uint32_t>(nested), kOcrCatRecognition);
    if (Polled(a)) return 0;
    const int height = dominant(call.boxes, call.box_count, true, &failed);
    if (failed) return kOcrStatusNoMemory;
    if (height == 0) return kOcrCatRecognition | kOcrNothingFound;

    // 4. Neighbour graph.
    if (const uint32_t r = BuildNeighbourGraph(call, grouping, text_mode, window, height)) return r;

    // 5. Direction and categories.
    int direction;
    if (HalfWidthOnly(g->category_word)) {
        if (text_mode == 2) text_mode = 0;
        direction = text_mode + 1;
    } else if (text_mode < 2) {
        direction = text_mode + 1;
    } else {
        int status = 0;
        direction = detect_o_text_direction(call.neighbours, call.boxes, call.box_count, height, &status);
        if (status) return TextRecognizeFold(static_cast<uint32_t>(status), kOcrCatRecognition);
        if (direction != 1 && direction != 2) return kOcrCatRecognition | kOcrNothingFound;
    }
    g->text_mode = static_cast<uint8_t>(direction - 1);
    category_availability_check(direction, nullptr, 0, g);
    if ((code_page_bits & kCodePageShiftJis) && !(category & kTextRecognizeOptNoCheckcharMask)) {
        g->second_category_word = g->category_word;
        checkchar_set_category_mask(direction);
    }

    // 6. Lines.
    if (const int r = BuildLines(call, direction))
        return TextRecognizeFold(static_cast<uint32_t>(r), kOcrCatRecognition);
    if (call.line_count <= 0) return kOcrCatRecognition | kOcrNothingFound;
    call.lines = static_cast<TextLineNode*>(OCR_CALLOC(call.line_count, sizeof(TextLineNode)));
    if (!call.lines) return kOcrStatusNoMemory;
    if (tools_fill_line_chars(call.neighbours, call.boxes, call.box_count, call.line_numbers, call.line_count,
                              call.lines, static_cast<int16_t>(direction)))
        return kOcrStatusNoMemory;
    if (Polled(a)) return 0;

    // 7. Window copy, underlines, filters, slant.
    if (!call.copy && !make_copy()) return kOcrStatusNoMemory;
    int r = underline_detect_remove(call.lines, call.line_count, call.copy, image_width, window.rows, height, 1);
    if (!r) r = filter_lines_both_extents(&call.lines, &call.line_count, height);
    if (!r) r = tools_merge_lines(&call.lines, call.line_count, direction);
    for (int32_t i = 0; !r && i < call.line_count; ++i) r = merge_overlapping_rects(&call.lines[i]);
    int status = 0;
    const float angle = r ? 0 : slant_estimate_angle(call.lines, call.line_count, height, direction, &status);
    if (!r) r = status;
    if (!r) r = slant_join_lines(&call.lines, &call.line_count, angle, height, direction);
    for (int32_t i = 0; !r && i < call.line_count; ++i) r = merge_overlapping_rects(&call.lines[i]);
    if (r) return TextRecognizeFold(static_cast<uint32_t>(r), kOcrCatRecognition);

    // 8-9. The line evaluator into the caller's record.
    call.work_buffer = static_cast<uint16_t*>(
        OCR_CALLOC(2 * static_cast<size_t>(std::max(image_width, window.rows)), sizeof(uint16_t)));
    if (!call.work_buffer) return kOcrStatusNoMemory;
    evaluation->x1 = static_cast<uint16_t>(x1 & ~7);
    evaluation->y1 = static_cast<uint16_t>(y1);
    evaluation->x2 = static_cast<uint16_t>(x2 - (x1 & 7));
    evaluation->y2 = static_cast<uint16_t>(y2);
    evaluation->direction = static_cast<uint8_t>(direction);
    evaluation->line_count = call.line_count;
    evaluation->lines = static_cast<OcrLineRating*>(OCR_CALLOC(call.line_count, sizeof(OcrLineRating)));
    if (!evaluation->lines) {
        evaluation->line_count = 0;
        return kOcrStatusNoMemory;
    }
    int32_t eval_status = 0;
    eval_text_recognize_lines(evaluation, call.lines, direction, call.copy, image_width, window.rows, 10,
                              call.work_buffer, &eval_status, 0, 0, call.work);
    status = eval_status;
    if (status) {
        eval_text_free_details(evaluation);
        OCR_FREE(evaluation->lines);
        evaluation->lines = nullptr;
        evaluation->line_count = 0;
        return TextRecognizeFold(static_cast<uint32_t>(status), kOcrCatRecognition);
    }
    return 0;
}
