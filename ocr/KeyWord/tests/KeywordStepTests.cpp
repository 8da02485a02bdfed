// The steps of the keyword matching on characters placed by the tests:
// maximal cliques (against a brute-force enumeration), candidate rounds,
// the directional gap, item-data pairing and the result regions, pattern
// occurrences and their filters, number groups, value assignment, and date
// and company patterns.
#include "ocr/KeyWord/DateCompany.h"
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/KeywordAssign.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordMatch.h"
#include "ocr/KeyWord/KeywordPage.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/KeyWord/MaxClique.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/ResultRegions.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/EngineDrivers.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsParams.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Clique = std::vector<int32_t>;

std::set<Clique> Cliques(int32_t n, const std::vector<int32_t>& m, int32_t limit = kCliqueLimit) {
    int32_t count = 0;
    int32_t* rows = nullptr;
    EXPECT_EQ(find_max_cliques(n, m.data(), &count, &rows, limit), 0);
    std::set<Clique> out;
    for (int32_t r = 0; r < count; ++r) {
        Clique c;
        for (int32_t i = 0; i <= n; ++i) {
            const int32_t v = rows[r * (n + 1) + i];
            if (v < 0) {
                for (int32_t k = i; k <= n; ++k) EXPECT_EQ(rows[r * (n + 1) + k], -1);
                break;
            }
            c.push_back(v);
        }
        std::sort(c.begin(), c.end());
        out.insert(c);
    }
    EXPECT_EQ(static_cast<size_t>(count), out.size()) << "a clique was reported twice";
    OCR_FREE(rows);
    return out;
}

std::set<Clique> BruteForce(int32_t n, const std::vector<int32_t>& m) {
    std::vector<uint32_t> cliques;
    for (uint32_t s = 1; s < (1u << n); ++s) {
        bool ok = true;
        for (int32_t a = 0; a < n && ok; ++a)
            for (int32_t b = a + 1; b < n && ok; ++b)
                if ((s >> a & 1) && (s >> b & 1) && !m[a * n + b]) ok = false;
        if (ok) cliques.push_back(s);
    }
    std::set<Clique> out;
    for (uint32_t s : cliques) {
        bool maximal = true;
        for (uint32_t t : cliques) maximal &= !(t != s && (t & s) == s);
        if (!maximal) continue;
        Clique c;
        for (int32_t i = 0; i < n; ++i)
            if (s >> i & 1) c.push_back(i);
        out.insert(c);
    }
    return out;
}

// The keyword page's 2:1 reduction of a square colour page drawn from `ink`
// (rows from the top, '#' black), its rows stored from the top or from the
// bottom, as rows of '#' and '.'; the samples are rows and columns 0, 2, ...
// With `letter_gaps` the export's keeping of one-pixel gaps follows.
std::vector<std::string> Reduced(const std::vector<std::string>& ink, bool top_down, bool letter_gaps = false) {
    const int size = static_cast<int>(ink.size());
    const int stride = (size * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + static_cast<size_t>(stride) * size, 255);
    const int32_t header[] = {40, size, top_down ? -size : size};
    std::memcpy(dib.data(), header, sizeof header);
    const uint16_t planes_depth[] = {1, 24};
    std::memcpy(dib.data() + 12, planes_depth, sizeof planes_depth);
    std::memset(dib.data() + 16, 0, 24);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (ink[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                std::memset(dib.data() + 40 + static_cast<size_t>(top_down ? y : size - 1 - y) * stride + 3 * x, 0, 3);
    void* reduced = recognize_document_convert_dib(dib.data(), 2);
    if (!reduced) return {};
    if (letter_gaps) keep_letter_gaps(dib.data(), 2, reduced);
    int32_t w = 0, h = 0;
    std::memcpy(&w, static_cast<uint8_t*>(reduced) + 4, 4);
    std::memcpy(&h, static_cast<uint8_t*>(reduced) + 8, 4);
    std::vector<std::string> out;
    if (w == size / 2 && h == size / 2) {
        // The copy's rows are stored from the top.
        const uint8_t* bits = bmi_bits(static_cast<const void*>(reduced));
        const int64_t out_stride = bmi_stride(reduced);
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) row += bits[y * out_stride + 3 * x] < 128 ? '#' : '.';
            out.push_back(row);
        }
    }
    bmi_free(reduced);
    return out;
}

// The keyword page's 2:1 reduction of a colour page, rows stored from the
// top or from the bottom: a bar one pixel thick on a row the sampling skips
// and a stem one pixel wide on a skipped column are kept; a gap of two pixels
// between strokes stays open and a lone dot on a skipped row and column
// stays dropped, every other pixel as sampled.
TEST(KeywordPageReduction, KeepsThinStrokesBetweenTheSamples) {
    const std::vector<std::string> ink = {
        "................",
        "..........#.....",  // a dot on a skipped row and column
        "................",
        "#########.......",  // a bar on a skipped row
        "................",
        "...........#....",  // a stem on a skipped column
        "...........#....",
        "...........#....",
        "...........#....",
        "................",
        "#####..#####....",  // two strokes, a gap of two pixels between them
        "#####..#####....",
        "#####..#####....",
        "#####..#####....",
        "................",
        "................"};
    const std::vector<std::string> want = {"........", "#####...", "........", ".....#..",
                                           ".....#..", "###.##..", "###.##..", "........"};
    for (const bool top_down : {true, false})
        EXPECT_EQ(Reduced(ink, top_down), want) << (top_down ? "top-down" : "bottom-up");
}

// Two strokes a pixel of paper apart, that pixel on a column the sampling
// skips and the paper going on down (or up) its column past the strokes:
// plain sampling joins them, the keyword export keeps them apart by taking
// the paper for the sample of the stroke that runs in ink back to the sample
// before it (the left one, or the right one beside a stroke one pixel wide,
// which keeps its sample). A pinhole inside a stroke, ink above and below
// it, and a gap closed in by ink above and below within eight samples
// (inside a character) stay closed.
TEST(KeywordPageReduction, KeepsStrokesAPixelApartApart) {
    std::vector<std::string> ink(40, std::string(40, '.'));
    auto put = [&](int y, const char* cells) { ink[static_cast<size_t>(y)].replace(0, std::strlen(cells), cells); };
    put(2, "..#####.#####");  // two blocks a pixel apart, paper below the gap
    put(3, "..#####.#####");
    put(10, "......................#########");  // a pinhole
    put(11, "......................#########");
    put(12, "......................#####.###");
    put(13, "......................#########");
    put(20, "......#.#####");  // a stroke a pixel wide beside a block
    put(21, "......#.#####");
    put(26, "..###########");  // ink over the gap within eight samples
    put(27, "..###########");
    put(32, "..#####.#####");
    put(33, "..#####.#####");
    put(36, "..###########");  // and under it
    put(37, "..###########");
    std::vector<std::string> sampled(20, std::string(20, '.'));
    sampled[1] = sampled[13] = sampled[16] = sampled[18] = ".######.............";
    sampled[5] = sampled[6] = "...........#####....";
    sampled[10] = "...####.............";
    std::vector<std::string> kept = sampled;
    kept[1] = ".##.###.............";
    kept[10] = "...#.##.............";
    for (const bool top_down : {true, false}) {
        EXPECT_EQ(Reduced(ink, top_down), sampled) << (top_down ? "top-down" : "bottom-up");
        EXPECT_EQ(Reduced(ink, top_down, true), kept) << (top_down ? "top-down" : "bottom-up");
    }
}

// Two letters' foot serifs a pixel apart on a row the sampling skips, that
// pixel on a skipped column too: the bar rule takes the feet's row for the
// samples on both sides of the gap, and the letters are one shape. The
// keyword export looks for the paper between them on that row as well and
// takes it for the left foot's sample, as on a sampled row.
TEST(KeywordPageReduction, KeepsFeetAPixelApartOnASkippedRowApart) {
    std::vector<std::string> ink(48, std::string(48, '.'));
    auto put = [&](int x1, int x2, int y1, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    };
    put(4, 5, 18, 30);    // the left letter's stem
    put(2, 8, 31, 31);    // its foot, up to the column before the gap
    put(12, 13, 18, 30);  // the right letter's stem
    put(10, 16, 31, 31);  // its foot, from the column after the gap
    for (const bool top_down : {true, false}) {
        std::vector<std::string> want = Reduced(ink, top_down);
        ASSERT_EQ(want.size(), 24u);
        EXPECT_EQ(want[15].substr(1, 8), ".#######") << (top_down ? "top-down" : "bottom-up");
        want[15][4] = '.';
        EXPECT_EQ(Reduced(ink, top_down, true), want) << (top_down ? "top-down" : "bottom-up");
    }
}

// Two letters with a column of paper a pixel wide between them, each
// reaching it on other rows (a 4's bar and the foot of the 2 after it), on a
// column the sampling skips: plain sampling leaves no column of paper between
// them; the keyword export clears the left one's bar tip (the side with as
// few samples there, each the end of a stroke). Two stems a sample wide in
// the same place keep their samples (clearing would take a stroke), and two
// letters joined through that column by a pixel of ink are left as sampled.
TEST(KeywordPageReduction, KeepsAColumnOfPaperBetweenLettersCloseOnOtherRows) {
    std::vector<std::string> ink(64, std::string(64, '.'));
    auto put = [&](int x1, int x2, int y1, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    };
    for (int dx : {0, 34}) {  // the pair, and the pair joined through the column
        put(dx + 4, dx + 5, 2, 15);    // the left letter's stem
        put(dx + 2, dx + 10, 6, 7);    // its bar, up to the column before the gap
        put(dx + 18, dx + 19, 2, 15);  // the right letter's stem
        put(dx + 12, dx + 20, 14, 15); // its foot, from the column after the gap
    }
    put(45, 45, 11, 11);  // the pixel joining the second pair
    put(28, 28, 2, 7);    // a stem a pixel wide left of the gap
    put(30, 30, 8, 13);   // and one right of it, lower down
    for (const bool top_down : {true, false}) {
        std::vector<std::string> want = Reduced(ink, top_down);
        ASSERT_EQ(want.size(), 32u);
        // Sampled, nothing parts the pairs: the bar's tip and the foot's end
        // stand in neighbouring sample columns.
        EXPECT_EQ(want[3].substr(4, 3), "##.");
        EXPECT_EQ(want[7].substr(5, 2), ".#");
        want[3][5] = '.';
        EXPECT_EQ(Reduced(ink, top_down, true), want) << (top_down ? "top-down" : "bottom-up");
    }
}

// A T's bar and the next A's foot with a column of paper a pixel wide between
// them, on a column the sampling skips, the bar at the letters' top and the
// foot at their feet, far more rows apart than a stroke's quiet end: plain
// sampling leaves no column of paper between the two (the recogniser read
// "TA" as one kanji), the keyword export clears the bar's tip. A pair whose
// bar and foot stand further apart than a letter's height is left as
// sampled.
TEST(KeywordPageReduction, KeepsAColumnOfPaperBetweenABarAndAFootALetterApart) {
    std::vector<std::string> ink(80, std::string(80, '.'));
    auto put = [&](int x1, int x2, int y1, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    };
    put(4, 5, 2, 39);     // the T's stem
    put(2, 10, 2, 3);     // its bar, up to the column before the gap
    put(18, 19, 12, 39);  // the A's leg
    put(12, 20, 38, 39);  // its foot, from the column after the gap
    put(44, 45, 2, 55);   // the same pair, the foot a letter's height lower
    put(42, 50, 2, 3);
    put(58, 59, 12, 55);
    put(52, 60, 54, 55);
    for (const bool top_down : {true, false}) {
        std::vector<std::string> want = Reduced(ink, top_down);
        ASSERT_EQ(want.size(), 40u);
        EXPECT_EQ(want[1].substr(4, 3), "##.");
        EXPECT_EQ(want[19].substr(5, 2), ".#");
        EXPECT_EQ(want[1].substr(24, 3), "##.");
        EXPECT_EQ(want[27].substr(25, 2), ".#");
        want[1][5] = '.';
        EXPECT_EQ(Reduced(ink, top_down, true), want) << (top_down ? "top-down" : "bottom-up");
    }
}

// A narrow sans face's A and X: their feet three pixels apart on a sampled
// row and a pixel apart on the skipped row below, their last; the reduction
// takes that row for the samples above it, and the feet join on the reduced
// page; the keyword export takes the paper for the left foot's end.
TEST(KeywordPageReduction, KeepsNarrowFeetAPixelApartOnTheirLastRowApart) {
    std::vector<std::string> ink(40, std::string(40, '.'));
    auto put = [&](int y, int x1, int x2) {
        for (int x = x1; x <= x2; ++x) ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    };
    for (int y = 20; y <= 31; ++y) {
        put(y, 7, 9);    // the left letter's leg
        put(y, 13, 15);  // the right one's
    }
    put(32, 7, 9);    // the sampled row: three pixels of paper between the feet
    put(32, 13, 16);
    put(33, 7, 10);   // the skipped row below: one, on a skipped column
    put(33, 12, 15);
    for (const bool top_down : {true, false}) {
        std::vector<std::string> want = Reduced(ink, top_down);
        ASSERT_EQ(want.size(), 20u);
        EXPECT_EQ(want[16].substr(4, 4), "####");  // joined through the skipped row
        want[16][5] = '.';
        EXPECT_EQ(Reduced(ink, top_down, true), want) << (top_down ? "top-down" : "bottom-up");
    }
}

