// Keyword extraction end to end: forms drawn with FreeType (item labels
// with amounts and numbers to their right or on the next line, a date, a
// company line, Japanese and English) go through yobl_ocr_extract_keyword,
// bound by name from the engine library of the tree and started with the
// tree's dictionaries, to the label and value regions of the document.
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;
using ocrtest::PageDrawer;

using ExtractFn = uint32_t (*)(void*, void*, void*);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);

const std::string kFace = KORVANE_HELD_OUT_JAPANESE_FACE;

// The keyword definitions of the forms (Shift_JIS): an amount right of
// "合計" or "TOTAL" with a colon allowed between, an order number below
// "注文番号", a date "*年*月*日", and a company "商事" with its number.
std::string KeywordFile() {
    return "# keywords of the test forms\n"
           "4\n"
           "AMOUNT\n"
           "R\n"
           "num10\n"
           "per10\n"
           "0\n"
           "2\n"
           "\x8d\x87\x8c\x76\n"  // 合計
           "TOTAL\n"
           "0\n"
           "1\n"
           ":\n"
           "ORDER\n"
           "D8\n"
           "num10\n"
           "0\n"
           "1\n"
           "\x92\x8d\x95\xb6\x94\xd4\x8d\x86\n"  // 注文番号
           "0\n"
           "0\n"
           "DATE\n"
           "R\n"
           "num01\n"
           "1 V\n"
           "*\x94\x4e*\x8c\x8e*\x93\xfa\n"  // *年*月*日
           "0\n"
           "0\n"
           "0\n"
           "COMPANY\n"
           "num01\n"
           "1 W\n"
           "\x8f\xa4\x8e\x96*\n"  // 商事*
           "0\n"
           "0\n"
           "0\n";
}

// The drawn page as a bottom-up 24-bit DIB (black text on white).
std::vector<uint8_t> Dib24(const DrawnPage& p) {
    const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib;
    dib.assign(40 + stride * p.height, 0xFF);
    std::fill_n(dib.begin(), 40, 0);
    const uint32_t header = 40;
    const uint16_t planes = 1, bits = 24;
    std::memcpy(&dib[0], &header, 4);
    std::memcpy(&dib[4], &p.width, 4);
    std::memcpy(&dib[8], &p.height, 4);
    std::memcpy(&dib[12], &planes, 2);
    std::memcpy(&dib[14], &bits, 2);
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = &dib[40 + stride * (p.height - 1 - y)];
        for (int x = 0; x < p.width; ++x)
            if (p.bits[static_cast<size_t>(y) * p.row_bytes + x / 8] & (0x80 >> (x % 8))) std::memset(row + 3 * x, 0, 3);
    }
    return dib;
}

InkBox Union(const std::vector<InkBox>& boxes, size_t from, size_t to) {
    InkBox b;
    for (size_t i = from; i < to; ++i) b.Add(boxes[i]);
    return b;
}

class KeywordPage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        extract_ = engine_->Entry<ExtractFn>("yobl_ocr_extract_keyword");
        free_ = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
        ASSERT_NE(extract_, nullptr);
        ASSERT_NE(free_, nullptr);
        // The keyword file is read from the working folder.
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        old_dir_ = here;
        dir_ = plat::test::MakeTempDir("kwpage");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_TRUE(plat::test::WriteFile(dir_ + "/mitsumori_keyword.txt", KeywordFile()));
    }
    void TearDown() override {
        if (!old_dir_.empty()) {
            EXPECT_EQ(chdir(old_dir_.c_str()), 0);
        }
    }

    uint32_t Extract(const std::vector<uint8_t>& dib, const DrawnPage& p, DocumentStructure** doc, uint32_t size = 0) {
        DocumentImage image{size ? size : static_cast<uint32_t>(sizeof(DocumentImage)),
                            dib.data(),
                            p.dpi,
                            {0, 0, static_cast<uint16_t>(p.width - 1), static_cast<uint16_t>(p.height - 1)},
                            nullptr,
                            0,
                            0};
        DocumentImage* slot = &image;
        DocumentOptions options{};
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 1;
        return extract_(&slot, &options, doc);
    }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    ExtractFn extract_ = nullptr;
    FreeDocFn free_ = nullptr;
    std::string old_dir_, dir_;
};

