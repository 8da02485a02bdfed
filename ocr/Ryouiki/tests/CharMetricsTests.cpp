// Printed-text verdicts from character statistics, the mapping of node
// boxes to the full-resolution image, and the two recognition calls on
// drawn text through the engine with the dictionaries of the tree.
#include "ocr/Ryouiki/CharMetrics.h"
#include "ocr/Ryouiki/CharMetricsFile.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>


namespace {

CharMetricRow Row(uint32_t code, double mean, double dev, uint32_t mn, uint32_t mx, uint32_t l1, uint32_t l2,
                  uint32_t accept) {
    return {code, 0, mean, dev, mn, mx, l1, l2, accept, 0};
}

TEST(CharMetrics, VerdictFromRowsAndFromRangeBounds) {
    const std::vector<CharMetricRow> rows = {
        Row(0x0021, 503.05, 124.42, 262, 935, 545, 608, 816),
        Row(0x0030, 460.81, 64.79, 309, 751, 493, 508, 622),
        Row(0x0041, 530.32, 120.56, 326, 852, 592, 653, 809),
        Row(0x82A0, 821.25, 116.95, 550, 1316, 896, 918, 1107),
        Row(0x889F, 987.22, 217.79, 621, 1573, 1189, 1266, 1380),
        Row(0xEA8E, 1611.43, 63.61, 1500, 1697, 1662, 1673, kNoAcceptBound),
        Row(0xEA9F, 0, 0, 0, 0, kNoAcceptBound, kNoAcceptBound, kNoAcceptBound),
        Row(0xEAA1, 0, 0, 0, 0, kNoAcceptBound, kNoAcceptBound, kNoAcceptBound),
    };
    struct Case {
        uint16_t code, distance;
        int verdict;
    } const cases[] = {
        {0x0021, 816, 1},   {0x0021, 817, -1},  {0x0021, 935, -1},  {0x0021, 1000, -1}, {0x0021, 1001, 0},
        {0x0030, 622, 1},   {0x0030, 751, -1},  {0x0030, 752, 0},   // 460.81 + 4 x 64.79 = 719.97 < 751
        {0x0041, 0, 1},     {0x82A0, 1316, -1}, {0x82A0, 1317, 0},
        {0xEA8E, 1542, 1},  {0xEA8E, 1600, -1}, {0xEA8E, 1641, 0},  // no accept bound: level-2 range
        {0x005E, 978, 1},   {0x005E, 1110, -1}, {0x005E, 1111, 0},  // absent: first range
        {0xEAA1, 1200, 1},  {0xEAA1, 1300, -1}, {0xEAA1, 1301, 0},  // empty row: last range
        {0x889F, 1380, 1},  {0x9FF8, 1374, 1},  {0x9FF8, 1554, 0},  {0x9FF9, 1542, 1},
        {0xFFFF, 1250, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(char_metric_test_rows(rows.data(), rows.size(), c.code, c.distance), c.verdict)
            << std::hex << c.code << std::dec << " " << c.distance;
    // Only the low 16 bits of a row's code are searched.
    const CharMetricRow high = Row(0x10041, 530.32, 120.56, 326, 852, 592, 653, 809);
    EXPECT_EQ(char_metric_test_rows(&high, 1, 0x0041, 809), 1);
    // The engine's own table, loaded or not: a code outside the character
    // set (a 0x2E symbol code, a level-2 kanji) takes its range bounds.
    EXPECT_EQ(char_metric_test(0x2E21, 978), 1);
    EXPECT_EQ(char_metric_test(0x2E21, 1111), 0);
    EXPECT_EQ(char_metric_test(0xEA8E, 1600), -1);
}

// The statistics file: tag, row count, rows rising by their low 16 bits.
std::vector<uint8_t> MetricFile(const std::vector<CharMetricRow>& rows, uint32_t count) {
    std::vector<uint8_t> f(kCharMetricHeaderBytes, 0);
    std::memcpy(f.data(), kCharMetricFileTag, sizeof kCharMetricFileTag);
    std::memcpy(f.data() + 16, &count, 4);  // the host is little-endian, as the file
    for (const CharMetricRow& r : rows) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        f.insert(f.end(), p, p + sizeof r);
    }
    return f;
}

TEST(CharMetrics, StatisticsFileIsReadOrRefusedWhole) {
    const std::vector<CharMetricRow> rows = {Row(0x0021, 503.05, 124.42, 262, 935, 545, 608, 816),
                                             Row(0x889F, 987.22, 217.79, 621, 1573, 1189, 1266, 1380)};
    std::vector<CharMetricRow> got;
    std::vector<uint8_t> f = MetricFile(rows, 2);
    ASSERT_TRUE(char_metric_parse(f.data(), f.size(), &got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].code, 0x889Fu);
    EXPECT_DOUBLE_EQ(got[1].mean, 987.22);
    EXPECT_EQ(got[1].accept, 1380u);
    EXPECT_EQ(char_metric_test_rows(got.data(), got.size(), 0x0021, 817), -1);

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> tag = f;
    tag[0] = 'X';
    const std::vector<uint8_t> cut(f.begin(), f.end() - 1);  // all but the last byte
    std::vector<uint8_t> header_tail = f;
    header_tail[25] = 1;
    CharMetricRow reserved = rows[0];
    reserved.reserved2 = 7;
    CharMetricRow nan_mean = rows[0];
    nan_mean.mean = std::nan("");
    CharMetricRow negative = rows[0];
    negative.deviation = -124.42;
    CharMetricRow infinite = rows[0];
    infinite.deviation = HUGE_VAL;
    const std::vector<Bad> bad = {
        {"header tail set", header_tail},
        {"reserved word set", MetricFile({reserved, rows[1]}, 2)},
        {"mean not a number", MetricFile({nan_mean, rows[1]}, 2)},
        {"negative deviation", MetricFile({negative, rows[1]}, 2)},
        {"infinite deviation", MetricFile({infinite, rows[1]}, 2)},
        {"wrong tag", tag},
        {"cut short", cut},
        {"count beyond the rows", MetricFile(rows, 3)},
        {"codes falling", MetricFile({rows[1], rows[0]}, 2)},
        {"a code twice in its low 16 bits", MetricFile({rows[0], Row(0x10021, 1, 1, 1, 1, 1, 1, 1)}, 2)},
        {"header only, short", std::vector<uint8_t>(f.begin(), f.begin() + 20)},
    };
    for (const Bad& b : bad) {
        got.assign(1, CharMetricRow{});
        EXPECT_FALSE(char_metric_parse(b.bytes.data(), b.bytes.size(), &got)) << b.what;
        EXPECT_TRUE(got.empty()) << b.what;
    }
}

TEST(CharMetrics, NodeBoxesMapToTheFullImage) {
    LineGroup node{};
    node.x1 = 10, node.y1 = 20, node.x2 = 30, node.y2 = 40;
    TreeImage im;
    im.origin = 101u | 50u << 16;
    uint32_t a = 0, b = 0;
    ocr_node_region(im, &node, &a, &b);
    EXPECT_EQ(a, 10u | 20u << 16);
    EXPECT_EQ(b, 30u | 40u << 16);
    static const uint8_t full[1] = {0};
    im.full_pixels = full;
    im.scale = 2;
    ocr_node_region(im, &node, &a, &b);
    EXPECT_EQ(a, 212u | 140u << 16);  // (10 + 96) x 2, (20 + 50) x 2
    EXPECT_EQ(b, 252u | 180u << 16);
    im.scale = 0;  // no scale: the working image
    ocr_node_region(im, &node, &a, &b);
    EXPECT_EQ(a, 10u | 20u << 16);
}

class CharMetricsEngine : public ocrtest::StartedEngine {
protected:
    // "AB" drawn at 12 points, 300 dpi, as the working image.
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"AB"}, 12, 300, false);
        image_.resolution = 300;
        image_.row_bytes = page_.row_bytes;
        image_.height = page_.height;
        image_.pixels = page_.bits.data();
        image_.far_corner = static_cast<uint32_t>(page_.width - 1) | static_cast<uint32_t>(page_.height - 1) << 16;
    }
    ocrtest::DrawnPage page_;
    TreeImage image_;
};

