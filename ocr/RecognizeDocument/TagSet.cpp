#include "ocr/RecognizeDocument/TagSet.h"

#include "ocr/base/TrackedAlloc.h"

void free_tag_set(TagSet* tags) {
    if (!tags) return;
    for (int a = 0; a < 3; ++a) {
        if (tags->elements[a])
            for (uint32_t i = 0; i < tags->counts[a]; ++i) OCR_FREE(tags->elements[a][i]);
        OCR_FREE(tags->elements[a]);
    }
    OCR_FREE(tags);
}
