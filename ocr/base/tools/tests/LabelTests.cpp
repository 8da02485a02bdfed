/*
 * Tests connected-component labelling of 1-bit images by running several entry points on the same
 * picture and comparing boxes, band starts and label maps. Expected results come from drawn shapes
 * with literal boxes or from Label8, a plain flood fill that works independently of the library.
 * LabelEveryWay collects the results of four entry points and releases their memory, so most
 * comparisons are between vectors. A band is a run of rows without a blank row between them, and
 * band starts are indices into the box list, closed by the total. Return code 0 means success and
 * 8 means no result.
 */
#include "ocr/base/tools/Label.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/tests/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace {

using ocrtest::BitImage;

// Inclusive corners without the id, so results compare by geometry alone. The comparison and the
// stream operator below let gtest compare whole vectors and print the boxes that differ.
struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2 << ")";
}

// Reference: 8-connected flood fill, components ordered by band, then top
// row, then their leftmost pixel on that row; with the per-pixel labels and
// the band starts.
struct Reference {
    std::vector<Box> boxes;
    std::vector<int> bandStarts;  // one per band that kept a component, then the total
    std::vector<int> allBandStarts;  // one per band, then the total
    std::vector<int> labels;      // per pixel, 1-based position or 0
};

// Works in three steps: number the bands, flood-fill the components in raster order, then drop
// single pixels unless keepDots is set and number the rest from 1. A component cannot cross a
// blank row, so the band of its first pixel is the band of all its pixels.
Reference Label8(const BitImage& img, bool keepDots) {
    const int w = img.w, h = img.h;
    std::vector<int> band(static_cast<size_t>(h), -1);
    int bands = 0;
    for (int y = 0; y < h; ++y) {
        bool any = false;
        for (int x = 0; x < w && !any; ++x) any = img.Get(x, y);
        // A row with pixels continues the band of the row above or, after a blank row or at the
        // top, opens a new one. Blank rows keep -1.
        if (any) band[static_cast<size_t>(y)] = (y > 0 && band[static_cast<size_t>(y - 1)] >= 0) ? band[static_cast<size_t>(y - 1)] : bands++;
    }
    std::vector<int> comp(static_cast<size_t>(w) * h, -1);
    struct C {
        Box box;
        int band, firstX, pixels;
    };
    std::vector<C> comps;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!img.Get(x, y) || comp[static_cast<size_t>(y) * w + x] >= 0) continue;
            const int id = static_cast<int>(comps.size());
            C c{{x, y, x, y}, band[static_cast<size_t>(y)], x, 0};
            stack.push_back({x, y});
            // A pixel is marked when it is pushed, not when it is popped; otherwise several
            // neighbours could push it and pixels would count it more than once, which would upset
            // the single-pixel test.
            comp[static_cast<size_t>(y) * w + x] = id;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++c.pixels;
                // y1 needs no update, since the raster scan meets a component first on its top
                // row. x1 does, because lower rows may reach further left.
                c.box.x1 = std::min(c.box.x1, px);
                c.box.x2 = std::max(c.box.x2, px);
                c.box.y2 = std::max(c.box.y2, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !img.Get(nx, ny)) continue;
                        int& slot = comp[static_cast<size_t>(ny) * w + nx];
                        if (slot < 0) {
                            slot = id;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            comps.push_back(c);
        }
    // Raster order finds each component at its top row's leftmost pixel, so
    // the discovery order already is (band, y1, first x); keep it stable.
    Reference r;
    std::vector<int> position(comps.size(), 0);
    int lastBand = -1, lastKeptBand = -1;
    for (size_t i = 0; i < comps.size(); ++i) {
        const C& c = comps[i];
        // Gives every band an entry, even one whose components are all dropped. With one box in
        // each of bands 0 and 1 and a lone dot in band 2 the entries are 0, 1, 2 and the closing
        // total 2, while bandStarts gets 0, 1, 2.
        for (int b = lastBand + 1; b <= c.band; ++b) r.allBandStarts.push_back(static_cast<int>(r.boxes.size()));
        lastBand = std::max(lastBand, c.band);
        if (!keepDots && c.pixels == 1) continue;
        if (c.band != lastKeptBand) r.bandStarts.push_back(static_cast<int>(r.boxes.size()));
        lastKeptBand = c.band;
        r.boxes.push_back(c.box);
        position[i] = static_cast<int>(r.boxes.size());
    }
    for (int b = lastBand + 1; b < bands; ++b) r.allBandStarts.push_back(static_cast<int>(r.boxes.size()));
    r.bandStarts.push_back(static_cast<int>(r.boxes.size()));
    r.allBandStarts.push_back(static_cast<int>(r.boxes.size()));
    // Pixels of dropped components end up 0 like white ones, because position stays 0 for them.
    r.labels.assign(comp.size(), 0);
    for (size_t p = 0; p < comp.size(); ++p)
        if (comp[p] >= 0) r.labels[p] = position[static_cast<size_t>(comp[p])];
    return r;
}

