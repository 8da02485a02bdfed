// Whether a recognised group is printed text: the first candidate's
// distance judged against per-character statistics of printed samples, and
// the two recognition calls through which the text-block extraction gets
// codes and distances from the engine's exports.
#pragma once

#include "ocr/Ryouiki/TreeExtract.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct OcrCandidate;
struct OcrCharResult;

// One row of the statistics (48 bytes, packed, little-endian).
#pragma pack(push, 1)
struct CharMetricRow {
    uint32_t code;  // only the low 16 bits are searched
    uint32_t reserved1;
    double mean;       // mean first-candidate distance of printed samples
    double deviation;  // its standard deviation
    uint32_t minimum;
    uint32_t maximum;
    uint32_t level1;  // rising levels between minimum and maximum
    uint32_t level2;
    uint32_t accept;  // the acceptance bound; 0xFFFFFFFF where there is none
    uint32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(CharMetricRow) == 48);

inline constexpr uint32_t kNoAcceptBound = 0xFFFFFFFFu;

// The rows for the engine's classifier, sorted by code, strictly rising:
// the statistics file beside the engine library (made by the dictionary
// build), read once when the engine library is first found in the process
// and constant from then on. No rows (*count 0) while the engine library is
// not loaded, or when the file is missing or malformed: every code then
// takes its range's bounds.
const CharMetricRow* char_metric_table(size_t* count);

// Reads the rows of a statistics file's bytes into *rows: false (and *rows
// empty) when the tag, the size, the count, the order of the codes, a
// reserved word or a figure (not finite, negative) is wrong.
bool char_metric_parse(const uint8_t* bytes, size_t size, std::vector<CharMetricRow>* rows);

// The verdict for a code and its distance: 1 typical of printed text, 0
// beyond anything printed text shows, -1 doubtful. Codes without a usable
// row (mean or deviation below 0.01, or no acceptance bound) use the bounds
// of their code range. Pure.
int char_metric_test(uint16_t code, uint16_t distance);
// The same over the given rows.
int char_metric_test_rows(const CharMetricRow* rows, size_t count, uint16_t code, uint16_t distance);

// A node's box (relative to the working window) as the recognition sees
// it: on the full-resolution image when one is given with a non-zero
// scale (x + origin x rounded down to a multiple of 8, y + origin y, both
// times the scale), else unchanged. Corners packed x | y << 16.
void ocr_node_region(const TreeImage& image, const LineGroup* node, uint32_t* start, uint32_t* end);

// Recognises the node's box as one character (mode 2, all categories):
// up to 10 candidates, best first, into `candidates` (room for 10). 0, or
// the low 16 bits of the export's error (8: nothing recognised).
int ocr_node_char(const TreeImage& image, const LineGroup* node, OcrCandidate* candidates);

// Recognises the node's box as a text region and fetches its characters
// into a new tracked array (*chars, *count; the caller frees it). 0; the
// low 16 bits of the recognition's error; 1 when the array cannot be made;
// or the result call's error (nothing left allocated).
int ocr_region_text(const TreeImage& image, const LineGroup* node, OcrCharResult** chars, uint32_t* count);