bool IsA(uint16_t code) { return code == 'A' || code == 0x8260; }
bool IsB(uint16_t code) { return code == 'B' || code == 0x8261; }

TEST_F(CharMetricsEngine, OneNodeIsReadAsOneCharacter) {
    const ocrtest::InkBox& a = page_.chars[0][0];
    LineGroup node{};
    node.x1 = static_cast<uint16_t>(a.x1 - 2), node.y1 = static_cast<uint16_t>(a.y1 - 2);
    node.x2 = static_cast<uint16_t>(a.x2 + 2), node.y2 = static_cast<uint16_t>(a.y2 + 2);
    OcrCandidate cands[10] = {};
    ASSERT_EQ(ocr_node_char(image_, &node, cands), 0);
    EXPECT_TRUE(IsA(cands[0].code)) << std::hex << cands[0].code;
    EXPECT_GT(cands[1].distance, 0);
    EXPECT_LE(cands[0].distance, cands[1].distance);
    // The statistics of the tree's build judge the first candidate: a letter
    // of a training face drawn at a size the statistics were made at.
    EXPECT_EQ(char_metric_test(cands[0].code, cands[0].distance), 1) << cands[0].distance;
}

// The engine's table is the build's statistics file: rows for the letters,
// digits, kana and kanji of the character set, rising by code, most of them
// with an acceptance bound inside their figures.
TEST_F(CharMetricsEngine, TheBuildsStatisticsAreTheEnginesTable) {
    size_t count = 0;
    const CharMetricRow* rows = char_metric_table(&count);
    ASSERT_NE(rows, nullptr);
    ASSERT_GT(count, 3000u);
    size_t usable = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) { EXPECT_LT(rows[i - 1].code & 0xFFFF, rows[i].code & 0xFFFF); }
        const CharMetricRow& r = rows[i];
        if (r.accept == kNoAcceptBound || r.mean < 0.01 || r.deviation < 0.01) continue;
        ++usable;
        EXPECT_LE(r.minimum, r.level1) << std::hex << r.code;
        EXPECT_LE(r.level1, r.level2) << std::hex << r.code;
        EXPECT_LE(r.level2, r.accept) << std::hex << r.code;
        EXPECT_LE(r.accept, r.maximum) << std::hex << r.code;
    }
    EXPECT_GT(usable, count * 9 / 10);
    // Every code the classifier knows has its row, an empty one where no
    // drawing of it was read right.
    const DictionarySet& dict = engine_dictionary_set();
    ASSERT_GT(dict.code_count, 3000u);
    size_t missing = 0;
    for (uint32_t i = 0; i < dict.code_count; ++i) {
        const uint16_t code = dict.code_list[i];
        missing += !std::binary_search(rows, rows + count, code, [](auto a, auto b) {
            const auto key = [](const auto& v) -> uint32_t {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, CharMetricRow>) return v.code & 0xFFFF;
                else return v;
            };
            return key(a) < key(b);
        });
    }
    EXPECT_EQ(missing, 0u) << "of " << dict.code_count;
    for (uint16_t code : {0x0041, 0x0030, 0x82A0, 0x889F}) {  // A, 0, hiragana a, the first level-1 kanji
        const CharMetricRow* end = rows + count;
        const CharMetricRow* r = std::find_if(rows, end, [&](const CharMetricRow& x) { return x.code == code; });
        ASSERT_NE(r, end) << std::hex << code;
        EXPECT_NE(r->accept, kNoAcceptBound) << std::hex << code;
        EXPECT_EQ(char_metric_test(code, static_cast<uint16_t>(r->accept)), 1);
        EXPECT_NE(char_metric_test(code, static_cast<uint16_t>(r->accept + 1)), 1);
    }
}

