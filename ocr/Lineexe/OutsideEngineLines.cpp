/*
 * Turns the answers of outside recognisers into a line's character boxes and candidate pairs.
 * RecognizeLines walks the line list and applies one step to each line: either the ANKS call on
 * the line's box, or the alphanumeric call on an unpacked, padded copy of it. The alphanumeric
 * records may first pass through the lexicon, which also can be run on a line already recognised;
 * both routes end in TakeRecords. Arguments travel as arrays of pointer-sized words. Memory made
 * by an engine goes back through that engine's release call, and the line's own arrays through the
 * tracked allocator.
 */
#include "ocr/Lineexe/OutsideEngineLines.h"

#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

using W = uintptr_t;

// Blank pixels added on each side of the line before the alphanumeric call; the same amount is
// taken off the returned coordinates.
constexpr int kMargin = 8;
// The lexicon refuses this many records or more, so 999 is the longest line it takes.
constexpr int kLexiconLimit = 1000;

// The field is declared as CandidateNode but holds a flat array of pairs, ncand for each
// character: with ncand 5, character 2 starts at pair 10.
CandidatePair* Pairs(TextLineNode* line) { return reinterpret_cast<CandidatePair*>(line->cands); }

// Frees the line's characters with their attribute arrays, and its candidates.
void DropCharacters(TextLineNode* line) {
    OCR_FREE(line->chars);
    OCR_FREE(line->char_attr1);
    OCR_FREE(line->char_attr2);
    OCR_FREE(line->cands);
    // Cleared pointers and a zero count keep the line consistent if the allocation that follows
    // fails, and keep a later call from freeing twice.
    line->chars = nullptr;
    line->char_attr1 = line->char_attr2 = nullptr;
    line->cands = nullptr;
    line->count = 0;
}

// New, zeroed characters and candidates for n results, linked in order;
// false (the line left empty) when memory runs out.
bool NewCharacters(TextLineNode* line, int n, int ncand) {
    // The old content goes first, so nothing passed in by the caller may point into the line's
    // arrays.
    DropCharacters(line);
    auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(CharBoxNode)));
    auto* cands = static_cast<CandidatePair*>(
        OCR_CALLOC(static_cast<size_t>(n) * static_cast<size_t>(ncand), sizeof(CandidatePair)));
    if (!chars || !cands) {
        OCR_FREE(chars);
        OCR_FREE(cands);
        return false;
    }
    // The characters are one block as well as a linked list, which is why a single free of
    // line->chars releases them all.
    for (int k = 0; k < n; ++k) {
        chars[k].next = k + 1 < n ? &chars[k + 1] : nullptr;
        chars[k].prev = k ? &chars[k - 1] : nullptr;
    }
    line->chars = chars;
    line->cands = reinterpret_cast<CandidateNode*>(cands);
    line->count = static_cast<int16_t>(n);
    return true;
}

