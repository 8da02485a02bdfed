#include "ocr/KeyWord/MaxClique.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Bron-Kerbosch with pivoting over one working array per depth: the
// excluded set X followed by the candidate set P.
struct CliqueSearch {
    int32_t n;
    const int32_t* adj;
    int32_t* levels;  // (n + 1) arrays of n nodes
    int32_t* clique;  // current clique R
    int32_t* rows = nullptr;
    int32_t row_count = 0;
    int32_t row_room = 0;
    int64_t capacity;
    bool failed = false;

    bool Adjacent(int32_t a, int32_t b) const { return adj[static_cast<int64_t>(a) * n + b] != 0; }

    bool Store(int32_t size) {
        if (row_count >= capacity) return true;  // the search ends at the capacity
        if (row_count == row_room) {
            int64_t room = row_room ? static_cast<int64_t>(row_room) * 2 : 64;
            if (room > capacity) room = capacity;
            auto* grown = static_cast<int32_t*>(OCR_REALLOC(rows, static_cast<size_t>(room) * (n + 1) * sizeof(int32_t)));
            if (!grown) {
                failed = true;
                return false;
            }
            rows = grown;
            row_room = static_cast<int32_t>(room);
        }
        int32_t* row = rows + static_cast<int64_t>(row_count) * (n + 1);
        std::memcpy(row, clique, static_cast<size_t>(size) * sizeof(int32_t));
        for (int32_t i = size; i <= n; ++i) row[i] = -1;
        ++row_count;
        return true;
    }

    // set: nx excluded nodes followed by np candidates.
    void Search(int32_t* set, int32_t nx, int32_t np, int32_t depth) {
        if (np == 0 || failed) return;
        int32_t best = np + 1, pivot = -1, pivot_last = -1;
        for (int32_t k = 0; k < nx + np; ++k) {
            const int32_t u = set[k];
            int32_t count = 0, last = -1;
            for (int32_t j = nx; j < nx + np && count <= best; ++j) {
                const int32_t p = set[j];
                if (p == u || !Adjacent(u, p)) {
                    ++count;
                    last = p;
                }
            }
            if (count <= best) {
                best = count;
                pivot = u;
                pivot_last = last;
                if (best == 0) return;
            }
        }
        int32_t* next = levels + static_cast<int64_t>(depth + 1) * n;
        bool pivot_in_p = false;
        for (int32_t j = nx; j < nx + np; ++j) pivot_in_p |= set[j] == pivot;
        for (int32_t rep = 0; rep < best; ++rep) {
            int32_t v = -1, at = -1;
            if (rep == 0) v = pivot_in_p ? pivot : pivot_last;
            for (int32_t j = nx; j < nx + np; ++j) {
                if (v >= 0 ? set[j] == v : (set[j] == pivot || !Adjacent(pivot, set[j]))) {
                    at = j;
                    break;
                }
            }
            if (at < 0) break;
            v = set[at];
            std::memmove(set + nx + 1, set + nx, static_cast<size_t>(at - nx) * sizeof(int32_t));
            set[nx] = v;
            int32_t nnx = 0, nnp = 0;
            for (int32_t j = 0; j < nx; ++j)
                if (Adjacent(v, set[j])) next[nnx++] = set[j];
            for (int32_t j = nx + 1; j < nx + np; ++j)
                if (Adjacent(v, set[j])) next[nnx + nnp++] = set[j];
            clique[depth] = v;
            if (nnx == 0 && nnp == 0) {
                if (!Store(depth + 1)) return;
            } else if (nnp > 0) {
                Search(next, nnx, nnp, depth + 1);
                if (failed) return;
            }
            ++nx;  // v joins X
            --np;
            if (row_count >= capacity) break;
        }
    }
};

}  // namespace

int find_max_cliques(int32_t n, const int32_t* matrix, int32_t* count, int32_t** rows, int32_t limit) {
    *count = 0;
    *rows = nullptr;
    if (n <= 0 || limit <= 0) return 0;
    const int64_t cube = static_cast<int64_t>(n) * n * n;
    CliqueSearch s{n, matrix, nullptr, nullptr, nullptr, 0, 0, cube < limit ? cube : limit};
    s.levels = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(n + 1) * n * sizeof(int32_t)));
    s.clique = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(int32_t)));
    if (!s.levels || !s.clique) {
        OCR_FREE(s.levels);
        OCR_FREE(s.clique);
        return kCliqueNoMemory;
    }
    for (int32_t i = 0; i < n; ++i) s.levels[i] = i;
    s.Search(s.levels, 0, n, 0);
    OCR_FREE(s.levels);
    OCR_FREE(s.clique);
    if (s.failed) {
        OCR_FREE(s.rows);
        return kCliqueNoMemory;
    }
    *count = s.row_count;
    *rows = s.rows;
    return 0;
}

