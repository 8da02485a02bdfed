// Least forms of steps built beside this branch (the keyword sets of a
// first-generation definition, the booking height): each answers "not
// supported" and makes nothing, so a run stops before any matching.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsSteps.h"

uint32_t ext_set_YOBLOCR_KEYWORD(const LsNodeDefSet*, LsKeywordSet** sets, int32_t* node_count,
                                 int32_t* class_count) {
    if (sets) *sets = nullptr;
    if (node_count) *node_count = 0;
    if (class_count) *class_count = 0;
    return kLogicalTreeNotSupported;
}

uint32_t ls_calculate_bookingarea(const DocPageImage*, const DocStructure*, const LsParams*, LsPageStats*) {
    return kLogicalTreeNotSupported;
}
