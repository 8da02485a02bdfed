/*
 * Checks how finished results reach the caller: the copy functions cut records to the caller's
 * room, link_result_set turns the indices of table lines into addresses, and yobl_ocr_result hands
 * over what is pending in the GlobalData. Each count passed by pointer is the capacity on entry
 * and the number of records written on return, so it must be set again before another call. A
 * handover that succeeds empties the pending result, and a second call finds nothing.
 */
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

// Answers 0 after a handover, 0x20002 for a null set and 0x20003 when no result is pending.
extern "C" uint32_t yobl_ocr_result(OcrResultSet* set);

namespace {

// Each record carries its code in the first candidate and its index in box.x1; the other fields,
// confidence among them, stay zero.
std::vector<OcrCharResult> Chars(const std::vector<uint16_t>& codes) {
    std::vector<OcrCharResult> v(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        v[i].candidates[0].code = codes[i];
        v[i].box.x1 = static_cast<uint16_t>(i);
    }
    return v;
}

// Reads the first n records, so n must not exceed the size of v; the callers pass the count a copy
// returned.
std::vector<uint16_t> Codes(const std::vector<OcrCharResult>& v, uint32_t n) {
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(v[i].candidates[0].code);
    return out;
}

TEST(ResultHandover, CharactersAreCutAndClosedWithTheEndRecord) {
    const auto src = Chars({'a', 'b', 'c', 0x0A, 'd', 'e', 'f', 0x0A, 'g', 0xFFFE});
    // The source has 10 records. With room for 3, a and b stay and the end record takes the place
    // of c. With room for 5, the fourth record is a break, so the end goes there and only 4 are
    // returned. Room for 12 returns 10.
    const struct {
        uint32_t capacity;
        std::vector<uint16_t> want;
    } cases[] = {
        {10, {'a', 'b', 'c', 0x0A, 'd', 'e', 'f', 0x0A, 'g', 0xFFFE}},
        {12, {'a', 'b', 'c', 0x0A, 'd', 'e', 'f', 0x0A, 'g', 0xFFFE}},  // exactly the counted records
        {5, {'a', 'b', 'c', 0xFFFE}},                                    // the break before the last becomes the end
        {3, {'a', 'b', 0xFFFE}},
        {1, {0xFFFE}},
        {0, {}},
    };
    for (const auto& c : cases) {
        std::vector<OcrCharResult> dest(12);
        uint32_t count = c.capacity;
        copy_char_results(dest.data(), &count, src.data(), static_cast<uint32_t>(src.size()));
        EXPECT_EQ(Codes(dest, count), c.want) << c.capacity;
        // A count below 10 means the list was cut. Source records have confidence 0, so 999 shows
        // that the copy made this end record itself. The test for zero keeps count - 1 from
        // wrapping around.
        if (count && count < src.size()) {
            EXPECT_EQ(dest[count - 1].confidence, 999) << c.capacity;
        }
    }
    // Without a destination the count comes back as 0, not as the size needed.
    uint32_t count = 4;
    copy_char_results(nullptr, &count, src.data(), 10);
    EXPECT_EQ(count, 0u);
}

TEST(ResultHandover, LinesMarksAndBlocksAreCutWithTheirTerminators) {
    std::vector<OcrLineResult> lines(4);
    for (auto& l : lines) l.kind = 3;
    lines[1] = line_end_record();
    std::vector<OcrLineResult> dest(4);
    uint32_t count = 3;
    copy_line_results(dest.data(), &count, lines.data(), 4);
    EXPECT_EQ(count, 2u);  // the terminator before the last serves
    EXPECT_TRUE(is_terminator_line(dest[1]));
    // Changing this one field stops record 1 from being a terminator, so the same room for 3 now
    // returns 3 lines, the last of them a terminator made by the cut.
    lines[1].cell_word_a = 0;
    count = 3;
    copy_line_results(dest.data(), &count, lines.data(), 4);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(is_terminator_line(dest[2]));
    EXPECT_EQ(dest[2].kind, 3);
    count = 1;
    copy_line_results(dest.data(), &count, lines.data(), 4);
    EXPECT_TRUE(is_terminator_line(dest[0]));

    const std::vector<OcrTextMark> marks = {{{1, 1, 2, 2}, 2}, {{3, 3, 4, 4}, 2}, {{5, 5, 6, 6}, 12},
                                            {{7, 7, 8, 8}, 2}, {{0, 0, 0, 0}, 0xFFFE}};
    // A cut mark list closes with a pair, kind 12 and then 0xFFFE. Room for 2 turns the first mark
    // into the 12; room for 4 finds a 12 already third and keeps it; room for 1 leaves only the
    // end. Room for 5 copies the list unchanged.
    const struct {
        uint32_t capacity;
        std::vector<uint16_t> kinds;
    } markCases[] = {
        {2, {12, 0xFFFE}}, {1, {0xFFFE}}, {4, {2, 2, 12, 0xFFFE}}, {5, {2, 2, 12, 2, 0xFFFE}}, {4, {2, 2, 12, 0xFFFE}},
    };
    for (const auto& c : markCases) {
        std::vector<OcrTextMark> out(6);
        uint32_t n = c.capacity;
        copy_mark_results(out.data(), &n, marks.data(), 5);
        std::vector<uint16_t> kinds;
        for (uint32_t i = 0; i < n; ++i) kinds.push_back(out[i].kind);
        EXPECT_EQ(kinds, c.kinds) << c.capacity;
    }
    // Three marks into two: a break and an end.
    std::vector<OcrTextMark> out(2);
    uint32_t n = 2;
    copy_mark_results(out.data(), &n, marks.data(), 3);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[0].kind, 12);
    EXPECT_EQ(out[1].kind, 0xFFFE);

