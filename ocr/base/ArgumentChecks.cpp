/*
 * Judges caller-supplied images, regions, modes and code lists, and returns the code of the first
 * test that fails, so the order of the tests decides what a caller with several wrong arguments
 * sees. The image, layout and text checks share one path: the region words are unpacked, sizes and
 * pixels are tested, then the region's shape and the exclusion boxes. The single-character check
 * joins that path at the size test and does not look at exclusion boxes. The remaining functions
 * work on finished data: they clamp boxes, filter candidates, and build arrays from the tracked
 * allocator that pass to the result set or the caller.
 */
#include "ocr/base/ArgumentChecks.h"

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// Inclusive corners held as int, so that x2 - x1 + 1 can become zero or negative instead of
// wrapping as 16-bit values would.
struct Region {
    int x1, y1, x2, y2;
};

// Each region word carries x in its low half and y in its high half: 0x00200010 unpacks to x = 16,
// y = 32.
Region RegionOf(const OcrBitImage& image) {
    return {static_cast<int>(image.region_start & 0xFFFF), static_cast<int>(image.region_start >> 16),
            static_cast<int>(image.region_end & 0xFFFF), static_cast<int>(image.region_end >> 16)};
}

// Steps 2-5 of the image checks.
uint32_t CheckImageSizes(const OcrBitImage& image, const Region& r) {
    const int width = r.x2 - r.x1 + 1;
    const int height = r.y2 - r.y1 + 1;
    // An inverted region stops here: x1 = 5 with x2 = 4 gives width 0.
    if (width <= 0 || height <= 0) return kOcrOutOfRange;
    // The 16-bit halves are read as signed, so a stored value of 0x8000 or more turns negative and
    // fails the tests for <= 0 below.
    const int16_t row_bytes = static_cast<int16_t>(image.resolution_rowbytes >> 16);
    const int16_t resolution = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
    const int16_t rows = static_cast<int16_t>(image.rows & 0xFFFF);
    // row_bytes * 8 is the number of pixels a row can hold; a region 20 pixels wide needs at least
    // 3 bytes.
    if (row_bytes <= 0 || row_bytes * 8 < width || resolution <= 0 || rows <= 0 || rows < height) return kOcrOutOfRange;
    if (!image.pixels) return kOcrNullArgument;
    // A region can be narrow enough and still lie too far right or down. With 3 bytes per row, x
    // 10-25 is 16 pixels wide and passes the width test, but x2 = 25 is past the last pixel, 23.
    if (r.x2 >= row_bytes * 8 || r.y2 >= rows) return kOcrOutOfRange;
    return kOcrOk;
}

// Steps 1-8; strict selects the text exports' form of step 6.
uint32_t CheckImage(const OcrBitImage& image, const void* result, bool text) {
    if (!result) return kOcrNullArgument;
    const Region r = RegionOf(image);
    if (const uint32_t code = CheckImageSizes(image, r)) return code;
    if (text) {
        // The size check has already refused inverted regions, so this catches a region one pixel
        // wide or high, such as x1 = x2 = 7, which the other exports accept.
        if (r.x1 >= r.x2 || r.y1 >= r.y2) return kOcrBadRegion;
    } else if (r.x1 > r.x2 || r.y1 > r.y2) {
        return kOcrOutOfRange;
    }
    const int16_t box_count = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    if (box_count < 0) return kOcrOutOfRange;
    // Boxes counted but not given would be read from nowhere.
    if (box_count > 0 && !image.exclusions) return kOcrNullArgument;
    // An exclusion box may touch the region's edges and may be a single pixel, but one coordinate
    // outside the region refuses the whole call.
    for (int i = 0; i < box_count; ++i) {
        const OcrBox& b = image.exclusions[i];
        if (b.x1 < r.x1 || b.y1 < r.y1 || b.x2 > r.x2 || b.y2 > r.y2 || b.x1 > b.x2 || b.y1 > b.y2)
            return kOcrOutOfRange;
    }
    return kOcrOk;
}

