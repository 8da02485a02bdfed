// The line recognition's out-of-memory paths: this program runs beside a
// stand-in for the optional allocator library that fails one chosen
// allocation. Each call runs with its first, second, ... allocation failing
// until it runs through; every failing run must report out of memory, keep
// its inputs valid and leak nothing (the leak checker of the sanitizer build).
#include "ocr/Lineexe/FieldServices.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/OutsideEngineLines.h"
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/Lineexe/TouchingSplit.h"
#include "ocr/Ryouiki/LineAttach.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// n counts from 0, so 0 fails the very next allocation; -1 turns the failing off. EveryFailure
// reads memctl_allocations as the number made since the latest memctl_fail_at.
extern "C" void memctl_fail_at(long n);
extern "C" long memctl_allocations();

namespace {

// Runs `call(arm)` (true on success) with allocation n counted from arm()
// failing, for n = 0, 1, ... until a run makes no more than n allocations;
// that run must succeed. Returns the number of failure points met.
template <class Call>
long EveryFailure(Call call) {
    // A call that makes 3 allocations after arm() is run with n = 0, 1 and 2, each of which is
    // reached and fails. At n = 3 only 3 are made, nothing fails, the run must succeed and 3 is
    // returned.
    for (long n = 0;; ++n) {
        // Failing is off until the callable arms it, so whatever it sets up before arm() cannot
        // fail and does not count as a failure point.
        memctl_fail_at(-1);
        const bool ok = call([n] { memctl_fail_at(n); });
        const long made = memctl_allocations();
        memctl_fail_at(-1);
        if (made <= n) {
            EXPECT_TRUE(ok) << "without a failure";
            return n;
        }
        // More than n allocations were made, so allocation n did fail; a run that still reports
        // success has swallowed the failure.
        EXPECT_FALSE(ok) << "allocation " << n << " failing";
        // Ends the loop for a call whose number of allocations keeps growing from run to run,
        // which would otherwise never come to made <= n.
        if (n > 1000) {
            ADD_FAILURE() << "no end";
            return n;
        }
    }
}

struct OutOfMemory : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(ocr::TrackedAllocatorBound()) << "the allocator stand-in is not beside the program";
        saved_ = code_page_bits;
        code_page_bits = kCodePageShiftJis;
    }
    // code_page_bits is global and outlives the test. Restoring it here lets a test body change it
    // and simply return, as the one on outside engine lines does.
    void TearDown() override { code_page_bits = saved_; }
    uint32_t saved_ = 0;
};

// The frame ends are inclusive: x = 10 and w = 78 give fx1 = 10 and fx2 = 87.
CharBoxNode Box(int x, int y, int w, int h) {
    CharBoxNode b{};
    b.x = static_cast<int16_t>(x), b.y = static_cast<int16_t>(y), b.width = static_cast<int16_t>(w),
    b.height = static_cast<int16_t>(h);
    b.fx1 = b.x, b.fy1 = b.y, b.fx2 = static_cast<int16_t>(x + w - 1), b.fy2 = static_cast<int16_t>(y + h - 1);
    return b;
}

// A horizontal line of tracked boxes (and candidates when codes are given).
struct Line {
    TextLineNode line{};
    // The boxes must be given from left to right and there must be at least one, as the line's
    // extent is taken from the first and the last. codes needs one character per box. The
    // characters are one block chained through next, with prev left null, so a single free
    // releases them all.
    Line(const std::vector<CharBoxNode>& boxes, const char* codes = nullptr) {
        line.dir = kHorizontalLine;
        line.chars = static_cast<CharBoxNode*>(OCR_CALLOC(boxes.size(), sizeof(CharBoxNode)));
        std::copy(boxes.begin(), boxes.end(), line.chars);
        for (size_t i = 0; i < boxes.size(); ++i) line.chars[i].next = i + 1 < boxes.size() ? &line.chars[i + 1] : nullptr;
        line.count = static_cast<int16_t>(boxes.size());
        line.x1 = boxes.front().x, line.y1 = 0;
        line.x2 = static_cast<int16_t>(boxes.back().x + boxes.back().width - 1), line.y2 = 40;
        if (codes) {
            line.cands = static_cast<CandidateNode*>(OCR_CALLOC(boxes.size(), sizeof(CandidateNode)));
            for (size_t i = 0; i < boxes.size(); ++i) line.cands[i].pairs[0] = {static_cast<uint16_t>(codes[i]), 100};
        }
    }
    // Frees what the line holds by now, which may no longer be the arrays made above if a call has
    // replaced them. A plain copy of a Line would free the same arrays twice.
    ~Line() {
        OCR_FREE(line.chars);
        OCR_FREE(line.cands);
    }
};

