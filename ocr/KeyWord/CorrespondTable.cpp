/*
 * Narrows a set of candidate answers and converts them between a matrix, with one column per
 * answer, and a table whose entries own their data. Each filter clears its outputs, rates every
 * column, flags those to keep and lets one shared helper copy them into a new matrix, so the input
 * matrix stays intact and filters can be chained. Only the trimming step edits a matrix in place.
 * Results come from the tracked allocator and belong to the caller, who must pass the same row or
 * entry count when freeing them. Running out of memory is reported by a return code, while an
 * empty result is a success.
 */
#include "ocr/KeyWord/CorrespondTable.h"

#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// A tracked array released with its scope unless taken.
template <typename T>
struct Work {
    // Stays null both for a count of zero or less and for a failed allocation, so a caller that
    // may ask for zero elements has to test the count too.
    T* p = nullptr;
    explicit Work(int32_t n) {
        // The memory is zeroed and no constructor runs, so T must be a type for which all-zero
        // bytes are a usable value.
        if (n > 0) p = static_cast<T*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(T)));
    }
    ~Work() { OCR_FREE(p); }
    // A copy would free the same block a second time.
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;
    T& operator[](int32_t i) { return p[i]; }
};

void ClearOut(AnswerMatrix* out, int32_t* kept) {
    *out = nullptr;
    *kept = 0;
}

// Copies the columns whose keep flag is set into a new matrix.
int Gather(const AnswerMatrix matrix, int32_t positions, int32_t answers, const uint8_t* keep, AnswerMatrix* out,
           int32_t* kept) {
    int32_t m = 0;
    for (int32_t a = 0; a < answers; ++a) m += keep[a] ? 1 : 0;
    // Nothing kept is not an error: the outputs stay as ClearOut left them, a null matrix and a
    // count of 0.
    if (m == 0) return 0;
    AnswerMatrix result = make_answer_matrix(positions, m);
    // With no positions a null matrix is the normal result, so null means lack of memory only when
    // rows were asked for.
    if (!result && positions > 0) return kAnswerNoMemory;
    // j restarts in each row, so a kept answer lands in the same new column everywhere. With keep
    // flags 1, 0, 1 the row 4, 5, 6 becomes 4, 6.
    for (int32_t k = 0; k < positions; ++k)
        for (int32_t a = 0, j = 0; a < answers; ++a)
            if (keep[a]) result[k][j++] = matrix[k][a];
    *out = result;
    *kept = m;
    return 0;
}

OcrBox BoxOf(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t column, int32_t scale) {
    // The zeroed start matters: answer_box leaves the box alone when the column assigns no
    // character, and the caller then gets an all-zero box.
    OcrBox box{};
    answer_box(chars, positions, matrix, column, scale, &box);
    return box;
}

