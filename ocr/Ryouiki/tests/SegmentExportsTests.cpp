// The segmentation and single-line exports through the engine, on pages
// drawn with FreeType (DejaVu Sans) whose line boxes are known: blocks are
// held against the drawn ink, lines against the drawn characters.
#include "ocr/Ryouiki/LayoutAnalysis.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters

struct Fetched {
    uint32_t status = 0;
    OcrResultSet set{};
    ~Fetched() { free_result_buffers(&set, nullptr); }
};

void FetchInto(const OcrTextCounts& counts, Fetched* f) {
    ASSERT_EQ(alloc_result_arrays(counts, &f->set), 1);
    f->status = yobl_ocr_result(&f->set);
}

// A page whose region starts off a byte boundary, so page coordinates and
// window coordinates differ.
class SegmentExports : public ryotest::EngineSuite {
protected:
    static void SetUpTestSuite() {
        ryotest::EngineSuite::SetUpTestSuite();
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        page_ = drawer.Draw({U"Every page is fed", U"through the feeder", U"and read on both"}, 12, 300, false);
    }
    static OcrBitImage Region(int x1, int y1, int x2, int y2) {
        OcrBitImage im = page_.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        return im;
    }
    static ocrtest::InkBox Ink() {
        ocrtest::InkBox all;
        for (const auto& l : page_.lines) all.Add(l);
        return all;
    }
    static inline ocrtest::DrawnPage page_;
};

// Text regions and text blocks of a text column: every block is text, lies
// in the region, and together they cover the drawn ink (3-pixel tolerance).
TEST_F(SegmentExports, TextColumnGivesTextBlocksCoveringTheInk) {
    ASSERT_EQ(started_, 0u);
    ASSERT_GT(page_.width, 0);
    const ocrtest::InkBox ink = Ink();
    const int rx1 = 5, ry1 = 3;
    struct Case {
        const char* name;
        uint32_t (*run)(OcrBitImage, uint32_t, OcrTextCounts*);
        uint32_t mode;
    };
    for (const Case& c : {Case{"segment mode 4", yobl_ocr_segment, 4}, Case{"segment mode 5", yobl_ocr_segment, 5},
                          Case{"segment mode 0", yobl_ocr_segment, 0}, Case{"textblock mode 4", yobl_ocr_textblock, 4}}) {
        SCOPED_TRACE(c.name);
        OcrTextCounts counts{};
        ASSERT_EQ(c.run(Region(rx1, ry1, page_.width - 3, page_.height - 2), c.mode | 0x100, &counts), 0u);
        const int n = OcrCountBlocks(counts);
        ASSERT_GT(n, 0);
        Fetched f;
        FetchInto(counts, &f);
        ASSERT_EQ(f.status, 0u);
        ASSERT_EQ(f.set.block_count, static_cast<uint32_t>(n));
        ocrtest::InkBox covered;
        for (uint32_t i = 0; i < f.set.block_count; ++i) {
            const OcrBlockResult& b = f.set.blocks[i];
            if (b.kind != 0) continue;
            EXPECT_GE(b.box.x1, rx1 & ~7);
            EXPECT_GE(b.box.y1, ry1);
            EXPECT_LT(b.box.x2, page_.width);
            EXPECT_LT(b.box.y2, page_.height);
            covered.Add(b.box.x1, b.box.y1), covered.Add(b.box.x2, b.box.y2);
        }
        ASSERT_FALSE(covered.empty());
        EXPECT_NEAR(covered.x1, ink.x1, 3);
        EXPECT_NEAR(covered.y1, ink.y1, 3);
        EXPECT_NEAR(covered.x2, ink.x2, 3);
        EXPECT_NEAR(covered.y2, ink.y2, 3);
    }
}

