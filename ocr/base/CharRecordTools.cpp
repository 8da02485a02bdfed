#include "ocr/base/CharRecordTools.h"

#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <cstring>

namespace {

SpaceRecord Fixed(uint16_t code) {
    SpaceRecord s{};
    s.r.candidates[0] = {code, 1};
    s.r.confidence = kOcrConfidenceFixed;
    return s;
}

}  // namespace

int build_char_results(const TextLineNode* lines, int direction, int pitch, int with_gaps, SpaceRecordSet* out) {
    *out = {};
    const bool horizontal = direction == 1;
    if (pitch < 1) pitch = 1;
    auto empties = [&](const TextLineNode* prev, const TextLineNode* l) {
        if (!with_gaps || !prev) return 0;
        const int gap = horizontal ? l->y1 - prev->y2 : prev->x1 - l->x2;
        return gap > 1 ? (gap - 1) / pitch : 0;
    };
    size_t total = 1, line_count = 0;
    const TextLineNode* prev = nullptr;
    for (const TextLineNode* l = lines; l; prev = l, l = l->next) {
        const int e = empties(prev, l);
        total += e + (l->charCount > 0 ? l->charCount : 0) + 1;
        line_count += e + 1;
    }
    if (total > 65535 || line_count > 65535) return 8;
    auto* records = static_cast<SpaceRecord*>(OCR_CALLOC(total, sizeof(SpaceRecord)));
    if (!records) return 1;
    size_t n = 0;
    prev = nullptr;
    for (const TextLineNode* l = lines; l; prev = l, l = l->next) {
        for (int e = empties(prev, l); e > 0; --e) records[n++] = Fixed(kOcrCodeLineEnd);
        const CandidateNode* cands = line_candidates(*l);
        for (int i = 0; l->chars && i < l->charCount; ++i) {
            const CharBoxNode& c = l->chars[i];
            SpaceRecord& s = records[n++];
            if (cands) std::memcpy(s.r.candidates, cands[i].pairs, sizeof s.r.candidates);
            s.r.confidence = static_cast<int32_t>(
                char_confidence_from_distance(reinterpret_cast<const uint16_t*>(s.r.candidates)) * 1000);
            s.r.box = {static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y),
                       static_cast<uint16_t>(c.x + c.width - 1), static_cast<uint16_t>(c.y + c.height - 1)};
            s.r.second_box = char_frame(c);
        }
        records[n++] = Fixed(kOcrCodeLineEnd);
    }
    records[n++] = Fixed(kOcrCodeEnd);
    out->records = records;
    out->record_count = static_cast<uint16_t>(n);
    out->line_count = static_cast<uint16_t>(line_count);
    return 0;
}

int insert_gap_spaces(SpaceRecord** records, uint16_t* count, int direction, int pitch_x, int pitch_y) {
    const bool horizontal = direction == 1;
    const int pitch = (horizontal ? pitch_x : pitch_y) > 0 ? (horizontal ? pitch_x : pitch_y) : 1;
    const SpaceRecord* in = *records;
    // Spaces before record i, and the previous character's box.
    auto spaces_before = [&](int prev_end, const OcrBox& b) {
        const int gap = (horizontal ? b.x1 : b.y1) - prev_end;
        return gap > 2 ? (gap - 2) / pitch : 0;
    };
    size_t total = 0;
    int prev_end = -1;
    for (uint16_t i = 0; i < *count; ++i) {
        const uint16_t code = in[i].r.candidates[0].code;
        ++total;
        if (code == kOcrCodeLineEnd) prev_end = -1;
        if (code == kOcrCodeLineEnd || code == 0xFFFF || code == kOcrCodeEnd) continue;
        total += spaces_before(prev_end, in[i].r.box);
        prev_end = horizontal ? in[i].r.box.x2 : in[i].r.box.y2;
    }
    if (total > 65535) return 8;
    auto* out = static_cast<SpaceRecord*>(OCR_CALLOC(total ? total : 1, sizeof(SpaceRecord)));
    if (!out) return 1;
    size_t n = 0;
    prev_end = -1;
    for (uint16_t i = 0; i < *count; ++i) {
        const uint16_t code = in[i].r.candidates[0].code;
        if (code == kOcrCodeLineEnd) prev_end = -1;
        if (code != kOcrCodeLineEnd && code != 0xFFFF && code != kOcrCodeEnd) {
            const OcrBox& b = in[i].r.box;
            const int k = spaces_before(prev_end, b);
            for (int s = 0; s < k; ++s) {
                SpaceRecord sp = Fixed(kOcrCodeSpaceFull);
                // One pitch per space, stepped on from the previous character.
                const int a1 = prev_end + 1 + s * pitch, a2 = a1 + pitch - 1;
                sp.r.box = horizontal ? OcrBox{static_cast<uint16_t>(a1), b.y1, static_cast<uint16_t>(a2), b.y2}
                                      : OcrBox{b.x1, static_cast<uint16_t>(a1), b.x2, static_cast<uint16_t>(a2)};
                out[n++] = sp;
            }
            prev_end = horizontal ? b.x2 : b.y2;
        }
        out[n++] = in[i];
    }
    OCR_FREE(*records);
    *records = out;
    *count = static_cast<uint16_t>(n);
    return 0;
}
