// The fields of drawn business forms (the keyword tests' invoices, order
// forms in cells, delivery notes, list tables and cards) through the
// first-generation logical tree of the engine library bound by name: the
// page recognised into a document, a definition of each key (an item node
// with the key's labels and a data node of digits below it, the date an
// item without words whose data is found by its pattern) recognised into a
// tree, each data node's string checked against the drawn value and its ink.
#include "ocr/logstructure/tests/FieldFormTrees.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/base/tests/OrientocrLibrary.h"
#include "ocr/logstructure/LsParams.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using SegmentFn = uint32_t (*)(const ColorRecognitionInput*, const uint32_t*, DocumentStructure**);
using FreeDocFn = int32_t (*)(DocumentStructure*, void*);
using RecognizeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, void*);
using FreeTreeFn = void (*)(void*, int32_t);
using MqdfFn = uint32_t (*)(const char*);

// The exports the tree tests bind by name.
struct TreeEntries {
    SegmentFn segment;
    FreeDocFn freeDoc;
    RecognizeFn recognize;
    FreeTreeFn freeTrees;
    explicit TreeEntries(const ocrtest::Orientocr& engine)
        : segment(engine.Entry<SegmentFn>("yobl_ocr_segment_color_recognition")),
          freeDoc(engine.Entry<FreeDocFn>("yobl_ocr_free_document_structure")),
          recognize(engine.Entry<RecognizeFn>("yobl_ocr_recognize_logical_tree")),
          freeTrees(engine.Entry<FreeTreeFn>("yobl_ocr_free_logical_tree")) {}
    bool ok() const { return segment && freeDoc && recognize && freeTrees; }
};

// A form's page through the colour-document recognition and then the
// first generation's tree; what the exports made is freed with it. The form
// outlives it (the records point into its page).
struct FormRead {
    const TreeEntries& e;
    std::vector<uint8_t> dib;
    fieldtest::FormPageRecords records;
    DocumentStructure* doc = nullptr;
    void* trees = nullptr;
    int32_t count = 0;
    FormRead(const TreeEntries& entries, const fieldtest::FieldForm& form)
        : e(entries), dib(ocrtest::PageDib(form.page)), records(form.page, dib.data()) {}
    uint32_t Segment() { return records.Recognise(e.segment, &doc); }
    uint32_t Recognize(fieldtest::FirstGenerationDefinition& def) {
        return e.recognize(&records.image, &records.options, doc, &trees, &count, &def.defs);
    }
    const LogicalTree* Tree() const { return count >= 1 ? static_cast<LogicalTree**>(trees)[0] : nullptr; }
    // Segments and recognises the form and scores its first tree against the
    // form's truth (a value counts on its place within `tolerance` pixels).
    testing::AssertionResult ReadScore(const fieldtest::FieldForm& form, fieldtest::FirstGenerationDefinition& def,
                                       int tolerance, fieldtest::FieldScore* score, std::string* log) {
        if (const uint32_t r = Segment()) return testing::AssertionFailure() << "segmentation gave " << r;
        if (const uint32_t r = Recognize(def)) return testing::AssertionFailure() << "recognition gave " << r;
        if (!Tree()) return testing::AssertionFailure() << "no tree";
        *score = fieldtest::ScoreTree(form, Tree(), fieldtest::FirstGenerationDefinition::DataId, tolerance, log);
        return testing::AssertionSuccess();
    }
    ~FormRead() {
        if (trees) e.freeTrees(trees, count);
        if (doc) e.freeDoc(doc, nullptr);
    }
    FormRead(const FormRead&) = delete;
    FormRead& operator=(const FormRead&) = delete;
};

