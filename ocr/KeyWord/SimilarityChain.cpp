/*
 * Matches the characters read from an image area against a pattern or an item text, given as
 * positions with permitted codes. The two entry points at the end build the code sets, read the
 * area, then share one path: a similarity table of positions by characters, longest rising chains
 * through it from both ends, one answer column per chain, three filter steps and the
 * correspondence table. Calls depend on earlier output, so their order is fixed. One holder object
 * owns the intermediate arrays and releases them on whichever return is taken.
 */
#include "ocr/KeyWord/SimilarityChain.h"

#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// The three tables with every usable cell a chain of one.
bool ChainStart(double* const* similarity, int32_t P, int32_t N, ChainTables* t) {
    t->length = ltc_MakeGrid(P, N);
    t->prev_pos = ltc_MakeGrid(P, N);
    t->prev_char = ltc_MakeGrid(P, N);
    if (!t->length || !t->prev_pos || !t->prev_char) {
        // Frees whichever grids were made and resets the struct, so a failed start leaves nothing
        // for the caller to release.
        vda_free_chain_tables(t, P);
        return false;
    }
    for (int32_t j = 0; j < P; ++j)
        for (int32_t k = 0; k < N; ++k) {
            // Every usable cell starts as a chain of length 1 without a link. Length 0 marks an
            // unusable cell, which the later passes skip both as a start and as a link target.
            t->length[j][k] = similarity[j][k] >= kChainUsable ? 1 : 0;
            t->prev_pos[j][k] = t->prev_char[j][k] = -1;
        }
    return true;
}

// Hands the three grids to the caller, who then owns them and frees them with the same P. Called
// on an empty struct it sets the outputs to null, which covers the early returns.
void ChainOut(ChainTables* t, int32_t*** length_out, int32_t*** prev_pos_out, int32_t*** prev_char_out) {
    *length_out = t->length;
    *prev_pos_out = t->prev_pos;
    *prev_char_out = t->prev_char;
}

// Links cell (j, k) to the best usable cell (p, c) of the range.
void ChainLink(ChainTables* t, int32_t j, int32_t k, int32_t p, int32_t c, bool larger_sum, int32_t* best,
               int32_t* best_sum) {
    const int32_t l = t->length[p][c];
    if (l <= 0) return;
    // A longer chain wins; among equal lengths the index sum picks the nearer cell, the larger sum
    // looking back and the smaller looking ahead. For cell (3, 3), candidates (2, 0) and (1, 2) of
    // equal length have sums 2 and 3, so the forward pass links (1, 2). With equal sums too, the
    // first one visited stays.
    const bool better = l > *best || (l == *best && (larger_sum ? p + c > *best_sum : p + c < *best_sum));
    if (!better) return;
    *best = l;
    *best_sum = p + c;
    t->prev_pos[j][k] = p;
    t->prev_char[j][k] = c;
}

}  // namespace

// P must be the row count the grids were made with. Clearing the struct afterwards keeps a later
// release from seeing the old pointers.
void vda_free_chain_tables(ChainTables* t, int32_t P) {
    ltc_FreeGrid(t->length, P);
    ltc_FreeGrid(t->prev_pos, P);
    ltc_FreeGrid(t->prev_char, P);
    *t = ChainTables{};
}

// Forward pass: a cell's length is the longest chain ending there, with position and character
// both strictly rising and gaps allowed in either. With only (0, 0), (1, 1) and (2, 2) usable, the
// lengths are 1, 2 and 3 and the links lead from (2, 2) back to (0, 0).
int vda_d1dc_E3(double* const* similarity, int32_t P, int32_t N, int32_t*** length_out, int32_t*** prev_pos_out,
                int32_t*** prev_char_out) {
    ChainTables t{};
    ChainOut(&t, length_out, prev_pos_out, prev_char_out);
    if (P <= 0 || N <= 0) return 0;
    if (!ChainStart(similarity, P, N, &t)) return kAnswerNoMemory;
    // Predecessors lie at a smaller k, so their lengths are final before column k is worked. Row 0
    // and column 0 have no predecessor and keep the values from the start step.
    for (int32_t k = 1; k < N; ++k)
        for (int32_t j = 1; j < P; ++j) {
            if (t.length[j][k] <= 0) continue;
            int32_t best = 0, sum = 0;
            for (int32_t p = j - 1; p >= 0; --p)
                for (int32_t c = k - 1; c >= 0; --c) ChainLink(&t, j, k, p, c, true, &best, &sum);
            t.length[j][k] = best + 1;
        }
    ChainOut(&t, length_out, prev_pos_out, prev_char_out);
    return 0;
}