// A stroke one pixel thick running down aslant (a comma's tail) steps onto a
// skipped column on every other sampled row, and nearest sampling broke it
// there: each sampled row it crosses keeps a pixel of it, and the stroke's
// tip on a skipped column, with ink on one side only, stays dropped.
TEST(KeywordPageReduction, KeepsAStrokeAslantOnePixelThick) {
    const std::vector<std::string> steep = {
        "................",
        ".............#..",
        ".............#..",
        "............#...",
        "............#...",
        "...........#....",
        "...........#....",
        "..........#.....",
        "..........#.....",
        ".........#......",
        ".........#......",
        "........#.......",
        "........#.......",
        ".......#........",  // the tip: on a skipped column, nothing below
        ".......#........",
        "................"};
    const std::vector<std::string> want = {"........", "......#.", "......#.", ".....#..",
                                           ".....#..", "....#...", "....#...", "........"};
    for (const bool top_down : {true, false})
        EXPECT_EQ(Reduced(steep, top_down), want) << (top_down ? "top-down" : "bottom-up");
}

// The crown and foot of a light face's 0 are one pixel thick on a skipped
// row, and the sampled row next to them meets the two sides with a pixel of
// paper between them: the reduced ring must close at both ends, along rows
// and, turned a quarter, down columns. A thick crown over a counter three
// pixels wide (a gothic 0) keeps its counter open.
TEST(KeywordPageReduction, ClosesARingsCrownAndFootOnePixelThick) {
    const std::vector<std::string> light = {
        "................",
        ".....###........",  // the crown, on a skipped row
        "...###.###......",
        "..###...###.....",
        "..##.....##.....",
        "..##.....##.....",
        "..##.....##.....",
        "..##.....##.....",
        "..##.....##.....",
        "..##.....##.....",
        "..###...###.....",
        "..###...###.....",
        "...###.###......",
        ".....###........",  // the foot
        "................",
        "................"};
    const std::vector<std::string> thick = {
        "................",
        "....#####.......",
        "...#######......",
        "..#########.....",
        "..###...###.....",  // the counter's tip under a crown three pixels thick
        "..###...###.....",
        "..###...###.....",
        "..###...###.....",
        "..###...###.....",
        "..###...###.....",
        "..###...###.....",
        "..#########.....",
        "...#######......",
        "....#####.......",
        "................",
        "................"};
    const auto turned = [](const std::vector<std::string>& rows) {
        std::vector<std::string> out(rows.size(), std::string(rows.size(), '.'));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows.size(); ++x) out[x][y] = rows[y][x];
        return out;
    };
    const std::vector<std::string> closed = {"........", "..###...", ".#...#..", ".#...#..",
                                             ".#...#..", ".##.##..", "..###...", "........"};
    const std::vector<std::string> open = {"........", "..###...", ".##.##..", ".##.##..",
                                           ".##.##..", ".##.##..", "..###...", "........"};
    for (const bool top_down : {true, false}) {
        EXPECT_EQ(Reduced(light, top_down), closed) << (top_down ? "top-down" : "bottom-up");
        // Turned, the crown is a stem three pixels long on a skipped column,
        // whose middle the rule of a stroke through a sampled row keeps too.
        std::vector<std::string> side = turned(closed);
        side[3][0] = '#';
        EXPECT_EQ(Reduced(turned(light), top_down), side) << (top_down ? "top-down" : "bottom-up");
        EXPECT_EQ(Reduced(thick, top_down), open) << (top_down ? "top-down" : "bottom-up");
    }
}

// The pieces of a reduced image: its ink's 8-connected pieces and its
// paper's 4-connected ones.
std::pair<int, int> Pieces(const std::vector<std::string>& rows) {
    std::pair<int, int> count{0, 0};
    std::vector<std::string> seen = rows;
    const int h = static_cast<int>(rows.size()), w = h ? static_cast<int>(rows[0].size()) : 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            const char kind = rows[y0][x0];
            if (seen[y0][x0] == 'v') continue;
            ++(kind == '#' ? count.first : count.second);
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            seen[y0][x0] = 'v';
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if ((kind != '#' && dx && dy) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        if (seen[ny][nx] == 'v' || rows[ny][nx] != kind) continue;
                        seen[ny][nx] = 'v';
                        todo.push_back({nx, ny});
                    }
            }
        }
    return count;
}

// A ring's shoulder one pixel thick stepping from corner to corner (an
// old-style serif 0 at 12 points: its crown runs level from an odd column,
// then steps down a column a row to its side): the sample under which it
// crosses the skipped row is light, the crown's end and the side's top
// stand two columns apart on neighbouring sampled rows, and the 0 read "("
// and ")". The skipped pixel stands for that sample, so the ring is joined.
// Where a stem runs on up through the crown's end, the stroke meeting it is
// another shape's and the sample stays light.
TEST(KeywordPageReduction, JoinsARingsHairlineShoulderSteppingAslant) {
    for (const bool stem : {false, true}) {
        std::vector<std::string> ink(24, std::string(24, '.'));
        auto put = [&](int x1, int x2, int y) {
            for (int x = x1; x <= x2; ++x) ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
        };
        put(9, 16, 4);  // the crown
        put(8, 8, 5);   // the shoulder, a pixel a row
        put(7, 7, 6);
        put(6, 6, 7);
        put(5, 6, 8);
        for (int y = 9; y <= 18; ++y) put(4, 5, y);  // the side
        if (stem)
            for (int y = 0; y < 4; ++y) put(10, 11, y);
        for (const bool top_down : {true, false}) {
            const std::vector<std::string> r = Reduced(ink, top_down);
            ASSERT_EQ(r.size(), 12u);
            const std::string at = std::string(stem ? "a stem through the crown, " : "") + (top_down ? "top-down" : "bottom-up");
            EXPECT_EQ(r[2][5], '#') << at;  // the crown's end
            EXPECT_EQ(r[3][3], '#') << at;  // the side's top, kept by the aslant rule
            EXPECT_EQ(r[2][4], stem ? '.' : '#') << at;
        }
    }
}

// The 0 of a light mincho face at 11 points as drawn at 300 dpi: its
// shoulders step from one sampled row to the next along a skipped row, and
// its crown and foot are one pixel thick. On every phase of the sampling the
// reduced 0 must stay one ring around its counter (it was broken into its
// two sides, which read "(" and ")").
TEST(KeywordPageReduction, KeepsTheRingOfALightZeroWhole) {
    const std::vector<std::string> zero = {
        "........................................",
        "........................................",
        "........................................",
        "........................................",
        ".............#####......................",
        "...........####.####....................",
        "..........##......###...................",
        ".........##........###..................",
        "........###.........###.................",
        ".......###...........##.................",
        ".......###...........###................",
        ".......##............###................",
        "......###.............##................",
        "......###.............###...............",
        "......###.............###...............",
        "......###.............###...............",
        ".....###..............###...............",
        ".....###..............###...............",
        ".....###...............##...............",
        ".....###...............###..............",
        ".....###...............###..............",
        ".....###...............###..............",
        ".....###...............###..............",
        ".....###...............###..............",
        ".....###...............##...............",
        ".....###..............###...............",
        ".....###..............###...............",
        "......###.............###...............",
        "......###.............###...............",
        "......###.............###...............",
        "......###.............##................",
        ".......##............###................",
        ".......###...........###................",
        ".......###...........##.................",
        "........###.........###.................",
        ".........##........###..................",
        "..........##......###...................",
        "...........###..####....................",
        ".............#####......................",
        "........................................"};
    for (int phase = 0; phase < 4; ++phase) {
        std::vector<std::string> ink = zero;
        if (phase & 1) {
            ink.insert(ink.begin(), std::string(ink.size(), '.'));
            ink.pop_back();
        }
        if (phase & 2)
            for (std::string& row : ink) {
                row.pop_back();
                row.insert(row.begin(), '.');
            }
        for (const bool top_down : {true, false}) {
            const std::vector<std::string> reduced = Reduced(ink, top_down);
            std::string shown;
            for (const std::string& row : reduced) shown += row + "\n";
            EXPECT_EQ(Pieces(reduced), std::make_pair(1, 2)) << "phase " << phase << "\n" << shown;
        }
    }
}