// The low half is read as signed: 0x0001FFFF gives -1.
int16_t Low16(int32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

// A score as a distance: 100 x the score, cut toward zero; a score outside
// the distance range is the worst distance.
uint16_t ScoreDistance(float score) {
    const float v = score * 100.0f;
    // Written as a negated range test so that NaN fails it too. A score of 12.345 gives 1234,
    // while -1 and 700 both give 0xFFFF.
    if (!(v >= 0.0f && v < 65536.0f)) return 0xFFFF;
    return static_cast<uint16_t>(static_cast<int32_t>(v));
}

// The lines from alphanumeric records: boxes shifted by (dx, dy); the frame
// one past the box on the right and bottom.
int TakeRecords(TextLineNode* line, int ncand, const AlnumCharRecord* records, int n, int dx, int dy) {
    if (!NewCharacters(line, n, ncand)) return REC_NO_MEMORY;
    CandidatePair* pairs = Pairs(line);
    for (int k = 0; k < n; ++k) {
        const AlnumCharRecord& r = records[k];
        CharBoxNode& c = line->chars[k];
        const int x1 = Low16(r.x1), y1 = Low16(r.y1), x2 = Low16(r.x2), y2 = Low16(r.y2);
        c.x = static_cast<int16_t>(x1 + dx);
        c.y = static_cast<int16_t>(y1 + dy);
        // Record corners are inclusive: x1 = 10 and x2 = 19 make a width of 10, and with no shift
        // fx2 becomes 20.
        c.width = static_cast<int16_t>(x2 - x1 + 1);
        c.height = static_cast<int16_t>(y2 - y1 + 1);
        c.fx1 = c.x, c.fy1 = c.y;
        c.fx2 = static_cast<int16_t>(c.x + c.width);
        c.fy2 = static_cast<int16_t>(c.y + c.height);
        // Just the first pair of each character is filled; the other ncand - 1 stay zero from the
        // allocation.
        pairs[static_cast<size_t>(k) * ncand] = {r.code, ScoreDistance(r.score)};
    }
    return REC_OK;
}

// Checks the size of the allocated block, so the list head must be a tracked allocation of its
// own.
bool IsLineRecord(TextLineNode* lines) { return lines && OCR_MSIZE(lines) >= sizeof(TextLineNode); }

bool Small(uint8_t c) { return c >= 'a' && c <= 'z'; }

// Runs the line step over the list; see the header.
template <typename Step>
int RecognizeLines(const LineRecogniserArgs& args, Step step) {
    if (!IsLineRecord(args.lines)) return 0;
    uint16_t sum = 0;
    int status = REC_OK;
    for (TextLineNode* line = args.lines; line; line = line->next) {
        status = step(line);
        // REC_LIMIT concerns a single line and the walk goes on; any other failure ends it, with
        // the earlier lines keeping their new content.
        if (status != REC_OK && status != REC_LIMIT) {
            if (args.status) *args.status = status;
            return 0;
        }
        // The sum is kept in 16 bits and starts again from 0 past 65535.
        sum = static_cast<uint16_t>(sum + static_cast<uint16_t>(line->count));
    }
    if (args.status) *args.status = status;
    return sum;
}

}  // namespace

int line_cands_init_none(TextLineNode* line, int ncand) {
    OCR_FREE(line->cands);
    // Cleared before the allocation, so a failure leaves no dangling pointer. The character boxes
    // and the count are kept.
    line->cands = nullptr;
    const int n = std::max<int>(line->count, 0);
    // At least one character's worth is allocated, so an empty line also ends up with a candidate
    // array.
    auto* cands = static_cast<CandidatePair*>(
        OCR_CALLOC(static_cast<size_t>(std::max(n, 1)) * static_cast<size_t>(ncand), sizeof(CandidatePair)));
    if (!cands) return REC_NO_MEMORY;
    for (int k = 0; k < n; ++k) cands[static_cast<size_t>(k) * ncand] = {CODE_NONE, 0xFFFF};
    line->cands = reinterpret_cast<CandidateNode*>(cands);
    return REC_OK;
}

// ANKS.

