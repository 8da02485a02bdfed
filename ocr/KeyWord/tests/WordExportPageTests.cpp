// Word extraction end to end through the exports of the engine library,
// bound by name and started with the tree's dictionaries: a form drawn with
// FreeType in a face the dictionary builder never saw (an amount with its
// unit, a date, an order number whose digits go on over the next line) is
// recognised once, and its data and item words are found over areas of it;
// the recognising variants start from the image; a column of vertical
// writing gives its item word in that direction, a caption over two lines
// its multi-line occurrence; and the extended keyword
// extraction pairs an item word with its number from the definitions file
// of the working folder.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/KeywordRecords.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "platform/base/Text.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ocrtest::DrawnPage;
using ocrtest::InkBox;

using Extract7Fn = uint32_t (*)(void*, void*, void*, void*, void*, void*, void*);
using Recog3Fn = uint32_t (*)(void*, void*, void*);
using KeywordFn = uint32_t (*)(const void*, const void*, DocumentStructure**);
using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);

const std::string kFace = KORVANE_HELD_OUT_JAPANESE_FACE;

// Shift_JIS texts.
const char kOrderNo[] = "\x92\x8d\x95\xb6\x94\xd4\x8d\x86";  // 注文番号
const char kDate[] = "*\x94\x4e*\x8c\x8e*\x93\xfa";          // *年*月*日
const char kYen[] = "*\x89\x7e";                                // *円

// The form: line 0 the amount, 1 the date, 2 and 3 the order number over
// two lines.
const std::vector<std::u32string> kForm = {U"金額 12345円", U"2024年5月10日", U"注文番号 3141", U"5926"};

InkBox Union(const std::vector<InkBox>& boxes, size_t from, size_t to) {
    InkBox b;
    for (size_t i = from; i < to && i < boxes.size(); ++i) b.Add(boxes[i]);
    return b;
}

