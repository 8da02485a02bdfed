#include "ocr/logstructure/LogicalTree.h"

namespace {

uint32_t NoTree(void** trees, int32_t* count) {
    if (trees) *trees = nullptr;
    if (count) *count = 0;
    return kLogicalTreeNotSupported;
}

}  // namespace

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_tree(void*, void*, void*, void** trees, int32_t* count, void*) {
    return NoTree(trees, count);
}
uint32_t recognize_logical_tree2(void*, void*, void*, const void*, void** trees, int32_t* count, uint32_t, uint32_t,
                                 uint32_t) {
    return NoTree(trees, count);
}
uint32_t partial_recognize_logical_tree2(void*, void*, void*, const void*, void*, uint32_t, uint32_t, uint32_t) {
    return kLogicalTreeNotSupported;
}