// The text image of a 2:1 reduced page at twice its size: the pixels between
// the samples of a stroke's edge take the page's own, in either polarity
// (dark ink on white, light text on a dark ground) and whichever way the
// page's rows are stored. A stem six pixels wide begun on a skipped column
// comes, as the binarisation gave it, a pixel short on its left and at its
// foot, and gets them back, its right side staying paper as the page has it;
// a bar on a skipped row between paper samples and a pixel of paper between
// two ink samples (all of their cell's corners alike) keep the text image's.
TEST(KeywordPageEdges, TakeThePagesPixelsBetweenTheSamplesOfAnEdge) {
    const std::vector<std::string> page = {
        "....................",
        "............#####...",  // a bar on a skipped row
        "...######...........",
        "...######...........",
        "...######...#.#.....",  // paper between two ink samples
        "...######...........",
        "...######...........",
        "...######...........",
        "....................",
        "...................."};
    // As the conversion gave it: the samples, ink between ink samples, paper
    // at every edge.
    const std::vector<std::string> text = {
        "...................", "...................", "....#####..........",
        "....#####..........", "....#####...###....", "....#####..........",
        "....#####..........", "...................", "..................."};
    const std::vector<std::string> want = {
        "...................", "...................", "...######..........",
        "...######..........", "...######...###....", "...######..........",
        "...######..........", "...######..........", "..................."};
    struct Colours {
        uint8_t ink[3], ground[3];
    };
    const Colours colours[] = {{{0, 0, 0}, {255, 255, 255}}, {{200, 255, 255}, {20, 30, 80}}};
    const int w = 20, h = 10, stride = (w * 3 + 3) / 4 * 4, rw = w / 2, rh = h / 2, rstride = (rw * 3 + 3) / 4 * 4;
    const int tw = 19, th = 9, rb = 4;
    for (const Colours& c : colours)
        for (const bool top_down : {true, false}) {
            std::vector<uint8_t> dib(40 + static_cast<size_t>(stride) * h);
            std::vector<uint8_t> reduced(40 + static_cast<size_t>(rstride) * rh);
            const int32_t header[] = {40, w, top_down ? -h : h}, rheader[] = {40, rw, rh};
            const uint16_t planes_depth[] = {1, 24};
            std::memcpy(dib.data(), header, sizeof header);
            std::memcpy(reduced.data(), rheader, sizeof rheader);
            for (std::vector<uint8_t>* d : {&dib, &reduced}) {
                std::memcpy(d->data() + 12, planes_depth, sizeof planes_depth);
                std::memset(d->data() + 16, 0, 24);
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool ink = page[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
                    const uint8_t* colour = ink ? c.ink : c.ground;
                    const size_t row = static_cast<size_t>(top_down ? y : h - 1 - y);
                    std::memcpy(dib.data() + 40 + row * stride + 3 * x, colour, 3);
                    // The reduced copy by nearest sampling, rows from the top.
                    if (x % 2 == 0 && y % 2 == 0)
                        std::memcpy(reduced.data() + 40 + static_cast<size_t>(y / 2) * rstride + 3 * (x / 2), colour,
                                    3);
                }
            std::vector<uint8_t> pixels(static_cast<size_t>(rb) * th, 0);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    if (text[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                        pixels[static_cast<size_t>(y) * rb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            const OcrBitImage image{static_cast<uint32_t>(300 | rb << 16), th, pixels.data(), 0, 0, nullptr, 0};
            const auto picture = [&] {
                std::vector<std::string> out;
                for (int y = 0; y < th; ++y) {
                    std::string row;
                    for (int x = 0; x < tw; ++x)
                        row += (pixels[static_cast<size_t>(y) * rb + x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
                    out.push_back(row);
                }
                return out;
            };
            const std::string what =
                std::string(c.ink[0] ? "light text" : "dark ink") + (top_down ? ", top-down" : ", bottom-up");
            // A text image at another scale than the page's is left.
            keep_stroke_edges(dib.data(), reduced.data(), 2, 1, image);
            EXPECT_EQ(picture(), text) << what;
            keep_stroke_edges(dib.data(), reduced.data(), 2, 2, image);
            EXPECT_EQ(picture(), want) << what;
        }
}

TEST(MaxCliques, MatchTheMaximalCliquesOfEveryGraph) {
    EXPECT_EQ(Cliques(4, std::vector<int32_t>(16, 0)), (std::set<Clique>{{0}, {1}, {2}, {3}}));
    std::vector<int32_t> full(25, 1);
    for (int i = 0; i < 5; ++i) full[i * 5 + i] = 0;
    EXPECT_EQ(Cliques(5, full), (std::set<Clique>{{0, 1, 2, 3, 4}}));
    EXPECT_EQ(Cliques(4, std::vector<int32_t>(16, 0), 1).size(), 1u);
    std::mt19937 rng(5);
    for (int round = 0; round < 150; ++round) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 11);
        const unsigned density = rng() % 100;
        std::vector<int32_t> m(static_cast<size_t>(n * n), 0);
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = a + 1; b < n; ++b) m[a * n + b] = m[b * n + a] = (rng() % 100) < density;
        ASSERT_EQ(Cliques(n, m), BruteForce(n, m)) << round;
    }
}

// A pattern of n positions with its entries' candidates.
struct Pattern {
    std::vector<PatternChar> chars;
    std::vector<std::vector<uint16_t>> lists;
    KeywordPattern p{};
    explicit Pattern(std::vector<std::vector<uint16_t>> l) : lists(std::move(l)) {
        chars.resize(lists.size());
        for (size_t i = 0; i < lists.size(); ++i) {
            chars[i] = PatternChar{};
            chars[i].candidates = lists[i].data();
            chars[i].candidate_count = static_cast<uint16_t>(lists[i].size());
        }
        p.char_count = static_cast<int32_t>(chars.size());
        p.chars = chars.data();
    }
};

TEST(CandidateRounds, TakeTheTopmostCandidatesUpToTheLimit) {
    std::vector<ExtractWordEntry> e(6);
    const uint16_t tops[] = {50, 10, 30, 20, 40, 5};
    for (int i = 0; i < 6; ++i) e[i].box[1] = tops[i];
    Pattern pat({{0, 1}, {}, {2, 3, 4, 5}});
    const int32_t starts[3] = {0, 0, 1};
    SubKeyword round{};
    ASSERT_EQ(make_sub_keyword(e.data(), &pat.p, starts, 3, &round), 0);
    // Position 2 starts at its second candidate (top 20), then 30; position
    // 0 waits with 50; the empty position gives nothing.
    EXPECT_EQ(round.total, 3);
    EXPECT_EQ(round.counts[0], 0);
    EXPECT_EQ(round.counts[1], 0);
    EXPECT_EQ(round.counts[2], 3);
    EXPECT_EQ(round.starts[2], 1);
    // Compatibility within the round: left to right on one line.
    std::vector<ExtractWordEntry> line(3);
    const uint16_t xs[3][2] = {{0, 10}, {12, 20}, {400, 410}};
    for (int i = 0; i < 3; ++i) line[i].box[0] = xs[i][0], line[i].box[2] = xs[i][1], line[i].box[3] = 20;
    Pattern row({{0}, {1}, {2}});
    const int32_t zero[3] = {0, 0, 0};
    ASSERT_EQ(make_sub_keyword(line.data(), &row.p, zero, 100, &round), 0);
    std::vector<int32_t> m(9, -1);
    word_compat_matrix(line.data(), &row.p, &round, 15, 187, m.data());
    EXPECT_EQ(m, (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 1, 0, 0}));  // 1 -> 2 is a gap too wide for neighbours
    free_sub_keyword(&round);
}

// The letters of a company's name: a d (an ascender) and the g after it (a
// descender) of one line have centres 15 pixels apart, the tolerance; they
// share most of their heights. The d of the line below shares only the g's
// foot. The name's letters are compatible where they share half their
// heights; dates and numbers keep the centres' test alone.
TEST(CandidateRounds, AWordsDescenderAndAscenderStandOnOneLine) {
    std::vector<ExtractWordEntry> e(3);
    const uint16_t boxes[3][4] = {{328, 250, 350, 284}, {352, 266, 372, 298}, {376, 292, 398, 326}};
    for (int i = 0; i < 3; ++i) std::memcpy(e[i].box, boxes[i], sizeof boxes[i]);
    Pattern word({{0}, {1}, {2}});
    const int32_t zero[3] = {0, 0, 0};
    SubKeyword round{};
    ASSERT_EQ(make_sub_keyword(e.data(), &word.p, zero, 100, &round), 0);
    std::vector<int32_t> m(9, -1);
    word_compat_matrix(e.data(), &word.p, &round, 15, 187, m.data());
    EXPECT_EQ(m, (std::vector<int32_t>(9, 0)));
    word_compat_matrix(e.data(), &word.p, &round, 15, 187, m.data(), true);
    EXPECT_EQ(m, (std::vector<int32_t>{0, 1, 0, 1, 0, 0, 0, 0, 0}));  // the g and the d below share too little
    free_sub_keyword(&round);
}

TEST(DirectionalGap, FollowsTheDirectionAndItsLimit) {
    KeywordSpec k{};
    k.limits[kLeft] = -1, k.limits[kRight] = 1, k.limits[kUp] = 0, k.limits[kDown] = -1;
    const uint16_t a[4] = {100, 100, 200, 150};
    struct Case {
        uint16_t b[4];
        int32_t direction, gap;
    } cases[] = {
        {{10, 120, 90, 140}, kGapLeft, 10},   {{240, 120, 260, 140}, kGapRight, 40},
        {{260, 120, 280, 140}, kGapRight, -1},  // beyond 1/8 inch at 400 dpi (50 px)
        {{150, 10, 160, 20}, kGapUp, -1},       // up is off
        {{150, 300, 160, 320}, kGapDown, 150},  {{300, 300, 320, 320}, kGapDown, -1},  // no overlap
        {{210, 160, 220, 170}, kGapRight, -1},  // below, not beside
    };
    for (const Case& c : cases) EXPECT_EQ(box_gap_in_direction(a, c.b, &k, 400, c.direction), c.gap) << c.b[0];
    // Below within 1/8 inch (50 px): a box shorter than A (a number in
    // old-style figures under its label) is held to the limit from where its
    // top would stand at A's height; the gap returned stays the boxes'.
    k.limits[kDown] = 1;
    const Case below[] = {
        {{150, 210, 160, 220}, kGapDown, 60},  // 20 from its top raised to A's height
        {{150, 210, 160, 260}, kGapDown, -1},  // as tall as A, 60 past A
        {{150, 231, 160, 251}, kGapDown, -1},  // 51 from its raised top, 81 from its own
        {{150, 229, 160, 249}, kGapDown, 79},
    };
    for (const Case& c : below) EXPECT_EQ(box_gap_in_direction(a, c.b, &k, 400, c.direction), c.gap) << c.b[1];
}

// A document of placed characters; freed as the engine frees documents.
struct Doc {
    DocumentStructure* d;
    Doc() {
        d = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        d->nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
        d->nodes[0] = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        d->node_count = 1;
        d->root = d->nodes[0];
    }
    ~Doc() { free_document_structure(d, nullptr); }
    int Add(uint16_t code, int x1, int y1, int x2, int y2, uint16_t second = 0) {
        d->chars = static_cast<DocChar**>(OCR_REALLOC(d->chars, (d->char_count + 1) * sizeof(DocChar*)));
        auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        c->result[0] = code;
        c->result[2] = second;
        c->box = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                        static_cast<uint16_t>(y2)};
        c->extent_box = c->box;
        d->chars[d->char_count] = c;
        return static_cast<int>(d->char_count++);
    }
    // One character read with the candidates in rank order (the list ended).
    void AddRead(const std::vector<uint16_t>& read, int x1, int y1, int x2, int y2) {
        const int i = Add(read[0], x1, y1, x2, y2);
        for (size_t r = 1; r < read.size(); ++r) d->chars[i]->result[2 * r] = read[r];
        d->chars[i]->result[2 * read.size()] = kDocCodeEndOfList;
    }
    // A run of characters of pitch w + gap on one line.
    void Run(const std::vector<uint16_t>& codes, int x, int y, int w = 40, int gap = 10, int h = 40) {
        for (uint16_t c : codes) {
            Add(c, x, y, x + w - 1, y + h - 1);
            x += w + gap;
        }
    }
};

constexpr uint16_t kGo = 0x8D87, kKei = 0x8C76, kNen = 0x944E, kGatsu = 0x8C8E, kNichi = 0x93FA, kColon = 0x8146;
uint16_t D(int digit) { return static_cast<uint16_t>(0x824F + digit); }

TEST(Pairing, TakesTheNearestClearDataWordToTheRightFirst) {
    Doc doc;
    doc.Run({kGo, kKei}, 100, 100);
    const int colon = doc.Add(kColon, 195, 110, 205, 130);
    (void)colon;
    ExtractedWord item{{100, 100, 189, 139}, {}, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, 0};
    ExtractedWord right = item, below = item, far = item;
    const uint16_t rb[4] = {220, 100, 300, 139}, bb[4] = {100, 159, 189, 199}, fb[4] = {500, 100, 600, 139};
    std::copy(rb, rb + 4, right.box);
    std::copy(bb, bb + 4, below.box);
    std::copy(fb, fb + 4, far.box);
    ItemExtractInfo items[1]{};
    char text[] = "label";
    items[0].text = text;
    items[0].words = &item;
    items[0].word_count = 1;
    ExtractedWord data_words[2] = {below, right};
    DataExtractInfo data[2]{};
    data[0].words = &data_words[0];
    data[0].word_count = 1;
    data[1].words = &data_words[1];
    data[1].word_count = 1;
    YOBLOCR_KEYWORD defs[2] = {{items, 1, data, 2}, {nullptr, 0, nullptr, 0}};
    auto* tuples = static_cast<WordTuple*>(OCR_CALLOC(2, sizeof(WordTuple)));
    ASSERT_EQ(get_tuples(doc.d, defs, 2, tuples), 0);
    // Right (gap 31, the colon between does not block) and below (gap 20):
    // the one below is nearer.
    ASSERT_EQ(tuples[0].pair_count, 1);
    EXPECT_EQ(tuples[0].pairs[0]->data->words, &data_words[0]);
    EXPECT_EQ(tuples[0].pairs[0]->item->text, text);
    EXPECT_EQ(tuples[1].pair_count, 0);
    EXPECT_EQ(tuples[1].pairs, nullptr);
    ext_FreeTuple(tuples, 2);
    // At equal distances the right one wins; a character that is no
    // separator blocks it.
    data_words[0].box[1] = 170, data_words[0].box[3] = 210;
    data[0].words = &data_words[1];
    data[1].words = &data_words[0];
    tuples = static_cast<WordTuple*>(OCR_CALLOC(1, sizeof(WordTuple)));
    ASSERT_EQ(get_tuples(doc.d, defs, 1, tuples), 0);
    EXPECT_EQ(tuples[0].pairs[0]->data->words, &data_words[1]);
    ext_FreeTuple(tuples, 1);
    doc.d->chars[2]->result[0] = D(7);
    tuples = static_cast<WordTuple*>(OCR_CALLOC(1, sizeof(WordTuple)));
    ASSERT_EQ(get_tuples(doc.d, defs, 1, tuples), 0);
    EXPECT_EQ(tuples[0].pairs[0]->data->words, &data_words[0]);
    ext_FreeTuple(tuples, 1);
}

TEST(ResultRegions, WordsBecomeRegionsOfThePageAtTheScale) {
    Doc doc;
    doc.Run({kGo, kKei}, 100, 100);
    void* chars[2] = {doc.d->chars[0], nullptr};
    ExtractedWord w{{101, 51, 300, 99}, {}, chars, nullptr, 2, 0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, 0};
    ItemExtractInfo item{};
    item.words = &w;
    item.word_count = 1;
    for (int32_t scale : {1, 2}) {
        int32_t added = 0;
        ASSERT_EQ(ext_SetItemResult(&item, 1, scale, doc.d, &added), 0);
        ASSERT_EQ(added, 1);
        ASSERT_EQ(set_result_root(added, doc.d), 0);
        const DocBlock* r = doc.d->blocks[doc.d->block_count - 1];
        EXPECT_EQ(r->kind, kRegionKeywordLabel);
        EXPECT_EQ(r->node, doc.d->root);
        EXPECT_EQ(r->box.x1, 101 / scale);
        EXPECT_EQ(r->box.y1, 51 / scale);
        EXPECT_EQ(r->box.x2, 300 / scale);
        ASSERT_EQ(r->char_count, 2u);
        EXPECT_EQ(r->chars[0]->result[0], kGo);
        EXPECT_EQ(r->chars[1]->result[0], 0);
        ASSERT_EQ(r->line_count, 1u);
        EXPECT_EQ(doc.d->lines[doc.d->line_count - 1], r->lines[0]);
    }
    int32_t added = 0;
    ASSERT_EQ(ext_SetCharResult(1, doc.d, &added), 0);
    EXPECT_EQ(added, 2);
    ASSERT_EQ(set_result_root(added, doc.d), 0);
    EXPECT_EQ(doc.d->root->block_count, 4u);
    EXPECT_EQ(doc.d->root->blocks[3]->kind, kRegionSingleChar);
}

// A keyword pattern of codes, owned by the test.
struct Word {
    std::vector<PatternChar> chars;
    KeywordPattern p{};
    explicit Word(const std::vector<uint16_t>& codes) {
        chars.resize(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) chars[i] = PatternChar{}, chars[i].code = codes[i];
        p.char_count = static_cast<int32_t>(codes.size());
        p.chars = chars.data();
    }
    ~Word() { clear_pattern_results(&p); }
    int32_t Valid() const {
        int32_t n = 0;
        for (int32_t o = 0; o < p.occurrence_count; ++o) n += p.scores[o] > 0;
        return n;
    }
};

int32_t MatchAll(const Doc& doc, Word& w, const std::vector<int32_t>* blocks = nullptr) {
    const int32_t* b = blocks ? blocks->data() : nullptr;
    EXPECT_EQ(label_pattern_chars(doc.d, &w.p, 1, 2), 0);
    EXPECT_EQ(estimate_consistency(doc.d, 400, &w.p, 1, b, 0, 1000), 0);
    reject_irregular_pitch(doc.d, &w.p, 1);
    reject_mixed_blocks(doc.d, &w.p, 1, b);
    reject_intruded_matches(doc.d, &w.p, 1, 0, 0);
    reject_short_matches(&w.p, 1, 1, 500);
    EXPECT_EQ(set_keyword_area(&w.p, 1, doc.d), 0);
    return w.Valid();
}

TEST(WordPatterns, FindConsistentOccurrencesAndRejectImplausibleOnes) {
    {
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100);
        doc.Run({kGo, kKei}, 100, 300);
        Word w({kGo, kKei});
        EXPECT_EQ(MatchAll(doc, w), 2);
        EXPECT_EQ(w.p.longest, 2);
        EXPECT_EQ(w.p.boxes[0][0], 100);
        EXPECT_EQ(w.p.boxes[0][2], 189);
    }
    {  // One character of two is not enough.
        Doc doc;
        doc.Run({kGo}, 100, 100);
        Word w({kGo, kKei});
        EXPECT_EQ(MatchAll(doc, w), 0);
    }
    {  // A dot between adjacent label characters rejects the pair.
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100, 40, 20);
        doc.Add('.', 143, 130, 156, 139);
        Word w({kGo, kKei});
        EXPECT_EQ(MatchAll(doc, w), 0);
    }
    {  // Centres 10, 10, 25 apart: the pitch changes too much.
        Doc doc;
        const uint16_t c[4] = {'A', 'B', 'C', 'D'};
        const int x[4] = {100, 110, 120, 145};
        for (int i = 0; i < 4; ++i) doc.Add(c[i], x[i], 100, x[i] + 8, 140);
        Word w({0x8260, 0x8261, 0x8262, 0x8263});
        EXPECT_EQ(MatchAll(doc, w), 0);
    }
    {  // Two text blocks.
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100);
        const std::vector<int32_t> blocks = {1, 2};
        Word w({kGo, kKei});
        EXPECT_EQ(MatchAll(doc, w, &blocks), 0);
    }
}