void* W(uintptr_t v) { return reinterpret_cast<void*>(v); }
uintptr_t Corner(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

// Full-width digits and letters read as their ASCII forms.
char Ascii(uint16_t code) {
    if (code >= 0x824F && code <= 0x8258) return static_cast<char>('0' + code - 0x824F);
    if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
    return '?';
}

std::string Read(const ExtractedWord& w) {
    std::string s;
    for (int32_t i = 0; i < w.char_count; ++i)
        if (w.chars[i]) s += Ascii(static_cast<const DocChar*>(w.chars[i])->result[0]);
    return s;
}

// Characters of the truth found in order (longest common subsequence share).
double Share(const std::string& read, const std::string& truth) {
    std::vector<std::vector<int>> t(read.size() + 1, std::vector<int>(truth.size() + 1, 0));
    for (size_t i = 1; i <= read.size(); ++i)
        for (size_t j = 1; j <= truth.size(); ++j)
            t[i][j] = read[i - 1] == truth[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return truth.empty() ? 0.0 : static_cast<double>(t[read.size()][truth.size()]) / static_cast<double>(truth.size());
}

::testing::AssertionResult Near(const uint16_t* box, const InkBox& ink, int tolerance) {
    const int want[4] = {ink.x1, ink.y1, ink.x2, ink.y2};
    for (int k = 0; k < 4; ++k)
        if (std::abs(box[k] - want[k]) > tolerance)
            return ::testing::AssertionFailure() << "box " << box[0] << "," << box[1] << "," << box[2] << "," << box[3]
                                                 << " ink " << want[0] << "," << want[1] << "," << want[2] << ","
                                                 << want[3];
    return ::testing::AssertionSuccess();
}

// The engine's blocks come from the run-time heap: the words are released
// here as ext_FreeCharInfo does (copies of whole-area words included).
void FreeWords(ExtractedWord*& words, int32_t& count, bool copies) {
    for (int32_t i = 0; words && i < count; ++i) {
        ExtractedWord& w = words[i];
        for (int32_t k = 0; w.chars && k < w.char_count; ++k)
            if (copies || (w.char_sources && k < w.char_source_count && w.char_sources[k] == 3)) std::free(w.chars[k]);
        std::free(w.chars);
        std::free(w.scores);
        std::free(w.position_sources);
        std::free(w.char_sources);
    }
    std::free(words);
    words = nullptr;
    count = 0;
}

// A data word of one alternative: the pattern and its character kinds.
struct DataWord {
    DataCharInfo alt{};
    std::vector<uint8_t> kinds;
    std::string pattern;
    DataExtractInfo info{};
    DataWord(const char* text, std::vector<uint8_t> k, int32_t mode = 0) : kinds(std::move(k)), pattern(text) {
        alt.pattern = pattern.data();
        alt.kinds = kinds.data();
        alt.kind_count = static_cast<int32_t>(kinds.size());
        alt.min_length = 1;
        alt.max_length = -1;
        info.alternatives = &alt;
        info.alternative_count = 1;
        info.consistency_param = 500;
        info.mode = mode;
    }
    ~DataWord() { FreeWords(info.words, info.word_count, info.mode != 0); }
};

struct ItemWord {
    std::string text;
    ItemExtractInfo info{};
    explicit ItemWord(const char* t, int32_t vertical = 0) : text(t) {
        info.text = text.data();
        info.vertical = vertical;
        info.consistency_param = 1000;
        info.min_match_permille = 500;
    }
    ~ItemWord() { FreeWords(info.words, info.word_count, false); }
};

class WordExports : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        started_ = engine_->StartWithTreeDictionaries();
        if (started_ != 0) return;
        const ocrtest::PageDrawer drawer(kFace);
        if (!drawer.ok()) return;
        page_ = new DrawnPage(drawer.Draw(kForm, 14, 300, false));
        dib_ = new std::vector<uint8_t>(ocrtest::PageDib24(*page_));
        // One recognition of the form serves the area searches.
        bilevel_ = new std::vector<uint8_t>(ocrtest::PageDib(*page_));
        const auto segment = engine_->Entry<SegmentFn>("yobl_ocr_segment_color_recognition");
        if (!segment) return;
        DocumentOptions options = Options();
        options.direction = 4;
        options.flags = 15;
        const ColorPageRecord record{0,
                                     bilevel_->data(),
                                     300,
                                     0,
                                     static_cast<uint32_t>(page_->width - 1) | static_cast<uint32_t>(page_->height - 1) << 16,
                                     nullptr,
                                     0};
        const ColorRecognitionInput input{&record, {0, 0}};
        laid_out_ = segment(&input, reinterpret_cast<const uint32_t*>(&options), &doc_);
    }
    static void TearDownTestSuite() {
        if (doc_) engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure")(doc_, nullptr);
        doc_ = nullptr;
        delete dib_;
        delete bilevel_;
        bilevel_ = nullptr;
        delete page_;
        delete engine_;
        dib_ = nullptr, page_ = nullptr, engine_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        ASSERT_NE(page_, nullptr);
        ASSERT_EQ(laid_out_, 0u);
        ASSERT_NE(doc_, nullptr);
        extract_data_ = engine_->Entry<Extract7Fn>("yobl_ocr_extract_data");
        extract_item_ = engine_->Entry<Extract7Fn>("yobl_ocr_extract_item");
        ASSERT_NE(extract_data_, nullptr);
        ASSERT_NE(extract_item_, nullptr);
    }

    static DocumentImage Image(const DrawnPage& p, const std::vector<uint8_t>& dib) {
        return DocumentImage{sizeof(DocumentImage),
                             dib.data(),
                             p.dpi,
                             {0, 0, static_cast<uint16_t>(p.width - 1), static_cast<uint16_t>(p.height - 1)},
                             nullptr,
                             0,
                             0};
    }
    static DocumentOptions Options() {
        DocumentOptions options{};
        options.size = sizeof(DocumentOptions);
        options.categories = 0x0201FFFF;
        options.flags = 1;
        return options;
    }
    // The area around lines [first, last] of the form, a little margin round.
    static void Area(size_t first, size_t last, uintptr_t* c1, uintptr_t* c2) {
        const InkBox& a = page_->lines[first];
        const InkBox& b = page_->lines[last];
        *c1 = Corner(std::max(0, std::min(a.x1, b.x1) - 20), std::max(0, a.y1 - 20));
        *c2 = Corner(std::min(page_->width - 1, std::max(a.x2, b.x2) + 20), std::min(page_->height - 1, b.y2 + 20));
    }
    uint32_t Data(size_t first, size_t last, DataExtractInfo* data) {
        uintptr_t c1, c2;
        Area(first, last, &c1, &c2);
        return extract_data_(W(300), W(c1), W(c2), nullptr, W(0), doc_, data);
    }
    uint32_t Item(size_t first, size_t last, ItemExtractInfo* item) {
        uintptr_t c1, c2;
        Area(first, last, &c1, &c2);
        return extract_item_(W(300), W(c1), W(c2), nullptr, W(0), doc_, item);
    }
    static const std::vector<InkBox>& Chars(size_t line) { return page_->chars[line]; }

    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1, laid_out_ = 1;
    static inline DrawnPage* page_ = nullptr;
    static inline std::vector<uint8_t>* dib_ = nullptr;
    static inline std::vector<uint8_t>* bilevel_ = nullptr;
    static inline DocumentStructure* doc_ = nullptr;
    Extract7Fn extract_data_ = nullptr, extract_item_ = nullptr;
};