TEST_F(OutOfMemory, TheSplitKeepsAValidLine) {
    // 16 bytes by 32 rows make a page of 128 x 32 pixels, and the projection has as many entries
    // as the page has columns.
    std::vector<uint8_t> image(16 * 32, 0xFF);  // all ink: every box is one blob
    std::vector<uint16_t> projection(128);
    const uint16_t size[1] = {20};
    EXPECT_GT(EveryFailure([&](auto arm) {
                  // Against the size of 20 given below, the first box at 78 wide is nearly four
                  // characters and the second at 18 is about one. The line is built afresh for
                  // each run because a successful split changes it.
                  Line l({Box(10, 5, 78, 20), Box(100, 5, 18, 20)});
                  arm();
                  const int32_t r = split_touching_chars(&l.line, 0, size, size, 0, image.data(), 128, 32,
                                                         projection.data());
                  // The chain and the count must agree after failed runs as well, so the split may
                  // not leave boxes linked that it has not counted, or the reverse.
                  int n = 0;
                  for (const CharBoxNode* b = l.line.chars; b; b = b->next) ++n;
                  EXPECT_EQ(n, l.line.count);
                  return r == REC_OK;
              }),
              0);
}

TEST_F(OutOfMemory, SizeGroupsAndGapHistogramsReportIt) {
    // One line serves all runs of both loops, so a failing call must leave it fit for the next.
    Line a({Box(0, 0, 20, 30), Box(25, 0, 20, 30), Box(60, 0, 20, 30)});
    EXPECT_GT(EveryFailure([&](auto arm) {
                  arm();
                  // Starting from null, each pointer is freed below whether the call filled it or
                  // gave up before reaching it.
                  uint16_t *gw = nullptr, *gh = nullptr;
                  SizeGroup* groups = nullptr;
                  const int32_t r = size_groups_estimate(&a.line, 0, &gw, &gh, &groups);
                  OCR_FREE(gw), OCR_FREE(gh), OCR_FREE(groups);
                  return r == REC_OK;
              }),
              0);
    // The number of failure points is not checked here, only that every one is reported: by a null
    // histogram or, once that exists, by a negative threshold.
    EveryFailure([&](auto arm) {
        arm();
        int largest = 0, count = 0;
        int32_t* h = line_gap_histogram(&a.line, &largest, &count);
        const bool ok = h != nullptr && otsu_threshold(h, largest, 0) >= 0;
        OCR_FREE(h);
        return ok;
    });
}

TEST_F(OutOfMemory, TheLanguageSegmentationRecordIsEmptiedWhenItCannotGrow) {
    std::vector<CandidatePair> slots(2 * HYP_CANDIDATES, CandidatePair{'a', 100});
    CutHypothesis hyps[2] = {};
    // Hypothesis i covers position i alone and has its own stretch of HYP_CANDIDATES slots, so the
    // two never share candidates.
    for (int i = 0; i < 2; ++i) hyps[i].first = hyps[i].last = static_cast<int16_t>(i), hyps[i].cands = &slots[i * HYP_CANDIDATES];
    EXPECT_GT(EveryFailure([&](auto arm) {
                  int total = 0;
                  int32_t status = REC_OK;
                  // This call fills the shared record with 2 hypotheses while nothing can fail, so
                  // that the armed call has to extend a record already in use.
                  lang_seg_collect(hyps, 2, &total, &status);  // the first line, before the failure point
                  arm();
                  lang_seg_collect(hyps, 2, &total, &status);
                  const bool ok = status == REC_OK;
                  // Two lines of 2 give 4. On failure the total is 0 and not 2: the hypotheses of
                  // the first line are given up as well.
                  EXPECT_EQ(total, ok ? 4 : 0);
                  if (!ok) {
                      EXPECT_EQ(lang_seg_record.hyps, nullptr);
                  }
                  // The record is global and stays filled after a good run; without the release
                  // the next run would start from those entries and the total would no longer be
                  // 4.
                  lang_seg_release();
                  return ok;
              }),
              0);
}

