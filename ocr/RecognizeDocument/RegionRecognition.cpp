// Region recognition and line sizes.
#include "ocr/RecognizeDocument/RegionRecognition.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Color/ColourTextImage.h"
#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace region_recognition_impl {

// The page's pixels around a grey or colour block that its text image is
// made of besides the block: the conversion's window reaches 5 pixels, and
// a stroke on the block's edge needs the paper beyond it.
constexpr int kTextImageContext = 8;

// These codes end a line. They separate the runs in group_block_lines and never become part of a
// DocLine.
inline bool is_break(uint16_t c) { return c == 10 || c == 11 || c == 12 || c == 0xFFFE; }
// All zeros is the mark for "no box", not a test of area: a one-pixel box at (5, 5) is not empty.
inline bool is_empty(const OcrBox& b) { return !b.x1 && !b.y1 && !b.x2 && !b.y2; }
// Gatekeeper for sizes and statistics: a character without an extent box, or with one of these two
// codes, has no influence on its line's size, box or alphanumeric share.
inline bool measured(const DocChar* c) {
    return !is_empty(c->extent_box) && c->result[0] != 0xFFFD && c->result[0] != 0xFFFF;
}
// Each coordinate is cut to 16 bits, x low and y high: (3, 5) becomes 0x00050003.
inline uint32_t pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// Both ends belong to the range.
struct Range {
    uint16_t lo, hi;
};
// The page value is a bit tested against code_page_bits, not a code page number to compare for
// equality.
struct CodePageRanges {
    uint32_t page;
    Range ranges[4];
};
// The order of the rows matters if several page bits are set, because the first match is used.
constexpr CodePageRanges kAlnumRanges[] = {
    {kCodePageShiftJis, {{0x8260, 0x8279}, {0x8281, 0x829A}, {0x824F, 0x8258}, {0x8141, 0x81AC}}},
    {kCodePageGbk, {{0xA3C1, 0xA3DA}, {0xA3E1, 0xA3FA}, {0xA3B0, 0xA3B9}, {0xA1A2, 0xA1FE}}},
    {kCodePageBig5, {{0xA2CF, 0xA2E8}, {0xA2E9, 0xA343}, {0xA2AF, 0xA2B8}, {0xA141, 0xA241}}},
    {kCodePageEucKr, {{0xA3C1, 0xA3DA}, {0xA3E1, 0xA3FA}, {0xA3B0, 0xA3B9}, {0xA1A2, 0xA1EB}}},
};

// The line's size from its measured characters (the line box grows over
// their extent boxes when grow is set); 0 without any.
double line_size(DocLine* line, bool grow) {
    double m = 0.0;
    bool any = false;
    for (uint32_t i = 0; i < line->char_count; ++i) {
        const DocChar* c = line->chars[i];
        if (!measured(c) || c->char_size <= 0.0) continue;
        if (grow) {
            // The first measured character replaces the old box, so what the line box held before
            // does not leak into the union.
            if (!any) line->box = c->extent_box;
            line->box.x1 = std::min(line->box.x1, c->extent_box.x1);
            line->box.y1 = std::min(line->box.y1, c->extent_box.y1);
            line->box.x2 = std::max(line->box.x2, c->extent_box.x2);
            line->box.y2 = std::max(line->box.y2, c->extent_box.y2);
        }
        any = true;
        // The largest character decides, not the mean, so small marks do not pull the line's size
        // down.
        m = std::max(m, c->char_size);
    }
    if (!any) return 0.0;
    // The largest character is scaled up by a factor that depends on the text: a height of 40
    // gives 46.4 for a mostly alphanumeric line and 42 otherwise.
    return m * (line_is_mostly_alphanumeric(line) ? 1.16 : 1.05);
}

