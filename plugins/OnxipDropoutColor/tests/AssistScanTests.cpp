// The Assist-Scan unit in the real pipeline core, beside the units that own
// the tone and threshold parameters: per-page tone and threshold values in
// the page record, and the variant pages of an assisted scan.
#include "plugins/tests/support/PluginPipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using plugin_test::NewImage;
using plugin_test::PluginPipeline;

// Fields of the page record at their offsets in the 32-bit layout.
uint16_t U16(const OnxipPageInfo& r, size_t offset) {
    uint16_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(r.words16) + offset - 16, sizeof v);
    return v;
}
int32_t Code(const OnxipPageInfo& r, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, r.bytes104 + offset - 104, sizeof v);
    return v;
}
uint32_t HeadId(const OnxipPageInfo& r) {
    uint32_t v = 0;
    std::memcpy(&v, r.bytes126 + 2, sizeof v);
    return v;
}
std::pair<int, int> Steps(const OnxipPageInfo& r) {
    return {static_cast<int8_t>(r.bytes104[1]), static_cast<int8_t>(r.bytes104[2])};
}

struct VariantList {
    uint32_t size = 108;
    int8_t origin[2] = {0, 0};
    uint8_t records[25][4] = {};
    uint8_t reserved[2] = {};
    void Add(int i, int8_t s1, int8_t s2) {
        records[i][0] = 1;
        records[i][1] = static_cast<uint8_t>(s1);
        records[i][2] = static_cast<uint8_t>(s2);
    }
};
static_assert(sizeof(VariantList) == 108);

class AssistScanTest : public PluginPipeline {
protected:
    void Open(uint32_t kinds = ONXIP_KIND_MASK_COLOR) {
        PluginPipeline::Open({DROPOUT_COLOR_PLUGIN, OUTSIDE_UNITS_PLUGIN}, {kinds, 0, 0});
    }
    // A colour page whose pixels count up, so that copies show.
    void AttachPage(uint32_t page) {
        OnxipImageInfo image = NewImage(61, 40, 24, 200);
        auto* p = static_cast<uint8_t*>(image.data);
        for (uint32_t i = 0; i < image.dataSize; ++i) p[i] = static_cast<uint8_t>(i * 7);
        Attach(page, 0, image);
    }
    uint8_t FirstBytesSum(uint32_t page) {
        OnxipImageInfo image{};
        if (!Image(page, 0, ONXIP_KIND_COLOR, &image)) return 0;
        uint8_t sum = 0;
        for (uint32_t i = 0; i < 1000; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t*>(image.data)[i]);
        return sum;
    }
};

// The default list on a scanner page: nine pages in all, the scanner page
// with steps (0, 0) and eight variants made one after another with the
// other pairs, each with a copy of the image, the scanner page's id and the
// tone values of its steps (rows 0xB004 and 0xB005 step by 18).
TEST_F(AssistScanTest, DefaultListMakesNineVariantPages) {
    Open();
    SetNum(0x22001, 1);
    std::vector<std::pair<int, int>> steps;
    std::vector<OnxipPageInfo> records;
    std::vector<uint8_t> sums;
    const int32_t rc = Run(
        1, [&](uint32_t page, int) { AttachPage(page); },
        [&](uint32_t page, int) {
            const OnxipPageInfo r = Record(page);
            records.push_back(r);
            steps.push_back(Steps(r));
            sums.push_back(FirstBytesSum(page));
        },
        9);
    EXPECT_EQ(rc, 0x1011);
    const std::vector<std::pair<int, int>> expected = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                       {1, 0},  {-1, 1},  {0, 1},  {1, 1}};
    EXPECT_EQ(steps, expected);
    ASSERT_EQ(records.size(), 9u);
    EXPECT_NE(sums[0], 0);
    EXPECT_EQ(sums, std::vector<uint8_t>(9, sums[0]));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const OnxipPageInfo& r = records[i];
        EXPECT_EQ(r.bytes104[0], 2);
        EXPECT_EQ(HeadId(r), records[0].pageId);
        EXPECT_EQ(static_cast<int16_t>(r.pendingOutputPages), static_cast<int16_t>(8 - i));
        if (i == 0) continue;  // steps (0, 0): the values stand as the bases
        EXPECT_EQ(U16(r, 32) & 1, 1);
        EXPECT_EQ(U16(r, 34), 0);
        EXPECT_EQ(U16(r, 36), 255);
        EXPECT_EQ(U16(r, 38), 50 + 18 * expected[i].first);
        EXPECT_EQ(U16(r, 40), 50 + 18 * expected[i].second);
        EXPECT_EQ(U16(r, 42), 1000);  // gamma 100 x 100 / 10
        EXPECT_EQ(Code(r, 116), 1);
        EXPECT_EQ(Code(r, 120), 1);
    }
}

