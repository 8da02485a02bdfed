// Text of a page given as a packed 1-bit DIB: bottom-up with a white first
// palette entry, and top-down with a black first entry (bits inverted), read
// the same as the page through the plain text export; DIBs that are not
// bilevel and null records are refused.
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/BitmapTextExport.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Recognizes a drawn page once through the plain call and then as DIBs built from the same bits,
// and compares the character codes. Each recognition returns only counts; FetchCodes sizes the
// arrays from them and then collects the result. That call names no page, so the fetch comes
// before the next recognition. A second test passes bad input and expects a specific error code
// for each kind.
constexpr uint32_t kDibLatin = 0x00010380;

// Gives the first candidate of each character, or an empty list if allocation or fetch fails; the
// buffers are released either way.
std::vector<uint16_t> FetchCodes(const OcrTextCounts& counts) {
    OcrResultSet set{};
    std::vector<uint16_t> codes;
    if (alloc_result_arrays(counts, &set) == 1 && yobl_ocr_result(&set) == 0)
        for (uint32_t i = 0; i < set.char_count; ++i) codes.push_back(set.chars[i].candidates[0].code);
    free_result_buffers(&set, nullptr);
    return codes;
}

// The page as a DIB: header, two palette entries, rows.
std::vector<uint8_t> Dib(const ocrtest::DrawnPage& p, bool top_down, bool black_first, uint16_t bit_count = 1) {
    // The pixels start at 48: a 40-byte header and two palette entries of 4 bytes. The zero fill
    // leaves both entries black until one is whitened.
    std::vector<uint8_t> dib(48 + p.bits.size(), 0);
    const uint32_t header = 40;
    // A negative height marks a DIB as top-down.
    const int32_t w = p.width, h = top_down ? -p.height : p.height;
    const uint16_t planes = 1;
    std::memcpy(&dib[0], &header, 4);
    std::memcpy(&dib[4], &w, 4);
    std::memcpy(&dib[8], &h, 4);
    std::memcpy(&dib[12], &planes, 2);
    std::memcpy(&dib[14], &bit_count, 2);
    uint8_t* pal = &dib[40];
    std::memset(black_first ? pal + 4 : pal, 255, 3);
    for (int y = 0; y < p.height; ++y) {
        // Bottom-up files store the last row first: with height 32, page row 0 goes to row 31.
        // Rows are copied at p.row_bytes, which must already be a multiple of four, as DIB rows
        // are.
        const int dst = top_down ? y : p.height - 1 - y;
        for (int x = 0; x < p.row_bytes; ++x) {
            const uint8_t b = p.bits[static_cast<size_t>(y) * p.row_bytes + x];
            // Set bits are ink on the drawn page. With black as entry 0 ink must be a clear bit,
            // so the whole byte is inverted.
            dib[48 + static_cast<size_t>(dst) * p.row_bytes + x] = black_first ? static_cast<uint8_t>(~b) : b;
        }
    }
    return dib;
}

class BitmapText : public ryotest::EngineSuite {};

TEST_F(BitmapText, BothPaletteOrdersAndRowOrdersReadLikeThePage) {
    ASSERT_EQ(started_, 0u);
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    const ocrtest::DrawnPage p = drawer.Draw({U"PAPER 42"}, 12, 300, false);
    OcrTextCounts plain{};
    ASSERT_EQ(yobl_ocr_text3(p.Image(), 0, kDibLatin, 0, nullptr, &plain, nullptr, 0), 0u);
    const std::vector<uint16_t> want = FetchCodes(plain);
    // Guards the comparisons below, since two failed fetches would both give empty lists and
    // compare equal.
    ASSERT_GT(want.size(), 3u);
    OcrDibTextRequest req{sizeof(OcrDibTextRequest), 0, kDibLatin, 0, nullptr, 0, 0};
    for (const bool top_down : {false, true}) {
        SCOPED_TRACE(top_down ? "top-down, black first" : "bottom-up, white first");
        // top_down also selects the palette order, so two of the four combinations are tried.
        const std::vector<uint8_t> dib = Dib(p, top_down, top_down);
        // The region end packs the last column into the low 16 bits and the last row into the high
        // ones, both inclusive.
        OcrDibPage page{sizeof(OcrDibPage), dib.data(), 300, 0,
                        static_cast<uint32_t>(p.width - 1) | static_cast<uint32_t>(p.height - 1) << 16, nullptr, 0};
        OcrTextCounts counts{};
        ASSERT_EQ(yobl_ocr_text2(&page, &req, &counts), 0u);
        EXPECT_EQ(FetchCodes(counts), want);
    }
}

TEST_F(BitmapText, NotBilevelOrNullIsRefused) {
    ASSERT_EQ(started_, 0u);
    ocrtest::DrawnPage p;
    p.dpi = 300, p.width = 64, p.height = 32, p.row_bytes = 8;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
    // Only the bit count in the header says 8; the size and layout of the data stay those of a
    // 1-bit page.
    const std::vector<uint8_t> grey = Dib(p, false, false, 8);
    OcrDibTextRequest req{sizeof(OcrDibTextRequest), 0, kDibLatin, 0, nullptr, 0, 0};
    OcrDibPage page{sizeof(OcrDibPage), grey.data(), 300, 0, 63u | 31u << 16, nullptr, 0};
    OcrTextCounts counts{};
    EXPECT_EQ(yobl_ocr_text2(&page, &req, &counts), 0x20008u);
    EXPECT_EQ(yobl_ocr_text2(nullptr, &req, &counts), 0x20002u);
    EXPECT_EQ(yobl_ocr_text2(&page, nullptr, &counts), 0x20002u);
    page.dib = nullptr;
    EXPECT_EQ(yobl_ocr_text2(&page, &req, &counts), 0x20002u);
    // A proper 1-bit DIB again, so that the region end is the only thing left to refuse.
    const std::vector<uint8_t> mono = Dib(p, false, false);
    page.dib = mono.data();
    page.region_end = 64u | 31u << 16;  // one column past the page
    EXPECT_EQ(yobl_ocr_text2(&page, &req, &counts), 0x20009u);
}

}  // namespace