// Codes of a region's characters (zero-filled records read 0).
std::vector<uint16_t> Codes(const DocBlock* r) {
    std::vector<uint16_t> codes;
    for (uint32_t i = 0; i < r->char_count; ++i) codes.push_back(r->chars[i]->result[0]);
    return codes;
}

// The document's characters, for failure messages.
std::string Dump(const DocumentStructure* doc) {
    std::string s;
    char buf[64];
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        std::snprintf(buf, sizeof buf, "%04X(%d,%d,%d,%d) ", c->result[0], c->box.x1, c->box.y1, c->box.x2, c->box.y2);
        s += buf;
    }
    return s;
}

void ExpectNear(const OcrBox& got, const InkBox& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.x1, want.x1, tolerance) << what;
    EXPECT_NEAR(got.y1, want.y1, tolerance) << what;
    EXPECT_NEAR(got.x2, want.x2, tolerance) << what;
    EXPECT_NEAR(got.y2, want.y2, tolerance) << what;
}

std::vector<uint16_t> Digits(const char* text) {
    std::vector<uint16_t> codes;
    for (const char* c = text; *c; ++c) codes.push_back(static_cast<uint16_t>(0x824F + (*c - '0')));
    return codes;
}

// Full-width or half-width digits both read as the digit.
std::vector<uint16_t> Normal(std::vector<uint16_t> codes) {
    for (uint16_t& c : codes)
        if (c >= '0' && c <= '9') c = static_cast<uint16_t>(0x824F + (c - '0'));
    return codes;
}

// Whether each character of the region reads as the code wanted in its
// first or second candidate: a digit misread first and right second joins
// its number (the engine's reading of the held-out face decides which).
::testing::AssertionResult ReadsAs(const DocBlock* r, const std::vector<uint16_t>& want) {
    if (r->char_count != want.size())
        return ::testing::AssertionFailure() << r->char_count << " characters, " << want.size() << " wanted";
    for (uint32_t i = 0; i < r->char_count; ++i) {
        const std::vector<uint16_t> two = Normal({r->chars[i]->result[0], r->chars[i]->result[2]});
        if (two[0] != want[i] && two[1] != want[i])
            return ::testing::AssertionFailure() << "character " << i << " reads " << std::hex << two[0] << "/" << two[1];
    }
    return ::testing::AssertionSuccess();
}

// The characters of the result regions from index first on: each has its
// region as its region link, and, when listed is set, is in the document's
// list; no character is listed twice. The count of those characters.
uint32_t ExpectRegionChars(const DocumentStructure* doc, uint32_t first, bool listed) {
    std::vector<const DocChar*> all(doc->chars, doc->chars + doc->char_count);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a character is listed twice";
    uint32_t count = 0;
    for (uint32_t i = first; i < doc->root->block_count; ++i) {
        const DocBlock* r = doc->root->blocks[i];
        for (uint32_t k = 0; r && k < r->char_count; ++k, ++count) {
            EXPECT_EQ(r->chars[k]->block, r) << i << " " << k;
            if (listed) {
                EXPECT_TRUE(std::binary_search(all.begin(), all.end(), r->chars[k])) << i << " " << k;
            }
        }
    }
    return count;
}

