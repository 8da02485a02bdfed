// The label map of the ruled-line stages: one int32 cell a pixel holding the
// label of its component (-1 outside the working rectangle or excluded, 0
// unlabelled), beside a growing table of one entry per label with the
// label's root link, a caller-defined value, its box and pixel count. Labels
// are joined through the root links (the smaller label becomes the root) and
// resolved after the scan. The table is bounded by the label limit of the
// library settings.
#pragma once

#include <cstdint>

struct EkLabelRec {
    int32_t link;  // own label for a root, a smaller label when joined, 0 or -1 dead
    int32_t value;
    int32_t x0, y0, x1, y1;
    int32_t pixels;
};

struct EkLabelMap {
    int32_t* map;
    int32_t width, height;
    uint16_t rectMin[2];  // left, top
    uint16_t rectMax[2];  // right, bottom (inclusive)
    int32_t count;
    EkLabelRec* table;  // entry n - 1 belongs to label n
    int32_t capacity;
};

// An inclusive rectangle of the stages.
struct EkRect {
    int32_t x0, y0, x1, y1;
};

using EkLabelCompare = int (*)(const void*, const void*);

// Frees an earlier map and table, stores size and rectangle and allocates a
// zero-filled map with -1 outside the rectangle. 0; 1 out of memory; 2 null record.
int EkLabelInit(const EkRect* rectangle, EkLabelMap* labels, int width, int height);
// Frees map and table and clears the record (null ignored).
void EkLabelFree(EkLabelMap* labels);
// Labels both colours of a 1-bit image (value 1 black, 0 white) over the
// rectangle kept one pixel inside the page. With a flag map, pixels whose
// flag byte has one of excludeBits (0x11 for 0) and none of keepBits are left
// out. 0; 1/8 from the table growth (the record is freed); 2 null record or image.
int EkLabelImage(EkLabelMap* labels, int width, int height, const uint8_t* bits, int bitStride,
                 const EkRect* rectangle, const uint8_t* flags, int excludeBits, int keepBits, int fourConnected,
                 int dropIsolated);
// Stores a label in a cell, keeping the entries' boxes and counts. 0; 1 out
// of memory; 2 null record or cell; 8 label limit reached (the cell holds the label).
int EkLabelSetPixel(int32_t* cell, int32_t label, EkLabelMap* labels, int x, int y, int32_t value, int shrinkBox);
// The label for a new cell from its scanned neighbours of the same value
// (left, above, and with 8-connectivity above-left and above-right), joining
// those of different labels; 0 for a new label. joined: 1 when labels were joined.
int32_t EkLabelJoinNeighbours(EkLabelMap* labels, const int32_t* cell, int32_t value, int* joined, int fourConnected);
// The label for a cell from its labelled neighbours of value (or of
// secondValue, which are re-valued to value). flags: bit 1 joined, bit 2 re-valued.
int32_t EkLabelMergeNeighbours(const int32_t* cell, EkLabelMap* labels, int32_t value, int32_t secondValue,
                               int* flags, int fourConnected, int causalOnly);
// Gives value to every neighbour entry of value or secondValue (not 0).
void EkLabelAbsorbNeighbours(EkLabelMap* labels, const int32_t* cell, int32_t value, int32_t secondValue);
void EkLabelResolve(EkLabelMap* labels);
// EkLabelResolve, then step(labels, context) on the table (it may kill
// entries), EkLabelCompact and EkLabelSort (comparator null: unsorted), with
// the map rewritten once at the end: the same map and table as the four
// calls. 0; 1 out of memory in the sort (the four calls' own code).
using EkLabelTableStep = void (*)(EkLabelMap* labels, const void* context);
int EkLabelResolveCompactSort(EkLabelMap* labels, EkLabelTableStep step, const void* context, EkLabelCompare comparator);
void EkLabelResolveCompress(EkLabelMap* labels);
void EkLabelCompact(EkLabelMap* labels);
void EkLabelRecount(EkLabelMap* labels);
void EkLabelRecalcAll(EkLabelMap* labels);
void EkLabelRecalcBox(EkLabelMap* labels, int32_t label);
// Sorts the entries (comparator over EkLabelRec) and renumbers map and
// table. 0; 1 out of memory (sorted, map not renumbered); 2 null record.
int EkLabelSort(EkLabelCompare comparator, EkLabelMap* labels);
int32_t EkLabelFindRoot(int32_t label, const EkLabelMap* labels);
int32_t EkLabelFindRootCompress(EkLabelRec* table, int32_t index);
void EkLabelCountPixels(EkLabelMap* labels, EkLabelRec* entry);

// The map cell of (x, y).
inline int32_t* EkCell(const EkLabelMap* labels, int x, int y) {
    return labels->map + static_cast<int64_t>(y) * labels->width + x;
}
// The entry of a label (1-based).
inline EkLabelRec* EkEntry(const EkLabelMap* labels, int32_t label) { return labels->table + (label - 1); }
