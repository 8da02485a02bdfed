#include "ocr/base/tools/WordAdjacency.h"

namespace {

// Matches word w's string against the lattice from position `from`: at each
// position, the next expected code is matched when it is among the
// position's alternatives. The position of the last element matched (from -
// 1 for an empty string), or -2 when the lattice ends first.
int MatchFrom(const CandidateLattice& lattice, const uint16_t* indexTable, int m, const uint16_t* lengths,
              const uint16_t* codeIndexMap, int w, int from) {
    const int length = lengths[w];
    int k = 0, last = from - 1;
    for (int p = from; p < lattice.positionCount && k < length; ++p) {
        const uint16_t expected = lattice.codeTable[codeIndexMap[indexTable[w * m + k]]];
        const LatticePosition& pos = lattice.positions[p];
        for (int a = 0; a < pos.alternativeCount; ++a)
            if (pos.codes[a] == expected) {
                ++k;
                last = p;
                break;
            }
    }
    return k == length ? last : -2;
}

// The axis-free form: `along` picks the reading axis of a box (start, end),
// `across` the other one.
template <class Along, class Across>
void Adjacency(const CandidateLattice* lattice, const uint16_t* indexTable, int m, int n, const uint16_t* lengths,
               const WordBox* boxes, int gapFactor, int sizeFactor, const uint16_t* codeIndexMap, int32_t* matrix,
               Along along, Across across) {
    for (int i = 0; i < n; ++i) {
        // Where word i's string ends in the lattice does not depend on j.
        const int end = MatchFrom(*lattice, indexTable, m, lengths, codeIndexMap, i, 0);
        if (end < -1) continue;
        for (int j = 0; j < n; ++j) {
            if (i == j) continue;
            int is, ie, js, je, ic1, ic2, jc1, jc2;
            along(boxes[i], is, ie);
            along(boxes[j], js, je);
            across(boxes[i], ic1, ic2);
            across(boxes[j], jc1, jc2);
            if (!(ic1 < jc2 && jc1 < ic2) || !(ie < js)) continue;
            const int wi = ie - is, wj = je - js;
            if (gapFactor) {
                const int gap = js - ie;
                if (gap > gapFactor * wi && gap > gapFactor * wj) continue;
            }
            if (sizeFactor && (wj * sizeFactor < wi || wi * sizeFactor < wj)) continue;
            if (MatchFrom(*lattice, indexTable, m, lengths, codeIndexMap, j, end + 1) < -1) continue;
            matrix[i * n + j] = 1;
            matrix[j * n + i] = 1;
        }
    }
}

void XRange(const WordBox& b, int& s, int& e) { s = b.x1, e = b.x2; }
void YRange(const WordBox& b, int& s, int& e) { s = b.y1, e = b.y2; }

}  // namespace

void word_adjacency_horizontal(const CandidateLattice* lattice, const uint16_t* indexTable, int m, int n,
                               const uint16_t* lengths, const WordBox* boxes, int gapFactor, int sizeFactor,
                               const uint16_t* codeIndexMap, int32_t* matrix) {
    Adjacency(lattice, indexTable, m, n, lengths, boxes, gapFactor, sizeFactor, codeIndexMap, matrix, XRange, YRange);
}

void word_adjacency_vertical(const CandidateLattice* lattice, const uint16_t* indexTable, int m, int n,
                             const uint16_t* lengths, const WordBox* boxes, int gapFactor, int sizeFactor,
                             const uint16_t* codeIndexMap, int32_t* matrix) {
    Adjacency(lattice, indexTable, m, n, lengths, boxes, gapFactor, sizeFactor, codeIndexMap, matrix, YRange, XRange);
}
