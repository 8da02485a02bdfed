// Text blocks of colour pages: lines and characters from recognition
// results, blocks from region records, and the flow's progress events.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TextBlockColor.h"
#include "ocr/RecognizeDocument/tests/BlockText.h"
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/Ryouiki/SegmentationVariant.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/module/Module.h"

namespace {

// Results of a code string: one box 20 wide per character, 'n' a line end,
// 'e' the end record.
std::vector<OcrCharResult> Results(const char* codes) {
    std::vector<OcrCharResult> r;
    int x = 0;
    for (const char* p = codes; *p; ++p) {
        OcrCharResult c{};
        c.candidates[0].code = *p == 'n' ? 10 : *p == 'e' ? kDocCodeEndOfList : static_cast<uint16_t>(*p);
        if (*p != 'n' && *p != 'e') {
            c.box = {static_cast<uint16_t>(x), 30, static_cast<uint16_t>(x + 15), 59};
            c.second_box = c.box;
        }
        c.confidence = 999;
        x += 20;
        r.push_back(c);
    }
    return r;
}

using rdtest::FreeBlockText;

void FreeBlocks(DocNode& node) {
    for (uint32_t b = 0; b < node.block_count; ++b) {
        FreeBlockText(*node.blocks[b]);
        OCR_FREE(node.blocks[b]);
    }
    OCR_FREE(node.blocks);
    node.blocks = nullptr;
    node.block_count = 0;
}

TEST(TextBlockColor, LinesFromResults) {
    struct Case {
        const char* codes;
        std::vector<int> line_sizes;  // characters per line, terminators included
        uint16_t last_code;
    };
    const Case cases[] = {
        {"abne", {3}, kDocCodeEndOfList},        // an end record right after a break makes no line
        {"abncd", {3, 2}, 'd'},                  // results ending without a break still form a last line
        {"abnncd", {3, 2}, 'd'},                 // two breaks in a row make no empty line
        {"abcn", {4}, kDocCodeEndOfList},        // the last line end becomes the end mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        const std::vector<OcrCharResult> r = Results(c.codes);
        DocBlock block{};
        block.box = {0, 0, 400, 100};
        ASSERT_EQ(build_block_text(static_cast<int>(r.size()), r.data(), &block, 2), 0);
        std::vector<int> sizes;
        for (uint32_t l = 0; l < block.line_count; ++l) sizes.push_back(static_cast<int>(block.lines[l]->char_count));
        EXPECT_EQ(sizes, c.line_sizes);
        EXPECT_EQ(block.chars[block.char_count - 1]->result[0], c.last_code);
        // Boxes divided by the scale; the line box is the union of its characters.
        EXPECT_EQ(block.chars[1]->box.x1, 10);
        EXPECT_EQ(block.chars[1]->box.x2, 18);  // (35 + 1) / 2
        EXPECT_EQ(block.lines[0]->box.x1, 0);
        EXPECT_EQ(block.lines[0]->box.y1, 15);
        EXPECT_EQ(block.chars[0]->line, block.lines[0]);
        EXPECT_DOUBLE_EQ(block.chars[0]->char_size, 15.0);  // (59 - 30 + 1) / 2
        FreeBlockText(block);
    }
    DocBlock empty{};
    empty.char_count = 3;
    ASSERT_EQ(build_block_text(0, nullptr, &empty, 1), 0);
    EXPECT_EQ(empty.char_count, 0u);
    EXPECT_EQ(empty.line_count, 0u);
}

TEST(TextBlockColor, BlocksFromRegionRecords) {
    RegionLineRecord lines[2] = {{10, 10, 90, 20, 0, 0}, {10, 30, 90, 40, 0, 0}};
    RegionRecord recs[2] = {};
    recs[0].kind = 0, recs[0].x1 = 10, recs[0].y1 = 10, recs[0].x2 = 90, recs[0].y2 = 40, recs[0].direction = 0;
    recs[0].line_count = 2, recs[0].lines = lines;
    recs[1].kind = 0;  // an empty box stays empty
    DocNode node{};
    ASSERT_EQ(append_text_blocks(&node, recs, 2u << 16, 8, 100), 1);
    ASSERT_EQ(node.block_count, 2u);
    EXPECT_EQ(node.blocks[0]->box.x1, 18);
    EXPECT_EQ(node.blocks[0]->box.y2, 140);
    ASSERT_EQ(node.blocks[0]->line_count, 2u);
    EXPECT_EQ(node.blocks[0]->lines[1]->box.y1, 130);
    EXPECT_EQ(node.blocks[1]->box.x2, 0);
    FreeBlocks(node);
}

std::vector<ProgressEvent> g_events;
int g_answer = 1;
int32_t Record(ProgressEvent* e) {
    g_events.push_back(*e);
    if (e->kind == 0 && e->count) { EXPECT_EQ(static_cast<DocChar*>(e->data)[0].result[0], 'a'); }
    return g_answer;
}

TEST(TextBlockColor, ProgressEventsAndStop) {
    DocumentOptions o{};
    o.size = sizeof o;
    DocNode node{};
    // No callback: never a stop.
    EXPECT_EQ(notify_progress(&o, &node), 0);
    EXPECT_EQ(forward_ocr_progress(0, nullptr), 1);
    o.progress = Record;
    g_events.clear();
    g_answer = 1;
    EXPECT_EQ(notify_progress(&o, &node), 0);
    EXPECT_EQ(notify_progress_kind2(&o, &node), 0);
    EXPECT_EQ(notify_char_results(&o, nullptr, 0), 0);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].kind, 1u);
    EXPECT_EQ(g_events[0].node, &node);
    EXPECT_EQ(g_events[1].kind, 2u);
    EXPECT_EQ(g_events[2].kind, 0u);
    g_answer = 0;  // the flow asks to stop
    EXPECT_EQ(notify_progress(&o, &node), 1);
}

}  // namespace

