// Re-recognition on a page drawn with FreeType in a face the dictionary
// builder never saw (DejaVu Serif, 14 points, 300 dpi), by the started
// engine: an area reads most of its digits in order and puts the page's
// region back; a character set keeps every answer inside it, one given
// with count 0 restricts nothing; a blank area gives success and nothing;
// one character box reads its character.
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters

class ReRecognitionPage : public ocrtest::StartedEngine {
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
    }
    OcrBox Around(const ocrtest::InkBox& b, int margin) const {
        return OcrBox{uint16_t(std::max(0, b.x1 - margin)), uint16_t(std::max(0, b.y1 - margin)),
                      uint16_t(std::min(page_.width - 1, b.x2 + margin)),
                      uint16_t(std::min(page_.height - 1, b.y2 + margin))};
    }
    static std::string Read(DocChar** chars, int32_t n) {
        std::string s;
        for (int32_t i = 0; i < n; ++i) s += chars[i]->result[0] < 0x80 ? char(chars[i]->result[0]) : '?';
        return s;
    }

    ocrtest::DrawnPage page_;
    OcrBitImage image_{};
    DocumentOptions options_{};
};

size_t CommonInOrder(const std::string& read, const std::string& truth) {
    size_t j = 0;
    for (char c : read)
        if (j < truth.size() && c == truth[j]) ++j;
    return j;
}

TEST_F(ReRecognitionPage, AnAreaReadsItsCharactersAndTheRegionIsPutBack) {
    const uint32_t start = image_.region_start, end = image_.region_end;
    const OcrBox rect = Around(page_.lines[0], 12);
    DocChar** chars = nullptr;
    int32_t n = 0;
    ASSERT_EQ(vda_ocr_text3(&image_, &rect, &options_, &chars, &n, nullptr, 0), 0);
    EXPECT_EQ(image_.region_start, start);
    EXPECT_EQ(image_.region_end, end);
    const std::string read = Read(chars, n);
    EXPECT_GE(CommonInOrder(read, "40719"), 4u) << read;
    EXPECT_LE(n, 6) << read;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(chars[i]->block, nullptr);
        EXPECT_GE(chars[i]->box.x1, rect.x1);
        EXPECT_LE(chars[i]->box.x2, rect.x2);
    }
    vda_FreeChars(chars, n);

    // Restricted to a set: every answer is in it.
    const uint16_t set[] = {'1', '7'};
    ASSERT_EQ(vda_ocr_text3(&image_, &rect, &options_, &chars, &n, set, 2), 0);
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(chars[i]->result[0] == '1' || chars[i]->result[0] == '7');
    vda_FreeChars(chars, n);

    // A set given with count 0 restricts nothing and keeps the category
    // bits: the same reading as without a set, for the area and for one
    // character box.
    ASSERT_EQ(vda_ocr_text3(&image_, &rect, &options_, &chars, &n, set, 0), 0);
    EXPECT_EQ(Read(chars, n), read);
    vda_FreeChars(chars, n);
    const OcrBox first = Around(page_.chars[0][0], 3);
    DocChar plain{}, empty_set{};
    const int plain_rc = vda_ocr_char3(&image_, &first, &options_, &plain, nullptr, 0);
    EXPECT_EQ(vda_ocr_char3(&image_, &first, &options_, &empty_set, set, 0), plain_rc);
    EXPECT_EQ(std::memcmp(plain.result, empty_set.result, sizeof plain.result), 0);

    // Blank paper: success, no characters.
    const OcrBox blank{0, 0, 60, 60};
    ASSERT_EQ(vda_ocr_text3(&image_, &blank, &options_, &chars, &n, nullptr, 0), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(chars, nullptr);
}

TEST_F(ReRecognitionPage, OneCharacterBoxReadsItsCharacter) {
    ASSERT_EQ(page_.chars[0].size(), 5u);
    const uint32_t start = image_.region_start, end = image_.region_end;
    int right = 0;
    for (int i = 0; i < 5; ++i) {
        const OcrBox rect = Around(page_.chars[0][i], 3);
        DocChar c{};
        const int rc = vda_ocr_char3(&image_, &rect, &options_, &c, nullptr, 0);
        ASSERT_TRUE(rc == 0 || rc == 0x20008) << std::hex << rc;
        right += c.result[0] == "40719"[i];
        // Restricted to the digit drawn and another: one of the two.
        const uint16_t set[] = {uint16_t("40719"[i]), 'X'};
        DocChar r{};
        ASSERT_EQ(vda_ocr_char3(&image_, &rect, &options_, &r, set, 2), 0);
        EXPECT_TRUE(r.result[0] == set[0] || r.result[0] == 'X') << r.result[0];
    }
    EXPECT_GE(right, 4);
    EXPECT_EQ(image_.region_start, start);
    EXPECT_EQ(image_.region_end, end);
}

}  // namespace
