// Line runs of set building: the document characters that stand on a keyword
// object's line around its own characters, cut at wide gaps (and, in the
// region variant, at region boundaries); and the small text routines of the
// set stage.
#pragma once

#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/logstructure/LsSecondGen.h"

#include <cstdint>

// A run: two parallel arrays of the caller's capacity (character pointers and
// marks: 1 the object's own character, 0 added) and the count. A run that
// would outgrow the arrays stops with count = capacity + 1, which the
// callers take as too many characters.
struct LsRun {
    DocChar** chars;
    uint16_t* marks;
    int32_t count;
    int32_t capacity;
};
inline constexpr int32_t kLsRunMax = 2000;

// The object's own characters and the characters of its line that fit
// between them or beside them. 0 or an overlap error.
uint32_t ls_collect_run(const DocStructure* doc, const LsExtract2* object, LsRun* run);
// The run cut at the first gap wider than the run gap of the object's data
// definition on either side of its own characters.
uint32_t ls_gather_run2(const DocStructure* doc, const LsExtract2* object, LsRun* run);
// The run cut at gaps above 100 pixels and where it leaves the regions of
// the object's own characters. 1 when they lie in more than 100 regions.
uint32_t ls_gather_run2_region(const DocStructure* doc, const LsExtract2* object, LsRun* run);
// The region that holds most of the characters (more than 850 per mille of
// their bounding box, less its sub-areas): *count 1 with it in *region, or 0.
uint32_t ls_common_region(const DocStructure* doc, DocRegion** region, int32_t* count, DocChar* const* chars,
                          int32_t length);
// Sets *found to 1 when one of the character's first candidates below the
// score limit spells the one- or two-byte text; never clears it. 0.
uint32_t ls_char_in_cell_text2(const LsParams2* params, const DocChar* c, const char* text, int16_t* found);
// Shift_JIS bytes to 16-bit codes (lead byte high); a lead byte in the last
// position is dropped. 0.
uint32_t ls_sjis_codes(const char* bytes, uint16_t* codes, uint16_t length, uint16_t* count);