int kdrec2_recognize_lines_anks(const LineRecogniserArgs& args) {
    // The global data of the work record comes first, then the process-wide one; with neither, the
    // mask is 0.
    const GlobalData* g = args.work && args.work->global ? args.work->global : global_data_get();
    const uint32_t mask = g ? g->category_word : 0;
    const int ncand = args.candidates;
    return RecognizeLines(args, [&](TextLineNode* line) {
        OcrCharResult* result = nullptr;
        int32_t count = 0;
        const uintptr_t values[10] = {reinterpret_cast<W>(args.image),
                                      static_cast<W>(args.width),
                                      static_cast<W>(args.rows),
                                      mask,
                                      pack_region_offset(line->x1, line->y1),
                                      pack_region_offset(line->x2, line->y2),
                                      static_cast<W>(engine_param_DeskewByANKS()),
                                      static_cast<W>(engine_param_DeslantByANKS()),
                                      reinterpret_cast<W>(&result),
                                      reinterpret_cast<W>(&count)};
        call_recog_anks(values);
        // Success is judged by the result and the count alone. Both start empty, so a call that
        // writes nothing ends up here.
        if (count <= 0 || !result) {
            // A negative count is raised to 0, since the cast to an unsigned word would make it
            // huge.
            call_free_anks_result(result, static_cast<W>(std::max(count, 0)));
            return line_cands_init_none(line, ncand) == REC_OK ? REC_LIMIT : REC_NO_MEMORY;
        }
        if (!NewCharacters(line, count, ncand)) {
            call_free_anks_result(result, static_cast<W>(count));
            return REC_NO_MEMORY;
        }
        CandidatePair* pairs = Pairs(line);
        for (int k = 0; k < count; ++k) {
            const OcrCharResult& r = result[k];
            CharBoxNode& c = line->chars[k];
            // Coordinates are relative to the line's corner and may be negative: 0xFFFE is read as
            // -2, which puts the box two pixels before line->x1.
            const auto rel = [](uint16_t v) { return static_cast<int16_t>(v); };
            c.x = static_cast<int16_t>(line->x1 + rel(r.box.x1));
            c.y = static_cast<int16_t>(line->y1 + rel(r.box.y1));
            c.width = static_cast<int16_t>(rel(r.box.x2) - rel(r.box.x1) + 1);
            c.height = static_cast<int16_t>(rel(r.box.y2) - rel(r.box.y1) + 1);
            c.fx1 = static_cast<int16_t>(line->x1 + rel(r.second_box.x1));
            c.fy1 = static_cast<int16_t>(line->y1 + rel(r.second_box.y1));
            // The second box's far corner is taken over as it comes, without the extra pixel that
            // TakeRecords adds.
            c.fx2 = static_cast<int16_t>(line->x1 + rel(r.second_box.x2));
            c.fy2 = static_cast<int16_t>(line->y1 + rel(r.second_box.y2));
            // A result offers three candidates: with ncand 2 the third is dropped, and with ncand
            // 5 the last two pairs stay zero.
            for (int j = 0; j < 3 && j < ncand; ++j)
                pairs[static_cast<size_t>(k) * ncand + j] = {r.candidates[j].code, r.candidates[j].distance};
        }
        call_free_anks_result(result, static_cast<W>(count));
        return REC_OK;
    });
}

// Alphanumeric engine.

