// The tag set of the logical-structure tagging: one pointer and three
// arrays of element pointers with their counts.
#pragma once

#include <cstdint>

struct TagSet {
    void* head;
    void** elements[3];
    uint32_t counts[3];
};

// Releases the elements array by array, the arrays and the set (null
// accepted). The elements' own buffers belong to the tagging's element
// records, which this build does not make yet: an element is released as
// one block.
void free_tag_set(TagSet* tags);
