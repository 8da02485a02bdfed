// The 4:3 area detection on grey pages drawn here, and its small steps.
#include "ocr/Color/CalcPptArea.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A white grey page with dark filled shapes.
struct GreyPage {
    int width, height;
    std::vector<uint8_t> px;
    GreyPage(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h, 235) {}
    void Rect(int x1, int y1, int x2, int y2, uint8_t v = 30) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) px[static_cast<size_t>(y) * width + x] = v;
    }
    // A parallelogram whose left and right sides move by `shear` pixels per row.
    void Sheared(int x1, int y1, int w, int h, double shear, uint8_t v = 30) {
        for (int y = 0; y < h; ++y) {
            const int dx = static_cast<int>(std::lround(shear * y));
            for (int x = 0; x < w; ++x) px[static_cast<size_t>(y1 + y) * width + x1 + dx + x] = v;
        }
    }
    std::vector<uint8_t> Padded() const {
        const int stride = (width + 3) / 4 * 4;
        std::vector<uint8_t> out(static_cast<size_t>(stride) * height, 0xAA);
        for (int y = 0; y < height; ++y)
            std::copy(px.begin() + static_cast<ptrdiff_t>(y) * width, px.begin() + static_cast<ptrdiff_t>(y + 1) * width,
                      out.begin() + static_cast<ptrdiff_t>(y) * stride);
        return out;
    }
};

struct Areas {
    OcrBox* boxes = nullptr;
    float *left = nullptr, *right = nullptr, *top = nullptr;
    uint16_t count = 0;
    ~Areas() { yobl_ocr_end_CalcPptArea(boxes, left, right, top, count); }
};

LabelRect Box(int x1, int y1, int w, int h) {
    return LabelRect{0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x1 + w - 1),
                     static_cast<uint16_t>(y1 + h - 1), 0, 0};
}

TEST(PptArea, OnlyLandscapeBoxesNearFourByThreeAreCandidates) {
    struct Case {
        int w, h;
        bool kept;
    } const cases[] = {
        {400, 300, true},   {400, 280, false},  // exactly 0.7
        {400, 320, false},                      // exactly 0.8
        {319, 240, false},  {320, 240, true},   {900, 675, true},  // 0.9 of the page width
        {950, 700, false},  // 0.95 of the page width
        {800, 700, false},  // ratio 0.875
    };
    std::vector<LabelRect> in;
    for (const Case& c : cases) in.push_back(Box(5, 5, c.w, c.h));
    LabelRect* out = nullptr;
    int n = -1;
    ASSERT_EQ(ppt_candidate_boxes(1000, 760, in.data(), static_cast<int>(in.size()), &out, &n), 0);
    std::vector<int> widths;
    for (int i = 0; i < n; ++i) widths.push_back(out[i].x2 - out[i].x1 + 1);
    EXPECT_EQ(widths, (std::vector<int>{400, 320, 900}));
    OCR_FREE(out);
    // Height beyond nine tenths of the page.
    const LabelRect tall = Box(0, 0, 400, 300);
    ASSERT_EQ(ppt_candidate_boxes(1000, 330, &tall, 1, &out, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
}

TEST(PptArea, SideSlopesFromTheDominantLine) {
    float s = 1;
    std::vector<int> v(300, 6);
    ASSERT_EQ(hough_side_slope(300, v.data(), &s), 0);
    EXPECT_FLOAT_EQ(s, -0.003f);  // every slope up to 3/1000 collects all votes: the first wins
    v.assign(100, 6);
    ASSERT_EQ(hough_side_slope(100, v.data(), &s), 0);
    EXPECT_FLOAT_EQ(s, -0.010f);
    v.resize(300);
    for (int i = 0; i < 300; ++i) v[static_cast<size_t>(i)] = 5 + static_cast<int>(0.02 * i);
    ASSERT_EQ(hough_side_slope(300, v.data(), &s), 0);
    EXPECT_FLOAT_EQ(s, 0.020f);
    // A ragged side: no slope gathers more than half the samples.
    std::srand(7);
    for (int& o : v) o = 1 + std::rand() % 40;
    ASSERT_EQ(hough_side_slope(300, v.data(), &s), 0);
    EXPECT_EQ(s, 0.0f);
    // Only the first sample found its transition: it never votes.
    v.assign(300, -1);
    v[0] = 6;
    ASSERT_EQ(hough_side_slope(300, v.data(), &s), 0);
    EXPECT_EQ(s, 0.0f);
}

TEST(PptArea, TransitionScansAlongRowsAndColumns) {
    // 16 x 4 pixels, 2 bytes a row; row 1 is 1 1 0 0 0 1 ..., column 3 has 1, 0, 1 down.
    std::vector<uint8_t> img(2 * 4, 0);
    img[2] = 0xC4;  // row 1: 1100 0100
    img[0] = 0x10;  // row 0, x 3
    img[4] = 0x00;  // row 2, x 3 clear
    img[6] = 0x10;  // row 3, x 3
    int off = 0;
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 8, kPptScanForward, 0, 1, &off), 0);
    EXPECT_EQ(off, 5);  // waits past the leading 1s and the 0s
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 4, kPptScanForward, 0, 1, &off), 0);
    EXPECT_EQ(off, -1);  // not within the length
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 6, kPptScanBackward, 5, 1, &off), 0);
    EXPECT_EQ(off, 4);
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 8, kPptScanBackward, 3, 1, &off), 0);
    EXPECT_EQ(off, 2);
    EXPECT_EQ(scan_column_transition(img.data(), 2, 4, 1, 4, kPptScanForward, 3, 0, &off), 0);
    EXPECT_EQ(off, 3);
    // Past the buffer: 9.
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 12, kPptScanForward, 10, 3, &off), 9);
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 4, kPptScanBackward, 2, 0, &off), 9);
    EXPECT_EQ(scan_column_transition(img.data(), 2, 4, 1, 5, kPptScanForward, 3, 0, &off), 9);
    EXPECT_EQ(scan_column_transition(img.data(), 2, 4, 1, 2, kPptScanBackward, 3, 0, &off), 9);
    // Leaving the row ends the scan without a transition.
    EXPECT_EQ(scan_row_transition(img.data(), 2, 4, 1, 6, kPptScanForward, 12, 1, &off), 0);
    EXPECT_EQ(off, -1);
}