class FieldFormTrees : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine_ = new ocrtest::Orientocr();
        if (!engine_->module) return;
        const std::string dir = plat::test::TreeFile(KORVANE_OCR_DIR) + "/";
        std::vector<std::string> p;
        for (const char* n : {"3all_reduceM.evc", "3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag",
                              "USER1.dic", "USER1.mag", "USER2.dic", "USER2.mag"})
            p.push_back(dir + n);
        started_ = engine_->init(p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                                 p[6].c_str(), p[7].c_str(), nullptr, nullptr, 0);
        if (started_ == 0) started_ = engine_->Entry<MqdfFn>("yobl_ocr_init_mqdf")((dir + "3all_reduceM.mqdf").c_str());
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
    }
    // Every test needs the engine started and its tree entries bound.
    void SetUp() override {
        ASSERT_NE(engine_->module, nullptr);
        ASSERT_EQ(started_, 0u);
        entries_ = std::make_unique<TreeEntries>(*engine_);
        ASSERT_TRUE(entries_->ok());
    }
    // Reads the form drawn in `face` through the first generation: the
    // key's data node holds the field's value (a number's digits without
    // their commas), every drawn field comes back and every left-out one
    // stays empty.
    void ExpectEveryField(const ocrtest::PageDrawer& face, fieldtest::Layout layout, uint32_t seed, double points,
                          fieldtest::Key key) const {
        fieldtest::FirstGenerationDefinition def;
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(layout, seed, face, points, 300);
        const fieldtest::Field& f = form.fields[static_cast<size_t>(key)];
        ASSERT_TRUE(f.present) << "the seed's field";
        FormRead read(*entries_, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 4, &score, &log));
        std::string want = fieldtest::Folded(f.value);
        want.erase(std::remove(want.begin(), want.end(), ','), want.end());
        EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(read.Tree(), fieldtest::FirstGenerationDefinition::DataId(key))),
                  want);
        EXPECT_EQ(score.right, score.fields) << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
    }
    static inline ocrtest::Orientocr* engine_ = nullptr;
    static inline uint32_t started_ = 1;
    std::unique_ptr<TreeEntries> entries_;
};

TEST_F(FieldFormTrees, EachLayoutsFieldsComeBackInTheirDataNodes) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(ja.ok() && en.ok());
    fieldtest::FirstGenerationDefinition def;
    int fields = 0, right = 0, placed = 0, leftOut = 0, leftEmpty = 0;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const auto layout = static_cast<fieldtest::Layout>(l);
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(layout, 1, fieldtest::IsJapanese(layout) ? ja : en, 11, 300);
        FormRead read(e, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 6, &score, &log));
        if (!log.empty()) std::printf("  %s\n%s", fieldtest::LayoutName(layout), log.c_str());
        // Every drawn field's data node reads as its value in its place, a
        // value read right is where it was printed, and a field left off the
        // form keeps an empty data node. One known loss: on the English
        // delivery note the order number, total and date stand in one
        // column, the first two below their labels and the date beside its
        // own, and the item check turns down the order number's value (its
        // offset check takes two values below their labels in one column,
        // neither right of its label, as a bad layout and rejects the first
        // it reaches). Taking the two as agreeing would not save the field:
        // the column's votes then demote the date's value beside its label,
        // the one against two below.
        const int known = layout == fieldtest::Layout::DeliveryEn ? 1 : 0;
        EXPECT_GE(score.right, score.fields - known) << log;
        EXPECT_EQ(score.misplacedRight, 0);
        EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
        fields += score.fields, right += score.right, placed += score.placed;
        leftOut += score.leftOut, leftEmpty += score.leftEmpty;
    }
    std::printf("  %d of %d fields right in their data nodes (%d placed); %d of %d left out empty\n", right, fields,
                placed, leftEmpty, leftOut);
}

