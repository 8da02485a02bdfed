// The second-generation driver on a page recognised by the started engine
// from a form drawn with FreeType in a face the dictionary builder never saw
// (DejaVu Serif, 12 points, 300 dpi): an item label and its value in free
// text, and a definition of one item node with one data node made through
// the definition-editing exports. The run writes a tree of the
// definition's nodes; what it finds for each node is checked against the
// drawn truth as far as recognition of the held-out face allows.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/ColorExports.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/ExtendedInterface.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DrawnPage.h"
#include "ocr/base/tests/StartedEngine.h"
#include "ocr/logstructure/LsKeywordStep2.h"
#include "ocr/logstructure/LsMain2.h"
#include "ocr/logstructure/LsMetaStructure.h"
#include "ocr/logstructure/LsParams2.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/tests/LsConvertFixture.h"
#include "ocr/logstructure/tests/LsTestDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLatin = 0x00010380;
constexpr int kLabelX = 160, kValueX = 660, kRowY = 480;


// root -> item "TOTAL" -> its data node.
struct Definition : lsconv::Definition {
    Definition() : lsconv::Definition("TOTAL") {}
};

class LsMain2Page : public ocrtest::StartedEngine {
protected:
    void SetUp() override {
        ASSERT_EQ(started_, 0u);
        std::string face = KORVANE_TEST_FONT_DIR;
        face += "/DejaVuSerif.ttf";
        const ocrtest::PageDrawer drawer(face);
        ASSERT_TRUE(drawer.ok());
        page_.width = 1200, page_.height = 1000, page_.dpi = 300;
        page_.row_bytes = (page_.width + 31) / 32 * 4;
        page_.bits.assign(static_cast<size_t>(page_.row_bytes) * page_.height, 0);
        Blit(drawer.Draw({U"TOTAL"}, 12, 300, false), kLabelX, kRowY, &label_);
        Blit(drawer.Draw({U"2026"}, 12, 300, false), kValueX, kRowY, &value_);
        dib_ = ocrtest::PageDib(page_);
        options_.size = sizeof options_;
        options_.categories = kLatin;
        options_.direction = 4;
        options_.flags = 15;
        record_ = ColorPageRecord{0, dib_.data(), 300, 0, 1199u | 999u << 16, nullptr, 0};
        const ColorRecognitionInput input{&record_, {0, 0}};
        ASSERT_EQ(yobl_ocr_segment_color_recognition(&input, reinterpret_cast<const uint32_t*>(&options_), &doc_), 0u);
        ASSERT_NE(doc_, nullptr);
        image_ = DocPageImage{300, {0, 0, 1199, 999}, page_.bits.data(), static_cast<uint16_t>(page_.row_bytes)};
    }
    void TearDown() override { yobl_ocr_free_document_structure(doc_, nullptr); }
    void Blit(const ocrtest::DrawnPage& src, int dx, int dy, ocrtest::InkBox* ink) {
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                if (src.bits[static_cast<size_t>(y) * src.row_bytes + x / 8] & (0x80 >> (x % 8))) {
                    page_.Set(x + dx, y + dy);
                    ink->Add(x + dx, y + dy);
                }
    }

    ocrtest::DrawnPage page_;
    ocrtest::InkBox label_, value_;
    std::vector<uint8_t> dib_;
    ColorPageRecord record_{};
    DocumentOptions options_{};
    DocumentStructure* doc_ = nullptr;
    DocPageImage image_{};
};

std::string Text(const LogicalString* s) { return s && s->text ? s->text : ""; }

using ocrtest::Matched;

// A stand-in for the keyword stage, whose checks of the item and data hits
// are not in this build: the item node's hit is made of the recognised
// characters on the drawn label, the data node's of those on the drawn
// value, as the keyword stage hands them over.
ocrtest::InkBox g_label, g_value;