// Nothing to segment: a blank region, and a region whose ink lies under an
// exclusion box, give 0x40008 and leave nothing to fetch.
TEST_F(SegmentExports, NoBlockGivesNothingFoundAndNoResult) {
    ASSERT_EQ(started_, 0u);
    const ocrtest::InkBox ink = Ink();
    OcrBitImage blank = Region(0, 0, page_.width - 1, ink.y1 - 2);
    OcrBitImage covered = Region(0, 0, page_.width - 1, page_.height - 1);
    const OcrBox box{0, 0, static_cast<uint16_t>(page_.width - 1), static_cast<uint16_t>(page_.height - 1)};
    covered.exclusions = &box;
    covered.exclusion_count = 1;
    for (const OcrBitImage& im : {blank, covered}) {
        OcrTextCounts counts{1, 1, 1};
        EXPECT_EQ(yobl_ocr_segment(im, 4, &counts), 0x40008u);
        OcrTextCounts one{0, 0, 1u << 16};
        Fetched f;
        FetchInto(one, &f);
        EXPECT_EQ(f.status, kOcrCatArgs | kOcrBadRegion);
    }
}

// Argument checks: modes 3 and 6 are refused, a null pixel pointer and a
// region outside the page likewise.
TEST_F(SegmentExports, BadArgumentsAreRefused) {
    ASSERT_EQ(started_, 0u);
    OcrTextCounts counts{};
    OcrBitImage im = Region(0, 0, page_.width - 1, page_.height - 1);
    EXPECT_EQ(yobl_ocr_segment(im, 3, &counts), 0x2000Au);
    EXPECT_EQ(yobl_ocr_textblock(im, 6, &counts), 0x2000Au);
    EXPECT_EQ(yobl_ocr_segment(im, 4, nullptr), 0x20002u);
    OcrBitImage none = im;
    none.pixels = nullptr;
    EXPECT_EQ(yobl_ocr_segment(none, 4, &counts), 0x20002u);
    OcrBitImage outside = Region(0, 0, page_.width - 1, page_.height);
    EXPECT_EQ(yobl_ocr_segment(outside, 4, &counts), 0x20009u);
}

// A two-line region read as one line: every character of both lines in x1
// order, no line end or box-less record, one end record last.
TEST_F(SegmentExports, LineExportOrdersBothLinesByX) {
    ASSERT_EQ(started_, 0u);
    const auto& l0 = page_.lines[0];
    const auto& l1 = page_.lines[1];
    OcrBitImage im = Region(0, std::max(l0.y1 - 6, 0), page_.width - 1, l1.y2 + 6);
    OcrTextCounts counts{};
    ASSERT_EQ(yobl_ocr_line(im, 0, kLatin, 0, nullptr, &counts), 0u);
    Fetched f;
    FetchInto(counts, &f);
    ASSERT_EQ(f.status, 0u);
    const uint32_t n = f.set.char_count;
    const size_t drawn = page_.chars[0].size() + page_.chars[1].size();
    ASSERT_GE(n, drawn / 2);
    EXPECT_LE(n, drawn + 1);
    EXPECT_EQ(f.set.chars[n - 1].candidates[0].code, kOcrCodeEnd);
    for (uint32_t i = 0; i + 1 < n; ++i) {
        EXPECT_NE(f.set.chars[i].candidates[0].code, kOcrCodeLineEnd);
        EXPECT_NE(f.set.chars[i].box.x2, 0);
        if (i > 0) {
            EXPECT_LE(f.set.chars[i - 1].box.x1, f.set.chars[i].box.x1);
        }
    }
    // Both lines are in it.
    bool top = false, second = false;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        top |= f.set.chars[i].box.y2 <= l0.y2 + 3;
        second |= f.set.chars[i].box.y1 >= l1.y1 - 3;
    }
    EXPECT_TRUE(top && second);
}

// The layout export passes the analysis' answer on; the component
// extraction entries do nothing.
TEST_F(SegmentExports, LayoutExportAndComponentEntries) {
    ASSERT_EQ(started_, 0u);
    LayoutOptions wrong{5, {}};
    DocumentStructure* doc = reinterpret_cast<DocumentStructure*>(1);
    EXPECT_EQ(yobl_ocr_layout_analysis(nullptr, &wrong, &doc), 0x6000Eu);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(yobl_ocr_extract_cc(1, 2, 3, 4, 5, 6, 7, 8, 9), 0u);
    EXPECT_EQ(yobl_ocr_free_cc(1, 2), 0u);
}

}  // namespace
