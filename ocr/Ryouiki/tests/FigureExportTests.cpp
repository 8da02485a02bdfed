// The figure export's own checks through the engine, on a line of text
// drawn with FreeType (DejaVu Sans): a figure region must be elongated
// unless the caller says otherwise, and the thread's earlier result is gone
// whatever the outcome.
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/FigureExport.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/Lifecycle.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kFigureLatin = 0x00010380;  // half-width digits and letters

class FigureExport : public ryotest::EngineSuite {
protected:
    void SetUp() override {
        ryotest::EngineSuite::SetUp();
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        page_ = drawer.Draw({U"Figure 12 text"}, 12, 300, false);
    }
    OcrBitImage Region(int x1, int y1, int x2, int y2) const {
        OcrBitImage im = page_.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        return im;
    }
    static uint32_t Fetchable() {
        OcrTextCounts one{0, 1, 0};
        OcrResultSet set{};
        EXPECT_EQ(alloc_result_arrays(one, &set), 1);
        const uint32_t rc = yobl_ocr_result(&set);
        free_result_buffers(&set, nullptr);
        return rc;
    }
    ocrtest::DrawnPage page_;
};

// A square region is refused as no text (0x20003) and leaves no result,
// also when a text result was waiting before.
TEST_F(FigureExport, SquareRegionIsNoFigureText) {
    OcrTextCounts counts{};
    ASSERT_EQ(yobl_ocr_text(page_.Image(), 0, kFigureLatin, 0, nullptr, &counts), 0u);
    const int side = std::min(page_.width, page_.height) - 1;
    EXPECT_EQ(yobl_ocr_figure(Region(0, 0, side, side), 0, kFigureLatin, 0, nullptr, &counts, 0), 0x20003u);
    EXPECT_EQ(Fetchable(), kOcrCatArgs | kOcrBadRegion);
}

// The text export's checks come first: null counts, a text mode above 2,
// no category.
TEST_F(FigureExport, TextChecksComeFirst) {
    OcrTextCounts counts{};
    const OcrBitImage line = Region(0, 0, page_.width - 1, page_.height - 1);
    EXPECT_EQ(yobl_ocr_figure(line, 0, kFigureLatin, 0, nullptr, nullptr, 0), 0x20002u);
    EXPECT_EQ(yobl_ocr_figure(line, 3, kFigureLatin, 0, nullptr, &counts, 1), 0x2000Au);
    EXPECT_EQ(yobl_ocr_figure(line, 0, 0x10000, 0, nullptr, &counts, 1), 0x2000Cu);
}

#if defined(KORVANE_COMPONENT_LABELLER_DOUBLE)
// A framed figure (700 x 300) with a diagonal stroke, a dark line of text
// and a light one (white letters on black), read with the table library's
// labeller stood in by its test double: the characters come back in page
// coordinates, each on a drawn character of the dark line (2-pixel
// tolerance), most of them read right. The same figure in a square region
// (700 x 700) is refused by the shape test, and read all the same when the
// caller skips that test. A figure of two rules has no text to read.
TEST_F(FigureExport, TextOfAFigureInPageCoordinates) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const std::string dark = "HELP42";
    const ocrtest::DrawnLine d = drawer.Draw(U"HELP42", 24, 300, false, 12);
    const ocrtest::DrawnLine l = drawer.Draw(U"ZONE7", 24, 300, false, 12);
    ocrtest::DrawnPage p;
    p.dpi = 300, p.width = 1000, p.height = 780, p.row_bytes = (1000 + 31) / 32 * 4;
    p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
    const int x1 = 37, y1 = 40, x2 = 736, y2 = 339, ox = x1 + 30, oy = y1 + 12;
    p.Fill(x1 + 2, y1 + 2, x2 - 2, y1 + 4);
    p.Fill(x1 + 2, y2 - 4, x2 - 2, y2 - 2);
    for (int i = 0; i < 120; ++i) p.Fill(x1 + 560 + i, y1 + 30 + i / 2, x1 + 562 + i, y1 + 31 + i / 2);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (d.Black(x, y)) p.Set(ox + x, oy + y);
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x)
            if (!l.Black(x, y)) p.Set(ox + x, y1 + 160 + y);
    const plat::HMODULE saved = tableocr_module;
    tableocr_module = plat::LoadLibraryA(KORVANE_COMPONENT_LABELLER_DOUBLE);
    ASSERT_NE(tableocr_module, nullptr);
    // The characters of the figure read in the region: how many lie on the
    // dark line's characters, and how many of those are read right.
    const auto read = [&](int rx2, int ry2, int skip_shape, uint32_t* rc, int* on_dark, int* right) {
        OcrBitImage im = p.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(rx2) | static_cast<uint32_t>(ry2) << 16;
        OcrTextCounts counts{};
        *rc = yobl_ocr_figure(im, 0, kFigureLatin, 0, nullptr, &counts, skip_shape);
        *on_dark = *right = 0;
        if (*rc) return;
        OcrResultSet set{};
        ASSERT_EQ(alloc_result_arrays(counts, &set), 1);
        ASSERT_EQ(yobl_ocr_result(&set), 0u);
        for (uint32_t i = 0; i < set.char_count; ++i) {
            const OcrCharResult& c = set.chars[i];
            for (size_t k = 0; k < d.boxes.size(); ++k) {
                const CharBoxNode& t = d.boxes[k];
                if (std::abs(c.box.x1 - (t.x + ox)) <= 2 && std::abs(c.box.y1 - (t.y + oy)) <= 2 &&
                    std::abs(c.box.x2 - (t.x + t.width - 1 + ox)) <= 2 &&
                    std::abs(c.box.y2 - (t.y + t.height - 1 + oy)) <= 2) {
                    ++*on_dark;
                    *right += c.candidates[0].code == static_cast<uint16_t>(dark[k]);
                }
            }
        }
        free_result_buffers(&set, nullptr);
    };
    uint32_t rc = 0, square_rc = 0, skipped_rc = 0;
    int on_dark = 0, right = 0, square_on_dark = 0, square_right = 0;
    read(x2, y2, 0, &rc, &on_dark, &right);
    read(x2, y1 + 699, 0, &square_rc, &square_on_dark, &square_right);
    read(x2, y1 + 699, 1, &skipped_rc, &square_on_dark, &square_right);
    // A figure of two rules below it holds too little text: 0, no result.
    p.Fill(x1 + 2, 420, x2 - 2, 423);
    p.Fill(x1 + 2, 560, x2 - 2, 563);
    OcrBitImage rules = p.Image();
    rules.region_start = static_cast<uint32_t>(x1) | 400u << 16;
    rules.region_end = static_cast<uint32_t>(x2) | 600u << 16;
    OcrTextCounts rule_counts{};
    const uint32_t rules_rc = yobl_ocr_figure(rules, 0, kFigureLatin, 0, nullptr, &rule_counts, 0);
    const uint32_t rules_fetch = Fetchable();
    plat::FreeLibrary(tableocr_module);
    tableocr_module = saved;
    ASSERT_EQ(rc, 0u);
    EXPECT_GE(on_dark, 5);
    EXPECT_GE(right, 4);
    EXPECT_EQ(square_rc, 0x20003u);
    ASSERT_EQ(skipped_rc, 0u);
    EXPECT_GE(square_on_dark, 5);
    EXPECT_GE(square_right, 4);
    EXPECT_EQ(rules_rc, 0u);
    EXPECT_EQ(rules_fetch, kOcrCatArgs | kOcrBadRegion);
}

