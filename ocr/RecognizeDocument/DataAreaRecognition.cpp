/*
 * Reads the text inside rectangular data areas of a page and stores text, characters and lines in
 * the area records. For each area RecognizeArea gathers the ruled lines near its text blocks and
 * the character codes its meta nodes allow, then calls recognize_one_data_area. That function
 * obtains a 1-bit image, erases the lines, runs either the handwriting or the ordinary recogniser
 * and converts the results. The two exported runs differ in how areas are grouped and which meta
 * structure they pass. Most failures skip the area, and its earlier contents stay.
 */
#include "ocr/RecognizeDocument/DataAreaRecognition.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/Lineexe/FieldServices.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/MetaLogicalStructure.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace data_area_detail {

// Tested against the option flags. Without this bit the memo extraction is not run and the area
// goes to the ordinary text request.
constexpr uint32_t kHandwritingCheckFlag = 16;
// Category bits taken out of the request when an allowed list exists; the remaining bits of the
// options still apply.
constexpr uint32_t kAllowedListClearedCategories = 0x8FFFF;

// The whole box must lie inside, and shared edges count. With an area spanning x 10 to 20, a box
// of 10 to 20 passes and one of 10 to 21 does not.
bool BoxInside(const OcrBox& b, const uint16_t a[4]) {
    return b.x1 >= a[0] && b.y1 >= a[1] && b.x2 <= a[2] && b.y2 <= a[3];
}

// The entries of a meta node, in order: the plain layout's rules and
// entries in place; in the second-generation structure, the patterns of
// every data record of every string of the node. The first node with the
// identifier counts.
template <class Visit>
void ForEachEntry(const DataMetaStructure* meta, int32_t id, Visit visit) {
    if (!meta || !meta->nodes) return;
    for (int32_t n = 0; n < meta->node_count; ++n) {
        const DataMetaNode& node = meta->nodes[n];
        if (node.id != id) continue;
        for (int32_t r = 0; node.rules && r < node.rule_count; ++r)
            for (int32_t e = 0; node.rules[r].entries && e < node.rules[r].entry_count; ++e)
                visit(node.rules[r].entries[e]);
        return;
    }
}

template <class Visit>
void ForEachEntry(const MetaLogicalStructure* meta, int32_t id, Visit visit) {
    // Null nodes, strings and data are skipped at their own level. The visitor is the same one as
    // for the plain layout, so the patterns must be readable as the same entry type.
    if (!meta || !meta->nodes) return;
    for (int32_t n = 0; n < meta->node_count; ++n) {
        const MetaNode* node = meta->nodes[n];
        if (!node || node->id != id) continue;
        for (int32_t s = 0; node->strings && s < node->string_count; ++s) {
            const MetaString* string = node->strings[s];
            for (int32_t d = 0; string && string->data && d < string->data_count; ++d) {
                const MetaDataPatterns* p = string->data[d].patterns;
                for (int32_t k = 0; p && p->patterns && k < p->pattern_count; ++k) visit(p->patterns[k]);
            }
        }
        return;
    }
}

void AddUnique(std::vector<uint16_t>& list, uint16_t code) {
    if (std::find(list.begin(), list.end(), code) == list.end()) list.push_back(code);
}

// The codes of one category, in their order.
void AddCategory(std::vector<uint16_t>& list, uint8_t category) {
    // The counter is wider than the codes, so a range ending at 0xFFFF would still terminate.
    const auto range = [&](uint16_t first, uint16_t last) {
        for (uint32_t c = first; c <= last; ++c) list.push_back(static_cast<uint16_t>(c));
    };
    switch (category) {
    case 1: range('0', '9'); break;
    case 2: range('a', 'z'), range('A', 'Z'); break;
    case 3: list.push_back('.'), list.push_back(','); break;
    case 4: list.push_back('-'); break;
    // This range and the next are the Shift-JIS codes of hiragana and katakana, the same encoding
    // that IsLeadByte splits.
    case 5: range(0x829F, 0x82F1); break;
    case 6: range(0x8340, 0x8396); break;
    default: break;
    }
}

