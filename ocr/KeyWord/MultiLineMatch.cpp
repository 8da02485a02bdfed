/*
 * Finds where keyword patterns occur in a document when the text of one may run over several
 * lines. For each pattern, the candidate characters are grouped by block and cut into chunks, and
 * cliques of mutually compatible candidates become pieces. The pieces go through the same clique
 * search within their block, so an occurrence is a set of pieces that fit together. Each such set
 * is then mapped onto the pattern's characters in order, and those that map enough characters are
 * written into the pattern. Both levels share one scratch matrix, so the second may start only
 * once the first has stored its pieces.
 */
#include "ocr/KeyWord/KeywordMatch.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/MaxClique.h"
#include "ocr/KeyWord/TrackedList.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/SegmentCompat.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// Upper bound on the nodes given to one clique search, at both levels. It also fixes the size of
// the scratch matrix, so no chunk may exceed it.
constexpr int32_t kMultiChunk = 100;

// A piece: a run of consecutive entries in the member list, which holds positions in the pattern's
// candidate array and not document character indexes.
struct Segment {
    int32_t first;  // index of its first member in the member list
    int32_t size;
    // Union of the members' boxes as x1, y1, x2, y2.
    int32_t box[4];
    int32_t block;
};

// The cliques of the sub-matrix of the given nodes, appended to out as node
// lists (translated through nodes) each ended by -1. false without memory.
bool ChunkCliques(const int32_t* matrix, int64_t stride, const int32_t* nodes, int32_t m, int32_t* sub,
                  kwtext::TrackedList<int32_t>& out) {
    // The search sees local indexes 0 to m - 1, so the needed rows and columns are packed into an
    // m by m matrix first.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < m; ++j) sub[i * m + j] = matrix[static_cast<int64_t>(nodes[i]) * stride + nodes[j]];
    int32_t n_rows = 0;
    int32_t* rows = nullptr;
    if (find_max_cliques(m, sub, &n_rows, &rows, kCliqueLimit)) return false;
    kwtext::Held hold(rows);
    for (int32_t r = 0; r < n_rows; ++r) {
        // Rows are m + 1 wide, which leaves room for the negative end mark even when a clique
        // holds all m nodes.
        const int32_t* row = rows + static_cast<int64_t>(r) * (m + 1);
        for (int32_t i = 0; row[i] >= 0; ++i)
            if (!out.Push(nodes[row[i]])) return false;
        if (!out.Push(-1)) return false;
    }
    return true;
}

}  // namespace

