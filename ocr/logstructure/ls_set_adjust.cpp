// Candidate area adjustment after set building: item candidates take in a
// separator that follows their label on the line ("Name:"), and data
// candidates of wildcard strings lose the characters of their own item label
// at their front.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// Grows the box to the right, up and down but leaves box[0] alone, because the characters passed
// in start to the right of the hit.
void Widen(uint16_t* box, const OcrBox& c) {
    box[2] = std::max(box[2], c.x2);
    box[1] = std::min(box[1], c.y1);
    box[3] = std::max(box[3], c.y2);
}

// Absorbs the separator after one item candidate.
uint32_t Absorb(LsCandidate* cand, const DocStructure* doc, const LsParams* params, const LsBooking* stats) {
    LsExtract* e = cand->extract;
    if (!e) return 0;
    const uint16_t* E = e->e_area;
    // The first characters right of the hit on its band, by x1 (ties keep
    // page order), without sorting the whole list.
    constexpr int kMaxScan = 8;
    // The clamp keeps scan within the fixed array. A count of 0 makes every insertion below fall
    // out at the at >= scan test, so nothing is absorbed.
    const int scan = std::clamp(params->limits.sep_scan_count, 0, kMaxScan);
    const DocChar* first[kMaxScan] = {};
    int kept = 0;
    int32_t collected = 0;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        if (!(E[1] < c->box.y2 && c->box.y1 < E[3] && E[2] < c->box.x1)) continue;
        // Counts every matching character, including those that do not make it into first, so a
        // crowded band ends the whole step with an error.
        if (++collected > kLsCollectMax) return kLsOverLimit;
        int at = kept;
        while (at > 0 && first[at - 1]->box.x1 > c->box.x1) --at;
        if (at >= scan) continue;
        // Shifts the later entries one place right to open slot at. When the list is full, the
        // shift starts at scan - 1 and the rightmost character drops out.
        for (int k = std::min(kept, scan - 1); k > at; --k) first[k] = first[k - 1];
        first[at] = c;
        kept = std::min(kept + 1, scan);
    }
    // Without stats or with a zero char_height the limit is 0. As a collected character starts at
    // least 1 right of the hit, the gap test then fails at once and nothing is absorbed.
    const float limit = params->limits.sep_gap_factor * static_cast<float>(stats ? stats->char_height : 0);
    int marked = -1;
    // Walks right until the first separator, measuring each gap from the end of the previous
    // character. With a hit ending at 100, a limit of 20 and characters at 110-118 and 122-125,
    // the gaps are 10 and 4, so a separator in second place gives marked = 1.
    for (int k = 0; k < kept && marked < 0; ++k) {
        const int32_t left = k == 0 ? E[2] : first[k - 1]->box.x2;
        if (static_cast<float>(static_cast<int32_t>(first[k]->box.x1) - left) >= limit) break;
        if (ls_char_is_separator(params, stats, first[k])) marked = k;
    }
    int32_t edge = E[2];
    // Takes in the separator and also the characters between it and the hit. With marked still -1
    // the loop does not run and both areas stay as they were.
    for (int k = 0; k <= marked; ++k) {
        if (static_cast<float>(edge - static_cast<int32_t>(first[k]->box.x2)) >= limit) break;
        Widen(e->area, first[k]->box);
        // e_area must grow along with area: ls_trim_wildcard_data compares data characters with
        // e_area, so a separator absorbed before that step is cut from the data too.
        Widen(e->e_area, first[k]->box);
        edge = e->e_area[2];
    }
    return 0;
}

// Looks at the first pattern only. The entry is cast without a check, so pass only candidates
// whose entry is an LsDataWord.
bool Wildcard(const LsCandidate* d) {
    const auto* word = static_cast<const LsDataWord*>(d->entry);
    return word && word->patterns && word->pattern_count > 0 && word->patterns[0].text &&
           word->patterns[0].text[0] == '*';
}