TEST_F(OutOfMemory, BaselineChecksWriteNothing) {
    // All four boxes end at y = 29: b and d are 20 high, c and o 14. That gives one common bottom
    // line and two distinct top heights to fit.
    Line l({Box(0, 10, 10, 20), Box(12, 16, 10, 14), Box(24, 10, 10, 20), Box(36, 16, 10, 14)}, "bcdo");
    EXPECT_GT(EveryFailure([&](auto arm) {
                  LineBaseline b{};
                  // 7 is a marker: if it is still there after a failed fit, the slope was not
                  // touched.
                  b.slope = 7;
                  arm();
                  const int r = checkchar2_fit_line_baselines(&l.line, &b, 1, 0);
                  if (r) {
                      EXPECT_EQ(b.slope, 7);  // nothing written
                  }
                  return r == 0;
              }),
              0);
    // The two checks that follow need a fitted baseline as input, so it is made once with failing
    // turned off and then reused by every run.
    LineBaseline b{};
    memctl_fail_at(-1);
    ASSERT_EQ(checkchar2_fit_line_baselines(&l.line, &b, 1, 0), 0);
    EXPECT_GT(EveryFailure([&](auto arm) {
                  arm();
                  int t = -1;
                  const int r = checkchar2_xheight_threshold(&l.line, b.slope, b.bottom_intercept, b.top_intercept,
                                                             b.has_bottom, &t, 0);
                  return r == 0;
              }),
              0);
    GlobalData g{};
    RecognitionWork w{};
    w.global = &g;
    EXPECT_GT(EveryFailure([&](auto arm) {
                  arm();
                  return checkchar2_case_by_xheight(&l.line, &b, 0, &w) == 0;
              }),
              0);
    EveryFailure([&](auto arm) {
        arm();
        // A list of one element that borrows the candidates of the line's first character. Its
        // coordinates repeat that character's box, x 0 to 9 and y 10 to 29, once for each of the
        // two rectangles.
        EvalCharNode one{nullptr, l.line.cands[0].pairs, 0, 10, 9, 29, 0, 10, 9, 29};
        LineBaseline r{};
        return checkchar2_fit_list_baselines(&one, &r, 1, 0) == 0;
    });
}

TEST_F(OutOfMemory, TheGbkCasePassChangesNoLineFromTheOneThatFailedOn) {
    const uint32_t saved = code_page_bits;
    code_page_bits = kCodePageGbk;
    GlobalData g{};
    g.category_word = 0x1FFF;
    RecognitionWork w{};
    w.global = &g;
    EXPECT_GT(EveryFailure([&](auto arm) {
                  // O, X, S and Z stand in boxes 14 high beside 20 for b and d, the size of small
                  // letters, so the pass has something to correct in both lines.
                  Line first({Box(0, 10, 10, 20), Box(12, 16, 10, 14), Box(24, 10, 10, 20), Box(36, 16, 10, 14)}, "bOdX");
                  Line second({Box(0, 10, 10, 20), Box(12, 16, 10, 14), Box(24, 10, 10, 20), Box(36, 16, 10, 14)}, "bSdZ");
                  first.line.next = &second.line;
                  LineBaseline b[2] = {};
                  // The baselines are fitted before arming, so the failures fall on the case pass
                  // alone.
                  if (checkchar2_fit_line_baselines(&first.line, b, 2, 0) != 0) return false;
                  arm();
                  const int r = correct_latin_case(&first.line, b, 0, &w);
                  if (r == 0) {
                      EXPECT_EQ(first.line.cands[1].pairs[0].code, 'o');
                      EXPECT_EQ(second.line.cands[3].pairs[0].code, 'z');
                  } else {
                      // Only the second line is checked after a failure. The first may rightly
                      // have been corrected already, if memory ran out later, at the second.
                      EXPECT_EQ(r, 1);
                      EXPECT_EQ(second.line.cands[1].pairs[0].code, 'S');  // later lines untouched
                      EXPECT_EQ(second.line.cands[3].pairs[0].code, 'Z');
                  }
                  return r == 0;
              }),
              0);
    code_page_bits = saved;
}