// The framed figure of the test above read at 300 dpi by the high-resolution
// analysis and at 200 dpi by the low-resolution one: the characters come
// back in page coordinates on the dark line's characters, most read right.
TEST_F(FigureExport, TextOfAFigureAtEitherResolution) {
    for (const int dpi : {300, 200}) {
        SCOPED_TRACE(dpi);
        ocrtest::LineDrawer drawer;
        ASSERT_TRUE(drawer.ok());
        const std::string dark = "HELP42";
        const ocrtest::DrawnLine d = drawer.Draw(U"HELP42", 24, dpi, false, 12);
        const ocrtest::DrawnLine l = drawer.Draw(U"ZONE7", 24, dpi, false, 12);
        ocrtest::DrawnPage p;
        p.dpi = dpi, p.width = 1000, p.height = 420, p.row_bytes = (1000 + 31) / 32 * 4;
        p.bits.assign(static_cast<size_t>(p.row_bytes) * p.height, 0);
        const int x1 = 37, y1 = 40, x2 = 736, y2 = 339, ox = x1 + 30, oy = y1 + 12;
        p.Fill(x1 + 2, y1 + 2, x2 - 2, y1 + 4);
        p.Fill(x1 + 2, y2 - 4, x2 - 2, y2 - 2);
        for (int i = 0; i < 120; ++i) p.Fill(x1 + 560 + i, y1 + 30 + i / 2, x1 + 562 + i, y1 + 31 + i / 2);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                if (d.Black(x, y)) p.Set(ox + x, oy + y);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                if (!l.Black(x, y)) p.Set(ox + x, y1 + 160 + y);
        const plat::HMODULE saved = tableocr_module;
        tableocr_module = plat::LoadLibraryA(KORVANE_COMPONENT_LABELLER_DOUBLE);
        ASSERT_NE(tableocr_module, nullptr);
        OcrBitImage im = p.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        OcrTextCounts counts{};
        const uint32_t rc = yobl_ocr_figure(im, 0, kFigureLatin, 0, nullptr, &counts, 0);
        plat::FreeLibrary(tableocr_module);
        tableocr_module = saved;
        ASSERT_EQ(rc, 0u);
        OcrResultSet set{};
        ASSERT_EQ(alloc_result_arrays(counts, &set), 1);
        ASSERT_EQ(yobl_ocr_result(&set), 0u);
        int on_dark = 0, right = 0;
        for (uint32_t i = 0; i < set.char_count; ++i) {
            const OcrCharResult& c = set.chars[i];
            for (size_t k = 0; k < d.boxes.size(); ++k) {
                const CharBoxNode& t = d.boxes[k];
                if (std::abs(c.box.x1 - (t.x + ox)) <= 2 && std::abs(c.box.y1 - (t.y + oy)) <= 2 &&
                    std::abs(c.box.x2 - (t.x + t.width - 1 + ox)) <= 2 &&
                    std::abs(c.box.y2 - (t.y + t.height - 1 + oy)) <= 2) {
                    ++on_dark;
                    right += c.candidates[0].code == static_cast<uint16_t>(dark[k]);
                }
            }
        }
        free_result_buffers(&set, nullptr);
        EXPECT_GE(on_dark, 5);
        EXPECT_GE(right, 4);
    }
}
#endif

}  // namespace
