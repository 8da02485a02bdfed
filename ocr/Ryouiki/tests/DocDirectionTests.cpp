// The page direction through the engine: a drawn page of body text
// (DejaVu Sans, 10 point at 400 dpi) upright and turned by each quarter
// turn gives its turn back; a blank page is upright; bad image words are
// refused before any work.
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/base/DocDirection.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page turned by quarter turns clockwise.
ocrtest::DrawnPage TurnClockwise(const ocrtest::DrawnPage& p, int turns) {
    // Zero turns return this copy as it is. Each turn builds a fresh page from the previous one
    // and carries over only resolution, size and pixels, not the character boxes.
    ocrtest::DrawnPage q = p;
    for (int t = 0; t < turns; ++t) {
        ocrtest::DrawnPage r;
        r.dpi = q.dpi;
        r.width = q.height;
        r.height = q.width;
        // Rows are padded to whole 32-bit words: a turned width of 33 pixels takes 8 bytes.
        r.row_bytes = (r.width + 31) / 32 * 4;
        r.bits.assign(static_cast<size_t>(r.row_bytes) * r.height, 0);
        // Source pixel (x, y) lands at (height - 1 - y, x): on a 320 x 200 page the top left pixel
        // goes to (199, 0), the top right corner.
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x)
                if (q.bits[static_cast<size_t>(y) * q.row_bytes + x / 8] & (0x80 >> (x % 8)))
                    r.Set(q.height - 1 - y, x);
        q = r;
    }
    return q;
}

class DocDirection : public ryotest::EngineSuite {
protected:
    static void SetUpTestSuite() {
        // This static function hides the base one, so the engine starts only if it is called here.
        ryotest::EngineSuite::SetUpTestSuite();
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        page_ = drawer.Draw({U"Every page is fed through the feeder", U"and read on both sides at once by",
                             U"the two sensors of the scanner and", U"the images go to the application"},
                            10, 400, false);
    }
    // Drawn once for the suite and shared, so tests must turn or alter copies.
    static inline ocrtest::DrawnPage page_;
};

TEST_F(DocDirection, EachQuarterTurnIsFound) {
    ASSERT_EQ(started_, 0u);
    ASSERT_GT(page_.width, 0);
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const ocrtest::DrawnPage p = TurnClockwise(page_, turns);
        // 99 is no quarter turn, so a call that leaves the output unwritten fails the comparison.
        uint32_t direction = 99;
        ASSERT_EQ(yobl_ocr_doc_direction(p.Image(), &direction), 0u);
        EXPECT_EQ(direction, static_cast<uint32_t>(turns));
    }
}

TEST_F(DocDirection, BlankPageIsUprightAndBadWordsAreRefused) {
    ASSERT_EQ(started_, 0u);
    ocrtest::DrawnPage blank;
    blank.dpi = 400, blank.width = 320, blank.height = 200, blank.row_bytes = 40;
    blank.bits.assign(static_cast<size_t>(blank.row_bytes) * blank.height, 0);
    uint32_t direction = 99;
    EXPECT_EQ(yobl_ocr_doc_direction(blank.Image(), &direction), 0u);
    EXPECT_EQ(direction, 0u);
    OcrBitImage none = blank.Image();
    none.pixels = nullptr;
    EXPECT_EQ(yobl_ocr_doc_direction(none, &direction), 0x20002u);
    OcrBitImage zero = page_.Image();
    // Only the low 16 bits are cleared; the pixel pointer stays, so this status differs from the
    // null pixel one.
    zero.resolution_rowbytes &= 0xFFFF0000u;
    EXPECT_EQ(yobl_ocr_doc_direction(zero, &direction), 0x20009u);
}

}  // namespace