LsExtract2* HitOver(const DocStructure* doc, const ocrtest::InkBox& ink) {
    auto* e = static_cast<LsExtract2*>(OCR_CALLOC(1, sizeof(LsExtract2)));
    e->area[0] = e->area[1] = 65535;
    e->chars = static_cast<DocChar**>(OCR_CALLOC(doc->char_count + 1, sizeof(DocChar*)));
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || c->box.x2 == 0) continue;
        const int cx = (c->box.x1 + c->box.x2) / 2, cy = (c->box.y1 + c->box.y2) / 2;
        if (cx < ink.x1 - 4 || cx > ink.x2 + 4 || cy < ink.y1 - 4 || cy > ink.y2 + 4) continue;
        auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        *copy = *c;
        e->chars[e->num++] = copy;
        e->area[0] = std::min(e->area[0], c->box.x1);
        e->area[1] = std::min(e->area[1], c->box.y1);
        e->area[2] = std::max(e->area[2], c->box.x2);
        e->area[3] = std::max(e->area[3], c->box.y2);
    }
    std::memcpy(e->e_area, e->area, sizeof e->area);
    e->rate = 0.9f;
    e->no_cell = 1;
    // A hit inside a table cell carries that cell, as the keyword stage's do.
    const int cx = (e->area[0] + e->area[2]) / 2, cy = (e->area[1] + e->area[3]) / 2;
    for (uint32_t b = 0; e->num > 0 && b < doc->block_count && e->no_cell; ++b) {
        const DocBlock* t = doc->blocks[b];
        const DocCell* frame = t && t->kind == kDocBlockTable && t->cell_count ? t->cells[0] : nullptr;
        for (uint32_t k = 0; frame && k < frame->node_count && e->no_cell; ++k) {
            DocNode* cell = frame->nodes[k];
            if (cx <= cell->box.x1 || cx >= cell->box.x2 || cy <= cell->box.y1 || cy >= cell->box.y2) continue;
            e->cells = static_cast<DocNode**>(OCR_CALLOC(1, sizeof(DocNode*)));
            e->cells[0] = cell;
            e->cell_count = 1;
            e->no_cell = 0;
        }
    }
    return e;
}

LsStringHits2* Group(LsNodeSet2* set, bool item, LsStringDef2* string, LsExtract2* e) {
    auto* g = static_cast<LsStringHits2*>(OCR_CALLOC(1, sizeof(LsStringHits2)));
    g->string = string;
    g->extracts = static_cast<LsExtract2**>(OCR_CALLOC(1, sizeof(LsExtract2*)));
    g->extracts[0] = e;
    g->count = 1;
    LsStringHits2**& list = item ? set->item_groups : set->data_groups;
    int32_t& n = item ? set->item_group_count : set->data_group_count;
    list = static_cast<LsStringHits2**>(OCR_CALLOC(1, sizeof(LsStringHits2*)));
    list[0] = g;
    n = 1;
    set->extracts = static_cast<LsExtract2**>(OCR_CALLOC(1, sizeof(LsExtract2*)));
    set->extracts[0] = e;
    set->extract_count = 1;
    return g;
}

uint32_t DrawnKeywords(const DocPageImage*, void*, DocStructure* doc, const LsNodeDefSet2* defs, const LogicalTree*,
                       const LsBooking*, LsNodeSet2*** out, const uint16_t*, int32_t, int32_t) {
    const int32_t n = defs->node_count + defs->class_count;
    auto** sets = static_cast<LsNodeSet2**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LsNodeSet2*)));
    for (int32_t i = 0; i < n; ++i) sets[i] = static_cast<LsNodeSet2*>(OCR_CALLOC(1, sizeof(LsNodeSet2)));
    for (int32_t i = 0; i < defs->node_count; ++i) {
        const MetaNode* m = defs->nodes[i];
        if (m == defs->root || m->string_count == 0) continue;
        if (m->kind == 0) {
            LsExtract2* e = HitOver(doc, g_label);
            e->item_group = Group(sets[i], true, nullptr, e);
        } else {
            LsExtract2* e = HitOver(doc, g_value);
            e->data_group = Group(sets[i], false, &m->strings[0]->data[0], e);
        }
    }
    *out = sets;
    return 0;
}

