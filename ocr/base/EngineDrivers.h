// The recognition drivers and the stages of the upper layers as the stages
// below them call them. The drivers stand in the engine's interface and the
// table calls, text-image conversions and document release in the layers
// above the segmentation; the interface binds them all here (DriverBinding)
// when the library is loaded, so that a stage calls them without linking
// upwards. An entry not bound gives the not-initialised status (0x20015),
// or does nothing where it returns nothing.
#pragma once

#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct ColorTableExtraction;
struct ColorTableImage;
struct DocumentStructure;
struct GridInfo;
struct MatchingInfo;
struct TableRegion;
struct TagSet;
namespace plat {
struct HINSTANCE__;
}

// The driver's arguments.
struct TextDriverArgs {
    OcrBitImage image;
    uint32_t mode;  // text mode in the low byte: 0 horizontal, 1 vertical, 2 decide
    uint32_t category;
    uint32_t language;
    OcrProgressFn callback;
    OcrTextCounts* counts;
    int width_hint;   // 0: measure
    int height_hint;  // 0: measure
    const uint16_t* list;
    uint32_t list_count;
    void* cutter_request;
    void* cutter_result;
    int allow_horizontal_in_vertical;
    // The extended driver (ocr_text_recognize_ex) and its grey stage: the
    // grey image of the page (null: no grey stage) and its scale word.
    int extended = 0;
    const void* grey_image = nullptr;
    uint32_t grey_scale = 0;
};

// The arguments the text exports hand the driver (no size hints, the
// horizontal-in-vertical pass allowed).
inline TextDriverArgs text_request_args(const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t language,
                                        OcrProgressFn callback, OcrTextCounts* counts, const uint16_t* list,
                                        uint32_t list_count) {
    return TextDriverArgs{image, mode, category, language, callback, counts, 0, 0, list, list_count,
                          nullptr, nullptr, 1};
}

// The caller's request, in and out.
struct OcrCharRequest {
    // In: the candidates wanted (the capacity of `candidates`, at most 70);
    // out: the number delivered.
    int16_t count;
    OcrCandidate* candidates;
    int32_t confidence;  // per mille, truncated
    OcrBox char_box;     // the box that was classified
    OcrBox region;       // the region of the request
};

// The most candidates one recognition delivers.
inline constexpr int kCharCandidateCapacity = 70;

// The driver's arguments.
struct CharDriverArgs {
    OcrBitImage image;  // exclusion words unused
    uint32_t mode;      // low byte: 0 horizontal, 1 vertical, 2 treated as horizontal
    uint32_t category;
    const OcrBox* char_box;  // null: the black extent of the region
    OcrCharRequest* request;
    const uint16_t* list;
    uint32_t list_count;
    int language;  // 1: the list is expanded and the first candidate must be in it
    MatchingInfo* matching;
};

struct EngineDrivers {
    // The text driver alone, and the text exports' path (the outside cutter's
    // request first when it is loaded).
    uint32_t (*text_driver)(const TextDriverArgs& args);
    uint32_t (*text_request)(const TextDriverArgs& args);
    // The character driver, and the same keeping the thread's recognition
    // settings.
    uint32_t (*char_driver)(const CharDriverArgs& args);
    uint32_t (*char_driver_keeping)(const CharDriverArgs& args);
    // The text inside a figure and the text of a table region, left pending
    // as their exports leave it.
    uint32_t (*figure_text)(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                            OcrProgressFn callback, OcrTextCounts* counts, int32_t skip_shape);
    uint32_t (*table_text)(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                           OcrProgressFn callback, OcrTextCounts* counts);
    // The text-image conversions of colour pages.
    uint32_t (*text_image_para)(uint32_t resolution, uint32_t width, uint32_t height, TextImgPara* para,
                                uint32_t* text_width, uint32_t* text_height, uint32_t* buffer_size);
    uint32_t (*bitmap_to_text_image)(const void* bitmap_info, const uint8_t* bits, uint32_t flags, TextImgPara para,
                                     uint8_t* text);
    // The release of a document structure and its tag set.
    int (*free_document)(DocumentStructure* doc, TagSet* tags);
    // The table calls: table regions of a 1-bit page, and the colour table
    // extraction of the document flows.
    int (*table_region)(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                        uint32_t bottom_right, uint32_t* count, TableRegion** records, uint32_t options, int x_offset,
                        int y_offset, void* cell_list, uint32_t more_options);
    int (*color_table_extract)(plat::HINSTANCE__* library, const void* dib, const uint8_t* region, int page_width,
                               int rows, int resolution, const uint8_t* binary, int binary_width, int binary_height,
                               int binary_resolution, ColorTableExtraction* out, ColorTableImage* patch,
                               uint32_t corner1, uint32_t corner2, int x_offset, int y_offset, GridInfo* grid,
                               uint32_t flow_flags);
    void (*color_free_tables)(ColorTableExtraction* result);
    int (*new_table_extract)(void* root, GridInfo* grid, ColorTableExtraction* result, int x_offset, int y_offset);
};

