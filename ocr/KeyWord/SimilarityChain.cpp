#include "ocr/KeyWord/SimilarityChain.h"

#include "ocr/KeyWord/LatticeSearch.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// The three tables with every usable cell a chain of one.
bool ChainStart(double* const* similarity, int32_t P, int32_t N, ChainTables* t) {
    t->length = ltc_MakeGrid(P, N);
    t->prev_pos = ltc_MakeGrid(P, N);
    t->prev_char = ltc_MakeGrid(P, N);
    if (!t->length || !t->prev_pos || !t->prev_char) {
        vda_free_chain_tables(t, P);
        return false;
    }
    for (int32_t j = 0; j < P; ++j)
        for (int32_t k = 0; k < N; ++k) {
            t->length[j][k] = similarity[j][k] >= kChainUsable ? 1 : 0;
            t->prev_pos[j][k] = t->prev_char[j][k] = -1;
        }
    return true;
}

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
    const bool better = l > *best || (l == *best && (larger_sum ? p + c > *best_sum : p + c < *best_sum));
    if (!better) return;
    *best = l;
    *best_sum = p + c;
    t->prev_pos[j][k] = p;
    t->prev_char[j][k] = c;
}

}  // namespace

void vda_free_chain_tables(ChainTables* t, int32_t P) {
    ltc_FreeGrid(t->length, P);
    ltc_FreeGrid(t->prev_pos, P);
    ltc_FreeGrid(t->prev_char, P);
    *t = ChainTables{};
}

int vda_d1dc_E3(double* const* similarity, int32_t P, int32_t N, int32_t*** length_out, int32_t*** prev_pos_out,
                int32_t*** prev_char_out) {
    ChainTables t{};
    ChainOut(&t, length_out, prev_pos_out, prev_char_out);
    if (P <= 0 || N <= 0) return 0;
    if (!ChainStart(similarity, P, N, &t)) return kAnswerNoMemory;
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

int vda_d1dc_E3r(double* const* similarity, int32_t P, int32_t N, int32_t*** length_out, int32_t*** prev_pos_out,
                 int32_t*** prev_char_out) {
    ChainTables t{};
    ChainOut(&t, length_out, prev_pos_out, prev_char_out);
    if (P <= 0 || N <= 0) return 0;
    if (!ChainStart(similarity, P, N, &t)) return kAnswerNoMemory;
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
    for (int32_t j = 0; j < P; ++j)
        for (int32_t k = 0; k < N; ++k) {
            if (forward.prev_pos[j][k] >= 0) fmark[forward.prev_pos[j][k]][forward.prev_char[j][k]] = 0;
            if (backward.prev_pos[j][k] >= 0) bmark[backward.prev_pos[j][k]][backward.prev_char[j][k]] = 0;
        }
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
                    const int32_t np = t.prev_pos[p][c];
                    c = t.prev_char[p][c];
                    p = np;
                }
                ++column;
            }
    };
    walk(fmark, forward);
    walk(bmark, backward);
    release();
    *matrix_out = matrix;
    *answers_out = answers;
    return 0;
}
