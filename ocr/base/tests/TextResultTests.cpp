#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

SpaceRecord Rec(uint16_t code, OcrBox box, OcrBox second) {
    SpaceRecord s{};
    s.r.candidates[0] = {code, 100};
    s.r.confidence = 700;
    s.r.box = box;
    s.r.second_box = second;
    return s;
}

struct PageState {
    uint32_t saved = code_page_bits;
    bool made = global_data_init() == 1;
    GlobalData* g = global_data_get();
    explicit PageState(uint32_t page) { code_page_bits = page; }
    ~PageState() {
        if (!g) return;
        code_page_bits = saved;
        free_result_buffers(&g->pending_results, &g->pending_counts);
        g->pending_kind = kOcrPendingNone;
        OCR_FREE(g->search_text);
        g->search_text = nullptr;
        g->search_text_length = 0;
        global_data_release_thread();
        global_data_release();
    }
};

TEST(OcrTextResult, RecordsBecomeThePendingResultInPageCoordinates) {
    for (uint32_t page : {kCodePageShiftJis, kCodePageEucKr}) {
        PageState state(page);
        ASSERT_NE(state.g, nullptr);
        std::vector<SpaceRecord> records = {
            Rec(0x889F, {1, 2, 10, 20}, {1, 2, 10, 22}), Rec(0x0020, {}, {11, 2, 14, 22}),
            Rec(0x88A0, {15, 2, 24, 20}, {15, 2, 24, 22}), Rec(0x000A, {}, {}),
            Rec(0x41, {0, 0, 0, 0}, {}),  // a box of zeros stays zero
            Rec(0x000A, {}, {}), Rec(0xFFFE, {}, {})};
        records[3].r.confidence = records[5].r.confidence = records[6].r.confidence = 999;
        SpaceRecordSet set{2, static_cast<uint16_t>(records.size()), records.data()};
        const OcrBox ruled[] = {{0, 30, 100, 31}};
        OcrTextCounts counts{9, 9, 9};
        ASSERT_EQ(text_result_from_records(set, 104, 50, 2, ruled, 1, state.g, &counts), 0u);
        EXPECT_EQ(OcrCountChars(counts), 7);
        EXPECT_EQ(counts.line_ends_direction, 2u | 1u << 16);
        EXPECT_EQ(OcrCountMarks(counts), 3);
        state.g->pending_kind = kOcrPendingText;

        OcrCharResult chars[10];
        OcrTextMark marks[5];
        OcrResultSet out{nullptr, 0, chars, 10, nullptr, 0, marks, 5};
        ASSERT_EQ(yobl_ocr_result(&out), 0u);
        ASSERT_EQ(out.char_count, 7u);
        EXPECT_EQ(chars[0].box.x1, 105);
        EXPECT_EQ(chars[0].box.y2, 70);
        EXPECT_EQ(chars[0].second_box.y2, 72);
        EXPECT_EQ(chars[1].box.x2, 0);
        if (page == kCodePageEucKr) {
            EXPECT_EQ(chars[1].second_box.x1, 115);  // a space keeps its box with EUC_KR
        } else {
            EXPECT_EQ(chars[1].second_box.x1, 0);
        }
        EXPECT_EQ(chars[4].box.x1, 0);
        EXPECT_EQ(chars[6].candidates[0].code, 0xFFFE);
        ASSERT_EQ(out.mark_count, 3u);
        EXPECT_EQ(marks[0].box.y1, 80);
        EXPECT_EQ(marks[0].kind, 2);
        EXPECT_EQ(marks[1].kind, 12);
        EXPECT_EQ(marks[2].kind, 0xFFFE);
        EXPECT_EQ(yobl_ocr_result(&out), 0x20003u);  // fetched once only
    }
}

