// The word evaluation with each tracked allocation failing in turn: the
// data words of a page made by hand and the evaluation tree built of them
// report 0x10001 with no tree handed out and nothing left behind.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/WordEvaluate.h"
#include "ocr/KeyWord/tests/WordEvaluateFixture.h"
#include "ocr/Ryouiki/tests/OomRuns.h"

#include <gtest/gtest.h>

extern "C" void yobl_ocr_free_logical_tree(LogicalTree** trees, int32_t count);

namespace {

TEST(WordEvaluateOom, DataWordsAndTheirTree) {
    evaltest::DigitPage page({"31415", "2718", "1414"});
    evaltest::NumberDefinition def;
    evaltest::AreaReference ref(page.line_boxes);
    EXPECT_GT(ryotest::EveryTrackedFailure([&] {
                  const EvaluateOptions options{&page.options, 2, {0, 0}};
                  LogicalTree** out = reinterpret_cast<LogicalTree**>(&def);
                  const uint32_t rc = yobl_ocr_extract_word_evaluate(&page.input, const_cast<EvaluateOptions*>(&options),
                                                                     &page.doc, &def.defs, &ref.tree, &out);
                  if (rc) {
                      EXPECT_EQ(rc, 0x10001u);
                      EXPECT_EQ(out, nullptr);
                      return false;
                  }
                  EXPECT_EQ(out[0]->node_count, 10);  // three numbers in each of three page-wide areas, the root
                  yobl_ocr_free_logical_tree(out, 1);
                  return true;
              }),
              20);
}

}  // namespace
