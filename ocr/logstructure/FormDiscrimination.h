// Form discrimination: which of several template logical trees a page's
// logical tree is, by the most consistent displacement of their nodes; the
// winner's tree moved onto the page, fitted to its regions and its data
// strings read again.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct LogicalTree;

struct FormTemplate {
    LogicalTree* tree;
    uint32_t reserved[2];
    uint16_t match_count;  // written: nodes of the best consistent set
    int16_t* node_flags;   // the caller's, one per compared node; written: 1 in the set
};

inline constexpr uint32_t kFormNoTemplate = 0x10000;
inline constexpr uint32_t kFormNoMemory = 0x20001;
// Node displacements closer than this (pixels) are consistent.
inline constexpr int32_t kFormConsistentDistance = 20;

// page: the DocumentInput and options the DocumentOptions the strings are
// read again with (no reading without them); document: the page's document
// or null (no fitting). With meta_id_count nonzero only nodes of the listed
// meta node identifiers take part. mode 0 compares and moves by box
// centres, 1 by corners. 0 (*result null when no template qualifies),
// 0x10000 without a template that has usable nodes, 0x20001 out of memory.
OCR_EXPORT uint32_t yobl_ocr_form_discrimination_by_logical_structure(
    void* page, void* options, void* document, uint32_t reserved, void* page_tree, void* templates,
    uint32_t template_count, const uint16_t* meta_ids, uint32_t meta_id_count, uint32_t mode, void* result);
