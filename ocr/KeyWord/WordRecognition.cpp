// Word-area recognition: the page recognised once more with the keyword
// page's character recognition and merged into a document's characters
// without duplicates, and the upkeep of character lists.
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordPage.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/RecognizeDocument/DocumentChecks.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Reads a page's characters, merges them into a document that may already hold some, and repairs
// characters that were read in pieces. A merge runs in a fixed order: recognise into a temporary
// document, drop what the document already has, drop repeats among the new ones, then join both
// lists. The document's character list owns the records, while lines and blocks point to the same
// ones, so a character is unlisted from them before it is freed. The repair steps work in place on
// the finished list and keep the index of the first new character right as the list shrinks.
constexpr uint32_t kInputCategory = 0x20000, kImageCategory = 0x60000;

// The bit count of a BITMAPINFOHEADER is the 16-bit field at byte 14; memcpy reads it without
// requiring the buffer to be aligned.
int Depth(const void* dib) {
    uint16_t bits = 0;
    std::memcpy(&bits, static_cast<const uint8_t*>(dib) + 14, 2);
    return bits;
}

// Compares first readings only, after widening, so a half-width and a full-width form of one
// character count as equal.
bool SameCode(const DocChar& a, const DocChar& b) {
    return to_fullwidth_char(a.result[0]) == to_fullwidth_char(b.result[0]);
}
bool SameBox(const OcrBox& a, const OcrBox& b) { return std::memcmp(&a, &b, sizeof(OcrBox)) == 0; }
// Edges are inclusive: boxes spanning columns 10 to 20 and 20 to 30 overlap, because they share
// column 20.
bool Overlap(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Releases a temporary document's characters and lines.
void FreeTemporary(DocumentStructure& t) {
    // The characters are freed through this list alone; the lines below point to the same records,
    // so just their pointer arrays are freed.
    for (uint32_t i = 0; t.chars && i < t.char_count; ++i) OCR_FREE(t.chars[i]);
    OCR_FREE(t.chars);
    for (uint32_t i = 0; t.lines && i < t.line_count; ++i) {
        if (!t.lines[i]) continue;
        OCR_FREE(t.lines[i]->chars);
        OCR_FREE(t.lines[i]);
    }
    OCR_FREE(t.lines);
    // Clearing the record leaves null lists and zero counts, so a second call finds nothing to
    // free.
    t = DocumentStructure{};
}

// The page as a text image at the working scale: the checked input, the
// reduced DIB and the text image with its parameters. Everything is
// released by the destructor; the caller's DIB is never replaced.
struct TextImage {
    void* converted = nullptr;  // a 24-bit copy of a page of another depth
    void* reduced = nullptr;
    OcrBitImage text{};
    TextImgPara para{};
    // Page pixels per working pixel along each axis; it stays 1 for a 1-bit page.
    int scale = 1;
    ~TextImage() {
        free_image_records(&text, nullptr);
        if (reduced) bmi_free(reduced);
        if (converted) bmi_free(converted);
    }
    // Returns 0, or an error code with the failing stage marked in its high bits. After a failure
    // the members hold whatever was already made, and the destructor releases it. A null input or
    // page goes on to the input check as it is; the depth is read here only when there is a DIB.
    int Make(const DocumentInput* input, const DocumentOptions* options, DocumentOptions* opt_out) {
        const DocumentImage* page = input ? input->image : nullptr;
        DocumentImage in{};
        DocumentImage source{};
        const DocumentImage* checked = page;
        if (page && page->dib) {
            const int depth = Depth(page->dib);
            // Pages of 24 bits and 1 bit go on unchanged; another depth, such as 8 bits, is
            // expanded first. The page record is copied before its DIB pointer is changed, so the
            // caller's record keeps its own.
            if (depth != 24 && depth != 1) {
                converted = bmi_to_24bit(page->dib);
                if (!converted) return kWordNoMemory;
                source = *page;
                source.dib = converted;
                checked = &source;
            }
        }
        // The category is added by a bitwise or, so a code of 2 comes back as 0x20002.
        if (const uint32_t rc = check_keyword_inputs(checked, &in, options, opt_out))
            return static_cast<int>(rc | kInputCategory);
        const int depth = Depth(in.dib);
        std::vector<OcrBox> exclusions;
        if (depth == 24) {
            // A colour page has to be binarised, so both library functions must be bound before
            // any further work; a 1-bit page does not need them.
            if (!binarizer_binding.niblack_noise_remove_fast || !binarizer_binding.free_bin_img) return 0x20010;
            // Brings the page to at most 200 dpi for the usual resolutions: 200 stays at scale 1,
            // 300 becomes 150 at scale 2, 400 becomes 200 at scale 2, and 600 becomes 200 at scale
            // 3.
            scale = in.resolution <= 200 ? 1 : in.resolution <= 400 ? 2 : 3;
            int32_t width = 0, height = 0;
            std::memcpy(&width, static_cast<const uint8_t*>(in.dib) + 4, 4);
            std::memcpy(&height, static_cast<const uint8_t*>(in.dib) + 8, 4);
            // A top-down DIB stores its height as a negative number; the rectangle scaling is
            // given the plain row count.
            if (height < 0) height = -height;
            OcrBox region{in.region[0], in.region[1], in.region[2], in.region[3]};
            scale_rect_down(width, scale, &region, height);
            std::memcpy(in.region, &region, sizeof region);
            // The scaled exclusions go into a local list, so the caller's rectangles stay in page
            // coordinates.
            for (int i = 0; i < in.exclusion_count; ++i) {
                OcrBox e = in.exclusions[i];
                scale_rect_down(width, scale, &e, height);
                exclusions.push_back(e);
            }
            // Set after the loop, because the loop still reads the old array and a growing vector
            // may move its storage. The pointer is good until this method returns, which covers
            // the conversion below.
            in.exclusions = exclusions.data();
            in.resolution /= scale;
        } else if (depth != 1) {
            return 0x20008;
        }
        // A 1-bit page passes through here too, at scale 1, so the later steps work on a DIB this
        // struct owns.
        reduced = recognize_document_convert_dib(in.dib, scale);
        if (!reduced) return kWordNoMemory;
        if (const int rc = convert_to_text_image(in, reduced, &text, &para))
            return static_cast<int>(static_cast<uint32_t>(rc) | kImageCategory);
        return 0;
    }
};

}  // namespace