// Assisted scanning off: every page gets state 1 and the unstepped tone
// values, and no variant is made.
TEST_F(AssistScanTest, OffGivesUnsteppedValues) {
    Open();
    SetNum(0xB004, 70);
    int pages = 0;
    Run(
        2, [&](uint32_t page, int) { AttachPage(page); },
        [&](uint32_t page, int) {
            const OnxipPageInfo r = Record(page);
            ++pages;
            EXPECT_EQ(r.bytes104[0], 1);
            EXPECT_EQ(Steps(r), std::make_pair(0, 0));
            EXPECT_EQ(U16(r, 38), 70);
            EXPECT_EQ(U16(r, 40), 50);
        });
    EXPECT_EQ(pages, 2);
}

// A list with all 25 records enabled, or none: the page is left unchanged.
TEST_F(AssistScanTest, ListOfNoneOrAllLeavesThePage) {
    Open();
    SetNum(0x22001, 1);
    for (int enabled : {0, 25}) {
        SCOPED_TRACE(enabled);
        VariantList list;
        for (int i = 0; i < enabled; ++i) list.Add(i, 1, 1);
        SetStruct(0x22002, &list);
        Run(
            1, [&](uint32_t page, int) { AttachPage(page); },
            [&](uint32_t page, int) {
                const OnxipPageInfo r = Record(page);
                EXPECT_EQ(r.bytes104[0], 0);
                EXPECT_EQ(U16(r, 32), 0);
            });
    }
}

