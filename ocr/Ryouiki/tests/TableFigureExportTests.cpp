// The table/figure export through the engine, on a drawn text region: a
// ruled line comes back as a line block in page coordinates inside the
// region, a framed area reaches the table extraction (not in this build:
// 0x4000E, nothing left), and a cancel leaves an empty result.
#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TableFigureExport.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class TableFigureExport : public ryotest::EngineSuite {
protected:
    void SetUp() override {
        ryotest::EngineSuite::SetUp();
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        page_ = ryotest::Embed(drawer.Draw({U"Ruled lines and text", U"of a small region"}, 10, 300, false), 120);
    }
    void TearDown() override { free_segment_result(&out_); }
    OcrBitImage Image(int x1, int y1, int x2, int y2) const {
        OcrBitImage im = page_.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        return im;
    }
    ocrtest::DrawnPage page_;
    OcrLayoutResult out_{};
};

TEST_F(TableFigureExport, RuledLineComesBackInPageCoordinates) {
    const int y = page_.height - 80;
    page_.Fill(60, y, page_.width - 60, y + 2);
    const int rx1 = 13, ry1 = 9;
    ASSERT_EQ(yobl_ocr_tablefigure(Image(rx1, ry1, page_.width - 1, page_.height - 1), &out_), 0u);
    bool found = false;
    for (int i = 0; i < out_.block_count; ++i) {
        const LayoutBlock& b = out_.blocks[i];
        EXPECT_GE(b.box.x1, rx1);
        EXPECT_GE(b.box.y1, ry1);
        found |= b.kind == kTableFigureHorizontal && b.box.y1 == y && b.box.x1 == 60 && b.box.x2 == page_.width - 60;
    }
    EXPECT_TRUE(found);
}

TEST_F(TableFigureExport, FramedAreaGoesThroughTheTableExtraction) {
    // The frame is a candidate area; the table library finds it a table of
    // one cell, which comes back as a table block on the frame.
    ryotest::Frame(page_, 20, 20, page_.width - 20, page_.height - 20, 3);
    ASSERT_EQ(yobl_ocr_tablefigure(Image(0, 0, page_.width - 1, page_.height - 1), &out_), 0u);
    bool table = false;
    for (int i = 0; i < out_.block_count; ++i) {
        const LayoutBlock& b = out_.blocks[i];
        table |= b.kind == kTableFigureTable && std::abs(b.box.x1 - 20) <= 4 && std::abs(b.box.y1 - 20) <= 4 &&
                 std::abs(b.box.x2 - (page_.width - 20)) <= 4 && std::abs(b.box.y2 - (page_.height - 20)) <= 4;
    }
    EXPECT_TRUE(table);
    free_segment_result(&out_);
    // Under an exclusion box over the whole region nothing is left to label.
    OcrBitImage im = Image(0, 0, page_.width - 1, page_.height - 1);
    const OcrBox all{0, 0, static_cast<uint16_t>(page_.width - 1), static_cast<uint16_t>(page_.height - 1)};
    im.exclusions = &all;
    im.exclusion_count = 1;
    EXPECT_EQ(yobl_ocr_tablefigure(im, &out_), 0x20008u);
    EXPECT_EQ(out_.blocks, nullptr);
}

int CancelNow() { return 0; }

TEST_F(TableFigureExport, CancelLeavesAnEmptyResult) {
    ryotest::Frame(page_, 20, 20, page_.width - 20, page_.height - 20, 3);
    int cancelled = -1;
    EXPECT_EQ(ocr_tablefigure_regions(Image(0, 0, page_.width - 1, page_.height - 1), CancelNow, 50, &cancelled, &out_,
                                      nullptr),
              0u);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(out_.blocks, nullptr);
}

TEST_F(TableFigureExport, BadArguments) {
    OcrBitImage im = Image(0, 0, page_.width - 1, page_.height - 1);
    EXPECT_EQ(yobl_ocr_tablefigure(im, nullptr), 0x20002u);
    im.pixels = nullptr;
    EXPECT_EQ(yobl_ocr_tablefigure(im, &out_), 0x20002u);
    EXPECT_EQ(yobl_ocr_tablefigure(Image(0, 0, page_.width - 1, page_.height), &out_), 0x20009u);
}

}  // namespace