// The keyword stage of the build, keeping the boxes of the usable item and
// data extracts it hands to the driver.
std::vector<OcrBox> g_items, g_values;

uint32_t KeptKeywords(const DocPageImage* page, void* context, DocStructure* doc, const LsNodeDefSet2* defs,
                      const LogicalTree* tree, const LsBooking* stats, LsNodeSet2*** out, const uint16_t* areas,
                      int32_t area_count, int32_t mode) {
    const uint32_t r = ls_main_keyword2(page, context, doc, defs, tree, stats, out, areas, area_count, mode);
    g_items.clear();
    g_values.clear();
    for (int32_t n = 0; r == 0 && *out && n < defs->node_count; ++n) {
        const LsNodeSet2* set = (*out)[n];
        for (int32_t k = 0; set && k < set->extract_count; ++k) {
            const LsExtract2* e = set->extracts[k];
            if (e->flags) continue;
            (defs->nodes[n]->kind == 0 ? g_items : g_values)
                .push_back(OcrBox{e->area[0], e->area[1], e->area[2], e->area[3]});
        }
    }
    return r;
}

// The distance of a box from the ink, the largest of its four sides'.
int OffInk(const OcrBox& b, const ocrtest::InkBox& ink) {
    return std::max({std::abs(b.x1 - ink.x1), std::abs(b.y1 - ink.y1), std::abs(b.x2 - ink.x2),
                     std::abs(b.y2 - ink.y2)});
}

// The keyword stage over the verified word routines: the item word of the
// definition finds the drawn label, and the data search around its hit the
// drawn value, without verification and with it (word 33 of the match
// blocks of the item and data records). Only the verifying run makes the
// document's text pattern; its value is on the ink at least as closely.
TEST_F(LsMain2Page, TheKeywordStageFindsItemAndValueWithAndWithoutVerification) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    int best[2] = {1 << 20, 1 << 20};
    for (const int32_t verify : {0, 1}) {
        SCOPED_TRACE(verify);
        for (int32_t n = 0; n < def.m->node_count; ++n)
            for (int32_t g = 0; g < def.m->nodes[n]->string_count; ++g) {
                MetaString* st = def.m->nodes[n]->strings[g];
                for (int32_t i = 0; i < st->item_count; ++i) {
                    ASSERT_NE(st->items[i].params.match, nullptr);
                    st->items[i].params.match->word33 = verify;
                }
                for (int32_t d = 0; d < st->data_count; ++d) {
                    ASSERT_NE(st->data[d].params.match, nullptr);
                    st->data[d].params.match->word33 = verify;
                }
            }
        EXPECT_EQ(doc_->text_image, nullptr);
        LogicalTree tree{};
        ASSERT_EQ(ls_main2_run_with(&image_, &options_, doc_, &request, &tree, nullptr, 0, 0, KeptKeywords), 0u);
        EXPECT_EQ(doc_->text_image != nullptr, verify != 0);
        ASSERT_EQ(g_items.size(), 1u);
        EXPECT_LE(OffInk(g_items[0], label_), 6);
        ASSERT_FALSE(g_values.empty());
        for (const OcrBox& b : g_values) best[verify] = std::min(best[verify], OffInk(b, value_));
        EXPECT_LE(best[verify], 6);
        logical_tree_release(&tree);
        // A fresh page for the next run.
        TearDown();
        doc_ = nullptr;
        SetUp();
    }
    EXPECT_LE(best[1], best[0]);
}

