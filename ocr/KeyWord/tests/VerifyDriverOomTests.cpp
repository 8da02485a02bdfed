// The verification driver with each tracked allocation failing in turn, on
// a document that already holds its text-pattern record (five black blocks
// on one line, their character records beside them) and a data string on
// the first two blocks: a failure of the driver's steps gives 0x10001, the
// region of the record is put back and nothing is left behind.
#include "ocr/KeyWord/VerifyDataArea.h"
#include "ocr/KeyWord/tests/FiveBlockPage.h"

#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VerifyDriverOom, FailedAllocationsAreReportedAndTheRegionIsPutBack) {
    ocrtest::FiveBlockPage page;
    constexpr int kWidth = ocrtest::FiveBlockPage::kWidth, kHeight = ocrtest::FiveBlockPage::kHeight;
    OcrBitImage& image = page.image;
    DocumentStructure& doc = page.doc;
    DocumentOptions& options = page.options;

    LogicalString s{};
    LogicalString* strings[1] = {&s};
    LogicalNode node{};
    node.kind = kLogicalNodeData;
    node.meta_node_id = 2;
    node.connected = strings;
    node.connected_count = 1;
    LogicalNode* nodes[1] = {&node};
    LogicalTree tree{nullptr, 0, nodes, 1, strings, 1};

    uint8_t digits[1] = {1};
    char text[] = "*";
    LsPatternPiece piece{text, digits, 1, nullptr, 0, 1, 0};
    LsPatternDef group{&piece, 1};
    LsStringDef string{};
    string.patterns = &group;
    string.pattern_count = 1;
    LsNodeDef def{};
    def.kind = 1;
    def.id = 2;
    def.strings = &string;
    def.string_count = 1;
    LsNodeDef* defs_list[1] = {&def};
    const LsNodeDefSet first{0, defs_list, 1, nullptr, 0};
    DataCharInfo pattern{text, digits, 1, nullptr, 0, 1, 0};
    MetaDataPatterns patterns{&pattern, 1};
    MetaLogicalData data{};
    data.patterns = &patterns;
    MetaString meta_string{};
    meta_string.data = &data;
    meta_string.data_count = 1;
    MetaString* meta_strings[1] = {&meta_string};
    MetaNode meta_node{};
    meta_node.kind = 1;
    meta_node.id = 2;
    meta_node.strings = meta_strings;
    meta_node.string_count = 1;
    MetaNode* meta_list[1] = {&meta_node};
    MetaLogicalStructure second{};
    second.nodes = meta_list;
    second.node_count = 1;

    // A failed allocation inside a recognition is a failed reading, which
    // gives no characters and is no error: those runs succeed.
    for (const bool lattice : {true, false}) {
        SCOPED_TRACE(lattice ? "first generation" : "second generation");
        const auto run = [&] {
            s.box = OcrBox{40, 40, 89, 59};
            s.char_count = 5;
            const uint32_t r = lattice ? verify_data_area_lattice(nullptr, &options, &doc, &first, &tree, nodes, 1)
                                       : verify_data_area_run(nullptr, &options, &doc, &second, &tree, nodes, 1);
            EXPECT_TRUE(r == 0 || r == 0x10001u) << std::hex << r;
            EXPECT_EQ(image.region_start, 0u);
            EXPECT_EQ(image.region_end, (kWidth - 1) | uint32_t(kHeight - 1) << 16);
            return r == 0;
        };
        int reported = 0;
        for (long n = 0;; ++n) {
            const ryotest::Outcome r = ryotest::FailingTracked(n, run);
            if (r.made <= n) {
                EXPECT_TRUE(r.ok);
                break;
            }
            reported += r.ok ? 0 : 1;
            ASSERT_LT(n, 20000);
        }
        EXPECT_GT(reported, 1);
    }
}

}  // namespace
