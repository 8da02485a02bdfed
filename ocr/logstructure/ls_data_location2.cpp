// Data location of the second generation in table maps and list tables.
#include "ocr/logstructure/LsDataLocation2.h"

// These stages are not in this build yet: they answer "not supported" and
// change nothing, so a page with tables fails its run rather than losing
// its data placement silently.
uint32_t FU_FixDataLocation2(const DocPageImage*, LsSubCellMap2*, int32_t, const DocStructure*, const LsParams2*,
                             const LsBooking*, LogicalTree*, const MetaLogicalStructure*, LsHitSet**, int32_t) {
    return kLsNotSupported;
}
uint32_t ls_list_data2(LsWork*, const DocStructure*, LogicalTree*, LsConvert*) { return kLsNotSupported; }