// Digits on two lines are two numbers, each on its own line's ink; the
// date pattern and the amount with its unit each give one word over their
// characters.
TEST_F(WordExports, DataWordsFindNumbersDatesAndAmounts) {
    {
        SCOPED_TRACE("numbers across lines");
        DataWord number("*", {1});
        ASSERT_EQ(Data(2, 3, &number.info), 0u);
        ASSERT_EQ(number.info.word_count, 2);
        const ExtractedWord* w = number.info.words;
        const ExtractedWord& upper = w[0].box[1] < w[1].box[1] ? w[0] : w[1];
        const ExtractedWord& lower = w[0].box[1] < w[1].box[1] ? w[1] : w[0];
        EXPECT_TRUE(Near(upper.box, Union(Chars(2), 4, 8), 3));
        EXPECT_TRUE(Near(lower.box, Union(Chars(3), 0, 4), 3));
        // Held-out face: most digits read, in order.
        EXPECT_GE(Share(Read(upper), "3141"), 0.75) << Read(upper);
        EXPECT_GE(Share(Read(lower), "5926"), 0.75) << Read(lower);
        EXPECT_EQ(upper.chained_count, upper.char_count);
        EXPECT_EQ(upper.position_count, 1);
    }
    {
        SCOPED_TRACE("date");
        DataWord date(kDate, {1});
        ASSERT_EQ(Data(1, 1, &date.info), 0u);
        ASSERT_EQ(date.info.word_count, 1);
        const ExtractedWord& w = date.info.words[0];
        EXPECT_TRUE(Near(w.box, Union(Chars(1), 0, 10), 3));
        EXPECT_EQ(w.position_count, 6);
        // The three characters matched directly, the numbers chained.
        EXPECT_FLOAT_EQ(w.match_ratio, 1.0f);
        EXPECT_EQ(w.char_count - w.chained_count, 3);
        EXPECT_GE(Share(Read(w), "2024?5?10?"), 0.8) << Read(w);
    }
    {
        SCOPED_TRACE("amount");
        DataWord amount(kYen, {1});
        ASSERT_EQ(Data(0, 0, &amount.info), 0u);
        ASSERT_EQ(amount.info.word_count, 1);
        const ExtractedWord& w = amount.info.words[0];
        EXPECT_TRUE(Near(w.box, Union(Chars(0), 2, 8), 3));
        EXPECT_GE(Share(Read(w), "12345?"), 0.8) << Read(w);
        EXPECT_EQ(static_cast<const DocChar*>(w.chars[w.char_count - 1])->result[0], 0x897E);
    }
    {
        SCOPED_TRACE("no date among the amount");
        DataWord date(kDate, {1});
        ASSERT_EQ(Data(0, 0, &date.info), 0u);
        EXPECT_EQ(date.info.word_count, 0);
    }
}

