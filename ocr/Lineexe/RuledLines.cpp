/*
 * Separates long flat boxes from the other boxes of a label array. One predicate decides for each
 * box, and both entry points end in Split, which counts first and replaces the caller's box array
 * only after both allocations have succeeded. The grouped form rewrites its group starts before
 * that, while the old box indices still hold.
 */
#include "ocr/Lineexe/RuledLines.h"

#include "ocr/base/EngineParams.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <cstring>

bool is_ruled_line_box(const LabelRect& box, int size, int height_limit) {
    const int w = box.x2 - box.x1 + 1, h = box.y2 - box.y1 + 1;
    if (w <= 3 * size) return false;
    // At size 20 a width of 60 is refused above and 61 goes on; a box 100 wide then passes at
    // height 3 (0.03) but not at 4 (0.04).
    if (!(static_cast<double>(static_cast<float>(h) / static_cast<float>(w)) < 0.031)) return false;
    return height_limit <= 0 || h < height_limit;
}

namespace {

int Split(LabelRect** rects, uint16_t* count, int size, int limit, LabelRect** ruled, uint16_t* ruled_count) {
    int kept = 0;
    for (uint16_t i = 0; i < *count; ++i) kept += is_ruled_line_box((*rects)[i], size, limit) ? 0 : 1;
    const int split = *count - kept;
    // At least one element is requested, so a null return means no memory even when one side is
    // empty.
    auto* keep = static_cast<LabelRect*>(OCR_CALLOC(kept ? kept : 1, sizeof(LabelRect)));
    auto* apart = static_cast<LabelRect*>(OCR_CALLOC(split ? split : 1, sizeof(LabelRect)));
    if (!keep || !apart) {
        OCR_FREE(keep);
        OCR_FREE(apart);
        return 1;
    }
    int k = 0, s = 0;
    for (uint16_t i = 0; i < *count; ++i) {
        const LabelRect& r = (*rects)[i];
        if (is_ruled_line_box(r, size, limit)) apart[s++] = r;
        else keep[k++] = r;
    }
    OCR_FREE(*rects);
    *rects = keep;
    *count = static_cast<uint16_t>(kept);
    *ruled = apart;
    *ruled_count = static_cast<uint16_t>(split);
    return 0;
}

}  // namespace

int split_off_ruled_lines(LabelRect** rects, uint16_t* count, int size, LabelRect** ruled, uint16_t* ruled_count) {
    return Split(rects, count, size, engine_param_KeisenHeightMax(), ruled, ruled_count);
}

int split_off_ruled_lines_per_line(LabelRect** rects, uint16_t* count, int size, LabelRect** ruled,
                                   uint16_t* ruled_count, int32_t* group_count, int32_t* group_start) {
    const int limit = engine_param_KeisenHeightMax();
    const int32_t groups = group_count ? *group_count : 0;
    if (groups > 0 && group_start) {
        auto* starts = static_cast<int32_t*>(OCR_CALLOC(groups + 2, sizeof(int32_t)));
        if (!starts) return 1;
        int32_t written = 1, total = 0;
        for (int32_t g = 0; g < groups; ++g) {
            for (int32_t i = group_start[g]; i < group_start[g + 1] && i < *count; ++i)
                total += is_ruled_line_box((*rects)[i], size, limit) ? 0 : 1;
            // total counts the kept boxes up to the end of group g, so a group that adds none is
            // dropped: groups of 3, 2 and 4 boxes, the second all ruled, give starts 0, 3, 7 and a
            // count of 2.
            if (total > starts[written - 1]) starts[written++] = total;
        }
        std::memcpy(group_start, starts, sizeof(int32_t) * static_cast<size_t>(written));
        *group_count = written - 1;
        OCR_FREE(starts);
    }
    return Split(rects, count, size, limit, ruled, ruled_count);
}
