/*
 * Decides which labelled regions are frames around text and drops them, then builds a new region
 * list and mask from the rest. Each region is binarised and passed to the recogniser, and a
 * judging step reduces the reading to a text flag and a count of accepted characters. The grey
 * form compares boxes pairwise in array order, while the colour form recurses through a
 * containment tree and repeats until no root is left to classify or a visit limit is reached. Both
 * record their verdict in each entry's spare32, which the shared output step reads. A recognition
 * request leaves its result pending, so it must be collected before the next request on that
 * thread.
 */
#include "ocr/Color/FigureContours.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/RegionBinarize.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/Lineexe/Nest2d.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Codes that recognition of line ends, corners and arcs commonly yields
// (single-byte ASCII and half-width katakana, Shift_JIS double-byte codes,
// and four voiced half-width katakana pairs), sorted.
constexpr uint16_t kConfusable[] = {
    0x0021, 0x0027, 0x0028, 0x0029, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0037, 0x003A, 0x003B, 0x003D,
    0x0041, 0x0042, 0x0044, 0x0045, 0x0046, 0x0048, 0x0049, 0x004A, 0x004C, 0x004F, 0x0050, 0x0054, 0x0055, 0x0056,
    0x005A, 0x005B, 0x005F, 0x0060, 0x0062, 0x0068, 0x0069, 0x006C, 0x006D, 0x0072, 0x0074, 0x007C, 0x007E, 0x00A2,
    0x00A3, 0x00A4, 0x00A5, 0x00B0, 0x00B2, 0x00B4, 0x00B6, 0x00BA, 0x00C0, 0x00C4, 0x00C6, 0x00C9, 0x00CC, 0x00D2,
    0x00D6, 0x00D8, 0x00DB, 0x00DE, 0x8141, 0x8143, 0x8144, 0x8145, 0x8146, 0x8148, 0x8149, 0x814A, 0x8150, 0x8151,
    0x815B, 0x815D, 0x815E, 0x815F, 0x8162, 0x8166, 0x8169, 0x816A, 0x816B, 0x816C, 0x816D, 0x816E, 0x8170, 0x8171,
    0x8175, 0x8176, 0x8177, 0x8178, 0x8179, 0x817A, 0x817B, 0x817C, 0x817D, 0x8181, 0x8183, 0x8184, 0x819B, 0x819C,
    0x819D, 0x81A0, 0x81A1, 0x81A7, 0x81AA, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
    0x8258, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8267, 0x8268, 0x8269, 0x826B, 0x826E, 0x826F, 0x8270, 0x8273,
    0x8274, 0x8275, 0x8277, 0x8279, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x8290, 0x8294, 0x829A,
    0x82AD, 0x82B5, 0x82BB, 0x82C2, 0x82C4, 0x82C6, 0x82D0, 0x82D1, 0x82D6, 0x82E6, 0x8341, 0x8343, 0x8347, 0x8349,
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8353, 0x8358, 0x835A, 0x835C, 0x835D, 0x835E, 0x8363, 0x8367, 0x8369,
    0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8372, 0x8373, 0x8374, 0x8376, 0x8377, 0x8378, 0x837B, 0x837C,
    0x837D, 0x8380, 0x8381, 0x8382, 0x8386, 0x8387, 0x8388, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8391, 0x8392,
    0x8393, 0x8755, 0x8756, 0x875A, 0x88C8, 0x88CF, 0x88E4, 0x88EA, 0x88F6, 0x8941, 0x8950, 0x8967, 0x897E, 0x898A,
    0x899B, 0x89A4, 0x89AA, 0x89B9, 0x89CE, 0x89D1, 0x89E5, 0x89F1, 0x8A4C, 0x8A51, 0x8A79, 0x8A8E, 0x8AA7, 0x8AAA,
    0x8AAF, 0x8AB1, 0x8B53, 0x8B67, 0x8B75, 0x8B7C, 0x8B8C, 0x8B8D, 0x8B8E, 0x8B8F, 0x8B90, 0x8BA5, 0x8BA7, 0x8BCA,
    0x8BD0, 0x8BF8, 0x8C5A, 0x8C8C, 0x8C8E, 0x8CA9, 0x8CC3, 0x8CC5, 0x8CC7, 0x8CC8, 0x8CCB, 0x8CDC, 0x8CEE, 0x8CFB,
    0x8D48, 0x8D4B, 0x8D76, 0x8D91, 0x8DA1, 0x8DAF, 0x8DFB, 0x8E4F, 0x8E52, 0x8E69, 0x8E6D, 0x8E71, 0x8E7C, 0x8E7E,
    0x8E8A, 0x8E9B, 0x8EA7, 0x8EA8, 0x8EA9, 0x8ED8, 0x8EE5, 0x8F5C, 0x8F64, 0x8F6F, 0x8F94, 0x8FA1, 0x8FA2, 0x8FAD,
    0x8FD1, 0x8FE3, 0x8FE7, 0x905C, 0x9062, 0x906C, 0x906D, 0x906E, 0x9070, 0x90A1, 0x90B0, 0x90B3, 0x90C2, 0x90CE,
    0x90E3, 0x90E7, 0x90E8, 0x90EA, 0x915D, 0x9171, 0x9181, 0x91E5, 0x9241, 0x9255, 0x9286, 0x9288, 0x929A, 0x92BC,
    0x92DD, 0x92E5, 0x92E6, 0x9356, 0x9363, 0x9379, 0x9381, 0x93AF, 0x93E0, 0x93F1, 0x93F9, 0x93FA, 0x93FC, 0x9443,
    0x9456, 0x9462, 0x9485, 0x9486, 0x9492, 0x949C, 0x94BC, 0x94FB, 0x9553, 0x9573, 0x9576, 0x9583, 0x958E, 0x9597,
    0x95BD, 0x95CA, 0x95E1, 0x95F0, 0x95F3, 0x95FB, 0x9653, 0x967D, 0x96A4, 0x96AF, 0x96BE, 0x96D8, 0x96DA, 0x974C,
    0x9752, 0x975C, 0x9765, 0x9770, 0x97A2, 0x97A7, 0x97BC, 0x97C7, 0x97CD, 0x9843, 0x9848, 0x986A, 0xC4DE, 0xCBDF,
    0xCCDE, 0xCCDF};