// Shift-JIS lead bytes. 0xA1 to 0xDF lie between the two ranges because they are single-byte
// half-width katakana.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Image coordinates of a page box at scale g from the origin, limited to
// the image.
struct ImageMap {
    int g, ox, oy, max_x, max_y;
    int X1(int x) const { return std::clamp((x - ox) * g, 0, max_x); }
    int Y1(int y) const { return std::clamp((y - oy) * g, 0, max_y); }
    // The first corner maps to the first small pixel of its page pixel, the second corner to the
    // last one. At g = 3 and ox = 100, page columns 110 to 112 become 30 to 38, which is 9 pixels
    // for 3.
    int X2(int x) const { return std::clamp((x - ox + 1) * g - 1, 0, max_x); }
    int Y2(int y) const { return std::clamp((y - oy + 1) * g - 1, 0, max_y); }
};

// The image the area is read from: the structure's text image, or one made
// from the page for this area (owned, freed afterwards).
struct AreaImage {
    OcrBitImage image{};
    ImageMap map{};
    uint8_t* own = nullptr;
    // Frees the image on every return path of the caller. An AreaImage must be passed by
    // reference, because a copy would free the same buffer twice.
    ~AreaImage() { OCR_FREE(own); }
};

// x goes in the low half and y in the high half, so x = 5, y = 2 gives 0x00020005. The masks keep
// one coordinate from spilling into the other.
uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// The image of an area: the structure's text image, or one made for the
// area from the page. False when neither can be had.
bool take_area_image(const DocumentStructure* doc, const DocumentInput* input, const uint16_t a[4], AreaImage& out) {
    // The shared image is of use only with its parameters, since the scale is needed to turn page
    // coordinates into image coordinates.
    if (doc->text_image && doc->text_para && doc->text_image->pixels) {
        const int g = std::max(1, doc->text_para->scale);
        out.image = *doc->text_image;
        // The upper half of the word is the row length in bytes, at 8 pixels a byte: 40 bytes give
        // a last column of 319.
        const int max_x = static_cast<int>(out.image.resolution_rowbytes >> 16) * 8 - 1;
        const int max_y = static_cast<int>(static_cast<int16_t>(out.image.rows)) - 1;
        out.map = {g, 0, 0, max_x, max_y};
        // The shared image covers the page, so its origin is 0, 0 and only the region corners
        // confine the reading to the area.
        out.image.region_start = Pack(out.map.X1(a[0]), out.map.Y1(a[1]));
        out.image.region_end = Pack(out.map.X2(a[2]), out.map.Y2(a[3]));
        return max_x >= 0 && max_y >= 0;
    }
    // make_area_text_image: the whole inclusive box cut out of the page, its
    // rows counted as stored, the order the text image conversion reads
    // them in.
    DocumentImage page{};
    if (!input || !document_image_read(input->image, &page) || !page.dib) return false;
    // The area's corners are inclusive while the crop receives one past the last column and row,
    // matching the width and height computed below.
    void* cut = bmi_crop_rect(page.dib, a[0], a[1], a[2] + 1, a[3] + 1, 1);
    if (!cut) return false;
    TextImgPara para{};
    uint32_t tw = 0, th = 0, size = 0;
    const uint32_t w = a[2] - a[0] + 1u, h = a[3] - a[1] + 1u;
    // A nonzero return is a failure. Zero size or height is refused as well, because th divides
    // size further down.
    if (yobl_ocr_ExtractTextPara(static_cast<uint32_t>(page.resolution), w, h, &para, &tw, &th, &size) || !size ||
        !th) {
        bmi_free(cut);
        return false;
    }
    // The buffer is handed to out at once, so its destructor releases it if the conversion fails.
    out.own = static_cast<uint8_t*>(OCR_CALLOC(size, 1));
    const bool ok = out.own && yobl_ocr_BitmapToTextImg(cut, bmi_bits(cut), 0, para, out.own) == 0;
    bmi_free(cut);
    if (!ok) return false;
    const int g = std::max(1, para.scale);
    const uint32_t row_bytes = size / th;
    // The image is g times finer than the page, so its resolution is multiplied by g. The row
    // length goes in the upper half: 1200 bytes over 30 rows give 40.
    out.image.resolution_rowbytes = static_cast<uint32_t>((page.resolution * g) & 0xFFFF) | row_bytes << 16;
    out.image.rows = th;
    out.image.pixels = out.own;
    // The origin is the area's own corner, so page column a[0] maps to image column 0.
    out.map = {g, a[0], a[1], static_cast<int>(row_bytes) * 8 - 1, static_cast<int>(th) - 1};
    out.image.region_start = 0;
    // The region stops at the real width and not at the padded row end. With tw = 310 and 40-byte
    // rows, max_x is 319 but the region ends at 309.
    out.image.region_end = Pack(std::min(static_cast<int>(tw) - 1, out.map.max_x), out.map.max_y);
    return true;
}