// The labelling of a Latin letter: a candidate repeating the one before it
// in the other width takes no rank of its own, and a candidate in the
// letter's other case is the letter among the first two compared (for the
// keyword export's item words only where the first reads as no letter and
// the letter's two cases share a shape); the
// export compares a third as it stands.
TEST(WordPatterns, ALabelLetterIsMatchedByItsOtherCaseAmongTheComparedCandidates) {
    constexpr uint16_t kO = 0x826E, kSmallO = 0x828F, kZero = 0x824F, kL = 0x826B, kSmallL = 0x828C,
                       kDigitOne = 0x8250;
    struct Case {
        std::vector<uint16_t> read;  // the character's candidates, in rank order
        uint16_t label;
        int rank;             // the word extraction's rank of the match, -1 none
        bool export_matches;  // the keyword export's item words take it
    } const cases[] = {
        {{kZero, 'o'}, kO, 1, true},            // the bold serif O of ORDER
        {{kZero, 'o', 'O'}, kO, 1, true},
        {{'o'}, kSmallO, 0, true},              // the same case, as before
        {{'O'}, kSmallO, 0, false},             // a letter read first: the export folds no case
        {{kZero, '8', 'o'}, kO, -1, false},     // the small letter third is not folded
        {{kZero, '8', 'O'}, kO, -1, true},      // the export's third, as it stands
        {{'0', kZero, 'o'}, kO, 2, true},       // a condensed bold sans O: the repeat skipped
        {{kDigitOne, '1', 'i', kSmallL}, kL, -1, false},  // a digit 1 is no L
        {{'1', 'l'}, kL, 1, false},             // nor its small l: the export folds C O S U V W X Z only
        {{'8', 's'}, 0x8272, 1, true},          // an S read as an eight, then in the small case
        {{'0', '8', 'B', 'O'}, kO, -1, false},  // beyond the export's three
        {{'o'}, kZero, -1, false},              // a digit has no other case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "label " << std::hex << c.label << " read " << c.read[0] << " first");
        Doc doc;
        doc.AddRead(c.read, 100, 100, 139, 139);
        Word w({c.label});
        ASSERT_EQ(label_pattern_chars(doc.d, &w.p, 1, 2), 0);
        ASSERT_EQ(w.p.candidate_total, c.rank < 0 ? 0 : 1);
        if (c.rank >= 0) {
            EXPECT_EQ(w.p.ranks[0], c.rank);
        }
        Word e({c.label});
        ASSERT_EQ(label_item_word_chars(doc.d, &e.p, 1), 0);
        EXPECT_EQ(e.p.candidate_total, c.export_matches ? 1 : 0);
    }
}

// A ring read for a label's capital O (a geometric face's round O reads
// "〇", "◯", "○" before the letter) is the O in both labellings, within the
// compared candidates only, and stands for no other letter.
TEST(WordPatterns, ALabelsCapitalOIsMatchedByARingAmongTheComparedCandidates) {
    constexpr uint16_t kO = 0x826E, kD = 0x8263, kKanjiZero = 0x815A, kBigRing = 0x81FC, kRing = 0x819B;
    struct Case {
        std::vector<uint16_t> read;  // the character's candidates, in rank order
        uint16_t label;
        bool matches;  // both labellings take it
    } const cases[] = {
        {{kKanjiZero, kBigRing, kRing, kO}, kO, true},  // the round O of ORDER and TOTAL
        {{kKanjiZero, kBigRing, kRing, kO}, kD, false},  // a ring is no other letter
        {{'8', 'B', 'D', kKanjiZero}, kO, false},        // beyond every compared candidate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "label " << std::hex << c.label << " read " << c.read[0] << " first");
        Doc doc;
        doc.AddRead(c.read, 100, 100, 139, 139);
        Word w({c.label});
        ASSERT_EQ(label_pattern_chars(doc.d, &w.p, 1, 2), 0);
        ASSERT_EQ(w.p.candidate_total, c.matches ? 1 : 0);
        if (c.matches) {
            EXPECT_EQ(w.p.ranks[0], 0);
        }
        Word e({c.label});
        ASSERT_EQ(label_item_word_chars(doc.d, &e.p, 1), 0);
        EXPECT_EQ(e.p.candidate_total, c.matches ? 1 : 0);
    }
}

TEST(MultiLinePatterns, JoinPiecesThatContinueOnTheNextLine) {
    constexpr uint16_t kChu = 0x928D, kBun = 0x95B6, kBan = 0x94D4, kGou = 0x8D86;
    auto run = [](Doc& doc, Word& w) {
        EXPECT_EQ(label_pattern_chars(doc.d, &w.p, 1, 2), 0);
        EXPECT_EQ(estimate_consistency_multiline(doc.d, 400, &w.p, 1, nullptr, 0, 1000), 0);
    };
    {  // 注文 at the end of one line, 番号 at the start of the next.
        Doc doc;
        doc.Run({D(1), D(2), kChu, kBun}, 200, 100);
        doc.Run({kBan, kGou, D(3)}, 300, 160);
        Word w({kChu, kBun, kBan, kGou});
        run(doc, w);
        ASSERT_EQ(w.p.longest, 4);
        ASSERT_GE(w.p.occurrence_count, 1);
        EXPECT_EQ(w.p.scores[0], 4);
        EXPECT_EQ(w.p.occurrence_flags[0], 2);
        EXPECT_EQ(w.p.chars[2].matched_index[0], 4);
    }
    {  // All on one line: one piece.
        Doc doc;
        doc.Run({kChu, kBun, kBan, kGou}, 100, 100);
        Word w({kChu, kBun, kBan, kGou});
        run(doc, w);
        ASSERT_EQ(w.p.longest, 4);
        EXPECT_EQ(w.p.occurrence_flags[0], 1);
    }
    {  // A piece more than twice as wide as the other is not joined.
        Doc doc;
        doc.Run({kChu, kBun, kBan}, 100, 100);
        doc.Run({kGou}, 100, 160);
        Word w({kChu, kBun, kBan, kGou});
        run(doc, w);
        EXPECT_EQ(w.p.longest, 3);
    }
}

TEST(NumberGroups, ChainDigitsAndSplitThemWhereTheyShould) {
    KeywordSpec k{};
    k.classes[kClassNum][0] = k.classes[kClassNum][1] = 1;
    {  // Three digits close together, a fourth 150/400 inch away, a lone one.
        Doc doc;
        doc.Run({D(1), D(2), D(3)}, 100, 100, 30, 20);
        doc.Add(D(4), 100 + 3 * 50 - 20 + 150, 100, 100 + 3 * 50 - 20 + 180, 139);
        doc.Add(D(5), 1000, 100, 1030, 139);
        doc.Run({D(6), D(7)}, 700, 100, 30, 20);
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &k, nullptr, &t, nullptr), 0);
        ASSERT_EQ(t.group_count, 2);
        EXPECT_EQ(t.group_boxes[0][0][0], 100);
        EXPECT_EQ(t.group_boxes[0][0][2], 229);
        EXPECT_EQ(t.group_boxes[1][0][0], 700);
        free_number_tbl(&t);
        // In the date flow the single characters stay groups.
        ASSERT_EQ(extract_number_chars(400, doc.d, &k, &t, 1, nullptr, nullptr, 0), 0);
        ASSERT_EQ(make_true_link(400, doc.d, &t, nullptr), 0);
        EXPECT_EQ(t.group_count, 4);
        free_number_tbl(&t);
    }
    {  // A digit read as second candidate joins the chain and starts a box.
        Doc doc;
        doc.Run({D(1), D(2)}, 100, 100, 30, 20);
        doc.Add('l', 200, 100, 229, 139, D(7));
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &k, nullptr, &t, nullptr), 0);
        ASSERT_EQ(t.group_count, 1);
        ASSERT_EQ(t.group_box_counts[0], 2);
        EXPECT_EQ(t.group_boxes[0][0][2], 229);
        EXPECT_EQ(t.group_boxes[0][1][2], 179);
        free_number_tbl(&t);
        // In the date flow it starts no link, but takes the one its
        // first-rank neighbour makes to it.
        ASSERT_EQ(extract_number_chars(400, doc.d, &k, &t, 1, nullptr, nullptr, 0), 0);
        ASSERT_EQ(t.count, 3);
        ASSERT_EQ(make_true_link(400, doc.d, &t, nullptr), 0);
        EXPECT_EQ(t.group_count, 1);
        EXPECT_EQ(t.next[1], 2);
        EXPECT_EQ(t.prev[2], 1);
        EXPECT_EQ(t.group[2], 0);
        free_number_tbl(&t);
        // Alone, it is a number of its own (a month "1" read "l" first),
        // not joined to the group it left.
        doc.d->chars[2]->box = OcrBox{400, 100, 429, 139};
        ASSERT_EQ(extract_number_chars(400, doc.d, &k, &t, 1, nullptr, nullptr, 0), 0);
        ASSERT_EQ(make_true_link(400, doc.d, &t, nullptr), 0);
        EXPECT_EQ(t.group_count, 2);
        EXPECT_EQ(t.next[1], -1);
        EXPECT_EQ(t.group[2], 1);
        EXPECT_EQ(t.heads[1], 2);
        free_number_tbl(&t);
        // Two such side by side ("11" read "l", "l") chain into one number.
        doc.Add('l', 440, 100, 469, 139, D(1));
        ASSERT_EQ(extract_number_chars(400, doc.d, &k, &t, 1, nullptr, nullptr, 0), 0);
        ASSERT_EQ(t.count, 4);
        ASSERT_EQ(make_true_link(400, doc.d, &t, nullptr), 0);
        EXPECT_EQ(t.group_count, 2);
        EXPECT_EQ(t.next[2], 3);
        EXPECT_EQ(t.prev[3], 2);
        EXPECT_EQ(t.group[3], 1);
        ASSERT_EQ(set_number_tbl_area(doc.d, &t), 0);
        EXPECT_EQ(t.group_boxes[1][0][2], 469);
        free_number_tbl(&t);
    }
    {  // A zero read as O first and o second, the digit third, stays in the
       // middle of its number instead of being jumped over.
        Doc doc;
        doc.Run({D(1), D(2)}, 100, 100, 30, 20);
        const int zero = doc.Add('O', 200, 100, 229, 139, 'o');
        doc.d->chars[zero]->result[4] = D(0);
        doc.Add(D(3), 250, 100, 279, 139);
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &k, nullptr, &t, nullptr), 0);
        ASSERT_EQ(t.group_count, 1);
        int32_t length = 0;
        for (int32_t c = t.heads[0]; c >= 0; c = t.next[c]) ++length;
        EXPECT_EQ(length, 4);
        // Whole, and cut back before the zero.
        ASSERT_EQ(t.group_box_counts[0], 2);
        EXPECT_EQ(t.group_boxes[0][0][2], 279);
        EXPECT_EQ(t.group_boxes[0][1][2], 179);
        free_number_tbl(&t);
    }
    {  // A colon read ":", ":", then "8" in front of a sum, the keyword's
       // separator: no digit of it (the sum's zero read third stays in).
        KeywordSpec ks = k;
        uint16_t colon = 0x8146;  // ":" in full width, as the reader keeps it
        ks.separators = &colon;
        ks.separator_count = 1;
        Doc doc;
        doc.Add(':', 100, 110, 109, 139, 0x8146);
        doc.d->chars[0]->result[4] = D(8);
        doc.Run({D(1), D(2)}, 150, 100, 30, 20);
        const int zero = doc.Add('O', 250, 100, 279, 139, 'o');
        doc.d->chars[zero]->result[4] = D(0);
        doc.Add(D(3), 300, 100, 329, 139);
        for (const KeywordSpec* spec : {&ks, &k}) {
            NumberTbl t{};
            ASSERT_EQ(number_segmentation(400, doc.d, spec, nullptr, &t, nullptr), 0);
            ASSERT_EQ(t.group_count, 1);
            std::vector<int32_t> chain;
            for (int32_t c = t.heads[0]; c >= 0; c = t.next[c]) chain.push_back(t.chars[c]);
            // Without the separator the colon is taken for the 8.
            EXPECT_EQ(chain, spec == &ks ? (std::vector<int32_t>{1, 2, 3, 4})
                                         : (std::vector<int32_t>{0, 1, 2, 3, 4}));
            free_number_tbl(&t);
        }
    }
    {  // 3, a 3 read third, a 7 read second, 5, 8: the 7 is put in after the
       // first 3 and takes the second 3 along.
        Doc doc;
        doc.Add(D(3), 100, 100, 119, 139);
        const int three = doc.Add(0x8388, 125, 100, 144, 139, 0x00AE);  // ヨ, ｮ, then 3
        doc.d->chars[three]->result[4] = D(3);
        doc.Add(0x8341, 150, 100, 169, 139, D(7));  // ア, then 7
        doc.Run({D(5), D(8)}, 175, 100, 20, 5);
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &k, nullptr, &t, nullptr), 0);
        ASSERT_EQ(t.group_count, 1);
        std::vector<int32_t> chain;
        for (int32_t c = t.heads[0]; c >= 0; c = t.next[c]) chain.push_back(t.chars[c]);
        EXPECT_EQ(chain, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        free_number_tbl(&t);
    }
    {  // A leading digit read as second candidate starts the group.
        Doc doc;
        doc.Add('l', 100, 100, 129, 139, D(1));
        doc.Run({D(2), D(3)}, 150, 100, 30, 20);
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &k, nullptr, &t, nullptr), 0);
        ASSERT_EQ(t.group_count, 1);
        EXPECT_EQ(t.chars[t.heads[0]], 0);
        EXPECT_EQ(t.group[0], 0);
        EXPECT_EQ(t.group_boxes[0][0][0], 100);
        EXPECT_EQ(t.group_boxes[0][0][2], 229);
        free_number_tbl(&t);
    }
    {  // 1 5 日 2 under a date pattern ending in 日 splits after 日.
        Doc doc;
        doc.Run({D(1), D(5), kNichi, D(2), D(3)}, 100, 100, 30, 10);
        KeywordSpec kd = k;
        kd.classes[kClassDat][0] = 1;
        Word date({0, kNichi});
        KeywordDataSpec data{};
        data.patterns = &date.p;
        data.pattern_count = 1;
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &kd, &data, &t, nullptr), 0);
        ASSERT_EQ(t.group_count, 2);
        EXPECT_EQ(t.group_boxes[0][0][2], 100 + 3 * 40 - 11);
        EXPECT_EQ(t.group_boxes[1][0][0], 100 + 3 * 40);
        free_number_tbl(&t);
    }
}