// Mirror of the forward pass: the length counts the longest chain beginning at the cell, and the
// prev grids here hold the following position and character, not the preceding ones.
int vda_d1dc_E3r(double* const* similarity, int32_t P, int32_t N, int32_t*** length_out, int32_t*** prev_pos_out,
                 int32_t*** prev_char_out) {
    ChainTables t{};
    ChainOut(&t, length_out, prev_pos_out, prev_char_out);
    if (P <= 0 || N <= 0) return 0;
    if (!ChainStart(similarity, P, N, &t)) return kAnswerNoMemory;
    // Runs from high k to low so that successors are final first; the last row and column have
    // none and are left as they are.
    for (int32_t k = N - 2; k >= 0; --k)
        for (int32_t j = P - 2; j >= 0; --j) {
            if (t.length[j][k] <= 0) continue;
            int32_t best = 0, sum = 0;
            for (int32_t p = j + 1; p < P; ++p)
                for (int32_t c = k + 1; c < N; ++c) ChainLink(&t, j, k, p, c, false, &best, &sum);
            t.length[j][k] = best + 1;
        }
    ChainOut(&t, length_out, prev_pos_out, prev_char_out);
    return 0;
}

// Turns chains into answers. A usable cell no other cell links to is the open end of a chain;
// walking its links fills one column with the character index for each position, or -1 where the
// chain skips the position. Chains sharing a part still get a column each, and a chain found in
// both directions appears twice: a single usable cell in a 1 by 1 table gives two equal columns.
int vda_ans4fr(int32_t P, int32_t N, const ChainTables& forward, const ChainTables& backward, AnswerMatrix* matrix_out,
               int32_t* answers_out) {
    *matrix_out = nullptr;
    *answers_out = 0;
    if (P <= 0 || N <= 0 || !forward.length || !backward.length) return 0;
    int32_t** fmark = ltc_MakeGrid(P, N);
    int32_t** bmark = ltc_MakeGrid(P, N);
    const auto release = [&] {
        ltc_FreeGrid(fmark, P);
        ltc_FreeGrid(bmark, P);
    };
    if (!fmark || !bmark) {
        release();
        return kAnswerNoMemory;
    }
    for (int32_t j = 0; j < P; ++j)
        for (int32_t k = 0; k < N; ++k) {
            fmark[j][k] = forward.length[j][k] > 0;
            bmark[j][k] = backward.length[j][k] > 0;
        }
    // Needs its own loop after the marks are set: backward links point to later rows, and setting
    // marks in the same pass would turn a cleared one on again.
    for (int32_t j = 0; j < P; ++j)
        for (int32_t k = 0; k < N; ++k) {
            if (forward.prev_pos[j][k] >= 0) fmark[forward.prev_pos[j][k]][forward.prev_char[j][k]] = 0;
            if (backward.prev_pos[j][k] >= 0) bmark[backward.prev_pos[j][k]][backward.prev_char[j][k]] = 0;
        }
    // The marks fix the column count before the matrix is allocated; the walks below use the same
    // marks, so they fill exactly that many columns.
    int32_t answers = 0;
    for (int32_t j = 0; j < P; ++j)
        for (int32_t k = 0; k < N; ++k) answers += fmark[j][k] + bmark[j][k];
    if (answers == 0) {
        release();
        return 0;
    }
    AnswerMatrix matrix = make_answer_matrix(P, answers);
    if (!matrix) {
        release();
        return kAnswerNoMemory;
    }
    for (int32_t j = 0; j < P; ++j)
        for (int32_t a = 0; a < answers; ++a) matrix[j][a] = -1;
    int32_t column = 0;
    const auto walk = [&](int32_t** marks, const ChainTables& t) {
        for (int32_t k = 0; k < N; ++k)
            for (int32_t j = 0; j < P; ++j) {
                if (!marks[j][k]) continue;
                for (int32_t p = j, c = k; p >= 0 && c >= 0;) {
                    matrix[p][column] = c;
                    // The next position is read before c changes, since both link grids must be
                    // indexed with the current cell. A link of -1 ends the walk.
                    const int32_t np = t.prev_pos[p][c];
                    c = t.prev_char[p][c];
                    p = np;
                }
                ++column;
            }
    };
    // Forward answers take the first columns and backward answers follow, as both walks advance
    // the same column counter.
    walk(fmark, forward);
    walk(bmark, backward);
    release();
    *matrix_out = matrix;
    *answers_out = answers;
    return 0;
}