// erase_area_ruled_lines: every line crossing the area, cut to the area,
// erased from the image. False when the eraser fails.
bool erase_area_ruled_lines(AreaImage& img, const uint16_t a[4], DocRuledLine* const* lines, int count) {
    // The erasing happens in place. If the image is the structure's shared text image, the lines
    // stay erased for whatever reads that image later.
    auto* pixels = const_cast<uint8_t*>(img.image.pixels);
    const int row_bytes = static_cast<int>(img.image.resolution_rowbytes >> 16);
    const int height = static_cast<int>(static_cast<int16_t>(img.image.rows));
    for (int i = 0; i < count; ++i) {
        const OcrBox& l = lines[i]->box;
        // Tested in page coordinates; a line that merely touches the area's edge still counts as
        // crossing it.
        if (l.x2 < a[0] || l.x1 > a[2] || l.y2 < a[1] || l.y1 > a[3]) continue;
        // The line is cut to the area before scaling, so nothing outside the area is erased, even
        // on the shared page image.
        const int x1 = img.map.X1(std::max<int>(l.x1, a[0])), y1 = img.map.Y1(std::max<int>(l.y1, a[1]));
        const int x2 = img.map.X2(std::min<int>(l.x2, a[2])), y2 = img.map.Y2(std::min<int>(l.y2, a[3]));
        const int lw = l.x2 - l.x1 + 1, lh = l.y2 - l.y1 + 1;
        // A box as high as it is wide is treated as vertical.
        const bool vertical = lh >= lw;
        // The strokes kept are those longer than twice the line's thickness
        // each way; its length would keep none.
        const int b = std::max(3, img.map.g * (vertical ? lw : lh));
        const int32_t params[6] = {1, 2 * b - 1, b, b, 2 * b - 1, 1};
        if (!ep_restore_strokes(vertical ? kEraseVertical : kEraseHorizontal, pixels, row_bytes * 8, row_bytes,
                                height, x1, y1, x2, y2, params))
            return false;
    }
    return true;
}

// area_has_handwriting: the memo extraction over the structure's characters
// inside the area finds a line of a kind other than 0 and 1.
bool area_has_handwriting(const DocumentStructure* doc, const AreaImage& img, const uint16_t a[4]) {
    std::vector<MemoComponent> components;
    try {
        components = area_memo_components(doc, a, img.map.g, img.map.ox, img.map.oy, img.map.max_x, img.map.max_y);
    } catch (const std::bad_alloc&) {
        // Running out of memory here counts as "no handwriting", so the area is still read by the
        // ordinary recogniser.
        return false;
    }
    // The first component is a blank placeholder and is not counted. An area without characters
    // therefore gives 0 and ends here.
    const int count = static_cast<int>(components.size()) - 1;
    if (count <= 0) return false;
    MemoLine* lines = nullptr;
    int line_count = 0;
    const int rc = memo_extract(count, components.data(), &lines, &line_count);
    // The lines come back also after a failing step; they are released
    // either way.
    const bool hand = rc == 0 && memo_lines_have_handwriting(lines, line_count);
    OCR_FREE(lines);
    return hand;
}

// These codes end a line. MakeCharsAndLines creates a line only when it meets one, so characters
// not followed by a break belong to no line.
bool IsBreak(uint16_t code) { return code == 10 || code == 11 || code == 12 || code == kDocCodeEndOfList; }

