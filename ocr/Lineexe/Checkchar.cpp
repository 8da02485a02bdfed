/*
 * Converts character codes between half and full width and uses category bits to decide whether a
 * code is converted, rejected or left alone. A lookup returns 0 on a miss, so the mask operations
 * walk one category table and take the first non-zero answer. The mask comes from the work record,
 * while the counterpart mask is written into the calling thread's global data. Further helpers
 * compact candidate lists and compare box sizes. Several entry points test the code page first and
 * pass the call to a GBK form.
 */
#include "ocr/Lineexe/Checkchar.h"

#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/CheckcharGbk.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace {

// Half and full codes are each unique here, so a code converted by this table converts back to
// itself.
constexpr WidthPair kSymbols[] = {
    {0x21, 0x8149}, {0x22, 0x8168}, {0x23, 0x8194}, {0x24, 0x8190}, {0x25, 0x8193}, {0x26, 0x8195},
    {0x27, 0x8166}, {0x28, 0x8169}, {0x29, 0x816A}, {0x2A, 0x8196}, {0x2B, 0x817B}, {0x2C, 0x8143},
    {0x2D, 0x817C}, {0x2E, 0x8144}, {0x2F, 0x815E}, {0x3A, 0x8146}, {0x3B, 0x8147}, {0x3C, 0x8183},
    {0x3D, 0x8181}, {0x3E, 0x8184}, {0x3F, 0x8148}, {0x40, 0x8197}, {0x5B, 0x816D}, {0x5C, 0x818F},
    {0x5D, 0x816E}, {0x5F, 0x8151}, {0x60, 0x8165}, {0x7B, 0x816F}, {0x7C, 0x8162}, {0x7D, 0x8170},
    {0x7E, 0x8160}, {0xA1, 0x8142}, {0xA2, 0x8175}, {0xA3, 0x8176}, {0xA4, 0x8141}, {0xA5, 0x8145},
    {0xB0, 0x815B},
};
static_assert(std::size(kSymbols) == 37);

// Full-width symbols without a row of their own, to their half-width look-alike.
constexpr WidthPair kSymbolsExtra[] = {
    {0x2D, 0x815D}, {0x22, 0x8156}, {0x22, 0x8167}, {0x22, 0x818D},
    {0x3C, 0x8171}, {0x3E, 0x8172}, {0xA1, 0x818B}, {0x27, 0x818C},
};

// The 57 single-byte half-width katakana, then the 26 voiced two-byte forms.
}  // namespace

// It stands outside the unnamed namespaces because the header declares it extern, which gives this
// constexpr array external linkage. 0xB0 has no row here since the symbol table pairs it with
// 0x815B. A two-byte form holds the base kana in the high byte and the mark 0xDE or 0xDF in the
// low one: 0xB6DE is 0xB6 plus 0xDE.
constexpr ShapedWidthPair width_pairs_kana[83] = {
    {0xA6, 0x8392, 9}, {0xA7, 0x8340, 1}, {0xA8, 0x8342, 1}, {0xA9, 0x8344, 1}, {0xAA, 0x8346, 3},
    {0xAB, 0x8348, 1}, {0xAC, 0x8383, 1}, {0xAD, 0x8385, 3}, {0xAE, 0x8387, 3}, {0xAF, 0x8362, 3},
    {0xB1, 0x8341, 2}, {0xB2, 0x8343, 2}, {0xB3, 0x8345, 2}, {0xB4, 0x8347, 4}, {0xB5, 0x8349, 2},
    {0xB6, 0x834A, 2}, {0xB7, 0x834C, 9}, {0xB8, 0x834E, 9}, {0xB9, 0x8350, 2}, {0xBA, 0x8352, 14},
    {0xBB, 0x8354, 9}, {0xBC, 0x8356, 14}, {0xBD, 0x8358, 14}, {0xBE, 0x835A, 14}, {0xBF, 0x835C, 14},
    {0xC0, 0x835E, 9}, {0xC1, 0x8360, 9}, {0xC2, 0x8363, 4}, {0xC3, 0x8365, 14}, {0xC4, 0x8367, 9},
    {0xC5, 0x8369, 9}, {0xC6, 0x836A, 14}, {0xC7, 0x836B, 14}, {0xC8, 0x836C, 9}, {0xC9, 0x836D, 14},
    {0xCA, 0x836E, 14}, {0xCB, 0x8371, 14}, {0xCC, 0x8374, 14}, {0xCD, 0x8377, 14}, {0xCE, 0x837A, 9},
    {0xCF, 0x837D, 14}, {0xD0, 0x837E, 9}, {0xD1, 0x8380, 14}, {0xD2, 0x8381, 9}, {0xD3, 0x8382, 14},
    {0xD4, 0x8384, 2}, {0xD5, 0x8386, 4}, {0xD6, 0x8388, 4}, {0xD7, 0x8389, 14}, {0xD8, 0x838A, 9},
    {0xD9, 0x838B, 14}, {0xDA, 0x838C, 14}, {0xDB, 0x838D, 14}, {0xDC, 0x838F, 2}, {0xDD, 0x8393, 14},
    {0xDE, 0x814A, 255}, {0xDF, 0x814B, 255}, {0xB3DE, 0x8394, 14}, {0xB6DE, 0x834B, 9}, {0xB7DE, 0x834D, 9},
    {0xB8DE, 0x834F, 9}, {0xB9DE, 0x8351, 9}, {0xBADE, 0x8353, 14}, {0xBBDE, 0x8355, 9}, {0xBCDE, 0x8357, 14},
    {0xBDDE, 0x8359, 14}, {0xBEDE, 0x835B, 14}, {0xBFDE, 0x835D, 14}, {0xC0DE, 0x835F, 9}, {0xC1DE, 0x8361, 9},
    {0xC2DE, 0x8364, 14}, {0xC3DE, 0x8366, 14}, {0xC4DE, 0x8368, 9}, {0xCADF, 0x8370, 14}, {0xCBDF, 0x8373, 14},
    {0xCCDF, 0x8376, 14}, {0xCDDF, 0x8379, 14}, {0xCEDF, 0x837C, 9}, {0xCADE, 0x836F, 14}, {0xCBDE, 0x8372, 14},
    {0xCCDE, 0x8375, 14}, {0xCDDE, 0x8378, 14}, {0xCEDE, 0x837B, 9},
};