namespace {

// A 1-bit page of character-like blobs in rows, inside a cell's frame.
struct BlobPage {
    int w = 640, h = 400, rb = 80;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(rb) * h, 0);
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] |= 0x80 >> (x % 8);
    }
    OcrBitImage Page() {
        return OcrBitImage{300u | static_cast<uint32_t>(rb) << 16, static_cast<uint32_t>(h), bits.data(), 0, 0,
                           nullptr, 0};
    }
    // A character-like blob: a stem, a bar along its top and a right stem,
    // `width` pixels wide.
    void Arch(int x, int top, int bottom, int width) {
        Fill(x, top, x + 3, bottom), Fill(x, top, x + width - 1, top + 3), Fill(x + width - 4, top, x + width - 1, bottom);
    }
    // Three rows of 18 character-like blobs (in groups of five), rows 80 to 229.
    void TextRows() {
        for (int line = 0; line < 3; ++line)
            for (int c = 0; c < 18; ++c) {
                const int x = 60 + c * 28 + (c / 5) * 10, y = 80 + line * 60;
                Arch(x, y, y + 29, 20);
            }
    }
    // Segments the region x1, y1 to x2, y2 of the page into text blocks and
    // hands back the box of the one block it must give.
    testing::AssertionResult OneTextBlock(int x1, int y1, int x2, int y2, OcrBox* box) {
        OcrBitImage page = Page();
        DocNode node{};
        node.box = {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                    static_cast<uint16_t>(y2)};
        DocumentOptions o{};
        o.size = sizeof o;
        TextBlockRequest q{&page, &o, &node, 0, 0, 0};
        const int r = segment_text_blocks_color(q);
        const uint32_t blocks = node.block_count;
        if (r == 0 && blocks == 1) *box = node.blocks[0]->box;
        FreeBlocks(node);
        if (r != 0) return testing::AssertionFailure() << "segmentation gave " << r;
        if (blocks != 1) return testing::AssertionFailure() << blocks << " blocks";
        return testing::AssertionSuccess();
    }
};

TEST(TextBlockColor, SegmentsAnEmptyRegionToNoBlock) {
    BlobPage p;
    OcrBitImage page = p.Page();
    DocNode node{};
    node.box = {0, 0, 639, 399};
    DocumentOptions o{};
    o.size = sizeof o;
    TextBlockRequest q{&page, &o, &node, 0, 0, 0};
    EXPECT_EQ(segment_text_blocks_color(q), 0x40008);
    EXPECT_EQ(node.block_count, 0u);
    // A cell whose window holds only its frame lines: once they are erased
    // nothing is left to segment.
    p.Fill(100, 100, 500, 102), p.Fill(100, 297, 500, 299), p.Fill(100, 100, 102, 299), p.Fill(498, 100, 500, 299);
    DocRuledLine l{}, t{}, r{}, b{};
    t.box = {100, 100, 500, 102}, b.box = {100, 297, 500, 299}, l.box = {100, 100, 102, 299}, r.box = {498, 100, 500, 299};
    DocBlock table{};
    DocNode cell{};
    cell.owner = &table;
    cell.box = {103, 103, 497, 296};
    cell.border_left = &l, cell.border_top = &t, cell.border_right = &r, cell.border_bottom = &b;
    TextBlockRequest cq{&page, &o, &cell, 1, 0, 0};
    EXPECT_EQ(segment_text_blocks_color(cq), 0x40008);
    EXPECT_EQ(cell.block_count, 0u);
}

}  // namespace