// results_to_area_chars and split_area_lines.
bool MakeCharsAndLines(const OcrCharResult* results, int count, DocChar** chars, DocLine** lines, int32_t* line_count) {
    *chars = static_cast<DocChar*>(OCR_CALLOC(static_cast<size_t>(std::max(count, 1)), sizeof(DocChar)));
    if (!*chars) return false;
    // Breaks get a character record too, which keeps the index in chars equal to the index in
    // results.
    for (int i = 0; i < count; ++i) {
        DocChar& c = (*chars)[i];
        // Copies as many leading bytes of the result as the character's raw field holds, so the
        // two layouts must agree over that length.
        std::memcpy(c.result, &results[i], sizeof c.result);
        c.result_word = static_cast<uint32_t>(results[i].confidence);
        c.box = results[i].box;
        c.extent_box = results[i].second_box;
    }
    int breaks = 0;
    // One line per break, so this count sizes the line array exactly.
    for (int i = 0; i < count; ++i) breaks += IsBreak(results[i].candidates[0].code);
    // One block: the lines, then the character pointers of all lines.
    const size_t bytes = static_cast<size_t>(std::max(breaks, 1)) * sizeof(DocLine) +
                         static_cast<size_t>(std::max(count, 1)) * sizeof(DocChar*);
    *lines = static_cast<DocLine*>(OCR_CALLOC(bytes, 1));
    if (!*lines) {
        OCR_FREE(*chars);
        *chars = nullptr;
        return false;
    }
    // The pointer table starts directly behind the line array, so freeing the lines frees it too.
    // With 10 results of which 2 are breaks, the block holds 2 lines and 10 slots, and 8 slots get
    // used.
    auto** slots = reinterpret_cast<DocChar**>(*lines + std::max(breaks, 1));
    int n = 0, start = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsBreak(results[i].candidates[0].code)) continue;
        DocLine& line = (*lines)[n++];
        // Each line points at the next free slot, and its characters follow one another from
        // there.
        line.chars = slots;
        // Stays false for a line of box-less characters, whose own box then remains all zero.
        bool boxed = false;
        for (int k = start; k < i; ++k) {
            const OcrBox& e = (*chars)[k].extent_box;
            // An inserted space has no box: it would pull the line to the origin.
            if (e.x1 == 0 && e.y1 == 0 && e.x2 == 0 && e.y2 == 0) {
                // no box to take
            } else if (!boxed) {
                line.box = e;
                boxed = true;
            } else {
                line.box.x1 = std::min(line.box.x1, e.x1), line.box.y1 = std::min(line.box.y1, e.y1);
                line.box.x2 = std::max(line.box.x2, e.x2), line.box.y2 = std::max(line.box.y2, e.y2);
            }
            *slots++ = &(*chars)[k];
            ++line.char_count;
        }
        // The break itself is left out of the line. Two breaks in a row produce a line with no
        // characters.
        start = i + 1;
    }
    *line_count = n;
    return true;
}

// The area loop of both entry points: 0, or 1 when a recognised text could
// not be copied.
uint32_t RecognizeArea(DataArea* area, const DocumentInput* input, const DocumentOptions* options,
                       const DocumentStructure* doc, const DataMetaStructure* meta, const MetaLogicalStructure* meta2) {
    // The first link alone decides whether the area is a data area. An area that does not qualify
    // returns 0, so the caller's loop goes on.
    if (!area || area->link_count <= 0 || !area->links || !area->links[0] ||
        area->links[0]->kind != kLogicalNodeData)
        return 0;
    const uint16_t corners[4] = {area->x1, area->y1, area->x2, area->y2};
    if (corners[2] < corners[0] || corners[3] < corners[1]) return 0;
    std::vector<DocRuledLine*> lines;
    if (!collect_area_ruled_lines(doc, corners, lines)) return 0;
    DataAllowedCodes allowed = data_area_allowed_codes(area, meta, meta2);
    DocumentOptions opts{};
    document_options_read(options, &opts);
    DocChar* chars = nullptr;
    DocLine* area_lines = nullptr;
    int32_t char_count = 0, line_count = 0;
    bool no_memory = false;
    char* text = recognize_one_data_area(doc, input, &opts, corners, allowed, lines.data(),
                                         static_cast<int>(lines.size()), (opts.flags & kHandwritingCheckFlag) != 0,
                                         &chars, &char_count, &area_lines, &line_count, &no_memory);
    // The code list belongs to this function and is needed only during the recognition, so it goes
    // before either return below.
    OCR_FREE(allowed.codes);
    // A null text leaves the area's earlier text, characters and lines as they were. Only a failed
    // text buffer is reported as 1, which stops the run.
    if (!text) return no_memory ? 1 : 0;
    // An empty text does not replace an existing one, although the characters and lines below are
    // replaced in both cases.
    if (text[0]) {
        OCR_FREE(area->text);
        area->text = text;
    } else {
        OCR_FREE(text);
    }
    // The old arrays are released first, then the area takes ownership of the new ones.
    OCR_FREE(area->chars);
    OCR_FREE(area->lines);
    area->chars = chars, area->char_count = char_count;
    area->lines = area_lines, area->line_count = line_count;
    return 0;
}

}  // namespace data_area_detail