// The bound entries (all null until the interface binds them).
EngineDrivers& engine_drivers();

inline constexpr uint32_t kOcrStatusNotBound = kOcrCatArgs | kOcrNotInitialised;

// The calls of the stages (an unbound table call fails with 1, an unbound
// release does nothing).
inline uint32_t run_text_driver(const TextDriverArgs& args) {
    const auto f = engine_drivers().text_driver;
    return f ? f(args) : kOcrStatusNotBound;
}
inline uint32_t run_text_request(const TextDriverArgs& args) {
    const auto f = engine_drivers().text_request;
    return f ? f(args) : kOcrStatusNotBound;
}
inline uint32_t run_char_driver(const CharDriverArgs& args) {
    const auto f = engine_drivers().char_driver;
    return f ? f(args) : kOcrStatusNotBound;
}
inline uint32_t run_char_driver_keeping(const CharDriverArgs& args) {
    const auto f = engine_drivers().char_driver_keeping;
    return f ? f(args) : kOcrStatusNotBound;
}
inline uint32_t run_figure_text(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                OcrProgressFn callback, OcrTextCounts* counts, int32_t skip_shape) {
    const auto f = engine_drivers().figure_text;
    return f ? f(image, mode, category, language, callback, counts, skip_shape) : kOcrStatusNotBound;
}
inline uint32_t run_table_text(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                               OcrProgressFn callback, OcrTextCounts* counts) {
    const auto f = engine_drivers().table_text;
    return f ? f(image, mode, category, list, callback, counts) : kOcrStatusNotBound;
}
inline uint32_t run_text_image_para(uint32_t resolution, uint32_t width, uint32_t height, TextImgPara* para,
                                    uint32_t* text_width, uint32_t* text_height, uint32_t* buffer_size) {
    const auto f = engine_drivers().text_image_para;
    return f ? f(resolution, width, height, para, text_width, text_height, buffer_size) : kOcrStatusNotBound;
}
inline uint32_t run_bitmap_to_text_image(const void* bitmap_info, const uint8_t* bits, uint32_t flags,
                                         TextImgPara para, uint8_t* text) {
    const auto f = engine_drivers().bitmap_to_text_image;
    return f ? f(bitmap_info, bits, flags, para, text) : kOcrStatusNotBound;
}
inline int run_free_document(DocumentStructure* doc, TagSet* tags) {
    const auto f = engine_drivers().free_document;
    return f ? f(doc, tags) : 0;
}
inline int run_table_region(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                            uint32_t bottom_right, uint32_t* count, TableRegion** records, uint32_t options,
                            int x_offset, int y_offset, void* cell_list, uint32_t more_options) {
    const auto f = engine_drivers().table_region;
    return f ? f(image, row_bytes, height, resolution, top_left, bottom_right, count, records, options, x_offset,
                 y_offset, cell_list, more_options)
             : 1;
}
inline int run_color_table_extract(plat::HINSTANCE__* library, const void* dib, const uint8_t* region, int page_width,
                                   int rows, int resolution, const uint8_t* binary, int binary_width,
                                   int binary_height, int binary_resolution, ColorTableExtraction* out,
                                   ColorTableImage* patch, uint32_t corner1, uint32_t corner2, int x_offset,
                                   int y_offset, GridInfo* grid, uint32_t flow_flags) {
    const auto f = engine_drivers().color_table_extract;
    return f ? f(library, dib, region, page_width, rows, resolution, binary, binary_width, binary_height,
                 binary_resolution, out, patch, corner1, corner2, x_offset, y_offset, grid, flow_flags)
             : 1;
}
inline void run_color_free_tables(ColorTableExtraction* result) {
    if (const auto f = engine_drivers().color_free_tables) f(result);
}
inline int run_new_table_extract(void* root, GridInfo* grid, ColorTableExtraction* result, int x_offset,
                                 int y_offset) {
    const auto f = engine_drivers().new_table_extract;
    return f ? f(root, grid, result, x_offset, y_offset) : 0;
}
