/*
 * Passes logical-tree requests on to the two recognition generations. The exported function has
 * ls_main make the trees, while the other two have ls_main2_run work on a single tree:
 * recognize_logical_tree2 creates an empty one when the caller brings none, and the partial form
 * needs one that exists.
 */
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsMain2.h"

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree(void* page, void* options, void* document, void** trees,
                                                     int32_t* count, void* definition) {
    // Each output is cleared on its own before the check, so a caller that passes only one of them
    // still gets it reset.
    if (trees) *trees = nullptr;
    if (count) *count = 0;
    if (!trees || !count) return kLsMissing;
    auto* doc = static_cast<DocStructure*>(document);
    LogicalTree** made = nullptr;
    const uint32_t r = ls_main(static_cast<const DocPageImage*>(page), options, &doc,
                               static_cast<const LsNodeDefSet*>(definition), &made, count);
    *trees = made;
    return r;
}
// The second generation through the extended exports: the request has the
// layout of their parameter record. The keyword outputs the exports hand on
// are always none; a caller-supplied array has its first tree extended.
uint32_t recognize_logical_tree2(void* page, void* options, void* document, const void* record, void** trees,
                                 int32_t* count, uint32_t, uint32_t, uint32_t pass_flag) {
    if (!document || !trees || !count) return kLsMissing;
    // The output is also an input: it must hold null or a valid tree array on entry.
    auto* list = static_cast<LogicalTree**>(*trees);
    if (!list) {
        list = static_cast<LogicalTree**>(OCR_CALLOC(1, sizeof(LogicalTree*)));
        if (!list) return kLsNoMemory;
        *trees = list;
        *count = 1;
        list[0] = static_cast<LogicalTree*>(OCR_CALLOC(1, sizeof(LogicalTree)));
        // The array is already in *trees with a count of 1, so the caller still holds it after
        // this failure.
        if (!list[0]) return kLsNoMemory;
    }
    if (!list[0]) return kLsMissing;
    return ls_main2_run(static_cast<const DocPageImage*>(page), options, static_cast<DocStructure*>(document),
                        static_cast<const LogicalTreeRequest*>(record), list[0], nullptr, 0,
                        static_cast<int32_t>(pass_flag));
}
uint32_t partial_recognize_logical_tree2(void* page, void* options, void* document, const void* record, void* tree,
                                         uint32_t, uint32_t, uint32_t pass_flag) {
    if (!document) return kLsMissing;
    // No tree means nothing to extend and counts as success, but a missing document is reported
    // first.
    if (!tree) return 0;
    return ls_main2_run(static_cast<const DocPageImage*>(page), options, static_cast<DocStructure*>(document),
                        static_cast<const LogicalTreeRequest*>(record), static_cast<LogicalTree*>(tree), nullptr, 0,
                        static_cast<int32_t>(pass_flag));
}
