// Separator lines and candidate areas among a colour page's components.
#include "ocr/Ryouiki/AreaDiscretionColor.h"

#include "ocr/base/EngineParams.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>

namespace area_discretion_color_impl {

// Sorts components by size and shape into separators and area candidates and hands the caller an
// array of each. A first pass counts both sorts, the arrays are allocated to those counts, and a
// second pass fills them using the same classify call and thresholds. Recorded separators are also
// shrunk in the caller's component array.
enum class Sort { None, Separator, Area };

// The separator test goes first because a long thin box can pass the area test too. With d = 20, f
// = 20 and s = 0, a 200 by 5 box (ratio 0.025) is a separator and a 200 by 10 box (0.05) an area.
// An s of 0 or less lifts the thickness limit.
Sort classify(const LabelRect& c, int d, int f, int s) {
    const int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
    const int lo = std::min(w, h), hi = std::max(w, h);
    const float ratio = static_cast<float>(lo) / static_cast<float>(hi);
    if (hi > 4 * d && ratio < 0.03f && (s <= 0 || lo < s)) return Sort::Separator;
    if ((w + h) / 2 >= f) return Sort::Area;
    return Sort::None;
}

}  // namespace area_discretion_color_impl

int area_discretion_color(LabelRect* components, int largest, int count, int dominant, int percent,
                          AreaCandidate** candidates, SeparatorSet* separators, bool* out_of_memory) {
    using area_discretion_color_impl::Sort;
    if (out_of_memory) *out_of_memory = false;
    *candidates = nullptr;
    separators->count = 0;
    separators->entries = nullptr;
    const int s = engine_param_SeparatorHeightMax();
    int d;
    if (dominant == largest || dominant < 8) {
        d = 20;
    } else if (dominant > 200) {
        d = 200;
    } else {
        d = dominant;
        // Applies only when dominant is used unchanged; the outputs are already empty here.
        if (largest < 4 * d) return 0;
    }
    const int f = d * percent / 100;
    int seps = 0, areas = 0;
    for (int i = 0; i < count; ++i) {
        const Sort k = area_discretion_color_impl::classify(components[i], d, f, s);
        seps += k == Sort::Separator;
        areas += k == Sort::Area;
    }
    if (!seps && !areas) return 0;
    // The set counts in 16 bits: separators past 65535 are left alone.
    seps = std::min(seps, 65535);
    auto* sep = seps ? static_cast<SeparatorEntry*>(OCR_CALLOC(seps, sizeof(SeparatorEntry))) : nullptr;
    auto* cand = areas ? static_cast<AreaCandidate*>(OCR_CALLOC(areas, sizeof(AreaCandidate))) : nullptr;
    // If either allocation fails, both arrays are released and the outputs stay empty; the flag
    // tells this 0 from an empty result.
    if ((seps && !sep) || (areas && !cand)) {
        OCR_FREE(sep);
        OCR_FREE(cand);
        if (out_of_memory) *out_of_memory = true;
        return 0;
    }
    int si = 0, ai = 0;
    for (int i = 0; i < count; ++i) {
        LabelRect& c = components[i];
        const Sort k = area_discretion_color_impl::classify(c, d, f, s);
        if (k == Sort::Separator && si < seps) {
            const int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
            sep[si++] = SeparatorEntry{c.x1, c.y1, c.x2, c.y2, static_cast<uint16_t>(h >= w ? 5 : 4), 0};
            // Collapses the component to one pixel at its top left corner, after its box has been
            // copied.
            c.x2 = c.x1;
            c.y2 = c.y1;
        } else if (k == Sort::Area) {
            cand[ai++] = AreaCandidate{c.x1, c.y1, c.x2, c.y2, static_cast<uint16_t>(i), 0};
        }
    }
    *candidates = cand;
    separators->count = static_cast<uint16_t>(seps);
    separators->entries = sep;
    // Can be 0 while separators were still found.
    return areas;
}
