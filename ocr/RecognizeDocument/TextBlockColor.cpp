#include "ocr/RecognizeDocument/TextBlockColor.h"
#include "ocr/base/EngineDrivers.h"

#include <algorithm>
#include <cstring>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/RemoveLineImage.h"
#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/Ryouiki/PhotoLabelCount.h"
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/SegmentationVariant.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"

namespace text_block_color_impl {

// The options of the recognition running on this thread (for the driver's
// progress callback, which carries no context).
thread_local const DocumentOptions* current_options = nullptr;

bool box_set(const OcrBox& b) { return b.x1 || b.y1 || b.x2 || b.y2; }

OcrBox divide_box(const OcrBox& b, int s) {
    if (!box_set(b) || s <= 1) return b;
    return OcrBox{static_cast<uint16_t>(b.x1 / s), static_cast<uint16_t>(b.y1 / s),
                  static_cast<uint16_t>((b.x2 + s - 1) / s), static_cast<uint16_t>((b.y2 + s - 1) / s)};
}

OcrBox offset_box(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, int dx, int dy) {
    if (!x1 && !y1 && !x2 && !y2) return OcrBox{};
    return OcrBox{static_cast<uint16_t>(x1 + dx), static_cast<uint16_t>(y1 + dy), static_cast<uint16_t>(x2 + dx),
                  static_cast<uint16_t>(y2 + dy)};
}

bool is_line_end(uint16_t code) { return code == 10 || code == kDocCodeEndOfList; }

// A DocChar from a result (the code -2 as 10).
DocChar* char_from_result(const OcrCharResult& r, DocBlock* block, int direction, int s) {
    auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    if (!c) return nullptr;
    c->block = block;
    std::memcpy(c->result, &r, 40);
    if (c->result[0] == kDocCodeEndOfList) c->result[0] = 10;
    c->result_word = static_cast<uint32_t>(r.confidence);
    c->box = divide_box(r.box, s);
    c->extent_box = divide_box(r.second_box, s);
    if (box_set(r.box)) {
        const int extent = direction == 0 ? r.box.y2 - r.box.y1 + 1 : r.box.x2 - r.box.x1 + 1;
        c->char_size = static_cast<double>(extent / std::max(1, s));
    }
    return c;
}

// The block's mean character size over its sized characters.
void block_mean_char_size(DocBlock* block) {
    double sum = 0;
    int n = 0;
    for (uint32_t i = 0; i < block->char_count; ++i)
        if (block->chars[i] && block->chars[i]->char_size > 0) sum += block->chars[i]->char_size, ++n;
    block->char_size = n ? sum / n : 0.0;
}

int send(const DocumentOptions* o, uint32_t kind, void* data, uint32_t count, DocNode* node) {
    if (!o || !o->progress) return 0;
    ProgressEvent e{kind, data, count, node};
    return o->progress(&e) == 0 ? 1 : 0;
}

void free_line(DocLine* line) {
    if (!line) return;
    OCR_FREE(line->chars);
    OCR_FREE(line);
}

// A line-by-line recognition that stops early: the characters its lines
// got so far go to the block's list, which owns them (without memory for
// the list they are released). Returns rc.
int keep_line_chars(DocBlock* block, int rc);


}  // namespace text_block_color_impl

int count_line_ends(int count, const OcrCharResult* results) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (text_block_color_impl::is_line_end(results[i].candidates[0].code)) ++n;
    return n;
}

void line_box_from_chars(DocLine* line) {
    const DocBlock* block = line->block;
    bool any = false;
    OcrBox u{};
    for (uint32_t i = 0; i < line->char_count; ++i) {
        const OcrBox& b = line->chars[i]->extent_box;
        if (!text_block_color_impl::box_set(b)) continue;
        if (!any) u = b, any = true;
        else u = {std::min(u.x1, b.x1), std::min(u.y1, b.y1), std::max(u.x2, b.x2), std::max(u.y2, b.y2)};
    }
    if (any && block && text_block_color_impl::box_set(block->box))
        u = {std::max(u.x1, block->box.x1), std::max(u.y1, block->box.y1), std::min(u.x2, block->box.x2),
             std::min(u.y2, block->box.y2)};
    line->box = u;
}