// Makes sure the document has a first node and that root points to it. The root is an alias of
// nodes[0], not a second allocation. When an allocation fails, what was made so far stays in the
// document for its owner to release.
bool ext_ensure_root_page(DocumentStructure* doc) {
    if (doc->root) return true;
    if (!doc->nodes) {
        doc->nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
        if (!doc->nodes) return false;
        doc->node_count = 1;
    }
    if (!doc->nodes[0]) {
        doc->nodes[0] = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        if (!doc->nodes[0]) return false;
        if (doc->node_count < 1) doc->node_count = 1;
    }
    doc->root = doc->nodes[0];
    return true;
}

// Recognises the page into the document in the slot, creating the document when the slot is empty.
// A document with characters gets the new ones merged in; one without is filled directly. After an
// error the document stays in the slot, and the caller still has to free it.
int ext_make_result(const DocumentInput* page, const DocumentOptions* options, DocumentStructure** slot, int32_t mode) {
    if (!slot) return static_cast<int>(2 | kInputCategory);
    if (!*slot) {
        *slot = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        if (!*slot) return kWordNoMemory;
        (*slot)->scale = 1;
    }
    DocumentStructure* doc = *slot;
    // A scale of zero or less, as in a zero-filled record, counts as 1.
    const int page_scale = doc->scale > 0 ? doc->scale : 1;
    if (!ext_ensure_root_page(doc)) return kWordNoMemory;
    TextImage image;
    DocumentOptions opt{};
    const OcrBitImage* text = nullptr;
    TextImgPara para{};
    // A document that brings both its text image and the parameters is recognised from those, so
    // the page is neither checked nor converted again. Null options then leave the zeroed defaults
    // in force.
    if (doc->text_image && doc->text_para) {
        text = doc->text_image;
        para = *doc->text_para;
        if (options) opt = *options;
    } else {
        if (const int rc = image.Make(page, options, &opt)) return rc;
        text = &image.text;
        para = image.para;
    }
    const int text_scale = para.scale > 0 ? para.scale : 1;
    const int scale = doc->text_image ? page_scale : image.scale;
    // The new characters are collected apart, so a failure in any step leaves the document's own
    // list as it was. The chained rc checks skip the remaining steps after the first error.
    if (doc->char_count > 0) {
        DocumentStructure temporary{};
        int rc = ocr_character(*text, opt, text_scale, &temporary, scale, nullptr, 0, mode);
        // With 0 as the last argument a new character with exactly the box of an old one is
        // dropped whatever its code, so the document's earlier reading wins.
        if (!rc) rc = ext_DeleteDuplicateCharacter(doc, &temporary, 0);
        if (!rc) rc = ext_DeleteEquivalentCharacter(&temporary);
        DocChar** merged = nullptr;
        uint32_t merged_count = 0;
        if (!rc) rc = ext_AddOcrCharacter(doc, &temporary, &merged, &merged_count);
        if (!rc) {
            // The old array goes only once the merged one exists; the character records themselves
            // have moved over as pointers and must not be freed here.
            OCR_FREE(doc->chars);
            doc->chars = merged;
            doc->char_count = merged_count;
            OCR_FREE(temporary.chars);  // the characters now belong to the document
            temporary.chars = nullptr;
            temporary.char_count = 0;
        }
        FreeTemporary(temporary);
        return rc;
    }
    // With nothing to merge, the recognition writes into the document itself, which also gives it
    // the lines.
    if (const int rc = ocr_character(*text, opt, text_scale, doc, scale, nullptr, 0, mode)) return rc;
    return ext_DeleteEquivalentCharacter(doc);
}