int cenparmi_recognize_line(TextLineNode* line, int ncand, const uint8_t* image, int width, int height) {
    // The clamped corners limit which pixels are read, while the buffer below is sized from the
    // unclamped box. Parts of the line outside the image therefore stay 0 and the coordinates need
    // no correction.
    const int x1 = std::max<int>(line->x1, 0), y1 = std::max<int>(line->y1, 0);
    const int x2 = std::min<int>(line->x2, width - 1), y2 = std::min<int>(line->y2, height - 1);
    const int wd = line->x2 - line->x1 + 2 * kMargin + 1, hd = line->y2 - line->y1 + 2 * kMargin + 1;
    if (wd <= 0 || hd <= 0) return REC_LIMIT;
    auto* gray = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(wd) * static_cast<size_t>(hd), 1));
    if (!gray) return REC_NO_MEMORY;
    const int stride = (width + 7) / 8;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* src = image + static_cast<ptrdiff_t>(y) * stride;
        uint8_t* dst = gray + static_cast<ptrdiff_t>(y - line->y1 + kMargin) * wd;
        // The source has one bit per pixel, highest bit first: x = 10 is byte 1 shifted right by
        // 5. Each target byte becomes 0 or 1. With line->x1 = 100, column 100 lands at 8.
        for (int x = x1; x <= x2; ++x) dst[x - line->x1 + kMargin] = src[x >> 3] >> (7 - (x & 7)) & 1;
    }
    AlnumCharRecord* records = nullptr;
    int32_t count = 0;
    void* aux = nullptr;
    const uintptr_t values[12] = {static_cast<W>(engine_param_CenparmiClassifierType()),
                                  reinterpret_cast<W>(gray),
                                  static_cast<W>(wd),
                                  static_cast<W>(hd),
                                  reinterpret_cast<W>(&records),
                                  reinterpret_cast<W>(&count),
                                  reinterpret_cast<W>(&aux),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    const int answer = call_AlphaNumericCharStringNN(values);
    OCR_FREE(gray);
    if (answer < 0) return REC_LIMIT;
    call_FreeMemInDLL(aux);
    // Tells which allocator made the records. It turns true once the lexicon has replaced the
    // engine's array with a tracked one, and release follows it.
    bool owned = false;
    if (engine_param_UseOnlineLexicon()) {
        int n = count;
        // A failed lexicon leaves the array as the engine made it, so the engine's release call
        // applies, and the line keeps its old content.
        if (!online_lexicon_process(&records, &n, 0)) {
            call_FreeMemInDLL(records);
            return REC_LIMIT;
        }
        count = n;
        owned = true;
    }
    const auto release = [&] {
        if (owned)
            OCR_FREE(records);
        else
            call_FreeMemInDLL(records);
    };
    if (count <= 0 || !records) {
        release();
        return line_cands_init_none(line, ncand) == REC_OK ? REC_LIMIT : REC_NO_MEMORY;
    }
    // Undoes the margin: for a line at x1 = 100 the shift is 92, so a record at x = 8 returns to
    // 100.
    const int status = TakeRecords(line, ncand, records, count, line->x1 - kMargin, line->y1 - kMargin);
    release();
    return status;
}

int kdrec2_recognize_lines_cenparmi(const LineRecogniserArgs& args) {
    return RecognizeLines(args, [&](TextLineNode* line) {
        return cenparmi_recognize_line(line, args.candidates, args.image, args.width, args.rows);
    });
}

// Online lexicon.