int build_line_chars(int count, const OcrCharResult* results, DocLine* line, int scale) {
    using namespace text_block_color_impl;
    auto* chars = static_cast<DocChar**>(OCR_CALLOC(count > 0 ? count : 1, sizeof(DocChar*)));
    if (!chars) return 1;
    for (int i = 0; i < count; ++i) {
        chars[i] = char_from_result(results[i], line->block, line->direction, scale);
        if (!chars[i]) {
            for (int k = 0; k < i; ++k) OCR_FREE(chars[k]);
            OCR_FREE(chars);
            return 1;
        }
        chars[i]->line = line;
        chars[i]->direction = line->direction;
    }
    OCR_FREE(line->chars);
    line->chars = chars;
    line->char_count = static_cast<uint32_t>(count);
    return 0;
}

int collect_block_chars(DocBlock* block) {
    uint32_t total = 0;
    for (uint32_t l = 0; l < block->line_count; ++l) total += block->lines[l] ? block->lines[l]->char_count : 0;
    auto* all = static_cast<DocChar**>(OCR_CALLOC(total ? total : 1, sizeof(DocChar*)));
    if (!all) return 1;
    uint32_t k = 0;
    for (uint32_t l = 0; l < block->line_count; ++l)
        for (uint32_t c = 0; block->lines[l] && c < block->lines[l]->char_count; ++c) {
            all[k] = block->lines[l]->chars[c];
            all[k++]->block = block;
        }
    if (k && all[k - 1]->result[0] == 10) all[k - 1]->result[0] = kDocCodeEndOfList;
    OCR_FREE(block->chars);
    block->chars = all;
    block->char_count = k;
    return 0;
}

int text_block_color_impl::keep_line_chars(DocBlock* block, int rc) {
    if (collect_block_chars(block) == 0) return rc;
    for (uint32_t l = 0; l < block->line_count; ++l) {
        DocLine* line = block->lines[l];
        if (!line) continue;
        for (uint32_t c = 0; c < line->char_count; ++c) OCR_FREE(line->chars[c]);
        line->char_count = 0;
    }
    return rc;
}

int build_block_text(int count, const OcrCharResult* results, DocBlock* block, int scale) {
    using namespace text_block_color_impl;
    if (count <= 0) {
        block->char_count = 0;
        block->line_count = 0;
        return 0;
    }
    const int ends = std::max(1, count_line_ends(count, results));
    auto* chars = static_cast<DocChar**>(OCR_CALLOC(count, sizeof(DocChar*)));
    auto* lines = static_cast<DocLine**>(OCR_CALLOC(ends + 1, sizeof(DocLine*)));
    bool ok = chars && lines;
    for (int i = 0; ok && i < count; ++i) ok = (chars[i] = char_from_result(results[i], block, block->direction, scale));
    // Deal the characters out to lines, each ending with its terminator.
    uint32_t line_count = 0;
    int start = 0;
    for (int i = 0; ok && i <= count; ++i) {
        const bool end = i == count || is_line_end(results[i].candidates[0].code);
        if (!end) continue;
        const int stop = i < count ? i + 1 : i;  // the terminator belongs to its line
        const int body = i - start;
        if (body > 0) {
            auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
            auto* lc = line ? static_cast<DocChar**>(OCR_CALLOC(stop - start, sizeof(DocChar*))) : nullptr;
            if (!line || !lc) {
                OCR_FREE(line);
                ok = false;
                break;
            }
            line->block = block;
            line->direction = block->direction;
            line->chars = lc;
            for (int k = start; k < stop; ++k) {
                lc[line->char_count++] = chars[k];
                chars[k]->line = line;
            }
            line_box_from_chars(line);
            lines[line_count++] = line;
        } else if (i < count) {
            OCR_FREE(chars[i]);  // the terminator of an empty line is skipped
            chars[i] = nullptr;
        }
        start = stop;
    }
    if (!ok) {
        for (uint32_t l = 0; l < line_count; ++l) free_line(lines[l]);
        for (int i = 0; chars && i < count; ++i) OCR_FREE(chars[i]);
        OCR_FREE(chars);
        OCR_FREE(lines);
        return 1;
    }
    OCR_FREE(chars);  // the characters now belong to the lines
    for (uint32_t l = 0; l < block->line_count; ++l) free_line(block->lines[l]);
    OCR_FREE(block->lines);
    block->lines = lines;
    block->line_count = line_count;
    if (collect_block_chars(block)) return 1;
    block_mean_char_size(block);
    return 0;
}