namespace {

TEST(TextBlockColor, SegmentsRowsOfCharactersIntoATextBlock) {
    ASSERT_EQ(global_data_init(), 1);
    BlobPage p;
    p.TextRows();
    OcrBitImage page = p.Page();
    DocNode node{};
    node.box = {0, 0, 639, 399};
    DocumentOptions o{};
    o.size = sizeof o;
    TextBlockRequest q{&page, &o, &node, 0, 0, 0};
    ASSERT_EQ(segment_text_blocks_color(q), 0);
    ASSERT_GE(node.block_count, 1u);
    // The blocks cover the drawn rows, in page coordinates.
    int lo = 1 << 20, hi = -1;
    for (uint32_t b = 0; b < node.block_count; ++b) {
        EXPECT_EQ(node.blocks[b]->node, &node);
        lo = std::min<int>(lo, node.blocks[b]->box.y1);
        hi = std::max<int>(hi, node.blocks[b]->box.y2);
    }
    EXPECT_NEAR(lo, 80, 4);
    EXPECT_NEAR(hi, 229, 4);
    FreeBlocks(node);
}

}  // namespace

namespace {

// A sum of seven digits with two commas between them, as a 12-point face
// draws it at 300 dpi: each comma is one piece 8 pixels wide whose tail
// reaches 7 pixels below the digits' bottom. The text block holds the
// whole of the commas, not only the part beside the digits.
TEST(TextBlockColor, ACommaTailBelowTheDigitsStaysInTheBlock) {
    ASSERT_EQ(global_data_init(), 1);
    BlobPage p;
    const int ox = 100, oy = 100;
    for (const int x : {19, 94, 119, 169, 194}) p.Arch(ox + x, oy + 17, oy + 52, 19);
    for (const int x : {73, 223}) p.Fill(ox + x, oy + 16, ox + x + 10, oy + 51);
    for (const int x : {45, 145}) p.Fill(ox + x, oy + 47, ox + x + 7, oy + 52), p.Fill(ox + x + 3, oy + 53, ox + x + 6, oy + 59);
    OcrBox box{};
    ASSERT_TRUE(p.OneTextBlock(ox, oy, ox + 479, oy + 87, &box));
    EXPECT_EQ(box.x1, ox + 19);
    EXPECT_EQ(box.y1, oy + 16);
    EXPECT_EQ(box.x2, ox + 233);
    EXPECT_EQ(box.y2, oy + 59);
}

}  // namespace

namespace {

// A sum "1,185" as IPA Gothic draws it at 10 points, 300 dpi: the first 1 is
// 8 pixels wide (a stem and its flag), the comma after it links to neither
// digit, and 34 pixels lie between the first 1 and the next. The 1 and the
// comma stay in the sum's text block instead of being dropped with lines of
// their own; a piece as narrow standing off the row, and a speck at the
// digits' top after the sum (small across the row as well, and off the
// digits' bottom and centre, so the line linking leaves it), stay out.
TEST(TextBlockColor, ANarrowLeadingDigitBeforeACommaStaysInTheSumsBlock) {
    ASSERT_EQ(global_data_init(), 1);
    BlobPage p;
    const int ox = 100, oy = 100;
    for (const int x : {18, 60}) p.Fill(ox + x + 5, oy + 12, ox + x + 7, oy + 41), p.Fill(ox + x, oy + 17, ox + x + 5, oy + 19);
    p.Fill(ox + 37, oy + 37, ox + 43, oy + 42), p.Fill(ox + 39, oy + 43, ox + 41, oy + 48);
    for (const int x : {77, 97}) p.Arch(ox + x, oy + 12, oy + 42, 19);
    // A speck after the sum, and a narrow mark well below the sum's row.
    p.Fill(ox + 126, oy + 13, ox + 130, oy + 17);
    p.Fill(ox + 200, oy + 140, ox + 207, oy + 170);
    OcrBox box{};
    ASSERT_TRUE(p.OneTextBlock(ox, oy, ox + 479, oy + 199, &box));
    EXPECT_EQ(box.x1, ox + 18);
    EXPECT_EQ(box.y1, oy + 12);
    EXPECT_EQ(box.x2, ox + 115);
    EXPECT_EQ(box.y2, oy + 48);
}

}  // namespace

