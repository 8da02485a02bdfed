#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/TableResult.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

template <typename T>
T* Calloc(int n) {
    return static_cast<T*>(OCR_CALLOC(n, sizeof(T)));
}

// A layout result with the given numbers of blocks and cells; block i links
// to cell i when there is one, each cell holds two boxes.
OcrLayoutResult MakeResult(int blocks, int cells, int lines = 0) {
    OcrLayoutResult r{};
    r.block_count = static_cast<uint16_t>(blocks);
    r.cell_count = static_cast<uint16_t>(cells);
    r.ruled_line_count = static_cast<uint16_t>(lines);
    if (blocks) r.blocks = Calloc<LayoutBlock>(blocks);
    if (cells) r.cells = Calloc<LayoutCell>(cells);
    if (lines) r.ruled_lines = Calloc<LayoutRuledLine>(lines);
    for (int i = 0; i < cells; ++i) {
        r.cells[i].box = OcrBox{static_cast<uint16_t>(i), 0, 10, 10};
        r.cells[i].box_count = 2;
        r.cells[i].boxes = Calloc<OcrBox>(2);
        r.cells[i].boxes[1] = OcrBox{1, 2, 3, static_cast<uint16_t>(40 + i)};
    }
    for (int i = 0; i < blocks; ++i) {
        r.blocks[i].kind = static_cast<uint16_t>(i);
        if (i < cells) r.blocks[i].cell = &r.cells[i];
        if (i < lines) r.blocks[i].ruled_line = &r.ruled_lines[i];
    }
    return r;
}

TEST(ResultFree, MergeCopiesEveryArrayAndRelinksBlocksIntoTheMergedCells) {
    auto* first = Calloc<OcrLayoutResult>(2);
    auto* second = Calloc<OcrLayoutResult>(2);
    first[0] = MakeResult(2, 1);
    second[0] = MakeResult(1, 0);
    first[1] = MakeResult(1, 1, 1);
    second[1] = MakeResult(2, 2, 1);
    OcrLayoutResult merged;
    ASSERT_EQ(merge_layout_results(&merged, first, second, 2), 1);
    ASSERT_EQ(merged.block_count, 6);
    ASSERT_EQ(merged.cell_count, 4);
    ASSERT_EQ(merged.ruled_line_count, 2);
    EXPECT_EQ(merged.table, nullptr);
    // Pair 0: the first block points at the merged cell 0, the second result's block has no link.
    EXPECT_EQ(merged.blocks[0].cell, &merged.cells[0]);
    EXPECT_EQ(merged.blocks[1].cell, nullptr);
    EXPECT_EQ(merged.blocks[2].cell, nullptr);
    // Pair 1: blocks of the first result after those of pair 0; the second
    // result's links land on its own cells and line, behind the first's.
    EXPECT_EQ(merged.blocks[3].cell, &merged.cells[1]);
    EXPECT_EQ(merged.blocks[3].ruled_line, &merged.ruled_lines[0]);
    EXPECT_EQ(merged.blocks[4].cell, &merged.cells[2]);
    EXPECT_EQ(merged.blocks[4].ruled_line, &merged.ruled_lines[1]);
    EXPECT_EQ(merged.blocks[5].cell, &merged.cells[3]);
    // Box lists are deep copies.
    EXPECT_NE(merged.cells[0].boxes, first[0].cells[0].boxes);
    EXPECT_EQ(merged.cells[3].boxes[1].y2, 41);

    TableResultList tables{};
    table_result_init(&tables);
    free_layout_result_pairs(first, second, 2, nullptr, 0, nullptr, 0, &tables);
    free_segment_result(&merged);
    EXPECT_EQ(merged.blocks, nullptr);
    EXPECT_EQ(merged.cell_count, 0);
    free_segment_result(&merged);  // twice is harmless
    free_segment_result(nullptr);
}