void finish_sizes(DocBlock* block) {
    // Harmonizing must come first, because the loop below copies the line sizes into the
    // characters and averages them for the block.
    harmonize_line_sizes(static_cast<int>(block->line_count), block->lines, block->direction == 1 ? 1 : 0);
    double sum = 0.0;
    int n = 0;
    for (uint32_t i = 0; i < block->line_count; ++i) {
        DocLine* l = block->lines[i];
        for (uint32_t k = 0; k < l->char_count; ++k) l->chars[k]->char_size = l->char_size;
        // Lines without a size are left out of the mean: sizes 20, 0 and 30 give 25, not 16.7.
        if (l->char_size > 0.0) sum += l->char_size, ++n;
    }
    block->char_size = n ? sum / n : 0.0;
}

// The block's 1-bit page copy: rows from the top, set bits black, the
// padding bits of every row's last byte cleared. Null out of memory.
uint8_t* mono_page_copy(const void* dib, int* row_bytes, int* rows) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, static_cast<const uint8_t*>(dib) + 4, 4);
    std::memcpy(&h, static_cast<const uint8_t*>(dib) + 8, 4);
    // A negative height marks a DIB stored from the top. The magnitude is the row count, and the
    // sign is used again when source rows are picked.
    const int height = h < 0 ? -h : h;
    const int64_t stride = bmi_stride(dib);
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(stride) * height));
    if (!copy) return nullptr;
    // The palette follows the header directly, so its position comes from the size stored in the
    // header's first four bytes.
    uint32_t header = 40;
    std::memcpy(&header, dib, 4);
    const uint8_t* palette = static_cast<const uint8_t*>(dib) + header;
    // If palette entry 0 is black, clear bits are the black ones and the bits must be flipped to
    // make set bits black.
    const bool invert = palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
    const uint8_t* bits = bmi_bits(dib);
    const int last = (w - 1) / 8;
    // Mask for the last byte that holds pixels. A width of 10 gives last = 1 and keep = 0xC0, the
    // two pixels in that byte.
    const uint8_t keep = static_cast<uint8_t>(0xFF << (7 - (w - 1) % 8));
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so output row 0 reads the last
        // stored row.
        const uint8_t* s = bits + (h > 0 ? height - 1 - y : y) * stride;
        uint8_t* d = copy + y * stride;
        for (int64_t x = 0; x < stride; ++x) d[x] = invert ? static_cast<uint8_t>(~s[x]) : s[x];
        // Flipping also turns zero padding into set bits, which would count as black. The padding
        // is therefore cleared after the flip, not before.
        d[last] &= keep;
        for (int64_t x = last + 1; x < stride; ++x) d[x] = 0;
    }
    *row_bytes = static_cast<int>(stride);
    *rows = height;
    return copy;
}

}  // namespace region_recognition_impl

OcrBox map_box_to_page(int s, const OcrBox& box, int x0, int y0) {
    // An empty box must stay all zero. Mapped like the others, it would turn into a real box at
    // the offset.
    if (region_recognition_impl::is_empty(box) || (s == 1 && x0 == 0 && y0 == 0)) return box;
    // The top-left corner rounds down and the bottom-right up, so the mapped box still covers the
    // character. With s = 2 and x0 = 100, x from 5 to 9 becomes 102 to 105.
    return OcrBox{static_cast<uint16_t>(box.x1 / s + x0), static_cast<uint16_t>(box.y1 / s + y0),
                  static_cast<uint16_t>((box.x2 + s - 1) / s + x0), static_cast<uint16_t>((box.y2 + s - 1) / s + y0)};
}

bool line_is_mostly_alphanumeric(const DocLine* line) {
    using namespace region_recognition_impl;
    const CodePageRanges* table = nullptr;
    for (const CodePageRanges& t : kAlnumRanges)
        if (code_page_bits & t.page) {
            table = &t;
            break;
        }
    // For a code page without a row in the table the answer is false, even for plain ASCII text,
    // and line_size then uses the smaller factor.
    if (!table) return false;
    int total = 0, alnum = 0;
    for (uint32_t i = 0; i < line->char_count; ++i) {
        const DocChar* c = line->chars[i];
        if (!measured(c)) continue;
        ++total;
        const uint16_t code = c->result[0];
        // Printable ASCII without the space counts under each listed code page, and the table's
        // ranges are added to it.
        bool hit = code >= 33 && code <= 126;
        for (const Range& r : table->ranges) hit = hit || (code >= r.lo && code <= r.hi);
        alnum += hit;
    }
    // Four hits among five measured characters are enough, three are not. A line without measured
    // characters gives false and avoids a vacuous yes.
    return total > 0 && alnum >= 0.8 * total;
}

