/*
 * Runs the 4-connected and 8-connected labellers of 1-bit images on small drawn images with known
 * answers, then compares both with an independent flood fill on random ones. Both labellers fill
 * the same outputs: an array of label records with their pixel runs, a count, and an index of
 * label groups. A return of 0 means these outputs are filled, and the tests then hand them to
 * clabel4_free, whichever labeller made them. A return of 8 comes with a count of 0, both for an
 * image with nothing set and for one with too many components.
 */
#include "ocr/tableocr/Label4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A 1-bit image drawn from text rows ('#' set), 4-byte rows.
struct Bits {
    // Width and height are in pixels, stride is in bytes.
    int w = 0, h = 0, stride = 0;
    std::vector<uint8_t> px;
    // The width comes from the first row alone, so there must be at least one row and all rows
    // must be equally long.
    explicit Bits(const std::vector<std::string>& rows) : w(static_cast<int>(rows[0].size())), h(static_cast<int>(rows.size())) {
        // Rounds up to whole 32-bit words: 11 columns give 42 / 32 * 4 = 4 bytes, 33 columns give
        // 64 / 32 * 4 = 8. Within a byte the leftmost pixel is the highest bit, so column 10 is
        // mask 0x20 of byte 1.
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
    // Corners are inclusive. The U counts 7 pixels, two in each arm and three in the foot. The
    // pixels at (9,0) and (10,1) touch only at a corner, so each keeps a box of its own.
    const Box want[] = {{0, 0, 2, 2, 7}, {9, 0, 9, 0, 1}, {10, 1, 10, 1, 1}, {9, 4, 10, 4, 2}};
    for (int i = 0; i < 4; ++i) {
        // Labels are numbered from 1 while the array starts at 0.
        EXPECT_EQ(labels[i].label, i + 1);
        EXPECT_EQ(labels[i].xmin, want[i].x1);
        EXPECT_EQ(labels[i].ymin, want[i].y1);
        EXPECT_EQ(labels[i].xmax, want[i].x2);
        EXPECT_EQ(labels[i].ymax, want[i].y2);
        int pixels = 0;
        // Both ends of a run belong to it, hence the + 1: the U's foot, 0 to 2, counts 3.
        for (int r = 0; r < labels[i].runCount; ++r) pixels += labels[i].runs[r].last - labels[i].runs[r].first + 1;
        EXPECT_EQ(pixels, want[i].pixels) << i;
    }
    // Group g holds the array entries groups[g] to groups[g + 1] - 1, here 0 to 2 and then 3. The
    // index therefore has one entry more than there are groups, and the last one equals the label
    // count.
    ASSERT_EQ(groupCount, 2);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 3);
    EXPECT_EQ(groups[2], 4);
    // Has to come before the next call, which overwrites the same pointers and count.
    clabel4_free(labels, count, groups);

