/*
 * Fits a data pattern to the characters of a page area by matching two directed graphs, one of
 * pattern positions and one of character candidates. ltc_matching_area_regular_expression drives
 * the run: it gathers the candidates, has both graphs and the grid of permitted pairs put into one
 * LatticeTable, runs the path search on it and turns the paths into an answer matrix. Three
 * further passes work on that matrix before the correspondence table is made. The steps share one
 * LatticeMatching, whose destructor frees what they left in it, so the early returns need no
 * cleanup of their own.
 */
#include "ocr/KeyWord/LatticeMatcher.h"

#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/SimilarityChain.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

// When a recognition call returns this code the matching goes on as after 0, and the code is not
// handed to the caller.
constexpr int kLatticeSoftFailure = 0x20008;

bool LatticeOk(int rc) { return rc == 0 || rc == kLatticeSoftFailure; }

// The limits are inclusive, so boxes that merely touch overlap: one ending at x 10 and one
// starting at x 10 do, if their y ranges meet too.
bool LatticeOverlap(const OcrBox& a, const OcrBox& b) {
    return a.x1 <= b.x2 && a.y1 <= b.y2 && a.x2 >= b.x1 && a.y2 >= b.y1;
}

using PredLists = std::vector<std::vector<int32_t>>;

// Tracked nodes holding the lists; null without memory.
LatticeNode* LatticeNodesOf(const PredLists& preds) {
    // Null also stands for an empty list, so a caller that reads null as lack of memory must rule
    // out empty input first.
    if (preds.empty()) return nullptr;
    auto* nodes = static_cast<LatticeNode*>(OCR_CALLOC(preds.size(), sizeof(LatticeNode)));
    if (!nodes) return nullptr;
    for (size_t i = 0; i < preds.size(); ++i) {
        if (preds[i].empty()) continue;
        LatticeNode& n = nodes[i];
        n.prev = static_cast<int32_t*>(OCR_CALLOC(preds[i].size(), sizeof(int32_t)));
        if (!n.prev) {
            // Only the nodes before i can own a list at this point; their lists go before the
            // array that points to them.
            for (size_t r = 0; r < i; ++r) OCR_FREE(nodes[r].prev);
            OCR_FREE(nodes);
            return nullptr;
        }
        // The block comes zeroed, so prev_count starts at 0 and serves as the write index. The
        // next lists stay null here; the path search builds them.
        for (int32_t p : preds[i]) n.prev[n.prev_count++] = p;
    }
    return nodes;
}

// A cluster beside o: the candidates, the one nearest o first (largest x2 on
// the left, smallest x1 on the right) with those overlapping it, sorted away
// from o and cut at the first member not overlapping all before it.
std::vector<int32_t> LatticeCluster(const std::vector<DocChar*>& merged, int32_t o, bool left) {
    // Only indices below o are looked at, so o has to be the last character appended when this is
    // called.
    const OcrBox& ob = merged[static_cast<size_t>(o)]->box;
    std::vector<int32_t> cand;
    for (int32_t i = 0; i < o; ++i) {
        const OcrBox& b = merged[static_cast<size_t>(i)]->box;
        if (left ? b.x2 <= ob.x1 && b.x1 < ob.x2 : b.x1 >= ob.x2 && b.x2 > ob.x1) cand.push_back(i);
    }
    if (cand.empty()) return cand;
    const auto box = [&](int32_t i) -> const OcrBox& { return merged[static_cast<size_t>(i)]->box; };
    int32_t near = cand[0];
    // The comparison is strict, so among equally near candidates the one with the lowest index is
    // taken.
    for (int32_t i : cand)
        if (left ? box(i).x2 > box(near).x2 : box(i).x1 < box(near).x1) near = i;
    std::vector<int32_t> cluster{near};
    for (int32_t i : cand)
        if (i != near && LatticeOverlap(box(i), box(near))) cluster.push_back(i);
    // An exchange sort. The nearest character already has the extreme edge and swaps need a
    // strictly better one, so it stays at the front.
    for (size_t i = 0; i < cluster.size(); ++i)
        for (size_t j = i + 1; j < cluster.size(); ++j)
            if (left ? box(cluster[j]).x2 > box(cluster[i]).x2 : box(cluster[j]).x1 < box(cluster[i]).x1)
                std::swap(cluster[i], cluster[j]);
    // What remains overlaps pairwise, so its members are alternatives for one place and none
    // follows another. With A nearest, B and C both overlapping A but not each other, the result
    // is A and B.
    for (size_t i = 1; i < cluster.size(); ++i) {
        bool all = true;
        for (size_t j = 0; j < i && all; ++j) all = LatticeOverlap(box(cluster[i]), box(cluster[j]));
        if (!all) {
            cluster.resize(i);
            break;
        }
    }
    return cluster;
}