// Three adjacent bits of the category word; one of them set is enough to count as a dictionary
// chosen.
constexpr uint32_t kDictionaryBits = 0x70000;

}  // namespace

uint32_t check_image_args(const OcrBitImage& image, const void* result) { return CheckImage(image, result, false); }

uint32_t check_layout_args(const OcrBitImage& image, uint32_t mode, const void* result) {
    if (const uint32_t code = CheckImage(image, result, false)) return code;
    // The mode is judged by its low byte alone: 0x104 passes like 4, while 3 is refused.
    switch (mode & 0xFF) {
        case 0: case 1: case 2: case 4: case 5: return kOcrOk;
        default: return kOcrBadMode;
    }
}

uint32_t check_text_args(const OcrBitImage& image, uint8_t text_mode, uint32_t category, uint32_t /*language*/,
                         const void* /*callback*/, const OcrTextCounts* counts, const uint16_t* list,
                         uint32_t list_count) {
    if (const uint32_t code = CheckImage(image, counts, true)) return code;
    // A character list counted but not given is refused like the other
    // missing pointers, not taken for no list.
    if (list_count && !list) return kOcrNullArgument;
    if (text_mode > 2) return kOcrBadMode;
    if (!(category & kDictionaryBits)) return kOcrNoDictionarySelected;
    const uint32_t low = category & 0xFFFF;
    const bool has_list = list && list_count;
    if (low == 0 && !has_list) return kOcrNoCategory;
    // In text mode 1 the bits 0x1F80 do not count as a category by themselves: low = 0x0080
    // without a list is refused here but gets past this line in mode 0.
    if (text_mode == 1 && (low & 0xE07F) == 0 && !has_list) return kOcrNoCategory;
    if (category & 0x2000000) return kOcrOk;
    // From here on a request is refused just when dictionary bit 0x10000 stands alone, the low
    // half is exactly 0x0800 and there is no list. Category 0x10800 without a list falls through
    // to the last line, whereas 0x30800 leaves here as accepted.
    if ((category & kDictionaryBits) != 0x10000) return kOcrOk;
    if (low & 0xF7FF) return kOcrOk;
    if (has_list) return kOcrOk;
    return kOcrNoCategory;
}

uint32_t check_char_args(const OcrBitImage& image, uint32_t category, const OcrBox* char_box, const void* result,
                         const uint16_t* list, uint32_t list_count) {
    if (!result) return kOcrNullArgument;
    const Region r = RegionOf(image);
    if (const uint32_t code = CheckImageSizes(image, r)) return code;
    if (!(category & kDictionaryBits)) return kOcrNoDictionarySelected;
    if ((category & 0xFFFF) == 0 && !(list && list_count)) return kOcrNoCategory;
    if (char_box) {
        const int width = static_cast<int16_t>(image.resolution_rowbytes >> 16) * 8;
        const int rows = static_cast<int16_t>(image.rows & 0xFFFF);
        const OcrBox& b = *char_box;
        if (b.x1 < r.x1 || b.x2 >= width || b.x2 > r.x2 || b.y1 < r.y1 || b.y2 >= rows || b.y2 > r.y2)
            return kOcrOutOfRange;
    }
    return kOcrOk;
}

