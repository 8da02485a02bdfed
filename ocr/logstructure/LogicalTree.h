// The logical-tree recognition of the document flows: the first-generation
// export and the second-generation full and partial recognitions, entered by
// the engine's versioned forwarders. Their full forms are not in this build
// yet: each answers "not supported" (14), leaves no tree (a tree output is
// set to null and its count to 0) and does no work.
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

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree(void* doc, void* page, void* layout, void** trees,
                                                     int32_t* count, void* params);
uint32_t recognize_logical_tree2(void* doc, void* page, void* layout, const void* record, void** trees,
                                 int32_t* count, uint32_t, uint32_t, uint32_t);
uint32_t partial_recognize_logical_tree2(void* doc, void* page, void* layout, const void* record, void* tree,
                                         uint32_t, uint32_t, uint32_t);