// Mark scoring of every answer: O and X counts and literal hits.
int MarkScores(const PatternPositions* p, const AnswerMatrix matrix, int32_t answers, int64_t* o_count,
               int64_t* x_count, int32_t* hits) {
    const int32_t n = p->count;
    // fwd holds the marks judged from the start of the pattern with the tail flags, bwd those
    // judged from its end with the head flags. 'O' is an assigned position, 'X' a miss and 'N' a
    // gap that is not counted.
    Work<uint8_t> fwd(n), bwd(n);
    if (n > 0 && (!fwd.p || !bwd.p)) return kAnswerNoMemory;
    for (int32_t a = 0; a < answers; ++a) {
        for (int32_t k = 0; k < n; ++k) {
            const bool has = matrix[k][a] != -1;
            // A missing obligatory position is a miss at once. A missing optional one stays 0 and
            // is settled by the passes below.
            fwd[k] = has ? 'O' : p->tail_flags[k] == 'O' ? 'X' : 0;
            bwd[k] = has ? 'O' : p->head_flags[k] == 'O' ? 'X' : 0;
        }
        // Must run upwards, since each open gap looks at the settled mark before it. A gap is
        // excused at the start, after an obligatory position or after another excused gap;
        // following an optional position marked 'O' or 'X' it counts as a miss. The k == 0 test
        // comes first so that index -1 is never read.
        for (int32_t k = 0; k < n; ++k)
            if (!fwd[k]) fwd[k] = (k == 0 || p->tail_flags[k - 1] == 'O' || fwd[k - 1] == 'N') ? 'N' : 'X';
        // The mirror image, running downwards from the last position.
        for (int32_t k = n - 1; k >= 0; --k)
            if (!bwd[k]) bwd[k] = (k == n - 1 || p->head_flags[k + 1] == 'O' || bwd[k + 1] == 'N') ? 'N' : 'X';
        int64_t o = 0, x = 0, t = 0, u = 0, w = 0, v = 0;
        int32_t hit = 0;
        // Adds the better of the two directions for a run of positions that are not single-code,
        // comparing t/u with w/v by cross-multiplying so that no divisor can be zero. Three
        // optional positions with only the first assigned give O X X forwards and O N N backwards:
        // t=1, u=2, w=1, v=0, and 0 < 2 picks the backward pair, one hit and no miss. A tie takes
        // the forward pair.
        auto close_run = [&] {
            if (t * v < u * w) {
                o += w;
                x += v;
            } else {
                o += t;
                x += u;
            }
            t = u = w = v = 0;
        };
        for (int32_t k = 0; k < n; ++k) {
            if (p->counts[k] == 1) {
                // A single-code position ends the run before it, so each run chooses its direction
                // independently.
                close_run();
                if (fwd[k] == 'O' || bwd[k] == 'O') ++o;
                // A miss here needs both directions to agree; one excused side is enough to leave
                // it uncounted.
                if (fwd[k] == 'X' && bwd[k] == 'X') ++x;
                if (matrix[k][a] != -1 && p->sets[k][0] != 0) ++hit;
            } else {
                t += fwd[k] == 'O';
                u += fwd[k] == 'X';
                w += bwd[k] == 'O';
                v += bwd[k] == 'X';
            }
        }
        // The pattern may end inside a run, whose counts would otherwise be lost.
        close_run();
        o_count[a] = o;
        x_count[a] = x;
        hits[a] = hit;
    }
    return 0;
}

// Ranks answers by the ratio of O marks to X marks, then by literal hits, and keeps every answer
// that ties with the best on both. Scores are only carried along and never affect the choice; they
// are read only when kept_scores is given.
int MarkFilter(const PatternPositions* p, const AnswerMatrix matrix, int32_t answers, const uint32_t* scores,
               AnswerMatrix* out, int32_t* kept, int32_t* match_rate, uint32_t** kept_scores) {
    ClearOut(out, kept);
    *match_rate = 0;
    if (kept_scores) *kept_scores = nullptr;
    if (answers <= 0) return 0;
    Work<int64_t> o(answers), x(answers);
    Work<int32_t> hits(answers);
    Work<uint8_t> keep(answers);
    if (!o.p || !x.p || !hits.p || !keep.p) return kAnswerNoMemory;
    if (const int rc = MarkScores(p, matrix, answers, o.p, x.p, hits.p)) return rc;
    int32_t b = 0;
    for (int32_t j = 1; j < answers; ++j) {
        // Compares o/x of the two answers without dividing, as x may be 0. With 4 and 1 for the
        // best and 5 and 2 for j, 4*2=8 is not below 1*5=5, so the best stays.
        const int64_t lhs = o[b] * x[j], rhs = x[b] * o[j];
        if (lhs < rhs || (lhs == rhs && hits[j] > hits[b])) b = j;
    }
    // The best answer always matches itself, so at least one column is kept and the score array
    // below has at least one element.
    for (int32_t j = 0; j < answers; ++j) keep[j] = o[b] * x[j] == x[b] * o[j] && hits[j] == hits[b];
    if (const int rc = Gather(matrix, p->count, answers, keep.p, out, kept)) return rc;
    if (kept_scores) {
        auto* s = static_cast<uint32_t*>(OCR_CALLOC(static_cast<size_t>(*kept), sizeof(uint32_t)));
        if (!s) {
            // The matrix was already handed to the outputs, so it is taken back: a failed call
            // leaves the caller nothing to free.
            free_answer_matrix(*out, p->count);
            ClearOut(out, kept);
            return kAnswerNoMemory;
        }
        for (int32_t j = 0, i = 0; j < answers; ++j)
            if (keep[j]) s[i++] = scores[j];
        *kept_scores = s;
    }
    // The rate is the share of O marks per mille: 4 and 1 give 1000*4/5 = 800. Without any marks
    // the rate is 0, which also avoids dividing by zero.
    const int64_t total = o[b] + x[b];
    *match_rate = total ? static_cast<int32_t>(1000 * o[b] / total) : 0;
    return 0;
}

}  // namespace

