/*
 * Hands a thread's pending recognition result to the caller's arrays, whose counts give the
 * capacity on entry and the number of records on return. Characters, lines and marks that do not
 * fit are cut so that the copy still ends in a proper end record; blocks are simply cut. For a
 * table result the lines are then linked to the copied characters and marks by address. Only after
 * that is the pending result released, so a result can be taken once.
 */
#include "ocr/base/ResultHandover.h"

#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"

#include <cstring>

OcrCharResult char_end_record() {
    OcrCharResult r{};
    r.candidates[0].code = kOcrCodeEnd;
    r.confidence = kOcrConfidenceFixed;
    return r;
}

OcrLineResult line_end_record() {
    OcrLineResult r{};
    r.cell_word_a = 0xFFFF;
    r.cell_word_b = 0xFFFF;
    r.kind = 3;
    return r;
}

bool is_terminator_line(const OcrLineResult& line) { return line.cell_word_a == 0xFFFF && line.cell_word_b == 0xFFFF; }

namespace {

// Tests a range, so it relies on the break codes being numbered without a gap from kOcrCodeLineEnd
// to kOcrCodeBlockEnd.
bool IsBreak(const OcrCharResult& c) {
    const uint16_t code = c.candidates[0].code;
    return code >= kOcrCodeLineEnd && code <= kOcrCodeBlockEnd;
}

OcrTextMark Mark(uint16_t kind) {
    OcrTextMark m{};
    m.kind = kind;
    return m;
}

// The common cases of every copy: true when nothing more is to be done.
template <typename T>
bool CopyPrefix(T* dest, uint32_t* count, const T* source, uint32_t source_count) {
    // After a false return, 1 <= *count < source_count holds; the callers rely on this when they
    // index back from the capacity.
    if (!count) return true;
    if (!source || !dest || *count == 0) {
        *count = 0;
        return true;
    }
    if (*count >= source_count) {
        if (source_count) std::memcpy(dest, source, sizeof(T) * source_count);
        *count = source_count;
        return true;
    }
    return false;
}

}  // namespace

void copy_char_results(OcrCharResult* dest, uint32_t* count, const OcrCharResult* source, uint32_t source_count) {
    if (CopyPrefix(dest, count, source, source_count)) return;
    const uint32_t cap = *count;
    // A single slot has room for the end record only.
    if (cap == 1) {
        dest[0] = char_end_record();
        return;
    }
    std::memcpy(dest, source, sizeof(OcrCharResult) * cap);
    // A break just before the end is replaced by the end record. With 5 slots for 9 records, a
    // break in slot 3 becomes the end and the count drops to 4; otherwise slot 4 becomes the end
    // and the count stays 5.
    if (IsBreak(dest[cap - 2])) {
        dest[cap - 2] = char_end_record();
        *count = cap - 1;
    } else {
        dest[cap - 1] = char_end_record();
    }
}

void copy_line_results(OcrLineResult* dest, uint32_t* count, const OcrLineResult* source, uint32_t source_count) {
    if (CopyPrefix(dest, count, source, source_count)) return;
    const uint32_t cap = *count;
    if (cap == 1) {
        dest[0] = line_end_record();
        return;
    }
    std::memcpy(dest, source, sizeof(OcrLineResult) * cap);
    // If the slot before the last already holds a terminator, the copy ends there and the last
    // slot is dropped; otherwise the last slot becomes the terminator.
    if (!is_terminator_line(dest[cap - 2]))
        dest[cap - 1] = line_end_record();
    else
        *count = cap - 1;
}