// Builds the list of codes the recogniser may return from the meta nodes linked to the area. A
// count of 0 means no restriction, and that is also the result when memory runs out. The caller
// frees the codes.
DataAllowedCodes data_area_allowed_codes(const DataArea* area, const DataMetaStructure* meta,
                                         const MetaLogicalStructure* meta2) {
    using namespace data_area_detail;
    DataAllowedCodes out{};
    if (engine_param_RecognizeDataAreaNoLimitCategory()) return out;
    try {
        std::vector<uint8_t> categories;
        std::vector<const char*> literals;
        std::vector<uint16_t> codes;
        bool unrestricted = false;
        for (int32_t i = 0; i < area->link_count && !unrestricted; ++i) {
            if (!area->links[i]) continue;
            const auto visit = [&](const DataCharInfo& e) {
                for (int32_t k = 0; k < e.kind_count && e.kinds; ++k) {
                    const uint8_t c = e.kinds[k];
                    // Either of these kinds on any linked node lifts the restriction for the whole
                    // area; the links after it are not visited.
                    if (c == 7 || c == 8) unrestricted = true;
                    categories.push_back(c);
                }
                if (e.pattern) literals.push_back(e.pattern);
                for (int32_t k = 0; k < e.code_count && e.codes; ++k) codes.push_back(e.codes[k]);
            };
            // The plain structure takes precedence if both are given. If both are null nothing is
            // visited, and the area stays unrestricted.
            if (meta)
                ForEachEntry(meta, area->links[i]->meta_node_id, visit);
            else
                ForEachEntry(meta2, area->links[i]->meta_node_id, visit);
        }
        // Without a category no list is made, even if literals or codes were found. An entry with
        // just the pattern "ABC" therefore restricts nothing.
        if (unrestricted || categories.empty()) return out;
        std::vector<uint16_t> list;
        for (uint8_t c : categories) AddCategory(list, c);
        for (const char* s : literals)
            for (const auto* p = reinterpret_cast<const uint8_t*>(s); *p; ++p) {
                uint16_t code = *p;
                // Joins a two-byte character: bytes 0x82 0xA0 become 0x82A0, and the pointer skips
                // the second byte. A lead byte at the very end of the string stands as a code of
                // its own.
                if (IsLeadByte(*p) && p[1]) code = static_cast<uint16_t>(*p << 8 | p[1]), ++p;
                // An asterisk in a pattern is not entered as an allowed character.
                if (code != '*') AddUnique(list, code);
            }
        for (uint16_t c : codes) AddUnique(list, c);
        if (list.empty()) return out;
        out.codes = static_cast<uint16_t*>(OCR_MALLOC(list.size() * sizeof(uint16_t)));
        if (!out.codes) return out;
        std::copy(list.begin(), list.end(), out.codes);
        out.count = static_cast<int32_t>(list.size());
    } catch (const std::bad_alloc&) {
        OCR_FREE(out.codes);
        return DataAllowedCodes{};
    }
    return out;
}