// The ruled order forms hold each label and its value in cells of one table.
// The table must come out of the page layout as a table, so that its cells'
// characters belong to regions of the document (the data search reads only
// those) and the tree finds every label and its value in its cell.
TEST_F(FieldFormTrees, RuledOrderFormsGiveTheirCellsTextToTheTree) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer ja(KORVANE_HELD_OUT_JAPANESE_FACE);
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(ja.ok() && en.ok());
    fieldtest::FirstGenerationDefinition def;
    for (const fieldtest::Layout layout : {fieldtest::Layout::OrderCellsJa, fieldtest::Layout::OrderCellsEn}) {
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        const fieldtest::FieldForm form =
            fieldtest::MakeFieldForm(layout, 1, fieldtest::IsJapanese(layout) ? ja : en, 11, 300);
        FormRead read(e, form);
        ASSERT_EQ(read.Segment(), 0u);
        const DocumentStructure* doc = read.doc;
        // The table is a table of the document, and every drawn value's cell
        // holds characters that belong to a region.
        bool table = false;
        for (uint32_t b = 0; b < doc->block_count; ++b)
            table = table || (doc->blocks[b] && doc->blocks[b]->kind == kDocBlockTable && doc->blocks[b]->sub_node_count > 0);
        EXPECT_TRUE(table);
        int drawn = 0;
        for (const fieldtest::Field& f : form.fields) {
            if (!f.present || f.cell.empty()) continue;
            ++drawn;
            int owned = 0;
            for (uint32_t c = 0; c < doc->char_count; ++c) {
                const DocChar* ch = doc->chars[c];
                if (ch && ch->block && ch->box.x1 >= f.cell.x1 && ch->box.x2 <= f.cell.x2 && ch->box.y1 >= f.cell.y1 &&
                    ch->box.y2 <= f.cell.y2 && ch->box.x2 > ch->box.x1)
                    ++owned;
            }
            EXPECT_GT(owned, 0) << fieldtest::KeyName(f.key);
        }
        EXPECT_GT(drawn, 1);
        ASSERT_EQ(read.Recognize(def), 0u);
        ASSERT_NE(read.Tree(), nullptr);
        std::string log;
        const fieldtest::FieldScore score =
            fieldtest::ScoreTree(form, read.Tree(), fieldtest::FirstGenerationDefinition::DataId, 6, &log);
        // Each label is found in its cell and its value read in the cell beside it.
        EXPECT_EQ(score.right, score.fields) << log;
        EXPECT_EQ(score.misplacedRight, 0) << log;
    }
}

// The English order form's title "PURCHASE ORDER" holds the label "ORDER"
// whole. With the order number left off the table, its data node must stay
// empty rather than take the total, date or phone number of a row below the
// title; the fields drawn still come back in their cells.
TEST_F(FieldFormTrees, ATitleHoldingTheOrderLabelGivesALeftOutOrderNumberNoValue) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer en(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"}));
    ASSERT_TRUE(en.ok());
    fieldtest::FirstGenerationDefinition def;
    const fieldtest::FieldForm form = fieldtest::MakeFieldForm(fieldtest::Layout::OrderCellsEn, 101, en, 12, 300);
    int drawn = 0;
    for (const fieldtest::Field& f : form.fields) {
        ASSERT_TRUE(f.key != fieldtest::Key::Order || !f.present) << "the seed draws the order number";
        drawn += f.present;
    }
    ASSERT_GT(drawn, 1);
    FormRead read(e, form);
    fieldtest::FieldScore score;
    std::string log;
    ASSERT_TRUE(read.ReadScore(form, def, 6, &score, &log));
    EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(read.Tree(), fieldtest::FirstGenerationDefinition::DataId(fieldtest::Key::Order))), "");
    EXPECT_EQ(score.right, score.fields) << log;
    EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
    EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
}

// A sum's comma read ",", "'", "，", then "9" (FreeSerif Bold at 12 points):
// the order number's digits took it as a 9, the total "4,524" became the
// five digits "49524", and the left-out ORDER of the title holding the
// label was filled with it. A left-out order number stays empty and the
// drawn fields come back (tuning seeds whose comma reads so).
TEST_F(FieldFormTrees, ASumsCommaReadAsANineGivesALeftOutOrderNumberNoValue) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer en("/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf");
    ASSERT_TRUE(en.ok());
    fieldtest::FirstGenerationDefinition def;
    for (const uint32_t seed : {185u, 186u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(fieldtest::Layout::OrderCellsEn, seed, en, 12, 300);
        for (const fieldtest::Field& f : form.fields)
            ASSERT_TRUE(f.key != fieldtest::Key::Order || !f.present) << "the seed draws the order number";
        FormRead read(e, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 6, &score, &log));
        EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(read.Tree(), fieldtest::FirstGenerationDefinition::DataId(fieldtest::Key::Order))), "");
        EXPECT_EQ(score.right, score.fields) << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
    }
}