// The letters in code order with their shape classes.
constexpr ShapedWidthPair width_pairs_upper[26] = {
    {'A', 0x8260, 9}, {'B', 0x8261, 9}, {'C', 0x8262, 2},  {'D', 0x8263, 9},  {'E', 0x8264, 9}, {'F', 0x8265, 9},
    {'G', 0x8266, 9}, {'H', 0x8267, 9}, {'I', 0x8268, 14}, {'J', 0x8269, 14}, {'K', 0x826A, 1}, {'L', 0x826B, 9},
    {'M', 0x826C, 9}, {'N', 0x826D, 9}, {'O', 0x826E, 2},  {'P', 0x826F, 8},  {'Q', 0x8270, 5}, {'R', 0x8271, 9},
    {'S', 0x8272, 2}, {'T', 0x8273, 9}, {'U', 0x8274, 2},  {'V', 0x8275, 2},  {'W', 0x8276, 2}, {'X', 0x8277, 2},
    {'Y', 0x8278, 9}, {'Z', 0x8279, 2},
};
// The letter conversions below compute codes from run starts and do not read this table or the
// upper-case one, so codes in both places must agree.
constexpr ShapedWidthPair width_pairs_lower[26] = {
    {'a', 0x8281, 3}, {'b', 0x8282, 9}, {'c', 0x8283, 1}, {'d', 0x8284, 9}, {'e', 0x8285, 3},  {'f', 0x8286, 9},
    {'g', 0x8287, 6}, {'h', 0x8288, 9}, {'i', 0x8289, 4}, {'j', 0x828A, 6}, {'k', 0x828B, 9},  {'l', 0x828C, 14},
    {'m', 0x828D, 3}, {'n', 0x828E, 3}, {'o', 0x828F, 1}, {'p', 0x8290, 8}, {'q', 0x8291, 7},  {'r', 0x8292, 3},
    {'s', 0x8293, 1}, {'t', 0x8294, 4}, {'u', 0x8295, 1}, {'v', 0x8296, 1}, {'w', 0x8297, 1},  {'x', 0x8298, 1},
    {'y', 0x8299, 7}, {'z', 0x829A, 1},
};

