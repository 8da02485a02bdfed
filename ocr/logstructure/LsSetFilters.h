// Keyword-object filters of the second generation's set stage: reject flags
// for objects that break a rule of their definition, the containers (table
// cells) an object lies in, the extension of data objects to the right, and
// the driver stage that marks candidates inside another node's candidate.
// A flagged object stays in its list; later stages skip it.
#pragma once

#include "ocr/logstructure/LsConvert.h"
#include "ocr/logstructure/LsRecords.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstdint>

inline constexpr int32_t kLsRejectProhibited = 0x4, kLsRejectNoEssential = 0x8, kLsRejectOverlap = 0x80,
                         kLsRejectForeignClass = 0x8000, kLsRejectContained = 0x10000, kLsRejectCount = 0x20000,
                         kLsRejectNoise = 0x40000, kLsRejectLow = 0x80000, kLsRejectDense = 0x200000;

// The containers the keyword stage finds for an object box, for the
// container modes other than 0 and 1. 0.
uint32_t ls_find_containers(const DocStructure* doc, const uint16_t* box, DocNode*** list, int32_t* count);

// The object lists are the keyword step's sets: one per meta node, then one
// per class. 0, 1 (more than 2000 characters around one object or in one
// box) or the first error.
uint32_t ls_set_filter_items(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                             LsHitSet** sets);
uint32_t ls_set_filter_data(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                            LsHitSet** sets);
// The containers of the objects of item (data) nodes. 0, 0x10001.
uint32_t ls_set_containers_items(const DocStructure* doc, const MetaLogicalStructure* meta, LsHitSet** sets);
uint32_t ls_set_containers_data(const DocStructure* doc, const MetaLogicalStructure* meta, LsHitSet** sets);
// Grows unflagged data objects over the characters right of them that pass
// their definition's class checks. 0, 1, 0x10001.
uint32_t ls_set_extend_data(const DocStructure* doc, const MetaLogicalStructure* meta, const LsBooking* booking,
                            LsHitSet** sets);
// The characters with a region right of the object's second box on its line,
// by x1; up to kLsCollectMax are stored, *count may say more. 0.
uint32_t ls_set_chars_right_of(const DocStructure* doc, const LsObject* object, DocChar** list, int32_t* count);
// Flags a candidate object that lies wholly inside an unflagged candidate of
// another node (the same box counts as inside neither), unless that holder
// is a data candidate reaching into a found label the inner one does not
// touch. 0.
uint32_t ls_set_mark_contained(LsConvert* conv);
// Alignment counts of two texts (deletions, insertions, substitutions,
// matches, distance); out2 with deletions and insertions exchanged. 1 for a
// text longer than 1000 bytes.
inline uint32_t ls_edit_distance(const char* text1, const char* text2, int32_t length1, int32_t length2,
                                 LsEditCounts* out1, LsEditCounts* out2) {
    return ls_edit_counts(text1, text2, length1, length2, out1, out2);
}