// Guards against an entry being lost or added unnoticed when the table is edited.
static_assert(sizeof(kConfusable) / sizeof(kConfusable[0]) == 366);
// The lookup is a binary search, so an entry out of order would make some codes unfindable.
static_assert(std::is_sorted(std::begin(kConfusable), std::end(kConfusable)));

// Box corners are inclusive, hence the + 1: x1 = 10 and x2 = 309 give a width of 300, which still
// passes the kFigureMaxExtent test, while x2 = 310 gives 301 and does not.
int figure_contours_extent(const LabelRect& r) { return std::max(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1); }

// Shared edges count as inside, so two equal boxes lie inside each other and a box lies inside
// itself. A caller that loops over all pairs has to skip the pair of a box with itself.
bool inside(const LabelRect& inner, const LabelRect& outer) {
    return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 && inner.y2 <= outer.y2;
}

// The kept entries (status not removed), numbered 1 .. n, and the mask's
// pixels inside their boxes. 0 or 1.
int build_outputs(const uint8_t* mask, int width, int height, const LabelRect* rects, uint16_t count,
                  uint8_t* out_mask, LabelRect** out_rects, uint16_t* out_count) {
    // Only kFigureRemoved drops an entry. Every other status survives, including isolated,
    // inside-character and unclassified ones.
    uint16_t kept = 0;
    for (int i = 0; i < count; ++i) kept += rects[i].spare32 != kFigureRemoved;
    // At least one entry is allocated, so a null result means memory ran out and not that nothing
    // was kept.
    LabelRect* out = static_cast<LabelRect*>(OCR_CALLOC(kept ? kept : 1, sizeof(LabelRect)));
    if (!out) return 1;
    const int row = (width + 7) / 8;
    // The caller's buffer comes from OCR_MALLOC with undefined contents, and the loop below only
    // ORs bits in, so it has to start at zero.
    std::memset(out_mask, 0, static_cast<size_t>(row) * height);
    uint16_t n = 0;
    for (int i = 0; i < count; ++i) {
        const LabelRect& r = rects[i];
        if (r.spare32 == kFigureRemoved) continue;
        out[n] = r;
        // Ids are renumbered without gaps: if entries 0 and 2 of three are kept, they become ids 1
        // and 2.
        out[n].id = static_cast<uint16_t>(n + 1);
        ++n;
        // Only the right and bottom edges are clipped to the image. The left and top edges are
        // used as they are and must not be negative. A box that starts beyond the right edge
        // copies no pixels, yet its entry stays in the list.
        const int x1 = r.x1, x2 = std::min<int>(r.x2, width - 1), y2 = std::min<int>(r.y2, height - 1);
        if (x1 > x2) continue;
        const int b1 = x1 >> 3, b2 = x2 >> 3;
        // The leftmost pixel is the highest bit. For x1 = 10 and x2 = 20 the box spans bytes 1 and
        // 2: first is 0xFF >> 2 = 0x3F (pixels 10 to 15) and last is 0xFF << 3, cut to 0xF8
        // (pixels 16 to 20).
        const uint8_t first = static_cast<uint8_t>(0xFF >> (x1 & 7));
        const uint8_t last = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
        for (int y = r.y1; y <= y2; ++y) {
            const uint8_t* s = mask + static_cast<size_t>(y) * row;
            uint8_t* d = out_mask + static_cast<size_t>(y) * row;
            // When the box starts and ends in one byte, both masks must apply together: x1 = 10
            // and x2 = 13 give 0x3F & 0xFC = 0x3C, four pixels.
            if (b1 == b2) {
                d[b1] |= s[b1] & first & last;
                continue;
            }
            // Bits are ORed in because kept boxes may overlap or share a byte; a plain store would
            // erase what an earlier box had copied there.
            d[b1] |= s[b1] & first;
            for (int b = b1 + 1; b < b2; ++b) d[b] |= s[b];
            d[b2] |= s[b2] & last;
        }
    }
    *out_rects = out;
    *out_count = n;
    return 0;
}

}  // namespace