namespace {

// A 400 dpi page with three rows of character-like blobs at the top and a
// field of dots (a screened photograph) below them: far more than 37500
// components.
struct BusyPage {
    int w, h, rb;
    std::vector<uint8_t> bits;
    BusyPage(int width, int height) : w(width), h(height), rb(width / 8), bits(static_cast<size_t>(rb) * height, 0) {}
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] |= 0x80 >> (x % 8);
    }
    void Text(int x0, int y0) {
        for (int line = 0; line < 3; ++line)
            for (int c = 0; c < 18; ++c) {
                const int x = x0 + c * 36 + (c / 5) * 14, y = y0 + line * 80;
                Fill(x, y, x + 4, y + 39), Fill(x, y, x + 25, y + 4), Fill(x + 21, y, x + 25, y + 39);
            }
    }
    void Dots(int x1, int y1, int x2, int y2, int step) {
        for (int y = y1; y <= y2; y += step)
            for (int x = x1; x <= x2; x += step) Fill(x, y, x + 1, y + 1);
    }
    OcrBitImage Page(int dpi) {
        return OcrBitImage{static_cast<uint32_t>(dpi) | static_cast<uint32_t>(rb) << 16, static_cast<uint32_t>(h),
                           bits.data(), 0, 0, nullptr, 0};
    }
};

TEST(TextBlockColor, BusyPagesHaveTheirPhotosHandledBeforeLabelling) {
    struct Case {
        int w, h, dpi;
        bool photo_block;  // the dot field, painted black, comes back as one region
    };
    const Case cases[] = {
        {6400, 1800, 400, true},   // wide window: photo areas painted black first
        {1600, 1800, 400, false},  // small window: labelled within the 16-bit limit
        {6400, 1800, 300, false},  // under 400 dpi without exclusions: plain labelling
    };
    ASSERT_EQ(global_data_init(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.dpi);
        BusyPage p(c.w, c.h);
        p.Text(100, 60);
        p.Dots(100, 400, c.w - 100, c.h - 100, c.w > 2000 ? 4 : 6);  // the small one stays under 65535
        OcrBitImage page = p.Page(c.dpi);
        DocNode node{};
        node.box = {0, 0, uint16_t(c.w - 1), uint16_t(c.h - 1)};
        DocumentOptions o{};
        o.size = sizeof o;
        TextBlockRequest q{&page, &o, &node, 0, 0, 0};
        ASSERT_EQ(segment_text_blocks_color(q), 0);
        ASSERT_EQ(node.block_count, c.photo_block ? 2u : 1u);
        // The text rows are found either way.
        const OcrBox& text = node.blocks[0]->box;
        EXPECT_NEAR(text.x1, 100, 4);
        EXPECT_NEAR(text.y1, 60, 4);
        EXPECT_NEAR(text.y2, 259, 4);
        if (c.photo_block) {
            const OcrBox& photo = node.blocks[1]->box;
            EXPECT_NEAR(photo.x1, 100, 4);
            EXPECT_NEAR(photo.y1, 400, 4);
            EXPECT_NEAR(photo.x2, c.w - 100, 4);
            EXPECT_NEAR(photo.y2, c.h - 100, 4);
        }
        FreeBlocks(node);
    }
}

// The segmentation switches of a region request: modes 4 and 5 segment as 2
// with the variant switch, and the row extraction follows bit 0x200, the
// frame-line flag and the two engine parameters.
TEST(TextBlockColor, SegmentationSwitchesFromTheOptions) {
    struct Case {
        uint8_t direction;
        uint32_t flags;
        int frame_lines;
        const char *by_tb, *force;
        int mode, variant, row_extraction;
        uint32_t passed_flags;
    };
    const Case cases[] = {
        {0x03, 0x000, 1, nullptr, nullptr, 3, -1, 0, 0},
        {0x14, 0x210, 1, nullptr, nullptr, 2, 0, 1, 0x210},  // only the low four bits select the mode
        {0x05, 0x201, 1, nullptr, nullptr, 2, 1, 1, 0x200},
        {0x05, 0x200, 0, nullptr, nullptr, 2, 1, 0, 0x200},
        {0x02, 0x200, 1, "true", nullptr, 2, -1, 0, 0x200},
        {0x02, 0x000, 0, nullptr, "TRUE", 2, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.direction) << " " << c.flags);
        engine_param_set("TextColorByTB", c.by_tb);
        engine_param_set("ForceRowExtractWhenTB", c.force);
        DocumentOptions o{};
        o.direction = c.direction;
        o.flags = c.flags;
        const TextBlockSegmentSwitches sw = text_block_segment_switches(o, c.frame_lines);
        EXPECT_EQ(sw.mode, c.mode);
        EXPECT_EQ(sw.variant, c.variant);
        EXPECT_EQ(sw.row_extraction, c.row_extraction);
        EXPECT_EQ(sw.flags, c.passed_flags);
    }
    engine_param_reset_all();
    // A mode-5 request sets the process-wide switch before segmenting.
    BlobPage p;
    OcrBitImage page = p.Page();
    DocNode node{};
    node.box = {0, 0, 639, 399};
    p.Fill(100, 100, 120, 130);
    DocumentOptions o{};
    o.size = sizeof o;
    o.direction = 5;
    TextBlockRequest q{&page, &o, &node, 0, 0, 0};
    // The switch holds for that segmentation only: later requests find it
    // as it was before.
    segmentation_variant_set(-1);
    segment_text_blocks_color(q);
    EXPECT_EQ(segmentation_variant(), -1);
    FreeBlocks(node);
}

