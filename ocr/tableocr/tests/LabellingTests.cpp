// The window labellers (8-connected label records, with and without a label
// map) and the run-keeping 4-connected labeller, against flood fills of
// drawn and random pages.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/Label4.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using tabletest::Bitmap;

// The labeller's work area and a label array of the page capacity.
struct LabelBuffers {
    std::vector<uint8_t> work = std::vector<uint8_t>(kLabelWorkBytes);
    std::vector<LblRect> labels = std::vector<LblRect>(kPageLabelCapacity + 4);
    LblRect* array = labels.data();
};

// 8-connected components of the window by flood fill, numbered in raster
// order of their first pixel (1-based); 0 for white and outside.
std::vector<int> Flood8(const Bitmap& b, int x1, int y1, int x2, int y2, int* count) {
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    std::vector<int> comp(static_cast<size_t>(w) * h, 0);
    int next = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!b.Get(x + x1, y + y1) || comp[static_cast<size_t>(y) * w + x]) continue;
            comp[static_cast<size_t>(y) * w + x] = ++next;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !b.Get(nx + x1, ny + y1)) continue;
                        int& c = comp[static_cast<size_t>(ny) * w + nx];
                        if (!c) {
                            c = next;
                            stack.push_back({nx, ny});
                        }
                    }
            }
        }
    *count = next;
    return comp;
}