TEST_F(KeywordPage, AnInvoiceGivesEachKeywordItsLabelAndValue) {
    const PageDrawer drawer(kFace);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.Draw({U"合計 12345", U"注文番号", U"98765", U"2024年5月10日", U"東京商事 42"}, 14, 300,
                                       false);
    const std::vector<uint8_t> dib = Dib24(page);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(Extract(dib, page, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->root, nullptr);
    // Per keyword in file order: label and value; the date and the company
    // give their value, then an empty label.
    ASSERT_EQ(doc->root->block_count, 8u);
    SCOPED_TRACE(Dump(doc));
    const DocBlock* const* r = doc->root->blocks;
    const std::vector<uint32_t> kinds = {8, 9, 8, 9, 9, 8, 9, 8};
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(r[i]->kind, kinds[i]) << i;
        EXPECT_EQ(r[i]->node, doc->root) << i;
    }
    const auto& c = page.chars;
    // 合計 and 12345 on the first line.
    ExpectNear(r[0]->box, Union(c[0], 0, 2), 3, "amount label");
    EXPECT_EQ(Codes(r[0]), (std::vector<uint16_t>{0x8D87, 0x8C76}));
    ExpectNear(r[1]->box, Union(c[0], 2, 7), 3, "amount value");
    EXPECT_TRUE(ReadsAs(r[1], Digits("12345")));
    // The order number on the line below its label.
    ExpectNear(r[2]->box, Union(c[1], 0, 4), 3, "order label");
    ExpectNear(r[3]->box, Union(c[2], 0, 5), 3, "order value");
    EXPECT_TRUE(ReadsAs(r[3], Digits("98765")));
    // The date with its numbers and characters.
    ExpectNear(r[4]->box, Union(c[3], 0, 10), 3, "date");
    EXPECT_TRUE(
        ReadsAs(r[4], {0x8251, 0x824F, 0x8251, 0x8253, 0x944E, 0x8254, 0x8C8E, 0x8250, 0x824F, 0x93FA}));
    EXPECT_EQ(r[5]->char_count, 0u);
    // The company name's pattern and its number.
    ExpectNear(r[6]->box, Union(c[4], 2, 6), 3, "company");
    EXPECT_TRUE(ReadsAs(r[6], {0x8FA4, 0x8E96, 0x8253, 0x8251}));
    // Straight into the document: the regions' characters keep their
    // regions and are not listed a second time.
    ExpectRegionChars(doc, 0, false);
    free_(doc, nullptr);
}

TEST_F(KeywordPage, AnEnglishFormWithoutSomeKeywordsGetsEmptyRegions) {
    const PageDrawer drawer(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.Draw({U"TOTAL: 678", U"Thank you"}, 14, 200, false);
    const std::vector<uint8_t> dib = Dib24(page);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(Extract(dib, page, &doc), 0u);
    ASSERT_EQ(doc->root->block_count, 8u);
    SCOPED_TRACE(Dump(doc));
    const DocBlock* const* r = doc->root->blocks;
    ExpectNear(r[0]->box, Union(page.chars[0], 0, 5), 3, "label");
    EXPECT_EQ(r[1]->kind, 9u);
    ExpectNear(r[1]->box, Union(page.chars[0], 6, 9), 3, "value");
    EXPECT_TRUE(ReadsAs(r[1], Digits("678")));
    // No order number, date or company: empty placeholders.
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(r[i]->char_count, 0u) << i;
        EXPECT_EQ(r[i]->box.x2, 0u) << i;
    }
    // A second run on the same document keeps its characters and adds the
    // regions again.
    const uint32_t chars = doc->char_count;
    ExpectRegionChars(doc, 0, false);
    ASSERT_EQ(Extract(dib, page, &doc), 0u);
    ASSERT_EQ(doc->root->block_count, 16u);
    // The second run's regions bring their characters into the list, once.
    const uint32_t added = ExpectRegionChars(doc, 8, true);
    EXPECT_GT(added, 0u);
    EXPECT_EQ(doc->char_count, chars + added);
    EXPECT_TRUE(ReadsAs(doc->root->blocks[9], Digits("678")));
    free_(doc, nullptr);
}

