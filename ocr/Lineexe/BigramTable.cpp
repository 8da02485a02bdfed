/*
 * Loads character-pair probabilities from files into a forward and a backward table, then uses
 * them to reorder recognised candidates and to decide whether a text reads better horizontally or
 * vertically. Loading sorts entries and successors by code, and every lookup depends on that order
 * through binary search. The init export fills the two global slots and the end export empties
 * them; the scoring functions just read them. Without a forward table rescoring leaves a line
 * unchanged. The direction choice runs the text driver twice over shared engine state, which it
 * saves first and puts back afterwards.
 */
#include "ocr/Lineexe/BigramTable.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Lineexe/BigramUtils.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/MemoryProbe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Both slots own their tables, and init or end may free them, so no pointer into a table may be
// kept across those calls. The forward table is asked with the left character first, the backward
// table with the right one first.
BigramTable* bigram_forward_table = nullptr;
BigramTable* bigram_backward_table = nullptr;

namespace {

constexpr uint32_t kNoMemory = 0x20001;
constexpr uint32_t kMissing = 0x20002;
constexpr uint32_t kCannotOpen = 0x20004;
constexpr uint32_t kReadError = 0x20005;
constexpr uint32_t kBadHeader = 0x20006;
constexpr uint32_t kNotAllowed = 0x2000E;
constexpr uint32_t kNoCodePage = 0x20015;

// Closes the file on every return path of the loader.
struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f) std::fclose(f);
    }
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before shifting, so a set top bit is no signed overflow. The
// bytes 60 79 FE FF (hex) give -100000.
int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// The files store natural logarithms times 100000: 0 gives 1, and -100000 gives exp(-1), about
// 0.368.
double Probability(int32_t v) { return std::exp(v / 100000.0); }
// Codes are converted while loading, under the code page in force at that time. A later change of
// code_page_bits does not reach a table already loaded.
uint16_t FileCode(uint16_t code) { return (code_page_bits & kCodePageShiftJis) ? jis_to_sjis(code) : code; }

void EmptySlots() {
    bigram_free_table(bigram_forward_table);
    bigram_free_table(bigram_backward_table);
    bigram_forward_table = nullptr;
    bigram_backward_table = nullptr;
}

// Just the key's code matters to the comparison. Null means that the table has no entry for the
// character.
const BigramEntry* FindEntry(const BigramTable* table, uint16_t code) {
    const BigramEntry key{code, 0, 0, nullptr};
    return static_cast<const BigramEntry*>(
        std::bsearch(&key, table->entries, table->entry_count, sizeof(BigramEntry), bigram_compare_codes));
}

}  // namespace

// Serves both entries and successors, for sorting and for searching, so the code must stay the
// first field of both structures.
int bigram_compare_codes(const void* a, const void* b) { return bigram_code_cmp(a, b); }

// Also takes a half-built table: the entries are zeroed when allocated, so those not yet read have
// null successors.
void bigram_free_table(BigramTable* table) {
    if (!table) return;
    for (uint16_t i = 0; table->entries && i < table->entry_count; ++i) OCR_FREE(table->entries[i].successors);
    OCR_FREE(table->entries);
    OCR_FREE(table);
}