// The ruled lines around the text blocks inside the area: the borders of
// each block's node, each line once. False when the set cannot be had.
bool collect_area_ruled_lines(const DocumentStructure* doc, const uint16_t area[4], std::vector<DocRuledLine*>& lines) {
    try {
        for (uint32_t b = 0; doc->blocks && b < doc->block_count; ++b) {
            const DocBlock* block = doc->blocks[b];
            // A text block that only partly overlaps the area contributes no lines, and neither
            // does one without a node.
            if (!block || block->kind != kDocBlockText || !block->node || !data_area_detail::BoxInside(block->box, area)) continue;
            const DocNode* node = block->node;
            // Nodes can share a border record, so the pointers are compared to keep a line from
            // being erased twice.
            for (DocRuledLine* line : {node->border_left, node->border_top, node->border_right, node->border_bottom})
                if (line && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
        }
    } catch (const std::bad_alloc&) {
        // A half-built set is dropped, so the caller sees either the complete lines or none.
        lines.clear();
        return false;
    }
    return true;
}

// Turns the characters inside the area into components for the memo extraction, in image
// coordinates. The mapping must be that of the image being read, which is why the caller passes in
// its scale, origin and limits.
std::vector<MemoComponent> area_memo_components(const DocumentStructure* doc, const uint16_t area[4], int g,
                                                int origin_x, int origin_y, int max_x, int max_y) {
    const data_area_detail::ImageMap map{g, origin_x, origin_y, max_x, max_y};
    // Element 0 is a blank placeholder, so real components are numbered from 1 and the number
    // equals the index.
    std::vector<MemoComponent> out(1);
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !data_area_detail::BoxInside(c->box, area)) continue;
        MemoComponent e{};
        // The size before the push is the index the component will get: 1 for the first. Each
        // component starts with itself as parent.
        const auto number = static_cast<int32_t>(out.size());
        e.id = static_cast<uint16_t>(number);
        e.parent = number;
        e.x1 = static_cast<uint16_t>(map.X1(c->box.x1)), e.y1 = static_cast<uint16_t>(map.Y1(c->box.y1));
        e.x2 = static_cast<uint16_t>(map.X2(c->box.x2)), e.y2 = static_cast<uint16_t>(map.Y2(c->box.y2));
        // The copy below takes the size of the target, so the build must fail if the two raw
        // fields ever differ in size.
        static_assert(sizeof e.result == sizeof c->result);
        std::memcpy(e.result, c->result, sizeof e.result);
        e.source_word = c->result_word;
        out.push_back(e);
    }
    return out;
}

bool memo_lines_have_handwriting(const MemoLine* lines, int count) {
    for (int i = 0; lines && i < count; ++i)
        if (lines[i].kind != 0 && lines[i].kind != 1) return true;
    return false;
}

char* result_codes_to_text(const OcrCharResult* results, int count) {
    // Two bytes per code is the worst case, plus the terminator: 3 results need at most 7 bytes.
    auto* text = static_cast<char*>(OCR_MALLOC(static_cast<size_t>(std::max(count, 0)) * 2 + 1));
    if (!text) return nullptr;
    size_t n = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t code = results[i].candidates[0].code;
        // Breaks and the codes from 0xFFFD up leave no trace, so the text of several lines runs
        // together without separators.
        if (code == 10 || code == 11 || code == 12 || code >= 0xFFFD) continue;
        if (code < 256) {
            text[n++] = static_cast<char>(code);
        } else {
            // The high byte comes first, as in Shift-JIS text: 0x82A0 is written as 0x82, 0xA0.
            text[n++] = static_cast<char>(code >> 8);
            text[n++] = static_cast<char>(code & 0xFF);
        }
    }
    text[n] = '\0';
    return text;
}