bool is_confusable_code(uint16_t code) {
    return std::binary_search(std::begin(kConfusable), std::end(kConfusable), code);
}

namespace {

// Recognises a binarised region image (freed here) and judges what it read.
int judge_region_image(uint8_t* image, int iw, int ih, int scale, int* text, int* valid) {
    OcrBitImage bits{};
    // Two 16-bit halves: scale * 150 below, bytes per row above. A scale of 2 and a width of 100
    // give 300 and 13, so 0x000D012C.
    bits.resolution_rowbytes = static_cast<uint32_t>(scale * 150) | static_cast<uint32_t>((iw + 7) / 8) << 16;
    bits.rows = static_cast<uint32_t>(ih);
    bits.pixels = image;
    bits.region_start = 0;
    // The end corner is inclusive, column in the low half and row in the high half: a 100 by 40
    // image gives 99 and 39. Both sides must be at least 1, or the subtraction would wrap.
    bits.region_end = static_cast<uint32_t>(iw - 1) | static_cast<uint32_t>(ih - 1) << 16;
    OcrTextCounts counts{};
    // The request reports only counts. The characters stay pending until take_pending_result is
    // called, which lets the array be sized from the counts in between.
    if (run_text_request(text_request_args(bits, 0, 0x1FFFF, 0, nullptr, &counts, nullptr, 0)) != 0) {
        OCR_FREE(image);
        return 0;
    }
    const uint32_t n = OcrCountChars(counts);
    OcrCharResult* chars = static_cast<OcrCharResult*>(OCR_CALLOC(n ? n : 1, sizeof(OcrCharResult)));
    if (!chars) {
        OCR_FREE(image);
        // Nothing may stay pending for the next check on this thread.
        OcrResultSet none{};
        take_pending_result(&none);
        // Unlike a failed recognition, which returns 0 and reads as no text, this code reaches the
        // callers and ends the whole removal.
        return 0x10001;
    }
    OcrResultSet set{nullptr, 0, chars, n, nullptr, 0, nullptr, 0};
    const uint32_t fetched = take_pending_result(&set);
    OCR_FREE(image);
    if (fetched != 0) {
        OCR_FREE(chars);
        return 0;
    }
    for (uint32_t i = 0; i < set.char_count; ++i) {
        const OcrCandidate& c = chars[i].candidates[0];
        // Distances of 0 and 1000 are accepted, while 1, 1001 and above are ignored.
        if (c.distance >= 1001 || c.distance == 1) continue;
        // Confusable characters raise the count too, but they don't set the flag. Reading 0x0031
        // alone gives valid 1 and text 0; reading 0x0031 and 0x0033 gives valid 2 and text 1, as
        // only the first is in the table.
        ++*valid;
        if (!is_confusable_code(c.code)) *text = 1;
    }
    OCR_FREE(chars);
    return 0;
}

}  // namespace