// The copy is a separate block that the caller releases with OCR_FREE.
DocChar* copy_answer_char(const DocChar* c) {
    auto* copy = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    if (!copy) return nullptr;
    std::memcpy(copy->result, c->result, sizeof(copy->result));
    copy->result_word = c->result_word;
    copy->box = c->box;
    copy->extent_box = c->extent_box;
    return copy;
}

// Cells start at 0, which is a valid character index and not the "none" value -1, so the caller
// has to fill each cell.
AnswerMatrix make_answer_matrix(int32_t rows, int32_t columns) {
    if (rows <= 0) return nullptr;
    auto m = static_cast<AnswerMatrix>(OCR_CALLOC(static_cast<size_t>(rows), sizeof(int32_t*)));
    if (!m) return nullptr;
    for (int32_t k = 0; k < rows; ++k) {
        // A row has at least one cell, so asking for zero columns never becomes a zero-sized
        // allocation that might look like a failure.
        m[k] = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(columns > 0 ? columns : 1), sizeof(int32_t)));
        if (!m[k]) {
            // Only the k rows before this one exist, so just those are released.
            free_answer_matrix(m, k);
            return nullptr;
        }
    }
    return m;
}

// rows must be the count the matrix was made with: fewer would leak rows, more would read past the
// row array.
void free_answer_matrix(AnswerMatrix matrix, int32_t rows) {
    if (!matrix) return;
    for (int32_t k = 0; k < rows; ++k) OCR_FREE(matrix[k]);
    OCR_FREE(matrix);
}

int answer_box(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t column, int32_t scale,
               OcrBox* box) {
    bool found = false;
    OcrBox b{};
    for (int32_t k = 0; k < positions; ++k) {
        const int32_t idx = matrix[k][column];
        if (idx == -1) continue;
        const OcrBox& c = chars[idx]->box;
        // The first character sets the box; merging it into the zeroed one would pin the left and
        // top edges to 0.
        if (!found) {
            b = c;
            found = true;
            continue;
        }
        if (c.x1 < b.x1) b.x1 = c.x1;
        if (c.y1 < b.y1) b.y1 = c.y1;
        if (c.x2 > b.x2) b.x2 = c.x2;
        if (c.y2 > b.y2) b.y2 = c.y2;
    }
    if (!found) return 0;
    if (scale) {
        // Each edge is divided separately and rounded down: at scale 2, x1=101 and x2=203 become
        // 50 and 101. A scale of 0 leaves the coordinates unscaled.
        const auto s = static_cast<uint32_t>(scale);
        b = OcrBox{static_cast<uint16_t>(b.x1 / s), static_cast<uint16_t>(b.y1 / s), static_cast<uint16_t>(b.x2 / s),
                   static_cast<uint16_t>(b.y2 / s)};
    }
    *box = b;
    return 0;
}

// Also accepts entries that are only partly built, as long as unset fields are zero and char_count
// covers only copied characters. The table block goes last, because the entries live in it.
int vda_FreeCorrespondTable(CorrespondTable* table, int32_t entry_count) {
    if (!table) return 0;
    for (int32_t i = 0; i < entry_count; ++i) {
        CorrespondTable& e = table[i];
        if (e.chars)
            for (int32_t c = 0; c < e.char_count; ++c) OCR_FREE(e.chars[c]);
        OCR_FREE(e.chars);
        OCR_FREE(e.codes);
        OCR_FREE(e.tail_flags);
        OCR_FREE(e.head_flags);
        OCR_FREE(e.char_index);
    }
    OCR_FREE(table);
    return 0;
}