    // A window from column 10 on: the labeller starts at the byte of that
    // column and masks the columns before it; coordinates count from the byte.
    const ClabelWindow window{10, 0, 10};
    // Byte 1 starts at column 8, so column 10 reads as x = 2. Column 9 is masked, which drops the
    // pixel of row 0 and shortens the run of row 4 to one pixel; rows 1 and 4 remain.
    ASSERT_EQ(clabel4_label(&labels, &count, img.px.data() + 1, 8, img.h, img.stride, &groupCount, &groups, &window), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(labels[0].xmin, 2);
    EXPECT_EQ(labels[0].ymin, 1);
    EXPECT_EQ(labels[1].ymin, 4);
    clabel4_free(labels, count, groups);
}

TEST(Label4, ReportsAnEmptyImageAsNoComponent) {
    const Bits img({"....", "...."});
    ClabelLabel* labels = nullptr;
    // Starts at a value other than 0 so that the check below proves the labeller wrote the count
    // itself.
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
    // 62,500 would still fit in the 16-bit count, so the 0 below is a deliberate result and not a
    // wrapped number.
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
    // The V begins as two separate arms in row 0 and becomes one component only at (6,2), so its
    // labels must be merged: 5 pixels, box 5 to 8. The pixel at (0,3) has no set neighbour, not
    // even diagonally, and stays alone.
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

// Component of every pixel by flood fill, -1 for background; only columns
// lo..hi take part.
std::vector<int> FloodComponents(const std::vector<uint8_t>& px, int w, int h, int stride, int lo, int hi,
                                 bool diagonal) {
    // The column test comes first, so pixels outside lo..hi count as background and cannot link
    // two components inside the window.
    auto set = [&](int x, int y) {
        return x >= lo && x <= hi && ((px[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    };
    // Doubles as the visited mark: a pixel gets its number when it is pushed, so it enters the
    // stack only once.
    std::vector<int> comp(static_cast<size_t>(w) * h, -1);
    int next = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!set(x, y) || comp[static_cast<size_t>(y) * w + x] >= 0) continue;
            comp[static_cast<size_t>(y) * w + x] = next;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                // Takes a copy, because the pop and the later pushes would invalidate a reference
                // into the stack.
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The two comparisons are equal for the centre and for the four corners.
                        // The centre is always skipped, the corners only when diagonal is false; a
                        // step such as dx = 1, dy = 0 passes in both modes.
                        if ((dx == 0) == (dy == 0) && !(diagonal && dx && dy)) continue;
                        const int nx = cx + dx, ny = cy + dy;
                        // The bounds are tested before set reads the bitmap; nx >= w also keeps
                        // the padding bits at the end of a row out.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !set(nx, ny)) continue;
                        int& c = comp[static_cast<size_t>(ny) * w + nx];
                        if (c < 0) {
                            c = next;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            ++next;
        }
    return comp;
}

TEST(Label4, BothLabellersAgreeWithAFloodFillOnRandomImagesAndColumnWindows) {
    // The fixed seed and the plain remainder below give the same pages on every run, so a failure
    // can be repeated.
    std::mt19937 rng(58);
    struct Case {
        // lo and hi are the first and last column of the window, both inclusive; percent is the
        // chance that a pixel is set.
        int w, h, lo, hi, percent;
    };
    // Widths off the byte grid, windows starting and ending inside bytes,
    // sparse and dense pages (long runs across many bytes).
    const Case cases[] = {{61, 40, 0, 60, 30}, {77, 33, 3, 69, 55}, {130, 25, 9, 14, 70},
                          {200, 30, 17, 190, 85}, {9, 50, 1, 7, 50},  {64, 64, 8, 15, 95}};
    for (const Case& c : cases)
        for (const bool diagonal : {false, true}) {
            const int stride = (c.w + 31) / 32 * 4;
            std::vector<uint8_t> px(static_cast<size_t>(stride) * c.h, 0);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (static_cast<int>(rng() % 100) < c.percent)
                        px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            // Bits past the width must not count.
            for (int y = 0; y < c.h; ++y)
                if (c.w % 8) px[static_cast<size_t>(y) * stride + c.w / 8] |= static_cast<uint8_t>(0xFF >> (c.w % 8));
            const std::vector<int> want = FloodComponents(px, c.w, c.h, stride, c.lo, c.hi, diagonal);
            const uint16_t window[3] = {static_cast<uint16_t>(c.lo), 0, static_cast<uint16_t>(c.hi)};
            const ClabelWindow window4{static_cast<uint16_t>(c.lo), 0, static_cast<uint16_t>(c.hi)};
            ClabelLabel* labels = nullptr;
            uint16_t count = 0;
            int groupCount = 0;
            int* groups = nullptr;
            // The 4-connected labeller starts at the byte of the window's left
            // column; its coordinates count from that byte.
            const int dx = diagonal ? 0 : c.lo / 8 * 8;
            const int rc = diagonal ? clabel8_label(&labels, &count, px.data(), c.w, c.h, stride, &groupCount,
                                                    &groups, window)
                                    : clabel4_label(&labels, &count, px.data() + c.lo / 8, (c.hi / 8 - c.lo / 8 + 1) * 8,
                                                    c.h, stride, &groupCount, &groups, &window4);
            if (!diagonal)
                for (int i = 0; i < count; ++i) {
                    // Boxes and runs are both moved to page columns so that the checks below can
                    // treat the two labellers alike.
                    labels[i].xmin = static_cast<uint16_t>(labels[i].xmin + dx);
                    labels[i].xmax = static_cast<uint16_t>(labels[i].xmax + dx);
                    for (int r = 0; r < labels[i].runCount; ++r) {
                        labels[i].runs[r].first = static_cast<uint16_t>(labels[i].runs[r].first + dx);
                        labels[i].runs[r].last = static_cast<uint16_t>(labels[i].runs[r].last + dx);
                    }
                }
            const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + (diagonal ? " 8" : " 4");
            ASSERT_EQ(rc, 0) << where;
            // Every pixel lies in exactly one label's runs, labels match the
            // flood fill's components one to one, and boxes are tight.
            std::vector<int> got(want.size(), -1);
            for (int i = 0; i < count; ++i) {
                const ClabelLabel& l = labels[i];
                // Starting values no real box can have, so a label without runs fails the box
                // checks.
                int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
                for (int r = 0; r < l.runCount; ++r) {
                    const ClabelRun& run = l.runs[r];
                    // Runs must be as long as possible: the pixel before the first and after the
                    // last is background unless the window ends there. Testing the window edge
                    // first also avoids reading index -1 at column 0 of row 0, or past the array
                    // after the last pixel.
                    ASSERT_TRUE(run.first == c.lo || want[static_cast<size_t>(run.row) * c.w + run.first - 1] < 0);
                    ASSERT_TRUE(run.last == c.hi || want[static_cast<size_t>(run.row) * c.w + run.last + 1] < 0);
                    for (int x = run.first; x <= run.last; ++x) {
                        int& g = got[static_cast<size_t>(run.row) * c.w + x];
                        // Fails if two labels, or two runs of one label, cover the same pixel.
                        ASSERT_EQ(g, -1) << where;
                        g = i;
                    }
                    x1 = std::min<int>(x1, run.first), x2 = std::max<int>(x2, run.last);
                    y1 = std::min<int>(y1, run.row), y2 = std::max<int>(y2, run.row);
                }
                EXPECT_EQ(l.xmin, x1) << where;
                EXPECT_EQ(l.xmax, x2) << where;
                EXPECT_EQ(l.ymin, y1) << where;
                EXPECT_EQ(l.ymax, y2) << where;
            }
            // Both directions are needed. labelOf finds a component split over two labels, compOf
            // finds a label that swallowed two components; either alone would miss the other
            // error.
            std::vector<int> labelOf(want.size(), -1), compOf(count, -1);
            for (size_t i = 0; i < want.size(); ++i) {
                // Foreground must match exactly, and from here on got[i] is a valid index whenever
                // want[i] is.
                ASSERT_EQ(want[i] < 0, got[i] < 0) << where << " pixel " << i;
                if (want[i] < 0) continue;
                // The first pixel of a component or label fixes its partner, and every later pixel
                // has to confirm it. The numbers themselves may differ between labeller and flood
                // fill.
                if (labelOf[static_cast<size_t>(want[i])] < 0) labelOf[static_cast<size_t>(want[i])] = got[i];
                if (compOf[static_cast<size_t>(got[i])] < 0) compOf[static_cast<size_t>(got[i])] = want[i];
                ASSERT_EQ(labelOf[static_cast<size_t>(want[i])], got[i]) << where;
                ASSERT_EQ(compOf[static_cast<size_t>(got[i])], want[i]) << where;
            }
            ASSERT_EQ(groups[groupCount], count);
            clabel4_free(labels, count, groups);
        }
}

}  // namespace