// A hyphen read as a point and a zero read as the letter O through every
// candidate tried (the mark or digit fifth) join their number where their
// place among its digits shows them; a point on the digits' line, a square
// dot, and an O with a letter beside it are left out.
TEST(NumberGroups, AHyphenOrZeroReadBeyondTheTriedCandidatesJoinsByItsPlace) {
    KeywordSpec k{};
    k.classes[kClassNum][0] = k.classes[kClassHyp][0] = 1;
    constexpr uint16_t kPoint = 0x8144, kHyphen = 0x817C, kLetterO = 0x826E, kSmallO = 0x828F, kT = 0x8273;
    const std::vector<uint16_t> point_read = {kPoint, 0x88EA, 0x815D, 0x8151, kHyphen};
    const std::vector<uint16_t> o_read = {kLetterO, kSmallO, kLetterO, kSmallO, D(0)};
    struct Case {
        const char* what;
        std::vector<uint16_t> read;
        OcrBox box;
        uint16_t left;  // the character before it (digits after it)
        uint16_t reads;  // what the number reads there, 0 left out
    };
    const Case cases[] = {
        {"a bar at the digits' middle", point_read, {180, 115, 205, 121}, D(2), kHyphen},
        {"a point on the digits' line", point_read, {185, 132, 200, 139}, D(2), 0},
        {"a square dot at the middle", point_read, {185, 114, 195, 124}, D(2), 0},
        {"an O as tall as the digits", o_read, {180, 100, 209, 139}, D(2), D(0)},
        {"an O after a letter", o_read, {180, 100, 209, 139}, kT, 0},
        {"a small o", o_read, {180, 115, 209, 139}, D(2), 0},
    };
    for (const Case& c : cases) {
        Doc doc;
        doc.Add(D(1), 100, 100, 129, 139);
        doc.Add(c.left, 140, 100, 169, 139);
        doc.AddRead(c.read, c.box.x1, c.box.y1, c.box.x2, c.box.y2);
        doc.Run({D(3), D(4)}, 220, 100, 30, 10);
        NumberTbl t{};
        ASSERT_EQ(number_segmentation(400, doc.d, &k, nullptr, &t, nullptr), 0) << c.what;
        int32_t mark = -1;
        for (int32_t i = 0; i < t.count; ++i)
            if (t.chars[i] == 2) mark = i;
        if (!c.reads) {
            EXPECT_LT(mark, 0) << c.what;
        } else {
            ASSERT_GE(mark, 0) << c.what;
            EXPECT_EQ(number_char_code(doc.d, &t, mark), c.reads) << c.what;
            ASSERT_EQ(t.group_count, 1) << c.what;
            std::vector<int32_t> chain;
            for (int32_t m = t.heads[0]; m >= 0; m = t.next[m]) chain.push_back(t.chars[m]);
            EXPECT_EQ(chain, (std::vector<int32_t>{0, 1, 2, 3, 4})) << c.what;
        }
        free_number_tbl(&t);
    }
}

// A keyword with one item word and its numbers on the document.
struct Keyword {
    Word word;
    KeywordSpec k{};
    explicit Keyword(const std::vector<uint16_t>& codes) : word(codes) {
        k.limits[kRight] = k.limits[kDown] = -1;
        k.classes[kClassNum][0] = 1;
        k.items = &word.p;
        k.item_count = 1;
    }
    ~Keyword() { free_number_tbl(&k.numbers); }
    int Run(const Doc& doc) {
        EXPECT_EQ(MatchAll(doc, word), 1);
        EXPECT_EQ(number_segmentation(400, doc.d, &k, nullptr, &k.numbers, nullptr), 0);
        assign_nearest_values(doc.d, 400, &k, &k.numbers);
        check_value_path(doc.d, &k, &k.numbers);
        keep_nearest_direction(&k, &k.numbers);
        choose_best_pattern(&k, &k.numbers);
        for (int d = 0; d < 4; ++d)
            if (word.p.values[d][0] >= 0) return d;
        return -1;
    }
};

TEST(ValueAssignment, TheNearestClearNumberInOneDirection) {
    {  // Right (gap 60) and below (gap 30): the number on the label's own line
       // is kept, the nearer one on the next line is not; the regions are written.
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100);
        doc.Run({D(1), D(2)}, 250, 100);
        doc.Run({D(3), D(4)}, 100, 170);
        Keyword kw({kGo, kKei});
        EXPECT_EQ(kw.Run(doc), kGapRight);
        int32_t labels = 0, values = 0;
        ASSERT_EQ(set_word_matching_result(&kw.k, 1, doc.d, &labels), 0);
        ASSERT_EQ(set_area_result(&kw.k, &kw.k.numbers, 1, doc.d, &values), 0);
        ASSERT_EQ(labels, 1);
        ASSERT_EQ(values, 1);
        ASSERT_EQ(set_result_root(2, doc.d), 0);
        const DocBlock* v = doc.d->root->blocks[1];
        EXPECT_EQ(v->kind, kRegionKeywordValue);
        ASSERT_EQ(v->char_count, 2u);
        EXPECT_EQ(v->chars[0]->result[0], D(1));
        EXPECT_EQ(v->box.y1, 100);
        // With a foreign mark between the label and the number on its line,
        // the number below is the label's.
        doc.Add('#', 200, 110, 230, 130);
        Keyword blocked({kGo, kKei});
        EXPECT_EQ(blocked.Run(doc), kGapDown);
        EXPECT_EQ(blocked.k.numbers.group_boxes[blocked.word.p.values[kGapDown][0]][0][1], 170);
    }
    {  // Above (gap 30) and below (gap 20), nothing beside: the nearer is kept.
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100);
        doc.Run({D(1), D(2)}, 100, 30);
        doc.Run({D(3), D(4)}, 100, 160);
        Keyword kw({kGo, kKei});
        kw.k.limits[kUp] = -1;
        EXPECT_EQ(kw.Run(doc), kGapDown);
    }
    {  // A zero read as O, o and only then 0 stays in its number, and the
       // value's copy reads it as the digit; the page's character is unchanged.
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100);
        doc.Run({D(1), D(2)}, 250, 100, 30, 20);
        const int zero = doc.Add('O', 350, 100, 379, 139, 'o');
        doc.d->chars[zero]->result[4] = D(0);
        doc.d->chars[zero]->result[5] = 700;
        doc.Add(D(3), 400, 100, 429, 139);
        Keyword kw({kGo, kKei});
        EXPECT_EQ(kw.Run(doc), kGapRight);
        int32_t values = 0;
        ASSERT_EQ(set_area_result(&kw.k, &kw.k.numbers, 1, doc.d, &values), 0);
        ASSERT_EQ(values, 1);
        ASSERT_EQ(set_result_root(1, doc.d), 0);
        const DocBlock* v = doc.d->root->blocks[0];
        ASSERT_EQ(v->char_count, 4u);
        std::vector<uint16_t> read;
        for (uint32_t i = 0; i < v->char_count; ++i) read.push_back(v->chars[i]->result[0]);
        EXPECT_EQ(read, (std::vector<uint16_t>{D(1), D(2), D(0), D(3)}));
        EXPECT_EQ(v->chars[2]->result[1], 700);
        EXPECT_EQ(v->chars[2]->result[4], 'O');
        EXPECT_EQ(v->box.x2, 429);
        EXPECT_EQ(doc.d->chars[zero]->result[0], 'O');
    }
    {  // A foreign mark on the path: the group is cut back before the lower-ranked digit.
        Doc doc;
        doc.Run({kGo, kKei}, 100, 100);
        doc.Run({D(1), D(2)}, 250, 110, 30, 20, 30);
        doc.Add('l', 350, 110, 379, 139, D(9));
        doc.Add('#', 385, 60, 395, 70);  // above the line: outside the path
        Keyword kw({kGo, kKei});
        EXPECT_EQ(kw.Run(doc), kGapRight);
        EXPECT_EQ(kw.word.p.value_boxes[kGapRight][0], 0);
        doc.d->chars[5]->box = OcrBox{355, 100, 365, 106};  // over the last digit, within the label's height
        Keyword again({kGo, kKei});
        EXPECT_EQ(again.Run(doc), kGapRight);
        EXPECT_EQ(again.word.p.value_boxes[kGapRight][0], 1);
        // A mark between the label and the number leaves nothing.
        doc.d->chars[5]->box = OcrBox{200, 110, 230, 130};
        Keyword blocked({kGo, kKei});
        EXPECT_EQ(blocked.Run(doc), -1);
        // Unless it is a separator of the keyword.
        doc.d->chars[5]->result[0] = kColon;
        Keyword separated({kGo, kKei});
        uint16_t colon = kColon;
        separated.k.separators = &colon;
        separated.k.separator_count = 1;
        EXPECT_EQ(separated.Run(doc), kGapRight);
        separated.k.separators = nullptr;
        // A mark that meets the label's box along its edge only (the next
        // letter of a longer word) is no part of the label: it blocks too.
        doc.d->chars[5]->result[0] = '#';
        doc.d->chars[5]->box = OcrBox{189, 110, 199, 130};
        Keyword edge({kGo, kKei});
        EXPECT_EQ(edge.Run(doc), -1);
    }
}

TEST(DatePatterns, NeedHalfTheNumbersAndHalfTheCharactersInOneLine) {
    Doc doc;
    // 2024年5月 10日 on one line; 3年 alone on another.
    doc.Run({D(2), D(0), D(2), D(4), kNen, D(5), kGatsu, D(1), D(0), kNichi}, 100, 100, 30, 8);
    doc.Run({D(3), kNen}, 100, 300, 30, 8);
    KeywordSpec k{};
    k.classes[kClassNum][1] = 1;
    Word date({0, kNen, 0, kGatsu, 0, kNichi});
    KeywordDataSpec data{};
    data.patterns = &date.p;
    data.pattern_count = 1;
    data.date = 1;
    ASSERT_EQ(extract_number_chars(400, doc.d, &k, &data.numbers, 1, nullptr, nullptr, 0), 0);
    ASSERT_EQ(make_true_link(400, doc.d, &data.numbers, nullptr), 0);
    ASSERT_EQ(set_number_tbl_area(doc.d, &data.numbers), 0);
    EXPECT_EQ(data.numbers.group_count, 4);
    ASSERT_EQ(extract_date_chars(400, doc.d, &data), 0);
    ASSERT_EQ(make_extract_word(doc.d, &data), 0);
    EXPECT_EQ(data.entry_count, 4 + 4);
    EXPECT_EQ(data.entries[0].kind, 1);
    ASSERT_EQ(label_extract_words(data.entries, data.entry_count, data.patterns, 1), 0);
    ASSERT_EQ(estimate_date(data.entries, data.entry_count, 400, data.patterns, 1), 0);
    ASSERT_EQ(set_keyword_area_date(data.patterns, 1, data.entries), 0);
    prune_date_overlaps(data.patterns, 1);
    ASSERT_EQ(date.Valid(), 1);
    EXPECT_EQ(date.p.scores[0], 6);
    EXPECT_EQ(date.p.boxes[0][0], 100);
    EXPECT_EQ(date.p.boxes[0][1], 100);
    Doc out;
    for (uint32_t i = 0; i < doc.d->char_count; ++i) out.Add(0, 0, 0, 0, 0);
    for (uint32_t i = 0; i < doc.d->char_count; ++i) *out.d->chars[i] = *doc.d->chars[i];
    int32_t added = 0;
    ASSERT_EQ(set_date_segmentation_result(&data, 1, out.d, &added), 0);
    ASSERT_EQ(added, 1);
    ASSERT_EQ(set_result_root(added, out.d), 0);
    const DocBlock* r = out.d->blocks[0];
    ASSERT_EQ(r->char_count, 10u);
    EXPECT_EQ(r->chars[3]->result[0], D(4));
    EXPECT_EQ(r->chars[9]->result[0], kNichi);
    free_number_tbl(&data.numbers);
    free_number_tbl(&data.date_chars);
    OCR_FREE(data.entries);
}

