// The fields of drawn business forms (the keyword tests' invoices, order
// forms in cells, delivery notes, list tables and cards, seed 1 at 11
// points in VL Gothic and DejaVu Sans) through the second-generation
// logical tree of the extended export: a definition of each key made
// through the definition-editing exports, each data node's string checked
// against the drawn value and its ink; then the data-area verification of
// both generations on the recognised trees.
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/logstructure/LogicalTree.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/FieldFormTrees.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using fieldtest::FieldForm;
using fieldtest::FieldScore;

// The second generation's definition of the keys, made through the
// editing exports and released as they leave it.
struct SecondGeneration {
    MetaLogicalStructure* m = nullptr;
    LsParams2 defaults{};
    int32_t data_ids[fieldtest::kKeyCount]{};
    uint32_t made = 1;
    SecondGeneration() {
        const fieldtest::MetaCalls calls = fieldtest::LinkedMetaCalls();
        made = ls_make_params2(&defaults);
        if (made == 0) made = fieldtest::MakeSecondGenerationDefinition(calls, &defaults, &m, data_ids);
    }
    ~SecondGeneration() {
        ls_params_clear(&defaults);
        EXPECT_EQ(fieldtest::ReleaseSecondGenerationDefinition(m, yobl_ocr_meta_logical_structure_partial_delete_node), 0u);
    }
    int32_t DataId(fieldtest::Key key) const { return data_ids[static_cast<int>(key)]; }
};


// One form recognised into a document, with the images the exports take:
// the colour-document recognition and the verification read its 1-bit DIB,
// or its grey one when asked.
struct RecognisedForm {
    FieldForm form;
    std::vector<uint8_t> dib;
    fieldtest::FormPageRecords records;
    DocumentStructure* doc = nullptr;
    uint32_t segmented;
    explicit RecognisedForm(FieldForm f, bool grey = false)
        : form(std::move(f)),
          dib(grey ? ocrtest::PageDib8(form.page) : ocrtest::PageDib(form.page)),
          records(form.page, dib.data()),
          segmented(records.Recognise(yobl_ocr_segment_color_recognition, &doc)) {}
    ~RecognisedForm() { yobl_ocr_free_document_structure(doc, nullptr); }
    RecognisedForm(const RecognisedForm&) = delete;
    RecognisedForm& operator=(const RecognisedForm&) = delete;
};

// One page's second-generation tree through the extended export, freed at
// the end of the scope; tree is null unless the export made exactly one.
struct SecondGenerationTree {
    SecondGenerationTree(RecognisedForm& page, const OcrExtendedParams& params)
        : status(yobl_ocr_extended_recognize_logical_tree(&page.records.image, &page.records.options, page.doc, &trees, &count,
                                                           &params)) {}
    ~SecondGenerationTree() {
        if (trees) yobl_ocr_free_logical_tree(static_cast<LogicalTree**>(trees), count);
    }
    SecondGenerationTree(const SecondGenerationTree&) = delete;
    SecondGenerationTree& operator=(const SecondGenerationTree&) = delete;
    const LogicalTree* tree() const { return status == 0 && count == 1 ? static_cast<LogicalTree**>(trees)[0] : nullptr; }
    void* trees = nullptr;
    int32_t count = 0;
    uint32_t status;
};

class FieldFormTrees2 : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        ASSERT_TRUE(ja_.ok() && en_.ok());
    }
    FieldForm Form(fieldtest::Layout layout, uint32_t seed) const {
        return fieldtest::MakeFieldForm(layout, seed, fieldtest::IsJapanese(layout) ? ja_ : en_, 11, 300);
    }
    // Reads the form drawn in `face` through the second generation: the
    // key's data node holds the field's value (a number's digits without
    // their commas), every drawn field comes back and every left-out one
    // stays empty.
    static void ExpectEveryField(const ocrtest::PageDrawer& face, fieldtest::Layout layout, uint32_t seed, int points,
                                 fieldtest::Key key) {
        SecondGeneration def;
        ASSERT_EQ(def.made, 0u);
        const OcrExtendedParams params{2, 0, nullptr, def.m};
        RecognisedForm page(fieldtest::MakeFieldForm(layout, seed, face, points, 300));
        ASSERT_EQ(page.segmented, 0u);
        const fieldtest::Field& f = page.form.fields[static_cast<size_t>(key)];
        ASSERT_TRUE(f.present) << "the seed's field";
        const SecondGenerationTree made(page, params);
        const LogicalTree* tree = made.tree();
        ASSERT_NE(tree, nullptr);
        std::string want = fieldtest::Folded(f.value);
        want.erase(std::remove(want.begin(), want.end(), ','), want.end());
        EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(tree, def.DataId(key))), want);
        std::string log;
        const FieldScore s =
            fieldtest::ScoreTree(page.form, tree, [&](fieldtest::Key k) { return def.DataId(k); }, 4, &log);
        EXPECT_EQ(s.right, s.fields) << log;
        EXPECT_EQ(s.leftEmpty, s.leftOut) << log;
        EXPECT_EQ(s.undrawnEmpty, s.undrawn) << log;
    }
    const ocrtest::PageDrawer ja_{KORVANE_HELD_OUT_JAPANESE_FACE};
    const ocrtest::PageDrawer en_{plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSans.ttf"})};
};