// Builds the page's text image and from it the pattern image, which the caller then owns together
// with its parameters. Both outputs are null after any error.
int ext_MakeBinImage(const DocumentInput* page, const DocumentOptions* options, OcrBitImage** pattern,
                     TextImgPara** params, int32_t* scale) {
    if (!pattern || !params) return static_cast<int>(2 | kInputCategory);
    *pattern = nullptr;
    *params = nullptr;
    TextImage image;
    DocumentOptions opt{};
    if (const int rc = image.Make(page, options, &opt)) return rc;
    // Written before the allocations, so it may hold a value even when the call fails later.
    if (scale) *scale = image.scale;
    auto* out = static_cast<OcrBitImage*>(OCR_CALLOC(1, sizeof(OcrBitImage)));
    auto* para = static_cast<TextImgPara*>(OCR_CALLOC(1, sizeof(TextImgPara)));
    if (!out || !para) {
        OCR_FREE(out);
        OCR_FREE(para);
        return kWordNoMemory;
    }
    *para = image.para;
    // The reduced page with the page's own resolution, as the keyword page does.
    if (const int rc = extract_text_pattern_image(image.reduced, page->image->resolution, image.text, image.para, out)) {
        // The pattern may be partly built when the extraction fails, so its contents are released
        // before the record itself.
        free_image_records(out, nullptr);
        OCR_FREE(out);
        OCR_FREE(para);
        return static_cast<int>(static_cast<uint32_t>(rc) | kImageCategory);
    }
    *pattern = out;
    *params = para;
    // The text image and the reduced page are released on return by the destructor of image; the
    // pattern and the copied parameters outlive them.
    return 0;
}

// Builds one list with the document's characters first and the new ones after them. With 40 old
// and 3 new characters the new ones stand at 40 to 42. The records are shared with both input
// lists, so the caller must give up the old arrays without freeing the characters.
int ext_AddOcrCharacter(const DocumentStructure* doc, DocumentStructure* temporary, DocChar*** merged,
                        uint32_t* merged_count) {
    *merged = nullptr;
    *merged_count = 0;
    const uint32_t a = doc ? doc->char_count : 0, b = temporary ? temporary->char_count : 0;
    // New characters enter the document without a block.
    for (uint32_t i = 0; i < b; ++i)
        if (temporary->chars[i]) temporary->chars[i]->block = nullptr;
    // At least one slot is requested, because an allocation of zero bytes may return null and
    // would look like a lack of memory.
    auto** list = static_cast<DocChar**>(OCR_MALLOC((a + b ? a + b : 1) * sizeof(DocChar*)));
    if (!list) return kWordNoMemory;
    for (uint32_t i = 0; i < a; ++i) list[i] = doc->chars[i];
    for (uint32_t i = 0; i < b; ++i) list[a + i] = temporary->chars[i];
    *merged = list;
    *merged_count = a + b;
    return 0;
}

