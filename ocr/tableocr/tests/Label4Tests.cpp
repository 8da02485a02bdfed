#include "ocr/tableocr/Label4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 1-bit image drawn from text rows ('#' set), 4-byte rows.
struct Bits {
    int w = 0, h = 0, stride = 0;
    std::vector<uint8_t> px;
    explicit Bits(const std::vector<std::string>& rows) : w(static_cast<int>(rows[0].size())), h(static_cast<int>(rows.size())) {
        stride = (w + 31) / 32 * 4;
        px.assign(static_cast<size_t>(stride) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[y][x] == '#') px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
};

TEST(Label4, JoinsFourConnectedRunsAndNumbersLabelsGroupByGroup) {
    const Bits img({
        "#.#......#.",  // a U joined at its foot; a diagonal neighbour stays apart
        "#.#.......#",
        "###........",
        "...........",  // an empty row closes the first group
        ".........##",
    });
    ClabelLabel* labels = nullptr;
    uint16_t count = 0;
    int groupCount = 0;
    int* groups = nullptr;
    ASSERT_EQ(clabel4_label(&labels, &count, img.px.data(), img.w, img.h, img.stride, &groupCount, &groups, nullptr), 0);
    ASSERT_EQ(count, 4);
    struct Box {
        int x1, y1, x2, y2, pixels;
    };
    const Box want[] = {{0, 0, 2, 2, 7}, {9, 0, 9, 0, 1}, {10, 1, 10, 1, 1}, {9, 4, 10, 4, 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i].label, i + 1);
        EXPECT_EQ(labels[i].xmin, want[i].x1);
        EXPECT_EQ(labels[i].ymin, want[i].y1);
        EXPECT_EQ(labels[i].xmax, want[i].x2);
        EXPECT_EQ(labels[i].ymax, want[i].y2);
        int pixels = 0;
        for (int r = 0; r < labels[i].runCount; ++r) pixels += labels[i].runs[r].last - labels[i].runs[r].first + 1;
        EXPECT_EQ(pixels, want[i].pixels) << i;
    }
    ASSERT_EQ(groupCount, 2);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 3);
    EXPECT_EQ(groups[2], 4);
    clabel4_free(labels, count, groups);

    // A column window hides the bits outside it.
    const uint16_t window[3] = {8, 0, 10};
    ASSERT_EQ(clabel4_label(&labels, &count, img.px.data(), img.w, img.h, img.stride, &groupCount, &groups, window), 0);
    EXPECT_EQ(count, 3);
    clabel4_free(labels, count, groups);
}

TEST(Label4, ReportsAnEmptyImageAsNoComponent) {
    const Bits img({"....", "...."});
    ClabelLabel* labels = nullptr;
    uint16_t count = 7;
    int groupCount = 0;
    int* groups = nullptr;
    EXPECT_EQ(clabel4_label(&labels, &count, img.px.data(), img.w, img.h, img.stride, &groupCount, &groups, nullptr), 8);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(labels, nullptr);
}

TEST(Label4, ReportsMoreThanSixtyThousandComponentsAsNone) {
    // Isolated pixels on every other row and column: 62,500 components.
    const int w = 500, h = 500, stride = (w + 31) / 32 * 4;
    std::vector<uint8_t> px(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    ClabelLabel* labels = nullptr;
    uint16_t count = 7;
    int groupCount = 0;
    int* groups = nullptr;
    EXPECT_EQ(clabel4_label(&labels, &count, px.data(), w, h, stride, &groupCount, &groups, nullptr), 8);
    EXPECT_EQ(count, 0);
}

TEST(Label8, JoinsDiagonalNeighboursAndKeepsTheLabelRecords) {
    const Bits img({
        "#....#..#",  // a diagonal chain; a V whose arms meet below
        ".#...#.#.",
        "..#...#..",
        "#........",
    });
    ClabelLabel* labels = nullptr;
    uint16_t count = 0;
    int groupCount = 0;
    int* groups = nullptr;
    ASSERT_EQ(clabel8_label(&labels, &count, img.px.data(), img.w, img.h, img.stride, &groupCount, &groups, nullptr), 0);
    ASSERT_EQ(count, 3);
    struct Box {
        int x1, y1, x2, y2, pixels;
    };
    const Box want[] = {{0, 0, 2, 2, 3}, {5, 0, 8, 2, 5}, {0, 3, 0, 3, 1}};
    for (int i = 0; i < 3; ++i) {
        const ClabelLabel& l = labels[i];
        EXPECT_EQ(l.label, i + 1);
        EXPECT_EQ(l.xmin, want[i].x1);
        EXPECT_EQ(l.ymin, want[i].y1);
        EXPECT_EQ(l.xmax, want[i].x2);
        EXPECT_EQ(l.ymax, want[i].y2);
        int pixels = 0;
        for (int r = 0; r < l.runCount; ++r) pixels += l.runs[r].last - l.runs[r].first + 1;
        EXPECT_EQ(pixels, want[i].pixels);
    }
    clabel4_free(labels, count, groups);
}

TEST(Label8, ReportsMoreThanAThousandComponentsAsNone) {
    // Pixels two apart on every other row: 1,024 components in one image,
    // and as many in one group when the rows are joined by nothing.
    const int w = 64, h = 64, stride = 8;
    std::vector<uint8_t> px(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    ClabelLabel* labels = nullptr;
    uint16_t count = 7;
    int groupCount = 0;
    int* groups = nullptr;
    EXPECT_EQ(clabel8_label(&labels, &count, px.data(), w, h, stride, &groupCount, &groups, nullptr), 8);
    EXPECT_EQ(count, 0);
    // 31 rows of them (992) are fine.
    EXPECT_EQ(clabel8_label(&labels, &count, px.data(), w, 61, stride, &groupCount, &groups, nullptr), 0);
    EXPECT_EQ(count, 31 * 32);
    clabel4_free(labels, count, groups);
}

}  // namespace