uint32_t check_color_recognition_args(const ColorRecognitionInput* input, const uint32_t* params, const void* output) {
    // These are full statuses with the category bits already joined in, unlike the bare codes the
    // other checks return.
    constexpr uint32_t kNull = kOcrCatArgs | kOcrNullArgument;
    constexpr uint32_t kForm = kOcrCatArgs | kOcrNothingFound;
    constexpr uint32_t kRange = kOcrCatArgs | kOcrOutOfRange;
    constexpr uint32_t kValue = kOcrCatArgs | kOcrNotSupported;
    if (!input || !input->page) return kNull;
    const ColorPageRecord& page = *input->page;
    if (!page.dib) return kNull;
    int32_t width, height;
    uint16_t planes, depth;
    uint32_t compression;
    // The fields are copied out by byte offset because the header is reached through a plain byte
    // pointer, which need not be aligned for 32-bit reads.
    std::memcpy(&width, page.dib + 4, 4);
    std::memcpy(&height, page.dib + 8, 4);
    std::memcpy(&planes, page.dib + 12, 2);
    std::memcpy(&depth, page.dib + 14, 2);
    std::memcpy(&compression, page.dib + 16, 4);
    if (planes != 1 || compression != 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 24)) return kForm;
    if (page.resolution <= 0) return kValue;
    const int x1 = page.region_start & 0xFFFF, y1 = page.region_start >> 16;
    const int x2 = page.region_end & 0xFFFF, y2 = page.region_end >> 16;
    // A negative height marks a DIB stored top row first, so the row count is its magnitude: -100
    // means 100 rows.
    const int rows = height < 0 ? -height : height;
    // The corners are inclusive, so x2 may be at most width - 1. A width of zero or less is
    // refused here too, since x2 cannot be negative.
    if (x2 < x1 || x2 >= width || y2 < y1 || y2 >= rows) return kRange;
    const int16_t count = static_cast<int16_t>(page.box_count & 0xFFFF);
    if (count < 0) return kValue;
    if (count > 0 && !page.boxes) return kNull;
    for (int i = 0; i < count; ++i) {
        const OcrBox& b = page.boxes[i];
        if (b.x1 > b.x2 || b.x2 > x2 || b.y1 > b.y2 || b.y2 > y2) return kRange;
    }
    if (input->reserved[0] || input->reserved[1]) return kForm;
    if (!params) return kNull;
    // The parameter record is the flow's DocumentOptions: its limit must
    // lie in 0-100 and its step flags be 15.
    const auto* options = reinterpret_cast<const DocumentOptions*>(params);
    // Seen as unsigned, a negative limit becomes a huge number, so one comparison covers both ends
    // of 0-100.
    if (static_cast<uint32_t>(options->limit) > 100 || options->flags != 15) return kForm;
    if (!output) return kNull;
    return kOcrOk;
}

namespace {

// The region must be ordered, since std::clamp requires low <= high. A box wholly outside
// collapses onto the nearest edge: x 50-60 in a region of 0-40 becomes 40-40.
void ClampBox(OcrBox& b, const Region& r) {
    b.x1 = static_cast<uint16_t>(std::clamp<int>(b.x1, r.x1, r.x2));
    b.x2 = static_cast<uint16_t>(std::clamp<int>(b.x2, r.x1, r.x2));
    b.y1 = static_cast<uint16_t>(std::clamp<int>(b.y1, r.y1, r.y2));
    b.y2 = static_cast<uint16_t>(std::clamp<int>(b.y2, r.y1, r.y2));
}

Region RegionOfWords(uint32_t start, uint32_t end) {
    return {static_cast<int>(start & 0xFFFF), static_cast<int>(start >> 16), static_cast<int>(end & 0xFFFF),
            static_cast<int>(end >> 16)};
}

}  // namespace

void clip_rects_to_window(uint32_t region_start, uint32_t region_end, OcrBox* boxes, int count) {
    const Region r = RegionOfWords(region_start, region_end);
    for (int i = 0; i < count; ++i) {
        OcrBox& b = boxes[i];
        ClampBox(b, r);
        // Clamping does not put the corners of an inverted box in order, so they are swapped
        // afterwards.
        if (b.x2 < b.x1) std::swap(b.x1, b.x2);
        if (b.y2 < b.y1) std::swap(b.y1, b.y2);
    }
}

void clip_layout_result(OcrLayoutResult* result, uint32_t region_start, uint32_t region_end) {
    if (!result) return;
    const Region r = RegionOfWords(region_start, region_end);
    // The list pointer is part of the loop condition, so a missing list is skipped whatever its
    // count says; the same holds for the three loops below.
    for (int i = 0; result->blocks && i < result->block_count; ++i) ClampBox(result->blocks[i].box, r);
    for (int i = 0; result->cells && i < result->cell_count; ++i) ClampBox(result->cells[i].box, r);
    for (int i = 0; result->ruled_lines && i < result->ruled_line_count; ++i) ClampBox(result->ruled_lines[i].box, r);
    for (int i = 0; result->figures && i < result->figure_count; ++i) {
        LayoutFigure& f = result->figures[i];
        ClampBox(f.box, r);
        // The four further boxes follow the figure's own box.
        OcrBox more[4];
        // The figure holds these boxes as raw words, so they are copied out, clamped as boxes and
        // copied back.
        std::memcpy(more, f.words, sizeof more);
        for (OcrBox& b : more) ClampBox(b, r);
        std::memcpy(f.words, more, sizeof more);
    }
}