// A sum in a ruled cell whose first digit is a 1 standing before a comma
// ("1,185"), drawn at 10 points in IPA Gothic: its 1 is 8 pixels wide and
// stood on a line of its own, which the block making dropped, so the total
// read "185". The sum's cell must give the whole of it, commas and all.
TEST_F(FieldFormTrees, ASumsLeadingOneBeforeItsCommaStaysWithTheSumInItsCell) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer en(KORVANE_TRAINING_GOTHIC_FACE);
    ASSERT_TRUE(en.ok());
    fieldtest::FirstGenerationDefinition def;
    struct Case {
        fieldtest::Layout layout;
        uint32_t seed;
        std::vector<fieldtest::Key> ones;  // the keys whose sums begin with "1,"
    };
    const Case cases[] = {
        {fieldtest::Layout::OrderCellsEn, 109, {fieldtest::Key::Total}},
        {fieldtest::Layout::ListEn, 139, {fieldtest::Key::Total, fieldtest::Key::Tax}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed);
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, en, 10, 300);
        for (const fieldtest::Key k : c.ones) {
            const fieldtest::Field& f = form.fields[static_cast<size_t>(k)];
            ASSERT_TRUE(f.present && f.value.size() > 2 && f.value[0] == U'1' && f.value[1] == U',') << "the seed's sums";
        }
        FormRead read(e, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 6, &score, &log));
        EXPECT_EQ(score.right, score.fields) << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
    }
}

// In a monospaced face at 10 points the letter O of a label reads first as
// the digit 0 and second as the full-width zero, the letter only third
// (DejaVu Sans Mono's ORDER, Liberation Mono's TOTAL). The label is asked
// whole, so a label matched without its O was dropped and its value lost;
// the second reading, the first one in its other width, must not hide the
// letter from the label's matching.
TEST_F(FieldFormTrees, ALabelsLetterOReadAsAZeroInBothWidthsIsStillMatched) {
    const ocrtest::PageDrawer dejavu(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSansMono.ttf"}));
    const ocrtest::PageDrawer liberation("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf");
    ASSERT_TRUE(dejavu.ok() && liberation.ok());
    struct Case {
        const ocrtest::PageDrawer& face;
        fieldtest::Layout layout;
        uint32_t seed;
        fieldtest::Key key;  // the key whose label holds the O
    };
    const Case cases[] = {
        {dejavu, fieldtest::Layout::InvoiceEn, 2, fieldtest::Key::Order},
        {dejavu, fieldtest::Layout::OrderCellsEn, 2, fieldtest::Key::Order},
        {liberation, fieldtest::Layout::OrderCellsEn, 21, fieldtest::Key::Total},
        {liberation, fieldtest::Layout::ListEn, 21, fieldtest::Key::Total},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed);
        ExpectEveryField(c.face, c.layout, c.seed, 10, c.key);
    }
}