// Returns 0, or 0x10001 when memory runs out or a clique search fails; patterns handled before the
// failure keep their results. The threshold is in thousandths of the pattern's length.
int estimate_consistency_multiline(const DocumentStructure* doc, int32_t resolution, KeywordPattern* patterns,
                                   int32_t count, const int32_t* block_numbers, int32_t vertical, int32_t threshold) {
    // Scales with resolution: 20 pixels at 400, 10 at 200.
    const int32_t tolerance = resolution * 20 / 400;
    for (int32_t k = 0; k < count; ++k) {
        KeywordPattern& p = patterns[k];
        // Clears earlier results first, so a pattern without candidates leaves the loop with none.
        alloc_occurrences(&p, 0);
        p.longest = 0;
        const int32_t v = p.candidate_total;
        if (v <= 0) continue;
        auto* matrix = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(v) * v * sizeof(int32_t)));
        auto* sub = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(kMultiChunk) * kMultiChunk * sizeof(int32_t)));
        auto* order = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(v) * sizeof(int32_t)));
        kwtext::Held h1(matrix), h2(sub), h3(order);
        if (!matrix || !sub || !order) return 0x10001;
        (vertical ? compat_vertical : compat_horizontal)(doc, &p, tolerance, 3, block_numbers, matrix);
        // Without block numbers everything falls into block 0 and is treated as one block.
        auto block_of = [&](int32_t pos) { return block_numbers ? block_numbers[p.candidates[pos]] : 0; };
        auto box_of = [&](int32_t pos) -> const OcrBox& { return doc->chars[p.candidates[pos]]->box; };
        for (int32_t i = 0; i < v; ++i) order[i] = i;
        // Makes each block one contiguous run, which the scan below relies on; being stable, it
        // keeps candidate order inside a block.
        std::stable_sort(order, order + v, [&](int32_t a, int32_t b) { return block_of(a) < block_of(b); });
        // First level: the pieces of each block.
        kwtext::TrackedList<int32_t> members;
        kwtext::TrackedList<Segment> segments;
        for (int32_t start = 0; start < v;) {
            int32_t end = start;
            while (end < v && block_of(order[end]) == block_of(order[start])) ++end;
            // A block too big for one search is ordered across its lines before cutting, so that
            // neighbouring lines tend to share a chunk: 250 candidates give chunks of 100, 100 and
            // 50. Candidates in different chunks can meet again only as pieces at the second
            // level.
            if (end - start > kMultiChunk)
                std::stable_sort(order + start, order + end, [&](int32_t a, int32_t b) {
                    return vertical ? box_of(a).x1 < box_of(b).x1 : box_of(a).y1 < box_of(b).y1;
                });
            kwtext::TrackedList<int32_t> cliques;
            for (int32_t c0 = start; c0 < end; c0 += kMultiChunk)
                if (!ChunkCliques(matrix, v, order + c0, std::min(kMultiChunk, end - c0), sub, cliques)) return 0x10001;
            for (size_t i = 0; i < cliques.size();) {
                size_t e = i;
                while (cliques[e] >= 0) ++e;
                int32_t* first = cliques.data() + i;
                // Puts the members in order along the line. The mapping to pattern characters only
                // moves forward, so it depends on this order.
                std::sort(first, cliques.data() + e, [&](int32_t a, int32_t b) {
                    return vertical ? box_of(a).y1 < box_of(b).y1 : box_of(a).x1 < box_of(b).x1;
                });
                Segment s{static_cast<int32_t>(members.size()), static_cast<int32_t>(e - i), {0, 0, 0, 0},
                          block_of(order[start])};
                for (size_t m = i; m < e; ++m) {
                    const OcrBox& b = box_of(cliques[m]);
                    // Seeds the box from the first member; starting from the zeros would pin the
                    // minimum corner at 0.
                    if (m == i) s.box[0] = b.x1, s.box[1] = b.y1, s.box[2] = b.x2, s.box[3] = b.y2;
                    s.box[0] = std::min<int32_t>(s.box[0], b.x1), s.box[1] = std::min<int32_t>(s.box[1], b.y1);
                    s.box[2] = std::max<int32_t>(s.box[2], b.x2), s.box[3] = std::max<int32_t>(s.box[3], b.y2);
                    if (!members.Push(cliques[m])) return 0x10001;
                }
                if (!segments.Push(s)) return 0x10001;
                i = e + 1;
            }
            start = end;
        }
        // Second level: pieces that continue each other, per block.
        const int32_t segment_count = static_cast<int32_t>(segments.size());
        kwtext::TrackedList<int32_t> occurrences;  // segment lists, each ended by -1
        kwtext::TrackedList<int32_t> rows;  // member rows of a chunk's segments
        // Pieces were appended block by block, so the identity order already keeps each block
        // contiguous and needs no sort by block.
        kwtext::TrackedList<int32_t> seg_order;
        for (int32_t i = 0; i < segment_count; ++i)
            if (!seg_order.Push(i)) return 0x10001;
        for (int32_t start = 0; start < segment_count;) {
            int32_t end = start;
            while (end < segment_count && segments[seg_order[end]].block == segments[seg_order[start]].block) ++end;
            if (end - start > kMultiChunk)
                std::stable_sort(seg_order.data() + start, seg_order.data() + end, [&](int32_t a, int32_t b) {
                    return vertical ? segments[a].box[0] < segments[b].box[0] : segments[a].box[1] < segments[b].box[1];
                });
            for (int32_t c0 = start; c0 < end; c0 += kMultiChunk) {
                const int32_t m = std::min(kMultiChunk, end - c0);
                // One more than the longest piece, so every row ends in at least one -1. Pieces of
                // 3 and 5 members give a length of 6, and the shorter row is padded with three.
                int32_t row_length = 1;
                for (int32_t i = 0; i < m; ++i) row_length = std::max(row_length, segments[seg_order[c0 + i]].size + 1);
                rows.Clear();
                int32_t (*boxes)[4] = static_cast<int32_t(*)[4]>(OCR_MALLOC(static_cast<size_t>(m) * 16));
                kwtext::Held hb(boxes);
                // Room for all rows is reserved up front, which is why the pushes that fill them
                // go unchecked.
                if (!boxes || !rows.Reserve(static_cast<size_t>(m) * row_length)) return 0x10001;
                // The extra two bytes keep the request above zero for a pattern without
                // characters.
                uint16_t* counts = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(p.char_count) * 2 + 2));
                kwtext::Held hc(counts);
                if (!counts) return 0x10001;
                for (int32_t c = 0; c < p.char_count; ++c) counts[c] = p.chars[c].candidate_count;
                for (int32_t i = 0; i < m; ++i) {
                    const Segment& s = segments[seg_order[c0 + i]];
                    std::memcpy(boxes[i], s.box, 16);
                    for (int32_t j = 0; j < row_length; ++j) rows.Push(j < s.size ? members[s.first + j] : -1);
                }
                (vertical ? segment_compat_vertical : segment_compat_horizontal)(p.char_count, counts, rows.data(),
                                                                                 row_length, m, boxes, 5, 2, sub);
                // The chunk's matrix is already numbered from 0, so the node list is the identity
                // and the cliques come back as local indexes, translated through seg_order below.
                int32_t local[kMultiChunk];
                for (int32_t i = 0; i < m; ++i) local[i] = i;
                kwtext::TrackedList<int32_t> found;
                // The chunk's matrix is already in sub; copy it out as the source.
                auto* chunk = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(m) * m * sizeof(int32_t)));
                kwtext::Held hm(chunk);
                if (!chunk) return 0x10001;
                std::memcpy(chunk, sub, static_cast<size_t>(m) * m * sizeof(int32_t));
                if (!ChunkCliques(chunk, m, local, m, sub, found)) return 0x10001;
                for (size_t i = 0; i < found.size(); ++i)
                    if (!occurrences.Push(found[i] >= 0 ? seg_order[c0 + found[i]] : -1)) return 0x10001;
            }
            start = end;
        }
        // Mapping each clique of pieces to pattern characters.
        kwtext::TrackedList<int32_t> mapped;  // per clique: F, pieces, then (character, position) pairs, -1
        // Orders the pieces line by line, then walks their members and accepts one only if its
        // pattern character lies beyond the last accepted. Characters 0, 1, 1, 3, 2 keep 0, 1 and
        // 3, so f is 3: repeats and steps back are dropped, and no character is mapped twice.
        auto map_clique = [&](size_t from, size_t to, int32_t* f) {
            int32_t* first = occurrences.data() + from;
            std::sort(first, occurrences.data() + to, [&](int32_t a, int32_t b) {
                return vertical ? segments[a].box[0] < segments[b].box[0] : segments[a].box[1] < segments[b].box[1];
            });
            int32_t next_char = 0;
            *f = 0;
            for (size_t s = from; s < to; ++s) {
                const Segment& seg = segments[occurrences[s]];
                for (int32_t j = 0; j < seg.size; ++j) {
                    const int32_t pos = members[seg.first + j];
                    const int32_t c = pattern_char_of_position(&p, pos);
                    if (c < next_char) continue;
                    if (!mapped.Push(c) || !mapped.Push(pos)) return false;
                    next_char = c + 1;
                    ++*f;
                }
            }
            return mapped.Push(-1);
        };
        // Parallel lists with one entry per clique; mapped itself holds just the pairs and the
        // closing -1.
        kwtext::TrackedList<int32_t> f_of, piece_count, map_start;
        int32_t G = 0;
        for (size_t i = 0; i < occurrences.size();) {
            size_t e = i;
            while (occurrences[e] >= 0) ++e;
            int32_t f = 0;
            // The start must be recorded before map_clique appends to mapped, and the
            // left-to-right evaluation of || guarantees it.
            if (!map_start.Push(static_cast<int32_t>(mapped.size())) || !map_clique(i, e, &f) || !f_of.Push(f) ||
                !piece_count.Push(static_cast<int32_t>(e - i)))
                return 0x10001;
            G = std::max(G, f);
            i = e + 1;
        }
        p.longest = G;
        if (G == 0) continue;
        // The required count, rounded up and at least 1: a threshold of 600 with 4 characters
        // gives (2400 + 999) / 1000 = 3.
        const int32_t M = std::max(1, (threshold * p.char_count + 999) / 1000);
        int32_t at_g = 0, at_m = 0;
        for (size_t i = 0; i < f_of.size(); ++i) at_g += f_of[i] == G, at_m += f_of[i] >= M;
        // Matches the number of cliques that pass the filter below. With counts 2, 4, 3 and M = 3,
        // two reach M and need is 3. With M = 5 none does, so need falls to G = 4 and the single
        // best is still reported, below the threshold.
        const int32_t n = std::max(at_g, at_m);
        if (!alloc_occurrences(&p, n)) return 0x10001;
        const int32_t need = std::min(G, M);
        int32_t o = 0;
        for (size_t i = 0; i < f_of.size() && o < n; ++i) {
            if (f_of[i] < need) continue;
            // Pairs are read two at a time; mapped characters are never negative, so testing the
            // character slot is enough to find the end.
            for (size_t m = static_cast<size_t>(map_start[i]); mapped[m] >= 0; m += 2) {
                const int32_t c = mapped[m], pos = mapped[m + 1];
                // Turns the candidate position back into a document character index.
                p.chars[c].matched_index[o] = p.candidates[pos];
                p.chars[c].matched_rank[o] = p.ranks ? p.ranks[pos] : 0;
            }
            p.scores[o] = f_of[i];
            // Counts all pieces of the clique, including any whose members were all skipped in the
            // mapping.
            p.occurrence_flags[o] = piece_count[i];
            ++o;
        }
    }
    return 0;
}
