// The nested segmentation and the character text-block exports through the
// engine, on pages drawn with FreeType (DejaVu Sans) whose ink is known:
// text blocks are held against the drawn lines, the ruled line drawn under
// them against its own box.
#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/Ryouiki/tests/EngineFixture.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/base/NestedSegmentExports.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/base/tests/DrawnPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int StopAtOnce() { return 0; }
int GoOn() { return 1; }

class NestedSegment : public ryotest::EngineSuite {
protected:
    static void SetUpTestSuite() {
        ryotest::EngineSuite::SetUpTestSuite();
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
        page_ = ryotest::Embed(
            drawer.Draw({U"Every page is fed", U"through the feeder", U"and read on both"}, 12, 300, false), 40);
    }
    void TearDown() override { free_segment_result(&out_); }
    static OcrBitImage Region(int x1, int y1, int x2, int y2) {
        OcrBitImage im = page_.Image();
        im.region_start = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        im.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        return im;
    }
    static OcrBitImage Whole() { return Region(3, 2, page_.width - 1, page_.height - 1); }
    // The union of the text blocks (kind 0) of the result.
    static ocrtest::InkBox TextCover(const OcrLayoutResult& r) {
        ocrtest::InkBox cover;
        for (int i = 0; i < r.block_count; ++i)
            if (r.blocks[i].kind == 0) cover.Add(r.blocks[i].box.x1, r.blocks[i].box.y1), cover.Add(r.blocks[i].box.x2, r.blocks[i].box.y2);
        return cover;
    }
    static inline ocrtest::DrawnPage page_;
    OcrLayoutResult out_{};
};

// With the text-block flag the text blocks cover the drawn lines (3-pixel
// tolerance) and lie inside the region less its 10-pixel margin; without it
// the shrunk area itself is the one text block (byte 10 = 2), and a region
// of 20 x 50 pixels keeps its full size.
TEST_F(NestedSegment, TextBlocksOrTheAreaItself) {
    ocrtest::InkBox ink;
    for (const auto& l : page_.lines) ink.Add(l);
    ASSERT_EQ(yobl_ocr_segment3(Whole(), 4, 0, 1, GoOn, 50, &out_), 0u);
    const ocrtest::InkBox cover = TextCover(out_);
    ASSERT_FALSE(cover.empty());
    EXPECT_NEAR(cover.x1, ink.x1, 3);
    EXPECT_NEAR(cover.y1, ink.y1, 3);
    EXPECT_NEAR(cover.x2, ink.x2, 3);
    EXPECT_NEAR(cover.y2, ink.y2, 3);
    for (int i = 0; i < out_.block_count; ++i) {
        EXPECT_GE(out_.blocks[i].box.x1, 13);
        EXPECT_GE(out_.blocks[i].box.y1, 12);
        EXPECT_LE(out_.blocks[i].box.x2, page_.width - 11);
        EXPECT_LE(out_.blocks[i].box.y2, page_.height - 11);
    }
    free_segment_result(&out_);

    struct Case {
        int x1, y1, x2, y2;
        OcrBox want;
    };
    const int w = page_.width, h = page_.height;
    for (const Case& c : {Case{3, 2, w - 1, h - 1, {13, 12, static_cast<uint16_t>(w - 11), static_cast<uint16_t>(h - 11)}},
                          Case{5, 7, 24, 56, {5, 7, 24, 56}}}) {
        ASSERT_EQ(yobl_ocr_segment3(Region(c.x1, c.y1, c.x2, c.y2), 4, 1, 0, nullptr, 50, &out_), 0u);
        ASSERT_EQ(out_.block_count, 1);
        const LayoutBlock& b = out_.blocks[0];
        EXPECT_EQ(b.kind, 0);
        EXPECT_EQ(b.kind_byte, 2);
        EXPECT_EQ(std::memcmp(&b.box, &c.want, sizeof(OcrBox)), 0);
        free_segment_result(&out_);
    }
}

