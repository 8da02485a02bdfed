#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsMain.h"
#include "ocr/logstructure/LsMain2.h"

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
uint32_t recognize_logical_tree2(void* page, void* options, void* document, const void* request, void** trees,
                                 int32_t* count, const uint16_t* keyword_areas, int32_t keyword_area_count,
                                 int32_t pass_flag) {
    // The extended parameter record and the request share one layout.
    return ls_main2(static_cast<const DocPageImage*>(page), options, static_cast<DocStructure*>(document),
                    static_cast<const LogicalTreeRequest*>(request), reinterpret_cast<LogicalTree***>(trees), count,
                    keyword_areas, keyword_area_count, pass_flag);
}
uint32_t partial_recognize_logical_tree2(void* page, void* options, void* document, const void* request, void* tree,
                                         const uint16_t* keyword_areas, int32_t keyword_area_count,
                                         int32_t pass_flag) {
    return ls_main2_partial(static_cast<const DocPageImage*>(page), options, static_cast<DocStructure*>(document),
                            static_cast<const LogicalTreeRequest*>(request), static_cast<LogicalTree*>(tree),
                            keyword_areas, keyword_area_count, pass_flag);
}