// Handwriting blocks through a recogniser that reads only the top band of
// the page: a line it answers gets its characters; the first line it
// answers with nothing ends the step with 0, so the lines after it are not
// asked; a block without lines answered with nothing stays empty.
TEST(TextBlockColor, AnEmptyHandwritingAnswerEndsTheStep) {
    ASSERT_EQ(global_data_init(), 1);
    plat::HMODULE lib = plat::LoadLibraryA(KORVANE_RECOGNIZEDOC_DOUBLES_DIR "/Q9cufoil.so");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(handwriting_bind(), 1);
    std::vector<uint8_t> bits(80 * 400, 0);
    OcrBitImage page{300 | 80u << 16, 400, bits.data(), 0, 639 | 399u << 16, nullptr, 0};
    DocBlock block{};
    block.kind = kDocBlockHand;
    block.box = {0, 0, 639, 399};
    const OcrBox boxes[3] = {{10, 10, 300, 40}, {10, 150, 300, 180}, {10, 50, 300, 80}};
    block.lines = static_cast<DocLine**>(OCR_CALLOC(3, sizeof(DocLine*)));
    for (const OcrBox& b : boxes) {
        auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
        line->block = &block;
        line->box = b;
        block.lines[block.line_count++] = line;
    }
    ASSERT_EQ(text_color_recognize(page, nullptr, &block, 1), 0);
    EXPECT_EQ(block.lines[0]->char_count, 3u);  // two characters and the end record
    EXPECT_EQ(block.lines[1]->char_count, 0u);
    EXPECT_EQ(block.lines[2]->char_count, 0u);  // not asked after the empty answer
    ASSERT_EQ(block.char_count, 3u);            // what the first line got stays with the block
    EXPECT_EQ(block.chars[0]->result[0], 0x3042);
    EXPECT_EQ(block.chars[2]->result[0], kDocCodeEndOfList);
    FreeBlockText(block);
    DocBlock lower{};
    lower.kind = kDocBlockHand;
    lower.box = {0, 200, 639, 399};
    EXPECT_EQ(text_color_recognize(page, nullptr, &lower, 1), 0);
    EXPECT_EQ(lower.char_count, 0u);
    EXPECT_EQ(lower.line_count, 0u);
    handwriting_end();
    plat::FreeLibrary(lib);
}

}  // namespace

namespace {

// Excluded rectangles are cleared before labelling, also where they reach
// into the region from outside it: only the rows outside them are found.
TEST(TextBlockColor, ExcludedRectanglesAreLeftOut) {
    ASSERT_EQ(global_data_init(), 1);
    BlobPage p;
    p.TextRows();
    // The first box covers the first two rows and runs past the region's
    // top edge; the second lies wholly outside the region.
    const OcrBox excluded[2] = {{50, 0, 600, 175}, {0, 390, 10, 399}};
    OcrBitImage page = p.Page();
    page.exclusions = excluded;
    page.exclusion_count = 2;
    DocNode node{};
    node.box = {0, 40, 639, 380};
    DocumentOptions o{};
    o.size = sizeof o;
    TextBlockRequest q{&page, &o, &node, 0, 0, 0};
    ASSERT_EQ(segment_text_blocks_color(q), 0);
    ASSERT_GE(node.block_count, 1u);
    for (uint32_t b = 0; b < node.block_count; ++b) {
        EXPECT_GE(node.blocks[b]->box.y1, 196) << b;  // only the third row
        EXPECT_LE(node.blocks[b]->box.y2, 233) << b;
    }
    // The page itself is untouched.
    EXPECT_NE(p.bits[static_cast<size_t>(80) * p.rb + 60 / 8], 0);
    FreeBlocks(node);
}

}  // namespace