// The whole run with the keyword stage of the build: its searches, checks,
// cell lists and item extension find the drawn label of the definition.
TEST_F(LsMain2Page, TheKeywordStageFindsTheDrawnLabel) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LogicalTree tree{};
    ASSERT_EQ(ls_main2_run(&image_, &options_, doc_, &request, &tree, nullptr, 0, 0), 0u);
    ASSERT_EQ(tree.node_count, 3);
    const LogicalNode* item = tree.nodes[1];
    ASSERT_EQ(item->connected_count, 1);
    const LogicalString* s = item->connected[0];
    EXPECT_STREQ(s->keyword, "TOTAL");
    EXPECT_LE(std::abs(s->box.x1 - label_.x1), 6);
    EXPECT_LE(std::abs(s->box.x2 - label_.x2), 6);
    logical_tree_release(&tree);
}

TEST_F(LsMain2Page, ADrawnItemAndValueBecomeATreeOfTheDefinition) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LogicalTree tree{};
    g_label = label_;
    g_value = value_;
    const uint32_t r = ls_main2_run_with(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0, DrawnKeywords);
    ASSERT_EQ(r, 0u);
    ASSERT_EQ(tree.node_count, def.m->node_count);
    ASSERT_EQ(tree.node_count, 3);
    const struct {
        const ocrtest::InkBox& ink;
        const char* truth;
        uint32_t kind;
    } want[] = {{label_, "TOTAL", kLogicalNodeItem}, {value_, "2026", kLogicalNodeData}};
    for (int k = 0; k < 2; ++k) {
        const LogicalNode* n = tree.nodes[k + 1];
        SCOPED_TRACE(want[k].truth);
        EXPECT_EQ(n->kind, want[k].kind);
        ASSERT_EQ(n->connected_count, 1);
        ASSERT_EQ(n->connected, n->candidates[0]->strings);
        const LogicalString* s = n->connected[0];
        // Held-out face: most characters read, in order; the box on the ink.
        EXPECT_GE(Matched(Text(s), want[k].truth), 0.75) << Text(s);
        EXPECT_LE(std::abs(s->box.x1 - want[k].ink.x1), 6);
        EXPECT_LE(std::abs(s->box.x2 - want[k].ink.x2), 6);
        EXPECT_LE(std::abs(s->box.y1 - want[k].ink.y1), 6);
        EXPECT_LE(std::abs(s->box.y2 - want[k].ink.y2), 6);
        EXPECT_EQ(s->area_kind, kLogicalAreaChars);
        EXPECT_EQ(s->owners[0], n);
    }
    EXPECT_STREQ(tree.nodes[1]->connected[0]->keyword, "TOTAL");
    EXPECT_EQ(tree.nodes[2]->connected[0]->keyword, nullptr);
    EXPECT_EQ(tree.nodes[2]->parent, tree.nodes[1]);
    // A second run on the same tree updates it in place.
    LogicalNode** nodes = tree.nodes;
    const int32_t strings = tree.string_count;
    tree.nodes[2]->flags = 1;
    ASSERT_EQ(ls_main2_run_with(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0, DrawnKeywords), 0u);
    EXPECT_EQ(tree.nodes, nodes);
    EXPECT_EQ(tree.string_count, strings);
    EXPECT_EQ(tree.nodes[2]->flags, 0u);
    ASSERT_EQ(tree.nodes[2]->connected_count, 1);
    EXPECT_GE(Matched(Text(tree.nodes[2]->connected[0]), "2026"), 0.75);
    logical_tree_release(&tree);
}