// Gives neighbouring lines of nearly equal size their common mean. Lines are taken in reading
// order, and each round grows one group from the first line left over. The size tolerance is
// relative to the group's mean so far.
void harmonize_line_sizes(int count, DocLine** lines, int direction) {
    if (count < 2) return;
    const double t = engine_param_SameCharSizeTh();
    std::vector<DocLine*> rest(lines, lines + count);
    // Null entries go before the sort, whose comparison reads each line's box.
    rest.erase(std::remove(rest.begin(), rest.end(), nullptr), rest.end());
    // Direction 0 runs from top to bottom. Otherwise lines are columns, taken from right to left.
    if (direction == 0)
        std::stable_sort(rest.begin(), rest.end(), [](const DocLine* a, const DocLine* b) { return a->box.y1 < b->box.y1; });
    else
        std::stable_sort(rest.begin(), rest.end(), [](const DocLine* a, const DocLine* b) { return a->box.x1 > b->box.x1; });
    // Each round removes at least its first line from the list, so the loop ends.
    while (!rest.empty()) {
        std::vector<DocLine*> group{rest.front()};
        OcrBox box = rest.front()->box;
        double sum = rest.front()->char_size;
        rest.erase(rest.begin());
        for (size_t i = 0; i < rest.size();) {
            DocLine* l = rest[i];
            // Lines belong together when they share some extent along the writing direction. The
            // test uses the group's union box, so a long line can link two short ones that do not
            // overlap each other.
            const bool overlap = direction == 0 ? (l->box.x1 <= box.x2 && box.x1 <= l->box.x2)
                                                : (l->box.y1 <= box.y2 && box.y1 <= l->box.y2);
            // A line beside the group is passed over and stays available for a later group.
            if (!overlap) {
                ++i;
                continue;
            }
            const double m = sum / static_cast<double>(group.size());
            // The first overlapping line of a different size ends the group, so equal lines beyond
            // a heading, for example, are not joined across it. With t = 0.1 and a mean of 20,
            // sizes from 18 to 22 are accepted.
            if (l->char_size < (1 - t) * m || l->char_size > (1 + t) * m) break;
            group.push_back(l);
            sum += l->char_size;
            box.x1 = std::min(box.x1, l->box.x1), box.y1 = std::min(box.y1, l->box.y1);
            box.x2 = std::max(box.x2, l->box.x2), box.y2 = std::max(box.y2, l->box.y2);
            // After the erase, index i already points at the next line, so it is not advanced.
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (group.size() >= 2)
            for (DocLine* l : group) l->char_size = sum / static_cast<double>(group.size());
    }
}

// Splits the block's characters at the break codes into new lines, sizes them and swaps them in
// for the old ones. The new array is complete before the old lines are freed. Returns 0 when
// memory runs out.
int group_block_lines(DocBlock* block, int direction) {
    using namespace region_recognition_impl;
    block->char_size = 0.0;
    if (!block->char_count) return 1;
    uint32_t breaks = 0;
    for (uint32_t i = 0; i < block->char_count; ++i) breaks += is_break(block->chars[i]->result[0]);
    // Upper limit for the number of lines: one per break, plus one if text follows the last break.
    // Two characters with a break between them need room for 2.
    const uint32_t room = breaks + (is_break(block->chars[block->char_count - 1]->result[0]) ? 0 : 1);
    auto** lines = static_cast<DocLine**>(OCR_CALLOC(room ? room : 1, sizeof(DocLine*)));
    if (!lines) return 0;
    uint32_t kept = 0, start = 0;
    bool ok = true;
    // The index runs one past the last character so that a final run without a break after it is
    // closed too.
    for (uint32_t i = 0; i <= block->char_count && ok; ++i) {
        if (i < block->char_count && !is_break(block->chars[i]->result[0])) continue;
        const uint32_t n = i - start;
        // Consecutive breaks give an empty run, which makes no line.
        if (n) {
            auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
            auto** ptrs = line ? static_cast<DocChar**>(OCR_MALLOC(n * sizeof(DocChar*))) : nullptr;
            if (!ptrs) {
                OCR_FREE(line);
                ok = false;
                break;
            }
            // The line gets its own array of pointers, while the characters remain the block's.
            // Freeing a line must therefore free the array but not the characters.
            std::memcpy(ptrs, block->chars + start, n * sizeof(DocChar*));
            line->block = block;
            line->direction = static_cast<uint8_t>(direction ? 1 : 0);
            line->chars = ptrs;
            line->char_count = n;
            line->char_size = line_size(line, true);
            // A run with no measured character has no size or box to offer and is discarded, so
            // the kept lines can be fewer than the room allocated.
            if (line->char_size > 0.0) {
                for (uint32_t k = 0; k < n; ++k) ptrs[k]->line = line;
                lines[kept++] = line;
            } else {
                OCR_FREE(ptrs);
                OCR_FREE(line);
            }
        }
        start = i + 1;
    }
    if (!ok) {
        for (uint32_t k = 0; k < kept; ++k) {
            OCR_FREE(lines[k]->chars);
            OCR_FREE(lines[k]);
        }
        OCR_FREE(lines);
        return 0;
    }
    for (uint32_t i = 0; block->lines && i < block->line_count; ++i) {
        if (!block->lines[i]) continue;
        OCR_FREE(block->lines[i]->chars);
        OCR_FREE(block->lines[i]);
    }
    OCR_FREE(block->lines);
    block->lines = kept ? lines : nullptr;
    block->line_count = kept;
    if (!kept) OCR_FREE(lines);
    else {
        // finish_sizes takes the direction from the block, so the new one is set just for that
        // call. The caller decides whether the block keeps it.
        const uint8_t saved = block->direction;
        block->direction = static_cast<uint8_t>(direction ? 1 : 0);
        finish_sizes(block);
        block->direction = saved;
    }
    return 1;
}

// Unlike group_block_lines, this keeps the existing lines and their boxes and derives only the
// sizes again, for lines, characters and block.
int recompute_block_line_sizes(DocBlock* block) {
    block->char_size = 0.0;
    if (!block->char_count) return 1;
    for (uint32_t i = 0; i < block->line_count; ++i)
        if (block->lines[i]) block->lines[i]->char_size = region_recognition_impl::line_size(block->lines[i], false);
    region_recognition_impl::finish_sizes(block);
    return 1;
}

int make_region_text_image(const void* dib, OcrBitImage* out, uint32_t corner1, uint32_t corner2, int resolution) {
    *out = OcrBitImage{};
    const int x1 = corner1 & 0xFFFF, y1 = corner1 >> 16, x2 = corner2 & 0xFFFF, y2 = corner2 >> 16;
    // The corners are inclusive, while the crop takes an exclusive right and bottom edge, hence
    // the + 1.
    void* cut = bmi_crop_rect(dib, x1, y1, x2 + 1, y2 + 1, 0);
    if (!cut) return -1;
    bmi_rows_from_top(cut);  // the order the text-image conversion reads them in
    TextImgPara para{};
    uint32_t tw = 0, th = 0, size = 0;
    // Asks for the scale and buffer size before anything is converted. A zero size or height
    // counts as a failure, as th divides the size below.
    if (yobl_ocr_ExtractTextPara(static_cast<uint32_t>(resolution), static_cast<uint32_t>(x2 - x1 + 1),
                                 static_cast<uint32_t>(y2 - y1 + 1), &para, &tw, &th, &size) ||
        !size || !th) {
        bmi_free(cut);
        return -1;
    }
    para.niblack_k = para.scale == 1 ? 0.0 : 0.1;
    auto* text = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
    if (!text) {
        bmi_free(cut);
        return -1;
    }
    const uint32_t rc = bitmap_to_text_image(cut, bmi_bits(cut), 12, para, text, resolution < 330 ? 1 : 2, 1);
    bmi_free(cut);
    if (rc) {
        OCR_FREE(text);
        return -1;
    }
    // The resolution grows with the scale so that it still describes the enlarged pixels: 200 at
    // scale 2 is stored as 400. Row bytes are the buffer size divided by the rows.
    out->resolution_rowbytes = static_cast<uint32_t>((resolution * para.scale) & 0xFFFF) | (size / th) << 16;
    out->rows = th;
    // The pixel buffer passes to the caller, who must free it with OCR_FREE. The returned scale is
    // needed to map results back to the page.
    out->pixels = text;
    return para.scale;
}

// Recognizes one block and replaces its characters and lines with the result. A 1-bit page is
// passed whole with the block as its region, other pages as an enlarged cut-out. The engine's
// boxes are then mapped back to page coordinates and the characters grouped into lines. Returns 0
// or a status code.
uint32_t callBinaryRecognition(const DocumentInput* input, const DocumentOptions* options, DocBlock* block,
                               const OcrBitImage* page_bits, int kind) {
    using namespace region_recognition_impl;
    const void* dib = input->image->dib;
    const int resolution = input->image->resolution;
    uint16_t depth = 0;
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    OcrBitImage image{};
    // Set only when the pixels were allocated here. With page_bits it stays null, so the caller's
    // pixels are not freed.
    uint8_t* own = nullptr;
    int s = 1, x0 = 0, y0 = 0;
    if (depth == 1) {
        if (page_bits) {
            image = *page_bits;
        } else {
            int row_bytes = 0, rows = 0;
            own = mono_page_copy(dib, &row_bytes, &rows);
            if (!own) return 0x20001;
            image.resolution_rowbytes = static_cast<uint32_t>(resolution & 0xFFFF) | static_cast<uint32_t>(row_bytes) << 16;
            image.rows = static_cast<uint32_t>(rows);
            image.pixels = own;
        }
        // The image is the full page here, so s = 1 and zero offsets stay in force and the result
        // boxes are already page coordinates.
        image.region_start = pack(block->box.x1, block->box.y1);
        image.region_end = pack(block->box.x2, block->box.y2);
    } else {
        // The text image of the box grown by kTextImageContext within the
        // page, the box its region: converted from the box alone, a stroke on
        // the box's edge (the first letter's stem where the block's box is
        // its ink's) had no paper beside it and was lost.
        int32_t w = 0, h = 0;
        std::memcpy(&w, static_cast<const uint8_t*>(dib) + 4, 4);
        std::memcpy(&h, static_cast<const uint8_t*>(dib) + 8, 4);
        const int height = h < 0 ? -h : h;
        x0 = std::max(0, block->box.x1 - kTextImageContext);
        y0 = std::max(0, block->box.y1 - kTextImageContext);
        const int x2 = std::min<int>(w - 1, block->box.x2 + kTextImageContext);
        const int y2 = std::min<int>(height - 1, block->box.y2 + kTextImageContext);
        s = make_region_text_image(dib, &image, pack(x0, y0), pack(x2, y2), resolution);
        if (s < 0) return 0x20001;
        own = const_cast<uint8_t*>(image.pixels);
        const int xmax = static_cast<int>(image.resolution_rowbytes >> 16) * 8 - 1;
        const int ymax = static_cast<int>(image.rows) - 1;
        // The region is the block inside the cut-out, in enlarged pixels. With box.x1 = 100, x0 is
        // 92, and at scale 2 the region starts at 16. Near the left page edge less context is
        // available: x1 = 3 gives x0 = 0 and a start of 6.
        image.region_start = pack((block->box.x1 - x0) * s, (block->box.y1 - y0) * s);
        // The far corner is held to the last pixel of the text image, so the region cannot run
        // past its rows.
        image.region_end = pack(std::min((block->box.x2 - x0) * s, xmax), std::min((block->box.y2 - y0) * s, ymax));
    }
    // A record copied from page_bits may bring exclusions along. They are dropped so that the
    // block's region alone limits the recognition.
    image.exclusions = nullptr;
    image.exclusion_count = 0;
    const uint32_t mode = options->direction == 2 || options->direction == 4 ? 2 : block->direction;
    // Filled by the recognition call and then used to size the arrays that receive the pending
    // result.
    OcrTextCounts counts{};
    uint32_t rc;
    if (kind == kRegionText) {
        profile_begin("yobl_ocr_text");
        rc = run_text_request(
            text_request_args(image, mode, options->categories, options->mode, nullptr, &counts, nullptr, 0));
        profile_end("yobl_ocr_text");
    } else if (kind == kRegionTable) {
        profile_begin("yobl_ocr_table");
        rc = run_table_text(image, mode, options->categories, nullptr, nullptr, &counts);
        profile_end("yobl_ocr_table");
    } else if (kind == kRegionFigure) {
        profile_begin("yobl_ocr_figure");
        rc = run_figure_text(image, mode, options->categories, options->mode, nullptr, &counts, 0);
        profile_end("yobl_ocr_figure");
    } else {
        // An unknown kind leaves the block as it was and reports success.
        OCR_FREE(own);
        return 0;
    }
    OCR_FREE(own);
    const uint32_t low = rc & 0xFFFF;
    // Low words 0, 3 and 8 still lead to fetching a result. Any other value ends the call with the
    // full status, high word included.
    if (low != 0 && low != 3 && low != 8) return rc;
    OcrResultSet set{};
    if (!alloc_result_arrays(counts, &set)) return 0x20001;
    const auto release = [&set] {
        OCR_FREE(set.blocks);
        OCR_FREE(set.chars);
        OCR_FREE(set.lines);
        OCR_FREE(set.marks);
    };
    rc = take_pending_result(&set);
    if (rc) {
        release();
        return rc;
    }
    const int direction = get_line_direction() == 1 ? 1 : 0;
    // Without characters, the block keeps its previous text and lines, and only its direction is
    // updated at the end.
    if (set.char_count) {
        // The new characters are built completely before the old ones are freed, so running out of
        // memory in this loop leaves the block's text intact.
        auto** chars = static_cast<DocChar**>(OCR_CALLOC(set.char_count, sizeof(DocChar*)));
        bool ok = chars != nullptr;
        for (uint32_t i = 0; ok && i < set.char_count; ++i) {
            const OcrCharResult& r = set.chars[i];
            auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
            if (!c) {
                ok = false;
                break;
            }
            std::memcpy(c->result, &r, sizeof c->result);
            c->result_word = static_cast<uint32_t>(r.confidence);
            c->box = map_box_to_page(s, r.box, x0, y0);
            c->extent_box = map_box_to_page(s, r.second_box, x0, y0);
            // The size is measured across the writing direction in text-image pixels and divided
            // without rounding: a height of 31 at scale 2 gives 15.5. An empty box leaves the size
            // at 0, and line_size skips such a character.
            if (!is_empty(r.box))
                c->char_size = (direction ? r.box.x2 - r.box.x1 + 1 : r.box.y2 - r.box.y1 + 1) / static_cast<double>(s);
            c->direction = static_cast<uint8_t>(direction);
            c->block = block;
            chars[i] = c;
        }
        if (!ok) {
            // The array was zeroed on allocation, so the slots not yet reached are null here.
            for (uint32_t i = 0; chars && i < set.char_count; ++i) OCR_FREE(chars[i]);
            OCR_FREE(chars);
            release();
            return 0x20001;
        }
        for (uint32_t i = 0; block->lines && i < block->line_count; ++i) {
            if (!block->lines[i]) continue;
            OCR_FREE(block->lines[i]->chars);
            OCR_FREE(block->lines[i]);
        }
        // Pointer and count are cleared because group_block_lines frees whatever lines the block
        // still holds and would otherwise free these again.
        OCR_FREE(block->lines);
        block->lines = nullptr;
        block->line_count = 0;
        for (uint32_t i = 0; block->chars && i < block->char_count; ++i) OCR_FREE(block->chars[i]);
        OCR_FREE(block->chars);
        block->chars = chars;
        block->char_count = set.char_count;
        if (!group_block_lines(block, direction)) {
            release();
            return 0x20001;
        }
    }
    // Set after the grouping, which restores the direction the block had before.
    block->direction = static_cast<uint8_t>(direction);
    release();
    return 0;
}
