// Article segmentation of a newspaper-like page: blocks from the page
// segmentation, separator rules among them, titles, neighbour links cut at
// rules and long gaps, and one article grown from each title.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>
#include <cstdio>

// Kinds of the working copy (the segmentation gives 0 and 1).
inline constexpr uint16_t kArticleText = 0;
inline constexpr uint16_t kArticleTable = 1;
inline constexpr uint16_t kArticleFigure = 2;
inline constexpr uint16_t kArticleHRule = 4;
inline constexpr uint16_t kArticleVRule = 5;
inline constexpr uint16_t kArticleTitle = 7;

// The working copy of one block. The label is a block index of any size, so
// that a block far down the list is never taken for an early title's.
struct ArticleBlock {
    uint16_t kind;
    uint16_t x1, y1, x2, y2;
    int32_t label;
};

struct BlockLink {
    int32_t index;     // the neighbour
    int32_t distance;  // the gap in pixels plus 1
    int32_t state;     // 0 live, -1 cut
};

enum ArticleSide { kSideAbove = 0, kSideBelow = 1, kSideLeft = 2, kSideRight = 3 };

struct BlockLinks {
    int32_t index;
    int32_t count[4];
    BlockLink* list[4];
};

struct Article {
    int32_t title_count;
    OcrBlockResult** titles;
    int32_t text_count;
    OcrBlockResult** texts;
    int32_t figure_count;
    OcrBlockResult** figures;
    int32_t table_count;
    OcrBlockResult** tables;
};

struct ArticleSet {
    int32_t count;
    Article* articles;
};

// The steps, over a working copy of n blocks (trace may be null).
// The links of every block; 0, or 1 when an allocation fails (nothing left).
int article_build_links(const ArticleBlock* blocks, int n, BlockLinks** links);
void article_free_links(BlockLinks* links, int n);
// Cuts links of distance `limit` or more and links across separator rules;
// 0, or 1 when an allocation fails.
int article_cut_links(const ArticleBlock* blocks, BlockLinks* links, int n, int limit);
// Labels every block with its index and grows an article from each title
// still carrying its own index; 0, or 1 when an allocation fails.
int article_label_and_grow(ArticleBlock* blocks, BlockLinks* links, int n, FILE* trace);
// The articles of the labelled copy, as pointers into `result` (the block
// array the copy was made from); 0, or 1 when an allocation fails (nothing
// left in `set`).
int article_collect(const ArticleBlock* blocks, int n, OcrBlockResult* result, ArticleSet* set);

// Splits the page region into articles and writes "trace.txt" in the
// working folder. On success *blocks gets the segmentation's block array
// (its kinds unchanged), *block_count its count, and the set is filled;
// release both with yobl_ocr_segment_article_free. 0; 0x10001 without a
// recognition work record or memory for the results; 0x20002 for a null
// output; 1 when a work allocation fails; else the failing step's code.
OCR_EXPORT uint32_t yobl_ocr_segment_article(OcrBitImage image, OcrBlockResult** blocks, uint32_t* block_count,
                                             ArticleSet* articles);
OCR_EXPORT uint32_t yobl_ocr_segment_article_free(OcrBlockResult* blocks, ArticleSet* articles);