// The two word searches of the keyword stage on the drawn page: the item
// word that the definition's keyword sets hold for "TOTAL" finds the label,
// and a digits data word searched on the page away from a leave-out box
// finds the value; each hit lies on the ink and keeps its characters'
// copies with their sources.
TEST_F(LsMain2Page, TheKeywordSearchesFindTheDrawnLabelAndValue) {
    Definition def;
    LsKeywordSet2* ks = nullptr;
    int32_t nodes = 0, extras = 0;
    ASSERT_EQ(ext_set_keywords2(def.m, &ks, &nodes, &extras, 0), 0u);
    LsItemWord2* item = nullptr;
    for (int32_t n = 0; n < nodes + extras; ++n)
        for (int32_t w = 0; w < ks[n].item_count; ++w)
            if (ks[n].items[w].text && std::strcmp(ks[n].items[w].text, "TOTAL") == 0) item = &ks[n].items[w];
    ASSERT_NE(item, nullptr);
    const uint32_t page[2] = {ls_pack(0, 0), ls_pack(1199, 999)};
    const int32_t block[4] = {500, 1000, static_cast<int32_t>(page[0]), static_cast<int32_t>(page[1])};
    ASSERT_EQ(extract_items_all(&image_, &options_, doc_, block, &item, 1, 0), 0u);
    auto on_ink = [](const LsHit2& h, const ocrtest::InkBox& ink) {
        EXPECT_LE(std::abs(static_cast<int>(h.area[0] & 0xFFFF) - ink.x1), 6);
        EXPECT_LE(std::abs(static_cast<int>(h.area[0] >> 16) - ink.y1), 6);
        EXPECT_LE(std::abs(static_cast<int>(h.area[1] & 0xFFFF) - ink.x2), 6);
        EXPECT_LE(std::abs(static_cast<int>(h.area[1] >> 16) - ink.y2), 6);
        for (int32_t i = 0; i < h.num; ++i) {
            ASSERT_EQ(h.chars[i].empty, 0);
            ASSERT_NE(h.chars[i].source, nullptr);
            EXPECT_EQ(h.chars[i].copy.box.x1, h.chars[i].source->box.x1);
        }
    };
    ASSERT_EQ(item->hit_count, 1);
    EXPECT_EQ(item->hits[0].num, 5);
    on_ink(item->hits[0], label_);
    uint8_t digits[1] = {1};
    DataCharInfo any_digits{const_cast<char*>("*"), digits, 1, nullptr, 0, 1, 0};
    LsDataWord2 value{};
    value.patterns = &any_digits;
    value.pattern_count = 1;
    value.percent = 100;
    value.data_kind = 1;
    LsDataWord2* list[1] = {&value};
    // The leave-out box covers the label: only the value can be found.
    const uint32_t leave[2] = {ls_pack(static_cast<uint16_t>(label_.x1), static_cast<uint16_t>(label_.y1)),
                               ls_pack(static_cast<uint16_t>(label_.x2), static_cast<uint16_t>(label_.y2))};
    ASSERT_EQ(extract_data_for_item(&image_, &options_, doc_, block, item, page, 1, leave, 1, list, 1, 0), 0u);
    ASSERT_EQ(value.hit_count, 1);
    on_ink(value.hits[0], value_);
    EXPECT_EQ(extract_data_for_item(&image_, &options_, doc_, block, item, nullptr, 1, leave, 1, list, 1, 0),
              0x10000u);
    ls_free_data_word_hits(&value, 1);
    ls_free_keyword_sets2(ks, nodes + extras);
}

// Through the extended export with a second-generation request: the run
// makes the caller's array of one tree and fills it with the definition's
// nodes; the array is the caller's to release.
TEST_F(LsMain2Page, TheExtendedExportRunsTheSecondGeneration) {
    Definition def;
    const OcrExtendedParams request{2, 0, nullptr, def.m};
    void* trees = nullptr;
    int32_t count = 0;
    EXPECT_EQ(yobl_ocr_extended_recognize_logical_tree(&image_, &options_, doc_, &trees, &count, &request), 0u);
    ASSERT_EQ(count, 1);
    auto** list = static_cast<LogicalTree**>(trees);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(list[0]->node_count, 3);  // the root, the item and its value
    // A second call extends the first tree of the same array.
    EXPECT_EQ(yobl_ocr_extended_recognize_logical_tree(&image_, &options_, doc_, &trees, &count, &request), 0u);
    EXPECT_EQ(trees, static_cast<void*>(list));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0]->node_count, 3);
    EXPECT_EQ(yobl_ocr_extended_partial_recognize_logical_tree(&image_, &options_, doc_, list[0], &request), 0u);
    EXPECT_EQ(yobl_ocr_extended_partial_recognize_logical_tree(&image_, &options_, doc_, nullptr, &request), 0u);
    yobl_ocr_free_logical_tree(list, count);
}