namespace {

constexpr int kChainSoftFailure = 0x20008;

// The soft failure does not stop the work: its result is used like a success. Any other nonzero
// code ends the matching.
bool ChainOk(int rc) { return rc == 0 || rc == kChainSoftFailure; }

uint16_t ChainClamp(uint16_t v, uint16_t lo, uint16_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// x from the box, y from the outer box.
OcrBox ChainRect(const DocChar& c) { return OcrBox{c.box.x1, c.extent_box.y1, c.box.x2, c.extent_box.y2}; }

// Edges are inclusive, so boxes sharing just one border coordinate count as touching.
bool ChainIntersects(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 && a.y1 <= b.y2 && a.x2 >= b.x1 && a.y2 >= b.y1;
}

// The first-reading character nearest to g's centre among those holding it,
// else among those touching g; null for none.
const DocChar* ChainFirstMatch(const OcrBox& g, DocChar* const* first, int32_t count) {
    const int32_t gx = (g.x1 + g.x2) / 2, gy = (g.y1 + g.y2) / 2;
    // The second pass runs only if no box holds the centre, so a containing character wins over a
    // merely touching one even when the latter's centre is nearer. Equal distances keep the
    // earlier entry.
    for (int pass = 0; pass < 2; ++pass) {
        const DocChar* best = nullptr;
        int64_t best_d = 0;
        for (int32_t i = 0; i < count; ++i) {
            const DocChar* f = first[i];
            if (!f) continue;
            const OcrBox r = ChainRect(*f);
            const bool in = pass == 0 ? gx >= r.x1 && gx <= r.x2 && gy >= r.y1 && gy <= r.y2 : ChainIntersects(r, g);
            if (!in) continue;
            // 64 bits because a square can exceed 32: a distance of 60000 gives 3,600,000,000.
            const int64_t dx = (r.x1 + r.x2) / 2 - gx, dy = (r.y1 + r.y2) / 2 - gy;
            const int64_t d = dx * dx + dy * dy;
            if (!best || d < best_d) {
                best = f;
                best_d = d;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

// The similarity table, P rows of N values.
double** ChainSimilarityTable(int32_t P, int32_t N) {
    auto** t = static_cast<double**>(OCR_CALLOC(static_cast<size_t>(P), sizeof(double*)));
    if (!t) return nullptr;
    for (int32_t j = 0; j < P; ++j) {
        t[j] = static_cast<double*>(OCR_CALLOC(static_cast<size_t>(N), sizeof(double)));
        if (!t[j]) {
            // Passes j, not P, because just the rows before the failed one exist.
            vda_free_similarity(t, j);
            return nullptr;
        }
    }
    return t;
}

// Everything one matching makes, released with it.
struct ChainMatching {
    uint16_t* set = nullptr;
    int32_t set_count = 0;
    DocChar** chars = nullptr;
    int32_t N = 0;
    uint16_t** sets = nullptr;
    int32_t* counts = nullptr;
    uint8_t* tail = nullptr;
    uint8_t* head = nullptr;
    int32_t P = 0;
    double** similarity = nullptr;
    ChainTables forward{}, backward{};
    // Entry 0 holds the raw chain answers; entries 1 to 3 hold the output of the successive
    // filters. All have P rows.
    AnswerMatrix matrices[4] = {};
    int32_t answers[4] = {};
    ~ChainMatching() {
        OCR_FREE(set);
        vda_FreeChars(chars, N);
        vda_FreeCategoryPart(sets, counts, tail, head, P);
        vda_free_similarity(similarity, P);
        vda_free_chain_tables(&forward, P);
        vda_free_chain_tables(&backward, P);
        for (AnswerMatrix m : matrices) free_answer_matrix(m, P);
    }
};

}  // namespace

// Each corner packs x in the low 16 bits and y in the high 16. The far corner is extended to the
// last pixel of its scaled cell: with s = 4, x from 25 to 100 becomes 100 to 403. It is then
// limited to the image's region end, and all values are held within 0 to 65535.
OcrBox vda_search_rect(const OcrBitImage* image, uint32_t corner1, uint32_t corner2, int32_t s) {
    const int64_t x1 = corner1 & 0xFFFF, y1 = corner1 >> 16, x2 = corner2 & 0xFFFF, y2 = corner2 >> 16;
    int64_t rx2 = x2 * s + s - 1, ry2 = y2 * s + s - 1;
    const int64_t ex = image->region_end & 0xFFFF, ey = image->region_end >> 16;
    if (rx2 > ex) rx2 = ex;
    if (ry2 > ey) ry2 = ey;
    const auto u16 = [](int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); };
    return OcrBox{u16(x1 * s), u16(y1 * s), u16(rx2), u16(ry2)};
}

// Cuts the character to the search area: x from 90 to 120 in an area starting at 100 becomes 100
// to 120.
OcrBox vda_char_rect(const DocChar& c, const OcrBox& sr) {
    return OcrBox{ChainClamp(c.box.x1, sr.x1, sr.x2), ChainClamp(c.extent_box.y1, sr.y1, sr.y2),
                  ChainClamp(c.box.x2, sr.x1, sr.x2), ChainClamp(c.extent_box.y2, sr.y1, sr.y2)};
}

bool vda_break_code(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == 0xFFFD || code == 0xFFFE || code == 0xFFFF;
}

uint16_t vda_counterpart(uint16_t code) { return code > 0xFF ? to_halfwidth_char(code) : to_fullwidth_char(code); }

int vda_read_position(OcrBitImage* image, const OcrBox& rect, const DocumentOptions* options, uint16_t* const* sets,
                      const int32_t* counts, int32_t p, DocChar* out) {
    // A position with one permitted code is offered in both widths, so the width used in the print
    // does not decide the reading. If conversion leaves the code unchanged, it is passed once.
    if (counts[p] == 1) {
        const uint16_t code = sets[p][0], alt = vda_counterpart(code);
        const uint16_t two[] = {code, alt};
        return vda_ocr_char3(image, &rect, options, out, two, alt != code ? 2 : 1);
    }
    return vda_ocr_char3(image, &rect, options, out, sets[p], counts[p]);
}

namespace {

// Steps after the positions are known: similarity, chains, answers, the
// filters and the table.
int ChainMatch(ChainMatching& m, OcrBitImage* image, const DocumentOptions* options, DocChar* const* first_chars,
               int32_t first_count, const OcrBox& rect, int32_t s, CorrespondTable** table_out,
               int32_t* count_out) {
    int rc = vda_make_d1dc(image, options, m.chars, m.N, first_chars, first_count, m.sets, m.counts, m.P, &rect,
                           &m.similarity);
    if (!ChainOk(rc)) return rc;
    // Overwrites a soft failure from the similarity step, so that code does not reach the caller.
    // Without characters the similarity table is null, but both chain passes return before
    // touching it.
    rc = vda_d1dc_E3(m.similarity, m.P, m.N, &m.forward.length, &m.forward.prev_pos, &m.forward.prev_char);
    if (rc == 0)
        rc = vda_d1dc_E3r(m.similarity, m.P, m.N, &m.backward.length, &m.backward.prev_pos, &m.backward.prev_char);
    if (rc == 0) rc = vda_ans4fr(m.P, m.N, m.forward, m.backward, &m.matrices[0], &m.answers[0]);
    if (rc != 0) return rc;
    const PatternPositions pattern{m.sets, m.counts, m.tail, m.head, m.P};
    int32_t match_rate = 0, second_rate = 0;
    rc = vda_ans4_2(m.chars, &pattern, m.matrices[0], m.answers[0], &m.matrices[1], &m.answers[1], &match_rate);
    if (rc == 0)
        rc = vda_ans4_3_1(m.chars, m.P, m.matrices[1], m.answers[1], &m.matrices[2], &m.answers[2], &second_rate);
    if (rc == 0) rc = vda_ans4_3_3(m.chars, m.P, m.matrices[2], m.answers[2], &m.matrices[3], &m.answers[3]);
    // No surviving answer is a normal result: the outputs keep the null and 0 set by the entry
    // point.
    if (rc != 0 || m.answers[3] == 0) return rc;
    return vda_MakeCorrespondTable(m.chars, m.N, m.sets, m.counts, m.tail, m.head, m.P, m.matrices[3], m.answers[3],
                                   match_rate, second_rate, s, table_out, count_out);
}

}  // namespace

void vda_free_similarity(double** table, int32_t P) {
    if (!table) return;
    for (int32_t j = 0; j < P; ++j) OCR_FREE(table[j]);
    OCR_FREE(table);
}

// Fills one value per position and character by comparing a reference reading with a reading
// limited to the position's codes. A hard failure frees the table and leaves the output null; a
// soft one is remembered and returned along with a finished table, which the caller must free.
int vda_make_d1dc(OcrBitImage* image, const DocumentOptions* options, DocChar* const* chars, int32_t N,
                  DocChar* const* first_chars, int32_t first_count, uint16_t* const* sets, const int32_t* counts,
                  int32_t P, const OcrBox* search_rect, double*** table_out) {
    *table_out = nullptr;
    if (P <= 0 || N <= 0) return 0;
    double** table = ChainSimilarityTable(P, N);
    if (!table) return kAnswerNoMemory;
    const OcrBox& sr = *search_rect;
    int result = 0;
    for (int32_t i = 0; i < N; ++i) {
        const DocChar& c = *chars[i];
        const OcrBox g = vda_char_rect(c, sr);
        const DocChar* f = ChainFirstMatch(g, first_chars, first_count);
        const OcrBox d = f ? ChainRect(*f) : g;
        DocChar ref{};
        int rc;
        // The first reading's character, in both widths, limits the reference; without a matching
        // first character the area is read with no candidate list.
        if (f) {
            const uint16_t code = f->result[0], alt = vda_counterpart(code);
            const uint16_t two[] = {code, alt};
            rc = vda_ocr_char3(image, &d, options, &ref, two, alt != code ? 2 : 1);
        } else {
            rc = vda_ocr_char3(image, &d, options, &ref, nullptr, 0);
        }
        if (!ChainOk(rc)) {
            vda_free_similarity(table, P);
            return rc;
        }
        if (rc != 0) result = rc;
        // Reads the whole clamped box again when the reference box is under three quarters of its
        // height, or the first character has no block. For a height of 40, 29 triggers it (116 <
        // 120) and 30 does not. The reading with the lower result[1] becomes the reference.
        if (4 * (d.y2 - d.y1 + 1) < 3 * (g.y2 - g.y1 + 1) || (f && !f->block)) {
            DocChar whole{};
            rc = vda_ocr_char3(image, &g, options, &whole, nullptr, 0);
            if (!ChainOk(rc)) {
                vda_free_similarity(table, P);
                return rc;
            }
            if (rc != 0) result = rc;
            if (whole.result[1] < ref.result[1]) ref = whole;
        }
        for (int32_t p = 0; p < P; ++p) {
            // Tested before the break codes, so a position without a code list accepts every
            // character, breaks included.
            if (counts[p] == 0) {
                table[p][i] = 1.0;
                continue;
            }
            if (vda_break_code(ref.result[0])) {
                table[p][i] = 0.0;
                continue;
            }
            DocChar r{};
            rc = vda_read_position(image, g, options, sets, counts, p, &r);
            if (!ChainOk(rc)) {
                vda_free_similarity(table, P);
                return rc;
            }
            if (rc != 0) result = rc;
            // Codes are compared in full width, so the same character in another width is a full
            // match. Otherwise the value is the reference's result[1] over the position's: 300
            // against 400 gives 0.75. It may exceed 1, and a zero divisor is replaced by using the
            // reference's value as it is.
            if (to_fullwidth_char(r.result[0]) == to_fullwidth_char(ref.result[0])) table[p][i] = 1.0;
            else if (r.result[1] == 0) table[p][i] = ref.result[1];
            else table[p][i] = static_cast<double>(ref.result[1]) / r.result[1];
        }
    }
    *table_out = table;
    return result;
}

int matching_area_regular_expression(OcrBitImage* image, const DocumentOptions* options, uint32_t corner1,
                                     uint32_t corner2, DocChar* const* first_chars, int32_t first_count,
                                     const DataCharInfo* patterns, int32_t pattern_count, int32_t s,
                                     CorrespondTable** table_out, int32_t* count_out) {
    *table_out = nullptr;
    *count_out = 0;
    ChainMatching m;
    bool constrains = false;
    // Becomes true at the first pattern character other than '*': "**" leaves it false, "*9" sets
    // it.
    for (int32_t i = 0; i < pattern_count && !constrains; ++i)
        for (const char* t = patterns[i].pattern; t && *t && !constrains; ++t) constrains = *t != '*';
    int rc = vda_MakeCategory(patterns, pattern_count, &m.set, &m.set_count);
    if (rc != 0) return rc;
    // Patterns of nothing but '*' with no codes collected end here with an empty result, before
    // any reading. An empty set with a constraining pattern goes on and is read without a
    // candidate list.
    if (m.set_count == 0 && !constrains) return 0;
    const OcrBox rect = vda_search_rect(image, corner1, corner2, s);
    rc = vda_ocr_text3(image, &rect, options, &m.chars, &m.N, m.set_count > 0 ? m.set : nullptr, m.set_count);
    if (!ChainOk(rc)) return rc;
    // Must follow the reading, because building the positions takes the number of characters read.
    rc = vda_MakeCategoryPart(patterns, pattern_count, &m.sets, &m.counts, &m.tail, &m.head, &m.P, m.N);
    if (rc != 0) return rc;
    return ChainMatch(m, image, options, first_chars, first_count, rect, s, table_out, count_out);
}

int matching_area_item(OcrBitImage* image, const DocumentOptions* options, uint32_t corner1, uint32_t corner2,
                       DocChar* const* first_chars, int32_t first_count, const char* item_text, int32_t s,
                       CorrespondTable** table_out, int32_t* count_out, int32_t restrict) {
    *table_out = nullptr;
    *count_out = 0;
    ChainMatching m;
    int rc = vda_MakeCategoryItem(item_text, &m.set, &m.set_count);
    if (rc != 0 || m.set_count == 0) return rc;
    const OcrBox rect = vda_search_rect(image, corner1, corner2, s);
    // A nonzero restrict limits the reading to the item's own codes; otherwise the area is read
    // freely and the item's codes count only in the matching.
    rc = vda_ocr_text3(image, &rect, options, &m.chars, &m.N, restrict ? m.set : nullptr, restrict ? m.set_count : 0);
    if (!ChainOk(rc)) return rc;
    rc = vda_MakeCategoryPartItem(item_text, &m.sets, &m.counts, &m.tail, &m.head, &m.P);
    if (rc != 0) return rc;
    return ChainMatch(m, image, options, first_chars, first_count, rect, s, table_out, count_out);
}