namespace {

// The bound in the reference type makes a change of the table's length a compile error here.
constexpr const ShapedWidthPair (&kKana)[83] = width_pairs_kana;
// Relies on the row order: the first 57 rows are skipped and the remaining 26 end exactly at row
// 83.
constexpr std::span<const ShapedWidthPair> kVoicedKana(kKana + 57, 26);

// Maps a contiguous run by offset, 0 outside it: digit 0x35 gives 0x824F + 5 = 0x8254.
constexpr uint16_t ToFullRun(uint16_t code, uint16_t first, uint16_t last, uint16_t full) {
    return code >= first && code <= last ? static_cast<uint16_t>(full + code - first) : 0;
}

template <typename Table>
uint16_t ToFull(const Table& table, uint16_t code) {
    for (const auto& p : table)
        if (p.half == code) return p.full;
    return 0;
}

// Searches by full code, so several rows may share one half code, as the extra symbols do.
template <typename Table>
uint16_t ToHalf(const Table& table, uint16_t code) {
    for (const auto& p : table)
        if (p.full == code) return p.half;
    return 0;
}

// A missing work record or thread state counts as an empty mask, with which the Shift_JIS
// operations below convert and reject nothing.
uint32_t CheckcharMask(const RecognitionWork* work) { return work && work->global ? work->global->category_word : 0; }

bool Gbk() { return (code_page_bits & kCodePageGbk) != 0; }

// Width pairs of the category bits (half, full).
constexpr WidthPair kCategoryPairs[] = {
    {CAT_HALF_DIGIT, CAT_FULL_DIGIT}, {CAT_HALF_UPPER, CAT_FULL_UPPER},       {CAT_HALF_LOWER, CAT_FULL_LOWER},
    {CAT_HALF_SYMBOL, CAT_FULL_SYMBOL}, {CAT_HALF_KATAKANA, CAT_FULL_KATAKANA}, {CAT_HALF_HIRAGANA, CAT_HIRAGANA},
};

// The per-category conversions, in the order the width decisions try them.
struct Category {
    uint32_t half_bit, full_bit;
    // Both converters must return 0 for a code outside their category, because the callers then go
    // on to the next row.
    uint16_t (*to_full)(uint16_t);
    uint16_t (*to_half)(uint16_t);
};
// The categories share no codes, so at most one row converts a given code. Hiragana has no row:
// its bits matter only to the counterpart mask.
constexpr Category kCategories[] = {
    {CAT_HALF_SYMBOL, CAT_FULL_SYMBOL, checkchar_half_symbol_to_full, checkchar_full_symbol_to_half},
    {CAT_HALF_DIGIT, CAT_FULL_DIGIT, checkchar_half_digit_to_full, checkchar_full_digit_to_half},
    {CAT_HALF_UPPER, CAT_FULL_UPPER, checkchar_half_upper_to_full, checkchar_full_upper_to_half},
    {CAT_HALF_LOWER, CAT_FULL_LOWER, checkchar_half_lower_to_full, checkchar_full_lower_to_half},
    {CAT_HALF_KATAKANA, CAT_FULL_KATAKANA, checkchar_half_kana_to_full, checkchar_full_kana_to_half},
};

// Full-width symbols with no half-width twin.
constexpr uint16_t kLoneFullSymbols[] = {0x8158, 0x8159, 0x815F, 0x8163, 0x816B, 0x816C, 0x8173, 0x8174, 0x8177,
                                         0x8178, 0x8179, 0x817A, 0x817D, 0x817E, 0x8180, 0x8182, 0x8185, 0x8186,
                                         0x818E};
// These have no row in the kana table, so a lookup alone would give 0, which means no change.
// Listing them lets the range check reject them.
constexpr uint16_t kLoneFullKatakana[] = {0x8390, 0x8391, 0x8395, 0x8396};

}  // namespace

uint16_t checkchar_half_symbol_to_full(uint16_t code) { return ToFull(kSymbols, code); }
uint16_t checkchar_half_digit_to_full(uint16_t code) { return ToFullRun(code, 0x30, 0x39, 0x824F); }
uint16_t checkchar_half_upper_to_full(uint16_t code) { return ToFullRun(code, 0x41, 0x5A, 0x8260); }
uint16_t checkchar_half_lower_to_full(uint16_t code) { return ToFullRun(code, 0x61, 0x7A, 0x8281); }
uint16_t checkchar_half_kana_to_full(uint16_t code) { return ToFull(kKana, code); }

uint16_t checkchar_full_symbol_to_half(uint16_t code) {
    // The extra table is one-way: 0x8156 narrows to 0x22, but 0x22 widens to 0x8168.
    if (const uint16_t h = ToHalf(kSymbols, code)) return h;
    return ToHalf(kSymbolsExtra, code);
}
uint16_t checkchar_full_digit_to_half(uint16_t code) { return code >= 0x824F && code <= 0x8258 ? code - 0x824F + 0x30 : 0; }
uint16_t checkchar_full_upper_to_half(uint16_t code) { return code >= 0x8260 && code <= 0x8279 ? code - 0x8260 + 0x41 : 0; }
uint16_t checkchar_full_lower_to_half(uint16_t code) { return code >= 0x8281 && code <= 0x829A ? code - 0x8281 + 0x61 : 0; }
// The result can be a two-byte form: 0x834B gives 0xB6DE.
uint16_t checkchar_full_kana_to_half(uint16_t code) { return ToHalf(kKana, code); }

