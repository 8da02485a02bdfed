// The out-of-memory paths of the colour steps of the document flow (the
// colour-frame analysis, the colour line split and the text blocks of a
// colour page): this program runs beside a stand-in for the optional
// allocator library that fails one chosen allocation. Each step is run with
// its first, second, ... allocation failing until it runs through; a
// failing run must report it, leave the tree whole and leak nothing (the
// leak checker of the sanitizer build).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/ColorLineSplit.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/TextBlockColor.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OptionalEngines.h"
#include "platform/module/Module.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

// Runs make() then step(fixture) with allocation n of the step failing, for
// n = 0, 1, ... until a run makes no more than n allocations (that run must
// succeed). check(fixture, ok) looks at each run's fixture. Returns the
// number of failure points.
template <class Make, class Step, class Check>
long EveryFailure(Make make, Step step, Check check) {
    for (long n = 0;; ++n) {
        auto fixture = make();
        memctl_fail_at(n);
        const bool ok = step(*fixture);
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        check(*fixture, ok);
        if (made <= n) {
            EXPECT_TRUE(ok) << "without a failure";
            return n;
        }
        EXPECT_FALSE(ok) << "allocation " << n << " failing";
        if (n > 5000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

ColorSlot* Slot(ColorRef& r) { return reinterpret_cast<ColorSlot*>(&r); }

// A text block of lines from code strings: upper-case letters red on white,
// lower-case blue on white, ' ' a space without colour, '|' a line end.
struct SplitBlock {
    ColorPalette palette{};
    DocBlock block{};
    explicit SplitBlock(const std::vector<std::string>& rows) {
        color_palette_init(&palette, 0, 0, nullptr);
        block.kind = kDocBlockText;
        block.box = {0, 0, 1000, 1000};
        uint32_t total = 0;
        for (const std::string& r : rows) total += static_cast<uint32_t>(r.size());
        block.chars = static_cast<DocChar**>(OCR_CALLOC(total, sizeof(DocChar*)));
        block.lines = static_cast<DocLine**>(OCR_CALLOC(rows.size(), sizeof(DocLine*)));
        for (size_t l = 0; l < rows.size(); ++l) {
            const std::string& codes = rows[l];
            auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
            line->block = &block;
            line->chars = static_cast<DocChar**>(OCR_CALLOC(codes.size(), sizeof(DocChar*)));
            block.lines[block.line_count++] = line;
            for (size_t i = 0; i < codes.size(); ++i) {
                auto* c = static_cast<DocChar*>(OCR_CALLOC(1, sizeof(DocChar)));
                const char k = codes[i];
                c->block = &block;
                c->line = line;
                c->result[0] = k == '|' ? 10 : static_cast<uint16_t>(k);
                const auto y = static_cast<uint16_t>(10 + 50 * l);
                if (k != '|') c->box = c->extent_box = {uint16_t(10 + 20 * i), y, uint16_t(25 + 20 * i), uint16_t(y + 30)};
                if (k != ' ' && k != '|') {
                    const bool red = k >= 'A' && k <= 'Z';
                    color_clusters_add_rgb(&palette, Slot(c->text_color), red ? 220 : 0, 0, red ? 0 : 200);
                    color_clusters_add_rgb(&palette, Slot(c->background_color), 255, 255, 255);
                }
                line->chars[line->char_count++] = block.chars[block.char_count++] = c;
            }
        }
    }
    ~SplitBlock() {
        for (uint32_t i = 0; i < block.char_count; ++i) OCR_FREE(block.chars[i]);
        for (uint32_t l = 0; l < block.line_count; ++l) {
            OCR_FREE(block.lines[l]->chars);
            OCR_FREE(block.lines[l]);
        }
        OCR_FREE(block.chars);
        OCR_FREE(block.lines);
        color_palette_free(&palette);
    }
};

// A split that runs out of memory leaves the block as it was: its lines,
// their characters pointing at them, and only characters the block lists.
TEST(ColorFrameOom, LineSplitLeavesTheBlockWhole) {
    const std::vector<std::string> rows = {"ABcd|", "AB cD", "abcd"};
    const long points = EveryFailure(
        [&] { return std::make_unique<SplitBlock>(rows); },
        [](SplitBlock& b) { return split_block_lines_by_color(&b.block, &b.palette) == 1; },
        [&](const SplitBlock& b, bool ok) {
            if (ok) {
                EXPECT_EQ(b.block.line_count, 6u);
                return;
            }
            ASSERT_EQ(b.block.line_count, rows.size());
            for (uint32_t l = 0; l < b.block.line_count; ++l) {
                const DocLine* line = b.block.lines[l];
                EXPECT_EQ(line->char_count, rows[l].size());
                for (uint32_t i = 0; i < line->char_count; ++i) EXPECT_EQ(line->chars[i]->line, line);
            }
        });
    EXPECT_GT(points, 5);
}

template <typename T>
T* New() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}
template <typename T>
T** Array(std::initializer_list<T*> v) {
    auto** a = static_cast<T**>(OCR_CALLOC(v.size(), sizeof(T*)));
    std::copy(v.begin(), v.end(), a);
    return a;
}
DocRuledLine* Line(int x1, int y1, int x2, int y2, DocBlock* table) {
    auto* l = New<DocRuledLine>();
    l->box = {uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
    l->block = table;
    return l;
}

// A table row of three cells under one top line; the frame analysis has
// cut the lines into pieces, and the pieces of the top line are coloured
// red, red, blue, red, red with nodes named on two of them.
struct PreparedRow {
    ColorPalette palette{};
    DocNode* root = nullptr;
    DocNode* nodes[3] = {};
    FrameColorContext* context = nullptr;
    PreparedRow() {
        color_palette_init(&palette, 0, 0, nullptr);
        auto* table = New<DocBlock>();
        table->kind = kDocBlockTable;
        table->box = {0, 0, 299, 99};
        DocRuledLine* top = Line(0, 0, 299, 2, table);
        DocRuledLine* bottom = Line(0, 97, 299, 99, table);
        DocRuledLine* v[4];
        const int vx[4] = {0, 99, 199, 297};
        for (int i = 0; i < 4; ++i) v[i] = Line(vx[i], 0, vx[i] + 2, 99, table);
        DocCell* cells[3];
        for (int i = 0; i < 3; ++i) {
            DocNode* n = nodes[i] = New<DocNode>();
            n->border_left = v[i], n->border_right = v[i + 1], n->border_top = top, n->border_bottom = bottom;
            n->box = {uint16_t(v[i]->box.x2 + 1), 3, uint16_t(v[i + 1]->box.x1 - 1), 96};
            n->owner = table;
            DocCell* c = cells[i] = New<DocCell>();
            c->block = table;
            c->box = n->box;
            c->nodes = Array<DocNode>({n}), c->node_count = 1;
            c->border_left = v[i], c->border_right = v[i + 1], c->border_top = top, c->border_bottom = bottom;
            c->cell_lines = Array<DocRuledLine>({top, bottom, v[i], v[i + 1]}), c->cell_line_count = 4;
        }
        top->cells = Array<DocCell>({cells[0], cells[1], cells[2]}), top->cell_count = 3;
        table->cells = Array<DocCell>({cells[0], cells[1], cells[2]}), table->cell_count = 3;
        table->sub_nodes = Array<DocNode>({nodes[0], nodes[1], nodes[2]}), table->sub_node_count = 3;
        table->ruled_lines = Array<DocRuledLine>({top, bottom, v[0], v[1], v[2], v[3]});
        table->ruled_line_count = 6;
        root = New<DocNode>();
        root->box = {0, 0, 299, 99};
        root->blocks = Array<DocBlock>({table}), root->block_count = 1;
        EXPECT_EQ(frame_analysis_prepare(&context, root, 300), 1);
        EXPECT_EQ(collect_table_colors(context, nullptr), 1);
        for (uint32_t r = 0; r < frame_line_count(context); ++r) {
            FramePiece* const* pieces = nullptr;
            const uint32_t n = frame_line_pieces(context, r, &pieces);
            const bool is_top = frame_line(context, r) == top;
            for (uint32_t k = 0; k < n; ++k) {
                const bool blue = is_top && k == 2;
                color_clusters_add_rgb(&palette, Slot(pieces[k]->line->color), blue ? 0 : 200, 0, blue ? 200 : 0);
                if (is_top && (k == 1 || k == 3)) {
                    OCR_FREE(pieces[k]->line->nodes);
                    pieces[k]->line->nodes = Array<DocNode>({nodes[k == 1 ? 0 : 2]});
                    pieces[k]->line->node_count = 1;
                }
            }
        }
    }
    ~PreparedRow() {
        if (context) release_frame_context(context, &palette, 0, root);
        free_layout_tree(nullptr, root);
        color_palette_free(&palette);
    }
};

// Runs and their placing out of memory: the failure form of the release
// lets go of everything the analysis made, and the tree of what it held.
TEST(ColorFrameOom, RunsAndPlacingReleaseWhatTheyMade) {
    const long points = EveryFailure([] { return std::make_unique<PreparedRow>(); },
                                     [](PreparedRow& t) {
                                         return color_pieces_into_runs(t.context, &t.palette) == 1 &&
                                                place_runs(t.context, &t.palette) == 1;
                                     },
                                     [](PreparedRow&, bool) {});
    EXPECT_GT(points, 3);
}

// Three rows of character-like blobs on a 1-bit page at 300 dpi, with an
// excluded rectangle (so that the components are counted first), segmented
// into text blocks: every failing run answers 0x10001 (also when the
// labelling runs out), and the blocks it appended before are the node's.
struct SegmentPage {
    int rb = 80, h = 400;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(rb) * h, 0);
    OcrBox excluded{600, 360, 630, 390};
    DocNode node{};
    SegmentPage() {
        const auto fill = [&](int x1, int y1, int x2, int y2) {
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) bits[static_cast<size_t>(y) * rb + x / 8] |= 0x80 >> (x % 8);
        };
        for (int line = 0; line < 3; ++line)
            for (int c = 0; c < 12; ++c) {
                const int x = 60 + c * 28, y = 80 + line * 60;
                fill(x, y, x + 3, y + 29), fill(x, y, x + 19, y + 3), fill(x + 16, y, x + 19, y + 29);
            }
        node.box = {0, 0, 639, 399};
    }
    ~SegmentPage() {
        for (uint32_t b = 0; b < node.block_count; ++b) {
            for (uint32_t l = 0; l < node.blocks[b]->line_count; ++l) OCR_FREE(node.blocks[b]->lines[l]);
            OCR_FREE(node.blocks[b]->lines);
            OCR_FREE(node.blocks[b]);
        }
        OCR_FREE(node.blocks);
    }
    int Segment() {
        const OcrBitImage page{300u | static_cast<uint32_t>(rb) << 16, static_cast<uint32_t>(h), bits.data(), 0, 0,
                               &excluded, 1};
        DocumentOptions o{};
        o.size = sizeof o;
        const TextBlockRequest q{&page, &o, &node, 0, 0, 0};
        return segment_text_blocks_color(q);
    }
};

TEST(ColorFrameOom, TextBlocksOfAColourPageAnswerTheMemoryCode) {
    ASSERT_EQ(global_data_init(), 1);
    const long points = EveryFailure([] { return std::make_unique<SegmentPage>(); },
                                     [](SegmentPage& p) {
                                         const int rc = p.Segment();
                                         EXPECT_TRUE(rc == 0 || rc == 0x10001) << std::hex << rc;
                                         return rc == 0;
                                     },
                                     [](SegmentPage& p, bool ok) {
                                         if (ok) { EXPECT_GE(p.node.block_count, 1u); }
                                     });
    EXPECT_GT(points, 3);
}

// Handwriting lines recognised with each allocation failing in turn: a
// run that stops answers 0x10001 or, when the recogniser itself ran out
// (an empty answer), 0; what its lines got stays with the block, which the
// release frees whole.
struct HandBlock {
    std::vector<uint8_t> bits = std::vector<uint8_t>(80 * 400, 0);
    DocBlock block{};
    HandBlock() {
        block.kind = kDocBlockHand;
        block.box = {0, 0, 639, 399};
        block.lines = static_cast<DocLine**>(OCR_CALLOC(3, sizeof(DocLine*)));
        for (int l = 0; l < 3; ++l) {
            auto* line = static_cast<DocLine*>(OCR_CALLOC(1, sizeof(DocLine)));
            line->block = &block;
            line->box = {10, uint16_t(10 + 30 * l), 300, uint16_t(35 + 30 * l)};
            block.lines[block.line_count++] = line;
        }
    }
    ~HandBlock() {
        for (uint32_t l = 0; l < block.line_count; ++l) {
            OCR_FREE(block.lines[l]->chars);
            OCR_FREE(block.lines[l]);
        }
        for (uint32_t c = 0; c < block.char_count; ++c) OCR_FREE(block.chars[c]);
        OCR_FREE(block.lines);
        OCR_FREE(block.chars);
    }
};

TEST(ColorFrameOom, HandwritingLinesKeepWhatTheyGot) {
    ASSERT_EQ(global_data_init(), 1);
    plat::HMODULE lib = plat::LoadLibraryA(KORVANE_RECOGNIZEDOC_DOUBLES_DIR "/Q9cufoil.so");
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(handwriting_bind(), 1);
    const long points = EveryFailure([] { return std::make_unique<HandBlock>(); },
                                     [](HandBlock& b) {
                                         const OcrBitImage page{300 | 80u << 16, 400, b.bits.data(), 0, 0, nullptr, 0};
                                         const int rc = text_color_recognize(page, nullptr, &b.block, 1);
                                         EXPECT_TRUE(rc == 0 || rc == 0x10001) << std::hex << rc;
                                         return rc == 0 && b.block.char_count == 9;
                                     },
                                     [](HandBlock& b, bool) {
                                         uint32_t in_lines = 0;
                                         for (uint32_t l = 0; l < b.block.line_count; ++l)
                                             in_lines += b.block.lines[l]->char_count;
                                         EXPECT_EQ(in_lines, b.block.char_count);
                                     });
    EXPECT_GT(points, 3);
    handwriting_end();
    plat::FreeLibrary(lib);
}

}  // namespace
