// The similarity and lattice matchers on a page drawn with FreeType (DejaVu
// Serif, 14 points, 300 dpi) by the started engine: an item text drawn in
// the area is found with its characters in order, a pattern takes its
// literals and wildcard characters, and a pattern of wildcards alone does
// nothing.
#include "ocr/KeyWord/LatticeMatcher.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/SimilarityChain.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters

// Each test gets a freshly drawn page with the digits 40719 and a first reading of the area around
// them. The matchers take that reading as input, so SetUp has to recognise the area before a test
// body can run.
class SimilarityChainPage : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"40719"}, 14, 300, false);
        ASSERT_FALSE(page_.lines.empty());
        image_ = page_.Image();
        options_.size = sizeof options_;
        options_.categories = kLatin;
        const ocrtest::InkBox& b = page_.lines[0];
        // The ink box is widened by 12 pixels and clamped to the page before the cast to 16 bits.
        // Without the lower clamp, ink starting at x 5 would give -7, which wraps to 65529.
        area_ = OcrBox{uint16_t(std::max(0, b.x1 - 12)), uint16_t(std::max(0, b.y1 - 12)),
                       uint16_t(std::min(page_.width - 1, b.x2 + 12)), uint16_t(std::min(page_.height - 1, b.y2 + 12))};
        ASSERT_EQ(vda_ocr_text3(&image_, &area_, &options_, &first_, &first_count_, nullptr, 0), 0);
    }
    // The reading belongs to the fixture: the tests lend it to the matchers, twice in some of
    // them, so it is freed here and not in a test body.
    void TearDown() override { vda_FreeChars(first_, first_count_); }
    // The matchers take a corner as one 32-bit value, x in the low half and y in the high half: x
    // 88 and y 40 give 0x00280058. The cast comes before the shift so that a large y is not
    // shifted into the sign bit of an int.
    uint32_t Corner1() const { return area_.x1 | uint32_t(area_.y1) << 16; }
    uint32_t Corner2() const { return area_.x2 | uint32_t(area_.y2) << 16; }

    ocrtest::DrawnPage page_;
    OcrBitImage image_{};
    DocumentOptions options_{};
    OcrBox area_{};
    DocChar** first_ = nullptr;
    int32_t first_count_ = 0;
};

TEST_F(SimilarityChainPage, AnItemTextIsFoundInOrder) {
    // Both values of the last argument must meet the same expectations.
    for (int32_t restrict : {1, 0}) {
        CorrespondTable* table = nullptr;
        int32_t count = 0;
        ASSERT_EQ(matching_area_item(&image_, &options_, Corner1(), Corner2(), first_, first_count_, "40719", 1, &table,
                                     &count, restrict),
                  0);
        ASSERT_GE(count, 1) << restrict;
        const CorrespondTable& t = table[0];
        ASSERT_EQ(t.position_count, 5);
        int assigned = 0, last = -1;
        for (int32_t p = 0; p < t.position_count; ++p) {
            // A negative index marks a position of the text for which no character was found; it
            // takes no part in the order check.
            if (t.char_index[p] < 0) continue;
            ++assigned;
            EXPECT_GT(t.char_index[p], last);  // in reading order
            last = t.char_index[p];
            // The index counts in the table's own character list, which need not be the list in
            // first_.
            EXPECT_EQ(t.chars[t.char_index[p]]->result[0], "40719"[p]) << p;
        }
        // One of the five digits may be missed, because the reading of a drawn page is not exact.
        EXPECT_GE(assigned, 4) << restrict;
        EXPECT_GE(t.box.x1, area_.x1);
        EXPECT_LE(t.box.x2, area_.x2);
        vda_FreeCorrespondTable(table, count);
    }
}

TEST_F(SimilarityChainPage, APatternTakesItsLiteralsAndItsWildcardCharacters) {
    for (const bool lattice : {false, true}) {
        SCOPED_TRACE(lattice ? "lattice" : "chains");
        // "40" and then one to three of 7, 1 and 9.
        char text[] = "40*";
        uint16_t codes[] = {'7', '1', '9'};
        // The star may take one to three characters from codes, so on 40719 the longest match is
        // the two literals followed by 7, 1 and 9.
        const DataCharInfo pattern{text, nullptr, 0, codes, 3, 1, 3};
        CorrespondTable* table = nullptr;
        int32_t count = 0;
        // Both matchers have the same signature, so one set of checks serves the two.
        const auto match = lattice ? ltc_matching_area_regular_expression : matching_area_regular_expression;
        ASSERT_EQ(match(&image_, &options_, Corner1(), Corner2(), first_, first_count_, &pattern, 1, 1, &table, &count),
                  0);
        ASSERT_GE(count, 1);
        const CorrespondTable& t = table[0];
        ASSERT_GE(t.position_count, 3);
        std::string read;
        for (int32_t p = 0; p < t.position_count; ++p)
            if (t.char_index[p] >= 0) read += char(t.chars[t.char_index[p]]->result[0]);
        EXPECT_EQ(read.substr(0, 2), "40") << read;
        // Four characters mean both literals and at least two for the star, one more than the
        // pattern's minimum.
        EXPECT_GE(read.size(), 4u) << read;
        vda_FreeCorrespondTable(table, count);
    }
}

TEST_F(SimilarityChainPage, WildcardsAloneDoNothing) {
    char star[] = "*";
    DataCharInfo any{};
    any.pattern = star;
    any.min_length = 1;
    CorrespondTable* table = nullptr;
    // Starting from -1 shows that the matcher itself wrote the 0 checked below; having nothing to
    // search for counts as success.
    int32_t count = -1;
    EXPECT_EQ(matching_area_regular_expression(&image_, &options_, Corner1(), Corner2(), first_, first_count_, &any, 1,
                                               1, &table, &count),
              0);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0);
    // Set back to -1, or the 0 left by the first matcher would satisfy the check of the second.
    count = -1;
    EXPECT_EQ(ltc_matching_area_regular_expression(&image_, &options_, Corner1(), Corner2(), first_, first_count_,
                                                   &any, 1, 1, &table, &count),
              0);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
