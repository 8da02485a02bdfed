// Which word boxes of a keyword search can follow each other in reading
// order and agree with a candidate lattice.
#pragma once

#include <cstdint>

// A word box: inclusive bounds.
struct WordBox {
    uint16_t x1, y1, x2, y2;
};

// One lattice position as the adjacency tools read it: the number of
// alternatives and their codes. The other words belong to the lattice code.
struct LatticePosition {
    uint16_t head;
    uint16_t alternativeCount;
    const uint16_t* codes;
    uint8_t rest[12];
};

// The candidate lattice of the keyword and lattice code: its positions and
// the code table that the code-index map points into.
struct CandidateLattice {
    int32_t positionCount;
    const LatticePosition* positions;
    uint8_t reserved[8];
    const uint16_t* codeTable;
};

// For every ordered pair (i, j) of the n words where j can follow i on a
// line (y ranges overlapping strictly, j right of i, the gap within A times
// either width when A is not 0, the widths within a factor B of each other
// when B is not 0) and the strings of i and then j match the lattice one
// after the other, sets matrix[i * n + j] and matrix[j * n + i] to 1. Word
// i's string is row i of the index table (m entries a row, lengths[i] used);
// an element e expects the code codeTable[codeIndexMap[e]]. The matrix is
// not cleared.
void word_adjacency_horizontal(const CandidateLattice* lattice, const uint16_t* indexTable, int m, int n,
                               const uint16_t* lengths, const WordBox* boxes, int gapFactor, int sizeFactor,
                               const uint16_t* codeIndexMap, int32_t* matrix);
// The same for vertical lines: x ranges overlapping strictly, j below i,
// gaps and sizes measured in y.
void word_adjacency_vertical(const CandidateLattice* lattice, const uint16_t* indexTable, int m, int n,
                             const uint16_t* lengths, const WordBox* boxes, int gapFactor, int sizeFactor,
                             const uint16_t* codeIndexMap, int32_t* matrix);