int append_text_blocks(DocNode* node, const RegionRecord* records, uint32_t count_word, int dx, int dy) {
    using namespace text_block_color_impl;
    const uint32_t count = count_word >> 16;
    if (!count) return 1;
    auto* grown = static_cast<DocBlock**>(OCR_CALLOC(node->block_count + count, sizeof(DocBlock*)));
    if (!grown) return 0;
    if (node->block_count) std::memcpy(grown, node->blocks, node->block_count * sizeof(DocBlock*));
    OCR_FREE(node->blocks);
    node->blocks = grown;
    for (uint32_t i = 0; i < count; ++i) {
        const RegionRecord& r = records[i];
        auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        if (!b) return 0;
        b->node = node;
        b->kind = r.kind;
        b->box = offset_box(r.x1, r.y1, r.x2, r.y2, dx, dy);
        b->direction = r.direction;
        if (r.line_count && r.lines) {
            b->lines = static_cast<DocLine**>(OCR_CALLOC(r.line_count, sizeof(DocLine*)));
            if (!b->lines) {
                OCR_FREE(b);
                return 0;
            }
            for (uint32_t l = 0; l < r.line_count; ++l) {
                auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
                if (!line) {
                    for (uint32_t k = 0; k < l; ++k) free_line(b->lines[k]);
                    OCR_FREE(b->lines);
                    OCR_FREE(b);
                    return 0;
                }
                const RegionLineRecord& lr = r.lines[l];
                line->block = b;
                line->box = offset_box(lr.x1, lr.y1, lr.x2, lr.y2, dx, dy);
                line->direction = lr.vertical;
                b->lines[l] = line;
                b->line_count = l + 1;
            }
        }
        node->blocks[node->block_count++] = b;
    }
    return 1;
}

int notify_progress(const DocumentOptions* o, DocNode* node) { return text_block_color_impl::send(o, 1, nullptr, 0, node); }
int notify_progress_kind2(const DocumentOptions* o, DocNode* node) {
    return text_block_color_impl::send(o, 2, nullptr, 0, node);
}
int notify_char_results(const DocumentOptions* o, void* records, uint32_t count) {
    return text_block_color_impl::send(o, 0, records, count, nullptr);
}

int forward_ocr_progress(int count, void* results) {
    const DocumentOptions* o = text_block_color_impl::current_options;
    if (!o || !o->progress) return 1;
    const auto* r = static_cast<const OcrCharResult*>(results);
    const int n = r ? std::max(count, 0) : 0;
    auto* recs = static_cast<DocChar*>(OCR_CALLOC(n ? n : 1, sizeof(DocChar)));
    if (!recs) return 1;
    for (int i = 0; i < n; ++i) {
        std::memcpy(recs[i].result, &r[i], 40);
        // The next five words: confidence and the two boxes.
        recs[i].result_word = static_cast<uint32_t>(r[i].confidence);
        recs[i].box = r[i].box;
        recs[i].extent_box = r[i].second_box;
    }
    const int stop = notify_char_results(o, recs, static_cast<uint32_t>(n));
    OCR_FREE(recs);
    return stop ? 0 : 1;
}