// An origin step that pushes row 0xB004 past its maximum (50 + 60 > 100):
// the value is held at 100, with code 3 on the scanner page and in the
// limit-code parameter, and code 5 on the variant a step further.
TEST_F(AssistScanTest, StepPastTheMaximumIsHeld) {
    Open();
    SetNum(0x22001, 1);
    SetNum(0x2200F, 60);
    VariantList list;
    list.origin[0] = 1;
    list.Add(0, 0, 0);
    list.Add(3, 1, 0);
    SetStruct(0x22002, &list);
    std::vector<OnxipPageInfo> records;
    Run(
        1, [&](uint32_t page, int) { AttachPage(page); },
        [&](uint32_t page, int) { records.push_back(Record(page)); }, 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(U16(records[0], 38), 100);
    EXPECT_EQ(Code(records[0], 116), 3);
    EXPECT_EQ(U16(records[1], 38), 100);
    EXPECT_EQ(Code(records[1], 116), 5);
    EXPECT_EQ(Code(records[1], 120), 1);
    const OnxipExtInfo front{sizeof(OnxipExtInfo), 0, 0, {0, 0}, ONXIP_KIND_MASK_COLOR};
    ASSERT_EQ(api.SetParamExtInfo(pl, &front), ONXIP_OK);
    OnxipParamNum code{sizeof(OnxipParamNum), 0, 0, 0, 0};
    ASSERT_EQ(api.GetParamNum(pl, 0x022, 0x2200B, &code), ONXIP_OK);
    EXPECT_EQ(code.value, 3);
    ASSERT_EQ(api.GetParamNum(pl, 0x022, 0x2200C, &code), ONXIP_OK);
    EXPECT_EQ(code.value, 1);
}

// Each variant gets its own copy of the scanner page's result block and
// the page's endorser block: deleting one page frees nothing another holds.
TEST_F(AssistScanTest, VariantsCarryTheResultAndEndorserBlocks) {
    Open();
    SetNum(0x22001, 1);
    VariantList list;
    list.Add(0, 0, 0);
    list.Add(1, 1, 0);
    list.Add(2, 0, 1);
    SetStruct(0x22002, &list);
    const uint8_t results[24] = {24, 0, 0, 0, 'Q', 'R', 0x5A, 0xA5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const char text[] = "ENDORSED 0042";
    const auto endorserBlock = [] {
        std::vector<uint8_t> block(kOnxipEndorserInfoSize, 0);
        std::memcpy(block.data(), &kOnxipEndorserInfoSize, sizeof(uint32_t));
        return block;
    };
    std::vector<const void*> blocks;
    std::vector<std::vector<uint8_t>> copies;
    std::vector<std::string> texts;
    const int32_t rc = Run(
        1,
        [&](uint32_t page, int) {
            AttachPage(page);
            OnxipPageInfo r = Record(page);
            void* block = nullptr;
            ASSERT_EQ(api.AllocMem(&block, sizeof results), ONXIP_OK);
            std::memcpy(block, results, sizeof results);
            r.attachedData = block;
            std::vector<uint8_t> endorser = endorserBlock();
            std::memcpy(endorser.data() + kOnxipEndorserTextOffset, text, sizeof text);
            r.endorser = reinterpret_cast<OnxipEndorserInfo*>(endorser.data());
            StoreRecord(page, r);
        },
        [&](uint32_t page, int) {
            std::vector<uint8_t> endorser = endorserBlock();
            OnxipPageInfo r{};
            r.size = kOnxipPageInfoSize;
            r.endorser = reinterpret_cast<OnxipEndorserInfo*>(endorser.data());
            ASSERT_EQ(api.GetPageDataEx(page, &r, 0, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
            blocks.push_back(r.attachedData);
            const auto* bytes = static_cast<const uint8_t*>(r.attachedData);
            copies.emplace_back(bytes, bytes + (bytes ? sizeof results : 0));
            texts.emplace_back(reinterpret_cast<const char*>(endorser.data() + kOnxipEndorserTextOffset));
        },
        3);
    EXPECT_EQ(rc, 0x1011);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_NE(blocks[0], blocks[1]);
    EXPECT_NE(blocks[1], blocks[2]);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copies[i], std::vector<uint8_t>(results, results + sizeof results));
        EXPECT_EQ(texts[i], text);
    }
}

// A black-and-white stream with threshold method 1: the five values land at
// offsets 48-56 in parameter-id order (0xE003 at 50, 0xE004 at 52), the
// stepped rows being 0xE002 and 0xE00A.
TEST_F(AssistScanTest, ThresholdValuesInParameterOrder) {
    Open(ONXIP_KIND_MASK_MONO);
    SetNum(0x22001, 1);
    VariantList list;
    list.Add(0, 1, -1);
    SetStruct(0x22002, &list);
    const std::pair<uint32_t, int32_t> values[] = {{0xE002, 100}, {0xE003, 30}, {0xE004, 40}, {0xE005, 50}, {0xE00A, 60}};
    for (const auto& [id, v] : values) SetNum(id, v);
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    AttachPage(page);
    EXPECT_EQ(CallUnit("OnxipDropoutColor", "Assist-Scan", page, 0, ONXIP_KIND_MASK_MONO), ONXIP_OK);
    const OnxipPageInfo r = Record(page);
    EXPECT_EQ(U16(r, 44) & 1, 1);
    EXPECT_EQ(U16(r, 46), 1);
    EXPECT_EQ(U16(r, 48), 110);
    EXPECT_EQ(U16(r, 50), 30);
    EXPECT_EQ(U16(r, 52), 40);
    EXPECT_EQ(U16(r, 54), 50);
    EXPECT_EQ(U16(r, 56), 50);
    EXPECT_EQ(Code(r, 108), 1);
    EXPECT_EQ(Code(r, 112), 1);
    EXPECT_EQ(r.pendingOutputPages, 0);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

}  // namespace