// Drops from the temporary document the characters the document already has. Boxes that merely
// overlap count as the same character only when the first readings agree; identical boxes suffice
// on their own unless overlap_only is set. A missing document or list is no error.
int ext_DeleteDuplicateCharacter(const DocumentStructure* doc, DocumentStructure* temporary, int32_t overlap_only) {
    if (!doc || !temporary || !temporary->chars) return 0;
    // The document's characters by x1, and the widest of them: an overlapping
    // character starts within that width left of a box's x1.
    std::vector<const DocChar*> by_x;
    by_x.reserve(doc->char_count);
    int32_t widest = 0;
    for (uint32_t d = 0; doc->chars && d < doc->char_count; ++d)
        if (const DocChar* o = doc->chars[d]) {
            by_x.push_back(o);
            widest = std::max<int32_t>(widest, o->box.x2 - o->box.x1);
        }
    // Sorting by left edge lets each new character be compared with a short run of neighbours
    // instead of the whole page.
    std::sort(by_x.begin(), by_x.end(), [](const DocChar* a, const DocChar* b) { return a->box.x1 < b->box.x1; });
    // Duplicates are only collected at first, because the lines still point to them until they
    // have been cleaned below.
    std::vector<const DocChar*> gone;
    uint32_t kept = 0;
    for (uint32_t n = 0; n < temporary->char_count; ++n) {
        DocChar* c = temporary->chars[n];
        bool duplicate = false;
        if (c) {
            // With a new box at 100 to 120 and a widest old one spanning 30, the search starts at
            // 70: a box from 69 ends at 99 at the latest and cannot reach it. The signed type
            // allows a start below zero near the left edge.
            const int32_t from = c->box.x1 - widest;
            auto it = std::lower_bound(by_x.begin(), by_x.end(), from,
                                       [](const DocChar* o, int32_t x) { return o->box.x1 < x; });
            // Once an old character starts right of the new box, the sorted order rules out all
            // later ones.
            for (; it != by_x.end() && (*it)->box.x1 <= c->box.x2 && !duplicate; ++it) {
                const DocChar* o = *it;
                duplicate = (!overlap_only && SameBox(c->box, o->box)) || (Overlap(c->box, o->box) && SameCode(*c, *o));
            }
        }
        if (duplicate || !c) {
            if (c) gone.push_back(c);
            continue;
        }
        // Survivors are moved forward in place; kept never passes n, so no unread entry is
        // overwritten.
        temporary->chars[kept++] = c;
    }
    for (uint32_t i = kept; i < temporary->char_count; ++i) temporary->chars[i] = nullptr;
    temporary->char_count = kept;
    // The temporary document's lines must not keep the freed characters.
    std::sort(gone.begin(), gone.end());
    for (uint32_t l = 0; !gone.empty() && temporary->lines && l < temporary->line_count; ++l) {
        DocLine* line = temporary->lines[l];
        if (!line || !line->chars) continue;
        uint32_t k = 0;
        for (uint32_t i = 0; i < line->char_count; ++i)
            if (!std::binary_search(gone.begin(), gone.end(), line->chars[i])) line->chars[k++] = line->chars[i];
        for (uint32_t i = k; i < line->char_count; ++i) line->chars[i] = nullptr;
        line->char_count = k;
    }
    // Freed last, when neither the list nor the lines hold these pointers.
    for (const DocChar* c : gone) OCR_FREE(const_cast<DocChar*>(c));
    return 0;
}

// Drops repeats within one document: of the characters with the same box and the same first
// reading, the earliest in the list stays. Different readings of one box all stay. Characters
// without a first reading are removed as well.
int ext_DeleteEquivalentCharacter(DocumentStructure* doc) {
    if (!doc || !doc->chars) return 0;
    const uint32_t n = doc->char_count;
    // Characters with identical boxes stand together once sorted by box, in
    // list order within a box; each clears the later ones of its code.
    std::vector<uint32_t> order;
    order.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        if (doc->chars[i]) order.push_back(i);
    // The index closes the key because std::sort does not keep equal elements in order; without
    // it, which repeat survives would be left to chance.
    auto key = [&](uint32_t i) {
        const OcrBox& b = doc->chars[i]->box;
        return std::make_tuple(b.x1, b.y1, b.x2, b.y2, i);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    for (size_t g = 0; g < order.size();) {
        // The end of the group is found before anything is cleared, since clearing a character
        // wipes its box too.
        size_t e = g + 1;
        while (e < order.size() && SameBox(doc->chars[order[e]]->box, doc->chars[order[g]]->box)) ++e;
        for (size_t a = g; a + 1 < e; ++a) {
            DocChar* A = doc->chars[order[a]];
            // An already cleared character must not be compared. For the codes A, B, A in one box,
            // the first pass clears the third, and the second pass then leaves B alone.
            if (A->result[0] == 0) continue;
            for (size_t b = a + 1; b < e; ++b) {
                DocChar* B = doc->chars[order[b]];
                if (B->result[0] != 0 && SameCode(*A, *B)) std::memset(B, 0, sizeof *B);
            }
        }
        g = e;
    }
    auto live = [](const DocChar* c) { return c && c->result[0] != 0; };
    // The lines are cleaned first, while the cleared records can still be read to see that their
    // code is zero; the loop after this frees them.
    for (uint32_t l = 0; doc->lines && l < doc->line_count; ++l) {
        DocLine* line = doc->lines[l];
        if (!line || !line->chars) continue;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < line->char_count; ++i)
            if (live(line->chars[i])) line->chars[kept++] = line->chars[i];
        for (uint32_t i = kept; i < line->char_count; ++i) line->chars[i] = nullptr;
        line->char_count = kept;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        DocChar* c = doc->chars[i];
        if (live(c)) {
            doc->chars[kept++] = c;
        } else {
            OCR_FREE(c);
        }
    }
    for (uint32_t i = kept; i < n; ++i) doc->chars[i] = nullptr;
    doc->char_count = kept;
    return 0;
}

