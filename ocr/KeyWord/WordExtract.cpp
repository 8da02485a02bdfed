// The entry points of word extraction: the characters of an area handed to
// the item and data searches, for a list of definitions, one word, or one
// word after a fresh recognition of the page.
#include "ocr/KeyWord/WordExtract.h"

#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/ResultRegions.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

namespace {


// Tests one character code against the marks that ext_ExtractAreaCharacter leaves out. Since they
// never enter the area lists, the characters on either side of a space become neighbours there.
bool IsMark(uint16_t code) {
    switch (code) {
    case 10: case 11: case 12: case 0x20: case 0x8140: case 0xFFFD: case 0xFFFE: case 0xFFFF: return true;
    default: return false;
    }
}

// Each corner word holds x in its low half and y in its high half, so c1 = 0x00200010 gives
// area[0] = 16 and area[1] = 32. Corner packs the same layout, and the two must change together.
void Unpack(uint32_t c1, uint32_t c2, uint16_t* area) {
    area[0] = static_cast<uint16_t>(c1 & 0xFFFF);
    area[1] = static_cast<uint16_t>(c1 >> 16);
    area[2] = static_cast<uint16_t>(c2 & 0xFFFF);
    area[3] = static_cast<uint16_t>(c2 >> 16);
}

// The area's characters, freed on leaving.
struct AreaChars {
    // Only the pointer array is owned here; the characters it points to stay the document's.
    DocChar** list = nullptr;
    int32_t count = 0;
    ~AreaChars() { OCR_FREE(list); }
};

// Shared body of extract_data and extract_item, which each pass null for the other record; data is
// taken first if both are set. The item search runs with kind 0 here, whereas extract_word_run
// hands on the kind stored in the item.
int ExtractOne(int32_t resolution, uint32_t c1, uint32_t c2, const OcrBox* rects, int32_t rect_count,
               DocumentStructure* doc, DataExtractInfo* data, ItemExtractInfo* item) {
    // 0x10000 reports a missing document or no record to fill, before anything is allocated.
    if (!doc || (!data && !item)) return 0x10000;
    uint16_t area[4];
    Unpack(c1, c2, area);
    AreaChars a;
    if (const int r = ext_ExtractAreaCharacter(area, rects, rect_count, doc, &a.list, &a.count)) return r;
    return data ? sub_extract_data(resolution, a.list, a.count, doc, data)
                : sub_extract_item(resolution, a.list, a.count, doc, item, 0);
}

// Packs point k of a region (0 for the first corner, 1 for the second) as r[2k] in the low half
// and r[2k + 1] in the high half.
uint32_t Corner(const uint16_t* r, int k) { return r[2 * k] | static_cast<uint32_t>(r[2 * k + 1]) << 16; }

// Recognises the page into a temporary document, searches the image's region in it, then detaches
// the new words from that document before releasing it.
int RecogExtract(const DocumentInput* page, const DocumentOptions* options, DataExtractInfo* data,
                 ItemExtractInfo* item) {
    // Words already in the record from earlier calls lie below this index and are left alone by
    // the copying loop.
    const int32_t before = data ? data->word_count : item ? item->word_count : 0;
    DocumentStructure* doc = nullptr;
    int r = ext_make_result(page, options, &doc, 0);
    if (r == 0 && page && page->image) {
        const DocumentImage& im = *page->image;
        const uint32_t c1 = Corner(im.region, 0), c2 = Corner(im.region, 1);
        r = data ? extract_data(im.resolution, c1, c2, im.exclusions, im.exclusion_count, doc, data)
                 : extract_item(im.resolution, c1, c2, im.exclusions, im.exclusion_count, doc, item);
    }
    // The words' characters live in the document released below: each new
    // word gets private copies (marked as such for ext_FreeCharInfo), without
    // the links into that document. Whole-area data words have theirs already.
    ExtractedWord* words = data ? data->words : item ? item->words : nullptr;
    // The count is read again after the search, so before..count covers just the words this call
    // added.
    const int32_t count = data ? data->word_count : item ? item->word_count : 0;
    const bool copies = data && (data->mode == 1 || data->mode == 2);
    // Runs even when r holds an error, because words added before the failure still point into the
    // document about to be freed.
    for (int32_t w = before; !copies && words && w < count; ++w) {
        ExtractedWord& word = words[w];
        for (int32_t k = 0; word.chars && k < word.char_count; ++k) {
            const auto* c = static_cast<const DocChar*>(word.chars[k]);
            if (!c) continue;
            auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
            // Stored before the null check on purpose: when memory runs out the slot becomes null
            // instead of keeping a pointer into the released document.
            word.chars[k] = copy;
            if (!copy) {
                // An earlier error code is kept, and the loop goes on so that the remaining slots
                // are detached too.
                if (r == 0) r = kWordNoMemory;
                continue;
            }
            *copy = *c;
            // The structure copy also took over these pointers, which would dangle once the
            // document is released.
            copy->block = nullptr;
            copy->line = nullptr;
            copy->text_color.color = copy->background_color.color = nullptr;
            if (word.char_sources && k < word.char_source_count) word.char_sources[k] = kWordCharCopied;
        }
    }
    // Must come after the copying loop, which reads the document's characters; it is also reached
    // when recognition failed but left a document behind.
    if (doc) ext_FreeResult(doc);
    return r;
}

}  // namespace