// In DejaVu Serif Bold at 10 points the O of the English invoice's ORDER
// reads first as the full-width zero and second as the small letter o, the
// capital only third. The label is asked whole, so a match without its O
// was dropped and the order number lost; the small letter is the label's
// letter in its other case.
TEST_F(FieldFormTrees, ALabelsCapitalReadAsItsSmallLetterIsStillMatched) {
    const ocrtest::PageDrawer bold(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSerif-Bold.ttf"}));
    ASSERT_TRUE(bold.ok());
    for (const uint32_t seed : {1u, 21u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ExpectEveryField(bold, fieldtest::Layout::InvoiceEn, seed, 10, fieldtest::Key::Order);
    }
}

// In Open Sans Light at 11-13 points the A and the X of the English
// invoice's TAX share the baseline's pixels, one component that the page's
// cut parts some pixels inside the A; the X with the A's leg read "Ｋ". The
// page is read with Japanese scripts beside Latin letters, and such a line
// now cuts a poorly read letter box at its thin joint too, so the tax label
// is matched. Every drawn field comes back, every left-out one stays empty.
TEST_F(FieldFormTrees, TwoCapitalsJoinedAtTheirFeetInALightFaceAreReadApart) {
    const ocrtest::PageDrawer light("/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf");
    ASSERT_TRUE(light.ok());
    for (const uint32_t seed : {1u, 21u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ExpectEveryField(light, fieldtest::Layout::InvoiceEn, seed, 12, fieldtest::Key::Tax);
    }
}

// In a geometric sans face (Comfortaa, 12 points) the round capital O of
// ORDER and TOTAL reads as rings first ("〇", "◯", "○"), the letter only
// fourth, beyond the two candidates the item words compare. The labels are
// asked whole, so both were lost with their values on every English page;
// a ring is taken as a label's O.
TEST_F(FieldFormTrees, ALabelsRoundOReadAsARingIsStillMatched) {
    const ocrtest::PageDrawer round("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf");
    ASSERT_TRUE(round.ok());
    for (const fieldtest::RoundOPage& c : fieldtest::kRoundOPages) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed);
        ExpectEveryField(round, c.layout, c.seed, 12, c.key);
    }
}

// In a black geometric sans face (League Spartan Black, 12 points) the O of
// TOTAL and ORDER reads "◎", "ｏ", "o", "。", "°", the capital sixth. The
// item words take the ring (and the other case) for the label's O, but the
// label's check list, asking the label whole in the item's own text, found
// no O among the five candidates it tries and turned the label down: the
// English delivery note lost its total (seed 13) and its order number (seed
// 6) with their values. The check takes the label's letters as the item
// words do.
TEST_F(FieldFormTrees, ALabelsOReadAsARingOrASmallLetterPassesTheLabelsCheck) {
    const ocrtest::PageDrawer black("/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf");
    ASSERT_TRUE(black.ok());
    ExpectEveryField(black, fieldtest::Layout::DeliveryEn, 13, 12, fieldtest::Key::Total);
    ExpectEveryField(black, fieldtest::Layout::DeliveryEn, 6, 12, fieldtest::Key::Order);
}

// Two round nines of Comfortaa at 12 points side by side: the line's path
// took the two as one box read "”" (a merge of a quote's strokes is made
// cheaper), so the first generation's values lost their nines ("89946088"
// read "46088", "995014" read "5014"). A merge on the digits' full height is
// no quote; the nines are read.
TEST_F(FieldFormTrees, TwoNinesSideBySideAreNotReadAsAQuote) {
    const ocrtest::PageDrawer round("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf");
    ASSERT_TRUE(round.ok());
    ExpectEveryField(round, fieldtest::Layout::InvoiceEn, 6, 12, fieldtest::Key::Order);
    ExpectEveryField(round, fieldtest::Layout::ListEn, 2, 12, fieldtest::Key::Total);
}

// The English invoice and list in Linux Libertine O at 11 points, each
// Latin advance a pixel shorter (tightly set print), seeds 1 and 21: the T
// of DATE reaches over the A's and the E's boxes, and the touching split's
// column cut left its stem alone (read I), so the label was lost with its
// date. The run is parted along the letters' components: the date is read,
// and every left-out field stays empty.
TEST_F(FieldFormTrees, LettersSetOverEachOthersBoxesKeepTheirLabel) {
    ocrtest::PageDrawer tight("/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf");
    ASSERT_TRUE(tight.ok());
    tight.set_latin_tightening(1);
    for (const fieldtest::Layout layout : {fieldtest::Layout::InvoiceEn, fieldtest::Layout::ListEn})
        for (const uint32_t seed : {1u, 21u}) {
            SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(layout) << " seed " << seed);
            ExpectEveryField(tight, layout, seed, 11, fieldtest::Key::Dated);
        }
}

// In IPA Mincho at 12 points a 0 reads first as the letter O, and the
// post-check turns it into 0 after a digit. One number's digits stand 6 and
// 7 pixels apart there, which the line's word-gap threshold once split into
// letter and word gaps: a 0 after a 7-pixel gap lost its context and stayed
// O ("61076" read "61O76", "309" read "3O9"). Every field drawn on these
// forms comes back right.
TEST_F(FieldFormTrees, ZerosWithinANumberReadAsDigitsInAMinchoFaceAtTwelvePoints) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(ja.ok());
    fieldtest::FirstGenerationDefinition def;
    for (const fieldtest::Layout layout : {fieldtest::Layout::DeliveryJa, fieldtest::Layout::ListJa}) {
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(layout, 1, ja, 12, 300);
        FormRead read(e, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 4, &score, &log)) << fieldtest::LayoutName(layout);
        EXPECT_GT(score.fields, 0) << fieldtest::LayoutName(layout);
        EXPECT_EQ(score.right, score.fields) << fieldtest::LayoutName(layout) << "\n" << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << fieldtest::LayoutName(layout) << "\n" << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << fieldtest::LayoutName(layout) << "\n" << log;
    }
}