TEST_F(OutOfMemory, TheStrokeEraserAndTheMemoExtractionChangeNothingWhenMemoryRunsOut) {
    EXPECT_GT(EveryFailure([&](auto arm) {
                  std::vector<uint8_t> image(4 * 16, 0);
                  // Rows 7 and 8 are filled across all 32 pixels, a horizontal stroke two pixels
                  // thick; the call below names the same area with inclusive ends, 0, 7 to 31, 8.
                  for (int x = 0; x < 4; ++x) image[7 * 4 + x] = image[8 * 4 + x] = 0xFF;
                  const std::vector<uint8_t> before = image;
                  const int32_t lanes[6] = {1, 5, 3, 3, 5, 1};
                  arm();
                  const int r = ep_restore_strokes(kEraseHorizontal, image.data(), 32, 4, 16, 0, 7, 31, 8, lanes);
                  if (!r) {
                      EXPECT_EQ(image, before);
                  }
                  // The return value runs the other way from the other calls here: 1 is success
                  // and 0 is failure.
                  return r == 1;
              }),
              0);
    EXPECT_GT(EveryFailure([&](auto arm) {
                  // Three elements for two components: numbering starts at 1 and element 0 stays
                  // unused. The boxes are 20 wide, x 36 to 55 and 62 to 81, with 6 pixels between
                  // them.
                  std::vector<MemoComponent> c(3);
                  for (uint16_t i = 1; i <= 2; ++i) {
                      c[i].id = i, c[i].parent = i;
                      c[i].x1 = static_cast<uint16_t>(10 + 26 * i), c[i].x2 = static_cast<uint16_t>(c[i].x1 + 19);
                      c[i].y1 = 10, c[i].y2 = 39;
                  }
                  MemoLine* lines = nullptr;
                  int n = -1;
                  arm();
                  const int r = memo_extract(2, c.data(), &lines, &n);
                  if (r) {
                      // Either of two codes may report the failure, depending on which allocation
                      // was hit; in both cases no line array may be handed out.
                      EXPECT_TRUE(r == 1 || r == 144) << r;
                      EXPECT_EQ(lines, nullptr);
                  }
                  OCR_FREE(lines);
                  return r == 0;
              }),
              0);
}

TEST_F(OutOfMemory, OutsideEngineLinesReportItAndKeepTheirLines) {
    // Without the engines every line is to get unrecognised characters.
    EXPECT_GT(EveryFailure([&](auto arm) {
                  auto* lines = static_cast<TextLineNode*>(OCR_CALLOC(1, sizeof(TextLineNode)));
                  Line l({Box(0, 0, 10, 10), Box(12, 0, 10, 10)});
                  lines[0] = l.line;
                  // The boxes now belong to lines[0] and are freed through it below; without this
                  // reset the destructor of l would free them a second time.
                  l.line.chars = nullptr;
                  int status = -7;
                  const LineRecogniserArgs args{lines, 1, nullptr, 64, 16, kLineCandidates, nullptr, &status, nullptr,
                                                0, 0, 0, 0, nullptr, nullptr};
                  arm();
                  const int sum = kdrec2_recognize_lines_anks(args);
                  // With no engine to answer, REC_LIMIT is the normal end of a run that got all
                  // its memory, so it counts as success here.
                  const bool ok = status == REC_LIMIT;
                  if (!ok) {
                      EXPECT_EQ(status, REC_NO_MEMORY);
                      EXPECT_EQ(sum, 0);
                      EXPECT_EQ(lines[0].count, 2);  // the boxes stay
                  }
                  OCR_FREE(lines[0].chars);
                  OCR_FREE(lines[0].cands);
                  OCR_FREE(lines);
                  return ok;
              }),
              0);
    // The lexicon's own buffers: the input survives every failure.
    code_page_bits = kCodePageAscii;
    // EveryFailure cannot be used, since the result is 0 whether or not an allocation failed.
    // Instead the first six positions are tried, and the unchanged pointer and count show that the
    // input was kept.
    for (long n = 0; n < 6; ++n) {
        auto* records = static_cast<AlnumCharRecord*>(OCR_CALLOC(3, sizeof(AlnumCharRecord)));
        AlnumCharRecord* held = records;
        int count = 3;
        memctl_fail_at(n);
        EXPECT_EQ(online_lexicon_process(&records, &count, 1), 0);  // no lexicon bound: 0 in any case
        memctl_fail_at(-1);
        EXPECT_EQ(records, held);
        EXPECT_EQ(count, 3);
        OCR_FREE(records);
    }
}