void free_sub_keyword(SubKeyword* round) {
    if (!round) return;
    OCR_FREE(round->starts);
    OCR_FREE(round->counts);
    round->starts = round->counts = nullptr;
    round->position_count = round->total = 0;
}

namespace {

// Whether two boxes (x1, y1, x2, y2) each share at least half their height
// with the other.
bool ShareHalfTheirHeights(const uint16_t* a, const uint16_t* b) {
    const int32_t shared = std::min(a[3], b[3]) - std::max(a[1], b[1]) + 1;
    return 2 * shared >= a[3] - a[1] + 1 && 2 * shared >= b[3] - b[1] + 1;
}

int32_t TallerOf(const uint16_t* a, const uint16_t* b) { return std::max(a[3] - a[1], b[3] - b[1]) + 1; }

}  // namespace

void word_compat_matrix(const ExtractWordEntry* entries, const KeywordPattern* pattern, const SubKeyword* round,
                        int32_t tolerance, int32_t adjacent_gap, int32_t* matrix, bool letters) {
    const int32_t n = round->total;
    std::memset(matrix, 0, static_cast<size_t>(n) * n * sizeof(int32_t));
    int32_t base_p = 0;
    for (int32_t p = 0; p < round->position_count; ++p) {
        const PatternChar& cp = pattern->chars[p];
        int32_t base_q = base_p + round->counts[p];
        for (int32_t q = p + 1; q < round->position_count; ++q) {
            const PatternChar& cq = pattern->chars[q];
            for (int32_t a = 0; a < round->counts[p]; ++a) {
                const ExtractWordEntry& A = entries[cp.candidates[round->starts[p] + a]];
                for (int32_t b = 0; b < round->counts[q]; ++b) {
                    const ExtractWordEntry& B = entries[cq.candidates[round->starts[q] + b]];
                    if (B.box[0] < A.box[2]) continue;
                    if (q == p + 1 && B.box[0] - A.box[2] > adjacent_gap) continue;
                    // A name's letters stand close: between two of them up
                    // to three places apart lie about the letters of the
                    // name between them, each narrower than a letter is
                    // high, and a space (farther apart, a bold face's wide
                    // letters add up past that measure). Letters
                    // of a sentence's words that spell a name apart ("a",
                    // "s" of "Please", "f", "i", "l", "d" of "find", "t",
                    // "r", "e", "s" of "the charges" for Eastfield
                    // Instruments) stand words apart and are no name.
                    if (letters && q - p <= 3 && B.box[0] - A.box[2] > (q - p + 1) * TallerOf(A.box, B.box)) continue;
                    // A departure from the centres' test for a word's
                    // letters: a letter with a descender beside one with an
                    // ascender or a capital stands lower by half their
                    // lengths. In a serif face at 10 points on the 300 dpi
                    // page the g of "Kingsbridge" (33 pixels from the
                    // x-height down) and its d (35 up from the baseline) have
                    // centres 15 pixels apart, the tolerance, and the name
                    // lost both g's ("KinsbridePaperMills"); at 12 points its
                    // p's and h's too. Letters of one line share most of
                    // their heights; those of the lines above and below share
                    // at most a descender's foot with them.
                    if (std::abs((A.box[1] + A.box[3]) - (B.box[1] + B.box[3])) >= 2 * tolerance &&
                        !(letters && ShareHalfTheirHeights(A.box, B.box)))
                        continue;
                    const int64_t i = base_p + a, j = base_q + b;
                    matrix[i * n + j] = matrix[j * n + i] = 1;
                }
            }
            base_q += round->counts[q];
        }
        base_p += round->counts[p];
    }
}

int make_sub_keyword(const ExtractWordEntry* entries, const KeywordPattern* pattern, const int32_t* starts,
                     int32_t limit, SubKeyword* round) {
    free_sub_keyword(round);
    const int32_t n = pattern->char_count;
    round->position_count = n;
    if (n <= 0) return 0;
    round->starts = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
    round->counts = static_cast<int32_t*>(OCR_CALLOC(n, sizeof(int32_t)));
    if (!round->starts || !round->counts) {
        free_sub_keyword(round);
        return 0x10001;
    }
    for (int32_t p = 0; p < n; ++p) round->starts[p] = starts[p];
    while (round->total < limit) {
        int32_t chosen = -1;
        uint16_t top = 0;
        for (int32_t p = 0; p < n; ++p) {
            const int32_t next = round->starts[p] + round->counts[p];
            if (next >= pattern->chars[p].candidate_count) continue;
            const uint16_t y1 = entries[pattern->chars[p].candidates[next]].box[1];
            if (chosen < 0 || y1 < top) {
                chosen = p;
                top = y1;
            }
        }
        if (chosen < 0) break;
        ++round->counts[chosen];
        ++round->total;
    }
    return 0;
}