TEST_F(KeywordPage, BadInputsAreRefusedWithTheirCodes) {
    DrawnPage page;
    page.width = 64, page.height = 32, page.row_bytes = 8, page.dpi = 300;
    page.bits.assign(static_cast<size_t>(page.row_bytes) * page.height, 0);
    std::vector<uint8_t> dib = Dib24(page);
    DocumentStructure* doc = nullptr;
    DocumentOptions options{};
    options.size = sizeof(DocumentOptions);
    options.categories = 0x0201FFFF;
    options.flags = 1;
    EXPECT_EQ(extract_(nullptr, &options, &doc), 0x20002u);
    DocumentImage* none = nullptr;
    EXPECT_EQ(extract_(&none, &options, &doc), 0x20002u);
    EXPECT_EQ(Extract(dib, page, &doc, 200), 0x2000Eu);
    // A short image record reads its missing tail as zero.
    EXPECT_EQ(Extract(dib, page, &doc, 20), 0u);
    const uint16_t bits32 = 32;
    std::vector<uint8_t> wide = dib;
    std::memcpy(&wide[14], &bits32, 2);
    wide.resize(40 + 64 * 4 * 32, 0xFF);
    EXPECT_EQ(Extract(wide, page, &doc), 0x20008u);
    // Without the keyword file.
    ASSERT_EQ(unlink((dir_ + "/mitsumori_keyword.txt").c_str()), 0);
    EXPECT_EQ(Extract(dib, page, &doc), 0x10000u);
    // The blank page with the file: every keyword gets its empty pair.
    ASSERT_TRUE(plat::test::WriteFile(dir_ + "/mitsumori_keyword.txt", KeywordFile()));
    free_(doc, nullptr);
    doc = nullptr;
    EXPECT_EQ(Extract(dib, page, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->root->block_count, 8u);
    free_(doc, nullptr);
}


// A phone number's hyphens are small marks, lower and narrower than any
// character: the keyword with the hyphen class takes them into its value,
// the one without chains the digits alone.
TEST_F(KeywordPage, HyphensJoinTheValueOfAKeywordThatAdmitsThem) {
    ASSERT_TRUE(plat::test::WriteFile(dir_ + "/mitsumori_keyword.txt",
                                      "2\n"
                                      "TEL\nR\nnum10\nhyp10\n0\n1\nTEL\n0\n0\n"
                                      "FAX\nR\nnum10\n0\n1\nFAX\n0\n0\n"));
    const PageDrawer drawer(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.Draw({U"TEL 45-6789-1234", U"FAX 56-7891-2345"}, 12, 300, false);
    const std::vector<uint8_t> dib = Dib24(page);
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(Extract(dib, page, &doc), 0u);
    ASSERT_NE(doc, nullptr);
    SCOPED_TRACE(Dump(doc));
    ASSERT_EQ(doc->root->block_count, 4u);
    const DocBlock* const* r = doc->root->blocks;
    // "45-6789-1234": the characters after "TEL" (the drawn boxes leave
    // out the space).
    ExpectNear(r[1]->box, Union(page.chars[0], 3, 15), 3, "phone number");
    ASSERT_EQ(r[1]->char_count, 12u);
    for (uint32_t i : {2u, 7u}) {
        const uint16_t c = r[1]->chars[i]->result[0];
        EXPECT_TRUE(c == '-' || c == 0x817C) << i << ": " << std::hex << c;
    }
    // Without the class the digits are chained across the hyphens, which
    // stay out of the value.
    ExpectNear(r[3]->box, Union(page.chars[1], 3, 15), 3, "fax number");
    EXPECT_EQ(r[3]->char_count, 10u);
    for (uint32_t i = 0; i < r[3]->char_count; ++i) EXPECT_NE(r[3]->chars[i]->result[0], '-') << i;
    free_(doc, nullptr);
}

}  // namespace