int vda_MakeCorrespondTable(DocChar* const* chars, int32_t char_count, uint16_t* const* sets, const int32_t* counts,
                            const uint8_t* tail_flags, const uint8_t* head_flags, int32_t positions,
                            const AnswerMatrix matrix, int32_t answers, int32_t match_rate, int32_t second_rate,
                            int32_t scale, CorrespondTable** table, int32_t* entry_count) {
    *table = nullptr;
    *entry_count = 0;
    if (answers < 1) return 0;
    // Zeroed entries let the failure path free any of them, and give an answer without characters
    // an all-zero box.
    auto* t = static_cast<CorrespondTable*>(OCR_CALLOC(static_cast<size_t>(answers), sizeof(CorrespondTable)));
    if (!t) return kAnswerNoMemory;
    // At least one element is requested, so a null array below can only mean lack of memory.
    const auto n = static_cast<size_t>(positions > 0 ? positions : 1);
    for (int32_t i = 0; i < answers; ++i) {
        CorrespondTable& e = t[i];
        answer_box(chars, positions, matrix, i, scale, &e.box);
        e.match_rate = match_rate;
        e.second_rate = second_rate;
        e.position_count = positions;
        e.index_count = positions;
        // Each entry gets its own copy of all the characters, not just the assigned ones, so
        // char_index keeps its meaning: 3 answers over 40 characters make 120 records.
        e.chars = static_cast<DocChar**>(OCR_CALLOC(static_cast<size_t>(char_count > 0 ? char_count : 1),
                                                    sizeof(DocChar*)));
        e.codes = static_cast<uint16_t*>(OCR_CALLOC(n, sizeof(uint16_t)));
        e.tail_flags = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
        e.head_flags = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
        e.char_index = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
        bool ok = e.chars && e.codes && e.tail_flags && e.head_flags && e.char_index;
        for (int32_t c = 0; ok && c < char_count; ++c) {
            e.chars[c] = copy_answer_char(chars[c]);
            ok = e.chars[c] != nullptr;
            // Raised after each successful copy, so that freeing after a failure stops at the last
            // character made.
            if (ok) e.char_count = c + 1;
        }
        if (!ok) {
            // i + 1 includes the entry being built; later ones hold no memory yet.
            vda_FreeCorrespondTable(t, i + 1);
            return kAnswerNoMemory;
        }
        for (int32_t k = 0; k < positions; ++k) {
            // Sets with no code and sets with several both become '*', so the table can't tell
            // them apart.
            e.codes[k] = counts[k] == 1 ? sets[k][0] : kAnyPositionCode;
            e.tail_flags[k] = tail_flags[k];
            e.head_flags[k] = head_flags[k];
            e.char_index[k] = matrix[k][i];
        }
    }
    *table = t;
    *entry_count = answers;
    return 0;
}

// The reverse of vda_MakeCorrespondTable, giving the caller new copies. Characters, flags and the
// position count come from the first entry alone, so all entries must describe the same characters
// and positions. Codes, boxes and rates are not handed back.
int vda_MakeAns(const CorrespondTable* table, int32_t entry_count, DocChar*** chars, int32_t* char_count,
                uint8_t** tail_flags, uint8_t** head_flags, int32_t* positions, AnswerMatrix* matrix,
                int32_t* answers) {
    *chars = nullptr;
    *char_count = 0;
    *tail_flags = *head_flags = nullptr;
    *positions = 0;
    *matrix = nullptr;
    *answers = 0;
    if (entry_count <= 0 || !table) return 0;
    const CorrespondTable& first = table[0];
    const int32_t p = first.index_count;
    const auto n = static_cast<size_t>(p > 0 ? p : 1);
    auto* tail = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    auto* head = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    AnswerMatrix m = make_answer_matrix(p, entry_count);
    auto* copies = static_cast<DocChar**>(
        OCR_CALLOC(static_cast<size_t>(first.char_count > 0 ? first.char_count : 1), sizeof(DocChar*)));
    // A null matrix is accepted when there are no positions.
    bool ok = tail && head && (m || p <= 0) && copies;
    for (int32_t c = 0; ok && c < first.char_count; ++c) ok = (copies[c] = copy_answer_char(first.chars[c])) != nullptr;
    if (!ok) {
        // The array was zeroed, so slots after the failed copy are null rather than stray
        // pointers.
        if (copies)
            for (int32_t c = 0; c < first.char_count; ++c) OCR_FREE(copies[c]);
        OCR_FREE(copies);
        OCR_FREE(tail);
        OCR_FREE(head);
        free_answer_matrix(m, p);
        return kAnswerNoMemory;
    }
    for (int32_t j = 0; j < p; ++j) {
        tail[j] = first.tail_flags[j];
        head[j] = first.head_flags[j];
        // Turns the table back on its side: entry k becomes column k, and its index for position j
        // goes to row j.
        for (int32_t k = 0; k < entry_count; ++k) m[j][k] = table[k].char_index[j];
    }
    *chars = copies;
    *char_count = first.char_count;
    *tail_flags = tail;
    *head_flags = head;
    *positions = p;
    *matrix = m;
    *answers = entry_count;
    return 0;
}