TEST_F(LsMain2Page, MissingArgumentsAreRefused) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, nullptr};
    LogicalTree tree{};
    EXPECT_EQ(ls_main2_run(&image_, nullptr, doc_, &request, &tree, nullptr, 0, 0), 0x10000u);
    request.meta = def.m;
    EXPECT_EQ(ls_main2_run(&image_, nullptr, nullptr, &request, &tree, nullptr, 0, 0), 0x10000u);
    EXPECT_EQ(tree.nodes, nullptr);
}

// The item and its value in the two cells of a ruled table, the document
// drawn by code (this build's layout analysis hands ruled areas to a table
// extraction it does not hold): the value's data node gets the whole cell
// beside the item in front of what was read.
TEST_F(LsMain2Page, TheValueCellBesideATableItemBecomesItsDataArea) {
    constexpr uint16_t kLeft = 100, kMid = 600, kRight = 1100, kTop = 420, kBottom = 580;
    lstest::Doc doc;
    DocBlock* table = doc.Table({kLeft, kMid, kRight}, {kTop, kBottom});
    ocrtest::InkBox label, value;
    const char* texts[2] = {"TOTAL", "2026"};
    for (int c = 0; c < 2; ++c) {
        const std::string text = texts[c];
        DocBlock* b = doc.Text(doc.Cell(table, c), static_cast<uint32_t>(text.size()));
        const uint16_t x0 = c == 0 ? 160 : 660;
        DocLine* line = doc.LineOf({x0, 480, static_cast<uint16_t>(x0 + 40 * text.size()), 520});
        for (size_t k = 0; k < text.size(); ++k) {
            const OcrBox box{static_cast<uint16_t>(x0 + 40 * k), 480, static_cast<uint16_t>(x0 + 40 * k + 32), 520};
            DocChar* ch = doc.Char(b, line, box, {static_cast<uint16_t>(text[k])});
            ch->result_word = 900;
            (c == 0 ? label : value).Add(box.x1, box.y1), (c == 0 ? label : value).Add(box.x2, box.y2);
        }
    }
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    LogicalTree tree{};
    g_label = label;
    g_value = value;
    ASSERT_EQ(ls_main2_run_with(&image_, nullptr, doc.get(), &request, &tree, nullptr, 0, 0, DrawnKeywords), 0u);
    ASSERT_EQ(tree.node_count, 3);
    const LogicalNode* data = tree.nodes[2];
    ASSERT_EQ(data->connected_count, 1);
    const LogicalString* cell = data->connected[0];
    EXPECT_EQ(cell->area_kind, kLogicalAreaCell);
    ASSERT_EQ(cell->owner_count, 1);
    EXPECT_EQ(cell->owners[0], data);
    EXPECT_EQ(cell->box.x1, kMid);
    EXPECT_EQ(cell->box.x2, kRight);
    EXPECT_EQ(cell->box.y1, kTop);
    EXPECT_EQ(cell->box.y2, kBottom);
    // What was read stays behind it.
    ASSERT_GE(data->candidate_count, 2u);
    const LogicalString* read = data->candidates[1]->strings[0];
    EXPECT_EQ(read->area_kind, kLogicalAreaChars);
    EXPECT_EQ(Text(read), "2026");
    logical_tree_release(&tree);
}

// The extended exports bound by name from the engine library: generation 2
// makes the one-tree array and runs the driver on it, the partial form
// runs on a given tree.
using ExtendedTreeFn = uint32_t (*)(void*, void*, void*, void**, int32_t*, const OcrExtendedParams*);
using ExtendedPartialFn = uint32_t (*)(void*, void*, void*, void*, const OcrExtendedParams*);
using FreeTreesFn = void (*)(LogicalTree**, int32_t);

