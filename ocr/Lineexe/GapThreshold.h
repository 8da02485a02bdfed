// Small routines of the line recognisers: the histogram of the gaps between
// neighbouring boxes of a line, Otsu's threshold over a histogram, and the
// language-segmentation record that collects every hypothesis of the
// recognised lines for later inspection.
#pragma once

#include "ocr/base/LineRecords.h"

#include <cstdint>
#include <vector>

// The gaps next.x - (x + width) between neighbouring boxes of a horizontal
// line: a histogram of *largest_gap + 1 counters (tracked_calloc; the caller
// frees it) counting the gaps of 0 and more, the largest gap (0 when none is
// positive) and the largest count. Null when it cannot be allocated.
int32_t* line_gap_histogram(const TextLineNode* line, int* largest_gap, int* largest_count);

// Otsu's threshold over the histogram of n + 1 bins: the middle of the run
// of bin indexes k that maximise the between-class variance of bins 0..k
// against the rest. -1 for an empty histogram or when its work arrays
// cannot be allocated.
int otsu_threshold(const int* histogram, int n, int ignored);

// The word-gap threshold of a horizontal line: Otsu's threshold over its gap
// histogram, as the EUC-KR post-check takes it, when the gaps above it form a
// class of their own (their mean at least twice that of the gaps at or below
// it); INT_MAX when the line has no positive gap or its gaps form one class
// (no gap then counts as a word gap). REC_NO_MEMORY when the histogram cannot
// be made.
int32_t line_word_gap_threshold(const TextLineNode* line, int* threshold);

// The number of the line's gaps between boxes that do not overlap.
int line_gap_count(const TextLineNode& line);

// A line of a few gaps (a paragraph's last line, "year.") splits them by its
// own threshold whatever they are: Otsu's threshold over "year." (gaps of 2,
// 3, 6 and 2 pixels) put the r's wide letter gap after the a in a class of
// its own (Cantarell, League Spartan, Quicksand at 10-12 pt: the region's
// lines take thresholds of 8-10, their letter gaps after an a 5-7). Such a
// line's threshold (`word_gaps`, one a line, INT_MAX for none) is raised to
// the lowest of the region's lines of eight gaps or more (`gap_counts`; two
// such lines at least): the lowest, as a justified paragraph widens its
// lines' word gaps and the last line's are the face's own. It is never
// lowered, and a line whose gaps form one class keeps none.
void raise_short_line_word_gaps(std::vector<int>& word_gaps, const std::vector<int>& gap_counts);

// The process-wide language-segmentation record: the collected hypotheses
// and their store of HYP_CANDIDATES pairs each. Both null while empty. Not
// locked: recognitions of two threads that collect write into the same one.
struct LangSegRecord {
    CutHypothesis* hyps;
    CandidatePair* cands;
};
extern LangSegRecord lang_seg_record;

// Appends count hypotheses of a line to the record after the *total records
// collected so far and advances *total. Every record keeps its candidates
// (codes of vertical-writing symbols mapped to Shift_JIS), its confidence x
// 1000 in on_path, box numbers counted over all lines collected, and the
// links of the whole array. On allocation failure *status is REC_NO_MEMORY
// and the record is emptied (total 0).
void lang_seg_collect(const CutHypothesis* hyps, int count, int* total, int32_t* status);
// Frees the record and leaves it empty.
void lang_seg_release();
// The number of records collected (0 while empty).
int lang_seg_count();
// Moves the box and the frame of every collected record by (dx, dy): the
// text driver's lattice mode gives the record in page coordinates.
void lang_seg_offset(int dx, int dy);
