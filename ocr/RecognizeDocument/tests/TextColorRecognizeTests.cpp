// Text blocks of a colour page recognised through the recognition driver of
// the started engine (the dictionaries of the tree), on lines drawn in a
// face the dictionary builder never saw (DejaVu Serif, 12 points, 300 dpi):
// the block's lines and characters against the drawn truth, the per-line
// form, the direction taken from the engine, and the progress events.
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TextBlockColor.h"
#include "ocr/RecognizeDocument/tests/BlockText.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;  // half-width digits and letters

const char* const kTruth[2] = {"HELLO 2026", "COLOUR PAGE"};

int g_char_events = 0;
int32_t CountEvents(ProgressEvent* e) {
    if (e->kind == 0) ++g_char_events;
    return 1;
}

using rdtest::FreeBlockText;

class TextColorRecognize : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSerif.ttf");
        ASSERT_TRUE(drawer.ok());
        page_ = drawer.Draw({U"HELLO 2026", U"COLOUR PAGE"}, 12, 300, false);
        image_ = page_.Image();
        block_.kind = kDocBlockText;
        block_.box = {0, 0, uint16_t(page_.width - 1), uint16_t(page_.height - 1)};
    }
    void TearDown() override { FreeBlockText(block_); }

    // Checks each line's text (spaces and the line end left out), that
    // every character box lies on its drawn line within 4 pixels, and the
    // line box: the drawn line's within 4 pixels, widened by `margin`.
    void CheckLines(size_t* right, size_t* total, int margin) {
        ASSERT_EQ(block_.line_count, 2u);
        for (uint32_t l = 0; l < 2; ++l) {
            const DocLine* line = block_.lines[l];
            const ocrtest::InkBox& drawn = page_.lines[l];
            std::string read;
            for (uint32_t c = 0; c < line->char_count; ++c) {
                const DocChar* ch = line->chars[c];
                EXPECT_EQ(ch->line, line);
                EXPECT_EQ(ch->block, &block_);
                const uint16_t code = ch->result[0];
                if (code == 10 || code == kDocCodeEndOfList || code == ' ') continue;
                read += code < 0x80 ? static_cast<char>(code) : '?';
                EXPECT_GE(ch->box.y1 + 4, drawn.y1);
                EXPECT_LE(ch->box.y2, drawn.y2 + 4);
                EXPECT_GT(ch->char_size, 0.0);
            }
            std::string truth;
            for (const char* p = kTruth[l]; *p; ++p)
                if (*p != ' ') truth += *p;
            for (size_t i = 0; i < truth.size(); ++i) *right += i < read.size() && read[i] == truth[i];
            *total += truth.size();
            EXPECT_NEAR(line->box.y1, drawn.y1 - margin, 4);
            EXPECT_NEAR(line->box.y2, drawn.y2 + margin, 4);
        }
        EXPECT_EQ(block_.chars[block_.char_count - 1]->result[0], kDocCodeEndOfList);
        EXPECT_GT(block_.char_size, 0.0);
    }

    ocrtest::DrawnPage page_;
    OcrBitImage image_{};
    DocBlock block_{};
};

// The whole block in one recognition, its direction left to the engine
// (direction 2: recognition kind 2, the detected horizontal direction
// taken), with the driver's progress passed on as character events.
TEST_F(TextColorRecognize, BlockReadAsAWholeTakesTheEngineDirection) {
    DocumentOptions o{};
    o.size = sizeof o;
    o.categories = kLatin;
    o.direction = 2;
    o.progress = CountEvents;
    block_.direction = 2;
    g_char_events = 0;
    ASSERT_EQ(text_color_recognize(image_, &o, &block_, 1), 0);
    EXPECT_EQ(block_.direction, 0);
    size_t right = 0, total = 0;
    CheckLines(&right, &total, 0);
    // Held-out face: most characters read right in place (16 of 19 here;
    // O and 0 look alike to the classifier).
    EXPECT_GE(right * 4, total * 3) << right << " of " << total;
    EXPECT_GE(g_char_events, 1);
}

// A block with lines: each line's box read on its own (the category word
// with bit 0x200000, the line's direction as the recognition kind).
TEST_F(TextColorRecognize, BlockWithLinesReadLineByLine) {
    auto** lines = static_cast<DocLine**>(OCR_CALLOC(2, sizeof(DocLine*)));
    for (int l = 0; l < 2; ++l) {
        lines[l] = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
        const ocrtest::InkBox& b = page_.lines[l];
        lines[l]->block = &block_;
        lines[l]->box = {uint16_t(b.x1 - 6), uint16_t(b.y1 - 6), uint16_t(b.x2 + 6), uint16_t(b.y2 + 6)};
    }
    block_.lines = lines, block_.line_count = 2;
    DocumentOptions o{};
    o.size = sizeof o;
    o.categories = kLatin;
    ASSERT_EQ(text_color_recognize(image_, &o, &block_, 1), 0);
    size_t right = 0, total = 0;
    CheckLines(&right, &total, 6);  // a given line keeps its box
    EXPECT_GE(right * 4, total * 3) << right << " of " << total;
}

}  // namespace

namespace {

// A one-word block as the layout segmentation hands it over (direction byte
// 0 horizontal or 1 vertical), read with automatic direction: kanji of
// stacked parts with a narrow white gap between them (合, 品) are read
// whole in the segmentation's direction, not cut into two symbols of a
// column.
TEST_F(TextColorRecognize, OneWordBlockKeepsTheSegmentationsDirection) {
    struct Case {
        const char* face;
        double points;
        const char32_t* word;
        bool vertical;
        uint16_t first, second;  // Shift_JIS codes
    };
    const Case cases[] = {
        {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 10, U"合計", false, 0x8D87, 0x8C76},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12, U"品名", false, 0x9569, 0x96BC},
        {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 12, U"合計", false, 0x8D87, 0x8C76},
        {"/usr/share/fonts/truetype/sawarabi-gothic/sawarabi-gothic-medium.ttf", 10, U"品名", false, 0x9569, 0x96BC},
        {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", 12, U"合計", true, 0x8D87, 0x8C76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points) + (c.vertical ? " vertical" : ""));
        const ocrtest::PageDrawer drawer(c.face);
        if (!drawer.ok()) GTEST_SKIP() << "the training faces are not installed";
        const ocrtest::DrawnPage page = drawer.Draw({c.word}, c.points, 300, c.vertical);
        const ocrtest::InkBox& ink = page.lines[0];
        DocBlock block{};
        block.kind = kDocBlockText;
        block.direction = c.vertical ? 1 : 0;
        block.box = {uint16_t(ink.x1 - 12), uint16_t(ink.y1 - 12), uint16_t(ink.x2 + 12), uint16_t(ink.y2 + 12)};
        DocumentOptions o{};
        o.size = sizeof o;
        o.categories = 0x0201FFFF;  // kanji, kana and the rest of the table forms' categories
        o.direction = 4;
        ASSERT_EQ(text_color_recognize(page.Image(), &o, &block, 1), 0);
        std::vector<uint16_t> read;
        for (uint32_t i = 0; i < block.char_count; ++i) {
            const uint16_t code = block.chars[i]->result[0];
            if (code != 10 && code != kDocCodeEndOfList && code != ' ' && code != 0x8140) read.push_back(code);
        }
        EXPECT_EQ(read, (std::vector<uint16_t>{c.first, c.second}));
        EXPECT_EQ(block.direction, c.vertical ? 1 : 0);
        FreeBlockText(block);
    }
}

}  // namespace