// Mode 1 reads the whole area as one word of private copies; mode 2 takes
// table cells only, so a form without a table gives no word.
TEST_F(WordExports, WholeAreaAndPerCellDataWords) {
    DataWord whole("*", {8}, 1);
    ASSERT_EQ(Data(2, 2, &whole.info), 0u);
    ASSERT_EQ(whole.info.word_count, 1);
    const ExtractedWord& w = whole.info.words[0];
    EXPECT_TRUE(Near(w.box, page_->lines[2], 3));
    EXPECT_EQ(w.char_count, 8);
    EXPECT_EQ(w.position_count, 1);
    for (int32_t k = 0; k < w.char_count; ++k)
        for (uint32_t j = 0; j < doc_->char_count; ++j) ASSERT_NE(w.chars[k], doc_->chars[j]);
    DataWord cells("*", {8}, 2);
    ASSERT_EQ(Data(0, 3, &cells.info), 0u);
    EXPECT_EQ(cells.info.word_count, 0);
}

// The item word in horizontal writing: one occurrence over its four
// characters, found in horizontal direction only.
TEST_F(WordExports, AnItemWordIsFoundOnItsLine) {
    ItemWord order(kOrderNo, 1);
    ASSERT_EQ(Item(0, 3, &order.info), 0u);
    ASSERT_EQ(order.info.word_count, 1);
    const ExtractedWord& w = order.info.words[0];
    EXPECT_EQ(w.direction, 0);
    EXPECT_TRUE(Near(w.box, Union(Chars(2), 0, 4), 3));
    EXPECT_EQ(w.position_count, 4);
    EXPECT_GE(w.match_ratio, 0.75f);
    // Absent from the other lines.
    ItemWord none(kOrderNo);
    ASSERT_EQ(Item(0, 1, &none.info), 0u);
    EXPECT_EQ(none.info.word_count, 0);
}

// A caption printed over two lines is one occurrence of a multi-line item
// word: its box spans both pieces; the plain search finds only the halves.
TEST_F(WordExports, AMultiLineItemWordSpansItsPieces) {
    const ocrtest::PageDrawer drawer(kFace);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.Draw({U"注文", U"番号"}, 14, 300, false);
    const std::vector<uint8_t> dib = ocrtest::PageDib(page);
    DocumentOptions options = Options();
    options.direction = 4;
    options.flags = 15;
    const ColorPageRecord record{0, dib.data(), 300, 0,
                                 static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16,
                                 nullptr, 0};
    const ColorRecognitionInput input{&record, {0, 0}};
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(engine_->Entry<SegmentFn>("yobl_ocr_segment_color_recognition")(
                  &input, reinterpret_cast<const uint32_t*>(&options), &doc),
              0u);
    ASSERT_NE(doc, nullptr);
    const uintptr_t c1 = Corner(0, 0), c2 = Corner(page.width - 1, page.height - 1);
    ItemWord multi(kOrderNo);
    multi.info.multi = 1;
    EXPECT_EQ(extract_item_(W(300), W(c1), W(c2), nullptr, W(0), doc, &multi.info), 0u);
    ItemWord plain(kOrderNo);
    EXPECT_EQ(extract_item_(W(300), W(c1), W(c2), nullptr, W(0), doc, &plain.info), 0u);
    engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure")(doc, nullptr);
    ASSERT_EQ(multi.info.word_count, 1);
    const ExtractedWord& w = multi.info.words[0];
    InkBox both = Union(page.chars[0], 0, 2);
    both.Add(Union(page.chars[1], 0, 2));
    EXPECT_TRUE(Near(w.box, both, 3));
    EXPECT_EQ(w.multi_value, 2);
    // The plain search sees two halves, each passing the minimum match of
    // half the characters on its own line.
    ASSERT_EQ(plain.info.word_count, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(plain.info.words[i].match_ratio, 0.5f);
        EXPECT_LT(plain.info.words[i].box[3] - plain.info.words[i].box[1], both.y2 - both.y1);
    }
}