// Only the voiced rows are searched, so 0xB6DE gives 1 and plain 0xB6 gives 0.
int checkchar_is_voiced_half_kana(uint16_t code) {
    for (const ShapedWidthPair& p : kVoicedKana)
        if (p.half == code) return 1;
    return 0;
}

uint16_t checkchar_half_voice_mark_to_full(uint16_t code, const RecognitionWork* work) {
    const uint32_t m = CheckcharMask(work);
    // With both katakana widths in the mask (0x0410) the mark is already acceptable and stays as
    // it is.
    if ((m & CAT_HALF_KATAKANA) || !(m & CAT_FULL_KATAKANA)) return 0;
    return code == 0xDE ? 0x814A : code == 0xDF ? 0x814B : 0;
}

uint16_t checkchar_widen_code(uint16_t code, const RecognitionWork* work) {
    if (Gbk()) return checkchar_widen_code_gbk(code, work);
    const uint32_t m = CheckcharMask(work);
    // Widens only where the mask has the full width without the half width. Code 0x35 becomes
    // 0x8254 under mask 0x0002, but under 0x0082 both digit widths are allowed and the result is
    // 0.
    for (const Category& c : kCategories)
        if (!(m & c.half_bit) && (m & c.full_bit))
            if (const uint16_t r = c.to_full(code)) return r;
    return checkchar_half_voice_mark_to_full(code, work);
}

uint16_t checkchar_code_allowed_ranges(uint32_t mask, uint16_t code) {
    // Rejection needs the half-width bit as well as the absent full-width one; a mask with neither
    // symbol bit rejects no symbol. Under 0x1000 code 0x8199 gives 0xFFFF, under 0x1040 it gives
    // 0.
    if (!(mask & CAT_FULL_SYMBOL) && (mask & CAT_HALF_SYMBOL)) {
        if ((code >= 0x8198 && code <= 0x81FC) || (code >= 0x839F && code <= 0x879C)) return 0xFFFF;
        for (uint16_t c : kLoneFullSymbols)
            if (c == code) return 0xFFFF;
    }
    if (!(mask & CAT_FULL_KATAKANA) && (mask & CAT_HALF_KATAKANA))
        for (uint16_t c : kLoneFullKatakana)
            if (c == code) return 0xFFFF;
    return 0;
}

uint16_t checkchar_filter_code(uint16_t code, const RecognitionWork* work) {
    if (Gbk()) return checkchar_filter_code_gbk(code, work);
    const uint32_t m = CheckcharMask(work);
    // Codes without a half-width twin must be caught by this check, since the loop below would
    // return 0 for them and they would pass as unchanged.
    if (const uint16_t r = checkchar_code_allowed_ranges(m, code)) return r;
    for (const Category& c : kCategories)
        if (!(m & c.full_bit) && (m & c.half_bit))
            if (const uint16_t r = c.to_half(code)) return r;
    return 0;
}

uint16_t checkchar_to_half_width(uint16_t code, const RecognitionWork* work) {
    const uint32_t m = CheckcharMask(work);
    if (const uint16_t r = checkchar_code_allowed_ranges(m, code)) return r;
    // Unlike the filter, this narrows even when the full width is allowed too: under mask 0x0082
    // code 0x8254 becomes 0x35, where the filter returns 0.
    for (const Category& c : kCategories)
        if (m & c.half_bit)
            if (const uint16_t r = c.to_half(code)) return r;
    return 0;
}

uint16_t checkchar_to_full_width(uint16_t code, const RecognitionWork* work) {
    const uint32_t m = CheckcharMask(work);
    // Needs only the full-width bit, so it also widens when both widths are allowed. It never
    // returns the rejection value.
    for (const Category& c : kCategories)
        if (m & c.full_bit)
            if (const uint16_t r = c.to_full(code)) return r;
    return 0;
}

uint32_t checkchar_core::counterpart_bits(uint32_t requested) {
    uint32_t bits = 0;
    // Bits outside the pairs, such as kanji, add nothing. A request of 0x0102 (half upper, full
    // digit) yields 0x0004 | 0x0080 = 0x0084; 0x0082 has both digit widths and yields 0.
    for (const WidthPair& p : kCategoryPairs) {
        if ((requested & p.half) && !(requested & p.full)) bits |= p.full;
        if ((requested & p.full) && !(requested & p.half)) bits |= p.half;
    }
    return bits;
}