// A zero that the classifier reads "O" first and "0" second (IPA Mincho at
// 12 points) in a value whose pattern asks digits, after a narrow 1 whose
// gap ends the post-check's context: the day of the Japanese order form's
// date (seed 3, "10日") and the month of the Japanese list's (seed 21,
// "10月"), and the card's phone number (seed 1), whose leading zero has no
// digit before it. The pattern takes the character through its digit, so
// the data node reads the digit.
TEST_F(FieldFormTrees, AZeroTakenAsADigitByItsPatternReadsAsTheDigitInTheDataNode) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(ja.ok());
    fieldtest::FirstGenerationDefinition def;
    struct Case {
        fieldtest::Layout layout;
        uint32_t seed;
        std::vector<fieldtest::Key> keys;
    };
    const Case cases[] = {{fieldtest::Layout::OrderCellsJa, 3, {fieldtest::Key::Date}},
                          {fieldtest::Layout::ListJa, 21, {fieldtest::Key::Date}},
                          {fieldtest::Layout::CardJa, 1, {fieldtest::Key::Tel}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fieldtest::LayoutName(c.layout));
        const fieldtest::FieldForm form = fieldtest::MakeFieldForm(c.layout, c.seed, ja, 12, 300);
        FormRead read(e, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 4, &score, &log));
        for (const fieldtest::Key key : c.keys) {
            const fieldtest::Field& f = form.fields[static_cast<size_t>(key)];
            ASSERT_TRUE(f.present) << fieldtest::KeyName(key);
            ASSERT_NE(f.value.find(U'0'), std::u32string::npos) << fieldtest::KeyName(key);
            const LogicalNode* node =
                fieldtest::DataNode(read.Tree(), fieldtest::FirstGenerationDefinition::DataId(key));
            EXPECT_EQ(fieldtest::NodeText(node), fieldtest::Folded(f.value)) << fieldtest::KeyName(key);
        }
        EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
        EXPECT_EQ(score.misplacedRight, 0) << log;
    }
}

}  // namespace

// A date whose 年 or 月 reads first as another character (午 over 年, with 年
// among its later candidates; 目 over 月): the date search matches it through
// its other two marks, and its wildcards are filled over the unread mark, so
// the date node holds the date (without the unread mark, as the pattern
// position it stood for took no character) where it used to stay empty.
TEST_F(FieldFormTrees, ADateWhoseMarkReadsAsAnotherCharacterIsStillFound) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer ja(KORVANE_TRAINING_GOTHIC_FACE);
    ASSERT_TRUE(ja.ok());
    fieldtest::FirstGenerationDefinition def;
    const fieldtest::Key date = fieldtest::Key::Date;
    for (const fieldtest::Layout layout : {fieldtest::Layout::InvoiceJa, fieldtest::Layout::DeliveryJa}) {
        uint32_t seed = 1;
        while (!fieldtest::MakeFieldForm(layout, seed, ja, 10, 300).fields[static_cast<size_t>(date)].present) ++seed;
        for (const auto& [mark, stand_in] : {std::pair{U'年', U'午'}, std::pair{U'月', U'目'}}) {
            SCOPED_TRACE(fieldtest::LayoutName(layout));
            SCOPED_TRACE(static_cast<int>(mark));
            fieldtest::FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 10, 300);
            ASSERT_TRUE(fieldtest::RedrawDateMark(form, ja, 10, mark, stand_in));
            FormRead read(e, form);
            fieldtest::FieldScore score;
            std::string log;
            ASSERT_TRUE(read.ReadScore(form, def, 4, &score, &log));
            std::u32string unread = form.fields[static_cast<size_t>(date)].value;
            unread.erase(std::remove(unread.begin(), unread.end(), mark), unread.end());
            EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(read.Tree(), fieldtest::FirstGenerationDefinition::DataId(date))),
                      fieldtest::Folded(unread))
                << log;
            EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
            EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
        }
    }
}