// Keeps, from index first on, the characters that a matched word of the definitions points to, and
// frees the others; those before first are untouched. With first 40, a count of 43 and only entry
// 41 listed, 41 characters remain. Without definitions every character from first on goes.
void ext_cut_chars(DocumentStructure* doc, const YOBLOCR_KEYWORD* definitions, int32_t count, uint32_t first) {
    if (!doc || !doc->chars || first >= doc->char_count) return;
    // The match is by pointer, not by code or box, so another character that reads the same does
    // not count as listed.
    auto listed = [&](const DocChar* c) {
        for (int32_t d = 0; definitions && d < count; ++d)
            for (int32_t i = 0; definitions[d].items && i < definitions[d].item_count; ++i) {
                const ItemExtractInfo& item = definitions[d].items[i];
                for (int32_t w = 0; item.words && w < item.word_count; ++w)
                    for (int32_t k = 0; item.words[w].chars && k < item.words[w].char_count; ++k)
                        if (item.words[w].chars[k] == c) return true;
            }
        return false;
    };
    uint32_t kept = first;
    for (uint32_t i = first; i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (c && listed(c)) {
            doc->chars[kept++] = c;
        } else {
            OCR_FREE(c);
        }
    }
    for (uint32_t i = kept; i < doc->char_count; ++i) doc->chars[i] = nullptr;
    doc->char_count = kept;
}

namespace {

// These are Shift-JIS full-width codes; widening first lets the half-width characters match as
// well.
bool IsOpenParen(uint16_t code) { return to_fullwidth_char(code) == 0x8169; }
bool IsCloseParen(uint16_t code) { return to_fullwidth_char(code) == 0x816A; }
bool IsZeroCode(uint16_t code) { return to_fullwidth_char(code) == 0x824F; }

// Drops c from a character list, keeping the others' order.
void Unlist(DocChar** list, uint32_t* count, const DocChar* c) {
    uint32_t kept = 0;
    for (uint32_t i = 0; list && i < *count; ++i)
        if (list[i] != c) list[kept++] = list[i];
    for (uint32_t i = kept; i < *count; ++i) list[i] = nullptr;
    *count = kept;
}

// Two pieces read again as one character: a takes the joined reading and
// their union box, and b (at index bj of the page's list) leaves the page's,
// its line's and its block's lists and is freed; the caller's index i and
// the first new character's index follow b's removal.
void TakeJoined(DocumentStructure* doc, DocChar* a, DocChar* b, uint32_t bj, const DocChar& joined, const OcrBox& u,
                uint32_t* first_new, uint32_t* i) {
    // The record of a is reused, so pointers to it from its line, its block and the page stay
    // good.
    std::memcpy(a->result, joined.result, sizeof a->result);
    a->result_word = joined.result_word;
    a->box = u;
    a->extent_box = OcrBox{std::min(a->extent_box.x1, b->extent_box.x1), std::min(a->extent_box.y1, b->extent_box.y1),
                           std::max(a->extent_box.x2, b->extent_box.x2), std::max(a->extent_box.y2, b->extent_box.y2)};
    // The line, the block and the page must drop b before it is freed, or they would keep a
    // dangling pointer.
    if (b->line) Unlist(b->line->chars, &b->line->char_count, b);
    if (b->block) Unlist(b->block->chars, &b->block->char_count, b);
    // Removing an entry below the first new character moves that one down: with first_new at 40
    // and b at 12 it becomes 39.
    if (first_new && bj < *first_new) --*first_new;
    Unlist(doc->chars, &doc->char_count, b);
    OCR_FREE(b);
    // If b stood before a, a has moved down one place, and without this step the caller's next
    // increment would skip a character.
    if (bj < *i) --*i;
}

// The tallest character read first as a digit beside the box on its line,
// within the box's height of it on either side; 0 when there is none.
int32_t DigitBeside(const DocumentStructure* doc, const OcrBox& u) {
    const int32_t h = u.y2 - u.y1 + 1;
    int32_t tallest = 0;
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* d = doc->chars[i];
        if (!d || !is_digit_code(to_fullwidth_char(d->result[0])) || d->box.y2 < u.y1 || d->box.y1 > u.y2) continue;
        // A digit overlapping the box gives negative distances on both sides and is not counted.
        // For a box 30 high starting at column 100, a digit ending anywhere from 70 to 100 counts
        // on the left.
        const int32_t left = u.x1 - d->box.x2, right = d->box.x1 - u.x2;
        if ((left >= 0 && left <= h) || (right >= 0 && right <= h))
            tallest = std::max<int32_t>(tallest, d->box.y2 - d->box.y1 + 1);
    }
    return tallest;
}

}  // namespace

