/*
 * Converts character codes between ASCII and their full-width forms and decides which width the
 * allowed categories leave to a character. Each decision looks up the twin first, takes the two
 * category bits from the ASCII member of the pair and tests them against the category word reached
 * through the work record; 0 tells the caller to keep its code. Without a work record or global
 * data that word is 0 and nothing is converted. Apart from this stand the counterpart mask, which
 * is written to the shared global data, and helpers for candidate lists and box sizes.
 */
#include "ocr/Lineexe/CheckcharGbk.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/GlobalData.h"

#include <algorithm>

int checkchar_set_counterpart_mask_gbk(int mode) {
    GlobalData* g = global_data_get();
    if (!g) return 0;
    // Any mode but 1 clears the mask, so bits from an earlier call do not linger.
    g->twin_categories = mode == 1 ? checkchar_core::counterpart_bits(g->second_category_word) : 0;
    return 1;
}

namespace {

constexpr uint16_t kFullDollar = 0xA1E7, kFullTilde = 0xA1AB;

uint32_t CheckcharGbkMask(const RecognitionWork* work) { return work && work->global ? work->global->category_word : 0; }

// The half- and full-width bits of the category of a printable ASCII code.
struct Widths {
    uint32_t half, full;
};
Widths CategoryOf(uint16_t ascii) {
    if (ascii >= '0' && ascii <= '9') return {CAT_HALF_DIGIT, CAT_FULL_DIGIT};
    if (ascii >= 'A' && ascii <= 'Z') return {CAT_HALF_UPPER, CAT_FULL_UPPER};
    if (ascii >= 'a' && ascii <= 'z') return {CAT_HALF_LOWER, CAT_FULL_LOWER};
    return {CAT_HALF_SYMBOL, CAT_FULL_SYMBOL};
}

}  // namespace

uint16_t checkchar_half_to_full_gbk(uint16_t code) {
    if (code < 0x21 || code > 0x7E) return 0;
    // $ and ~ must be caught before the offset below, which would turn $ into 0xA3A4 and ~ into
    // 0xA3FE.
    if (code == '$') return kFullDollar;
    if (code == '~') return kFullTilde;
    // Both rows run in the same order: A is 0x41, 0x20 past the start, and gives 0xA3C1.
    return static_cast<uint16_t>(0xA3A1 + (code - 0x21));
}

uint16_t checkchar_full_to_half_gbk(uint16_t code) {
    if (code == kFullDollar) return '$';
    if (code == kFullTilde) return '~';
    // 0xA3A4 is the yen sign and 0xA3FE the overline: no ASCII twin.
    if (code < 0xA3A1 || code > 0xA3FD || code == 0xA3A4) return 0;
    return static_cast<uint16_t>(0x21 + (code - 0xA3A1));
}

uint16_t checkchar_widen_code_gbk(uint16_t code, const RecognitionWork* work) {
    const uint16_t full = checkchar_half_to_full_gbk(code);
    if (!full) return 0;
    const uint32_t m = CheckcharGbkMask(work);
    const Widths w = CategoryOf(code);
    // A code whose two widths are both allowed is left as it is.
    return (!(m & w.half) && (m & w.full)) ? full : 0;
}

namespace {

// A full-width symbol of the symbol rows that has no half-width form.
bool SymbolWithoutHalfTwin(uint16_t code) {
    // The range starts at 0xA1A2, so the ideographic space 0xA1A1 is never reported.
    return ((code >= 0xA1A2 && code <= 0xA1FE) || (code >= 0xA3A1 && code <= 0xA3FE)) && !checkchar_full_to_half_gbk(code);
}

}  // namespace

uint16_t checkchar_filter_code_gbk(uint16_t code, const RecognitionWork* work) {
    const uint32_t m = CheckcharGbkMask(work);
    const uint16_t half = checkchar_full_to_half_gbk(code);
    if (!half) return (SymbolWithoutHalfTwin(code) && !(m & CAT_FULL_SYMBOL) && (m & CAT_HALF_SYMBOL)) ? 0xFFFF : 0;
    const Widths w = CategoryOf(half);
    return (!(m & w.full) && (m & w.half)) ? half : 0;
}

uint16_t checkchar_to_half_width_gbk(uint16_t code, const RecognitionWork* work) {
    const uint32_t m = CheckcharGbkMask(work);
    const uint16_t half = checkchar_full_to_half_gbk(code);
    if (!half) return (SymbolWithoutHalfTwin(code) && !(m & CAT_FULL_SYMBOL) && (m & CAT_HALF_SYMBOL)) ? 0xFFFF : 0;
    // The full-width bit is not asked, unlike in the filter above: the caller has already found
    // the cell narrow.
    return (m & CategoryOf(half).half) ? half : 0;
}

uint16_t checkchar_to_full_width_gbk(uint16_t code, const RecognitionWork* work) {
    const uint16_t full = checkchar_half_to_full_gbk(code);
    return full && (CheckcharGbkMask(work) & CategoryOf(code).full) ? full : 0;
}
int16_t line_max_char_height_gbk(const TextLineNode* line) {
    int16_t best = 0;
    if (!line || !line->chars) return best;
    for (int i = 0; i < line->count; ++i) best = std::max(best, line->chars[i].height);
    return best;
}

int checkchar_mark_unique_codes_gbk(CandidatePair* list, int n) {
    // Any length the line records hold: the keep marks live on the stack.
    n = std::clamp(n, 0, HYP_CANDIDATES);
    bool keep[HYP_CANDIDATES];
    std::fill(keep, keep + n, true);
    int kept = 0;
    for (int i = 0; i < n && kept < n; ++i) {
        const uint16_t code = list[i].code;
        // A code 0 ends the list, so entries after it are dropped even when their codes are new.
        if (code == 0) {
            std::fill(keep + i, keep + n, false);
            break;
        }
        bool drop = code == 0xFFFE;
        // The earliest entry of a code stays, with its own distance. Codes 5, 0xFFFE, 5, 7, 0, 9
        // leave 5 and 7, and 2 is returned.
        for (int j = 0; j < i && !drop; ++j) drop = keep[j] && list[j].code == code;
        keep[i] = !drop;
        if (!drop) ++kept;
    }
    int out = 0;
    // Packing in place works because out never passes i.
    for (int i = 0; i < n; ++i)
        if (keep[i]) list[out++] = list[i];
    for (int i = out; i < n; ++i) list[i] = CandidatePair{0, 3000};
    return out;
}

int checkchar_box_relation_gbk(const int16_t* a, const int16_t* b, int kind, int, float limit) {
    // Widths and heights as unsigned values: a box whose corners are swapped
    // gives a huge size, never a negative ratio.
    const auto size = [](int16_t lo, int16_t hi) { return static_cast<uint32_t>(hi - lo + 1); };
    const uint32_t aw = size(a[0], a[2]), ah = size(a[1], a[3]), bw = size(b[0], b[2]), bh = size(b[1], b[3]);
    // The ratio runs one way: a 20 wide against b 10 wide gives 2.0 and fails a limit of 1.5,
    // while a much smaller a passes.
    const float wr = bw ? static_cast<float>(aw) / static_cast<float>(bw) : 0.0f;
    const float hr = bh ? static_cast<float>(ah) / static_cast<float>(bh) : 0.0f;
    switch (kind) {
        case 0: return limit >= wr && limit >= hr ? 1 : 0;
        case 1: return limit >= wr ? 1 : 0;
        case 2: return limit >= hr ? 1 : 0;
        default: return 0;
    }
}
