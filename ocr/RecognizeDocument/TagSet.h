// The tag set of the logical-structure tagging: every logical object and
// every value of a page's tag information, in depth-first order of the node
// tree. The set owns the records its arrays point to (a logical object with
// its three buffers, a value with its text); the tag information of the
// nodes keeps only its two arrays of them. Released with the structure by
// yobl_ocr_free_document_structure.
#pragma once

#include <cstdint>

struct DocNode;
struct DocTagObject;
struct DocTagValue;
struct DocumentStructure;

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

// A new tag set listing the logical objects and values of the tree under
// the structure's root, depth first (for each node its objects and values,
// then the nodes of its blocks, block by block); an empty array is null.
// Null when memory runs out (the tag information stays as it was).
TagSet* build_tag_set(const DocumentStructure* doc);

// Releases the tag information of node and of every node below it, with
// the objects and values it lists; their aux fields become null.
void free_tag_info(DocNode* node);
// The same for the node alone (null accepted).
void free_node_tag_info(DocNode* node);
// Takes the tag information off node and every node below it: the records
// and their two arrays go, the objects and values they list are left to the
// tag set that lists them; the aux fields become null.
void detach_tag_info(DocNode* node);
// The same for the node alone (null accepted).
void detach_node_tag_info(DocNode* node);