std::vector<Box> Boxes(const LabelRect* rects, size_t n) {
    std::vector<Box> out;
    for (size_t i = 0; i < n; ++i) {
        // Ids are the 1-based position cut to 16 bits, so this also holds for lists longer than
        // 65535.
        EXPECT_EQ(rects[i].id, static_cast<uint16_t>(i + 1));
        out.push_back({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    }
    return out;
}

// The array has count + 1 entries, the last one being the total, so band b covers boxes index[b]
// up to but not including index[b + 1].
std::vector<int> Bands(const int32_t* index, int32_t count) { return std::vector<int>(index, index + count + 1); }

// The results of every entry point on one image.
struct AllResults {
    int rcAll = -1, rcDots = -1, rcWindow = -1, rcInto = -1;
    std::vector<Box> all, dots, window, into;
    std::vector<int> bandsAll, bandsWindow, bandsInto;
    std::vector<uint16_t> map;
};

// Runs four entry points on one image, with an optional window. Arrays are read and freed only
// after a return of 0; after a failure the matching vectors stay empty. The same pointers are
// reused between calls, so each result has to be copied and freed before the next call overwrites
// them.
AllResults LabelEveryWay(const BitImage& img, const LabelWindow* win = nullptr) {
    AllResults r;
    LabelRect* rects = nullptr;
    int32_t count32 = 0, bandCount = 0;
    int32_t* bands = nullptr;
    r.rcAll = clabel_label_all(&rects, &count32, img.data(), img.w, img.h, img.stride, &bandCount, &bands, win);
    if (r.rcAll == 0) {
        r.all = Boxes(rects, static_cast<size_t>(count32));
        r.bandsAll = Bands(bands, bandCount);
        tracked_free(rects, "test", __LINE__);
        tracked_free(bands, "test", __LINE__);
    }
    r.rcDots = clabel_label_all_keep_dots(&rects, &count32, img.data(), img.w, img.h, img.stride, &bandCount, &bands, win);
    if (r.rcDots == 0) {
        r.dots = Boxes(rects, static_cast<size_t>(count32));
        tracked_free(rects, "test", __LINE__);
        tracked_free(bands, "test", __LINE__);
    }
    uint16_t count16 = 0;
    uint16_t* map = nullptr;
    // The last argument decides about single pixels: 0 drops them, 1 keeps them. This is the call
    // here that also returns a label per pixel, img.w * img.h entries without row padding.
    r.rcWindow = clabel_label(&rects, &count16, img.data(), img.w, img.h, img.stride, &bandCount, &bands, win, &map, 0);
    if (r.rcWindow == 0) {
        r.window = Boxes(rects, count16);
        r.bandsWindow = Bands(bands, bandCount);
        r.map.assign(map, map + static_cast<size_t>(img.w) * img.h);
        tracked_free(rects, "test", __LINE__);
        tracked_free(bands, "test", __LINE__);
        tracked_free(map, "test", __LINE__);
    }
    std::vector<LabelRect> caller(1000);
    // count16 is both input and output: the capacity of caller going in, the number of boxes
    // coming out. The boxes live in the vector, so just the bands are freed afterwards.
    count16 = static_cast<uint16_t>(caller.size());
    r.rcInto = clabel_label_into(img.data(), img.w, img.h, img.stride, &count16, caller.data(), &bandCount, &bands, win);
    if (r.rcInto == 0) {
        r.into = Boxes(caller.data(), count16);
        r.bandsInto = Bands(bands, bandCount);
        tracked_free(bands, "test", __LINE__);
    }
    return r;
}

TEST(Label, DrawnShapesGiveTheirComponentsBandsAndOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Box> boxes;      // single-pixel components dropped
        std::vector<int> bandsAll;   // 16-bit engine: every band with labels
        std::vector<int> bandsWindow;  // 32-bit engine: bands that kept a component
        size_t withDots;
    };
    // The two band columns differ only where a band holds nothing but dots. In the blank-row case
    // the last row is a single dot: bandsAll keeps an entry for it, {0, 1, 2, 2}, and bandsWindow
    // leaves it out, {0, 1, 2}.
    const Case cases[] = {
        {"corner touch joins, one white column parts",
         {"#.......", ".#..#.#.", "....#.#."},
         {{0, 0, 1, 1}, {4, 1, 4, 2}, {6, 1, 6, 2}},
         {0, 3},
         {0, 3},
         3},
        {"U joined at its foot keeps the left arm's place",
         {"#...#..##", "#...#....", "#####...."},
         {{0, 0, 4, 2}, {7, 0, 8, 0}},
         {0, 2},
         {0, 2},
         2},
        {"a blank row parts overlapping boxes into bands",
         {"####....", "........", ".####...", "........", "#......."},
         {{0, 0, 3, 0}, {1, 2, 4, 2}},
         {0, 1, 2, 2},
         {0, 1, 2},
         3},
        {"same top row: left end of the leftmost run orders",
         {"...##..##", "..#...#..", ".#...#...", "####....."},
         {{0, 0, 4, 3}, {5, 0, 8, 2}},
         {0, 2},
         {0, 2},
         2},
        {"dots between components are dropped in place",
         {"#.##.#.##.#"},
         {{2, 0, 3, 0}, {7, 0, 8, 0}},
         {0, 2},
         {0, 2},
         5},
        {"runs across and up to the 64-pixel words",
         {std::string(64, '#').append(".").append(63, '#').append(12, '.'), std::string(140, '.'),
          std::string(140, '#')},
         {{0, 0, 63, 0}, {65, 0, 127, 0}, {0, 2, 139, 2}},
         {0, 2, 3},
         {0, 2, 3},
         3},
        {"a staircase is one component",
         {"##......", "..##....", "....##..", "......##"},
         {{0, 0, 7, 3}},
         {0, 1},
         {0, 1},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BitImage img(c.rows);
        const AllResults r = LabelEveryWay(img);
        ASSERT_EQ(r.rcAll, 0);
        ASSERT_EQ(r.rcWindow, 0);
        ASSERT_EQ(r.rcInto, 0);
        EXPECT_EQ(r.all, c.boxes);
        EXPECT_EQ(r.window, c.boxes);
        EXPECT_EQ(r.into, c.boxes);
        EXPECT_EQ(r.bandsAll, c.bandsAll);
        // clabel_label_into follows the convention of clabel_label_all here and also counts bands
        // left without a component.
        EXPECT_EQ(r.bandsInto, c.bandsAll);
        EXPECT_EQ(r.bandsWindow, c.bandsWindow);
        EXPECT_EQ(r.dots.size(), c.withDots);
    }
}

TEST(Label, EveryEngineAgreesWithAFloodFillOnRandomPages) {
    // The fixed seed makes the pages the same on each run. Adding or reordering rng calls changes
    // all pages that follow.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(rng() % 90), h = 1 + static_cast<int>(rng() % 60);
        BitImage img(w, h);
        const int density = 20 + static_cast<int>(rng() % 45);
        for (int y = 0; y < h; ++y) {
            if (rng() % 7 == 0) continue;  // blank rows make bands
            for (int x = 0; x < w; ++x)
                if (static_cast<int>(rng() % 100) < density) img.Set(x, y);
        }
        SCOPED_TRACE(::testing::Message() << "round " << round << " " << w << "x" << h);
        const Reference dropped = Label8(img, false), kept = Label8(img, true);
        const AllResults r = LabelEveryWay(img);
        if (dropped.boxes.empty()) {
            EXPECT_EQ(r.rcAll, 8);
            EXPECT_EQ(r.rcWindow, 8);
        } else {
            ASSERT_EQ(r.rcAll, 0);
            ASSERT_EQ(r.rcWindow, 0);
            EXPECT_EQ(r.all, dropped.boxes);
            EXPECT_EQ(r.window, dropped.boxes);
            EXPECT_EQ(r.bandsAll, dropped.allBandStarts);
            EXPECT_EQ(r.bandsWindow, dropped.bandStarts);
            EXPECT_TRUE(std::equal(r.map.begin(), r.map.end(), dropped.labels.begin()));
        }
        // The limit matches the 1000 entries that LabelEveryWay offers as capacity; beyond it
        // clabel_label_into may rightly refuse.
        if (dropped.boxes.size() <= 1000) {
            ASSERT_EQ(r.rcInto, 0);
            EXPECT_EQ(r.into, dropped.boxes);
        }
        // rcDots needs no check of its own: a failed call leaves r.dots empty, which cannot equal
        // a list with boxes.
        if (!kept.boxes.empty()) {
            EXPECT_EQ(r.dots, kept.boxes);
        }
    }
}

TEST(Label, EmptyPagesAndDotsFollowEachEntryPoint) {
    BitImage white(40, 10);
    AllResults r = LabelEveryWay(white);
    EXPECT_EQ(r.rcAll, 8);
    EXPECT_EQ(r.rcDots, 8);
    EXPECT_EQ(r.rcWindow, 8);
    // Unlike the other three, clabel_label_into reports an empty page as success, with no boxes
    // and a band array that holds just the total 0.
    EXPECT_EQ(r.rcInto, 0);
    EXPECT_TRUE(r.into.empty());
    EXPECT_EQ(r.bandsInto, std::vector<int>{0});

    // The outputs are cleared even when the caller left values in them.
    LabelRect* rects = reinterpret_cast<LabelRect*>(&white);
    int32_t count = 5, bandCount = 5;
    int32_t* bands = reinterpret_cast<int32_t*>(&white);
    EXPECT_EQ(clabel_label_all(&rects, &count, white.data(), white.w, white.h, white.stride, &bandCount, &bands, nullptr), 8);
    EXPECT_EQ(rects, nullptr);
    EXPECT_EQ(bands, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bandCount, 0);

    BitImage dot(16, 3);
    dot.Set(9, 1);
    r = LabelEveryWay(dot);
    EXPECT_EQ(r.rcAll, 8);
    EXPECT_EQ(r.rcWindow, 8);
    EXPECT_EQ(r.rcInto, 0);
    EXPECT_EQ(r.bandsInto, (std::vector<int>{0, 0}));  // the band's entry stays
    ASSERT_EQ(r.rcDots, 0);
    EXPECT_EQ(r.dots, std::vector<Box>{Box({9, 1, 9, 1})});
    uint16_t n = 0;
    uint16_t* map = nullptr;
    // The band outputs are optional and passed as null here. With dots kept, the pixel at (9, 1)
    // gets label 1 at map index 1 * 16 + 9 = 25, and the other 47 of the 16 * 3 entries stay 0.
    ASSERT_EQ(clabel_label(&rects, &n, dot.data(), dot.w, dot.h, dot.stride, nullptr, nullptr, nullptr, &map, 1), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(map[1 * 16 + 9], 1);
    EXPECT_EQ(std::count(map, map + 48, 0), 47);
    tracked_free(rects, "test", __LINE__);
    tracked_free(map, "test", __LINE__);
    EXPECT_EQ(clabel_label_window(&rects, &n, dot.data(), dot.w, dot.h, dot.stride, nullptr, nullptr, nullptr), 8);
    EXPECT_EQ(rects, nullptr);
    ASSERT_EQ(clabel_label_window_keep_dots(&rects, &n, dot.data(), dot.w, dot.h, dot.stride, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(rects[0].x1, 9);
    tracked_free(rects, "test", __LINE__);

    // Geometry the 16-bit boxes cannot hold is no component, not a crash.
    EXPECT_EQ(clabel_label_all(&rects, &count, dot.data(), 0, 3, dot.stride, &bandCount, &bands, nullptr), 8);
    // A row of 16 pixels needs two bytes, so a stride of 1 is too short.
    EXPECT_EQ(clabel_label_all(&rects, &count, dot.data(), 16, 3, 1, &bandCount, &bands, nullptr), 8);
    EXPECT_EQ(clabel_label_all(&rects, &count, nullptr, 16, 3, 2, &bandCount, &bands, nullptr), 8);
}

TEST(Label, WindowMasksTheEdgeBytesAndPaddingIsNeverAPixel) {
    // Width 13: bits 3..7 of the second byte are padding. A window from
    // x1 = 3 to x2 = 10 drops bits 0-2 of the first byte and 11-12.
    BitImage img(13, 3);
    img.Fill(0, 0, 2, 0);   // left of the window
    img.Fill(4, 0, 6, 2);   // inside
    img.Fill(11, 0, 12, 2);  // right of the window
    // The low bits of a byte are its rightmost pixels, so 0x07 sets columns 13 to 15 of row 0.
    // They touch column 12; if they counted as pixels, the right-hand box would stretch to x = 15.
    img.px[0 * img.stride + 1] |= 0x07;  // padding bits 13..15 on row 0
    img.px[2 * img.stride + 1] |= 0x03;
    const LabelWindow win{3, 0, 10, 2};
    AllResults r = LabelEveryWay(img, &win);
    ASSERT_EQ(r.rcAll, 0);
    EXPECT_EQ(r.all, std::vector<Box>{Box({4, 0, 6, 2})});
    EXPECT_EQ(r.window, r.all);
    EXPECT_EQ(r.into, r.all);
    // Without the window the side shapes return, and the last box still ends at x = 12 despite the
    // padding bits set on rows 0 and 2.
    r = LabelEveryWay(img);
    ASSERT_EQ(r.rcAll, 0);
    EXPECT_EQ(r.all, (std::vector<Box>{{0, 0, 2, 0}, {4, 0, 6, 2}, {11, 0, 12, 2}}));
}

TEST(Label, IntoKeepsTheCallersSpareFieldsAndStopsAtItsCapacity) {
    const BitImage img({"##.##.##", "........", "##.##..."});
    // The spare fields hold marker values that must survive the call, while id and the corners are
    // overwritten. Five entries fit the five components exactly.
    std::vector<LabelRect> caller(5, LabelRect{0xAAAA, 0, 0, 0, 0, 0x1234, 0xDEADBEEF});
    uint16_t count = 5;
    int32_t bandCount = 0;
    int32_t* bands = nullptr;
    ASSERT_EQ(clabel_label_into(img.data(), img.w, img.h, img.stride, &count, caller.data(), &bandCount, &bands, nullptr), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Bands(bands, bandCount), (std::vector<int>{0, 3, 5}));
    tracked_free(bands, "test", __LINE__);
    for (const LabelRect& r : caller) {
        EXPECT_EQ(r.spare, 0x1234);
        EXPECT_EQ(r.spare32, 0xDEADBEEFu);
    }
    EXPECT_EQ(caller[3].id, 4);
    EXPECT_EQ(caller[3].x1, 0);
    EXPECT_EQ(caller[3].y1, 2);
    // One entry too few fails the whole call instead of giving a partial list: count becomes 0 and
    // bands, still holding the freed pointer, is cleared.
    count = 4;
    EXPECT_EQ(clabel_label_into(img.data(), img.w, img.h, img.stride, &count, caller.data(), &bandCount, &bands, nullptr), 8);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bands, nullptr);

    // Capacity 2: five provisional labels pending when the band ends (one
    // component and three dots) pass twice the capacity, even though one
    // component would fit; four pending do not.
    for (const bool over : {true, false}) {
        // Row 0 opens two provisional labels, at x = 0 and 2, which row 1 joins. The dots at 4, 6
        // and 8 make five, more than 2 * 2; without the dot at 8 there are four, which still pass.
        // The blank last row ends the band.
        const BitImage comb({"#.#.......", over ? "###.#.#.#." : "###.#.#...", ".........."});
        count = 2;
        EXPECT_EQ(clabel_label_into(comb.data(), comb.w, comb.h, comb.stride, &count, caller.data(), &bandCount, &bands,
                                    nullptr),
                  over ? 8 : 0);
        EXPECT_EQ(count, over ? 0 : 1);
        if (bands) tracked_free(bands, "test", __LINE__);
        bands = nullptr;
    }
}

// Dominoes (2 x 1) three columns apart on every other row, with a 2 x 2
// square in place of every 100th.
BitImage Dominoes(int n, int perRow, int squareEvery) {
    // Shapes sit on a grid with a pitch of 3 both ways and are at most 2 by 2, so a white row and
    // column part them. None touch, even at corners, and each row of shapes is a band of its own.
    const int rows = (n + perRow - 1) / perRow;
    BitImage img(perRow * 3, rows * 3);
    for (int i = 0; i < n; ++i) {
        const int x = (i % perRow) * 3, y = (i / perRow) * 3;
        // squareEvery is tested first, so 0 means no squares and never reaches the modulo.
        img.Fill(x, y, x + 1, (squareEvery && i % squareEvery == 0) ? y + 1 : y);
    }
    return img;
}

TEST(Label, TooManyComponentsKeepTheLargestInIdOrder) {
    // 500 shapes more than the limit of 0x7FFF, 33267 in all. That gives 333 squares, at 0, 100
    // and so on to 33200, and leaves room for 32767 - 333 = 32434 dominoes.
    const int n = 0x7FFF + 500;
    const BitImage img = Dominoes(n, 200, 100);
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    int32_t bandCount = 0;
    int32_t* bands = nullptr;
    uint16_t* map = nullptr;
    ASSERT_EQ(clabel_label(&rects, &count, img.data(), img.w, img.h, img.stride, &bandCount, &bands, nullptr, &map, 0), 0);
    ASSERT_EQ(count, 0x7FFF);
    // Every square (area 4) is kept; the dominoes after the first
    // 0x7FFF - squares ones are dropped.
    const int squares = (n + 99) / 100;
    const int dominoesKept = 0x7FFF - squares;
    int seenSquares = 0, seenDominoes = 0, last = -1;
    for (int i = 0; i < count; ++i) {
        const LabelRect& r = rects[i];
        ASSERT_EQ(r.id, i + 1);
        // Turns a box's corner back into the shape's number in Dominoes: y1 = 3 and x1 = 6 give 1
        // * 200 + 2 = 202. Strictly rising numbers show that choosing by area did not reorder the
        // list.
        const int index = (r.y1 / 3) * 200 + r.x1 / 3;
        ASSERT_GT(index, last);  // id order kept
        last = index;
        if (r.y2 > r.y1)
            ++seenSquares;
        else
            ++seenDominoes;
        // The shapes are solid, so the box's top left corner is always one of their pixels.
        EXPECT_EQ(map[static_cast<size_t>(r.y1) * img.w + r.x1], r.id);
    }
    EXPECT_EQ(seenSquares, squares);
    EXPECT_EQ(seenDominoes, dominoesKept);
    // A dropped domino's pixels are cleared from the map.
    EXPECT_EQ(map[static_cast<size_t>((n - 1) / 200 * 3) * img.w + (n - 1) % 200 * 3], 0);
    // Bands (one per row of dominoes) are renumbered; those left empty go.
    ASSERT_GE(bandCount, 1);
    EXPECT_EQ(bands[0], 0);
    EXPECT_EQ(bands[bandCount], 0x7FFF);
    for (int b = 0; b < bandCount; ++b) {
        ASSERT_LT(bands[b], bands[b + 1]);
        EXPECT_EQ(rects[bands[b]].y1 % 3, 0);
        if (bands[b] > 0) {
            EXPECT_GT(rects[bands[b]].y1, rects[bands[b] - 1].y1);
        }
    }
    tracked_free(rects, "test", __LINE__);
    tracked_free(bands, "test", __LINE__);
    tracked_free(map, "test", __LINE__);
}

// Tests both sides of the limit: 0x60000 components succeed and one more yields no result at all,
// unlike clabel_label above, which cuts the list down to the largest.
TEST(Label, WholePageLimitGivesNoResult) {
    const BitImage over = Dominoes(0x60000 + 1, 1000, 0);
    LabelRect* rects = nullptr;
    int32_t count = 0, bandCount = 0;
    int32_t* bands = nullptr;
    EXPECT_EQ(clabel_label_all(&rects, &count, over.data(), over.w, over.h, over.stride, &bandCount, &bands, nullptr), 8);
    EXPECT_EQ(rects, nullptr);
    EXPECT_EQ(count, 0);
    const BitImage at = Dominoes(0x60000, 1000, 0);
    ASSERT_EQ(clabel_label_all(&rects, &count, at.data(), at.w, at.h, at.stride, &bandCount, &bands, nullptr), 0);
    EXPECT_EQ(count, 0x60000);
    // Index 0x10000 is position 65537, which wraps to 1 in a 16-bit id. Ids are therefore not
    // unique on such pages, while count and the band starts stay exact in 32 bits.
    EXPECT_EQ(rects[0x10000].id, 1);  // the position modulo 65536
    EXPECT_EQ(bands[bandCount], 0x60000);
    tracked_free(rects, "test", __LINE__);
    tracked_free(bands, "test", __LINE__);
}

TEST(Label, PaintedMapIsByBoxLaterOverEarlier) {
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    uint16_t* map = nullptr;
    // Two overlapping boxes: the earlier component's pixels inside the
    // later box carry the later id.
    const BitImage cross({
        "#.........",
        "#..#######",
        "#........#",
        "#######..#",
        "#........#",
        "#..#######",
        "#.........",
    });
    ASSERT_EQ(clabel_label_with_map(&rects, &count, cross.data(), cross.w, cross.h, cross.stride, nullptr, nullptr, nullptr, &map, 0), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Boxes(rects, 2), (std::vector<Box>{{0, 0, 6, 6}, {3, 1, 9, 5}}));
    // The pixel at (4, 3) belongs to component 1 but lies inside box 2, {3, 1, 9, 5}, so the later
    // box repaints it. At (1, 3) just box 1 applies. The white pixel at (4, 2) stays 0 although
    // both boxes cover it: black pixels alone are painted.
    EXPECT_EQ(map[3 * 10 + 4], 2);  // the earlier component's arm inside the later box
    EXPECT_EQ(map[3 * 10 + 1], 1);
    EXPECT_EQ(map[2 * 10 + 9], 2);
    EXPECT_EQ(map[2 * 10 + 4], 0);
    tracked_free(rects, "test", __LINE__);
    tracked_free(map, "test", __LINE__);
}

}  // namespace