int region_text_check(const uint8_t* grey, int width, int height, const LabelRect& region, int scale,
                      double k_shift, double window_factor, double niblack_k, int* text, int* valid) {
    *text = 0;
    *valid = 0;
    uint8_t* image = nullptr;
    int iw = 0, ih = 0;
    if (int rc = binarize_region_image(grey, width, height, k_shift, scale, region, window_factor, niblack_k, &image,
                                       &iw, &ih))
        return rc;
    // Ownership of the image passes on here: the callee frees it on each of its paths, so it must
    // not be freed again.
    return judge_region_image(image, iw, ih, scale, text, valid);
}

int region_text_check_colour(const uint8_t* p1, const uint8_t* p2, const uint8_t* p3, int width, int height,
                             const LabelRect& region, int scale, double k_shift, double window_factor,
                             double niblack_k, int* text, int* valid, double* elapsed_ms) {
    const auto start = std::chrono::steady_clock::now();
    *text = 0;
    *valid = 0;
    uint8_t* image = nullptr;
    int iw = 0, ih = 0;
    int rc = binarize_region_image_colour(p1, p2, p3, width, height, k_shift, scale, region, window_factor,
                                          niblack_k, &image, &iw, &ih);
    if (rc == 0) rc = judge_region_image(image, iw, ih, scale, text, valid);
    // The time is added, not stored, so one total can run over many regions and the caller has to
    // start it at zero. Failed checks are timed as well.
    if (elapsed_ms)
        *elapsed_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return rc;
}

int remove_figure_contours(const uint8_t* grey, int width, int height, const uint8_t* mask, LabelRect* rects,
                           uint16_t count, int scale, double k_shift, double window_factor, double niblack_k,
                           uint8_t** out_mask, LabelRect** out_rects, uint16_t* out_count) {
    *out_mask = nullptr;
    *out_rects = nullptr;
    *out_count = 0;
    const size_t mask_bytes = static_cast<size_t>((width + 7) / 8) * height;
    uint8_t* m = static_cast<uint8_t*>(OCR_MALLOC(mask_bytes ? mask_bytes : 1));
    // Text flag, valid count and checked, one of each per region.
    int* state = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(count ? count : 1) * 3, sizeof(int)));
    if (!m || !state) {
        OCR_FREE(m);
        OCR_FREE(state);
        return 1;
    }
    int* text = state;
    int* valid = state + count;
    int* checked = state + 2 * count;
    // Recognises region i on first use and keeps the answer in the arrays, since the same region
    // can be met both as a candidate frame and as the content of several others.
    auto check = [&](int i) -> int {
        if (checked[i]) return 0;
        checked[i] = 1;
        return region_text_check(grey, width, height, rects[i], scale, k_shift, window_factor, niblack_k, &text[i],
                                 &valid[i]);
    };
    auto fail = [&](int rc) {
        OCR_FREE(m);
        OCR_FREE(state);
        return rc;
    };
    // The statuses are written into the caller's own array, so whatever spare32 held before is
    // lost.
    for (int i = 0; i < count; ++i) rects[i].spare32 = kFigureKept;
    for (int i = 0; i < count; ++i) {
        if (rects[i].spare32 != kFigureKept) continue;
        // A candidate over the size limit skips its own recognition and goes straight to the
        // search for enclosed text.
        if (figure_contours_extent(rects[i]) <= kFigureMaxExtent) {
            if (int rc = check(i)) return fail(rc);
            // One real character: its inner parts are the contours of its holes.
            if (text[i] == 1 && valid[i] == 1) continue;
        }
        for (int j = 0; j < count; ++j) {
            if (j == i || !inside(rects[j], rects[i])) continue;
            if (int rc = check(j)) return fail(rc);
            // One enclosed text region, or one already removed frame, is enough to remove the
            // outer box. Removal also spreads outward this way, as far as array order has reached
            // the inner box.
            if (rects[j].spare32 == kFigureRemoved || text[j] == 1) {
                rects[i].spare32 = kFigureRemoved;
                break;
            }
        }
    }
    // Oversized regions that held no text are dropped here too, so survivors have an extent of at
    // most 300.
    for (int i = 0; i < count; ++i)
        if (rects[i].spare32 == kFigureKept && figure_contours_extent(rects[i]) > kFigureMaxExtent) rects[i].spare32 = kFigureRemoved;
    OCR_FREE(state);
    if (build_outputs(mask, width, height, rects, count, m, out_rects, out_count)) {
        OCR_FREE(m);
        return 1;
    }
    *out_mask = m;
    return 0;
}