// All four edges have to agree, the x edges within a and the y edges within b. With a = 5 a left
// edge that is 5 pixels off still repeats, one that is 6 off does not.
bool LatticeRepeats(const DocChar& c, DocChar* const* first, int32_t count, int32_t a, int32_t b) {
    for (int32_t i = 0; i < count; ++i) {
        const OcrBox& f = first[i]->box;
        if (std::abs(f.x1 - c.box.x1) <= a && std::abs(f.x2 - c.box.x2) <= a && std::abs(f.y1 - c.box.y1) <= b &&
            std::abs(f.y2 - c.box.y2) <= b)
            return true;
    }
    return false;
}

int LatticeBuildB(int32_t a, int32_t b, DocChar* const* first, int32_t first_count, DocChar* const* second,
                  int32_t second_count, std::vector<DocChar*>& merged, PredLists& preds) {
    // Each copy belongs to merged as soon as it is made; after a failure the caller frees whatever
    // merged holds.
    const auto copy = [&](const DocChar* c) {
        DocChar* d = copy_answer_char(c);
        if (!d) return false;
        d->block = c->block;
        merged.push_back(d);
        return true;
    };
    // Room for both readings is taken up front, so that push_back cannot throw between making a
    // copy and storing it, which would leak the copy.
    merged.reserve(static_cast<size_t>(first_count) + static_cast<size_t>(second_count));
    for (int32_t i = 0; i < first_count; ++i)
        if (first[i]->block && !copy(first[i])) return kAnswerNoMemory;
    // Indices below K are first-reading characters with a block, K to M - 1 are what the second
    // reading adds. The first-reading characters without a block come last, from M on.
    const auto K = static_cast<int32_t>(merged.size());
    for (int32_t i = 0; i < second_count; ++i)
        if (!LatticeRepeats(*second[i], first, first_count, a, b) && !copy(second[i])) return kAnswerNoMemory;
    const auto M = static_cast<int32_t>(merged.size());
    // Only the added part is sorted by left edge; the first K keep the order they came in, which
    // the chain below relies on.
    for (int32_t i = K; i < M; ++i)
        for (int32_t j = i + 1; j < M; ++j)
            if (merged[static_cast<size_t>(j)]->box.x1 < merged[static_cast<size_t>(i)]->box.x1)
                std::swap(merged[static_cast<size_t>(i)], merged[static_cast<size_t>(j)]);
    preds.assign(static_cast<size_t>(M), {});
    // The first reading forms a plain chain: each of its characters follows the one before.
    for (int32_t i = 1; i < K; ++i) preds[static_cast<size_t>(i)].push_back(i - 1);
    const auto box = [&](int32_t i) -> const OcrBox& { return merged[static_cast<size_t>(i)]->box; };
    // Hooks each added character m into the chain: v is the nearest chain character ending at or
    // before its left edge, u the nearest starting at or after its right edge.
    for (int32_t m = K; m < M; ++m) {
        int32_t v = -1, u = -1;
        for (int32_t i = 0; i < K; ++i) {
            if (box(i).x2 <= box(m).x1 && (v < 0 || box(i).x2 > box(v).x2)) v = i;
            if (box(i).x1 >= box(m).x2 && (u < 0 || box(i).x1 < box(u).x1)) u = i;
        }
        // The previous appended character, in x order.
        const int32_t prev = m > K ? m - 1 : -1;
        std::vector<int32_t>& list = preds[static_cast<size_t>(m)];
        if (v >= 0 && prev >= 0) {
            // Links only to the nearer of v and prev, or to both when they share x range. With v
            // at 10-20, prev at 25-35 gives prev alone, since v lies before it; prev at 15-25
            // gives both; prev at 0-5 gives v alone.
            if (box(v).x2 < box(prev).x1) {
                list.push_back(prev);
            } else if (box(v).x1 <= box(prev).x2) {
                list.push_back(v);
                list.push_back(prev);
            } else {
                list.push_back(v);
            }
        } else if (v >= 0 || prev >= 0) {
            list.push_back(v >= 0 ? v : prev);
        }
        // If the next added character ends before u starts, u is left to that later one; a direct
        // link from m would pass it over.
        if (u >= 0 && (m == M - 1 || box(u).x1 <= box(m + 1).x2)) preds[static_cast<size_t>(u)].push_back(m);
    }
    // Characters without a block are put in one at a time, each seeing those inserted before it.
    // They get high indices though they may stand far left, so index order is no longer reading
    // order and the search has to sort the nodes.
    for (int32_t i = 0; i < first_count; ++i) {
        if (first[i]->block) continue;
        if (!copy(first[i])) return kAnswerNoMemory;
        const auto o = static_cast<int32_t>(merged.size()) - 1;
        preds.emplace_back(LatticeCluster(merged, o, true));
        const std::vector<int32_t>& own = preds.back();
        for (int32_t s : LatticeCluster(merged, o, false)) {
            // o now stands between its left cluster and s, so direct links from that cluster to s
            // are replaced by the way through o. If s had the list {A} and o follows A, s ends up
            // with {o}.
            std::vector<int32_t> kept;
            for (int32_t e : preds[static_cast<size_t>(s)])
                if (std::find(own.begin(), own.end(), e) == own.end()) kept.push_back(e);
            kept.push_back(o);
            preds[static_cast<size_t>(s)] = std::move(kept);
        }
    }
    return 0;
}