void copy_mark_results(OcrTextMark* dest, uint32_t* count, const OcrTextMark* source, uint32_t source_count) {
    if (CopyPrefix(dest, count, source, source_count)) return;
    const uint32_t cap = *count;
    if (cap == 1) {
        dest[0] = Mark(kOcrMarkEnd);
        return;
    }
    // A cut mark list ends in a break and an end, which fill both slots here.
    if (cap == 2) {
        dest[0] = Mark(kOcrMarkBreak);
        dest[1] = Mark(kOcrMarkEnd);
        return;
    }
    std::memcpy(dest, source, sizeof(OcrTextMark) * cap);
    // A break already in the third slot from the end serves as the closing one, so only the end
    // follows it and one slot is saved.
    if (dest[cap - 3].kind == kOcrMarkBreak) {
        dest[cap - 2] = Mark(kOcrMarkEnd);
        *count = cap - 1;
    } else {
        dest[cap - 2] = Mark(kOcrMarkBreak);
        dest[cap - 1] = Mark(kOcrMarkEnd);
    }
}

void copy_block_results(OcrBlockResult* dest, uint32_t* count, const OcrBlockResult* source, uint32_t source_count) {
    if (CopyPrefix(dest, count, source, source_count)) return;
    std::memcpy(dest, source, sizeof(OcrBlockResult) * *count);
}

// Replaces the line links of a table result by addresses in the set's own arrays; other kinds keep
// their values. It must run on the copied set, since the addresses have to outlive the pending
// result.
void link_result_set(int32_t kind, OcrResultSet* set) {
    if (kind != kOcrPendingTable || !set->lines) return;
    uint32_t current = 0;
    // Set once the characters are used up or an end record is met; the lines after that get no
    // characters.
    bool walkEnded = !set->chars;
    for (uint32_t l = 0; l < set->line_count; ++l) {
        OcrLineResult& line = set->lines[l];
        if (is_terminator_line(line)) {
            line.char_link = 0;
            line.mark_link = 0;
            continue;
        }
        // A link of -1 marks a line without characters, which takes no cell text from the walk.
        if (line.char_link == -1 || walkEnded) {
            line.char_link = 0;
        } else {
            // The old link value is not used as a position; lines take the cell texts in order.
            // For A, B, cell end, C, cell end, the first line gets character 0 and the second gets
            // character 3.
            line.char_link = reinterpret_cast<intptr_t>(&set->chars[current]);
            // Past this line's characters: after the next cell-text end.
            while (current < set->char_count && set->chars[current].candidates[0].code != kOcrCodeCellEnd &&
                   set->chars[current].candidates[0].code != kOcrCodeEnd)
                ++current;
            if (current >= set->char_count || set->chars[current].candidates[0].code == kOcrCodeEnd)
                walkEnded = true;
            else
                ++current;
            if (current >= set->char_count) walkEnded = true;
        }
        // Here the old value is an index. One beyond the marks that were copied becomes 0, for
        // example index 12 when only 10 marks fitted.
        const intptr_t mark = line.mark_link;
        line.mark_link = mark >= 0 && static_cast<uint64_t>(mark) < set->mark_count && set->marks
                             ? reinterpret_cast<intptr_t>(&set->marks[mark])
                             : 0;
    }
}

// Export: copies the calling thread's pending result into the caller's four
// arrays (their counts are the capacities) and releases it. 0; 0x10001
// without thread state; 0x20002 for a null set; 0x20003 when nothing is
// pending (the counts are then cleared).
uint32_t take_pending_result(OcrResultSet* set) {
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    if (!set) return kOcrCatArgs | kOcrNullArgument;
    if (g->pending_kind == kOcrPendingNone) {
        set->block_count = set->char_count = set->line_count = set->mark_count = 0;
        return kOcrCatArgs | kOcrBadRegion;
    }
    const OcrResultSet& p = g->pending_results;
    copy_char_results(set->chars, &set->char_count, p.chars, p.char_count);
    copy_line_results(set->lines, &set->line_count, p.lines, p.line_count);
    copy_mark_results(set->marks, &set->mark_count, p.marks, p.mark_count);
    copy_block_results(set->blocks, &set->block_count, p.blocks, p.block_count);
    link_result_set(g->pending_kind, set);
    // Comes last, because p refers to this set and the copies above read from its arrays.
    free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_result(OcrResultSet* set) { return take_pending_result(set); }
