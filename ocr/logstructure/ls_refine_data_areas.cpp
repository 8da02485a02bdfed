// The data-area refinement of the first generation; not built yet: it
// changes nothing and reports the missing step.
#include "ocr/logstructure/LsMain.h"

uint32_t ls_refine_data_areas(const LsParams*, const LsPageStats*, LsTable*, uint16_t, LsTree*, const LsNodeDefSet*,
                              const DocStructure*, int32_t) {
    return kLsMissing;
}