// Each layout's page through the extended export with the second
// generation's definition: one tree of the definition's nodes, every drawn
// field's data node read as its value in its place, and every left-out
// field's data node empty.
TEST_F(FieldFormTrees2, EachLayoutsFieldsComeBackInTheSecondGenerationsDataNodes) {
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    ASSERT_EQ(def.m->node_count, 1 + 2 * fieldtest::kTreeKeyCount);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    FieldScore all;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const auto layout = static_cast<fieldtest::Layout>(l);
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        RecognisedForm page(Form(layout, 1));
        ASSERT_EQ(page.segmented, 0u);
        const SecondGenerationTree made(page, params);
        const LogicalTree* tree = made.tree();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->node_count, def.m->node_count);
        std::string log;
        const FieldScore s =
            fieldtest::ScoreTree(page.form, tree, [&](fieldtest::Key k) { return def.DataId(k); }, 6, &log);
        std::printf("  %-30s %d of %d right; %d of %d left out empty\n%s", fieldtest::LayoutName(layout), s.right,
                    s.fields, s.leftEmpty, s.leftOut, log.c_str());
        // Every drawn field comes back: in lines of prose each item node and
        // its data node are connected (the Japanese date printed without its
        // label included; a value found for two keys is not taken from the
        // first one, a label holding a fragment of another keeps it); in the
        // ruled order forms through the table's frames; in the list tables
        // in the value's cell, the English sums in the last column beyond an
        // empty quantity cell; on the card the telephone number, not the fax
        // number below it. A value read right is where it was printed, and a
        // field left off the form keeps an empty data node.
        EXPECT_EQ(s.right, s.fields);
        EXPECT_EQ(s.placed, s.fields);
        EXPECT_EQ(s.misplacedRight, 0);
        EXPECT_EQ(s.leftEmpty, s.leftOut);
        EXPECT_EQ(s.undrawnEmpty, s.undrawn);
        all.Add(s);
    }
    std::printf("  %d of %d fields right in the second generation's data nodes (%d placed); %d of %d left out empty\n",
                all.right, all.fields, all.placed, all.leftEmpty, all.leftOut);
    // The pages hold both drawn and left-out fields.
    EXPECT_GT(all.fields, 0);
    EXPECT_GT(all.leftOut, 0);
}