// The recognising variants start from the image and its area alone.
TEST_F(WordExports, RecognisingVariantsReadTheAreaOfTheImage) {
    const auto recog_data = engine_->Entry<Recog3Fn>("yobl_ocr_recog_extract_data");
    const auto recog_item = engine_->Entry<Recog3Fn>("yobl_ocr_recog_extract_item");
    ASSERT_NE(recog_data, nullptr);
    ASSERT_NE(recog_item, nullptr);
    DocumentImage image = Image(*page_, *dib_);
    uintptr_t c1, c2;
    Area(0, 0, &c1, &c2);
    image.region[0] = static_cast<uint16_t>(c1), image.region[1] = static_cast<uint16_t>(c1 >> 16);
    image.region[2] = static_cast<uint16_t>(c2), image.region[3] = static_cast<uint16_t>(c2 >> 16);
    const DocumentInput input{&image, nullptr, 0};
    DocumentOptions options = Options();
    DataWord amount(kYen, {1});
    ASSERT_EQ(recog_data(const_cast<DocumentInput*>(&input), &options, &amount.info), 0u);
    ASSERT_EQ(amount.info.word_count, 1);
    EXPECT_TRUE(Near(amount.info.words[0].box, Union(Chars(0), 2, 8), 3));
    // The recognition's document is released: the words keep private copies
    // of their characters, without links into it.
    EXPECT_GE(Share(Read(amount.info.words[0]), "12345?"), 0.8) << Read(amount.info.words[0]);
    for (int32_t k = 0; k < amount.info.words[0].char_count; ++k) {
        const auto* c = static_cast<const DocChar*>(amount.info.words[0].chars[k]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->block, nullptr);
        EXPECT_EQ(c->line, nullptr);
    }
    Area(2, 2, &c1, &c2);
    image.region[0] = static_cast<uint16_t>(c1), image.region[1] = static_cast<uint16_t>(c1 >> 16);
    image.region[2] = static_cast<uint16_t>(c2), image.region[3] = static_cast<uint16_t>(c2 >> 16);
    ItemWord order(kOrderNo);
    ASSERT_EQ(recog_item(const_cast<DocumentInput*>(&input), &options, &order.info), 0u);
    ASSERT_EQ(order.info.word_count, 1);
    EXPECT_TRUE(Near(order.info.words[0].box, Union(Chars(2), 0, 4), 3));
    const uint16_t truth[] = {0x928D, 0x95B6, 0x94D4, 0x8D86};  // 注文番号
    ASSERT_EQ(order.info.words[0].char_count, 4);
    int read = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const auto* c = static_cast<const DocChar*>(order.info.words[0].chars[k]);
        ASSERT_NE(c, nullptr);
        read += c->result[0] == truth[k];
    }
    EXPECT_GE(read, 3);
}

