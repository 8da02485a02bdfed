// The tag set of the logical-structure tagging: every logical object and
// every value of a page's tag information, in depth-first order of the node
// tree. The set owns the records its arrays point to (a logical object with
// its three buffers, a value with its text); the tag information of the
// nodes keeps only its two arrays of them. Released with the structure by
// yobl_ocr_free_document_structure.
#pragma once

#include <cstdint>

struct DocTagObject;
struct DocTagValue;

struct TagSet {
    void* reserved;  // 0
    DocTagObject** objects;
    uint32_t object_count;
    DocTagValue** values;
    uint32_t value_count;
    void** reserved_elements;  // null
    uint32_t reserved_count;   // 0
};

// Releases every logical object (its buffers and the record), every value
// (its text and the record), the arrays and the set (null accepted).
void free_tag_set(TagSet* tags);
// Releases one logical object or one value with what it owns (null
// accepted).
void free_tag_object(DocTagObject* object);
void free_tag_value(DocTagValue* value);