// Taking boxes into lines: a box is taken only as a member of a line, so a
// failed append never leaves a box taken that no line holds.
TEST_F(OutOfMemory, BoxesTakenIntoLinesAreAlwaysMembers) {
    // Makes a line under construction or a free box, according to kind. All of them span y 5 to
    // 44, which matches the size of 40, so lines and boxes differ only in x.
    const auto rec = [](uint16_t kind, int x1, int x2) {
        LineGroup g{};
        g.kind = kind;
        g.state = kind == kGroupLine ? kGroupBuilding : kGroupFree;
        g.dir = 1;
        g.x1 = static_cast<uint16_t>(x1), g.x2 = static_cast<uint16_t>(x2), g.y1 = 5, g.y2 = 44;
        g.lim_x2 = g.lim_y2 = g.free_x2 = g.free_y2 = 2000;
        g.size = 40, g.gap = 10;
        return g;
    };
    for (const bool absorb : {true, false}) {
        SCOPED_TRACE(absorb ? "absorb" : "attach");
        const long points = EveryFailure([&](auto arm) {
            // Two lines; boxes inside them (absorbed) or beside their ends (attached).
            std::vector<LineGroup> lines = {rec(kGroupLine, 0, 99), rec(kGroupLine, 300, 399)};
            // To be absorbed, two boxes lie within 0 to 99 and one within 300 to 399. To be
            // attached, each leaves 5 free pixels to the end of a line, such as 100 to 104 before
            // 105, half the gap of 10.
            std::vector<LineGroup> boxes = absorb ? std::vector<LineGroup>{rec(2, 10, 30), rec(2, 40, 60), rec(2, 310, 330)}
                                                  : std::vector<LineGroup>{rec(2, 105, 134), rec(2, 265, 294), rec(2, 405, 434)};
            PtrList box_list{}, line_list{};
            // The lists hold the addresses of vector elements, so neither vector may grow from
            // here on. They are filled before arming, so only the calls under test can run out of
            // memory.
            for (LineGroup& b : boxes) EXPECT_EQ(ptrlist_push(&box_list, &b), 0);
            for (LineGroup& l : lines) EXPECT_EQ(ptrlist_push(&line_list, &l), 0);
            arm();
            bool ok;
            if (absorb) {
                // The second step runs only if the first succeeded; a failure in either must leave
                // the taken boxes and the members in agreement.
                ok = lines_collect_boxes(&box_list, &line_list) == 0 && lines_absorb_boxes(&box_list, &line_list) == 0;
            } else {
                int no_memory = -1;
                // Attaching reports its count and a lack of memory separately, so success asks for
                // both: all 3 boxes attached and the flag at 0.
                ok = lines_find_end_boxes(&box_list, &line_list) == 0 &&
                     lines_attach_end_boxes(&box_list, &line_list, &no_memory) == 3 && no_memory == 0;
            }
            int taken = 0;
            for (const LineGroup& b : boxes) {
                int held = 0;
                for (const LineGroup& l : lines)
                    for (int i = 0; i < l.members.count; ++i) held += l.members.items[i] == &b;
                // held counts the box over the members of both lines, so a taken box must be found
                // exactly once; being in two lines or twice in one fails as well as being in none.
                EXPECT_EQ(held, b.state == kGroupTaken ? 1 : 0);
                taken += b.state == kGroupTaken;
            }
            if (ok) {
                EXPECT_EQ(taken, 3);
            }
            // The lists inside the groups may have been filled in part even when the run failed,
            // so they are released on both outcomes. The groups themselves belong to the vectors.
            for (LineGroup& l : lines) ptrlist_free(&l.members), ptrlist_free(&l.touching);
            for (LineGroup& b : boxes) ptrlist_free(&b.owners);
            ptrlist_free(&box_list);
            ptrlist_free(&line_list);
            return ok;
        });
        EXPECT_GT(points, 0);
    }
}

}  // namespace