int vda_ans4_2(DocChar* const*, const PatternPositions* pattern, const AnswerMatrix matrix, int32_t answers,
               AnswerMatrix* out, int32_t* kept, int32_t* match_rate) {
    // Without kept_scores the null score array is never read.
    return MarkFilter(pattern, matrix, answers, nullptr, out, kept, match_rate, nullptr);
}

int ltc_ans4_2(DocChar* const*, const PatternPositions* pattern, const AnswerMatrix matrix, int32_t answers,
               const uint32_t* scores, AnswerMatrix* out, int32_t* kept, int32_t* match_rate,
               uint32_t** kept_scores) {
    return MarkFilter(pattern, matrix, answers, scores, out, kept, match_rate, kept_scores);
}

int vda_ans4_3_1(DocChar* const*, int32_t positions, const AnswerMatrix matrix, int32_t answers, AnswerMatrix* out,
                 int32_t* kept, int32_t* second_rate) {
    ClearOut(out, kept);
    *second_rate = 0;
    if (answers <= 0) return 0;
    Work<int64_t> assigned(answers), span(answers);
    Work<uint8_t> keep(answers);
    if (!assigned.p || !span.p || !keep.p) return kAnswerNoMemory;
    for (int32_t a = 0; a < answers; ++a) {
        // Density is measured over character indexes, not pixels: indexes 4, 5 and 8 are 3
        // characters over a span of 5, a rate of 600. The span counts from the first to the last
        // index met, so it relies on indexes rising with the position.
        int64_t n = 0, first = 0, last = 0;
        for (int32_t k = 0; k < positions; ++k) {
            const int32_t idx = matrix[k][a];
            if (idx == -1) continue;
            if (n++ == 0) first = idx;
            last = idx;
        }
        assigned[a] = n;
        // An answer with no characters gets span 1 and so density 0, which keeps the comparisons
        // and the division below valid.
        span[a] = n ? last - first + 1 : 1;
    }
    int32_t b = 0;
    // Cross-multiplied, so that equal densities compare exactly: 2 over 2 and 4 over 4 tie, and
    // both are kept whatever their length.
    for (int32_t j = 1; j < answers; ++j)
        if (span[j] * assigned[b] < assigned[j] * span[b]) b = j;
    for (int32_t j = 0; j < answers; ++j) keep[j] = assigned[j] * span[b] == assigned[b] * span[j];
    if (const int rc = Gather(matrix, positions, answers, keep.p, out, kept)) return rc;
    *second_rate = span[b] ? static_cast<int32_t>(1000 * assigned[b] / span[b]) : 0;
    return 0;
}

int ltc_ans4_3_1(DocChar* const*, int32_t positions, const AnswerMatrix matrix, int32_t answers,
                 const uint32_t* scores, AnswerMatrix* out, int32_t* kept, int32_t* second_rate) {
    ClearOut(out, kept);
    *second_rate = 0;
    if (answers <= 0) return 0;
    Work<uint8_t> keep(answers);
    if (!keep.p) return kAnswerNoMemory;
    // Reading the first score is allowed only because an empty set has already returned.
    uint32_t best = scores[0];
    for (int32_t j = 1; j < answers; ++j)
        if (scores[j] > best) best = scores[j];
    for (int32_t j = 0; j < answers; ++j) keep[j] = scores[j] == best;
    // second_rate receives the best score itself here, not a per mille value as in vda_ans4_3_1.
    if (const int rc = Gather(matrix, positions, answers, keep.p, out, kept)) return rc;
    *second_rate = static_cast<int32_t>(best);
    return 0;
}

