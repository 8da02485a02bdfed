// The pairing of item and data words, the result regions they and the
// keyword values become in a document, and the directional gap test.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"
#include "ocr/base/KeywordRecords.h"

#include <cstdint>

struct DocumentStructure;
struct DocBlock;
struct DocChar;

inline constexpr uint32_t kRegionKeywordLabel = 8, kRegionKeywordValue = 9;
inline constexpr uint32_t kRegionSingleChar = static_cast<uint32_t>(-10);

// The directions of the gap test and of the value assignment.
enum GapDirection { kGapLeft = 0, kGapRight = 1, kGapUp = 2, kGapDown = 3 };

// The gap from box a to box b in the direction, or -1 when b does not lie
// there, the two do not overlap across it, or the keyword's limit for the
// direction forbids it (0 off, negative unlimited, L at most L eighths of
// an inch at the resolution).
int32_t box_gap_in_direction(const uint16_t a[4], const uint16_t b[4], const KeywordSpec* limits, int32_t resolution,
                             int32_t direction);

// One tuple per definition into tuples[count]. 0 or 0x10001.
int get_tuples(const DocumentStructure* doc, YOBLOCR_KEYWORD* definitions, int32_t count, WordTuple* tuples);

// Adds a region (kind 8 or 9) per word of the infos, boxes divided by
// scale. 0 or 0x10001; *added the regions added.
int ext_SetItemResult(const ItemExtractInfo* items, int32_t count, int32_t scale, DocumentStructure* doc,
                      int32_t* added);
int ext_SetDataResult(const DataExtractInfo* data, int32_t count, int32_t scale, DocumentStructure* doc,
                      int32_t* added);
// A region (kind -10) per character of the document.
int ext_SetCharResult(int32_t scale, DocumentStructure* doc, int32_t* added);
// Appends the last count regions of the document to its root page.
int set_result_root(int32_t count, DocumentStructure* doc);
// Releases a document made for the recognition-and-extraction exports.
int ext_FreeResult(DocumentStructure* doc);

// The shared growth of the region writers: n new zero-filled regions of the
// kind linked to the root page, appended to the region list, and one new
// line each appended to the line list (none when with_lines is false). On a
// failed region the list is as before; 0 or 0x10001. new_regions points at
// the first new entry of doc->blocks.
int grow_result_regions(DocumentStructure* doc, int32_t n, uint32_t kind, bool with_lines, DocBlock*** new_regions);
// Releases the regions from index first on (with their characters and
// lines, which leave the line list too) when they could not be given to
// the page, and shortens the region list to first.
void drop_result_regions(DocumentStructure* doc, uint32_t first);
// Gives a region n character records: copies of sources[i] where set,
// zero-filled otherwise. false without memory.
bool fill_region_chars(DocBlock* region, DocChar* const* sources, int32_t n);