int online_lexicon_process(AlnumCharRecord** records, int* count, int owned) {
    const int n = *count;
    if (n >= kLexiconLimit || n < 0 || (n > 0 && !*records)) return 0;
    const int32_t subsets = engine_param_OnlineLexiconLngSubsToRun();
    const int32_t word_freq = engine_param_OnlineLexiconApplyWordFreq();
    const size_t rn = static_cast<size_t>(n);
    auto* text = static_cast<char*>(OCR_CALLOC(rn + 1, 1));
    // Sizes are raised to at least 1, so that a null pointer means lack of memory even for zero
    // records.
    auto* copy = static_cast<AlnumCharRecord*>(OCR_CALLOC(std::max<size_t>(rn, 1), sizeof(AlnumCharRecord)));
    auto* scores = static_cast<float*>(OCR_CALLOC(std::max<size_t>(rn, 1), sizeof(float)));
    // The lexicon may lengthen the text, so both output buffers have room for twice the input.
    auto* out_text = static_cast<char*>(OCR_CALLOC(2 * rn + 1, 1));
    auto* out = static_cast<AlnumCharRecord*>(OCR_CALLOC(std::max<size_t>(2 * rn, 1), sizeof(AlnumCharRecord)));
    AlnumCharRecord* result = nullptr;
    int32_t out_count = 0;
    bool ok = text && copy && scores && out_text && out;
    if (ok) {
        const AlnumCharRecord* in = *records;
        // The call is given this copy, with the codes as recognised; the letter repairs below go
        // into the text alone.
        std::memcpy(copy, in, rn * sizeof(AlnumCharRecord));
        int scored = 0;
        for (int i = 0; i < n; ++i) {
            uint8_t c = in[i].code;
            const bool inner = i > 0 && i + 1 < n;
            // Repairs letters inside a word: "heIp" becomes "help". An 'I' needs one small
            // neighbour and no space before it, a '1' needs small letters on both sides, and the
            // first and last characters are never changed. Neighbours are read from the input and
            // not from the repaired text, so "bI1o" becomes "bl1o".
            if (inner && c == 'I' && in[i - 1].code != ' ' && (Small(in[i - 1].code) || Small(in[i + 1].code)))
                c = 'l';
            else if (inner && c == '1' && Small(in[i - 1].code) && Small(in[i + 1].code))
                c = 'l';
            text[i] = static_cast<char>(c);
            // Scores are packed without the spaces, so their index can fall behind the text's: "a
            // b" has three characters and two scores.
            if (in[i].code != ' ') scores[scored++] = in[i].score;
        }
        // The subset value passes through uint32_t so that a negative one is not sign-extended on
        // a 64-bit platform.
        const uintptr_t values[10] = {reinterpret_cast<W>(text),     reinterpret_cast<W>(copy),
                                      static_cast<W>(n),             reinterpret_cast<W>(out_text),
                                      reinterpret_cast<W>(out),      reinterpret_cast<W>(&out_count),
                                      reinterpret_cast<W>(scores),   static_cast<W>(static_cast<uint32_t>(subsets)),
                                      static_cast<W>(word_freq),     0};
        // The output buffer holds 2 x count records; a larger count is no answer.
        ok = call_nProcessLineCPP(values) >= 0 && out_count > 0 && static_cast<size_t>(out_count) <= 2 * rn;
        if (ok) {
            // The result is copied into a block of its exact size, because the output buffer is
            // freed below on either outcome.
            result = static_cast<AlnumCharRecord*>(OCR_MALLOC(static_cast<size_t>(out_count) * sizeof(AlnumCharRecord)));
            ok = result != nullptr;
            if (ok) std::memcpy(result, out, static_cast<size_t>(out_count) * sizeof(AlnumCharRecord));
        }
    }
    OCR_FREE(text);
    OCR_FREE(copy);
    OCR_FREE(scores);
    OCR_FREE(out_text);
    OCR_FREE(out);
    if (!ok) return 0;
    // The old array is released only after the new one is complete. From here on the caller holds
    // a tracked array, whatever made the first one.
    if (owned)
        OCR_FREE(*records);
    else
        call_FreeMemInDLL(*records);
    *records = result;
    *count = out_count;
    return 1;
}

int online_lexicon_line(TextLineNode* line, int ncand) {
    const int n = line->count;
    if (n <= 0 || !line->cands || !line->chars) return REC_LIMIT;
    auto* records = static_cast<AlnumCharRecord*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(AlnumCharRecord)));
    if (!records) return REC_NO_MEMORY;
    const CandidatePair* pairs = Pairs(line);
    for (int k = 0; k < n; ++k) {
        const CharBoxNode& c = line->chars[k];
        AlnumCharRecord& r = records[k];
        r.code = static_cast<uint8_t>(pairs[static_cast<size_t>(k) * ncand].code & 0xFF);
        // The line offers no engine score here, so every record carries -1, which ScoreDistance
        // would turn into 0xFFFF.
        r.score = -1.0f;
        // Sizes go back to inclusive corners: x = 10 with width 10 gives x2 = 19, from which
        // TakeRecords forms width 10 again with a zero shift.
        r.x1 = c.x, r.y1 = c.y, r.x2 = c.x + c.width - 1, r.y2 = c.y + c.height - 1;
    }
    int count = n;
    if (!online_lexicon_process(&records, &count, 1)) {
        // Both the array built here and the one the lexicon puts in its place are tracked, so
        // OCR_FREE fits on each path.
        OCR_FREE(records);
        return REC_LIMIT;
    }
    if (count <= 0) {
        OCR_FREE(records);
        return line_cands_init_none(line, ncand) == REC_OK ? REC_LIMIT : REC_NO_MEMORY;
    }
    const int status = TakeRecords(line, ncand, records, count, 0, 0);
    OCR_FREE(records);
    return status;
}