bool is_structural_code(uint16_t code) {
    return (code >= 0x000A && code <= 0x000C) || code == 0x0020 || code == 0x8140 || code >= 0xFFFD;
}

void remove_half_symbols(int count, OcrCharResult* chars) {
    if (!engine_param_RemoveJapaneseHalfSymbols() || !chars) return;
    for (int i = 0; i < count; ++i) {
        OcrCharResult& r = chars[i];
        if (is_structural_code(r.candidates[0].code)) continue;
        int k = 0;
        int looked = 0;
        // k is the slot being judged and looked counts the steps. After a removal k stays, because
        // the next candidate has moved into its slot. Candidates A2, 41, A3, 0 lose A2 at slot 0,
        // keep 41, lose A3 at slot 1 and stop at the 0, leaving 41 alone.
        while (k < 10 && looked < 10 && r.candidates[k].code != 0) {
            const uint16_t code = r.candidates[k].code;
            const uint8_t low = code & 0xFF;
            if (code < 256 && (low == 0xA2 || low == 0xA3 || low == 0xA4 || low == 0xA5 || low == 0xB0)) {
                std::memmove(&r.candidates[k], &r.candidates[k + 1], sizeof(OcrCandidate) * (9 - k));
                // The shift leaves the last slot holding a stale copy; clearing it keeps the list
                // ended by code 0.
                r.candidates[9] = {0, 0};
            } else {
                ++k;
            }
            ++looked;
        }
        // A record that arrived with code 0 in its first slot is turned into a reject here as
        // well, not just one emptied by the loop.
        if (r.candidates[0].code == 0) {
            r.candidates[0] = {kOcrCodeRejectAll, 0};
            r.confidence = kOcrConfidenceFixed;
            r.box = {};
            r.second_box = {};
        }
    }
}

int is_horizontal_in_vertical_candidate(uint16_t code) {
    if (code == 0x8156 || code == 0x8167) return 1;
    // These two codes lie inside the range accepted below, so they must be ruled out before it is
    // tested.
    if (code == 0x88EA || code == 0x93F1) return 0;
    return code >= 0x889F && code < 0xFFFD ? 1 : 0;
}

int insert_char_records(OcrResultSet* set, int* index, const OcrCharResult* records, int count) {
    const int i = *index;
    // Nothing grows here: one record overwrites the old one in place, none leaves it as it was,
    // and *index stays put in both cases.
    if (count < 2) {
        if (count == 1) set->chars[i] = records[0];
        return 1;
    }
    const uint32_t old_count = set->char_count;
    // One record is replaced, hence count - 1. With 10 records, index 3 and 3 new ones the array
    // grows to 12: old 0-2 stay, the new ones take 3-5, old 4-9 move to 6-11, and *index ends at
    // 5, the last new record.
    const uint32_t new_count = old_count + count - 1;
    auto* grown = static_cast<OcrCharResult*>(OCR_CALLOC(new_count, sizeof(OcrCharResult)));
    if (!grown) return 0;
    std::memcpy(grown, set->chars, sizeof(OcrCharResult) * i);
    std::memcpy(grown + i + count, set->chars + i + 1, sizeof(OcrCharResult) * (old_count - i - 1));
    std::memcpy(grown + i, records, sizeof(OcrCharResult) * count);
    // The old array goes only after the copies are made, so `records` may point into it.
    OCR_FREE(set->chars);
    set->chars = grown;
    set->char_count = new_count;
    *index = i + count - 1;
    return 1;
}

