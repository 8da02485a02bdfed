// Candidate areas for the tables of a region drawn all in dotted or dashed
// lines. The area candidates are large blocks, and such a grid has none:
// its dots, dashes and words are all small, so the table step never asked
// the table library about it. The library finds a dotted grid by its dots
// (its frame extraction's own candidate), so the region is handed to it
// once, and each table it returns whose ruled lines are all dotted and that
// no candidate covers by half becomes one more candidate.
#pragma once

#include <cstdint>

struct AreaCandidate;

// The spare word of a candidate added here.
constexpr uint16_t kDottedGridCandidate = 0xD07;

// Runs the table extraction on the region x1..y2 of the 1-bit image (rows of
// row_bytes, page pixels) and appends to *candidates (count *count, grown
// with OCR_REALLOC; null with 0 accepted) the box of each dotted-grid table,
// widened by a twentieth of an inch within the region, divided by scale (the
// image's pixels per candidate pixel, 1 when both are the same) and moved by
// -dx, -dy into the candidates' coordinates, spare word
// kDottedGridCandidate. 0, also
// when no extraction is bound or it fails otherwise than out of memory (the
// candidates are left as they were); 1 out of memory.
int add_dotted_grid_candidates(const uint8_t* image, int row_bytes, int height, int resolution, int x1, int y1, int x2,
                               int y2, int scale, int dx, int dy, AreaCandidate** candidates, int* count);