// Reads a 22-byte header (4-byte word, 8-byte tag, 2-byte entry count, two 4-byte probabilities),
// then per entry 8 bytes (code, probability, successor count) followed by that many 6-byte
// successors. The caller owns the returned table; null comes with a code in *error.
BigramTable* bigram_load_table(const char* path, uint32_t* error) {
    *error = 0;
    File file;
    file.f = path ? std::fopen(path, "rb") : nullptr;
    if (!file.f) {
        *error = kCannotOpen;
        return nullptr;
    }
    uint8_t header[22];
    if (std::fread(header, 1, sizeof header, file.f) != sizeof header) {
        *error = std::ferror(file.f) ? kReadError : kBadHeader;
        return nullptr;
    }
    // Seven of the tag's eight bytes are compared; the eighth may vary and is kept in version_tag.
    if (std::memcmp(header + 4, "bpr_ver", 7) != 0) {
        *error = kBadHeader;
        return nullptr;
    }
    auto* table = static_cast<BigramTable*>(OCR_CALLOC(1, sizeof(BigramTable)));
    const uint16_t n = Le16(header + 12);
    // At least one element is requested, so that a null result means lack of memory and not an
    // empty table.
    if (table) table->entries = static_cast<BigramEntry*>(OCR_CALLOC(n ? n : 1, sizeof(BigramEntry)));
    if (!table || !table->entries) {
        bigram_free_table(table);
        *error = kNoMemory;
        return nullptr;
    }
    table->header_word = static_cast<uint32_t>(Le32(header));
    std::memcpy(table->version_tag, header + 4, 8);
    // Set before any entry is read, so that a failure midway frees the successors of all entries
    // read so far.
    table->entry_count = n;
    table->header_probability[0] = Probability(Le32(header + 14));
    table->header_probability[1] = Probability(Le32(header + 18));
    auto fail = [&](uint32_t code) {
        bigram_free_table(table);
        *error = code;
        return nullptr;
    };
    for (uint16_t i = 0; i < n; ++i) {
        uint8_t head[8];
        // A file that ends inside the entries counts as a read error, unlike a short header, which
        // is a bad header unless the stream reports an error.
        if (std::fread(head, 1, sizeof head, file.f) != sizeof head) return fail(kReadError);
        BigramEntry& e = table->entries[i];
        e.code = FileCode(Le16(head));
        e.probability = Probability(Le32(head + 2));
        const uint16_t m = Le16(head + 6);
        e.successors = static_cast<BigramSuccessor*>(OCR_CALLOC(m ? m : 1, sizeof(BigramSuccessor)));
        if (!e.successors) return fail(kNoMemory);
        e.successor_count = m;
        for (uint16_t k = 0; k < m; ++k) {
            uint8_t rec[6];
            if (std::fread(rec, 1, sizeof rec, file.f) != sizeof rec) return fail(kReadError);
            e.successors[k].code = FileCode(Le16(rec));
            e.successors[k].probability = Probability(Le32(rec + 2));
        }
        // Sorted after the code conversion, since converted codes need not keep the file's order.
        std::qsort(e.successors, m, sizeof(BigramSuccessor), bigram_compare_codes);
    }
    // Whole entries move, each taking its successor pointer along.
    std::qsort(table->entries, n, sizeof(BigramEntry), bigram_compare_codes);
    return table;
}

// The code page decides which paths are legal: Shift-JIS needs the forward one alone, EUC-KR needs
// both, GBK and Big5 accept none and return 0 without touching the slots, and ASCII takes either,
// both or neither. The bits are tested in this order, so the first match wins if several are set.
OCR_EXPORT uint32_t yobl_ocr_init_bigram(const char* forward_path, const char* backward_path, uint32_t reserved) {
    const uint32_t page = code_page_bits;
    if (page & kCodePageShiftJis) {
        if (!forward_path) return kMissing;
        if (backward_path || reserved) return kNotAllowed;
    } else if (page & (kCodePageGbk | kCodePageBig5)) {
        return forward_path || backward_path || reserved ? kNotAllowed : 0;
    } else if (page & kCodePageEucKr) {
        if (!forward_path || !backward_path) return kMissing;
        if (reserved) return kNotAllowed;
    } else if (!(page & kCodePageAscii)) {
        return kNoCodePage;
    }
    const char* paths[2] = {forward_path, backward_path};
    BigramTable** slots[2] = {&bigram_forward_table, &bigram_backward_table};
    for (int i = 0; i < 2; ++i) {
        if (!paths[i]) continue;
        // With the largest length the probe runs up to the terminator, so the whole path must be
        // readable.
        if (plat::IsBadStringPtrA(paths[i], ~plat::UINT_PTR{0})) {
            EmptySlots();
            return kNotAllowed;
        }
        if (*slots[i]) EmptySlots();
        uint32_t error = 0;
        BigramTable* table = bigram_load_table(paths[i], &error);
        // A failed load empties both slots, so a forward table loaded just before is dropped too.
        if (!table) {
            EmptySlots();
            return error;
        }
        *slots[i] = table;
    }
    return 0;
}

