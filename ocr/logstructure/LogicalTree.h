// The logical-tree recognition of the document flows: the first-generation
// export and the second-generation full and partial recognitions, entered by
// the engine's versioned forwarders. The first generation runs ls_main over
// the page (DocPageImage), its options, its document (DocumentStructure) and
// a node definition set (LsNodeDefSet); the trees go back with their count
// for yobl_ocr_free_logical_tree, also after a failure. The second
// generation's forms are not in this build yet: they answer "not supported"
// (14), leave no tree (a tree output is set to null and its count to 0) and
// do no work.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

inline constexpr uint32_t kLogicalTreeNotSupported = 14;

struct LsNodeDefSet;
struct MetaLogicalStructure;

// What a caller of the extended entries asks for: the generation (1 or 2)
// and its definition.
struct LogicalTreeRequest {
    int32_t generation;
    uint32_t reserved;
    LsNodeDefSet* definition;    // first generation
    MetaLogicalStructure* meta;  // second generation
};

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree(void* page, void* options, void* document, void** trees,
                                                     int32_t* count, void* definition);
uint32_t recognize_logical_tree2(void* page, void* options, void* document, const void* record, void** trees,
                                 int32_t* count, uint32_t, uint32_t, uint32_t);
uint32_t partial_recognize_logical_tree2(void* page, void* options, void* document, const void* record, void* tree,
                                         uint32_t, uint32_t, uint32_t);