int text_color_recognize(const OcrBitImage& page, const DocumentOptions* options, DocBlock* block, int s) {
    using namespace text_block_color_impl;
    GlobalData* g = global_data_get();
    if (!g) return kTextColorNoMemory;
    const DocumentOptions none{};
    const DocumentOptions& o = options ? *options : none;
    const int scale = std::max(1, s);
    // The far corner is kept inside the page record. A block on
    // the page's last row or column (the whole-node block of a word with
    // the character bit and no text-block bit) reached past the text image
    // by the scale's extra pixels, and the driver refused it with 0x20009,
    // failing the whole page; a box inside the image is unchanged.
    const int last_x = static_cast<int16_t>(page.resolution_rowbytes >> 16) * 8 - 1;
    const int last_y = static_cast<int16_t>(page.rows & 0xFFFF) - 1;
    auto region_of = [&](const OcrBox& b) {
        OcrBitImage im = page;
        const int x2 = std::min(b.x2 * scale + scale - 1, std::max(last_x, 0));
        const int y2 = std::min(b.y2 * scale + scale - 1, std::max(last_y, 0));
        im.region_start = static_cast<uint32_t>(b.x1 * scale) | static_cast<uint32_t>(b.y1 * scale) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        return im;
    };
    struct OptionsScope {
        explicit OptionsScope(const DocumentOptions* p) { current_options = p; }
        ~OptionsScope() { current_options = nullptr; }
    } scope(options);
    if (block->kind != kDocBlockHand) {
        if (!block->line_count) {
            TextDriverArgs args{};
            args.image = region_of(block->box);
            args.mode = o.direction == 0 ? 0 : o.direction == 1 ? 1 : 2;
            // Automatic direction: a block that the layout segmentation
            // found horizontal (direction 0) is read horizontally, and one
            // it found vertical (1) vertically where the block is higher
            // than wide, in rows where it is not. The driver's own decision
            // sees only the block's few boxes; in a one-word table cell the
            // stacked parts of a kanji such as 合 or 品 make the narrow white
            // gap inside the character look like the line gap, and the word
            // is read in the other direction, each character as two symbols.
            // The segmentation also marks some one-line cells vertical that
            // are wider than high: a list's cells three times as wide as
            // high (115 by 35 pixels at 300 dpi; forced into a column, a
            // list's sums were lost on some forms), and 合計 in a rounded
            // gothic at 10 points (77 by 36 pixels), which the driver read as
            // the two columns 計 and ＾ロ, so the sum beside it lost its
            // label. A departure from the driver's decision, which the
            // undecided blocks (2 and up) still take.
            const bool tall = block->box.y2 - block->box.y1 > block->box.x2 - block->box.x1;
            if (args.mode == 2 && (block->direction == 0 || block->direction == 1))
                args.mode = block->direction == 1 && tall ? 1 : 0;
            args.category = o.categories;
            args.callback = o.progress ? forward_ocr_progress : nullptr;
            OcrTextCounts counts{};
            args.counts = &counts;
            const uint32_t rc = run_text_driver(args);
            if (rc) return static_cast<int>(rc);
            if (o.direction != 0 && o.direction != 1) block->direction = g->line_direction;
            return build_block_text(static_cast<int>(g->pending_results.char_count), g->pending_results.chars, block,
                                    scale)
                       ? kTextColorNoMemory
                       : 0;
        }
        for (uint32_t l = 0; l < block->line_count; ++l) {
            DocLine* line = block->lines[l];
            if (!line) continue;
            TextDriverArgs args{};
            args.image = region_of(line->box);
            args.mode = line->direction;
            args.category = o.categories | 0x200000;
            args.callback = o.progress ? forward_ocr_progress : nullptr;
            OcrTextCounts counts{};
            args.counts = &counts;
            const uint32_t rc = run_text_driver(args);
            if ((rc & 0xFFFF) == 8 || (rc & 0xFFFF) == 3) continue;
            if (rc) return keep_line_chars(block, static_cast<int>(rc));
            if (build_line_chars(static_cast<int>(g->pending_results.char_count), g->pending_results.chars, line,
                                 scale))
                return keep_line_chars(block, kTextColorNoMemory);
        }
        if (collect_block_chars(block)) return keep_line_chars(block, kTextColorNoMemory);
        block_mean_char_size(block);
        return 0;
    }
    // Handwriting: the outside engine, one block or one line box at a time;
    // an answer without characters ends the step (what earlier lines got
    // stays with the block).
    const auto empty_answer = [](int count, const OcrCharResult* chars) {
        for (int i = 0; i < count; ++i)
            if (!is_line_end(chars[i].candidates[0].code)) return false;
        return true;
    };
    if (!block->line_count) {
        int count = 0;
        OcrCharResult* chars = nullptr;
        if (!hand_write_recognize(region_of(block->box), &count, &chars) || empty_answer(count, chars)) {
            OCR_FREE(chars);
            return 0;
        }
        const int rc = build_block_text(count, chars, block, scale);
        OCR_FREE(chars);
        return rc ? kTextColorNoMemory : 0;
    }
    bool any = false;
    for (uint32_t l = 0; l < block->line_count; ++l) {
        DocLine* line = block->lines[l];
        if (!line) continue;
        int count = 0;
        OcrCharResult* chars = nullptr;
        if (!hand_write_recognize(region_of(line->box), &count, &chars) || empty_answer(count, chars)) {
            OCR_FREE(chars);
            break;
        }
        const int rc = build_line_chars(count, chars, line, scale);
        OCR_FREE(chars);
        if (rc) return keep_line_chars(block, kTextColorNoMemory);
        any = true;
    }
    if (!any) return 0;
    if (collect_block_chars(block)) return keep_line_chars(block, kTextColorNoMemory);
    block_mean_char_size(block);
    return 0;
}