// A date whose 日 reads first as another character with 日 among its first
// four candidates (曰 drawn over it, IPA Gothic at 10 points): the
// estimation matches the date through 年 and 月, and the word takes the
// character after the day as its 日, so the date node holds the whole date
// where it held it without its 日.
TEST_F(FieldFormTrees, ADatesDayMarkReadThroughALaterCandidateStaysInTheDate) {
    const TreeEntries& e = *entries_;
    const ocrtest::PageDrawer ja(KORVANE_TRAINING_GOTHIC_FACE);
    ASSERT_TRUE(ja.ok());
    fieldtest::FirstGenerationDefinition def;
    const fieldtest::Key date = fieldtest::Key::Date;
    for (const fieldtest::Layout layout : {fieldtest::Layout::InvoiceJa, fieldtest::Layout::DeliveryJa}) {
        uint32_t seed = 1;
        while (!fieldtest::MakeFieldForm(layout, seed, ja, 10, 300).fields[static_cast<size_t>(date)].present) ++seed;
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        fieldtest::FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 10, 300);
        ASSERT_TRUE(fieldtest::RedrawDateMark(form, ja, 10, U'日', U'曰'));
        FormRead read(e, form);
        fieldtest::FieldScore score;
        std::string log;
        ASSERT_TRUE(read.ReadScore(form, def, 4, &score, &log));
        EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(read.Tree(), fieldtest::FirstGenerationDefinition::DataId(date))),
                  fieldtest::Folded(form.fields[static_cast<size_t>(date)].value))
            << log;
        EXPECT_EQ(score.leftEmpty, score.leftOut) << log;
        EXPECT_EQ(score.undrawnEmpty, score.undrawn) << log;
    }
}

// In a bold gothic at 12 points (M+ 1 Bold) the bars of two 4s of a number
// run into each other, so the line's box holds both, and the box read as a
// kanji ("144" read "１" and "叫"). The first generation takes each character's first
// reading, so the sum lost its 44, and an order number or a phone number
// holding them was cut short or lost. Such a box beside a digit is cut
// where the two figures part.
TEST_F(FieldFormTrees, TwoBoldFoursInOneBoxBesideADigitAreReadAsDigits) {
    const ocrtest::PageDrawer bold("/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf");
    ASSERT_TRUE(bold.ok());
    struct Case {
        fieldtest::Layout layout;
        uint32_t seed;
        fieldtest::Key key;
    };
    const Case cases[] = {
        {fieldtest::Layout::InvoiceJa, 2, fieldtest::Key::Total},  // "144"
        {fieldtest::Layout::InvoiceJa, 9, fieldtest::Key::Order},  // "487449"
        {fieldtest::Layout::CardJa, 20, fieldtest::Key::Tel},      // "06-9449-3189"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed);
        ExpectEveryField(bold, c.layout, c.seed, 12, c.key);
    }
}

// EB Garamond Bold's old-style 4 reads "+" alone, and two of them three
// columns apart read together as a kanji ("744" of a sum at 12 points: each
// 4 "+" at 3,240, the two "耕" at 3,015 a box), so the path took the kanji
// and the sum lost both 4s. The line holds its label too ("TOTAL 744"), and
// no figure of it stands on the baseline, so the old-style figures' rule had
// no baseline to take. The merge costs three times, the baseline comes from
// the label's letters, and the plus signs read 4.
TEST_F(FieldFormTrees, OldStyleFoursReadAsPlusSignsStayInTheSum) {
    const ocrtest::PageDrawer bold("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf");
    ASSERT_TRUE(bold.ok());
    ExpectEveryField(bold, fieldtest::Layout::InvoiceEn, 5, 12, fieldtest::Key::Total);  // "744"
}

// EB Garamond 08's old-style figures at 10 points in the first tree: a
// label's capital Ｏ counted as a figure's ring set the x-height of
// "TOTAL: 6,8○６" at the capitals, so its round 0 stayed "○" ("6806" read
// "68"); a comma read "1" after the 3 of "3,578" set the baseline at its
// foot ("378"); and "558", read "JJ8", had no figure of the x-height read
// so to measure its 5s by ("8"). Each value is read whole.
TEST_F(FieldFormTrees, RoundOldStyleZerosAndFivesAmongTallFiguresStayInTheValue) {
    const ocrtest::PageDrawer en("/usr/share/fonts/opentype/ebgaramond/EBGaramond08-Regular.otf");
    ASSERT_TRUE(en.ok());
    struct Case {
        fieldtest::Layout layout;
        uint32_t seed;
        fieldtest::Key key;
    };
    const Case cases[] = {
        {fieldtest::Layout::InvoiceEn, 53, fieldtest::Key::Total},  // "6806"
        {fieldtest::Layout::ListEn, 16, fieldtest::Key::Total},     // "3578"
        {fieldtest::Layout::ListEn, 23, fieldtest::Key::Tax},       // "558"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed);
        ExpectEveryField(en, c.layout, c.seed, 10, c.key);
    }
}