TEST_F(LsMain2Page, TheExtendedExportsReachTheSecondGenerationDriver) {
    ASSERT_EQ(started_, 0u);
    auto full = reinterpret_cast<ExtendedTreeFn>(
        plat::GetProcAddress(engine_, "yobl_ocr_extended_recognize_logical_tree"));
    auto partial = reinterpret_cast<ExtendedPartialFn>(
        plat::GetProcAddress(engine_, "yobl_ocr_extended_partial_recognize_logical_tree"));
    auto release = reinterpret_cast<FreeTreesFn>(plat::GetProcAddress(engine_, "yobl_ocr_free_logical_tree"));
    ASSERT_TRUE(full && partial && release);
    Definition def;
    const OcrExtendedParams params{2, 0, nullptr, def.m};
    void* trees = nullptr;
    int32_t count = 0;
    // The driver runs on a tree of the array it makes.
    EXPECT_EQ(full(&image_, &options_, doc_, &trees, &count, &params), 0u);
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(count, 1);
    auto** made = static_cast<LogicalTree**>(trees);
    ASSERT_NE(made[0], nullptr);
    EXPECT_EQ(made[0]->node_count, 3);
    EXPECT_EQ(partial(&image_, &options_, doc_, made[0], &params), 0u);
    EXPECT_EQ(partial(&image_, nullptr, nullptr, made[0], &params), 0x10000u);
    EXPECT_EQ(partial(&image_, nullptr, doc_, nullptr, &params), 0u);
    // A given array is used as it stands.
    EXPECT_EQ(full(&image_, nullptr, nullptr, &trees, &count, &params), 0x10000u);
    EXPECT_EQ(trees, made);
    EXPECT_EQ(count, 1);
    release(made, count);
    // No definition of either generation: nothing is touched.
    const OcrExtendedParams none{2, 0, nullptr, nullptr};
    trees = &count;
    count = 7;
    EXPECT_EQ(full(&image_, nullptr, doc_, &trees, &count, &none), 0u);
    EXPECT_EQ(trees, &count);
    EXPECT_EQ(count, 7);
    const OcrExtendedParams first{1, 0, def.m, nullptr};
    LogicalTree tree{};
    EXPECT_EQ(partial(&image_, nullptr, doc_, &tree, &first), 0x10000u);
}

// With the stand-in keyword stage the full form builds the tree of the
// definition in the array it makes; the partial form extends it in place.
TEST_F(LsMain2Page, TheFullAndPartialFormsBuildAndExtendOneTree) {
    Definition def;
    LogicalTreeRequest request{2, 0, nullptr, def.m};
    g_label = label_;
    g_value = value_;
    LogicalTree** trees = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ls_main2_with(&image_, nullptr, doc_, &request, &trees, &count, nullptr, 0, 0, DrawnKeywords), 0u);
    ASSERT_EQ(count, 1);
    LogicalTree* tree = trees[0];
    ASSERT_EQ(tree->node_count, 3);
    ASSERT_EQ(tree->nodes[2]->connected_count, 1);
    EXPECT_GE(Matched(Text(tree->nodes[2]->connected[0]), "2026"), 0.75);
    LogicalNode** nodes = tree->nodes;
    tree->nodes[2]->flags = 1;
    ASSERT_EQ(ls_main2_partial_with(&image_, nullptr, doc_, &request, tree, nullptr, 0, 0, DrawnKeywords), 0u);
    EXPECT_EQ(tree->nodes, nodes);
    EXPECT_EQ(tree->nodes[2]->flags, 0u);
    // A second full run reuses the array's tree.
    ASSERT_EQ(ls_main2_with(&image_, nullptr, doc_, &request, &trees, &count, nullptr, 0, 0, DrawnKeywords), 0u);
    EXPECT_EQ(trees[0], tree);
    EXPECT_EQ(count, 1);
    yobl_ocr_free_logical_tree(trees, count);
    EXPECT_EQ(ls_main2_with(&image_, nullptr, doc_, &request, nullptr, &count, nullptr, 0, 0, DrawnKeywords),
              0x10000u);
}

}  // namespace