int ext_ExtractAreaCharacter(const uint16_t* area, const OcrBox* rects, int32_t rect_count,
                             const DocumentStructure* doc, DocChar*** list, int32_t* count) {
    *list = nullptr;
    *count = 0;
    // No document or area counts as success with an empty result: null list, zero count.
    if (!doc || !area) return 0;
    // Sized for the case that every character qualifies. At least one slot is requested, because a
    // zero-size allocation may return null and would be taken for lack of memory.
    auto** out = static_cast<DocChar**>(OCR_MALLOC((doc->char_count ? doc->char_count : 1) * sizeof(DocChar*)));
    if (!out) return kWordNoMemory;
    int32_t n = 0;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (!c) continue;
        const OcrBox& b = c->box;
        // The box must lie wholly inside, edges included: for an area from x 100 to 200, a box
        // 100..150 stays and a box 190..201 is dropped.
        if (b.x1 < area[0] || b.x2 > area[2] || b.y1 < area[1] || b.y2 > area[3]) continue;
        // Only the first candidate decides; a mark among the later ones does not drop the
        // character.
        if (IsMark(c->result[0])) continue;
        bool excluded = false;
        // Sharing an edge is enough to exclude: a rectangle ending at x 50 removes a character
        // starting at x 50 if their y ranges also meet.
        for (int32_t k = 0; rects && k < rect_count && !excluded; ++k)
            excluded = b.x1 <= rects[k].x2 && rects[k].x1 <= b.x2 && b.y1 <= rects[k].y2 && rects[k].y1 <= b.y2;
        if (!excluded) out[n++] = c;
    }
    *list = out;
    *count = n;
    return 0;
}