    // Blocks get no terminator: kind 1 in the last slot shows that the cut leaves the final record
    // as it was.
    std::vector<OcrBlockResult> blocks(3), bdest(2);
    blocks[1].kind = 1;
    n = 2;
    copy_block_results(bdest.data(), &n, blocks.data(), 3);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(bdest[1].kind, 1);
}

TEST(ResultHandover, TableLinesPointIntoTheCallersArrays) {
    auto chars = Chars({'a', 'b', 0x0B, 'c', 0x0B, 0xFFFE});
    std::vector<OcrTextMark> marks(2);
    std::vector<OcrLineResult> lines(6);
    // The link fields hold indices at first, with -1 for none, and addresses after linking, with 0
    // for none. Linking must therefore run once per set, or addresses would be taken for indices.
    lines[0].char_link = 0;
    lines[0].mark_link = 1;
    lines[1].char_link = -1;  // no characters
    lines[1].mark_link = 2;   // equals the mark count: no mark
    lines[2].char_link = 3;
    lines[2].mark_link = -1;
    lines[3].char_link = 5;  // at the end record, which stops the walk
    lines[4].char_link = 0;  // after the end: no characters
    lines[5] = line_end_record();
    lines[5].char_link = 7;
    OcrResultSet set{};
    set.chars = chars.data();
    set.char_count = 6;
    set.marks = marks.data();
    set.mark_count = 2;
    set.lines = lines.data();
    set.line_count = 6;
    link_result_set(kOcrPendingText, &set);  // other kinds are left alone
    EXPECT_EQ(lines[2].char_link, 3);
    link_result_set(kOcrPendingTable, &set);
    EXPECT_EQ(lines[0].char_link, reinterpret_cast<intptr_t>(&chars[0]));
    EXPECT_EQ(lines[0].mark_link, reinterpret_cast<intptr_t>(&marks[1]));
    EXPECT_EQ(lines[1].char_link, 0);
    EXPECT_EQ(lines[1].mark_link, 0);
    EXPECT_EQ(lines[2].char_link, reinterpret_cast<intptr_t>(&chars[3]));
    EXPECT_EQ(lines[2].mark_link, 0);
    EXPECT_EQ(lines[3].char_link, reinterpret_cast<intptr_t>(&chars[5]));
    EXPECT_EQ(lines[4].char_link, 0);
    EXPECT_EQ(lines[5].char_link, 0);
    EXPECT_EQ(lines[5].mark_link, 0);
}

TEST(ResultHandover, TheExportHandsOverThePendingResultOnce) {
    ASSERT_EQ(global_data_init(), 1);
    GlobalData* g = global_data_get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(yobl_ocr_result(nullptr), 0x20002u);
    OcrResultSet caller{};
    std::vector<OcrCharResult> room(20);
    caller.chars = room.data();
    caller.char_count = 20;
    // Deliberately nonzero, though the set has no mark array: with nothing pending, the counts
    // must still come back as 0 so that the caller reads no old records.
    caller.mark_count = 3;
    EXPECT_EQ(yobl_ocr_result(&caller), 0x20003u);
    EXPECT_EQ(caller.char_count, 0u);
    EXPECT_EQ(caller.mark_count, 0u);

    // A pending text result of three characters.
    const auto src = Chars({'x', 0x0A, 0xFFFE});
    // The pending result is planted by hand. Its array comes from OCR_CALLOC because the export
    // takes care of it: the pointer is expected to be null afterwards, and the test never frees
    // it.
    g->pending_kind = kOcrPendingText;
    g->pending_results.chars = static_cast<OcrCharResult*>(OCR_CALLOC(3, sizeof(OcrCharResult)));
    std::memcpy(g->pending_results.chars, src.data(), sizeof(OcrCharResult) * 3);
    g->pending_results.char_count = 3;
    g->pending_counts.chars_lines = 3;
    caller.char_count = 20;
    ASSERT_EQ(yobl_ocr_result(&caller), 0u);
    EXPECT_EQ(caller.char_count, 3u);
    EXPECT_EQ(room[2].candidates[0].code, 0xFFFE);
    EXPECT_EQ(g->pending_kind, 0);
    EXPECT_EQ(g->pending_results.chars, nullptr);
    EXPECT_EQ(g->pending_counts.chars_lines, 0u);
    // The room is offered again because the last call wrote 3 here; the answer then matches the
    // one given before any result was pending.
    caller.char_count = 20;
    EXPECT_EQ(yobl_ocr_result(&caller), 0x20003u);
    EXPECT_EQ(caller.char_count, 0u);
    global_data_release_thread();
    global_data_release();
}

}  // namespace