// The verification of every data node of a recognised tree, of either
// generation, on every layout. Each data string of characters that lay on
// its value's ink has its region cut to one half of the value (the left
// half on one field, the right half on the next), as a tree that took one
// word of a value printed with a gap in it would give: the verification
// grows the region over the characters beside it on the line and fits it to
// what the value's pattern reads there, so the string's region is the
// whole value's again. Strings of a cell keep their region, no text
// changes, and a field left off the page keeps no text.
TEST_F(FieldFormTrees2, VerificationRestoresAValuesWholeRegionAndLeftOutFieldsStayMissing) {
    SecondGeneration second;
    ASSERT_EQ(second.made, 0u);
    fieldtest::FirstGenerationDefinition first;
    const OcrExtendedParams params2{2, 0, nullptr, second.m};
    int restored[2] = {}, cells = 0, missing = 0;
    for (int l = 0; l < fieldtest::kLayoutCount; ++l) {
        const auto layout = static_cast<fieldtest::Layout>(l);
        for (const int generation : {1, 2}) {
            SCOPED_TRACE(std::string(fieldtest::LayoutName(layout)) + ", generation " + std::to_string(generation));
            RecognisedForm page(Form(layout, 1));
            ASSERT_EQ(page.segmented, 0u);
            void* trees = nullptr;
            int32_t count = 0;
            ASSERT_EQ(generation == 1 ? yobl_ocr_recognize_logical_tree(&page.records.image, &page.records.options, page.doc, &trees,
                                                                        &count, &first.defs)
                                      : yobl_ocr_extended_recognize_logical_tree(&page.records.image, &page.records.options, page.doc,
                                                                                 &trees, &count, &params2),
                      0u);
            ASSERT_GE(count, 1);
            LogicalTree* tree = static_cast<LogicalTree**>(trees)[0];
            const auto dataId = [&](fieldtest::Key k) {
                return generation == 1 ? fieldtest::FirstGenerationDefinition::DataId(k) : second.DataId(k);
            };
            struct Before {
                const fieldtest::Field* field;
                LogicalNode* node;
                std::string text;
                OcrBox box;  // the string's region as the tree gave it
                bool cut;
                bool had;    // the tree gave the node a string
            };
            std::vector<Before> before;
            std::vector<LogicalNode*> nodes;
            bool left = true;
            for (const fieldtest::Field& f : page.form.fields) {
                if (dataId(f.key) < 0) continue;  // a key the trees do not define
                LogicalNode* n = const_cast<LogicalNode*>(fieldtest::DataNode(tree, dataId(f.key)));
                ASSERT_NE(n, nullptr) << fieldtest::KeyName(f.key);
                LogicalString* s = n->connected_count > 0 ? n->connected[0] : nullptr;
                Before b{&f, n, fieldtest::NodeText(n), s ? s->box : OcrBox{}, false, s != nullptr};
                if (f.present && s && s->area_kind == kLogicalAreaChars && fieldtest::OnField(s->box, f, 2) &&
                    s->box.x2 - s->box.x1 > 8) {
                    const auto middle = static_cast<uint16_t>(s->box.x1 + (s->box.x2 - s->box.x1) / 2);
                    (left ? s->box.x2 : s->box.x1) = middle;
                    left = !left;
                    b.cut = true;
                }
                before.push_back(b);
                nodes.push_back(n);
            }
            void* n = reinterpret_cast<void*>(static_cast<uintptr_t>(nodes.size()));
            ASSERT_EQ(generation == 1
                          ? yobl_ocr_verify_data_area(&page.records.input, &page.records.options, page.doc, &first.defs, tree,
                                                      nodes.data(), n)
                          : yobl_ocr_extended_verify_data_area(&page.records.input, &page.records.options, page.doc, &params2, tree,
                                                               nodes.data(), n),
                      0u);
            for (const Before& b : before) {
                SCOPED_TRACE(fieldtest::KeyName(b.field->key));
                EXPECT_EQ(fieldtest::NodeText(b.node), b.text);
                if (!b.field->present) {
                    ++missing;
                    EXPECT_EQ(fieldtest::NodeText(b.node), "");
                    continue;
                }
                // A drawn field the tree did not find (the first generation
                // loses the English delivery note's order number, see the
                // per-layout test) has no region to restore.
                if (!b.had) continue;
                ASSERT_GT(b.node->connected_count, 0);
                const OcrBox& box = b.node->connected[0]->box;
                const std::string at = std::to_string(box.x1) + "," + std::to_string(box.y1) + "-" +
                                       std::to_string(box.x2) + "," + std::to_string(box.y2) + ", the tree's " +
                                       std::to_string(b.box.x1) + "," + std::to_string(b.box.y1) + "-" +
                                       std::to_string(b.box.x2) + "," + std::to_string(b.box.y2);
                if (b.cut) {
                    ++restored[generation - 1];
                    EXPECT_TRUE(std::abs(box.x1 - b.box.x1) <= 1 && std::abs(box.y1 - b.box.y1) <= 1 &&
                                std::abs(box.x2 - b.box.x2) <= 1 && std::abs(box.y2 - b.box.y2) <= 1)
                        << at;
                } else if (b.node->connected[0]->area_kind == kLogicalAreaCell) {
                    ++cells;
                    EXPECT_TRUE(box.x1 == b.box.x1 && box.y1 == b.box.y1 && box.x2 == b.box.x2 && box.y2 == b.box.y2)
                        << at;
                }
            }
            yobl_ocr_free_logical_tree(static_cast<LogicalTree**>(trees), count);
        }
    }
    std::printf("  %d and %d cut regions checked (first, second generation), %d cells kept, %d left-out fields "
                "stayed missing\n",
                restored[0], restored[1], cells, missing);
    // Both generations' pages hold values of characters, the second's cells
    // too, and fields left out.
    EXPECT_GT(restored[0], 10);
    EXPECT_GT(restored[1], 10);
    EXPECT_GT(cells, 0);
    EXPECT_GT(missing, 0);
}

// A ruled order form through the colour-document export: the table block
// that holds the cell nodes carries the table's frames, each frame with its
// borders among the block's ruled lines and its cell nodes among the
// block's nodes (linked back), and the document lists every frame in its
// cell list; the characters of the labels and values lie in cell nodes of
// those frames.
TEST_F(FieldFormTrees2, ARuledTablesFramesReachTheDocumentWithTheirCells) {
    for (const auto layout : {fieldtest::Layout::OrderCellsJa, fieldtest::Layout::OrderCellsEn}) {
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        RecognisedForm page(Form(layout, 1));
        ASSERT_EQ(page.segmented, 0u);
        const DocumentStructure* d = page.doc;
        const auto listed = [](auto* const* list, uint32_t count, const void* item) {
            for (uint32_t i = 0; list && i < count; ++i)
                if (list[i] == item) return true;
            return false;
        };
        int tables = 0, framed_chars = 0;
        uint32_t frames = 0;
        for (uint32_t i = 0; i < d->block_count; ++i) {
            const DocBlock* t = d->blocks[i];
            if (!t || t->kind != kDocBlockTable || t->sub_node_count == 0) continue;
            ++tables;
            ASSERT_GT(t->cell_count, 0u);
            frames += t->cell_count;
            for (uint32_t k = 0; k < t->cell_count; ++k) {
                const DocCell* f = t->cells[k];
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->block, t);
                EXPECT_TRUE(listed(d->cells, d->cell_count, f));
                for (const DocRuledLine* side : {f->border_left, f->border_top, f->border_right, f->border_bottom}) {
                    ASSERT_NE(side, nullptr);
                    EXPECT_TRUE(listed(t->ruled_lines, t->ruled_line_count, side));
                    EXPECT_TRUE(listed(side->cells, side->cell_count, f));
                }
                ASSERT_GT(f->node_count, 0u);
                for (uint32_t n = 0; n < f->node_count; ++n) {
                    EXPECT_TRUE(listed(t->sub_nodes, t->sub_node_count, f->nodes[n]));
                    EXPECT_EQ(f->nodes[n]->frame, f);
                }
            }
            for (uint32_t n = 0; n < t->sub_node_count; ++n) {
                const DocNode* node = t->sub_nodes[n];
                if (!node || static_cast<int32_t>(node->flags) < 0) continue;
                ASSERT_NE(node->frame, nullptr);
                for (uint32_t b = 0; node->blocks && b < node->block_count; ++b)
                    framed_chars += static_cast<int>(node->blocks[b]->char_count);
            }
        }
        EXPECT_EQ(tables, 1);
        EXPECT_EQ(d->cell_count, frames);
        // The labels and values of the form are read inside the frames' cells.
        EXPECT_GT(framed_chars, 20);
    }
}