TEST(WindowLabellers, AgreeWithAFloodFillOnRandomWindows) {
    std::mt19937 rng(39);
    struct Case {
        int w, h, x1, y1, x2, y2, percent;
    };
    // Windows starting and ending inside bytes, touching the page's last row
    // and column, sparse and dense.
    const Case cases[] = {{61, 40, 0, 0, 60, 39, 30}, {77, 33, 3, 2, 69, 32, 55}, {130, 25, 9, 1, 14, 20, 70},
                          {200, 60, 17, 5, 199, 59, 45}, {9, 50, 1, 0, 7, 49, 50}, {300, 90, 8, 8, 231, 70, 20}};
    LabelBuffers buf;
    for (const Case& c : cases) {
        Bitmap b(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (static_cast<int>(rng() % 100) < c.percent) b.Set(x, y);
        int want = 0;
        const std::vector<int> truth = Flood8(b, c.x1, c.y1, c.x2, c.y2, &want);
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
        int count = -1;
        ASSERT_EQ(lbefs_xy2(b.px.data(), nullptr, buf.work.data(), c.w, c.x1, c.y1, c.x2, c.y2, &count, &buf.array), want)
            << where;
        ASSERT_EQ(count, want);
        // Numbered in raster order of the first pixel, with exact boxes.
        std::vector<LblRect> boxes(static_cast<size_t>(want) + 1, LblRect{0, 0xFFFF, 0xFFFF, 0, 0, 0});
        const int ww = c.x2 - c.x1 + 1;
        for (size_t i = 0; i < truth.size(); ++i) {
            if (!truth[i]) continue;
            LblRect& r = boxes[static_cast<size_t>(truth[i])];
            const int x = static_cast<int>(i % ww) + c.x1, y = static_cast<int>(i / ww) + c.y1;
            r.x1 = std::min<uint16_t>(r.x1, static_cast<uint16_t>(x)), r.x2 = std::max<uint16_t>(r.x2, static_cast<uint16_t>(x));
            r.y1 = std::min<uint16_t>(r.y1, static_cast<uint16_t>(y)), r.y2 = std::max<uint16_t>(r.y2, static_cast<uint16_t>(y));
        }
        EXPECT_EQ(buf.array[0].no, 0);
        for (int k = 1; k <= want; ++k) {
            const LblRect& got = buf.array[k];
            ASSERT_EQ(got.no, k) << where;
            ASSERT_EQ(got.x1, boxes[static_cast<size_t>(k)].x1) << where << " label " << k;
            ASSERT_EQ(got.y1, boxes[static_cast<size_t>(k)].y1) << where << " label " << k;
            ASSERT_EQ(got.x2, boxes[static_cast<size_t>(k)].x2) << where << " label " << k;
            ASSERT_EQ(got.y2, boxes[static_cast<size_t>(k)].y2) << where << " label " << k;
        }
        // The map variant gives the same records and every pixel's number.
        std::vector<int32_t> map(truth.size(), -1);
        int mapCount = -1;
        std::vector<LblRect> mapLabels(static_cast<size_t>(want) + 2);
        LblRect* mapArray = mapLabels.data();
        ASSERT_EQ(newlb3_xy2(b.px.data(), map.data(), buf.work.data(), c.w, c.x1, c.y1, c.x2, c.y2, &mapCount, &mapArray),
                  want);
        for (int k = 1; k <= want; ++k) {
            EXPECT_EQ(mapLabels[static_cast<size_t>(k)].x1, buf.array[k].x1);
            EXPECT_EQ(mapLabels[static_cast<size_t>(k)].y2, buf.array[k].y2);
        }
        for (size_t i = 0; i < truth.size(); ++i) ASSERT_EQ(map[i], truth[i]) << where << " pixel " << i;
    }
}

TEST(WindowLabellers, AnEmptyWindowGivesNoLabelAndAWhiteMap) {
    Bitmap b(40, 10);
    b.Set(39, 9);  // outside the window
    LabelBuffers buf;
    buf.array[0].no = 77;
    int count = -1;
    EXPECT_EQ(lbefs_xy2(b.px.data(), nullptr, buf.work.data(), 40, 3, 1, 30, 8, &count, &buf.array), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(buf.array[0].no, 0);
    std::vector<int32_t> map(28 * 8, 5);
    EXPECT_EQ(newlb3_xy2(b.px.data(), map.data(), buf.work.data(), 40, 3, 1, 30, 8, &count, &buf.array), 0);
    EXPECT_TRUE(std::all_of(map.begin(), map.end(), [](int32_t v) { return v == 0; }));
}

TEST(WindowLabellers, NestedBoxesKeepTheirOwnNumbersInTheMap) {
    // A frame with a blob inside its box: two components whose boxes nest.
    Bitmap b(64, 40);
    tabletest::DrawSegment(b, 2, 2, 60, 2, 1);
    tabletest::DrawSegment(b, 2, 2, 2, 36, 1);
    tabletest::DrawSegment(b, 60, 2, 60, 36, 1);
    tabletest::DrawSegment(b, 2, 36, 60, 36, 1);
    b.Fill(20, 15, 30, 20);
    LabelBuffers buf;
    std::vector<int32_t> map(64 * 40);
    int count = 0;
    ASSERT_EQ(newlb3_xy2(b.px.data(), map.data(), buf.work.data(), 64, 0, 0, 63, 39, &count, &buf.array), 2);
    EXPECT_EQ(map[2 * 64 + 2], 1);
    EXPECT_EQ(map[15 * 64 + 20], 2);
    EXPECT_EQ(buf.array[2].x1, 20);
    EXPECT_EQ(buf.array[2].y2, 20);
}

TEST(WindowLabellers, ExhaustedLabelSpaceFails) {
    // Isolated pixels two apart: more components than the label space holds.
    const int w = 2048, h = 1040;
    Bitmap b(w, h);
    for (int y = 1; y < h; y += 2)
        for (int x = 0; x < w; x += 2) b.Set(x, y);
    LabelBuffers buf;
    int count = 12345;
    EXPECT_EQ(lbefs_xy2(b.px.data(), nullptr, buf.work.data(), w, 0, 0, w - 1, h - 1, &count, &buf.array), -1);
    EXPECT_EQ(count, 12345);
    // Half of the page is fine.
    EXPECT_EQ(lbefs_xy2(b.px.data(), nullptr, buf.work.data(), w, 0, 0, w - 1, h / 2 - 1, &count, &buf.array),
              (w / 2) * (h / 4));
}

// 4-connected labelling of a whole drawn image (one byte-aligned window).
struct Labelled4 {
    ClabelComponent* comps = nullptr;
    uint16_t count = 0;
    int bands = 0;
    int* index = nullptr;
    int rc = 0;
    Labelled4(const Bitmap& b, const ClabelWindow* window = nullptr, int x1 = 0) {
        const int width = window ? (window->right / 8 - x1 / 8 + 1) * 8 : b.stride * 8;
        rc = clabel4_label(&comps, &count, b.px.data() + x1 / 8, width, b.h, b.stride, &bands, &index, window);
    }
    ~Labelled4() {
        if (rc == 0) clabel4_free(comps, count, index);
    }
};

TEST(RunLabeller, KeepsRunsOfFourConnectedComponentsInTheirOrder) {
    Bitmap b(24, 8);
    // A U whose arms join below: one component, the left arm's runs first.
    for (int y = 0; y < 4; ++y) b.Set(1, y), b.Set(5, y);
    b.Fill(1, 4, 5, 4);
    // Pixels touching only at a corner: two components.
    b.Set(10, 0), b.Set(11, 1);
    // A run across a byte border.
    b.Fill(14, 2, 17, 2);
    const Labelled4 l(b);
    ASSERT_EQ(l.rc, 0);
    ASSERT_EQ(l.count, 4);
    const ClabelComponent& u = l.comps[0];
    EXPECT_EQ(u.runCount, 9);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(u.runs[r].first, 1) << r;  // the left arm and the foot
    EXPECT_EQ(u.runs[4].last, 5);
    EXPECT_EQ(u.runs[5].first, 5);  // then the right arm's working label
    EXPECT_EQ(l.comps[1].xmin, 10);
    EXPECT_EQ(l.comps[2].xmin, 11);
    EXPECT_EQ(l.comps[3].runCount, 1);
    EXPECT_EQ(l.comps[3].runs[0].first, 14);
    EXPECT_EQ(l.comps[3].runs[0].last, 17);
}

TEST(RunLabeller, MasksTheFirstByteLeftOfTheWindowAndCountsFromThatByte) {
    Bitmap b(32, 4);
    b.Fill(8, 1, 20, 1);  // starts left of the window's column 11
    const ClabelWindow window{11, 0, 20};
    const Labelled4 l(b, &window, 11);
    ASSERT_EQ(l.rc, 0);
    ASSERT_EQ(l.count, 1);
    EXPECT_EQ(l.comps[0].xmin, 3);  // column 11 counted from the byte of column 8
    EXPECT_EQ(l.comps[0].xmax, 12);
    EXPECT_EQ(l.comps[0].ymin, 1);
}

TEST(RunLabeller, IndexesBandsBetweenBlankRows) {
    Bitmap b(32, 12);
    b.Fill(1, 1, 3, 3), b.Fill(10, 2, 12, 4);  // two text blocks separated by blank rows
    b.Fill(4, 8, 9, 9);
    const Labelled4 l(b);
    ASSERT_EQ(l.rc, 0);
    ASSERT_EQ(l.bands, 2);
    EXPECT_EQ(l.index[0], 0);
    EXPECT_EQ(l.index[1], 2);
    EXPECT_EQ(l.index[2], 3);
}

TEST(RunLabeller, FailsWithoutComponentsAndBeyondSixtyThousand) {
    {
        const Bitmap white(64, 8);
        const Labelled4 l(white);
        EXPECT_EQ(l.rc, 8);
        EXPECT_EQ(l.comps, nullptr);
    }
    // 60,001 isolated dots.
    Bitmap dots(4000, 61);
    int n = 0;
    for (int y = 0; y < 61 && n < 60001; y += 2)
        for (int x = 0; x < 4000 && n < 60001; x += 2, ++n) dots.Set(x, y);
    ASSERT_EQ(n, 60001);
    const Labelled4 l(dots);
    EXPECT_EQ(l.rc, 8);
    EXPECT_EQ(l.count, 0);
}

}  // namespace