TextBlockSegmentSwitches text_block_segment_switches(const DocumentOptions& o, int frame_lines) {
    TextBlockSegmentSwitches sw{};
    sw.mode = o.direction & 0xF;
    sw.variant = -1;
    if (sw.mode == 4 || sw.mode == 5) {
        sw.variant = sw.mode - 4;
        sw.mode = 2;
    }
    sw.flags = o.flags & 0x210;
    sw.row_extraction = (o.flags & 0x200) && !engine_param_TextColorByTB() ? frame_lines : 0;
    if (engine_param_ForceRowExtractWhenTB()) sw.row_extraction = 1;
    return sw;
}

int segment_text_blocks_color(const TextBlockRequest& q) {
    using namespace text_block_color_impl;
    if (!q.page || !q.node || !q.page->pixels) return 0x40008;
    const OcrBitImage& page = *q.page;
    const DocumentOptions none{};
    const DocumentOptions& o = q.options ? *q.options : none;
    OcrBitImage region = page;
    region.region_start = static_cast<uint32_t>(q.node->box.x1) | static_cast<uint32_t>(q.node->box.y1) << 16;
    region.region_end = static_cast<uint32_t>(q.node->box.x2) | static_cast<uint32_t>(q.node->box.y2) << 16;
    OcrImageWindow win = bitimage_window(region);
    uint8_t* cleaned = nullptr;
    if (q.frame_lines == 1 && q.node->owner) {
        if (remove_frame_lines(page, &win, q.node, &cleaned)) return kTextColorNoMemory;
    }
    // A compact copy of the window (rows of width / 8 bytes) for the
    // segmentation, with the page's excluded rectangles cleared.
    const int rb = win.width / 8;
    auto* bits = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(rb) * std::max(1, win.rows), 1));
    if (!bits) {
        OCR_FREE(cleaned);
        return kTextColorNoMemory;
    }
    for (int y = 0; y < win.rows; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * rb, win.first + static_cast<size_t>(y) * win.row_bytes,
                    static_cast<size_t>(rb));
    OCR_FREE(cleaned);
    // Excluded rectangles are cleared where they reach into the window.
    const int exclusions = page.exclusions ? static_cast<int16_t>(page.exclusion_count & 0xFFFF) : 0;
    if (exclusions > 0) {
        const int wx2 = win.origin_x + win.width - 1, wy2 = win.origin_y + win.rows - 1;
        auto* clipped = static_cast<OcrBox*>(OCR_CALLOC(static_cast<size_t>(exclusions), sizeof(OcrBox)));
        if (!clipped) {
            OCR_FREE(bits);
            return kTextColorNoMemory;
        }
        int n = 0;
        for (int e = 0; e < exclusions; ++e) {
            const OcrBox& b = page.exclusions[e];
            const int x1 = std::max<int>(b.x1, win.origin_x), y1 = std::max<int>(b.y1, win.origin_y);
            const int x2 = std::min<int>(b.x2, wx2), y2 = std::min<int>(b.y2, wy2);
            if (x1 <= x2 && y1 <= y2)
                clipped[n++] = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                      static_cast<uint16_t>(y2)};
        }
        erase_rects_in_bitimage(static_cast<uint32_t>(win.origin_x) | static_cast<uint32_t>(win.origin_y) << 16,
                                static_cast<uint32_t>(wx2) | static_cast<uint32_t>(wy2) << 16, clipped, n, bits, rb);
        OCR_FREE(clipped);
    }
    const int resolution = static_cast<int16_t>(page.resolution_rowbytes & 0xFFFF);
    // A labelling code folded with its category (out of memory: 0x10001).
    auto labelling_error = [&](int code) {
        OCR_FREE(bits);
        uint32_t status = static_cast<uint32_t>(code);
        return static_cast<int>(status >> 16 ? status : merge_error_code(&status, 0x20000));
    };
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    bool labelled = false;
    int rc = 0;
    // A busy page (very many components) has its photographs handled first:
    // a small window is labelled within the 16-bit limit, a large one gets
    // its photo areas painted black so that each is one component.
    if (exclusions > 0 || resolution > 399) {
        uint32_t components = 0;
        if (pad_count_labels(bits, win.width, win.rows, rb, &components)) return labelling_error(1);
        if (8ull * components > 300007) {
            if (8 * (win.width + win.rows) < 65536) {
                uint16_t capacity = 0xFFFF;
                int32_t word = 0;
                int32_t* work = nullptr;
                rc = pad_get_need_label_num(&rects, &capacity, bits, win.width, win.rows, rb, &word, &work, nullptr);
                OCR_FREE(work);
                if (rc) {
                    OCR_FREE(rects);
                    return labelling_error(rc);
                }
                count = capacity;
                labelled = true;
            } else if ((rc = pad_draw_black(bits, win.width, win.rows, resolution) & 0xFFFF) != 0 && rc != 8) {
                return labelling_error(rc);  // 8: nothing painted, the page is labelled as it is
            }
            rc = 0;
        }
    }
    if (!labelled) rc = clabel_label_window(&rects, &count, bits, win.width, win.rows, rb, nullptr, nullptr, nullptr);
    if (rc == 8 || (rc == 0 && count == 0)) {
        OCR_FREE(rects);
        OCR_FREE(bits);
        return 0x40008;
    }
    if (rc) return labelling_error(rc);
    auto* comps = static_cast<SegComponent*>(OCR_CALLOC(count, sizeof(SegComponent)));
    if (!comps) {
        OCR_FREE(rects);
        OCR_FREE(bits);
        return kTextColorNoMemory;
    }
    for (uint16_t i = 0; i < count; ++i) comps[i] = SegComponent{1, rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2, {0, 0}};
    OCR_FREE(rects);
    const TextBlockSegmentSwitches sw = text_block_segment_switches(o, q.frame_lines);
    // Modes 4 and 5 switch the segmentation variant for this segmentation
    // only: later requests find it as it was.
    const int variant_before = segmentation_variant();
    if (sw.variant >= 0) segmentation_variant_set(sw.variant);
    RegionTable table{};
    rc = doc_segment_region(bits, win.width, win.rows, sw.mode, &table, comps, count, resolution, nullptr, 0, 0, 0,
                            q.new_textblock);
    if (sw.variant >= 0) segmentation_variant_set(variant_before);
    OCR_FREE(comps);
    OCR_FREE(bits);
    int result = 0;
    if (rc) {
        // A code that already carries its category (the segmentation's
        // out-of-memory 0x10001) passes unchanged.
        uint32_t status = static_cast<uint32_t>(rc);
        result = static_cast<int>(status >> 16 ? status : merge_error_code(&status, 0x40000));
    } else {
        // Only the text blocks are appended here.
        int texts = 0;
        for (int i = 0; i < table.count && !result; ++i) {
            const RegionRecord& r = table.records[i];
            if (r.kind != 0 && r.kind != 6) continue;
            ++texts;
            if (!append_text_blocks(q.node, &r, 1u << 16, win.origin_x, win.origin_y)) result = kTextColorNoMemory;
        }
        if (!result && !texts) result = 0x40008;
    }
    region_results_free_lines(&table);
    OCR_FREE(table.records);
    return result;
}
