// Least form of the keyword stage's container finder: it finds nothing and
// says that it is not there, so a container mode that needs it fails.
#include "ocr/logstructure/LsSetFilters.h"

uint32_t ls_find_containers(const DocStructure*, const uint16_t*, DocCell*** list, int32_t* count) {
    if (list) *list = nullptr;
    if (count) *count = 0;
    return 14;
}