// Puts a comma in front of the readings of a small mark that was read as a quote but stands low
// between two digits, as in 12,345. Position and size decide, not the image, and the former
// readings are kept behind the comma.
int ext_CommasReadAsQuotes(DocumentStructure* doc) {
    if (!doc || !doc->chars) return 0;
    // The nearest character on c's line left (or right) of it within the
    // digits' height, or null.
    auto beside = [&](const DocChar* c, bool right, int32_t reach) -> const DocChar* {
        const DocChar* best = nullptr;
        int32_t best_gap = 0;
        for (uint32_t k = 0; k < doc->char_count; ++k) {
            const DocChar* d = doc->chars[k];
            if (!d || d == c || d->box.y2 < c->box.y1 || d->box.y1 > c->box.y2) continue;
            // A negative gap means the character overlaps the mark or lies on its other side.
            const int32_t gap = right ? d->box.x1 - c->box.x2 : c->box.x1 - d->box.x2;
            if (gap < 0 || gap > reach) continue;
            if (!best || gap < best_gap) best = d, best_gap = gap;
        }
        return best;
    };
    auto digit = [](const DocChar* d) {
        // The readings stand in pairs, a code at the even index; a digit among the first four is
        // enough, so a misread digit still supports the comma.
        for (int k = 0; d && k < 4; ++k)
            if (is_digit_code(to_fullwidth_char(d->result[2 * k]))) return true;
        return false;
    };
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        DocChar* m = doc->chars[i];
        if (!m) continue;
        const uint16_t first = to_fullwidth_char(m->result[0]);
        // Backquote, quotes, prime, acute, apostrophe, ideographic comma.
        static const uint16_t kQuotes[] = {0x814D, 0x8165, 0x8166, 0x818C, 0x814C, 0x8141, 0x27, 0x60};
        // The code is tested both widened and as read, because the list also holds the plain
        // apostrophe and backquote, which widening may change.
        if (std::find(std::begin(kQuotes), std::end(kQuotes), first) == std::end(kQuotes) &&
            std::find(std::begin(kQuotes), std::end(kQuotes), m->result[0]) == std::end(kQuotes))
            continue;
        const int32_t w = m->box.x2 - m->box.x1 + 1, h = m->box.y2 - m->box.y1 + 1;
        if (w >= h) continue;
        bool comma = false;
        // The further readings end at the first zero code. A mark that already offers a comma
        // among them is left as it is.
        for (int k = 1; k < 10 && m->result[2 * k] && !comma; ++k) {
            const uint16_t c = to_fullwidth_char(m->result[2 * k]);
            comma = c == 0x8143 || c == ',';
        }
        if (comma) continue;
        // Digits stand within their own height on either side; the mark
        // runs from below their middles to below their feet.
        const DocChar* before = beside(m, false, 3 * h);
        const DocChar* after = beside(m, true, 3 * h);
        if (!digit(before) || !digit(after)) continue;
        const OcrBox& a = before->box;
        const OcrBox& b = after->box;
        // The mark may be at most two thirds as high as the shorter digit: beside digits 30 high,
        // at most 20.
        if (3 * h > std::min(a.y2 - a.y1 + 1, b.y2 - b.y1 + 1) * 2) continue;
        // At least a third of the mark must hang below the lower digit's foot: 4 rows for a mark
        // 12 high.
        if (3 * (m->box.y2 - std::max(a.y2, b.y2)) < h) continue;
        // The top must lie below both digits' middles. Beside digits in rows 100 to 130 it has to
        // start after 115, which excludes a real quote near their tops.
        if (2 * m->box.y1 <= std::max(a.y1 + a.y2, b.y1 + b.y2)) continue;
        // The readings move back by one pair and the last pair drops out; the ranges overlap,
        // hence memmove. The second entry is not changed, so the comma takes over the distance of
        // the former first reading.
        std::memmove(m->result + 2, m->result, 18 * sizeof(uint16_t));
        m->result[0] = ',';
    }
    return 0;
}