// May be called repeatedly or without a prior init, since emptied slots are null.
OCR_EXPORT int yobl_ocr_end_bigram() {
    EmptySlots();
    return 0;
}

// Returns -1 without a table and 0 for an unknown character or pair. Callers that test for > 0
// treat both as no evidence.
double bigram_pair_probability(uint16_t first, uint16_t second, const BigramTable* table) {
    if (!table) return -1.0;
    const BigramEntry* e = FindEntry(table, first);
    if (!e) return 0;
    const BigramSuccessor key{second, 0};
    const auto* s = static_cast<const BigramSuccessor*>(
        std::bsearch(&key, e->successors, e->successor_count, sizeof(BigramSuccessor), bigram_compare_codes));
    return s ? s->probability : 0;
}

double bigram_forward_pair_probability(uint16_t first, uint16_t second) {
    return bigram_pair_probability(first, second, bigram_forward_table);
}
double bigram_backward_pair_probability(uint16_t first, uint16_t second) {
    return bigram_pair_probability(first, second, bigram_backward_table);
}

double bigram_unigram_probability(uint16_t code, const BigramTable* table) {
    if (!table) return -1.0;
    const BigramEntry* e = FindEntry(table, code);
    return e ? e->probability : 0;
}
double bigram_forward_unigram_probability(uint16_t code) { return bigram_unigram_probability(code, bigram_forward_table); }
double bigram_backward_unigram_probability(uint16_t code) {
    return bigram_unigram_probability(code, bigram_backward_table);
}

// Goes from left to right and may promote one of candidates 1 to 4 to the front, so each character
// needs at least five candidate slots. The left neighbour is seen after its own promotion, the
// right one before it.
int bigram_rescore_line(OcrResultSet* set) {
    if (!bigram_forward_table || !set || !set->chars || set->char_count == 0) return 0;
    OcrCharResult* c = set->chars;
    const uint32_t n = set->char_count;
    double prevU = 0;
    double curU = bigram_forward_unigram_probability(c[0].candidates[0].code);
    for (uint32_t i = 0; i < n; ++i) {
        OcrCandidate* p = c[i].candidates;
        const double nextU = i + 1 < n ? bigram_forward_unigram_probability(c[i + 1].candidates[0].code) : 0;
        double fwd = 0, bwd = 0;
        // A neighbour counts as evidence only if it is common enough and was itself recognised
        // closely. The index test comes first and keeps c[i - 1] in range.
        if (i > 0 && prevU > 0.01 && c[i - 1].candidates[0].distance < 1100)
            fwd = bigram_forward_pair_probability(c[i - 1].candidates[0].code, p[0].code);
        if (i + 1 < n && nextU > 0.01 && c[i + 1].candidates[0].distance < 1100)
            bwd = bigram_backward_pair_probability(c[i + 1].candidates[0].code, p[0].code);
        const double d0 = p[0].distance;
        int chosen = 0;
        // Ends the walk at the first candidate clearly farther than the top: 950 against 1000
        // gives 0.95 and goes on, 900 against 1000 gives 0.9 and stops. The zero test avoids a
        // division by zero.
        auto stops = [&](int k) { return p[k].distance == 0 || d0 / p[k].distance < 0.91; };
        if (fwd > 0 || bwd > 0) {
            // Zero is what the top candidate would score by the same formula, so a replacement has
            // to beat it strictly.
            double best = 0;
            for (int k = 1; k <= 4 && !stops(k); ++k) {
                const double u = bigram_forward_unigram_probability(p[k].code);
                if (!(u > 0.003)) continue;
                // The distance term penalises farther candidates, the pair terms can outweigh it.
                // With d0 = 950 and a distance of 1000 it is about -0.026; a forward probability
                // rising from 0.1 to 0.4 adds 0.07 * 0.3 / 0.5 = 0.042, so the score is about
                // 0.016 and the candidate wins.
                double score = (d0 - p[k].distance) / (d0 + p[k].distance);
                if (fwd > 0) {
                    // fwd > 0 implies a loaded table, so q is not -1 and the divisor stays
                    // positive.
                    const double q = bigram_forward_pair_probability(c[i - 1].candidates[0].code, p[k].code);
                    score += 0.07 * (q - fwd) / (q + fwd);
                }
                if (bwd > 0) {
                    const double q = bigram_backward_pair_probability(c[i + 1].candidates[0].code, p[k].code);
                    score += 0.06 * (q - bwd) / (q + bwd);
                }
                if (score > best) {
                    best = score;
                    chosen = k;
                    curU = u;
                }
            }
        } else if (curU <= 0.003) {
            for (int k = 1; k <= 4 && !stops(k); ++k) {
                const double u = bigram_forward_unigram_probability(p[k].code);
                if (u > 0.003) {
                    chosen = k;
                    curU = u;
                    break;
                }
            }
        }
        if (chosen > 0) {
            const OcrCandidate promoted = p[chosen];
            // The others keep their order: promoting index 2 turns A B C D into C A B D. Distances
            // move with their candidates, so the list may no longer ascend.
            std::memmove(p + 1, p, sizeof(OcrCandidate) * chosen);
            p[0] = promoted;
        }
        // curU already belongs to the promoted character, so the next step judges its left
        // neighbour by what now stands in front.
        prevU = curU;
        curU = nextU;
    }
    return 0;
}