// Forms given as grey pages (the pixels of the 1-bit page at 0 and 255)
// read every field as in one bit. The order forms in cells (seed 21): the
// table's box from the page's layout lies a few pixels inside its frame,
// and binarised from that box alone the frame's top and left rules were
// lost, so the re-analysis gave a table from the second row's rule down
// and left the first row (the Japanese TOTAL, the English TEL) outside it;
// now one table holds every row. The English list and delivery note (seed
// 22): DATE's D, on its text block's left edge, was read "□" from the
// block's text image, and the label was not found.
TEST_F(FieldFormTrees2, AGreyPageGivesTheFieldsOfItsPixelsInOneBit) {
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    const struct {
        fieldtest::Layout layout;
        uint32_t seed;
    } cases[] = {{fieldtest::Layout::OrderCellsJa, 21},
                 {fieldtest::Layout::OrderCellsEn, 21},
                 {fieldtest::Layout::ListEn, 22},
                 {fieldtest::Layout::DeliveryEn, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(fieldtest::LayoutName(c.layout)) + ", seed " + std::to_string(c.seed));
        RecognisedForm page(Form(c.layout, c.seed), true);
        ASSERT_EQ(page.segmented, 0u);
        int tables = 0;
        for (uint32_t i = 0; i < page.doc->block_count; ++i) {
            const DocBlock* b = page.doc->blocks[i];
            if (b && b->kind == kDocBlockTable) {
                ++tables;
                EXPECT_GT(b->cell_count, 0u) << "a table block without cells";
            }
        }
        const bool ruled = c.layout == fieldtest::Layout::OrderCellsJa || c.layout == fieldtest::Layout::OrderCellsEn;
        if (ruled) {
            EXPECT_EQ(tables, 1);
        }
        const SecondGenerationTree made(page, params);
        const LogicalTree* tree = made.tree();
        ASSERT_NE(tree, nullptr);
        std::string log;
        const FieldScore s =
            fieldtest::ScoreTree(page.form, tree, [&](fieldtest::Key k) { return def.DataId(k); }, 4, &log);
        EXPECT_EQ(s.right, s.fields) << log;
        EXPECT_EQ(s.leftEmpty, s.leftOut) << log;
        EXPECT_EQ(s.undrawnEmpty, s.undrawn) << log;
    }
}

// A leading zero of a phone number that the classifier reads "O" first and
// "0" second (IPA Mincho at 12 points): the number's definition takes it
// through its digit, so the second generation's data node reads the digit.
// The card's phone number (seed 1) and the Japanese order form's (seed 2).
TEST_F(FieldFormTrees2, ALeadingZeroTakenAsADigitReadsAsTheDigitInTheDataNode) {
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    const ocrtest::PageDrawer mincho("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(mincho.ok());
    const std::pair<fieldtest::Layout, uint32_t> forms[] = {{fieldtest::Layout::CardJa, 1},
                                                             {fieldtest::Layout::OrderCellsJa, 2}};
    for (const auto& [layout, seed] : forms) {
        SCOPED_TRACE(fieldtest::LayoutName(layout));
        RecognisedForm page(fieldtest::MakeFieldForm(layout, seed, mincho, 12, 300));
        ASSERT_EQ(page.segmented, 0u);
        const fieldtest::Field* tel = nullptr;
        for (const fieldtest::Field& f : page.form.fields)
            if (f.key == fieldtest::Key::Tel && f.present) tel = &f;
        ASSERT_NE(tel, nullptr);
        ASSERT_EQ(tel->value[0], U'0');
        const SecondGenerationTree made(page, params);
        const LogicalTree* tree = made.tree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(tree, def.DataId(fieldtest::Key::Tel))),
                  fieldtest::Folded(tel->value));
        std::string log;
        const FieldScore s =
            fieldtest::ScoreTree(page.form, tree, [&](fieldtest::Key k) { return def.DataId(k); }, 6, &log);
        EXPECT_EQ(s.leftEmpty, s.leftOut) << log;
        EXPECT_EQ(s.undrawnEmpty, s.undrawn) << log;
        EXPECT_EQ(s.misplacedRight, 0) << log;
    }
}

