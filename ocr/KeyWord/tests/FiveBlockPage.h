// A page of the verification steps' out-of-memory runs: five black blocks of
// 20 x 20 pixels on one line of a 400 x 100 1-bit page, their character
// records beside them (read as 1 to 5), and a document that already holds the
// page's text-pattern record.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>
#include <vector>

namespace ocrtest {

struct FiveBlockPage {
    static constexpr int kWidth = 400, kHeight = 100, kRow = (kWidth + 31) / 32 * 4;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(kRow) * kHeight, 0);
    DocChar chars[5]{};
    DocChar* list[5]{};
    OcrBitImage image{300u | uint32_t(kRow) << 16, kHeight, nullptr, 0, (kWidth - 1) | uint32_t(kHeight - 1) << 16,
                      nullptr, 0};
    TextImgPara para{1, 0, 0.0, 0.0};
    DocumentStructure doc{};
    DocumentOptions options{};

    FiveBlockPage() {
        for (int i = 0; i < 5; ++i) {
            const int x1 = 40 + 30 * i;
            for (int y = 40; y < 60; ++y)
                for (int x = x1; x < x1 + 20; ++x)
                    bits[static_cast<size_t>(y) * kRow + x / 8] |= uint8_t(0x80 >> (x % 8));
            chars[i].box = chars[i].extent_box = OcrBox{uint16_t(x1), 40, uint16_t(x1 + 19), 59};
            chars[i].result[0] = uint16_t('1' + i);
            list[i] = &chars[i];
        }
        image.pixels = bits.data();
        doc.chars = list;
        doc.char_count = 5;
        doc.text_image = &image;
        doc.text_para = &para;
        options.size = sizeof options;
        options.categories = 0x00010380;
    }
    FiveBlockPage(const FiveBlockPage&) = delete;
    FiveBlockPage& operator=(const FiveBlockPage&) = delete;
};

}  // namespace ocrtest