// A ruled line under the text comes back as a line block at its drawn place,
// and no text block reaches into it. A caller's exclusion box over the last
// line takes that line out of the text blocks. The short form gives what
// the long one gives with the mode's low byte, no callback and the limit 50.
TEST_F(NestedSegment, RuledLinesAndExclusionsStayOutOfTheText) {
    ocrtest::DrawnPage ruled = page_;
    const int y = page_.lines.back().y2 + 20;
    ruled.Fill(30, y, page_.width - 30, y + 2);
    OcrBitImage im = ruled.Image();
    ASSERT_EQ(yobl_ocr_segment3(im, 4, 0, 1, nullptr, 50, &out_), 0u);
    bool line = false;
    for (int i = 0; i < out_.block_count; ++i) {
        const LayoutBlock& b = out_.blocks[i];
        line |= b.kind == kTableFigureHorizontal && b.box.y1 == y && b.box.x1 == 30;
        if (b.kind == 0) { EXPECT_LT(b.box.y2, y); }
    }
    EXPECT_TRUE(line);

    OcrLayoutResult short_form{};
    ASSERT_EQ(yobl_ocr_segment2(im, 0x304, 0, 1, &short_form), 0u);
    ASSERT_EQ(short_form.block_count, out_.block_count);
    for (int i = 0; i < out_.block_count; ++i) {
        EXPECT_EQ(short_form.blocks[i].kind, out_.blocks[i].kind);
        EXPECT_EQ(std::memcmp(&short_form.blocks[i].box, &out_.blocks[i].box, sizeof(OcrBox)), 0);
    }
    free_segment_result(&short_form);
    free_segment_result(&out_);

    const ocrtest::InkBox& last = page_.lines.back();
    const OcrBox cover{static_cast<uint16_t>(last.x1 - 2), static_cast<uint16_t>(last.y1 - 2),
                       static_cast<uint16_t>(last.x2 + 2), static_cast<uint16_t>(last.y2 + 2)};
    OcrBitImage excluded = Whole();
    excluded.exclusions = &cover;
    excluded.exclusion_count = 1;
    ASSERT_EQ(yobl_ocr_segment3(excluded, 4, 0, 1, nullptr, 50, &out_), 0u);
    const ocrtest::InkBox text = TextCover(out_);
    ASSERT_FALSE(text.empty());
    EXPECT_LT(text.y2, last.y1);
    EXPECT_NEAR(text.y2, page_.lines[page_.lines.size() - 2].y2, 3);
}

// Depth 1 and no depth agree on a page without tables; a callback that
// stops at once gives 0 and an empty result; a blank region gives no block.
TEST_F(NestedSegment, DepthCancelAndBlank) {
    OcrLayoutResult deep{};
    ASSERT_EQ(yobl_ocr_segment3(Whole(), 4, 1, 1, nullptr, 50, &out_), 0u);
    ASSERT_EQ(yobl_ocr_segment3(Whole(), 4, 0, 1, nullptr, 50, &deep), 0u);
    EXPECT_EQ(deep.block_count, out_.block_count);
    free_segment_result(&deep);
    free_segment_result(&out_);

    ASSERT_EQ(yobl_ocr_segment3(Whole(), 4, 0, 1, StopAtOnce, 50, &out_), 0u);
    EXPECT_EQ(out_.blocks, nullptr);
    EXPECT_EQ(out_.block_count, 0);

    ASSERT_EQ(yobl_ocr_segment3(Region(0, 0, page_.width - 1, 30), 4, 0, 1, nullptr, 50, &out_), 0u);
    EXPECT_EQ(out_.block_count, 0);
}

// Bad arguments are refused with the layout check's codes, leaving nothing.
TEST_F(NestedSegment, RefusalsLeaveNothing) {
    EXPECT_EQ(yobl_ocr_segment3(Whole(), 3, 0, 1, nullptr, 50, &out_), 0x2000Au);
    EXPECT_EQ(yobl_ocr_segment3(Whole(), 4, 0, 1, nullptr, 50, nullptr), 0x20002u);
    EXPECT_EQ(yobl_ocr_segment3(Region(0, 0, page_.width - 1, page_.height), 4, 0, 1, nullptr, 50, &out_), 0x20009u);
    EXPECT_EQ(out_.blocks, nullptr);
    EXPECT_EQ(out_.block_count, 0);
}

// A framed area goes through the table extraction: it comes back as a table
// block, with the table image (the page with the table's patch) beside it.
TEST_F(NestedSegment, AFramedAreaComesBackAsATableWithItsTableImage) {
    ocrtest::DrawnPage framed = page_;
    ryotest::Frame(framed, 15, 15, framed.width - 15, framed.height - 15, 3);
    ASSERT_EQ(yobl_ocr_segment3(framed.Image(), 4, 0, 1, nullptr, 50, &out_), 0u);
    bool table = false;
    for (int i = 0; i < out_.block_count; ++i) table |= out_.blocks[i].kind == kTableFigureTable;
    EXPECT_TRUE(table);
    EXPECT_NE(out_.table, nullptr);
    free_segment_result(&out_);
}