// Everything one matching makes, released with it.
struct LatticeMatching {
    // The character set handed to the recognition of the whole area; with a count of 0 that
    // reading runs without a set.
    uint16_t* set = nullptr;
    int32_t set_count = 0;
    DocChar** first = nullptr;
    int32_t first_count = 0;
    DocChar** second = nullptr;
    int32_t second_count = 0;
    DocChar** merged = nullptr;
    int32_t C = 0;
    // Per pattern position, P entries each: the permitted codes, their number, and the tail and
    // head flags.
    uint16_t** sets = nullptr;
    int32_t* counts = nullptr;
    uint8_t* tail = nullptr;
    uint8_t* head = nullptr;
    int32_t P = 0;
    LatticeTable table{};
    // One matrix per stage, each made from the one before; answers[i] is the number of answers in
    // matrices[i].
    AnswerMatrix matrices[4] = {};
    int32_t answers[4] = {};
    uint32_t* scores[2] = {};
    // Each array is freed with its own count, so pointer and count must be set together. The table
    // may have been freed already; that call leaves it zeroed, so nothing is freed twice.
    ~LatticeMatching() {
        OCR_FREE(set);
        vda_FreeChars(first, first_count);
        vda_FreeChars(second, second_count);
        vda_FreeChars(merged, C);
        vda_FreeCategoryPart(sets, counts, tail, head, P);
        ltc_FreeLatticeTable(&table);
        for (AnswerMatrix m : matrices) free_answer_matrix(m, P);
        for (uint32_t* s : scores) OCR_FREE(s);
    }
};

}  // namespace

// An optional position can be entered only from the one directly before it, while an obligatory
// one can be reached from anywhere in the optional run before it. For O A A O the last position
// follows 0, 1 and 2, so the run may be left early.
int ltc_MakeLatticeA(const uint8_t* head_flags, int32_t P, LatticeTable* table, int32_t* pos_count_out) {
    *pos_count_out = 0;
    if (P <= 0) return 0;
    try {
        PredLists preds(static_cast<size_t>(P));
        // r counts the optional positions directly before k.
        int32_t r = head_flags[0] == 'A' ? 1 : 0;
        for (int32_t k = 1; k < P; ++k) {
            int32_t n;
            if (head_flags[k] == 'O') {
                // Normally the r optional positions and the one before them precede k. When the
                // run reaches back to position 0 there is none before it, and r + 1 would start at
                // index -1; then only k - 1 is linked.
                n = r == k ? 1 : r + 1;
                r = 0;
            } else {
                n = 1;
                ++r;
            }
            for (int32_t p = k - n; p < k; ++p) preds[static_cast<size_t>(k)].push_back(p);
        }
        LatticeNode* nodes = LatticeNodesOf(preds);
        if (!nodes) return kAnswerNoMemory;
        // Ownership passes to the table, whose previous pos_nodes pointer is overwritten without
        // being freed, so it should hold none.
        table->pos_nodes = nodes;
        table->pos_count = P;
        *pos_count_out = P;
        return 0;
    } catch (const std::bad_alloc&) {
        return kAnswerNoMemory;
    }
}