TEST(CompanyPatterns, TakeTheNumberRightOfTheName) {
    for (int gap : {20, 270}) {
        SCOPED_TRACE(gap);
        Doc doc;
        doc.Run({0x8FA4, 0x8E96}, 100, 100);
        doc.Run({D(4), D(2)}, 100 + 90 + gap, 100, 30, 8);
        KeywordSpec k{};
        k.classes[kClassNum][1] = 1;
        Word company({0x8FA4, 0x8E96, 0});
        KeywordDataSpec data{};
        data.patterns = &company.p;
        data.pattern_count = 1;
        data.company = 1;
        ASSERT_EQ(extract_date_chars(400, doc.d, &data), 0);
        ASSERT_EQ(make_extract_word(doc.d, &data), 0);
        ASSERT_EQ(label_extract_words(data.entries, data.entry_count, data.patterns, 1), 0);
        ASSERT_EQ(estimate_company(data.entries, data.entry_count, 400, data.patterns, 1, 500), 0);
        ASSERT_EQ(extract_number_chars(400, doc.d, &k, &data.numbers, 1, data.entries, data.patterns, 1), 0);
        ASSERT_EQ(make_true_link(400, doc.d, &data.numbers, nullptr), 0);
        ASSERT_EQ(set_number_tbl_area(doc.d, &data.numbers), 0);
        ASSERT_EQ(add_extract_word_number(doc.d, &data), 0);
        fill_company_numbers(data.patterns, 1, data.entries, data.entry_count, 400);
        ASSERT_EQ(set_keyword_area_date(data.patterns, 1, data.entries), 0);
        // 250/400 inch is the most a number may stand off the name.
        if (gap < 250) {
            ASSERT_EQ(company.Valid(), 1);
            EXPECT_EQ(company.p.boxes[0][2], 100 + 90 + gap + 67);
        } else {
            EXPECT_EQ(company.Valid(), 0);
        }
        free_number_tbl(&data.numbers);
        free_number_tbl(&data.date_chars);
        OCR_FREE(data.entries);
    }
}

TEST(KeywordPage, LabelsAreFilteredAndMerged) {
    LabelRect boxes[4] = {{1, 0, 0, 1, 1, 0, 0}, {2, 10, 10, 40, 40, 0, 0}, {3, 45, 12, 70, 38, 0, 0},
                          {4, 0, 0, 399, 20, 0, 0}};
    // The dot and the rule go; the two characters stay.
    EXPECT_EQ(filter_label_sizes(boxes, 4, 5, 300), 2);
    EXPECT_EQ(boxes[0].x1, 10);
    EXPECT_EQ(boxes[1].id, 2);
    EXPECT_EQ(merge_close_labels(boxes, 2, 100, 0), 1);
    EXPECT_EQ(boxes[0].x2, 70);
    // The enlargement and the paste.
    uint8_t bits[4] = {0x80, 0, 0, 0};
    const OcrBitImage one{100u | 4u << 16, 1, bits, 0, 0, nullptr, 0};
    OcrBitImage big{};
    ASSERT_EQ(sub_pixel_binary_image(one, 2, &big), 0);
    EXPECT_EQ(big.resolution_rowbytes, 200u | 8u << 16);
    EXPECT_EQ(big.pixels[0], 0xC0);
    EXPECT_EQ(big.pixels[8], 0xC0);
    uint8_t target[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    OcrBitImage t{100u | 4u << 16, 2, target, 0, 0, nullptr, 0};
    paste_pattern_bits(big, OcrBox{4, 0, 7, 1}, &t);
    EXPECT_EQ(target[0], 0xFC);  // columns 4, 5 set, 6, 7 cleared
    EXPECT_EQ(target[4], 0xFC);
    OCR_FREE(const_cast<uint8_t*>(big.pixels));
}

TEST(KeywordPage, LineModeJoinsComponentsAQuarterInchApartAtTheImagesResolution) {
    // Three blocks 30 x 40 pixels at 300 dpi; 80 pixels (more than 100/400
    // inch) between the first two, 60 between the last two.
    constexpr int kRowBytes = 64, kRows = 100;
    std::vector<uint8_t> bits(kRowBytes * kRows, 0);
    auto block = [&](int x1) {
        for (int y = 30; y < 70; ++y)
            for (int x = x1; x < x1 + 30; ++x) bits[static_cast<size_t>(y) * kRowBytes + x / 8] |= 0x80 >> (x % 8);
    };
    block(20), block(130), block(220);
    const OcrBitImage image{300u | static_cast<uint32_t>(kRowBytes) << 16, kRows, bits.data(), 0,
                            static_cast<uint32_t>(kRowBytes * 8 - 1) | static_cast<uint32_t>(kRows - 1) << 16,
                            nullptr, 0};
    // Every line's recognition fails (the box is skipped); the lines stay.
    struct NoText {
        decltype(engine_drivers().text_request) saved = engine_drivers().text_request;
        NoText() { engine_drivers().text_request = [](const TextDriverArgs&) -> uint32_t { return 3; }; }
        ~NoText() { engine_drivers().text_request = saved; }
    } no_text;
    DocumentOptions options{};
    options.size = sizeof options;
    options.categories = 0x0201FFFF;
    DocumentStructure doc{};
    ASSERT_EQ(ocr_character(image, options, 1, &doc, 1, nullptr, 0, 0), 0);
    ASSERT_EQ(doc.line_count, 2u);
    EXPECT_EQ(doc.lines[0]->box.x1, 20);
    EXPECT_EQ(doc.lines[0]->box.x2, 49);
    EXPECT_EQ(doc.lines[1]->box.x1, 130);
    EXPECT_EQ(doc.lines[1]->box.x2, 249);
    for (uint32_t i = 0; i < doc.line_count; ++i) OCR_FREE(doc.lines[i]);
    OCR_FREE(doc.lines);
}

TEST(KeywordPage, ABilevelPageIsItsOwnTextImageAndThePatternImageCopiesIt) {
    // A 1-bit DIB, rows from the top, white first: a black bar.
    const int w = 64, h = 16;
    std::vector<uint8_t> dib(40 + 8 + 8 * h, 0);
    const uint32_t header = 40;
    const uint16_t planes = 1, bits = 1;
    std::memcpy(&dib[0], &header, 4);
    std::memcpy(&dib[4], &w, 4);
    std::memcpy(&dib[8], &h, 4);
    std::memcpy(&dib[12], &planes, 2);
    std::memcpy(&dib[14], &bits, 2);
    const uint32_t two = 2;
    std::memcpy(&dib[32], &two, 4);
    std::memset(&dib[40], 0xFF, 3);  // entry 0 white, entry 1 black
    for (int y = 4; y < 8; ++y) dib[48 + 8 * y] = 0xF0;
    DocumentImage input{sizeof(DocumentImage), dib.data(), 150, {0, 0, 63, 15}, nullptr, 0, 0};
    OcrBitImage text{}, pattern{};
    TextImgPara para{};
    ASSERT_EQ(convert_to_text_image(input, dib.data(), &text, &para), 0);
    EXPECT_EQ(para.scale, 1);
    EXPECT_EQ(text.rows, 16u);
    EXPECT_EQ(text.pixels[8 * 5], 0xF0);
    EXPECT_EQ(text.pixels[8 * 2], 0x00);
    ASSERT_EQ(extract_text_pattern_image(dib.data(), 150, text, para, &pattern), 0);
    EXPECT_EQ(pattern.resolution_rowbytes, text.resolution_rowbytes);
    EXPECT_EQ(std::memcmp(pattern.pixels, text.pixels, 8 * 16), 0);
    free_image_records(&text, &pattern);
}

TEST(KeywordPage, NearLabelsGiveMergedCandidatesBesideTheirParts) {
    auto* boxes = static_cast<LabelRect*>(OCR_CALLOC(3, sizeof(LabelRect)));
    boxes[0] = {1, 10, 10, 40, 18, 0, 0};    // the upper stroke of a character
    boxes[1] = {2, 10, 30, 40, 38, 0, 0};    // its lower stroke
    boxes[2] = {3, 300, 10, 330, 38, 0, 0};  // a character far away
    uint16_t n = 3;
    ASSERT_EQ(merge_near_labels(&boxes, &n, 50), 0);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(boxes[3].y1, 10);
    EXPECT_EQ(boxes[3].y2, 38);
    EXPECT_EQ(boxes[3].x1, 10);
    EXPECT_EQ(boxes[0].y2, 18);  // the parts stay
    OCR_FREE(boxes);
}

TEST(ResultRegions, TheRecognitionDocumentIsReleasedWhole) {
    auto* doc = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    doc->nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    doc->nodes[0] = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    doc->node_count = 1;
    doc->root = doc->nodes[0];
    doc->chars = static_cast<DocChar**>(OCR_CALLOC(2, sizeof(DocChar*)));
    for (int i = 0; i < 2; ++i) doc->chars[i] = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    doc->char_count = 2;
    int32_t added = 0;
    ASSERT_EQ(ext_SetCharResult(1, doc, &added), 0);
    ASSERT_EQ(set_result_root(added, doc), 0);
    doc->text_image = static_cast<OcrBitImage*>(OCR_CALLOC(1, sizeof(OcrBitImage)));
    doc->text_image->pixels = static_cast<uint8_t*>(OCR_CALLOC(16, 1));
    doc->text_para = static_cast<TextImgPara*>(OCR_CALLOC(1, sizeof(TextImgPara)));
    // The regions' character records are the document's in this document:
    // only the pointer arrays of the regions go with them.
    for (uint32_t r = 0; r < doc->block_count; ++r) {
        OCR_FREE(doc->blocks[r]->chars[0]);
        doc->blocks[r]->chars[0] = doc->chars[r];
    }
    EXPECT_EQ(ext_FreeResult(doc), 0);
    EXPECT_EQ(ext_FreeResult(nullptr), 0);
}

TEST(KeywordPage, ThePatternSettingsAreReadByKeyPrefix) {
    const std::string dir = plat::test::MakeTempDir("kwprops");
    const std::string path = dir + "/form_demo.properties2";
    ASSERT_TRUE(plat::test::WriteFile(path, "# settings\n\nx1=10\nx2=900\ndx1 = 3\ndy2=40\nniblack_k=-0.25\n"
                                            "smoothing_filter=2\nunknown=7\nniblack_area=15\n"));
    PatternProperties props{};
    ASSERT_EQ(read_pattern_properties(path.c_str(), &props), 1);
    EXPECT_EQ(props.x1, 10);
    EXPECT_EQ(props.x2, 900);
    EXPECT_EQ(props.dx1, 3);
    EXPECT_EQ(props.dx2, 0);
    EXPECT_EQ(props.dy2, 40);
    EXPECT_FLOAT_EQ(props.options.niblack_k, -0.25f);
    EXPECT_EQ(props.options.niblack_area, 15);
    EXPECT_EQ(props.options.smoothing_filter, 2);
    EXPECT_EQ(read_pattern_properties((dir + "/none").c_str(), &props), 0);
    EXPECT_EQ(props.x2, 0);
}

TEST(WordPatterns, AVerticalOccurrenceGrowsOverItsMissingFirstCharacter) {
    Doc doc;
    // A column of four: the first misread, the other three found.
    const uint16_t codes[4] = {'?', 0x8260, 0x8261, 0x8262};
    for (int i = 0; i < 4; ++i) doc.Add(codes[i], 100, 100 + 50 * i, 139, 139 + 50 * i);
    Word w({0x825F, 0x8260, 0x8261, 0x8262});
    ASSERT_EQ(label_pattern_chars(doc.d, &w.p, 1, 2), 0);
    ASSERT_EQ(estimate_consistency(doc.d, 400, &w.p, 1, nullptr, 1, 500), 0);
    ASSERT_EQ(set_keyword_area(&w.p, 1, doc.d), 0);
    ASSERT_EQ(w.Valid(), 1);
    EXPECT_EQ(w.p.boxes[0][1], 150);
    extend_vertical_occurrence_ends(&w.p, 1, doc.d, nullptr);
    EXPECT_EQ(w.p.boxes2[0][1], 100);  // the character above, one pitch up, joins
    EXPECT_EQ(w.p.boxes[0][1], 150);
}

TEST(KeywordRun, ScaleBoundaries) {
    for (auto [dpi, s] : {std::pair{100, 1}, {200, 1}, {201, 2}, {400, 2}, {401, 3}, {600, 3}})
        EXPECT_EQ(keyword_scale(dpi), s) << dpi;
}

// Latin labels as the keys of a form give them: sums right of "TOTAL" and
// "TAX", a date right of "DATE", a phone number right of "TEL".
const char kLatinKeys[] = "4\n"
                          "TOTAL\nR\nnum10\nper10\n0\n1\nTOTAL\n0\n1\n:\n"
                          "TAX\nR\nnum10\nper10\n0\n1\nTAX\n0\n1\n:\n"
                          "DATED\nR\nnum10\nhyp10\n0\n1\nDATE\n0\n1\n:\n"
                          "TEL\nR\nnum10\nhyp10\n0\n1\nTEL\n0\n1\n:\n";

// The value each key of kLatinKeys takes from a line of text, letters 30
// pixels wide 4 apart, words 24 apart, lines 100 apart, small letters' tops
// a third lower than the capitals' ("" where it takes none): a label
// matched in part inside another word or on another key's label takes
// nothing, a label with a letter misread or lost still takes its value.
TEST(KeywordRun, APartialLabelTakesAValueOnlyWhereItStandsAsALabel) {
    struct Case {
        const char* line;
        const char* values[4];  // TOTAL, TAX, DATED, TEL
    } const cases[] = {
        {"DATE 2026-01-02", {"", "", "2026-01-02", ""}},  // TEL's "TE" is DATE's
        {"TOTAL 1,234", {"1,234", "", "", ""}},             // TEL's "T?L" and TAX's "TA" are TOTAL's
        {"FAX 03-1234", {"", "", "", ""}},                  // TAX's "AX" is within FAX
        {"TFL 03-1234", {"", "", "", "03-1234"}},           // E misread
        {"T0TAL 1,234", {"1,234", "", "", ""}},             // O misread: TOTAL, not TEL
        {"TE 03-1234", {"", "", "", "03-1234"}},            // L lost
        // A and T misread: the longer "?ATE" of the title is another word, and
        // the label's own "D??E" is taken in its place.
        {"STATEMENT\nD#?E 2026-01-02", {"", "", "2026-01-02", ""}},
        // Small letters: TEL's "T?L" on a word of goods, its small o's where
        // the E would stand, is that word.
        {"TooL 66", {"", "", "", ""}},
        // The title's N read X gives TAX whole from letters far apart, which
        // the filters drop; the label below, its A misread, takes its sum.
        {"STATEMEXT\nT#X 1,234", {"", "1,234", "", ""}},
        // The label's end read as a short word with a mark in it ("#"), no
        // longer than its letters missing, is the label's own: its T read as
        // a letter and its E joined into a mark, or its E alone a mark (which
        // stood in the way to the value). Letters only, or more characters
        // than the letters missing, are another word.
        {"DAI# 2026-01-02", {"", "", "2026-01-02", ""}},
        {"DAT# 2026-01-02", {"", "", "2026-01-02", ""}},
        {"DAIS 2026-01-02", {"", "", "", ""}},
        {"DAI#X 2026-01-02", {"", "", "", ""}},
        // A mark before a label's first matched letter is another word's
        // letter: the F of "FAX" misread gives TAX nothing, and "TE" after
        // a misread letter gives neither TEL nor DATED the date.
        {"#AX 03-1234", {"", "", "", ""}},
        {"#TE 2026-01-02", {"", "", "", ""}},
        // The longest match, "DA?T" of the word above, letters apart, is
        // dropped by the filters; the label's own "D??E" is taken instead.
        {"DRAMATIC\nD##E 2026-01-02", {"", "", "2026-01-02", ""}},
        // A T cut from its bar reads as its stem "I": alone before the rest
        // of the label it is the label's T; with a letter before it, it is
        // inside a longer word.
        {"IEL 03-1234", {"", "", "", "03-1234"}},
        {"XIEL 03-1234", {"", "", "", ""}},
        // A stem that reads as another capital among its candidates is that
        // letter: the F of "FAX" read "I", then "F", is no T of TAX.
        {"{IF}AX 03-1234", {"", "", "", ""}},
        // The E of "TEL" read "T": TOTAL's "T?T?L" has no place for its two
        // letters missing, and the label is TEL's; one letter lost with no
        // place of its own (a T run into its A) leaves the label.
        {"TTL 03-1234", {"", "", "", "03-1234"}},
        {"DAE 2026-01-02", {"", "", "2026-01-02", ""}},
        // A first letter read first as another capital ("F", then "T") is
        // another word's, with one letter besides it: the F of "FAX" gives
        // TAX nothing, and a TEL so read, its L lost, still keeps its
        // characters from DATED's "TE". With more of its letters read it is
        // the label.
        {"{FT}#X 03-1234", {"", "", "", ""}},
        {"{ET}E 03-1234", {"", "", "", ""}},
        {"{FT}  TA# 1,234", {"1,234", "", "", ""}},
        // A letter read as a kanji in a box cut short ("%", 20 pixels wide,
        // 16 from the next letter): the F of "FAX" so read gives TAX nothing
        // though it stands further off than the letters' spacing; a kanji a
        // word space before a label read in part leaves the label.
        {"%AX 03-1234", {"", "", "", ""}},
        {"%  EL 03-1234", {"", "", "", "03-1234"}},
        // Digits read with letters second: TOTAL's "TOT" on the "707" of a
        // phone number (each 7 read "T" second, the 0 "O"; the "-4" after
        // it, ended by a wide gap, passes for its misread "AL") or the "101"
        // of a fax number is the inside of the number, and TOTAL takes none
        // of it; TEL keeps its number.
        {"TEL 05-8{7T}{0O}{7T}-4 142", {"", "", "", "05-8707-4142"}},
        {"FAX 05-{1T}{0O}{1T}1-6391", {"", "", "", ""}},
    };
    const std::string dir = plat::test::MakeTempDir("kwlatin");
    ASSERT_TRUE(plat::test::WriteFile(dir + "/mitsumori_keyword.txt", kLatinKeys));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const Case& c : cases) {
        Doc doc;
        int x = 100, y = 100;
        for (const char* t = c.line; *t; ++t) {
            if (*t == ' ') {
                x += 20;
                continue;
            }
            if (*t == '\n') {
                x = 100, y += 100;
                continue;
            }
            if (*t == '{') {  // one letter read with the candidates in braces, in rank order
                std::vector<uint16_t> read;
                while (*++t != '}') read.push_back(static_cast<uint8_t>(*t));
                doc.AddRead(read, x, y, x + 29, y + 39);
                x += 34;
                continue;
            }
            if (*t == '%') {  // a letter read as the kanji 羽 in a box cut short
                doc.Add(0x8948, x, y, x + 19, y + 39);
                x += 36;
                continue;
            }
            const bool narrow = *t == ',' || *t == '-';
            const bool small = *t >= 'a' && *t <= 'z';  // a third lower than the capitals' top
            doc.Add(static_cast<uint8_t>(*t), x, y + (narrow ? 20 : small ? 13 : 0), x + (narrow ? 9 : 29),
                    y + (narrow ? 25 : 39));
            x += (narrow ? 10 : 30) + 4;
        }
        DocumentStructure none{};
        ASSERT_EQ(driven_extract_textblock(doc.d, &none, 400), 0u) << c.line;
        // Each key gives its label regions, then as many value regions.
        std::vector<std::string> values;
        const DocNode* page = doc.d->root;
        for (uint32_t i = 0; i < page->block_count;) {
            uint32_t n = 0;
            while (i + n < page->block_count && page->blocks[i + n]->kind == kRegionKeywordLabel) ++n;
            std::string first;
            for (uint32_t v = 0; v < n && i + n + v < page->block_count; ++v) {
                const DocBlock* r = page->blocks[i + n + v];
                EXPECT_EQ(r->kind, kRegionKeywordValue) << c.line;
                std::string text;
                for (uint32_t k = 0; k < r->char_count; ++k) text += static_cast<char>(r->chars[k]->result[0]);
                if (first.empty()) first = text;
            }
            values.push_back(first);
            i += 2 * std::max(n, 1u);
        }
        ASSERT_EQ(values.size(), 4u) << c.line;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(values[k], c.values[k]) << c.line << ", key " << k;
    }
    EXPECT_EQ(chdir(here), 0);
}