int vda_ans4_3_3(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers,
                 AnswerMatrix* out, int32_t* kept) {
    ClearOut(out, kept);
    if (answers <= 0) return 0;
    Work<OcrBox> boxes(answers);
    Work<uint8_t> keep(answers);
    if (!boxes.p || !keep.p) return kAnswerNoMemory;
    for (int32_t a = 0; a < answers; ++a) {
        // Scale 1 keeps full coordinates, so rounding can't make two different boxes look equal.
        boxes[a] = BoxOf(chars, positions, matrix, a, 1);
        keep[a] = 1;
    }
    for (int32_t i = 0; i < answers; ++i) {
        // A dropped answer need not be compared again, since whatever its box contains also lies
        // in the box that removed it. Of identical boxes the lowest column survives, because it
        // removes the others before their turn comes.
        if (!keep[i]) continue;
        const OcrBox& bi = boxes[i];
        for (int32_t j = 0; j < answers; ++j) {
            if (j == i || !keep[j]) continue;
            const OcrBox& bj = boxes[j];
            if (bj.x1 >= bi.x1 && bj.y1 >= bi.y1 && bi.x2 >= bj.x2 && bi.y2 >= bj.y2) keep[j] = 0;
        }
    }
    return Gather(matrix, positions, answers, keep.p, out, kept);
}

int vda_ans4_3_4(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers, int32_t scale,
                 const OcrBox* area, AnswerMatrix* out, int32_t* kept) {
    ClearOut(out, kept);
    if (answers <= 0) return 0;
    Work<uint8_t> keep(answers);
    if (!keep.p) return kAnswerNoMemory;
    for (int32_t a = 0; a < answers; ++a) {
        // The box is divided by scale so that it is in the same units as the area.
        const OcrBox b = BoxOf(chars, positions, matrix, a, scale);
        // Edges are inclusive: an area ending at x 100 overlaps a box starting at 100. If no
        // answer overlaps, the call still returns 0, with a null matrix.
        keep[a] = !(area->x2 < b.x1 || area->y2 < b.y1 || b.x2 < area->x1 || b.y2 < area->y1);
    }
    return Gather(matrix, positions, answers, keep.p, out, kept);
}

int vda_ans4_4(DocChar* const* chars, int32_t positions, const AnswerMatrix matrix, int32_t answers, int32_t scale,
               AnswerMatrix* out, int32_t* kept) {
    ClearOut(out, kept);
    if (answers <= 0) return 0;
    Work<uint16_t> left(answers);
    Work<uint8_t> keep(answers);
    if (!left.p || !keep.p) return kAnswerNoMemory;
    // The largest 16-bit value, so no left edge can exceed it and the smallest one always ends up
    // in least.
    uint16_t least = 0xFFFF;
    for (int32_t a = 0; a < answers; ++a) {
        left[a] = BoxOf(chars, positions, matrix, a, scale).x1;
        if (left[a] < least) least = left[a];
    }
    // Ties are judged after scaling: at scale 2, left edges 100 and 101 both become 50 and both
    // answers stay.
    for (int32_t a = 0; a < answers; ++a) keep[a] = left[a] == least;
    return Gather(matrix, positions, answers, keep.p, out, kept);
}

int answer_trim(DocChar* const* chars, int32_t positions, int32_t scale, const OcrBox* area, const int32_t* counts,
                AnswerMatrix matrix, int32_t answers) {
    // The area is scaled up instead of the boxes being scaled down, in 64 bits, so nothing is lost
    // to rounding. A scale of 0 does not mean unscaled here; it would put both limits at 0.
    const int64_t right = static_cast<int64_t>(scale) * area->x2;
    const int64_t left = static_cast<int64_t>(scale) * area->x1;
    auto centre = [&](int32_t idx) { return (static_cast<int64_t>(chars[idx]->box.x1) + chars[idx]->box.x2) / 2; };
    for (int32_t a = 0; a < answers; ++a) {
        // Works inwards from the end and stops at the first restricted position or the first
        // character that is inside, so the middle of an answer is never touched. With scale 2 and
        // x2=300 the limit is 600: a box from 590 to 620 has centre 605 and is dropped, one from
        // 580 to 610 has centre 595 and ends the loop.
        for (int32_t k = positions - 1; k >= 0 && counts[k] == 0; --k) {
            if (matrix[k][a] == -1) continue;
            if (centre(matrix[k][a]) <= right) break;
            matrix[k][a] = -1;
        }
        // The same from the front, against the left limit only. Entries cleared by the first loop
        // are skipped as unassigned.
        for (int32_t k = 0; k < positions && counts[k] == 0; ++k) {
            if (matrix[k][a] == -1) continue;
            if (centre(matrix[k][a]) >= left) break;
            matrix[k][a] = -1;
        }
    }
    return 0;
}