// A label's letter O read first as the digit 0 and second as the full-width
// zero (monospaced faces at 10 points: DejaVu Sans Mono's ORDER, Liberation
// Mono's TOTAL): the second generation asks a Latin label with all its
// letters, so a match without the O lost the field. Every drawn field comes
// back, and every left-out one stays empty.
TEST_F(FieldFormTrees2, ALabelsLetterOReadAsAZeroInBothWidthsIsStillMatched) {
    const ocrtest::PageDrawer dejavu(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSansMono.ttf"}));
    const ocrtest::PageDrawer liberation("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf");
    ASSERT_TRUE(dejavu.ok() && liberation.ok());
    struct Case {
        const ocrtest::PageDrawer& face;
        fieldtest::Layout layout;
        uint32_t seed;
        fieldtest::Key key;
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

// A label's capital O read first as the full-width zero and second as the
// small letter o (the English invoice's ORDER in DejaVu Serif Bold at 10
// points): the second generation asks a Latin label with all its letters,
// and the small letter is the label's O in its other case. Every drawn
// field comes back, and every left-out one stays empty.
TEST_F(FieldFormTrees2, ALabelsCapitalReadAsItsSmallLetterIsStillMatched) {
    const ocrtest::PageDrawer bold(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSerif-Bold.ttf"}));
    ASSERT_TRUE(bold.ok());
    for (const uint32_t seed : {1u, 21u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ExpectEveryField(bold, fieldtest::Layout::InvoiceEn, seed, 10, fieldtest::Key::Order);
    }
}

// The English invoice's TAX in Open Sans Light at 12 points: its A and X
// share the baseline's pixels, and the X read with the A's leg as "Ｋ"
// until the line, read with Japanese scripts beside Latin letters, cut the
// poorly read letter box at its thin joint as a Latin line does.
TEST_F(FieldFormTrees2, TwoCapitalsJoinedAtTheirFeetInALightFaceAreReadApart) {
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
TEST_F(FieldFormTrees2, ALabelsRoundOReadAsARingIsStillMatched) {
    const ocrtest::PageDrawer round("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf");
    ASSERT_TRUE(round.ok());
    for (const fieldtest::RoundOPage& c : fieldtest::kRoundOPages) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed);
        ExpectEveryField(round, c.layout, c.seed, 12, c.key);
    }
}

// The English invoice and list in Linux Libertine O at 11 points, each
// Latin advance a pixel shorter (tightly set print), seeds 1 and 21: the T
// of DATE reaches over the A's and the E's boxes, and the touching split's
// column cut left its stem alone (read I), so the label was lost with its
// date. The run is parted along the letters' components: the date is read,
// and every left-out field stays empty.
TEST_F(FieldFormTrees2, LettersSetOverEachOthersBoxesKeepTheirLabel) {
    ocrtest::PageDrawer tight("/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf");
    ASSERT_TRUE(tight.ok());
    tight.set_latin_tightening(1);
    for (const fieldtest::Layout layout : {fieldtest::Layout::InvoiceEn, fieldtest::Layout::ListEn})
        for (const uint32_t seed : {1u, 21u}) {
            SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(layout) << " seed " << seed);
            ExpectEveryField(tight, layout, seed, 11, fieldtest::Key::Dated);
        }
}

// The English list in Linux Libertine O Bold at 9 points, seed 3: the T and
// E of its DATE label share the baseline's serifs, and the page's cut gave
// them one box 45 pixels wide read first as a kanji ("正"), so the label was
// lost with its date. A box beside a letter that reads as a kanji but is
// wider than one and a half times its height is cut at its joint as a run
// of letters is: the date is read, and every left-out field stays empty.
TEST_F(FieldFormTrees2, TwoCapitalsJoinedAtTheirFeetReadAsOneKanjiAreReadApart) {
    const ocrtest::PageDrawer bold("/usr/share/fonts/opentype/linux-libertine/LinLibertine_RB.otf");
    ASSERT_TRUE(bold.ok());
    ExpectEveryField(bold, fieldtest::Layout::ListEn, 3, 9, fieldtest::Key::Dated);
}

// TEL in Liberation Serif Bold of the fonts-liberation release at 10
// points, beside its number on the card (seeds 1 and 2, with and without a
// colon) and alone in a cell of the order form (seed 1): the T's bar runs
// into the E, and a line of three letters did not read as Latin text, so
// the T parted inside its arm was read as a mark and a stem ("'IEL") and
// the label was lost with its number. Every drawn field comes back, and
// every left-out one stays empty.
TEST_F(FieldFormTrees2, ABoldSerifTJoinedByItsBarInAThreeLetterLabelKeepsItsLabel) {
    const ocrtest::PageDrawer bold("/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf");
    ASSERT_TRUE(bold.ok());
    const std::pair<fieldtest::Layout, uint32_t> forms[] = {
        {fieldtest::Layout::CardEn, 1}, {fieldtest::Layout::CardEn, 2}, {fieldtest::Layout::OrderCellsEn, 1}};
    for (const auto& [layout, seed] : forms) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(layout) << " seed " << seed);
        ExpectEveryField(bold, layout, seed, 10, fieldtest::Key::Tel);
    }
}

// The English invoice in DejaVu Serif Bold at 9 points, seed 3: the L of
// TOTAL reads "I" first and a 1 among its later candidates, which the other
// keys' patterns of digits take, so their data candidates hold that letter
// and the whole sum beside it.
// The total's own sum, wholly inside them, must not be marked as their
// fragment: it keeps its value, and every left-out field stays empty.
TEST_F(FieldFormTrees2, ASumReadWithItsLabelsLastLetterLeavesTheLabelItsSum) {
    const ocrtest::PageDrawer bold(plat::Cat({KORVANE_TEST_FONT_DIR, "/DejaVuSerif-Bold.ttf"}));
    ASSERT_TRUE(bold.ok());
    ExpectEveryField(bold, fieldtest::Layout::InvoiceEn, 3, 9, fieldtest::Key::Total);
}

// The English invoice at 12 points, DejaVu Sans seed 10 and Carlito seed 7:
// TAX and its sum stand on the line below TOTAL, the sum starting under
// TOTAL's letters, and TOTAL's own sum stands beside it far to the right.
// Both lie within TOTAL's reach at the same distance, and TOTAL took the one
// below, which came first, leaving TAX nothing. A value on its label's line
// outweighs one elsewhere: each label keeps its own sum.
TEST_F(FieldFormTrees2, ALabelKeepsTheValueOnItsLineOverTheNextLabelsValueBelowIt) {
    const ocrtest::PageDrawer carlito("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
    ASSERT_TRUE(carlito.ok());
    const struct {
        const ocrtest::PageDrawer& face;
        uint32_t seed;
    } pages[] = {{en_, 10}, {carlito, 7}};
    for (const auto& page : pages) {
        SCOPED_TRACE(testing::Message() << "seed " << page.seed);
        ExpectEveryField(page.face, fieldtest::Layout::InvoiceEn, page.seed, 12, fieldtest::Key::Total);
    }
}

// The cells of the Japanese list and order form at 10 points through the
// second generation: a one-word cell stays a row, whether the layout found it
// horizontal (IPA Gothic) or vertical though it is wider than high (the
// rounded Konatu's 合計, 77 by 36 pixels). 合計 read as two stacked symbols in
// a column loses the total, and the tax takes the total's row.
TEST_F(FieldFormTrees2, OneWordCellsAreReadInTheirRows) {
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    for (const char* face :
         {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "/usr/share/fonts/truetype/konatu/Konatu.ttf"}) {
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok()) << face;
        for (fieldtest::Layout layout : {fieldtest::Layout::ListJa, fieldtest::Layout::OrderCellsJa}) {
            for (uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(testing::Message() << face << ", " << fieldtest::LayoutName(layout) << " seed " << seed);
                RecognisedForm page(fieldtest::MakeFieldForm(layout, seed, drawer, 10, 300));
                ASSERT_EQ(page.segmented, 0u);
                const SecondGenerationTree made(page, params);
                const LogicalTree* tree = made.tree();
                ASSERT_NE(tree, nullptr);
                std::string log;
                const FieldScore s =
                    fieldtest::ScoreTree(page.form, tree, [&](fieldtest::Key k) { return def.DataId(k); }, 6, &log);
                EXPECT_EQ(s.right, s.fields) << log;
                EXPECT_EQ(s.leftEmpty, s.leftOut) << log;
                EXPECT_EQ(s.undrawnEmpty, s.undrawn) << log;
            }
        }
    }
}


// The Japanese invoice in IPA Mincho at 10 points, seed 1: the tax amount is
// read again by the data-word search, so its characters are private copies
// that name no text block, and the layout puts the amounts in a block of
// their own beside the labels' block. The pruning of pairs that cross another
// block took the amount's own block for a crossed one and parted the amount
// from its label; the block whose box holds the amount is its own: the tax is
// read, and every left-out field stays empty.
TEST_F(FieldFormTrees2, AValueReadAgainKeepsItsOwnTextBlockBesideItsLabel) {
    const ocrtest::PageDrawer mincho("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    ASSERT_TRUE(mincho.ok());
    ExpectEveryField(mincho, fieldtest::Layout::InvoiceJa, 1, 10, fieldtest::Key::Tax);
}

// The English card in FreeSerif at 10 points (seeds 103 and 104) and in
// Liberation Serif at 12 (seed 118): the comma of "Harbour Road," on the line
// above stands right of TEL and just left of its number. A lone comma is a
// run of figures, and the default reach above a label took in the line
// above, so the comma stood as near TEL as the number and was taken first. A
// value starts on its label's line or below it: the number is read, and
// every left-out field stays empty.
TEST_F(FieldFormTrees2, ACommaOnTheLineAboveIsNoValueOfTheLabelBelow) {
    const struct {
        const char* face;
        int points;
        uint32_t seed;
    } pages[] = {{"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10, 103},
                 {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10, 104},
                 {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", 12, 118}};
    for (const auto& page : pages) {
        SCOPED_TRACE(testing::Message() << page.face << ", " << page.points << " points, seed " << page.seed);
        const ocrtest::PageDrawer serif(page.face);
        ASSERT_TRUE(serif.ok());
        ExpectEveryField(serif, fieldtest::Layout::CardEn, page.seed, page.points, fieldtest::Key::Tel);
    }
}

// The date of the Japanese invoice and delivery note with its 年 drawn over
// by 午 (年 among its later candidates) or its 月 by 目, IPA Gothic at 10
// points: the second generation's date search matches it through its other
// two marks and fills its numbers over the unread one, so the date node holds
// the date without that mark where it used to stay empty.
TEST_F(FieldFormTrees2, ADateWhoseMarkReadsAsAnotherCharacterIsStillFound) {
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    const ocrtest::PageDrawer ja("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    ASSERT_TRUE(ja.ok());
    const fieldtest::Key date = fieldtest::Key::Date;
    for (const fieldtest::Layout layout : {fieldtest::Layout::InvoiceJa, fieldtest::Layout::DeliveryJa}) {
        uint32_t seed = 1;
        while (!fieldtest::MakeFieldForm(layout, seed, ja, 10, 300).fields[static_cast<size_t>(date)].present) ++seed;
        for (const auto& [mark, stand_in] : {std::pair{U'年', U'午'}, std::pair{U'月', U'目'}}) {
            SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(layout) << ", mark " << static_cast<int>(mark));
            FieldForm form = fieldtest::MakeFieldForm(layout, seed, ja, 10, 300);
            ASSERT_TRUE(fieldtest::RedrawDateMark(form, ja, 10, mark, stand_in));
            std::u32string unread = form.fields[static_cast<size_t>(date)].value;
            unread.erase(std::remove(unread.begin(), unread.end(), mark), unread.end());
            RecognisedForm page(std::move(form));
            ASSERT_EQ(page.segmented, 0u);
            const SecondGenerationTree made(page, params);
            const LogicalTree* tree = made.tree();
            ASSERT_NE(tree, nullptr);
            std::string log;
            const FieldScore s =
                fieldtest::ScoreTree(page.form, tree, [&](fieldtest::Key k) { return def.DataId(k); }, 4, &log);
            EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(tree, def.DataId(date))), fieldtest::Folded(unread)) << log;
            EXPECT_EQ(s.leftEmpty, s.leftOut) << log;
            EXPECT_EQ(s.undrawnEmpty, s.undrawn) << log;
        }
    }
}

}  // namespace

namespace {

// The English list of seed 1 in DejaVu Sans at 11 points with the ink of its
// TOTAL label wiped out, as a face whose label is not read leaves the row:
// the tax's sum, in the last column beyond an empty quantity cell, was found
// right of TAX, and that location then grew into the row below, whose label
// cell was now empty, so the tax's data took the total's row as its area.
// The tax keeps its own cell, and the total, whose label is gone, is
// reported missing rather than taken by its neighbour.
TEST_F(FieldFormTrees2, ARowWhoseLabelIsNotReadIsNoPartOfTheLabelAboveIt) {
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    FieldForm form = Form(fieldtest::Layout::ListEn, 1);
    const fieldtest::Field& total = form.fields[static_cast<size_t>(fieldtest::Key::Total)];
    const fieldtest::Field& tax = form.fields[static_cast<size_t>(fieldtest::Key::Tax)];
    ASSERT_TRUE(total.present && tax.present && !total.label.empty());
    for (int y = total.label.y1; y <= total.label.y2; ++y)
        for (int x = total.label.x1; x <= total.label.x2; ++x)
            form.page.bits[static_cast<size_t>(y) * form.page.row_bytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    RecognisedForm page(std::move(form));
    ASSERT_EQ(page.segmented, 0u);
    const SecondGenerationTree made(page, params);
    const LogicalTree* tree = made.tree();
    ASSERT_NE(tree, nullptr);
    const LogicalNode* taxNode = fieldtest::DataNode(tree, def.DataId(fieldtest::Key::Tax));
    ASSERT_NE(taxNode, nullptr);
    ASSERT_GT(taxNode->connected_count, 0);
    const OcrBox& at = taxNode->connected[0]->box;
    EXPECT_TRUE(fieldtest::OnField(at, tax, 4)) << at.x1 << "," << at.y1 << "-" << at.x2 << "," << at.y2;
    std::string want = fieldtest::Folded(tax.value);
    want.erase(std::remove(want.begin(), want.end(), ','), want.end());
    EXPECT_EQ(fieldtest::NodeText(taxNode), want);
    EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(tree, def.DataId(fieldtest::Key::Total))), "");
    EXPECT_EQ(fieldtest::NodeText(fieldtest::DataNode(tree, def.DataId(fieldtest::Key::Dated))),
              fieldtest::Folded(page.form.fields[static_cast<size_t>(fieldtest::Key::Dated)].value));
}

}  // namespace

namespace {

// The English delivery note of seed 6 in monofur, a rounded monospaced face,
// at 10 points: the "iel" of "Eastfield" in the company name reads "i" (then
// "ｉ", "t"), "e" and "L", which matched TEL whole through the capitals'
// other case, and the key the delivery note never prints took the "g" of the
// line below read as 8. A label of capitals read inside another word is no
// label: TEL stays empty, and every drawn field comes back.
TEST_F(FieldFormTrees2, ALabelReadInsideAnotherWordGivesAKeyNoValue) {
    const ocrtest::PageDrawer mono("/usr/share/fonts/truetype/monofur/monof55.ttf");
    ASSERT_TRUE(mono.ok());
    ExpectEveryField(mono, fieldtest::Layout::DeliveryEn, 6, 10, fieldtest::Key::Order);
}

// The Japanese card of seed 18 in Yusei Magic, a marker face with round
// ends, at 12 points: the 7 of "01-8815-3735" reads "ﾜ" first on the page
// (the 7 second, which the phone number's data word takes), and "," first
// when the verification reads the word again, so the verification's answers
// broke at it and the densest, the last two digits, replaced the word: the
// card's TEL read "35". A word is not cut down to a piece of itself that
// leaves out characters it took through their first reading: TEL reads
// whole.
TEST_F(FieldFormTrees2, AWordReadAgainIsNotCutDownToAPieceOfItself) {
    const ocrtest::PageDrawer marker("/usr/share/fonts/truetype/yusei-magic/YuseiMagic-Regular.ttf");
    ASSERT_TRUE(marker.ok());
    ExpectEveryField(marker, fieldtest::Layout::CardJa, 18, 12, fieldtest::Key::Tel);
}

// A sentence under the closing line of the Japanese order form of seed 9 in Klee One at 10
// points, which leaves out its order number: "ご注文いただいた3点" (its "注文"
// matched 注文番号 in part) and "注文番号のない3点" (the label whole), and
// the count later in the sentence became the order number. A label of kanji
// with a hiragana after its last matched character, whole or read in part,
// is a word of the sentence: ORDER stays empty, and every drawn field comes
// back.
TEST_F(FieldFormTrees2, AWordOfASentenceIsNoLabel) {
    const ocrtest::PageDrawer klee("/usr/share/fonts/truetype/klee/KleeOne-Regular.ttf");
    ASSERT_TRUE(klee.ok());
    SecondGeneration def;
    ASSERT_EQ(def.made, 0u);
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    const char32_t* const sentences[] = {U"ご注文いただいた3点", U"注文番号のない3点"};
    for (int i = 0; i < 2; ++i) {
        const char32_t* sentence = sentences[i];
        SCOPED_TRACE(i == 0 ? "the label read in part" : "the label whole");
        FieldForm form = fieldtest::MakeFieldForm(fieldtest::Layout::OrderCellsJa, 9, klee, 10, 300);
        ASSERT_FALSE(form.fields[static_cast<size_t>(fieldtest::Key::Order)].present);
        // The sentence goes a line below the form's last ink, its closing line.
        const auto row_inked = [&](int y) {
            const auto row = form.page.bits.begin() + static_cast<std::ptrdiff_t>(y) * form.page.row_bytes;
            return std::any_of(row, row + form.page.row_bytes, [](uint8_t b) { return b != 0; });
        };
        int bottom = form.page.height - 1;
        while (bottom > 0 && !row_inked(bottom)) --bottom;
        const std::vector<ocrtest::InkBox> ink = klee.Put(form.page, 150, bottom + 60, sentence, 10);
        ASSERT_FALSE(ink.empty());
        RecognisedForm page(std::move(form));
        ASSERT_EQ(page.segmented, 0u);
        const SecondGenerationTree made(page, params);
        ASSERT_NE(made.tree(), nullptr);
        std::string log;
        const FieldScore s =
            fieldtest::ScoreTree(page.form, made.tree(), [&](fieldtest::Key k) { return def.DataId(k); }, 4, &log);
        EXPECT_EQ(s.right, s.fields) << log;
        EXPECT_EQ(s.leftEmpty, s.leftOut) << log;
        EXPECT_EQ(s.undrawnEmpty, s.undrawn) << log;
    }
}

// A value far right of its label at larger sizes (DejaVu Sans at 14 and 16
// points): the English list's tax stands two columns right of its short
// label, and the data search ended short of its last figures ("9053273" read
// "90532"); on the invoice a total or order number set four ems after its
// label was lost. Every drawn field comes back, and every left-out one stays
// empty.
TEST_F(FieldFormTrees2, AValueFarRightOfItsLabelAtLargerSizesIsReadWhole) {
    struct Case {
        fieldtest::Layout layout;
        uint32_t seed;
        int points;
        fieldtest::Key key;
    };
    const Case cases[] = {
        {fieldtest::Layout::ListEn, 14, 14, fieldtest::Key::Tax},
        {fieldtest::Layout::ListEn, 25, 14, fieldtest::Key::Tax},
        {fieldtest::Layout::InvoiceEn, 6, 16, fieldtest::Key::Total},
        {fieldtest::Layout::InvoiceEn, 7, 16, fieldtest::Key::Order},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << fieldtest::LayoutName(c.layout) << " seed " << c.seed << ", " << c.points
                                        << " points");
        ExpectEveryField(en_, c.layout, c.seed, c.points, c.key);
    }
}

}  // namespace
