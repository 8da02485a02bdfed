// The verification records with each tracked allocation failing in turn:
// pattern positions, correspondence tables and their answers, the mark
// filter and the selection of characters report 0x10001 with their outputs
// cleared and nothing left behind.
#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/Ryouiki/tests/OomRuns.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test hands a run to ryotest::EveryTrackedFailure. The run returns false at the first step
// that reports a failure and true only after its last step succeeded. Inputs are built once
// outside the run and shared by its repetitions, while output variables are declared inside it so
// that each repetition starts from known values. Every early return comes after the results of the
// earlier steps were released, so memory still held at that point belongs to the step that failed.
TEST(VerifyOom, PatternPositionsAndSets) {
    std::vector<uint8_t> kinds{1, 4};
    std::vector<uint16_t> codes{0x41, 0x93FA};
    char text[] = "No*-*";
    const DataCharInfo seg{text, kinds.data(), 2, codes.data(), 2, 2, 0};
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  uint16_t** sets = nullptr;
                  int32_t* counts = nullptr;
                  uint8_t *tail = nullptr, *head = nullptr;
                  // Starting at -1 makes the check for 0 below meaningful: the failed call itself
                  // must have written the count.
                  int32_t n = -1;
                  const int rc = vda_MakeCategoryPart(&seg, 1, &sets, &counts, &tail, &head, &n, 6);
                  if (rc) {
                      EXPECT_EQ(rc, kCategoryNoMemory);
                      EXPECT_EQ(n, 0);
                      EXPECT_EQ(sets, nullptr);
                      return false;
                  }
                  // The parts go back before vda_MakeCategory runs, so a failure there can return
                  // at once without holding anything from the first call.
                  vda_FreeCategoryPart(sets, counts, tail, head, n);
                  uint16_t* set = nullptr;
                  int32_t count = 0;
                  if (vda_MakeCategory(&seg, 1, &set, &count)) return false;
                  OCR_FREE(set);
                  return true;
              }),
              10);
}

TEST(VerifyOom, TablesFiltersAndSelection) {
    // Sized up front because list keeps pointers into this vector. The boxes are 16 wide at steps
    // of 20, so character 3 spans x 60 to 76.
    std::vector<DocChar> chars(4);
    std::vector<DocChar*> list;
    for (int i = 0; i < 4; ++i) {
        chars[static_cast<size_t>(i)].box = {static_cast<uint16_t>(20 * i), 0, static_cast<uint16_t>(20 * i + 16), 30};
        list.push_back(&chars[static_cast<size_t>(i)]);
    }
    uint16_t literal = 'A';
    // Position 0 lists the single code 'A', the other two list none. The entry points at a local
    // variable, so these sets must not go to vda_FreeCategoryPart.
    uint16_t* sets[3] = {&literal, nullptr, nullptr};
    int32_t counts[3] = {1, 0, 0};
    uint8_t tail[3] = {'O', 'A', 'O'}, head[3] = {'O', 'O', 'A'};
    const PatternPositions pos{sets, counts, tail, head, 3};
    // Made before the runs start, so the failing allocations are those of the code under test; it
    // is released once, after the last run.
    AnswerMatrix matrix = make_answer_matrix(3, 2);
    // Rows are positions and columns are answers: answer 0 reads 0, 1, 2 down its column and
    // answer 1 reads 0, 2, -1.
    const int32_t values[3][2] = {{0, 0}, {1, 2}, {2, -1}};
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 2; ++a) matrix[k][a] = values[k][a];
    const uint32_t scores[2] = {4, 4};
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  CorrespondTable* table = nullptr;
                  int32_t n = -1;
                  if (vda_MakeCorrespondTable(list.data(), 4, sets, counts, tail, head, 3, matrix, 2, 1000, 500, 1,
                                              &table, &n)) {
                      EXPECT_EQ(table, nullptr);
                      EXPECT_EQ(n, 0);
                      return false;
                  }
                  DocChar** copies = nullptr;
                  int32_t count = -1, positions = -1, answers = -1;
                  uint8_t *t = nullptr, *h = nullptr;
                  AnswerMatrix back = nullptr;
                  const int rc = vda_MakeAns(table, n, &copies, &count, &t, &h, &positions, &back, &answers);
                  // Freed before rc is looked at, so the failing and the succeeding path both give
                  // the table back.
                  vda_FreeCorrespondTable(table, n);
                  if (rc) {
                      EXPECT_EQ(copies, nullptr);
                      EXPECT_EQ(back, nullptr);
                      EXPECT_EQ(answers, 0);
                      return false;
                  }
                  vda_FreeChars(copies, count);
                  OCR_FREE(t);
                  OCR_FREE(h);
                  free_answer_matrix(back, positions);
                  AnswerMatrix out = nullptr;
                  int32_t kept = 0, rate = 0;
                  uint32_t* kept_scores = nullptr;
                  if (ltc_ans4_2(list.data(), &pos, matrix, 2, scores, &out, &kept, &rate, &kept_scores)) {
                      EXPECT_EQ(out, nullptr);
                      EXPECT_EQ(kept_scores, nullptr);
                      return false;
                  }
                  free_answer_matrix(out, 3);
                  OCR_FREE(kept_scores);
                  if (vda_ans4_3_3(list.data(), 3, matrix, 2, &out, &kept)) return false;
                  free_answer_matrix(out, 3);
                  // The rectangle contains all four boxes, the last of which ends at x 76 and y
                  // 30.
                  const OcrBox rect{0, 0, 100, 100};
                  DocChar** picked = nullptr;
                  int32_t picked_count = 0;
                  if (vda_MakeChars2(&rect, list.data(), 4, &picked, &picked_count)) {
                      EXPECT_EQ(picked, nullptr);
                      return false;
                  }
                  vda_FreeChars(picked, picked_count);
                  return true;
              }),
              20);
    free_answer_matrix(matrix, 3);
}

}  // namespace