// The text of the first keyword-value region that holds characters (the
// key's label regions come first, then as many value regions: the first
// value holding characters is the one taken); half_width_only keeps the
// single-byte codes alone.
static std::string FirstValueText(const DocNode* page, bool half_width_only) {
    std::string value;
    for (uint32_t i = 0; i < page->block_count && value.empty(); ++i) {
        const DocBlock* r = page->blocks[i];
        if (r->kind != kRegionKeywordValue) continue;
        for (uint32_t k = 0; k < r->char_count; ++k)
            if (!half_width_only || r->chars[k]->result[0] < 0x80)
                value += static_cast<char>(r->chars[k]->result[0]);
    }
    return value;
}

// The number ORDER takes from lines of capitals 30 pixels wide 4 apart,
// words 24 apart, lines 100 apart ("" where it takes none): a label whose
// two R's both read "E" ("OEDEE", the label kept "O?DE?") is the label, its
// last "E" the R as its twin inside reads; an end read otherwise, or a word
// going on past it, is another word. A whole label with no value beside it
// (a title) leaves the value to the row's label read in part; a whole label
// that has its value keeps it. A label's end read as a mark ("#") with its
// colon close after it is the label's own end.
TEST(KeywordRun, AnOrderLabelReadInPartTakesItsValueWhereItStandsAsTheLabel) {
    struct Case {
        const char* lines;
        const char* value;
    } const cases[] = {
        {"OEDEE 12345", "12345"},
        {"OEDEX 12345", ""},
        {"OEDEEN 12345", ""},
        {"ORDER\nOEDEE 12345", "12345"},
        {"ORDER 777\nOEDEE 12345", "777"},
        {"ORDER\nNOTE 12345", ""},
        {"ORDE#: 12345", "12345"},
    };
    const std::string dir = plat::test::MakeTempDir("kwtwin");
    ASSERT_TRUE(plat::test::WriteFile(dir + "/mitsumori_keyword.txt", "1\nORDER\nR\nnum10\n0\n1\nORDER\n0\n1\n:\n"));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const Case& c : cases) {
        Doc doc;
        int x = 100, y = 100;
        for (const char* t = c.lines; *t; ++t) {
            if (*t == ' ' || *t == '\n') {
                x = *t == ' ' ? x + 20 : 100;
                y += *t == '\n' ? 100 : 0;
                continue;
            }
            doc.Add(static_cast<uint8_t>(*t), x, y, x + 29, y + 39);
            x += 34;
        }
        DocumentStructure none{};
        ASSERT_EQ(driven_extract_textblock(doc.d, &none, 400), 0u) << c.lines;
        EXPECT_EQ(FirstValueText(doc.d->root, false), c.value) << c.lines;
    }
    EXPECT_EQ(chdir(here), 0);
}

// The number 注文番号 takes from one line of a row of cells, characters 38
// pixels wide 4 apart, digits 22 ("" where it takes none), as a heavy face
// read at 10 points gives it: the 合計 of an order form without its order
// number, its 計 read "注" and its amount's first digit "文" three hundred
// pixels right, gives 注文番号 "注" and "文" far apart, two words, and no
// value; the label whole, or read in part in one run, takes its number.
// Read in part after a hiragana set against it ("り注文" of a closing line
// "以上の通り注文いたします。" whose い read as a letter) it is a word of a
// sentence and takes nothing; after the prefix ご, or whole, it is the label.
TEST(KeywordRun, AJapaneseLabelReadInPartStandsInOneRun) {
    constexpr uint16_t kGou = 0x8D87, kChuu = 0x928D, kBun = 0x95B6, kBan = 0x94D4, kGo = 0x8D86;
    constexpr uint16_t kRi = 0x82E8, kGoPrefix = 0x82B2;
    struct Case {
        std::vector<uint16_t> label, digits;  // the digits start 300 pixels right of the label's end
        const char* value;
        uint16_t before = 0;  // a character set against the label's left
    } const cases[] = {
        {{kGou, kChuu}, {kBun, '3', '7', '2', '1', '8'}, ""},
        {{kChuu, kBun, kBan, kGo}, {'3', '7', '2', '1', '8'}, "37218"},
        {{kChuu, kBun}, {'3', '7', '2', '1', '8'}, "37218"},
        {{kChuu, kBun}, {'3', '7', '2', '1', '8'}, "", kRi},
        {{kChuu, kBun}, {'3', '7', '2', '1', '8'}, "37218", kGoPrefix},
        {{kChuu, kBun, kBan, kGo}, {'3', '7', '2', '1', '8'}, "37218", kRi},
    };
    const std::string dir = plat::test::MakeTempDir("kwjarun");
    ASSERT_TRUE(plat::test::WriteFile(dir + "/mitsumori_keyword.txt",
                                      "1\nORDER\nR\nnum10\n0\n1\n\x92\x8d\x95\xb6\x94\xd4\x8d\x86\n0\n1\n:\n"));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const Case& c : cases) {
        Doc doc;
        int x = 100;
        if (c.before) doc.Add(c.before, x, 100, x + 37, 137), x += 42;
        for (uint16_t code : c.label) doc.Add(code, x, 100, x + 37, 137), x += 42;
        x += 300;
        for (uint16_t code : c.digits) {
            const bool wide = code > 0xFF;
            doc.Add(code, x, wide ? 100 : 104, x + (wide ? 37 : 21), wide ? 137 : 133);
            x += wide ? 42 : 26;
        }
        DocumentStructure none{};
        ASSERT_EQ(driven_extract_textblock(doc.d, &none, 400), 0u) << c.value;
        EXPECT_EQ(FirstValueText(doc.d->root, true), c.value) << c.label.size() << " label characters, " << c.before;
    }
    EXPECT_EQ(chdir(here), 0);
}

// Text blocks are the sub-blocks of table regions, numbered in visiting
// order; characters outside them keep 0, a nested sub-block overwrites.
TEST(KeywordRun, TextBlockNumbers) {
    Doc doc;
    doc.Add(D(1), 10, 10, 20, 20);     // in the first sub-block
    doc.Add(D(2), 110, 10, 120, 20);   // in the second
    doc.Add(D(3), 150, 150, 160, 160); // in the nested one inside the second
    doc.Add(D(4), 500, 500, 510, 510); // outside every block
    DocNode page{}, first{}, second{}, nested{};
    page.box = {0, 0, 600, 600};
    first.box = {0, 0, 99, 99};
    second.box = {100, 0, 199, 199};
    nested.box = {140, 140, 180, 180};
    DocBlock table{}, inner{};
    table.kind = inner.kind = kDocBlockTable;
    DocNode* subs[] = {&first, &second};
    table.sub_nodes = subs;
    table.sub_node_count = 2;
    DocNode* inner_subs[] = {&nested};
    inner.sub_nodes = inner_subs;
    inner.sub_node_count = 1;
    DocBlock* page_blocks[] = {&table};
    page.blocks = page_blocks;
    page.block_count = 1;
    DocBlock* second_blocks[] = {&inner};
    second.blocks = second_blocks;
    second.block_count = 1;
    std::vector<int32_t> numbers(4, 0);
    int32_t counter = 0;
    number_text_blocks(doc.d, &page, numbers.data(), &counter);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(counter, 3);
}

// New result regions bring their characters into the document's list once,
// with the region and its first line as links; a second call adds nothing.
TEST(KeywordRun, NewRegionCharactersAreListedOnce) {
    Doc doc;
    doc.Add(D(1), 10, 10, 20, 20);
    const int old_index = doc.Add(D(2), 30, 10, 40, 20);
    DocLine line{};
    DocBlock old_region{}, region{};
    DocChar* fresh = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
    DocChar* region_chars[] = {fresh, doc.d->chars[old_index]};
    doc.d->chars[old_index]->block = &old_region;
    DocLine* lines[] = {&line};
    region.chars = region_chars;
    region.char_count = 2;
    region.lines = lines;
    region.line_count = 1;
    doc.d->blocks = static_cast<DocBlock**>(OCR_CALLOC(2, sizeof(DocBlock*)));
    doc.d->blocks[0] = &old_region;
    doc.d->blocks[1] = &region;
    doc.d->block_count = 2;
    ASSERT_EQ(add_new_chars_domain(doc.d, 1), 0);
    ASSERT_EQ(doc.d->char_count, 3u);
    EXPECT_EQ(doc.d->chars[2], fresh);
    EXPECT_EQ(fresh->block, &region);
    EXPECT_EQ(fresh->line, &line);
    EXPECT_EQ(doc.d->chars[old_index]->block, &old_region);
    ASSERT_EQ(add_new_chars_domain(doc.d, 0), 0);
    EXPECT_EQ(doc.d->char_count, 3u);
    doc.d->block_count = 0;  // the regions are this test's
    for (uint32_t i = 0; i < doc.d->char_count; ++i) doc.d->chars[i]->block = nullptr, doc.d->chars[i]->line = nullptr;
}

