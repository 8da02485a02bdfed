#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsMain.h"

namespace {

uint32_t NoTree(void** trees, int32_t* count) {
    if (trees) *trees = nullptr;
    if (count) *count = 0;
    return kLogicalTreeNotSupported;
}

}  // namespace

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree(void* page, void* options, void* document, void** trees,
                                                     int32_t* count, void* definition) {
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
uint32_t recognize_logical_tree2(void*, void*, void*, const void*, void** trees, int32_t* count, uint32_t, uint32_t,
                                 uint32_t) {
    return NoTree(trees, count);
}
uint32_t partial_recognize_logical_tree2(void*, void*, void*, const void*, void*, uint32_t, uint32_t, uint32_t) {
    return kLogicalTreeNotSupported;
}