// The page's 400 x 300 rectangle is found (with its sides upright), a page
// of small shapes gives nothing, padded rows give the same as packed ones.
TEST(PptArea, FindsTheFourByThreeRectangleOfAPage) {
    GreyPage page(803, 600);
    page.Rect(100, 120, 499, 419);
    page.Rect(600, 40, 640, 70);  // small: no candidate
    Areas a;
    ASSERT_EQ(yobl_ocr_CalcPptArea(page.px.data(), page.width, page.height, 0, &a.boxes, &a.left, &a.right, &a.top,
                                   &a.count),
              0);
    ASSERT_GT(a.count, 0);
    int near = 0;
    for (int i = 0; i < a.count; ++i) {
        const OcrBox& b = a.boxes[i];
        const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
        EXPECT_GE(w, 320);
        EXPECT_GE(h, 0.7 * w);
        EXPECT_LE(h, 0.8 * w);
        if (std::abs(b.x1 - 100) <= 3 && std::abs(b.y1 - 120) <= 3 && std::abs(b.x2 - 499) <= 3 &&
            std::abs(b.y2 - 419) <= 3) {
            ++near;
            EXPECT_NEAR(a.left[i], 0.0f, 0.0035f);
            EXPECT_NEAR(a.right[i], 0.0f, 0.0035f);
            EXPECT_NEAR(a.top[i], 0.0f, 0.0035f);
        }
    }
    EXPECT_GT(near, 0);

    const std::vector<uint8_t> padded = page.Padded();
    Areas p;
    ASSERT_EQ(yobl_ocr_CalcPptArea(padded.data(), page.width, page.height, 1, &p.boxes, &p.left, &p.right, &p.top,
                                   &p.count),
              0);
    ASSERT_EQ(p.count, a.count);
    for (int i = 0; i < a.count; ++i) {
        EXPECT_EQ(p.boxes[i].x1, a.boxes[i].x1);
        EXPECT_EQ(p.boxes[i].y2, a.boxes[i].y2);
        EXPECT_EQ(p.left[i], a.left[i]);
    }

    GreyPage small(640, 480);
    small.Rect(10, 10, 300, 200);  // under 320 wide
    small.Rect(400, 300, 450, 330);
    Areas none;
    none.count = 7;
    ASSERT_EQ(yobl_ocr_CalcPptArea(small.px.data(), small.width, small.height, 0, &none.boxes, &none.left,
                                   &none.right, &none.top, &none.count),
              0);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.boxes, nullptr);
    EXPECT_EQ(none.left, nullptr);
    EXPECT_EQ(none.right, nullptr);
    EXPECT_EQ(none.top, nullptr);
}

// A sheared rectangle (sides moving right by 0.02 pixel a row): the left
// side's offsets from the box edge grow, the right side's (scanned from the
// right) shrink, the top stays level.
TEST(PptArea, ASideThatLeansHasItsSlope) {
    GreyPage page(900, 700);
    page.Sheared(100, 150, 420, 315, 0.02);
    Areas a;
    ASSERT_EQ(yobl_ocr_CalcPptArea(page.px.data(), page.width, page.height, 0, &a.boxes, &a.left, &a.right, &a.top,
                                   &a.count),
              0);
    ASSERT_GT(a.count, 0);
    for (int i = 0; i < a.count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a.left[i], 0.02f, 0.0035f);
        EXPECT_NEAR(a.right[i], -0.02f, 0.0035f);
        EXPECT_NEAR(a.top[i], 0.0f, 0.0035f);
    }
}

}  // namespace