TEST_F(CharMetricsEngine, OneNodeIsReadAsARegion) {
    LineGroup node{};
    node.x1 = 0, node.y1 = 0;
    node.x2 = static_cast<uint16_t>(page_.width - 1), node.y2 = static_cast<uint16_t>(page_.height - 1);
    OcrCharResult* chars = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(ocr_region_text(image_, &node, &chars, &count), 0);
    ASSERT_NE(chars, nullptr);
    std::vector<uint16_t> codes;
    for (uint32_t i = 0; i < count; ++i) {
        const OcrCandidate& c = chars[i].candidates[0];
        if (c.code == kOcrCodeEnd || c.code < 0x20 || c.code == kOcrCodeSpaceHalf) continue;
        codes.push_back(c.code);
    }
    OCR_FREE(chars);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_TRUE(IsA(codes[0])) << std::hex << codes[0];
    EXPECT_TRUE(IsB(codes[1])) << std::hex << codes[1];
}

// The Shift_JIS code of a character (0 when CP932 has none).
uint16_t SjisOf(char32_t u) {
    iconv_t cd = iconv_open("CP932", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[4], out[4];
    std::memcpy(in, &u, 4);
    char *ip = in, *op = out;
    size_t il = 4, ol = 4;
    uint16_t code = 0;
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1))
        code = ol == 3 ? static_cast<uint8_t>(out[0]) : static_cast<uint16_t>(static_cast<uint8_t>(out[0]) << 8 | static_cast<uint8_t>(out[1]));
    iconv_close(cd);
    return code;
}

