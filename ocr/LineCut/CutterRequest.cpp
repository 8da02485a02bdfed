/*
 * Translates recognition arguments into the request record and page descriptor that the line
 * cutter reads. lcut_prepare_request clears both records, unpacks the image words and has
 * lcut_mode_word and lcut_category_flags recode two option words. The request keeps plain pointers
 * to the descriptor, the code list and the option value, so these must outlive it.
 */
#include "ocr/LineCut/CutterRequest.h"

#include "ocr/base/OcrRecords.h"

#include <cstring>

namespace {

// Option bit -> flag bit, for the low sixteen option bits.
constexpr uint16_t kCutterRequestFlagOf[16] = {0x8000, 0x4000, 0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0004,
                                               0x0008, 0x0002, 0x0010, 0x0020, 0x0001, 0x0040, 0x0080, 0x0100};

}  // namespace

uint16_t lcut_mode_word(uint32_t mode) {
    switch (mode & 0xFF) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 1;
        default: return 2;
    }
}

uint16_t lcut_category_flags(uint32_t category) {
    uint16_t flags = 0;
    // The high sixteen bits take no part here. Category 0x81 has bits 0 and 7 set and gives 0x8000
    // | 0x0004 = 0x8004.
    for (int bit = 0; bit < 16; ++bit)
        if (category & (1u << bit)) flags |= kCutterRequestFlagOf[bit];
    return flags;
}

void lcut_prepare_request(const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t pair_word,
                          const void* option_value, const uint16_t* list, uint32_t list_count, CutterImageDesc* desc,
                          CutterRequest* request) {
    // A region word holds x in its low half and y in its high half, both signed: 0x00100020 is x
    // 32, y 16.
    const auto x1 = static_cast<int16_t>(image.region_start & 0xFFFF);
    const auto y1 = static_cast<int16_t>(image.region_start >> 16);
    const auto x2 = static_cast<int16_t>(image.region_end & 0xFFFF);
    const auto y2 = static_cast<int16_t>(image.region_end >> 16);
    const auto resolution = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);

    std::memset(desc, 0, sizeof *desc);
    desc->pixels = image.pixels;
    // The width counts from column 0, not from x1, so x2 = 639 gives 640.
    desc->width = static_cast<int16_t>(x2 + 1);
    desc->height = static_cast<int16_t>(image.rows & 0xFFFF);
    desc->stride = static_cast<int16_t>(image.resolution_rowbytes >> 16);
    desc->x_resolution = resolution;
    desc->y_resolution = resolution;

    std::memset(request, 0, sizeof *request);
    const int16_t corners[8] = {x1, y1, x2, y1, x1, y2, x2, y2};
    std::memcpy(request->corners, corners, sizeof corners);
    request->image = desc;
    request->constant = 0x40000;
    request->one = 1;
    request->category_flags = lcut_category_flags(category);
    request->mode = lcut_mode_word(mode);
    request->list = list;
    request->list_count = static_cast<uint16_t>(list_count);
    request->category_high = static_cast<uint16_t>(category >> 16);
    request->category_low = static_cast<uint16_t>(category & 0xFFFF);
    request->option = (pair_word & 3) == 1 ? 1 : 0;
    request->option_value = option_value;
}