// Keyword definitions of a node definition: an item node's texts (first
// token, vertical and multi bits), a data node's pattern groups (bits 1, 4
// and 8, codes full width but "*", the merge word), a node without
// strings and an extra definition giving empty keywords; then the
// recognizer's sets made of them.
TEST(KeywordDefinitions, ANodeDefinitionBecomesKeywordsAndSets) {
    char* texts[2] = {const_cast<char*>(" Total amount"), const_cast<char*>("Sum")};
    uint16_t codes[2] = {'*', '5'};
    uint8_t kinds[1] = {1};
    LsPatternPiece pieces[2] = {{const_cast<char*>("*-"), kinds, 1, codes, 2, 2, 9},
                                {nullptr, nullptr, 0, nullptr, 0, 0, 0}};
    LsPatternDef groups[2] = {{pieces, 2}, {&pieces[1], 1}};
    LsStringDef item{}, data{};
    item.flags = 0x12;
    item.texts = texts;
    item.text_count = 2;
    data.flags = 0x2D;  // cell, both area modes, extendable
    data.patterns = groups;
    data.pattern_count = 2;
    data.data_merge_param = 0;
    LsNodeDef nodes[3]{};
    nodes[1].id = 7;
    nodes[1].strings = &item;
    nodes[1].string_count = 1;
    nodes[2].kind = 1;
    nodes[2].id = 8;
    nodes[2].strings = &data;
    nodes[2].string_count = 1;
    LsNodeDef* list[3] = {&nodes[0], &nodes[1], &nodes[2]};
    LsExtraDef extra{3, const_cast<char*>("x")};
    LsExtraDef* extras[1] = {&extra};
    LsNodeDefSet defs{2, list, 3, extras, 1};
    YOBLOCR_KEYWORD* keys = nullptr;
    int32_t node_count = 0, class_count = 0;
    ASSERT_EQ(ext_set_YOBLOCR_KEYWORD(&defs, &keys, &node_count, &class_count), 0u);
    ASSERT_EQ(node_count, 3);
    ASSERT_EQ(class_count, 1);
    EXPECT_EQ(keys[0].item_count + keys[0].data_count + keys[3].item_count + keys[3].data_count, 0);
    ASSERT_EQ(keys[1].item_count, 2);
    EXPECT_STREQ(keys[1].items[0].text, "Total");
    EXPECT_EQ(keys[1].items[0].vertical, 1);
    EXPECT_EQ(keys[1].items[0].multi, 1);
    EXPECT_EQ(keys[1].items[1].node_id, 7);
    EXPECT_EQ(keys[1].items[1].consistency_param, 1000);
    EXPECT_EQ(keys[1].items[1].min_match_permille, 500);
    ASSERT_EQ(keys[2].data_count, 2);
    const DataExtractInfo& d = keys[2].data[0];
    EXPECT_EQ(d.cell, 1);
    EXPECT_EQ(d.mode, 2);
    EXPECT_EQ(d.merge, 100);
    EXPECT_EQ(d.consistency_param, 500);
    ASSERT_EQ(d.alternative_count, 2);
    EXPECT_STREQ(d.alternatives[0].pattern, "*-");
    ASSERT_EQ(d.alternatives[0].code_count, 2);
    EXPECT_EQ(d.alternatives[0].codes[0], 0x2A);
    EXPECT_EQ(d.alternatives[0].codes[1], 0x8254);
    EXPECT_EQ(d.alternatives[0].min_length, 2);
    EXPECT_EQ(d.alternatives[0].max_length, 9);
    // A group none of whose alternatives has a text keeps merge 0.
    EXPECT_EQ(keys[2].data[1].merge, 0);
    LsKeywordSet* sets = nullptr;
    ASSERT_EQ(ext_keyword_sets_from(&defs, keys, node_count + class_count, &sets), 0u);
    ext_FreeKeyWord(keys, node_count + class_count);
    ASSERT_EQ(sets[1].item_count, 2);
    EXPECT_STREQ(sets[1].items[0].text, "Total");
    EXPECT_EQ(sets[1].items[0].attr, 7u);
    ASSERT_EQ(sets[2].data_count, 2);
    const LsDataWord& w = sets[2].data[0];
    EXPECT_EQ(w.connect, 1u);
    EXPECT_EQ(w.cell, 1);  // the search takes the cell flag and mode on
    EXPECT_EQ(w.mode, 2);
    EXPECT_EQ(w.percent, 100);
    ASSERT_EQ(w.pattern_count, 2);
    EXPECT_EQ(w.patterns[0].length, 2);
    EXPECT_EQ(w.patterns[0].kinds[0], kLsPatternWildcard);
    EXPECT_EQ(w.patterns[0].kinds[1], 0);
    EXPECT_EQ(w.patterns[0].class_count, 1);
    EXPECT_EQ(w.patterns[0].codes[1], 0x8254);
    for (int32_t k = 0; k < node_count + class_count; ++k) {
        for (int32_t i = 0; i < sets[k].item_count; ++i) OCR_FREE(sets[k].items[i].text);
        for (int32_t i = 0; i < sets[k].data_count; ++i) {
            for (int32_t a = 0; a < sets[k].data[i].pattern_count; ++a) {
                LsDataPattern& p = sets[k].data[i].patterns[a];
                for (void* b : {static_cast<void*>(p.text), static_cast<void*>(p.kinds), static_cast<void*>(p.classes),
                                static_cast<void*>(p.codes)})
                    OCR_FREE(b);
            }
            OCR_FREE(sets[k].data[i].patterns);
        }
        OCR_FREE(sets[k].items);
        OCR_FREE(sets[k].data);
    }
    OCR_FREE(sets);
}

// The same of a meta logical structure: an item node's items, a data
// node's data records (merge from the string's text block, modes from the
// string's bits) and a class's groups with its own attribute and merge
// words.
TEST(KeywordDefinitions, AMetaStructureBecomesKeywords) {
    uint8_t kinds[1] = {1};
    uint16_t codes[1] = {'7'};
    DataCharInfo alt{const_cast<char*>("*\x89\x7e"), kinds, 1, codes, 1, 1, 8};
    MetaDataPatterns patterns{&alt, 1};
    MetaLogicalData data[1] = {{nullptr, &patterns, {}}};
    MetaLogicalItem items[1] = {{nullptr, const_cast<char*>("TOTAL due"), {}}};
    LsParams2Text text{};
    text.data_merge_param = 40;
    MetaString item_string{0x2, nullptr, nullptr, 0, items, 1, {}};
    MetaString data_string{0x5, nullptr, data, 1, nullptr, 0, {}};
    data_string.params.text = &text;
    MetaString* item_list[1] = {&item_string};
    MetaString* data_list[1] = {&data_string};
    MetaNode root{}, item{}, value{};
    item.id = 4;
    item.strings = item_list;
    item.string_count = 1;
    value.kind = 1;
    value.id = 5;
    value.strings = data_list;
    value.string_count = 1;
    MetaNode* nodes[3] = {&root, &item, &value};
    MetaClass cls{9, nullptr, {0x8, 0}, 1, data};
    MetaClass* classes[1] = {&cls};
    MetaLogicalStructure m{};
    m.root = &root;
    m.nodes = nodes;
    m.node_count = 3;
    m.classes = classes;
    m.class_count = 1;
    YOBLOCR_KEYWORD* keys = nullptr;
    int32_t node_count = 0, class_count = 0;
    ASSERT_EQ(ext_set_YOBLOCR_KEYWORD2(&m, &keys, &node_count, &class_count), 0u);
    ASSERT_EQ(node_count + class_count, 4);
    EXPECT_EQ(keys[0].item_count + keys[0].data_count, 0);
    ASSERT_EQ(keys[1].item_count, 1);
    EXPECT_STREQ(keys[1].items[0].text, "TOTAL");
    EXPECT_EQ(keys[1].items[0].vertical, 1);
    EXPECT_EQ(keys[1].items[0].node_id, 4);
    ASSERT_EQ(keys[2].data_count, 1);
    const DataExtractInfo& d = keys[2].data[0];
    EXPECT_EQ(d.merge, 40);
    EXPECT_EQ(d.cell, 1);
    EXPECT_EQ(d.mode, 1);
    EXPECT_EQ(d.node_id, 5);
    ASSERT_EQ(d.alternative_count, 1);
    EXPECT_STREQ(d.alternatives[0].pattern, "*\x89\x7e");
    EXPECT_EQ(d.alternatives[0].codes[0], 0x8256);
    EXPECT_EQ(d.alternatives[0].max_length, 8);
    ASSERT_EQ(keys[3].data_count, 1);
    EXPECT_EQ(keys[3].item_count, 0);
    EXPECT_EQ(keys[3].data[0].mode, 2);
    EXPECT_EQ(keys[3].data[0].merge, 100);
    EXPECT_EQ(keys[3].data[0].node_id, 9);
    ext_FreeKeyWord(keys, node_count + class_count);
}

// The extended layout of the same: an item takes its consistency parameter
// and lowest match rate from words 5 and 6 of its own text block and its
// verification switch from word 33 of its own match block, a data word the
// switch of its data record's match block; a missing block reads as the
// defaults (1000, 500, verification on). The plain layout keeps the
// extractor's fixed item settings.
TEST(KeywordDefinitions, TheExtendedLayoutTakesEachWordsOwnSettings) {
    uint8_t kinds[1] = {1};
    DataCharInfo alt{const_cast<char*>("*"), kinds, 1, nullptr, 0, 1, 8};
    MetaDataPatterns patterns{&alt, 1};
    LsParams2Match off{};
    off.word33 = 0;
    LsParams2Text text{};
    text.mode_rate = 900;
    text.word6 = 650;
    MetaLogicalData data[2] = {{nullptr, &patterns, {}}, {nullptr, &patterns, {}}};
    data[0].params.match = &off;
    MetaLogicalItem items[2] = {{nullptr, const_cast<char*>("TOTAL"), {}}, {nullptr, const_cast<char*>("SUM"), {}}};
    items[0].params.text = &text;
    items[0].params.match = &off;
    MetaString item_string{0x10, nullptr, nullptr, 0, items, 2, {}};
    MetaString data_string{0x8, nullptr, data, 2, nullptr, 0, {}};
    MetaString* item_list[1] = {&item_string};
    MetaString* data_list[1] = {&data_string};
    MetaNode root{}, item{}, value{};
    item.id = 4;
    item.strings = item_list;
    item.string_count = 1;
    value.kind = 1;
    value.id = 5;
    value.strings = data_list;
    value.string_count = 1;
    MetaNode* nodes[3] = {&root, &item, &value};
    MetaClass cls{9, nullptr, {0, 0}, 1, &data[1]};
    MetaClass* classes[1] = {&cls};
    MetaLogicalStructure m{};
    m.root = &root;
    m.nodes = nodes;
    m.node_count = 3;
    m.classes = classes;
    m.class_count = 1;
    YOBLOCR_KEYWORD_EX* keys = nullptr;
    int32_t node_count = 0, class_count = 0;
    ASSERT_EQ(ext_set_YOBLOCR_KEYWORD2_ex(&m, &keys, &node_count, &class_count), 0u);
    ASSERT_EQ(node_count + class_count, 4);
    ASSERT_EQ(keys[1].item_count, 2);
    const ExItemExtractInfo& own = keys[1].items[0];
    EXPECT_STREQ(own.text, "TOTAL");
    EXPECT_EQ(own.multi, 1);
    EXPECT_EQ(own.node_id, 4);
    EXPECT_EQ(own.consistency_param, 900);
    EXPECT_EQ(own.min_match_permille, 650);
    EXPECT_EQ(own.verify, 0);
    EXPECT_EQ(own.words, nullptr);
    const ExItemExtractInfo& defaults = keys[1].items[1];
    EXPECT_EQ(defaults.consistency_param, 1000);
    EXPECT_EQ(defaults.min_match_permille, 500);
    EXPECT_EQ(defaults.verify, 1);
    ASSERT_EQ(keys[2].data_count, 2);
    EXPECT_EQ(keys[2].data[0].verify, 0);
    EXPECT_EQ(keys[2].data[1].verify, 1);
    EXPECT_EQ(keys[2].data[0].mode, 2);
    EXPECT_EQ(keys[2].data[0].consistency_param, 500);
    EXPECT_EQ(keys[2].data[0].node_id, 5);
    ASSERT_EQ(keys[2].data[0].alternative_count, 1);
    EXPECT_STREQ(keys[2].data[0].alternatives[0].pattern, "*");
    ASSERT_EQ(keys[3].data_count, 1);
    EXPECT_EQ(keys[3].data[0].verify, 1);
    EXPECT_EQ(keys[3].data[0].node_id, 9);
    ext_FreeKeyWordEx(keys, node_count + class_count);
    YOBLOCR_KEYWORD* plain = nullptr;
    ASSERT_EQ(ext_set_YOBLOCR_KEYWORD2(&m, &plain, &node_count, &class_count), 0u);
    EXPECT_EQ(plain[1].items[0].consistency_param, 1000);
    EXPECT_EQ(plain[1].items[0].min_match_permille, 500);
    ext_FreeKeyWord(plain, node_count + class_count);
}

}  // namespace