// Verdicts counted: with the engine's table and with the range bounds alone.
struct VerdictShares {
    int read = 0, right = 0, accepted = 0, rejected = 0, bound_accepted = 0, bound_rejected = 0;
    void Add(const OcrCandidate& c) {
        const int v = char_metric_test(c.code, c.distance), b = char_metric_test_rows(nullptr, 0, c.code, c.distance);
        accepted += v == 1, rejected += v == 0, bound_accepted += b == 1, bound_rejected += b == 0;
    }
};

TreeImage WorkingImage(const ocrtest::DrawnPage& page) {
    TreeImage im;
    im.resolution = page.dpi, im.row_bytes = page.row_bytes, im.height = page.height, im.pixels = page.bits.data();
    return im;
}

LineGroup NodeAround(int x1, int y1, int x2, int y2) {
    LineGroup node{};
    node.x1 = static_cast<uint16_t>(x1 - 2), node.y1 = static_cast<uint16_t>(y1 - 2);
    node.x2 = static_cast<uint16_t>(x2 + 2), node.y2 = static_cast<uint16_t>(y2 + 2);
    return node;
}

// Every character of the lines drawn in the face, read as one node; the
// verdicts of those read right (either width of a Latin form).
VerdictShares JudgeHeldOut(const std::string& face, const std::vector<std::u32string>& lines, double points) {
    VerdictShares s;
    const ocrtest::PageDrawer drawer(face);
    EXPECT_TRUE(drawer.ok()) << face;
    const ocrtest::DrawnPage page = drawer.Draw(lines, points, 300, false);
    const TreeImage im = WorkingImage(page);
    for (size_t l = 0; l < lines.size(); ++l) {
        std::u32string drawn;
        for (char32_t c : lines[l])
            if (c != U' ') drawn += c;
        for (size_t i = 0; i < page.chars[l].size() && i < drawn.size(); ++i) {
            const ocrtest::InkBox& b = page.chars[l][i];
            const LineGroup node = NodeAround(b.x1, b.y1, b.x2, b.y2);
            OcrCandidate cands[10] = {};
            if (ocr_node_char(im, &node, cands) != 0) continue;
            ++s.read;
            const char32_t u = drawn[i];
            const uint16_t truth = SjisOf(u);
            const uint16_t wide = u >= 0x21 && u <= 0x7E ? SjisOf(u - 0x21 + 0xFF01) : 0;
            if (cands[0].code != truth && (wide == 0 || cands[0].code != wide)) continue;
            ++s.right;
            s.Add(cands[0]);
        }
    }
    return s;
}

