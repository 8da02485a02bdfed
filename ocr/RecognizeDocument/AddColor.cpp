// Adding colours to a document structure.
#include "ocr/RecognizeDocument/AddColor.h"

#include "ocr/Color/TextImage.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/DocumentFlowSteps.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/GetColor.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace add_color_impl {

// Packs a point into one word, x in the low half and y in the high half, so (5, 2) becomes
// 0x00020005. The masks keep a value wider than 16 bits from spilling into the other half.
inline uint32_t corner(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

struct Scaled {
    uint32_t c1, c2;
};
// Divides both corners with truncation, so x from 7 to 9 at s = 2 becomes 3 to 4. The divisor must
// not be zero; measure_structure_colors raises it to at least 1 first.
Scaled scaled(const OcrBox& b, int s) {
    return Scaled{corner(b.x1 / s, b.y1 / s), corner(b.x2 / s, b.y2 / s)};
}

// The measured bytes arrive in DIB order, blue first, hence the reversed indices. Only the
// measured value and its valid flag are written; the reference's palette pointer is left alone.
void store(ColorRef& ref, const uint8_t bgr[3]) {
    ref.measured.red = bgr[2];
    ref.measured.green = bgr[1];
    ref.measured.blue = bgr[0];
    ref.valid = 1;
}

// Edges are inclusive, so two boxes that share just one row or column of pixels already overlap.
bool overlaps(const OcrBox& a, const OcrBox& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
// Equal boxes contain each other, which lets draw_node_mask skip an item that has exactly the
// node's box.
bool contains(const OcrBox& outer, const OcrBox& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

void paint(BitPlane& mask, const OcrBox& box, int s) {
    const int x1 = box.x1 / s, y1 = box.y1 / s;
    // Only the right and bottom ends are clipped. A box that starts beyond them gives an empty
    // loop. The right limit is the last bit of the row's bytes, so padding bits may be set too.
    const int x2 = std::min(box.x2 / s, mask.row_bytes * 8 - 1), y2 = std::min(box.y2 / s, mask.height - 1);
    for (int y = y1; y <= y2; ++y) {
        uint8_t* row = mask.bits + static_cast<size_t>(y) * mask.row_bytes;
        // Pixels are stored with the leftmost in the highest bit: x = 10 is byte 1, bit 0x80 >> 2
        // = 0x20.
        for (int x = x1; x <= x2; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
}

}  // namespace add_color_impl

// Clears the mask and paints (set bits) every table block, ruled line and
// text line that overlaps the node without being it or containing it.
void draw_node_mask(BitPlane& mask, const DocumentStructure* doc, const DocNode* node, int scale) {
    using namespace add_color_impl;
    // The same buffer serves one node after another, so paint from the previous node has to go
    // first.
    std::memset(mask.bits, 0, static_cast<size_t>(mask.row_bytes) * mask.height);
    const OcrBox& n = node->box;
    const auto consider = [&](const OcrBox& b) {
        // The choice is made on unscaled page boxes and by geometry alone. An item enclosing the
        // node, such as its own table block, would otherwise paint over the node's whole area.
        if (overlaps(b, n) && !contains(b, n)) paint(mask, b, scale);
    };
    for (uint32_t i = 0; i < doc->block_count; ++i)
        if (doc->blocks[i] && doc->blocks[i]->kind == kDocBlockTable) consider(doc->blocks[i]->box);
    for (uint32_t i = 0; i < doc->ruled_line_count; ++i)
        if (doc->ruled_lines[i]) consider(doc->ruled_lines[i]->box);
    for (uint32_t i = 0; i < doc->line_count; ++i)
        if (doc->lines[i]) consider(doc->lines[i]->box);
}

uint32_t measure_structure_colors(DocumentStructure* doc, const OcrBitImage& bilevel, const void* dib,
                                  const OcrBitImage& text_image, int scale) {
    using namespace add_color_impl;
    // A zero or negative scale counts as 1, which keeps the divisions in scaled defined.
    const int s = std::max(scale, 1);
    const BitPlane first = bit_plane_of(&bilevel);
    const BitPlane second = bit_plane_of(&text_image);
    // The vector starts zeroed, so the block pass runs with nothing masked. It has the row length
    // and height of the first plane, and draw_node_mask later paints into this same memory.
    std::vector<uint8_t> mask_bits(static_cast<size_t>(first.row_bytes) * first.height);
    BitPlane mask{mask_bits.data(), first.row_bytes, first.height};
    uint8_t bgr[3];
    for (uint32_t i = 0; i < doc->block_count; ++i) {
        DocBlock* b = doc->blocks[i];
        if (!b || (b->kind != kDocBlockText && b->kind != 4 && b->kind != 5)) continue;
        const Scaled c = scaled(b->box, s);
        const int kind = b->kind == kDocBlockText ? 3 : 12;
        const int rc = box_color_by_kind(dib, first, second, mask, c.c1, c.c2, kind, bgr);
        // Stopping here keeps the colours already stored, so a failing call can leave the
        // structure partly updated.
        if (rc) return static_cast<uint32_t>(rc);
        store(b->text_color, bgr);
    }
    for (uint32_t i = 0; i < doc->node_count; ++i) {
        DocNode* n = doc->nodes[i];
        if (!n) continue;
        draw_node_mask(mask, doc, n, s);
        const Scaled c = scaled(n->box, s);
        int rc = box_color_by_kind(dib, first, second, mask, c.c1, c.c2, 0, bgr);
        // Code 8 means the area could not be measured. The node is then tried once more with an
        // empty mask, so that its surroundings no longer exclude pixels; a second failure of
        // whatever kind ends the call.
        if (rc == 8) {
            std::memset(mask_bits.data(), 0, mask_bits.size());
            rc = box_color_by_kind(dib, first, second, mask, c.c1, c.c2, 0, bgr);
        }
        if (rc) return static_cast<uint32_t>(rc);
        store(n->background_color, bgr);
    }
    for (uint32_t i = 0; i < doc->ruled_line_count; ++i) {
        DocRuledLine* l = doc->ruled_lines[i];
        if (!l) continue;
        const Scaled c = scaled(l->box, s);
        const int rc = box_color_by_kind(dib, first, second, mask, c.c1, c.c2, 2, bgr);
        if (rc) return static_cast<uint32_t>(rc);
        store(l->color, bgr);
    }
    for (uint32_t i = 0; i < doc->line_count; ++i) {
        DocLine* l = doc->lines[i];
        if (!l) continue;
        const Scaled c = scaled(l->box, s);
        const int rc = box_color_by_kind(dib, first, second, mask, c.c1, c.c2, 3, bgr);
        if (rc) return static_cast<uint32_t>(rc);
        store(l->text_color, bgr);
    }
    return 0;
}

// Input is checked before anything is allocated, and refusals come back as 0x20000 plus a code.
// Later stages report 1 as 0x10001 and other codes as 0x60000 plus the code, so a measuring result
// of 8 returns as 0x60008.
uint32_t add_color_run(void* input_word, const void* options_word, uint32_t, void* doc_slot) {
    using namespace document_flow_impl;
    const auto* input = static_cast<const DocumentInput*>(input_word);
    const auto* options = static_cast<const DocumentOptions*>(options_word);
    auto** slot = static_cast<DocumentStructure**>(doc_slot);
    WorkingInput w;
    if (const uint32_t rc = check_document_input(input, options, &w)) return 0x20000 + rc;
    if (!slot || !*slot) return 0x20002;
    if (dib_depth_of(w.image.dib) != 24) return 0x20008;
    if (!binarizer_binding.niblack_noise_remove_fast || !binarizer_binding.free_bin_img) return 0x20010;
    const int res = w.image.resolution;
    // Brings finer scans down to a moderate resolution: 300 dpi gives scale 2 and 150 dpi, 600 dpi
    // gives scale 3 and 200 dpi, while 200 dpi and below stay as they are.
    const int scale = res <= 200 ? 1 : res <= 400 ? 2 : 3;
    int32_t width = 0, height = 0;
    // Width and height sit at bytes 4 and 8 of the DIB header. A negative height only marks
    // top-down row order, so its magnitude is what is passed on.
    std::memcpy(&width, static_cast<const uint8_t*>(w.image.dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(w.image.dib) + 8, 4);
    reduce_working_input(w, scale, width, height < 0 ? -height : height);
    void* dib = prepare_dib(w.image.dib, scale);
    if (!dib) return 0x10001;
    OcrBitImage* bilevel = nullptr;
    OcrBitImage* text_image = nullptr;
    TextImgPara para{};
    int text_flag = 0;
    ColorPalette palette{};
    // Exits from here on go through this cleanup. The image pointers and palette are initialised
    // above because it can run before binarize_page or color_palette_init has filled them.
    const auto done = [&](uint32_t rc) {
        color_palette_free(&palette);
        free_image(bilevel);
        free_image(text_image);
        OCR_FREE(dib);
        return rc;
    };
    uint32_t rc = binarize_page(w, dib, res / scale, &bilevel, &text_image, &para, &text_flag);
    if (rc) return done(rc == 1 ? 0x10001 : 0x60000 + rc);
    if (!color_palette_init(&palette, w.options.color_limit, w.options.palette_count, w.options.palette))
        return done(0x10001);
    // Converts dots per inch to the pixels per metre a DIB header holds at bytes 24 and 28: 300
    // dpi at scale 2 is 150 dpi, or 5905 after truncation. The reduced page needs its own value,
    // not the scan's.
    const int32_t ppm = static_cast<int32_t>((res / scale) * 100 / 2.54);
    std::memcpy(static_cast<uint8_t*>(dib) + 24, &ppm, 4);
    std::memcpy(static_cast<uint8_t*>(dib) + 28, &ppm, 4);
    // Text ink is read on the bi-level image, which has the prepared page's
    // geometry (the text image is larger by its own scale).
    rc = measure_structure_colors(*slot, *bilevel, dib, *bilevel, scale);
    if (rc) return done(rc == 1 ? 0x10001 : 0x60000 + rc);
    if (palette.clusterCount) {
        ColorEntry** table = nullptr;
        uint32_t n = 0;
        // The new list is obtained before the old one is released, so a failure here leaves the
        // structure's existing colour list in place.
        if (!color_palette_list_entries(&palette, &table, &n)) return done(0x10001);
        DocumentStructure* doc = *slot;
        for (uint32_t i = 0; doc->colors && i < doc->color_count; ++i) OCR_FREE(doc->colors[i]);
        OCR_FREE(doc->colors);
        doc->colors = table;
        doc->color_count = n;
    }
    return done(0);
}