// Finds an opening and a closing bracket that are really the two halves of one zero, and reads
// their joined box again from the text image. Without a text image or options nothing is done.
// Only a lack of memory is returned as an error; other failed readings leave the pair as it was.
int ext_JoinCutZeros(DocumentStructure* doc, const DocumentOptions* options, uint32_t* first_new) {
    if (!doc || !doc->chars || !doc->text_image || !options) return 0;
    const int32_t page_scale = doc->scale > 0 ? doc->scale : 1;
    const int32_t text_scale = doc->text_para && doc->text_para->scale > 0 ? doc->text_para->scale : 1;
    // Page coordinates are divided by the page scale first and then multiplied by the text scale:
    // at scales 2 and 1, column 301 becomes 150.
    auto to_text = [&](uint16_t v) { return static_cast<uint16_t>(v / page_scale * text_scale); };
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        DocChar* a = doc->chars[i];
        if (!a || !IsOpenParen(a->result[0])) continue;
        for (uint32_t j = 0; j < doc->char_count; ++j) {
            DocChar* b = doc->chars[j];
            if (!b || b == a || !IsCloseParen(b->result[0]) || b->block != a->block || b->line != a->line) continue;
            const OcrBox u{a->box.x1, std::min(a->box.y1, b->box.y1), std::max(a->box.x2, b->box.x2),
                           std::max(a->box.y2, b->box.y2)};
            const int32_t h = u.y2 - u.y1 + 1, w = u.x2 - u.x1 + 1;
            // The halves of one ring: touching (a twelfth of its height
            // apart at most), on the same rows, no wider than tall.
            const int32_t gap = b->box.x1 - a->box.x2 - 1;
            // For a ring 36 high the halves may stand 3 columns apart, must share 27 rows and may
            // be 36 wide together.
            const int32_t shared = std::min(a->box.y2, b->box.y2) - std::max(a->box.y1, b->box.y1) + 1;
            if (b->box.x1 <= a->box.x1 || 12 * gap > h || 4 * shared < 3 * h || w > h) continue;
            // As tall as the digits beside it (its hairlines gone, a little
            // less): a pair of brackets reaches above and below them.
            const int32_t digit = DigitBeside(doc, u);
            // Beside digits 32 high the ring may be 24 to 36 high. With no digit nearby there is
            // nothing to measure against, and the pair stays.
            if (digit == 0 || 4 * h < 3 * digit || 8 * h > 9 * digit) continue;
            // Nothing else read on its place as the ring already.
            bool read = false;
            // A zero that already overlaps this place would otherwise appear twice once the halves
            // are joined.
            for (uint32_t k = 0; !read && k < doc->char_count; ++k) {
                const DocChar* o = doc->chars[k];
                read = o && o != a && o != b && o->box.x1 <= u.x2 && u.x1 <= o->box.x2 && o->box.y1 <= u.y2 &&
                       u.y1 <= o->box.y2 && IsZeroCode(o->result[0]);
            }
            if (read) continue;
            const OcrBox t{to_text(u.x1), to_text(u.y1), to_text(u.x2), to_text(u.y2)};
            DocChar joined{};
            const int rc = vda_ocr_char3(doc->text_image, &t, options, &joined, nullptr, 0);
            if (rc == kReRecognitionNoMemory) return rc;
            // The zero may come second, since the letter O looks much the same; the joined
            // readings are taken over in the order they came.
            if (rc || !(IsZeroCode(joined.result[0]) || IsZeroCode(joined.result[2]))) continue;
            TakeJoined(doc, a, b, j, joined, u, first_new, &i);
            // The list has shifted and a is no longer half of a pair, so the inner search must not
            // go on.
            break;
        }
    }
    return 0;
}

namespace {

// The distance the restricted reading of a mark's strokes must not pass:
// the strokes of a Mincho 日 read as one come to 783 and of its 月 to 1,253
// at 11 points; two 1s side by side read as a mark come to 1,403 and more.
constexpr uint16_t kCutMarkDistance = 1350;

// Strictly less than half as wide as high: at height 30 a width of 14 passes and 15 does not.
bool Narrow(const DocChar* c) { return 2 * (c->box.x2 - c->box.x1 + 1) < c->box.y2 - c->box.y1 + 1; }

// The nearest character on c's line left of it within `reach`, or null.
const DocChar* LeftOf(const DocumentStructure* doc, const DocChar* c, int32_t reach) {
    // Among the characters within reach the greatest right edge is the smallest gap, so comparing
    // x2 finds the nearest.
    const DocChar* best = nullptr;
    for (uint32_t k = 0; k < doc->char_count; ++k) {
        const DocChar* d = doc->chars[k];
        if (!d || d == c || d->box.y2 < c->box.y1 || d->box.y1 > c->box.y2) continue;
        const int32_t gap = c->box.x1 - d->box.x2;
        if (gap < 0 || gap > reach) continue;
        if (!best || d->box.x2 > best->box.x2) best = d;
    }
    return best;
}

}  // namespace

