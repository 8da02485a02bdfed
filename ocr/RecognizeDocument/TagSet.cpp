/*
 * Releases a tag set from the inside out: the listed objects and values go first, then the arrays
 * that held them, then the set, since each step still reads the pointers the next one frees.
 */
#include "ocr/RecognizeDocument/TagSet.h"

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

void free_tag_object(DocTagObject* object) {
    if (!object) return;
    OCR_FREE(object->text);
    OCR_FREE(object->buffers[0]);
    OCR_FREE(object->buffers[1]);
    OCR_FREE(object);
}

void free_tag_value(DocTagValue* value) {
    if (!value) return;
    OCR_FREE(value->text);
    OCR_FREE(value);
}

void free_tag_set(TagSet* tags) {
    if (!tags) return;
    // A null array ends the loop at once, whatever its count says.
    for (uint32_t i = 0; tags->objects && i < tags->object_count; ++i) free_tag_object(tags->objects[i]);
    OCR_FREE(tags->objects);
    for (uint32_t i = 0; tags->values && i < tags->value_count; ++i) free_tag_value(tags->values[i]);
    OCR_FREE(tags->values);
    for (uint32_t i = 0; tags->reserved_elements && i < tags->reserved_count; ++i) OCR_FREE(tags->reserved_elements[i]);
    OCR_FREE(tags->reserved_elements);
    OCR_FREE(tags);
}