// The last character of the hit's front that the item's extended area covers.
int32_t CutAgainst(const LsParams* params, const LsExtract* d, const LsExtract* item) {
    int32_t last = -1;
    for (int32_t k = 0; d->chars && k < d->num && k < d->char_kind_count; ++k) {
        // Only connected characters can set the cut. Without char_kinds none qualifies and the
        // result is -1, meaning no cut.
        if (!d->char_kinds || d->char_kinds[k] != kLsCharKindConnected) continue;
        const DocChar* c = d->chars[k];
        if (!c || !c->box.x2 || !c->box.y2) continue;
        const uint16_t box[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
        int16_t sc = 0, se = 0;
        ls_box_overlap(box, item->e_area, &sc, &se);
        // Characters in front of the first covered one do not stop the search. If character 0 is
        // clear, 1 and 2 are covered and 3 is clear, the result is 2, and Trim then removes 0 to
        // 2. A weak overlap neither moves last nor ends the search.
        if (sc > params->tree.trim_overlap_min || se > params->tree.trim_overlap_min) last = k;
        else if (last >= 0 && sc == 0 && se == 0) break;
    }
    return last;
}

// Removes the characters 0 to cut by moving the rest to the front in place. With num = 7 and cut =
// 3, characters 4 to 6 land in 0 to 2 and num becomes 3. The parallel arrays move in step so that
// their indexes still match.
uint32_t Trim(LsCandidate* d, const int32_t cut) {
    LsExtract* e = d->extract;
    const int32_t from = cut + 1;
    // Starts as an inverted box, so the first character with a real box sets all four sides. If
    // none follows, these values survive and are recognised further down.
    uint16_t area[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (int32_t k = from; k < e->num; ++k) {
        e->chars[k - from] = e->chars[k];
        if (e->char_words) e->char_words[k - from] = e->char_words[k];
        if (e->char_kinds && k < e->char_kind_count) e->char_kinds[k - from] = e->char_kinds[k];
        const DocChar* c = e->chars[k - from];
        if (c && c->box.x2 && c->box.y2) {
            area[0] = std::min(area[0], c->box.x1);
            area[1] = std::min(area[1], c->box.y1);
            area[2] = std::max(area[2], c->box.x2);
            area[3] = std::max(area[3], c->box.y2);
        }
    }
    std::copy(area, area + 4, e->area);
    e->num = std::max(0, e->num - from);
    e->w_num = std::max(0, e->w_num - from);
    e->char_kind_count = std::max(0, e->char_kind_count - from);
    // The arrays shrink only if something is left, so no zero-size reallocation is requested. Each
    // pointer is replaced only after its call succeeds.
    if (e->num > 0) {
        auto* chars = static_cast<DocChar**>(OCR_REALLOC(e->chars, static_cast<size_t>(e->num) * sizeof(DocChar*)));
        if (!chars) return kLsNoMemory;
        e->chars = chars;
        if (e->char_words) {
            auto* words = static_cast<uint32_t*>(OCR_REALLOC(e->char_words, static_cast<size_t>(e->num) * sizeof(uint32_t)));
            if (!words) return kLsNoMemory;
            e->char_words = words;
        }
        if (e->char_kinds && e->char_kind_count > 0) {
            auto* kinds = static_cast<uint32_t*>(
                OCR_REALLOC(e->char_kinds, static_cast<size_t>(e->char_kind_count) * sizeof(uint32_t)));
            if (!kinds) return kLsNoMemory;
            e->char_kinds = kinds;
        }
    } else {
        d->flags = kLsCandRejected;
    }
    std::copy(e->area, e->area + 4, e->e_area);
    // The untouched start values mean that no remaining character has a box, which can happen even
    // with num > 0. The areas are zeroed and the candidate is rejected.
    if (e->area[0] == 0xFFFF && e->area[1] == 0xFFFF && e->area[2] == 0 && e->area[3] == 0) {
        std::fill(e->area, e->area + 4, 0);
        std::fill(e->e_area, e->e_area + 4, 0);
        d->flags = kLsCandRejected;
    }
    return 0;
}

}  // namespace

uint32_t ls_absorb_separators(LsWork* table, const DocStructure* doc, const LsParams* params,
                              const LsBooking* stats) {
    if (!table || !doc || !params) return kLsMissing;
    // Stops at the first error; candidates handled before it keep their widened areas.
    for (uint16_t n = 0; table->nodes && n < table->node_count; ++n) {
        const LsNodeWork* w = table->nodes[n];
        for (uint16_t i = 0; w && i < w->item_cand_count; ++i)
            if (w->item_cands[i])
                if (const uint32_t r = Absorb(w->item_cands[i], doc, params, stats)) return r;
    }
    return 0;
}

uint32_t ls_trim_wildcard_data(LsWork* table, const DocStructure*, const LsParams* params, const LsBooking*) {
    if (!table || !params) return kLsMissing;
    for (uint16_t i = 0; i < table->data_count; ++i) {
        LsCandidate* d = table->data[i];
        if (!d || d->flags || !d->extract || !d->node || !Wildcard(d)) continue;
        int32_t cut = -1;
        for (uint16_t j = 0; j < table->item_count; ++j) {
            const LsCandidate* item = table->items[j];
            // Only items of the data node's parent count as its own label. Candidates with flags
            // set are left out on both sides.
            if (!item || item->flags || !item->extract || !item->node || item->node != d->node->parent) continue;
            int16_t sd = 0, si = 0;
            ls_box_overlap(d->extract->area, item->extract->e_area, &sd, &si);
            if (sd <= 0 || si <= 0) continue;
            const int32_t k = CutAgainst(params, d->extract, item->extract);
            // The smallest cut wins, so competing label candidates remove as little as possible:
            // cuts of 5 and 2 give 2. Trimming waits until all items are compared, since the cuts
            // are indexes into the untrimmed characters.
            if (k >= 0 && (cut < 0 || k < cut)) cut = k;
        }
        if (cut >= 0)
            if (const uint32_t r = Trim(d, cut)) return r;
    }
    return 0;
}