TEST(ResultFree, MergeOfNothingIsEmptyAndReleasesHandleTheEmptyCases) {
    OcrLayoutResult merged;
    std::memset(&merged, 0x11, sizeof(merged));
    EXPECT_EQ(merge_layout_results(&merged, nullptr, nullptr, 3), 1);
    EXPECT_EQ(merged.blocks, nullptr);
    EXPECT_EQ(merged.block_count, 0);

    free_block_array(nullptr, 3);
    auto* cells = Calloc<LayoutCell>(1);
    free_block_array(cells, 0);  // count 0 releases nothing
    cells[0].boxes = Calloc<OcrBox>(1);
    cells[0].box_count = 1;
    free_block_array(cells, 1);

    OcrLayoutResult withTable = MakeResult(1, 0);
    withTable.table = Calloc<LayoutTableRecord>(1);
    withTable.table->buffer = OCR_MALLOC(12);
    free_segment_result(&withTable);
    EXPECT_EQ(withTable.table, nullptr);
    free_rect_array(OCR_MALLOC(32), 2);
}

// A linked line array the way the line builders make it: records of one
// block, each owning a buffer at offset 16.
struct LineRecord {
    LineRecord* next;
    uint64_t word;
    void* chars;
    uint8_t rest[48];
};

TEST(ResultFree, LinkedLineArraysReleaseTheBuffersOfEveryRecordOnTheList) {
    auto* lines = Calloc<LineRecord>(3);
    lines[0].next = &lines[2];  // the list skips record 1, whose buffer is not on it
    lines[0].chars = OCR_MALLOC(10);
    lines[2].chars = OCR_MALLOC(10);
    void* offList = OCR_MALLOC(4);
    lines[1].chars = offList;
    const size_t owned[] = {offsetof(LineRecord, chars)};
    free_linked_line_records(lines, sizeof(LineRecord), owned, 1);
    OCR_FREE(offList);

    // A block below one record only releases itself.
    void* tiny = OCR_CALLOC(1, 8);
    free_linked_line_records(tiny, sizeof(LineRecord), owned, 1);
    free_linked_line_records(nullptr, sizeof(LineRecord), owned, 1);
}

// The line builders' node lists: one block of nodes in list order. The
// sanitizer's leak checker shows what each release left.
TEST(ResultFree, TextLineAndCandidateListsReleaseWhatTheirNodesOwn) {
    auto* lines = Calloc<TextLineNode>(3);
    lines[0].next = &lines[1];
    lines[1].next = &lines[2];
    lines[0].chars = Calloc<CharBoxNode>(2);
    lines[2].chars = Calloc<CharBoxNode>(1);  // line 1 has no characters
    free_text_lines(lines);

    auto* candidates = Calloc<TextLineNode>(2);
    candidates[0].next = &candidates[1];
    for (int i = 0; i < 2; ++i) {
        candidates[i].chars = Calloc<CharBoxNode>(1);
        candidates[i].lattice = OCR_MALLOC(40);
        candidates[i].char_attr1 = static_cast<uint16_t*>(OCR_MALLOC(8));
        candidates[i].char_attr2 = i == 0 ? static_cast<uint16_t*>(OCR_MALLOC(8)) : nullptr;
    }
    free_line_candidates(candidates);

    free_text_lines(nullptr);
    free_line_candidates(nullptr);
    // A block below one node only releases itself.
    free_text_lines(static_cast<TextLineNode*>(OCR_CALLOC(1, 16)));
}

TEST(TableResult, FreeReleasesItemsAndEmptiesTheList) {
    TableResultList list;
    table_result_init(&list);
    list.items = Calloc<TableResultItem>(2);
    list.count = 2;
    list.items[0].cell_map = static_cast<uint8_t*>(OCR_MALLOC(6));
    table_result_free(&list);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0);
    table_result_free(&list);
    table_result_free(nullptr);
}

}  // namespace

// A segment4 result is released with its blocks and their characters and
// cleared; a null one is accepted. Both answer 0.
TEST(OcrResultFree, Segment4ResultsAreReleased) {
    EXPECT_EQ(yobl_ocr_free_segment4_result(nullptr), 0u);
    Segment4Result result{};
    result.block_count = 2;
    result.blocks = Calloc<TextBlockEntry>(2);
    for (int i = 0; i < 2; ++i) result.blocks[i].chars = Calloc<OcrCharResult>(3);
    EXPECT_EQ(yobl_ocr_free_segment4_result(&result), 0u);
    EXPECT_EQ(result.blocks, nullptr);
    EXPECT_EQ(result.block_count, 0);
}