// Faces the statistics never saw (DejaVu Serif for Latin, VL Gothic for
// Japanese) at 10 and 12 points, 300 dpi. Of the characters read right, the
// statistics accept at least as many as the range bounds alone and reject
// no more. Measured with the tree's dictionaries: DejaVu Serif 83% accepted
// and 3% rejected (range bounds alone: 64% and 25%); VL Gothic 55% and 37%
// (range bounds 39% and 55%): its hiragana are read right but at distances
// far beyond those of every training face.
TEST_F(CharMetricsEngine, HeldOutFacesAreJudgedPrintedText) {
    const std::vector<std::u32string> latin = {U"The quick brown fox jumps over", U"the lazy dog 0123456789",
                                               U"PACKING MY BOX WITH FIVE DOZEN"};
    const std::vector<std::u32string> japanese = {U"日本語の文章を書いて読みやすさを確かめます",
                                                  U"請求書の金額は三十日以内にお支払いください",
                                                  U"カタカナとひらがなと漢字"};
    for (double points : {10.0, 12.0}) {
        const VerdictShares l = JudgeHeldOut(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf", latin, points);
        const VerdictShares j = JudgeHeldOut(KORVANE_HELD_OUT_JAPANESE_FACE, japanese, points);
        for (const VerdictShares* s : {&l, &j}) {
            ASSERT_GT(s->right, s->read / 2) << points;
            EXPECT_GE(s->accepted, s->bound_accepted) << points << " pt";
            EXPECT_LE(s->rejected, s->bound_rejected) << points << " pt";
        }
        EXPECT_GE(l.accepted * 10, l.right * 7) << points << " pt: " << l.accepted << " of " << l.right;
        EXPECT_LE(l.rejected * 10, l.right) << points << " pt: " << l.rejected << " of " << l.right;
        EXPECT_GE(j.accepted * 10, j.right * 4) << points << " pt: " << j.accepted << " of " << j.right;
    }
}

// Clouds of specks (dirt, a screened tint) read as one node: the
// statistics judge none of them printed text, whatever the classifier
// calls them.
TEST_F(CharMetricsEngine, SpeckCloudsAreNotPrintedText) {
    int read = 0;
    for (int dpi : {200, 300})
        for (int specks : {12, 30, 60}) {
            ocrtest::DrawnPage page;
            page.dpi = dpi;
            page.width = 256, page.height = 256, page.row_bytes = 256 / 8;
            page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
            const int u = dpi / 5;  // about 5 mm
            uint32_t r = static_cast<uint32_t>(dpi * 1000 + specks);
            for (int k = 0; k < specks; ++k) {
                r = r * 1103515245u + 12345u;
                const int x = 20 + static_cast<int>(r >> 16) % u;
                r = r * 1103515245u + 12345u;
                const int y = 20 + static_cast<int>(r >> 16) % u;
                page.Fill(x, y, x + 2, y + 2);
            }
            const TreeImage im = WorkingImage(page);
            const LineGroup node = NodeAround(20, 20, 22 + u, 22 + u);
            OcrCandidate cands[10] = {};
            if (ocr_node_char(im, &node, cands) != 0) continue;
            ++read;
            EXPECT_NE(char_metric_test(cands[0].code, cands[0].distance), 1)
                << dpi << " dpi, " << specks << " specks: " << std::hex << cands[0].code << std::dec << " at "
                << cands[0].distance;
        }
    EXPECT_GT(read, 0);
}

}  // namespace