// Vertical writing: the item word printed down a column is found by the
// vertical search (direction 1) and not by the horizontal one.
TEST_F(WordExports, AnItemWordInAColumnIsFoundVertically) {
    const ocrtest::PageDrawer drawer(kFace);
    ASSERT_TRUE(drawer.ok());
    const DrawnPage page = drawer.Draw({U"注文番号", U"金額"}, 14, 300, true);
    const std::vector<uint8_t> dib = ocrtest::PageDib(page);
    DocumentOptions options = Options();
    options.direction = 4;
    options.flags = 15;
    const ColorPageRecord record{0, dib.data(), 300, 0,
                                 static_cast<uint32_t>(page.width - 1) | static_cast<uint32_t>(page.height - 1) << 16,
                                 nullptr, 0};
    const ColorRecognitionInput input{&record, {0, 0}};
    DocumentStructure* doc = nullptr;
    ASSERT_EQ(engine_->Entry<SegmentFn>("yobl_ocr_segment_color_recognition")(
                  &input, reinterpret_cast<const uint32_t*>(&options), &doc),
              0u);
    ASSERT_NE(doc, nullptr);
    const uintptr_t c1 = Corner(0, 0), c2 = Corner(page.width - 1, page.height - 1);
    ItemWord order(kOrderNo, 1);
    EXPECT_EQ(extract_item_(W(300), W(c1), W(c2), nullptr, W(0), doc, &order.info), 0u);
    ItemWord flat(kOrderNo, 0);
    EXPECT_EQ(extract_item_(W(300), W(c1), W(c2), nullptr, W(0), doc, &flat.info), 0u);
    engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure")(doc, nullptr);
    ASSERT_EQ(order.info.word_count, 1);
    const ExtractedWord& w = order.info.words[0];
    EXPECT_EQ(w.direction, 1);
    EXPECT_TRUE(Near(w.box, Union(page.chars[0], 0, 4), 3));
    EXPECT_GE(w.match_ratio, 0.75f);
    EXPECT_EQ(flat.info.word_count, 0);
}

