// Field tagging of a caller's field table and of the nodes of a table cell.
#include "ocr/RecognizeDocument/TagFields.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/DoubleByteCodes.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace tag_fields_impl {

constexpr int kOverflowed = kTagTextMax + 1;  // text length that marks an overflowed text
constexpr int kLinkEnd = -1, kLinkBroken = -2;

// One field of a run, whatever its setting.
struct TagItem {
    OcrBox box;
    bool candidate;      // collects characters (value field)
    bool composed;       // gets a composed text
    char* value_text;    // the text characters go to and links read; may be null
    char* output_text;   // where a composed text goes; may be null
    int first[kDocTagLinks];
    int second[kDocTagLinks];
    DocNodeAux* aux;  // tag information (cells only)
};

bool never_tagged(uint16_t code) {
    switch (code) {
        case 10: case 11: case 12: case 0xFFFE: case 0xFFFD: case 0xFFFF: case 0x8140: case 32: return true;
        default: return false;
    }
}

int text_length(const char* text) { return text ? static_cast<int>(strnlen(text, kOverflowed)) : 0; }

// The candidate field whose box holds the character's centre, smallest area
// first, the earlier one on equal areas; -1 for none.
int choose_field(const TagItem* items, int count, const OcrBox& box) {
    const int cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
    int best = -1;
    int64_t best_area = 0;
    for (int i = 0; i < count; ++i) {
        const TagItem& f = items[i];
        if (!f.candidate || !f.value_text) continue;
        if (cx < f.box.x1 || cx > f.box.x2 || cy < f.box.y1 || cy > f.box.y2) continue;
        const int64_t area = static_cast<int64_t>(f.box.x2 - f.box.x1 + 1) * (f.box.y2 - f.box.y1 + 1);
        if (best < 0 || area < best_area) best = i, best_area = area;
    }
    return best;
}

// Appends the code to the text of length *len; an overflowing code marks
// the text overflowed and later codes are dropped.
void append_code(char* text, int* len, uint16_t code) {
    if (*len == kOverflowed) return;
    const int n = code_byte_count(code);
    if (kTagTextMax - n < *len) {
        *len = kOverflowed;
        return;
    }
    *len = put_code_bytes(text, *len, code);
    text[*len] = '\0';
}

// A composed text from one link list.
struct Composed {
    char text[kTagTextMax + 1];
    int len = 0;
    bool overflowed = false;
    bool all_empty = true;
};

// The link slots used: limit -1 (or any negative) or at least n uses all n;
// direction 1 takes the last ones, 0 the first; highest slot first.
int used_slots(const int* links, int32_t limit, int32_t direction, int* out) {
    int n = 0;
    while (n < kDocTagLinks && links[n] != kLinkEnd) ++n;
    const int k = limit < 0 || limit >= n ? n : limit;
    const int top = direction == 1 ? n : k;
    for (int i = 0; i < k; ++i) out[i] = top - 1 - i;
    return k;
}

Composed compose(const TagItem* items, const int* lens, const int* links, int32_t limit, int32_t direction,
                 uint16_t separator) {
    Composed c;
    c.text[0] = '\0';
    int slots[kDocTagLinks];
    const int k = used_slots(links, limit, direction, slots);
    const auto part_len = [&](int slot) {
        const int target = links[slot];
        return target < 0 ? kOverflowed : lens[target];
    };
    for (int i = 0; i < k; ++i) {
        const int plen = part_len(slots[i]);
        if (plen == kOverflowed) {
            c.overflowed = true;
            c.all_empty = false;
            continue;
        }
        if (plen > 0) c.all_empty = false;
        if (c.overflowed) continue;
        if (c.len + plen > kTagTextMax) {
            c.overflowed = true;
            continue;
        }
        if (plen) std::memcpy(c.text + c.len, items[links[slots[i]]].value_text, static_cast<size_t>(plen));
        c.len += plen;
        c.text[c.len] = '\0';
        bool more = false;
        for (int j = i + 1; j < k && !more; ++j) more = part_len(slots[j]) != 0;
        if (separator && c.len > 0 && i + 1 < k && more) {
            if (c.len >= kTagTextMax - code_byte_count(separator)) {
                c.overflowed = true;
                continue;
            }
            c.len = put_code_bytes(c.text, c.len, separator);
            c.text[c.len] = '\0';
        }
    }
    return c;
}