namespace {

// The colour form's classification over the nesting tree of the work list.
struct NestClassifier {
    const uint8_t* p1;
    const uint8_t* p2;
    const uint8_t* p3;
    int width, height;
    // rects, nodes, text and valid run in parallel: position i means the same region in all four,
    // and each node's index carries that position.
    LabelRect* rects;
    NestTreeNode* nodes;
    int* text;
    int* valid;
    int scale;
    double k_shift, window_factor, niblack_k;
    double elapsed_ms = 0;

    uint32_t& status(int i) { return rects[i].spare32; }

    // Takes node i out of the parent lists of its children, so that they
    // can become roots in a later pass.
    void detach(int i) {
        // Compacts each child's container list in place. k never runs ahead of p, so no pointer is
        // overwritten before it is read: containers A, self, B become A, B with a count of 2. The
        // node's own contents list is left as it is.
        NestTreeNode* self = &nodes[i];
        for (int c = 0; c < self->content_count; ++c) {
            NestTreeNode* child = self->contents[c];
            int k = 0;
            for (int p = 0; p < child->container_count; ++p)
                if (child->containers[p] != self) child->containers[k++] = child->containers[p];
            child->container_count = k;
            // The tree frees only non-empty lists.
            if (k == 0) {
                OCR_FREE(child->containers);
                child->containers = nullptr;
            }
        }
    }

    // The status of node i, classifying its children as needed; a failure
    // code of a check is returned through *rc.
    uint32_t classify(int i, int* rc) {
        // Each node is classified once, however many containers lead to it. This also keeps the
        // inside-character mark from being replaced by a later visit.
        if (status(i) != kFigureUnclassified) return status(i);
        NestTreeNode& n = nodes[i];
        if (n.content_count == 0 && n.container_count == 0) return status(i) = kFigureIsolated;
        // On failure the status stays unclassified and the returned value carries no verdict, so
        // callers have to look at *rc first.
        if ((*rc = region_text_check_colour(p1, p2, p3, width, height, rects[i], scale, k_shift, window_factor,
                                            niblack_k, &text[i], &valid[i], &elapsed_ms)))
            return status(i);
        if (n.content_count == 0) return status(i) = text[i] == 1 ? kFigureText : kFigureKept;
        if (text[i] == 1 && valid[i] == 1) {
            // One character: its children are the contours of its holes.
            for (int c = 0; c < n.content_count; ++c) status(n.contents[c]->index) = kFigureInsideCharacter;
            return status(i) = kFigureText;
        }
        for (int c = 0; c < n.content_count; ++c) {
            const uint32_t child = classify(n.contents[c]->index, rc);
            if (*rc) return status(i);
            // The first child that is text or a removed frame settles the matter. Later siblings
            // may still be unclassified, and detaching the node is what lets them be taken up as
            // roots afterwards.
            if (child == kFigureText || child == kFigureRemoved) {
                status(i) = kFigureRemoved;
                detach(i);
                return kFigureRemoved;
            }
        }
        // No child showed text, so nothing marks this node as a frame; its own reading only
        // chooses between the two kept statuses.
        return status(i) = text[i] == 1 ? kFigureText : kFigureKept;
    }
};

}  // namespace