// Joins two narrow strokes after a digit into one kanji when re-reading them, restricted to the
// kanji of the definitions' patterns, gives a close enough match. A kanji the patterns do not
// contain is never produced.
int ext_JoinCutMarks(DocumentStructure* doc, const DocumentOptions* options, const YOBLOCR_KEYWORD* definitions,
                     int32_t count, uint32_t* first_new) {
    if (!doc || !doc->chars || !doc->text_image || !options) return 0;
    // The kanji the definitions' data words spell out (a date's 年, 月, 日).
    std::vector<uint16_t> marks;
    for (int32_t d = 0; definitions && d < count; ++d)
        for (int32_t i = 0; definitions[d].data && i < definitions[d].data_count; ++i) {
            const DataExtractInfo& data = definitions[d].data[i];
            for (int32_t a = 0; data.alternatives && a < data.alternative_count; ++a)
                for (int pos = 0; data.alternatives[a].pattern && data.alternatives[a].pattern[pos];) {
                    // NextCode moves pos past the code it returns, which is what carries the loop
                    // to the pattern's end.
                    const uint16_t code = to_fullwidth_char(kwtext::NextCode(data.alternatives[a].pattern, &pos));
                    if (is_kanji_code(code) && std::find(marks.begin(), marks.end(), code) == marks.end())
                        marks.push_back(code);
                }
        }
    if (marks.empty()) return 0;
    const int32_t page_scale = doc->scale > 0 ? doc->scale : 1;
    const int32_t text_scale = doc->text_para && doc->text_para->scale > 0 ? doc->text_para->scale : 1;
    auto to_text = [&](uint16_t v) { return static_cast<uint16_t>(v / page_scale * text_scale); };
    auto digit = [](const DocChar* d) {
        for (int k = 0; d && k < 4; ++k)
            if (is_digit_code(to_fullwidth_char(d->result[2 * k]))) return true;
        return false;
    };
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        DocChar* a = doc->chars[i];
        if (!a || !Narrow(a)) continue;
        const int32_t ah = a->box.y2 - a->box.y1 + 1;
        // The digit must stand within the stroke's own height, as the number before a date mark
        // does.
        const DocChar* before = LeftOf(doc, a, ah);
        if (!digit(before)) continue;
        const int32_t digit_height = before->box.y2 - before->box.y1 + 1;
        // The next stroke right of it on its line and in its block.
        DocChar* b = nullptr;
        uint32_t bj = 0;
        // The right-hand stroke has no limit on its distance here; the width test on the joined
        // box rejects strokes too far apart.
        for (uint32_t j = 0; j < doc->char_count; ++j) {
            DocChar* c = doc->chars[j];
            if (!c || c == a || c->block != a->block || c->line != a->line || c->box.x1 <= a->box.x2 ||
                c->box.y2 < a->box.y1 || c->box.y1 > a->box.y2)
                continue;
            if (!b || c->box.x1 < b->box.x1) b = c, bj = j;
        }
        if (!b || !Narrow(b)) continue;
        const OcrBox u{a->box.x1, std::min(a->box.y1, b->box.y1), b->box.x2, std::max(a->box.y2, b->box.y2)};
        // For a joined box 42 high, the test below accepts widths from 21 to 46 and preceding
        // digits up to 40 high.
        const int32_t h = u.y2 - u.y1 + 1, w = u.x2 - u.x1 + 1;
        // A kanji's box: about as wide as high, taller than the digits
        // before it by a twentieth at least (two 1s are as tall as they are).
        if (2 * w < h || 10 * w > 11 * h || 20 * h < 21 * digit_height) continue;
        const OcrBox t{to_text(u.x1), to_text(u.y1), to_text(u.x2), to_text(u.y2)};
        DocChar joined{};
        const int rc = vda_ocr_char3(doc->text_image, &t, options, &joined, marks.data(),
                                     static_cast<int32_t>(marks.size()));
        if (rc == kReRecognitionNoMemory) return rc;
        // The entry after the first code is its distance, where less is better, so a reading above
        // the limit leaves both strokes as they were.
        if (rc || !joined.result[0] || joined.result[1] > kCutMarkDistance) continue;
        TakeJoined(doc, a, b, bj, joined, u, first_new, &i);
    }
    return 0;
}
