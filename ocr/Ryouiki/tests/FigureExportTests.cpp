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

#include <gtest/gtest.h>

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

}  // namespace