int remove_figure_contours_colour(const uint8_t* p1, const uint8_t* p2, const uint8_t* p3, const uint8_t* mask,
                                  int width, int height, const LabelRect* rects, uint16_t count, int scale,
                                  double k_shift, double window_factor, double niblack_k, uint8_t** out_mask,
                                  LabelRect** out_rects, uint16_t* out_count) {
    *out_mask = nullptr;
    *out_rects = nullptr;
    *out_count = 0;
    // Larger regions are dropped at once: they are neither kept nor recognised.
    uint16_t n = 0;
    // Counts with the same test that fills work below, so the copy loop writes exactly n entries.
    for (int i = 0; i < count; ++i) n += figure_contours_extent(rects[i]) <= kFigureMaxExtent;
    LabelRect* work = static_cast<LabelRect*>(OCR_CALLOC(n ? n : 1, sizeof(LabelRect)));
    NestTreeNode* nodes = static_cast<NestTreeNode*>(OCR_CALLOC(n ? n : 1, sizeof(NestTreeNode)));
    const size_t mask_bytes = static_cast<size_t>((width + 7) / 8) * height;
    uint8_t* m = static_cast<uint8_t*>(OCR_MALLOC(mask_bytes ? mask_bytes : 1));
    int* flags = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(n ? n : 1) * 2, sizeof(int)));
    auto release = [&](int rc) {
        if (nodes) nest2d_free_groups(nodes, n);
        OCR_FREE(work);
        OCR_FREE(m);
        OCR_FREE(flags);
        return rc;
    };
    if (!work || !nodes || !m || !flags) return release(1);
    for (int i = 0, k = 0; i < count; ++i)
        if (figure_contours_extent(rects[i]) <= kFigureMaxExtent) work[k++] = rects[i];
    if (n > 0 && nest2d_build_containment(work, n, nodes)) return release(1);
    for (int i = 0; i < n; ++i) {
        // classify turns a child pointer back into an array position through index, so it must be
        // set before the first call.
        nodes[i].index = static_cast<uint16_t>(i);
        work[i].spare32 = kFigureUnclassified;
    }
    NestClassifier c{p1, p2, p3, width, height, work, nodes, flags, flags + n, scale, k_shift, window_factor,
                     niblack_k};
    int visits = 0;
    // Each pass classifies the current roots, and recursion covers what lies beneath them. Say
    // frame 0 holds 1 and 2, and 1 is read as text first: 0 is removed and detached, 1 is already
    // settled, and 2, if empty, becomes isolated in the same pass. The second pass visits nothing
    // and ends the loop.
    for (;;) {
        int visited = 0;
        for (int i = 0; i < n; ++i) {
            if (work[i].spare32 != kFigureUnclassified) continue;
            ++visited;
            // Still enclosed: the node waits for a container to classify it or to be removed and
            // let go of it.
            if (nodes[i].container_count != 0) continue;
            // With nothing inside and nothing around it, a region cannot be a frame or framed
            // text, so it is kept without spending a recognition on it.
            if (nodes[i].content_count == 0) {
                work[i].spare32 = kFigureIsolated;
                continue;
            }
            int rc = 0;
            c.classify(i, &rc);
            if (rc) return release(rc);
        }
        // Waiting nodes count as visits too, so the total limits the passes even when some node
        // never becomes a root. Nodes left unclassified at that point are kept in the output.
        visits += visited;
        if (visited == 0 || visits >= n) break;
    }
    nest2d_free_groups(nodes, n);
    nodes = nullptr;
    OCR_FREE(flags);
    if (build_outputs(mask, width, height, work, n, m, out_rects, out_count)) return release(1);
    OCR_FREE(work);
    *out_mask = m;
    return 0;
}
