// The keyword matching of a page with each tracked allocation failing in
// turn (beside the allocator stand-in): every failure gives its code, and
// the document and the work release whole, with the regions made so far
// still owned by the page.
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Amounts right of "合計", a date, a company with its number (Shift_JIS).
const char kKeywords[] =
    "3\nAMOUNT\nR\nD\nnum10\n0\n1\n\x8d\x87\x8c\x76\n1\n\x93\xfa\x95\x74\n1\n:\n"
    "DATE\nR\nnum01\n1 V\n*\x94\x4e*\x8c\x8e*\x93\xfa\n0\n1\n\x93\xfa\x95\x74\n0\n"
    "COMPANY\nnum01\n1 W\n\x8f\xa4\x8e\x96*\n0\n0\n0\n";

// One character to place on the page: its Shift_JIS code and the top-left corner of its box. The
// box size is the same for every character and is added in Page.
struct Placed {
    uint16_t code;
    int x;
    int y;
};

// Builds the page by hand from tracked allocations, so that free_document_structure can release it
// like a real one. The single node is both nodes[0] and the root, and the extraction hangs its
// regions there.
DocumentStructure* Page() {
    auto* d = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
    d->nodes = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
    if (!d || !d->nodes) return d;
    d->nodes[0] = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
    d->node_count = 1;
    d->root = d->nodes[0];
    // Full-width digits are consecutive in Shift_JIS from 0x824F, so D(1) is 0x8250.
    const auto D = [](int k) { return static_cast<uint16_t>(0x824F + k); };
    // Three rows, one per keyword: the label with 123 at y 100, the date at y 200, the company
    // with 42 at y 300. They make 16 characters, the count checked after each failing run.
    const std::vector<Placed> chars = {
        {0x8D87, 100, 100}, {0x8C76, 150, 100}, {D(1), 220, 100}, {D(2), 260, 100}, {D(3), 300, 100},
        {D(2), 100, 200},   {D(0), 140, 200},   {0x944E, 180, 200}, {D(5), 230, 200}, {0x8C8E, 270, 200},
        {D(9), 320, 200},   {0x93FA, 360, 200}, {0x8FA4, 100, 300}, {0x8E96, 150, 300}, {D(4), 210, 300},
        {D(2), 250, 300}};
    d->chars = static_cast<DocChar**>(OCR_CALLOC(chars.size(), sizeof(DocChar*)));
    for (const Placed& p : chars) {
        auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
        // Without the list nothing would own the new record, so it is released here.
        if (!c || !d->chars) {
            OCR_FREE(c);
            continue;
        }
        c->result[0] = p.code;
        // Boxes are 35 by 39: the first spans x 100 to 135 and its neighbour starts at 150,
        // leaving a gap of 15.
        c->box = OcrBox{static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y), static_cast<uint16_t>(p.x + 35),
                        static_cast<uint16_t>(p.y + 39)};
        c->extent_box = c->box;
        d->chars[d->char_count++] = c;
    }
    return d;
}

TEST(KeywordOom, EveryFailedAllocationIsReportedAndNothingLeaks) {
    const std::string dir = plat::test::MakeTempDir("kwoom");
    ASSERT_TRUE(plat::test::WriteFile(dir + "/mitsumori_keyword.txt", kKeywords));
    // The keyword file is looked up in the working folder, so the old folder is kept to return to
    // at the end.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // Without a failure: the amount, the date and the company.
    {
        DocumentStructure* doc = Page();
        DocumentStructure none{};
        ASSERT_EQ(driven_extract_textblock(doc, &none, 400), 0u);
        // Three keywords with two regions each; block 1 is the amount 123, block 4 the company
        // with its number.
        EXPECT_EQ(doc->root->block_count, 6u);
        EXPECT_EQ(doc->root->blocks[1]->char_count, 3u);
        EXPECT_EQ(doc->root->blocks[2]->char_count, 7u);  // 20年5月9日
        EXPECT_EQ(doc->root->blocks[4]->char_count, 4u);
        free_document_structure(doc, nullptr);
    }
    const long points = ryotest::EveryFailure([&](long n) {
        // Each run needs a fresh page because the extraction adds regions to it. It is built
        // before FailingTracked, so the failure falls in the extraction and not in the setup.
        DocumentStructure* doc = Page();
        DocumentStructure none{};
        const ryotest::Outcome r = ryotest::FailingTracked(n, [&] {
            const uint32_t rc = driven_extract_textblock(doc, &none, 400);
            EXPECT_TRUE(rc == 0 || rc == 0x10001) << n << ": " << rc;
            return rc == 0;
        });
        // Success or failure, the page's own character list must keep its length.
        EXPECT_EQ(doc->char_count, 16u);
        free_document_structure(doc, nullptr);
        return r;
    });
    // Keeps the test from passing on a sweep that hardly reached any allocations.
    EXPECT_GT(points, 50);
    EXPECT_EQ(chdir(here), 0);
}

}  // namespace