// The field's composed result into out; false when refused.
bool field_result(const Composed& a, const Composed& b, const TagSettings& s, char* out, int* out_len) {
    const auto take = [&](const Composed& c) {
        std::memcpy(out, c.text, static_cast<size_t>(c.len) + 1);
        *out_len = c.len;
        return true;
    };
    if (a.all_empty) return !b.all_empty && !b.overflowed ? take(b) : false;
    if (b.all_empty) return a.overflowed ? false : take(a);
    if (a.overflowed || b.overflowed) return false;
    const Composed& first = s.order == 0 ? a : b;
    const Composed& second = s.order == 0 ? b : a;
    int len = first.len;
    char joined[kTagTextMax + 4];
    std::memcpy(joined, first.text, static_cast<size_t>(len));
    if (s.join_separator) {
        const int width = second.len ? lead_byte_length(static_cast<uint8_t>(second.text[0])) : 0;
        if (len > kTagTextMax - code_byte_count(s.join_separator) - width) return false;
        len = put_code_bytes(joined, len, s.join_separator);
    }
    if (len + second.len >= kTagTextMax + 1) return false;
    std::memcpy(joined + len, second.text, static_cast<size_t>(second.len));
    len += second.len;
    joined[len] = '\0';
    std::memcpy(out, joined, static_cast<size_t>(len) + 1);
    *out_len = len;
    return true;
}

// Both phases over the items; the characters come as (code, box) pairs
// through get. chosen and lens are the run's zero-filled work arrays.
template <class GetChar>
void run_phases(TagItem* items, int count, uint32_t char_count, GetChar get, int* chosen, int* lens,
                const TagSettings& s) {
    for (int i = 0; i < count; ++i) lens[i] = text_length(items[i].value_text);
    for (uint32_t c = 0; c < char_count; ++c) {
        uint16_t code = 0;
        OcrBox box{};
        get(c, &code, &box);
        chosen[c] = never_tagged(code) ? -1 : choose_field(items, count, box);
    }
    for (uint32_t c = 0; c < char_count; ++c) {
        if (chosen[c] < 0) continue;
        uint16_t code = 0;
        OcrBox box{};
        get(c, &code, &box);
        TagItem& f = items[chosen[c]];
        append_code(f.value_text, &lens[chosen[c]], code);
        if (f.aux) f.aux->value_count = f.aux->value_count ? f.aux->value_count : 1;
    }
    for (int i = 0; i < count; ++i) {
        TagItem& f = items[i];
        if (!f.composed) continue;
        const Composed a = compose(items, lens, f.first, s.first_limit, s.link_direction, s.first_separator);
        const Composed b = compose(items, lens, f.second, s.second_limit, s.link_direction, s.second_separator);
        char result[kTagTextMax + 1];
        int len = 0;
        if (!field_result(a, b, s, result, &len) || !f.output_text) continue;
        std::memcpy(f.output_text, result, static_cast<size_t>(len) + 1);
        // In a field table the result is the field's text that later links read.
        if (f.output_text == f.value_text) lens[i] = len;
    }
}

struct WorkArrays {
    TagItem* items = nullptr;
    int* chosen = nullptr;
    int* lens = nullptr;
    ~WorkArrays() {
        OCR_FREE(items);
        OCR_FREE(chosen);
        OCR_FREE(lens);
    }
    bool make(int count, uint32_t char_count) {
        items = static_cast<TagItem*>(OCR_CALLOC(count ? count : 1, sizeof(TagItem)));
        chosen = static_cast<int*>(OCR_CALLOC(char_count ? char_count : 1, sizeof(int)));
        lens = static_cast<int*>(OCR_CALLOC(count ? count : 1, sizeof(int)));
        return items && chosen && lens;
    }
};

}  // namespace tag_fields_impl