// The extended keyword extraction: the definitions file of the working
// folder pairs the order-number caption with its number (a label and a
// value region), a caption without data words gives its label alone and an
// amount without item words its value alone, all linked to the root page in
// keyword order, every character a region of its own; with profiling on the
// section times go to "KeyWordTime.csv".
TEST_F(WordExports, TheExtendedKeywordExtractionPairsCaptionAndNumber) {
    const auto extract = engine_->Entry<KeywordFn>("yobl_ext_ocr_extract_keyword");
    const auto free_doc = engine_->Entry<FreeDocFn>("yobl_ocr_free_document_structure");
    ASSERT_NE(extract, nullptr);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    const std::string dir = plat::test::MakeTempDir("wordexports");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct Back {
        std::string to;
        ~Back() { EXPECT_EQ(chdir(to.c_str()), 0); }
    } back{here};
    DocumentImage image = Image(*page_, *dib_);
    const DocumentInput input{&image, nullptr, 0};
    // Text blocks recognised by the layout pass (flag 4), which also draws
    // the text image that the second recognition reads.
    DocumentOptions options = Options();
    options.flags = 15;
    // Without the file: refused, a document with its root page all the same,
    // and no timing file while profiling is off.
    DocumentStructure* doc = nullptr;
    EXPECT_EQ(extract(&input, &options, &doc), 0x10000u);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->root, nullptr);
    free_doc(doc, nullptr);
    doc = nullptr;
    struct stat st {};
    EXPECT_NE(stat((dir + "/KeyWordTime.csv").c_str(), &st), 0);
    // Three keywords: the caption with one data word of digits; the amount
    // caption without data words; an amount with its unit without item words.
    ASSERT_TRUE(plat::test::WriteFile(
        dir + "/tokutei_keyword.txt",
        plat::Cat({"# order number, amount caption, amount\n3\nK1\n1\n", kOrderNo, "\n1\n*\n0\n1\nnum1\n0\n",
                   "K2\n1\n\x8b\xe0\x8a\x7a\n0\n0\n0\n0\n",  // 金額
                   "K3\n0\n1\n", kYen, "\n0\n1\nnum1\n0\n"})));
    ASSERT_EQ(engine_->setParam("EnableProfile", "true"), 0u);
    const uint32_t rc = extract(&input, &options, &doc);
    EXPECT_EQ(engine_->setParam("EnableProfile", "false"), 0u);
    ASSERT_EQ(rc, 0u);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->root, nullptr);
    const std::string csv = plat::test::ReadFile(dir + "/KeyWordTime.csv");
    // The whole file in Shift_JIS: the header line, then each section's
    // quoted name.
    // "区間名","総時間[μs]","記録回数","平均時間[μs]"
    const std::string header =
        "\"\x8b\xe6\x8a\xd4\x96\xbc\",\"\x91\x8d\x8e\x9e\x8a\xd4[\x83\xcas]\""
        ",\"\x8b\x4c\x98\x5e\x89\xf1\x90\x94\",\"\x95\xbd\x8b\xcf\x8e\x9e\x8a\xd4[\x83\xcas]\"\n";
    EXPECT_EQ(csv.compare(0, header.size(), header), 0) << csv;
    const char* const sections[] = {
        "\x95\xb6\x8f\x91\x8d\x5c\x91\xa2\x92\x50\x8c\xea\x92\x8a\x8f\x6f\x8d\x87\x8c\x76",
        "\x95\xb6\x8f\x91\x8d\x5c\x91\xa2\x8d\x87\x8c\x76",
        "\x92\x50\x8c\xea\x92\x8a\x8f\x6f\x8d\x87\x8c\x76",
        "\x92\x50\x8f\x83\x94\x46\x8e\xaf",
        "\x92\x50\x8c\xea\x92\x8a\x8f\x6f",
    };
    for (const char* section : sections)
        EXPECT_NE(csv.find(std::string("\n\"") + section + "\","), std::string::npos) << csv;
    for (const char* utf8 : {"\u5358\u8a9e", "\u03bc"}) EXPECT_EQ(csv.find(utf8), std::string::npos);
    std::vector<const DocBlock*> labels, values, singles;
    for (uint32_t i = 0; i < doc->root->block_count; ++i) {
        const DocBlock* r = doc->root->blocks[i];
        if (r->kind == 8) labels.push_back(r);
        else if (r->kind == 9) values.push_back(r);
        else if (r->kind == static_cast<uint32_t>(-10)) singles.push_back(r);
    }
    // Regions in keyword order: the pair, the lone caption, the lone amount.
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_EQ(values.size(), 2u);
    auto near = [](const DocBlock* r, const InkBox& ink) {
        const uint16_t b[4] = {r->box.x1, r->box.y1, r->box.x2, r->box.y2};
        return Near(b, ink, 3);
    };
    EXPECT_TRUE(near(labels[0], Union(Chars(2), 0, 4)));
    EXPECT_TRUE(near(values[0], Union(Chars(2), 4, 8)));
    EXPECT_EQ(labels[0]->char_count, 4u);
    EXPECT_EQ(values[0]->char_count, 4u);
    EXPECT_TRUE(near(labels[1], Union(Chars(0), 0, 2)));
    EXPECT_TRUE(near(values[1], Union(Chars(0), 2, 8)));
    EXPECT_EQ(values[1]->char_count, 6u);
    const uint32_t first = doc->root->block_count - static_cast<uint32_t>(singles.size()) - 4;
    const uint32_t order[4] = {8, 9, 8, 9};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(doc->root->blocks[first + i]->kind, order[i]) << i;
    EXPECT_EQ(doc->root->blocks[first + 2], labels[1]);
    EXPECT_FALSE(singles.empty());
    // Every character of a region is listed by the document with its region.
    for (const DocBlock* r : {labels[0], values[0], labels[1], values[1]})
        for (uint32_t k = 0; k < r->char_count; ++k) EXPECT_EQ(r->chars[k]->block, r);
    free_doc(doc, nullptr);
}

}  // namespace