// Averages the forward probability over adjacent codes. A line break, and the codes 0xFFFD and
// 0xFFFF, enter the sequence as 0x8140; the skipped codes leave their neighbours adjacent. Thus A,
// 32, B, 10, C becomes A, B, 0x8140, C: three characters, one break, three pairs.
double bigram_score_codes(const OcrCharResult* chars, uint32_t count, int* breaks, int* char_count) {
    *breaks = 0;
    *char_count = 0;
    std::vector<uint16_t> seq;
    seq.reserve(count);
    for (uint32_t i = 0; chars && i < count; ++i) {
        const uint16_t code = chars[i].candidates[0].code;
        if (code == 10) {
            seq.push_back(0x8140);
            ++*breaks;
        } else if (code == 0xFFFD || code == 0xFFFF) {
            seq.push_back(0x8140);
        } else if (code == 11 || code == 12 || code == 32 || code == 0x8140 || code == 0xFFFE) {
            continue;
        } else {
            seq.push_back(code);
            ++*char_count;
        }
    }
    // Fewer than two codes form no pair, and the division below would have a zero divisor.
    if (seq.size() < 2) return 0;
    double sum = 0;
    // Without a forward table each pair adds -1, so any two texts with pairs average -1 and tie.
    for (size_t i = 0; i + 1 < seq.size(); ++i) sum += bigram_forward_pair_probability(seq[i], seq[i + 1]);
    return sum / static_cast<double>(seq.size() - 1);
}

// Returns 1 to pick run b, 2 to pick run a, and -1 with *error set when a run failed. A status
// whose low half is 8 is no failure: that run merely loses.
int bigram_decide_direction(uint32_t status_a, int chars_a, int breaks_a, double score_a, uint32_t status_b,
                            int chars_b, int breaks_b, double score_b, uint32_t* error) {
    *error = 0;
    const bool limit_a = (status_a & 0xFFFF) == 8, limit_b = (status_b & 0xFFFF) == 8;
    if (status_a && !limit_a) {
        *error = status_a;
        return -1;
    }
    if (status_b && !limit_b) {
        *error = status_b;
        return -1;
    }
    if (limit_a) return 1;  // also when both reached a limit
    if (limit_b) return 2;
    const int lo = chars_a < chars_b ? chars_a : chars_b, hi = chars_a < chars_b ? chars_b : chars_a;
    // The zero tests come first and protect the division. Beyond a ratio of 3.25 the run with more
    // characters wins: 40 against 10 is decided here, 30 against 10 goes on to the breaks and
    // scores.
    if (chars_a == 0 || chars_b == 0 || static_cast<double>(hi) / lo > 3.25) return chars_b >= chars_a ? 1 : 2;
    // A run without line breaks is preferred, b being asked first; equal scores below also go to
    // b.
    if (breaks_b == 0) return 1;
    if (breaks_a == 0) return 2;
    return score_a > score_b ? 2 : 1;
}