int copy_char_result(OcrResultSet* set, OcrTextCounts* counts, const OcrCharResult* chars, int char_count,
                     const OcrTextMark* marks, int mark_count, uint32_t word0, uint32_t word1, uint32_t word2) {
    *set = {};
    // Both copies are held in locals until the second allocation has succeeded; on failure the set
    // stays cleared and the counts keep their old values.
    OcrCharResult* c = nullptr;
    OcrTextMark* m = nullptr;
    if (char_count > 0) {
        c = static_cast<OcrCharResult*>(OCR_MALLOC(sizeof(OcrCharResult) * char_count));
        if (!c) return 0;
        std::memcpy(c, chars, sizeof(OcrCharResult) * char_count);
    }
    if (mark_count > 0) {
        m = static_cast<OcrTextMark*>(OCR_MALLOC(sizeof(OcrTextMark) * mark_count));
        if (!m) {
            OCR_FREE(c);
            return 0;
        }
        std::memcpy(m, marks, sizeof(OcrTextMark) * mark_count);
    }
    set->chars = c;
    set->char_count = char_count > 0 ? char_count : 0;
    set->marks = m;
    set->mark_count = mark_count > 0 ? mark_count : 0;
    counts->line_ends_direction = word0;
    counts->chars_lines = word1;
    counts->marks_blocks = word2;
    return 1;
}

int expand_code_list(int count, const uint16_t* codes, uint16_t** list, int* list_count) {
    *list = nullptr;
    *list_count = 0;
    if (!codes || count <= 0) return 1;
    static constexpr uint16_t kCommas[] = {0x002C, 0x8143, 0x0027, 0x8166, 0x818C};
    static constexpr uint16_t kHyphens[] = {0x002D, 0x815D, 0x00B0, 0x815B, 0x815C, 0x817C, 0x88EA};
    bool comma = false, hyphen = false;
    // Either of the first two codes of a group brings in the whole group. The caller's codes stay
    // in front, so {0x002C, 0x0041} becomes 2 + 5 = 7 entries with 0x002C in it twice.
    if (code_page_bits & kCodePageShiftJis) {
        for (int i = 0; i < count; ++i) {
            comma |= codes[i] == 0x002C || codes[i] == 0x8143;
            hyphen |= codes[i] == 0x002D || codes[i] == 0x815D;
        }
    }
    const int total = count + (comma ? 5 : 0) + (hyphen ? 7 : 0);
    auto* out = static_cast<uint16_t*>(OCR_MALLOC(sizeof(uint16_t) * total));
    if (!out) return 0;
    std::memcpy(out, codes, sizeof(uint16_t) * count);
    int n = count;
    if (comma) for (uint16_t c : kCommas) out[n++] = c;
    if (hyphen) for (uint16_t c : kHyphens) out[n++] = c;
    *list = out;
    *list_count = n;
    return 1;
}

void invert_bitimage(int rows, int row_bytes, uint8_t* bytes, int width) {
    if (!bytes || rows <= 0 || row_bytes <= 0) return;
    // The number of padding bits at the end of a row. Inverting turns padding zeros into ones, so
    // they have to be cleared again row by row.
    const int p = row_bytes * 8 - width;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = bytes + static_cast<size_t>(y) * row_bytes;
        for (int x = 0; x < row_bytes; ++x) row[x] = static_cast<uint8_t>(~row[x]);
        if (p <= 0) continue;
        // Clear the bits beyond the width: whole bytes from the end, then
        // the partial byte before them.
        const int whole = std::min((p - 1) / 8, row_bytes - 1);
        for (int k = 0; k < whole; ++k) row[row_bytes - 1 - k] = 0;
        // Dividing p - 1 rather than p leaves 1 to 8 bits for the mask. Width 13 in 2 bytes: p =
        // 3, no whole byte, mask 0xF8. Width 8 in 2 bytes: p = 8, shift 8, and the mask becomes 0,
        // clearing the last byte.
        const int shift = p - whole * 8;
        row[row_bytes - 1 - whole] &= static_cast<uint8_t>(0xFF << std::min(shift, 8));
    }
}