int checkchar_set_counterpart_mask(int mode) {
    GlobalData* g = global_data_get();
    // Tested before the GBK branch, so a thread without state gets 0 under either code page.
    if (!g) return 0;
    if (Gbk()) return checkchar_set_counterpart_mask_gbk(mode);
    // Derived from the requested categories as they stand now, so a later change to them needs
    // another call. Modes other than 1 clear the earlier value.
    g->twin_categories = mode == 1 ? checkchar_core::counterpart_bits(g->second_category_word) : 0;
    return 1;
}

int checkchar_core::line_max_height(const TextLineNode* line) {
    // Starting from 0 makes an empty line return 0 without touching its character array.
    int best = 0;
    for (int i = 0; i < line->count; ++i) best = std::max<int>(best, line->chars[i].height);
    return best;
}

int checkchar_line_max_height(const TextLineNode* line) {
    return Gbk() ? line_max_char_height_gbk(line) : checkchar_core::line_max_height(line);
}

int checkchar_core::mark_unique_codes(CandidatePair* list, int n) {
    // An entry repeats an earlier code exactly when it repeats a kept one:
    // the kept codes are looked up in a small open-addressed table (0, the
    // code that ends the list, marks an empty slot). Entries move forward
    // only, over entries already read.
    constexpr unsigned kSlots = 256;  // above 3 x HYP_CANDIDATES
    static_assert(kSlots >= 3 * HYP_CANDIDATES);
    uint16_t table[kSlots] = {};
    // Entries beyond the limit are neither read nor written.
    n = std::min(n, HYP_CANDIDATES);  // the table never fills
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t code = list[i].code;
        if (code == 0) break;
        if (code == 0xFFFE) continue;
        // The 32-bit product wraps and its top 8 bits give a slot from 0 to 255. The shift of 24
        // therefore belongs to a table of 256 slots and must change with it.
        unsigned slot = (code * 0x9E3779B1u) >> 24;
        while (table[slot] && table[slot] != code) slot = (slot + 1) % kSlots;
        if (table[slot]) continue;
        table[slot] = code;
        // The first entry with a code is the one kept, along with its other value. Codes 0x41,
        // 0xFFFE, 0x41, 0x42, 0 leave 0x41 and 0x42 in front and return 2.
        list[out++] = list[i];
    }
    // This also overwrites the terminating 0 and whatever followed it, up to n.
    for (int i = out; i < n; ++i) list[i] = CandidatePair{0, 0xFFFF};
    return out;
}

int checkchar_mark_unique_codes(CandidatePair* list, int n) {
    // Clamped here so that the GBK form gets the same limit as the shared core.
    if (n > HYP_CANDIDATES) n = HYP_CANDIDATES;
    return Gbk() ? checkchar_mark_unique_codes_gbk(list, n) : checkchar_core::mark_unique_codes(list, n);
}

int checkchar_mark_unique_codes_line(CandidatePair* list, int n) { return checkchar_mark_unique_codes(list, n); }

int checkchar_core::box_relation(const int16_t* a, const int16_t* b, int kind, float limit) {
    // Edges are inclusive, hence the + 1. The subtraction is done in int, so even extreme 16-bit
    // coordinates do not overflow.
    const int bw = b[2] - b[0] + 1, bh = b[3] - b[1] + 1;
    // The ratio is a over b, so swapping the boxes changes the answer: widths 20 and 40 give 0.5
    // one way and 2.0 the other. A zero extent of b gives ratio 0, which meets any non-negative
    // limit.
    const float rw = bw ? static_cast<float>(a[2] - a[0] + 1) / static_cast<float>(bw) : 0.0f;
    const float rh = bh ? static_cast<float>(a[3] - a[1] + 1) / static_cast<float>(bh) : 0.0f;
    switch (kind) {
        case 0: return rh <= limit && rw <= limit;
        case 1: return rw <= limit;
        case 2: return rh <= limit;
        default: return 0;
    }
}

int checkchar_box_relation(const int16_t* a, const int16_t* b, int kind, int unused, float limit) {
    return Gbk() ? checkchar_box_relation_gbk(a, b, kind, unused, limit) : checkchar_core::box_relation(a, b, kind, limit);
}

// The special range takes in 0xFFFE, which the list compaction drops, and 0xFFFF, the rejection
// value of the mask operations. Code 0 is not included.
int is_break_or_special_code(uint16_t code) { return (code >= 10 && code <= 12) || code >= 0xFFFD; }