int extract_word_run(int32_t resolution, uint32_t c1, uint32_t c2, const OcrBox* rects, int32_t rect_count,
                     DocumentStructure* doc, YOBLOCR_KEYWORD* definitions, int32_t count, uint32_t first_new) {
    if (!doc) return 0x10000;
    // doc->char_count is lowered for the data searches below, so the true count is kept here to be
    // put back.
    const uint32_t remembered = doc->char_count;
    uint16_t area[4];
    Unpack(c1, c2, area);
    AreaChars all, owned;
    int r = ext_ExtractAreaCharacter(area, rects, rect_count, doc, &all.list, &all.count);
    if (!r) {
        owned.list = static_cast<DocChar**>(OCR_MALLOC((all.count ? all.count : 1) * sizeof(DocChar*)));
        if (!owned.list) r = kWordNoMemory;
        // Characters without a block go to the item searches only.
        for (int32_t i = 0; !r && i < all.count; ++i)
            if (all.list[i]->block) owned.list[owned.count++] = all.list[i];
    }
    // Every loop tests r, so the first error ends the run; words found until then stay in their
    // records.
    for (int32_t d = 0; !r && definitions && d < count; ++d) {
        YOBLOCR_KEYWORD& def = definitions[d];
        for (int32_t i = 0; !r && def.items && i < def.item_count; ++i)
            r = sub_extract_item(resolution, all.list, all.count, doc, &def.items[i], def.items[i].kind);
        // The smaller value is taken so the count can only shrink: with 500 characters, first_new
        // 480 gives 480, while 600 leaves 500. The two lists built above are not shortened by
        // this.
        doc->char_count = first_new < remembered ? first_new : remembered;
        for (int32_t i = 0; !r && def.data && i < def.data_count; ++i)
            r = sub_extract_data(resolution, owned.list, owned.count, doc, &def.data[i]);
        // Restored before the next definition, whose item searches need the full count again.
        doc->char_count = remembered;
    }
    doc->char_count = remembered;
    return r;
}

int extract_data(int32_t resolution, uint32_t c1, uint32_t c2, const OcrBox* rects, int32_t rect_count,
                 DocumentStructure* doc, DataExtractInfo* data) {
    return ExtractOne(resolution, c1, c2, rects, rect_count, doc, data, nullptr);
}
int extract_item(int32_t resolution, uint32_t c1, uint32_t c2, const OcrBox* rects, int32_t rect_count,
                 DocumentStructure* doc, ItemExtractInfo* item) {
    return ExtractOne(resolution, c1, c2, rects, rect_count, doc, nullptr, item);
}
int recog_extract_data(const DocumentInput* page, const DocumentOptions* options, DataExtractInfo* data) {
    return RecogExtract(page, options, data, nullptr);
}
int recog_extract_item(const DocumentInput* page, const DocumentOptions* options, ItemExtractInfo* item) {
    return RecogExtract(page, options, nullptr, item);
}

// The bodies of the exports (argument words as the exports receive them).
uint32_t extract_data_run(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6) {
    // Numbers arrive by value in pointer-sized words, so they are converted through an integer of
    // pointer width and then cut to 32 bits; w3, w5 and w6 are real pointers. The record type of
    // w6 is not checked.
    return static_cast<uint32_t>(extract_data(static_cast<int32_t>(reinterpret_cast<intptr_t>(w0)),
                                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w1)),
                                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w2)),
                                              static_cast<const OcrBox*>(w3),
                                              static_cast<int32_t>(reinterpret_cast<intptr_t>(w4)),
                                              static_cast<DocumentStructure*>(w5), static_cast<DataExtractInfo*>(w6)));
}
uint32_t extract_item_run(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6) {
    return static_cast<uint32_t>(extract_item(static_cast<int32_t>(reinterpret_cast<intptr_t>(w0)),
                                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w1)),
                                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w2)),
                                              static_cast<const OcrBox*>(w3),
                                              static_cast<int32_t>(reinterpret_cast<intptr_t>(w4)),
                                              static_cast<DocumentStructure*>(w5), static_cast<ItemExtractInfo*>(w6)));
}
// All three words are pointers here, as the area and resolution come from the page's image.
uint32_t recog_extract_data_run(void* w0, void* w1, void* w2) {
    return static_cast<uint32_t>(recog_extract_data(static_cast<const DocumentInput*>(w0),
                                                    static_cast<const DocumentOptions*>(w1),
                                                    static_cast<DataExtractInfo*>(w2)));
}
uint32_t recog_extract_item_run(void* w0, void* w1, void* w2) {
    return static_cast<uint32_t>(recog_extract_item(static_cast<const DocumentInput*>(w0),
                                                    static_cast<const DocumentOptions*>(w1),
                                                    static_cast<ItemExtractInfo*>(w2)));
}