TEST(OcrTextResult, SearchTextIsCutAtWholeLines) {
    PageState state(kCodePageShiftJis);
    const struct {
        uint16_t capacity;
        std::string want;
    } cases[] = {{5, "ab\n"}, {6, "ab\n"}, {7, "ab\ncd\n"}, {2, ""}, {100, "ab\ncd\n"}};
    for (const auto& c : cases) {
        state.g->search_text = static_cast<char*>(OCR_CALLOC(11, 1));
        std::memcpy(state.g->search_text, "ab\ncd\n", 6);
        state.g->search_text_length = 10;  // longer than the text: the text's length is used
        EXPECT_EQ(yobl_ocr_get_searchword_size(), 6u);
        state.g->search_text_length = 6;
        state.g->pending_kind = kOcrPendingText;
        char buffer[128];
        std::memset(buffer, 'x', sizeof buffer);
        OcrSearchRequest request{buffer, c.capacity};
        OcrResultSet out{};
        EXPECT_EQ(yobl_ocr_result_search(&out, &request), 0u);
        EXPECT_EQ(std::string(buffer), c.want) << c.capacity;
        EXPECT_EQ(request.length, c.want.size());
        // The text stays for a later call; nothing is pending any more.
        EXPECT_EQ(yobl_ocr_result_search(&out, &request), 0x20003u);
        OCR_FREE(state.g->search_text);
        state.g->search_text = nullptr;
    }
    // A text shorter than its recorded length (the language model wrote a
    // shorter one, or none) hands over the text only, never the zero bytes
    // of the rest of its buffer.
    for (const char* text : {"ab\n", ""}) {
        state.g->search_text = static_cast<char*>(OCR_CALLOC(11, 1));
        std::memcpy(state.g->search_text, text, std::strlen(text));
        state.g->search_text_length = 10;
        state.g->pending_kind = kOcrPendingText;
        char buffer[128];
        std::memset(buffer, 'x', sizeof buffer);
        OcrSearchRequest request{buffer, 100};
        OcrResultSet out{};
        EXPECT_EQ(yobl_ocr_result_search(&out, &request), 0u);
        EXPECT_EQ(std::string(buffer), text);
        EXPECT_EQ(request.length, std::strlen(text));
        OCR_FREE(state.g->search_text);
        state.g->search_text = nullptr;
    }
    state.g->search_text_length = 0;
    EXPECT_EQ(yobl_ocr_get_searchword_size(), 0u);
    EXPECT_EQ(yobl_ocr_result_search(nullptr, nullptr), 0x20002u);
}

}  // namespace

namespace {

// After the outside cutter's recogniser, a character keeps only the listed
// candidates, in order, with empty places (code 0, distance 0xFFFF) at the
// end; its scan stops at a code that ends the candidates, a space, a break
// or a reject. Places after the given codes hold an unlisted filler.
TEST(OcrTextResult, CharacterListFiltersTheCandidatesOfEachCharacter) {
    const uint16_t list[] = {'A', 'B', 'C'};
    const struct {
        std::vector<uint16_t> codes;
        std::vector<uint16_t> kept;
        bool last_emptied;
    } cases[] = {
        {{'A', 'x', 'B', 'y', 'C'}, {'A', 'B', 'C', 0, 0}, true},
        {{'x', 'y', 'A'}, {'A', 0, 0}, true},
        {{'A', 0x0020, 'x'}, {'A', 0x0020, 'x', 0x7777}, false},    // a space ends the scan
        {{'x', 0xFFFD, 'y'}, {0xFFFD, 'y', 0x7777}, true},          // a reject ends it, after x went
        {{0x8140, 'x'}, {0x8140, 'x', 0x7777}, false},              // a full-width space at once
        {{'A', 'B', 0, 'x'}, {'A', 'B', 0, 'x', 0x7777}, false},    // code 0: no more candidates
    };
    for (const auto& c : cases) {
        CandidateNode cands[1] = {};
        for (size_t k = 0; k < kLineCandidates; ++k)
            cands[0].pairs[k] = {k < c.codes.size() ? c.codes[k] : uint16_t{0x7777}, static_cast<uint16_t>(10 * k)};
        CharBoxNode box{};
        TextLineNode line{};
        line.chars = &box;
        line.count = 1;
        set_line_candidates(line, cands);
        filter_candidates_by_list(&line, list, 3);
        for (size_t k = 0; k < c.kept.size(); ++k) EXPECT_EQ(cands[0].pairs[k].code, c.kept[k]) << k;
        const CandidatePair last = cands[0].pairs[kLineCandidates - 1];
        EXPECT_EQ(last.code == 0 && last.dist == 0xFFFF, c.last_emptied);
    }
}

}  // namespace