// The characters drawn on the page as recognised records (code 'a', their
// ink boxes), with a line end after each line.
std::vector<OcrCharResult> DrawnChars(const ocrtest::DrawnPage& p) {
    std::vector<OcrCharResult> out;
    for (const auto& line : p.chars) {
        for (const ocrtest::InkBox& c : line) {
            OcrCharResult r{};
            r.candidates[0] = {'a', 100};
            r.confidence = 900;
            r.box = {static_cast<uint16_t>(c.x1), static_cast<uint16_t>(c.y1), static_cast<uint16_t>(c.x2),
                     static_cast<uint16_t>(c.y2)};
            out.push_back(r);
        }
        OcrCharResult end{};
        end.candidates[0] = {kOcrCodeLineEnd, 0};
        out.push_back(end);
    }
    return out;
}

// The characters of the region become horizontal text blocks (direction
// byte 0) covering the drawn lines; line ends and characters under an
// exclusion box stay out; the selected and the structural records get flag
// 1, the excluded ones keep the caller's flag. Both releases clear the result.
TEST_F(NestedSegment, CharacterTextBlocks) {
    std::vector<OcrCharResult> chars = DrawnChars(page_);
    std::vector<uint32_t> flags(chars.size(), 7);
    const ocrtest::InkBox& last = page_.lines.back();
    const OcrBox cover{static_cast<uint16_t>(last.x1 - 2), static_cast<uint16_t>(last.y1 - 2),
                       static_cast<uint16_t>(last.x2 + 2), static_cast<uint16_t>(last.y2 + 2)};
    OcrBitImage im = Whole();
    im.exclusions = &cover;
    im.exclusion_count = 1;
    Segment4Result result{};
    ASSERT_EQ(yobl_ocr_textblock_emf(im, chars.data(), static_cast<uint32_t>(chars.size()), 0x104, flags.data(), &result),
              0u);
    ASSERT_GT(result.block_count, 0);
    ocrtest::InkBox blocks;
    int counted = 0;
    for (int b = 0; b < result.block_count; ++b) {
        const TextBlockEntry& e = result.blocks[b];
        EXPECT_EQ(e.dir, 0);
        blocks.Add(e.x1, e.y1), blocks.Add(e.x2, e.y2);
        for (const OcrCharResult* r = e.chars; r && r->candidates[0].code != kOcrCodeBlockEnd; ++r)
            counted += r->candidates[0].code == 'a';
    }
    ocrtest::InkBox kept;
    size_t kept_chars = 0;
    for (size_t l = 0; l + 1 < page_.lines.size(); ++l) kept.Add(page_.lines[l]), kept_chars += page_.chars[l].size();
    EXPECT_NEAR(blocks.x1, kept.x1, 3);
    EXPECT_NEAR(blocks.y1, kept.y1, 3);
    EXPECT_NEAR(blocks.x2, kept.x2, 3);
    EXPECT_NEAR(blocks.y2, kept.y2, 3);
    EXPECT_EQ(counted, static_cast<int>(kept_chars));
    size_t i = 0;
    for (size_t l = 0; l < page_.chars.size(); ++l) {
        const uint32_t want = l + 1 < page_.chars.size() ? 1 : 7;
        for (size_t c = 0; c < page_.chars[l].size(); ++c, ++i) EXPECT_EQ(flags[i], want) << "line " << l;
        EXPECT_EQ(flags[i++], 1u);  // the line end
    }
    EXPECT_EQ(yobl_ocr_free_segment4_emf_result(&result), 0u);
    EXPECT_EQ(result.blocks, nullptr);
    EXPECT_EQ(result.block_count, 0);
    EXPECT_EQ(yobl_ocr_free_segment4_emf_result(nullptr), 0u);

    // The segment4 release takes such a result as well.
    ASSERT_EQ(yobl_ocr_textblock_emf(im, chars.data(), static_cast<uint32_t>(chars.size()), 4, nullptr, &result), 0u);
    ASSERT_GT(result.block_count, 0);
    EXPECT_EQ(yobl_ocr_free_segment4_result(&result), 0u);
    EXPECT_EQ(result.blocks, nullptr);
    EXPECT_EQ(result.block_count, 0);
}

TEST_F(NestedSegment, CharacterTextBlockRefusals) {
    std::vector<OcrCharResult> chars = DrawnChars(page_);
    Segment4Result result{};
    EXPECT_EQ(yobl_ocr_textblock_emf(Whole(), chars.data(), 60001, 4, nullptr, &result), 0x2000Eu);
    EXPECT_EQ(yobl_ocr_textblock_emf(Whole(), chars.data(), static_cast<uint32_t>(chars.size()), 5, nullptr, &result),
              0x2000Eu);
    EXPECT_EQ(yobl_ocr_textblock_emf(Whole(), chars.data(), static_cast<uint32_t>(chars.size()), 4, nullptr, nullptr),
              0x20002u);
    EXPECT_EQ(yobl_ocr_textblock_emf(Whole(), chars.data(), 0, 4, nullptr, &result), 0u);
    EXPECT_EQ(result.block_count, 0);
}

}  // namespace
