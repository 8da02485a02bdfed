// The shared checks of the document flows' input records and the
// reduction of a rectangle.
#include "ocr/RecognizeDocument/DocumentChecks.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks which image and options records are accepted, how a region on the bitmap's edge is pulled
// inside, and how a rectangle shrinks by a factor. Header builds the small 1-bit bitmaps that the
// image tests point their records at. The record tests run tables of cases in which a bad row
// differs from a good one in little more than the tested field, and compare the returned code, 0
// meaning accepted.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint32_t compression = 0) {
    // Room for the header, two palette entries and 64 rows of 4 bytes; the 20 x 10 bitmaps used
    // here need only 10 of those rows.
    std::vector<uint8_t> dib(40 + 8 + 4 * 64, 0);
    const uint32_t size = 40;
    const uint16_t planes = 1, bits = 1;
    std::memcpy(dib.data(), &size, 4);
    std::memcpy(dib.data() + 4, &width, 4);
    std::memcpy(dib.data() + 8, &height, 4);
    std::memcpy(dib.data() + 12, &planes, 2);
    std::memcpy(dib.data() + 14, &bits, 2);
    std::memcpy(dib.data() + 16, &compression, 4);
    return dib;
}

// Code 8 stands for a missing record, a compressed bitmap or no resolution, and 9 for a bad region
// or exclusion list. Region corners are inclusive: {1, 0, 20, 9} spans 20 columns and passes on a
// bitmap 20 wide, {0, 0, 20, 9} spans 21 and fails, and {2, 0, 21, 9} spans 20 but ends beyond the
// width.
TEST(DocumentChecks, ImageRecord) {
    // A negative height marks rows stored from the top; the bitmap still counts as 10 rows high.
    const auto dib = Header(20, -10);
    const auto packed = Header(20, 10, 1);
    // The second box fits the bitmap but not the region ending at column 10 that it is paired
    // with.
    const OcrBox inside{2, 2, 5, 5}, outside{2, 2, 19, 5}, inverted{5, 2, 2, 5};
    struct Case {
        const char* name;
        const std::vector<uint8_t>* dib;
        int resolution;
        uint16_t region[4];
        const OcrBox* exclusion;
        int16_t count;
        uint32_t expect;
    } cases[] = {
        {"whole bitmap", &dib, 300, {0, 0, 19, 9}, nullptr, 0, 0},
        {"with an exclusion", &dib, 300, {0, 0, 19, 9}, &inside, 1, 0},
        {"compressed bitmap", &packed, 300, {0, 0, 19, 9}, nullptr, 0, 8},
        {"no resolution", &dib, 0, {0, 0, 19, 9}, nullptr, 0, 8},
        {"inverted region", &dib, 300, {5, 0, 4, 9}, nullptr, 0, 9},
        {"region wider than the bitmap", &dib, 300, {0, 0, 20, 9}, nullptr, 0, 9},
        // A region on the very right or bottom edge passes; past it, not.
        {"region at x2 = width", &dib, 300, {1, 0, 20, 9}, nullptr, 0, 0},
        {"region at y2 = height", &dib, 300, {0, 1, 19, 10}, nullptr, 0, 0},
        {"region past the width", &dib, 300, {2, 0, 21, 9}, nullptr, 0, 9},
        {"region past the height", &dib, 300, {0, 2, 19, 11}, nullptr, 0, 9},
        {"negative exclusion count", &dib, 300, {0, 0, 19, 9}, nullptr, -1, 9},
        {"exclusion outside the region", &dib, 300, {0, 0, 10, 9}, &outside, 1, 9},
        {"inverted exclusion", &dib, 300, {0, 0, 19, 9}, &inverted, 1, 9},
        {"exclusions missing", &dib, 300, {0, 0, 19, 9}, nullptr, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentImage image{sizeof(DocumentImage), c.dib->data(), c.resolution,
                                  {c.region[0], c.region[1], c.region[2], c.region[3]}, c.exclusion, c.count, 0};
        EXPECT_EQ(check_document_image(&image), c.expect);
    }
    EXPECT_EQ(check_document_image(nullptr), 8u);
}

// The readers bring such an edge onto the last column and row of the
// bitmap, and the exclusions into the region; one wholly past the bitmap
// is dropped.
TEST(DocumentChecks, EdgeRegionsAreBroughtInsideTheBitmap) {
    const auto dib = Header(20, -10);
    DocumentImage image{sizeof(DocumentImage), dib.data(), 300, {1, 1, 20, 10}, nullptr, 0, 0};
    OcrBox exclusions[] = {{18, 2, 20, 10}, {20, 3, 20, 4}, {2, 2, 5, 5}};
    // The list is compacted in place and the new count returned. The first box is cut to end at
    // (19, 9), the second lies wholly in column 20 and goes, and the third moves up to index 1.
    ASSERT_EQ(clamp_document_region(&image, exclusions, 3), 2);
    EXPECT_EQ(image.region[2], 19);
    EXPECT_EQ(image.region[3], 9);
    EXPECT_EQ(exclusions[0].x2, 19);
    EXPECT_EQ(exclusions[0].y2, 9);
    EXPECT_EQ(exclusions[1].x1, 2);
    // Passing the check does not mean that pixels remain: this one-column region at x = 20 is
    // accepted, yet clamping leaves nothing and returns -1. A reader has to test both results.
    DocumentImage column{sizeof(DocumentImage), dib.data(), 300, {20, 0, 20, 9}, nullptr, 0, 0};
    EXPECT_EQ(check_document_image(&column), 0u);
    EXPECT_EQ(clamp_document_region(&column, nullptr, 0), -1);
}

// Directions 0, 2 and 5 pass while 3 and 6 give 10. Bit 0x10000 is required on its own account
// (11), and at least one category bit must stand beside it (12). Code 14 is shared by the colour
// limit, the negative limit and the flags, so the trace name tells which row failed.
TEST(DocumentChecks, OptionsRecord) {
    struct Case {
        const char* name;
        uint32_t categories;
        uint8_t direction;
        uint32_t color_limit, palette_count;
        int32_t limit;
        uint32_t flags;
        uint32_t expect;
    } cases[] = {
        {"plain", 0x1FFFF, 0, 0, 0, 0, 0x1, 0},
        {"direction 2", 0x1FFFF, 2, 0, 0, 0, 0x1, 0},
        {"direction 5", 0x1FFFF, 5, 0, 0, 0, 0x4, 0},
        {"direction 3", 0x1FFFF, 3, 0, 0, 0, 0x1, 10},
        {"direction 6", 0x1FFFF, 6, 0, 0, 0, 0x1, 10},
        {"no dictionary bit", 0xFFFF, 0, 0, 0, 0, 0x1, 11},
        {"no category bit", 0x10000, 0, 0, 0, 0, 0x1, 12},
        {"bit 0x80000 is a category", 0x90000, 0, 0, 0, 0, 0x1, 0},
        {"colour limit below the palette", 0x1FFFF, 0, 2, 3, 0, 0x1, 14},
        {"negative limit", 0x1FFFF, 0, 0, 0, -1, 0x1, 14},
        {"no step flag", 0x1FFFF, 0, 0, 0, 0, 0x8, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroing first keeps fields that a row does not name from affecting the result.
        DocumentOptions o{};
        o.size = sizeof o;
        o.categories = c.categories;
        o.direction = c.direction;
        o.color_limit = c.color_limit;
        o.palette_count = c.palette_count;
        o.limit = c.limit;
        o.flags = c.flags;
        EXPECT_EQ(check_document_options(&o), c.expect);
    }
}

TEST(DocumentChecks, RectanglesAreReducedOutwardsAndClamped) {
    OcrBox r{4, 4, 10, 10};
    // The near corner rounds down, 4 / 3 to 1. The far corner would round up from 10 / 3 to 4, but
    // 11 pixels reduced by 3 fill only columns 0 to 3, so it stops at 3.
    scale_rect_down(11, 3, &r, 11);
    EXPECT_EQ(r.x1, 1);
    EXPECT_EQ(r.y1, 1);
    EXPECT_EQ(r.x2, 3);
    EXPECT_EQ(r.y2, 3);
    OcrBox s{5, 0, 9, 7};
    // With bounds of 100 nothing is clamped and the rounding shows alone: 5 / 2 becomes 2, 9 / 2
    // becomes 5 and 7 / 2 becomes 4.
    scale_rect_down(100, 2, &s, 100);
    EXPECT_EQ(s.x1, 2);
    EXPECT_EQ(s.x2, 5);
    EXPECT_EQ(s.y2, 4);
}

}  // namespace
