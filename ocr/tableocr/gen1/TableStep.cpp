/*
 * Turns the labels of a page into tables: dots are chained into dotted lines and removed, specks
 * follow, and the remaining components go to the frame extraction, for some pages with nesting
 * tables. Each removal is made in the image and in the label array, so that both describe the same
 * page. The caller's label array is replaced on the way, so older pointers into it go stale. A
 * return of 10 from this step means memory and 20 a refused page; other codes come from the
 * labeller or the extraction.
 */
#include "ocr/tableocr/gen1/TableStep.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/KeptBlocks.h"
#include "ocr/tableocr/SrcCmn/TrackedBlocks.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/SrcCmn/NestLabels.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"
#include "ocr/tableocr/gen1/DottedChain.h"
#include "ocr/tableocr/gen1/DottedMembers.h"
#include "ocr/tableocr/gen1/FrameExtract.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxPageLabels = 150000;

// The step's blocks, released together.
using Blocks = tableocr::TrackedBlocks<32>;

}  // namespace

int SEL_kk_getdata(const uint8_t* reference, uint8_t* working, uint8_t* image, int width, int height, int r,
                   LblRect** labels, int* labelCount, HyouWork** tables, int* tableCount, int, const uint8_t* grey,
                   int greyWidth, int greyHeight, const int32_t* labelMap, int mode, int labelMapFlag) {
    // Below 5 dpi a line's band (a fifth of an inch) is no pixel long and the
    // line masks could never step along a line: such a page is refused.
    if (r * 20 / 100 < 1) return 20;
    Blocks b;
    // Sized before any label is removed, which is the largest case; the extra entry keeps the size
    // above zero on a page without labels.
    const size_t n = static_cast<size_t>(*labelCount) + 1;
    int* index = b.Calloc<int>(n);
    int* work = b.Calloc<int>(n);
    int* list = b.Calloc<int>(n);
    uint8_t* mark = b.Calloc<uint8_t>(n);
    uint8_t* tateSides = b.Calloc<uint8_t>(n);
    uint8_t* yokoSides = b.Calloc<uint8_t>(n);
    TateLine* tate = b.Calloc<TateLine>(n);
    YokoLine* yoko = b.Calloc<YokoLine>(n);
    int32_t* tateRanges = b.Calloc<int32_t>(2 * n);
    int32_t* yokoRanges = b.Calloc<int32_t>(2 * n);
    // Both directions share this array: the horizontal chains are given tateUsed as their start,
    // behind the vertical ones.
    DotBox* boxes = b.Calloc<DotBox>(2 * n);
    if (!index || !work || !list || !mark || !tateSides || !yokoSides || !tate || !yoko || !tateRanges ||
        !yokoRanges || !boxes)
        return 10;
    const int rowBytes = width / 8;
    int tateCount = 0, yokoCount = 0, tateUsed = 0, yokoUsed = 0;
    // With labelMapFlag set the counts stay 0, so the extraction receives empty dotted lists.
    if (!labelMapFlag) {
        // index holds positions in the label array, so the dots must be erased from the image
        // before lbl_remove_labels changes that array. The horizontal chaining then sees only the
        // labels left over, and index can be reused.
        tateCount = chain_vertical_dots(*labels, *labelCount, index, work, mark, tate, 0, tateSides, &tateUsed, boxes,
                                        tateRanges);
        erase_labels(*labels, 0, index, tateUsed, image, rowBytes);
        *labelCount = lbl_remove_labels(*labels, *labelCount, index, tateUsed);
        yokoCount = chain_horizontal_dots(*labels, *labelCount, index, work, mark, yoko, tateUsed, yokoSides,
                                          &yokoUsed, boxes, yokoRanges);
        erase_labels(*labels, 0, index, yokoUsed, image, rowBytes);
        *labelCount = lbl_remove_labels(*labels, *labelCount, index, yokoUsed);
        // Added before the overlap filters: see sel_part_dotted_pieces_tate.
        sel_part_dotted_pieces_tate(tateCount, tate, r);
        sel_part_dotted_pieces_yoko(yokoCount, yoko, r);
        drop_overlapping_vlines(&tateCount, tate, tateSides, tateRanges, r);
        drop_overlapping_hlines(&yokoCount, yoko, yokoSides, yokoRanges, r);
        // Tested after the dots are gone but before the specks: 160000 labels with 20000 chained
        // dots pass.
        if (*labelCount > kMaxPageLabels) return 20;
        const int specks = list_speck_labels(*labels, *labelCount, list);
        erase_labels(*labels, 0, list, specks, image, rowBytes);
        *labelCount = lbl_remove_labels(*labels, *labelCount, list, specks);
    }
    b.Release(index);
    b.Release(work);
    b.Release(list);
    b.Release(mark);
    // Exact sizes for what the frame extraction keeps.
    const auto shrink = [&](auto*& block, size_t count) {
        // block is a reference, so the caller's pointer moves to the new block; on failure it
        // keeps the old one.
        auto* fresh = b.Shrink(block, count);
        if (!fresh) return false;
        block = fresh;
        return true;
    };
    // The label array is the caller's: its copy replaces it.
    auto* exact = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * (static_cast<size_t>(*labelCount) + 1)));
    // *labels has not been replaced yet, so on this return the caller still holds its array.
    if (!exact) return 10;
    // One entry past the count is copied too, so the array must hold at least *labelCount + 1
    // entries.
    std::memcpy(exact, *labels, sizeof(LblRect) * (static_cast<size_t>(*labelCount) + 1));
    OCR_FREE(*labels);
    *labels = exact;
    // boxes is sized by the used counts, not by the line counts, which the overlap filters may
    // have lowered.
    if (!shrink(boxes, static_cast<size_t>(tateUsed + yokoUsed) + 1) ||
        !shrink(tate, static_cast<size_t>(tateCount) + 1) || !shrink(yoko, static_cast<size_t>(yokoCount) + 1) ||
        !shrink(tateSides, static_cast<size_t>(tateCount) + 1) ||
        !shrink(yokoSides, static_cast<size_t>(yokoCount) + 1) ||
        !shrink(tateRanges, 2 * static_cast<size_t>(tateCount) + 2) ||
        !shrink(yokoRanges, 2 * static_cast<size_t>(yokoCount) + 2))
        return 10;

    // The nesting tables through which the frame extraction draws a component.
    LabelRunTables runTables;
    LblNest* nest = nullptr;
    int nestCount = 0;
    // The region lists are separate allocations outside b, so every return after the labelling has
    // to come through here. The capture by reference makes it walk the shrunk nest array.
    const auto freeNests = [&] {
        for (int i = 0; nest && i < nestCount; ++i) OCR_FREE(nest[i].regions);
    };
    // For a grey page or a given label map, runTables stays empty.
    if (!grey && !labelMap) {
        const size_t m = static_cast<size_t>(*labelCount) + 1;
        LblInfo* info = b.Calloc<LblInfo>(m);
        LblOverlap* overlap = b.Calloc<LblOverlap>(m);
        LblSolo* solo = b.Calloc<LblSolo>(m);
        nest = b.Calloc<LblNest>(m);
        int32_t* mapBuf = b.Calloc<int32_t>(kLblMapEntries);
        int32_t* rowBuf = b.Calloc<int32_t>(kLblRowEntries);
        // The labellers write the work area and the boxes they return before
        // reading them: neither is cleared. Both are the thread's kept blocks.
        void* labelWork = tableocr::kept_block(tableocr::KeptSlot::LabelWork, kLabelWorkBytes);
        auto* workBoxes = static_cast<LblRect*>(
            tableocr::kept_block(tableocr::KeptSlot::WorkBoxes, sizeof(LblRect) * kLblWorkBoxes));
        LblRegion* regions = b.Calloc<LblRegion>(kLblRegionEntries);
        int32_t* cross = b.Calloc<int32_t>(m);
        int32_t* inside = b.Calloc<int32_t>(m);
        int32_t* sortIndex = b.Calloc<int32_t>(m);
        int32_t* sortArea = b.Calloc<int32_t>(m);
        if (!info || !overlap || !solo || !nest || !mapBuf || !rowBuf || !labelWork || !workBoxes || !regions ||
            !cross || !inside || !sortIndex || !sortArea)
            return 10;
        // The labeller gets these two through globals; they are reset right after the call because
        // their blocks are released below.
        g_lblSortIndex = sortIndex;
        g_lblArea = sortArea;
        int soloCount = 0;
        const int rc = lbl_label(image, nullptr, mapBuf, rowBuf, labelWork, width, height, *labelCount, labels,
                                 &workBoxes, info, overlap, solo, nest, regions, cross, inside, &soloCount, &nestCount);
        g_lblSortIndex = g_lblArea = nullptr;
        // The lists must go before the array that points to them. This runs ahead of the rc test,
        // so a failed labelling frees them as well.
        for (size_t i = 0; i < m; ++i) OCR_FREE(overlap[i].list);
        b.Release(overlap);
        // info, solo and nest are not in this list because runTables hands them to the extraction;
        // labelWork and workBoxes are kept blocks and not b's to release.
        for (void* used : {static_cast<void*>(mapBuf), static_cast<void*>(rowBuf), static_cast<void*>(regions),
                           static_cast<void*>(cross), static_cast<void*>(inside), static_cast<void*>(sortIndex),
                           static_cast<void*>(sortArea)})
            b.Release(used);
        if (rc) {
            freeNests();
            return rc;
        }
        if (!shrink(solo, static_cast<size_t>(soloCount) + 1) || !shrink(nest, static_cast<size_t>(nestCount) + 1)) {
            freeNests();
            return 10;
        }
        // Filled only after the shrinking, which moves solo and nest to new blocks.
        runTables = LabelRunTables{info, nest, solo, soloCount, nestCount};
    }
    *tables = nullptr;
    *tableCount = 0;
    const DottedLists dotted{tate, yoko, tateSides, yokoSides, tateCount, yokoCount, boxes, tateRanges, yokoRanges};
    int rc;
    // The grey extraction also gets the grey pixels but no label map; the other one gets the image
    // only when labelMapFlag is set.
    if (grey)
        rc = SEL_fr_hyou_WbCl(reference, working, labelCount, *labels, width, runTables, dotted, r, width, height,
                              tables, tableCount, mode, grey, greyWidth, greyHeight);
    else
        rc = SEL_fr_hyou(reference, working, labelCount, *labels, width, runTables, dotted, r, width, height, tables,
                         tableCount, mode, 0, labelMap, labelMapFlag ? image : nullptr, labelMapFlag);
    // Only now, since the extraction reads the regions through runTables.
    freeNests();
    return rc;
}