// Empty input is a success that leaves null and 0 in the outputs.
int ltc_MakeLatticeB(int32_t x_tol, int32_t y_tol, DocChar* const* first_chars, int32_t first_count,
                     DocChar* const* second_chars, int32_t second_count, DocChar*** merged_out,
                     int32_t* merged_count_out, LatticeNode** nodes_out, int32_t* node_count_out) {
    *merged_out = nullptr;
    *merged_count_out = 0;
    *nodes_out = nullptr;
    *node_count_out = 0;
    // Declared outside the try block, so that the copies can still be reached and freed after an
    // allocation has thrown.
    std::vector<DocChar*> merged;
    int rc;
    try {
        PredLists preds;
        rc = LatticeBuildB(x_tol, y_tol, first_chars, first_count, second_chars, second_count, merged, preds);
        if (rc == 0 && !merged.empty()) {
            auto** out = static_cast<DocChar**>(OCR_CALLOC(merged.size(), sizeof(DocChar*)));
            LatticeNode* nodes = LatticeNodesOf(preds);
            if (!out || !nodes) {
                OCR_FREE(out);
                if (nodes)
                    for (size_t i = 0; i < preds.size(); ++i) OCR_FREE(nodes[i].prev);
                OCR_FREE(nodes);
                rc = kAnswerNoMemory;
            } else {
                // From here the array owns the copies; returning at once keeps them from the
                // cleanup loop at the end.
                std::copy(merged.begin(), merged.end(), out);
                *merged_out = out;
                *merged_count_out = static_cast<int32_t>(merged.size());
                *nodes_out = nodes;
                *node_count_out = static_cast<int32_t>(merged.size());
                return 0;
            }
        }
    } catch (const std::bad_alloc&) {
        rc = kAnswerNoMemory;
    }
    for (DocChar* c : merged) OCR_FREE(c);
    return rc;
}

int ltc_MakeCorrespond(OcrBitImage* image, const DocumentOptions* options, DocChar* const* merged, int32_t C,
                       uint16_t* const* sets, const int32_t* counts, int32_t P, const OcrBox* search_rect,
                       int32_t*** allowed_out) {
    *allowed_out = nullptr;
    if (P <= 0 || C <= 0) return 0;
    int32_t** allowed = ltc_MakeGrid(P, C);
    if (!allowed) return kAnswerNoMemory;
    // Each character is read once freely, then once more for each position that has a set, with
    // only that set permitted. The two results decide whether the pair is allowed.
    for (int32_t i = 0; i < C; ++i) {
        const OcrBox g = vda_char_rect(*merged[i], *search_rect);
        DocChar ref{};
        int rc = vda_ocr_char3(image, &g, options, &ref, nullptr, 0);
        for (int32_t j = 0; j < P && LatticeOk(rc); ++j) {
            // A position without a set takes any character, even one whose free reading is a break
            // code.
            if (counts[j] == 0) {
                allowed[j][i] = 1;
                continue;
            }
            if (vda_break_code(ref.result[0])) continue;
            DocChar r{};
            rc = vda_read_position(image, g, options, sets, counts, j, &r);
            if (!LatticeOk(rc)) break;
            const uint16_t rd = r.result[1], fd = ref.result[1];
            // Equal codes after widening settle it. Otherwise the second result values are
            // compared: with rd 1000, fd 800 gives 0.8 and passes, fd 600 gives 0.6 and fails. rd
            // of 0 is handled first, so the division never meets it.
            if (to_fullwidth_char(r.result[0]) == to_fullwidth_char(ref.result[0])) allowed[j][i] = 1;
            else if (rd == 0) allowed[j][i] = fd > 0;
            else allowed[j][i] = rd <= 700 || static_cast<double>(fd) / rd >= 0.7;
        }
        if (!LatticeOk(rc)) {
            ltc_FreeGrid(allowed, P);
            return rc;
        }
    }
    *allowed_out = allowed;
    return 0;
}

// Rows are positions and columns are paths; a cell holds the index of the merged character.
int ltc_LtcToVda(const LatticeTable* t, AnswerMatrix* matrix_out, uint32_t** scores_out, int32_t* answers_out) {
    *matrix_out = nullptr;
    *scores_out = nullptr;
    *answers_out = 0;
    if (t->path_count <= 0) return 0;
    AnswerMatrix matrix = make_answer_matrix(t->pos_count, t->path_count);
    auto* scores = static_cast<uint32_t*>(OCR_CALLOC(static_cast<size_t>(t->path_count), sizeof(uint32_t)));
    if (!matrix || !scores) {
        free_answer_matrix(matrix, t->pos_count);
        OCR_FREE(scores);
        return kAnswerNoMemory;
    }
    // The zeroed matrix would name character 0 everywhere, so unused cells are set to -1.
    for (int32_t j = 0; j < t->pos_count; ++j)
        for (int32_t a = 0; a < t->path_count; ++a) matrix[j][a] = -1;
    for (int32_t a = 0; a < t->path_count; ++a) {
        const LatticePath& p = t->paths[a];
        if (p.length <= 0) continue;
        for (int32_t n = 0; n < p.length; ++n) matrix[p.pos[n]][a] = p.chars[n];
        const int32_t lj = p.pos[p.length - 1], lk = p.chars[p.length - 1];
        // Along a path char_dist grows by the character steps taken, so span counts the characters
        // covered, skipped ones included. Four matches over five characters score 4 * 1000 / 5 =
        // 800.
        const int64_t span = int64_t{t->char_dist[lj][lk]} - t->char_dist[p.pos[0]][p.chars[0]] + 1;
        scores[a] = span > 0 ? static_cast<uint32_t>(int64_t{t->length[lj][lk]} * 1000 / span) : 0;
    }
    *matrix_out = matrix;
    *scores_out = scores;
    *answers_out = t->path_count;
    return 0;
}

