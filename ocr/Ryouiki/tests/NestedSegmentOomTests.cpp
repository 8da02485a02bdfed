// The out-of-memory paths of the nested segmentation and of the text blocks
// of recognised characters, beside the allocator stand-in that fails one
// chosen allocation: every failing run reports out of memory (the drivers'
// 0x10001 passed on, or 0x20001), leaves the result empty and leaks nothing
// (the sanitizer's leak check).
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/Ryouiki/tests/LineFixtures.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/NestedSegmentExports.h"
#include "ocr/base/ResultFree.h"
#include "ocr/kkcall/Segment4Result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NestedSegmentOutOfMemory : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
        ASSERT_EQ(global_data_init(), 1);
        const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR "/DejaVuSans.ttf"));
        ASSERT_TRUE(drawer.ok());
        page_ = ryotest::Embed(drawer.Draw({U"Nested text", U"in two lines"}, 10, 300, false), 120);
        page_.Fill(60, page_.height - 80, page_.width - 60, page_.height - 78);
    }
    ocrtest::DrawnPage page_;
};

// Tables, figures and the area as its text block (the text-block run needs
// the dictionaries of a started engine, which this program does not start).
TEST_F(NestedSegmentOutOfMemory, NestedSegmentation) {
    const long points = ryotest::EveryTrackedFailure([&] {
        OcrLayoutResult out{};
        const uint32_t rc = yobl_ocr_segment3(page_.Image(), 4, 0, 0, nullptr, 50, &out);
        EXPECT_TRUE(rc == 0 || rc == 0x10001u || rc == 0x20001u) << std::hex << rc;
        if (rc) {
            EXPECT_EQ(out.blocks, nullptr);
            EXPECT_EQ(out.block_count, 0);
        } else {
            EXPECT_GE(out.block_count, 2);  // the ruled line and the area
        }
        free_segment_result(&out);
        return rc == 0;
    });
    EXPECT_GT(points, 0);
}

TEST_F(NestedSegmentOutOfMemory, CharacterTextBlocks) {
    std::vector<OcrCharResult> chars;
    for (const auto& line : page_.chars)
        for (const ocrtest::InkBox& c : line) {
            OcrCharResult r{};
            r.candidates[0] = {'a', 100};
            r.box = {static_cast<uint16_t>(c.x1), static_cast<uint16_t>(c.y1), static_cast<uint16_t>(c.x2),
                     static_cast<uint16_t>(c.y2)};
            chars.push_back(r);
        }
    const long points = ryotest::EveryTrackedFailure([&] {
        Segment4Result out{};
        const uint32_t rc =
            yobl_ocr_textblock_emf(page_.Image(), chars.data(), static_cast<uint32_t>(chars.size()), 4, nullptr, &out);
        EXPECT_TRUE(rc == 0 || rc == 0x10001u) << std::hex << rc;
        if (rc) {
            EXPECT_EQ(out.blocks, nullptr);
            EXPECT_EQ(out.block_count, 0);
        } else {
            EXPECT_GT(out.block_count, 0);
        }
        yobl_ocr_free_segment4_emf_result(&out);
        return rc == 0;
    });
    EXPECT_GT(points, 0);
}

// The nested segmentation with characters: the left-over characters are
// put into the found blocks' lines (text flag clear: the areas' blocks), and
// every allocation failing on the way, theirs included, ends the run with
// an out-of-memory code and nothing left.
TEST_F(NestedSegmentOutOfMemory, NestedSegmentationWithCharacters) {
    std::vector<OcrCharResult> chars;
    for (const auto& line : page_.chars)
        for (const ocrtest::InkBox& c : line) {
            OcrCharResult r{};
            r.candidates[0] = {'a', 100};
            r.box = {static_cast<uint16_t>(c.x1), static_cast<uint16_t>(c.y1), static_cast<uint16_t>(c.x2),
                     static_cast<uint16_t>(c.y2)};
            chars.push_back(r);
        }
    for (const int text_flag : {0, 1}) {
        SCOPED_TRACE(text_flag);
        const long points = ryotest::EveryTrackedFailure([&] {
            Segment4Result out{};
            const uint32_t rc = segment4_emf_run(page_.Image(), chars.data(), static_cast<uint32_t>(chars.size()), 4,
                                                 0, text_flag, &out);
            EXPECT_TRUE(rc == 0 || rc == 0x10001u || rc == 0x20001u) << std::hex << rc;
            if (rc) {
                EXPECT_EQ(out.blocks, nullptr);
                EXPECT_EQ(out.block_count, 0);
            } else {
                int placed = 0;
                for (int b = 0; b < out.block_count; ++b)
                    for (const OcrCharResult* c = out.blocks[b].chars; c && c->candidates[0].code != 0x0C; ++c)
                        placed += c->candidates[0].code == 'a';
                EXPECT_EQ(placed, static_cast<int>(chars.size()));
            }
            free_segment4_result(&out);
            return rc == 0;
        });
        EXPECT_GT(points, 2);
    }
}

// A classification failure: this program loads no table library, so the
// table extraction of a framed candidate area fails (0x20010). The run ends
// with that code (it carries its category already, so none is added) and
// leaves nothing, with the text flag clear or set.
TEST_F(NestedSegmentOutOfMemory, ClassificationFailureEndsTheRun) {
    ocrtest::DrawnPage p = page_;
    ryotest::Frame(p, 20, 20, p.width - 20, p.height - 20, 3);
    for (const int text_flag : {0, 1}) {
        Segment4Result out{};
        EXPECT_EQ(segment4_run(p.Image(), 4, 0, text_flag, &out, 10), 0x20010u) << text_flag;
        EXPECT_EQ(out.blocks, nullptr);
        EXPECT_EQ(out.block_count, 0);
        free_segment4_result(&out);
    }
}

}  // namespace