uint32_t tag_run(uint32_t mode, const TagSettings* settings, TagFieldTable* table, const OcrCharResult* chars,
                 uint32_t char_count) {
    using namespace tag_fields_impl;
    uint32_t status = 0;
    if (!settings || !table) status = kOcrNullArgument;
    else if (table->count == 0 || !table->fields) status = kOcrBadRegion;
    else if (settings->order > 1 || (settings->link_direction != 0 && settings->link_direction != 1))
        status = kOcrNotSupported;
    else if (mode != 1) status = 19;
    if (status) return merge_error_code(&status, kOcrCatArgs);
    if (!chars || char_count == 0 || (settings->first_limit == 0 && settings->second_limit == 0)) return 0;
    const int count = table->count;
    WorkArrays work;
    if (!work.make(count, char_count)) {
        status = kOcrNoMemory;
        return merge_error_code(&status, kOcrCatArgs);
    }
    const auto link_of = [count](int32_t number) {
        if (number == 0) return kLinkEnd;
        return number < 0 || number > count ? kLinkBroken : static_cast<int>(number - 1);
    };
    for (int i = 0; i < count; ++i) {
        TagField& f = table->fields[i];
        TagItem& t = work.items[i];
        const bool used = f.id != -1;
        if (used) f.text[0] = '\0';
        t.box = OcrBox{f.x1, f.y1, f.x2, f.y2};
        t.candidate = used && f.kind == kTagFieldValue;
        t.composed = used && f.kind != kTagFieldValue;
        t.value_text = f.text;
        t.output_text = f.text;
        bool ended_a = false, ended_b = false;
        for (int k = 0; k < kDocTagLinks; ++k) {
            t.first[k] = ended_a ? kLinkEnd : link_of(f.first_links[k]);
            t.second[k] = ended_b ? kLinkEnd : link_of(f.second_links[k]);
            ended_a = t.first[k] == kLinkEnd;
            ended_b = t.second[k] == kLinkEnd;
        }
    }
    run_phases(
        work.items, count, char_count,
        [chars](uint32_t c, uint16_t* code, OcrBox* box) {
            *code = chars[c].candidates[0].code;
            *box = chars[c].box;
        },
        work.chosen, work.lens, *settings);
    return 0;
}

uint32_t tag_cells(uint32_t char_count, const TagSettings* settings, DocNode* const* nodes, uint32_t node_count,
                   DocChar* const* chars) {
    using namespace tag_fields_impl;
    if (!settings || !nodes || node_count == 0) return 0;
    const int count = static_cast<int>(node_count);
    WorkArrays work;
    if (!work.make(count, char_count)) return kOcrStatusNoMemory;
    const auto index_of = [&](const DocNode* n) {
        if (!n) return kLinkEnd;
        for (int i = 0; i < count; ++i)
            if (nodes[i] == n) return i;
        return kLinkBroken;
    };
    for (int i = 0; i < count; ++i) {
        DocNode* n = nodes[i];
        TagItem& t = work.items[i];
        DocNodeAux* aux = n ? n->aux : nullptr;
        if (!aux) {
            for (int k = 0; k < kDocTagLinks; ++k) t.first[k] = t.second[k] = kLinkEnd;
            continue;
        }
        t.aux = aux;
        t.box = n->box;
        const bool sentinel = n->flags == 0x80000000u;
        t.candidate = !sentinel && (aux->kind == kDocTagValue || aux->kind == kDocTagItem);
        t.composed = !sentinel && aux->kind != kDocTagValue;
        // The cell tagging makes one value and one logical object with a
        // text buffer of 257 bytes; a node without them has no such text.
        t.value_text = aux->values && aux->values[0] ? aux->values[0]->text : nullptr;
        t.output_text = aux->objects && aux->objects[0] ? aux->objects[0]->text : nullptr;
        bool ended_a = false, ended_b = false;
        for (int k = 0; k < kDocTagLinks; ++k) {
            t.first[k] = ended_a ? kLinkEnd : index_of(aux->first_links[k]);
            t.second[k] = ended_b ? kLinkEnd : index_of(aux->second_links[k]);
            ended_a = t.first[k] == kLinkEnd;
            ended_b = t.second[k] == kLinkEnd;
        }
    }
    // A link to a node without a value text reads as an empty text.
    run_phases(
        work.items, count, chars ? char_count : 0,
        [chars](uint32_t c, uint16_t* code, OcrBox* box) {
            *code = chars[c] ? chars[c]->result[0] : 0xFFFF;
            if (chars[c]) *box = chars[c]->box;
        },
        work.chosen, work.lens, *settings);
    return 0;
}