// The driver must run first, because its counts size the array that take_pending_result fills. A
// driver status returns before *set is written, so callers should pass an empty set. On success
// the caller owns set->chars.
uint32_t bigram_score_text(const TextDriverArgs& args, double* score, int* breaks, int* chars, OcrResultSet* set,
                           OcrTextCounts* counts) {
    *score = 0;
    *breaks = 0;
    *chars = 0;
    TextDriverArgs run = args;
    run.counts = counts;
    if (const uint32_t r = run_text_driver(run)) return r;
    *set = {};
    set->char_count = OcrCountChars(*counts);
    set->chars = static_cast<OcrCharResult*>(OCR_CALLOC(set->char_count ? set->char_count : 1, sizeof(OcrCharResult)));
    if (!set->chars) return 1;
    // The set is cleared after the free, so that the caller is not left with a dangling array.
    if (const uint32_t r = take_pending_result(set)) {
        OCR_FREE(set->chars);
        *set = {};
        return r;
    }
    *score = bigram_score_codes(set->chars, set->char_count, breaks, chars);
    return 0;
}

// Recognises the text vertically, then horizontally, and returns 1 for horizontal, 2 for vertical
// or -1 on error. If the horizontal run fails, a vertical result already taken stays allocated in
// *vertical.
int bigram_choose_direction(const TextDriverArgs& args, OcrResultSet* horizontal, OcrTextCounts* horizontal_counts,
                            OcrResultSet* vertical, OcrTextCounts* vertical_counts, uint32_t* error,
                            RecognitionWork* work) {
    *error = 0;
    GlobalData* g = work ? work->global : global_data_get();
    if (!g) {
        *error = 0x10001;
        return -1;
    }
    // Taken before the nested runs and put back on every path after them, so the caller's engine
    // state survives.
    const int16_t saved_flags = g->dictionary_flags;
    const uint8_t saved_mode = g->text_mode;
    const uint32_t saved_word = g->category_word;
    auto restore = [&] {
        g->dictionary_flags = saved_flags;
        g->text_mode = saved_mode;
        g->category_word = saved_word;
    };
    // The caller's words: the nested driver inverts bit 0x01000000 itself.
    TextDriverArgs run = args;
    run.allow_horizontal_in_vertical = 0;
    double score_a = 0, score_b = 0;
    int breaks_a = 0, breaks_b = 0, chars_a = 0, chars_b = 0;
    // Just the low byte selects the direction: 0x302 becomes 0x301 for this run and 0x300 for the
    // next.
    run.mode = (args.mode & ~0xFFu) | 1;
    const uint32_t status_a = bigram_score_text(run, &score_a, &breaks_a, &chars_a, vertical, vertical_counts);
    // A vertical run that reached its limit does not end the choice; the horizontal run still
    // follows and is picked unless it fails.
    if (status_a && (status_a & 0xFFFF) != 8) {
        restore();
        *error = status_a;
        return -1;
    }
    run.mode = args.mode & ~0xFFu;
    const uint32_t status_b = bigram_score_text(run, &score_b, &breaks_b, &chars_b, horizontal, horizontal_counts);
    restore();
    // Vertical is passed as run a and horizontal as run b, which gives the results 1 and 2 their
    // meaning.
    return bigram_decide_direction(status_a, chars_a, breaks_a, score_a, status_b, chars_b, breaks_b, score_b, error);
}