// On success the caller owns the returned text, the characters and the lines. On null it receives
// nothing to free, and *no_memory separates a failed text buffer from the other causes.
char* recognize_one_data_area(const DocumentStructure* doc, const DocumentInput* input, const DocumentOptions* options,
                              const uint16_t corners[4], const DataAllowedCodes& allowed, DocRuledLine* const* lines,
                              int line_count, bool handwriting, DocChar** chars, int32_t* char_count,
                              DocLine** out_lines, int32_t* out_line_count, bool* no_memory) {
    using namespace data_area_detail;
    *chars = nullptr, *out_lines = nullptr;
    *char_count = 0, *out_line_count = 0;
    *no_memory = false;
    AreaImage img;
    if (!take_area_image(doc, input, corners, img)) return nullptr;
    // The lines must be gone before either recogniser runs, as both read these same pixels.
    if (!erase_area_ruled_lines(img, corners, lines, line_count)) return nullptr;
    OcrCharResult* results = nullptr;
    int count = 0;
    // The check is evaluated only when the caller asked for it. It looks at the characters already
    // in the structure, not at the erased image.
    if (handwriting && area_has_handwriting(doc, img, corners)) {
        if (!hand_write_recognize(img.image, &count, &results) || !results) return nullptr;
    } else {
        const uint32_t categories =
            allowed.count ? options->categories & ~kAllowedListClearedCategories : options->categories;
        OcrTextCounts counts{};
        // A successful request leaves its results pending, and they have to be collected with
        // take_pending_result even when the count is 0.
        if (run_text_request(text_request_args(img.image, 0, categories, options->mode, nullptr, &counts,
                                               allowed.codes, static_cast<uint32_t>(allowed.count))) != 0)
            return nullptr;
        count = OcrCountChars(counts);
        if (count == 0) {
            OcrResultSet empty{};
            take_pending_result(&empty);  // releases what is pending
            return nullptr;
        }
        results = static_cast<OcrCharResult*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(OcrCharResult)));
        if (!results) return nullptr;
        OcrResultSet set{};
        set.chars = results;
        // Tells the handover how many records the buffer holds. The field is read back afterwards
        // as the number of characters to use.
        set.char_count = static_cast<uint32_t>(count);
        if (take_pending_result(&set) != 0) {
            OCR_FREE(results);
            return nullptr;
        }
        count = static_cast<int>(set.char_count);
    }
    char* text = result_codes_to_text(results, count);
    if (!text) {
        *no_memory = true;
        OCR_FREE(results);
        return nullptr;
    }
    // If this fails, the text goes too and *no_memory stays false, so RecognizeArea treats the
    // area as unread and the run goes on.
    if (!MakeCharsAndLines(results, count, chars, out_lines, out_line_count)) {
        OCR_FREE(text);
        OCR_FREE(results);
        return nullptr;
    }
    *char_count = count;
    OCR_FREE(results);
    return text;
}

OCR_EXPORT uint32_t yobl_ocr_recognize_data_area(void* w0, void* w1, void* w2, void* w3, void* w4, void* params) {
    const auto* input = static_cast<const DocumentInput*>(w0);
    const auto* options = static_cast<const DocumentOptions*>(w1);
    const auto* doc = static_cast<const DocumentStructure*>(w2);
    auto** sets = static_cast<DataAreaSet**>(w3);
    // The number of sets travels in the pointer argument itself and is not read through it.
    const auto count = static_cast<int32_t>(reinterpret_cast<intptr_t>(w4));
    const auto* meta = static_cast<const DataMetaStructure*>(params);
    if (!doc || !sets) return 0;
    for (int32_t s = 0; s < count; ++s) {
        if (!sets[s]) continue;
        for (int32_t a = 0; a < sets[s]->count && sets[s]->areas; ++a)
            if (uint32_t rc = data_area_detail::RecognizeArea(sets[s]->areas[a], input, options, doc, meta, nullptr))
                return rc;
    }
    return 0;
}

uint32_t recognize_data_area_run(void* w0, void* w1, void* w2, void* w3, void* w4, const void* record) {
    const auto* input = static_cast<const DocumentInput*>(w0);
    const auto* options = static_cast<const DocumentOptions*>(w1);
    const auto* doc = static_cast<const DocumentStructure*>(w2);
    auto** sets = static_cast<DataAreaGroupSet**>(w3);
    const auto count = static_cast<int32_t>(reinterpret_cast<intptr_t>(w4));
    const auto* ext = static_cast<const OcrExtendedParams*>(record);
    // Without the extended record there is no meta structure, and the areas are then read without
    // a list of allowed codes.
    const auto* meta2 = ext ? static_cast<const MetaLogicalStructure*>(ext->secondGeneration) : nullptr;
    if (!doc || !sets) return 0;
    for (int32_t s = 0; s < count; ++s) {
        if (!sets[s]) continue;
        for (int32_t g = 0; g < sets[s]->count && sets[s]->groups; ++g) {
            const DataAreaGroup* group = sets[s]->groups[g];
            // Groups add one more level here. A null group or one without areas is skipped, and
            // the areas take the same path as in the other entry point.
            for (int32_t a = 0; group && group->areas && a < group->count; ++a)
                if (uint32_t rc = data_area_detail::RecognizeArea(group->areas[a], input, options, doc, nullptr, meta2))
                    return rc;
        }
    }
    return 0;
}