int ltc_matching_area_regular_expression(OcrBitImage* image, const DocumentOptions* options, uint32_t corner1,
                                         uint32_t corner2, DocChar* const* first_chars, int32_t first_count,
                                         const DataCharInfo* patterns, int32_t pattern_count, int32_t s,
                                         CorrespondTable** table_out, int32_t* count_out) {
    *table_out = nullptr;
    *count_out = 0;
    LatticeMatching m;
    m.table.pos_skip_limit = m.table.char_skip_limit = kLatticeSkipLimit;
    // A pattern of nothing but '*' fits any text, so without a character set there is nothing to
    // match.
    bool constrains = false;
    for (int32_t i = 0; i < pattern_count && !constrains; ++i)
        for (const char* t = patterns[i].pattern; t && *t && !constrains; ++t) constrains = *t != '*';
    int rc = vda_MakeCategory(patterns, pattern_count, &m.set, &m.set_count);
    if (rc != 0) return rc;
    if (m.set_count == 0 && !constrains) return 0;
    const OcrBox rect = vda_search_rect(image, corner1, corner2, s);
    rc = vda_MakeChars2(&rect, first_chars, first_count, &m.first, &m.first_count);
    if (rc != 0) return rc;
    rc = vda_ocr_text3(image, &rect, options, &m.second, &m.second_count, m.set_count > 0 ? m.set : nullptr,
                       m.set_count);
    if (!LatticeOk(rc)) return rc;
    // Also overwrites a soft code from the reading above, which thereby ends here.
    rc = ltc_MakeLatticeB(5, 3, m.first, m.first_count, m.second, m.second_count, &m.merged, &m.C,
                          &m.table.char_nodes, &m.table.char_count);
    if (rc != 0) return rc;
    rc = vda_MakeCategoryPart(patterns, pattern_count, &m.sets, &m.counts, &m.tail, &m.head, &m.P, m.C);
    if (rc != 0) return rc;
    int32_t positions = 0;
    // These steps depend on their order: the grid is sized by both lattices, the search needs all
    // three, and the conversion reads the paths before the table is freed.
    rc = ltc_MakeLatticeA(m.head, m.P, &m.table, &positions);
    if (rc == 0) rc = ltc_MakeCorrespond(image, options, m.merged, m.C, m.sets, m.counts, m.P, &rect, &m.table.allowed);
    if (rc == 0) rc = ltc_LatticeMatching(&m.table);
    if (rc == 0) rc = ltc_LtcToVda(&m.table, &m.matrices[0], &m.scores[0], &m.answers[0]);
    // The grids and paths are no longer needed once the matrix exists, so they go before the
    // answer passes run.
    ltc_FreeLatticeTable(&m.table);
    if (rc != 0 || m.answers[0] == 0) return rc;
    const PatternPositions pattern{m.sets, m.counts, m.tail, m.head, m.P};
    int32_t match_rate = 0, second_rate = 0;
    rc = ltc_ans4_2(m.merged, &pattern, m.matrices[0], m.answers[0], m.scores[0], &m.matrices[1], &m.answers[1],
                    &match_rate, &m.scores[1]);
    if (rc == 0)
        rc = ltc_ans4_3_1(m.merged, m.P, m.matrices[1], m.answers[1], m.scores[1], &m.matrices[2], &m.answers[2],
                          &second_rate);
    if (rc == 0) rc = vda_ans4_3_3(m.merged, m.P, m.matrices[2], m.answers[2], &m.matrices[3], &m.answers[3]);
    if (rc != 0 || m.answers[3] == 0) return rc;
    return vda_MakeCorrespondTable(m.merged, m.C, m.sets, m.counts, m.tail, m.head, m.P, m.matrices[3],
                                   m.answers[3], match_rate, second_rate, s, table_out, count_out);
}
